// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { resolveContour } from '../../../frontend/src/models/catModel';
import {
  RUFF_Y,
  cheekTufts,
  neckRuffTufts,
  ruffRest,
  spineWeight,
  tuftGeometryData,
  tuftTaper,
} from '../../../frontend/src/engine3d/catShape';
import { CatModel } from '../../../frontend/src/engine3d/catModel3d';

describe('the yuumi cheek tufts', () => {
  it('are three a side, mirrored, and reach out with the head width', () => {
    const narrow = cheekTufts(1),
      wide = cheekTufts(1.3);
    expect(narrow).toHaveLength(6);
    for (let i = 0; i < 3; i++) {
      const left = narrow[i]!,
        right = narrow[i + 3]!;
      left.points.forEach((p, k) => {
        expect(p[0]).toBeLessThan(0);
        expect(p[0]).toBeCloseTo(-right.points[k]![0], 9);
        expect(p.slice(1)).toEqual(right.points[k]!.slice(1));
      });
      expect(wide[i + 3]!.points[2]![0]).toBeCloseTo(right.points[2]![0] * 1.3, 9);
    }
    // The middle tuft is the fullest and reaches furthest out.
    expect(narrow[4]!.across).toBe(0.08);
    expect(narrow[4]!.points[2]![0]).toBe(0.8);
  });
});

describe('the yuumi neck ruff', () => {
  const ringAngle = (p: number[]) => Math.atan2(p[0]!, p[2]! / 0.82);
  const ringRadius = (p: number[]) => Math.hypot(p[0]!, p[2]! / 0.82);

  it('has 11 outer and 7 inner tufts on a ring sized between the body and the head', () => {
    for (const [s, c] of [
      [1, 1],
      [1.3, 0.8],
      [0.8, 1.25],
    ] as const) {
      const tufts = neckRuffTufts(s, c);
      expect(tufts).toHaveLength(18);
      for (const t of tufts)
        expect(ringRadius(t.points[0]!)).toBeCloseTo(0.5 * (c + (s - c) * 0.35), 9);
    }
    const tufts = neckRuffTufts(1, 1);
    const outer = tufts.slice(0, 11).map((t) => ringAngle(t.points[0]!));
    const inner = tufts.slice(11).map((t) => ringAngle(t.points[0]!));
    expect(outer[0]).toBeCloseTo(-1.95, 9);
    expect(outer[10]).toBeCloseTo(1.95, 9);
    expect(outer[5]).toBeCloseTo(0, 9);
    expect(inner[0]).toBeCloseTo(-1.32, 9);
    expect(inner[6]).toBeCloseTo(1.32, 9);
  });

  it('alternates full and shorter outer tufts, the fullest in front, all hanging below the ring', () => {
    const tufts = neckRuffTufts(1, 1);
    const hang = tufts.map((t) => t.points[0]![1] - t.points[2]![1]);
    const drop = tufts.map((t) => -t.points[0]![1]);
    // Outer tufts 0, 2, ... 10 are full; the front one (5) between them is the shorter kind.
    expect(hang[5]).toBeCloseTo(0.86 * 0.28, 9);
    expect(hang[4]).toBeCloseTo(0.14 + 0.14 * Math.cos((-0.2 * Math.PI) / 2), 9);
    expect(hang[4]).toBeGreaterThan(hang[2]!);
    expect(drop.slice(0, 3)).toEqual([0.04, 0.055, 0.04]);
    expect(drop.slice(11).every((d) => d === 0.07)).toBe(true);
    for (const t of tufts) {
      // Each tip lies further out than its root.
      expect(ringRadius(t.points[2]!)).toBeGreaterThan(ringRadius(t.points[0]!) + 0.1);
    }
  });

  it('takes its coat colours from the chest', () => {
    const near = (a: number[], b: number[]) => a.forEach((v, i) => expect(v).toBeCloseTo(b[i]!, 9));
    near(ruffRest(0.6, 0.02, -0.5), [0.21, 1.22, 0.82]);
    near(ruffRest(-0.2, -0.5, 0.01), [-0.07, 0.85, 0.38]);
    near(ruffRest(0, -0.2, 0.1), [0, 1.0, 0.42]);
  });
});

describe('tuft geometry', () => {
  const spec = {
    points: [
      [0, 0, 0],
      [0.5, 0, 0],
      [1, 0, 0],
    ] as [number, number, number][],
    across: 0.2,
    thick: 0.1,
    up: [0, 1, 0] as [number, number, number],
  };

  it('tapers each tuft to a point and keeps its cross-section elliptical', () => {
    const { positions } = tuftGeometryData([spec], 4, 8);
    const ring = (i: number) =>
      Array.from({ length: 8 }, (_, j) =>
        new THREE.Vector3().fromArray(positions, (i * 8 + j) * 3),
      );
    for (const v of ring(4)) expect(v.distanceTo(new THREE.Vector3(1, 0, 0))).toBeLessThan(1e-6);
    const root = ring(0);
    expect(Math.max(...root.map((v) => Math.abs(v.y)))).toBeCloseTo(0.2, 6);
    expect(Math.max(...root.map((v) => Math.abs(v.z)))).toBeCloseTo(0.1, 6);
    const mid = ring(2);
    expect(Math.max(...mid.map((v) => Math.abs(v.y)))).toBeCloseTo(0.2 * tuftTaper(0.5), 6);
  });

  it('faces its triangles outward', () => {
    const { positions, indices } = tuftGeometryData([spec], 4, 8);
    const at = (i: number) => new THREE.Vector3().fromArray(positions, i * 3);
    for (let k = 0; k < 8 * 3 * 2; k += 3) {
      const [a, b, c] = [at(indices[k]!), at(indices[k + 1]!), at(indices[k + 2]!)];
      const n = new THREE.Vector3().subVectors(b, a).cross(new THREE.Vector3().subVectors(c, a));
      const centre = a.clone().add(b).add(c).divideScalar(3);
      const out = centre.clone().setX(0).normalize(); // away from the tuft's axis
      expect(n.dot(out)).toBeGreaterThan(0);
    }
  });
});

describe('the 3D cat with a yuumi face', () => {
  const look = (cat: CatModel, faceShape: string) =>
    cat.applyContour(
      resolveContour({ id: 'c', name: 'c', furColor: '#fff', faceShape }),
      { fluffy: false, hidden: false, plume: false },
      false,
    );

  it('shows tufts and ruff only on a yuumi face, on the same meshes after a rebuild', () => {
    const cat = new CatModel();
    const { cheekTuftsMesh: tufts, neckRuffMesh: ruff } = cat;
    look(cat, 'round');
    expect([tufts.visible, ruff.visible]).toEqual([false, false]);
    look(cat, 'yuumi');
    expect([tufts.visible, ruff.visible]).toEqual([true, true]);
    expect(tufts.geometry.getAttribute('position').count).toBeGreaterThan(0);
    // The tufts sit on the head; their coat place is on the body's own heights.
    const rest = tufts.geometry.getAttribute('rest');
    const pos = tufts.geometry.getAttribute('position');
    expect(rest.getY(0) - pos.getY(0)).toBeCloseTo(1.56, 6);
    expect(tufts.parent).toBe(cat.headMount);
    look(cat, 'fox');
    expect([cat.cheekTuftsMesh, cat.neckRuffMesh]).toEqual([tufts, ruff]);
    expect([tufts.visible, ruff.visible]).toEqual([false, false]);
  });

  it('carries the ruff with the bent, squashed body and a little of the head turn', () => {
    const cat = new CatModel();
    look(cat, 'yuumi');
    cat.placeRuff(0, 0, 0, 0);
    expect(cat.ruffMount.position.toArray()).toEqual([0, RUFF_Y, 0]);
    cat.placeRuff(0.1, -0.05, 0.04, 0.5);
    const w = spineWeight(RUFF_Y);
    expect(cat.ruffMount.position.x).toBeCloseTo(0.1 * w, 9);
    expect(cat.ruffMount.position.z).toBeCloseTo(-0.05 * w, 9);
    expect(cat.ruffMount.position.y).toBeLessThan(RUFF_Y);
    expect(cat.ruffMount.rotation.y).toBeCloseTo(0.11, 9);
    expect(cat.ruffMount.rotation.z).toBeLessThan(0);
    // A hard lean tilts it no further than its limit.
    cat.placeRuff(5, 0, 0, 0);
    expect(cat.ruffMount.rotation.z).toBeCloseTo(-0.14, 9);
  });
});
