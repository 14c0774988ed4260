// @vitest-environment node
// The right eye's closed lines in its own colour on a 3D cat of the user's with odd eyes.
import { describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { CustomParts3DStage, oddRightEye } from '../../../frontend/src/wardrobe/parts3d';

describe('odd-eyed closed lines in 3D', () => {
  it.each([
    ['a built-in cat', { eyeColorTop: '#4a90e2', rightEyeColorTop: '#e2b84a' }, null],
    [
      'the same colour twice',
      { builtin: false, eyeColorTop: '#AABBCC', rightEyeColorTop: '#aabbcc' },
      null,
    ],
    ['no right colour', { builtin: false, eyeColorTop: '#4a90e2', rightEyeColorTop: ' ' }, null],
    [
      'two colours',
      { builtin: false, eyeColorTop: '#4a90e2', rightEyeColorTop: ' #e2b84a ' },
      '#e2b84a',
    ],
  ])('%s', (_, skin, want) => {
    expect(oddRightEye(skin)).toBe(want);
  });

  it("puts the right eye's lines in its colour and gives them back when the eyes match", async () => {
    const lid = new THREE.MeshBasicMaterial({ color: '#d4f044' });
    const arcs = () => [-1, 1].map(() => new THREE.Mesh(new THREE.BufferGeometry(), lid));
    const cat = { closedArcs: arcs(), happyArcs: arcs(), squintArcs: arcs() };
    const stage = new CustomParts3DStage({ cat, wakeRendering: vi.fn() } as never);
    await stage.apply(null, 'mine', {
      builtin: false,
      eyeColorTop: '#4a90e2',
      rightEyeColorTop: '#e2b84a',
    });
    const colour = (m: THREE.Mesh) =>
      `#${(m.material as THREE.MeshBasicMaterial).color.getHexString()}`;
    for (const list of [cat.closedArcs, cat.happyArcs, cat.squintArcs]) {
      expect(list[0]!.material).toBe(lid);
      expect(colour(list[1]!)).toBe('#e2b84a');
    }
    // The squint line has its own material, apart from the closed and happy lines'.
    expect(cat.squintArcs[1]!.material).not.toBe(cat.closedArcs[1]!.material);
    expect(cat.happyArcs[1]!.material).toBe(cat.closedArcs[1]!.material);
    expect(lid.color.getHexString()).toBe('d4f044');
    await stage.apply(null, 'mine', { builtin: false, eyeColorTop: '#4a90e2' });
    for (const list of [cat.closedArcs, cat.happyArcs, cat.squintArcs])
      expect(list[1]!.material).toBe(lid);
  });
});
