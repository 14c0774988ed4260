// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import {
  KeyBubbles3D,
  MAX_KEY_BUBBLES,
  bubbleLabel,
  bubbleLook,
} from '../../../frontend/src/engine3d/keyBubbles';

describe('3D key bubble life', () => {
  it.each([
    // age, released for, expected (null = gone)
    [0, null, { rise: 0, scale: 0.72, opacity: 1 }],
    [0.12, null, { rise: 0.024, scale: 1, opacity: 1 }],
    [1.19, null, { rise: 0.238, scale: 1, opacity: 1 }],
    [1.2, null, null],
    [0.5, 0.1, { rise: 0.1, scale: 1, opacity: 1 }],
    [0.5, 0.365, { rise: 0.1, scale: 1, opacity: 0.5 }],
    [0.8, 0.55, null],
  ])('at %s s, released for %s s', (age, released, want) => {
    const got = bubbleLook(age, released);
    if (want === null) expect(got).toBeNull();
    else {
      expect(got).not.toBeNull();
      expect(got!.rise).toBeCloseTo(want.rise, 5);
      expect(got!.scale).toBeCloseTo(want.scale, 5);
      expect(got!.opacity).toBeCloseTo(want.opacity, 5);
    }
  });

  it('cuts labels to six characters without splitting one', () => {
    expect(bubbleLabel('Backspace')).toBe('Backsp');
    expect(bubbleLabel('😺😺😺😺😺😺😺')).toBe('😺😺😺😺😺😺');
    expect(bubbleLabel('A')).toBe('A');
  });
});

describe('KeyBubbles3D', () => {
  // Labels are painted on a canvas; without a 2D context the box is sized from the label alone.
  (globalThis as { document?: unknown }).document ??= {
    createElement: () => ({ width: 0, height: 0, getContext: () => null }),
  };
  const top = new THREE.Vector3(0.2, 1, 0.5);

  it('keeps five bubbles: a sixth removes the first', () => {
    const b = new KeyBubbles3D();
    for (let i = 0; i < MAX_KEY_BUBBLES + 1; i++) b.add(`K${i}`, `k${i}`, top, i * 0.01);
    expect(b.count).toBe(MAX_KEY_BUBBLES);
    // The first bubble's sprite is gone from the scene; letting its key go changes nothing now.
    expect(b.group.children.length).toBe(MAX_KEY_BUBBLES);
    b.release('k0', 0.1);
    b.update(0.5, false);
    expect(b.count).toBe(MAX_KEY_BUBBLES);
  });

  it('starts above the key, rises, and fades only once its own key is let go', () => {
    const b = new KeyBubbles3D();
    b.add('A', 'a', top, 0);
    b.add('S', 's', top, 0);
    const [a, s] = b.group.children as THREE.Sprite[];
    expect(a!.position.y).toBeCloseTo(1.14, 5);
    b.release('a', 0.3);
    b.update(0.6, false);
    expect(a!.position.y).toBeCloseTo(1.14 + 0.12, 5);
    expect(a!.material.opacity).toBeLessThan(1);
    expect(s!.material.opacity).toBe(1);
    b.update(0.9, false);
    expect(b.count).toBe(1);
    b.update(1.3, false);
    expect(b.count).toBe(0);
  });

  it('hides with the gamepad and clears everything', () => {
    const b = new KeyBubbles3D();
    b.add('A', 'a', top, 0);
    b.update(0.1, true);
    expect(b.group.visible).toBe(false);
    b.clear();
    expect(b.count).toBe(0);
    expect(b.group.children).toHaveLength(0);
  });
});
