// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import {
  AccessoryStage3D,
  buildProceduralAccessoryMeshGroup,
  createCommunityAccessory3DPreviewMesh,
} from '../../../frontend/src/wardrobe/accessories3d';
import { PLAZA_GLB_MAX_BYTES } from '../../../frontend/src/engine3d/plazaCharacter3d';
import { boxGlb } from '../engine3d/boxGlb';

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

/** Pictures that never arrive: the stage's picture slots stay empty. */
const stubImage = () =>
  vi.stubGlobal(
    'Image',
    class {
      onload: (() => void) | null = null;
      src = '';
      crossOrigin = '';
    },
  );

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
    stubImage();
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

const glbHat = (glb: Record<string, unknown>) => ({
  communitySlotAccessories: { headTop: { id: 'community:g', spec: { mode: 'glb_3d', glb } } },
});
const SITE = 'http://127.0.0.1:8123/skins';

describe('community GLB pieces', () => {
  afterEach(() => vi.restoreAllMocks());

  it('a hat 2 units tall stands 0.64 × its scale tall on its lowest point at the head top', async () => {
    const bytes = await boxGlb(1, 2, 0.5, 'piece');
    const fetchSpy = vi
      .spyOn(globalThis, 'fetch')
      .mockImplementation(async () => new Response(bytes as Uint8Array<ArrayBuffer>));
    const e = fakeEngine();
    const stage = new AccessoryStage3D(e as never);
    stage.apply(glbHat({ url: '/assets/hat.glb', scale: 1.5 }), () => true, SITE);
    const head = e.cat.headMount.children[0]!;
    await vi.waitFor(() => expect(head.getObjectByName('piece')).toBeTruthy());
    expect(fetchSpy.mock.calls[0]![0]).toBe('http://127.0.0.1:8123/assets/hat.glb');
    expect(fetchSpy.mock.calls[0]![1]).toMatchObject({ credentials: 'omit' });
    head.updateMatrixWorld(true);
    const box = new THREE.Box3().setFromObject(head.getObjectByName('piece')!);
    expect(box.max.y - box.min.y).toBeCloseTo(0.64 * 1.5);
    expect(box.min.y).toBeCloseTo(0.41);
    expect((box.min.x + box.max.x) / 2).toBeCloseTo(0);
    stage.dispose();
  });

  it.each([
    ['a plain-http host of the network', 'http://192.168.1.9/hat.glb', /only https or the site/],
    ['an address with a user name', 'https://me:pw@cdn.example/hat.glb', /user name/],
    ['a page, not a model', 'javascript:alert(1)', /only https or the site/],
  ])('%s is refused without a request', async (_, url, why) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const e = fakeEngine();
    new AccessoryStage3D(e as never).apply(glbHat({ url }), () => true, SITE);
    await vi.waitFor(() => expect(warn).toHaveBeenCalled());
    expect(String(warn.mock.calls[0]![1])).toMatch(why);
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(e.cat.headMount.children[0]!.children).toHaveLength(0);
  });

  it('a model over the size cap is not shown', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(globalThis, 'fetch').mockImplementation(
      async () =>
        new Response(new Uint8Array(8), {
          headers: { 'content-length': String(PLAZA_GLB_MAX_BYTES + 1) },
        }),
    );
    const e = fakeEngine();
    new AccessoryStage3D(e as never).apply(glbHat({ url: 'https://cdn.example/big.glb' }));
    await vi.waitFor(() => expect(warn).toHaveBeenCalled());
    expect(String(warn.mock.calls[0]![1])).toMatch(/larger than/);
    expect(e.cat.headMount.children[0]!.children).toHaveLength(0);
  });

  it('a load finished after the set moved on is dropped', async () => {
    const bytes = await boxGlb(1, 1, 0.5, 'piece');
    let answer: (r: Response) => void = () => {};
    vi.spyOn(globalThis, 'fetch').mockImplementation(
      () => new Promise<Response>((r) => (answer = r)),
    );
    const e = fakeEngine();
    const stage = new AccessoryStage3D(e as never);
    stage.apply(glbHat({ url: 'https://cdn.example/a.glb' }));
    await vi.waitFor(() => expect(globalThis.fetch).toHaveBeenCalled());
    stage.apply({ headTop: 'beret' });
    answer(new Response(bytes as Uint8Array<ArrayBuffer>));
    await new Promise((r) => setTimeout(r, 50));
    const head = e.cat.headMount.children[0]!;
    expect(head.getObjectByName('piece')).toBeUndefined();
    expect(head.children).toHaveLength(1);
  });
});

describe('accessories on a character', () => {
  /** A character whose fit hangs pieces on its own mounts, ready once `ready` says so. */
  function character(allowedSlots: string[] | null) {
    const headTopMount = new THREE.Group(),
      faceMount = new THREE.Group();
    const fit = allowedSlots ? { allowedSlots, headTopMount, faceMount } : null;
    return {
      ready: true,
      isReady() {
        return this.ready;
      },
      getAccessoryFit: () => fit,
      headTopMount,
      faceMount,
    };
  }
  const SET = {
    headTop: 'witch-hat',
    face: 'round-glasses',
    neck: 'red-bowtie',
    customSticker: { dataUrl: 'data:image/png;base64,AA', x: 0, y: 0, scale: 0.3 },
  };
  const render = (e: ReturnType<typeof fakeEngine>) =>
    (e.scene.onBeforeRender as unknown as () => void)();

  it('hats and face pieces ride its mounts; the neck and sticker hide unless it allows them', () => {
    stubImage();
    const c = character(['headTop', 'face']);
    const e = { ...fakeEngine(), activeCustomAdapter: c };
    const stage = new AccessoryStage3D(e as never);
    stage.apply(SET);
    expect(c.headTopMount.children).toHaveLength(1);
    expect(c.headTopMount.children[0]!.children).toHaveLength(1);
    expect(c.faceMount.children).toHaveLength(1);
    expect(e.cat.headMount.children.filter((g) => g.visible && g.children.length)).toHaveLength(0);
    expect(e.accessories.collarMount.children[0]!.visible).toBe(false);
    // With the neck allowed, the bow tie shows.
    const withNeck = character(['headTop', 'face', 'neck']);
    e.activeCustomAdapter = withNeck;
    render(e);
    expect(withNeck.headTopMount.children).toHaveLength(1);
    expect(e.accessories.collarMount.children[0]!.visible).toBe(true);
    expect(e.accessories.collarMount.children[0]!.children).toHaveLength(1);
  });

  it('a character without a fit wears nothing; the cat gets its pieces back', () => {
    stubImage();
    const c = character(null);
    const e: ReturnType<typeof fakeEngine> & { activeCustomAdapter: unknown } = {
      ...fakeEngine(),
      activeCustomAdapter: c,
    };
    const stage = new AccessoryStage3D(e as never);
    stage.apply(SET);
    const hats = () => e.cat.headMount.children.filter((g) => g.children.length);
    expect(hats()).toHaveLength(0);
    // Not ready yet: the cat is shown and wears its set.
    c.ready = false;
    render(e);
    expect(hats().length).toBeGreaterThan(0);
    e.activeCustomAdapter = null;
    render(e);
    expect(hats().length).toBeGreaterThan(0);
    expect(e.accessories.collarMount.children[0]!.visible).toBe(true);
  });
});
