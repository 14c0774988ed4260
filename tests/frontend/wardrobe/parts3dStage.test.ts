// @vitest-environment node
// The painted-parts stage on a 3D cat, with pictures that load when the test says so.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { resolveContour } from '../../../frontend/src/models/catModel';
import { CatModel } from '../../../frontend/src/engine3d/catModel3d';

// No 2D canvas here: a decoded picture is a blank template-sized pixel block.
vi.mock('../../../frontend/src/wardrobe/partTemplates', async (original) => {
  const m = await original<typeof import('../../../frontend/src/wardrobe/partTemplates')>();
  return {
    ...m,
    pixelsOf: (_img: unknown, width: number, height: number) => ({
      width,
      height,
      data: new Uint8ClampedArray(width * height * 4).fill(255),
    }),
    canvasOf: (px: { width: number; height: number }) => ({ ...px, nodeName: 'CANVAS' }),
  };
});
const { CustomParts3DStage } = await import('../../../frontend/src/wardrobe/parts3d');

/** Pictures load only when `load(url)` is called. */
const pending = new Map<string, () => void>();
class FakeImage {
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  naturalWidth = 0;
  naturalHeight = 0;
  set src(url: string) {
    pending.set(url, () => this.onload?.());
  }
}
const load = async (url: string) => {
  pending.get(url)!();
  pending.delete(url);
  await new Promise((r) => setTimeout(r, 0));
};

beforeEach(() => vi.stubGlobal('Image', FakeImage));
afterEach(() => {
  vi.unstubAllGlobals();
  pending.clear();
});

function setup() {
  const cat = new CatModel();
  cat.applyContour(
    resolveContour({ id: 'custom-1', name: 'c', furColor: '#d08040' }),
    { fluffy: false, hidden: false, plume: false },
    false,
  );
  const meshes = () => [
    cat.body,
    ...cat.ears,
    ...cat.arms.map((a) => a.mesh),
    ...cat.hindPaws,
    cat.tail,
  ];
  const own = new Map(meshes().map((m) => [m, m.material]));
  const stage = new CustomParts3DStage({ cat: cat as never, wakeRendering: () => {} });
  const tailTexture = () =>
    (cat.tail.material as THREE.ShaderMaterial).uniforms.u_tex?.value as THREE.Texture | undefined;
  const changed = () => meshes().filter((m) => m.material !== own.get(m));
  return { cat, stage, changed, tailTexture };
}

const tail = (url: string) => ({ tail: { croppedDataUrl: url } });

describe('painted parts on the 3D cat', () => {
  it('a tail picture repaints only the tail, and taking it away gives the fur tail back', async () => {
    const { cat, stage, changed, tailTexture } = setup();
    const done = stage.apply(tail('data:image/png;base64,T1'), 'custom-1');
    // Until its picture is in, the tail keeps its fur.
    expect(changed()).toEqual([]);
    await load('data:image/png;base64,T1');
    await done;
    expect(changed()).toEqual([cat.tail]);
    expect(tailTexture()?.image).toMatchObject({ width: 256, height: 64 });
    await stage.apply({}, 'custom-1');
    expect(changed()).toEqual([]);
  });

  it('shows nothing on fintoro, whatever the record holds', async () => {
    const { stage, changed } = setup();
    await stage.apply(tail('data:image/png;base64,T1'), 'fintoro');
    expect(pending.size).toBe(0);
    expect(changed()).toEqual([]);
    expect(stage.getLastParts()).toBeNull();
  });

  it.each([
    ['the older picture arrives last', ['B', 'A']],
    ['the older picture arrives first', ['A', 'B']],
  ])('two quick calls bind only the second one: %s', async (_n, order) => {
    const { cat, stage, tailTexture } = setup();
    const first = stage.apply(tail('data:image/png;base64,A'), 'custom-1');
    const second = stage.apply(tail('data:image/png;base64,B'), 'custom-1');
    for (const which of order) await load(`data:image/png;base64,${which}`);
    await Promise.all([first, second]);
    const cache = (stage as unknown as { cache: Map<string, { url: string; textures: unknown[] }> })
      .cache;
    expect(cache.get('tail')?.url).toBe('data:image/png;base64,B');
    expect(tailTexture()).toBe(cache.get('tail')!.textures[0]);
    expect(cat.tail.material).not.toBe(cat.body.material);
  });

  it('binds nothing once disposed, even when a picture arrives later', async () => {
    const { stage, changed } = setup();
    const done = stage.apply(tail('data:image/png;base64,L'), 'custom-1');
    stage.dispose();
    await load('data:image/png;base64,L');
    await done;
    expect(changed()).toEqual([]);
  });
});
