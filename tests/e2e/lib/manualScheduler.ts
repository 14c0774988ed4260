// A clock for the engine harnesses: animation frames at 60 Hz and timers run only when a test
// advances it, so every frame is repeatable.
import type { Scheduler } from "../../../frontend/src/engine2d/frameLoop";

export class ManualScheduler implements Scheduler {
  t = 1000;
  private seq = 0;
  private frames = new Map<number, (t: number) => void>();
  private timers = new Map<number, { at: number; fn: () => void }>();
  now() { return this.t; }
  requestFrame(cb: (t: number) => void) { const id = ++this.seq; this.frames.set(id, cb); return id; }
  cancelFrame(id: number) { this.frames.delete(id); }
  setTimer(fn: () => void, ms: number) { const id = ++this.seq; this.timers.set(id, { at: this.t + ms, fn }); return id; }
  clearTimer(id: number) { this.timers.delete(id); }
  advance(ms: number) {
    const end = this.t + ms;
    while (this.t < end) {
      this.t = Math.min(end, this.t + 1000 / 60);
      for (const [id, tm] of [...this.timers]) if (tm.at <= this.t) { this.timers.delete(id); tm.fn(); }
      const due = [...this.frames];
      this.frames.clear();
      for (const [, cb] of due) cb(this.t);
    }
  }
}
