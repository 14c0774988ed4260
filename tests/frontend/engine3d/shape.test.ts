// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { resolveContour } from '../../../frontend/src/models/catModel';
import {
  RadiusTable,
  bodyGeometryData,
  bodyProfile,
  contourKey,
  earMount,
  faceLayout,
  surfaceDepth,
} from '../../../frontend/src/engine3d/catShape';
import { boardMetrics, keyPlacement, pawStrikePoint } from '../../../frontend/src/engine3d/desk3d';
import { getLayout } from '../../../frontend/src/models/keyboardLayouts';
import { Spring } from '../../../frontend/src/engine3d/motion';

const contour = (extra: Record<string, unknown> = {}) =>
  resolveContour({ id: 'x', name: 'x', furColor: '#fff', ...extra });

describe('the body profile from the contour', () => {
  it('gives an earless cat a taller, narrower crown and no ears', () => {
    const eared = bodyProfile(contour());
    const earless = bodyProfile(contour({ earShape: 'none' }));
    expect(earless[13]![1]).toBeCloseTo(2.044, 6);
    expect(eared[13]![1]).toBeCloseTo(1.98, 6);
    expect(earless[12]![0]).toBeLessThan(eared[12]![0]);
    expect(earMount(contour({ earShape: 'none' }))).toBeNull();
    expect(earMount(contour())).not.toBeNull();
  });

  it('shares the profile between "square" and "round"; "wide" widens only point 10, by 4 %', () => {
    const round = bodyProfile(contour({ faceShape: 'round' }));
    expect(bodyProfile(contour({ faceShape: 'square' }))).toEqual(round);
    const wide = bodyProfile(contour({ faceShape: 'wide' }));
    wide.forEach(([r, y], i) => {
      expect(y).toBe(round[i]![1]);
      if (i === 9) expect(r / round[i]![0]).toBeCloseTo(1.04, 9);
      else expect(r).toBe(round[i]![0]);
    });
  });

  it('scales the head with headWidth and the belly with bodyChubbiness', () => {
    const wideHead = bodyProfile(contour({ headWidth: 1.3 }));
    const base = bodyProfile(contour());
    expect(wideHead[9]![0]).toBeCloseTo(base[9]![0] * 1.3, 9);
    expect(wideHead[4]).toEqual(base[4]);
    const chubby = bodyProfile(contour({ bodyChubbiness: 1.2 }));
    expect(chubby[4]![0]).toBeCloseTo(base[4]![0] * 1.2, 9);
  });

  it('keeps the head round in plan with a round jaw and squares only the cheek band with a square one', () => {
    const roundness = (j: number) => {
      const { positions } = bodyGeometryData(contour({ jawSquareness: j }));
      const byHeight = new Map<string, { r: number[] }>();
      for (let i = 0; i < positions.length; i += 3) {
        const y = positions[i + 1]!.toFixed(4);
        const r = Math.hypot(positions[i]!, positions[i + 2]! / 0.82);
        (byHeight.get(y) ?? byHeight.set(y, { r: [] }).get(y)!).r.push(r);
      }
      return [...byHeight].map(([y, { r }]) => ({
        y: Number(y),
        spread: Math.max(...r) - Math.min(...r),
      }));
    };
    for (const { spread } of roundness(0)) expect(spread).toBeLessThan(1e-5);
    const square = roundness(1);
    expect(square.some(({ y, spread }) => y > 1.3 && y < 1.9 && spread > 0.02)).toBe(true);
    for (const { y, spread } of square) if (y < 1.24 || y > 1.97) expect(spread).toBeLessThan(1e-5);
  });

  it('rebuilds only when a contour number moves at the third decimal', () => {
    expect(contourKey(contour({ eyeScale: 1.2001 }))).toBe(
      contourKey(contour({ eyeScale: 1.2004 })),
    );
    expect(contourKey(contour({ eyeScale: 1.2 }))).not.toBe(
      contourKey(contour({ eyeScale: 1.21 })),
    );
  });

  it('lays face features on the head surface', () => {
    const c = contour();
    const radii = new RadiusTable(bodyProfile(c));
    const centre = surfaceDepth(radii, 0, 0, 0);
    expect(centre).toBeCloseTo(radii.at(1.56) * 0.82, 9);
    expect(surfaceDepth(radii, 0, 0.3, 0)).toBeLessThan(centre);
    const eyes = faceLayout(contour({ eyeSpacing: 1.2, eyeScale: 1.2 }), false);
    expect(eyes.eyeX).toBeCloseTo(0.232 * 1.2, 9);
    expect(eyes.eyeRx).toBeCloseTo(0.175 * 1.26, 9);
    expect(faceLayout(c, true).eyeRx).toBeCloseTo(0.175 * 1.05 * 1.38, 9);
  });
});

describe('the keyboard desk', () => {
  it('mirrors key places in the cat orientation', () => {
    const q = getLayout('65').keys.find((k) => k.id === 'q')!;
    const viewer = keyPlacement(q, '65', 'viewer');
    const cat = keyPlacement(q, '65', 'cat');
    expect(cat.x).toBeCloseTo(-viewer.x, 9);
    expect(cat.z).toBeCloseTo(-viewer.z, 9);
    expect(viewer.x).toBeLessThan(0);
  });

  it.each([
    ['a key within reach', { x: -0.3, z: 0.1 }, -1, { x: -0.3, z: 0.1, clamped: false }],
    ["a key beyond the left paw's side", { x: 0.3, z: 0.1 }, -1, { x: -0.06, clamped: true }],
    ["a key beyond the right paw's reach", { x: 1.0, z: 0.1 }, 1, { x: 0.76, clamped: true }],
    [
      'a key too far back',
      { x: 0.3, z: -0.3 },
      1,
      { z: boardMetrics('65').pawZLimit, clamped: true },
    ],
  ])('strikes %s at the nearest reachable point', (_n, key, side, want) => {
    const m = boardMetrics('65');
    expect(pawStrikePoint(key, side, m.width, m.pawZLimit)).toMatchObject(want);
  });

  it('sizes the board from the layout', () => {
    expect(boardMetrics('108').d).toBe(0.122);
    expect(boardMetrics('65').width).toBeCloseTo(15 * 0.15 + 0.14, 9);
    expect(boardMetrics('macbook').capH).toBe(0.016);
  });
});

describe('springs', () => {
  it.each([1 / 240, 1 / 60, 0.05])('settle without blowing up at dt %s', (dt) => {
    const s = new Spring(0, 0, 9, 0.8);
    for (let i = 0; i < 3 / dt; i++) s.step(1, dt);
    expect(s.x).toBeCloseTo(1, 3);
  });
});
