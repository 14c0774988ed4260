// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { resolveContour } from '../../../frontend/src/models/catModel';
import { CatModel } from '../../../frontend/src/engine3d/catModel3d';
import { tailRadius } from '../../../frontend/src/engine3d/catShape';
import { FurSystem } from '../../../frontend/src/engine3d/furShader';
import {
  BODY_SHELLS,
  EAR_SHELLS,
  PLUSH_DEFAULTS,
  resolvePlushFur,
} from '../../../frontend/src/engine3d/plushFur3d';

const D = PLUSH_DEFAULTS;

describe('plush fur settings', () => {
  it.each([
    ['nothing', null, null],
    ['no amount', { silverSheen: 0.2 }, null],
    ['an amount at the off threshold', { amount: 0.005 }, null],
    ['a negative amount', { amount: -1 }, null],
    ['an amount alone, the rest defaults', { amount: 0.4 }, { amount: 0.4, ...D, toeColor: null }],
    [
      'values past their ranges, clamped',
      { amount: 3, silverSheen: 2, ghostStripes: -1, bellyFrost: 0.3, fluffRadius: 0.5 },
      {
        amount: 1,
        silverSheen: 1,
        ghostStripes: 0,
        bellyFrost: 0.3,
        fluffRadius: 0.075,
        toeColor: null,
      },
    ],
    [
      'numbers that are not numbers, defaults',
      { amount: 1, silverSheen: Number.NaN, fluffRadius: '0.06', toeColor: 'pink' },
      { amount: 1, ...D, toeColor: null },
    ],
    [
      'a toe colour, read as the palette reads colours',
      { amount: 1, toeColor: ' rgb(255, 128, 0) ' },
      { amount: 1, ...D, toeColor: '#ff8000' },
    ],
  ])('%s', (_name, config, expected) => {
    expect(resolvePlushFur(config)).toEqual(expected);
  });

  it('reaches the fur uniforms every material shares, and leaves them when taken off', () => {
    const fur = new FurSystem();
    const body = fur.createMaterial('CAT_BODY');
    fur.setPlushFur({ amount: 0.6, fluffRadius: 0.05 });
    expect((body.uniforms.u_plush!.value as THREE.Vector4).toArray()).toEqual([
      0.6,
      D.silverSheen,
      D.ghostStripes,
      D.bellyFrost,
    ]);
    expect(body.uniforms.u_plushThick!.value).toBe(0.05);
    fur.setPlushFur(null);
    expect((body.uniforms.u_plush!.value as THREE.Vector4).x).toBe(0);
    expect(body.uniforms.u_plushThick!.value).toBe(D.fluffRadius);
  });
});

describe('plush fur on the 3D cat', () => {
  const look = (cat: CatModel, skin: Record<string, unknown>) =>
    cat.applyContour(
      resolveContour({ id: 'c', name: 'c', furColor: '#fff', ...skin }),
      { fluffy: false, hidden: false, plume: false },
      false,
    );
  const shellsOf = (mesh: THREE.Mesh) =>
    mesh.children.filter((c): c is THREE.Mesh => (c as THREE.Mesh).isMesh);
  const fractions = (mesh: THREE.Mesh) =>
    shellsOf(mesh).map((s) => (s.material as THREE.ShaderMaterial).uniforms.u_shellFrac!.value);

  it('grows four shells over the body and three over each ear, sharing their geometry', () => {
    const cat = new CatModel();
    look(cat, {});
    expect(shellsOf(cat.body)).toEqual([]);
    cat.setPlushFur({ amount: 1 });
    expect(fractions(cat.body)).toEqual([...BODY_SHELLS]);
    expect(cat.ears).toHaveLength(2);
    for (const ear of cat.ears) {
      expect(fractions(ear)).toEqual([...EAR_SHELLS]);
      for (const s of shellsOf(ear)) expect(s.geometry).toBe(ear.geometry);
      // Each ear's shells take that ear's side (the calico's patches differ per ear).
      const left = ear.userData.side < 0 ? 1 : 0;
      for (const s of shellsOf(ear))
        expect((s.material as THREE.ShaderMaterial).uniforms.u_left!.value).toBe(left);
    }
    for (const s of shellsOf(cat.body)) {
      expect(s.geometry).toBe(cat.body.geometry);
      const m = s.material as THREE.ShaderMaterial;
      expect(m.defines).toMatchObject({ CAT_BODY: '', PLUSH_SHELL: '' });
      expect([m.transparent, m.depthWrite, m.side]).toEqual([true, false, THREE.DoubleSide]);
    }
    cat.setPlushFur({ amount: 0 });
    expect(shellsOf(cat.body)).toEqual([]);
    for (const ear of cat.ears) expect(shellsOf(ear)).toEqual([]);
  });

  it('keeps its shells on the new body and ears a new shape builds, and none on an earless cat', () => {
    const cat = new CatModel();
    look(cat, {});
    cat.setPlushFur({ amount: 0.8 });
    look(cat, { faceShape: 'yuumi', earShape: 'round' });
    expect(fractions(cat.body)).toEqual([...BODY_SHELLS]);
    for (const s of shellsOf(cat.body)) expect(s.geometry).toBe(cat.body.geometry);
    for (const ear of cat.ears) {
      expect(fractions(ear)).toEqual([...EAR_SHELLS]);
      for (const s of shellsOf(ear)) expect(s.geometry).toBe(ear.geometry);
    }
    look(cat, { earShape: 'none' });
    expect(cat.ears).toEqual([]);
    expect(fractions(cat.body)).toEqual([...BODY_SHELLS]);
  });

  it('leaves the pointer to the coat beneath its shells', () => {
    const cat = new CatModel();
    look(cat, {});
    cat.setPlushFur({ amount: 1 });
    cat.root.updateMatrixWorld(true);
    const ray = new THREE.Raycaster(new THREE.Vector3(0, 0.6, 5), new THREE.Vector3(0, 0, -1));
    const hits = ray.intersectObject(cat.root, true);
    expect(hits.length).toBeGreaterThan(0);
    expect(hits.some((h) => h.object.name === 'plushShell')).toBe(false);
  });

  it('paints the toe lines its own colour while on, the palette colour otherwise', () => {
    const cat = new CatModel();
    look(cat, {});
    const toe = () => `#${cat.faceMaterials.toe.color.getHexString()}`;
    cat.paintToes('#bdb5aa');
    cat.setPlushFur({ amount: 1, toeColor: '#ff88aa' });
    expect(toe()).toBe('#ff88aa');
    // A new cat's palette while plush fur stays on.
    cat.paintToes('#23252d');
    expect(toe()).toBe('#ff88aa');
    cat.setPlushFur({ amount: 1 });
    expect(toe()).toBe('#23252d');
    cat.setPlushFur({ amount: 1, toeColor: '#ff88aa' });
    cat.setPlushFur(null);
    expect(toe()).toBe('#23252d');
  });

  it('widens the classic tail by 0.28 of its radius at full plush, not the plume', () => {
    for (const t of [0, 0.5, 1]) {
      expect(tailRadius(t, false, false, 1) / tailRadius(t, false, false)).toBeCloseTo(1.28, 9);
      expect(tailRadius(t, false, true, 0.5) / tailRadius(t, false, true)).toBeCloseTo(
        1.42 / 1.28,
        9,
      );
      expect(tailRadius(t, true, false, 1)).toBe(tailRadius(t, true, false));
    }
    const cat = new CatModel();
    look(cat, {});
    // The tube's middle ring (28 segments, 14 sides): its spread is the tail's radius there.
    const ringRadius = () => {
      const p = cat.tail.geometry.getAttribute('position');
      const ring = Array.from({ length: 14 }, (_, j) =>
        new THREE.Vector3().fromBufferAttribute(p, 14 * 15 + j),
      );
      const c = ring.reduce((a, v) => a.add(v), new THREE.Vector3()).divideScalar(14);
      return ring[0]!.distanceTo(c);
    };
    const plain = ringRadius();
    cat.setPlushFur({ amount: 1 });
    expect(ringRadius() / plain).toBeCloseTo(1.28, 3);
    cat.setPlushFur(null);
    expect(ringRadius()).toBeCloseTo(plain, 6);
  });
});
