import { describe, expect, it, vi } from 'vitest';
import {
  FILM_UNIT,
  FilmPlayer,
  StageController,
  filmCanvasScale,
  toPageGeometry,
  yowlDue,
  type FilmScene,
} from '../../../frontend/src/engine3d/handoverFilm';
import { Clock } from './filmClock';

const geometry = (width: number) => ({
  baseWidth: 420,
  baseHeight: 440,
  width,
  height: 440,
  offsetX: 0,
  offsetY: 0,
});

describe('the stage geometry in page pixels', () => {
  it.each([
    ['same size', 420, 440, geometry(890), geometry(890)],
    [
      'a page at half the height',
      420,
      220,
      geometry(890),
      { baseWidth: 210, baseHeight: 220, width: 445, height: 220, offsetX: 0, offsetY: 0 },
    ],
    [
      'a narrower page',
      300,
      440,
      geometry(890),
      {
        baseWidth: 300,
        baseHeight: 440,
        width: 890 * (300 / 420),
        height: 440,
        offsetX: 0,
        offsetY: 0,
      },
    ],
  ])('%s', (_, w, h, g, want) => {
    const got = toPageGeometry(g, w, h);
    for (const [k, v] of Object.entries(want)) expect(got[k as keyof typeof got]).toBeCloseTo(v);
  });
});

describe('the picture canvas resolution', () => {
  it.each([
    ['the nearest camera: one pixel per logical pixel', 1 / FILM_UNIT, 1],
    ['a sharper screen still paints at full resolution', 2.5 / FILM_UNIT, 1],
    ['a farther camera paints fewer', 0.8 / FILM_UNIT, 0.8],
    ['never below half', 0.2 / FILM_UNIT, 0.5],
    ['an unknown view', Number.NaN, 0.75],
    ['an endless one', Number.POSITIVE_INFINITY, 0.75],
  ])('%s', (_, perUnit, k) => {
    expect(filmCanvasScale(perUnit)).toBeCloseTo(k);
  });
});

describe('the squabble cue', () => {
  // Threshold 0.72 s, the sound's cue 0.76 s.
  it.each([
    ['the frame that reaches the cue', false, 0.74, 0.76, true],
    ['before the cue', false, 0.72, 0.74, false],
    ['a film that jumped past the threshold in one frame', false, 0.7, 0.78, false],
    ['a film already at the threshold', false, 0.72, 0.9, true],
    ['only once', true, 0.8, 0.82, false],
  ])('%s', (_, yowled, previous, now, want) => {
    expect(yowlDue(yowled, previous, now, 0.72, 0.76)).toBe(want);
  });
});

function stage(answer: unknown, canvas: { width: number; height: number }) {
  const clock = new Clock();
  const calls: string[] = [];
  const seen: unknown[] = [];
  const host = {
    begin: async (id: number) => {
      calls.push(`begin ${id}`);
      return answer;
    },
    end: async (id: number) => {
      calls.push(`end ${id}`);
    },
    onSettled: () => calls.push('settled'),
  };
  const c = new StageController(
    host,
    clock,
    () => canvas,
    (g) => seen.push(g),
  );
  return { c, clock, calls, seen };
}

describe('the stage controller', () => {
  it('is ready once the canvas takes the widened size, and ends once', async () => {
    const canvas = { width: 420, height: 440 };
    const { c, clock, calls } = stage(geometry(890), canvas);
    const begun = c.begin();
    await clock.advance(40);
    canvas.width = 890;
    await clock.advance(40);
    expect(await begun).toBe(true);
    const id = c.id;
    expect(calls).toEqual([`begin ${id}`]);
    canvas.width = 420;
    await c.end();
    await c.end();
    expect(calls).toEqual([`begin ${id}`, `end ${id}`, 'settled']);
    expect(c.id).toBeNull();
  });

  it.each([
    ['an invalid answer', { baseWidth: 420 }],
    ['a stage no wider than its base', geometry(421)],
  ])('answers false and ends the stage for %s', async (_, answer) => {
    const { c, clock, calls } = stage(answer, { width: 420, height: 440 });
    const begun = c.begin();
    await clock.advance(100);
    expect(await begun).toBe(false);
    expect(calls.filter((x) => x.startsWith('end'))).toHaveLength(1);
    expect(calls).toContain('settled');
  });

  it('takes ever larger ids', async () => {
    const { c, clock } = stage(geometry(421), { width: 420, height: 440 });
    const first = c.begin();
    const id1 = c.id!;
    await clock.advance(50);
    await first;
    const second = c.begin();
    expect(c.id!).toBeGreaterThan(id1);
    await clock.advance(50);
    await second;
  });
});

describe('the film player', () => {
  const scene = (painted: number[]): FilmScene => ({
    paintCats: (_ctx, t) => painted.push(t),
    dispose: vi.fn(),
  });
  const ctx = () =>
    ({
      canvas: { width: 10, height: 10 },
      clearRect() {},
      save() {},
      restore() {},
      setTransform() {},
    }) as unknown as CanvasRenderingContext2D;

  it('starts at 0 on a wide stage and at 0.36 s on a narrow one, and ends at 5 s', async () => {
    for (const [wide, start] of [
      [true, 0],
      ['narrow', 0.36],
    ] as const) {
      const clock = new Clock();
      const painted: number[] = [];
      const p = new FilmPlayer(
        clock,
        async () => scene(painted),
        async () => wide,
        ctx,
        () => {},
      );
      await clock.advance(8);
      expect(p.poll(50).state).toBe('playing');
      expect(painted[0]).toBeCloseTo(start);
      await clock.advance(2000);
      expect(p.poll(50).time).toBeCloseTo(start + 2, 1);
      await clock.advance(4000);
      expect(p.poll(50)).toMatchObject({ state: 'ended', time: 5 });
    }
  });

  it('fails when the stage is unavailable or the preparation takes over 15 s', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const clock = new Clock();
    const lost = new FilmPlayer(
      clock,
      async () => scene([]),
      async () => false,
      ctx,
      () => {},
    );
    await clock.advance(8);
    expect(lost.poll(50).state).toBe('failed');
    expect(String(warn.mock.calls[0]?.[1])).toMatch('Stage unavailable');
    const slow = new FilmPlayer(
      clock,
      () => new Promise(() => {}),
      null,
      ctx,
      () => {},
    );
    expect(slow.poll(50).state).toBe('pending');
    await clock.advance(15001);
    expect(slow.poll(50).state).toBe('failed');
    expect(warn.mock.calls.some((c) => String(c[0]).includes('prepare timed out after'))).toBe(
      true,
    );
  });
});
