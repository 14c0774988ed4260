// Build step: makes the rivad character's model and its companion pictures from code alone.
// The body is a round yellow creature assembled from ellipsoids and capsules, skinned to a
// 31-joint humanoid skeleton with three-digit hands; tip and contact markers, seven morph
// targets, vertex colours and two custom attributes go with it. The file is written with
// glTF-Transform, its geometry meshopt-compressed and quantised, its textures WebP (sharp).
// Same input, same bytes: nothing here is random, and a file is rewritten only when it changes.
//
//   node tools/rivad/gen_rivad.mjs <out-dir>
//     <out-dir>/rivad.glb, rivad_eye_iris.webp (640x320), rivad_eye_layers.webp (640x640),
//     rivad_eye_depth.webp (384x192), rivad_eye_normals.webp (256x128),
//     rivad_stance_wrist.webp (512x512)
import { mkdir } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { writeIfChanged } from '../lib/write_if_changed.mjs';

const need = createRequire(new URL('../../frontend/package.json', import.meta.url));
const load = (name) => import(need.resolve(name));
const { Document, Logger, NodeIO } = await load('@gltf-transform/core');
const { ALL_EXTENSIONS, EXTMeshoptCompression, EXTTextureWebP, KHRMeshQuantization } = await load(
  '@gltf-transform/extensions',
);
const { meshopt } = await load('@gltf-transform/functions');
const { MeshoptEncoder, MeshoptDecoder } = await load('meshoptimizer');
const sharp = (await load('sharp')).default;

// ---- skeleton -------------------------------------------------------------------------------
// Model space: y up, the character faces +z, its left hand is at +x.

const SIDES = [
  ['left', 1],
  ['right', -1],
];
const DIGITS = ['Inner', 'Middle', 'Outer'];

/** name → { parent, at: rest position in model space } */
export function skeleton() {
  const j = new Map();
  const add = (name, parent, at) => j.set(name, { parent, at });
  add('hips', null, [0, 0.62, 0]);
  add('spine', 'hips', [0, 0.86, 0]);
  add('chest', 'spine', [0, 1.14, 0]);
  add('neck', 'chest', [0, 1.44, -0.02]);
  add('head', 'neck', [0, 1.58, -0.03]);
  for (const [s, x] of SIDES) {
    add(`${s}Shoulder`, 'chest', [0.12 * x, 1.34, 0]);
    add(`${s}UpperArm`, `${s}Shoulder`, [0.38 * x, 1.3, 0.02]);
    add(`${s}LowerArm`, `${s}UpperArm`, [0.62 * x, 1.07, 0.09]);
    add(`${s}Hand`, `${s}LowerArm`, [0.78 * x, 0.86, 0.18]);
    add(`${s}UpperLeg`, 'hips', [0.2 * x, 0.56, 0.01]);
    add(`${s}LowerLeg`, `${s}UpperLeg`, [0.22 * x, 0.33, 0.03]);
    add(`${s}Foot`, `${s}LowerLeg`, [0.24 * x, 0.1, 0.06]);
    for (const d of DIGITS) {
      const base = digitBase(x, d);
      add(`${s}Digit${d}`, `${s}Hand`, base);
      add(`${s}Digit${d}Distal`, `${s}Digit${d}`, [base[0], base[1] - 0.05, base[2] + 0.035]);
    }
  }
  return j;
}

/** The inner digit is the one nearest the body's middle. */
function digitBase(x, d) {
  const spread = { Inner: -1, Middle: 0, Outer: 1 }[d];
  return [
    0.78 * x + 0.048 * spread * x,
    0.79 - 0.008 * Math.abs(spread),
    0.23 - 0.01 * Math.abs(spread),
  ];
}

export function markers() {
  const m = new Map();
  for (const [s, x] of SIDES) {
    for (const d of DIGITS) {
      const b = digitBase(x, d);
      m.set(`${s}Digit${d}Tip`, {
        parent: `${s}Digit${d}Distal`,
        at: [b[0], b[1] - 0.092, b[2] + 0.062],
      });
    }
    m.set(`${s}PalmContact`, { parent: `${s}Hand`, at: [0.78 * x, 0.8, 0.2] });
    m.set(`${s}KeyContact`, { parent: `${s}DigitMiddle`, at: [0.78 * x, 0.698, 0.292] });
  }
  return m;
}

export const MORPHS = [
  'RightArmKeyboardReach',
  'LeftArmKeyboardReach',
  'RivadPalmStanceArms',
  'RivadPalmGatherArms',
  'LaughElbow',
  'StanceOpenArmContour',
  'StanceFistArmContour',
];

// ---- surfaces -------------------------------------------------------------------------------

const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const addv = (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const mul = (a, s) => [a[0] * s, a[1] * s, a[2] * s];
const len = (a) => Math.hypot(a[0], a[1], a[2]);
const norm = (a) => mul(a, 1 / (len(a) || 1));
const cross = (a, b) => [
  a[1] * b[2] - a[2] * b[1],
  a[2] * b[0] - a[0] * b[2],
  a[0] * b[1] - a[1] * b[0],
];
const lerp = (a, b, t) => a + (b - a) * t;
const smooth = (e0, e1, x) => {
  const t = Math.min(1, Math.max(0, (x - e0) / (e1 - e0)));
  return t * t * (3 - 2 * t);
};

/** A part: vertices with normals, its own uv, and per-vertex data for weights and morphs. */
class Part {
  constructor() {
    this.pos = [];
    this.nrm = [];
    this.uv = [];
    this.idx = [];
    this.info = [];
  }
  get count() {
    return this.pos.length;
  }
}

/** Ellipsoid as a latitude-longitude grid; `keep` may drop rows (for caps). */
function ellipsoid(part, centre, radii, rows, cols, info, keepFront = false) {
  const start = part.count;
  for (let i = 0; i <= rows; i++) {
    const th = (Math.PI * i) / rows;
    for (let k = 0; k <= cols; k++) {
      const ph = (2 * Math.PI * k) / cols;
      // Longitude 0 faces the viewer (+z), so the seam sits at the back.
      const unit = [
        Math.sin(th) * Math.sin(ph + Math.PI),
        Math.cos(th),
        Math.sin(th) * Math.cos(ph + Math.PI),
      ];
      let p = addv(centre, [unit[0] * radii[0], unit[1] * radii[1], unit[2] * radii[2]]);
      if (keepFront) p = [p[0], p[1], Math.max(p[2], centre[2] + 0.2 * radii[2])];
      part.pos.push(p);
      part.nrm.push(norm([unit[0] / radii[0], unit[1] / radii[1], unit[2] / radii[2]]));
      part.uv.push([k / cols, i / rows]);
      part.info.push(info(p, unit));
    }
  }
  for (let i = 0; i < rows; i++)
    for (let k = 0; k < cols; k++) {
      const a = start + i * (cols + 1) + k;
      const b = a + cols + 1;
      part.idx.push(a, b, a + 1, a + 1, b, b + 1);
    }
}

/** Capsule from p to q; info gets the fraction along the axis. */
function capsule(part, p, q, r0, r1, rows, cols, info) {
  const start = part.count;
  const axis = sub(q, p);
  const L = len(axis);
  const w = norm(axis);
  const u = norm(Math.abs(w[1]) < 0.9 ? cross(w, [0, 1, 0]) : cross(w, [1, 0, 0]));
  const v = cross(w, u);
  const capRows = Math.max(2, Math.floor(rows / 3));
  const total = rows + 2 * capRows;
  for (let i = 0; i <= total; i++) {
    let t, rad, along;
    if (i < capRows) {
      const a = ((i / capRows) * Math.PI) / 2;
      rad = r0 * Math.sin(a);
      along = -r0 * Math.cos(a);
      t = 0;
    } else if (i > total - capRows) {
      const a = (((total - i) / capRows) * Math.PI) / 2;
      rad = r1 * Math.sin(a);
      along = L + r1 * Math.cos(a);
      t = 1;
    } else {
      t = (i - capRows) / rows;
      rad = lerp(r0, r1, t);
      along = t * L;
    }
    for (let k = 0; k <= cols; k++) {
      const ph = (2 * Math.PI * k) / cols;
      const dir = addv(mul(u, Math.cos(ph)), mul(v, Math.sin(ph)));
      const ps = addv(addv(p, mul(w, along)), mul(dir, rad));
      part.pos.push(ps);
      const n = i < capRows || i > total - capRows ? norm(sub(ps, addv(p, mul(w, t * L)))) : dir;
      part.nrm.push(n);
      part.uv.push([k / cols, i / total]);
      part.info.push(info(ps, Math.min(1, Math.max(0, along / L))));
    }
  }
  for (let i = 0; i < total; i++)
    for (let k = 0; k < cols; k++) {
      const a = start + i * (cols + 1) + k;
      const b = a + cols + 1;
      part.idx.push(a, a + 1, b, a + 1, b + 1, b);
    }
}

// ---- the body -------------------------------------------------------------------------------

const HEAD_CENTRE = [0, 1.8, -0.08];
const HEAD_R = 0.28;

/** Torso weights blend hips → spine → chest → neck by height. */
function torsoWeights(y) {
  const chain = [
    ['hips', 0.62],
    ['spine', 0.86],
    ['chest', 1.14],
    ['neck', 1.44],
    ['head', 1.6],
  ];
  if (y <= chain[0][1]) return [['hips', 1]];
  for (let i = 1; i < chain.length; i++) {
    if (y <= chain[i][1]) {
      const t = smooth(chain[i - 1][1], chain[i][1], y);
      return [
        [chain[i - 1][0], 1 - t],
        [chain[i][0], t],
      ];
    }
  }
  return [['head', 1]];
}

function build(j) {
  const body = new Part();
  const belly = new Part();
  const at = (n) => j.get(n).at;
  const plain = (weights, extra = {}) => ({ weights, side: 0, armT: -1, hand: 0, ...extra });

  // Head (its own half of the atlas) and torso.
  ellipsoid(body, HEAD_CENTRE, [HEAD_R, HEAD_R * 0.96, HEAD_R], 28, 40, (p) =>
    plain(
      p[1] < 1.62
        ? [
            ['neck', 0.4],
            ['head', 0.6],
          ]
        : [['head', 1]],
      { head: 1 },
    ),
  );
  ellipsoid(body, [0, 1.04, 0], [0.42, 0.54, 0.36], 24, 36, (p) => plain(torsoWeights(p[1])));
  ellipsoid(
    belly,
    [0, 0.98, 0.07],
    [0.31, 0.38, 0.31],
    16,
    24,
    (p) => plain(torsoWeights(p[1])),
    true,
  );

  for (const [s, x] of SIDES) {
    const arm = (from, to, t0, t1) => (p, t) => {
      const armT = lerp(t0, t1, t);
      const blend = smooth(0.75, 1, t);
      return {
        weights: [
          [from, 1 - blend],
          [to, blend],
        ],
        side: x,
        armT,
        hand: armT > 0.95 ? 1 : 0,
      };
    };
    capsule(body, at(`${s}Shoulder`), at(`${s}UpperArm`), 0.13, 0.1, 4, 14, (p, t) => ({
      weights: [
        [`${s}Shoulder`, 1 - t],
        [`${s}UpperArm`, t],
      ],
      side: x,
      armT: 0,
      hand: 0,
    }));
    capsule(
      body,
      at(`${s}UpperArm`),
      at(`${s}LowerArm`),
      0.1,
      0.085,
      6,
      14,
      arm(`${s}UpperArm`, `${s}LowerArm`, 0, 0.5),
    );
    capsule(
      body,
      at(`${s}LowerArm`),
      at(`${s}Hand`),
      0.085,
      0.08,
      6,
      14,
      arm(`${s}LowerArm`, `${s}Hand`, 0.5, 1),
    );
    ellipsoid(body, addv(at(`${s}Hand`), [0, -0.03, 0.02]), [0.1, 0.085, 0.1], 10, 16, () => ({
      weights: [[`${s}Hand`, 1]],
      side: x,
      armT: 1,
      hand: 1,
    }));
    for (const d of DIGITS) {
      const base = at(`${s}Digit${d}`);
      const distal = at(`${s}Digit${d}Distal`);
      const tip = markers().get(`${s}Digit${d}Tip`).at;
      const digit = (bone) => () => ({ weights: [[bone, 1]], side: x, armT: 1.1, hand: 1 });
      capsule(body, base, distal, 0.034, 0.031, 3, 10, digit(`${s}Digit${d}`));
      capsule(body, distal, tip, 0.031, 0.026, 3, 10, digit(`${s}Digit${d}Distal`));
    }
    capsule(body, at(`${s}UpperLeg`), at(`${s}LowerLeg`), 0.13, 0.11, 4, 14, (p, t) =>
      plain([
        [`${s}UpperLeg`, 1 - smooth(0.7, 1, t)],
        [`${s}LowerLeg`, smooth(0.7, 1, t)],
      ]),
    );
    capsule(body, at(`${s}LowerLeg`), at(`${s}Foot`), 0.11, 0.1, 4, 14, (p, t) =>
      plain([
        [`${s}LowerLeg`, 1 - smooth(0.7, 1, t)],
        [`${s}Foot`, smooth(0.7, 1, t)],
      ]),
    );
    ellipsoid(body, addv(at(`${s}Foot`), [0.01 * x, -0.02, 0.07]), [0.14, 0.08, 0.19], 10, 18, () =>
      plain([[`${s}Foot`, 1]], { sole: 1 }),
    );
  }
  return { body, belly };
}

/** Seven morph targets as displacements from per-vertex data. */
function morphDeltas(part) {
  const out = MORPHS.map(() => new Float32Array(part.count * 3));
  part.info.forEach((inf, i) => {
    if (inf.side === 0 || inf.armT < 0) return;
    const x = inf.side;
    const t = Math.min(1.2, inf.armT);
    const p = part.pos[i];
    const set = (m, d) => out[m].set(d, i * 3);
    // The character's right arm is at -x.
    const reach = [-0.07 * x * t, -0.03 * t, 0.16 * t];
    set(x < 0 ? 0 : 1, reach);
    set(2, [0.11 * x * t, 0.14 * t, 0.03 * t]);
    set(3, [-0.09 * x * t, -0.02 * t, 0.09 * t]);
    const elbow = Math.sin(Math.PI * Math.min(1, t));
    set(4, [0.07 * x * elbow, 0.02 * elbow, -0.03 * elbow]);
    if (inf.hand) {
      const handCentre = HAND_CENTRE(x);
      const radial = sub(p, handCentre);
      set(5, mul(norm(radial), 0.014));
      set(6, mul(radial, -0.3));
    }
  });
  return out;
}
const HAND_CENTRE = (x) => [0.78 * x, 0.8, 0.2];

// ---- pictures -------------------------------------------------------------------------------

function hashNoise(x, y, seed) {
  let h = Math.imul(x * 374761393 + y * 668265263 + seed * 2147483647, 1274126177) >>> 0;
  h = Math.imul(h ^ (h >>> 13), 1103515245) >>> 0;
  return ((h ^ (h >>> 16)) >>> 0) / 4294967296;
}

function picture(w, h, paint) {
  const data = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const c = paint(x, y);
      const o = (y * w + x) * 4;
      data[o] = Math.round(Math.min(255, Math.max(0, c[0])));
      data[o + 1] = Math.round(Math.min(255, Math.max(0, c[1])));
      data[o + 2] = Math.round(Math.min(255, Math.max(0, c[2])));
      data[o + 3] = c.length > 3 ? Math.round(Math.min(255, Math.max(0, c[3]))) : 255;
    }
  return { w, h, data };
}

const mix = (a, b, t) => a.map((v, i) => lerp(v, b[i] ?? 255, t));
const YELLOW = [255, 214, 64];

/** Base colour atlas: the head's grid in the top half (blush, small smile), the rest below. */
function baseColour() {
  return picture(512, 512, (x, y) => {
    const u = x / 512;
    const v = y / 512;
    let c = mix(YELLOW, [255, 236, 140], 0.25 * (1 - v));
    if (v < 0.5) {
      const hv = v / 0.5;
      for (const cu of [0.5 - 0.135, 0.5 + 0.135]) {
        const d = Math.hypot((u - cu) * 2.2, hv - 0.56);
        c = mix(c, [255, 140, 110], 0.55 * (1 - smooth(0.02, 0.06, d)));
      }
      const dx = (u - 0.5) * 6.4;
      const smile = 0.605 + 0.03 * dx * dx;
      if (Math.abs(dx) < 0.42 && Math.abs(hv - smile) < 0.008) c = [90, 50, 30];
    }
    return c;
  });
}

function normalMap() {
  return picture(256, 256, (x, y) => {
    const n = hashNoise(x >> 2, y >> 2, 7) - 0.5;
    return [128 + 10 * n, 128 - 10 * n, 250];
  });
}

function sidePaint() {
  return picture(256, 256, (x, y) =>
    mix([255, 246, 200], [255, 226, 120], smooth(0.3, 1, y / 256)),
  );
}

/** Two circles side by side, each painted from (dx, dy, r) in -1..1. */
function pair(w, h, paint) {
  const half = w / 2;
  return picture(w, h, (x, y) => {
    const side = x < half ? 0 : 1;
    const cx = (x - side * half - half / 2) / (half / 2);
    const cy = (y - h / 2) / (h / 2);
    return paint(cx, cy, Math.hypot(cx, cy), side);
  });
}

function irisAtlas() {
  return pair(640, 320, (dx, dy, r) => {
    if (r > 0.96) return [250, 250, 246];
    const ring = smooth(0.78, 0.94, r);
    let c = mix([122, 74, 34], [40, 22, 12], ring);
    c = mix(
      c,
      [176, 120, 52],
      0.35 * (1 - smooth(0.2, 0.7, r)) * (0.5 + 0.5 * Math.sin(Math.atan2(dy, dx) * 14)),
    );
    c = mix(c, [12, 8, 6], 1 - smooth(0.36, 0.42, r));
    const glint = Math.hypot(dx + 0.32, dy + 0.36);
    return mix(c, [255, 255, 255], 1 - smooth(0.08, 0.14, glint));
  });
}

function irisBed() {
  return picture(640, 640, (x, y) => {
    const cx = ((x % 320) - 160) / 160;
    const cy = ((y % 320) - 160) / 160;
    const r = Math.hypot(cx, cy);
    const layer = (x >= 320 ? 1 : 0) + (y >= 320 ? 2 : 0);
    const tone = [
      [250, 248, 240],
      [220, 214, 206],
      [196, 150, 96],
      [60, 40, 28],
    ][layer];
    return [...mix(tone, [255, 255, 255], 0.2 * r), 255 * (1 - smooth(0.9, 1, r))];
  });
}

function eyeDepth() {
  return pair(384, 192, (dx, dy, r) => {
    const d = 255 * (1 - smooth(0, 1, r * r));
    return [d, d, d];
  });
}

function domeNormals() {
  return pair(256, 128, (dx, dy, r) => {
    const z = Math.sqrt(Math.max(0, 1 - Math.min(1, r * r)));
    return [128 + 127 * dx * 0.8, 128 - 127 * dy * 0.8, 128 + 127 * z];
  });
}

function stanceWrist() {
  return picture(512, 512, (x, y) => {
    const band = 0.5 + 0.5 * Math.sin((y / 512) * Math.PI * 10);
    return mix([255, 120, 80], [255, 190, 90], band * smooth(0.1, 0.9, x / 512));
  });
}

const webp = (pic, lossless = false) =>
  sharp(Buffer.from(pic.data), { raw: { width: pic.w, height: pic.h, channels: 4 } })
    .webp(lossless ? { lossless: true } : { quality: 88, effort: 4 })
    .toBuffer();

// ---- the document ---------------------------------------------------------------------------

async function buildDocument() {
  const doc = new Document().setLogger(new Logger(Logger.Verbosity.ERROR));
  doc.createExtension(EXTTextureWebP).setRequired(true);
  doc.createExtension(KHRMeshQuantization).setRequired(true);
  doc.createExtension(EXTMeshoptCompression).setRequired(true);
  const buffer = doc.createBuffer();
  const j = skeleton();
  const names = [...j.keys()];
  const nodes = new Map();
  for (const name of names) {
    const { parent, at } = j.get(name);
    const rel = parent ? sub(at, j.get(parent).at) : at;
    const n = doc.createNode(name).setTranslation(rel);
    nodes.set(name, n);
    if (parent) nodes.get(parent).addChild(n);
  }
  for (const [name, { parent, at }] of markers()) {
    const n = doc.createNode(name).setTranslation(sub(at, j.get(parent).at));
    nodes.get(parent).addChild(n);
  }
  const skin = doc.createSkin('RivadSkin');
  const ibm = new Float32Array(names.length * 16);
  names.forEach((name, i) => {
    skin.addJoint(nodes.get(name));
    const at = j.get(name).at;
    ibm.set([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -at[0], -at[1], -at[2], 1], i * 16);
  });
  skin.setSkeleton(nodes.get('hips'));
  skin.setInverseBindMatrices(doc.createAccessor().setType('MAT4').setArray(ibm).setBuffer(buffer));

  const tex = async (name, pic, lossless) =>
    doc
      .createTexture(name)
      .setImage(new Uint8Array(await webp(pic, lossless)))
      .setMimeType('image/webp')
      .setURI(`${name}.webp`);
  const baseTex = await tex('rivad_base', baseColour());
  const normalTex = await tex('rivad_normal', normalMap(), true);
  const sideTex = await tex('rivad_side', sidePaint());

  const bodyMat = doc
    .createMaterial('RivadBodyPaint')
    .setBaseColorTexture(baseTex)
    .setNormalTexture(normalTex)
    .setRoughnessFactor(0.8)
    .setMetallicFactor(0);
  const bellyMat = doc
    .createMaterial('RivadBellySide')
    .setBaseColorTexture(sideTex)
    .setRoughnessFactor(0.85)
    .setMetallicFactor(0);
  bellyMat.getBaseColorTextureInfo().setTexCoord(1);

  const { body, belly } = build(j);
  const mesh = doc.createMesh('RivadBody');
  for (const [part, mat, headAtlas] of [
    [body, bodyMat, true],
    [belly, bellyMat, false],
  ]) {
    const n = part.count;
    const f32 = (size, fill) => {
      const a = new Float32Array(n * size);
      for (let i = 0; i < n; i++) a.set(fill(i), i * size);
      return a;
    };
    const acc = (type, array) =>
      doc.createAccessor().setType(type).setArray(array).setBuffer(buffer);
    const joints = new Uint16Array(n * 4);
    const weights = new Float32Array(n * 4);
    part.info.forEach((inf, i) => {
      const ws = inf.weights.filter((w) => w[1] > 1e-4).slice(0, 4);
      const sum = ws.reduce((s, w) => s + w[1], 0);
      ws.forEach(([bone, w], k) => {
        joints[i * 4 + k] = names.indexOf(bone);
        weights[i * 4 + k] = w / sum;
      });
    });
    const uv0 = f32(2, (i) => {
      const [u, v] = part.uv[i];
      if (!headAtlas) return [u, v];
      return part.info[i].head ? [u, v * 0.5] : [u, 0.5 + v * 0.5];
    });
    const prim = doc
      .createPrimitive()
      .setMaterial(mat)
      .setIndices(
        doc
          .createAccessor()
          .setType('SCALAR')
          .setArray(new Uint32Array(part.idx))
          .setBuffer(buffer),
      )
      .setAttribute(
        'POSITION',
        acc(
          'VEC3',
          f32(3, (i) => part.pos[i]),
        ),
      )
      .setAttribute(
        'NORMAL',
        acc(
          'VEC3',
          f32(3, (i) => part.nrm[i]),
        ),
      )
      .setAttribute('TEXCOORD_0', acc('VEC2', uv0))
      .setAttribute(
        'TEXCOORD_1',
        acc(
          'VEC2',
          f32(2, (i) => [0.5 + 1.4 * part.pos[i][0], (1.4 - part.pos[i][1]) / 0.85]),
        ),
      )
      .setAttribute('JOINTS_0', acc('VEC4', joints))
      .setAttribute('WEIGHTS_0', acc('VEC4', weights))
      .setAttribute(
        'COLOR_0',
        acc(
          'VEC4',
          f32(4, (i) => (part.info[i].sole ? [0.86, 0.8, 0.72, 1] : [1, 1, 1, 1])),
        ),
      )
      .setAttribute(
        '_rivad_fist_color',
        acc(
          'VEC4',
          f32(4, (i) => (part.info[i].hand ? [1, 0.52, 0.3, 1] : [1, 1, 1, 0])),
        ),
      )
      .setAttribute(
        '_rivad_wrist_tint',
        acc(
          'VEC4',
          f32(4, (i) => {
            const t = part.info[i].armT;
            const k = t < 0 ? 0 : smooth(0.7, 0.95, t) * (1 - smooth(1.05, 1.2, t));
            return [0.3 * k, 0.12 * k, 0.02 * k, k];
          }),
        ),
      );
    morphDeltas(part).forEach((d, m) => {
      prim.addTarget(doc.createPrimitiveTarget(MORPHS[m]).setAttribute('POSITION', acc('VEC3', d)));
    });
    mesh.addPrimitive(prim);
  }
  mesh.setWeights(MORPHS.map(() => 0)).setExtras({ targetNames: MORPHS });
  const bodyNode = doc.createNode('RivadBody').setMesh(mesh).setSkin(skin);
  doc.createScene('Rivad').addChild(bodyNode).addChild(nodes.get('hips'));
  return doc;
}

export async function generate(outDir) {
  await mkdir(outDir, { recursive: true });
  await MeshoptEncoder.ready;
  const doc = await buildDocument();
  await doc.transform(meshopt({ encoder: MeshoptEncoder, level: 'medium' }));
  const io = new NodeIO()
    .registerExtensions(ALL_EXTENSIONS)
    .registerDependencies({ 'meshopt.encoder': MeshoptEncoder, 'meshopt.decoder': MeshoptDecoder });
  const glb = await io.writeBinary(doc);
  const files = [['rivad.glb', glb]];
  for (const [name, pic, lossless] of [
    ['rivad_eye_iris', irisAtlas()],
    ['rivad_eye_layers', irisBed()],
    ['rivad_eye_depth', eyeDepth(), true],
    ['rivad_eye_normals', domeNormals(), true],
    ['rivad_stance_wrist', stanceWrist()],
  ])
    files.push([`${name}.webp`, await webp(pic, lossless)]);
  for (const [name, bytes] of files) await writeIfChanged(path.join(outDir, name), bytes);
  return files.map(([name, bytes]) => ({ name, bytes: bytes.byteLength }));
}

if (
  process.argv[1] &&
  path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)
) {
  const out = process.argv[2];
  if (!out) {
    console.error('usage: gen_rivad.mjs <out-dir>');
    process.exit(2);
  }
  await generate(out);
}
