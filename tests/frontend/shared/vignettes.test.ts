// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  type IdleFrame,
  VIGNETTE_MS,
  type VignetteAmount,
  type VignetteKind,
  VignetteSchedule,
  easeBody,
  restingBody,
  vignetteShape,
} from '../../../frontend/src/shared/vignettes';

const FRAME = 1 / 60;
const AMOUNTS: VignetteAmount[] = [
  'lids',
  'nod',
  'yawn',
  'stretch',
  'groom',
  'lick',
  'earPress',
  'knead',
];

describe('the body easing into an idle vignette', () => {
  it.each<[VignetteKind, VignetteAmount[]]>([
    ['slowBlink', ['lids']],
    ['doze', ['lids', 'nod']],
    ['yawn', ['yawn']],
    ['stretch', ['stretch']],
    ['groom', ['groom', 'lick', 'earPress']],
    ['knead', ['knead']],
    ['tilt', []],
    ['look', []],
  ])('%s moves %j and nothing else, and rests again after it', (kind, moved) => {
    const body = restingBody();
    const peak = restingBody();
    const frames = Math.round(VIGNETTE_MS[kind] / 1000 / FRAME);
    for (let i = 0; i <= frames; i++) {
      easeBody(body, vignetteShape(kind, i / frames, 1), FRAME);
      for (const a of AMOUNTS) peak[a] = Math.max(peak[a], Math.abs(body[a]));
    }
    for (const a of AMOUNTS) {
      if (moved.includes(a)) expect(peak[a], a).toBeGreaterThan(0.5);
      else expect(peak[a], a).toBeLessThan(1e-9);
    }
    for (let i = 0; i < 90; i++) easeBody(body, null, FRAME);
    for (const a of AMOUNTS) expect(Math.abs(body[a]), a).toBeLessThan(0.01);
  });

  it('takes the same course at any frame rate', () => {
    const course = (dt: number) => {
      const body = restingBody();
      for (let t = 0; t < 1.2 - 1e-9; t += dt)
        easeBody(body, vignetteShape('yawn', t / 2.5, 1), dt);
      return body.yawn;
    };
    expect(course(1 / 30)).toBeCloseTo(course(1 / 120), 1);
  });
});

describe('the idle vignette schedule', () => {
  /**
   * Asks the schedule every frame of an idle stretch at noon, on a clock of `unit` per second;
   * returns the kind and start (seconds) of each vignette it starts.
   */
  function play(
    sched: VignetteSchedule,
    from: number,
    seconds: number,
    random: () => number,
    frame: Partial<IdleFrame> = {},
    unit = 1,
  ): [VignetteKind, number][] {
    const starts: [VignetteKind, number][] = [];
    for (let s = from; s < from + seconds; s += FRAME) {
      const now = s * unit;
      const v = sched.vignette;
      if (v && now - v.start >= v.duration - 1e-9 * unit) sched.vignette = null;
      const started = sched.next(
        { now, idle: now, sleepAfter: 28 * unit, embedded: false, hour: 12, ...frame },
        random,
      );
      if (started) starts.push([started.kind, s]);
    }
    return starts;
  }

  it.each([
    // spread (s), random draw, gap from one random vignette's end to the next (s)
    [4.4, 0, 3.2],
    [4.4, 0.999, 7.6],
    [4.2, 0.999, 7.4],
  ])('with a spread of %f s and draw %f the next is due %f s after one ends', (spread, r, gap) => {
    const sched = new VignetteSchedule(1000, spread, 3);
    const starts = play(sched, 0, 14, () => r);
    expect(starts[0]![1]).toBeCloseTo(3, 1);
    const kind = starts[0]![0];
    const secondStart = starts[1]![1];
    expect(secondStart - starts[0]![1] - VIGNETTE_MS[kind] / 1000).toBeCloseTo(gap, 1);
  });

  it('plays nothing random before 2.6 s of idleness, however early the first is due', () => {
    const starts = play(new VignetteSchedule(1000, 4.4, 0), 0, 3, () => 0);
    expect(starts).toEqual([['tilt', expect.closeTo(2.6, 1)]]);
  });

  it.each([
    // asked first this long after the hearty pet ended (s), kneads at (s after the end) or never
    [0, 1.2],
    [3, 3],
    [6.5, null],
  ])('a hearty pet ended, first asked %f s later, kneads at %s s', (asked, at) => {
    const sched = new VignetteSchedule(1000, 4.4, 100);
    sched.heartyPetEnds(10);
    const knead = play(sched, 10 + asked, 3, () => 0).find(([k]) => k === 'knead');
    if (at === null) expect(knead).toBeUndefined();
    else expect(knead![1] - 10).toBeCloseTo(at, 1);
  });

  it('one yawn and one doze each idle stretch; a new stretch plays them again', () => {
    const sched = new VignetteSchedule(1000, 4.4, 100);
    const fixed = (starts: [VignetteKind, number][]) => starts.filter(([k]) => k !== 'tilt');
    const first = fixed(play(sched, 0, 27, () => 0));
    expect(first.map(([k]) => k)).toEqual(['yawn', 'doze']);
    // Only a short vignette under way may hold either back a little.
    expect(first[0]![1]).toBeGreaterThan(14.5);
    expect(first[0]![1]).toBeLessThan(14.5 + 2.2);
    expect(first[1]![1]).toBeGreaterThan(20.5);
    expect(first[1]![1]).toBeLessThan(20.5 + 2.2);
    expect(fixed(play(sched, 0, 27, () => 0))).toEqual([]);
    sched.newIdleStretch();
    sched.vignette = null;
    expect(fixed(play(sched, 0, 27, () => 0))).toHaveLength(2);
  });

  it('dozes only while more than 1.5 s of the idle time before sleep is left', () => {
    const sched = new VignetteSchedule(1000, 4.4, 100);
    const starts = play(sched, 0, 25, () => 0, { sleepAfter: 21.5 });
    expect(starts.map(([k]) => k)).not.toContain('doze');
  });

  it('keeps the same schedule on a millisecond clock', () => {
    const draws = () => {
      let n = 0;
      return () => [0.3, 0.8, 0.55][n++ % 3]!;
    };
    const inSeconds = play(new VignetteSchedule(1000, 4.4, 3), 0, 30, draws());
    const inMs = play(new VignetteSchedule(1, 4.4, 3000), 0, 30, draws(), {}, 1000);
    expect(inSeconds.length).toBeGreaterThan(3);
    expect(inMs).toEqual(inSeconds);
  });
});
