// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { Desk, boardMetrics } from '../../../frontend/src/engine3d/desk3d';
import { CameraRig } from '../../../frontend/src/engine3d/cameraRig';

describe('the 3D desk', () => {
  it('shows at most sixteen trackpad contacts, and the pad replaces the mouse', () => {
    const desk = new Desk(null);
    desk.setTrackpad(true);
    expect(desk.mouse.visible).toBe(false);
    desk.setContacts(
      Array.from({ length: 18 }, (_, i) => ({ id: i, x: i / 18, y: 0.5 })),
      0,
    );
    desk.update(1 / 60, 0);
    const dots = desk.trackpad.children[0]!.children.filter(
      (c): c is THREE.Mesh => c instanceof THREE.Mesh && c.geometry.type === 'CircleGeometry',
    );
    expect(dots.filter((d) => d.visible)).toHaveLength(16);
    desk.setTrackpad(false);
    expect([desk.mouse.visible, desk.trackpad.visible]).toEqual([true, false]);
  });

  it('rebuilds the board only when layout, orientation or finish change; a white board is only a laptop board', () => {
    const desk = new Desk(null);
    const keys = desk.keys;
    desk.rebuildBoard('65', 'cat', false);
    expect(desk.keys).toBe(keys);
    desk.rebuildBoard('65', 'cat', true);
    expect(desk.white).toBe(false);
    expect(desk.keys).toBe(keys);
    desk.rebuildBoard('macbook', 'cat', true);
    expect(desk.white).toBe(true);
    expect(desk.keys).not.toBe(keys);
  });

  it('sinks a pressed key and lets it rise again', () => {
    const desk = new Desk(null);
    const key = desk.resolveKey(70)!;
    desk.setKeyDown(key.spec.id, true);
    for (let i = 0; i < 10; i++) desk.update(1 / 60);
    expect(key.depth).toBeGreaterThan(0.03);
    desk.setKeyDown(key.spec.id, false);
    for (let i = 0; i < 60; i++) desk.update(1 / 60);
    expect(key.depth).toBe(0);
    expect(desk.isAnimating()).toBe(false);
  });

  it('picks the key under a ray, and the nearer key for a ray just between two', () => {
    const desk = new Desk(null);
    desk.group.updateMatrixWorld(true);
    const f = desk.resolveKey(70)!,
      g = desk.resolveKey(71)!;
    const at = (x: number, z: number) => {
      const top = desk.board.localToWorld(new THREE.Vector3(x, 0.2, z));
      return desk.hitTestKey(
        new THREE.Ray(top.clone().add(new THREE.Vector3(0, 2, 0)), new THREE.Vector3(0, -1, 0)),
      );
    };
    expect(at(f.x, f.z)?.id).toBe('f');
    const mid = (f.x + g.x) / 2;
    expect(at(mid + 0.004 * Math.sign(g.x - f.x), f.z)?.id).toBe('g');
    expect(at(mid - 0.004 * Math.sign(g.x - f.x), f.z)?.id).toBe('f');
  });

  it.each(['65', 'macbook'])(
    'the %s board and the mouse draw with one standard program besides the key caps, all coloured',
    (layout) => {
      const desk = new Desk(null, { layout, orientation: 'cat', white: false });
      const kinds = new Set<string>();
      desk.group.traverseVisible((o) => {
        const mesh = o as THREE.Mesh;
        if (!(mesh.material instanceof THREE.MeshStandardMaterial)) return;
        const m = mesh.material;
        // Vertex colours without the attribute would draw the part black.
        if (m.vertexColors) expect(mesh.geometry.attributes.color, mesh.name).toBeDefined();
        kinds.add(`${m.vertexColors}|${(mesh as THREE.InstancedMesh).isInstancedMesh === true}`);
      });
      expect([...kinds].sort()).toEqual(['false|true', 'true|false']);
    },
  );

  it.each(['65', '98', '108', 'macbook'])(
    'on the %s board each soft shadow fades out inside the view: the mouse its own, the board its own',
    (layout) => {
      const desk = new Desk(new THREE.Texture(), { layout, orientation: 'cat', white: false });
      desk.update(1 / 60, 0);
      const camera = new THREE.PerspectiveCamera(22, 1, 0.1, 100);
      const view = { layout, trackpad: false, tablet: false, gamepad: false, renderScale: 1 };
      new CameraRig(camera).step(1 / 60, { ...view, aspect: 420 / 440, stage: null });
      camera.updateMatrixWorld();
      desk.group.updateMatrixWorld(true);
      const m = boardMetrics(desk.layout);
      const sizes = desk.shadows.map((s) => {
        const g = s.geometry as THREE.PlaneGeometry;
        return { w: g.parameters.width * s.scale.x, d: g.parameters.height * s.scale.y };
      });
      expect(sizes).toContainEqual({ w: 0.46, d: 0.6 });
      const board = sizes.find((s) => s.w > 1)!;
      expect(board.w).toBeCloseTo(1.18 * m.width, 6);
      expect(board.d).toBeCloseTo(1.38 * m.depth, 6);
      for (const s of desk.shadows) {
        const w = (s.geometry as THREE.PlaneGeometry).parameters.width;
        // The shadow picture is round, and clear but for a trace in its outer tenth.
        for (const x of [-0.45 * w, 0.45 * w]) {
          const p = s.localToWorld(new THREE.Vector3(x, 0, 0)).project(camera);
          expect(Math.abs(p.x)).toBeLessThan(1);
        }
      }
    },
  );
});
