// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  FrameLoop3D,
  FREEZE_AFTER_MS,
  economyDelayMs,
  idlePeriodMs,
  nextPacedAt,
  pacedMode,
  type Loop3DHost,
} from '../../../frontend/src/engine3d/pacing';
import type { Scheduler } from '../../../frontend/src/models/frameClock';

/** A clock that runs animation frames at 60 Hz and timers when due; each frame "works" 2 ms. */
class Clock implements Scheduler {
  t = 0;
  seq = 0;
  frames = new Map<number, (t: number) => void>();
  timers = new Map<number, { at: number; fn: () => void; ms: number }>();
  timerLog: number[] = [];
  now() {
    return this.t;
  }
  requestFrame(cb: (t: number) => void) {
    const id = ++this.seq;
    this.frames.set(id, cb);
    return id;
  }
  cancelFrame(id: number) {
    this.frames.delete(id);
  }
  setTimer(fn: () => void, ms: number) {
    const id = ++this.seq;
    this.timers.set(id, { at: this.t + ms, fn, ms });
    this.timerLog.push(ms);
    return id;
  }
  clearTimer(id: number) {
    this.timers.delete(id);
  }
  run(ms: number) {
    const end = this.t + ms;
    while (this.t < end) {
      this.t += 1000 / 60;
      for (const [id, tm] of [...this.timers])
        if (tm.at <= this.t) {
          this.timers.delete(id);
          tm.fn();
        }
      const due = [...this.frames];
      this.frames.clear();
      for (const [, cb] of due) cb(this.t);
    }
  }
}

interface TestHost extends Loop3DHost {
  frames: number[];
  active: boolean;
  sleep: number;
  deepSleeps: number;
  clock: Clock | null;
}

function host(over: Partial<Loop3DHost> = {}): TestHost {
  const h: TestHost = {
    frames: [] as number[],
    active: true,
    sleep: 0,
    deepSleeps: 0,
    embedded: false,
    clock: null as Clock | null,
    frame(_dt: number, t: number) {
      h.frames.push(t);
      if (h.clock) h.clock.t += 2;
      return true;
    },
    isActive: (): boolean => h.active,
    sleepAmount: () => h.sleep,
    hasTransients: () => false,
    releaseCaches() {},
    onDeepSleep() {
      h.deepSleeps++;
    },
    ...over,
  };
  return h;
}

function loop(over: Partial<Loop3DHost> = {}) {
  const clock = new Clock();
  const h = host(over);
  h.clock = clock;
  const l = new FrameLoop3D(h, clock);
  return { clock, h, l };
}

describe('pacing rules', () => {
  it.each([
    [false, 0, { economy: false, fps: 60 }],
    [true, 0, { economy: true, fps: 30 }],
    [true, 60, { economy: false, fps: 60 }],
    [true, 30, { economy: true, fps: 30 }],
    [false, 30, { economy: false, fps: 30 }],
  ] as const)('game %s, cap %s', (game, cap, want) => {
    expect(pacedMode(game, cap)).toEqual(want);
  });

  it('spaces economy frames about 42 ms apart whatever the work took, at least 8 ms', () => {
    expect(economyDelayMs(5, 1000 / 60)).toBe(31);
    expect(economyDelayMs(60, 16.67)).toBe(8);
  });

  it('keeps the paced beat unless it fell a whole interval behind', () => {
    expect(nextPacedAt(100, 110, 60)).toBeCloseTo(116.667, 2);
    expect(nextPacedAt(100, 200, 60)).toBeCloseTo(216.667, 2);
    expect(nextPacedAt(null, 50, 30)).toBeCloseTo(83.333, 2);
  });

  it.each([
    [{ sleepAmount: 0, deepSleepMs: 0 }, 55],
    [{ sleepAmount: 0, deepSleepMs: 0, economy: true }, 75],
    [{ sleepAmount: 0.97, deepSleepMs: 1000 }, 100],
    [{ sleepAmount: 0.97, deepSleepMs: 31_000 }, 250],
    [{ sleepAmount: 0.97, deepSleepMs: 301_000 }, 500],
  ])('idle period for %o', (input, want) => {
    expect(idlePeriodMs({ waiting: false, economy: false, ...input })).toBe(want);
  });
});

describe('the 3D frame loop', () => {
  it('draws at the display rate while active and slows to idle frames otherwise', () => {
    const { clock, h, l } = loop();
    l.start();
    clock.run(1000);
    const active = h.frames.length;
    expect(active).toBeGreaterThan(50);
    h.active = false;
    clock.run(200);
    h.frames.length = 0;
    clock.run(1000);
    const gaps = h.frames.slice(1).map((t: number, i: number) => t - h.frames[i]!);
    for (const g of gaps) {
      expect(g).toBeGreaterThanOrEqual(55 - 2 - 0.35 * (1000 / 60));
      expect(g).toBeLessThan(70);
    }
  });

  it('keeps the display rate with a game in front when the cap is 60, and waits on a timer with the cap at 30', () => {
    const capped = loop();
    capped.l.setFpsCap(60);
    capped.l.setGameActive(true);
    capped.l.start();
    capped.clock.run(1000);
    expect(capped.clock.timerLog).toEqual([]);
    expect(capped.h.frames.length).toBeGreaterThan(50);

    const eco = loop();
    eco.l.setFpsCap(30);
    eco.l.setGameActive(true);
    eco.l.start();
    eco.clock.run(1000);
    expect(eco.clock.timerLog.length).toBeGreaterThan(10);
    for (const ms of eco.clock.timerLog) expect(ms).toBe(economyDelayMs(2, eco.l.refreshMs));
  });

  it('freezes after ten minutes of deep sleep and restarts at once on a wake', () => {
    const { clock, h, l } = loop();
    h.active = false;
    h.sleep = 1;
    l.start();
    clock.run(FREEZE_AFTER_MS - 5000);
    expect(l.frozen).toBe(false);
    clock.run(10_000);
    expect(l.frozen).toBe(true);
    expect(l.pending).toBeNull();
    const n = h.frames.length;
    clock.run(5000);
    expect(h.frames.length).toBe(n);
    l.wake();
    expect(l.pending).toBe('frame');
    clock.run(20);
    expect(h.frames.length).toBe(n + 1);
    expect(h.deepSleeps).toBeGreaterThanOrEqual(2);
  });

  it('freezes a sleeping cat whose "z" effects stop when the loop says, as the engine does', () => {
    // The engine's sleep "z": one every 1.35 s, each alive 2.3 s, while the loop lets them rise.
    const zs: number[] = [];
    let nextZ = 0;
    const { clock, h, l } = loop({
      frame(_dt, t) {
        if (l.sleepEffectsDue(t) && t >= nextZ) {
          zs.push(t + 2300);
          nextZ = t + 1350;
        }
        return true;
      },
      hasTransients: () => zs.some((end) => end > clock.now()),
    });
    h.active = false;
    h.sleep = 1;
    l.start();
    clock.run(FREEZE_AFTER_MS + 10_000);
    expect(l.frozen).toBe(true);
    expect(zs.length).toBeGreaterThan(300);
    expect(l.sleepEffectsDue(clock.now())).toBe(false);
    l.wake();
    expect(l.sleepEffectsDue(clock.now())).toBe(true);
  });

  it('never freezes an embedded instance', () => {
    const { clock, h, l } = loop({ embedded: true });
    h.active = false;
    h.sleep = 1;
    l.start();
    clock.run(FREEZE_AFTER_MS + 60_000);
    expect(l.frozen).toBe(false);
    expect(l.pending).not.toBeNull();
  });

  it('does not draw while the display sleeps, even when started', () => {
    const { clock, h, l } = loop();
    l.setDisplaySleeping(true);
    l.start();
    clock.run(500);
    expect(h.frames).toEqual([]);
    l.setDisplaySleeping(false);
    clock.run(100);
    expect(h.frames.length).toBeGreaterThan(0);
  });
});

describe('the slow clock of idle frames', () => {
  it.each([
    // active, sleep, knitting, step the frames carry
    [true, 0, false, 0],
    [false, 0, false, 100],
    [false, 0.5, false, 100],
    [false, 1, false, 200],
    [false, 0, true, 0],
  ] as const)('active %s, sleep %s, knitting %s: step %s', (active, sleep, knitting, step) => {
    const steps: number[] = [];
    const { clock, h, l } = loop({
      knitting: () => (knitting ? { amount: 1, fast: false, sessionMs: 0 } : null),
    });
    h.frame = (_dt, _t, s) => {
      steps.push(s);
      return true;
    };
    h.active = active;
    h.sleep = sleep;
    l.start();
    clock.run(300);
    steps.length = 0;
    clock.run(2000);
    expect(steps.length).toBeGreaterThan(0);
    expect(new Set(steps)).toEqual(new Set([step]));
  });

  it('a frame asked for by a wake is not an idle frame, and kept pictures are counted', () => {
    const steps: number[] = [];
    const { clock, h, l } = loop();
    h.frame = (_dt, _t, s) => {
      steps.push(s);
      return s === 0;
    };
    h.active = false;
    l.start();
    clock.run(1000);
    const kept = l.framesSkipped;
    expect(kept).toBeGreaterThan(5);
    expect(l.framesRendered).toBe(1);
    steps.length = 0;
    l.wake();
    clock.run(20);
    expect(steps).toEqual([0]);
    expect(l.framesRendered).toBe(2);
    expect(l.framesSkipped).toBe(kept);
  });
});
