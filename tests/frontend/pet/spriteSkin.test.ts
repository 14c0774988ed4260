import { describe, expect, it, vi } from 'vitest';
import { SpriteSkin } from '../../../frontend/src/pet/spriteSkin';
import type { Bridge } from '../../../frontend/src/pet/bridge';

const paint = { tail: { croppedDataUrl: 'data:image/png;base64,AA' } };

function fakeBridge(assets: Record<string, unknown>) {
  const invoke = vi.fn(async (_cmd: string, args: { id: string }) => assets[args.id] ?? {});
  return { bridge: { invoke } as unknown as Bridge, invoke };
}
const flush = () => new Promise((r) => setTimeout(r, 0));

describe('the shown skin side file', () => {
  it.each([
    ['2D parts', { hasCustomParts2D: true }, { customParts2D: paint }, paint, null],
    ['3D parts', { hasCustomParts3D: true }, { customParts3D: paint }, null, paint],
    ['no parts claimed', {}, { customParts2D: paint }, null, null],
  ])('%s', async (_name, flags, file, want2d, want3d) => {
    const { bridge, invoke } = fakeBridge({ painted: file });
    const changed = vi.fn();
    const skin = new SpriteSkin(bridge, changed);
    const skins = [{ id: 'painted', ...flags }];
    expect(skin.current('painted', skins)).toBeNull();
    await flush();
    expect(skin.customParts('2d')).toEqual(want2d);
    expect(skin.customParts('3d')).toEqual(want3d);
    expect(changed).toHaveBeenCalledTimes(want2d || want3d ? 1 : 0);
    expect(invoke).toHaveBeenCalledTimes(want2d || want3d ? 1 : 0);
  });

  it('forgets the parts when another cat is shown, and a late answer for the old one is dropped', async () => {
    const { bridge } = fakeBridge({ painted: { customParts2D: paint } });
    const skin = new SpriteSkin(bridge, () => {});
    const skins = [{ id: 'painted', hasCustomParts2D: true }];
    skin.current('painted', skins);
    skin.current('black', skins);
    await flush();
    expect(skin.customParts('2d')).toBeNull();
  });
});

describe('a skin imported again', () => {
  it.each([
    ['a new import time', { importedAt: 2 }, 2],
    ['a newly claimed part', { hasCustomParts3D: true }, 2],
    ['an unchanged record', {}, 1],
  ])('%s: the side file is read %i times', async (_n, change, reads) => {
    const newer = { tail: { croppedDataUrl: 'data:image/png;base64,BB' } };
    const files: Record<string, unknown> = { painted: { customParts2D: paint } };
    const { bridge, invoke } = fakeBridge(files);
    const changed = vi.fn();
    const skin = new SpriteSkin(bridge, changed);
    const first = { id: 'painted', hasCustomParts2D: true, importedAt: 1 };
    skin.current('painted', [first]);
    await flush();
    files.painted = { customParts2D: newer };
    skin.current('painted', [{ ...first, ...change }]);
    // The old parts stay on the cat until the new ones arrive.
    expect(skin.customParts('2d')).toEqual(paint);
    await flush();
    expect(invoke).toHaveBeenCalledTimes(reads);
    expect(skin.customParts('2d')).toEqual(reads === 2 ? newer : paint);
    expect(changed).toHaveBeenCalledTimes(reads);
  });
});
