import { describe, expect, it } from 'vitest';
import {
  cachedImage,
  cachedImageCount,
  getSlotTransform,
  shouldUseNative2DHeadset,
  stickerSize,
  validateRasterImageFile,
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

describe('uploaded stickers', () => {
  const png = [137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13];
  const file = (bytes: number[], name: string, type: string, size = bytes.length) => {
    const body = new Uint8Array(size);
    body.set(bytes);
    return new File([body], name, { type });
  };
  it.each([
    ['a PNG', file(png, 'a.png', 'image/png'), null],
    ['a JPEG', file([255, 216, 255, 224], 'a.jpg', 'image/jpeg'), null],
    ['a WebP', file([82, 73, 70, 70, 0, 0, 0, 0, 87, 69, 66, 80], 'a.webp', 'image/webp'), null],
    ['a picture over 5 MB', file(png, 'big.png', 'image/png', 6_000_000), '图片大小不能超过 5 MB'],
    [
      'an SVG by type',
      file(png, 'a.png', 'image/svg+xml'),
      '出于安全限制，不支持上传 SVG，请使用 PNG / WebP / JPG',
    ],
    [
      'an SVG by name',
      file(png, 'A.SVG', ''),
      '出于安全限制，不支持上传 SVG，请使用 PNG / WebP / JPG',
    ],
    [
      'a GIF',
      file([71, 73, 70, 56, 57, 97], 'a.gif', 'image/gif'),
      '仅支持 PNG / WebP / JPEG 图片格式',
    ],
  ])('%s', async (_n, f, want) => {
    expect(await validateRasterImageFile(f)).toBe(want);
  });

  it.each([
    [2000, 1000, 384, 192],
    [300, 768, 150, 384],
    [100, 300, 100, 300],
    [200, 100, 200, 100],
  ])('%ix%i is drawn %ix%i', (w, h, ww, wh) => {
    expect(stickerSize(w, h)).toEqual({ w: ww, h: wh });
  });
});
