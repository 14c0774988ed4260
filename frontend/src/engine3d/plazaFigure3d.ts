// Plaza figures built from primitives: the shapes are grouped on six mounts (body, head, arms,
// tail, prop) whose pivots are found from the shapes themselves, then posed from the engine's
// frame state: breathing, typing arms, the mouse hand, a look, a thinking paw, a wagging tail.

import * as THREE from 'three';
import { RoundedBoxGeometry } from 'three/examples/jsm/geometries/RoundedBoxGeometry.js';
import type { AccessoryFit, CharacterAdapter, CharacterFrameState } from './characterAdapter';
import { type StudioLights, createStudioLights } from './glbCharacter3d';
import { clamp, ease } from './motion';
import { parseColour } from './palette';

export const MAX_PRIMITIVES = 128;
export const MOUNTS = ['body', 'head', 'leftArm', 'rightArm', 'tail', 'prop'] as const;
export type MountName = (typeof MOUNTS)[number];
const SHAPES = ['sphere', 'ellipsoid', 'box', 'roundedBox', 'cylinder', 'cone', 'torus', 'capsule'];
const DEFAULT_COLOUR = '#ffd94a';

/** A primitive read from the skin, placed in figure units. */
export interface PlacedPrimitive {
  shape: string;
  mount: MountName;
  position: THREE.Vector3;
  rotation: THREE.Euler;
  scale: THREE.Vector3;
  colour: string;
  emissive: string | null;
  roughness: number;
  /** Axis-aligned box in figure space. */
  box: THREE.Box3;
  /** Centre, plus both ends of the long axis for elongated shapes. */
  anchors: THREE.Vector3[];
}

const num = (v: unknown, d = 0): number => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const vec3 = (v: unknown): THREE.Vector3 | null =>
  Array.isArray(v) ? new THREE.Vector3(num(v[0]), num(v[1]), num(v[2])) : null;

/** Half-extents of a shape's unit geometry scaled by the primitive's scale. */
function halfExtents(shape: string, s: THREE.Vector3): THREE.Vector3 {
  if (shape === 'sphere' || shape === 'ellipsoid') return s.clone();
  if (shape === 'capsule') return new THREE.Vector3(0.35, 0.575, 0.35).multiply(s);
  if (shape === 'torus') return new THREE.Vector3(0.66, 0.66, 0.16).multiply(s);
  return s.clone().multiplyScalar(0.5);
}

/** Reads one primitive: a segment from/to with a radius, or a position, rotation and scale. */
export function placePrimitive(raw: unknown): PlacedPrimitive {
  const p = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const shape = SHAPES.includes(p.shape as string) ? (p.shape as string) : 'sphere';
  const mount = (MOUNTS as readonly string[]).includes(p.mount as string)
    ? (p.mount as MountName)
    : 'body';
  const position = new THREE.Vector3();
  const rotation = new THREE.Euler();
  const scale = new THREE.Vector3(0.3, 0.3, 0.3);
  const from = vec3(p.from);
  const to = vec3(p.to);
  if (from && to) {
    const d = to.clone().sub(from);
    const L = Math.max(0.02, d.length());
    const u = d.lengthSq() > 0 ? d.clone().normalize() : new THREE.Vector3(0, 1, 0);
    const r = clamp(num(p.radius, 0.085), 0.015, 0.6);
    position.copy(from).add(to).multiplyScalar(0.5);
    // Turns the shape's y axis onto the segment.
    rotation.set(Math.atan2(u.z, u.y), 0, -Math.asin(clamp(u.x, -1, 1)));
    if (shape === 'cylinder') scale.set(2 * r, L, 2 * r);
    else if (shape === 'sphere' || shape === 'ellipsoid') scale.set(r, L / 2 + 0.65 * r, r);
    else scale.set(r / 0.35, (L + 1.3 * r) / 1.15, r / 0.35);
    scale.set(clamp(scale.x, 0.02, 4), clamp(scale.y, 0.02, 4), clamp(scale.z, 0.02, 4));
  } else {
    position.copy(vec3(p.pos) ?? position);
    const rot = vec3(p.rot);
    if (rot) rotation.set(rot.x, rot.y, rot.z);
    const s = Array.isArray(p.scale) ? p.scale : [p.scale, p.scale, p.scale];
    const axis = (v: unknown) => (num(v) === 0 ? 0.3 : clamp(num(v), 0.01, 4));
    scale.set(axis(s[0]), axis(s[1]), axis(s[2]));
  }
  const colour = parseColour(p.color)?.hex ?? DEFAULT_COLOUR;
  const emissive =
    p.emissive === undefined || p.emissive === null
      ? null
      : (parseColour(p.emissive)?.hex ?? '#000000');
  const roughness = typeof p.roughness === 'number' ? clamp(num(p.roughness, 0.7), 0.05, 1) : 0.7;

  const half = halfExtents(shape, scale);
  const q = new THREE.Quaternion().setFromEuler(rotation);
  const box = new THREE.Box3();
  for (const sx of [-1, 1])
    for (const sy of [-1, 1])
      for (const sz of [-1, 1])
        box.expandByPoint(
          new THREE.Vector3(sx * half.x, sy * half.y, sz * half.z).applyQuaternion(q).add(position),
        );
  const anchors = [position.clone()];
  const largest = Math.max(half.x, half.y, half.z);
  const smallest = Math.min(half.x, half.y, half.z);
  if (largest > 1.18 * smallest) {
    const K = Math.min(0.75 * smallest, 0.35 * largest);
    const axis =
      half.y >= half.x && half.y >= half.z
        ? new THREE.Vector3(0, 1, 0)
        : half.x >= half.z
          ? new THREE.Vector3(1, 0, 0)
          : new THREE.Vector3(0, 0, 1);
    axis.applyQuaternion(q).multiplyScalar(Math.max(0.01, largest - K));
    anchors.push(position.clone().add(axis), position.clone().sub(axis));
  }
  return { shape, mount, position, rotation, scale, colour, emissive, roughness, box, anchors };
}

export interface FigureLayout {
  primitives: PlacedPrimitive[];
  pivots: Record<MountName, THREE.Vector3>;
  restTip: THREE.Vector3;
  restDir: THREE.Vector3;
  restLength: number;
}

/** Where each mount turns: found from the primitives on it and their distance to the body. */
export function layoutFigure(raw: unknown[]): FigureLayout {
  const primitives = raw.slice(0, MAX_PRIMITIVES).map(placePrimitive);
  const on = (m: MountName) => primitives.filter((p) => p.mount === m);
  const pivots: Record<MountName, THREE.Vector3> = {
    body: new THREE.Vector3(0, 0, 0),
    head: new THREE.Vector3(0, 1.05, 0),
    leftArm: new THREE.Vector3(-0.45, 0.72, 0.1),
    rightArm: new THREE.Vector3(0.45, 0.72, 0.1),
    tail: new THREE.Vector3(0, 0.45, -0.4),
    prop: new THREE.Vector3(0, 0, 0),
  };
  const bodyBoxes = on('body').map((p) => p.box);
  const bodyBox = bodyBoxes.reduce((u, b) => u.union(b), new THREE.Box3());
  const toBody = (v: THREE.Vector3) =>
    bodyBoxes.length ? Math.min(...bodyBoxes.map((b) => b.distanceToPoint(v))) : 0;

  const head = on('head');
  if (head.length) {
    const u = head.reduce((a, p) => a.union(p.box), new THREE.Box3());
    const h = Math.max(0.05, u.max.y - u.min.y);
    const c = u.getCenter(new THREE.Vector3());
    const y = bodyBoxes.length
      ? clamp(bodyBox.max.y, u.min.y, u.min.y + Math.min(0.24, 0.36 * h))
      : u.min.y + Math.min(0.14, 0.22 * h);
    pivots.head.set(clamp(c.x, -0.25, 0.25), clamp(y, 0.5, 1.65), clamp(c.z, -0.25, 0.35));
  }
  const best = (list: PlacedPrimitive[], score: (v: THREE.Vector3) => number) => {
    let pick: THREE.Vector3 | null = null;
    let low = Infinity;
    for (const p of list)
      for (const a of p.anchors) {
        const s = score(a);
        if (s < low) [low, pick] = [s, a];
      }
    return pick;
  };
  for (const arm of ['leftArm', 'rightArm'] as const) {
    // The shoulder: near the body, toward the back, high.
    const a = best(on(arm), (v) => 3 * toBody(v) + 0.28 * v.z - 0.16 * v.y);
    if (a) pivots[arm].set(clamp(a.x, -1.2, 1.2), clamp(a.y, 0.15, 1.6), clamp(a.z, -0.8, 0.85));
  }
  const tail = best(on('tail'), (v) => 3 * toBody(v) - 0.35 * v.z);
  if (tail)
    pivots.tail.set(clamp(tail.x, -0.8, 0.8), clamp(tail.y, 0.05, 1.3), clamp(tail.z, -1.1, 0.5));

  // The left hand's resting point: the front of the arm a third of the way up, lowest on a tie.
  const restTip = new THREE.Vector3(-0.42, 0.36, 0.68);
  const restDir = new THREE.Vector3(0, -0.5, 0.866).normalize();
  let restLength = 0.58;
  const tips = on('leftArm').map((p) => {
    const c = p.box.getCenter(new THREE.Vector3());
    return new THREE.Vector3(c.x, p.box.min.y + 0.35 * (p.box.max.y - p.box.min.y), p.box.max.z);
  });
  if (tips.length) {
    const front = Math.max(...tips.map((t) => t.z));
    const near = tips.filter((t) => t.z >= front - 0.04);
    restTip.copy(near.reduce((a, b) => (b.y < a.y ? b : a)));
    const d = restTip.clone().sub(pivots.leftArm);
    if (d.length() > 0.12) {
      restLength = clamp(d.length(), 0.28, 1.15);
      restDir.copy(d.normalize());
    }
  }
  return { primitives, pivots, restTip, restDir, restLength };
}

function shapeGeometry(shape: string): THREE.BufferGeometry {
  switch (shape) {
    case 'sphere':
    case 'ellipsoid':
      return new THREE.SphereGeometry(1, 24, 18);
    case 'box':
      return new THREE.BoxGeometry(1, 1, 1);
    case 'roundedBox':
      return new RoundedBoxGeometry(1, 1, 1, 4, 0.16);
    case 'cylinder':
      return new THREE.CylinderGeometry(0.5, 0.5, 1, 22);
    case 'cone':
      return new THREE.ConeGeometry(0.5, 1, 22);
    case 'torus':
      return new THREE.TorusGeometry(0.5, 0.16, 14, 28);
    case 'capsule':
      return new THREE.CapsuleGeometry(0.35, 0.45, 8, 16);
    default:
      return new THREE.SphereGeometry(1, 20, 14);
  }
}

const TMP = { v: new THREE.Vector3(), w: new THREE.Vector3(), q: new THREE.Quaternion() };
const UP_TURN = new THREE.Quaternion();
const X_AXIS = new THREE.Vector3(1, 0, 0);
const RIGHT_THINK = new THREE.Euler();

/** What both kinds of plaza figure read from a frame before posing their own parts. */
export interface PlazaStep {
  dt: number;
  mousing: boolean;
  leftTyping: boolean;
  rightTyping: boolean;
  /** The thinking pose's weight. */
  think: number;
}

/** The motion both kinds of plaza figure share: breath, boop, the mouse hand, taps and thinking. */
export abstract class PlazaMotion {
  readonly root = new THREE.Group();
  protected readonly lights: StudioLights;
  protected time = 0;
  protected breath = 0;
  protected boop = 0;
  protected mouse = 0;
  protected press = 0;
  protected think = 0;
  protected tap = { left: 0, right: 0 };
  private kick = { left: -Infinity, right: -Infinity };

  constructor(name: string) {
    this.root.name = name;
    this.lights = createStudioLights(1.05);
    this.root.add(this.lights.group);
  }

  isActionBlockingKnit(): boolean {
    return false;
  }

  /** A paw (or the tail, side 1) struck a key: that side's arm kicks for 135 ms. */
  onKeyDown(_keyTop: THREE.Vector3, side: -1 | 1): void {
    if (side < 0) this.kick.left = this.time + 0.135;
    else this.kick.right = this.time + 0.135;
  }

  onTapZone(): void {
    this.boop = 1;
  }

  getAccessoryFit(): AccessoryFit | null {
    return null;
  }

  protected moving(): boolean {
    return (
      this.tap.left > 0.03 ||
      this.tap.right > 0.03 ||
      this.boop > 0.03 ||
      this.mouse > 0.02 ||
      this.press > 0.02 ||
      this.think > 0.02
    );
  }

  protected stepCommon(f: CharacterFrameState, breathRate: number, tapRise: number): PlazaStep {
    const dt = clamp(f.dt, 0.001, 0.05);
    this.time += dt;
    this.breath += dt * (f.sleepAmt > 0.35 ? 1.35 : breathRate);
    this.boop = Math.max(0, this.boop - 3.8 * dt);
    this.root.position.copy(f.rootPos);
    this.root.rotation.copy(f.rootRot);
    this.root.scale.setScalar(f.rootScale);
    const mousing =
      (f.leftPawMode === 'mouse' || f.mouseActive) &&
      f.sleepAmt < 0.4 &&
      f.privacyAmt < 0.25 &&
      f.scruffAmt < 0.2 &&
      f.peekAmt < 0.25;
    const approach = (v: number, goal: number, rate: number) => {
      const next = v + (goal - v) * ease(rate, dt);
      return goal === 0 && next < 0.002 ? 0 : next;
    };
    this.mouse = approach(this.mouse, mousing ? 1 : 0, 11);
    this.press = approach(this.press, mousing && (f.mouseLeftDown || f.mouseRightDown) ? 1 : 0, 28);
    const leftTyping =
      !mousing && (f.leftPawDown || f.leftPawMode === 'key' || this.time < this.kick.left);
    const rightTyping = f.rightPawDown || f.rightPawMode === 'key' || this.time < this.kick.right;
    const step = (v: number, up: boolean) =>
      up ? v + (1 - v) * Math.min(1, tapRise * dt) : v - v * Math.min(1, 14 * dt);
    this.tap.left = step(this.tap.left, leftTyping);
    this.tap.right = step(this.tap.right, rightTyping);
    const calm = f.sleepAmt < 0.3 && f.privacyAmt < 0.2 && f.scruffAmt < 0.15 && f.peekAmt < 0.2;
    this.think = calm ? clamp(f.thinkAmt, 0, 1) * (1 - this.mouse) : 0;
    return { dt, mousing, leftTyping, rightTyping, think: this.think };
  }
}

/** A figure of primitives from the skin plaza. */
/** What every part of a figure's pose reads this frame. */
interface FigurePose {
  /** How far the left paw is on the mouse. */
  h: number;
  /** The left and right arms' key taps. */
  lt: number;
  rt: number;
  think: number;
}

export class PlazaProcedural3DAdapter extends PlazaMotion implements CharacterAdapter {
  readonly figure = new THREE.Group();
  readonly mounts = {} as Record<MountName, THREE.Group>;
  readonly layout: FigureLayout;
  private readonly geometries = new Map<string, THREE.BufferGeometry>();
  private readonly materials: THREE.Material[] = [];
  private disposed = false;
  private visible = true;
  private tailPhase = 0;
  private readonly mouseTarget = new THREE.Vector3(-1.26, 0.14, 0.7);
  private yaw = { left: 0, right: 0 };

  constructor(
    readonly id: string,
    spec: { primitives?: unknown[]; accentColor?: string },
  ) {
    super(`PlazaProcedural3D_${id}`);
    this.root.add(this.figure);
    this.layout = layoutFigure(Array.isArray(spec.primitives) ? spec.primitives : []);
    for (const m of MOUNTS) {
      const g = new THREE.Group();
      g.name = `mount_${m}`;
      g.position.copy(this.layout.pivots[m]);
      this.mounts[m] = g;
    }
    this.figure.add(this.mounts.body, this.mounts.prop);
    this.mounts.body.add(this.mounts.head, this.mounts.leftArm, this.mounts.rightArm);
    this.mounts.body.add(this.mounts.tail);
    for (const p of this.layout.primitives) {
      let geo = this.geometries.get(p.shape);
      if (!geo) this.geometries.set(p.shape, (geo = shapeGeometry(p.shape)));
      const colour = new THREE.Color(p.colour);
      const material = new THREE.MeshStandardMaterial({
        color: colour,
        emissive: p.emissive ? new THREE.Color(p.emissive) : colour.clone().multiplyScalar(0.16),
        emissiveIntensity: p.emissive ? 0.85 : 0.32,
        roughness: p.roughness,
        metalness: 0.05,
      });
      this.materials.push(material);
      const mesh = new THREE.Mesh(geo, material);
      mesh.position.copy(p.position).sub(this.layout.pivots[p.mount]);
      mesh.rotation.copy(p.rotation);
      mesh.scale.copy(p.scale);
      this.mounts[p.mount].add(mesh);
    }
    this.setVisible(true);
  }

  isReady(): boolean {
    return !this.disposed;
  }

  preload(): void {}

  setVisible(on: boolean): void {
    this.visible = on && !this.disposed;
    this.root.visible = this.visible;
    this.lights.setEnabled(this.visible);
  }

  isAnimating(): boolean {
    return this.moving();
  }

  update(f: CharacterFrameState): void {
    if (!this.visible || this.disposed) return;
    const { dt, mousing, leftTyping, rightTyping, think } = this.stepCommon(f, 2.35, 34);
    this.tailPhase += dt * (f.sleepAmt > 0.35 ? 1.05 : 3.1);
    this.stepAims(f, dt, mousing, leftTyping, rightTyping);
    const pose: FigurePose = { h: this.mouse, lt: this.tap.left, rt: this.tap.right, think };
    const breath = this.poseFigure(f, pose);
    this.poseHead(f, pose, breath);
    this.poseLeftArm(f, pose);
    this.poseRightArm(f, pose);
    this.mounts.tail.rotation.set(
      0,
      Math.sin(this.tailPhase) * (0.22 + 0.22 * f.happyAmt + (f.tailActive ? 0.25 : 0)),
      0,
    );
    const prop = this.layout.pivots.prop;
    this.mounts.prop.position.copy(prop).setY(prop.y + 0.018 * Math.sin(this.breath));
  }

  /** Where the mouse hand aims, and each typing arm's turn towards its key. */
  private stepAims(
    f: CharacterFrameState,
    dt: number,
    mousing: boolean,
    leftTyping: boolean,
    rightTyping: boolean,
  ): void {
    const L = this.layout;
    const s = 1 / Math.max(0.2, f.rootScale);
    const figureX = (w: THREE.Vector3) => (w.x - f.rootPos.x) * s;
    if (mousing) {
      const goal = TMP.v.copy(f.leftPawWorld).sub(f.rootPos).multiplyScalar(s);
      goal.set(clamp(goal.x, -1.65, -0.55), clamp(goal.y, 0.06, 0.45), clamp(goal.z, 0.35, 1.12));
      this.mouseTarget.lerp(goal, ease(18, dt));
    }
    const keyYaw = (typing: boolean, paw: THREE.Vector3, pivot: THREE.Vector3) =>
      typing ? clamp((figureX(paw) - pivot.x) * 0.45, -0.26, 0.26) : 0;
    this.yaw.left +=
      (keyYaw(leftTyping, f.leftPawWorld, L.pivots.leftArm) - this.yaw.left) * ease(16, dt);
    this.yaw.right +=
      (keyYaw(rightTyping, f.rightPawWorld, L.pivots.rightArm) - this.yaw.right) * ease(16, dt);
  }

  /**
   * The whole figure breathes, squashes, bounces when booped and leans towards the mouse.
   * Returns the breath's stretch, which the head follows.
   */
  private poseFigure(f: CharacterFrameState, { h, lt, rt }: FigurePose): number {
    const L = this.layout;
    const b = 0.024 * Math.sin(this.breath) * (1 + 0.4 * f.sleepAmt);
    const w = clamp(0.06 * f.squash, -0.06, 0.09);
    const c = 0.06 * f.scruffAmt;
    const bounce =
      0.06 * this.boop +
      (f.petEnergy > 0.1 ? 0.03 * Math.abs(Math.sin(2.2 * this.breath)) * f.petEnergy : 0);
    const tip = L.restTip;
    this.figure.position.set(
      clamp(0.5 * clamp(this.mouseTarget.x - tip.x, -0.98, 0.1), -0.46, 0.08) * h,
      bounce - 0.014 * this.press,
      clamp(0.24 * clamp(this.mouseTarget.z - tip.z, -0.1, 0.56), -0.06, 0.16) * h,
    );
    const sx = 1 - 0.5 * b + 0.6 * w - 0.45 * c;
    this.figure.scale.set(sx, 1 + b - w + c, sx);
    this.figure.rotation.set(
      0.035 * h + 0.02 * this.press,
      -0.18 * h,
      0.045 * (rt - lt) + 0.075 * h + 0.18 * f.scruffSwing * Math.max(0.25, f.scruffAmt),
    );

    return b;
  }

  private poseHead(f: CharacterFrameState, { h, lt, rt, think: t }: FigurePose, b: number): void {
    const L = this.layout;
    const phi = f.thinkPhase;
    const head = this.mounts.head;
    head.position.copy(L.pivots.head).setY(L.pivots.head.y + 0.4 * b - 0.03 * f.sleepAmt);
    head.rotation.set(
      clamp(-0.24 * f.lookY, -0.35, 0.35) +
        0.24 * f.sleepAmt +
        0.045 * (lt + rt) +
        0.04 * h -
        0.08 * t,
      clamp(0.38 * f.lookX, -0.5, 0.5) + 0.08 * h + (-0.1 + 0.06 * Math.sin(phi / 2)) * t,
      0.045 * Math.sin(this.breath / 2) +
        0.06 * (rt - lt) -
        0.03 * h +
        (0.11 + 0.032 * Math.sin(phi)) * t,
    );
  }

  /** The left arm types, or turns its rest direction towards the mouse under the paw. */
  private poseLeftArm(f: CharacterFrameState, { h, lt }: FigurePose): void {
    const L = this.layout;
    const left = this.mounts.leftArm;
    const typingQ = TMP.q.setFromEuler(
      new THREE.Euler(0.05 + 0.36 * lt, this.yaw.left, -0.04 - 0.08 * lt),
    );
    left.scale.setScalar(1);
    if (h > 0.002) {
      this.root.updateMatrixWorld(true);
      const aim = TMP.w.copy(f.leftPawWorld);
      aim.y += (0.03 - 0.03 * this.press) * f.rootScale;
      this.mounts.body.worldToLocal(aim).sub(L.pivots.leftArm);
      const length = aim.length();
      const dir = length < 0.05 ? L.restDir.clone() : aim.clone().normalize();
      const turn = new THREE.Quaternion().setFromUnitVectors(L.restDir, dir);
      const angle = 2 * Math.acos(clamp(Math.abs(turn.w), 0, 1));
      if (angle > 1.05) turn.slerp(UP_TURN.identity(), 1 - 1.05 / angle);
      turn.premultiply(new THREE.Quaternion().setFromAxisAngle(X_AXIS, 0.14 * this.press));
      left.quaternion.copy(typingQ).slerp(turn, h);
      left.scale.setScalar(1 + (clamp(length / L.restLength, 0.94, 1.24) - 1) * h);
    } else {
      left.quaternion.copy(typingQ);
    }
  }

  /** The right arm types, or lifts its paw to the chin while thinking. */
  private poseRightArm(f: CharacterFrameState, { rt, think: t }: FigurePose): void {
    const phi = f.thinkPhase;
    const right = this.mounts.rightArm;
    right.rotation.set(0.05 + 0.36 * rt, this.yaw.right, 0.04 + 0.08 * rt);
    const u = t * (1 - Math.min(1, 4 * rt));
    if (u > 0.002) {
      RIGHT_THINK.set(-0.74 + 0.025 * Math.sin(2 * phi), -0.34, 0.22);
      right.quaternion.slerp(TMP.q.setFromEuler(RIGHT_THINK), u);
    }
  }

  dispose(): void {
    if (this.disposed) return;
    this.setVisible(false);
    this.disposed = true;
    this.lights.dispose();
    for (const g of this.geometries.values()) g.dispose();
    for (const m of this.materials) m.dispose();
    this.geometries.clear();
    this.root.removeFromParent();
    this.root.clear();
  }
}
