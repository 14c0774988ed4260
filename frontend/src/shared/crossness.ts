// How a cat gets cross, the same for both cat engines: annoyance builds with fast typing and key
// mashing and fades without pokes; at a threshold the cat turns cross, calms down after a while
// and then cannot be annoyed for a cooldown. What the cat does while cross (the huff, the tail
// thumping the desk) stays with each engine, which hands in its time, its typing rate and whether
// the cat can be cross at all this frame.

import { REACTION as R } from './reactions';

/** Annoyance lies in 0..1. */
const MOST = 1;
/** Per second: typing faster than this many keys annoys the cat, by this much per extra key. */
const CALM_RATE = 8.5;
const PER_EXTRA_KEY = 0.055;
/** Per second: annoyance fades this fast without pokes, while cross, and while it cannot be. */
const FADE = 0.15;
const FADE_CROSS = 0.18;
const FADE_EXCLUDED = 0.35;
/** Seconds after the last poke before annoyance fades. */
const FADE_AFTER = 2.2;
/** Below this annoyance a cross cat calms after the quiet time. */
const QUIET_BELOW = 0.26;
/** A startled cat's annoyance is at least this. */
const STARTLED = 0.44;

/** What a frame did to the cat's temper. */
export type CrossTurn = 'turned' | 'calmed' | null;

export interface CrossFrame {
  /** Now, on the caller's clock. */
  now: number;
  /** Seconds since the last frame. */
  dt: number;
  /** Keys a second the cat sees typed. */
  keyRate: number;
  /** The cat cannot be cross now (private, asleep, lifted, not drawn). */
  excluded: boolean;
}

/** Four or more keys within the mash window, counted back from `now`, are mashing. */
export function isMash(keyTimes: readonly number[], now: number, clockMs: number): boolean {
  const window = (R.mashWindow * 1000) / clockMs;
  let n = 0;
  for (let i = keyTimes.length - 1; i >= 0 && now - keyTimes[i]! <= window; i--) n++;
  return n >= 4;
}

export class Crossness {
  cross = false;
  annoyance = 0;
  since = -Infinity;
  cooldownUntil = -Infinity;
  lastPoke = -Infinity;

  /**
   * `clockMs`: milliseconds in one unit of the caller's clock (1 or 1000). `annoyedWhileCross`:
   * mashing a cross cat annoys it further and so keeps it cross longer.
   */
  constructor(
    private readonly clockMs: number,
    private readonly annoyedWhileCross: boolean,
  ) {}

  private span(seconds: number): number {
    return (seconds * 1000) / this.clockMs;
  }

  private set(annoyance: number): void {
    this.annoyance = Math.min(MOST, Math.max(0, annoyance));
  }

  private turn(now: number): void {
    this.cross = true;
    this.since = now;
  }

  /** A poke (a real key, a tail poke) holds the annoyance from fading for a while. */
  poke(now: number): void {
    this.lastPoke = now;
  }

  /** Adds annoyance, unless the cat is cooling down (or cross, for some); true when it counted. */
  annoy(amount: number, now: number): boolean {
    if ((this.cross && !this.annoyedWhileCross) || now < this.cooldownUntil) return false;
    this.set(this.annoyance + amount);
    return true;
  }

  /** Startled awake: cross at once, unless already; true when it turned. */
  startle(now: number): boolean {
    if (this.cross) return false;
    this.set(Math.max(this.annoyance, STARTLED));
    this.turn(now);
    return true;
  }

  /** Made cross on purpose (the demo, a poked tail), cooldown or not. */
  provoke(now: number, annoyance: number): void {
    this.cooldownUntil = -Infinity;
    this.set(Math.max(this.annoyance, annoyance));
    this.turn(now);
  }

  /** Anger ends here (no cooldown); the annoyance stays and fades on its own. */
  calm(): void {
    this.cross = false;
  }

  /** Soothed: no longer cross and no annoyance left, with no cooldown. */
  soothe(): void {
    this.cross = false;
    this.annoyance = 0;
  }

  step(f: CrossFrame): CrossTurn {
    const { now, dt } = f;
    if (f.excluded) {
      this.calm();
      this.set(this.annoyance - FADE_EXCLUDED * dt);
      return null;
    }
    if (this.cross) {
      this.set(this.annoyance - FADE_CROSS * dt);
      const age = now - this.since;
      if (
        age > this.span(R.crossCalm) ||
        (age > this.span(R.crossCalmQuiet) && this.annoyance < QUIET_BELOW)
      ) {
        this.soothe();
        this.cooldownUntil = now + this.span(R.crossCooldown);
        return 'calmed';
      }
      return null;
    }
    if (now < this.cooldownUntil) {
      this.annoyance = 0;
      return null;
    }
    let a = this.annoyance;
    if (f.keyRate > CALM_RATE) a += (f.keyRate - CALM_RATE) * PER_EXTRA_KEY * dt;
    if (now - this.lastPoke > this.span(FADE_AFTER)) a -= FADE * dt;
    this.set(a);
    if (this.annoyance < R.crossAt) return null;
    this.turn(now);
    return 'turned';
  }
}
