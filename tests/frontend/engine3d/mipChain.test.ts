// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { halve } from '../../../frontend/src/engine3d/mipChain';

const px = (...rgba: number[][]) => new Uint8ClampedArray(rgba.flat());

describe('the next mip level', () => {
  it.each([
    // Bytes average as stored; sRGB colour in linear light (black and white meet at 188, not 128),
    // its alpha as stored.
    ['bytes', false, px([0, 0, 0, 0], [255, 255, 255, 255]), 2, 1, [128, 128, 128, 128]],
    ['sRGB', true, px([0, 0, 0, 0], [255, 255, 255, 255]), 2, 1, [188, 188, 188, 128]],
    [
      'sRGB grey stays',
      true,
      px([120, 60, 200, 255], [120, 60, 200, 255]),
      2,
      1,
      [120, 60, 200, 255],
    ],
    // An odd size samples at the texel centres: 3 -> 1 reads the middle texel alone.
    [
      'odd width',
      false,
      px([0, 0, 0, 255], [90, 30, 60, 255], [255, 0, 0, 255]),
      3,
      1,
      [90, 30, 60, 255],
    ],
  ])('%s', (_name, srgb, src, w, h, want) => {
    const next = halve(src, w, h, srgb);
    expect([next.width, next.height]).toEqual([1, 1]);
    expect([...next.data]).toEqual(want);
  });

  it('halves each side down to one texel, a 2x2 block to each texel', () => {
    // 4x2: left half dark red, right half bright green, rows alike.
    const row = [
      [40, 0, 0, 255],
      [40, 0, 0, 255],
      [0, 200, 0, 255],
      [0, 200, 0, 255],
    ];
    const next = halve(px(...row, ...row), 4, 2, false);
    expect([next.width, next.height]).toEqual([2, 1]);
    expect([...next.data]).toEqual([40, 0, 0, 255, 0, 200, 0, 255]);
    const last = halve(next.data, 2, 1, false);
    expect([last.width, last.height, ...last.data]).toEqual([1, 1, 20, 100, 0, 255]);
  });
});
