import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { resolveContour } from '../../../frontend/src/models/catModel';
import { CatModel } from '../../../frontend/src/engine3d/catModel3d';
import { CustomParts3DStage } from '../../../frontend/src/wardrobe/parts3d';

const EARS = 'data:image/png;base64,ears';

function setup() {
  const cat = new CatModel();
  const look = (earShape: string) =>
    cat.applyContour(
      resolveContour({ id: 'custom-1', name: 'c', furColor: '#d08040', earShape }),
      { fluffy: false, hidden: false, plume: false },
      false,
    );
  look('pointed');
  let wakes = 0;
  const stage = new CustomParts3DStage({
    cat: cat as never,
    wakeRendering: () => wakes++,
  });
  // The painted ears' textures as if already built from their picture.
  const textures = [new THREE.Texture(), new THREE.Texture()];
  (stage as unknown as { cache: Map<string, unknown> }).cache.set('ears', {
    url: EARS,
    textures,
  });
  return { cat, look, stage, textures, wakes: () => wakes };
}

const earTextures = (cat: CatModel) =>
  cat.ears.map((e) => (e.material as THREE.ShaderMaterial).uniforms?.u_tex?.value ?? null);

describe('painted ears on the 3D cat', () => {
  it('are laid again on the ears a new contour builds', async () => {
    const { cat, look, stage, textures, wakes } = setup();
    void stage.apply({ ears: { croppedDataUrl: EARS } }, 'custom-1');
    expect(earTextures(cat)).toEqual(textures);
    const before = cat.ears.slice();
    const woken = wakes();
    expect(look('round')).toBe(true);
    expect(cat.ears[0]).not.toBe(before[0]);
    expect(earTextures(cat)).toEqual(textures);
    expect(wakes()).toBeGreaterThan(woken);
  });

  it('leave the new ears plain once the parts are gone, and nothing once disposed', async () => {
    const { cat, look, stage } = setup();
    void stage.apply({ ears: { croppedDataUrl: EARS } }, 'custom-1');
    await stage.apply(null, 'custom-1');
    look('round');
    expect(earTextures(cat)).toEqual([null, null]);
    void stage.apply({ ears: { croppedDataUrl: EARS } }, 'custom-1');
    stage.dispose();
    look('folded');
    expect(earTextures(cat)).toEqual([null, null]);
  });
});

describe('painted head and body on a yuumi face', () => {
  const HEAD = 'data:image/png;base64,head',
    BODY = 'data:image/png;base64,body';
  const texOf = (m: THREE.Mesh) => {
    const mat = m.material as THREE.ShaderMaterial;
    return mat.defines?.CHEEK_TUFTS !== undefined || mat.defines?.NECK_RUFF !== undefined
      ? mat.uniforms.u_tex!.value
      : null;
  };

  it('lays the head picture on the cheek tufts and the body picture on the ruff, each alone', async () => {
    const cat = new CatModel();
    cat.applyContour(
      resolveContour({ id: 'custom-2', name: 'c', furColor: '#f4efe6', faceShape: 'yuumi' }),
      { fluffy: false, hidden: false, plume: false },
      false,
    );
    const ownTufts = cat.cheekTuftsMesh.material,
      ownRuff = cat.neckRuffMesh.material;
    const stage = new CustomParts3DStage({ cat: cat as never, wakeRendering: () => {} });
    const cache = (stage as unknown as { cache: Map<string, unknown> }).cache;
    const head = new THREE.Texture(),
      body = new THREE.Texture();
    const cases: [Record<string, unknown>, unknown, unknown][] = [
      [{ head: { croppedDataUrl: HEAD } }, head, null],
      [{ body: { croppedDataUrl: BODY } }, null, body],
      [{ head: { croppedDataUrl: HEAD }, body: { croppedDataUrl: BODY } }, head, body],
    ];
    for (const [parts, tufts, ruff] of cases) {
      // Built as if their pictures had loaded (a part left out drops its textures).
      cache.set('head', { url: HEAD, textures: [head] });
      cache.set('body', { url: BODY, textures: [body] });
      void stage.apply(parts, 'custom-2');
      expect([texOf(cat.cheekTuftsMesh), texOf(cat.neckRuffMesh)]).toEqual([tufts, ruff]);
      if (!tufts) expect(cat.cheekTuftsMesh.material).toBe(ownTufts);
      if (!ruff) expect(cat.neckRuffMesh.material).toBe(ownRuff);
      // The two keep the contour the body has, yuumi flag included.
      for (const m of [cat.cheekTuftsMesh, cat.neckRuffMesh, cat.body]) {
        const u = (m.material as THREE.ShaderMaterial).uniforms?.u_contour;
        if (u) expect((u.value as THREE.Vector4).w).toBe(1);
      }
    }
    await stage.apply(null, 'custom-2');
    expect([cat.cheekTuftsMesh.material, cat.neckRuffMesh.material]).toEqual([ownTufts, ownRuff]);
  });
});
