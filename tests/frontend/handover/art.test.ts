import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { ART, artUrl, isTransientSourceImage } from '../../../frontend/src/handover/art';
import {
  decodeCoverageEdits,
  decodePoseMap,
  decodeSeatWarp,
  decodeStrokeSteps,
} from '../../../frontend/src/handover/formats';

const CAST = ['black', 'siamese', 'ragdoll', 'orange-tabby', 'calico', 'tuxedo'];
const DERIVED = ['siamese', 'ragdoll', 'orange-tabby', 'calico', 'tuxedo'];

// The art set as the film's drawing code addresses it.
const LISTED = [
  'accessories/gear.webp',
  'accessories/layout.json',
  ...CAST.map((b) => `seats/${b}.webp`),
  'seats/coverage.webp',
  'seats/tucked.webp',
  'seats/layout.json',
  'guest-part/motion.json',
  'guest-part/face.webp',
  'guest-part/lighting.webp',
  'guest-part/neck.webp',
  'guest-part/lids.webp',
  'resident-part/motion.json',
  'resident-part/motion.webp',
  'cast-guest/head-layout.json',
  'cast-guest/head-coverage.webp',
  'cast-guest/neck.webp',
  'cast-guest/seat-warp.json',
  ...DERIVED.flatMap((b) => [
    `cast-guest/${b}/coat.webp`,
    `cast-guest/${b}/coat.json`,
    `cast-guest/${b}/face.json`,
    `cast-guest/${b}/eyes.webp`,
    ...(b === 'tuxedo' ? [] : [`cast-guest/${b}/face.webp`]),
  ]),
  ...['orange-tabby', 'calico', 'tuxedo'].map((b) => `cast-guest/${b}/coat-keys.webp`),
  ...['black', 'calico', 'orange-tabby', 'tuxedo', 'ragdoll'].map((b) => `cast-resident/${b}.webp`),
  'cast-resident/coverage.webp',
  'cast-resident/poses.json',
  'cast-resident/ruff.webp',
  'cast-resident/ruff.json',
];

describe('the hand-over art in the store', () => {
  it('holds exactly the listed art paths', () => {
    expect(new Set(LISTED).size).toBe(58);
    expect([...ART.keys()].sort()).toEqual([...LISTED].sort());
  });

  it('refuses a path that is not in the table', () => {
    expect(() => artUrl('base/black.webp')).toThrow('Missing handover asset base/black.webp');
    expect(artUrl('seats/tucked.webp')).toMatch(/tucked/);
  });

  it('lets go of preparation-only sources but keeps the tucked paws and the guest sheets', () => {
    expect(isTransientSourceImage('seats/coverage.webp')).toBe(true);
    expect(isTransientSourceImage('seats/siamese.webp')).toBe(true);
    expect(isTransientSourceImage('cast-resident/coverage.webp')).toBe(true);
    expect(isTransientSourceImage('seats/tucked.webp')).toBe(false);
    expect(isTransientSourceImage('guest-part/face.webp')).toBe(false);
    // Derived faces and the neck mask end up cut and tinted in canvases; coats are drawn live.
    expect(isTransientSourceImage('cast-guest/calico/face.webp')).toBe(true);
    expect(isTransientSourceImage('cast-guest/neck.webp')).toBe(true);
    expect(isTransientSourceImage('cast-guest/calico/coat.webp')).toBe(false);
    expect(isTransientSourceImage('cast-guest/calico/eyes.webp')).toBe(false);
  });
});

const data = (p: string) =>
  JSON.parse(
    readFileSync(resolve(import.meta.dirname, '../../../frontend/assets/handover', p), 'utf8'),
  );

describe('the generated data files', () => {
  it('the guest motion holds seven clips of 120 frames and 182 outlines that decode', () => {
    const m = data('guest-part/motion.json');
    const counts = Object.fromEntries(
      Object.entries(m.geometry as Record<string, unknown[]>).map(([k, v]) => [k, v.length]),
    );
    expect(counts).toEqual({
      walk: 20,
      watch: 14,
      extend: 15,
      flinch: 20,
      recover: 16,
      lower: 19,
      seat: 16,
    });
    expect(m.strokes).toHaveLength(182);
    for (const s of m.strokes) expect(decodeStrokeSteps(s).length).toBeGreaterThan(2);
    for (const frames of Object.values(m.geometry as Record<string, unknown[][]>)) {
      for (const f of frames) {
        expect(f).toHaveLength(13);
        for (const [, , index] of f[11] as number[][]) expect(index).toBeLessThan(182);
      }
    }
  });

  it('every derived coat maps the 120 motion frames onto its own tiles', () => {
    for (const b of DERIVED) {
      const coat = data(`cast-guest/${b}/coat.json`);
      const map = decodePoseMap(coat.poses);
      expect(Math.max(...map)).toBe(coat.rects.length - 1);
    }
  });

  it('the seat warp covers the frames from its first to the last', () => {
    const warp = decodeSeatWarp(data('cast-guest/seat-warp.json'));
    expect(warp.first).toBe(98);
    expect(warp.first + warp.frames).toBe(120);
  });

  it('coverage edits stay inside the coverage image, for every coat but black', () => {
    const poses = data('cast-resident/poses.json');
    expect(Object.keys(poses.coverageEdits).sort()).toEqual([
      'calico',
      'orange-tabby',
      'ragdoll',
      'tuxedo',
    ]);
    expect(poses.times).toHaveLength(14);
    for (const text of Object.values(poses.coverageEdits as Record<string, string>)) {
      const edits = decodeCoverageEdits(text);
      expect(edits.length).toBeGreaterThan(0);
      expect(edits[edits.length - 1]!.index).toBeLessThan(1194 * 574);
    }
  });
});

const within = (r: number[], w: number, h: number) =>
  r[0]! >= 0 && r[1]! >= 0 && r[0]! + r[2]! <= w && r[1]! + r[3]! <= h;

describe('the derived residents’ bodies', () => {
  const poses = data('cast-resident/poses.json');
  const RESIDENTS = ['black', 'calico', 'orange-tabby', 'tuxedo', 'ragdoll'];

  it.each(RESIDENTS)(
    '%s: four feet under its body, its front inside its side, a pose per turn step',
    (b) => {
      const { feet, front, side, turn, regions } = poses.cast[b];
      expect(feet).toHaveLength(4);
      expect([...feet].sort((x: number, y: number) => x - y)).toEqual(feet);
      const [sx0, sy0, sx1, sy1] = side;
      for (const x of feet) {
        expect(x).toBeGreaterThan(sx0);
        expect(x).toBeLessThan(sx1);
      }
      // The feet stand either side of the seat's root; the front holds the head's box.
      expect(feet[1]).toBeLessThan(502.57);
      expect(feet[2]).toBeGreaterThan(502.57);
      const [fx0, fy0, fx1, fy1] = front;
      expect(fx0).toBeLessThan(504.54 - 281.47 / 2);
      expect(fx1).toBeGreaterThan(504.54 + 281.47 / 2);
      expect(fy0).toBeLessThanOrEqual(190.37);
      expect(fy1).toBeLessThan(sy1);
      expect(sy0).toBeGreaterThan(fy0);
      expect(sy1).toBeGreaterThanOrEqual(560);
      // One pose per pose time as it startles, then the retreat's planted and swinging poses.
      expect(turn).toHaveLength(2);
      expect(turn[0]).toHaveLength(poses.times.length);
      expect(turn[1]).toHaveLength(2);
      for (const i of turn.flat()) expect(regions[i]).toBeDefined();
    },
  );
});

describe('the derived guests’ heads and faces', () => {
  const layout = data('cast-guest/head-layout.json');

  it('the head layout names a coverage channel per derived guest and a tile per view', () => {
    expect(layout.channels).toEqual({
      siamese: 0,
      ragdoll: 0,
      calico: 0,
      'orange-tabby': 1,
      tuxedo: 2,
    });
    expect([layout.width, layout.height]).toEqual([819, 717]);
    expect(layout.views).toHaveLength(9);
    expect(layout.tiles).toHaveLength(9);
    const black = data('guest-part/motion.json').views as number[][];
    layout.tiles.forEach((tile: number[], i: number) => {
      expect(within(tile, 819, 717)).toBe(true);
      // Both the derived views and the black guest's (worn by the tuxedo) fit their tile.
      for (const view of [layout.views[i], black[i]]) {
        expect(view[3]).toBeLessThanOrEqual(tile[2]!);
        expect(view[4]).toBeLessThanOrEqual(tile[3]!);
      }
    });
  });

  it('the head coverage is stored losslessly, so that its channels do not bleed', () => {
    const bytes = readFileSync(
      resolve(
        import.meta.dirname,
        '../../../frontend/assets/handover/cast-guest/head-coverage.webp',
      ),
    );
    expect(bytes.subarray(0, 4).toString('latin1')).toBe('RIFF');
    expect(bytes.subarray(12, 16).toString('latin1')).toBe('VP8L');
  });

  it.each(DERIVED)(
    '%s: its texture is the size of its coat tiles, its eye states cover the clock',
    (b) => {
      const face = data(`cast-guest/${b}/face.json`);
      const coat = data(`cast-guest/${b}/coat.json`);
      for (const r of coat.rects) expect([r[2], r[3]]).toEqual(face.texture);
      const fractions = face.eyeStates.map((s: number[]) => s[0]);
      expect(fractions).toHaveLength(6);
      expect(fractions[5]).toBe(1);
      expect([...fractions].sort((a, c) => a - c)).toEqual(fractions);
    },
  );

  it('each guest’s head box marks its skull in its views, the ragdoll’s smaller in its ruff', () => {
    // The tuxedo wears the black guest's views and their head box.
    const black = data('guest-part/motion.json').headBox;
    const boxes = Object.fromEntries(
      DERIVED.map((b) => [b, data(`cast-guest/${b}/face.json`).headBox ?? black]),
    );
    expect(data('cast-guest/tuxedo/face.json').headBox).toBeUndefined();
    for (const b of DERIVED) {
      const face = data(`cast-guest/${b}/face.json`);
      expect(face.skipNeckMask === true).toBe(b === 'ragdoll');
      const [x0, y0, x1, y1] = boxes[b];
      const [, , , vw, vh] = b === 'tuxedo' ? [0, 0, 0, 248, 217] : layout.views[0];
      expect(x0).toBeGreaterThan(0);
      expect(y0).toBeGreaterThanOrEqual(0);
      expect(x1).toBeLessThan(vw);
      expect(y1).toBeLessThanOrEqual(vh);
      // Skull and ears: about as tall as wide, centred across the view.
      expect((y1 - y0) / (x1 - x0)).toBeCloseTo(276 / 280, 2);
      expect((x0 + x1) / 2).toBeCloseTo(vw / 2, 0);
    }
    const width = (b: string) => boxes[b][2] - boxes[b][0];
    expect(width('ragdoll')).toBeLessThan(width('calico') * 0.9);
  });
});

describe('the arriving cat sitting down', () => {
  const m = data('guest-part/motion.json');
  const seat = m.geometry.seat as number[][];

  it('ends with its head where the seated picture has it, skull and ears the seat’s width', () => {
    const [x, y, w] = seat[seat.length - 1]![10] as unknown as number[];
    // The head box's centre and width from the root: the seated head box is 281.47 wide, its top
    // at 190.37 and its centre at x 504.54 (the root at 502.57, 560).
    expect(502.57 + x!).toBeCloseTo(504.54, 0);
    expect(w! / 281.47).toBeCloseTo(1, 1);
    expect(560 + y! - (w! * 276) / 280 / 2).toBeCloseTo(190.37, 0);
  });

  it('its head comes up smoothly from the walk to the seat', () => {
    const frames = [...(m.geometry.lower as number[][][]), ...(seat as unknown as number[][][])];
    for (let i = 1; i < frames.length; i++) {
      const [a, b] = [frames[i - 1]![10]!, frames[i]![10]!];
      expect(Math.abs(b[0]! - a[0]!)).toBeLessThan(40);
      expect(Math.abs(b[1]! - a[1]!)).toBeLessThan(30);
      expect(Math.abs(b[2]! - a[2]!)).toBeLessThan(25);
    }
  });

  it('the seat warp leaves the seated frames as drawn', () => {
    const warp = decodeSeatWarp(data('cast-guest/seat-warp.json'));
    const last = warp.frames - 1;
    for (let r = 0; r < warp.rows; r++)
      for (let c = 0; c < warp.cols; c++) expect(warp.at(last, c, r)).toEqual([0, 0]);
  });
});

describe('the siamese resident’s own motion', () => {
  const m = data('resident-part/motion.json');

  it('its poses start after the cue, in order, each with two eyes and a mouth', () => {
    expect(m.start).toHaveLength(13);
    expect(m.start[0]).toBe(0);
    expect([...m.start].sort((a: number, b: number) => a - b)).toEqual(m.start);
    for (const [placed, eyes, mouth] of m.poses) {
      expect(placed).toHaveLength(8);
      expect(eyes).toHaveLength(2);
      expect(eyes[0][0]).toBeLessThan(eyes[1][0]);
      // The mouth is below the eyes, between them.
      expect(mouth[1]).toBeGreaterThan(eyes[0][1]);
      expect(mouth[0]).toBeGreaterThan(eyes[0][0]);
      expect(mouth[0]).toBeLessThan(eyes[1][0]);
    }
  });

  it('its tail frames run in order from the cue, from the seated tail tip, in the sheet', () => {
    const frames = m.tails.map((t: number[]) => t[0]);
    expect(frames[0]).toBe(0);
    for (let i = 1; i < frames.length; i++) expect(frames[i]).toBeGreaterThan(frames[i - 1]);
    // The tail still moves when the retreat ends (4.42 s, 3.7 s after the cue).
    expect(frames[frames.length - 1]).toBeGreaterThan(3.5 * 50);
    const [, , tip] = m.tails[0];
    expect(tip[0]).toBeCloseTo(806.42, 0);
    expect(tip[1]).toBeCloseTo(390.51, 0);
    const cells = m.poses.map((p: number[][]) => p[0]);
    for (const [, rect] of m.tails) {
      expect(within(rect, 1989, 671)).toBe(true);
      // Tail cells and pose cells do not overlap.
      for (const c of cells) {
        const apart =
          rect[0] >= c[0] + c[2] ||
          c[0] >= rect[0] + rect[2] ||
          rect[1] >= c[1] + c[3] ||
          c[1] >= rect[1] + rect[3];
        expect(apart).toBe(true);
      }
    }
  });
});
