// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { boxGlb } from './boxGlb';
import {
  PLAZA_GLB_MAX_BYTES,
  PlazaGlb3DAdapter,
  plazaModelSource,
} from '../../../frontend/src/engine3d/plazaCharacter3d';
import { type PlazaCharacter, plazaSignature } from '../../../frontend/src/engine3d/plazaSignature';

const proc = (primitives: unknown[], accentColor?: string): PlazaCharacter => ({
  kind: 'procedural_3d',
  id: 'p1',
  procedural3d: { primitives, accentColor },
});
const glb = (glb3d: PlazaCharacter['glb3d']): PlazaCharacter => ({
  kind: 'glb_3d',
  id: 'g1',
  glb3d,
});

describe('plaza character signature', () => {
  it('is empty for none and the same for the same character', () => {
    expect(plazaSignature(null)).toBe('');
    const c = glb({ assetId: 'a', url: 'https://x/a.glb', scale: 1.2 });
    expect(plazaSignature(c)).toBe(plazaSignature(structuredClone(c)));
    expect(plazaSignature(c)).toBe('glb:g1:a:https://x/a.glb:1.2:0:0');
  });

  it('changes with the GLB scale but not with a middle primitive', () => {
    const a = glb({ assetId: 'a', dataUrl: 'data:,xyz', scale: 1 });
    const b = glb({ assetId: 'a', dataUrl: 'data:,xyz', scale: 1.5 });
    expect(plazaSignature(a)).not.toBe(plazaSignature(b));
    const p = [{ shape: 'sphere' }, { shape: 'box' }, { shape: 'cone' }];
    const q = [{ shape: 'sphere' }, { shape: 'torus' }, { shape: 'cone' }];
    expect(plazaSignature(proc(p, '#fff'))).toBe(plazaSignature(proc(q, '#fff')));
    expect(plazaSignature(proc(p, '#fff'))).toBe(
      'proc:p1:3:#fff:{"shape":"sphere"}:{"shape":"cone"}',
    );
    expect(plazaSignature(proc(p, '#fff'))).not.toBe(plazaSignature(proc(p, '#000')));
  });
});

describe('where a plaza model may come from', () => {
  const site = 'http://127.0.0.1:8123/plaza';
  it.each([
    [{ url: 'https://cdn.example/a.glb' }, 'https://cdn.example/a.glb'],
    [{ url: 'http://127.0.0.1:8123/assets/a.glb' }, 'http://127.0.0.1:8123/assets/a.glb'],
    [{ url: '/assets/a.glb' }, 'http://127.0.0.1:8123/assets/a.glb'],
    [
      { dataUrl: 'data:model/gltf-binary;base64,Z2xURg==' },
      'data:model/gltf-binary;base64,Z2xURg==',
    ],
  ])('%j is read from %s', (spec, url) => {
    expect(plazaModelSource(spec, site)).toEqual({ url });
  });

  it.each([
    [{ url: 'http://127.0.0.1:9999/a.glb' }],
    [{ url: 'http://evil.example/a.glb' }],
    [{ url: 'file:///etc/passwd' }],
    [{ url: 'javascript:alert(1)' }],
    [{ dataUrl: 'data:text/html,<script>1</script>' }],
  ])('%j is refused', (spec) => {
    const r = plazaModelSource(spec, site);
    expect(r).toHaveProperty('error');
    expect((r as { error: string }).error).toMatch(/only https or the site's own address/);
  });

  it('refuses a missing model', () => {
    expect(plazaModelSource({}, site)).toEqual({ error: 'The plaza character has no model' });
  });
});

describe('a plaza GLB figure', () => {
  afterEach(() => vi.restoreAllMocks());

  it('is fitted by its width when twice as wide as tall, feet on the seat', async () => {
    const bytes = await boxGlb(2, 1);
    vi.spyOn(globalThis, 'fetch').mockImplementation(
      async () => new Response(bytes as Uint8Array<ArrayBuffer>),
    );
    let done = () => {};
    const loaded = new Promise<void>((resolve) => (done = resolve));
    const a = new PlazaGlb3DAdapter('g1', { url: 'https://cdn.example/a.glb' }, () => done(), '');
    a.preload();
    await loaded;
    const fig = a.root.getObjectByName('fig')!.parent!;
    expect(fig.scale.x).toBeCloseTo(1.68 / (0.85 * 2));
    fig.updateMatrixWorld(true);
    expect(new THREE.Box3().setFromObject(fig).min.y).toBeCloseTo(0);
    expect(a.isReady()).toBe(true);
    a.dispose();
    expect(a.isReady()).toBe(false);
  });

  it('stays not ready and says why when the address is refused', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const a = new PlazaGlb3DAdapter('g2', { url: 'http://evil.example/a.glb' }, () => {}, '');
    a.preload();
    await vi.waitFor(() => expect(warn).toHaveBeenCalled());
    expect(String(warn.mock.calls[0]![0])).toBe('[Purrlin-3D] failed to load Plaza GLB character:');
    expect(String(warn.mock.calls[0]![2])).toMatch(/only https or the site's own address/);
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(a.isReady()).toBe(false);
  });

  it('refuses a model over the size cap', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(globalThis, 'fetch').mockImplementation(
      async () =>
        new Response(new Uint8Array(8), {
          headers: { 'content-length': String(PLAZA_GLB_MAX_BYTES + 1) },
        }),
    );
    const a = new PlazaGlb3DAdapter('g3', { url: 'https://cdn.example/big.glb' }, () => {}, '');
    a.preload();
    await vi.waitFor(() => expect(warn).toHaveBeenCalled());
    expect(String(warn.mock.calls[0]![2])).toMatch(/larger than/);
    expect(a.isReady()).toBe(false);
  });
});
