import { describe, expect, it } from 'vitest';
import { hotkeyFromKeyPress, hotkeyLabel } from '../../../frontend/src/menu/hotkey';
import { tagEntry } from '../../../frontend/src/models/nameTag';

const press = (code: string, mods = '') => ({
  code,
  ctrlKey: mods.includes('c'),
  metaKey: mods.includes('m'),
  altKey: mods.includes('a'),
  shiftKey: mods.includes('s'),
});

describe('pause-hotkey recorder', () => {
  it.each([
    ['F5', 'cs', 'Ctrl+Shift+F5'],
    ['KeyP', 'as', 'Alt+Shift+P'],
    ['KeyK', 'm', 'Ctrl+K'],
    ['Digit7', 'csa', 'Ctrl+Alt+Shift+7'],
    ['F9', '', 'F9'],
    ['Pause', '', 'Pause'],
    ['ScrollLock', '', 'ScrollLock'],
    ['Backquote', 'a', 'Alt+Backquote'],
    ['BracketLeft', 'c', 'Ctrl+BracketLeft'],
    ['KeyP', '', null],
    ['Home', '', null],
    ['F13', 'c', null],
    ['Enter', 'c', null],
    ['ShiftLeft', 's', null],
    ['ControlLeft', 'c', null],
    ['Numpad1', 'c', null],
  ])('%s with %s gives %s', (code, mods, want) => {
    expect(hotkeyFromKeyPress(press(code, mods))).toBe(want);
  });

  it('draws the modifiers as symbols on a Mac only', () => {
    expect(hotkeyLabel('Ctrl+Alt+Shift+P', true)).toBe('⌃⌥⇧P');
    expect(hotkeyLabel('Ctrl+Alt+Shift+P', false)).toBe('Ctrl+Alt+Shift+P');
    expect(hotkeyLabel('F9', true)).toBe('F9');
  });
});

describe('name-tag entry', () => {
  it.each([
    ['black', {}, '', true, 'zh-CN', { hidden: false, name: 'Nilo', material: 'silver' }],
    ['ragdoll', {}, '', true, 'zh-CN', { hidden: false, name: '朵朵', material: 'silver' }],
    ['ragdoll', {}, '', true, 'de-DE', { hidden: false, name: 'Latte', material: 'silver' }],
    [
      'my-cat',
      {},
      '  Sir   Fluffington ',
      false,
      'en-US',
      { hidden: false, name: 'Sir Fluf', material: 'silver' },
    ],
    [
      'siamese',
      { siamese: { hidden: true, name: ' 🐟🐟 fish ', material: 'GOLD' } },
      '',
      true,
      'en-US',
      { hidden: true, name: '🐟🐟 fish', material: 'gold' },
    ],
    [
      'tuxedo',
      { tuxedo: { hidden: false, name: 'x', material: 'plastic' } },
      '',
      true,
      'en-US',
      { hidden: false, name: 'x', material: 'silver' },
    ],
    [
      'fintoro',
      { fintoro: { hidden: false, name: 'Fin', material: 'gold' } },
      '',
      true,
      'en-US',
      { hidden: false, name: '', material: 'silver' },
    ],
  ] as const)('%s with %o', (id, tags, custom, builtin, locale, want) => {
    expect(tagEntry(id, tags as never, custom, builtin, locale)).toEqual(want);
  });
});
