import { describe, expect, it } from 'vitest';
import {
  packAtlas,
  applyCoverageEdits,
  channelMask,
  decodeCoatFlows,
  decodeCoverageEdits,
  decodePoseMap,
  decodeSeatWarp,
  decodeStrokeSteps,
  decodeStrokeValues,
  encodeCoverageEdits,
  encodeStrokeSteps,
  flowedGrid,
  gridSource,
  liftedPaw,
  placeHeadView,
  repaintWeight,
  cropToContent,
  resample,
  shiftRows,
  smoothClosedOutline,
  strokePoints,
  tailAt,
  textureTile,
  viewInTile,
  warpedGrid,
  type TailFrame,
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

describe('head coverage channels', () => {
  // Two pixels: (10, 20, 30, 255) and (200, 0, 99, 0).
  const rgba = new Uint8ClampedArray([10, 20, 30, 255, 200, 0, 99, 0]);

  it.each([
    [0, [10, 200]],
    [1, [20, 0]],
    [2, [30, 99]],
  ])('channel %i becomes the alpha of a black mask, whatever the alpha was', (channel, alphas) => {
    const mask = channelMask(rgba, channel);
    expect([...mask]).toEqual([0, 0, 0, alphas[0], 0, 0, 0, alphas[1]]);
  });

  it('reuses a buffer of the right size and refuses a channel that is not a colour', () => {
    const out = new Uint8ClampedArray(8).fill(7);
    expect(channelMask(rgba, 1, out)).toBe(out);
    expect(channelMask(rgba, 1, new Uint8ClampedArray(4))).not.toBe(out);
    expect(() => channelMask(rgba, 3)).toThrow('No coverage channel 3');
    expect(() => channelMask(rgba, -1)).toThrow();
  });
});

describe('views in head tiles', () => {
  it.each([
    ['a derived view', 261, 195, [546, 478, 273, 239], [552, 500]],
    ["the black guest's view, odd room rounded down", 248, 217, [0, 0, 273, 239], [12, 11]],
    ['a view filling its tile', 273, 239, [273, 0, 273, 239], [273, 0]],
  ])('%s is centred on whole pixels', (_, w, h, tile, at) => {
    expect(viewInTile(w, h, tile as [number, number, number, number])).toEqual(at);
  });
});

describe('laying a face view on a head', () => {
  const head = [400, 300, 130.5] as const;

  it('without a head box the whole view spans the head, centred on its point', () => {
    const p = placeHeadView([261, 195], head);
    expect(p.k).toBeCloseTo(0.5);
    expect(p.x).toBeCloseTo(400 - 65.25);
    expect(p.y).toBeCloseTo(300 - 48.75);
    expect(p.top).toBeCloseTo(p.y);
  });

  it("with a head box only the box spans the head and the view's rest spills around it", () => {
    // A box of 87 × 65 in the middle of the view: three times the scale.
    const p = placeHeadView([261, 195], head, [87, 65, 174, 130]);
    expect(p.k).toBeCloseTo(1.5);
    expect(p.x + 87 * p.k).toBeCloseTo(400 - 65.25);
    expect(p.y + 65 * p.k).toBeCloseTo(p.top);
    expect(p.top).toBeCloseTo(300 - 48.75);
    // The box's centre lands on the head's point even when the box is off the view's centre.
    const q = placeHeadView([261, 195], head, [0, 0, 87, 65]);
    expect(q.x + 43.5 * q.k).toBeCloseTo(400);
    expect(q.y + 32.5 * q.k).toBeCloseTo(300);
  });

  it.each([
    ['empty', []],
    ['inverted', [100, 0, 50, 10]],
    ['short', [1, 2, 3]],
  ])('an %s head box counts as none', (_, box) => {
    expect(placeHeadView([261, 195], head, box)).toEqual(placeHeadView([261, 195], head));
  });
});

describe('body sheet tiles', () => {
  it.each([
    [0, undefined, [0, 0, 64, 50]],
    [9, undefined, [594, 0, 64, 50]],
    [10, undefined, [0, 52, 64, 50]],
    [119, undefined, [594, 572, 64, 50]],
    [13, [148, 104], [450, 106, 148, 104]],
  ])('tile %i of a %j texture', (i, texture, rect) => {
    expect(textureTile(i, texture)).toEqual(rect);
  });
});

describe('the tail frames', () => {
  const tails: TailFrame[] = [
    [0, [0, 0, 10, 10, 0, 0], [1, 1]],
    [2, [10, 0, 10, 10, 0, 0], [2, 2]],
    [37, [20, 0, 10, 10, 0, 0], [3, 3]],
  ];

  it.each([
    [-0.01, null],
    [0, 1],
    [0.039, 1],
    [0.04, 2],
    [0.72, 2],
    [0.74, 3],
    [9, 3],
  ])('%s s after the cue shows tip %j', (after, tip) => {
    const shown = tailAt(tails, after);
    expect(shown ? shown[2][0] : null).toBe(tip);
  });

  it('no frames, no tail', () => {
    expect(tailAt([], 1)).toBeNull();
  });
});

describe('the lifting tucked paw', () => {
  const rest = [422, 529, 57, 32] as const;

  it('rests in its cell at 0 and is gone at 1, its bottom raised by 11', () => {
    expect(liftedPaw(0, rest)).toEqual([422, 529, 57, 32]);
    const [x, y, w, h] = liftedPaw(1, rest);
    expect(h).toBe(0);
    expect(w).toBeCloseTo(57 * 0.57);
    expect(y + h).toBe(561 - 11);
    expect(x + w / 2).toBeCloseTo(450.5 + 7);
  });

  it('halfway it is narrowed by 0.215 and halved, centred 3.5 to the right', () => {
    const [x, y, w, h] = liftedPaw(0.5, rest);
    expect(w).toBeCloseTo(57 * 0.785);
    expect(h).toBe(16);
    expect(x + w / 2).toBeCloseTo(454);
    expect(y + h).toBe(555.5);
  });
});

describe('the coat atlas packing', () => {
  const overlaps = (
    l: ReturnType<typeof packAtlas>,
    sizes: ReadonlyArray<readonly [number, number]>,
  ) =>
    sizes.some(([w, h], i) =>
      sizes.some(([w2, h2], j) => {
        if (i >= j) return false;
        const [x, y] = l.at[i]!;
        const [x2, y2] = l.at[j]!;
        // Two pixels apart at least.
        return x < x2 + w2 + 2 && x2 < x + w + 2 && y < y2 + h2 + 2 && y2 < y + h + 2;
      }),
    );

  it('lays the tallest cells first, left to right, a border and gaps apart', () => {
    const sizes: Array<[number, number]> = [
      [100, 50],
      [200, 80],
      [300, 80],
    ];
    const l = packAtlas(sizes);
    expect(l.at).toEqual([
      [505, 1],
      [303, 1],
      [1, 1],
    ]);
    expect([l.width, l.height]).toEqual([1536, 1280]);
  });

  it.each([
    ['a full row wraps', Array.from({ length: 11 }, () => [150, 100] as [number, number]), 1280],
    [
      'rows past 1280 make it 2432 high',
      Array.from({ length: 60 }, () => [300, 200] as [number, number]),
      2432,
    ],
    [
      'beyond 2432 as high as needed',
      Array.from({ length: 80 }, () => [300, 200] as [number, number]),
      16 * 202,
    ],
  ])('%s', (_, sizes, height) => {
    const l = packAtlas(sizes);
    expect(l.height).toBe(height);
    expect(overlaps(l, sizes)).toBe(false);
    for (const [i, [x, y]] of l.at.entries()) {
      expect(x).toBeGreaterThanOrEqual(1);
      expect(y).toBeGreaterThanOrEqual(1);
      expect(x + sizes[i]![0]).toBeLessThanOrEqual(l.width - 1);
    }
  });

  it('widens rows for a cell wider than the row', () => {
    expect(packAtlas([[2000, 10]]).width).toBe(2002);
  });
});

describe('per-pixel warps', () => {
  const image = (w: number, h: number, px: (x: number, y: number) => number[]) => {
    const data = new Uint8ClampedArray(w * h * 4);
    for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) data.set(px(x, y), (y * w + x) * 4);
    return { data, width: w, height: h };
  };

  it('the identity map gives the picture back', () => {
    const src = image(5, 4, (x, y) => [x * 40, y * 60, 7, 255 - x * 30]);
    const dst = image(5, 4, () => [0, 0, 0, 0]);
    resample(src, dst, (x, y, at) => ((at[0] = x), (at[1] = y)));
    expect([...dst.data]).toEqual([...src.data]);
  });

  it('mixes with alpha as weight: the colour of clear pixels never tints an edge', () => {
    // A dark opaque pixel beside a clear white one: halfway between, half as opaque and as dark.
    const src = image(2, 1, (x) => (x ? [255, 255, 255, 0] : [20, 30, 40, 255]));
    const dst = image(1, 1, () => [0, 0, 0, 0]);
    resample(src, dst, (_, __, at) => ((at[0] = 1), (at[1] = 0.5)));
    expect([...dst.data]).toEqual([20, 30, 40, 128]);
  });

  it('rows moved sideways: a whole shift copies, a stretch fills between, nothing is left out', () => {
    const src = image(4, 2, (x, y) => [x * 60, y * 100, 50, 255]);
    const dst = image(8, 2, () => [7, 7, 7, 7]);
    // Row 0 moves two pixels right; row 1 is stretched to twice its width from its left edge.
    shiftRows(src, dst, (y, pos) => pos.forEach((_, i) => (pos[i] = y ? 2 * i + 1 : i + 2.5)));
    const px = (x: number, y: number) => [
      ...dst.data.subarray((y * 8 + x) * 4, (y * 8 + x) * 4 + 4),
    ];
    expect([0, 1, 6, 7].map((x) => px(x, 0)[3])).toEqual([0, 0, 0, 0]);
    expect([2, 3, 4, 5].map((x) => px(x, 0))).toEqual(
      [0, 1, 2, 3].map((x) => [x * 60, 0, 50, 255]),
    );
    // Every stretched pixel between the first and last source centres is opaque, red rising.
    const reds = [1, 2, 3, 4, 5, 6, 7].map((x) => px(x, 1));
    for (const p of reds.slice(0, 6)) expect(p[3]).toBe(255);
    for (let i = 1; i < 6; i++) expect(reds[i]![0]).toBeGreaterThanOrEqual(reds[i - 1]![0]!);
  });

  it('crops a picture to the box of its visible pixels', () => {
    const src = image(6, 5, (x, y) =>
      x >= 2 && x <= 3 && y >= 1 && y <= 3 ? [x, y, 0, 9] : [5, 5, 5, 0],
    );
    const { pixels, x, y } = cropToContent(src);
    expect([x, y, pixels.width, pixels.height]).toEqual([2, 1, 2, 3]);
    expect([...pixels.data.subarray(0, 4)]).toEqual([2, 1, 0, 9]);
    expect(cropToContent(image(3, 3, () => [0, 0, 0, 0])).pixels.width).toBe(0);
  });

  it('outside the source is clear', () => {
    const src = image(2, 2, () => [9, 9, 9, 255]);
    const dst = image(1, 1, () => [1, 1, 1, 1]);
    resample(src, dst, (_, __, at) => ((at[0] = -3), (at[1] = 1)));
    expect([...dst.data]).toEqual([0, 0, 0, 0]);
  });

  it('a grid warp is inverted: each warped vertex maps back to its source vertex', () => {
    const box = [10, 20, 120, 90] as const;
    const [cols, rows] = [4, 3];
    const bump = (c: number, r: number): [number, number] => [
      5 * Math.sin(c + r),
      4 * Math.cos(c * r),
    ];
    const grid: Array<[number, number]> = [];
    for (let r = 0; r < rows; r++)
      for (let c = 0; c < cols; c++) {
        const [dx, dy] = bump(c, r);
        grid.push([
          box[0] + (box[2] * c) / (cols - 1) + dx,
          box[1] + (box[3] * r) / (rows - 1) + dy,
        ]);
      }
    // The source is 60 x 45 pixels; destination pixels are the target's units.
    const map = gridSource(grid, cols, rows, box, [60, 45], (x, y) => [x, y]);
    const at = new Float64Array(2);
    for (let r = 0; r < rows; r++)
      for (let c = 0; c < cols; c++) {
        const [x, y] = grid[r * cols + c]!;
        map(x, y, at);
        expect(at[0]).toBeCloseTo((60 * c) / (cols - 1), 1);
        expect(at[1]).toBeCloseTo((45 * r) / (rows - 1), 1);
      }
  });

  it('a warped picture has no seams: neighbouring pixels come from neighbouring source points', () => {
    const box = [0, 0, 100, 80] as const;
    const grid: Array<[number, number]> = [];
    for (let r = 0; r < 6; r++)
      for (let c = 0; c < 8; c++)
        grid.push([(100 * c) / 7 + 3 * Math.sin(c * 1.3 + r), (80 * r) / 5 + 2 * Math.cos(c + r)]);
    const map = gridSource(grid, 8, 6, box, [100, 80], (x, y) => [x, y]);
    const at = new Float64Array(2);
    for (let y = 4.5; y < 76; y += 1) {
      map(4.5, y, at);
      let last = at[0]!;
      for (let x = 5.5; x < 96; x += 1) {
        map(x, y, at);
        expect(at[0]! - last).toBeGreaterThan(0.3);
        expect(at[0]! - last).toBeLessThan(2);
        last = at[0]!;
      }
    }
  });
});
