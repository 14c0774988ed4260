// The cat held up by the scruff: while dragged (or in the demo), swinging with the drag, and the
// moment it is set down; a shaken drag tells the behaviour to get dizzy.

import type { Spring } from '../models/spring';
import { clamp } from './paws';
import { ShakeDetector } from './touch';

/** What the lift reads of the world each frame. */
export interface ScruffWorld {
  now: number;
  dt: number;
  elapsed: number;
  drawn: boolean;
  privacy: boolean;
  peekPreview: 'left' | 'right' | 'none';
}

/** Scruff past this is held up high enough to land when let go. */
const HELD_UP = 0.22;

export class ScruffMood {
  dragging = false;
  demoEnd = -Infinity;
  scruff = 0;
  swing = 0;
  dragVx = 0;
  /** Hanging from the scruff this frame. */
  lifted = false;
  private readonly shake = new ShakeDetector();

  constructor(
    private readonly springs: { readonly scruff: Spring; readonly scruffSwing: Spring },
  ) {}

  /** Picked up by a drag; `side` chooses the first swing's way when newly lifted. */
  grab(vx: number, side: () => number): void {
    const wasLifted = this.dragging || this.scruff > HELD_UP;
    this.demoEnd = -Infinity;
    this.dragVx = clamp(vx, -2.8, 2.8);
    if (!wasLifted) {
      this.shake.reset();
      this.springs.scruff.kick(2.6);
      this.springs.scruffSwing.kick(1.9 * side());
    }
    this.dragging = true;
  }

  /** The drag ends; true when the cat was held up and lands. */
  release(): boolean {
    const was = this.dragging;
    this.dragging = false;
    this.dragVx = 0;
    this.shake.reset();
    return was && this.scruff > HELD_UP;
  }

  /** The drag's velocity swings the cat; true when it adds up to a shake (only fed if `canShake`). */
  drag(vx: number, vy: number, now: number, canShake: boolean): boolean {
    if (!this.dragging) return false;
    const cx = clamp(vx, -2.8, 2.8),
      cy = clamp(vy, -2.8, 2.8);
    this.dragVx = 0.4 * this.dragVx + 0.6 * cx;
    this.springs.scruffSwing.kick(-2.1 * cx);
    return canShake && this.shake.feed(cx, cy, now);
  }

  /** Lifted for a while without a drag, swinging wide. */
  demo(now: number, ms: number, side: number): void {
    this.demoEnd = now + ms;
    this.springs.scruff.kick(2.8);
    this.springs.scruffSwing.kick(4.2 * side);
  }

  /** Steps the lift and swing; true when the demo ends with the cat held up, to land. */
  step(w: ScruffWorld): boolean {
    const { now, dt } = w;
    this.lifted =
      w.drawn && !w.privacy && w.peekPreview === 'none' && (this.dragging || now < this.demoEnd);
    let lands = false;
    if (!this.dragging && this.demoEnd !== -Infinity && now >= this.demoEnd) {
      this.demoEnd = -Infinity;
      lands = this.scruff > 0.25;
    }
    this.scruff = clamp(this.springs.scruff.step(this.lifted ? 1 : 0, dt), 0, 1.12);
    const demo = now < this.demoEnd;
    const swingTarget = this.lifted
      ? clamp(-1.05 * this.dragVx + Math.sin(3.9 * w.elapsed) * (demo ? 1.05 : 0.44), -2, 2)
      : 0;
    this.swing = clamp(this.springs.scruffSwing.step(swingTarget, dt), -2.2, 2.2);
    this.dragVx *= Math.exp(-5.5 * dt);
    return lands;
  }
}
