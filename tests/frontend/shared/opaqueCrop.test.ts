import { describe, expect, it, vi } from 'vitest';
import { type CropRule, cropDataUrl, opaqueCrop } from '../../../frontend/src/shared/opaqueCrop';

const INCLUSIVE: CropRule = { minSpan: 12, inclusive: true };
const EXCLUSIVE: CropRule = { minSpan: 16, inclusive: false };

/** A `w` × `h` RGBA picture with the rectangle [x0, x1) × [y0, y1) drawn opaque. */
function picture(w: number, h: number, [x0, y0, x1, y1]: [number, number, number, number]) {
  const data = new Uint8ClampedArray(w * h * 4);
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) data[(y * w + x) * 4 + 3] = 255;
  return data;
}

describe('the opaque crop', () => {
  it.each<[string, CropRule, [number, number, number, number], number[] | null]>([
    ['inside the picture, the last pixel kept', INCLUSIVE, [40, 20, 81, 61], [34, 14, 86, 66]],
    ['inside the picture, the first left out', EXCLUSIVE, [40, 20, 81, 61], [34, 14, 86, 66]],
    ['at the far edges, the last pixel kept', INCLUSIVE, [10, 10, 100, 100], [4, 4, 99, 99]],
    ['at the far edges, the first pixel left out', EXCLUSIVE, [10, 10, 100, 100], [4, 4, 100, 100]],
    ['a span of 14 is cut by the smaller rule', INCLUSIVE, [40, 40, 55, 80], [34, 34, 60, 84]],
    ['a span of 14 is not by the larger', EXCLUSIVE, [40, 40, 55, 80], null],
  ])('%s', (_, rule, rect, want) => {
    const box = opaqueCrop(picture(100, 100, rect), 100, 100, rule);
    expect(box && [box.x0, box.y0, box.x1, box.y1]).toEqual(want);
  });

  it.each<[string, CropRule, number, number]>([
    ['with its last pixels', INCLUSIVE, 53, 33],
    ['up to its far edges', EXCLUSIVE, 52, 32],
  ])('cuts the box out %s', (_, rule, w, h) => {
    const drawImage = vi.fn();
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({
      drawImage,
    } as unknown as CanvasRenderingContext2D);
    vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue('data:image/png;base64,AA');
    const source = document.createElement('canvas');
    const url = cropDataUrl(source, { x0: 4, y0: 8, x1: 56, y1: 40 }, rule);
    expect(url).toBe('data:image/png;base64,AA');
    expect(drawImage).toHaveBeenCalledWith(source, 4, 8, w, h, 0, 0, w, h);
    vi.restoreAllMocks();
  });
});
