import { describe, expect, it } from 'vitest';
import {
  FrameLoop,
  type LoopHost,
  quantizedKey,
  springSwingWantsAction,
} from '../../../frontend/src/engine2d/frameLoop';
import { type Scheduler, normalizeFpsCap } from '../../../frontend/src/models/frameClock';

/** A simulated clock: animation frames land on the display's vsync, timers at their due time. */
class SimScheduler implements Scheduler {
  t = 0;
  private seq = 0;
  private queue: { at: number; id: number; kind: 'frame' | 'timer'; fn: (t: number) => void }[] =
    [];
  constructor(
    public vsync = 1000 / 60,
    public drawCost = 2,
  ) {}
  now() {
    return this.t;
  }
  requestFrame(cb: (t: number) => void) {
    const id = ++this.seq;
    const at = (Math.floor(this.t / this.vsync + 1e-9) + 1) * this.vsync;
    this.queue.push({ at, id, kind: 'frame', fn: cb });
    return id;
  }
  cancelFrame(id: number) {
    this.queue = this.queue.filter((e) => e.id !== id);
  }
  setTimer(cb: () => void, ms: number) {
    const id = ++this.seq;
    this.queue.push({ at: this.t + ms, id, kind: 'timer', fn: () => cb() });
    return id;
  }
  clearTimer(id: number) {
    this.cancelFrame(id);
  }
  pendingCount() {
    return this.queue.length;
  }
  runUntil(end: number) {
    for (;;) {
      this.queue.sort((a, b) => a.at - b.at);
      const next = this.queue[0];
      if (!next || next.at > end) break;
      this.queue.shift();
      this.t = next.at;
      next.fn(next.at);
    }
    this.t = end;
  }
}

interface FakeHost extends LoopHost {
  busy: boolean;
  ambient: boolean;
  sleep: number;
  transients: boolean;
  renders: number[];
  dts: number[];
  deepSleeps: number;
  released: number;
}

function makeHost(sched: SimScheduler): FakeHost {
  const host: FakeHost = {
    busy: false,
    ambient: false,
    sleep: 0,
    transients: false,
    renders: [],
    dts: [],
    deepSleeps: 0,
    released: 0,
    actionBusy: () => host.busy,
    ambientBusy: () => host.ambient,
    sleepAmount: () => host.sleep,
    hasTransients: () => host.transients,
    cursorOverCat: () => false,
    update: (dt) => {
      host.dts.push(dt);
    },
    render: () => {
      host.renders.push(sched.t);
      sched.t += sched.drawCost;
    },
    afterRender: () => {},
    onDeepSleep: () => {
      host.deepSleeps++;
    },
    releaseCaches: () => {
      host.released++;
    },
  };
  return host;
}

function setup(opts: { vsync?: number; isMacDesktop?: boolean; freeze?: boolean } = {}) {
  const sched = new SimScheduler(opts.vsync);
  const host = makeHost(sched);
  const loop = new FrameLoop(host, sched, {
    isMacDesktop: opts.isMacDesktop ?? false,
    allowDeepSleepFreeze: opts.freeze ?? true,
  });
  return { sched, host, loop };
}

const meanInterval = (times: number[]) =>
  (times[times.length - 1]! - times[0]!) / (times.length - 1);
const since = (times: number[], t0: number) => times.filter((t) => t >= t0);

describe('action tier pacing', () => {
  it.each([
    // fpsCap, game, target interval (ms). Timer waits end on the next vsync, so on
    // a 60 Hz display a 42 ms target lands on the third frame (50 ms).
    [60, true, 16.67],
    [60, false, 16.67],
    [0, false, 16.67],
    [0, true, 42],
    [30, false, 33.33],
    [30, true, 42],
  ] as const)('fpsCap %i with game %s aims at %f ms', (cap, game, want) => {
    const { sched, host, loop } = setup();
    loop.setFpsCap(cap);
    loop.setGameActive(game);
    host.busy = true;
    loop.start();
    sched.runUntil(2000);
    const interval = meanInterval(since(host.renders, 500));
    expect(interval).toBeGreaterThanOrEqual(want - 0.5);
    expect(interval).toBeLessThan(want + sched.vsync);
  });

  it('a 120 Hz display is detected after two short intervals and the action tier keeps near 60 fps', () => {
    const { sched, host, loop } = setup({ vsync: 1000 / 120 });
    host.busy = true;
    loop.start();
    sched.runUntil(1000);
    expect(loop.vsyncMs).toBeCloseTo(1000 / 120, 1);
    const gaps = since(host.renders, 200)
      .map((t, i, a) => (i ? t - a[i - 1]! : Infinity))
      .slice(1);
    expect(Math.min(...gaps)).toBeGreaterThanOrEqual(
      Math.max(10, 16.67 - 0.45 * (1000 / 120)) - 1e-6,
    );
    expect(meanInterval(since(host.renders, 200))).toBeLessThan(18);
  });

  it('clearing the game flag while waiting on an action timer requests a frame at once', () => {
    const { sched, host, loop } = setup();
    loop.setGameActive(true);
    host.busy = true;
    loop.start();
    sched.runUntil(500);
    expect(loop.pending).toBe('timer');
    loop.setGameActive(false);
    expect(loop.pending).toBe('frame');
  });
});

describe('slower tiers', () => {
  it.each([
    // tier setup, mac desktop, expected interval range
    ['ambient', false, [44, 44 + 16.7]],
    ['idle', false, [66, 66 + 16.7]],
    ['idle', true, [100, 100 + 16.7]],
    ['sleep', false, [100, 100 + 16.7]],
  ] as const)('%s (mac %s) draws within %j ms', (tier, mac, [lo, hi]) => {
    const { sched, host, loop } = setup({ isMacDesktop: mac });
    host.ambient = tier === 'ambient';
    host.sleep = tier === 'sleep' ? 1 : 0;
    loop.start();
    sched.runUntil(12_000);
    const interval = meanInterval(since(host.renders, 4000));
    expect(loop.tier).toBe(tier);
    expect(interval).toBeGreaterThanOrEqual(lo);
    expect(interval).toBeLessThanOrEqual(hi);
  });

  it('the sleep tier slows to 250 ms after 30 s and 500 ms after 300 s', () => {
    const { sched, host, loop } = setup({ freeze: false });
    host.sleep = 1;
    loop.start();
    sched.runUntil(60_000);
    expect(meanInterval(since(host.renders, 40_000))).toBeCloseTo(250, -1);
    sched.runUntil(400_000);
    expect(meanInterval(since(host.renders, 310_000))).toBeCloseTo(500, -1);
    expect(loop.hibernated).toBe(false);
  });
});

describe('frames whose picture would not change', () => {
  // The fingerprint flips every `every` updates (null: the host cannot tell).
  function keyed(every: number | null) {
    const env = setup({ freeze: false });
    let updates = 0;
    env.host.update = (dt) => {
      env.host.dts.push(dt);
      updates++;
    };
    env.host.frameKey = () => (every === null ? null : String(Math.floor(updates / every)));
    return env;
  }

  it.each([
    // tier, key period in updates (null: no key), expected drawn share of updates
    ['idle', 5, 0.2],
    ['idle', null, 1],
    ['sleep', 3, 1 / 3],
    ['ambient', 4, 0.25],
    ['action', 5, 1],
    // A picture that changes every frame: idle frames come every 66 ms and are shown ten times
    // a second, sleep frames every 100 ms five times a second; ambient and action draw them all.
    ['idle', 1, 2 / 3],
    ['sleep', 1, 0.5],
    ['sleep', null, 1],
    ['ambient', 1, 1],
    ['action', 1, 1],
    // Settling into sleep keeps the action rate but draws only the frames that changed.
    ['settling', 5, 0.2],
    ['settling', 1, 1],
    ['settling', null, 1],
  ] as const)(
    '%s tier with a key changing every %s updates draws %f of them',
    (name, every, share) => {
      const { sched, host, loop } = keyed(every);
      const tier = name === 'settling' ? 'action' : name;
      host.settling = () => name === 'settling';
      host.busy = tier === 'action';
      host.ambient = tier === 'ambient';
      host.sleep = tier === 'sleep' ? 1 : 0;
      loop.start();
      sched.runUntil(3000);
      const [drawn0, updates0] = [host.renders.length, host.dts.length];
      sched.runUntil(20_000);
      const drawn = host.renders.length - drawn0,
        updates = host.dts.length - updates0;
      expect(loop.tier).toBe(tier);
      expect(drawn / updates).toBeCloseTo(share, 1);
      expect(loop.framesDrawn + loop.framesSkipped).toBe(host.dts.length);
      if (share === 1) expect(loop.framesSkipped).toBe(0);
    },
  );

  it('settling draws every frame again while a recent action holds the tier', () => {
    const { sched, host, loop } = keyed(1e9);
    host.busy = true;
    host.settling = () => true;
    loop.start();
    sched.runUntil(3000);
    const settled = host.renders.length;
    sched.runUntil(4000);
    expect(host.renders.length).toBe(settled);
    loop.wakeAction(sched.t);
    sched.runUntil(4000 + 2000);
    // About 60 frames a second for the two seconds of the action's hold.
    expect(host.renders.length - settled).toBeGreaterThan(100);
    const held = host.renders.length;
    sched.runUntil(8000);
    expect(host.renders.length - held).toBeLessThan(15);
  });

  it('a still idle picture is drawn again after a wake, a restart or a resize of its key', () => {
    const { sched, host, loop } = keyed(1e9);
    loop.start();
    sched.runUntil(5000);
    const still = host.renders.length;
    sched.runUntil(10_000);
    expect(host.renders.length).toBe(still);
    // A wake passes through the action tier, which always draws.
    loop.wakeAction(sched.t);
    sched.runUntil(10_100);
    expect(host.renders.length).toBeGreaterThan(still);
    // After a stop and start the canvas may hold anything: the first idle frame draws.
    sched.runUntil(15_000);
    loop.stop();
    const before = host.renders.length;
    loop.start();
    sched.runUntil(15_050);
    expect(host.renders.length).toBe(before + 1);
  });

  it.each([
    // value, step, other value, same key
    [0.74, 0.5, 0.76, false],
    [0.6, 0.5, 0.74, true],
    [-0.24, 0.5, 0.24, true],
    [12.004, 0.01, 12.0, true],
  ])('quantizedKey(%f at %f) equals that of %f: %s', (a, step, b, same) => {
    expect(quantizedKey([[a, step]]) === quantizedKey([[b, step]])).toBe(same);
  });
});

describe('deep sleep, display sleep and wakes', () => {
  it('freezes after 600 s of deep sleep, and a key press restarts at once with dt clamped to 0.05', () => {
    const { sched, host, loop } = setup();
    host.sleep = 1;
    loop.start();
    sched.runUntil(599_000);
    expect(loop.hibernated).toBe(false);
    sched.runUntil(605_000);
    expect(loop.hibernated).toBe(true);
    expect(loop.pending).toBeNull();
    expect(host.deepSleeps).toBe(2); // once on falling asleep, once on freezing
    expect(host.released).toBe(1);
    const drawn = host.renders.length;
    sched.runUntil(700_000);
    expect(host.renders.length).toBe(drawn);
    host.sleep = 0;
    loop.wakeAction(sched.t);
    sched.runUntil(700_020);
    expect(host.renders.length).toBe(drawn + 1);
    expect(host.dts[host.dts.length - 1]).toBe(0.05);
    expect(loop.tier).toBe('action');
  });

  it('freezes after 120 s on a macOS desktop, never while transients live or freezing is off', () => {
    const mac = setup({ isMacDesktop: true });
    mac.host.sleep = 1;
    mac.loop.start();
    mac.sched.runUntil(125_000);
    expect(mac.loop.hibernated).toBe(true);

    const busy = setup();
    busy.host.sleep = 1;
    busy.host.transients = true;
    busy.loop.start();
    busy.sched.runUntil(700_000);
    expect(busy.loop.hibernated).toBe(false);

    const off = setup({ freeze: false });
    off.host.sleep = 1;
    off.loop.start();
    off.sched.runUntil(700_000);
    expect(off.loop.hibernated).toBe(false);
  });

  it('display sleep before start draws nothing until the display wakes', () => {
    const { sched, host, loop } = setup();
    loop.setDisplaySleeping(true);
    loop.start();
    sched.runUntil(1000);
    expect(host.renders).toEqual([]);
    loop.setDisplaySleeping(false);
    sched.runUntil(1100);
    expect(host.renders.length).toBeGreaterThan(0);
  });

  it('stop cancels the pending frame; only one request is ever pending', () => {
    const { sched, host, loop } = setup();
    host.ambient = true;
    loop.start();
    for (let t = 0; t < 3000; t += 37) {
      sched.runUntil(t);
      if (t % 3 === 0) loop.wakeAction(t);
      else loop.wakeAmbient(t);
      expect(sched.pendingCount()).toBeLessThanOrEqual(1);
    }
    loop.stop();
    expect(sched.pendingCount()).toBe(0);
    const drawn = host.renders.length;
    sched.runUntil(5000);
    expect(host.renders.length).toBe(drawn);
  });

  it('a wake while waiting in the idle tier cuts the timer short', () => {
    const { sched, host, loop } = setup();
    loop.start();
    sched.runUntil(5000);
    expect(loop.tier).toBe('idle');
    expect(loop.pending).toBe('timer');
    const last = host.renders[host.renders.length - 1]!;
    loop.wakeAction(sched.t);
    sched.runUntil(sched.t + 17);
    expect(host.renders[host.renders.length - 1]).toBeGreaterThan(last);
    expect(loop.tier).toBe('action');
  });
});

it.each([
  [30, 30],
  [60, 60],
  [0, 0],
  [45, 0],
  ['60', 0],
  [null, 0],
] as const)('fps cap %j -> %i', (v, want) => {
  expect(normalizeFpsCap(v)).toBe(want);
});

describe('a swinging spine or head spring', () => {
  const awake = { swinging: true, sleep: 0, vignette: false, peek: 0 };
  it.each([
    ['holds the action tier for an awake cat', awake, true],
    ['not once it has settled', { ...awake, swinging: false }, false],
    ['not for a dozing cat', { ...awake, sleep: 0.5 }, false],
    ['not during an idle vignette', { ...awake, vignette: true }, false],
    ['not while peeking', { ...awake, peek: 0.3 }, false],
    ['still at a peek too small to see', { ...awake, peek: 0.002 }, true],
  ])('%s', (_name, state, want) => {
    expect(springSwingWantsAction(state)).toBe(want);
  });
});
