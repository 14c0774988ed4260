import { describe, expect, it, vi } from 'vitest';
import {
  WornSet,
  forDrawing,
  hasHeadTop,
  headTopSignature,
} from '../../../frontend/src/pet/wornSet';
import type { Bridge } from '../../../frontend/src/pet/bridge';
import { makePage, settle } from './harness';

const WITCH = { headTop: 'witch-hat', headTopColor: '#333', face: 'glasses' };
const UPLOADED = {
  customSlotMeta: { headTop: { id: 'u1', imageHash: 'h1' }, neck: { id: 'u2' } },
  customSlotAccessories: { headTop: { dataUrl: 'data:a' }, neck: { dataUrl: 'data:b' } },
};
const COMMUNITY = {
  communitySlotMeta: { headTop: { id: 'community:c1', shortCode: 'PLA-1' } },
  communitySlotAccessories: { headTop: { id: 'community:c1', spec: {} }, face: { id: 'f' } },
};

describe('the worn set as drawn', () => {
  it.each([
    ['a built-in head-top piece', WITCH, { headTop: null, headTopColor: '#333', face: 'glasses' }],
    [
      'an uploaded picture',
      UPLOADED,
      {
        headTop: null,
        customSlotMeta: { neck: { id: 'u2' } },
        customSlotAccessories: { neck: { dataUrl: 'data:b' } },
      },
    ],
    [
      'a community piece',
      COMMUNITY,
      { headTop: null, communitySlotMeta: {}, communitySlotAccessories: { face: { id: 'f' } } },
    ],
  ])('under the crown or the hat, %s is left off and the rest stays', (_n, set, want) => {
    expect(forDrawing(set, true, true)).toEqual(want);
    // The stored set itself is untouched.
    expect(hasHeadTop(set)).toBe(true);
  });

  it.each([
    ['no crown or hat', true, false],
    ['a cat that wears no head-top piece', false, true],
  ])('with %s the set is drawn whole', (_n, may, headwear) => {
    expect(forDrawing(WITCH, may, headwear)).toBe(WITCH);
  });

  it.each([
    [{}, false],
    [{ headTop: '', face: 'glasses' }, false],
    [{ customSlotMeta: { neck: { id: 'x' } } }, false],
    [WITCH, true],
    [UPLOADED, true],
    [COMMUNITY, true],
  ])('%j has a head-top piece: %s', (set, want) => {
    expect(hasHeadTop(set)).toBe(want);
  });

  it('tells a newly chosen head-top piece from the one worn, and ignores the other slots', () => {
    const sig = headTopSignature;
    expect(sig({ ...WITCH, face: 'mask' })).toBe(sig(WITCH));
    expect(sig({ ...WITCH, headTop: 'halo' })).not.toBe(sig(WITCH));
    const rehashed = { customSlotMeta: { headTop: { id: 'u1', imageHash: 'h2' } } };
    expect(sig(rehashed)).not.toBe(sig(UPLOADED));
    const other = { communitySlotMeta: { headTop: { id: 'community:c2', shortCode: 'PLA-2' } } };
    expect(sig(other)).not.toBe(sig(COMMUNITY));
    expect(sig(null)).toBe('');
  });
});

describe('the pictures of the worn set', () => {
  const flush = () => new Promise((r) => setTimeout(r, 0));
  it('are read again when their skin or accessory is imported again, not on every look', async () => {
    let picture = 'data:one';
    const invoke = vi.fn(async (cmd: string) =>
      cmd === 'get_wardrobe_skin_assets'
        ? { customSlotAccessories: { headTop: { dataUrl: picture } } }
        : { mode: 'procedural_3d' },
    );
    const changed = vi.fn();
    const worn = new WornSet({ invoke } as unknown as Bridge, changed);
    const wardrobe = {
      activeAccessories: { customSlotMeta: { headTop: { id: 'u', sourceSkinId: 'sk' } } },
      activeAssetSkinId: null,
      importedSkins: [{ id: 'sk', importedAt: 1 }],
      importedAccessories: [{ id: 'acc', importedAt: 5 }],
    };
    const url = () =>
      (worn.current(wardrobe).customSlotAccessories as Record<string, { dataUrl: string }>)?.headTop
        ?.dataUrl;
    worn.current(wardrobe);
    await flush();
    expect(url()).toBe('data:one');
    worn.current({ ...wardrobe });
    await flush();
    expect(invoke).toHaveBeenCalledTimes(1);
    picture = 'data:two';
    wardrobe.importedSkins = [{ id: 'sk', importedAt: 2 }];
    worn.current(wardrobe);
    await flush();
    expect(url()).toBe('data:two');
    wardrobe.importedAccessories = [{ id: 'acc', importedAt: 6 }];
    worn.current(wardrobe);
    await flush();
    expect(invoke).toHaveBeenCalledTimes(3);
    expect(changed).toHaveBeenCalledTimes(3);
  });
});

describe('the page draws the worn pictures once they arrive', () => {
  // A page that started in 3D has no 2D engine: the pictures must still reach the cat on screen.
  it.each([
    ['3D only', { with3d: true, shown3d: true }, true],
    ['2D', {}, false],
  ])('%s', async (_name, options, no2d) => {
    const page = makePage(options);
    if (no2d) page.parts.engines.engine2d = () => null;
    page.bridge.answers.set('get_wardrobe_accessory_spec', { mode: 'procedural_3d' });
    page.controller.worn.current({ activeAccessories: COMMUNITY });
    await settle();
    expect(page.parts.engines.reapply).toHaveBeenCalledTimes(1);
  });
});
