// Demand-driven frame pacing of the 3D engine: paced 30 or 60 fps while the cat is active, an
// economy rate while a game is in front, slow idle frames, slower ones in deep sleep, and a freeze
// after ten minutes of it. The frame-rate cap and the scheduler are those both engines share.

import {
  IDLE_SHOWN_STEP_MS,
  SLEEP_SHOWN_STEP_MS,
  type Scheduler,
  normalizeFpsCap,
} from '../models/frameClock';

export { normalizeFpsCap };

export const FREEZE_AFTER_MS = 600_000;
/** Sleep "z" effects stop this long into deep sleep so that none is alive when the freeze is due. */
export const LAST_Z_AT_MS = 597_000;

export interface PacedMode {
  economy: boolean;
  fps: 30 | 60;
}

export function pacedMode(gameActive: boolean, fpsCap: 0 | 30 | 60): PacedMode {
  const economy = gameActive && fpsCap !== 60;
  return { economy, fps: economy || fpsCap === 30 ? 30 : 60 };
}

/** The economy timer: about 24 frames per second whatever the work took. */
export function economyDelayMs(workMs: number, refreshMs: number): number {
  return Math.max(8, Math.round(42 - workMs - 0.35 * refreshMs));
}

/** When the next paced active frame is due: keeps the beat unless it fell a whole interval behind. */
export function nextPacedAt(prevScheduled: number | null, t: number, fps: 30 | 60): number {
  const interval = 1000 / fps;
  if (prevScheduled !== null && prevScheduled + interval > t - interval) {
    return prevScheduled + interval;
  }
  return t + interval;
}

export interface IdleInput {
  waiting: boolean;
  economy: boolean;
  sleepAmount: number;
  deepSleepMs: number;
  knitting?: { amount: number; fast: boolean; sessionMs: number } | null;
}

/** The period of idle frames. */
export function idlePeriodMs(i: IdleInput): number {
  if (i.waiting) return 66;
  if (i.knitting && i.knitting.amount >= 0.96)
    return i.knitting.fast ? 33 : i.knitting.sessionMs >= 120_000 ? 100 : 66;
  if (i.sleepAmount > 0.96) {
    if (i.deepSleepMs >= 300_000) return 500;
    if (i.deepSleepMs >= 30_000) return 250;
    return i.economy ? 110 : 100;
  }
  return i.economy ? 75 : 55;
}

export function idleDelayMs(periodMs: number, workMs: number, refreshMs: number): number {
  return Math.max(4, Math.round(periodMs - workMs - 0.35 * refreshMs));
}

/** What the loop asks of the engine. */
export interface Loop3DHost {
  /**
   * Updates and draws one frame; false when the picture was kept. `shownStepMs`, when not 0, is
   * the slow clock an idle frame's slow motion is shown on: within a tick already drawn the
   * frame may keep the picture.
   */
  frame(dt: number, t: number, shownStepMs: number): boolean;
  isActive(t: number): boolean;
  sleepAmount(): number;
  /** A knitting session's pacing, or null without one. */
  knitting?(): { amount: number; fast: boolean; sessionMs: number } | null;
  /** Key bubbles or effect sprites are alive, or anything else that must not be frozen mid-way. */
  hasTransients(): boolean;
  embedded: boolean;
  releaseCaches(): void;
  onDeepSleep(): void;
}

export class FrameLoop3D {
  running = false;
  displaySleeping = false;
  gameActive = false;
  fpsCap: 0 | 30 | 60 = 0;
  frozen = false;
  refreshMs = 1000 / 60;
  framesRendered = 0;
  framesSkipped = 0;
  deepSleepStart = 0;
  private rafId: number | null = null;
  private timerId: number | null = null;
  private timerKind: 'active' | 'idle' | null = null;
  private prevFrameAt: number | null = null;
  private prevCallbackAt: number | null = null;
  private nextPaced: number | null = null;
  private deepSleepSignalled = false;
  /** The pending frame was asked for by the idle timer (not by a wake or the active pace). */
  private idleFrame = false;

  constructor(
    private readonly host: Loop3DHost,
    private readonly sched: Scheduler,
  ) {}

  get pending(): 'frame' | 'timer' | null {
    return this.rafId !== null ? 'frame' : this.timerId !== null ? 'timer' : null;
  }

  start(): void {
    this.running = true;
    if (this.displaySleeping || this.pending) return;
    this.resetPacing();
    this.request();
  }

  stop(): void {
    this.running = false;
    this.cancel();
    this.resetPacing();
    this.frozen = false;
    this.deepSleepStart = 0;
  }

  setDisplaySleeping(sleeping: boolean): void {
    this.displaySleeping = sleeping;
    if (sleeping) {
      this.cancel();
      this.resetPacing();
      this.host.releaseCaches();
    } else if (this.running && !this.pending) {
      this.deepSleepStart = 0;
      this.request();
    }
  }

  setGameActive(active: boolean): void {
    const was = this.gameActive;
    this.gameActive = active;
    if (was && !active && this.timerKind === 'active') {
      this.cancel();
      this.request();
    }
  }

  setFpsCap(value: unknown): void {
    this.fpsCap = normalizeFpsCap(value);
  }

  /** Input or a setter: draw soon, and thaw a frozen loop. */
  wake(): void {
    if (!this.running || this.displaySleeping) return;
    if (this.frozen) {
      this.frozen = false;
      this.deepSleepStart = 0;
      if (!this.pending) this.request();
      return;
    }
    if (this.timerId !== null && this.timerKind === 'idle') {
      this.cancel();
      this.request();
    } else if (!this.pending) {
      this.request();
    }
  }

  private resetPacing(): void {
    this.prevFrameAt = null;
    this.prevCallbackAt = null;
    this.nextPaced = null;
  }

  private cancel(): void {
    if (this.rafId !== null) this.sched.cancelFrame(this.rafId);
    if (this.timerId !== null) this.sched.clearTimer(this.timerId);
    this.rafId = this.timerId = null;
    this.timerKind = null;
  }

  private request(idleFrame = false): void {
    this.idleFrame = idleFrame;
    const id = this.sched.requestFrame((t) => this.onFrame(t, id));
    this.rafId = id;
  }

  private after(ms: number, kind: 'active' | 'idle'): void {
    this.timerKind = kind;
    this.timerId = this.sched.setTimer(() => {
      this.timerId = null;
      this.timerKind = null;
      if (this.running && !this.displaySleeping) this.request(kind === 'idle');
    }, ms);
  }

  /** Whether sleep "z" effects may still rise at t: none once the freeze is near. */
  sleepEffectsDue(t: number): boolean {
    return this.deepSleepStart === 0 || t - this.deepSleepStart < LAST_Z_AT_MS;
  }

  /** The slow clock of an idle frame: knitting keeps its own pace, active frames draw all. */
  private shownStepMs(): number {
    if (!this.idleFrame || this.host.knitting?.()) return 0;
    return this.host.sleepAmount() > 0.96 ? SLEEP_SHOWN_STEP_MS : IDLE_SHOWN_STEP_MS;
  }

  private onFrame(t: number, id: number): void {
    if (this.rafId !== id) return;
    this.rafId = null;
    if (!this.running || this.displaySleeping) return;
    if (this.prevCallbackAt !== null) {
      const gap = t - this.prevCallbackAt;
      if (gap >= 2.5 && gap <= 25) this.refreshMs = Math.min(1000 / 60, gap);
    }
    this.prevCallbackAt = t;
    const mode = pacedMode(this.gameActive, this.fpsCap);
    if (this.nextPaced !== null && t + Math.min(2.2, 0.35 * this.refreshMs) < this.nextPaced) {
      this.request();
      return;
    }
    const dt =
      this.prevFrameAt === null
        ? 1 / 60
        : Math.min(0.05, Math.max(0.001, (t - this.prevFrameAt) / 1000));
    this.prevFrameAt = t;
    const work0 = this.sched.now();
    if (this.host.frame(dt, t, this.shownStepMs())) this.framesRendered++;
    else this.framesSkipped++;
    if (this.pending || !this.running) return;
    const work = this.sched.now() - work0;

    const sleep = this.host.sleepAmount();
    if (sleep > 0.96) {
      if (this.deepSleepStart === 0) this.deepSleepStart = t;
      if (!this.deepSleepSignalled) {
        this.deepSleepSignalled = true;
        this.host.releaseCaches();
        this.host.onDeepSleep();
      }
    } else if (sleep < 0.2) {
      this.deepSleepSignalled = false;
      this.deepSleepStart = 0;
      this.frozen = false;
    }
    if (sleep <= 0.95) {
      this.deepSleepStart = 0;
      this.frozen = false;
    }

    if (this.host.isActive(t)) {
      if (mode.economy) {
        this.nextPaced = null;
        this.after(economyDelayMs(work, this.refreshMs), 'active');
      } else {
        this.nextPaced = nextPacedAt(this.nextPaced, t, mode.fps);
        this.request();
      }
      return;
    }
    this.nextPaced = null;
    const deepMs = sleep > 0.96 && this.deepSleepStart !== 0 ? t - this.deepSleepStart : 0;
    if (!this.host.embedded && deepMs >= FREEZE_AFTER_MS && !this.host.hasTransients()) {
      this.frozen = true;
      this.host.releaseCaches();
      this.host.onDeepSleep();
      return;
    }
    const period = idlePeriodMs({
      waiting: false,
      economy: mode.economy,
      sleepAmount: sleep,
      deepSleepMs: deepMs,
      knitting: this.host.knitting?.() ?? null,
    });
    this.after(idleDelayMs(period, work, this.refreshMs), 'idle');
  }
}
