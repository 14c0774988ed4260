import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { LOCALE_CODES, LOCALE_NAMES, flattenLocaleDocument } from '../../../frontend/src/i18n/core';

// The native side reads these same documents, so their shape is checked as plain JSON.
const dir = resolve(import.meta.dirname, '../../../frontend/src/i18n/locales');
const docs = Object.fromEntries(
  LOCALE_CODES.map((code) => [
    code,
    JSON.parse(readFileSync(`${dir}/${code}.json`, 'utf8')) as Record<string, unknown>,
  ]),
);
const flat = (code: string) => flattenLocaleDocument(docs[code]);
const english = flat('en-US');
const placeholders = (text: string) => (text.match(/\{[A-Za-z0-9_]+\}/g) ?? []).sort();
const SECTIONS = [
  '_version',
  'meta',
  'menu',
  'privacy',
  'breeds',
  'toast',
  'tray',
  'fishing',
  'knitting',
  'agent',
  'skills',
];
const sectionSize = (code: string, section: string) =>
  [...flat(code).keys()].filter((k) => k.startsWith(`${section}.`)).length;

describe('locale documents', () => {
  it.each(LOCALE_CODES)('%s has the shared section order, its own name and code', (code) => {
    expect(Object.keys(docs[code]!)).toEqual(SECTIONS);
    expect(docs[code]!._version).toBe(1);
    expect(docs[code]!.meta).toEqual({ name: LOCALE_NAMES[code], code });
  });

  it('English carries every key, section by section', () => {
    const sizes = {
      meta: 2,
      menu: 310,
      privacy: 2,
      breeds: 8,
      toast: 27,
      tray: 77,
      fishing: 98,
      knitting: 2,
      agent: 29,
      skills: 4,
    };
    for (const [section, size] of Object.entries(sizes))
      expect([section, sectionSize('en-US', section)]).toEqual([section, size]);
    expect(english.size).toBe(559);
  });

  it.each(LOCALE_CODES)(
    '%s has exactly the English keys, in the English order, each with the English placeholders',
    (code) => {
      const table = flat(code);
      expect([...table.keys()]).toEqual([...english.keys()]);
      for (const [key, text] of table) {
        expect(text.trim(), key).not.toBe('');
        if (!key.startsWith('meta.'))
          expect([key, placeholders(text)]).toEqual([key, placeholders(english.get(key)!)]);
      }
      expect(table.get('tray.tooltip')).toBe('Purrlin');
    },
  );

  // The game's texts are cut to their boxes: a translation keeps the English one's signs (the
  // emoji, the star and the close mark) so that a cut text still says what it is about.
  const signs = (text: string) => (text.match(/[\p{Extended_Pictographic}★✕]/gu) ?? []).sort();
  it.each(LOCALE_CODES)('%s keeps the signs of every fishing text', (code) => {
    const table = flat(code);
    for (const [key, text] of english)
      if (key.startsWith('fishing.'))
        expect([key, signs(table.get(key)!)]).toEqual([key, signs(text)]);
  });

  it.each([
    ['zh-CN', '暂停监听并隐藏（游戏反作弊护航）'],
    ['zh-TW', '暫停監聽並隱藏（遊戲反作弊護航）'],
    ['en-US', 'Pause Hooks & Hide (Anti-Cheat Safe)'],
    ['ja-JP', '入力監視を一時停止して隠す（アンチチート対策）'],
    ['ko-KR', '입력 감지 일시정지 및 숨기기 (안티치트 보호)'],
    ['es-ES', 'Pausar detección y ocultar (Anti-Cheat)'],
    ['pt-BR', 'Pausar hooks e ocultar (Anti-Cheat)'],
    ['ru-RU', 'Пауза и скрытие (Для античита)'],
    ['de-DE', 'Hooks pausieren & ausblenden (Anti-Cheat)'],
  ])('%s pause-guard text', (code, text) => expect(flat(code).get('tray.pause_guard')).toBe(text));
});
