// Treat feeding's phases, the same for both cat engines: the cat tracks a held pouch, swats at it
// when it is held near but not squeezed, licks it empty while it is squeezed at the mouth, then
// basks in an afterglow. Where the pouch is and how it looks stay with each engine, which hands in
// every frame whether the pouch is near and squeezed, with the time on its own clock.

import { type TreatFlavor, treatFlavor } from '../sound/flavors';
import { follow } from './easing';

export type TreatPhase = 'idle' | 'tracking' | 'approach' | 'impatient' | 'licking' | 'afterglow';

export interface TreatStatus {
  active: boolean;
  phase: TreatPhase;
  amount: number;
  flavor: string;
  fedCount: number;
  autoDemo: boolean;
}

/** What happened in a frame, in order: a lick's cycle, a swat, the pouch emptied. */
export type TreatEvent = 'lick' | 'swat' | 'finish';

/** What the engine sees of its pouch this frame. */
export interface TreatFrame {
  near: boolean;
  squeezing: boolean;
  /** The side of the mouth the pouch is on, which a swat comes from. */
  side: -1 | 1;
}

export interface TreatTick {
  /**
   * `idle` before a start or after a stop; `ended` and `restart` when the afterglow ran out this
   * frame: the mode is over, or the demo wants a fresh pouch, which the engine starts.
   */
  outcome: 'running' | 'idle' | 'ended' | 'restart';
  /** The cat licked this frame (even if that emptied the pouch). */
  licked: boolean;
  events: TreatEvent[];
}

/** Held near this long (seconds) without a squeeze, the cat swats. */
const SWAT_AFTER_S = 3;
// Durations on the clock, in milliseconds; a clock counting seconds takes them / 1000.
const SWAT_GAP_MS = 1400;
export const SWAT_MS = 950;
const AFTERGLOW_MS = 2550;
const REPORT_GAP_MS = 65;
/** A full pouch is 1; a squeezed one empties at this rate. */
const LICK_PER_S = 0.235;

export class TreatMachine {
  active = false;
  phase: TreatPhase = 'idle';
  amount = 1;
  flavor: TreatFlavor = treatFlavor('tuna');
  fedCount = 0;
  autoDemo = false;
  /** The user squeezes the pouch (the demo squeezes on its own). */
  squeezing = false;
  /** Seconds the pouch was held near, less what drifting away took back. */
  nearTime = 0;
  swatEnd = -Infinity;
  swatSide: -1 | 1 = 1;
  afterglowEnd = -Infinity;
  // Eased amounts the engines pose the cat with, 0 to 1.
  lick = 0;
  bliss = 0;
  impatience = 0;
  pop = 0;
  // Phases of the licking, paw bouncing and sniffing rhythms.
  lickPhase = 0;
  pawBounce = 0;
  sniff = 0;
  onUpdate: ((s: TreatStatus) => void) | null = null;
  private lastLickCycle = 0;
  private demoStart = 0;
  private lastReport = -Infinity;
  private readonly tick: TreatTick = { outcome: 'idle', licked: false, events: [] };

  /** `clockMs`: milliseconds in one unit of the caller's clock (1 or 1000). */
  constructor(private readonly clockMs: number) {}

  private span(ms: number): number {
    return ms / this.clockMs;
  }

  status(): TreatStatus {
    return {
      active: this.active,
      phase: this.phase,
      amount: Math.min(1, Math.max(0, this.amount)),
      flavor: this.flavor.id,
      fedCount: this.fedCount,
      autoDemo: this.autoDemo,
    };
  }

  private report(now: number, force: boolean): void {
    if (!force && now - this.lastReport < this.span(REPORT_GAP_MS)) return;
    this.lastReport = now;
    this.onUpdate?.(this.status());
  }

  /** A full pouch held out; the engine places it. */
  begin(flavor: unknown, now: number): void {
    if (flavor !== undefined && flavor !== null) this.flavor = treatFlavor(flavor);
    this.active = true;
    this.amount = 1;
    this.phase = 'tracking';
    this.nearTime = 0;
    this.demoStart = now;
    this.report(now, true);
  }

  stop(now: number): void {
    const was = this.active || this.autoDemo;
    this.active = false;
    this.autoDemo = false;
    this.squeezing = false;
    this.phase = 'idle';
    if (was) this.report(now, true);
  }

  setFlavor(flavor: unknown, now: number): void {
    this.flavor = treatFlavor(flavor);
    this.report(now, true);
  }

  /** Turns the demo on or off; true when it wants a fresh pouch, which the engine then starts. */
  demoWanted(on: boolean, now: number): boolean {
    this.autoDemo = on;
    // While fed, the demo takes over the pouch as it is; only an afterglow makes room for a new one.
    if (on && (!this.active || this.phase === 'afterglow')) return true;
    this.report(now, true);
    return false;
  }

  /** Seconds since the pouch was last held out, for the demo's path. */
  demoSeconds(now: number): number {
    return (now - this.demoStart) / (1000 / this.clockMs);
  }

  /** How far the running swat is, 0 to 1. */
  swatProgress(now: number): number {
    return Math.min(1, Math.max(0, 1 - (this.swatEnd - now) / this.span(SWAT_MS)));
  }

  /** One frame. The returned tick is reused by the next call. */
  advance(dt: number, now: number, f: TreatFrame): TreatTick {
    const tick = this.tick;
    tick.outcome = 'running';
    tick.licked = false;
    tick.events.length = 0;
    if (!this.active) {
      this.pop = follow(this.pop, 0, 14, dt);
      this.lick = follow(this.lick, 0, 14, dt);
      this.bliss = follow(this.bliss, 0, 9, dt);
      this.impatience = follow(this.impatience, 0, 12, dt);
      tick.outcome = 'idle';
      return tick;
    }
    const prev = this.phase;
    if (this.phase === 'afterglow') {
      if (now >= this.afterglowEnd) {
        if (this.autoDemo) tick.outcome = 'restart';
        else {
          this.stop(now);
          tick.outcome = 'ended';
        }
        return tick;
      }
      this.lickPhase += 7.8 * dt;
    } else if (f.near && f.squeezing && this.amount > 0) this.lickFrame(dt, now, tick);
    else if (f.near) {
      this.nearTime += dt;
      const swatting = now < this.swatEnd;
      if (
        !swatting &&
        this.nearTime >= SWAT_AFTER_S &&
        now - this.swatEnd >= this.span(SWAT_GAP_MS)
      ) {
        this.swatEnd = now + this.span(SWAT_MS);
        this.swatSide = f.side;
        this.nearTime = 1.2;
        tick.events.push('swat');
      }
      this.phase = now < this.swatEnd ? 'impatient' : 'approach';
    } else {
      this.nearTime = Math.max(0, this.nearTime - 1.4 * dt);
      this.phase = now < this.swatEnd ? 'impatient' : 'tracking';
    }
    if (this.phase !== 'licking' && this.phase !== 'afterglow') {
      this.pawBounce += (this.phase === 'approach' ? 9.5 : 6.4) * dt;
      this.sniff += 13 * dt;
    }
    if (prev !== this.phase) this.report(now, true);
    this.ease(dt);
    return tick;
  }

  private lickFrame(dt: number, now: number, tick: TreatTick): void {
    this.phase = 'licking';
    tick.licked = true;
    this.amount = Math.max(0, this.amount - LICK_PER_S * dt);
    this.lickPhase += 15.8 * dt;
    const cycle = Math.floor(this.lickPhase / (Math.PI * 2));
    if (cycle !== this.lastLickCycle) {
      this.lastLickCycle = cycle;
      tick.events.push('lick');
    }
    if (this.amount > 0) {
      this.report(now, false);
      return;
    }
    this.phase = 'afterglow';
    this.afterglowEnd = now + this.span(AFTERGLOW_MS);
    this.fedCount++;
    tick.events.push('finish');
  }

  private ease(dt: number): void {
    const licking = this.phase === 'licking';
    const afterglow = this.phase === 'afterglow';
    this.lick = follow(this.lick, licking ? 1 : 0, licking ? 18 : 12, dt);
    this.bliss = follow(this.bliss, licking || afterglow ? 1 : 0, 12, dt);
    this.impatience = follow(this.impatience, this.phase === 'impatient' ? 1 : 0, 16, dt);
    this.pop = follow(this.pop, afterglow ? 0 : 1, afterglow ? 14 : 18, dt);
  }
}
