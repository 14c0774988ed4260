import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clickChange,
  ContextMenu,
  normalizeMenuVolume,
  normalizeNameTag,
  toggleChange,
} from '../../../frontend/src/pet/contextMenu';
import type { AppSettings } from '../../../frontend/src/pet/types';
import { baseSettings, makePage, settle, type Page } from './harness';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('name tags', () => {
  it.each([
    ['  Tom  ', 'Tom'],
    ['Mister   Whiskers', 'Mister W'],
    ['abcdefghij', 'abcdefgh'],
    ['a\u3000\u00a0b', 'a b'],
    // Emoji count once each, as the native side counts them.
    ['🐱🐱🐱🐱🐱🐱🐱🐱🐱🐱', '🐱🐱🐱🐱🐱🐱🐱🐱'],
    ['', ''],
  ])('%j is stored as %j', (typed, stored) => {
    expect(normalizeNameTag(typed)).toBe(stored);
  });
});

it('volumes from 10 up are percentages', () => {
  expect([0.3, 50, 100, 150, -1, NaN, '1'].map(normalizeMenuVolume)).toEqual([
    0.3, 0.5, 1, 1, 0, 1, 1,
  ]);
});

describe('clicks', () => {
  const el = (attrs: Record<string, string>) => {
    const b = document.createElement('button');
    for (const [k, v] of Object.entries(attrs)) b.dataset[k] = v;
    return b;
  };
  const s = (over: Partial<AppSettings> = {}) => ({ ...baseSettings(), ...over });

  it.each([
    [{ fpscap: '30' }, { fpsCap: 30 }, false],
    [{ kblayout: '108' }, { keyboardLayout: '108' }, true],
    [{ kborient: 'viewer' }, { keyboardOrientation: 'viewer' }, true],
    [{ breed: 'ragdoll' }, { catBreed: 'ragdoll' }, true],
    [{ scale: '1.25' }, { scale: 1.25 }, true],
    [{ pointer: 'trackpad' }, { trackpadEnabled: true }, false],
    [{ finish: 'white' }, { whiteKeyboard: true }, false],
    [{ hoverfade: 'ctrl' }, { hoverFadeMode: 'ctrl' }, false],
    [{ lang: 'auto' }, { language: 'auto' }, false],
    [{ lang: 'ja-JP' }, { language: 'ja-JP' }, false],
  ])('%j changes %j', (attrs, patch, close) => {
    expect(clickChange(el(attrs), s())).toEqual({ patch, close });
  });

  it('2D while the second character is shown picks the black cat', () => {
    expect(clickChange(el({ rendermode: '2d' }), s({ catBreed: 'rivad' }))!.patch).toEqual({
      renderMode: '2d',
      catBreed: 'black',
    });
  });

  it('a tag material is not set for a special cat', () => {
    expect(clickChange(el({ tagmat: 'gold' }), s({ catBreed: 'fintoro' }))).toBeNull();
    expect(
      clickChange(el({ tagmat: 'gold' }), s({ catBreed: 'black' }))!.patch.catNameTags!.black!
        .material,
    ).toBe('gold');
  });

  it.each([
    [
      { soundMuted: false, soundVolume: 0 },
      { soundMuted: false, soundVolume: 0.5 },
    ],
    [
      { soundMuted: true, soundVolume: 0.7 },
      { soundMuted: false, soundVolume: 0.7 },
    ],
    [{ soundMuted: false, soundVolume: 0.7 }, { soundMuted: true }],
  ])('mute from %j', (from, want) => {
    expect(toggleChange('toggle-mute', s(from))).toEqual(want);
  });

  it('privacy and the switch animation count a missing value as on', () => {
    expect(toggleChange('toggle-privacy', s({ privacyPasswordGuard: false }))).toEqual({
      privacyPasswordGuard: true,
    });
    expect(toggleChange('toggle-switch-animation', s({ oskelHandover: true }))).toEqual({
      oskelHandover: false,
    });
    expect(toggleChange('quit', s())).toBeNull();
  });
});

const TEMPLATE = `<template id="context-menu-tpl"><div id="context-menu" class="hidden">
  <div id="menu-header"></div>
  <div id="breed-pills"></div>
  <div id="render-mode-row"></div><div id="collar-row"></div>
  <div id="nametag-row"><input id="nametag-input" /><button id="nametag-clear-btn"></button>
  <input id="nametag-enabled" type="checkbox" /></div>
  <div id="nametag-mat-row"></div>
  <button data-action="toggle-lock"><span id="chk-lock"></span></button>
  <button data-action="reset-pos"></button>
  <button data-action="check-update"></button>
  <button data-collar="blue"></button>
  <span id="scale-value"></span><input id="scale-slider" type="range" />
  <span id="update-btn-label"></span><button id="btn-desktop-shortcut"></button>
</div></template>`;

async function pageWithMenu(
  settings: Partial<AppSettings> = {},
): Promise<{ p: Page; menu: ContextMenu }> {
  const p = makePage();
  p.bridge.answers.set('get_settings', { ...baseSettings(), ...settings });
  p.bridge.answers.set('set_menu_open', null);
  p.bridge.answers.set('close_context_menu', null);
  p.bridge.answers.set('reset_position', null);
  document.body.insertAdjacentHTML('beforeend', TEMPLATE);
  const menu = new ContextMenu(document, { catLabel: (c) => String(c.name ?? c.id) });
  p.parts.menu = menu;
  menu.bind(p.controller);
  await p.controller.start();
  await settle();
  return { p, menu };
}

describe('opening the menu', () => {
  it('asks for the menu window and shows nothing of its own when that works', async () => {
    const { p, menu } = await pageWithMenu();
    p.bridge.answers.set('open_context_menu', null);
    menu.openAt(50, 60);
    await settle();
    expect(p.bridge.called('open_context_menu')).toHaveLength(1);
    expect(menu.isOpen()).toBe(false);
    expect(document.getElementById('context-menu')).toBeNull();
  });

  it.each([
    [null, {}],
    [{ left: 40, right: 300 }, { visualBounds: { left: 40, right: 300 } }],
  ])('while the fishing scene spans %o the menu window is asked with %o', async (bounds, args) => {
    const { p, menu } = await pageWithMenu();
    p.bridge.answers.set('open_context_menu', null);
    p.parts.activities.fishingVisualBounds = () => bounds;
    menu.openAt(50, 60);
    await settle();
    expect(p.bridge.called('open_context_menu').map((c) => c.args)).toEqual([args]);
  });

  it('falls back to the page menu, kept inside the window, and reports it', async () => {
    const { p, menu } = await pageWithMenu({ clickThroughLocked: true });
    menu.openAt(5000, 2);
    await settle();
    expect(menu.isOpen()).toBe(true);
    const root = document.getElementById('context-menu')!;
    expect(root.style.top).toBe('8px');
    expect(p.bridge.called('set_menu_open').at(-1)!.args).toEqual({ open: true });
    expect(document.getElementById('chk-lock')!.textContent).toBe('✓');
    expect(document.getElementById('btn-desktop-shortcut')!.classList.contains('hidden')).toBe(
      true,
    );

    document.querySelector<HTMLElement>('[data-collar="blue"]')!.click();
    await settle();
    expect(p.bridge.called('update_settings').at(-1)!.args!.changed).toEqual(['collarColor']);
    expect(menu.isOpen()).toBe(true);

    document.querySelector<HTMLElement>('[data-action="toggle-lock"]')!.click();
    await settle();
    expect(menu.isOpen()).toBe(false);
    expect(p.bridge.called('set_menu_open').at(-1)!.args).toEqual({ open: false });
    expect(p.bridge.called('close_context_menu').length).toBeGreaterThan(0);
  });

  it('checks for updates through the notice bar', async () => {
    const { p, menu } = await pageWithMenu();
    menu.openAt(5000, 2);
    await settle();
    document.querySelector<HTMLElement>('[data-action="check-update"]')!.click();
    await settle();
    expect(p.parts.notices.checkForUpdate).toHaveBeenCalledTimes(1);
  });

  it('the second character has no pill while the page draws in 2D', async () => {
    const { p, menu } = await pageWithMenu({ renderMode: '2d' });
    p.controller.cats = [{ id: 'black' }, { id: 'rivad' }];
    menu.openAt(0, 0);
    await settle();
    const pills = [...document.querySelectorAll<HTMLElement>('.breed-pill')];
    expect(pills.map((b) => b.dataset.breed)).toEqual(['black']);
    expect(pills[0]!.textContent).toBe('🐱 black');
  });
});

describe('the name tag', () => {
  it('a first name on a cat without a collar gives it a red one in the same change', async () => {
    const { p, menu } = await pageWithMenu({ collarColor: 'none', catBreed: 'black' });
    menu.openAt(0, 0);
    await settle();
    const input = document.getElementById('nametag-input') as HTMLInputElement;
    input.value = '  Mister   Whiskers ';
    input.dispatchEvent(new Event('input'));
    vi.advanceTimersByTime(100);
    await settle();
    const patch = p.bridge.called('update_settings').at(-1)!.args!.patch as AppSettings;
    expect(patch.catNameTags.black!.name).toBe('Mister W');
    expect(patch.collarColor).toBe('red');
  });
});
