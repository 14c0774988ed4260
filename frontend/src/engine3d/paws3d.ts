// The seated cat's front paws: which key each strikes, and each frame the point it reaches for
// (the eyes while typing is private, a treat, the knitting, the gamepad, the scruff's dangle, the
// screen edge, a vignette, the chin while thinking, a key, the mouse or rest), followed by a spring.

import * as THREE from 'three';
import type { Side } from './catModel3d';
import type { CameraRig } from './cameraRig';
import type { Desk } from './desk3d';
import type { Gamepad3D } from './gamepad3d';
import type { Tablet3D } from './tablet3d';
import type { Treat3D } from './treat3d';
import type { PeekEdge, Vignette3D } from './behaviour';
import { stitchPoint } from './knit3d';
import { VecSpring, ease, lerp, smoothstep } from './motion';

/** How long a struck key keeps its paw after a tap, in ms. */
const STRIKE_MS = 520;

/** What a paw is doing this frame. */
export type PawCase =
  | 'cover'
  | 'treat'
  | 'knit'
  | 'gamepad'
  | 'hang'
  | 'peek'
  | 'vignette'
  | 'think'
  | 'key'
  | 'mouse'
  | 'rest';

/** How far the arm reaches for each case. */
const REACH: Record<PawCase, number> = {
  cover: 0.6,
  treat: 1,
  knit: 1,
  gamepad: 1,
  hang: 0,
  peek: 1,
  vignette: 0.6,
  think: 0.6,
  key: 1,
  mouse: 1,
  rest: 0,
};

export interface PawState {
  key: string | null;
  vk: number;
  held: boolean;
  strikeAt: number;
  spring: VecSpring;
  /** What it does this frame. */
  mode: PawCase;
  /** 1 tucked at rest, 0 at work; eased. */
  tuck: number;
  /** How far it has turned to cover an eye, 0..1; eased. */
  cover: number;
  /** How far it has tipped up at the chin while thinking, 0..1; eased. */
  chin: number;
}

/** What moves the paws this frame. */
export interface PawFrame {
  dt: number;
  /** The frame's clock in ms, as key strikes are stamped. */
  tMs: number;
  /** Seconds since the engine began, for the idle bobs. */
  time: number;
  privacy: boolean;
  /** How far the privacy cover has closed, 0..1: the paws cover the eyes. */
  privacyClosing: number;
  /** The covering paws' flinch at a hidden key, 0..1. */
  privacyFlinch: number;
  /** A mouse button held or the mouse moved lately: the left paw goes to it. */
  mousing: boolean;
  /** Playing the gamepad. */
  gamepad: boolean;
  scruff: number;
  swing: number;
  peek: number;
  visualEdge: PeekEdge;
  vignette: Pick<Vignette3D, 'kind' | 'side'> | null;
  vignetteProgress: number;
  /** The idle vignette's body amounts. */
  vig: { groom: number; stretch: number; knead: number; kneadPhase: number };
  knit: { amount: number; phase: number };
  /** How deep in thought the cat is, 0..1, and the thought's slow phase. */
  thinking: number;
  thinkPhase: number;
}

/** The parts of the cat the paws move. */
export interface PawBody {
  readonly root: THREE.Object3D;
  readonly headMount: THREE.Object3D;
  readonly arms: readonly { hand: THREE.Vector3; reach: number }[];
  readonly contour: { bodyChubbiness: number; eyeSpacing: number; eyeOffsetY: number } | null;
  restHand(side: Side, out?: THREE.Vector3): THREE.Vector3;
  /** Head-local point on the face at (x, y), lifted off the surface. */
  onFace(x: number, y: number, lift: number, out: THREE.Vector3): THREE.Vector3;
}
export type PawTreat = Pick<
  Treat3D,
  'active' | 'phase' | 'pos' | 'swatSide' | 'pawBounce' | 'gripPoint' | 'swatProgress'
>;
type PawDesk = Pick<
  Desk,
  'pawKeyTopWorld' | 'isTrackpadShown' | 'trackpadTargetWorld' | 'mouseTopWorld' | 'keys'
>;

const tmpTarget = new THREE.Vector3();
const tmpNow = new THREE.Vector3();
const tmpRest = new THREE.Vector3();

export class Paws3D {
  readonly bySide: Record<Side, PawState>;

  /** `home` is where the cat sits; `rig` finds the screen's edge for a peeking paw. */
  constructor(
    private readonly cat: PawBody,
    private readonly desk: PawDesk,
    private readonly pad: Pick<Gamepad3D, 'limbs' | 'toWorld'>,
    private readonly tablet: Pick<Tablet3D, 'group' | 'penGripWorld'>,
    private readonly treat: PawTreat,
    private readonly rig: Pick<CameraRig, 'frustumX'>,
    private readonly home: THREE.Vector3,
    private readonly headY: number,
  ) {
    this.bySide = { [-1]: this.newPaw(-1), [1]: this.newPaw(1) } as Record<Side, PawState>;
  }

  private newPaw(side: Side): PawState {
    const spring = new VecSpring(9, 0.8);
    spring.set(this.cat.restHand(side));
    return {
      key: null,
      vk: 0,
      held: false,
      strikeAt: -Infinity,
      spring,
      mode: 'rest',
      tuck: 1,
      cover: 0,
      chin: 0,
    };
  }

  /** Both paws back at rest at once, holding no key. */
  rest(): void {
    for (const side of [-1, 1] as Side[]) {
      const p = this.bySide[side];
      p.key = null;
      p.held = false;
      p.spring.set(this.cat.restHand(side));
      p.mode = 'rest';
      p.tuck = 1;
      p.cover = 0;
      p.chin = 0;
    }
  }

  /** Lets go of every key held. */
  release(): void {
    for (const side of [-1, 1] as Side[]) this.bySide[side].held = false;
  }

  strike(side: Side, key: string, vk: number, now: number): void {
    const p = this.bySide[side];
    p.key = key;
    p.vk = vk;
    p.held = true;
    p.strikeAt = now;
  }

  /** The key `key` (virtual key `vk`) came up; `tracked` when it was held by that vk. */
  keyUp(key: string | undefined, vk: number, tracked: boolean): void {
    for (const side of [-1, 1] as Side[]) {
      const p = this.bySide[side];
      if (p.key === key && (p.vk === vk || !tracked)) p.held = false;
    }
  }

  /** On its key: held, or struck moments ago. */
  struck(side: Side, tMs: number): boolean {
    const p = this.bySide[side];
    return !!p.key && (p.held || tMs - p.strikeAt < STRIKE_MS);
  }

  /** The x of the key the newest striking paw is on, or null. */
  strikeX(tMs: number): number | null {
    let x: number | null = null;
    let newest = -Infinity;
    for (const side of [-1, 1] as Side[]) {
      const p = this.bySide[side];
      if (this.struck(side, tMs) && p.strikeAt > newest) {
        newest = p.strikeAt;
        x = this.desk.keys.get(p.key!)?.x ?? null;
      }
    }
    return x;
  }

  /** The body's lean towards the paws striking now. */
  lean(tMs: number): number {
    let lean = 0;
    for (const side of [-1, 1] as Side[]) {
      const p = this.bySide[side];
      if (p.key && tMs - p.strikeAt < STRIKE_MS) lean += side * 0.03;
    }
    return lean;
  }

  /** A paw still travels, or its mesh still turns between two of its poses. */
  moving(): boolean {
    const between = (v: number) => v > 0.01 && v < 0.99;
    return ([-1, 1] as Side[]).some((side) => {
      const p = this.bySide[side];
      const turning = between(p.tuck) || between(p.cover) || between(p.chin);
      return p.spring.speedSq() > 0.0025 || turning;
    });
  }

  keyIds(): { left: string | null; right: string | null } {
    return { left: this.bySide[-1].key, right: this.bySide[1].key };
  }

  /** One frame of both paws; the cat's root matrix must be current. */
  update(f: PawFrame): void {
    for (const side of [-1, 1] as Side[]) this.updatePaw(side, f);
  }

  private updatePaw(side: Side, f: PawFrame): void {
    const p = this.bySide[side];
    const target = tmpTarget;
    const { dt } = f;
    const mode = this.target(side, f, target);
    const pos = p.spring.step(target, dt);
    const arm = this.cat.arms[side < 0 ? 0 : 1]!;
    arm.hand.copy(pos);
    arm.reach += (REACH[mode] - arm.reach) * ease(10, dt);
    p.mode = mode;
    // Slow to tuck in, quick to set to work.
    const tucked = mode === 'rest';
    p.tuck += ((tucked ? 1 : 0) - p.tuck) * ease(tucked ? 6.5 : 20, dt);
    p.cover += ((mode === 'cover' ? f.privacyClosing : 0) - p.cover) * ease(20, dt);
    p.chin += ((mode === 'think' ? f.thinking : 0) - p.chin) * ease(20, dt);
  }

  /** Sets `target` (the cat's own space) for this paw; returns what the paw does. */
  private target(side: Side, f: PawFrame, target: THREE.Vector3): PawCase {
    const p = this.bySide[side];
    const since = (f.tMs - p.strikeAt) / 1000;
    if (f.privacyClosing > 0.05 && f.peek < 0.25) {
      this.coverPaw(side, f, target);
      this.snap(p, target, 20, f.dt);
      return 'cover';
    }
    const treatPaw = this.treatPaw(side, f, target);
    if (treatPaw) {
      // Gripping and swatting paws ease straight to their point.
      if (treatPaw !== 'bounce') this.snap(p, target, treatPaw === 'grip' ? 18 : 28, f.dt);
      return 'treat';
    }
    if (this.knitPaw(side, f, target)) return 'knit';
    if (f.gamepad) {
      this.padPaw(side, target);
      this.snap(p, target, 32, f.dt);
      return 'gamepad';
    }
    if (f.scruff > 0.14) {
      this.danglePaw(side, f, target);
      return 'hang';
    }
    if (this.peekPaw(side, f, target)) return 'peek';
    if (this.vignettePaw(side, f, target)) return 'vignette';
    if (side === 1 && f.thinking > 0.08) {
      this.chinPaw(f.thinkPhase, target);
      return 'think';
    }
    if (p.key && (p.held || since < 0.52)) {
      const hit = this.desk.pawKeyTopWorld(p.key, side, target);
      this.cat.root.worldToLocal(hit.point);
      // Down at once, a little hover after the key is let go.
      const hover = p.held ? 0 : 0.07 * smoothstep(0.0, 0.12, since - 0.06);
      target.y += 0.03 + hover;
      return 'key';
    }
    if (side === -1 && f.mousing && !f.privacy) {
      if (this.tablet.group.visible) this.tablet.penGripWorld(target);
      else if (!(this.desk.isTrackpadShown() && this.desk.trackpadTargetWorld(f.tMs, target)))
        this.desk.mouseTopWorld(target);
      this.cat.root.worldToLocal(target);
      target.y += 0.04;
      return 'mouse';
    }
    p.key = null;
    this.cat.restHand(side, target);
    target.y += 0.004 * Math.sin(f.time * 1.8 + side);
    return 'rest';
  }

  /**
   * Typing is private: the paw covers the eye on its side (in the cat's own space), flinching up,
   * forward and inward at each hidden key.
   */
  private coverPaw(side: Side, f: PawFrame, out: THREE.Vector3): void {
    const c = this.cat.contour;
    const x = 0.236 * side * (c?.eyeSpacing ?? 1);
    this.cat.onFace(x, 0.098 - 0.085 * (c?.eyeOffsetY ?? 0), 0.096, out);
    const v = 0.02 * f.privacyFlinch;
    out.x -= side * v;
    out.y += v;
    out.z += v;
    this.cat.headMount.updateMatrixWorld();
    this.cat.root.worldToLocal(this.cat.headMount.localToWorld(out));
  }

  /** Deep in thought, the right paw rests at the chin (in the cat's own space). */
  private chinPaw(phase: number, out: THREE.Vector3): void {
    this.cat.onFace(0.24, -0.15 + 0.01 * Math.sin(2 * phase), 0.115, out);
    this.cat.headMount.updateMatrixWorld();
    this.cat.root.worldToLocal(this.cat.headMount.localToWorld(out));
  }

  /** Moves the paw's spring straight towards `target` at `rate`, and aims at where it got to. */
  private snap(p: PawState, target: THREE.Vector3, rate: number, dt: number): void {
    const now = tmpNow.copy(p.spring.value).lerp(target, ease(rate, dt));
    p.spring.set(now);
    target.copy(now);
  }

  /** Held by the scruff: the front paws dangle below the chest. */
  private danglePaw(side: Side, f: PawFrame, out: THREE.Vector3): void {
    const c = this.cat.contour?.bodyChubbiness ?? 1;
    const { swing, scruff: k, time } = f;
    out.set(
      0.29 * side * c + 0.045 * swing + 0.02 * Math.sin(5.2 * time + 0.7 * side),
      0.44 - 0.06 * k + 0.016 * Math.abs(swing) + 0.012 * Math.cos(4.6 * time + side),
      0.62 * c,
    );
  }

  /** The treat paw targets (the cat's own space): gripping, swatting or bouncing. Null otherwise. */
  private treatPaw(side: Side, f: PawFrame, out: THREE.Vector3): 'grip' | 'swat' | 'bounce' | null {
    const t = this.treat;
    if (!t.active || f.scruff >= 0.12 || f.peek >= 0.25) return null;
    if (t.phase === 'afterglow' || t.phase === 'idle') return null;
    this.cat.root.updateMatrixWorld();
    if (t.phase === 'licking') {
      this.cat.root.worldToLocal(t.gripPoint(side, out));
      return 'grip';
    }
    if (t.phase === 'impatient' && side === t.swatSide) {
      const q = t.swatProgress(f.time);
      const to = this.cat.root.worldToLocal(tmpRest.copy(t.pos));
      out.set(0.34 * side, 0.42, 0.62).lerp(to, Math.sin(Math.PI * q));
      return 'swat';
    }
    const approach = t.phase === 'approach';
    const bob = Math.max(0, Math.sin(t.pawBounce + (side > 0 ? Math.PI : 0)));
    out.set(0.3 * side, 0.24 + (approach ? 0.14 : 0.07) * bob, 0.68 + (approach ? 0.08 : 0));
    return 'bounce';
  }

  /** While knitting, the paws hold the needles up at the work. */
  private knitPaw(side: Side, f: PawFrame, out: THREE.Vector3): boolean {
    const { amount: a, phase } = f.knit;
    if (a <= 0.06 || f.privacy) return false;
    const rest = this.cat.restHand(side, tmpRest);
    stitchPoint(this.home, phase, false, out);
    this.cat.root.worldToLocal(out);
    out.x += 0.11 * side;
    out.y -= 0.05 - 0.012 * Math.sin(phase + (side < 0 ? 0 : Math.PI));
    out.z -= 0.12;
    out.lerpVectors(rest, out, smoothstep(0, 1, a));
    return true;
  }

  /** The gamepad paw target in the cat's own space. */
  private padPaw(side: Side, out: THREE.Vector3): void {
    const plan = this.pad.limbs();
    this.pad.toWorld(side < 0 ? plan.left : plan.right, out);
    this.cat.root.updateMatrixWorld();
    this.cat.root.worldToLocal(out);
  }

  /** Peeking paws grip the screen edge, one high and one low, bobbing (in the cat's own space). */
  private peekPaw(side: Side, f: PawFrame, out: THREE.Vector3): boolean {
    if (f.peek <= 0.22 || f.visualEdge === 'none') return false;
    const s = f.visualEdge === 'left' ? -1 : 1;
    const ay = this.home.y + this.headY + 0.08;
    const z = this.home.z + 0.35 + 0.34;
    const near = side === s;
    const bob = 0.008 * Math.sin(2.4 * f.time + (near ? 0 : Math.PI));
    out.set(this.rig.frustumX(s, ay, z) - 0.055 * s, ay + (near ? 0.64 : -0.55) + bob, z);
    this.cat.root.updateMatrixWorld();
    this.cat.root.worldToLocal(out);
    return true;
  }

  /**
   * Where an idle vignette puts this paw (in the cat's own space): the grooming paw at the mouth and
   * over the ear, both paws out in a stretch, or treading in a knead. False when it leaves it be.
   */
  private vignettePaw(side: Side, f: PawFrame, out: THREE.Vector3): boolean {
    const v = f.vignette;
    const vig = f.vig;
    if (v?.kind === 'groom' && v.side === side && vig.groom > 0.05) {
      groomPaw(side, f.vignetteProgress, out);
      // Head-local to the cat's own space.
      this.cat.headMount.updateMatrixWorld();
      this.cat.root.worldToLocal(this.cat.headMount.localToWorld(out));
      return true;
    }
    if (vig.stretch > 0.1) {
      out.set(
        side * (0.28 + 0.26 * vig.stretch),
        0.18 + 0.06 * (1 - vig.stretch),
        0.54 + 0.62 * vig.stretch,
      );
      return true;
    }
    if (vig.knead > 0.1) {
      const phi = vig.kneadPhase + (side > 0 ? Math.PI : 0);
      const sn = Math.sin(phi);
      out.set(0.3 * side, 0.19 + 0.14 * Math.max(0, sn) - 0.03 * Math.max(0, -sn), 0.86);
      return true;
    }
    return false;
  }
}

/** The grooming paw (head-local) at progress `q`: licked at the mouth, then wiped over the ear. */
function groomPaw(side: Side, q: number, out: THREE.Vector3): void {
  if (q >= 0.44 && q < 0.84) {
    const f = ((2 * (q - 0.44)) / 0.4) % 1;
    const out35 = f < 0.35 ? smoothstep(0, 0.35, f) : 1 - smoothstep(0.35, 1, f);
    out.set(lerp(0.24, 0.44, out35) * side, lerp(-0.06, 0.36, out35), lerp(0.56, 0.38, out35));
  } else {
    const lick = q >= 0.12 && q < 0.44 ? ((2 * (q - 0.12)) / 0.32) % 1 : 0;
    out.set(0.16 * side, -0.11 + 0.06 * Math.sin(Math.PI * lick), 0.56);
  }
}
