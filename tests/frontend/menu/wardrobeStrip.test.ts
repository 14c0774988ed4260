// The menu's wardrobe strip on a fake native side.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { WardrobeStrip, clearedSet } from '../../../frontend/src/menu/wardrobeStrip';
import type { WardrobeState } from '../../../frontend/src/wardrobe/model';

const html = readFileSync(resolve(__dirname, '../../../frontend/menu.html'), 'utf8');

function strip(catId: string, state: Partial<WardrobeState>) {
  document.documentElement.innerHTML = html
    .replace(/^[\s\S]*?<html[^>]*>/, '')
    .replace(/<\/html>\s*$/, '');
  const calls: [string, Record<string, unknown>][] = [];
  const s = new WardrobeStrip(document, {
    invoke: async <T>(cmd: string, args: Record<string, unknown> = {}) => {
      calls.push([cmd, args]);
      return null as T;
    },
    inShell: () => true,
    catId: () => catId,
    renderMode: () => '3d',
    tookPair: () => {},
    reload: async () => {},
    revealBreeds: () => {},
    openUrl: () => {},
    log: console,
  });
  s.start();
  s.take({
    plazaBaseUrl: 'https://x.example/skins',
    activeAccessories: { headTop: null, face: null, neck: null, headset: false },
    importedSkins: [],
    importedAccessories: [],
    ...state,
  });
  return { s, calls };
}

const acc = (id: string, slot: string, accessoryId: string) => ({
  id,
  slot,
  accessoryId,
  name: accessoryId,
});
const listed = () =>
  [...document.querySelectorAll<HTMLElement>('#inline-acc-list .acc-item')].map(
    (e) => e.dataset.accessoryId,
  );

describe('menu wardrobe strip', () => {
  const library = [
    acc('a', 'headTop', 'witch-hat'),
    acc('b', 'face', 'round-glasses'),
    acc('c', 'neck', 'red-bowtie'),
    acc('d', 'headTop', 'halo'),
  ];

  it.each([
    ['rivad', ['witch-hat', 'round-glasses', 'halo']],
    ['black', ['witch-hat', 'round-glasses', 'red-bowtie', 'halo']],
    ['fintoro', []],
  ])('lists for %s', (cat, wanted) => {
    strip(cat, { importedAccessories: library });
    expect(listed()).toEqual(wanted);
  });

  it('shows the non-cat note for fintoro', () => {
    strip('fintoro', { importedAccessories: library });
    expect(document.getElementById('inline-acc-list')!.textContent).toContain('配饰仅适用于猫咪');
  });

  it('taking everything off on rivad keeps a worn neck piece', () => {
    const set = {
      headTop: 'witch-hat',
      face: 'round-glasses',
      neck: 'red-bowtie',
      headset: false,
      customSlotMeta: { face: { id: 'x', slot: 'face', name: 'x' } },
    };
    expect(clearedSet('rivad', set)).toEqual({
      headTop: null,
      face: null,
      neck: 'red-bowtie',
      headset: false,
    });
    expect(clearedSet('black', set)).toEqual({
      headTop: null,
      face: null,
      neck: null,
      headset: false,
    });
  });

  it('deleting one of several imports of a built-in deletes them all', async () => {
    const { calls } = strip('black', {
      importedAccessories: [
        acc('h3', 'headTop', 'witch-hat'),
        acc('h2', 'headTop', 'witch-hat'),
        acc('g', 'face', 'round-glasses'),
      ],
    });
    (
      document.querySelector(
        '[data-accessory-id="witch-hat"] [data-action="delete"]',
      ) as HTMLElement
    ).click();
    await new Promise((r) => setTimeout(r, 0));
    expect(calls.filter((c) => c[0] === 'delete_wardrobe_accessory').map((c) => c[1].id)).toEqual([
      'h3',
      'h2',
    ]);
    expect(listed()).toEqual(['round-glasses']);
  });

  it('applies a skin chip and shows names as text', async () => {
    const { calls } = strip('black', {
      importedSkins: [
        {
          id: 'x-3d',
          shortCode: 'PL3D-X',
          name: '<b>x</b>',
          skin: { id: 'x-3d', name: 'x', furColor: '#fff' },
        },
      ],
    });
    const chip = document.querySelector<HTMLElement>('[data-skin-id="x-3d"]')!;
    expect(chip.querySelector('b')).toBeNull();
    chip.click();
    await new Promise((r) => setTimeout(r, 0));
    expect(calls).toContainEqual(['apply_wardrobe_skin', { id: 'x-3d' }]);
  });
});
