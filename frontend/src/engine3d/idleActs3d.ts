// The 3D cat's idle acts: the one playing, when the next is due (on the shared schedule), the
// demos' own pacing, and the beat inside a doze or a groom that the behaviour turns into a cue.

import { REACTION as R } from '../shared/reactions';
import {
  VIGNETTE_MS,
  type Vignette,
  VignetteSchedule,
  type VignetteKind,
} from '../shared/vignettes';

/** Seconds of random spread in the gap after a random idle vignette, and after a demo's. */
const VIGNETTE_SPREAD = 4.2;
const DEMO_SPREAD = 4;
/** Seconds from a demo vignette's end to the next, at least; and when the first one is due. */
const DEMO_GAP = 3.6;
const FIRST_VIGNETTE = 4.5;
/** A demo knead runs a little longer than an idle one (seconds). */
const DEMO_KNEAD = 4;

export interface IdleActsEnv {
  embedded: boolean;
  random: () => number;
  /** The local hour, for the late-night idle thresholds. */
  hour?: () => number;
}

/** A beat inside the running act: the dozing cat catches itself, the groom ends in a sparkle. */
export type ActBeat = 'jolt' | 'sparkle' | null;

export class IdleActs3D {
  /** The idle vignette playing, when the next is due, and what played this idle stretch. */
  readonly schedule = new VignetteSchedule(1000, VIGNETTE_SPREAD, FIRST_VIGNETTE);
  private beatDone = false;
  private hour = { value: 0, at: -Infinity };

  constructor(private readonly env: IdleActsEnv) {}

  get vignette(): Vignette | null {
    return this.schedule.vignette;
  }
  set vignette(v: Vignette | null) {
    this.schedule.vignette = v;
  }

  /** Starts an idle vignette at `now` (the demos and the scheduler). */
  start(kind: VignetteKind, now: number, side: -1 | 1, duration?: number): void {
    this.schedule.start(kind, now, side, duration);
    this.beatDone = false;
  }

  /** A vignette asked for by a demo; the next one follows a few seconds after it. */
  demo(kind: VignetteKind, now: number, side: -1 | 1): void {
    const duration = kind === 'knead' ? DEMO_KNEAD : VIGNETTE_MS[kind] / 1000;
    this.start(kind, now, side, duration);
    this.schedule.nextAt = now + duration + DEMO_GAP + DEMO_SPREAD * this.env.random();
  }

  /** Progress of the running vignette, 0..1, or −1 without one. */
  progress(now: number): number {
    return this.schedule.progress(now);
  }

  /**
   * One frame: the running act ends when it is over or the cat thinks, and may reach its beat;
   * without one, the schedule may start the next while nothing else holds the cat (`held`).
   */
  step(now: number, thinking: boolean, held: boolean, idleSeconds: number): ActBeat {
    const v = this.vignette;
    if (v) {
      if (thinking || now - v.start >= v.duration) this.vignette = null;
      else if (v.kind === 'doze' && !this.beatDone && now - v.start >= 0.54 * v.duration) {
        this.beatDone = true;
        return 'jolt';
      } else if (v.kind === 'groom' && now - v.start >= 0.84 * v.duration && !this.beatDone) {
        this.beatDone = true;
        return 'sparkle';
      }
      return null;
    }
    if (thinking || held) return null;
    const idle = {
      now,
      idle: idleSeconds,
      sleepAfter: this.env.embedded ? R.sleepAfterEmbedded : R.sleepAfter,
      embedded: this.env.embedded,
      hour: this.localHour(now),
    };
    if (this.schedule.next(idle, () => this.env.random())) this.beatDone = false;
    return null;
  }

  /** The local hour, read from the wall clock at most once a minute of animation time. */
  private localHour(now: number): number {
    if (now - this.hour.at >= 60) {
      this.hour = { value: this.env.hour?.() ?? new Date().getHours(), at: now };
    }
    return this.hour.value;
  }
}
