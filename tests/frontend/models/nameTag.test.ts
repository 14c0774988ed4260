import { describe, expect, it } from 'vitest';
import {
  buildTagState,
  defaultTagName,
  normalizeTagMaterial,
  sanitizeTagName,
  tagEntry,
} from '../../../frontend/src/models/nameTag';

describe('tag names', () => {
  it.each([
    ['  Mochi  ', 'Mochi'],
    ['a   b\t\nc', 'a b c'],
    ['abcdefghij', 'abcdefgh'],
    ['  小  花   卷卷卷卷卷', '小 花 卷卷卷卷'],
    ['🐟🐟🐟🐟🐟🐟🐟🐟🐟', '🐟🐟🐟🐟🐟🐟🐟🐟'],
    [42, ''],
  ] as const)('%j is shown as %j', (raw, want) => {
    expect(sanitizeTagName(raw)).toBe(want);
  });

  it.each([
    ['ragdoll', 'zh-CN', '朵朵'],
    ['ragdoll', 'en-US', 'Latte'],
    ['tuxedo', 'zh-TW', '奥利奥'],
    ['siamese', 'ja-JP', 'Mocha'],
    ['fintoro', 'zh-CN', ''],
    ['rivad', 'en-US', ''],
  ] as const)('%s in %s defaults to %j', (id, locale, want) => {
    expect(defaultTagName(id, 'ignored', true, locale)).toBe(want);
  });

  it('a custom cat uses its own name; materials outside the seven are silver', () => {
    expect(defaultTagName('custom-1', '  Big   Tom the third ', false, 'en')).toBe('Big Tom ');
    expect(normalizeTagMaterial(' Gold ')).toBe('gold');
    expect(normalizeTagMaterial('platinum')).toBe('silver');
    expect(
      tagEntry('calico', { calico: { name: 'x', material: 'bogus' } }, '', true, 'en'),
    ).toEqual({
      hidden: false,
      name: 'x',
      material: 'silver',
    });
  });
});

describe('tag state from the settings', () => {
  it.each([
    [{ collarColor: 'none' }, false, false],
    [{ collarColor: 'purple' }, false, false],
    [{ collarColor: 'red' }, true, true],
    [
      { collarColor: 'red', catNameTags: { black: { hidden: false, name: '', material: 'gold' } } },
      true,
      false,
    ],
    [
      {
        collarColor: 'blue',
        catNameTags: { black: { hidden: true, name: 'Nilo', material: 'gold' } },
      },
      true,
      false,
    ],
    [{ collarColor: 'green', catId: 'fintoro' }, false, false],
  ] as const)('%j: collar %s, tag %s', (input, collar, tag) => {
    const st = buildTagState({ locale: 'en', ...input });
    expect([st.collarEnabled, st.enabled]).toEqual([collar, tag]);
  });

  it('takes the strap from the collar colour and the overrides over the entry', () => {
    const st = buildTagState({
      catId: 'ragdoll',
      collarColor: 'pink',
      locale: 'zh-CN',
      overrideMaterial: 'cobalt',
    });
    expect([st.strap, st.name, st.material, st.withBell, st.size]).toEqual([
      'pink',
      '朵朵',
      'cobalt',
      true,
      'standard',
    ]);
    expect(
      buildTagState({ catId: 'ragdoll', collarColor: 'pink', overrideName: '  Bo   Bo ' }).name,
    ).toBe('Bo Bo');
  });
});
