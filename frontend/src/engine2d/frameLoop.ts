// Adaptive frame pacing: four tiers (action, ambient, idle, sleep), a measured
// display refresh period, the fps cap and game throttle, and a deep-sleep freeze.
// Only one animation-frame request or one timer is pending at any time.

import {
  IDLE_SHOWN_STEP_MS,
  SLEEP_SHOWN_STEP_MS,
  type Scheduler,
  ShownTick,
  normalizeFpsCap,
} from '../models/frameClock';

export type Tier = 'action' | 'ambient' | 'idle' | 'sleep';

/** What the loop asks of the engine it drives. */
export interface LoopHost {
  /** Anything that needs full frame rate right now (besides the recent-action window). */
  actionBusy(now: number): boolean;
  /** Anything that needs the ambient rate (besides the recent-ambient window). */
  ambientBusy(now: number): boolean;
  sleepAmount(): number;
  /** True while particles, key bubbles or mouse badges are alive. */
  hasTransients(): boolean;
  /** True while the cursor is over the cat (the macOS ambient interval depends on it). */
  cursorOverCat(): boolean;
  update(dt: number, t: number): void;
  /**
   * A fingerprint of what the next frame would show, coarse enough that the slow idle motion
   * changes it only when the drawing would visibly move; null when it cannot tell.
   */
  frameKey?(): string | null;
  /**
   * True while only a slow settle (the fade into sleep) holds the action tier, whose frames the
   * fingerprint follows: those keep their rate but an unchanged picture is not drawn again.
   */
  settling?(now: number): boolean;
  render(): void;
  afterRender(): void;
  onDeepSleep(): void;
  releaseCaches(): void;
}

export const ACTION_HOLD_MS = 2200;

/**
 * Whether the swinging spine or head spring holds the action tier: only for an awake cat that is
 * neither peeking nor in an idle vignette, which move these springs at the ambient rate.
 */
export function springSwingWantsAction(s: {
  swinging: boolean;
  sleep: number;
  vignette: boolean;
  peek: number;
}): boolean {
  return s.swinging && s.sleep < 0.5 && !s.vignette && s.peek <= 0.002;
}
export const AMBIENT_HOLD_MS = 1800;

/**
 * A frame fingerprint from numbers and the step each is told apart at: values within one step
 * of each other draw the same picture to the eye.
 */
export function quantizedKey(parts: readonly (readonly [value: number, step: number])[]): string {
  let key = '';
  for (const [value, step] of parts) key += `${Math.round(value / step)},`;
  return key;
}

export class FrameLoop {
  running = false;
  hibernated = false;
  displaySleeping = false;
  tier: Tier = 'action';
  vsyncMs = 16.67;
  highRefreshHits = 0;
  refreshSamples = 0;
  lastActionAt = -Infinity;
  lastAmbientAt = -Infinity;
  deepSleepSinceMs = 0;
  fpsCap: 0 | 30 | 60 = 0;
  gameActive = false;
  /** Frames drawn since construction (for tests and the benchmark). */
  framesDrawn = 0;
  /** Idle or sleep frames left undrawn because nothing visible changed. */
  framesSkipped = 0;

  private rafId: number | null = null;
  private timerId: number | null = null;
  private lastRenderAt = -Infinity;
  private lastUpdateAt: number | null = null;
  private prevFrameTime: number | null = null;
  /** Whether the pending (or last) callback was a direct animation frame rather than a timer's. */
  private directFrame = false;
  private deepSleepSignalled = false;
  /** The fingerprint of the frame on the canvas, when it was drawn in a slow tier. */
  private drawnKey: string | null = null;
  private readonly shown = new ShownTick();

  constructor(
    private readonly host: LoopHost,
    private readonly sched: Scheduler,
    private readonly opts: { isMacDesktop: boolean; allowDeepSleepFreeze: boolean },
  ) {}

  get pending(): 'frame' | 'timer' | null {
    return this.rafId !== null ? 'frame' : this.timerId !== null ? 'timer' : null;
  }

  // --- constants that depend on the platform --------------------------------

  private ambientInterval(): number {
    return this.opts.isMacDesktop && !this.host.cursorOverCat() ? 58 : 44;
  }
  private idleInterval(): number {
    return this.opts.isMacDesktop ? 100 : 66;
  }
  private sleepInterval(now: number): number {
    if (this.deepSleepSinceMs === 0) return 100;
    const slept = now - this.deepSleepSinceMs;
    if (slept >= (this.opts.isMacDesktop ? 75_000 : 300_000)) return 500;
    if (slept >= 30_000) return 250;
    return 100;
  }
  private freezeAfterMs(): number {
    return this.opts.isMacDesktop ? 120_000 : 600_000;
  }
  /** ms until the loop would freeze in deep sleep (Infinity when it is not on its way). */
  freezeInMs(now: number): number {
    if (!this.opts.allowDeepSleepFreeze || this.deepSleepSinceMs === 0) return Infinity;
    return this.deepSleepSinceMs + this.freezeAfterMs() - now;
  }
  private gameThrottled(): boolean {
    return this.gameActive && this.fpsCap !== 60;
  }

  /** The interval the current tier aims at. */
  targetInterval(now: number): number {
    switch (this.tier) {
      case 'action':
        if (this.gameThrottled()) return 42;
        return this.fpsCap === 30 ? 33.33 : 16.67;
      case 'ambient':
        return this.ambientInterval();
      case 'idle':
        return this.idleInterval();
      case 'sleep':
        return this.sleepInterval(now);
    }
  }

  private minSpacing(now: number): number {
    switch (this.tier) {
      case 'action': {
        if (this.gameThrottled() || this.fpsCap === 30)
          return Math.max(20, 33.33 - 0.45 * this.vsyncMs);
        if (this.vsyncMs < 13.5) return Math.max(10, 16.67 - 0.45 * this.vsyncMs);
        return 0;
      }
      case 'ambient':
        return Math.max(36, this.ambientInterval() - 8);
      case 'idle':
        return Math.max(56, this.idleInterval() - 10);
      case 'sleep':
        return Math.round(0.85 * this.sleepInterval(now));
    }
  }

  computeTier(now: number): Tier {
    if (now - this.lastActionAt < ACTION_HOLD_MS || this.host.actionBusy(now)) return 'action';
    if (this.host.sleepAmount() > 0.95) return 'sleep';
    if (now - this.lastAmbientAt < AMBIENT_HOLD_MS || this.host.ambientBusy(now)) return 'ambient';
    return 'idle';
  }

  // --- lifecycle ------------------------------------------------------------

  start(): void {
    this.running = true;
    if (this.displaySleeping || this.pending) return;
    this.resetClock();
    this.tier = 'action';
    this.requestFrame();
  }

  stop(): void {
    this.running = false;
    this.cancelPending();
    this.resetClock();
  }

  setDisplaySleeping(sleeping: boolean): void {
    this.displaySleeping = sleeping;
    if (sleeping) {
      this.cancelPending();
      this.host.releaseCaches();
    } else if (this.running && !this.pending) {
      this.requestFrame();
    }
  }

  setFpsCap(value: unknown): void {
    this.fpsCap = normalizeFpsCap(value);
  }

  setGameActive(active: boolean): void {
    const was = this.gameActive;
    this.gameActive = active;
    if (was && !active && this.tier === 'action' && this.timerId !== null) {
      this.cancelPending();
      this.requestFrame();
    }
  }

  /** An event that wants full frame rate. */
  wakeAction(t = this.sched.now()): void {
    this.lastActionAt = t;
    this.lastAmbientAt = t;
    this.deepSleepSinceMs = 0;
    if (!this.running || this.displaySleeping) return;
    if (this.hibernated) {
      this.hibernated = false;
      this.tier = 'action';
      this.requestFrame();
      return;
    }
    if (this.timerId !== null && this.tier !== 'action') {
      this.cancelPending();
      this.tier = 'action';
      this.requestFrame();
    } else if (!this.pending) {
      this.requestFrame();
    }
  }

  /** An event that wants the ambient rate only. */
  wakeAmbient(t = this.sched.now()): void {
    this.lastAmbientAt = t;
    if (!this.running || this.displaySleeping) return;
    if (this.hibernated) {
      this.hibernated = false;
      this.tier = 'ambient';
      this.requestFrame();
      return;
    }
    if (
      this.timerId !== null &&
      (this.tier === 'idle' || this.tier === 'sleep') &&
      t - this.lastRenderAt >= this.ambientInterval() - 6
    ) {
      this.cancelPending();
      this.requestFrame();
    } else if (!this.pending) {
      this.requestFrame();
    }
  }

  // --- the frame ------------------------------------------------------------

  private resetClock(): void {
    this.drawnKey = null;
    this.shown.reset();
    this.lastUpdateAt = null;
    this.prevFrameTime = null;
    this.lastRenderAt = -Infinity;
  }

  private cancelPending(): void {
    if (this.rafId !== null) this.sched.cancelFrame(this.rafId);
    if (this.timerId !== null) this.sched.clearTimer(this.timerId);
    this.rafId = null;
    this.timerId = null;
  }

  private requestFrame(direct = true): void {
    this.directFrame = direct;
    const id = this.sched.requestFrame((t) => this.frame(t, id));
    this.rafId = id;
  }

  private wait(ms: number): void {
    this.timerId = this.sched.setTimer(() => {
      this.timerId = null;
      this.requestFrame(false);
    }, ms);
  }

  private measureRefresh(t: number): void {
    if (this.directFrame && this.prevFrameTime !== null) {
      const T = t - this.prevFrameTime;
      if (T >= 3.2 && T <= 25) {
        if (T < 13.5) {
          this.highRefreshHits = Math.min(4, this.highRefreshHits + 1);
          if (this.highRefreshHits >= 2) this.vsyncMs = Math.min(this.vsyncMs, T);
        } else {
          this.highRefreshHits = Math.max(0, this.highRefreshHits - 1);
          if (this.highRefreshHits === 0) {
            this.vsyncMs = this.refreshSamples === 0 ? T : 0.75 * this.vsyncMs + 0.25 * T;
          }
        }
        this.refreshSamples = Math.min(8, this.refreshSamples + 1);
      }
    }
    this.prevFrameTime = t;
  }

  private trackSleepStretch(now: number): void {
    if (this.tier === 'sleep') {
      if (this.deepSleepSinceMs === 0) this.deepSleepSinceMs = now;
    } else {
      this.deepSleepSinceMs = 0;
    }
  }

  /** Draws the frame unless its fingerprint shows the picture on the canvas would stay the same. */
  private drawIfChanged(t: number): void {
    // Every drawn frame makes the web view composite the window again, so the tiers below action
    // leave the canvas alone while its picture would stay the same, and the idle and sleeping cat
    // whose motion the fingerprint follows is shown on a slow clock; the action tier draws every
    // frame that changed while only settling into sleep, and every frame otherwise.
    const keyed =
      this.tier !== 'action' ||
      (t - this.lastActionAt >= ACTION_HOLD_MS && (this.host.settling?.(t) ?? false));
    const key = keyed ? (this.host.frameKey?.() ?? null) : null;
    const step =
      key === null || this.tier === 'ambient' || this.tier === 'action'
        ? 0
        : this.tier === 'idle'
          ? IDLE_SHOWN_STEP_MS
          : SLEEP_SHOWN_STEP_MS;
    if (key !== null && (key === this.drawnKey || (step > 0 && !this.shown.due(t, step)))) {
      this.framesSkipped++;
    } else {
      this.drawnKey = key;
      this.shown.drew(t);
      this.host.render();
      this.framesDrawn++;
      this.host.afterRender();
    }
  }

  private frame(t: number, id: number): void {
    if (this.rafId !== id) return;
    this.rafId = null;
    if (!this.running || this.displaySleeping) return;
    this.measureRefresh(t);
    const throttled = this.gameThrottled();
    this.tier = this.computeTier(t);
    this.trackSleepStretch(t);

    const n = this.minSpacing(t);
    const elapsed = t - this.lastRenderAt;
    if (elapsed < n) {
      if (this.tier === 'action' && !throttled) this.requestFrame();
      else this.wait(Math.max(4, this.targetInterval(t) - elapsed - 0.35 * this.vsyncMs));
      return;
    }

    const maxDt = this.tier === 'sleep' ? 0.55 : 0.05;
    const dt =
      this.lastUpdateAt === null
        ? 1 / 60
        : Math.min(maxDt, Math.max(0.001, (t - this.lastUpdateAt) / 1000));
    this.lastUpdateAt = t;
    this.lastRenderAt = t;
    const drawStart = this.sched.now();
    this.host.update(dt, t);
    this.drawIfChanged(t);
    // A restart from inside the frame owns the loop now.
    if (this.pending || !this.running) return;

    const sleep = this.host.sleepAmount();
    if (sleep > 0.96 && !this.deepSleepSignalled) {
      this.deepSleepSignalled = true;
      this.host.onDeepSleep();
    } else if (sleep < 0.2) {
      this.deepSleepSignalled = false;
    }

    this.tier = this.computeTier(t);
    this.trackSleepStretch(t);
    if (
      this.tier === 'sleep' &&
      this.opts.allowDeepSleepFreeze &&
      this.deepSleepSinceMs !== 0 &&
      t - this.deepSleepSinceMs >= this.freezeAfterMs() &&
      sleep > 0.98 &&
      !this.host.hasTransients()
    ) {
      this.cancelPending();
      this.hibernated = true;
      this.host.releaseCaches();
      this.host.onDeepSleep();
      return;
    }
    if (this.tier === 'action' && !throttled) {
      this.requestFrame();
    } else {
      const spent = this.sched.now() - drawStart;
      this.wait(Math.max(throttled ? 8 : 4, this.targetInterval(t) - spent - 0.35 * this.vsyncMs));
    }
  }
}
