// A boop on the nose: the eyes cross on it, and it ends in a sneeze with its head shake.

import { follow } from '../shared/easing';

export class Boop {
  private start = -Infinity;
  /** Until when the boop holds the cat. */
  end = -Infinity;
  amount = 0;
  crossEyes = 0;
  private sneezed = true;

  constructor(
    private readonly lengthMs: number,
    private readonly sneezeAtS: number,
  ) {}

  begin(now: number): void {
    this.start = now;
    this.end = now + this.lengthMs;
    this.sneezed = false;
  }

  /** Another mood takes over: the boop no longer holds the cat. */
  cut(): void {
    this.end = -Infinity;
  }

  /** Steps the boop; true on the frame it sneezes. */
  step(now: number, dt: number): boolean {
    const t = (now - this.start) / 1000;
    const booping = now < this.end;
    this.amount = follow(this.amount, booping ? 1 : 0, booping ? 18 : 8, dt);
    this.crossEyes =
      t >= 0 && t < 1.62
        ? Math.sin((Math.PI / 2) * Math.min(1, t / 0.08)) * (1 - Math.max(0, (t - 1.18) / 0.44))
        : 0;
    if (this.sneezed || t < this.sneezeAtS) return false;
    this.sneezed = true;
    return true;
  }

  /** The head's shake right after the sneeze. */
  sneezeShake(now: number): number {
    const t = (now - this.start) / 1000 - this.sneezeAtS;
    return t >= 0 && t < 0.42 ? 0.2 * Math.sin(44 * t) * (1 - t / 0.42) : 0;
  }
}
