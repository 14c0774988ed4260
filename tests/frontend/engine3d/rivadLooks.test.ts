import { describe, expect, it } from 'vitest';
import { lidEdges, limitPupil } from '../../../frontend/src/engine3d/rivadLooks';

describe("rivad's lids", () => {
  const shows = (x: number, y: number, blink: number, smile: number) => {
    const [upper, lower] = lidEdges(x, blink, smile);
    return y < upper && y > lower;
  };
  it.each([
    ['an open eye shows its centre and edge', 0, 0, 0, 0, true],
    ['an open eye shows low in the middle', 0, -0.9, 0, 0, true],
    ['a closed eye shows nothing', 0, -0.44, 1, 0, false],
    ['a half blink hides the top', 0, 0.5, 0.5, 0, false],
    ['a half blink keeps the middle', 0, 0, 0.5, 0, true],
    ['a half smile hides the bottom', 0, -0.5, 0, 0.5, false],
    ['a half smile keeps the top', 0, 0.6, 0, 0.5, true],
    ['a full smile hides the top too', 0, 0.6, 0, 1, false],
  ])('%s', (_, x, y, blink, smile, want) => {
    expect(shows(x, y, blink, smile)).toBe(want);
  });

  it('curves a smiling lower lid up: higher in the middle than at the sides', () => {
    const [, mid] = lidEdges(0, 0, 0.5);
    const [, side] = lidEdges(0.8, 0, 0.5);
    expect(mid).toBeGreaterThan(side + 0.15);
  });
});

describe("rivad's pupils stay in the iris", () => {
  const round = (r: number) => () => r;
  it.each([
    ['a small gaze moves freely', [0.1, 0], 0.25, [0.1, 0]],
    ['a far gaze is capped in length', [3, 4], 0.25, [0.15, 0.2]],
  ])('%s', (_, [gx, gy], max, want) => {
    const [x, y] = limitPupil(gx!, gy!, round(0.94), round(0.42), max);
    expect(x).toBeCloseTo(want[0]!, 6);
    expect(y).toBeCloseTo(want[1]!, 6);
  });

  it('pulls a pupil back until its outline fits a narrow iris along every direction', () => {
    // An iris only a little larger than the pupil: the cap alone would push the pupil out.
    const [x, y] = limitPupil(0.25, 0, round(0.5), round(0.42), 0.25);
    expect(Math.hypot(x, y)).toBeLessThanOrEqual(0.08 + 1e-9);
    expect(x).toBeGreaterThan(0);
    for (let i = 0; i < 16; i++) {
      const a = (i / 16) * 2 * Math.PI;
      expect(Math.hypot(x + 0.42 * Math.cos(a), y + 0.42 * Math.sin(a))).toBeLessThanOrEqual(0.5);
    }
  });
});
