// The sheets the art is painted on, and the shapes and colour blends it is painted with.

export class Sheet {
  constructor(w, h) {
    this.w = w;
    this.h = h;
    this.px = new Float32Array(w * h * 4); // premultiplied RGBA, 0..1
  }
  /** Paints coverage(x, y) in 0..1 over the box with colour(x, y) → [r, g, b] (0..255). */
  paint(box, coverage, colour, alpha = 1) {
    const x0 = Math.max(0, Math.floor(box[0]));
    const y0 = Math.max(0, Math.floor(box[1]));
    const x1 = Math.min(this.w, Math.ceil(box[2]));
    const y1 = Math.min(this.h, Math.ceil(box[3]));
    for (let y = y0; y < y1; y++) {
      for (let x = x0; x < x1; x++) {
        const a = coverage(x + 0.5, y + 0.5) * alpha;
        if (a <= 0) continue;
        const [r, g, b] = colour(x + 0.5, y + 0.5);
        const i = (y * this.w + x) * 4;
        const k = 1 - a;
        this.px[i] = (r / 255) * a + this.px[i] * k;
        this.px[i + 1] = (g / 255) * a + this.px[i + 1] * k;
        this.px[i + 2] = (b / 255) * a + this.px[i + 2] * k;
        this.px[i + 3] = a + this.px[i + 3] * k;
      }
    }
  }
  /** Copies a region of another sheet here, optionally keeping only the alpha (as white). */
  blit(src, sx, sy, w, h, dx, dy, maskOnly = false) {
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const X = dx + x;
        const Y = dy + y;
        if (X < 0 || Y < 0 || X >= this.w || Y >= this.h) continue;
        const s = ((sy + y) * src.w + sx + x) * 4;
        const d = (Y * this.w + X) * 4;
        const a = src.px[s + 3];
        if (maskOnly) {
          const m = Math.max(a, this.px[d + 3]);
          this.px[d] = this.px[d + 1] = this.px[d + 2] = this.px[d + 3] = m;
        } else {
          for (let c = 0; c < 4; c++) this.px[d + c] = src.px[s + c] + this.px[d + c] * (1 - a);
        }
      }
    }
  }
  /** The alpha channel at a pixel, 0..255. */
  alphaAt(x, y) {
    return Math.round(this.px[(y * this.w + x) * 4 + 3] * 255);
  }
  pam() {
    const head = `P7\nWIDTH ${this.w}\nHEIGHT ${this.h}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n`;
    const body = Buffer.alloc(this.w * this.h * 4);
    for (let i = 0; i < this.w * this.h; i++) {
      const a = this.px[i * 4 + 3];
      for (let c = 0; c < 3; c++) {
        body[i * 4 + c] = a > 0 ? Math.round(Math.min(1, this.px[i * 4 + c] / a) * 255) : 0;
      }
      body[i * 4 + 3] = Math.round(a * 255);
    }
    return Buffer.concat([Buffer.from(head, 'ascii'), body]);
  }
}

export const clamp01 = (v) => (v < 0 ? 0 : v > 1 ? 1 : v);
export const soft = (sdf) => clamp01(0.5 - sdf);

// Shapes in a cat's own frame, mapped to the sheet by a placement {x, y, s, flip}.
export function ellipseSdf(cx, cy, rx, ry) {
  return (x, y) => {
    const nx = (x - cx) / rx;
    const ny = (y - cy) / ry;
    return (Math.hypot(nx, ny) - 1) * Math.min(rx, ry);
  };
}
export function capsuleSdf(ax, ay, bx, by, r) {
  return (x, y) => {
    const px = x - ax;
    const py = y - ay;
    const vx = bx - ax;
    const vy = by - ay;
    const t = clamp01((px * vx + py * vy) / (vx * vx + vy * vy || 1));
    return Math.hypot(px - vx * t, py - vy * t) - r;
  };
}
export function polygonSdf(pts) {
  // Convex, either winding: the largest signed distance to an edge.
  let area = 0;
  for (let i = 0; i < pts.length; i++) {
    const [x0, y0] = pts[i];
    const [x1, y1] = pts[(i + 1) % pts.length];
    area += x0 * y1 - x1 * y0;
  }
  const sign = area > 0 ? 1 : -1;
  return (x, y) => {
    let d = -Infinity;
    for (let i = 0; i < pts.length; i++) {
      const [x0, y0] = pts[i];
      const [x1, y1] = pts[(i + 1) % pts.length];
      const ex = x1 - x0;
      const ey = y1 - y0;
      const len = Math.hypot(ex, ey) || 1;
      d = Math.max(d, (sign * ((x - x0) * ey - (y - y0) * ex)) / len);
    }
    return d;
  };
}

export const mix = (a, b, t) => [
  a[0] + (b[0] - a[0]) * t,
  a[1] + (b[1] - a[1]) * t,
  a[2] + (b[2] - a[2]) * t,
];

export function smoothstep(u) {
  return u * u * (3 - 2 * u);
}
