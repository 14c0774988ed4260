// What the cat wears on its head: the headset, dropped in on its spring, and the crown or the
// Santa hat, never both.

import type { Spring } from '../models/spring';
import type { HeadwearKind } from './catDrawing';

export class HeadWear {
  headphones = false;
  crown = false;
  santaHat = false;

  /** `headset` is how far the headset is on, 0..1. */
  constructor(private readonly headset: Spring) {}

  /** Putting it on kicks the spring, so the headset drops in with a bounce. */
  setHeadphones(on: boolean): void {
    if (on && !this.headphones) this.headset.kick(2.2);
    this.headphones = on;
  }

  setCrown(on: boolean): void {
    this.crown = on;
    if (on) this.santaHat = false;
  }

  setSantaHat(on: boolean): void {
    this.santaHat = on;
    if (on) this.crown = false;
  }

  get headwear(): HeadwearKind | null {
    return this.crown ? 'crown' : this.santaHat ? 'santa' : null;
  }

  step(dt: number): void {
    const h = this.headset;
    h.step(this.headphones ? 1 : 0, dt);
    // Taken off, it settles at exactly nothing rather than creeping there for ever.
    if (!this.headphones && h.x < 0.01 && Math.abs(h.v) < 0.05) h.set(0);
  }

  /** The headset still swings or has not reached its place. */
  get moving(): boolean {
    const h = this.headset;
    return h.moving || Math.abs(h.x - (this.headphones ? 1 : 0)) > 0.002;
  }
}
