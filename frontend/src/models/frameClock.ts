// The clock both engines pace their frames by: the browser's animation frames and timers behind
// one seam (tests drive a simulated one), the slow clock the idle and sleeping cat is shown on,
// and the user's frame-rate cap.

export interface Scheduler {
  now(): number;
  requestFrame(cb: (t: number) => void): number;
  cancelFrame(id: number): void;
  setTimer(cb: () => void, ms: number): number;
  clearTimer(id: number): void;
}

export function browserScheduler(): Scheduler {
  return {
    now: () => performance.now(),
    requestFrame: (cb) => requestAnimationFrame(cb),
    cancelFrame: (id) => cancelAnimationFrame(id),
    setTimer: (cb, ms) => window.setTimeout(cb, ms),
    clearTimer: (id) => window.clearTimeout(id),
  };
}

/**
 * The idle and sleeping cat moves slowly enough to be shown on a slow clock, 10 and 5 pictures a
 * second, the low ends of their tiers' ranges, whatever the loop's own rate.
 */
export const IDLE_SHOWN_STEP_MS = 100;
export const SLEEP_SHOWN_STEP_MS = 200;

/** The tick of a slow clock in which a picture was last drawn. */
export class ShownTick {
  private drawnAt = -Infinity;

  /** Whether a frame at t falls in a later tick of the step than the last drawn picture. */
  due(t: number, stepMs: number): boolean {
    return Math.floor(t / stepMs) !== Math.floor(this.drawnAt / stepMs);
  }

  drew(t: number): void {
    this.drawnAt = t;
  }

  reset(): void {
    this.drawnAt = -Infinity;
  }
}

export function normalizeFpsCap(value: unknown): 0 | 30 | 60 {
  return value === 30 || value === 60 ? value : 0;
}
