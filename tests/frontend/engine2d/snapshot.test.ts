import { describe, expect, it } from 'vitest';
import { opaqueBox } from '../../../frontend/src/engine2d/snapshot';

/** A `w` × `h` RGBA picture with the given rectangles filled at alpha `a`. */
function picture(w: number, h: number, rects: [number, number, number, number, number][]) {
  const data = new Uint8ClampedArray(w * h * 4);
  for (const [x0, y0, x1, y1, a] of rects)
    for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) data[(y * w + x) * 4 + 3] = a;
  return data;
}

describe('snapshot crop', () => {
  it.each([
    ['a shape in the middle, widened by the margin', [[40, 30, 70, 60, 255]], [34, 24, 76, 66]],
    ['the margin stops at the picture edge', [[0, 0, 99, 20, 255]], [0, 0, 99, 26]],
    ['a faint shadow is not drawn', [[40, 30, 70, 60, 20]], null],
    ['too small a shape leaves the picture whole', [[40, 30, 48, 60, 255]], null],
    ['an empty picture', [], null],
    [
      'two shapes share one box',
      [
        [10, 10, 30, 30, 255],
        [60, 70, 80, 90, 200],
      ],
      [4, 4, 86, 96],
    ],
  ] as const)('%s', (_name, rects, want) => {
    const box = opaqueBox(picture(100, 100, rects as never), 100, 100);
    expect(box && [box.x0, box.y0, box.x1, box.y1]).toEqual(want);
  });
});
