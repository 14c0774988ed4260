// Build step: paints the hand-over film's art from code alone. Our own cat, built from signed
// distance shapes (ellipses, capsules and convex polygons, each with a soft shaded coat), is drawn
// in every pose the film needs, for the six built-in coats, into the sheets at their pixel sizes;
// the data files beside them say where each cell is. cwebp (the webp tools) encodes the sheets.
// Nothing here is random, and a file is rewritten only when its bytes change.
//
//   node tools/handover/gen_handover.mjs <out-dir>
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

const CAST = ['black', 'siamese', 'ragdoll', 'orange-tabby', 'calico', 'tuxedo'];
const DERIVED = CAST.slice(1);
const KEYED = ['orange-tabby', 'calico', 'tuxedo'];
const CLIPS = [
  ['walk', 20],
  ['watch', 14],
  ['extend', 15],
  ['flinch', 20],
  ['recover', 16],
  ['lower', 19],
  ['seat', 16],
];
const FRAMES = CLIPS.reduce((n, [, c]) => n + c, 0); // 120
const ANGLES = [-45, -42, -36, -30, -24, -18, -12, -6, 0, 6, 12, 18, 24, 30, 36, 42, 45];

// ---- pictures -------------------------------------------------------------------------------

class Sheet {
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

const clamp01 = (v) => (v < 0 ? 0 : v > 1 ? 1 : v);
const soft = (sdf) => clamp01(0.5 - sdf);

// Shapes in a cat's own frame, mapped to the sheet by a placement {x, y, s, flip}.
function ellipseSdf(cx, cy, rx, ry) {
  return (x, y) => {
    const nx = (x - cx) / rx;
    const ny = (y - cy) / ry;
    return (Math.hypot(nx, ny) - 1) * Math.min(rx, ry);
  };
}
function capsuleSdf(ax, ay, bx, by, r) {
  return (x, y) => {
    const px = x - ax;
    const py = y - ay;
    const vx = bx - ax;
    const vy = by - ay;
    const t = clamp01((px * vx + py * vy) / (vx * vx + vy * vy || 1));
    return Math.hypot(px - vx * t, py - vy * t) - r;
  };
}
function polygonSdf(pts) {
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

// ---- coats ----------------------------------------------------------------------------------

const COATS = {
  black: { base: [38, 36, 42], points: null, belly: null, stripes: null },
  siamese: { base: [236, 224, 204], points: [92, 66, 52], belly: null, stripes: null },
  ragdoll: {
    base: [244, 240, 232],
    points: [132, 116, 104],
    belly: [252, 252, 250],
    stripes: null,
  },
  'orange-tabby': {
    base: [228, 146, 66],
    points: null,
    belly: [246, 214, 170],
    stripes: [186, 98, 38],
  },
  calico: {
    base: [248, 246, 240],
    points: null,
    belly: null,
    patches: [
      [222, 140, 62],
      [46, 42, 44],
    ],
  },
  tuxedo: { base: [34, 33, 38], points: null, belly: [246, 246, 244], stripes: null },
};
const EYES = {
  black: [224, 184, 60],
  siamese: [86, 150, 224],
  ragdoll: [70, 120, 210],
  'orange-tabby': [196, 170, 64],
  calico: [150, 176, 70],
  tuxedo: [120, 186, 96],
};

const mix = (a, b, t) => [
  a[0] + (b[0] - a[0]) * t,
  a[1] + (b[1] - a[1]) * t,
  a[2] + (b[2] - a[2]) * t,
];

/** The coat's colour at a point of the cat's frame; `part` names the body part painted. */
function coatColour(breed, part, x, y, plain = false) {
  const c = plain ? { base: COATS[breed].base, points: COATS[breed].points } : COATS[breed];
  let col = c.base;
  if (c.points && (part === 'ear' || part === 'tail' || part === 'paw' || part === 'mask')) {
    col = c.points;
  } else if (c.points && (part === 'leg' || part === 'head')) {
    const t =
      part === 'leg'
        ? clamp01((y + 90) / 80)
        : clamp01(1 - Math.hypot(x - HEAD.x, y - (HEAD.y + 40)) / 90);
    col = mix(c.base, c.points, t * 0.9);
  }
  if (c.belly && (part === 'chest' || part === 'paw' || part === 'muzzle')) col = c.belly;
  if (c.stripes && part !== 'muzzle' && part !== 'chest') {
    const s = 0.5 + 0.5 * Math.sin((x * 0.9 + y * 0.35) / 17);
    if (s > 0.72) col = mix(col, c.stripes, (s - 0.72) / 0.28);
  }
  if (c.patches) col = calicoColour(c, part, x, y);
  // Light from above: a little darker towards the ground.
  const shade = 1.08 - clamp01((y + 380) / 420) * 0.2;
  return [col[0] * shade, col[1] * shade, col[2] * shade];
}

/**
 * The calico's coat at a point: patches of orange and black on its back, haunches and crown, one
 * ear of each colour (white ears would vanish against a light desktop), a tail ringed in both
 * colours, and white muzzle, chest, legs and paws. The body keeps no patch near the ground.
 */
function calicoColour(c, part, x, y) {
  const [orange, black] = c.patches;
  if (part === 'ear') return x < HEAD.x ? orange : black;
  if (part === 'tail') return Math.sin((x + y) / 15) > 0.45 ? black : orange;
  if (part !== 'head' && part !== 'mask' && part !== 'body') return c.base;
  // Towards the ground a patch needs more to show, so its edge curves round above the feet.
  const lift = part === 'body' ? Math.max(0, (y + 110) / 25) : 0;
  if (Math.sin(x / 61 + 1.3) + Math.cos(y / 47 - 0.4) > 1.35 + lift) return orange;
  if (Math.sin(x / 43 - 2.1) + Math.cos(y / 71 + 1.7) > 1.5 + lift) return black;
  return c.base;
}

// The seated cat's head, in its frame: root (between the front paws on the ground) at 0, 0.
const HEAD = { x: 2, y: -230, r: 140 };
// The seated cat's front paws and hind haunches stand this far either side of its root.
const PAW_X = 48;
const HAUNCH_X = 108;

/** The eye centres of a seated pose, in the cat's frame: where drawCat paints them. */
function eyePoints(pose) {
  const shift = (pose.yaw ?? 0) * 0.9;
  const y = HEAD.y - (pose.headLift ?? 0) - 4;
  return [-1, 1].map((sx) => [HEAD.x + shift * 1.35 + sx * 52, y]);
}

/** The centre of a seated pose's mouth, below its nose, in the cat's frame. */
function mouthPoint(pose) {
  const shift = (pose.yaw ?? 0) * 0.9;
  return [HEAD.x + shift * 1.4, HEAD.y - (pose.headLift ?? 0) + 70];
}

/**
 * The parts of our cat for a pose. Each part: [name, sdf, box]. `yaw` turns the head (degrees,
 * positive right), `arch` lifts the back, `walk` is the gait phase (0..1) for a side view, `reach`
 * extends the leading front paw, `side` draws it in profile facing left.
 */
function catParts(pose) {
  const parts = [];
  const add = (name, sdf, box) => parts.push([name, sdf, box]);
  const yawShift = (pose.yaw ?? 0) * 0.9;
  if (!pose.side) {
    // Seated, facing the viewer.
    const arch = pose.arch ?? 0;
    const tail = pose.tail ?? TAIL_SEATED;
    let tx = 120;
    let ty = -30;
    for (let i = 1; i <= 10; i++) {
      const u = i / 10;
      const nx = 120 + (tail[0] - 120) * u;
      const ny = -30 + (tail[1] + 30) * u - Math.sin(u * Math.PI) * 40;
      add('tail', capsuleSdf(tx, ty, nx, ny, (20 - 6 * u) * (pose.tailPuff ?? 1)), [
        Math.min(tx, nx) - 30,
        Math.min(ty, ny) - 30,
        Math.max(tx, nx) + 30,
        Math.max(ty, ny) + 30,
      ]);
      tx = nx;
      ty = ny;
    }
    add('body', ellipseSdf(0, -150 - arch * 30, 165, 150 + arch * 25), [-170, -330, 170, 5]);
    add('body', ellipseSdf(-HAUNCH_X, -72, 86, 74), [-200, -150, -18, 5]);
    add('body', ellipseSdf(HAUNCH_X, -72, 86, 74), [18, -150, 200, 5]);
    add('chest', ellipseSdf(0, -170 - arch * 20, 80, 95), [-85, -270, 85, -70]);
    for (const sx of [-1, 1]) {
      add('leg', capsuleSdf(sx * 46, -180, sx * 46, -18, 27), [
        sx * 46 - 30,
        -210,
        sx * 46 + 30,
        10,
      ]);
      if (!(pose.liftPaw && sx === -1))
        add('paw', ellipseSdf(sx * PAW_X, -12, 36, 18), [sx * PAW_X - 40, -32, sx * PAW_X + 40, 8]);
    }
    const hx = HEAD.x + yawShift;
    // A startled cat stretches its neck: the whole head rises by headLift.
    const hy = HEAD.y - (pose.headLift ?? 0);
    for (const sx of [-1, 1]) {
      const ex = hx + sx * 78;
      add(
        'ear',
        polygonSdf([
          [ex - 50, hy - 60],
          [ex + sx * 26, hy - 140],
          [ex + 50, hy - 56],
        ]),
        [ex - 60, hy - 150, ex + 60, hy - 40],
      );
    }
    add('head', ellipseSdf(hx, hy + 8, HEAD.r, HEAD.r - 12), [
      hx - 145,
      hy - 130,
      hx + 145,
      hy + 140,
    ]);
    add('mask', ellipseSdf(hx + yawShift * 0.3, hy + 40, 62, 54), [
      hx - 100,
      hy - 20,
      hx + 100,
      hy + 100,
    ]);
    add('muzzle', ellipseSdf(hx + yawShift * 0.4, hy + 62, 44, 30), [
      hx - 60,
      hy + 28,
      hx + 80,
      hy + 96,
    ]);
    for (const sx of [-1, 1]) {
      const ex = hx + yawShift * 0.35 + sx * 52;
      const narrow = 1 - (pose.anger ?? 0) * 0.6;
      add('eye', ellipseSdf(ex, hy - 4, 22, 17 * narrow + 2), [ex - 26, hy - 26, ex + 26, hy + 18]);
      add('pupil', ellipseSdf(ex, hy - 4, 6, 14 * narrow + 1), [ex - 8, hy - 22, ex + 8, hy + 14]);
    }
    if (pose.mouth) {
      // A hiss: the mouth opens under the nose.
      const [mx, my] = mouthPoint(pose);
      add('mouth', ellipseSdf(mx, my, 13, 2 + 9 * pose.mouth), [
        mx - 16,
        my - 14,
        mx + 16,
        my + 14,
      ]);
    }
    add(
      'nose',
      polygonSdf([
        [hx + yawShift * 0.4 - 12, hy + 38],
        [hx + yawShift * 0.4 + 12, hy + 38],
        [hx + yawShift * 0.4, hy + 52],
      ]),
      [hx - 30, hy + 30, hx + 40, hy + 60],
    );
    return parts;
  }
  // In profile, walking left: gait phase, reach and crouch.
  const phase = pose.walk ?? 0;
  const crouch = pose.crouch ?? 0;
  const arch = pose.arch ?? 0;
  const bodyY = -178 + crouch * 50 - arch * 40;
  add('tail', capsuleSdf(170, bodyY - 10, 240, bodyY - 120 - arch * 40, 17), [
    150,
    bodyY - 200,
    270,
    bodyY + 20,
  ]);
  add('tail', capsuleSdf(240, bodyY - 120 - arch * 40, 300, bodyY - 150 - arch * 50, 14), [
    220,
    bodyY - 240,
    330,
    bodyY - 90,
  ]);
  const legs = [
    [-120, 0],
    [-90, 0.5],
    [110, 0.5],
    [140, 0],
  ];
  legs.forEach(([lx, off], i) => {
    const swing = Math.sin((phase + off) * 2 * Math.PI) * 34;
    const lift = Math.max(0, Math.cos((phase + off) * 2 * Math.PI)) * 14;
    let fx = lx + swing;
    let fy = -10 - lift;
    if (i === 0 && pose.reach) {
      fx = lx - 120 * pose.reach;
      fy = -10 - 70 * pose.reach;
    }
    add('leg', capsuleSdf(lx, bodyY + 20, fx, fy, 24), [
      Math.min(lx, fx) - 30,
      bodyY - 10,
      Math.max(lx, fx) + 30,
      10,
    ]);
    add('paw', ellipseSdf(fx - 8, fy, 30, 15), [fx - 42, fy - 18, fx + 26, fy + 18]);
  });
  add('body', ellipseSdf(10, bodyY, 190, 92 + arch * 20), [-185, bodyY - 120, 205, bodyY + 100]);
  add('chest', ellipseSdf(-120, bodyY + 20, 70, 60), [-195, bodyY - 45, -45, bodyY + 85]);
  return parts;
}

/**
 * Paints the cat's parts (all, or those `only` allows) onto a sheet at a placement; `sy`, when
 * given, is the vertical scale. `look` may change the coat's colour and coverage per point.
 */
function drawCat(sheet, breed, pose, at, only = () => true, look = null) {
  const { x: ox, y: oy, s } = at;
  const sy = at.sy ?? s;
  const flip = at.flip ? -1 : 1;
  for (const [name, sdf, box] of catParts(pose)) {
    if (!only(name)) continue;
    const toCat = (x, y) => [((x - ox) / s) * flip, (y - oy) / sy];
    const bx = [ox + box[0] * s * flip, ox + box[2] * s * flip];
    const sheetBox = [Math.min(...bx), oy + box[1] * sy, Math.max(...bx), oy + box[3] * sy];
    if (at.clip) {
      // Nothing spills out of the cell, where it would bleed into a neighbour when sampled.
      sheetBox[0] = Math.max(sheetBox[0], at.clip[0]);
      sheetBox[1] = Math.max(sheetBox[1], at.clip[1]);
      sheetBox[2] = Math.min(sheetBox[2], at.clip[2]);
      sheetBox[3] = Math.min(sheetBox[3], at.clip[3]);
    }
    const cov = (x, y) => {
      const [cx, cy] = toCat(x, y);
      const keep = look?.keep ? look.keep(name, cx, cy) : 1;
      return keep > 0 ? soft(sdf(cx, cy) * Math.min(s, sy)) * keep : 0;
    };
    let colour;
    if (name === 'eye') colour = () => EYES[breed];
    else if (name === 'pupil') colour = () => [16, 14, 18];
    else if (name === 'mouth') colour = () => [74, 32, 42];
    else if (name === 'nose')
      colour = () => (breed === 'black' || breed === 'tuxedo' ? [60, 50, 56] : [214, 132, 140]);
    else if (look?.colour) colour = (x, y) => look.colour(name, ...toCat(x, y));
    else colour = (x, y) => coatColour(breed, name, ...toCat(x, y));
    sheet.paint(sheetBox, cov, colour);
  }
}

/**
 * Where drawHead puts the head's centre in a cell, and the cat-to-cell scale of a head `size`
 * times the usual one (a smaller head leaves room for a ruff around it).
 */
function headPlacement(cell, size = 1) {
  const s0 = Math.min(cell.w / 330, cell.h / 330);
  const s = s0 * size;
  const cx = cell.x + cell.w / 2;
  const cy = cell.y + cell.h * 0.5 + 20 * s0;
  return { s, cx, cy, at: { x: cx - HEAD.x * s, y: cy - HEAD.y * s, s } };
}

/** Our cat's head alone, turned by `yaw`, filling a cell. */
function drawHead(sheet, breed, yaw, cell, size = 1) {
  const headParts = new Set(['ear', 'head', 'mask', 'muzzle', 'eye', 'pupil', 'nose']);
  drawCat(sheet, breed, { yaw }, headPlacement(cell, size).at, (n) => headParts.has(n));
}

/**
 * The outline of a head turned by `yaw` (its skull and ears), in the cat's frame, as a signed
 * distance; with `tufts` the cheeks grow a pointed tuft of fur each side.
 */
function headOutline(yaw, tufts = false) {
  const shapes = catParts({ yaw })
    .filter(([name]) => name === 'head' || name === 'ear')
    .map(([, sdf]) => sdf);
  if (tufts) {
    const hx = HEAD.x + yaw * 0.9;
    for (const sx of [-1, 1])
      shapes.push(
        polygonSdf([
          [hx + sx * 110, HEAD.y + 10],
          [hx + sx * 168, HEAD.y + 78],
          [hx + sx * 84, HEAD.y + 112],
        ]),
      );
  }
  return (x, y) => Math.min(...shapes.map((sdf) => sdf(x, y)));
}

/**
 * A face view's backdrop: the coat's fur filling the whole cell around the head, as a portrait
 * is cropped; the head coverage cuts the head (and any ruff or tufts) out of it.
 */
function faceBackdrop(sheet, breed, cell, at) {
  const part = breed === 'ragdoll' ? 'chest' : 'head';
  sheet.paint(
    [cell.x, cell.y, cell.x + cell.w, cell.y + cell.h],
    () => 1,
    (x, y) => {
      const cx = (x - at.x) / at.s;
      const cy = (y - at.y) / at.s;
      // Fine streaks along the fur, out from the head's centre.
      const a = Math.atan2(cy - HEAD.y, cx - HEAD.x);
      const streak = 0.97 + 0.03 * Math.sin(a * 29 + Math.hypot(cx - HEAD.x, cy - HEAD.y) / 14);
      return coatColour(breed, part, cx, cy).map((v) => v * streak);
    },
  );
}

// The guest looks left (yaw 45) until it sits: its eye states and lids are made for that view.
const GUEST_YAW = 45;

/** The eyes of a head drawn by drawHead in a w × h cell: offsets from the cell's centre. */
function headEyes(yaw, w, h, size = 1) {
  const { s, cy } = headPlacement({ x: 0, y: 0, w, h }, size);
  const shift = yaw * 0.9 * 1.35;
  return {
    s,
    y: cy - h / 2 - 4 * s,
    xs: [-1, 1].map((side) => (shift + side * 52) * s),
  };
}

/** Paints a pair of eyes opened by `open` (0..1) over a lid patch of the head's colour. */
function paintEyePair(sheet, breed, cell, s, open) {
  const cx = cell.x + cell.w / 2;
  const cy = cell.y + cell.h / 2;
  const lid = coatColour(breed, 'head', HEAD.x + 52, HEAD.y - 4);
  for (const side of [-1, 1]) {
    const ex = cx + side * 52 * s;
    const box = [cell.x, cell.y, cell.x + cell.w, cell.y + cell.h];
    sheet.paint(
      box,
      (x, y) => soft(ellipseSdf(ex, cy, 27 * s, 22 * s)(x, y)),
      () => lid,
    );
    const ry = (17 * open + 0.5) * s;
    sheet.paint(
      box,
      (x, y) => soft(ellipseSdf(ex, cy, 22 * s, ry)(x, y)),
      () => EYES[breed],
    );
    sheet.paint(
      box,
      (x, y) => soft(ellipseSdf(ex, cy, 6 * s, Math.max(0.5, (14 * open + 1) * s))(x, y)),
      () => [16, 14, 18],
    );
  }
}

// ---- packed data ----------------------------------------------------------------------------

function encodeStrokeSteps(steps) {
  const values = steps.flat();
  let out = '';
  for (let i = 0; i < values.length; i++) {
    const v = i >= 2 ? values[i - 2] : 0;
    const d = (((values[i] - v) % 256) + 256) % 256;
    const signed = d >= 128 ? d - 256 : d;
    if (signed >= -30 && signed <= 29) out += String.fromCharCode(64 + signed);
    else out += '!' + String.fromCharCode(65 + (d >> 4), 65 + (d & 15));
  }
  return out;
}

/** An ellipse outline as a packed stroke from its leftmost point. */
function ellipseStroke(rx, ry, n = 24) {
  const pts = [];
  for (let i = 0; i <= n; i++) {
    const a = Math.PI + (i / n) * 2 * Math.PI;
    pts.push([Math.round(rx * Math.cos(a)), Math.round(ry * Math.sin(a))]);
  }
  const steps = [];
  for (let i = 1; i < pts.length - 1; i++)
    steps.push([pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]]);
  return encodeStrokeSteps(steps);
}

function varintEdits(edits) {
  const bytes = [];
  let last = 0;
  for (const [index, alpha] of edits) {
    let adv = index - last;
    last = index;
    while (adv >= 0x80) {
      bytes.push((adv & 0x7f) | 0x80);
      adv = Math.floor(adv / 0x80);
    }
    bytes.push(adv, alpha);
  }
  return Buffer.from(bytes).toString('base64');
}

// ---- the art set ----------------------------------------------------------------------------

// Where the seat area sits in the film's 1536 × 592 scene, and the seated cat's root in it.
const SEAT_AT = [160, 118];
const SEAT_ROOT = [502.57 - SEAT_AT[0], 560 - SEAT_AT[1]];
const SEAT_SIZE = [727, 474];
// Where the scene lays the ragdoll's own seat picture: its x and width in scene units.
const RAGDOLL_SEAT = { x: 302, w: 520 };

function seatCat(sheet, breed, pose = {}, at = { x: SEAT_ROOT[0], y: SEAT_ROOT[1], s: 1 }) {
  drawCat(sheet, breed, { liftPaw: true, ...pose }, at);
}

function gridCells(count, perRow, w, h, top = 0, gap = 0, left = 0) {
  return Array.from({ length: count }, (_, i) => ({
    x: left + (i % perRow) * (w + gap),
    y: top + Math.floor(i / perRow) * (h + gap),
    w,
    h,
  }));
}

/** The clip and frame-in-clip of each of the 120 motion frames. */
function motionFrames() {
  const out = [];
  for (const [name, n] of CLIPS)
    for (let i = 0; i < n; i++) out.push({ clip: name, i, n, k: out.length });
  return out;
}

/** The guest's pose for a motion frame. */
function guestPoseOf({ clip, i, n }) {
  const u = n > 1 ? i / (n - 1) : 0;
  switch (clip) {
    case 'walk':
      return { side: true, walk: i / n };
    case 'watch':
      return { side: true, arch: 0.8 + 0.2 * Math.sin(u * 2 * Math.PI) };
    case 'extend':
      return { side: true, reach: u };
    case 'flinch':
      return { side: true, reach: 1 - u, arch: u };
    case 'recover':
      return { side: true, arch: 1 - u };
    case 'lower':
      return { side: true, walk: u, crouch: u * 0.3 };
    default:
      return { side: true, crouch: 0.3 + 0.7 * u };
  }
}

const files = new Map(); // art path → bytes or sheet
const lossless = new Set();
const sheet = (p, s, { lossless: exact = false } = {}) => {
  if (exact) lossless.add(p);
  files.set(p, s);
};

// The nine head views turn from -45 to 45 degrees; the black guest's are 248 × 217, three a row.
const viewYaw = (i) => -45 + i * (90 / 8);
const BLACK_VIEWS = gridCells(9, 3, 248, 217);

/** Where a view sits in a head tile: centred, on whole pixels (as the scene places it). */
function viewInTile(view, tile) {
  return [Math.floor((tile.w - view.w) / 2), Math.floor((tile.h - view.h) / 2)];
}
const json = (p, v) => files.set(p, Buffer.from(JSON.stringify(v)));

// The headset in scene units around the seated head: the band arches from cup to cup over the
// ears, the cups sit either side of the head below the ear tips. A turned head (yaw) shifts it
// with the face; the cup on the side turned away comes in further and narrows, the near one stays
// at the head's side, clear of its ear.
const HEADSET = { centreY: 250, span: 146, rise: 150, band: 9, cup: [28, 46], cushion: 11 };
const SEATED_HEAD_X = 504.54;

/** The headset's geometry for a head turned by `yaw` degrees. */
function headsetAt(yaw) {
  const r = yaw / 45;
  const cx = SEATED_HEAD_X + yaw * 0.9;
  // Turned to +x the face looks that way: the cup on that side goes to the back.
  const cups = [-1, 1].map((side) => {
    const far = side * r > 0;
    const span = HEADSET.span - (far ? 29.5 : 16) * Math.abs(r);
    return {
      side,
      span,
      x: cx + side * span,
      rx: HEADSET.cup[0] * (far ? 1 - 0.35 * Math.abs(r) : 1),
      far,
    };
  });
  return { cx, cy: HEADSET.centreY, rise: HEADSET.rise, cups };
}

/** The band's half-ellipse over each side, as a signed distance (scene units). */
function bandArc(h) {
  const [left, right] = h.cups.map((k) => ellipseSdf(h.cx, h.cy, k.span, h.rise));
  return (x, y) => (x < h.cx ? left(x, y) : right(x, y));
}

/** Paints a gear cell from a coverage and colour given in scene units. */
function paintInScene(gear, c, p, coverage, colour) {
  const kx = p.sw / p.w;
  const ky = p.sh / p.h;
  const toScene = (x, y) => [p.x + (x - c.x) * kx, p.y + (y - c.y) * ky];
  gear.paint(
    [c.x, c.y, c.x + c.w, c.y + c.h],
    (x, y) => coverage(...toScene(x, y), 1 / Math.max(kx, ky)),
    (x, y) => colour(...toScene(x, y)),
  );
}

/** The headset facing the viewer's way: band and cups, the far cup behind the band's end. */
function paintHeadset(gear, c, p, yaw) {
  const h = headsetAt(yaw);
  const cup = (k) =>
    paintInScene(
      gear,
      c,
      p,
      (x, y, px) => soft(ellipseSdf(k.x, h.cy, k.rx, HEADSET.cup[1])(x, y) * px),
      (x, y) => {
        // A darker rim round a lighter pad.
        const rim = ellipseSdf(k.x, h.cy, k.rx, HEADSET.cup[1])(x, y) > -6;
        const base = rim ? [60, 150, 212] : [88, 198, 255];
        return k.far ? base.map((v) => v * 0.86) : base;
      },
    );
  for (const k of h.cups.filter((k) => k.far)) cup(k);
  const arc = bandArc(h);
  paintInScene(
    gear,
    c,
    p,
    // The band's ends go down into the cups, which cover them.
    (x, y, px) => (y <= h.cy ? soft((Math.abs(arc(x, y)) - HEADSET.band) * px) : 0),
    (x, y) => {
      const lit = clamp01((h.cy - y) / h.rise);
      return mix([48, 52, 62], [78, 84, 98], lit * lit);
    },
  );
  for (const k of h.cups.filter((k) => !k.far)) cup(k);
}

/**
 * The headset's back, drawn behind the cat: the cushion under the top of the band, thickest at
 * the top and tapering to nothing well inside the cell, so that it never shows an end.
 */
function paintHeadsetBack(gear, c, p, yaw) {
  const h = headsetAt(yaw);
  const b = h.rise - HEADSET.band;
  const reach = (36 * Math.PI) / 180;
  paintInScene(
    gear,
    c,
    p,
    (x, y, px) => {
      if (y > h.cy) return 0;
      const a = h.cups[x < h.cx ? 0 : 1].span - HEADSET.band;
      const nx = (x - h.cx) / a;
      const ny = (h.cy - y) / b;
      const angle = Math.abs(Math.atan2(nx, ny));
      const t = HEADSET.cushion * smoothstep(clamp01(1 - angle / reach));
      if (t <= 0) return 0;
      const rho = (Math.hypot(nx, ny) - 1) * b;
      // Inside the band's inner edge, no deeper than the cushion's thickness there.
      return Math.min(soft(rho * px), soft((-t - rho) * px));
    },
    () => [32, 34, 42],
  );
}

function accessories() {
  const gear = new Sheet(1510, 1126);
  const parts = {
    headset: { x: 320, y: 80, w: 302, h: 189, sw: 364, sh: 228, top: 0 },
    back: { x: 392, y: 81, w: 183, h: 67, sw: 220, sh: 81, top: 756 },
    band: { x: 374, y: 405, w: 213, h: 57, sw: 257, sh: 69, top: 1024 },
    bell: { x: 405, y: 427, w: 161, h: 45, sw: 194, sh: 54, top: 1081 },
  };
  const narrow = ['band', 'bell'];
  for (const [name, p] of Object.entries(parts)) {
    const angles = narrow.includes(name) ? ANGLES.filter((a) => Math.abs(a) <= 12) : ANGLES;
    gridCells(angles.length, 5, p.w, p.h, p.top).forEach((c, k) => {
      const cx = c.x + c.w / 2;
      const cy = c.y + c.h / 2;
      if (name === 'headset') paintHeadset(gear, c, p, angles[k]);
      else if (name === 'back') paintHeadsetBack(gear, c, p, angles[k]);
      else if (name === 'band') {
        gear.paint(
          [c.x, c.y, c.x + c.w, c.y + c.h],
          (x, y) => soft(capsuleSdf(c.x + 14, cy - 6, c.x + c.w - 14, cy - 6, 10)(x, y)),
          () => [255, 255, 255],
        );
      } else {
        gear.paint(
          [c.x, c.y, c.x + c.w, c.y + c.h],
          (x, y) => soft(ellipseSdf(cx + (angles[k] / 45) * c.w * 0.12, cy, 16, 16)(x, y)),
          () => [236, 196, 72],
        );
      }
    });
  }
  sheet('accessories/gear.webp', gear);
  json('accessories/layout.json', { angles: ANGLES, cols: 5, parts });
}

function seats() {
  const coverage = new Sheet(727, 666);
  for (const breed of CAST) {
    const s = new Sheet(...SEAT_SIZE);
    if (breed === 'ragdoll') {
      // The scene lays the ragdoll's picture RAGDOLL_SEAT.w units wide at x RAGDOLL_SEAT.x of the
      // scene, the picture's full height from the seat area's top: the cat is drawn into it
      // squeezed to fit, so that it stands on the same root as the others, tail tip and all.
      const kx = SEAT_SIZE[0] / RAGDOLL_SEAT.w;
      // It has no tucked paw to lay on its seat: both its paws are in the picture.
      const at = { x: (502.57 - RAGDOLL_SEAT.x) * kx, y: SEAT_ROOT[1], s: kx, sy: 1 };
      seatCat(s, breed, { liftPaw: false }, at);
    } else seatCat(s, breed);
    sheet(`seats/${breed}.webp`, s);
    if (breed !== 'ragdoll') coverage.blit(s, 0, 0, ...SEAT_SIZE, 0, 0, true);
  }
  // Patch sources below the seat mask: a fluffier chest and cheeks some coats draw over it.
  const patchTop = 474;
  coverage.paint(
    [0, patchTop, 727, 666],
    (x, y) => soft(ellipseSdf(100, patchTop + 96, 90, 90)(x, y)),
    () => [255, 255, 255],
  );
  coverage.paint(
    [0, patchTop, 727, 666],
    (x, y) => soft(ellipseSdf(320, patchTop + 96, 70, 50)(x, y)),
    () => [255, 255, 255],
  );
  sheet('seats/coverage.webp', coverage);
  const tucked = new Sheet(342, 32);
  CAST.forEach((breed, i) => {
    if (breed === 'ragdoll') return;
    tucked.paint(
      [i * 57, 0, i * 57 + 57, 32],
      (x, y) => soft(ellipseSdf(i * 57 + 28.5, 18, 26, 13)(x, y)),
      (x, y) => coatColour(breed, 'paw', x, y),
    );
    // Three toes, lighter at their tips, so that the tucked paw reads apart from the leg.
    for (const dx of [-12, 0, 12])
      tucked.paint(
        [i * 57, 0, i * 57 + 57, 32],
        (x, y) => soft(ellipseSdf(i * 57 + 28.5 + dx, 13, 6, 5)(x, y)),
        (x, y) => mix(coatColour(breed, 'paw', x, y), [255, 255, 255], 0.35),
      );
  });
  sheet('seats/tucked.webp', tucked);
  const patches = Object.fromEntries(CAST.map((b) => [b, []]));
  patches.siamese = [[10, patchTop + 6, 180, 180, SEAT_ROOT[0] - 90, SEAT_ROOT[1] - 280]];
  patches.calico = [[250, patchTop + 46, 140, 100, SEAT_ROOT[0] - 70, SEAT_ROOT[1] - 220]];
  patches['orange-tabby'] = [[250, patchTop + 46, 140, 100, SEAT_ROOT[0] - 70, SEAT_ROOT[1] - 220]];
  patches.tuxedo = [[10, patchTop + 6, 180, 180, SEAT_ROOT[0] - 90, SEAT_ROOT[1] - 250]];
  json('seats/layout.json', { regions: [[0, 0, 727, 474, SEAT_AT[0], SEAT_AT[1]]], patches });
}

// A motion frame's placed box around the cat's root: the tiles stretch back onto it.
const FRAME_BOX = { x: -320, y: -438, w: 640, h: 440 };

/** Where a tile cell puts the cat so that, placed on FRAME_BOX, it stands at its true size. */
function tilePlacement(c) {
  return {
    x: c.x - (FRAME_BOX.x * c.w) / FRAME_BOX.w,
    y: c.y - (FRAME_BOX.y * c.h) / FRAME_BOX.h,
    s: c.w / FRAME_BOX.w,
    sy: c.h / FRAME_BOX.h,
  };
}

// The parts of the head, drawn apart from the body tiles in the face views.
const HEAD_PARTS = new Set(['ear', 'head', 'mask', 'muzzle', 'eye', 'pupil', 'nose', 'mouth']);

// The guest sits: over the seat clip its side view turns into the seated cat facing us, whole this
// many frames in, before the seated picture fades in over it.
const SEATED_BY = 10;

/** How far a motion frame has turned into the seated cat facing us (0 side view, 1 seated). */
function seatedShare({ clip, i }) {
  return clip === 'seat' ? smoothstep(Math.min(1, i / SEATED_BY)) : 0;
}

/** Body tiles of motion frames (heads are drawn apart), into cells. */
function bodyTiles(breed, target, cells, frames, look = () => null) {
  frames.forEach((f, k) => {
    const c = cells[k];
    const at = { ...tilePlacement(c), clip: [c.x, c.y, c.x + c.w, c.y + c.h] };
    const m = seatedShare(f);
    const seen = look(f, k);
    const fade = (share) =>
      share >= 1
        ? seen
        : { ...seen, keep: (part, x, y) => (seen?.keep?.(part, x, y) ?? 1) * share };
    if (m < 1) drawCat(target, breed, guestPoseOf(f), at, (n) => n !== 'head', fade(1 - m));
    // The seated body, both paws down as in the seated picture, its head drawn apart.
    if (m > 0) drawCat(target, breed, {}, at, (n) => !HEAD_PARTS.has(n), fade(m));
  });
}

// The repaint of the keyed coats: the walk fully, the first five frames of reaching out and of
// lowering and the last five of recovering fading out.
function repaintWeight({ clip, i, n }) {
  if (clip === 'walk') return 1;
  if (clip === 'extend' || clip === 'lower') return i < 5 ? 1 - i / 5 : 0;
  if (clip === 'recover') return i >= n - 5 ? (i - (n - 6)) / 5 : 0;
  return 0;
}

/** The guest's body outline and, on even frames, its chest: where a repaint may paint. */
function maskShapes(f) {
  const pose = guestPoseOf(f);
  const bodyY = -178 + (pose.crouch ?? 0) * 50 - (pose.arch ?? 0) * 40;
  const shapes = [ellipseSdf(10, bodyY, 190, 92 + (pose.arch ?? 0) * 20)];
  if (f.k % 2 === 0) shapes.push(ellipseSdf(-120, bodyY + 20, 70, 60));
  return shapes;
}
/** Whether a point is inside a frame's mask, at least `depth` units in from its outline. */
const inMask = (f, depth = 0) => {
  const shapes = maskShapes(f);
  return (x, y) => shapes.some((sdf) => sdf(x, y) <= -depth);
};
// The film clips a key to the outline as its strokes draw it, which strays a little from the
// shapes here: a tile keeps its markings this far inside the outline, under the key's own, so
// that no sliver of the plain coat shows along the outline.
const KEY_OVERLAP = 10;

// The guest's head in its side view: centred ahead of and above its body, smaller than when it
// sits (as a cat further off); as it sits it turns to us and its head comes to the seated head's
// place and size, the box of skull and ears (SKULL) that the face views' head boxes mark.
const WALK_HEAD = 186;
const SKULL = { top: -140, bottom: 136, half: 140 };
const SEATED_HEAD = [HEAD.x, HEAD.y + (SKULL.top + SKULL.bottom) / 2, 2 * SKULL.half];
// The seated guest's paw and nose as the scene reports them, from its root.
const SEATED_PAW = [346 - 502.57, 538 - 560];
const SEATED_NOSE = [501.81 - 502.57, 265.71 - 560];
const mixed = (a, b, u) => a.map((v, i) => +(v + (b[i] - v) * u).toFixed(2));

/** How far a frame's head and marks have come from the side view to the seated cat's. */
function sittingUp(f) {
  if (f.clip === 'lower') return 0.3 * smoothstep(f.i / (f.n - 1));
  if (f.clip === 'seat') return 0.3 + 0.7 * seatedShare(f);
  return 0;
}

/** A motion frame's head [x, y, width]: its head box's centre and width, from the root. */
function guestHead(f, bodyY) {
  return mixed([-200, bodyY - 43, WALK_HEAD], SEATED_HEAD, sittingUp(f));
}

/**
 * The head box of a face view of w × h drawn by drawHead: the box of its skull and ears facing
 * us, in the view's pixels, which the scene lays over a frame's head.
 */
function skullBox(w, h, size = 1) {
  const { s, cx, cy } = headPlacement({ x: 0, y: 0, w, h }, size);
  const box = [cx - SKULL.half * s, cy + SKULL.top * s, cx + SKULL.half * s, cy + SKULL.bottom * s];
  return box.map((v) => +v.toFixed(2));
}

function guest() {
  const frames = motionFrames();
  const geometry = {};
  const strokes = [];
  frames.forEach((f, k) => {
    const pose = guestPoseOf(f);
    const { w, h } = FRAME_BOX;
    const bodyY = -178 + (pose.crouch ?? 0) * 50 - (pose.arch ?? 0) * 40;
    const reach = pose.reach ?? 0;
    const head = guestHead(f, bodyY);
    const sat = sittingUp(f);
    const paw = mixed([-120 - 120 * reach - 8, -10 - 70 * reach], SEATED_PAW, sat);
    const nose = mixed([head[0] - 92, head[1] + 30], SEATED_NOSE, sat);
    const shadows = [
      [-110, 0.8, 0.35],
      [120, 0.8, 0.35],
    ];
    strokes.push(ellipseStroke(190, 92 + (pose.arch ?? 0) * 20));
    const mask = [[-180, bodyY, strokes.length - 1]];
    let under = null;
    if (k % 2 === 0 && strokes.length < 182) {
      strokes.push(ellipseStroke(70, 60));
      under = [[-190, bodyY + 20, strokes.length - 1]];
    }
    (geometry[f.clip] ??= []).push([
      k,
      FRAME_BOX.x,
      FRAME_BOX.y,
      w,
      h,
      ...paw,
      ...nose,
      shadows,
      head,
      mask,
      under,
    ]);
  });
  while (strokes.length < 182) strokes.push(ellipseStroke(40 + strokes.length, 30));
  const views = BLACK_VIEWS.map((c, i) => [i, c.x, c.y, c.w, c.h]);
  // Each lid: its cell, then where it covers an eye of a face view (offset from the view's
  // centre and size, in face-sheet pixels), then the side.
  const faceEyes = headEyes(GUEST_YAW, 248, 217);
  const lids = [1, -1].map((side, i) => [
    i * 104,
    0,
    104,
    115,
    +faceEyes.xs[i === 0 ? 1 : 0].toFixed(2),
    +faceEyes.y.toFixed(2),
    +(60 * faceEyes.s).toFixed(2),
    +(50 * faceEyes.s).toFixed(2),
    side,
  ]);
  json('guest-part/motion.json', { geometry, strokes, views, lids, headBox: skullBox(248, 217) });

  const face = new Sheet(744, 651);
  BLACK_VIEWS.forEach((c, i) => drawHead(face, 'black', viewYaw(i), c));
  sheet('guest-part/face.webp', face);
  const lighting = new Sheet(660, 624);
  bodyTiles('black', lighting, gridCells(120, 10, 64, 50, 0, 2), frames);
  sheet('guest-part/lighting.webp', lighting);
  const neck = new Sheet(372, 325);
  gridCells(9, 3, 124, 108).forEach((c) =>
    neck.paint(
      [c.x, c.y, c.x + c.w, c.y + c.h],
      (x, y) => soft(ellipseSdf(c.x + 62, c.y + 70, 48, 34)(x, y)),
      (x, y) => coatColour('black', 'body', x - c.x - 62, -200),
    ),
  );
  sheet('guest-part/neck.webp', neck);
  const lidSheet = new Sheet(208, 115);
  for (const [x, y, w, h] of lids)
    lidSheet.paint(
      [x, y, x + w, y + h],
      (px, py) => soft(ellipseSdf(x + w / 2, y + h / 2, w * 0.48, h * 0.46)(px, py)),
      (px, py) => coatColour('black', 'head', HEAD.x + 52, HEAD.y - 30 + ((py - y) / h) * 40),
    );
  sheet('guest-part/lids.webp', lidSheet);
}

const RESIDENT_TIMES = Array.from(
  { length: 14 },
  (_, i) => +(0.728 + (i * (0.935 - 0.728)) / 13).toFixed(4),
);

/** The resident's startle poses: turning its head and arching, one cell each. */
function residentPoses(n) {
  return Array.from({ length: n }, (_, i) => {
    const u = i / (n - 1);
    return { yaw: -45 * u, arch: u, anger: Math.min(1, u * 2) };
  });
}

// The siamese resident's own startle, after the touch (its cue at 0.72 s): its head turns to -45 by
// 0.215 s, its back is fully arched by 0.17 s, its eyes anger within 0.105 s and it hisses.
const CUE = 0.72;
const SIAMESE_POSES = 13;

function siamesePose(i) {
  const u = i / (SIAMESE_POSES - 1);
  const after = 0.215 * u;
  const arch = smoothstep(Math.min(1, after / 0.17));
  const anger = Math.min(1, after / 0.105);
  return {
    start: +after.toFixed(4),
    pose: {
      yaw: -45 * smoothstep(u),
      arch,
      anger,
      headLift: 16 * arch,
      mouth: anger > 0.5 ? 1 : 0,
    },
  };
}

function smoothstep(u) {
  return u * u * (3 - 2 * u);
}

// The siamese tail, drawn apart from its body from the cue on: it whips up and bristles, quivers
// while the cat arches and sways as it retreats. Cell i of TAIL_CELLS is [tip x, tip y, puff].
// The seated tail's tip: the scene's fixed point (806.42, 390.51) in the cat's frame.
const TAIL_SEATED = [806.42 - 502.57, 390.51 - 560];
const TAIL_CELLS = [
  ...[0, 0.25, 0.5, 0.75, 1].map((u) => [
    TAIL_SEATED[0] + (236 - TAIL_SEATED[0]) * u,
    TAIL_SEATED[1] + (-318 - TAIL_SEATED[1]) * u,
    1 + 0.7 * u,
  ]),
  [228, -322, 1.7],
  [244, -312, 1.7],
  [232, -326, 1.65],
  ...[0, 1, 2, 3, 4, 5].map((k) => {
    const a = (k / 6) * 2 * Math.PI;
    return [246 + 22 * Math.sin(a), -292 + 10 * Math.cos(a), 1.5];
  }),
];
// Tail frames at 50 per second after the cue: the whip over the startle, the quiver over the arch
// (to 1.46 s), the sway over the retreat (to 4.42 s).
function tailFrames() {
  const out = [];
  for (let i = 0; i < 5; i++) out.push([i * 2, i]);
  for (let f = 10, k = 0; f < 37; f += 3, k++) out.push([f, 5 + (k % 3)]);
  for (let f = 37, k = 0; f < 185; f += 4, k++) out.push([f, 8 + (k % 6)]);
  return out;
}
const TAIL_BOX = { x: 80, y: -365, w: 390, h: 385 }; // in the cat's frame, with a margin

/** The union of the boxes of the named parts over the poses, [x0, y0, x1, y1] in the scene. */
function partsBox(poses, names) {
  const b = [Infinity, Infinity, -Infinity, -Infinity];
  for (const p of poses) {
    for (const [name, , box] of catParts({ ...p, liftPaw: true })) {
      if (!names.includes(name)) continue;
      b[0] = Math.min(b[0], box[0]);
      b[1] = Math.min(b[1], box[1]);
      b[2] = Math.max(b[2], box[2]);
      b[3] = Math.max(b[3], box[3]);
    }
  }
  const [rx, ry] = [SEAT_AT[0] + SEAT_ROOT[0], SEAT_AT[1] + SEAT_ROOT[1]];
  return [b[0] + rx, b[1] + ry, b[2] + rx, b[3] + ry].map((v) => +v.toFixed(2));
}

// What the scene needs to move a derived resident, the same for every coat (one cat, repainted):
// its four feet (hind left, front left, front right, hind right: the x of each in the seat), the
// box of its front (head and chest, kept upright as it leans) and of its side (body, legs and tail,
// which bend with the arch and the lean), and the poses it turns through: one per pose time as it
// startles and turns its head away, then, as it retreats, the pose while its feet are planted and
// the one while a pair swings (its back dips a little with each step).
const RESIDENT_PARTS = (() => {
  const poses = residentPoses(14);
  const rx = SEAT_AT[0] + SEAT_ROOT[0];
  const last = poses.length - 1;
  return {
    feet: [-HAUNCH_X, -PAW_X, PAW_X, HAUNCH_X].map((x) => +(rx + x).toFixed(2)),
    head: [HEAD.x + 502.57, HEAD.y + 560, 281.47],
    front: partsBox(poses, ['ear', 'head', 'mask', 'muzzle', 'eye', 'pupil', 'nose', 'chest']),
    side: partsBox(poses, ['body', 'leg', 'paw', 'tail']),
    turn: [poses.map((_, i) => i), [last, last - 1]],
  };
})();

function resident() {
  const sheetR = new Sheet(1989, 671);
  const cells = gridCells(SIAMESE_POSES, 5, 397, 223);
  // The cat keeps clear of its cell's edges, which smoothing would otherwise pull in.
  const s = 0.52;
  const foot = 10;
  const place = (p) => [p[0] + SEAT_AT[0] + SEAT_ROOT[0], p[1] + SEAT_AT[1] + SEAT_ROOT[1]];
  const round2 = (p) => p.map((v) => +v.toFixed(2));
  const poses = Array.from({ length: SIAMESE_POSES }, (_, i) => siamesePose(i));
  const entries = poses.map(({ pose }, i) => {
    const c = cells[i];
    // The tail is drawn from its own cells; the tucked paw lifts in the scene.
    drawCat(
      sheetR,
      'siamese',
      { ...pose, liftPaw: true },
      { x: c.x + c.w / 2, y: c.y + c.h - foot, s },
      (n) => n !== 'tail',
    );
    const placed = [
      c.x,
      c.y,
      c.w,
      c.h,
      +(SEAT_AT[0] + SEAT_ROOT[0] - c.w / 2 / s).toFixed(2),
      +(560 - (c.h - foot) / s).toFixed(2),
      +(c.w / s).toFixed(2),
      +(c.h / s).toFixed(2),
    ];
    return [
      placed,
      eyePoints(pose).map((e) => round2(place(e))),
      round2(place(mouthPoint(pose))),
      +pose.anger.toFixed(3),
    ];
  });
  // The tail cells fill the sheet's free corner below the last row of poses.
  const tailCells = gridCells(TAIL_CELLS.length, 7, 113, 111, 2 * 223, 0, 3 * 397);
  const tk = tailCells[0].h / TAIL_BOX.h;
  const tailPlaced = tailCells.map((c, i) => {
    const [tx, ty, puff] = TAIL_CELLS[i];
    drawCat(
      sheetR,
      'siamese',
      { tail: [tx, ty], tailPuff: puff },
      { x: c.x - TAIL_BOX.x * tk, y: c.y - TAIL_BOX.y * tk, s: tk },
      (n) => n === 'tail',
    );
    const [dx, dy] = place([TAIL_BOX.x, TAIL_BOX.y]);
    return [c.x, c.y, c.w, c.h, +dx.toFixed(2), dy, +(c.w / tk).toFixed(2), +(c.h / tk).toFixed(2)];
  });
  sheet('resident-part/motion.webp', sheetR);
  json('resident-part/motion.json', {
    start: poses.map((p) => p.start),
    poses: entries,
    tails: tailFrames().map(([frame, cell]) => [
      frame,
      tailPlaced[cell],
      round2(place(TAIL_CELLS[cell])),
    ]),
  });

  // The derived residents: 14 cells each in a sheet of 7 × 2 cells, masked by a shared coverage.
  const cast = {};
  const coverageEdits = {};
  const coverage = new Sheet(1194, 574);
  const residentBreeds = ['black', 'calico', 'orange-tabby', 'tuxedo', 'ragdoll'];
  const cellW = 170;
  const cellH = 287;
  const k = 0.6;
  for (const breed of residentBreeds) {
    const tall = breed === 'ragdoll';
    const sh = new Sheet(1194, tall ? 854 : breed === 'black' ? 559 : 574);
    const regions = [];
    residentPoses(14).forEach((p, i) => {
      const c = {
        x: (i % 7) * cellW,
        y: Math.floor(i / 7) * (tall ? 427 : cellH),
        w: cellW,
        h: tall ? 427 : Math.min(cellH, sh.h / 2),
      };
      const at = { x: c.x + c.w / 2, y: c.y + c.h - 4, s: k * 0.42 };
      drawCat(sh, breed, { ...p, liftPaw: true }, at);
      if (!tall && breed === 'black')
        drawCat(
          coverage,
          breed,
          { ...p, liftPaw: true },
          { ...at, y: c.x >= 0 ? Math.floor(i / 7) * cellH + cellH - 4 : at.y },
        );
      regions.push([
        c.x,
        c.y,
        c.w,
        c.h,
        502.57 - c.w / 2 / at.s,
        560 - (c.h - 4) / at.s,
        c.w / at.s,
        c.h / at.s,
      ]);
    });
    sheet(`cast-resident/${breed}.webp`, sh);
    cast[breed] = { ...RESIDENT_PARTS, regions };
  }
  // Each coat's own outline differs a little from the shared mask: the edits open its ears wider.
  for (const breed of residentBreeds.filter((b) => b !== 'black')) {
    const edits = [];
    for (let y = 10; y < 40; y++)
      for (let x = 60 + CAST.indexOf(breed) * 3; x < 110; x += 2) edits.push([y * 1194 + x, 255]);
    coverageEdits[breed] = varintEdits(edits);
  }
  sheet('cast-resident/coverage.webp', coverage);
  json('cast-resident/poses.json', {
    times: RESIDENT_TIMES,
    bands: [0, 210, 334, 437, 572],
    cast,
    coverageEdits,
  });

  // The bristling neck ruff of the derived residents: one cell per coat, its fur edge wavy,
  // shown once the startle has turned to anger.
  const ruffBreeds = residentBreeds.filter((b) => b !== 'black');
  const ruff = new Sheet(589, 303);
  const ruffCells = gridCells(6, 3, 196, 151);
  ruffBreeds.forEach((breed, i) => {
    const c = ruffCells[i];
    const [cx, cy] = [c.x + 98, c.y + 80];
    ruff.paint(
      [c.x, c.y, c.x + c.w, c.y + c.h],
      (x, y) => {
        const a = Math.atan2(y - cy, x - cx);
        const edge = 1 + 0.08 * Math.sin(a * 11);
        return soft(ellipseSdf(cx, cy, 80 * edge, 56 * edge)(x, y));
      },
      (x, y) => coatColour(breed, 'chest', x - cx, y - cy - 120),
    );
  });
  sheet('cast-resident/ruff.webp', ruff);
  const bristled = RESIDENT_TIMES.map((_, t) => residentPoses(14)[t].anger >= 0.5);
  json('cast-resident/ruff.json', {
    cast: Object.fromEntries(
      residentBreeds.map((b) => [
        b,
        bristled.map((on) => (on && b !== 'black' ? ruffBreeds.indexOf(b) : -1)),
      ]),
    ),
    regions: ruffCells.map((c) => [c.x, c.y, c.w, c.h, 430, 440, 150, 100]),
  });
}

// The keyed coats' flank spot (in the cat's frame), the clear room the key leaves around it, and
// its colour per coat.
const FLANK_SPOT = { x: 40, y: -196, rx: 44, ry: 30, clear: 96 };
const SPOT_COLOURS = {
  'orange-tabby': [176, 88, 32],
  calico: [222, 140, 62],
  tuxedo: [246, 246, 244],
};
const WALK_FRAMES = 20;

/** The flank spot's cell size and its top-left in a tile of tw × th. */
function flankSpot(tw, th) {
  const kx = tw / FRAME_BOX.w;
  const ky = th / FRAME_BOX.h;
  const w = Math.round(2 * FLANK_SPOT.rx * kx);
  const h = Math.round(2 * FLANK_SPOT.ry * ky);
  return {
    w,
    h,
    x: Math.round((FLANK_SPOT.x - FRAME_BOX.x) * kx - w / 2),
    y: Math.round((FLANK_SPOT.y - FRAME_BOX.y) * ky - h / 2),
  };
}

/**
 * The skin's flow over a walk: per phase, each vertex of the cols × rows grid of a tile moves
 * (in tile pixels) forwards and back with the gait, more along the back than at the belly.
 */
function skinFlows(phases, cols, rows) {
  const out = [];
  for (let p = 0; p < phases; p++) {
    const a = (2 * Math.PI * p) / phases;
    for (let r = 0; r < rows; r++)
      for (let c = 0; c < cols; c++) {
        const k = 1 - (0.5 * r) / (rows - 1);
        out.push([Math.round(3 * k * Math.sin(a + c * 0.3)), Math.round(Math.cos(a + c * 0.3))]);
      }
  }
  return out;
}

// The ragdoll's head in its face views, against the others'.
const RAGDOLL_HEAD = 0.8;

function castGuests() {
  const frames = motionFrames();
  const headCells = gridCells(9, 3, 273, 239);
  const faceCells = gridCells(9, 3, 261, 195);
  // The head coverage: per tile (one per view), a head outline in each colour channel, at the
  // place its view takes in the tile: red the plain head of the siamese, ragdoll and calico
  // views, green the orange tabby's tufted cheeks, blue the black guest's views the tuxedo wears.
  const masks = [0, 1, 2].map(() => new Sheet(819, 717));
  headCells.forEach((tile, i) => {
    const yaw = viewYaw(i);
    const shapes = [
      [masks[0], faceCells[i], false],
      [masks[1], faceCells[i], true],
      [masks[2], BLACK_VIEWS[i], false],
    ];
    for (const [mask, view, tufts] of shapes) {
      const [ox, oy] = viewInTile(view, tile);
      const cell = { x: tile.x + ox, y: tile.y + oy, w: view.w, h: view.h };
      const { at } = headPlacement(cell);
      const outline = headOutline(yaw, tufts);
      mask.paint(
        [cell.x, cell.y, cell.x + cell.w, cell.y + cell.h],
        (x, y) => soft(outline((x - at.x) / at.s, (y - at.y) / at.s) * at.s),
        () => [255, 255, 255],
      );
    }
  });
  const headCoverage = new Sheet(819, 717);
  for (let p = 0; p < 819 * 717; p++) {
    for (let c = 0; c < 3; c++) headCoverage.px[p * 4 + c] = masks[c].px[p * 4 + 3];
    headCoverage.px[p * 4 + 3] = 1;
  }
  // Lossless: lossy WebP would bleed the channels into each other.
  sheet('cast-guest/head-coverage.webp', headCoverage, { lossless: true });
  json('cast-guest/head-layout.json', {
    width: 819,
    height: 717,
    channels: { siamese: 0, ragdoll: 0, calico: 0, 'orange-tabby': 1, tuxedo: 2 },
    // The head views in the derived guests' face sheets, and their cells in the coverage.
    views: faceCells.map((c, i) => [i, c.x, c.y, c.w, c.h]),
    tiles: headCells.map((c) => [c.x, c.y, c.w, c.h]),
  });
  const neck = new Sheet(409, 358);
  gridCells(9, 3, 136, 119).forEach((c) =>
    neck.paint(
      [c.x, c.y, c.x + c.w, c.y + c.h],
      (x, y) => soft(ellipseSdf(c.x + 68, c.y + 76, 52, 38)(x, y)),
      () => [255, 255, 255],
    ),
  );
  sheet('cast-guest/neck.webp', neck);

  // The sitting-down warp: from frame 98 on, the grid folds down towards the seat.
  const first = 98;
  const warped = FRAMES - first;
  const seatFirst = motionFrames().find((f) => f.clip === 'seat').k;
  const unfolded = seatFirst + SEATED_BY - first;
  const delta = Buffer.alloc(warped * 132 * 4);
  for (let f = 0; f < warped; f++) {
    // It folds in and back out by the time the guest has turned into the seated cat, which is
    // then drawn as it is.
    const u = f < unfolded ? Math.sin((Math.PI * f) / unfolded) : 0;
    for (let r = 0; r < 11; r++) {
      for (let c = 0; c < 12; c++) {
        const o = (f * 132 + r * 12 + c) * 4;
        delta.writeInt16LE(Math.round(-(c - 5.5) * 4 * u), o);
        delta.writeInt16LE(Math.round((10 - r) * 6 * u), o + 2);
      }
    }
  }
  json('cast-guest/seat-warp.json', { first, cols: 12, rows: 11, delta: delta.toString('base64') });

  DERIVED.forEach((breed, b) => {
    // Unique coat tiles: derived coats share tiles between close frames, more for plainer coats.
    const share = [1, 2, 1, 1, 2][b];
    const tileOf = frames.map((_, k) => Math.floor(k / share));
    const count = Math.max(...tileOf) + 1;
    const tw = 148;
    const th = 104;
    const rows = Math.ceil(count / 10);
    const coat = new Sheet(1536, Math.max(502, rows * (th + 2)));
    const cells = gridCells(count, 10, tw, th, 0, 2);
    const firstFrames = cells.map((_, t) => frames[tileOf.indexOf(t)]);
    const keyed = KEYED.includes(breed);
    const spotted = (x, y) =>
      keyed && Math.hypot(x - FLANK_SPOT.x, (y - FLANK_SPOT.y) * 1.3) < FLANK_SPOT.clear;
    const marked = (part, x, y) => coatColour(breed, part, x, y);
    const plain = (part, x, y) => coatColour(breed, part, x, y, true);
    const differs = (a, b) =>
      Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) > 6;
    // A keyed coat's tile keeps its markings inside the mask only as far as the repaint leaves
    // them: the key layer paints them back over the tile in the film.
    bodyTiles(breed, coat, cells, firstFrames, (f) => {
      const w = keyed ? repaintWeight(f) : 0;
      if (w <= 0) return null;
      const inside = inMask(f, KEY_OVERLAP);
      return {
        colour: (part, x, y) =>
          inside(x, y) ? mix(marked(part, x, y), plain(part, x, y), w) : marked(part, x, y),
      };
    });
    sheet(`cast-guest/${breed}/coat.webp`, coat);
    const coatJson = {
      rects: cells.map((c) => [c.x, c.y, c.w, c.h]),
      poses: Buffer.from(tileOf).toString('base64'),
    };
    if (keyed) {
      // One key per repainted tile: the markings alone, inside the mask.
      const keyTiles = firstFrames.map((f, t) => [f, t]).filter(([f]) => repaintWeight(f) > 0);
      const keyCells = gridCells(keyTiles.length, 10, tw, th, 0, 2);
      const keys = new Sheet(1536, Math.ceil(keyTiles.length / 10) * (th + 2));
      bodyTiles(
        breed,
        keys,
        keyCells,
        keyTiles.map(([f]) => f),
        (f) => {
          const inside = inMask(f);
          // Around the flank spot the key stays clear: the walk's patch paints the spot there.
          const walking = f.clip === 'walk';
          return {
            colour: marked,
            keep: (part, x, y) =>
              inside(x, y) &&
              !(walking && spotted(x, y)) &&
              differs(marked(part, x, y), plain(part, x, y))
                ? 1
                : 0,
          };
        },
      );
      // The flank spot, once, below the key tiles: every walk frame lays it at one place of its
      // tile and the skin's flow carries it with the gait.
      const spot = flankSpot(tw, th);
      const spotTop = keys.h;
      const withSpot = new Sheet(1536, spotTop + spot.h + 2);
      withSpot.px.set(keys.px);
      withSpot.paint(
        [0, spotTop, spot.w, spotTop + spot.h],
        (x, y) =>
          soft(ellipseSdf(spot.w / 2, spotTop + spot.h / 2, spot.w / 2 - 1, spot.h / 2 - 1)(x, y)),
        () => SPOT_COLOURS[breed],
      );
      sheet(`cast-guest/${breed}/coat-keys.webp`, withSpot);
      const keyOfTile = new Map(keyTiles.map(([, t], i) => [t, i]));
      const grid = [8, 6];
      coatJson.motion = {
        keys: keyCells.map((c) => [c.x, c.y, c.w, c.h]),
        patches: [[0, spotTop, spot.w, spot.h, spot.x, spot.y]],
        frames: frames.map((f, k) => {
          if (!(repaintWeight(f) > 0 && keyOfTile.has(tileOf[k]))) return [];
          return f.clip === 'walk' ? [keyOfTile.get(tileOf[k]), 0] : [keyOfTile.get(tileOf[k])];
        }),
        grid,
        steps: encodeStrokeSteps(skinFlows(WALK_FRAMES, grid[0], grid[1])),
        flows: WALK_FRAMES,
      };
    }
    json(`cast-guest/${breed}/coat.json`, coatJson);
    // The ragdoll's head is smaller in its views: the rest of the view is its ruff.
    const big = breed === 'ragdoll';
    const size = big ? RAGDOLL_HEAD : 1;
    if (breed !== 'tuxedo') {
      const face = new Sheet(784, 586);
      faceCells.forEach((c, i) => {
        faceBackdrop(face, breed, c, headPlacement(c).at);
        drawHead(face, breed, viewYaw(i), c, size);
      });
      sheet(`cast-guest/${breed}/face.webp`, face);
    }
    const eyes = new Sheet(big ? 399 : 354, big ? 264 : 144);
    const eyeCells = gridCells(6, 3, Math.floor(eyes.w / 3), Math.floor(eyes.h / 2));
    // Six states over the guest's clock: open, wary after the touch, narrowing as it watches,
    // then open again. Each is drawn at the scale of the face sheet the guest uses.
    const faceCell = breed === 'tuxedo' ? [248, 217] : [261, 195];
    const at = headEyes(GUEST_YAW, ...faceCell, size);
    const openness = [1, 0.4, 0.7, 1, 1, 1];
    eyeCells.forEach((c, i) => paintEyePair(eyes, breed, c, at.s, openness[i]));
    sheet(`cast-guest/${breed}/eyes.webp`, eyes);
    const ox = +((at.xs[0] + at.xs[1]) / 2).toFixed(2);
    json(`cast-guest/${breed}/face.json`, {
      eyeStates: eyeCells.map((c, i) => [
        +((i + 1) / 6).toFixed(4),
        c.x,
        c.y,
        c.w,
        c.h,
        ox,
        +at.y.toFixed(2),
      ]),
      texture: [tw, th],
      // The ragdoll's head is smaller in its views: the rest of the view is its ruff.
      ...(breed === 'tuxedo' ? {} : { headBox: skullBox(...faceCell, size) }),
      ...(big ? { skipNeckMask: true } : {}),
    });
  });
}

// ---- writing --------------------------------------------------------------------------------

async function writeIfChanged(file, bytes) {
  const old = await readFile(file).catch(() => null);
  if (old && old.equals(bytes)) return;
  await mkdir(path.dirname(file), { recursive: true });
  await writeFile(file, bytes);
}

async function main() {
  const outDir = process.argv[2];
  if (!outDir) throw new Error('usage: gen_handover.mjs <out-dir>');
  // Painting takes a while: an art set made by this very generator is kept.
  const stampFile = path.join(outDir, '.generator');
  const stamp = createHash('sha256')
    .update(await readFile(new URL(import.meta.url)))
    .digest('hex');
  if ((await readFile(stampFile, 'utf8').catch(() => '')) === stamp) return;
  accessories();
  seats();
  guest();
  resident();
  castGuests();
  const work = await mkdtemp(path.join(tmpdir(), 'handover-'));
  try {
    const jobs = [...files].map(async ([art, content], i) => {
      if (!(content instanceof Sheet)) return writeIfChanged(path.join(outDir, art), content);
      const pam = path.join(work, `${i}.pam`);
      const webp = path.join(work, `${i}.webp`);
      await writeFile(pam, content.pam());
      const quality = lossless.has(art)
        ? ['-lossless', '-exact']
        : ['-q', '82', '-alpha_q', '90', '-m', '4'];
      await run('cwebp', ['-quiet', ...quality, pam, '-o', webp]);
      await writeIfChanged(path.join(outDir, art), await readFile(webp));
    });
    await Promise.all(jobs);
  } finally {
    await rm(work, { recursive: true, force: true });
  }
  await writeFile(stampFile, stamp);
}

await main();
