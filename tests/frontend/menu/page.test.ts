// The menu page on a fake bridge: every control against the commands it sends.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as i18n from '../../../frontend/src/i18n';
import { MenuPage, STORAGE } from '../../../frontend/src/menu/page';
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
async function open(bridge: FakeBridge, search = '') {
  doc = document.implementation.createHTMLDocument('Purrlin Menu');
  doc.replaceChild(doc.importNode(parsed.documentElement, true), doc.documentElement);
  win = Object.assign(new EventTarget(), { navigator: {} });
  storage = new MemoryStorage();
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
