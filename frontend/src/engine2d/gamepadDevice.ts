// The controller drawn on the desk in the keyboard's place: the last snapshot, its smoothed
// sticks and triggers, each button's press animation, and the bounce a fresh press gives it.

import { GamepadButton, type GamepadState, clampGamepad } from '../models/inputModels';
import { gamepadLimbs, gamepadLive } from './devices';
import type { Point } from './paws';
import type { Stage } from './stage';

const LEFT_HAND =
  GamepadButton.A | GamepadButton.B | GamepadButton.X | GamepadButton.Y | GamepadButton.RB;
const RIGHT_HAND =
  GamepadButton.UP |
  GamepadButton.DOWN |
  GamepadButton.LEFT |
  GamepadButton.RIGHT |
  GamepadButton.LB;
/** How far a trigger goes down before it counts as pulled. */
const TRIGGER_PULL = 0.18;

export interface PadFrame {
  cx: number;
  cy: number;
  sx: number;
  sy: number;
}

export class DrawnGamepad {
  state: GamepadState = clampGamepad({});
  readonly smooth: GamepadState = clampGamepad({});
  anim = new Array<number>(12).fill(0);
  bounce = 0;
  lastLiveAt = -Infinity;

  /**
   * Takes the next snapshot. `kick` when it presses a button a hand reaches for or pulls a
   * trigger (the controller bounces), `live` when anything on it is in use.
   */
  accept(next: GamepadState, now: number): { kick: boolean; live: boolean } {
    const prev = this.state;
    const fresh = next.buttons & ~prev.buttons;
    const kick =
      (fresh & LEFT_HAND) !== 0 ||
      (fresh & RIGHT_HAND) !== 0 ||
      (next.rt > TRIGGER_PULL && prev.rt <= TRIGGER_PULL) ||
      (next.lt > TRIGGER_PULL && prev.lt <= TRIGGER_PULL);
    if (kick) this.bounce = Math.min(1, this.bounce + 0.55);
    this.state = next;
    const live = gamepadLive(next);
    if (live) this.lastLiveAt = now;
    return { kick, live };
  }

  /** Sticks and triggers follow the snapshot; pressed buttons sink fast and rise slower. */
  step(dt: number): void {
    const g = this.state,
      sm = this.smooth;
    const k = 1 - Math.exp(-30 * dt);
    for (const f of ['lx', 'ly', 'rx', 'ry', 'lt', 'rt'] as const) sm[f] += (g[f] - sm[f]) * k;
    sm.buttons = g.buttons;
    this.anim = this.anim.map((a, i) => {
      const down = (g.buttons & (1 << i)) !== 0;
      const v = a + ((down ? 1 : 0) - a) * (1 - Math.exp(-(down ? 48 : 20) * dt));
      return v < 0.002 ? 0 : v;
    });
    this.bounce = Math.max(0, this.bounce - 5.4 * dt);
  }

  /** How hard the paws tap this frame, 0..1. */
  get tap(): number {
    return Math.min(1, this.bounce);
  }

  /** Where the controller is drawn, squashed a little by each press. */
  frame(s: Stage): PadFrame {
    const e = 0.048 * this.bounce;
    return {
      cx: s.catCenterX,
      cy: s.kbCenterY - 8 + 0.216 * this.bounce,
      sx: 1.12 * (1 + 0.32 * e),
      sy: 1.12 * (1 - 0.65 * e),
    };
  }

  /** A controller-local point in logical units; the controller is turned to face the cat. */
  toWorld(s: Stage, p: Point): Point {
    const { cx, cy, sx, sy } = this.frame(s);
    return { x: cx - p.x * sx, y: cy - p.y * sy };
  }

  /** Where the hands (tapping by `tap`) and the tail hold the controller, in logical units. */
  limbs(s: Stage, tap: number): { left: Point; right: Point; tail: Point | null } {
    const l = gamepadLimbs(this.smooth, tap, tap);
    return {
      left: this.toWorld(s, l.left),
      right: this.toWorld(s, l.right),
      tail: l.tail ? this.toWorld(s, l.tail) : null,
    };
  }
}
