// Shared kit for rigged GLB characters: loading (meshopt geometry, cancellation, a size cap),
// a flat look for the materials, studio lights, humanoid bone names, numbered chains, a
// character-space bone rotator, a two-bone arm solver and disposal.

import * as THREE from 'three';
import { type GLTF, GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { MeshoptDecoder } from 'three/examples/jsm/libs/meshopt_decoder.module.js';

export type HumanoidName =
  | 'root'
  | 'hips'
  | 'spine'
  | 'chest'
  | 'upperChest'
  | 'neck'
  | 'head'
  | 'leftEye'
  | 'rightEye'
  | `${'left' | 'right'}${'Shoulder' | 'UpperArm' | 'LowerArm' | 'Hand' | 'UpperLeg' | 'LowerLeg' | 'Foot'}`;

// ---- bone names ---------------------------------------------------------------------------------

const NOT_HUMANOID = /hair|skirt|ribbon|tail|ahoge|index|middle|ring|little|pinky|thumb|end/;
const LIMB_WORDS = 'arm|hand|leg|foot|shoulder|eye|toe|clavicle|thigh|calf|shin|elbow|wrist'.split(
  '|',
);

function stripPrefixes(name: string): string {
  return name
    .trim()
    .replace(/^mixamorig:?/i, '')
    .replace(/^j_bip_/i, '');
}

function sideOf(lower: string, raw: string): 'left' | 'right' | null {
  const test = (letter: string, prefixes: string[], kanji: string) =>
    prefixes.some((p) => lower.startsWith(p)) ||
    new RegExp(`[_.\\- ]${letter}$`).test(lower) ||
    LIMB_WORDS.some((w) => lower.endsWith(w + letter)) ||
    raw.includes(kanji);
  if (test('l', ['left', 'l_', 'l.'], '左')) return 'left';
  if (test('r', ['right', 'r_', 'r.'], '右')) return 'right';
  return null;
}

const has = (n: string, ...words: string[]) => words.some((w) => n.includes(w));

/** The humanoid bone a name stands for (Mixamo, "j_bip_", MMD names), or null. */
export function humanoidBoneName(name: string): HumanoidName | null {
  const raw = stripPrefixes(name);
  const lower = raw.toLowerCase();
  if (lower.startsWith('ds_') || NOT_HUMANOID.test(lower)) return null;
  const n = lower.replace(/[^\p{L}\p{N}]/gu, '');
  if (n === 'root' || n === '全ての親') return 'root';
  if (['hips', 'pelvis', 'センター', '下半身'].includes(n)) return 'hips';
  if (['spine', 'spine0', 'spine1', '上半身'].includes(n)) return 'spine';
  if (['upperchest', 'spine3', '上半身2'].includes(n)) return 'upperChest';
  if (['chest', 'spine2', '胸'].includes(n)) return 'chest';
  if (n === 'neck' || n === '首') return 'neck';
  if (n === 'head' || n === '頭') return 'head';
  const side = sideOf(lower, raw);
  if (!side) return null;
  const part = ((): string | null => {
    if (has(n, 'eye', '目')) return 'Eye';
    if (has(n, 'shoulder', 'clavicle', '肩')) return 'Shoulder';
    if (has(n, 'lowerarm', 'forearm', 'elbow', 'ひじ')) return 'LowerArm';
    if (has(n, 'hand', 'wrist', '手首')) return 'Hand';
    if (
      has(n, 'upperarm', 'leftarm', 'rightarm', 'arml', 'armr') ||
      (n.includes('腕') && !n.includes('ひじ'))
    )
      return 'UpperArm';
    if (has(n, 'foot', 'ankle', '足首')) return 'Foot';
    if (has(n, 'lowerleg', 'shin', 'calf', 'leftleg', 'rightleg', 'ひざ')) return 'LowerLeg';
    if (
      has(n, 'upperleg', 'thigh', 'leftupleg', 'rightupleg') ||
      (n.includes('足') && !has(n, '首', '先'))
    )
      return 'UpperLeg';
    return null;
  })();
  return part ? (`${side}${part}` as HumanoidName) : null;
}

// ---- numbered chains ----------------------------------------------------------------------------

export type ChainKind = 'tail' | 'ahoge' | 'hair' | 'skirt' | 'ribbon';
export interface ChainGroup {
  kind: ChainKind;
  prefix: string;
  names: string[];
}

const CHAIN_KIND: [ChainKind, RegExp][] = [
  ['tail', /tail(?!_?[lr])|whale_tail/],
  ['ahoge', /ahoge/],
  ['hair', /hair/],
  ['skirt', /skirt/],
  ['ribbon', /ribbon/],
];

/** Numbered bones grouped into chains by the part before the number, each in numeric order. */
export function groupChains(names: readonly string[]): ChainGroup[] {
  const groups = new Map<string, { kind: ChainKind; items: { n: number; name: string }[] }>();
  for (const name of names) {
    const lower = name.toLowerCase();
    if (lower.endsWith('end') || lower.includes('charakitend') || lower.includes('fold')) continue;
    const kind = CHAIN_KIND.find(([, re]) => re.test(lower))?.[0];
    const m = /^(.*?)[_.-]?(\d+)$/.exec(lower);
    if (!kind || !m) continue;
    const prefix = m[1]!;
    const g = groups.get(prefix) ?? { kind, items: [] };
    g.items.push({ n: Number(m[2]), name });
    groups.set(prefix, g);
  }
  return [...groups.entries()]
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([prefix, g]) => ({
      kind: g.kind,
      prefix,
      names: g.items.sort((a, b) => a.n - b.n).map((i) => i.name),
    }));
}

// ---- the rig ------------------------------------------------------------------------------------

export interface ArmChain {
  side: 'left' | 'right';
  shoulder: THREE.Bone | null;
  upper: THREE.Bone;
  lower: THREE.Bone;
  hand: THREE.Bone;
  upperLength: number;
  lowerLength: number;
  /** Sign of the upper arm's rest x in world space: negative is the viewer's left. */
  restSideSign: number;
}

export interface Rig {
  scene: THREE.Object3D;
  bones: Partial<Record<HumanoidName, THREE.Bone>>;
  rest: Map<THREE.Bone, { q: THREE.Quaternion; p: THREE.Vector3 }>;
  allBones: THREE.Bone[];
  leftArm: ArmChain | null;
  rightArm: ArmChain | null;
  viewerLeftArm: ArmChain | null;
  viewerRightArm: ArmChain | null;
  chains: Record<ChainKind, THREE.Bone[][]>;
  skirtFolds: THREE.Bone[];
  morphMeshes: THREE.Mesh[];
  restBox: THREE.Box3;
}

const V = {
  a: new THREE.Vector3(),
  b: new THREE.Vector3(),
  c: new THREE.Vector3(),
  d: new THREE.Vector3(),
};

function armChain(bones: Rig['bones'], side: 'left' | 'right'): ArmChain | null {
  const upper = bones[`${side}UpperArm`];
  const lower = bones[`${side}LowerArm`];
  const hand = bones[`${side}Hand`];
  if (!upper || !lower || !hand) return null;
  const a = upper.getWorldPosition(new THREE.Vector3());
  const b = lower.getWorldPosition(new THREE.Vector3());
  const c = hand.getWorldPosition(new THREE.Vector3());
  return {
    side,
    shoulder: bones[`${side}Shoulder`] ?? null,
    upper,
    lower,
    hand,
    upperLength: a.distanceTo(b),
    lowerLength: b.distanceTo(c),
    restSideSign: Math.sign(a.x) || (side === 'left' ? 1 : -1),
  };
}

/** Reads the humanoid rig, chains and morphing meshes out of a loaded scene. */
export function buildRig(scene: THREE.Object3D): Rig {
  scene.updateMatrixWorld(true);
  const allBones: THREE.Bone[] = [];
  const morphMeshes: THREE.Mesh[] = [];
  scene.traverse((o) => {
    if ((o as THREE.Bone).isBone) allBones.push(o as THREE.Bone);
    const mesh = o as THREE.Mesh;
    if (mesh.isMesh && mesh.morphTargetInfluences?.length) morphMeshes.push(mesh);
  });
  const bones: Rig['bones'] = {};
  const rest: Rig['rest'] = new Map();
  for (const b of allBones) {
    rest.set(b, { q: b.quaternion.clone(), p: b.position.clone() });
    const h = humanoidBoneName(b.name);
    if (h && !bones[h]) bones[h] = b;
  }
  const byName = new Map(allBones.map((b) => [b.name, b]));
  const chains: Rig['chains'] = { tail: [], ahoge: [], hair: [], skirt: [], ribbon: [] };
  for (const g of groupChains(allBones.map((b) => b.name)))
    chains[g.kind].push(g.names.map((n) => byName.get(n)!));
  const leftArm = armChain(bones, 'left');
  const rightArm = armChain(bones, 'right');
  const arms = [leftArm, rightArm].filter((a): a is ArmChain => !!a);
  const viewerLeftArm = arms.find((a) => a.restSideSign < 0) ?? null;
  const viewerRightArm = arms.find((a) => a !== viewerLeftArm && a.restSideSign >= 0) ?? null;
  return {
    scene,
    bones,
    rest,
    allBones,
    leftArm,
    rightArm,
    viewerLeftArm,
    viewerRightArm,
    chains,
    skirtFolds: allBones.filter((b) => /skirt/i.test(b.name) && /fold/i.test(b.name)),
    morphMeshes,
    restBox: new THREE.Box3().setFromObject(scene),
  };
}

export function resetBone(rig: Rig, bone: THREE.Bone, withPosition = false): void {
  const r = rig.rest.get(bone);
  if (!r) return;
  bone.quaternion.copy(r.q);
  if (withPosition) bone.position.copy(r.p);
}

const Q = { a: new THREE.Quaternion(), b: new THREE.Quaternion(), c: new THREE.Quaternion() };

/** Turns a bone by a world-space rotation, whatever its own axes are. */
function rotateBoneWorld(bone: THREE.Bone, worldDelta: THREE.Quaternion): void {
  const parentQ = bone.parent ? bone.parent.getWorldQuaternion(Q.a) : Q.a.identity();
  const inv = Q.b.copy(parentQ).invert();
  // local' = parent⁻¹ · delta · parent · local
  bone.quaternion.premultiply(parentQ).premultiply(worldDelta).premultiply(inv);
  bone.updateMatrixWorld(true);
}

/** Rotates a bone by Euler angles (Y-X-Z) given in the character root's frame. */
export const characterSpaceRotator = {
  apply(
    rig: Rig,
    characterRoot: THREE.Object3D,
    bone: THREE.Bone,
    pitch: number,
    yaw: number,
    roll: number,
    additive = false,
  ): void {
    if (!additive) resetBone(rig, bone);
    bone.parent?.updateMatrixWorld(true);
    const rootQ = characterRoot.getWorldQuaternion(new THREE.Quaternion());
    const local = new THREE.Quaternion().setFromEuler(new THREE.Euler(pitch, yaw, roll, 'YXZ'));
    const delta = rootQ.clone().multiply(local).multiply(rootQ.invert());
    rotateBoneWorld(bone, delta);
  },
};

function turnBoneTowards(bone: THREE.Bone, from: THREE.Vector3, to: THREE.Vector3): void {
  const cur = V.c.copy(from).normalize();
  const want = V.d.copy(to).normalize();
  if (cur.lengthSq() < 1e-12 || want.lengthSq() < 1e-12) return;
  rotateBoneWorld(bone, Q.c.setFromUnitVectors(cur, want));
}

/** Soft limit of reach: beyond 90 % of R the distance only approaches R. */
export function softReach(d: number, R: number): number {
  const knee = 0.9 * R;
  if (d <= knee) return d;
  return knee + 0.1 * R * (1 - Math.exp(-(d - knee) / (0.1 * R)));
}

/**
 * Two-bone arm solver. Returns the reach as a fraction of the arm's full length (0 when the arm
 * is degenerate). Far targets are approached asymptotically, so the arm never snaps straight.
 */
export function solveTwoBone(
  rig: Rig,
  arm: ArmChain,
  target: THREE.Vector3,
  pole: THREE.Vector3,
  maxReach = 0.988,
): number {
  resetBone(rig, arm.upper);
  resetBone(rig, arm.lower);
  arm.upper.updateMatrixWorld(true);
  const A = arm.upper.getWorldPosition(new THREE.Vector3());
  const B = arm.lower.getWorldPosition(new THREE.Vector3());
  const C = arm.hand.getWorldPosition(new THREE.Vector3());
  const a = A.distanceTo(B);
  const b = B.distanceTo(C);
  if (a < 1e-6 || b < 1e-6) return 0;
  const toTarget = target.clone().sub(A);
  let d = toTarget.length();
  const dir = d > 1e-9 ? toTarget.divideScalar(d) : new THREE.Vector3(0, -1, 0);
  const minReach = Math.abs(a - b) + 0.008 * (a + b);
  const R = (a + b) * maxReach;
  d = Math.min(R, Math.max(minReach, softReach(d, R)));

  const bend = pole.clone().sub(A);
  bend.addScaledVector(dir, -bend.dot(dir));
  if (bend.lengthSq() < 1e-10) {
    bend.set(0, -1, 0).addScaledVector(dir, dir.y);
    if (bend.lengthSq() < 1e-10) bend.set(arm.restSideSign, 0, -0.5);
  }
  bend.normalize();

  const cosA = Math.min(1, Math.max(-1, (a * a + d * d - b * b) / (2 * a * d)));
  const sinA = Math.sqrt(1 - cosA * cosA);
  const upperDir = dir.clone().multiplyScalar(cosA).addScaledVector(bend, sinA);
  turnBoneTowards(arm.upper, B.clone().sub(A), upperDir);

  const B2 = arm.lower.getWorldPosition(new THREE.Vector3());
  const C2 = arm.hand.getWorldPosition(new THREE.Vector3());
  const goal = A.clone().addScaledVector(dir, d);
  turnBoneTowards(arm.lower, C2.sub(B2), goal.sub(B2));
  return d / (a + b);
}

// ---- materials and lights -----------------------------------------------------------------------

export interface MaterialTuning {
  emissiveFill?: number;
  faceEmissiveFill?: number;
  minRoughness?: number;
  maxMetalness?: number;
}

const FACE = /head|face|skin|eye|mouth/i;

/** Flat, anime-like colours under any light. */
export function tuneMaterials(root: THREE.Object3D, options: MaterialTuning = {}): void {
  const fill = options.emissiveFill ?? 0.26;
  const faceFill = options.faceEmissiveFill ?? 0.32;
  const minR = options.minRoughness ?? 0.84;
  const maxM = options.maxMetalness ?? 0.04;
  const seen = new Set<THREE.Material>();
  root.traverse((o) => {
    const mats = (o as THREE.Mesh).material;
    if (!mats) return;
    for (const m of Array.isArray(mats) ? mats : [mats]) {
      const s = m as THREE.MeshStandardMaterial;
      if (!s.isMeshStandardMaterial || seen.has(s)) continue;
      seen.add(s);
      s.roughness = Math.max(s.roughness, minR);
      s.metalness = Math.min(s.metalness, maxM);
      s.envMap = null;
      s.envMapIntensity = 0;
      const f = FACE.test(s.name) ? faceFill : fill;
      if (s.map) {
        s.emissiveMap = s.map;
        s.emissive.copy(s.color).multiplyScalar(f);
      } else {
        s.emissive.copy(s.color).multiplyScalar(0.85 * f);
      }
      s.needsUpdate = true;
    }
  });
}

export interface StudioLights {
  group: THREE.Group;
  setEnabled(on: boolean): void;
  dispose(): void;
}

export function createStudioLights(targetHeight = 1.15): StudioLights {
  const group = new THREE.Group();
  group.name = 'GlbAnimeStudioLights';
  const hemi = new THREE.HemisphereLight(0xf6faff, 0xc4d4ee, 1.32);
  hemi.position.set(0, 3, 0.5);
  const key = new THREE.DirectionalLight(0xfff8f0, 0.98);
  key.position.set(1.5, 2.6, 3.4);
  const rim = new THREE.DirectionalLight(0xb8e6ff, 0.68);
  rim.position.set(-1.6, 2.2, -2.8);
  for (const l of [key, rim]) {
    l.target.position.set(0, targetHeight, 0);
    group.add(l.target);
  }
  group.add(hemi, key, rim);
  return {
    group,
    setEnabled: (on) => void (group.visible = on),
    dispose: () => {
      group.removeFromParent();
      for (const l of [hemi, key, rim]) l.dispose();
      group.clear();
    },
  };
}

// ---- disposal -----------------------------------------------------------------------------------

const MAP_KEYS = [
  'map',
  'emissiveMap',
  'normalMap',
  'roughnessMap',
  'metalnessMap',
  'aoMap',
  'alphaMap',
  'bumpMap',
  'lightMap',
] as const;

/** Frees skeletons, geometries, materials and their maps, and empties the scene. */
export function disposeScene(scene: THREE.Object3D): void {
  const seen = new Set<unknown>();
  const once = (x: { dispose(): void } | null | undefined) => {
    if (!x || seen.has(x)) return;
    seen.add(x);
    x.dispose();
  };
  scene.traverse((o) => {
    const sk = (o as THREE.SkinnedMesh).skeleton;
    if ((o as THREE.SkinnedMesh).isSkinnedMesh && sk) once(sk);
    const mesh = o as THREE.Mesh;
    if (!mesh.geometry && !mesh.material) return;
    once(mesh.geometry);
    const mats = mesh.material;
    for (const m of Array.isArray(mats) ? mats : mats ? [mats] : []) {
      const rec = m as unknown as Record<string, THREE.Texture | null | undefined>;
      for (const k of MAP_KEYS) once(rec[k]);
      once(m);
    }
  });
  scene.clear();
}

// ---- loading ------------------------------------------------------------------------------------

export interface GlbLoadOptions {
  isCancelled?: () => boolean;
  materialTuning?: MaterialTuning | false;
  /** Refuse bodies larger than this many bytes. */
  maxBytes?: number;
}

async function readCapped(res: Response, maxBytes: number): Promise<ArrayBuffer> {
  const declared = Number(res.headers.get('content-length') ?? NaN);
  if (Number.isFinite(declared) && declared > maxBytes)
    throw new Error(`GLB larger than ${maxBytes} bytes`);
  if (!res.body) return res.arrayBuffer();
  const reader = res.body.getReader();
  const parts: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.byteLength;
    if (total > maxBytes) {
      await reader.cancel();
      throw new Error(`GLB larger than ${maxBytes} bytes`);
    }
    parts.push(value);
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.byteLength;
  }
  return out.buffer;
}

/** Loads a GLB, tunes its materials (unless told not to) and reads its rig. */
export async function loadGlb(
  url: string,
  options: GlbLoadOptions = {},
): Promise<{ gltf: GLTF; rig: Rig }> {
  const cancelled = options.isCancelled ?? (() => false);
  try {
    await MeshoptDecoder.ready;
  } catch {
    // Files without meshopt geometry load all the same.
  }
  if (cancelled()) throw new Error('GLB load cancelled');
  // Models come from outside: never with the page's cookies or credentials.
  const res = await fetch(url, { credentials: 'omit' });
  if (!res.ok) throw new Error(`GLB fetch failed: ${res.status}`);
  const bytes = await readCapped(res, options.maxBytes ?? Infinity);
  if (cancelled()) throw new Error('GLB load cancelled');
  const loader = new GLTFLoader();
  loader.setMeshoptDecoder(MeshoptDecoder);
  const gltf = await loader.parseAsync(bytes, '');
  if (cancelled()) {
    disposeScene(gltf.scene);
    throw new Error('GLB load cancelled after fetch');
  }
  if (options.materialTuning !== false) tuneMaterials(gltf.scene, options.materialTuning ?? {});
  gltf.scene.traverse((o) => {
    if ((o as THREE.SkinnedMesh).isSkinnedMesh) o.frustumCulled = false;
  });
  return { gltf, rig: buildRig(gltf.scene) };
}
