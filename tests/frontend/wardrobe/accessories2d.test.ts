import { describe, expect, it } from 'vitest';
import {
  cachedImage,
  cachedImageCount,
  getSlotTransform,
  shouldUseNative2DHeadset,
} from '../../../frontend/src/wardrobe/accessories2d';

describe('2D accessories', () => {
  it.each([
    [
      { x: 5, y: -5, scale: 3 },
      { x: 1, y: -1, scale: 1.8 },
    ],
    [
      { x: Number.NaN, y: 0.25, scale: 0.1 },
      { x: 0, y: 0.25, scale: 0.5 },
    ],
    [undefined, { x: 0, y: 0, scale: 1 }],
  ])('slot transform %j', (t, wanted) => {
    expect(getSlotTransform({ transforms: { face: t } }, 'face')).toEqual(wanted);
  });

  it.each([
    ['the plain headset', { headset: true }, false, true],
    [
      'a moved headset',
      { headset: true, transforms: { headset: { x: 0.3, y: 0, scale: 1 } } },
      false,
      false,
    ],
    [
      'a headset picture',
      {
        headset: true,
        customSlotAccessories: { headset: { dataUrl: 'data:image/png;base64,AA' } },
      },
      false,
      false,
    ],
    ['a cat with painted parts', { headset: true }, true, false],
    ['no headset', { headset: false }, false, false],
  ])('%s uses the engine headset: %s', (_, set, parts, native) => {
    expect(shouldUseNative2DHeadset(set, parts)).toBe(native);
  });

  it('keeps the 24 most recently used images', () => {
    for (let i = 0; i < 25; i++) cachedImage(`data:image/png;base64,${'A'.repeat(i + 1)}`);
    expect(cachedImageCount()).toBe(24);
  });
});
