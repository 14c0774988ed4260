import { describe, expect, it } from 'vitest';
import {
  type Fishing2DHook,
  type FishingDrawContext,
  type FishingPose,
  PurrlinEngine,
  applyFishingPose,
  fintoroFishingLook,
} from '../../../frontend/src/engine2d/engine';
import type { Scheduler } from '../../../frontend/src/models/frameClock';
import { pondPose } from '../../../frontend/src/activities/fishingPond2d';
import type { Phase } from '../../../frontend/src/activities/fishingGame';

/** A 2D context that accepts every call and draws nothing. */
function nullContext(): CanvasRenderingContext2D {
  const store: Record<string | symbol, unknown> = {};
  const fn = (): unknown => new Proxy(() => {}, handler);
  const handler: ProxyHandler<object> = {
    get: (_t, k) => (k in store ? store[k] : k === 'measureText' ? () => ({ width: 0 }) : fn),
    set: (_t, k, v) => {
      store[k] = v;
      return true;
    },
    apply: () => new Proxy(() => {}, handler),
  };
  return new Proxy(() => {}, handler) as unknown as CanvasRenderingContext2D;
}

/** A clock that runs frames and timers only when told to. */
class ManualClock implements Scheduler {
  t = 1000;
  private seq = 0;
  private frames = new Map<number, (t: number) => void>();
  private timers = new Map<number, { at: number; cb: () => void }>();
  now = () => this.t;
  requestFrame = (cb: (t: number) => void) => {
    this.frames.set(++this.seq, cb);
    return this.seq;
  };
  cancelFrame = (id: number) => void this.frames.delete(id);
  setTimer = (cb: () => void, ms: number) => {
    this.timers.set(++this.seq, { at: this.t + ms, cb });
    return this.seq;
  };
  clearTimer = (id: number) => void this.timers.delete(id);
  /** Advances the clock in 16 ms steps, running what falls due. */
  run(ms: number): void {
    const end = this.t + ms;
    while (this.t < end) {
      this.t += 16;
      for (const [id, tm] of [...this.timers]) {
        if (tm.at > this.t) continue;
        this.timers.delete(id);
        tm.cb();
      }
      const due = [...this.frames];
      this.frames.clear();
      for (const [, cb] of due) cb(this.t);
    }
  }
}

function makeEngine(): { engine: PurrlinEngine; clock: ManualClock } {
  // jsdom has no canvas: every canvas the engine makes draws nowhere.
  HTMLCanvasElement.prototype.getContext = (() =>
    nullContext()) as unknown as HTMLCanvasElement['getContext'];
  (globalThis as { Path2D?: unknown }).Path2D ??= class {
    constructor() {
      return new Proxy(this, { get: () => () => {} });
    }
  };
  const canvas = document.createElement('canvas');
  const clock = new ManualClock();
  const engine = new PurrlinEngine(canvas, { scheduler: clock, allowDeepSleepFreeze: false });
  engine.start();
  return { engine, clock };
}

/** A scene that returns a fixed pose and draws both arms to fixed hands. */
function testHook(pose: FishingPose | null): Fishing2DHook & {
  steps: number;
  last: FishingDrawContext | null;
} {
  return {
    steps: 0,
    last: null,
    step(_dt) {
      this.steps++;
      return pose;
    },
    drawBackground() {},
    drawForeground(info) {
      this.last = info;
      info.drawArm('left', info.leftShoulder.x, info.leftShoulder.y, 100, 100, 0);
      info.drawArm('right', info.rightShoulder.x, info.rightShoulder.y, 120, 100, 0.3);
    },
  };
}

describe('fishing pose over the cat face', () => {
  const base = () => ({ gazeX: 0.2, gazeY: -0.1, squint: 0.3, curiosity: 0.1, anger: 0.4 });
  it.each([
    ['empty pose keeps everything', {}, base()],
    [
      'eyes follow and clamp',
      { eyeLookX: 2, eyeLookY: -0.5 },
      { ...base(), gazeX: 1, gazeY: -0.5 },
    ],
    ['happy raises the squint only', { happy: 1 }, { ...base(), squint: 1 }],
    ['a lower mood never lowers the own one', { cross: 0.1, curious: 0 }, base()],
    [
      'cross and curious rise',
      { cross: 0.85, curious: 1 },
      { ...base(), anger: 0.85, curiosity: 1 },
    ],
  ])('%s', (_name, pose, want) => {
    const p = base();
    applyFishingPose(p, pose as FishingPose);
    expect(p).toEqual(want);
  });

  it.each([
    [null, 0, 0],
    [{ happy: 1, eyeLookX: 1 }, 0.72, 3],
    [{ curious: 1 }, 0.46, 0],
    [{ cross: 0.85, eyeLookX: -0.5 }, 0.46, -1.5],
  ])('the portrait character blushes with %j', (pose, blush, gx) => {
    const look = fintoroFishingLook(pose as FishingPose | null);
    expect(look.blush).toBe(blush);
    expect(look.gaze.x).toBeCloseTo(gx);
  });
});

describe('the pond scene pose per phase', () => {
  const head = { x: 100, y: 50 };
  const bob = { x: 220, y: 170 };
  it.each<[Phase, boolean, Partial<FishingPose>]>([
    ['waiting', false, { curious: 0, cross: 0, happy: 0, tailBoost: 0 }],
    ['casting', false, { curious: 0.5 }],
    ['bite', false, { curious: 1, tailBoost: 5.5 }],
    ['reeling', true, { cross: 0.25, tailBoost: 3.5 }],
    ['reeling', false, { cross: 0.55, tailBoost: 3.5 }],
    ['caught', false, { happy: 1 }],
    ['escaped', false, { cross: 0.85 }],
  ])('%s (on the fish: %s)', (phase, onFish, want) => {
    expect(pondPose(phase, 0.25, onFish, head, bob)).toMatchObject(want);
  });

  it('looks toward the bobber and hops only early in a catch', () => {
    const p = pondPose('waiting', 0, false, head, bob);
    expect(p.eyeLookX).toBe(1);
    expect(p.eyeLookY).toBe(1);
    expect(pondPose('waiting', 0, false, head, { x: 40, y: 50 }).eyeLookX).toBeCloseTo(-0.5);
    expect(pondPose('caught', 0.25, false, head, bob).hopY).toBeGreaterThan(5);
    expect(pondPose('caught', 0.8, false, head, bob).hopY).toBe(0);
  });
});

describe('the engine while a fishing scene runs', () => {
  it('applies the scene pose to the face and drops it with the scene', () => {
    const { engine, clock } = makeEngine();
    const hook = testHook({ eyeLookX: -0.9, eyeLookY: 0.6, happy: 1, cross: 0.7 });
    engine.setFishing2DHook(hook);
    clock.run(400);
    expect(hook.steps).toBeGreaterThan(0);
    const pose = engine.partsFrame()!.rig.pose;
    expect(pose.gazeX).toBeCloseTo(-0.9);
    expect(pose.gazeY).toBeCloseTo(0.6);
    expect(pose.squint).toBeGreaterThanOrEqual(1);
    expect(pose.anger).toBeGreaterThanOrEqual(0.7);
    engine.setFishing2DHook(null);
    clock.run(400);
    const after = engine.partsFrame()!.rig.pose;
    expect(after.anger).toBeLessThan(0.7);
    expect(after.gazeX).not.toBeCloseTo(-0.9);
  });

  const inputs: [string, (e: PurrlinEngine) => void, (e: PurrlinEngine) => boolean][] = [
    [
      'a key',
      (e) => e.onKeyDown(66),
      (e) => [e.getPawState().left.mode, e.getPawState().right.mode].includes('poke'),
    ],
    ['a click', (e) => e.onMouseDown('left'), (e) => e.getPawState().left.mode === 'mouse'],
    [
      'a gamepad press',
      (e) => e.onGamepadState({ buttons: 0xffff, lt: 1, rt: 1 }),
      (e) => Math.abs(e.partsFrame()!.rig.pose.squash) > 0.01,
    ],
  ];
  it.each(inputs)('%s moves the cat, but not while fishing', (_name, send, moved) => {
    for (const fishing of [false, true]) {
      const { engine, clock } = makeEngine();
      if (fishing) engine.setFishing2DHook(testHook(null));
      clock.run(800);
      send(engine);
      clock.run(48);
      expect(moved(engine)).toBe(!fishing);
    }
  });

  it('lets go of held keys when the scene starts', () => {
    const { engine, clock } = makeEngine();
    engine.onKeyDown(65);
    clock.run(48);
    engine.setFishing2DHook(testHook(null));
    clock.run(1500);
    const paws = engine.getPawState();
    expect([paws.left.mode, paws.right.mode]).not.toContain('poke');
  });

  it('offers each arm to the painted arm first and never lets the cat fall asleep', () => {
    const { engine, clock } = makeEngine();
    const offered: string[] = [];
    engine.onDrawCustomFishingArm = (_ctx, side) => {
      offered.push(side);
      return side === 'left';
    };
    const hook = testHook(null);
    engine.setFishing2DHook(hook);
    clock.run(200);
    expect(offered.slice(0, 2)).toEqual(['left', 'right']);
    expect(hook.last!.isAnimeChibi).toBe(false);
    expect(Number.isFinite(hook.last!.leftShoulder.x)).toBe(true);
    expect(hook.last!.leftShoulder.x).toBeLessThan(hook.last!.rightShoulder.x);
    clock.run(4 * 60_000);
    expect(engine.partsFrame()!.rig.pose.sleep).toBe(0);
    engine.setFishing2DHook(null);
    clock.run(4 * 60_000);
    expect(engine.partsFrame()!.rig.pose.sleep).toBeGreaterThan(0.5);
  });
});
