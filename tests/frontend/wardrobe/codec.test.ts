// @vitest-environment node
// Share codes against a community site on 127.0.0.1.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  DEFAULT_PLAZA_BASE_URL,
  MAX_ASSET_BYTES,
  base64UrlEncode,
  decodeOfflineCode,
  encodeShareCode,
  fetchAsDataUrl,
  lookupSeed,
  normalizePlazaBaseUrl,
  parseAccessoryCode,
  resolveAccessoryCode,
  resolveSkinCode,
} from '../../../frontend/src/wardrobe/codec';

const PNG = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10, 1, 2, 3, 4]);
const requests: string[] = [];
let server: Server;
let origin = '';
let base = '';

function send(res: import('node:http').ServerResponse, status: number, body: unknown): void {
  res.writeHead(status, { 'content-type': 'application/json' });
  res.end(JSON.stringify(body));
}

beforeAll(async () => {
  server = createServer((req, res) => {
    const url = req.url ?? '';
    requests.push(url);
    if (url === '/skins/api/skins/code/PL-FOXY42')
      return send(res, 200, {
        ok: true,
        item: {
          shortCode: 'PL-FOXY42',
          id: 'foxy',
          title: '<b>狐狸</b>',
          skin: { furColor: '#e07a2e' },
          sprite2d: { layers: { body: { assetId: 'img-1' } } },
          thumbnail: 'data:image/png;base64,AAAA',
        },
      });
    if (url === '/skins/api/skins/code/PL-WITCH1') {
      // Slower than the skin lookup waits.
      setTimeout(() => send(res, 200, { ok: true, item: { skin: { furColor: '#fff' } } }), 6500);
      return;
    }
    if (url === '/api/v1/accessories/code/PLA-STAR') return send(res, 404, {});
    if (url === '/api/skins/code/PLA-STAR')
      return send(res, 200, {
        item: {
          shortCode: 'PLA-STAR',
          id: 'star pin!',
          title: '星星',
          accessory: {
            slot: 'headTop',
            mode: 'sticker_2d',
            anim: 'spin',
            sticker: { url: '/files/star.png' },
          },
        },
      });
    if (url === '/api/v1/accessories/code/PLA-BROKEN') return send(res, 500, {});
    if (url === '/api/v1/assets/img-1' || url === '/files/star.png') {
      res.writeHead(200, { 'content-type': 'image/png' });
      return res.end(PNG);
    }
    if (url === '/files/huge.png') {
      res.writeHead(200, { 'content-type': 'image/png' });
      return res.end(Buffer.alloc(MAX_ASSET_BYTES + 1));
    }
    res.writeHead(404);
    res.end();
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  base = origin + '/skins';
});

afterAll(() => new Promise<void>((r) => server.close(() => r())));

describe('skin codes', () => {
  it('finds a seed the site does not know, in the mode the code asks for', async () => {
    const r = await resolveSkinCode('pl3d-witch1', base + '/');
    expect(r.ok && r.source).toBe('seed');
    if (!r.ok) return;
    expect(r.pkg.shortCode).toBe('PL3D-WITCH1');
    expect(r.pkg.id).toBe('midnight-witch-nilo-3d');
    expect((r.pkg.skin as { id: string }).id).toBe('midnight-witch-nilo-3d');
    expect(r.pkg.dimensions).toEqual(['3d']);
    expect(requests).toContain('/skins/api/skins/code/PL3D-WITCH1');
  });

  it.each([
    ['PL-SPROUT', 'PL2D-SPROUT', 'sprout-cow-cat-2d'],
    ['PL2D-CHEF99', 'PL2D-CHEF99', 'chef-siamese-coal-2d'],
    ['PL-CHEF99', 'PL3D-CHEF99', 'chef-siamese-coal-3d'],
  ])('seed %s', (code, shortCode, id) => {
    const pkg = lookupSeed(code);
    expect(pkg?.shortCode).toBe(shortCode);
    expect(pkg?.id).toBe(id);
  });

  it('does not offer a 3D-only seed in 2D', async () => {
    expect(lookupSeed('PL2D-ANGL88')).toBeNull();
    const r = await resolveSkinCode('PL2D-ANGL88', base);
    expect(r).toEqual({
      ok: false,
      error: `未找到导出码「PL2D-ANGL88」。请确认导出码拼写无误，或检查网络连接（${base}）。`,
    });
  });

  it('falls back to the seed when the site answers too slowly', async () => {
    const r = await resolveSkinCode('PL-WITCH1', base);
    expect(r.ok && r.source).toBe('seed');
  }, 15000);

  it('takes a site package with its assets inlined and only the known keys', async () => {
    const r = await resolveSkinCode('pl-foxy42', base);
    expect(r.ok && r.source).toBe('plaza');
    if (!r.ok) return;
    expect(r.pkg.characterKind).toBe('sprite_2d');
    expect(r.pkg.dimensions).toEqual(['2d']);
    expect(r.pkg.title).toBe('<b>狐狸</b>');
    expect(r.pkg.thumbnail).toBeUndefined();
    const layer = (r.pkg.sprite2d as { layers: { body: { url: string; dataUrl: string } } }).layers
      .body;
    expect(layer.url).toBe(`${origin}/api/v1/assets/img-1`);
    expect(layer.dataUrl).toBe('data:image/png;base64,' + PNG.toString('base64'));
  });

  it('asks the site for PLAT1 garbage instead of decoding it', async () => {
    requests.length = 0;
    const r = await resolveSkinCode('PLAT1-garbage!!', base);
    expect(r.ok).toBe(false);
    expect(requests).toEqual(['/skins/api/skins/code/PLAT1-GARBAGE!!']);
  });

  it('answers an empty paste with its own message', async () => {
    expect(await resolveSkinCode('   ', base)).toEqual({
      ok: false,
      error: '请先粘贴导出码或领养码',
    });
  });

  it('round-trips a package offline without custom parts and custom images', async () => {
    const pkg = {
      shortCode: 'PL3D-MINE1',
      id: 'mine',
      title: '我的猫',
      skin: { furColor: '#123456' },
      accessories: {
        headTop: 'beret',
        customSticker: { dataUrl: 'data:image/png;base64,AA' },
        customSlotAccessories: { face: { dataUrl: 'data:image/png;base64,AA' } },
      },
      customParts2D: { tail: { croppedDataUrl: 'data:image/png;base64,AA' } },
      customParts3D: { tail: { croppedDataUrl: 'data:image/png;base64,AA' } },
    };
    const code = await encodeShareCode(pkg);
    expect(code.startsWith('PLAT1-')).toBe(true);
    const back = await decodeOfflineCode(code);
    expect(back?.shortCode).toBe('PL3D-MINE1');
    expect(back?.accessories).toEqual({ headTop: 'beret', customSticker: null });
    expect(back?.customParts2D).toBeUndefined();
    expect(back?.customParts3D).toBeUndefined();
    const r = await resolveSkinCode(code, base);
    expect(r.ok && r.source).toBe('offline');
  });

  it('gives a code-less offline package no shared placeholder code', async () => {
    const text =
      'PLAT0-' + base64UrlEncode(new TextEncoder().encode('{"skin":{"furColor":"#111"}}'));
    const pkg = await decodeOfflineCode(text);
    expect(pkg?.shortCode).toBe('');
    expect(pkg?.title).toBe('导入小猫');
  });

  it('refuses a PLAT0 package whose skin has no fur colour', async () => {
    const text = 'PLAT0-' + base64UrlEncode(new TextEncoder().encode('{"skin":{"furColor":" "}}'));
    expect(await decodeOfflineCode(text)).toBeNull();
  });

  it.each([
    ['https://x.example/skins///', 'https://x.example/skins'],
    ['  ', DEFAULT_PLAZA_BASE_URL],
    ['HTTP://LOCALHOST:5179/', DEFAULT_PLAZA_BASE_URL],
    ['http://127.0.0.1:5179', DEFAULT_PLAZA_BASE_URL],
    ['http://127.0.0.1:5180/skins', 'http://127.0.0.1:5180/skins'],
  ])('base address %j', (given, wanted) => {
    expect(normalizePlazaBaseUrl(given)).toBe(wanted);
  });
});

describe('accessory codes', () => {
  it('takes the accessory id after PLA- like the code', async () => {
    const a = await resolveAccessoryCode('PLA-witch-hat', base);
    const b = await resolveAccessoryCode(' PLA-WITCH ', base);
    expect(a).toEqual(b);
    expect(a).toEqual({
      ok: true,
      payload: {
        slot: 'headTop',
        accessoryId: 'witch-hat',
        name: '星夜小巫师帽',
        color: '#2d214a',
        accent: '#f5c842',
        dimensions: ['3d', '2d'],
      },
    });
  });

  it.each([
    ['PLA1-@@@', 'PLA1 饰品码解析失败，请确认已完整复制'],
    [
      'PLA1-' + base64UrlEncode(new TextEncoder().encode('{"slot":"tail","id":"x"}')),
      '饰品码槽位无效',
    ],
    [
      'PLA1-' + base64UrlEncode(new TextEncoder().encode('{"slot":"face","id":" "}')),
      '饰品码缺少饰品 ID',
    ],
  ])('PLA1 fault %s', async (code, error) => {
    expect(await resolveAccessoryCode(code, base)).toEqual({ ok: false, error });
  });

  it('fills a PLA1 payload from the built-in entry', () => {
    const c =
      'PLA1-' +
      base64UrlEncode(
        new TextEncoder().encode('{"slot":"neck","accessoryId":"red-bowtie","color":"#000"}'),
      );
    expect(parseAccessoryCode(c)).toEqual({
      ok: true,
      payload: {
        slot: 'neck',
        accessoryId: 'red-bowtie',
        name: '绅士丝绒蝴蝶领结',
        color: '#000',
        accent: '#f5c842',
        dimensions: ['3d', '2d'],
        transform: undefined,
      },
    });
  });

  it('is no accessory code without its prefix', async () => {
    expect(await resolveAccessoryCode('PL-WITCH1', base)).toBeNull();
  });

  it('tries the skin address after a 404 and builds a community payload', async () => {
    requests.length = 0;
    const r = await resolveAccessoryCode('pla-star', base);
    expect(requests.slice(0, 2)).toEqual([
      '/api/v1/accessories/code/PLA-STAR',
      '/api/skins/code/PLA-STAR',
    ]);
    expect(r?.ok).toBe(true);
    if (!r?.ok) return;
    expect(r.payload.accessoryId).toBe('community:star-pin-');
    expect(r.payload.dimensions).toEqual(['3d', '2d']);
    const spec = r.payload.communitySpec as {
      anim: string;
      sticker: { url: string; dataUrl: string };
    };
    expect(spec.anim).toBe('spin');
    expect(spec.sticker.url).toBe(`${origin}/files/star.png`);
    expect(spec.sticker.dataUrl.startsWith('data:image/png;base64,')).toBe(true);
  });

  it.each([
    ['PLA-NOPE', 'the site', '未找到饰品码「PLA-NOPE」，请确认已在皮肤广场饰品库复制最新饰品码'],
    ['PLA-BROKEN', 'the site', '无法连接皮肤广场拉取饰品「PLA-BROKEN」，请检查网络后重试'],
    [
      'PLA-NOPE',
      'http://127.0.0.1:1/skins',
      '无法连接皮肤广场拉取饰品「PLA-NOPE」，请检查网络后重试',
    ],
  ])('%s at %s', async (code, at, error) => {
    const where = at === 'the site' ? base : at;
    expect(await resolveAccessoryCode(code, where)).toEqual({ ok: false, error });
  });
});

describe('asset fetches', () => {
  it.each([
    ['the site itself', () => `${origin}/files/star.png`, true],
    ['an oversized answer', () => `${origin}/files/huge.png`, false],
    ['plain http elsewhere', () => 'http://192.168.1.1/x.png', false],
  ])('%s', async (_, url, fetched) => {
    const d = await fetchAsDataUrl(url(), base);
    expect(d !== null).toBe(fetched);
  });
});
