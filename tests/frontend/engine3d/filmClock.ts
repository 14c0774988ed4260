import type { Scheduler } from '../../../frontend/src/models/frameClock';

/** Timers run when the test moves the clock. */
export class Clock implements Scheduler {
  t = 5000;
  private seq = 0;
  private timers = new Map<number, { at: number; fn: () => void }>();
  now() {
    return this.t;
  }
  requestFrame() {
    return 0;
  }
  cancelFrame() {}
  setTimer(fn: () => void, ms: number) {
    const id = ++this.seq;
    this.timers.set(id, { at: this.t + ms, fn });
    return id;
  }
  clearTimer(id: number) {
    this.timers.delete(id);
  }
  async advance(ms: number) {
    const end = this.t + ms;
    while (this.t < end) {
      this.t = Math.min(end, this.t + 4);
      for (const [id, tm] of [...this.timers]) {
        if (tm.at <= this.t) {
          this.timers.delete(id);
          tm.fn();
        }
      }
      await Promise.resolve();
      await Promise.resolve();
    }
  }
}
