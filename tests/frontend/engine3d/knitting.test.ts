// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  KNIT_AFTER_IDLE,
  type KnitReason,
  type KnitWorld,
  Knitting,
  SESSION_AFTER_HAT,
  knitBusy,
} from '../../../frontend/src/engine3d/knitting';
import { Behaviour } from '../../../frontend/src/engine3d/behaviour';
import { workGrowth } from '../../../frontend/src/engine3d/knit3d';

/** A knitting cat on a fake world: each frame advances the clock; input moves `inputAt`. */
function rig(opts: { random?: number; record?: object } = {}) {
  const reports: { reason: KnitReason; total: number; sessions: number; at: number }[] = [];
  const k = new Knitting(
    () => opts.random ?? 0.5,
    (v, reason) =>
      reports.push({ reason, total: v.totalSeconds, sessions: v.sessionsCount, at: world.now }),
  );
  if (opts.record) k.setState(opts.record);
  const world: KnitWorld = {
    now: 0,
    idle: 0,
    inputAt: 0,
    abrupt: false,
    asleep: false,
    privacy: false,
    busy: false,
    blocked: false,
    displayAwake: true,
  };
  k.seenInput(0);
  const run = (seconds: number, dt = 0.05) => {
    const outs = [];
    for (let t = 0; t < seconds - 1e-9; t += dt) {
      world.now += dt;
      world.idle = world.now - world.inputAt;
      outs.push(k.step(dt, world));
    }
    return outs;
  };
  const input = (abrupt = false) => {
    world.inputAt = world.now;
    world.abrupt = abrupt;
  };
  return { k, world, reports, run, input };
}

describe('knitting sessions', () => {
  it('begin after ten idle seconds before the hat, counting the session', () => {
    const r = rig();
    r.run(KNIT_AFTER_IDLE - 0.2);
    expect(r.k.active).toBe(false);
    r.run(0.5);
    expect(r.k.active).toBe(true);
    expect(r.reports[0]).toMatchObject({ reason: 'start', sessions: 1 });
  });

  it.each([
    ['busy', { busy: true }],
    ['privacy', { privacy: true }],
    ['blocked', { blocked: true }],
    ['asleep', { asleep: true }],
  ] as const)('do not begin while %s, and a running one stops when it turns %s', (_n, w) => {
    const r = rig();
    Object.assign(r.world, w);
    r.run(15);
    expect(r.k.active).toBe(false);
    const s = rig();
    s.run(12);
    expect(s.k.active).toBe(true);
    if ('asleep' in w) return;
    Object.assign(s.world, w);
    s.run(0.1);
    expect(s.k.active).toBe(false);
    expect(s.reports.at(-1)?.reason).toBe('stop');
  });

  it('stop on input, startled only by an abrupt wake, and begin again after the next rest', () => {
    for (const abrupt of [false, true]) {
      const r = rig();
      r.run(12);
      r.input(abrupt);
      const [out] = r.run(0.05);
      expect(r.k.active).toBe(false);
      expect(out!.startle).toBe(abrupt);
      expect(r.reports.at(-1)?.reason).toBe('stop');
      r.run(KNIT_AFTER_IDLE + 0.5);
      expect(r.k.active).toBe(true);
      expect(r.k.record.sessionsCount).toBe(2);
    }
  });

  it('add time only once the pose is in and the display is awake, reporting progress every 2 s', () => {
    const r = rig();
    while (!r.k.active) r.run(0.05);
    r.run(0.05);
    expect(r.k.record.totalSeconds).toBe(0);
    r.run(20);
    const total = r.k.record.totalSeconds;
    expect(total).toBeGreaterThan(19);
    expect(total).toBeLessThanOrEqual(20 + 1e-6);
    const progress = r.reports.filter((x) => x.reason === 'progress');
    for (let i = 1; i < progress.length; i++)
      expect(progress[i]!.at - progress[i - 1]!.at).toBeGreaterThanOrEqual(2 - 1e-9);
    expect(progress.length).toBeGreaterThanOrEqual(8);
    r.world.displayAwake = false;
    r.run(5);
    expect(r.k.record.totalSeconds).toBe(total);
  });

  it('unlock the hat at 5400 s: worn, bubble due, session over, reported at once', () => {
    const r = rig({ record: { totalSeconds: 5390 } });
    r.run(10.05);
    r.run(1);
    const outs = r.run(12);
    expect(outs.filter((o) => o.unlocked)).toHaveLength(1);
    expect(r.k.record).toMatchObject({
      santaHatUnlocked: true,
      wearSantaHat: true,
      santaHatBubbleDismissed: false,
    });
    expect(r.k.active).toBe(false);
    expect(r.reports.at(-1)?.reason).toBe('unlocked');
    // Done for this idle period: no new session however long the rest.
    r.run(40);
    expect(r.k.active).toBe(false);
  });

  it('at time scale 7200 unlock within a second, with reports every 120 ms', () => {
    const r = rig();
    r.k.setTimeScale(7200);
    r.run(10.05);
    r.run(1.5);
    expect(r.k.record.santaHatUnlocked).toBe(true);
    const progress = r.reports.filter((x) => x.reason === 'progress');
    expect(progress.length).toBeGreaterThan(3);
    for (let i = 1; i < progress.length; i++)
      expect(progress[i]!.at - progress[i - 1]!.at).toBeGreaterThanOrEqual(0.12 - 1e-9);
  });

  it.each([
    [0.2, true],
    [0.5, false],
  ])('after the hat, a cat about to sleep knits by chance (draw %s knits: %s)', (draw, knits) => {
    const r = rig({ random: draw, record: { totalSeconds: 6000, wearSantaHat: true } });
    r.run(15);
    expect(r.k.active).toBe(false);
    expect(r.k.sleepOrKnit(r.world)).toBe(!knits);
    expect(r.k.active).toBe(knits);
  });

  it('after the hat, a session ends at 1080 s and the cat sleeps until the next input', () => {
    const r = rig({ random: 0.1, record: { totalSeconds: 6000 } });
    r.run(29);
    expect(r.k.sleepOrKnit(r.world)).toBe(false);
    const outs = r.run(SESSION_AFTER_HAT + 1, 0.5);
    expect(outs.filter((o) => o.sleep)).toHaveLength(1);
    expect(r.k.active).toBe(false);
    expect(r.k.sleepOrKnit(r.world)).toBe(true);
    r.input();
    r.run(0.5);
    expect(r.k.sleepOrKnit(r.world)).toBe(false);
  });

  it('a disabled record never begins', () => {
    const r = rig({ record: { enabled: false } });
    r.run(40);
    expect(r.k.active).toBe(false);
    expect(r.k.sleepOrKnit(r.world)).toBe(true);
  });

  it('setState reports a change of the hat only', () => {
    const r = rig();
    expect(r.k.setState({ sessionsCount: 3 })).toBe(false);
    expect(r.k.setState({ santaHatUnlocked: true })).toBe(true);
    expect(r.k.setState({ wearSantaHat: true })).toBe(true);
    expect(r.k.setState({ totalSeconds: 9000 })).toBe(false);
  });

  it('setProgress below 1 locks the hat again; at 1 it unlocks', () => {
    const r = rig({ record: { totalSeconds: 6000, wearSantaHat: true } });
    expect(r.k.setProgress(0.5)).toBe(false);
    expect(r.k.record).toMatchObject({ totalSeconds: 2700, santaHatUnlocked: false });
    expect(r.k.setProgress(1)).toBe(true);
    expect(r.k.record).toMatchObject({ santaHatUnlocked: true, wearSantaHat: true });
  });
});

describe('the knitted piece', () => {
  it.each([
    [0, 0.56, 0, 0],
    [0.28, 1, null, 0],
    [0.5, 1, null, 0],
    [1, 1, 1, 1],
  ])('at progress %s: cuff %s, cone %s, pom-pom %s', (p, cuff, cone, pom) => {
    const g = workGrowth(p);
    expect(g.cuff).toBeCloseTo(cuff, 5);
    if (cone !== null) expect(g.cone).toBeCloseTo(cone, 5);
    else expect(g.cone).toBeGreaterThan(0);
    expect(g.pom).toBeCloseTo(pom, 5);
  });
});

describe('what keeps the cat from knitting', () => {
  /** A rested cat at noon, put into one state by `set`; the frames after it let the state settle. */
  const cases: [
    string,
    (b: Behaviour) => void,
    { treat?: boolean; contacts?: number; cross?: boolean },
    boolean,
  ][] = [
    ['a resting cat', () => {}, {}, false],
    ['a cross cat', (b) => b.triggerCross(), { cross: true }, false],
    ['an agent at work', (b) => b.setThinking(true), {}, true],
    ['a chin rub', (b) => b.scratchChin(3), {}, true],
    ['a pet', (b) => b.pet(3, 0), {}, true],
    ['dizziness', (b) => b.startDizzy(3.8), {}, true],
    ['a knead', (b) => b.startVignette('knead'), {}, true],
    ['treat feeding', () => {}, { treat: true }, true],
    ['fingers on the trackpad', () => {}, { contacts: 2 }, true],
  ];
  it.each(cases)('%s: busy %s', (_name, set, extra, busy) => {
    const b = new Behaviour({ embedded: false, random: () => 0, hour: () => 12 });
    set(b);
    for (let i = 0; i < 12; i++) b.step(1 / 60);
    expect(b.cross).toBe(extra.cross ?? false);
    expect(knitBusy(b, extra.treat ?? false, extra.contacts ?? 0)).toBe(busy);
  });
});
