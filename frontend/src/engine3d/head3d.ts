// The 3D cat's head and gaze each frame: where the pointer draws the eyes (about an anchor on the
// screen, or inside the pet's window), the head's target from the behaviour, the treat, the
// gamepad, the striking paw, the knitting and an idle act, and the springs that follow it with the
// shakes of waking, a boop and dizziness.

import type * as THREE from 'three';
import type { Behaviour } from './behaviour';
import type { FrameMood } from './frameMood3d';
import type { Gamepad3D } from './gamepad3d';
import type { Knitting } from './knitting';
import { Spring, clamp, lerp } from './motion';
import type { Paws3D } from './paws3d';
import { boopShake, dizzyEndShake, headTarget, wakeShake } from './pose';
import type { Treat3D } from './treat3d';

export type HeadMood = Pick<
  Behaviour,
  | 'peek'
  | 'asleep'
  | 'sleep'
  | 'springs'
  | 'chin'
  | 'chinRubPhase'
  | 'petted'
  | 'petX'
  | 'rubPhase'
  | 'tailGlance'
  | 'huff'
  | 'yowl'
  | 'thinkingAmt'
  | 'thinkPhase'
  | 'dizzy'
  | 'wobble'
  | 'now'
  | 'wakeTime'
  | 'boopAge'
  | 'dizzyUntil'
>;

/** The systems the head reads. */
export interface HeadParts {
  mood: HeadMood;
  treat: Pick<Treat3D, 'active' | 'phase' | 'lickPhase' | 'pos'>;
  /** The mouth in the world, as treat feeding last found it. */
  mouth: THREE.Vector3;
  pad: Pick<Gamepad3D, 'state' | 'lastInput'>;
  paws: Pick<Paws3D, 'strikeX'>;
  knit: Pick<Knitting, 'amount' | 'glance'>;
}

/** What the engine says of this frame. */
export interface HeadFrame {
  privacy: boolean;
  /** Playing the gamepad. */
  gamepad: boolean;
  /** The cursor moved within 2.5 s. */
  cursorRecent: boolean;
}

/** The head's gaze and angles this frame. */
export interface HeadAngles {
  gx: number;
  gy: number;
  yaw: number;
  pitch: number;
  roll: number;
}

/** The larger of two deflections, keeping its sign. */
const maxAbs = (a: number, b: number) => (Math.abs(a) >= Math.abs(b) ? a : b);

export class Head3D {
  readonly gaze = { x: new Spring(0, 0, 3, 0.8), y: new Spring(0, 0, 3, 0.8) };
  private gazeTarget = { x: 0, y: 0 };
  private mode: 'window' | 'screen' = 'screen';
  private anchor = { x: 0.5, y: 0.5 };

  constructor(private readonly parts: HeadParts) {}

  /** The eyes follow the pointer on the whole screen, or inside the pet's window. */
  setGazeMode(mode: unknown): void {
    this.mode = mode === 'window' ? 'window' : 'screen';
  }

  /** Where on the screen (0..1 each way) the cat sits; the middle without one. */
  setScreenAnchor(anchor: { x?: unknown; y?: unknown } | null): void {
    const f = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? clamp(v, 0, 1) : 0.5);
    this.anchor = anchor ? { x: f(anchor.x), y: f(anchor.y) } : { x: 0.5, y: 0.5 };
  }

  /** The side of the cat the screen pointer is on. */
  sideOf(nx: number): -1 | 1 {
    return nx < this.anchor.x ? -1 : 1;
  }

  /** The pointer on the screen (0..1 each way) draws the eyes in screen mode. */
  lookAtScreen(nx: number, ny: number): void {
    if (this.mode !== 'screen') return;
    this.gazeTarget = {
      x: clamp((nx - this.anchor.x) * 2.2, -1, 1),
      y: clamp((this.anchor.y - ny) * 2.2, -1, 1),
    };
  }

  /** The cursor in the pet's window (0..1, negative outside) draws the eyes in window mode; true when it did. */
  lookAtWindow(relX: number, relY: number): boolean {
    if (this.mode !== 'window' || relX < 0 || relY < 0) return false;
    this.gazeTarget = { x: clamp((relX - 0.5) * 2, -1, 1), y: clamp((0.42 - relY) * 2, -1, 1) };
    return true;
  }

  /** The eyes are still moving. */
  get moving(): boolean {
    return Math.abs(this.gaze.x.v) > 0.03 || Math.abs(this.gaze.y.v) > 0.03;
  }

  step(dt: number, tMs: number, m: FrameMood, f: HeadFrame): HeadAngles {
    const { mood: b, treat: tr, mouth, pad, knit } = this.parts;
    const sp = b.springs;
    const target = headTarget({
      privacy: f.privacy,
      peek: clamp(b.peek, 0, 1),
      treat: tr.active
        ? {
            phase: tr.phase,
            lickPhase: tr.lickPhase,
            dx: tr.pos.x - mouth.x,
            dy: tr.pos.y - mouth.y,
          }
        : null,
      asleep: b.asleep && b.sleep > 0.3,
      scruff: m.k,
      swing: sp.swing.x,
      chin: b.chin,
      chinRubPhase: b.chinRubPhase,
      petted: b.petted,
      petX: b.petX,
      rubPhase: b.rubPhase,
      gaze: this.gazeTarget,
      gamepad:
        f.gamepad && tMs - pad.lastInput < 2200
          ? { x: maxAbs(pad.state.lx, pad.state.rx), y: maxAbs(pad.state.ly, pad.state.ry) }
          : null,
      cursorRecent: f.cursorRecent,
      keyRecent: m.typing,
      curiosity: m.Q,
      strikeX: this.parts.paws.strikeX(tMs),
      strength: 1,
      tailGlance: b.tailGlance,
      cross: m.x,
      huff: b.huff,
      yowl: b.yowl,
      thinking: b.thinkingAmt,
      thinkPhase: b.thinkPhase,
      dizzy: b.dizzy,
      wobble: b.wobble,
    });
    // Knitting: eyes on the work, looking up now and then.
    const knitAmt = knit.amount;
    if (knitAmt > 0) {
      const down = knitAmt * (1 - knit.glance);
      target.pitch += 0.2 * down - 0.06 * knitAmt * knit.glance;
      target.gy = lerp(target.gy, 0.55, down);
      target.gx = lerp(target.gx, 0, down);
    }
    const vh = m.vh;
    if (vh) {
      target.yaw += vh.yaw;
      target.pitch += vh.pitch;
      target.roll += vh.roll;
      target.gx = lerp(target.gx, vh.gaze.x, vh.gaze.weight);
      target.gy = lerp(target.gy, vh.gaze.y, vh.gaze.weight);
    }
    const gx = this.gaze.x.step(target.gx, dt);
    const gy = this.gaze.y.step(target.gy, dt);
    const yaw = sp.yaw.step(target.yaw, dt);
    const pitch = sp.pitch.step(target.pitch, dt);
    const hanging = m.k > 0.15;
    const roll =
      sp.roll.step(target.roll, dt) +
      wakeShake(b.now - b.wakeTime) +
      boopShake(b.boopAge) +
      (b.dizzy > 0.12 && !hanging ? dizzyEndShake(b.dizzyUntil - b.now) : 0);
    return { gx, gy, yaw, pitch, roll };
  }
}
