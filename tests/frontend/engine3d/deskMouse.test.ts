// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { DeskMouse3D } from '../../../frontend/src/engine3d/deskMouse3d';
import type { LayoutId } from '../../../frontend/src/models/keyboardLayouts';

const run = (mouse: DeskMouse3D, frames: number, layout: LayoutId = '65') => {
  for (let i = 0; i < frames; i++) mouse.update(1 / 60, layout);
};

/** The button overlays, the critter's ears and whether its parts show. */
function parts(mouse: DeskMouse3D) {
  const overlays = mouse.group.children.filter(
    (c): c is THREE.Mesh =>
      c instanceof THREE.Mesh && c.material instanceof THREE.MeshBasicMaterial,
  );
  const [classic, critter] = mouse.group.children.filter(
    (c) => c instanceof THREE.Group,
  ) as THREE.Group[];
  const ears = critter!.children.filter(
    (c): c is THREE.Mesh => c instanceof THREE.Mesh && c.userData.side !== undefined,
  );
  return { overlays, classic: classic!, critter: critter!, ears };
}

describe("the desk's mouse", () => {
  it.each<[string, boolean, number]>([
    ['a board facing the cat mirrors the pointer', true, -1],
    ['a board facing the viewer follows it', false, 1],
  ])('%s, and the mouse eases back home', (_, mirrored, sign) => {
    const mouse = new DeskMouse3D(null, []);
    run(mouse, 1);
    const home = mouse.group.position.x;
    mouse.setNormalized(1, 0.5, mirrored);
    run(mouse, 12);
    expect(Math.sign(mouse.group.position.x - home)).toBe(sign);
    expect(mouse.isAnimating()).toBe(true);
    run(mouse, 600);
    expect(mouse.group.position.x).toBeCloseTo(home, 3);
    expect(mouse.isAnimating()).toBe(false);
  });

  it('sits further out beside the wider boards', () => {
    const at = (layout: LayoutId) => {
      const mouse = new DeskMouse3D(null, []);
      run(mouse, 1, layout);
      return mouse.group.position.x;
    };
    expect(at('108')).toBeLessThan(at('98'));
    expect(at('98')).toBeLessThan(at('65'));
  });

  it('a held button lights and presses the mouse; the critter dips that ear', () => {
    const mouse = new DeskMouse3D(null, []);
    mouse.setStyle('critter');
    const { overlays, classic, critter, ears } = parts(mouse);
    expect([classic.visible, critter.visible]).toEqual([false, true]);
    mouse.setButton('right', true);
    run(mouse, 30);
    const [left, right] = overlays;
    expect((left!.material as THREE.MeshBasicMaterial).opacity).toBe(0);
    expect((right!.material as THREE.MeshBasicMaterial).opacity).toBeGreaterThan(0.5);
    expect(mouse.group.scale.y).toBeLessThan(0.95);
    const ear = (side: number) => ears.find((e) => e.userData.side === side)!;
    expect(ear(1).position.y).toBeLessThan(ear(-1).position.y);
    mouse.setButton('right', false);
    run(mouse, 60);
    expect(mouse.group.scale.y).toBeCloseTo(1, 2);
  });

  it('gives its shadow to the desk when there is a shadow picture', () => {
    const shadows: THREE.Mesh[] = [];
    new DeskMouse3D(null, shadows);
    expect(shadows).toHaveLength(0);
    new DeskMouse3D(new THREE.Texture(), shadows);
    expect(shadows).toHaveLength(1);
  });
});
