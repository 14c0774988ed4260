// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { createFrameState } from '../../../frontend/src/engine3d/characterAdapter';
import {
  MAX_PRIMITIVES,
  PlazaProcedural3DAdapter,
  layoutFigure,
  placePrimitive,
} from '../../../frontend/src/engine3d/plazaFigure3d';

// A little figure of our own: a round body, a head, two stubby arms and a tail.
const FIGURE = [
  {
    shape: 'ellipsoid',
    mount: 'body',
    pos: [0, 0.5, 0],
    scale: [0.42, 0.5, 0.38],
    color: '#7fc8f8',
  },
  { shape: 'sphere', mount: 'head', pos: [0, 1.2, 0.05], scale: [0.34, 0.32, 0.32] },
  {
    shape: 'capsule',
    mount: 'leftArm',
    from: [-0.4, 0.75, 0.1],
    to: [-0.45, 0.4, 0.55],
    radius: 0.08,
  },
  {
    shape: 'capsule',
    mount: 'rightArm',
    from: [0.4, 0.75, 0.1],
    to: [0.45, 0.4, 0.55],
    radius: 0.08,
  },
  { shape: 'cone', mount: 'tail', from: [0, 0.3, -0.35], to: [0, 0.7, -0.8], radius: 0.07 },
];

const run = (
  a: PlazaProcedural3DAdapter,
  frames: number,
  set: (f: ReturnType<typeof createFrameState>) => void,
) => {
  const f = createFrameState();
  f.rootScale = 1;
  for (let i = 0; i < frames; i++) {
    set(f);
    a.update(f);
  }
  return f;
};

describe('plaza figure assembly', () => {
  it.each([
    [
      'an unknown mount hangs on the body',
      { mount: 'wing' },
      (p: ReturnType<typeof placePrimitive>) => p.mount === 'body',
    ],
    [
      'an unknown shape draws a sphere',
      { shape: 'star' },
      (p: ReturnType<typeof placePrimitive>) => p.shape === 'sphere',
    ],
    [
      'an unreadable colour falls back',
      { color: 'not a colour' },
      (p: ReturnType<typeof placePrimitive>) => p.colour === '#ffd94a',
    ],
    [
      'a zero-length segment is a 0.02-long shape at the origin',
      { shape: 'cylinder', from: [0, 0, 0], to: [0, 0, 0] },
      (p: ReturnType<typeof placePrimitive>) =>
        p.position.length() === 0 && Math.abs(p.scale.y - 0.02) < 1e-9,
    ],
    [
      'a segment along x turns the shape onto x',
      { shape: 'cylinder', from: [0, 0, 0], to: [1, 0, 0], radius: 0.1 },
      (p: ReturnType<typeof placePrimitive>) =>
        new THREE.Vector3(0, 1, 0).applyEuler(p.rotation).distanceTo(new THREE.Vector3(1, 0, 0)) <
          1e-9 && Math.abs(p.position.x - 0.5) < 1e-9,
    ],
    [
      'a scale of 0 reads as 0.3',
      { scale: [0, 2, 9] },
      (p: ReturnType<typeof placePrimitive>) =>
        p.scale.x === 0.3 && p.scale.y === 2 && p.scale.z === 4,
    ],
  ])('%s', (_name, raw, check) => {
    expect(check(placePrimitive(raw))).toBe(true);
  });

  it('shows at most the first 128 primitives', () => {
    const many = Array.from({ length: 200 }, (_, i) => ({ pos: [0, i / 100, 0] }));
    const a = new PlazaProcedural3DAdapter('many', { primitives: many });
    let meshes = 0;
    a.figure.traverse((o) => void ((o as THREE.Mesh).isMesh && meshes++));
    expect(meshes).toBe(MAX_PRIMITIVES);
    a.dispose();
  });

  it('finds shoulders on the body side of each arm and the tail root near the body', () => {
    const L = layoutFigure(FIGURE);
    expect(L.pivots.leftArm.x).toBeLessThan(-0.3);
    expect(L.pivots.rightArm.x).toBeGreaterThan(0.3);
    // The shoulder is the arm's upper end, not its hand.
    expect(L.pivots.leftArm.y).toBeGreaterThan(0.55);
    expect(L.pivots.tail.z).toBeGreaterThan(-0.55);
    expect(L.pivots.head.y).toBeGreaterThan(0.9);
    // The resting hand lies at the front of the left arm.
    expect(L.restTip.z).toBeGreaterThan(0.5);
  });

  it('gives a figure without a body pivots from its own parts', () => {
    const noBody = FIGURE.filter((p) => p.mount !== 'body');
    const L = layoutFigure(noBody);
    expect(L.pivots.head.y).toBeCloseTo(0.88 + Math.min(0.14, 0.22 * 0.64), 5);
    expect(L.pivots.leftArm.x).toBeLessThan(-0.3);
    expect(L.pivots.tail.y).toBeGreaterThan(0.2);
  });
});

describe('plaza figure motion', () => {
  it('kicks the right arm for a key typed with the tail and the left arm for a left key', () => {
    for (const [side, moved, still] of [
      [1, 'rightArm', 'leftArm'],
      [-1, 'leftArm', 'rightArm'],
    ] as const) {
      const a = new PlazaProcedural3DAdapter('t', { primitives: FIGURE });
      run(a, 3, () => {});
      const rest = { moved: a.mounts[moved].rotation.x, still: a.mounts[still].rotation.x };
      a.onKeyDown(new THREE.Vector3(), side);
      run(a, 4, () => {});
      expect(a.mounts[moved].rotation.x - rest.moved).toBeGreaterThan(0.1);
      expect(Math.abs(a.mounts[still].rotation.x - rest.still)).toBeLessThan(0.01);
      a.dispose();
    }
  });

  it('turns the left arm towards the mouse and lifts the right paw when thinking', () => {
    const a = new PlazaProcedural3DAdapter('m', { primitives: FIGURE });
    run(a, 2, () => {});
    const restLeft = a.mounts.leftArm.quaternion.clone();
    run(a, 40, (f) => {
      f.leftPawMode = 'mouse';
      f.mouseActive = true;
      f.leftPawWorld.set(-1.1, 0.2, 0.8);
    });
    expect(a.mounts.leftArm.quaternion.angleTo(restLeft)).toBeGreaterThan(0.1);
    expect(a.figure.position.x).toBeLessThan(-0.1);
    const restRight = a.mounts.rightArm.quaternion.clone();
    run(a, 10, (f) => {
      f.leftPawMode = 'rest';
      f.mouseActive = false;
      f.thinkAmt = 1;
    });
    expect(a.mounts.rightArm.quaternion.angleTo(restRight)).toBeGreaterThan(0.3);
    expect(a.isAnimating()).toBe(true);
    a.dispose();
  });

  it('disposing frees every geometry and material once', () => {
    const a = new PlazaProcedural3DAdapter('d', { primitives: FIGURE });
    const owned = new Set<THREE.BufferGeometry | THREE.Material>();
    a.figure.traverse((o) => {
      const m = o as THREE.Mesh;
      if (m.isMesh) owned.add(m.geometry).add(m.material as THREE.Material);
    });
    const freed = new Map<unknown, number>();
    for (const x of owned)
      x.addEventListener('dispose', () => freed.set(x, (freed.get(x) ?? 0) + 1));
    a.dispose();
    a.dispose();
    expect([...owned].every((x) => freed.get(x) === 1)).toBe(true);
    expect(a.root.children.length).toBe(0);
    expect(a.isReady()).toBe(false);
  });
});
