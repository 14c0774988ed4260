import { beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { engineFactories } from '../../../frontend/src/pet/engineFactories';
import type { CatEngine as ManagedEngine } from '../../../frontend/src/models/catEngine';
import { baseSettings, makePage, settle } from './harness';
import type { CatRecord } from '../../../frontend/src/pet/types';

// A stand-in 3D engine: it keeps the options it was made with and every call the page makes.
vi.mock('../../../frontend/src/engine3d', () => ({
  PurrlinEngine3D: class {
    showKeyBubbles = true;
    readonly calls: Record<string, Mock> = {};
    constructor(
      _canvas: unknown,
      readonly options: Record<string, unknown>,
    ) {
      return new Proxy(this, {
        // Not a promise: the factory's caller awaits it.
        get: (t, k: string) =>
          k in t || k === 'then' ? t[k as keyof typeof t] : (t.calls[k] ??= vi.fn().mockName(k)),
      });
    }
  },
}));

beforeEach(() => {
  vi.useFakeTimers();
  window.localStorage.clear();
});

const black: CatRecord = { id: 'black', name: 'Black', builtin: true, furColor: '#141314' };
const siamese: CatRecord = { id: 'siamese', name: 'Siamese', builtin: true, furColor: '#efe6d6' };

describe('the 3D engine is made with the look the page sets first', () => {
  // Made with another cat, the engine builds the cat's shape twice and plays the hand-over film
  // from a cat never shown.
  it.each([
    ['the chosen cat', [black, siamese], 'siamese', { keyboardLayout: '98' }, 'siamese'],
    ['the list’s first for an unknown breed', [siamese, black], 'nope', {}, 'siamese'],
    ['the page’s own black cat for an empty list', [], 'siamese', { whiteKeyboard: true }, 'black'],
  ])('%s', async (_n, cats, breed, extra, want) => {
    const page = makePage();
    page.parts.engines.refresh = () => {};
    page.bridge.answers.set('get_cats', cats);
    page.bridge.answers.set('get_settings', { ...baseSettings(), catBreed: breed, ...extra });
    await page.controller.start();
    await settle();
    const f = engineFactories((k) => k);
    const engine = (await f.create3D(
      document.createElement('canvas'),
      page.controller,
    )) as ManagedEngine & {
      options: Record<string, { id?: string } | undefined>;
      calls: Record<string, Mock>;
    };
    f.apply3D(engine, page.controller);
    expect(engine.options.skin?.id).toBe(want);
    expect(engine.calls.transitionToSkin).toHaveBeenCalledWith(engine.options.skin);
    const kb = engine.options.keyboard as unknown as Record<string, unknown>;
    expect(engine.calls.setKeyboardConfig).toHaveBeenCalledWith(
      kb.layout,
      kb.orientation,
      kb.white,
    );
  });
});
