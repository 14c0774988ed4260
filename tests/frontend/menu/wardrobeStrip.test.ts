// The menu's wardrobe strip on a fake native side.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { WardrobeStrip, clearedSet } from '../../../frontend/src/menu/wardrobeStrip';
import { type WardrobeState, defaultWardrobe } from '../../../frontend/src/wardrobe/model';
import { setFetcher } from '../../../frontend/src/wardrobe/codec';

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

describe('menu wardrobe strip import drawer', () => {
  afterEach(() => setFetcher(null));

  /** A strip on `cat` whose native side answers `answers` and notes the status shown at each call. */
  function drawer(cat: string, mode: string, answers: Record<string, unknown> = {}, shell = true) {
    const { s } = strip(cat, { importedAccessories: [] });
    const calls: [string, Record<string, unknown>, string][] = [];
    const host = (s as unknown as { host: Record<string, unknown> }).host;
    const status = () => document.getElementById('inline-skin-status')!.textContent ?? '';
    host.invoke = async (cmd: string, args: Record<string, unknown> = {}) => {
      calls.push([cmd, args, status()]);
      const a = answers[cmd];
      if (a instanceof Error) throw a;
      return a ?? null;
    };
    host.renderMode = () => mode;
    host.inShell = () => shell;
    const skills: string[] = [];
    const revealed: boolean[] = [];
    let reloads = 0;
    host.installSkill = (code: string) => skills.push(code);
    host.revealBreeds = (pinned: boolean) => revealed.push(pinned);
    host.reload = async () => void reloads++;
    const input = document.getElementById('inline-skin-code-input') as HTMLInputElement;
    const paste = async (code: string) => {
      input.value = code;
      await s.importCode();
    };
    return { s, calls, skills, revealed, reloads: () => reloads, input, status, paste };
  }

  it('asks for a code on an empty paste and hands a skill code to the installer', async () => {
    const d = drawer('black', '3d');
    await d.paste('   ');
    expect(d.status()).toBe('请先粘贴皮肤码（PL2D-/PL3D-）或饰品码（PLA-）');
    await d.paste('pls-abcd1234');
    expect(d.skills).toEqual(['pls-abcd1234']);
    expect(d.input.value).toBe('');
    expect(d.calls).toEqual([]);
  });

  it.each([
    // cat, render mode, code, equipped, status while importing, status after
    [
      'black',
      '3d',
      'PLA-WITCH',
      true,
      '正在为小猫戴上「星夜小巫师帽」…',
      '已直接佩戴「星夜小巫师帽」（可在下方广场饰品调节）',
    ],
    [
      'black',
      '2d',
      'pla-halo',
      false,
      '正在收录「浮空天使光环」…',
      '已收录「浮空天使光环」（仅支持 3D 模式，切换后可佩戴）',
    ],
    [
      'rivad',
      '3d',
      'PLA-WITCH',
      true,
      '正在为zu戴上「星夜小巫师帽」…',
      '已为zu戴上「星夜小巫师帽」（可在下方广场饰品微调位置）',
    ],
    [
      'rivad',
      '3d',
      'PLA-BOWTIE',
      false,
      '正在收录「绅士丝绒蝴蝶领结」…',
      '已收录「绅士丝绒蝴蝶领结」（zu暂仅支持 3D 帽子与眼镜，切回猫咪即可佩戴~）',
    ],
    [
      'fintoro',
      '2d',
      'PLA-WITCH',
      false,
      '正在收录「星夜小巫师帽」…',
      '已收录「星夜小巫师帽」，切回猫咪或zu即可佩戴~',
    ],
  ])('%s in %s: %s is imported, equipped %s', async (cat, mode, code, equip, during, after) => {
    const wardrobe = {
      plazaBaseUrl: 'https://x.example/skins',
      activeAccessories: { headTop: null, face: null, neck: null, headset: false },
      importedSkins: [],
      importedAccessories: [acc('new', 'headTop', 'witch-hat')],
    };
    const d = drawer(cat, mode, { import_wardrobe_accessory: { wardrobe } });
    await d.paste(code);
    expect(d.calls).toHaveLength(1);
    const [cmd, args, shown] = d.calls[0]!;
    expect(cmd).toBe('import_wardrobe_accessory');
    expect(args.equip).toBe(equip);
    expect(shown).toBe(during);
    expect(d.status()).toBe(after);
    expect(d.input.value).toBe('');
    expect(d.s.state.importedAccessories.map((a) => a.id)).toEqual(['new']);
  });

  it('shows the failure of an accessory import and keeps the code', async () => {
    const d = drawer('black', '3d', { import_wardrobe_accessory: new Error('饰品 ID 无效') });
    await d.paste('PLA-BERET');
    expect(d.status()).toBe('Error: 饰品 ID 无效');
    expect(d.input.value).toBe('PLA-BERET');
  });

  it('only reads the code outside the app', async () => {
    const d = drawer('black', '3d', {}, false);
    await d.paste('PLA-GLASSES');
    expect(d.status()).toBe('预览模式解析饰品成功：学霸金丝圆框眼镜');
    expect(d.calls).toEqual([]);
  });

  it('imports and wears a skin code, then shows the new skin', async () => {
    // The site does not know the code: the seed is taken.
    setFetcher(async () => new Response('', { status: 404 }));
    const d = drawer('black', '3d', {
      import_wardrobe_skin: {
        wardrobe: { ...defaultWardrobe(), importedSkins: [] },
        skin: { id: 'midnight-witch-nilo-3d', name: '午夜魔女', pinnedFirst: true },
      },
    });
    await d.paste('pl3d-witch1');
    const [cmd, args, shown] = d.calls[0]!;
    expect([cmd, shown]).toEqual(['import_wardrobe_skin', '正在解析导出码…']);
    expect((args.payload as { shortCode: string }).shortCode).toBe('PL3D-WITCH1');
    expect(d.status()).toBe('已导入并穿戴「午夜魔女」');
    expect(d.revealed).toEqual([true]);
    expect(d.reloads()).toBe(1);
    expect(d.input.value).toBe('');
  });
});
