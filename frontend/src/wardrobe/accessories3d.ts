// Worn accessories on the 3D cat: the built-in catalog built from primitives in its colour and
// accent, hung on the head mount (head top and face) and on the collar mount that follows the
// bending body (neck), each placed by its slot's transform about a pivot. Rebuilt only when the
// set or the cat's shape changes.

import * as THREE from 'three';
import { RoundedBoxGeometry } from 'three/examples/jsm/geometries/RoundedBoxGeometry.js';
import { propMaterial, disposeTree } from '../engine3d/accessories';
import { getAccessoryMeta } from './catalog';
import { getSlotTransform, isDefaultTransform } from './accessories2d';
import type { AccessoryFit } from '../engine3d/characterAdapter';
import { DEFAULT_PLAZA_BASE_URL } from './codec';

type Json = Record<string, unknown>;
const text = (v: unknown) => (typeof v === 'string' ? v.trim() : '');

/** What the stage needs of the 3D engine. */
export interface Stage3DEngine {
  scene: THREE.Scene;
  cat: {
    headMount: THREE.Object3D;
    onFace(x: number, y: number, lift: number, out?: THREE.Vector3): THREE.Vector3;
  };
  accessories: { collarMount: THREE.Object3D; headset: THREE.Object3D };
  /** The character shown instead of the cat, if any (rivad, a plaza figure). */
  readonly activeCustomAdapter?: {
    isReady?(): boolean;
    getAccessoryFit(): AccessoryFit | null;
  } | null;
  setHeadphones(on: boolean): void;
  wakeRendering(): void;
}

type Mat = THREE.Material;
const body = (c: string): Mat =>
  propMaterial(c, { specular: 0.18, rim: 0.24, rimColour: '#d5e4ff' });
const accent = (c: string): Mat =>
  propMaterial(c, { specular: 0.42, rim: 0.28, rimColour: '#fff4cc' });

function mesh(
  geo: THREE.BufferGeometry,
  mat: Mat,
  pos: [number, number, number] = [0, 0, 0],
): THREE.Mesh {
  const m = new THREE.Mesh(geo, mat);
  m.position.set(...pos);
  return m;
}
const cyl = (top: number, bottom: number, h: number, seg = 24, open = false) =>
  new THREE.CylinderGeometry(top, bottom, h, seg, 1, open);

/** The head-top piece in head-local coordinates. */
export function buildHeadTop(id: string, c: string, a: string): THREE.Group {
  const g = new THREE.Group();
  const B = body(c),
    A = accent(a);
  switch (id) {
    case 'witch-hat': {
      g.position.set(0, 0.41, -0.01);
      g.rotation.set(-0.08, 0, -0.09);
      const brim = mesh(cyl(0.49, 0.54, 0.036, 30), B);
      brim.scale.z = 0.88;
      const buckle = mesh(
        new THREE.BoxGeometry(0.11, 0.09, 0.035),
        propMaterial('#ffe066', { specular: 0.6, rim: 0.3 }),
        [0, 0.055, 0.255],
      );
      const tip = mesh(new THREE.ConeGeometry(0.115, 0.28, 20), B, [0.08, 0.48, -0.03]);
      tip.rotation.set(-0.14, 0, -0.52);
      const star = mesh(new THREE.OctahedronGeometry(0.042), A, [0.16, 0.58, -0.05]);
      g.add(
        brim,
        mesh(cyl(0.245, 0.275, 0.075), A, [0, 0.05, 0]),
        buckle,
        mesh(cyl(0.11, 0.26, 0.34), B, [0, 0.23, 0]),
        tip,
        star,
      );
      break;
    }
    case 'beret': {
      g.position.set(0.05, 0.43, -0.01);
      g.rotation.set(-0.05, 0, -0.22);
      const dome = mesh(new THREE.SphereGeometry(0.37, 28, 18), B, [0, 0.06, 0]);
      dome.scale.set(1.12, 0.46, 0.96);
      const band = mesh(new THREE.TorusGeometry(0.27, 0.036, 12, 32), B, [0, -0.02, 0]);
      band.rotation.x = Math.PI / 2;
      const stem = mesh(cyl(0.018, 0.026, 0.09, 10), B, [0.02, 0.24, 0]);
      stem.rotation.z = -0.25;
      g.add(
        dome,
        band,
        stem,
        mesh(new THREE.SphereGeometry(0.038, 12, 10), A, [-0.22, 0.06, 0.27]),
      );
      break;
    }
    case 'sprout': {
      g.position.set(0, 0.405, 0.02);
      const curve = new THREE.CatmullRomCurve3([
        new THREE.Vector3(0, 0, 0),
        new THREE.Vector3(0.015, 0.11, 0.01),
        new THREE.Vector3(0, 0.21, 0),
      ]);
      g.add(mesh(new THREE.TubeGeometry(curve, 12, 0.022, 8), B));
      for (const s of [-1, 1]) {
        const leaf = mesh(new THREE.SphereGeometry(0.11, 18, 12), s > 0 ? A : B, [
          0.115 * s,
          0.235,
          0.01,
        ]);
        leaf.scale.set(1.25, 0.42, 0.72);
        leaf.rotation.set(0, -0.2 * s, 0.42 * s);
        g.add(leaf);
      }
      g.userData.anim = 'sprout';
      break;
    }
    case 'halo': {
      g.position.set(0, 0.58, -0.01);
      const ring = mesh(
        new THREE.TorusGeometry(0.28, 0.032, 14, 48),
        propMaterial(c, { specular: 0.55, rim: 0.55, rimColour: a }),
      );
      ring.rotation.x = Math.PI / 2 - 0.12;
      g.add(ring);
      g.userData.anim = 'halo';
      break;
    }
    case 'straw-hat': {
      g.position.set(0, 0.41, 0);
      g.rotation.set(-0.06, 0, -0.05);
      const brim = mesh(cyl(0.54, 0.58, 0.032, 32), B);
      brim.scale.set(1.02, 1, 0.9);
      const top = mesh(
        new THREE.SphereGeometry(0.25, 24, 12, 0, Math.PI * 2, 0, Math.PI / 2),
        B,
        [0, 0.195, 0],
      );
      top.scale.y = 0.35;
      g.add(
        brim,
        mesh(cyl(0.25, 0.3, 0.19), B, [0, 0.105, 0]),
        top,
        mesh(cyl(0.295, 0.308, 0.06), A, [0, 0.048, 0]),
      );
      for (const s of [-1, 1]) {
        const bow = mesh(new THREE.SphereGeometry(0.055, 12, 10), A, [
          0.27 + 0.05 * s,
          0.05,
          0.18 - 0.03 * s,
        ]);
        bow.scale.set(1.2, 0.65, 0.5);
        bow.rotation.y = 0.9;
        g.add(bow);
      }
      break;
    }
    case 'fish-clip': {
      g.position.set(0.24, 0.37, 0.25);
      g.rotation.set(0.18, 0.38, -0.35);
      const fish = mesh(new THREE.SphereGeometry(0.105, 18, 12), B);
      fish.scale.set(1.45, 0.82, 0.42);
      const tail = mesh(new THREE.ConeGeometry(0.078, 0.11, 4), A, [0.16, 0, 0]);
      tail.rotation.z = Math.PI / 2;
      tail.scale.z = 0.45;
      const fin = mesh(new THREE.SphereGeometry(0.048, 10, 8), A, [0.01, 0.08, 0]);
      fin.scale.set(1.1, 0.55, 0.35);
      g.add(
        fish,
        tail,
        fin,
        mesh(
          new THREE.SphereGeometry(0.022, 8, 6),
          propMaterial('#151720', { specular: 0.4, rim: 0.2 }),
          [-0.075, 0.015, 0.042],
        ),
      );
      break;
    }
    case 'chef-hat': {
      g.position.set(0, 0.415, 0);
      g.rotation.set(-0.05, 0, 0.04);
      const rim = mesh(new THREE.TorusGeometry(0.236, 0.018, 10, 32), A, [0, 0.015, 0]);
      rim.rotation.x = Math.PI / 2;
      g.add(mesh(cyl(0.24, 0.23, 0.15), B, [0, 0.07, 0]), rim);
      for (const [r, x, y, z] of [
        [0.21, 0, 0.26, 0],
        [0.15, 0.14, 0.22, 0.06],
        [0.15, -0.14, 0.22, 0.06],
        [0.14, 0.11, 0.23, -0.1],
        [0.14, -0.11, 0.23, -0.1],
      ] as const)
        g.add(mesh(new THREE.SphereGeometry(r, 18, 14), B, [x, y, z]));
      break;
    }
    case 'bucket-hat': {
      g.position.set(0, 0.39, 0.01);
      g.rotation.set(-0.04, 0, -0.06);
      const brim = mesh(cyl(0.34, 0.49, 0.12, 32, true), B, [0, -0.02, 0]);
      (brim.material as THREE.Material).side = THREE.DoubleSide;
      g.add(
        mesh(cyl(0.29, 0.34, 0.2), B, [0, 0.11, 0]),
        brim,
        mesh(cyl(0.335, 0.345, 0.045), A, [0, 0.03, 0]),
      );
      break;
    }
  }
  return g;
}

/** The face piece; `depth(x, y)` is the face surface's depth there. */
export function buildFace(id: string, depth: (x: number, y: number) => number): THREE.Group {
  const g = new THREE.Group();
  const e = 0.105;
  const d = depth(0, e) + 0.055;
  if (id === 'pixel-shades') {
    const frame = propMaterial('#141824', { specular: 0.48, rim: 0.36, rimColour: '#9eb5db' });
    const glint = propMaterial('#ffffff', { specular: 0.5, rim: 0.2 });
    g.add(mesh(new THREE.BoxGeometry(0.84, 0.056, 0.04), frame, [0, e + 0.148, d + 0.012]));
    for (const c of [-0.228, 0.228]) {
      for (const [w, h, o] of [
        [0.36, 0.072, 0.092],
        [0.34, 0.072, 0.022],
        [0.29, 0.068, -0.044],
      ] as const)
        g.add(mesh(new THREE.BoxGeometry(w, h, 0.04), frame, [c, e + o, d + 0.012]));
      g.add(
        mesh(new THREE.BoxGeometry(0.052, 0.042, 0.044), glint, [c - 0.065, e + 0.092, d + 0.016]),
      );
      g.add(
        mesh(new THREE.BoxGeometry(0.052, 0.042, 0.044), glint, [c - 0.015, e + 0.038, d + 0.016]),
      );
      g.add(
        mesh(new THREE.BoxGeometry(0.034, 0.046, 0.46), frame, [
          Math.sign(c) * 0.415,
          e + 0.144,
          d - 0.21,
        ]),
      );
    }
  } else if (id === 'round-glasses') {
    const frame = propMaterial('#e8c15d', { specular: 0.72, rim: 0.35, rimColour: '#fff6cc' });
    const lens = new THREE.MeshBasicMaterial({
      color: '#a8e4ff',
      transparent: true,
      opacity: 0.24,
      side: THREE.DoubleSide,
      depthWrite: false,
    });
    for (const s of [-1, 1]) {
      g.add(mesh(new THREE.TorusGeometry(0.155, 0.014, 10, 36), frame, [0.228 * s, e, d]));
      g.add(mesh(new THREE.CircleGeometry(0.148, 32), lens, [0.228 * s, e, d - 0.003]));
      const temple = mesh(cyl(0.009, 0.009, 0.42, 8), frame, [0.388 * s, e + 0.01, d - 0.21]);
      temple.rotation.x = Math.PI / 2;
      g.add(temple);
    }
    g.add(mesh(new THREE.TorusGeometry(0.075, 0.011, 8, 16, Math.PI), frame, [0, e + 0.005, d]));
  } else if (id === 'heart-blush') {
    for (const s of [-1, 1]) {
      const x = 0.31 * s,
        z = depth(x, -0.055) + 0.036;
      const blush = mesh(
        new THREE.SphereGeometry(0.048, 14, 10),
        propMaterial('#ff7aa8', { specular: 0.35, rim: 0.3, rimColour: '#ffd6e6' }),
        [x, -0.055, z],
      );
      blush.scale.set(1.25, 0.72, 0.35);
      blush.rotation.y = 0.45 * s;
      g.add(
        blush,
        mesh(
          new THREE.OctahedronGeometry(0.028),
          propMaterial('#ffe066', { specular: 0.5, rim: 0.3 }),
          [x + 0.055 * s, -0.055, z - 0.01],
        ),
      );
    }
  }
  return g;
}

/** The neck piece for a collar of radius r, in the collar mount's coordinates. */
export function buildNeck(id: string, c: string, a: string, r: number): THREE.Group {
  const g = new THREE.Group();
  if (id !== 'red-bowtie') return g;
  const strapMat = propMaterial(c, { specular: 0.24, rim: 0.22 });
  const pts: THREE.Vector3[] = [];
  for (let i = 0; i < 36; i++) {
    const t = (i / 36) * Math.PI * 2;
    pts.push(
      new THREE.Vector3(
        Math.sin(t) * (r + 0.014),
        0.01 * (1 - Math.cos(t)),
        Math.cos(t) * (r + 0.014) * 0.82,
      ),
    );
  }
  g.add(
    mesh(
      new THREE.TubeGeometry(new THREE.CatmullRomCurve3(pts, true), 72, 0.022, 8, true),
      strapMat,
    ),
  );
  const bow = new THREE.Group();
  bow.position.set(0, -0.01, (r + 0.036) * 0.82);
  for (const s of [-1, 1]) {
    const wing = mesh(new THREE.ConeGeometry(0.09, 0.17, 16), strapMat, [0.092 * s, 0, 0]);
    wing.rotation.z = (s * Math.PI) / 2;
    wing.scale.z = 0.5;
    bow.add(wing);
  }
  const knot = mesh(new THREE.SphereGeometry(0.048, 14, 10), accent(a), [0, 0, 0.012]);
  knot.scale.set(0.95, 1.05, 0.82);
  bow.add(knot);
  g.add(bow);
  return g;
}

const num = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const vec3 = (v: unknown, d: number): [number, number, number] =>
  Array.isArray(v) && v.length === 3 ? [num(v[0], d), num(v[1], d), num(v[2], d)] : [d, d, d];

/** Disposes every geometry, material and material texture under a node. */
export const disposeObject3D = disposeTree;

const MAX_PRIMITIVES = 128;

/** A community accessory made of primitives: one mesh each, geometry shared per shape. */
export function buildProceduralAccessoryMeshGroup(spec: unknown): THREE.Group {
  const g = new THREE.Group();
  const proc = spec && typeof spec === 'object' ? (spec as Json).procedural3d : null;
  const list = proc && typeof proc === 'object' ? (proc as Json).primitives : null;
  if (!Array.isArray(list)) return g;
  const shared = new Map<string, THREE.BufferGeometry>();
  const geometry = (shape: string) => {
    let geo = shared.get(shape);
    if (!geo) {
      geo =
        shape === 'sphere' || shape === 'ellipsoid'
          ? new THREE.SphereGeometry(0.5, 22, 16)
          : shape === 'box'
            ? new THREE.BoxGeometry(1, 1, 1)
            : shape === 'roundedBox'
              ? new RoundedBoxGeometry(1, 1, 1, 3, 0.16)
              : shape === 'cylinder'
                ? new THREE.CylinderGeometry(0.5, 0.5, 1, 22)
                : shape === 'cone'
                  ? new THREE.ConeGeometry(0.5, 1, 22)
                  : shape === 'torus'
                    ? new THREE.TorusGeometry(0.5, 0.16, 14, 28)
                    : shape === 'capsule'
                      ? new THREE.CapsuleGeometry(0.35, 0.45, 8, 16)
                      : new THREE.SphereGeometry(0.5, 20, 14);
      shared.set(shape, geo);
    }
    return geo;
  };
  for (const raw of list.slice(0, MAX_PRIMITIVES)) {
    if (!raw || typeof raw !== 'object') continue;
    const p = raw as Json;
    const rough = Math.min(1, Math.max(0, num(p.roughness, 0.55)));
    const glow = text(p.emissive);
    const m = new THREE.Mesh(
      geometry(text(p.shape)),
      propMaterial(text(p.color) || '#f5c842', {
        specular: Math.min(0.65, Math.max(0.08, (1 - rough) * 0.72)),
        // A glowing part shows its glow as a strong rim.
        rim: glow ? 0.6 : 0.24,
        rimColour: glow || '#fff4d6',
      }),
    );
    m.position.set(...vec3(p.pos, 0));
    if (Array.isArray(p.rot)) m.rotation.set(...vec3(p.rot, 0));
    m.scale.set(...vec3(p.scale, 1));
    g.add(m);
  }
  return g;
}

/** The preview of a community accessory: its primitives, or nothing for other kinds. */
export function createCommunityAccessory3DPreviewMesh(spec: unknown): THREE.Group {
  const mode = spec && typeof spec === 'object' ? (spec as Json).mode : null;
  return mode === 'procedural_3d' ? buildProceduralAccessoryMeshGroup(spec) : new THREE.Group();
}

/** The preview of a built-in accessory for thumbnails. */
export function createAccessory3DPreviewMesh(
  slot: string,
  id: string,
  colour?: unknown,
  acc?: unknown,
): THREE.Group {
  const meta = getAccessoryMeta(id);
  const c = text(colour) || meta?.color || '#2d214a';
  const a = text(acc) || meta?.accent || '#f5c842';
  if (slot === 'headTop') return buildHeadTop(id, c, a);
  if (slot === 'face') return buildFace(id, () => 0.49);
  return buildNeck(id, c, a, 0.56);
}

function pivot(
  group: THREE.Object3D,
  p: [number, number, number],
  reach: [number, number],
  set: Json,
  slot: string,
): void {
  const t = getSlotTransform(set, slot);
  group.position.set(
    p[0] * (1 - t.scale) + t.x * reach[0],
    p[1] * (1 - t.scale) + t.y * reach[1],
    p[2] * (1 - t.scale),
  );
  group.scale.setScalar(t.scale);
}

type V3 = [number, number, number];

/** The entry of one slot in one of the set's per-slot maps. */
function slotEntry(set: Json, map: string, slot: string): Json | null {
  const m = set[map];
  const e = m && typeof m === 'object' ? (m as Json)[slot] : null;
  return e && typeof e === 'object' ? (e as Json) : null;
}

const entries = (set: Json, map: string) => {
  const m = set[map];
  return m && typeof m === 'object' ? Object.entries(m as Json) : [];
};

/** Uploaded pictures by slot, id and picture length. */
function customSignature(set: Json): string {
  return entries(set, 'customSlotAccessories')
    .map(([slot, e]) => {
      const o = (e ?? {}) as Json;
      return `${text(o.slot) || slot}:${text(o.id)}:${text(o.dataUrl).length}`;
    })
    .sort()
    .join(',');
}

/** Community pieces by slot, id, kind, motion and the size of what they draw. */
function communitySignature(set: Json): string {
  return entries(set, 'communitySlotAccessories')
    .map(([slot, e]) => {
      const spec = (e as Json | null)?.spec as Json | undefined;
      if (!spec || typeof spec !== 'object') return `${slot}:none`;
      const proc = spec.procedural3d as Json | undefined;
      const st = spec.sticker as Json | undefined;
      const glb = spec.glb as Json | undefined;
      const what =
        spec.mode === 'procedural_3d'
          ? `p${Array.isArray(proc?.primitives) ? proc.primitives.length : 0}`
          : spec.mode === 'sticker_2d'
            ? `s${(text(st?.dataUrl) || text(st?.url)).length}`
            : `g${(text(glb?.dataUrl) || text(glb?.url)).length}`;
      return `${slot}:${text((e as Json).id)}:${text(spec.mode)}:${text(spec.anim)}:${what}`;
    })
    .sort()
    .join(',');
}

function stickerSignature(set: Json): string {
  const s = set.customSticker as Json | undefined;
  if (!s || typeof s !== 'object') return '';
  return [s.x, s.y, s.scale, s.rotationDeg, text(s.dataUrl).length].join(':');
}

export class AccessoryStage3D {
  private readonly head = new THREE.Group();
  private readonly face = new THREE.Group();
  private readonly neck = new THREE.Group();
  private signature = '';
  private phase = 0;
  private last = -1;
  private readonly animated: { node: THREE.Object3D; kind: string; base: number }[] = [];
  private readonly previous: THREE.Scene['onBeforeRender'];

  private readonly headsetGroup = new THREE.Group();
  private readonly sticker = new THREE.Group();
  private loads = 0;
  private disposed = false;
  private allowed: (slot: string) => boolean = () => true;
  private siteBase = DEFAULT_PLAZA_BASE_URL;
  /** The character in use at the last mount sync (undefined: none) and its fit. */
  private mountedOn: { fit: AccessoryFit | null } | undefined;
  private readonly fitIds = new WeakMap<AccessoryFit, number>();
  private fitCount = 0;

  constructor(private readonly engine: Stage3DEngine) {
    engine.cat.headMount.add(this.head, this.face, this.headsetGroup, this.sticker);
    engine.accessories.collarMount.add(this.neck);
    this.previous = engine.scene.onBeforeRender;
    engine.scene.onBeforeRender = (...args) => {
      this.previous.apply(engine.scene, args);
      if (this.syncMounts(false)) this.rebuild();
      this.step();
      if (!this.mountedOn) this.offsetHeadset();
    };
  }

  /** The ready character the engine shows instead of the cat, and its fit; none for the cat. */
  private adapterNow(): { fit: AccessoryFit | null } | undefined {
    const a = this.engine.activeCustomAdapter;
    if (!a || a.isReady?.() === false) return undefined;
    return { fit: a.getAccessoryFit() ?? null };
  }

  /**
   * Hangs the head and face groups on the character's mounts (nowhere when it has no fit) or back
   * on the cat's head, and shows the neck, headset and sticker groups only where they belong.
   * Answers whether the character or its fit changed.
   */
  private syncMounts(force: boolean): boolean {
    const now = this.adapterNow();
    const before = this.mountedOn;
    const changed = !!now !== !!before || (now?.fit ?? null) !== (before?.fit ?? null);
    if (!changed && !force) return false;
    this.mountedOn = now;
    const mount = (g: THREE.Object3D, to: THREE.Object3D | null) => {
      if (g.parent === to) return;
      g.removeFromParent();
      to?.add(g);
    };
    const fit = now?.fit ?? null;
    if (now) {
      mount(this.head, fit?.headTopMount ?? null);
      mount(this.face, fit?.faceMount ?? null);
    } else {
      mount(this.head, this.engine.cat.headMount);
      mount(this.face, this.engine.cat.headMount);
    }
    this.neck.visible = !now || !!fit?.allowedSlots.includes('neck');
    this.headsetGroup.visible = !now || !!fit?.allowedSlots.includes('headset');
    this.sticker.visible = !now;
    return changed;
  }

  /** A number for the fit in the signature: the same fit object keeps its number. */
  private fitId(): string {
    const m = this.mountedOn;
    if (!m) return 'cat';
    if (!m.fit) return 'bare';
    let id = this.fitIds.get(m.fit);
    if (id === undefined) this.fitIds.set(m.fit, (id = ++this.fitCount));
    return `fit${id}`;
  }

  /** Builds the current set again (the character or its fit changed). */
  private rebuild(): void {
    this.signature = '';
    this.apply(this.set, this.allowed, this.siteBase);
  }

  private depth(x: number, y: number): number {
    if (this.mountedOn) return 0.49;
    try {
      return this.engine.cat.onFace(x, y, 0).z;
    } catch {
      return 0.49;
    }
  }

  private set: Json = {};

  /**
   * Puts on the set; the engine's headset follows its flag. `siteBase` is the community site that
   * GLB pieces may be fetched from besides https. Returns whether anything was rebuilt.
   */
  apply(
    set: Json,
    accepts: (slot: string) => boolean = () => true,
    siteBase: string = DEFAULT_PLAZA_BASE_URL,
  ): boolean {
    this.set = set;
    this.allowed = accepts;
    this.siteBase = siteBase;
    this.syncMounts(true);
    const onFit = (slot: string) => {
      const m = this.mountedOn;
      return !m || !!m.fit?.allowedSlots.includes(slot);
    };
    const allowed = (slot: string) => accepts(slot) && onFit(slot);
    const sig =
      JSON.stringify(
        [
          'headTop',
          'headTopColor',
          'headTopAccent',
          'face',
          'neck',
          'neckColor',
          'neckAccent',
          'transforms',
          'customSlotMeta',
          'communitySlotMeta',
        ].map((k) => set[k] ?? null),
      ) +
      `|${customSignature(set)}|${communitySignature(set)}|${stickerSignature(set)}` +
      `|${set.headset === true}|${['headTop', 'face', 'neck', 'headset'].map(allowed).join(',')}|${this.depth(0, 0.08).toFixed(4)}` +
      `|${this.fitId()}|${siteBase}`;
    const headsetImage = slotEntry(set, 'customSlotAccessories', 'headset');
    this.engine.setHeadphones(allowed('headset') && set.headset === true && !headsetImage);
    if (sig === this.signature) return false;
    this.signature = sig;
    this.clear();
    const loads = ++this.loads;
    // An uploaded picture or a community piece takes its slot before the catalog's.
    const picture = (group: THREE.Group, slot: string, at: V3, height: number, order: number) => {
      const url = text(slotEntry(set, 'customSlotAccessories', slot)?.dataUrl);
      if (!url) return false;
      this.picture(
        group,
        url,
        at,
        height,
        order,
        loads,
        () => text(slotEntry(this.set, 'customSlotAccessories', slot)?.dataUrl) === url,
      );
      return true;
    };
    const community = (group: THREE.Group, slot: string, at: V3, sticker: V3, size: number) => {
      const spec = slotEntry(set, 'communitySlotAccessories', slot)?.spec as Json | undefined;
      if (!spec || typeof spec !== 'object') return false;
      const anim = text(spec.anim);
      if (spec.mode === 'procedural_3d') {
        const g = buildProceduralAccessoryMeshGroup(spec);
        g.position.set(...at);
        group.add(g);
        if (anim && anim !== 'none') this.animated.push({ node: g, kind: anim, base: at[1] });
      } else if (spec.mode === 'sticker_2d' && spec.sticker && typeof spec.sticker === 'object') {
        const st = spec.sticker as Json;
        const url = text(st.dataUrl) || text(st.url);
        const k = Math.min(2.5, Math.max(0.3, num(st.scale, 1)));
        const p: V3 = [
          sticker[0] + num(st.offsetX, 0),
          sticker[1] + num(st.offsetY, 0),
          sticker[2],
        ];
        if (url)
          this.picture(
            group,
            url,
            p,
            size * k,
            25,
            loads,
            () => {
              const now = slotEntry(this.set, 'communitySlotAccessories', slot)?.spec as
                Json | undefined;
              return now === spec || JSON.stringify(now ?? null) === JSON.stringify(spec);
            },
            anim && anim !== 'none' ? anim : '',
          );
      } else if (spec.mode === 'glb_3d' && spec.glb && typeof spec.glb === 'object') {
        const fill = slot === 'headTop' ? 0.64 : slot === 'face' ? 0.66 : 0.48;
        void this.model(group, spec.glb as Json, slot === 'headTop', at, fill, anim, () => {
          const now = slotEntry(this.set, 'communitySlotAccessories', slot)?.spec as
            Json | undefined;
          return now === spec || JSON.stringify(now ?? null) === JSON.stringify(spec);
        });
      }
      return true;
    };
    if (allowed('headset') && headsetImage) {
      this.picture(
        this.headsetGroup,
        text(headsetImage.dataUrl),
        [0, 0.24, 0.22],
        0.62,
        24,
        loads,
        () =>
          text(slotEntry(this.set, 'customSlotAccessories', 'headset')?.dataUrl) ===
          text(headsetImage.dataUrl),
      );
      pivot(this.headsetGroup, [0, 0.24, 0.22], [0.4, 0.38], set, 'headset');
    }
    const headTaken =
      allowed('headTop') &&
      (picture(this.head, 'headTop', [0, 0.48, 0.16], 0.46, 25) ||
        community(this.head, 'headTop', [0, 0.41, 0], [0, 0.48, 0.16], 0.46));
    if (headTaken) {
      const glbOrProc = !slotEntry(set, 'customSlotAccessories', 'headTop');
      pivot(this.head, glbOrProc ? [0, 0.41, 0] : [0, 0.48, 0.16], [0.42, 0.42], set, 'headTop');
    }
    const u = this.depth(0, 0.08) + 0.065;
    const faceTaken =
      allowed('face') &&
      (picture(this.face, 'face', [0, 0.08, u], 0.34, 25) ||
        community(this.face, 'face', [0, 0.08, u], [0, 0.08, u], 0.34));
    if (faceTaken) pivot(this.face, [0, 0.08, u], [0.36, 0.34], set, 'face');
    const neckTaken =
      allowed('neck') &&
      (picture(this.neck, 'neck', [0, -0.02, (0.56 + 0.06) * 0.82], 0.36, 24) ||
        community(
          this.neck,
          'neck',
          [0, -0.015, (0.56 + 0.045) * 0.82],
          [0, -0.015, (0.56 + 0.045) * 0.82],
          0.36,
        ));
    if (neckTaken) {
      const t = getSlotTransform(set, 'neck');
      this.neck.position.set(t.x * 0.3, t.y * 0.28, 0);
      this.neck.scale.setScalar(t.scale);
    }
    const free = set.customSticker as Json | undefined;
    const freeUrl = free && typeof free === 'object' ? text(free.dataUrl) : '';
    if (freeUrl) {
      const x = num(free!.x, 0),
        y = num(free!.y, 0);
      const z = y > 0.36 ? 0.16 : this.depth(x, y) + 0.075;
      this.picture(
        this.sticker,
        freeUrl,
        [x, y, z],
        num(free!.scale, 0.3),
        25,
        loads,
        () => {
          const now = this.set.customSticker as Json | undefined;
          return !!now && text(now.dataUrl) === freeUrl;
        },
        '',
        num(free!.rotationDeg, 0),
      );
    }
    const colour = (slot: string, c: string, a: string) => {
      const meta = getAccessoryMeta(set[slot]);
      return [
        text(set[`${slot}Color`]) || meta?.color || c,
        text(set[`${slot}Accent`]) || meta?.accent || a,
      ] as const;
    };
    if (!headTaken && allowed('headTop') && typeof set.headTop === 'string') {
      const [c, a] = colour('headTop', '#2d214a', '#f5c842');
      const g = buildHeadTop(set.headTop, c, a);
      this.head.add(g);
      pivot(this.head, [0, 0.42, 0], [0.42, 0.42], set, 'headTop');
      if (g.userData.anim)
        this.animated.push({ node: g, kind: String(g.userData.anim), base: g.position.y });
    }
    if (!faceTaken && allowed('face') && typeof set.face === 'string') {
      this.face.add(buildFace(set.face, (x, y) => this.depth(x, y)));
      pivot(this.face, [0, 0.08, this.depth(0, 0.08) + 0.065], [0.36, 0.34], set, 'face');
    }
    if (!neckTaken && allowed('neck') && typeof set.neck === 'string') {
      const [c, a] = colour('neck', '#d93b48', '#f5c842');
      this.neck.add(buildNeck(set.neck, c, a, 0.56));
      const t = getSlotTransform(set, 'neck');
      this.neck.position.set(t.x * 0.3, t.y * 0.28, 0);
      this.neck.scale.setScalar(t.scale);
    }
    this.engine.wakeRendering();
    return true;
  }

  /**
   * A flat picture, built once its image has arrived and only while `still` holds (the set has
   * not moved on), `height` high at `at`, turned `deg` degrees about z.
   */
  private picture(
    group: THREE.Group,
    url: string,
    at: V3,
    height: number,
    order: number,
    loads: number,
    still: () => boolean,
    anim = '',
    deg = 0,
  ): void {
    const img = new Image();
    if (!url.startsWith('data:')) img.crossOrigin = 'anonymous';
    img.onload = () => {
      if (loads !== this.loads || !still()) return;
      const tex = new THREE.Texture(img);
      tex.colorSpace = THREE.SRGBColorSpace;
      tex.needsUpdate = true;
      const aspect = img.naturalHeight > 0 ? img.naturalWidth / img.naturalHeight : 1;
      const m = new THREE.Mesh(
        new THREE.PlaneGeometry(height * aspect, height),
        new THREE.MeshBasicMaterial({
          map: tex,
          transparent: true,
          side: THREE.DoubleSide,
          depthTest: true,
        }),
      );
      m.position.set(...at);
      m.rotation.z = (deg * Math.PI) / 180;
      m.renderOrder = order;
      group.add(m);
      if (anim) this.animated.push({ node: m, kind: anim, base: at[1] });
      this.engine.wakeRendering();
    };
    img.src = url;
  }

  /**
   * A community GLB piece: fetched only from the site or over https (or carried as data), size
   * capped, scaled so its largest extent is `fill` times its record's scale, centred on `at` (a
   * hat stands on its lowest point) and turned by its facing. Dropped when the set moved on; a
   * failed load leaves the slot empty.
   */
  private async model(
    group: THREE.Group,
    glb: Json,
    standing: boolean,
    at: V3,
    fill: number,
    anim: string,
    still: () => boolean,
  ): Promise<void> {
    // A later rebuild loads its own copy.
    const loads = this.loads;
    const stale = () => this.disposed || loads !== this.loads;
    try {
      const { plazaModelSource, PLAZA_GLB_MAX_BYTES } =
        await import('../engine3d/plazaCharacter3d');
      const { loadGlb, disposeScene } = await import('../engine3d/glbCharacter3d');
      const source = plazaModelSource(
        { dataUrl: text(glb.dataUrl), url: text(glb.url) },
        this.siteBase,
      );
      if ('error' in source) throw new Error(source.error);
      const { gltf } = await loadGlb(source.url, {
        isCancelled: stale,
        maxBytes: PLAZA_GLB_MAX_BYTES,
        materialTuning: false,
      });
      const model = gltf.scene;
      if (stale() || !still()) {
        disposeScene(model);
        return;
      }
      const box = new THREE.Box3().setFromObject(model);
      const size = box.getSize(new THREE.Vector3());
      const centre = box.getCenter(new THREE.Vector3());
      model.position.set(-centre.x, standing ? -box.min.y : -centre.y, -centre.z);
      const wrap = new THREE.Group();
      wrap.add(model);
      wrap.scale.setScalar((fill / Math.max(0.05, size.x, size.y, size.z)) * num(glb.scale, 1));
      wrap.rotation.y = num(glb.facingYaw, 0);
      wrap.position.set(
        at[0] + num(glb.offsetX, 0),
        at[1] + num(glb.offsetY, 0),
        at[2] + num(glb.offsetZ, 0),
      );
      group.add(wrap);
      if (anim && anim !== 'none')
        this.animated.push({ node: wrap, kind: anim, base: wrap.position.y });
      this.engine.wakeRendering();
    } catch (e) {
      if (!stale())
        console.warn('Community GLB accessory not shown:', e instanceof Error ? e.message : e);
    }
  }

  private clear(): void {
    for (const g of [this.head, this.face, this.neck, this.headsetGroup, this.sticker]) {
      for (const c of [...g.children]) {
        g.remove(c);
        disposeTree(c);
      }
      g.position.set(0, 0, 0);
      g.scale.setScalar(1);
    }
    this.animated.length = 0;
  }

  private step(): void {
    if (!this.animated.length) {
      this.last = -1;
      return;
    }
    const now = performance.now() / 1000;
    const dt = this.last < 0 ? 0.016 : Math.min(0.05, Math.max(0, now - this.last));
    this.last = now;
    this.phase = (this.phase + 2.6 * dt) % (Math.PI * 2);
    for (const a of this.animated) {
      if (a.kind === 'halo' || a.kind === 'float')
        a.node.position.y = a.base + 0.028 * Math.sin(this.phase);
      else if (a.kind === 'sprout' || a.kind === 'sway')
        a.node.rotation.z = 0.095 * Math.sin(1.2 * this.phase);
      else if (a.kind === 'spin')
        a.node.rotation.y = (a.node.rotation.y + 1.1 * dt) % (Math.PI * 2);
    }
  }

  /** A moved headset: the engine placed it for this frame; shift and scale it by the transform. */
  private offsetHeadset(): void {
    const h = this.engine.accessories.headset;
    if (!h.visible) return;
    const t = getSlotTransform(this.set, 'headset');
    if (isDefaultTransform(t)) return;
    h.position.x = t.x * 0.36;
    h.position.y += t.y * 0.36;
    h.scale.multiplyScalar(t.scale);
  }

  dispose(): void {
    this.disposed = true;
    this.engine.scene.onBeforeRender = this.previous;
    this.clear();
    this.head.removeFromParent();
    this.face.removeFromParent();
    this.headsetGroup.removeFromParent();
    this.sticker.removeFromParent();
    this.neck.removeFromParent();
  }
}
