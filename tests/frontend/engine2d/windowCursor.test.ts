import { describe, expect, it } from 'vitest';
import { WindowCursor } from '../../../frontend/src/engine2d/windowCursor';

const RECT = { left: 100, top: 50, width: 400, height: 200 };
/** Client pixels to stage units at half scale. */
const half = (x: number, y: number) => ({ x: (x - 100) / 2, y: (y - 50) / 2 });

describe('window cursor', () => {
  it.each([
    ['inside the box over the cat', 0.5, 0.5, true, { x: 100, y: 50 }, true],
    ['inside the box beside the cat', 0.25, 1, false, { x: 50, y: 100 }, false],
    ['left of the box', -0.1, 0.5, true, { x: -20, y: 50 }, false],
    ['above the box', 0.5, -0.2, true, { x: 100, y: -20 }, false],
  ])('%s', (_name, rx, ry, over, at, overCat) => {
    const c = new WindowCursor();
    expect(c.report(rx, ry, over, RECT, half)).toEqual(at);
    expect(c.logical).toEqual(at);
    expect(c.overCat).toBe(overCat);
  });

  it('a canvas without size puts the pointer far off the stage and forgets it', () => {
    const c = new WindowCursor();
    c.report(0.5, 0.5, true, RECT, half);
    const p = c.report(0.5, 0.5, true, RECT, () => null);
    expect(p.x).toBeLessThan(-1000);
    expect(c.logical).toBeNull();
  });
});
