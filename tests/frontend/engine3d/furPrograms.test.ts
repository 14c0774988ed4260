// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { FurSystem } from '../../../frontend/src/engine3d/furShader';

// What splits a ShaderMaterial's program: its sources, defines and the flags three.js keys on.
const programKey = (m: THREE.ShaderMaterial) =>
  JSON.stringify([m.vertexShader, m.fragmentShader, m.defines, m.side, m.transparent]);

describe('the fur programs', () => {
  it.each(['EAR', 'ARM'] as const)('the left and right %s share one program', (kind) => {
    const fur = new FurSystem();
    const left = fur.createMaterial(kind, -1);
    const right = fur.createMaterial(kind, 1);
    expect(programKey(left)).toBe(programKey(right));
    expect([left.uniforms.u_left!.value, right.uniforms.u_left!.value]).toEqual([1, 0]);
    // Both sides still follow the system's palette.
    expect(left.uniforms.u_patchA).toBe(fur.uniforms.u_patchA);
    expect(right.uniforms.u_fur).toBe(fur.uniforms.u_fur);
  });
});
