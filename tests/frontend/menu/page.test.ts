// The menu page on a fake bridge: every control against the commands it sends.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as i18n from '../../../frontend/src/i18n';
import { MenuPage, STORAGE } from '../../../frontend/src/menu/page';
import { WORKFLOW_KEY, skillName } from '../../../frontend/src/menu/skills';
import { DEFAULT_SETTINGS, type AppSettings } from '../../../frontend/src/models/records.gen';
import { FakeBridge } from '../pet/harness';

const markup = readFileSync(resolve(import.meta.dirname, '../../../frontend/menu.html'), 'utf8');
const CATS = [
  { id: 'black', name: '帕林', builtin: true, furColor: '#141314' },
  { id: 'ragdoll', name: '布偶猫', builtin: true, furColor: '#f4efe6' },
  { id: 'rivad', name: 'Rivad', builtin: true, furColor: '#5da64a' },
  { id: 'doge', name: 'Doge', builtin: true, furColor: '#e0b060' },
];

function stored(over: Partial<AppSettings> = {}): AppSettings {
  return { ...structuredClone(DEFAULT_SETTINGS), language: 'en-US', ...over };
}

// A bridge whose update_settings stores the named keys like the native store does.
function nativeLike(initial: AppSettings) {
  const bridge = new FakeBridge();
  let record = structuredClone(initial);
  bridge.answers.set('get_settings', () => structuredClone(record));
  bridge.answers.set('update_settings', (a?: Record<string, unknown>) => {
    const patch = a?.patch as Record<string, unknown>;
    for (const k of a?.changed as string[])
      (record as unknown as Record<string, unknown>)[k] = patch[k];
    return structuredClone(record);
  });
  bridge.answers.set('get_cats', CATS);
  bridge.answers.set('get_app_version', '5.2.3');
  bridge.answers.set('get_resolved_locale', 'en-US');
  bridge.answers.set('get_pet_runtime_status', { visible: true, pausedGuard: false });
  bridge.answers.set('get_pause_hotkey_status', 'active');
  bridge.answers.set('get_cached_update_info', null);
  for (const c of [
    'preview_scale',
    'preview_opacity',
    'preview_sound_volume',
    'close_context_menu',
  ])
    bridge.answers.set(c, null);
  return {
    bridge,
    record: () => record,
    setRecord: (r: AppSettings) => (record = r),
  };
}

// Each case gets a document, window events and storage of its own, so no listener of an earlier
// page hears its clicks. The markup is parsed once: parsing is the slow part.
const parsed = new DOMParser().parseFromString(markup, 'text/html');
class MemoryStorage {
  private m = new Map<string, string>();
  getItem = (k: string) => this.m.get(k) ?? null;
  setItem = (k: string, v: string) => void this.m.set(k, String(v));
  removeItem = (k: string) => void this.m.delete(k);
  clear = () => this.m.clear();
}
let win: EventTarget & { navigator: Record<string, unknown> };
let doc: Document;
let storage: MemoryStorage;
const errors: unknown[][] = [];
async function open(bridge: FakeBridge, search = '', seed = new MemoryStorage()) {
  doc = document.implementation.createHTMLDocument('Purrlin Menu');
  doc.replaceChild(doc.importNode(parsed.documentElement, true), doc.documentElement);
  win = Object.assign(new EventTarget(), { navigator: {} });
  storage = seed;
  const page = new MenuPage(bridge, i18n, {
    document: doc,
    window: win as unknown as Window,
    storage: storage as unknown as Storage,
    console: { error: (...a: unknown[]) => errors.push(a), warn: () => {} },
  });
  await page.start(search);
  return page;
}
const $ = <T extends HTMLElement = HTMLElement>(sel: string) => doc.querySelector<T>(sel)!;
const click = (sel: string) => $(sel).dispatchEvent(new MouseEvent('click', { bubbles: true }));
const settle = () => new Promise((r) => setTimeout(r, 0));
const updates = (b: FakeBridge) =>
  b.called('update_settings').map((c) => ({
    changed: c.args?.changed,
    values: Object.fromEntries(
      (c.args?.changed as string[]).map((k) => [k, (c.args?.patch as Record<string, unknown>)[k]]),
    ),
  }));

beforeEach(() => {
  errors.length = 0;
});
afterEach(() => vi.useRealTimers());

describe('menu page', { timeout: 30_000 }, () => {
  it('drops the hidden built-in cats and shows the stored state', async () => {
    const { bridge } = nativeLike(stored({ catBreed: 'ragdoll', alwaysOnTop: false }));
    const page = await open(bridge);
    expect(page.inIpc).toBe(true);
    expect(
      [...doc.querySelectorAll<HTMLElement>('[data-breed]')].map((b) => b.dataset.breed),
    ).toEqual(['black', 'ragdoll', 'rivad']);
    expect($('[data-breed="ragdoll"]').classList.contains('active')).toBe(true);
    expect($('#sw-top').classList.contains('is-on')).toBe(false);
    expect($('#sw-mcp').classList.contains('is-on')).toBe(true);
    expect($('#menu-header').textContent).toContain('Purrlin · Ragdoll');
  });

  it.each([
    ['toggle-top', {}, { alwaysOnTop: false }],
    ['toggle-privacy', {}, { privacyPasswordGuard: false }],
    ['toggle-expression-hotkeys', { expressionHotkeys: false }, { expressionHotkeys: true }],
    ['toggle-switch-animation', {}, { oskelHandover: false }],
    ['toggle-mcp', {}, { mcpEnabled: false }],
    [
      'toggle-obs',
      { obsEnabled: true, obsHidePet: true },
      { obsEnabled: false, obsHidePet: false },
    ],
    ['toggle-obs', {}, { obsEnabled: true }],
    [
      'toggle-live-capture',
      { liveCaptureEnabled: true, liveHidePet: true },
      { liveCaptureEnabled: false, liveHidePet: false },
    ],
    ['toggle-bubbles', {}, { showKeyBubbles: false }],
  ] as const)('%s with %o sends %o and stores it', async (action, over, want) => {
    const { bridge, record } = nativeLike(stored(over));
    await open(bridge);
    click(`[data-action="${action}"]`);
    await settle();
    expect(updates(bridge)).toEqual([{ changed: Object.keys(want), values: want }]);
    expect(record()).toMatchObject(want);
  });

  it.each([
    ['[data-rendermode="2d"]', { catBreed: 'rivad' }, { renderMode: '2d', catBreed: 'black' }],
    ['[data-rendermode="2d"]', { catBreed: 'ragdoll' }, { renderMode: '2d' }],
    ['[data-breed="rivad"]', { renderMode: '3d' }, { catBreed: 'rivad', renderMode: '3d' }],
    ['[data-kblayout="108"]', {}, { keyboardLayout: '108' }],
    ['[data-fpscap="30"]', {}, { fpsCap: 30 }],
    ['[data-finish="white"]', {}, { whiteKeyboard: true }],
    ['[data-hoverfade="locked"]', {}, { hoverFadeMode: 'locked' }],
    ['[data-treatflavor="lobster"]', {}, { treatFlavor: 'lobster' }],
  ] as const)('%s with %o sends %o', async (sel, over, want) => {
    const { bridge, record } = nativeLike(stored(over));
    await open(bridge);
    click(sel);
    await settle();
    expect(updates(bridge)).toEqual([{ changed: Object.keys(want), values: want }]);
    expect(record()).toMatchObject(want);
  });

  it('an unknown stored value shows the default segment', async () => {
    const { bridge } = nativeLike(stored({ tailKeyMode: 'sideways', treatFlavor: 'tuna' }));
    await open(bridge);
    expect($('[data-tailmode="smart"]').classList.contains('active')).toBe(true);
    expect($('[data-treatflavor="chicken"]').classList.contains('active')).toBe(true);
  });

  it('dragging the scale previews every step and stores once; a settings event does not move it', async () => {
    const { bridge, record } = nativeLike(stored());
    await open(bridge);
    const slider = $<HTMLInputElement>('#scale-slider');
    slider.dispatchEvent(new Event('pointerdown'));
    for (const v of ['110', '125', '140']) {
      slider.value = v;
      slider.dispatchEvent(new Event('input'));
    }
    bridge.emit('nilo-settings', stored({ scale: 0.5 }));
    expect(slider.value).toBe('140');
    expect($('#scale-value').textContent).toBe('140%');
    expect(bridge.called('preview_scale').map((c) => c.args?.scale)).toEqual([1.1, 1.25, 1.4]);
    expect(bridge.called('update_settings')).toHaveLength(0);
    slider.dispatchEvent(new Event('change'));
    await settle();
    expect(updates(bridge)).toEqual([{ changed: ['scale'], values: { scale: 1.4 } }]);
    expect(record().scale).toBe(1.4);
    expect(slider.style.getPropertyValue('--pct')).toBe('92.3%');
  });

  it('a change made elsewhere meanwhile is not undone by the next menu change', async () => {
    const { bridge, record, setRecord } = nativeLike(stored());
    await open(bridge);
    setRecord({ ...record(), catBreed: 'ragdoll' }); // an MCP client, event not yet seen
    click('[data-action="toggle-top"]');
    await settle();
    expect(record()).toMatchObject({ catBreed: 'ragdoll', alwaysOnTop: false });
    expect($('[data-breed="ragdoll"]').classList.contains('active')).toBe(true);
  });

  it('an older reply arriving after a newer one is dropped', async () => {
    const { bridge } = nativeLike(stored());
    const replies: ((v: unknown) => void)[] = [];
    bridge.answers.set('update_settings', () => new Promise((r) => replies.push(r)));
    const page = await open(bridge);
    click('[data-action="toggle-top"]');
    click('[data-action="toggle-bubbles"]');
    replies[1]!(stored({ alwaysOnTop: false, showKeyBubbles: false }));
    await settle();
    replies[0]!(stored({ alwaysOnTop: false }));
    await settle();
    expect(page.settings.showKeyBubbles).toBe(false);
    expect($('#sw-bubbles').classList.contains('is-on')).toBe(false);
  });

  it('a failed change puts the control back and says so', async () => {
    const { bridge } = nativeLike(stored());
    bridge.answers.set('update_settings', () => {
      throw 'disk full';
    });
    const page = await open(bridge);
    click('[data-action="toggle-top"]');
    expect($('#sw-top').classList.contains('is-on')).toBe(false);
    await settle();
    expect(page.settings.alwaysOnTop).toBe(true);
    expect($('#sw-top').classList.contains('is-on')).toBe(true);
    expect($('#menu-save-error').classList.contains('hidden')).toBe(false);
    expect($('#menu-save-error').textContent).toBe("Couldn't save that setting; it was put back");
    expect(errors[0]).toEqual(['Failed to update settings:', 'disk full']);
  });

  it('typing a name tag while no collar is worn commits after a pause and puts on a red collar', async () => {
    const { bridge, record } = nativeLike(stored({ collarColor: 'none' }));
    await open(bridge);
    vi.useFakeTimers();
    const input = $<HTMLInputElement>('#nametag-input');
    expect(input.value).toBe('Nilo');
    input.value = '  Mo   chi  and more';
    input.dispatchEvent(new Event('input'));
    expect(bridge.called('update_settings')).toHaveLength(0);
    vi.advanceTimersByTime(150);
    vi.useRealTimers();
    await settle();
    expect(updates(bridge)).toEqual([
      {
        changed: ['catNameTags', 'collarColor'],
        values: {
          catNameTags: { black: { hidden: false, name: 'Mo chi a', material: 'silver' } },
          collarColor: 'red',
        },
      },
    ]);
    expect(record().collarColor).toBe('red');
    expect($('#nametag-mat-row').classList.contains('hidden')).toBe(false);
  });

  it('records Ctrl+Shift+F5, refuses P alone and clears on Backspace', async () => {
    const { bridge, record } = nativeLike(stored());
    const page = await open(bridge);
    const key = (code: string, mods: Partial<KeyboardEventInit> = {}) =>
      win.dispatchEvent(
        new KeyboardEvent('keydown', { code, key: code, cancelable: true, ...mods }),
      );
    click('#btn-pause-hotkey');
    expect($('#btn-pause-hotkey').textContent).toBe('Press keys…');
    key('KeyP');
    expect(page.recording).toBe(true);
    key('F5', { ctrlKey: true, shiftKey: true });
    await settle();
    expect(page.recording).toBe(false);
    expect(record().pauseHotkey).toBe('Ctrl+Shift+F5');
    expect($('#btn-pause-hotkey').textContent).toBe('Ctrl+Shift+F5');
    click('#btn-pause-hotkey');
    key('Backspace');
    await settle();
    expect(record().pauseHotkey).toBe('');
    expect(page.hotkeyStatus).toBe('disabled');
    expect($('#btn-pause-hotkey').textContent).toBe('Not set');
  });

  it('copies the MCP configuration to the clipboard and shows the hint', async () => {
    const { bridge } = nativeLike(stored());
    bridge.answers.set('get_mcp_config', '{"mcpServers":{}}');
    const written: string[] = [];
    await open(bridge);
    win.navigator.clipboard = { writeText: async (t: string) => void written.push(t) };
    click('[data-action="copy-mcp"]');
    await settle();
    await settle();
    expect(written).toEqual(['{"mcpServers":{}}']);
    expect($('#mcp-copy-hint').textContent).toBe('Copied!');
  });

  it('reopening reloads every state and returns to the start tab unless a tab was chosen', async () => {
    const { bridge, setRecord } = nativeLike(stored());
    const page = await open(bridge);
    page.showTab('system', false);
    setRecord(stored({ alwaysOnTop: false }));
    bridge.answers.set('get_pet_runtime_status', { visible: false, pausedGuard: true });
    bridge.answers.set('get_pause_hotkey_status', 'disabled');
    bridge.emit('nilo-menu-opened');
    await settle();
    await settle();
    expect(page.tab).toBe('appearance');
    expect($('#sw-top').classList.contains('is-on')).toBe(false);
    expect($('#pet-status-banner').classList.contains('hidden')).toBe(false);
    expect($('#pet-status-text').textContent).toBe(
      'Paused: input watching is off and the pet is hidden',
    );
    expect(page.hotkeyStatus).toBe('disabled');

    click('.menu-tab[data-tab="system"]');
    bridge.emit('nilo-menu-opened');
    await settle();
    await settle();
    expect(page.tab).toBe('system');
    expect(storage.getItem(STORAGE.lastTab)).toBe('system');
  });

  it('outside the shell it stages the query and sends nothing', async () => {
    const bridge = new FakeBridge();
    const page = await open(bridge, '?obs=1&collar=green&nametag=Mochi&tab=system&muted=1');
    expect(page.inIpc).toBe(false);
    click('[data-action="toggle-top"]');
    expect(page.settings.alwaysOnTop).toBe(false);
    expect(bridge.called('update_settings')).toHaveLength(0);
    expect(page.tab).toBe('system');
    expect($('#obs-card-body').classList.contains('hidden')).toBe(false);
    expect($<HTMLInputElement>('#nametag-input').value).toBe('Mochi');
    expect($('#audio-summary-pill').textContent).toBe('🔇 Muted');
  });

  it('collapsed cards show their summaries', async () => {
    const { bridge } = nativeLike(
      stored({
        keyboardLayout: '98',
        keyboardOrientation: 'viewer',
        tailKeyMode: 'custom',
        tailKeyIds: ['a', 'b'],
      }),
    );
    await open(bridge);
    expect($('#kb-summary-pill').textContent).toBe('98% · My View');
    expect($('#peripherals-summary-pill').textContent).toBe('Custom · 2 keys');
    click('[data-collapse-toggle="keyboard"]');
    expect($('#keyboard-card').classList.contains('is-collapsed')).toBe(false);
    expect($('#kb-summary-pill').classList.contains('hidden')).toBe(true);
    expect(JSON.parse(storage.getItem(STORAGE.cards)!).keyboard).toBe(false);
  });

  it("a tile's gear opens its card and folds the other; the fold buttons do the same", async () => {
    const { bridge } = nativeLike(stored());
    await open(bridge);
    const open_ = (card: string) => !$(`#${card}-card`).classList.contains('is-collapsed');
    expect([open_('fishing'), open_('treat')]).toEqual([false, false]);
    click('#btn-tile-treat-gear');
    expect([open_('fishing'), open_('treat')]).toEqual([false, true]);
    click('#btn-tile-fishing-gear');
    expect([open_('fishing'), open_('treat')]).toEqual([true, false]);
    // A gear never folds its own open card.
    click('#btn-tile-fishing-gear');
    expect([open_('fishing'), open_('treat')]).toEqual([true, false]);
    click('[data-collapse-toggle="treat"]');
    expect([open_('fishing'), open_('treat')]).toEqual([false, true]);
    expect(JSON.parse(storage.getItem(STORAGE.cards)!)).toMatchObject({
      fishing: true,
      treat: false,
    });
    expect(bridge.called('fishing_command_from_menu')).toEqual([]);
  });

  it('the fishing tile follows the game the pet page runs, and stops it when it runs', async () => {
    const { bridge } = nativeLike(stored());
    bridge.answers.set('get_fishing_state', { caughtCount: 2, active: false });
    bridge.answers.set('fishing_command_from_menu', null);
    await open(bridge);
    const shown = () => [
      $('#tile-fishing-title').textContent,
      $('#btn-toggle-fishing-label').textContent,
      !$('#tab-fishing-live-dot').classList.contains('hidden'),
    ];
    expect(shown()).toEqual(['Fishing', 'Start Fishing', false]);
    for (const [active, want] of [
      [true, ['Fishing…', 'Stop Fishing', true]],
      ['true', ['Fishing', 'Start Fishing', false]],
      [true, ['Fishing…', 'Stop Fishing', true]],
    ] as const) {
      bridge.emit('nilo-fishing-state', { caughtCount: 2, active });
      expect(shown()).toEqual(want);
    }
    click('#btn-tile-fishing');
    expect(bridge.called('fishing_command_from_menu').map((c) => c.args?.cmd)).toEqual([
      { action: 'stop' },
    ]);
  });

  it.each([
    ['with a treat of the flavour, the tile feeds it', { chicken: 0, salmon: 1 }, true],
    ['without one, the button is off and the tile opens the treat card', { salmon: 0 }, false],
  ])('%s', async (_n, treatBag, feeds) => {
    const { bridge } = nativeLike(stored({ treatFlavor: 'salmon' }));
    bridge.answers.set('get_fishing_state', { treatBag, ingredients: {} });
    bridge.answers.set('fishing_command_from_menu', null);
    await open(bridge);
    expect($('#btn-feed-treat').hasAttribute('disabled')).toBe(!feeds);
    click('#btn-tile-treat');
    expect(bridge.called('fishing_command_from_menu').map((c) => c.args?.cmd)).toEqual(
      feeds ? [{ action: 'feed-treat', flavor: 'salmon' }] : [],
    );
    expect($('#treat-card').classList.contains('is-collapsed')).toBe(feeds);
  });

  it('marks an overlay port the app could not listen on', async () => {
    for (const [running, text, failed] of [
      [true, ':28000', false],
      [false, ':28000 ⚠', true],
    ] as const) {
      const { bridge } = nativeLike(stored({ obsEnabled: true, obsPort: 28000 }));
      bridge.answers.set('get_obs_status', {
        running,
        port: 28000,
        problem: running ? '' : 'bind',
      });
      await open(bridge);
      await vi.waitFor(() => expect(bridge.called('get_obs_status').length).toBeGreaterThan(0));
      await vi.waitFor(() => expect($('#obs-port-pill').textContent).toBe(text));
      expect($('#obs-port-pill').classList.contains('failed')).toBe(failed);
    }
  });
});

const DAILY = {
  id: 'daily-stats',
  code: 'PLS-DAILY-STATS',
  version: '1.2.0',
  name: { 'en-US': 'Daily Stats', 'zh-CN': '日报' },
  enabled: true,
  permissions: ['activity.daily_stats', 'storage.local'],
  iconSvg: '<svg xmlns="http://www.w3.org/2000/svg" onload="parent.hacked=1"><circle r="4"/></svg>',
};
const NOTES = {
  id: 'notes',
  code: 'PLS-NOTES',
  version: '0.3.0',
  name: 'Notes',
  enabled: false,
  permissions: ['storage.local'],
};

// A native side with a registry behind skills_install.
function withSkills(installed: unknown[] = []) {
  const n = nativeLike(stored());
  let list = structuredClone(installed);
  n.bridge.answers.set('skills_list', () => structuredClone(list));
  n.bridge.answers.set('activity_get_day', { totalKeys: 12345, clockOutAt: null });
  n.bridge.answers.set('skills_install', (a?: Record<string, unknown>) => {
    if (!/PLS-DAILY-STATS/i.test(String(a?.code))) throw '技能码不存在';
    list = [DAILY];
    return { skill: DAILY, updated: false, mirrorUsed: '127.0.0.1', installed: list };
  });
  n.bridge.answers.set('skills_uninstall', (a?: Record<string, unknown>) => {
    list = list.filter((s) => (s as { id: string }).id !== a?.id);
    return structuredClone(list);
  });
  n.bridge.answers.set('skills_set_enabled', (a?: Record<string, unknown>) => {
    list = list.map((s) =>
      (s as { id: string }).id === a?.id ? { ...(s as object), enabled: a?.enabled } : s,
    );
    return structuredClone(list);
  });
  n.bridge.answers.set('skills_open_window', null);
  return n;
}
const tiles = () =>
  [...doc.querySelectorAll<HTMLElement>('.skill-tile')].map((t) => [
    t.querySelector('.skill-name')!.textContent,
    t.querySelector('.skill-sub')!.textContent,
  ]);
const typeCode = (code: string) => {
  $<HTMLInputElement>('#inline-skill-code-input').value = code;
  $('#inline-skill-code-input').dispatchEvent(
    new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }),
  );
};

describe('menu skills', { timeout: 30_000 }, () => {
  it('installs a skill by share code from the strip and shows its tile', async () => {
    const { bridge } = withSkills();
    const page = await open(bridge);
    expect($('#inline-skills-section').classList.contains('hidden')).toBe(true);
    expect($('#inline-skill-import-drawer').classList.contains('hidden')).toBe(true);
    click('#btn-inline-skill-import-toggle');
    expect($('#inline-skill-import-drawer').classList.contains('hidden')).toBe(false);
    click('#btn-inline-skill-import');
    expect($('#inline-skill-status').textContent).toBe('Enter a skill code first');
    expect(bridge.called('skills_install')).toHaveLength(0);

    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    typeCode(' 「pls-daily-stats」 ');
    await vi.waitFor(() =>
      expect($('#inline-skill-status').textContent).toBe('Installed "Daily Stats" (127.0.0.1)'),
    );
    expect(bridge.called('skills_install').map((c) => c.args)).toEqual([
      { code: '「pls-daily-stats」' },
    ]);
    expect(tiles()).toEqual([['Daily Stats', '12,345 keys today']]);
    expect($('#inline-skills-count').textContent).toBe('1');
    expect($<HTMLInputElement>('#inline-skill-code-input').value).toBe('');
    expect(page.tab).toBe('interact');
    await vi.advanceTimersByTimeAsync(1800);
    expect($('#inline-skill-import-drawer').classList.contains('hidden')).toBe(true);
    expect($('#inline-skill-status').textContent).toBe('');
  });

  it('shows why an install failed', async () => {
    const { bridge } = withSkills();
    await open(bridge);
    click('#btn-inline-skill-import-toggle');
    typeCode('PLS-NOPE');
    await vi.waitFor(() => expect($('#inline-skill-status').textContent).toBe('技能码不存在'));
    expect($('#inline-skill-status').classList.contains('err')).toBe(true);
    bridge.answers.set('skills_install', () => {
      throw new Error('');
    });
    typeCode('PLS-NOPE');
    await vi.waitFor(() => expect($('#inline-skill-status').textContent).toBe('Install failed'));
    expect(tiles()).toEqual([]);
  });

  it("hands a skill code typed into the wardrobe strip's field to the installer", async () => {
    const { bridge } = withSkills();
    const page = await open(bridge);
    page.showTab('appearance', true);
    $<HTMLInputElement>('#inline-skin-code-input').value = 'PLS-DAILY-STATS';
    click('#btn-inline-skin-import');
    await vi.waitFor(() => expect(tiles()).toEqual([['Daily Stats', '12,345 keys today']]));
    expect(page.tab).toBe('interact');
    expect(bridge.called('skills_install').map((c) => c.args)).toEqual([
      { code: 'PLS-DAILY-STATS' },
    ]);
  });

  it('draws each tile with its name, subtitle and icon as a picture', async () => {
    const { bridge } = withSkills([DAILY, NOTES]);
    bridge.answers.set('activity_get_day', { totalKeys: 900, clockOutAt: '18:05' });
    await open(bridge);
    expect(tiles()).toEqual([
      ['Daily Stats', 'Off 18:05 · 900 keys'],
      ['Notes', 'Paused'],
    ]);
    // The skill's SVG never becomes markup of this page.
    expect(doc.querySelector('#inline-skills-list svg')).toBeNull();
    const img = $<HTMLImageElement>('.skill-tile[data-skill-id="daily-stats"] img.skill-icon');
    expect(decodeURIComponent(img.src)).toContain('onload="parent.hacked=1"');
    expect($('.skill-tile[data-skill-id="notes"] .skill-icon').textContent).toBe('✨');
    // Two per row: two tiles fill a row, a third one alone is wide.
    expect(doc.querySelector('.skill-tile.wide')).toBeNull();
    bridge.emit('nilo-skills-updated', [DAILY, NOTES, { ...NOTES, id: 'third', name: 'Third' }]);
    await vi.waitFor(() => expect(tiles()).toHaveLength(3));
    expect(
      [...doc.querySelectorAll('.skill-tile.wide')].map((t) => (t as HTMLElement).dataset.skillId),
    ).toEqual(['third']);
  });

  it.each([
    ['en-US', { 'en-US': 'A', 'zh-CN': 'B' }, 'A'],
    ['en-GB', { 'zh-CN': 'B', 'en-US': 'A' }, 'A'],
    ['ja-JP', { 'en-US': 'A', 'zh-CN': 'B' }, 'B'],
    ['ja-JP', { 'de-DE': 'D', 'en-US': 'A' }, 'A'],
    ['ja-JP', { 'de-DE': 'D' }, 'D'],
    ['ja-JP', {}, 'PLS-X'],
    ['ja-JP', 'Plain', 'Plain'],
  ])('names a skill for %s from %j', (locale, name, want) => {
    expect(skillName({ code: 'PLS-X', name }, locale)).toBe(want);
  });

  it('shows the café skill as the café tile, which opens and closes the café', async () => {
    const CAFE = {
      id: 'cat-cafe',
      code: 'PLS-CAFE',
      version: '1.0.0',
      name: 'Cat Café',
      enabled: true,
      permissions: [],
    };
    const { bridge } = withSkills([CAFE]);
    bridge.answers.set('fishing_command_from_menu', null);
    await open(bridge);
    expect(tiles()).toEqual([['Cat Café', '3D Barista Counter']]);
    click('.skill-tile[data-skill-id="cat-cafe"] .skill-tile-main');
    expect(bridge.called('fishing_command_from_menu').map((c) => c.args)).toEqual([
      { cmd: { action: 'cafe-start' } },
    ]);
    expect(bridge.called('skills_open_window')).toHaveLength(0);
    bridge.emit('nilo-cafe-state', { active: true, todayCups: 2 });
    await vi.waitFor(() => expect(tiles()).toEqual([['Exit Café', 'Brewing · 2 cups']]));
    const dot = () => !$('#tab-fishing-live-dot').classList.contains('hidden');
    expect(dot()).toBe(true);
    // Pausing the skill while the café runs closes the café.
    click('[data-skill-gear="cat-cafe"]');
    click('[data-skill-toggle="cat-cafe"]');
    expect(
      bridge
        .called('fishing_command_from_menu')
        .map((c) => c.args)
        .at(-1),
    ).toEqual({
      cmd: { action: 'cafe-stop' },
    });
    bridge.emit('nilo-cafe-state', { active: false, todayCups: 2 });
    await vi.waitFor(() => expect(tiles()).toEqual([['Cat Café', 'Paused']]));
    expect(dot()).toBe(false);
  });

  it('offers the café tile to cats only', async () => {
    const CAFE = {
      id: 'cat-cafe',
      code: 'PLS-CAFE',
      version: '1.0.0',
      name: 'Cat Café',
      enabled: true,
      permissions: [],
    };
    const { bridge } = withSkills([CAFE]);
    bridge.answers.set('get_settings', stored({ catBreed: 'fintoro' }));
    await open(bridge);
    const main = $<HTMLButtonElement>('.skill-tile[data-skill-id="cat-cafe"] .skill-tile-main');
    expect(main.disabled).toBe(true);
    click('.skill-tile[data-skill-id="cat-cafe"] .skill-tile-main');
    expect(bridge.called('fishing_command_from_menu')).toHaveLength(0);
  });

  it('the gear opens a drawer that pauses, opens and, on a second click, uninstalls', async () => {
    const { bridge } = withSkills([DAILY, NOTES]);
    await open(bridge);
    click('[data-skill-gear="notes"]');
    expect($('[data-skill-drawer="notes"] .skill-tag').textContent).toBe('PLS-NOTES · v0.3.0');
    click('[data-skill-toggle="notes"]');
    await vi.waitFor(() => expect(tiles()[1]).toEqual(['Notes', 'Active']));
    expect(bridge.called('skills_set_enabled').map((c) => c.args)).toEqual([
      { id: 'notes', enabled: true },
    ]);
    click('[data-skill-drawer="notes"] [data-skill-open]');
    expect(bridge.called('skills_open_window').map((c) => c.args)).toEqual([{ id: 'notes' }]);

    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    click('[data-skill-delete="notes"]');
    expect($('[data-skill-delete="notes"]').textContent).toBe('Confirm?');
    await vi.advanceTimersByTimeAsync(3200);
    expect($('[data-skill-delete="notes"]').textContent).toBe('Uninstall');
    expect(bridge.called('skills_uninstall')).toHaveLength(0);
    click('[data-skill-delete="notes"]');
    click('[data-skill-delete="notes"]');
    await vi.waitFor(() => expect(tiles()).toEqual([['Daily Stats', '12,345 keys today']]));
    expect(bridge.called('skills_uninstall').map((c) => c.args)).toEqual([{ id: 'notes' }]);
  });

  it('a failing skill command says so in the section', async () => {
    const { bridge } = withSkills([NOTES]);
    bridge.answers.set('skills_open_window', () => {
      throw '技能未安装';
    });
    bridge.answers.set('skills_set_enabled', () => {
      throw new Error('');
    });
    await open(bridge);
    click('[data-skill-open="notes"]');
    await vi.waitFor(() => expect($('#inline-skills-status').textContent).toBe('技能未安装'));
    click('[data-skill-gear="notes"]');
    click('[data-skill-toggle="notes"]');
    await vi.waitFor(() =>
      expect($('#inline-skills-status').textContent).toBe('Failed to toggle skill'),
    );
  });

  it('opens on the interact tab while a skill workflow is under way', async () => {
    for (const [age, want] of [
      [10_000, 'interact'],
      [95_000, 'appearance'],
    ] as const) {
      const { bridge } = withSkills();
      const seed = new MemoryStorage();
      seed.setItem(WORKFLOW_KEY, String(Date.now() - age));
      const page = await open(bridge, '', seed);
      expect(page.tab).toBe(want);
    }
    const { bridge } = withSkills();
    const page = await open(bridge);
    click('#btn-inline-skill-import-toggle');
    expect(storage.getItem(WORKFLOW_KEY)).not.toBeNull();
    page.showTab('system', true);
    expect(storage.getItem(WORKFLOW_KEY)).toBeNull();
  });
});
