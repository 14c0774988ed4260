import { describe, expect, it } from 'vitest';
import {
  applyCoverageEdits,
  decodeCoatFlows,
  decodeCoverageEdits,
  decodePoseMap,
  decodeSeatWarp,
  decodeStrokeSteps,
  decodeStrokeValues,
  encodeCoverageEdits,
  encodeStrokeSteps,
  flowedGrid,
  repaintWeight,
  smoothClosedOutline,
  strokePoints,
  warpedGrid,
} from '../../../frontend/src/handover/formats';

const b64 = (bytes: number[]) => btoa(String.fromCharCode(...bytes));

describe('packed strokes', () => {
  it.each([
    ['@@', [[0, 0]]],
    [
      'AAAA',
      [
        [1, 1],
        [2, 2],
      ],
    ],
    [
      '?A?A',
      [
        [-1, 1],
        [-2, 2],
      ],
    ],
    ['!PP@', [[-1, 0]]],
  ])('%s decodes to its steps', (text, steps) => {
    expect(decodeStrokeSteps(text)).toEqual(steps);
  });

  it('an escape of P and P is the difference 255, which wraps to -1', () => {
    expect(decodeStrokeValues('!PP')).toEqual([-1]);
    expect(decodeStrokeValues('!AA')).toEqual([0]);
    expect(decodeStrokeValues('!HP')).toEqual([127]);
    expect(decodeStrokeValues('!IA')).toEqual([-128]);
  });

  it('wraps sums past 127 into the signed byte range', () => {
    // +29 four times on one coordinate: 29, 58, 87, 116, then 145 wraps to -111.
    const v = decodeStrokeValues(']@]@]@]@]@');
    expect(v.filter((_, i) => i % 2 === 0)).toEqual([29, 58, 87, 116, -111]);
  });

  it('refuses an escape without two letters A..P', () => {
    expect(() => decodeStrokeValues('!AZ')).toThrow();
    expect(() => decodeStrokeValues('!A')).toThrow();
  });

  it('encodes any steps so that they decode back', () => {
    const steps: Array<[number, number]> = [
      [3, -4],
      [40, 2],
      [-90, 127],
      [-128, 0],
      [0, 0],
      [5, 5],
    ];
    const text = encodeStrokeSteps(steps);
    expect(text).toMatch(/^[\x21-\x7e]*$/);
    expect(decodeStrokeSteps(text)).toEqual(steps);
  });

  it('the outline starts at the item and adds each step', () => {
    expect(strokePoints(10, 20, 'AAAA')).toEqual([
      [10, 20],
      [11, 21],
      [13, 23],
    ]);
  });

  it('smooths a closed outline through every point, controls at 0.28 of the chord', () => {
    const square: Array<[number, number]> = [
      [0, 0],
      [10, 0],
      [10, 10],
      [0, 10],
    ];
    const segs = smoothClosedOutline(square);
    expect(segs).toHaveLength(4);
    segs.forEach((s, i) => {
      expect(s[0]).toEqual(square[i]);
      expect(s[3]).toEqual(square[(i + 1) % 4]);
    });
    // First segment: P0 (0,10), P1 (0,0), P2 (10,0), P3 (10,10); |P2-P0| = |P3-P1| = 14.14.
    const a = (0.28 * 10) / Math.hypot(10, 10);
    expect(segs[0]![1][0]).toBeCloseTo(10 * a);
    expect(segs[0]![1][1]).toBeCloseTo(-10 * a);
    expect(segs[0]![2][0]).toBeCloseTo(10 - 10 * a);
    expect(segs[0]![2][1]).toBeCloseTo(-10 * a);
  });
});

describe('coverage edits', () => {
  it('empty edits leave the coverage unchanged', () => {
    const rgba = new Uint8ClampedArray([1, 2, 3, 4, 5, 6, 7, 8]);
    applyCoverageEdits(rgba, decodeCoverageEdits(''));
    expect([...rgba]).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
  });

  it('advances the pixel index by varints of seven-bit groups, least significant first', () => {
    // 2 → pixel 2 gets 9; 0x81 0x01 = 129 → pixel 131 gets 200; 0 → pixel 131 again gets 7.
    const edits = decodeCoverageEdits(b64([2, 9, 0x81, 0x01, 200, 0, 7]));
    expect(edits).toEqual([
      { index: 2, alpha: 9 },
      { index: 131, alpha: 200 },
      { index: 131, alpha: 7 },
    ]);
    const rgba = new Uint8ClampedArray(200 * 4).fill(255);
    applyCoverageEdits(rgba, edits);
    expect(rgba[2 * 4 + 3]).toBe(9);
    expect(rgba[131 * 4 + 3]).toBe(7);
    expect(rgba[131 * 4]).toBe(255);
    expect(rgba.filter((v) => v !== 255)).toHaveLength(2);
  });

  it('a three-byte advance and a round trip through the encoder', () => {
    const edits = [
      { index: 0, alpha: 0 },
      { index: 20000, alpha: 128 },
      { index: 20001, alpha: 255 },
    ];
    const text = encodeCoverageEdits(edits);
    expect(decodeCoverageEdits(text)).toEqual(edits);
  });

  it('refuses a record cut short', () => {
    expect(() => decodeCoverageEdits(b64([0x81]))).toThrow();
    expect(() => decodeCoverageEdits(b64([3]))).toThrow();
  });
});

describe('pose map and seat warp', () => {
  it('a pose map holds one byte for each of the 120 motion frames', () => {
    const bytes = Array.from({ length: 120 }, (_, i) => i % 7);
    const map = decodePoseMap(b64(bytes));
    expect(map).toHaveLength(120);
    expect(map[13]).toBe(6);
    expect(() => decodePoseMap(b64(bytes.slice(1)))).toThrow();
  });

  it('counts warped frames by 132 little-endian (dx, dy) pairs each', () => {
    const frames = 3;
    const buf = new DataView(new ArrayBuffer(frames * 132 * 4));
    // Frame 2, vertex (col 5, row 1): (-300, 17).
    const o = 2 * 132 * 4 + (1 * 12 + 5) * 4;
    buf.setInt16(o, -300, true);
    buf.setInt16(o + 2, 17, true);
    const warp = decodeSeatWarp({
      first: 98,
      cols: 12,
      rows: 11,
      delta: b64([...new Uint8Array(buf.buffer)]),
    });
    expect(warp.frames).toBe(frames);
    expect(warp.at(2, 5, 1)).toEqual([-300, 17]);
    expect(warp.at(0, 0, 0)).toEqual([0, 0]);
    expect(() =>
      decodeSeatWarp({ first: 98, cols: 12, rows: 11, delta: b64([1, 2, 3]) }),
    ).toThrow();
  });

  it('moves the grid of a warped frame by its deltas and leaves other frames alone', () => {
    // Two warped frames on a 3 × 2 grid; in the second, vertex (col 2, row 1) moves by (-4, 6).
    const buf = new DataView(new ArrayBuffer(2 * 6 * 4));
    const o = 6 * 4 + (1 * 3 + 2) * 4;
    buf.setInt16(o, -4, true);
    buf.setInt16(o + 2, 6, true);
    const warp = decodeSeatWarp({
      first: 98,
      cols: 3,
      rows: 2,
      delta: b64([...new Uint8Array(buf.buffer)]),
    });
    const box = [10, 20, 100, 50] as const;
    expect(warpedGrid(warp, 98, box)).toEqual([
      [10, 20],
      [60, 20],
      [110, 20],
      [10, 70],
      [60, 70],
      [110, 70],
    ]);
    expect(warpedGrid(warp, 99, box)?.[5]).toEqual([106, 76]);
    expect(warpedGrid(warp, 97, box)).toBeNull();
    expect(warpedGrid(warp, 100, box)).toBeNull();
  });
});

describe('the keyed coats repaint', () => {
  it.each([
    ['walking', 'walk', 7, 20, 1],
    ['the first frame of reaching out', 'extend', 0, 15, 1],
    ['the third, fading', 'extend', 2, 15, 0.6],
    ['the sixth, done', 'extend', 5, 15, 0],
    ['watching', 'watch', 3, 14, 0],
    ['recovering, five from the end', 'recover', 11, 16, 0.2],
    ['the last frame of recovering', 'recover', 15, 16, 1],
    ['the second frame of lowering', 'lower', 1, 19, 0.8],
    ['seated', 'seat', 6, 16, 0],
  ])('%s', (_, clip, i, n, want) => {
    expect(repaintWeight(clip, i, n)).toBeCloseTo(want);
  });
});

describe("the keyed coats' flows", () => {
  // Two phases of a 2 × 2 grid: the first still, the second with escapes in both directions.
  const phases: Array<Array<[number, number]>> = [
    [
      [0, 0],
      [0, 0],
      [0, 0],
      [0, 0],
    ],
    [
      [3, -2],
      [-40, 0],
      [0, 60],
      [1, 1],
    ],
  ];
  const steps = encodeStrokeSteps(phases.flat());

  it('splits the packed steps into one vertex list per phase', () => {
    expect(decodeCoatFlows(steps, [2, 2], 2).phases).toEqual(phases);
  });

  it.each([
    ['a phase too few', [2, 2], 3],
    ['a grid of one column', [1, 4], 2],
    ['no flows', [2, 2], 0],
    ['a grid of other size', [3, 2], 2],
  ])('refuses %s', (_, grid, flows) => {
    expect(() => decodeCoatFlows(steps, grid, flows)).toThrow('Coat flows do not fit their grid');
  });

  it("moves the box's grid by a phase, scaled from tile pixels to the box, wrapping", () => {
    const flows = decodeCoatFlows(steps, [2, 2], 2);
    // A 10 × 5 tile laid on a 100 × 20 box: x offsets × 10, y offsets × 4.
    const box = [200, 100, 100, 20] as const;
    expect(flowedGrid(flows, 0, box, [10, 5])).toEqual([
      [200, 100],
      [300, 100],
      [200, 120],
      [300, 120],
    ]);
    const moved = [
      [230, 92],
      [-100, 100],
      [200, 360],
      [310, 124],
    ];
    expect(flowedGrid(flows, 1, box, [10, 5])).toEqual(moved);
    expect(flowedGrid(flows, 3, box, [10, 5])).toEqual(moved);
    expect(flowedGrid(flows, -1, box, [10, 5])).toEqual(moved);
  });
});
