// Paints two wardrobe sprite skins from code alone and writes them as skin packages: an anime
// chibi (three 224 x 278 portraits: base, blink, happy) and a layered cat puppet (thirteen
// 256 x 256 layers). Shapes are signed distances with anti-aliased edges; cwebp (the webp tools)
// encodes every picture losslessly, so the dark hair and frill pixels the renderer cuts stay exact.
// Nothing here is random.
//
//   node tools/sprites/gen_sprites.mjs <out-dir>   → <out-dir>/chibi.json, <out-dir>/puppet.json
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

// ---- pictures -------------------------------------------------------------------------------

const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);

class Picture {
  constructor(w, h) {
    this.w = w;
    this.h = h;
    this.px = new Float32Array(w * h * 4); // premultiplied, 0..1
  }
  /** Fills where the signed distance sd(x, y) is below 0, with a one-pixel soft edge. */
  fill(sd, colour, box = [0, 0, this.w, this.h]) {
    const paint = typeof colour === 'function' ? colour : () => colour;
    for (let y = Math.max(0, box[1] | 0); y < Math.min(this.h, Math.ceil(box[3])); y++)
      for (let x = Math.max(0, box[0] | 0); x < Math.min(this.w, Math.ceil(box[2])); x++) {
        const a = Math.min(1, Math.max(0, 0.5 - sd(x + 0.5, y + 0.5)));
        if (a <= 0) continue;
        const c = paint(x + 0.5, y + 0.5);
        const alpha = a * (c[3] ?? 1);
        const i = (y * this.w + x) * 4;
        for (let k = 0; k < 3; k++)
          this.px[i + k] = (c[k] / 255) * alpha + this.px[i + k] * (1 - alpha);
        this.px[i + 3] = alpha + this.px[i + 3] * (1 - alpha);
      }
  }
  /** Fills with an outline of width lw in colour ink first. */
  inked(sd, colour, ink, lw = 2.2) {
    this.fill((x, y) => sd(x, y) - lw, ink);
    this.fill(sd, colour);
  }
  rgba() {
    const out = Buffer.alloc(this.w * this.h * 4);
    for (let i = 0; i < this.w * this.h; i++) {
      const a = this.px[i * 4 + 3];
      for (let k = 0; k < 3; k++)
        out[i * 4 + k] = a > 0 ? Math.round(Math.min(1, this.px[i * 4 + k] / a) * 255) : 0;
      out[i * 4 + 3] = Math.round(a * 255);
    }
    return out;
  }
}

// Signed distances.
const ellipse = (cx, cy, rx, ry, rot = 0) => {
  const c = Math.cos(rot),
    s = Math.sin(rot);
  return (x, y) => {
    const dx = (x - cx) * c + (y - cy) * s,
      dy = -(x - cx) * s + (y - cy) * c;
    const k = Math.hypot(dx / rx, dy / ry);
    return ((k - 1) * Math.min(rx, ry) * (1 + k)) / 2;
  };
};
const segment = (ax, ay, bx, by, r) => (x, y) => {
  const px = x - ax,
    py = y - ay,
    ux = bx - ax,
    uy = by - ay;
  const t = Math.max(0, Math.min(1, (px * ux + py * uy) / (ux * ux + uy * uy || 1)));
  return Math.hypot(px - ux * t, py - uy * t) - r;
};
/** A stroke along a quadratic curve, its width easing from r0 to r1. */
const curve = (a, c, b, r0, r1 = r0) => {
  const pts = [];
  for (let i = 0; i <= 24; i++) {
    const t = i / 24,
      u = 1 - t;
    pts.push([
      u * u * a[0] + 2 * u * t * c[0] + t * t * b[0],
      u * u * a[1] + 2 * u * t * c[1] + t * t * b[1],
      r0 + (r1 - r0) * t,
    ]);
  }
  return (x, y) => {
    let d = Infinity;
    for (let i = 0; i < pts.length - 1; i++) {
      const [ax, ay, ra] = pts[i],
        [bx, by, rb] = pts[i + 1];
      d = Math.min(d, segment(ax, ay, bx, by, (ra + rb) / 2)(x, y));
    }
    return d;
  };
};
const poly = (pts) => (x, y) => {
  let inside = false,
    d = Infinity;
  for (let i = 0, j = pts.length - 1; i < pts.length; j = i++) {
    const [xi, yi] = pts[i],
      [xj, yj] = pts[j];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
    d = Math.min(d, segment(xi, yi, xj, yj, 0)(x, y));
  }
  return inside ? -d : d;
};
const union =
  (...f) =>
  (x, y) =>
    Math.min(...f.map((g) => g(x, y)));
const minus = (a, b) => (x, y) => Math.max(a(x, y), -b(x, y));
/** A vertical shade from top colour to bottom colour over y0..y1. */
const shade = (top, bottom, y0, y1) => (x, y) =>
  mix(hex(top), hex(bottom), Math.min(1, Math.max(0, (y - y0) / (y1 - y0))));

// ---- the anime chibi ------------------------------------------------------------------------

const CW = 224,
  CH = 278;
const INK = '#4c292e',
  HAIR = '#3a2420',
  SKIN = '#fde7df',
  EYES = [
    [88.9, 133.1],
    [154.9, 133.1],
  ];

function chibiBody(p) {
  // A pink hoodie with a dark strap frill on the right shoulder.
  const body = union(
    ellipse(117, 262, 86, 62),
    poly([
      [48, 278],
      [60, 212],
      [176, 212],
      [190, 278],
    ]),
  );
  p.inked(body, shade('#fac2d1', '#f3a9be', 205, 278), hex(INK), 2);
  p.fill(curve([84, 214], [117, 232], [152, 214], 3), hex('#fbc9d6'));
  p.fill(
    poly([
      [126, 212],
      [162, 222],
      [160, 268],
      [128, 262],
    ]),
    hex('#5a2c35'),
  );
  for (const y of [228, 242, 256]) p.fill(segment(130, y, 158, y + 3, 1.2), hex('#3d1e24'));
}

function chibiHead(p) {
  // Hair behind, the face, then the fringe with strands over the eyes.
  p.inked(
    union(
      ellipse(114, 126, 92, 88),
      ellipse(44, 176, 22, 48, 0.2),
      ellipse(186, 176, 22, 48, -0.2),
    ),
    hex(HAIR),
    hex('#24140f'),
    1.5,
  );
  p.inked(
    ellipse(115, 142, 74, 66),
    (x, y) => mix(hex(SKIN), hex('#f8d4c8'), Math.max(0, (y - 150) / 60)),
    hex(INK),
    1.6,
  );
  const fringe = union(
    ellipse(114, 84, 84, 40),
    poly([
      [40, 96],
      [62, 150],
      [74, 104],
    ]),
    poly([
      [70, 100],
      [96, 146],
      [104, 104],
    ]),
    poly([
      [100, 102],
      [122, 150],
      [134, 102],
    ]),
    poly([
      [128, 100],
      [150, 144],
      [160, 102],
    ]),
    poly([
      [152, 98],
      [172, 152],
      [188, 100],
    ]),
  );
  p.fill(fringe, (x, y) => mix(hex('#4a2e28'), hex(HAIR), Math.min(1, (y - 50) / 70)));
  p.fill(curve([74, 70], [110, 56], [150, 70], 3, 1), [255, 255, 255, 0.35]);
  // Little ears of a cat hood.
  for (const s of [-1, 1])
    p.inked(
      poly([
        [114 + s * 44, 62],
        [114 + s * 78, 22],
        [114 + s * 80, 76],
      ]),
      hex(HAIR),
      hex('#24140f'),
      1.5,
    );
}

function chibiEyes(p, pose) {
  for (const [ex, ey] of EYES) {
    if (pose === 'blink') {
      p.fill(curve([ex - 14, ey + 1], [ex, ey + 8], [ex + 14, ey + 1], 1.8), hex(INK));
    } else if (pose === 'happy') {
      p.fill(curve([ex - 13, ey + 5], [ex, ey - 9], [ex + 13, ey + 5], 2.2), hex(INK));
    } else {
      p.inked(ellipse(ex, ey, 12.5, 14), hex('#f6f0ee'), hex(INK), 1.8);
      p.fill(ellipse(ex, ey + 1, 9.7, 10.2), shade('#b7a595', '#3b2e27', ey - 10, ey + 11));
      p.fill(ellipse(ex, ey + 1.4, 5, 5.6), hex('#1e1512'));
      p.fill(ellipse(ex - 3, ey - 3.4, 3.2, 3.4), hex('#ffffff'));
      p.fill(ellipse(ex + 3.2, ey + 4, 1.5, 1.5), hex('#ffffff'));
      p.fill(curve([ex - 14, ey - 11], [ex, ey - 18], [ex + 14, ey - 11], 1.7), hex(INK));
    }
  }
}

function chibiFace(p, pose) {
  const open = pose === 'happy';
  if (open) p.inked(ellipse(121, 168, 8, 6), hex('#e77b8c'), hex(INK), 1.2);
  else p.fill(curve([115, 166], [121, 171], [127, 166], 1.2), hex(INK));
  const blush = pose === 'happy' ? 0.55 : 0.3;
  for (const [x, y] of [
    [77, 156],
    [165, 155],
  ])
    p.fill(ellipse(x, y, 12, 6), [255, 140, 160, blush]);
}

function chibi(pose) {
  const p = new Picture(CW, CH);
  chibiBody(p);
  chibiHead(p);
  chibiEyes(p, pose);
  chibiFace(p, pose);
  return p;
}

// ---- the layered puppet ---------------------------------------------------------------------

const B = 256;
const FUR = '#f2b66d',
  FUR_DARK = '#d98a3c',
  CREAM = '#fff1dc',
  PINK = '#f4a0a8',
  LINE = '#5b3419';

const layer = (draw) => {
  const p = new Picture(B, B);
  draw(p);
  return p;
};
const fur = shade('#f7c789', FUR_DARK, 40, 250);

const puppetLayers = {
  tail: layer((p) => p.inked(curve([170, 210], [238, 196], [214, 104], 12, 8), fur, hex(LINE), 2)),
  base: layer((p) => {
    p.inked(union(ellipse(128, 196, 72, 56), ellipse(128, 236, 66, 22)), fur, hex(LINE), 2.2);
    p.fill(ellipse(128, 206, 36, 38), hex(CREAM));
    for (const s of [-1, 1]) {
      p.inked(
        poly([
          [128 + s * 30, 62],
          [128 + s * 64, 20],
          [128 + s * 70, 82],
        ]),
        fur,
        hex(LINE),
        2.2,
      );
      p.fill(
        poly([
          [128 + s * 40, 62],
          [128 + s * 62, 34],
          [128 + s * 64, 74],
        ]),
        hex(PINK),
      );
    }
    p.inked(ellipse(128, 104, 74, 60), fur, hex(LINE), 2.2);
    for (const x of [-20, 0, 20]) p.fill(segment(128 + x, 48, 128 + x * 0.8, 64, 3), hex(FUR_DARK));
    p.fill(ellipse(128, 128, 34, 24), hex(CREAM));
    p.fill(
      poly([
        [121, 118],
        [135, 118],
        [128, 126],
      ]),
      hex(PINK),
    );
    p.fill(curve([116, 132], [122, 138], [128, 131], 1.3), hex(LINE));
    p.fill(curve([128, 131], [134, 138], [140, 132], 1.3), hex(LINE));
    for (const s of [-1, 1])
      for (const dy of [-4, 4])
        p.fill(segment(128 + s * 40, 124 + dy, 128 + s * 70, 120 + dy * 2, 0.8), hex(LINE));
  }),
  eyes: layer((p) => {
    for (const s of [-1, 1]) {
      p.inked(ellipse(128 + s * 28, 98, 12, 14), hex('#9fd86a'), hex(LINE), 1.8);
      p.fill(ellipse(128 + s * 28, 99, 4.5, 10), hex('#1d1a14'));
      p.fill(ellipse(128 + s * 28 - 3, 93, 2.6, 2.6), hex('#ffffff'));
    }
  }),
  blink: layer((p) => {
    for (const s of [-1, 1]) {
      p.fill(ellipse(128 + s * 28, 98, 15, 16), fur);
      p.fill(
        curve([128 + s * 28 - 12, 98], [128 + s * 28, 104], [128 + s * 28 + 12, 98], 1.8),
        hex(LINE),
      );
    }
  }),
  happy: layer((p) => {
    for (const s of [-1, 1]) {
      p.fill(ellipse(128 + s * 28, 98, 15, 16), fur);
      p.fill(
        curve([128 + s * 28 - 11, 102], [128 + s * 28, 88], [128 + s * 28 + 11, 102], 2),
        hex(LINE),
      );
      p.fill(ellipse(128 + s * 44, 118, 10, 5), [255, 130, 150, 0.55]);
    }
  }),
  sleep: layer((p) => {
    for (const s of [-1, 1]) {
      p.fill(ellipse(128 + s * 28, 98, 15, 16), fur);
      p.fill(
        curve([128 + s * 28 - 11, 100], [128 + s * 28, 106], [128 + s * 28 + 11, 100], 1.6),
        hex(LINE),
      );
    }
    p.fill(
      union(
        segment(196, 40, 212, 40, 1.6),
        segment(212, 40, 196, 56, 1.6),
        segment(196, 56, 212, 56, 1.6),
      ),
      hex('#6b7bd6'),
    );
  }),
  privacy: layer((p) => {
    for (const s of [-1, 1]) p.inked(ellipse(128 + s * 26, 100, 22, 18), fur, hex(LINE), 2);
  }),
  overlay: layer((p) => {
    // A red bandana with a bell.
    p.inked(
      poly([
        [76, 148],
        [180, 148],
        [128, 182],
      ]),
      hex('#d94a4a'),
      hex('#7a1f1f'),
      1.6,
    );
    p.inked(ellipse(128, 160, 7, 7), hex('#f5cf4a'), hex('#8a6a10'), 1.2);
  }),
  leftPaw: layer((p) => p.inked(ellipse(100, 232, 17, 12), hex(CREAM), hex(LINE), 2)),
  leftPawDown: layer((p) => p.inked(ellipse(100, 238, 20, 9), hex(CREAM), hex(LINE), 2)),
  leftPawMouse: layer((p) => p.inked(union(segment(104, 200, 70, 236, 13)), fur, hex(LINE), 2)),
  rightPaw: layer((p) => p.inked(ellipse(156, 232, 17, 12), hex(CREAM), hex(LINE), 2)),
  rightPawDown: layer((p) => p.inked(ellipse(156, 238, 20, 9), hex(CREAM), hex(LINE), 2)),
};

// ---- files ----------------------------------------------------------------------------------

async function webpDataUrl(pic, dir, name) {
  const pam = path.join(dir, `${name}.pam`),
    webp = path.join(dir, `${name}.webp`);
  const head = `P7\nWIDTH ${pic.w}\nHEIGHT ${pic.h}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n`;
  await writeFile(pam, Buffer.concat([Buffer.from(head), pic.rgba()]));
  await run('cwebp', ['-quiet', '-lossless', '-exact', pam, '-o', webp]);
  return `data:image/webp;base64,${(await readFile(webp)).toString('base64')}`;
}

function pack(id, title, sprite2d) {
  return {
    kind: 'purrlin_skin_package',
    schemaVersion: 1,
    id,
    title,
    preferredMode: '2d',
    characterKind: 'sprite_2d',
    skin: { id, name: title, furColor: '#f2b66d' },
    sprite2d,
  };
}

async function main() {
  const out = process.argv[2];
  if (!out) throw new Error('usage: gen_sprites.mjs <out-dir>');
  await mkdir(out, { recursive: true });
  const tmp = await mkdtemp(path.join(tmpdir(), 'purrlin-sprites-'));
  try {
    const chibiLayers = {};
    for (const pose of ['base', 'blink', 'happy'])
      chibiLayers[pose] = {
        dataUrl: await webpDataUrl(chibi(pose), tmp, `chibi-${pose}`),
        assetId: `chibi-${pose}`,
      };
    const chibiPack = pack('sakura', 'Sakura', {
      animeChibi: { enabled: true, sleevePalette: {} },
      layers: chibiLayers,
    });
    const puppet = {};
    for (const [name, pic] of Object.entries(puppetLayers)) {
      puppet[name] = {
        dataUrl: await webpDataUrl(pic, tmp, `puppet-${name}`),
        assetId: `puppet-${name}`,
      };
      if (name === 'tail') Object.assign(puppet[name], { pivotX: 0.66, pivotY: 0.82 });
    }
    const puppetPack = pack('marmalade', 'Marmalade', { layers: puppet, breathAmp: 0.025 });
    await writeFile(path.join(out, 'chibi.json'), JSON.stringify(chibiPack));
    await writeFile(path.join(out, 'puppet.json'), JSON.stringify(puppetPack));
  } finally {
    await rm(tmp, { recursive: true, force: true });
  }
}

await main();
