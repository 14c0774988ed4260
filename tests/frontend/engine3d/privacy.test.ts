// @vitest-environment node
import { afterEach, describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { Desk } from '../../../frontend/src/engine3d/desk3d';
import { Privacy3D, plateFontPx } from '../../../frontend/src/engine3d/privacy3d';
import { setEngineTranslator } from '../../../frontend/src/shared/privacy';

// The plate is painted on a canvas; without a 2D context only its text is kept.
(globalThis as { document?: unknown }).document ??= {
  createElement: () => ({ width: 0, height: 0, getContext: () => null }),
};

const ENGLISH: Record<string, string> = {
  'privacy.keys_hidden': '🔒 Private',
  'privacy.keys_hidden_fintoro': '🔒 Shh…',
};
afterEach(() => setEngineTranslator((k) => k));

function setup(layout = '65') {
  const desk = new Desk(null, { layout, orientation: 'cat', white: false });
  return { desk, privacy: new Privacy3D(desk) };
}

const mood = (peek = 0) => {
  const kicks: number[] = [];
  return { kicks, peek, springs: { squash: { kick: (v: number) => kicks.push(v) } } };
};

describe('the 3D privacy plate', () => {
  it.each([
    [200, 34],
    [468, 34],
    [600, 26],
    [2000, 18],
  ])('a label %s px wide at full size is written at %s px', (width, px) => {
    expect(plateFontPx(width)).toBe(px);
  });

  it.each(['65', '108', 'macbook'])(
    'on the %s board it lies over the keys, as opaque as the cover has closed',
    (layout) => {
      const { desk, privacy } = setup(layout);
      const plate = privacy.plate.mesh;
      expect(plate.parent).toBe(desk.board);
      expect(plate.visible).toBe(false);
      privacy.set(true, 'black');
      privacy.step(1 / 60);
      const m = desk.metrics();
      expect(plate.visible).toBe(true);
      expect((plate.material as THREE.MeshBasicMaterial).opacity).toBeCloseTo(privacy.amount, 6);
      expect(privacy.amount).toBeGreaterThan(0.1);
      expect(privacy.amount).toBeLessThan(0.5);
      expect(plate.position.y).toBeCloseTo(m.bodyH + 0.008 + m.capH + 0.025, 6);
      const local = new THREE.Box3().setFromBufferAttribute(
        plate.geometry.getAttribute('position') as THREE.BufferAttribute,
      );
      local.min.multiply(plate.scale);
      local.max.multiply(plate.scale);
      expect(local.max.x - local.min.x).toBeCloseTo(m.width - 0.08, 6);
      expect(local.max.z - local.min.z).toBeCloseTo(m.depth - 0.08, 6);
      // Over everything but the effects and bubbles.
      expect(plate.renderOrder).toBe(30);
      expect((plate.material as THREE.Material).depthTest).toBe(false);

      for (let i = 0; i < 60; i++) privacy.step(1 / 60);
      expect((plate.material as THREE.MeshBasicMaterial).opacity).toBeGreaterThan(0.99);
      privacy.set(false, 'black');
      for (let i = 0; i < 60; i++) privacy.step(1 / 60);
      expect(privacy.amount).toBe(0);
      expect(plate.visible).toBe(false);
    },
  );

  it("names the keys hidden in the page's language, the whale in its own words", () => {
    setEngineTranslator((k) => ENGLISH[k] ?? k);
    const { privacy } = setup();
    privacy.set(true, 'black');
    expect(privacy.plate.label).toBe('🔒 Private');
    // Nothing to paint again for the same cat and language.
    expect(privacy.syncLabel('black')).toBe(false);
    expect(privacy.syncLabel('fintoro')).toBe(true);
    expect(privacy.plate.label).toBe('🔒 Shh…');
    setEngineTranslator((k) => (k === 'privacy.keys_hidden_fintoro' ? '🔒 嘘…' : k));
    expect(privacy.syncLabel('fintoro')).toBe(true);
    expect(privacy.plate.label).toBe('🔒 嘘…');
  });

  it('a hidden key makes the paws flinch for a moment and the body bounce unless out of view', () => {
    const { privacy } = setup();
    privacy.set(true, 'black');
    const m = mood();
    privacy.keystroke(10, m);
    expect(m.kicks).toEqual([0.22]);
    expect(privacy.flinch(10)).toBeCloseTo(0, 6);
    expect(privacy.flinch(10.14)).toBeCloseTo(1, 6);
    expect(privacy.flinch(10.27)).toBeGreaterThan(0);
    expect(privacy.flinch(10.3)).toBe(0);
    expect(privacy.moving(10.4)).toBe(true);
    for (let i = 0; i < 60; i++) privacy.step(1 / 60);
    expect(privacy.moving(10.6)).toBe(false);
    const peeking = mood(0.9);
    privacy.keystroke(11, peeking);
    expect(peeking.kicks).toEqual([]);
    const half = mood(0.5);
    privacy.keystroke(12, half);
    expect(half.kicks[0]).toBeCloseTo(0.11, 6);
  });
});
