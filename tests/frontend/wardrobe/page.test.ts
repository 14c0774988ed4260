// The wardrobe page on a fake native side.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  WardrobePage,
  defaultWardrobe,
  type WardrobeBridge,
} from '../../../frontend/src/wardrobe/page';
import { EVENTS } from '../../../frontend/src/shell/events';
import {
  isWorn,
  toggledSet,
  type ImportedAccessory,
  type WardrobeState,
} from '../../../frontend/src/wardrobe/model';

const html = readFileSync(resolve(__dirname, '../../../frontend/wardrobe.html'), 'utf8');

interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

function fakeBridge(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const calls: Call[] = [];
  const listeners = new Map<string, (p: unknown) => void>();
  const bridge: WardrobeBridge = {
    native: true,
    invoke: async <T>(cmd: string, args: Record<string, unknown> = {}) => {
      calls.push({ cmd, args });
      const f = answers[cmd];
      return (f ? f(args) : null) as T;
    },
    listen: (event: string, f: (p: unknown) => void) => void listeners.set(event, f),
    openUrl: () => {},
  };
  const emit = (event: string, p: unknown) => listeners.get(event)?.(p);
  return { bridge, calls, emit };
}

const cats = [
  { id: 'black', name: 'Nilo', builtin: true, furColor: '#111' },
  { id: 'rivad', name: 'zu', builtin: true, furColor: '#f8df49' },
  { id: 'fintoro', name: 'Fin', builtin: true, furColor: '#447' },
];

function settings(over: Record<string, unknown> = {}) {
  return {
    catBreed: 'black',
    renderMode: '3d',
    collarColor: 'none',
    headphoneMode: 'off',
    oskelHandover: true,
    catNameTags: {},
    ...over,
  };
}

async function page(
  over: Record<string, unknown>,
  extra: Record<string, (a: Record<string, unknown>) => unknown> = {},
  catList: Record<string, unknown>[] = cats,
) {
  document.documentElement.innerHTML = html
    .replace(/^[\s\S]*?<html[^>]*>/, '')
    .replace(/<\/html>\s*$/, '');
  const wardrobe: WardrobeState = defaultWardrobe();
  const f = fakeBridge({
    get_settings: () => settings(over),
    get_cats: () => catList,
    get_wardrobe_state: () => wardrobe,
    update_settings: (a) => a.patch,
    get_wardrobe_thumbs: () => ({}),
    ...extra,
  });
  const p = new WardrobePage(f.bridge);
  await p.start();
  f.calls.length = 0;
  return { p, calls: f.calls, emit: f.emit, wardrobe };
}

beforeEach(() => vi.restoreAllMocks());

describe('wardrobe page', () => {
  it('switching to 2D on rivad sends one whole-record patch with the black cat', async () => {
    const { p, calls } = await page({ catBreed: 'rivad' });
    await p.switchView('2d');
    const updates = calls.filter((c) => c.cmd === 'update_settings');
    expect(updates).toHaveLength(1);
    expect(updates[0]!.args.patch).toMatchObject({
      catBreed: 'black',
      renderMode: '2d',
      collarColor: 'none',
    });
  });

  it("the whale's tile shows its own picture, the others a drawn or tinted one", async () => {
    await page({});
    const bg = (id: string) =>
      document.querySelector<HTMLElement>(`[data-cat-id="${id}"] .w-thumb`)!.style.backgroundImage;
    expect(bg('fintoro')).toContain('assets/fintoro/notail_idle.webp');
    expect(bg('black')).not.toContain('fintoro');
  });

  it('choosing 3D on fintoro only changes the view', async () => {
    const { p, calls } = await page({ catBreed: 'fintoro', renderMode: '2d' });
    await p.switchView('3d');
    expect(calls.filter((c) => c.cmd === 'update_settings')).toHaveLength(0);
    expect(p.v).toBe('3d');
  });

  it.each([
    [
      'PLA-WITCH on rivad in 3D is worn',
      'rivad',
      '3d',
      'PLA-WITCH',
      true,
      '✓ 已导入并佩戴「星夜小巫师帽」',
    ],
    [
      'PLA-HALO in 2D is kept but not worn',
      'black',
      '2d',
      'PLA-HALO',
      false,
      '✓ 已收录「浮空天使光环」（仅支持 3D 模式，切换后可佩戴）',
    ],
    [
      'PLA-BOWTIE on rivad is kept',
      'rivad',
      '3d',
      'pla-bowtie',
      false,
      '✓ 已收录「绅士丝绒蝴蝶领结」（当前角色暂不支持该槽位，切回猫咪即可佩戴）',
    ],
  ])('%s', async (_, cat, mode, code, equip, message) => {
    const { p, calls } = await page(
      { catBreed: cat, renderMode: mode },
      { import_wardrobe_accessory: () => ({ wardrobe: defaultWardrobe() }) },
    );
    const input = document.getElementById('wardrobe-code-input') as HTMLInputElement;
    input.value = code;
    await p.importCode(input, 'wardrobe-import-status');
    const call = calls.find((c) => c.cmd === 'import_wardrobe_accessory');
    expect(call?.args.equip).toBe(equip);
    expect(document.getElementById('wardrobe-import-status')!.textContent).toBe(message);
    expect(input.value).toBe('');
    expect(p.tab).toBe('accessories');
  });

  it('shows a skin name from a package as text', async () => {
    const w = defaultWardrobe();
    w.importedSkins.push({
      id: 'x-3d',
      shortCode: 'PL3D-X1',
      name: '<img src=x onerror=alert(1)>',
      dimensions: ['3d'],
      skin: { id: 'x-3d', name: 'x', furColor: '#123' },
    });
    await page({}, { get_wardrobe_state: () => w });
    const tile = document.querySelector('[data-skin-id="x-3d"]')!;
    expect(tile.querySelector('img')).toBeNull();
    expect(tile.textContent).toContain('<img src=x onerror=alert(1)>');
  });
});

describe('skin thumbnails when the wardrobe copy changes', () => {
  const witch = { id: 'witch-cat', name: 'W', builtin: false, furColor: '#222' };
  const record = (accessories: Record<string, unknown>) => ({
    id: 'witch-cat',
    shortCode: 'PL3D-WITCH1',
    name: 'W',
    skin: witch,
    accessories,
  });
  const dropped = (calls: Call[]) =>
    calls
      .filter((c) => c.cmd === 'delete_wardrobe_thumb_prefix')
      .map((c) => c.args.prefix)
      .sort();
  // An import sends the new cat first: until its record arrives the page draws it as a local
  // cat, bare, and stores that picture.
  it('a skin drawn as a local cat loses its stored pictures when its record arrives', async () => {
    const { calls, emit, wardrobe } = await page({}, {}, [...cats, witch]);
    emit(EVENTS.wardrobe, { ...wardrobe, importedSkins: [record({ headTop: 'witch-hat' })] });
    expect(dropped(calls)).toEqual(['cat-2d-witch-cat', 'cat-3d-witch-cat']);
  });

  it.each([
    ['the same worn set keeps them', { headTop: 'witch-hat' }, false],
    ['another worn set drops them from the page only', { neck: 'red-bowtie' }, true],
  ])('an imported skin: %s', async (_n, accessories, redrawn) => {
    const had = { ...defaultWardrobe(), importedSkins: [record({ headTop: 'witch-hat' })] };
    const { calls, emit } = await page({}, { get_wardrobe_state: () => had }, [...cats, witch]);
    emit(EVENTS.wardrobe, { ...had, importedSkins: [record(accessories)] });
    const asked = calls.filter(
      (c) =>
        c.cmd === 'get_wardrobe_thumbs' && (c.args.keys as string[]).includes('cat-3d-witch-cat'),
    );
    expect(dropped(calls)).toEqual([]);
    expect(asked.length > 0).toBe(redrawn);
  });
});

describe('worn sets', () => {
  const hat = (color: string): ImportedAccessory => ({
    id: 'acc-3d-headTop-witch-hat',
    slot: 'headTop',
    accessoryId: 'witch-hat',
    name: '星夜小巫师帽',
    color,
    accent: '#f5c842',
  });

  it('a built-in record of another colour is not worn, and wearing it takes its colours', () => {
    const set = {
      headTop: 'witch-hat',
      headTopColor: '#000000',
      face: null,
      neck: null,
      headset: false,
    };
    expect(isWorn(hat('#2d214a'), set, null)).toBe(false);
    const { set: next } = toggledSet(hat('#2d214a'), set, null, null);
    expect(next).toMatchObject({
      headTop: 'witch-hat',
      headTopColor: '#2d214a',
      headTopAccent: '#f5c842',
    });
    expect(isWorn(hat('#2d214a'), next, null)).toBe(true);
  });

  it('a community accessory replaces the slot and drops an empty container when taken off', () => {
    const star: ImportedAccessory = {
      id: 'c1',
      slot: 'headTop',
      accessoryId: 'community:star',
      name: '星星',
      communityMode: 'sticker_2d',
      hasCommunitySpec: true,
    };
    const on = toggledSet(
      star,
      { headTop: 'beret', customSlotMeta: { headTop: { id: 'z' } } },
      null,
      null,
    ).set;
    expect(on).toEqual({
      headTop: null,
      communitySlotMeta: {
        headTop: { id: 'community:star', slot: 'headTop', name: '星星', mode: 'sticker_2d' },
      },
    });
    expect(toggledSet(star, on, null, null).set).toEqual({ headTop: null });
  });
});
