// Build step: makes the whale character's model, "blue-fat-fish.glb", from code alone. A round
// blue body that narrows into a tail stalk, two flukes, two side fins, eyes with a catch-light,
// pink cheeks and a pale belly, all in one vertex-coloured mesh. Plain binary glTF 2.0 with no
// required extension, so any viewer reads it. Nothing here is random: same input, same bytes,
// and the file is rewritten only when it changes.
//
//   node tools/whale/gen_whale.mjs <out-dir>     writes <out-dir>/blue-fat-fish.glb
import { mkdir } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { writeIfChanged } from '../lib/write_if_changed.mjs';

const need = createRequire(new URL('../../frontend/package.json', import.meta.url));
const { Document, Logger, NodeIO } = await import(need.resolve('@gltf-transform/core'));

export const FILE_NAME = 'blue-fat-fish.glb';

// Model space: y up, the whale faces +z, its left side is +x; about one unit long.
const BACK = [0.2, 0.45, 0.82];
const BELLY = [0.78, 0.9, 0.98];
const FIN = [0.14, 0.34, 0.7];
const EYE = [0.05, 0.06, 0.1];
const GLINT = [1, 1, 1];
const CHEEK = [0.98, 0.6, 0.7];

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const clamp01 = (t) => Math.min(1, Math.max(0, t));
const unitLen = (v) => Math.hypot(v[0], v[1], v[2]) || 1;

/** Rotation about y, then x, then z (radians), applied to a vector. */
function turn(v, [rx, ry, rz]) {
  let [x, y, z] = v;
  [x, z] = [x * Math.cos(ry) + z * Math.sin(ry), -x * Math.sin(ry) + z * Math.cos(ry)];
  [y, z] = [y * Math.cos(rx) - z * Math.sin(rx), y * Math.sin(rx) + z * Math.cos(rx)];
  [x, y] = [x * Math.cos(rz) - y * Math.sin(rz), x * Math.sin(rz) + y * Math.cos(rz)];
  return [x, y, z];
}

class Mesh {
  constructor() {
    this.position = [];
    this.normal = [];
    this.color = [];
    this.index = [];
  }
  get vertices() {
    return this.position.length / 3;
  }

  /**
   * A sphere stretched by `radii`, squeezed along z by `taper(zUnit)` (a factor for x and y at
   * each depth), turned by `rot` and moved to `at`; `paint(unit, normal)` colours each vertex.
   */
  blob({ at, radii, rot = [0, 0, 0], taper = () => 1, paint, rings = 24, segments = 32 }) {
    const first = this.vertices;
    const surface = (th, ph) => {
      const u = [Math.sin(th) * Math.sin(ph), Math.cos(th), Math.sin(th) * Math.cos(ph)];
      const k = taper(u[2]);
      return [u[0] * radii[0] * k, u[1] * radii[1] * k, u[2] * radii[2]];
    };
    for (let i = 0; i <= rings; i++) {
      const th = (Math.PI * i) / rings;
      for (let j = 0; j <= segments; j++) {
        const ph = (2 * Math.PI * j) / segments;
        const p = surface(th, ph);
        // The normal from the surface's own slopes, so the taper shades right.
        const e = 1e-3;
        const a = surface(Math.min(Math.PI - e, th + e), ph);
        const b = surface(Math.max(e, th - e), ph);
        const c = surface(th, ph + e);
        const d = surface(th, ph - e);
        const t1 = [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
        const t2 = [c[0] - d[0], c[1] - d[1], c[2] - d[2]];
        let n = [
          t1[1] * t2[2] - t1[2] * t2[1],
          t1[2] * t2[0] - t1[0] * t2[2],
          t1[0] * t2[1] - t1[1] * t2[0],
        ];
        if (i === 0 || i === rings || unitLen(n) < 1e-9) n = [0, Math.cos(th) >= 0 ? 1 : -1, 0];
        const out = turn(n, rot);
        const len = unitLen(out);
        const normal = [out[0] / len, out[1] / len, out[2] / len];
        const q = turn(p, rot);
        this.position.push(q[0] + at[0], q[1] + at[1], q[2] + at[2]);
        this.normal.push(...normal);
        const unit = [Math.sin(th) * Math.sin(ph), Math.cos(th), Math.sin(th) * Math.cos(ph)];
        this.color.push(...paint(unit, normal), 1);
      }
    }
    for (let i = 0; i < rings; i++)
      for (let j = 0; j < segments; j++) {
        const a = first + i * (segments + 1) + j;
        const b = a + segments + 1;
        this.index.push(a, a + 1, b, a + 1, b + 1, b);
      }
  }
}

/** Blue on the back, pale under the chin and belly, blended softly. */
const bodyPaint = (_u, n) => mix(BACK, BELLY, clamp01((-n[1] + 0.15) / 0.55));
const flat = (colour) => () => colour;

export function buildMesh() {
  const m = new Mesh();
  // The body: fat at the front, narrowing into the tail stalk behind.
  m.blob({
    at: [0, 0.5, 0.05],
    radii: [0.42, 0.38, 0.5],
    taper: (z) => (z >= 0 ? 1 : 1 - 0.62 * Math.pow(-z, 1.6)),
    paint: bodyPaint,
  });
  // The tail stalk and its two flukes, spread left and right, tipped up a little.
  m.blob({ at: [0, 0.55, -0.48], radii: [0.1, 0.09, 0.16], paint: bodyPaint, rings: 12 });
  for (const side of [1, -1]) {
    m.blob({
      at: [0.13 * side, 0.62, -0.6],
      radii: [0.17, 0.035, 0.08],
      rot: [0.35, 0.5 * side, 0.25 * side],
      taper: (z) => 1 - 0.35 * Math.max(0, -z),
      paint: flat(FIN),
      rings: 10,
      segments: 20,
    });
    // Side fins, low on the body, swept back.
    m.blob({
      at: [0.4 * side, 0.36, 0.02],
      radii: [0.14, 0.03, 0.08],
      rot: [0, -0.55 * side, -0.5 * side],
      paint: flat(FIN),
      rings: 10,
      segments: 20,
    });
    // Eyes on the front of the face, each with a catch-light above and to the side.
    m.blob({ at: [0.19 * side, 0.6, 0.49], radii: [0.055, 0.065, 0.03], paint: flat(EYE) });
    m.blob({
      at: [0.205 * side, 0.625, 0.515],
      radii: [0.018, 0.018, 0.01],
      paint: flat(GLINT),
      rings: 8,
      segments: 12,
    });
    // Cheeks under the eyes.
    m.blob({
      at: [0.27 * side, 0.49, 0.44],
      radii: [0.06, 0.035, 0.02],
      rot: [0, 0.55 * side, 0],
      paint: flat(CHEEK),
      rings: 8,
      segments: 16,
    });
  }
  return m;
}

export function buildDocument() {
  const doc = new Document().setLogger(new Logger(Logger.Verbosity.ERROR));
  doc.getRoot().getAsset().generator = 'purrlin gen_whale';
  const buffer = doc.createBuffer();
  const mesh = buildMesh();
  const accessor = (type, array) =>
    doc.createAccessor().setType(type).setArray(array).setBuffer(buffer);
  const material = doc
    .createMaterial('WhaleSkin')
    .setBaseColorFactor([1, 1, 1, 1])
    .setRoughnessFactor(0.55)
    .setMetallicFactor(0);
  const primitive = doc
    .createPrimitive()
    .setAttribute('POSITION', accessor('VEC3', new Float32Array(mesh.position)))
    .setAttribute('NORMAL', accessor('VEC3', new Float32Array(mesh.normal)))
    .setAttribute('COLOR_0', accessor('VEC4', new Float32Array(mesh.color)))
    .setIndices(accessor('SCALAR', new Uint16Array(mesh.index)))
    .setMaterial(material);
  const node = doc
    .createNode('BlueFatFish')
    .setMesh(doc.createMesh('WhaleBody').addPrimitive(primitive));
  doc.createScene('Whale').addChild(node);
  return doc;
}

export async function generate(outDir) {
  await mkdir(outDir, { recursive: true });
  const glb = await new NodeIO().writeBinary(buildDocument());
  await writeIfChanged(path.join(outDir, FILE_NAME), glb);
  return glb.byteLength;
}

if (
  process.argv[1] &&
  path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)
) {
  const out = process.argv[2];
  if (!out) {
    console.error('usage: gen_whale.mjs <out-dir>');
    process.exit(2);
  }
  await generate(out);
}
