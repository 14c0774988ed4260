// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import {
  AccessoryStage3D,
  buildProceduralAccessoryMeshGroup,
  createCommunityAccessory3DPreviewMesh,
} from '../../../frontend/src/wardrobe/accessories3d';

function fakeEngine() {
  const headMount = new THREE.Group();
  return {
    scene: new THREE.Scene(),
    cat: {
      headMount,
      onFace: (x: number, y: number, lift: number) => new THREE.Vector3(x, y, 0.49 + lift),
    },
    accessories: { collarMount: new THREE.Group(), headset: new THREE.Group() },
    setHeadphones: vi.fn(),
    wakeRendering: vi.fn(),
  };
}

const prim = (shape: string, extra: Record<string, unknown> = {}) => ({
  shape,
  color: '#ff0000',
  pos: [0, 0.1, 0],
  scale: [0.2, 0.2, 0.2],
  ...extra,
});
const procedural = (primitives: unknown[]) => ({
  mode: 'procedural_3d',
  procedural3d: { primitives },
});

afterEach(() => vi.unstubAllGlobals());

describe('community primitives', () => {
  it('builds at most 128 meshes, sharing one geometry per shape', () => {
    const list = Array.from({ length: 200 }, (_, i) => prim(i % 2 ? 'box' : 'sphere'));
    const g = buildProceduralAccessoryMeshGroup(procedural(list));
    expect(g.children).toHaveLength(128);
    const geos = new Set(g.children.map((m) => (m as THREE.Mesh).geometry));
    expect(geos.size).toBe(2);
  });

  it('places, turns and scales each primitive; an unknown shape is a sphere', () => {
    const g = buildProceduralAccessoryMeshGroup(
      procedural([prim('blob', { pos: [1, 2, 3], rot: [0.1, 0.2, 0.3], scale: [4, 5, 6] })]),
    );
    const m = g.children[0] as THREE.Mesh;
    expect(m.geometry).toBeInstanceOf(THREE.SphereGeometry);
    expect(m.position.toArray()).toEqual([1, 2, 3]);
    expect(m.rotation.toArray().slice(0, 3)).toEqual([0.1, 0.2, 0.3]);
    expect(m.scale.toArray()).toEqual([4, 5, 6]);
  });

  it.each([
    [{ mode: 'sticker_2d', sticker: { dataUrl: 'data:image/png;base64,AA' } }, 0],
    [{ mode: 'glb_3d', glb: { url: 'https://example.invalid/a.glb' } }, 0],
    [procedural([prim('torus')]), 1],
  ])('preview of %j has %i meshes', (spec, n) => {
    expect(createCommunityAccessory3DPreviewMesh(spec).children).toHaveLength(n);
  });
});

describe('the 3D accessory stage with community pieces and pictures', () => {
  it('puts a community head piece at the head-top point and rebuilds only on a change', () => {
    const e = fakeEngine();
    const stage = new AccessoryStage3D(e as never);
    const set = {
      headTop: 'witch-hat',
      communitySlotAccessories: {
        headTop: { id: 'community:hat', spec: procedural([prim('cone')]) },
      },
    };
    expect(stage.apply(set)).toBe(true);
    expect(stage.apply(JSON.parse(JSON.stringify(set)))).toBe(false);
    // The head group holds the community piece in place of the catalog's witch hat.
    const head = e.cat.headMount.children[0]!;
    expect(head.children).toHaveLength(1);
    expect(head.children[0]!.position.toArray()).toEqual([0, 0.41, 0]);
    const more = {
      ...set,
      communitySlotAccessories: {
        headTop: { id: 'community:hat', spec: procedural([prim('cone'), prim('box')]) },
      },
    };
    expect(stage.apply(more)).toBe(true);
  });

  it("an uploaded headset picture turns the engine's headset off; without it the flag rules", () => {
    vi.stubGlobal(
      'Image',
      class {
        onload: (() => void) | null = null;
        src = '';
        crossOrigin = '';
      },
    );
    const e = fakeEngine();
    const stage = new AccessoryStage3D(e as never);
    stage.apply({
      headset: true,
      customSlotAccessories: {
        headset: { id: 'x', slot: 'headset', dataUrl: 'data:image/png;base64,AA' },
      },
    });
    expect(e.setHeadphones).toHaveBeenLastCalledWith(false);
    stage.apply({ headset: true });
    expect(e.setHeadphones).toHaveBeenLastCalledWith(true);
  });
});
