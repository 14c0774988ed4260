// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { StrokeDetector3D } from '../../../frontend/src/engine3d/strokes';

/** Feeds points 20 ms apart; returns the first index at which a stroke was reported, or −1. */
function firstStroke(d: StrokeDetector3D, pts: [number, number][], t0 = 0, gap = 0.02): number {
  return pts.findIndex(([x, y], i) => d.move(x, y, t0 + i * gap));
}
const line = (n: number, step: number, from = 0): [number, number][] =>
  Array.from({ length: n }, (_, i) => [from + i * step, 0]);

describe('StrokeDetector3D (window fractions: shortest travel 0.032, longest step 0.28)', () => {
  it('a long slide one way is a stroke once it has gone 5.2 times the shortest travel', () => {
    // 0.01 a step: 0.1664 of travel takes 17 steps after the first point.
    expect(firstStroke(new StrokeDetector3D(0.032, 0.28), line(30, 0.01))).toBe(17);
  });

  it('rubbing to and fro counts at the turn once the way there was long enough', () => {
    const rub: [number, number][] = [...line(5, 0.01), ...line(5, -0.01, 0.03)];
    expect(firstStroke(new StrokeDetector3D(0.032, 0.28), rub)).toBe(5);
    // A shorter way before the turn is not a stroke.
    const twitch: [number, number][] = [...line(3, 0.01), ...line(3, -0.01, 0.01)];
    expect(firstStroke(new StrokeDetector3D(0.032, 0.28), twitch)).toBe(-1);
  });

  it.each([
    ['jitter below a twelfth of the shortest travel', line(60, 0.002)],
    ['jumps longer than the longest step', line(10, 0.3)],
  ])('%s never counts', (_, pts) => {
    expect(firstStroke(new StrokeDetector3D(0.032, 0.28), pts)).toBe(-1);
  });

  it('a pause of more than 0.45 s starts over', () => {
    const d = new StrokeDetector3D(0.032, 0.28);
    expect(firstStroke(d, line(12, 0.01))).toBe(-1);
    // Had it gone on, six more steps would have made a stroke; after a pause it takes seventeen.
    expect(firstStroke(d, line(17, 0.01, 0.12), 0.22 + 0.5)).toBe(-1);
    expect(d.move(0.29, 0, 0.72 + 17 * 0.02)).toBe(true);
  });
});
