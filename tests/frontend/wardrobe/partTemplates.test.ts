import { describe, expect, it } from 'vitest';
import {
  ImageCache,
  PART_NAMES,
  type Pixels,
  armRow,
  bleedFill,
  hasAnyCustomParts,
  templateScale,
  unrollTail,
} from '../../../frontend/src/wardrobe/partTemplates';

function pixels(w: number, h: number, paint: (x: number, y: number) => number[] | null): Pixels {
  const data = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const c = paint(x, y);
      if (c) data.set(c, (y * w + x) * 4);
    }
  return { width: w, height: h, data };
}
const at = (p: Pixels, x: number, y: number) =>
  Array.from(p.data.slice((y * p.width + x) * 4, (y * p.width + x) * 4 + 4));

describe('part templates', () => {
  it.each([
    ['ears', 2.480159],
    ['head', 2.448244],
    ['leftArm', 3.278259],
    ['rightArm', 3.278259],
    ['body', 1.94867],
    ['hindLegs', 2.429127],
    ['tail', 3.0042],
  ] as const)('scale of %s', (part, s) => {
    expect(templateScale(part)).toBeCloseTo(s, 5);
  });

  it.each([
    [null, false],
    [{}, false],
    [{ head: {} }, false],
    [{ head: { croppedDataUrl: '  ' } }, false],
    [{ tail: { croppedDataUrl: 'data:image/png;base64,AA' } }, true],
    [{ nose: { croppedDataUrl: 'data:image/png;base64,AA' } }, false],
  ])('%j has parts: %s', (parts, want) => {
    expect(hasAnyCustomParts(parts)).toBe(want);
  });

  it('names every part in order', () => {
    expect(PART_NAMES).toEqual(['ears', 'head', 'leftArm', 'rightArm', 'body', 'hindLegs', 'tail']);
  });
});

describe('bleed fill', () => {
  it('carries the nearest painted colour outward and makes every pixel opaque', () => {
    const p = pixels(5, 1, (x) => (x === 0 ? [255, 0, 0, 255] : x === 4 ? [0, 0, 255, 255] : null));
    bleedFill(p);
    expect(at(p, 1, 0)).toEqual([255, 0, 0, 255]);
    expect(at(p, 3, 0)).toEqual([0, 0, 255, 255]);
    expect(at(p, 0, 0)).toEqual([255, 0, 0, 255]);
  });

  it('keeps a nearly opaque pixel and takes weak seeds only without strong ones', () => {
    const p = pixels(3, 1, (x) => (x === 0 ? [10, 200, 10, 60] : null));
    bleedFill(p);
    expect(at(p, 2, 0)).toEqual([10, 200, 10, 255]);
    const q = pixels(3, 1, (x) => (x === 0 ? [9, 9, 9, 100] : x === 2 ? [200, 0, 0, 250] : null));
    bleedFill(q);
    // The faint pixel is not a seed while a strong one exists: it takes the strong colour.
    expect(at(q, 0, 0)).toEqual([200, 0, 0, 255]);
    expect(at(q, 1, 0)).toEqual([200, 0, 0, 255]);
  });

  it('leaves an empty picture as it is', () => {
    const p = pixels(2, 2, () => null);
    bleedFill(p);
    expect(Array.from(p.data)).toEqual(new Array(16).fill(0));
  });
});

describe('strips', () => {
  it('arm rows: narrowing forearm then a round paw, bowed to the arm side', () => {
    expect(armRow(0, -1)).toEqual({ ty: -35, bow: -0, half: 0.88 * 15 });
    const mid = armRow(94, 1);
    expect(mid.bow).toBeGreaterThan(4);
    expect(armRow(94, -1).bow).toBeCloseTo(-mid.bow, 9);
    const paw = armRow(255, 1);
    expect(paw.ty).toBe(40);
    expect(paw.half).toBeCloseTo(0.9 * 14.4 * Math.sqrt(Math.max(0.18, 1 - (12 / 13.5) ** 2)), 9);
  });

  it('the tail strip follows the template curve: its root end reads the lower left', () => {
    // Left half red, right half green, on a template-sized picture.
    const src = pixels(380, 260, (x) => (x < 190 ? [255, 0, 0, 255] : [0, 255, 0, 255]));
    const strip = unrollTail(src, 32, 8, 9 * 0.84);
    expect(at(strip, 0, 4)).toEqual([255, 0, 0, 255]);
    expect(at(strip, 31, 4)).toEqual([0, 255, 0, 255]);
  });
});

describe('image cache', () => {
  it('drops the least recently used entry first', () => {
    const c = new ImageCache<number>(2);
    c.set('a', 1);
    c.set('b', 2);
    c.get('a');
    c.set('c', 3);
    expect(c.get('b')).toBeUndefined();
    expect(c.get('a')).toBe(1);
    expect(c.size).toBe(2);
  });
});
