import { describe, expect, it } from 'vitest';
import {
  SKILL_CSP,
  assembleBundle,
  handleRequest,
  permissionsOf,
  randomNonce,
  type HostState,
} from '../../../frontend/src/skills/bridge';

function host(permissions: string[]): { state: HostState; calls: [string, unknown][] } {
  const state: HostState = {
    skill: {
      schemaVersion: 1,
      id: 'daily-stats',
      code: 'PLS-DAILY-STATS',
      version: '1.0.0',
      apiVersion: 1,
      minClientVersion: '5.0.0',
      manifest: { permissions },
      bundleHtml: '<p>x</p>',
    },
    permissions: new Set(permissions),
    locale: 'en-US',
    petMeta: { breed: 'black', name: 'Purrlin', renderMode: '3d', locale: 'en-US' },
    refreshPetMeta: async () => {},
  };
  return { state, calls: [] };
}

describe('assembling the skill document', () => {
  it('puts the policy before everything of the bundle, whatever the bundle starts with', () => {
    const cases = [
      '<script>fetch("http://127.0.0.1/")</script><html><head></head><body>x</body></html>',
      '<!-- <head> --><HEAD lang="x"><title>t</title></HEAD><body>y</body>',
      '<p>no head at all</p>',
    ];
    for (const bundle of cases) {
      const doc = assembleBundle(bundle, 'ab'.repeat(16));
      const meta = doc.indexOf(`content="${SKILL_CSP}"`);
      expect(meta).toBeGreaterThan(0);
      expect(doc.indexOf('<script>', meta)).toBeLessThan(doc.indexOf(bundle));
      expect(doc.slice(0, meta)).not.toContain('<script');
      expect(doc.endsWith(bundle)).toBe(true);
      // Parsed as a browser does, the policy lands in the head ahead of any script.
      const parsed = new DOMParser().parseFromString(doc, 'text/html');
      const first = parsed.head.firstElementChild;
      expect(first?.getAttribute('http-equiv')).toBe('Content-Security-Policy');
      expect(parsed.querySelector('script')?.textContent).toContain('NiloSkill');
    }
  });

  it('writes the nonce as a string literal and makes a new 32-digit one each time', () => {
    const n = randomNonce();
    expect(n).toMatch(/^[0-9a-f]{32}$/);
    expect(randomNonce()).not.toBe(n);
    expect(assembleBundle('', n)).toContain(`const NONCE = "${n}";`);
  });

  it('takes only strings from the manifest permissions', () => {
    expect([...permissionsOf({ permissions: ['pet.meta', 3, null] })]).toEqual(['pet.meta']);
    expect(permissionsOf({ permissions: 'pet.meta' }).size).toBe(0);
    expect(permissionsOf(null).size).toBe(0);
  });
});

describe('answering the skill', () => {
  const record = (calls: [string, unknown][]) => async (cmd: string, args?: unknown) => {
    calls.push([cmd, args]);
    return cmd === 'skill_save_png' ? '/home/u/Desktop/r.png' : null;
  };

  it('refuses methods without their permission and sends no command', async () => {
    const cases: [string, string][] = [
      ['storage.get', 'storage.local'],
      ['storage.set', 'storage.local'],
      ['pet.captureSnapshot', 'pet.snapshot'],
      ['pet.getMeta', 'pet.meta'],
      ['activity.getHistory', 'activity.daily_stats'],
      ['image.savePng', 'image.export'],
    ];
    const { state, calls } = host(['pet.reminder']);
    for (const [method, permission] of cases) {
      const out = await handleRequest(method, {}, record(calls), state);
      expect(out).toEqual({ ok: false, error: `Permission denied: ${permission}` });
    }
    expect(await handleRequest('toString', {}, record(calls), state)).toEqual({
      ok: false,
      error: 'Unsupported method: toString',
    });
    expect(await handleRequest('native.invoke', { cmd: 'quit_app' }, record(calls), state)).toEqual(
      { ok: false, error: 'Unsupported method: native.invoke' },
    );
    expect(calls).toEqual([]);
  });

  it('fills the documented defaults and always uses the loaded skill id', async () => {
    const { state, calls } = host([
      'activity.daily_stats',
      'pet.snapshot',
      'storage.local',
      'image.export',
    ]);
    const inv = record(calls);
    await handleRequest('activity.getHistory', {}, inv, state);
    await handleRequest('pet.captureSnapshot', {}, inv, state);
    await handleRequest('storage.get', { key: 'k', id: 'other-skill' }, inv, state);
    await handleRequest('storage.set', { key: 'k' }, inv, state);
    const saved = await handleRequest('image.savePng', { dataUrl: 'data:x' }, inv, state);
    expect(saved).toEqual({ ok: true, result: { path: '/home/u/Desktop/r.png' } });
    expect(calls).toEqual([
      ['activity_get_history', { limit: 90 }],
      ['skill_request_cat_snapshot', { pose: 'exhausted', width: 960, height: 640 }],
      ['skills_storage_get', { id: 'daily-stats', key: 'k' }],
      ['skills_storage_set', { id: 'daily-stats', key: 'k', value: null }],
      ['skill_save_png', { dataUrl: 'data:x', filename: 'Purrlin-Report.png' }],
    ]);
  });

  it('passes native failures through as their text', async () => {
    const { state } = host(['storage.local']);
    const out = await handleRequest(
      'storage.set',
      { key: '' },
      () => Promise.reject('无效的存储键名'),
      state,
    );
    expect(out).toEqual({ ok: false, error: '无效的存储键名' });
  });
});
