// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { type CrossTurn, Crossness, isMash } from '../../../frontend/src/shared/crossness';

const FRAME = 1 / 60;

interface Run {
  /** Keys a second typed; each frame with typing counts as a poke. */
  rate?: number;
  excluded?: boolean;
}

/** Steps the machine from `from` for `seconds` (clock in seconds); returns the turns and times. */
function drive(c: Crossness, from: number, seconds: number, run: Run = {}): [CrossTurn, number][] {
  const turns: [CrossTurn, number][] = [];
  const frames = Math.round(seconds / FRAME);
  for (let i = 1; i <= frames; i++) {
    const now = from + i * FRAME;
    if (run.rate) c.poke(now);
    const turn = c.step({ now, dt: FRAME, keyRate: run.rate ?? 0, excluded: !!run.excluded });
    if (turn) turns.push([turn, now]);
  }
  return turns;
}

const firstTurn = (turns: [CrossTurn, number][], kind: CrossTurn) =>
  turns.find(([k]) => k === kind)?.[1] ?? null;

describe('key mashing', () => {
  it.each([
    ['four keys within 0.18 s', [1, 1.05, 1.1, 1.15], 1.15, true],
    ['four keys over more than 0.18 s', [1, 1.05, 1.1, 1.19], 1.19, false],
    ['three keys at once', [1, 1, 1], 1, false],
    ['five keys, the newest four close', [0, 2, 2.02, 2.04, 2.06], 2.06, true],
    ['four close keys seen a while later', [1, 1.05, 1.1, 1.15], 1.4, false],
  ])('%s: %j at %f mash: %s', (_, times, now, mash) => {
    expect(isMash(times, now, 1000)).toBe(mash);
    // The same keys on a millisecond clock.
    expect(
      isMash(
        times.map((t) => t * 1000),
        now * 1000,
        1,
      ),
    ).toBe(mash);
  });
});

describe('annoyance from typing', () => {
  it.each([
    // keys a second, when the cat turns cross (s), or never
    [12, 3.22],
    [10, 7.52],
    [8.5, null],
    [6, null],
  ])('typing %f keys a second turns the cat cross at %s s', (rate, at) => {
    const c = new Crossness(1000, false);
    const turned = firstTurn(drive(c, 0, 12, { rate }), 'turned');
    if (at === null) {
      expect(turned).toBeNull();
      expect(c.annoyance).toBe(0);
    } else expect(turned).toBeCloseTo(at, 1);
  });

  it('fades without pokes only after 2.2 s, at 0.15 a second', () => {
    const c = new Crossness(1000, false);
    c.poke(0);
    c.annoy(0.5, 0);
    drive(c, 0, 2.1);
    expect(c.annoyance).toBe(0.5);
    drive(c, 2.1, 1.9);
    expect(c.annoyance).toBeCloseTo(0.5 - 0.15 * 1.8, 2);
  });

  it('stays within 0..1', () => {
    const c = new Crossness(1000, false);
    for (let i = 0; i < 5; i++) expect(c.annoy(0.32, 0)).toBe(true);
    expect(c.annoyance).toBe(1);
    c.provoke(0, 3);
    expect(c.annoyance).toBe(1);
    const calm = new Crossness(1000, false);
    drive(calm, 0, 5);
    expect(calm.annoyance).toBe(0);
  });
});

describe('anger', () => {
  it.each([
    // annoyance when turned cross, when it calms (s after turning)
    [0.62, 3.2],
    [0.9, 3.56],
    [1, 4.11],
  ])('a cat cross with annoyance %f calms %f s later', (annoyance, after) => {
    const c = new Crossness(1000, false);
    c.provoke(10, annoyance);
    const calmed = firstTurn(drive(c, 10, 6), 'calmed');
    expect(calmed! - 10).toBeCloseTo(after, 1);
    expect([c.cross, c.annoyance]).toEqual([false, 0]);
  });

  it.each([
    // mashing a cross cat counts, when it calms (s after turning)
    [false, 4.11],
    [true, 4.5],
  ])('mashed while cross, annoyed further: %s, calms %f s later', (annoyedWhileCross, after) => {
    const c = new Crossness(1000, annoyedWhileCross);
    c.provoke(0, 1);
    let calmed = NaN;
    for (let now = 0; Number.isNaN(calmed) && now < 6; now += 0.5) {
      c.annoy(0.32, now);
      calmed = firstTurn(drive(c, now, 0.5), 'calmed') ?? NaN;
    }
    expect(calmed).toBeCloseTo(after, 1);
  });

  it('after calming nothing annoys the cat for 8 s, then it can turn cross again', () => {
    const c = new Crossness(1000, false);
    c.provoke(0, 1);
    const calmed = firstTurn(drive(c, 0, 5), 'calmed')!;
    const during = drive(c, 5, calmed + 7.9 - 5, { rate: 20 });
    expect(during).toEqual([]);
    expect(c.annoy(0.32, calmed + 7.9)).toBe(false);
    expect(c.annoyance).toBe(0);
    const after = drive(c, calmed + 7.9, 4, { rate: 20 });
    expect(firstTurn(after, 'turned')).toBeGreaterThan(calmed + 8);
  });

  it('a provoked cat is cross even in the cooldown', () => {
    const c = new Crossness(1000, false);
    c.provoke(0, 0.62);
    drive(c, 0, 3.5);
    expect(c.cooldownUntil).toBeGreaterThan(3.5);
    c.provoke(3.5, 0.62);
    expect([c.cross, c.annoyance]).toEqual([true, 0.62]);
  });

  it('a startle makes a calm cat cross with annoyance at least 0.44, not a cross one again', () => {
    const c = new Crossness(1000, false);
    c.annoy(0.2, 0);
    expect(c.startle(1)).toBe(true);
    expect([c.cross, c.annoyance, c.since]).toEqual([true, 0.44, 1]);
    expect(c.startle(2)).toBe(false);
    expect(c.since).toBe(1);
  });

  it('where the cat cannot be cross, anger ends with no cooldown and annoyance fades at 0.35 a second', () => {
    const c = new Crossness(1000, false);
    c.provoke(0, 1);
    expect(drive(c, 0, 1, { excluded: true })).toEqual([]);
    expect(c.cross).toBe(false);
    expect(c.annoyance).toBeCloseTo(0.65, 2);
    expect(c.cooldownUntil).toBe(-Infinity);
  });

  it('keeps the same times on a millisecond clock', () => {
    const c = new Crossness(1, false);
    c.provoke(0, 1);
    let calmed = -1;
    for (let now = 1000 / 60; calmed < 0 && now < 6000; now += 1000 / 60)
      if (c.step({ now, dt: 1 / 60, keyRate: 0, excluded: false }) === 'calmed') calmed = now;
    expect(calmed).toBeCloseTo(4117, -1);
    expect(c.cooldownUntil).toBeCloseTo(calmed + 8000, 6);
  });
});
