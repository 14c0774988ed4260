// When the 3D cat knits: sessions that begin while the user rests, the time they add to the
// knitting record, the Santa hat they finish at 5400 s, and the reports the page syncs. Pure of
// drawing and of the clock: the engine hands in each frame's world and acts on the outcome.

import {
  HAT_SECONDS,
  MAX_KNITTING_SECONDS,
  type KnittingRecord,
  type KnittingView,
  knittingView,
  normalizeKnitting,
} from '../models/knittingState';
import { ease } from './motion';

export type KnitReason = 'start' | 'stop' | 'progress' | 'hat' | 'unlocked';

/** After the hat is finished, one idle period knits at most this long. */
export const SESSION_AFTER_HAT = 1080;
/** Before the hat, a session begins after this much rest. */
export const KNIT_AFTER_IDLE = 10;
/** Once the hat is finished, the chance that a cat about to sleep knits instead. */
export const KNIT_CHANCE = 0.35;
const PROGRESS_EVERY = 2;
const PROGRESS_EVERY_FAST = 0.12;

/** What the engine sees this frame. */
export interface KnitWorld {
  /** The behaviour's clock, seconds. */
  now: number;
  /** Seconds since the last input. */
  idle: number;
  /** When the last input came (any wake moves it). */
  inputAt: number;
  /** The last wake was abrupt. */
  abrupt: boolean;
  asleep: boolean;
  privacy: boolean;
  /** A reaction, a pet, treat feeding, the trackpad or an idle act is running. */
  busy: boolean;
  /** This character, its adapter or an activity scene forbids knitting. */
  blocked: boolean;
  displayAwake: boolean;
}

/** What of the cat's behaviour keeps it from knitting. */
export interface KnitBusySignals {
  thinking: boolean;
  thinkingAmt: number;
  held: boolean;
  isDizzy: boolean;
  booped: boolean;
  scratched: boolean;
  petted: boolean;
  treatMode: boolean;
  vignette: unknown;
}

/**
 * The cat is busy with something else: a reaction (an agent's work, a boop, a chin rub, being
 * held or dizzy), a pet, treat feeding, fingers on the trackpad or an idle act. A sulk is not:
 * a cross cat left alone settles into its knitting.
 */
export function knitBusy(b: KnitBusySignals, treatActive: boolean, padContacts: number): boolean {
  return (
    b.thinking ||
    b.thinkingAmt > 0.05 ||
    b.held ||
    b.isDizzy ||
    b.booped ||
    b.scratched ||
    b.petted ||
    b.treatMode ||
    treatActive ||
    padContacts > 0 ||
    b.vignette !== null
  );
}

export interface KnitOutcome {
  /** The session ended with the idle period's knitting done: the cat sleeps. */
  sleep: boolean;
  /** The hat was finished this frame. */
  unlocked: boolean;
  /** An abrupt wake ended the session. */
  startle: boolean;
}

export class Knitting {
  record: KnittingRecord = normalizeKnitting(null);
  active = false;
  sessionSeconds = 0;
  /** The cat has done its knitting for this idle period. */
  finishedThisIdle = false;
  timeScale = 1;
  /** The pose's share of knitting, eased. */
  amount = 0;
  phase = 0;
  glance = 0;
  private glanceAt = 0;
  private glanceUntil = -1;
  private lastEmit = -Infinity;
  private inputSeen = -Infinity;
  private now = 0;

  constructor(
    private readonly random: () => number,
    private readonly report: (view: KnittingView, reason: KnitReason) => void,
  ) {}

  view(): KnittingView {
    return knittingView(this.record, { active: this.active, sessionSeconds: this.sessionSeconds });
  }

  emit(reason: KnitReason, force: boolean): void {
    const every = this.timeScale > 1 ? PROGRESS_EVERY_FAST : PROGRESS_EVERY;
    if (!force && this.now - this.lastEmit < every) return;
    this.lastEmit = this.now;
    this.report(this.view(), reason);
  }

  /** Merges the given fields; true when the hat's unlocked or worn flag changed. */
  setState(partial: unknown): boolean {
    const before = this.record;
    const patch = typeof partial === 'object' && partial !== null ? partial : {};
    this.record = normalizeKnitting({ ...before, ...patch });
    return (
      before.santaHatUnlocked !== this.record.santaHatUnlocked ||
      before.wearSantaHat !== this.record.wearSantaHat
    );
  }

  setTimeScale(x: unknown): void {
    const n = typeof x === 'number' ? x : NaN;
    this.timeScale = Number.isFinite(n) && n > 0 ? Math.min(7200, Math.max(1, n)) : 1;
  }

  /** The input clock moved without user input (the unlock resets it). */
  seenInput(at: number): void {
    this.inputSeen = at;
  }

  /** The cat may knit now: enabled, allowed, and not done for this idle period once the hat exists. */
  mayKnit(w: KnitWorld): boolean {
    return (
      this.record.enabled &&
      !w.blocked &&
      !w.privacy &&
      !w.busy &&
      (!this.record.santaHatUnlocked || !this.finishedThisIdle)
    );
  }

  /**
   * Asked when the awake cat has rested long enough to sleep: false when it knits instead (once the
   * hat exists, by chance; before it, it would have begun long ago).
   */
  sleepOrKnit(w: KnitWorld): boolean {
    if (this.active) return false;
    if (this.mayKnit(w) && this.random() < KNIT_CHANCE) {
      this.begin();
      return false;
    }
    return true;
  }

  begin(): void {
    this.active = true;
    this.sessionSeconds = 0;
    this.record = { ...this.record, sessionsCount: this.record.sessionsCount + 1 };
    this.glanceAt = this.now + 9 + 5 * this.random();
    this.emit('start', true);
  }

  stop(): void {
    if (!this.active) return;
    this.active = false;
    this.emit('stop', true);
  }

  /** The celebration's state: finished, worn, the bubble to show. */
  unlock(): void {
    this.record = {
      ...this.record,
      santaHatUnlocked: true,
      wearSantaHat: true,
      santaHatBubbleDismissed: false,
    };
    this.active = false;
    this.finishedThisIdle = true;
    this.emit('unlocked', true);
  }

  /** Sets the progress directly; below 1 the hat is locked again. True when it unlocked. */
  setProgress(f: number): boolean {
    const p = Math.min(1, Math.max(0, Number.isFinite(f) ? f : 0));
    this.record = { ...this.record, totalSeconds: HAT_SECONDS * p };
    if (p < 1) {
      this.record = {
        ...this.record,
        santaHatUnlocked: false,
        wearSantaHat: false,
        santaHatBubbleDismissed: false,
      };
      this.emit('progress', true);
      return false;
    }
    this.unlock();
    return true;
  }

  step(dt: number, w: KnitWorld): KnitOutcome {
    this.now = w.now;
    const out: KnitOutcome = { sleep: false, unlocked: false, startle: false };
    if (w.inputAt > this.inputSeen) {
      this.inputSeen = w.inputAt;
      this.finishedThisIdle = false;
      if (this.active) {
        out.startle = w.abrupt;
        this.stop();
      }
    }
    if (this.active && (w.blocked || w.busy || w.privacy)) this.stop();
    if (
      !this.active &&
      !w.asleep &&
      !this.record.santaHatUnlocked &&
      this.mayKnit(w) &&
      w.idle > KNIT_AFTER_IDLE
    )
      this.begin();

    const knitting = this.active && !w.blocked;
    this.amount += ((knitting ? 1 : 0) - this.amount) * ease(knitting ? 5.2 : 14, dt);
    if (this.amount < 0.002 && !knitting) this.amount = 0;
    if (this.active && w.now >= this.glanceAt) {
      this.glanceUntil = w.now + 1.65;
      this.glanceAt = w.now + 11.5 + 6 * this.random();
    }
    const looking = this.active && w.now < this.glanceUntil;
    this.glance += ((looking ? 1 : 0) - this.glance) * ease(looking ? 6.5 : 4.5, dt);
    if (!this.active) return out;

    this.phase += 3.15 * dt;
    if (!w.displayAwake || this.amount <= 0.45) return out;
    this.sessionSeconds += dt;
    const total = Math.min(MAX_KNITTING_SECONDS, this.record.totalSeconds + dt * this.timeScale);
    this.record = { ...this.record, totalSeconds: total };
    if (!this.record.santaHatUnlocked && total >= HAT_SECONDS) {
      this.unlock();
      out.unlocked = true;
    } else if (
      this.record.santaHatUnlocked &&
      this.timeScale === 1 &&
      this.sessionSeconds >= SESSION_AFTER_HAT
    ) {
      this.finishedThisIdle = true;
      this.stop();
      out.sleep = true;
    } else {
      this.emit('progress', false);
    }
    return out;
  }
}
