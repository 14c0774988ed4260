import { describe, expect, it } from 'vitest';
import { opaqueBounds } from '../../../frontend/src/engine3d/snapshotCrop';

/** An RGBA picture with the given rectangle at the given alpha. */
function picture(w: number, h: number, rect: [number, number, number, number], alpha = 255) {
  const data = new Uint8ClampedArray(w * h * 4);
  const [rx0, ry0, rx1, ry1] = rect;
  for (let y = ry0; y < ry1; y++) for (let x = rx0; x < rx1; x++) data[(y * w + x) * 4 + 3] = alpha;
  return data;
}

describe('pose snapshot crop', () => {
  it.each<[string, [number, number, number, number], number[]]>([
    ['boxes the cat with a margin', [40, 20, 120, 80], [34, 14, 124, 84]],
    ['keeps the margin on the picture', [0, 2, 200, 100], [0, 0, 200, 100]],
  ])('%s', (_, rect, [x0, y0, x1, y1]) => {
    expect(opaqueBounds(picture(200, 100, rect), 200, 100)).toEqual({ x0, y0, x1, y1 });
  });

  it.each([
    ['nothing drawn', picture(100, 100, [0, 0, 0, 0])],
    ['a faint haze', picture(100, 100, [0, 0, 100, 100], 28)],
    ['a sliver', picture(100, 100, [10, 10, 90, 20])],
  ])('leaves the picture whole for %s', (_, data) => {
    expect(opaqueBounds(data, 100, 100)).toBeNull();
  });
});
