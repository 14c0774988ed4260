// A poked tail: the recoil, the glance back at it, and the yowl on the third poke in a run.

import type { Spring } from '../models/spring';
import { follow } from '../shared/easing';
import { yowlMouth } from '../sound/yowl';
import { clamp } from './paws';

export class TailPoke {
  private times: number[] = [];
  /** When the run of pokes that the zones keep the tail easy to hit for began. */
  pokedAt = -Infinity;
  private glanceEnd = -Infinity;
  glance = 0;
  recoil = 0;
  private yowlStart = -Infinity;
  yowl = 0;
  yowlWidth = 1;

  constructor(
    private readonly springs: { readonly tailRecoil: Spring },
    private readonly windowMs: number,
    private readonly glanceMs: number,
  ) {}

  /** A poke at `now`; true on the third within the window, when the cat yowls. */
  poke(now: number): boolean {
    this.times = this.times.filter((t) => now - t <= this.windowMs);
    if (this.times.length === 0 || this.recoil < 0.25) this.pokedAt = now;
    this.times.push(now);
    this.springs.tailRecoil.kick(5.2);
    this.glanceEnd = now + this.glanceMs;
    if (this.times.length < 3) return false;
    this.times = [];
    this.yowlStart = now;
    return true;
  }

  /** The yowl's mouth follows its sound from when that really starts. */
  yowlFrom(at: number): void {
    this.yowlStart = at;
  }

  hush(): void {
    this.yowlStart = -Infinity;
  }

  /** `calm`: nothing stops the glance back; `mouthFree`: nothing else holds the mouth. */
  step(now: number, dt: number, calm: boolean, mouthFree: boolean): void {
    this.recoil = clamp(this.springs.tailRecoil.step(0, dt), 0, 1.2);
    const glancing = now < this.glanceEnd && calm;
    this.glance = follow(this.glance, glancing ? 1 : 0, 12, dt);
    const mouth = mouthFree ? yowlMouth((now - this.yowlStart) / 1000) : { open: 0, width: 1 };
    this.yowl = follow(this.yowl, mouth.open, 38, dt);
    this.yowlWidth = follow(this.yowlWidth, mouth.width, 28, dt);
  }
}
