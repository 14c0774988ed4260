// A small software stand-in for the browser's 2D canvas context, enough for the front end's own
// painters to run at build time in Node: paths of lines, quadratic and cubic curves and ellipses,
// non-zero fills sampled 4 × 4 per pixel, strokes with round joins, hex and rgb(a) colours, linear
// and two-circle radial gradients, clipping to a path, save and restore. Pixels are kept
// premultiplied in floats and read out as straight RGBA bytes.

const SUB = 4;

/** [r, g, b, a] (0..255, alpha 0..1) of a CSS colour in hex or rgb()/rgba() form. */
export function parseColour(text) {
  const s = String(text).trim();
  if (s.startsWith('#')) {
    const h = s.length === 4 ? [...s.slice(1)].map((c) => c + c).join('') : s.slice(1, 7);
    return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16)).concat(1);
  }
  const m = /^rgba?\(([^)]*)\)$/.exec(s);
  if (!m) throw new Error(`Unsupported colour ${s}`);
  const parts = m[1].split(',').map((p) => parseFloat(p));
  return [parts[0], parts[1], parts[2], parts[3] ?? 1];
}

class Gradient {
  constructor(at) {
    this.at = at;
    this.stops = [];
  }
  addColorStop(offset, colour) {
    this.stops.push([offset, parseColour(colour)]);
    this.stops.sort((a, b) => a[0] - b[0]);
  }
  colour(x, y) {
    const t = Math.min(1, Math.max(0, this.at(x, y)));
    const s = this.stops;
    if (!s.length) return [0, 0, 0, 0];
    if (t <= s[0][0]) return s[0][1];
    for (let i = 1; i < s.length; i++) {
      if (t <= s[i][0]) {
        const [o0, c0] = s[i - 1];
        const [o1, c1] = s[i];
        const u = o1 > o0 ? (t - o0) / (o1 - o0) : 1;
        return c0.map((v, k) => v + (c1[k] - v) * u);
      }
    }
    return s[s.length - 1][1];
  }
}

/** Flattens a path's curves into polylines: [[x, y], ...] per sub-path, with its closed flag. */
class Path {
  constructor() {
    this.subs = [];
    this.cur = null;
  }
  start(x, y) {
    this.cur = { pts: [[x, y]], closed: false };
    this.subs.push(this.cur);
  }
  last() {
    if (!this.cur) return null;
    return this.cur.pts[this.cur.pts.length - 1];
  }
  to(x, y) {
    if (!this.cur) this.start(x, y);
    else this.cur.pts.push([x, y]);
  }
}

export class Raster2D {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.px = new Float32Array(width * height * 4);
    this.state = {
      fillStyle: '#000000',
      strokeStyle: '#000000',
      lineWidth: 1,
      lineCap: 'butt',
      globalAlpha: 1,
      clip: null,
    };
    this.stack = [];
    this.path = new Path();
  }

  get fillStyle() {
    return this.state.fillStyle;
  }
  set fillStyle(v) {
    this.state.fillStyle = v;
  }
  get strokeStyle() {
    return this.state.strokeStyle;
  }
  set strokeStyle(v) {
    this.state.strokeStyle = v;
  }
  get lineWidth() {
    return this.state.lineWidth;
  }
  set lineWidth(v) {
    this.state.lineWidth = v;
  }
  get lineCap() {
    return this.state.lineCap;
  }
  set lineCap(v) {
    this.state.lineCap = v;
  }
  get globalAlpha() {
    return this.state.globalAlpha;
  }
  set globalAlpha(v) {
    this.state.globalAlpha = v;
  }

  save() {
    this.stack.push({ ...this.state });
  }
  restore() {
    const s = this.stack.pop();
    if (s) this.state = s;
  }

  clearRect(x, y, w, h) {
    for (let j = Math.max(0, Math.floor(y)); j < Math.min(this.height, Math.ceil(y + h)); j++)
      for (let i = Math.max(0, Math.floor(x)); i < Math.min(this.width, Math.ceil(x + w)); i++)
        this.px.fill(0, (j * this.width + i) * 4, (j * this.width + i) * 4 + 4);
  }

  beginPath() {
    this.path = new Path();
  }
  moveTo(x, y) {
    this.path.start(x, y);
  }
  lineTo(x, y) {
    this.path.to(x, y);
  }
  closePath() {
    const c = this.path.cur;
    if (!c) return;
    c.closed = true;
    const [x, y] = c.pts[0];
    this.path.start(x, y);
  }
  quadraticCurveTo(cx, cy, x, y) {
    const p = this.path.last() ?? [cx, cy];
    const n = 24;
    for (let i = 1; i <= n; i++) {
      const t = i / n;
      const u = 1 - t;
      this.path.to(
        u * u * p[0] + 2 * u * t * cx + t * t * x,
        u * u * p[1] + 2 * u * t * cy + t * t * y,
      );
    }
  }
  bezierCurveTo(c1x, c1y, c2x, c2y, x, y) {
    const p = this.path.last() ?? [c1x, c1y];
    const n = 32;
    for (let i = 1; i <= n; i++) {
      const t = i / n;
      const u = 1 - t;
      const a = u * u * u;
      const b = 3 * u * u * t;
      const c = 3 * u * t * t;
      const d = t * t * t;
      this.path.to(a * p[0] + b * c1x + c * c2x + d * x, a * p[1] + b * c1y + c * c2y + d * y);
    }
  }
  ellipse(x, y, rx, ry, rot, a0, a1, ccw = false) {
    let sweep = a1 - a0;
    if (!ccw && sweep < 0) sweep += 2 * Math.PI * Math.ceil(-sweep / (2 * Math.PI));
    if (ccw && sweep > 0) sweep -= 2 * Math.PI * Math.ceil(sweep / (2 * Math.PI));
    if (Math.abs(sweep) > 2 * Math.PI) sweep = Math.sign(sweep) * 2 * Math.PI;
    const n = Math.max(8, Math.ceil((Math.abs(sweep) / (2 * Math.PI)) * 96));
    const cr = Math.cos(rot);
    const sr = Math.sin(rot);
    for (let i = 0; i <= n; i++) {
      const a = a0 + (sweep * i) / n;
      const ex = rx * Math.cos(a);
      const ey = ry * Math.sin(a);
      const px = x + ex * cr - ey * sr;
      const py = y + ex * sr + ey * cr;
      if (i === 0 && !this.path.cur) this.path.start(px, py);
      else this.path.to(px, py);
    }
  }
  arc(x, y, r, a0, a1, ccw = false) {
    this.ellipse(x, y, r, r, 0, a0, a1, ccw);
  }

  createLinearGradient(x0, y0, x1, y1) {
    const dx = x1 - x0;
    const dy = y1 - y0;
    const len2 = dx * dx + dy * dy || 1;
    return new Gradient((x, y) => ((x - x0) * dx + (y - y0) * dy) / len2);
  }
  createRadialGradient(x0, y0, r0, x1, y1, r1) {
    const cdx = x1 - x0;
    const cdy = y1 - y0;
    const dr = r1 - r0;
    const a = cdx * cdx + cdy * cdy - dr * dr;
    // The largest t whose circle (centre and radius moved from the first to the second by t)
    // passes through the point, with a radius not below zero.
    return new Gradient((x, y) => {
      const px = x - x0;
      const py = y - y0;
      const b = px * cdx + py * cdy + r0 * dr;
      const c = px * px + py * py - r0 * r0;
      let t;
      if (Math.abs(a) < 1e-9) t = c / (2 * b);
      else {
        const disc = b * b - a * c;
        if (disc < 0) return 0;
        const s = Math.sqrt(disc);
        t = Math.max((b + s) / a, (b - s) / a);
        if (r0 + t * dr < 0) t = Math.min((b + s) / a, (b - s) / a);
      }
      return t;
    });
  }

  /** Coverage (0..1) of the current path's interior per pixel, by the non-zero rule. */
  coverage() {
    const { width: w, height: h } = this;
    const cov = new Float32Array(w * h);
    const edges = [];
    for (const sub of this.path.subs) {
      const pts = sub.pts;
      for (let i = 0; i < pts.length; i++) {
        const a = pts[i];
        const b = pts[(i + 1) % pts.length];
        if (a[1] !== b[1]) edges.push(a, b);
      }
    }
    const xs = [];
    for (let sy = 0; sy < h * SUB; sy++) {
      const y = (sy + 0.5) / SUB;
      xs.length = 0;
      for (let e = 0; e < edges.length; e += 2) {
        const [ax, ay] = edges[e];
        const [bx, by] = edges[e + 1];
        if ((y >= ay && y < by) || (y >= by && y < ay)) {
          xs.push([ax + ((y - ay) * (bx - ax)) / (by - ay), by > ay ? 1 : -1]);
        }
      }
      if (!xs.length) continue;
      xs.sort((p, q) => p[0] - q[0]);
      let wind = 0;
      const row = Math.floor(sy / SUB) * w;
      for (let k = 0; k + 1 < xs.length; k++) {
        wind += xs[k][1];
        if (wind === 0) continue;
        const x0 = Math.max(0, xs[k][0] * SUB);
        const x1 = Math.min(w * SUB, xs[k + 1][0] * SUB);
        for (let sx = Math.ceil(x0 - 0.5); sx + 0.5 <= x1; sx++) {
          cov[row + Math.floor(sx / SUB)] += 1 / (SUB * SUB);
        }
      }
    }
    return cov;
  }

  /** Coverage of the current path's outline at the line width, round at joins. */
  strokeCoverage() {
    const { width: w, height: h } = this;
    const cov = new Float32Array(w * h);
    const r = this.state.lineWidth / 2;
    const round = this.state.lineCap === 'round';
    for (const sub of this.path.subs) {
      const pts = sub.pts;
      if (pts.length < 2) continue;
      const segs = [];
      for (let i = 0; i + 1 < pts.length; i++) segs.push([pts[i], pts[i + 1]]);
      if (sub.closed) segs.push([pts[pts.length - 1], pts[0]]);
      const first = pts[0];
      const last = pts[pts.length - 1];
      // Each segment covers the pixels near it: a capsule (round joins), cut square at an open
      // path's ends unless the caps are round.
      for (const [a, b] of segs) {
        const dx = b[0] - a[0];
        const dy = b[1] - a[1];
        const l2 = dx * dx + dy * dy;
        const cutStart = !round && !sub.closed && a === first;
        const cutEnd = !round && !sub.closed && b === last;
        const x0 = Math.max(0, Math.floor(Math.min(a[0], b[0]) - r - 1));
        const x1 = Math.min(w, Math.ceil(Math.max(a[0], b[0]) + r + 1));
        const y0 = Math.max(0, Math.floor(Math.min(a[1], b[1]) - r - 1));
        const y1 = Math.min(h, Math.ceil(Math.max(a[1], b[1]) + r + 1));
        for (let y = y0; y < y1; y++) {
          for (let x = x0; x < x1; x++) {
            const px = x + 0.5;
            const py = y + 0.5;
            let t = l2 ? ((px - a[0]) * dx + (py - a[1]) * dy) / l2 : 0;
            if ((cutStart && t < 0) || (cutEnd && t > 1)) continue;
            t = Math.min(1, Math.max(0, t));
            const d = Math.hypot(px - a[0] - t * dx, py - a[1] - t * dy);
            const c = Math.min(1, Math.max(0, r - d + 0.5));
            const i = y * w + x;
            if (c > cov[i]) cov[i] = c;
          }
        }
      }
    }
    return cov;
  }

  paint(cov, style) {
    const clip = this.state.clip;
    const alpha = this.state.globalAlpha;
    const flat = typeof style === 'string' ? parseColour(style) : null;
    for (let i = 0; i < cov.length; i++) {
      let a = cov[i];
      if (a <= 0) continue;
      if (a > 1) a = 1;
      if (clip) a *= clip[i];
      if (a <= 0) continue;
      const x = (i % this.width) + 0.5;
      const y = Math.floor(i / this.width) + 0.5;
      const c = flat ?? style.colour(x, y);
      const k = a * c[3] * alpha;
      const o = i * 4;
      const rest = 1 - k;
      this.px[o] = (c[0] / 255) * k + this.px[o] * rest;
      this.px[o + 1] = (c[1] / 255) * k + this.px[o + 1] * rest;
      this.px[o + 2] = (c[2] / 255) * k + this.px[o + 2] * rest;
      this.px[o + 3] = k + this.px[o + 3] * rest;
    }
  }

  fill() {
    this.paint(this.coverage(), this.state.fillStyle);
  }
  stroke() {
    this.paint(this.strokeCoverage(), this.state.strokeStyle);
  }
  clip() {
    const cov = this.coverage();
    for (let i = 0; i < cov.length; i++) cov[i] = Math.min(1, cov[i]);
    const old = this.state.clip;
    if (old) for (let i = 0; i < cov.length; i++) cov[i] *= old[i];
    this.state.clip = cov;
  }

  /** Straight (not premultiplied) RGBA bytes, row by row. */
  rgba() {
    const out = new Uint8Array(this.width * this.height * 4);
    for (let i = 0; i < out.length; i += 4) {
      const a = this.px[i + 3];
      if (a <= 0) continue;
      for (let k = 0; k < 3; k++) out[i + k] = Math.round(Math.min(1, this.px[i + k] / a) * 255);
      out[i + 3] = Math.round(Math.min(1, a) * 255);
    }
    return out;
  }

  /** The picture as a PAM file (RGB_ALPHA), which cwebp reads. */
  pam() {
    const head =
      `P7\nWIDTH ${this.width}\nHEIGHT ${this.height}\nDEPTH 4\nMAXVAL 255\n` +
      'TUPLTYPE RGB_ALPHA\nENDHDR\n';
    return Buffer.concat([Buffer.from(head, 'ascii'), Buffer.from(this.rgba())]);
  }
}
