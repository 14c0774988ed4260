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
