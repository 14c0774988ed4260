import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { LOCALE_NAMES, flattenLocaleDocument } from '../../../frontend/src/i18n/core';

// The pages' translation markers against the locale documents: every marked key exists, the
// markup's written default is the simplified-Chinese text of its key, and on the translated pages
// no visible text is left without a marker.
const root = resolve(import.meta.dirname, '../../../frontend');
const table = (code: string) =>
  flattenLocaleDocument(JSON.parse(readFileSync(`${root}/src/i18n/locales/${code}.json`, 'utf8')));
const english = table('en-US');
const chinese = table('zh-CN');
const parse = (file: string) =>
  new DOMParser().parseFromString(readFileSync(`${root}/${file}`, 'utf8'), 'text/html');

const PAGES = ['index.html', 'menu.html', 'wardrobe.html', 'obs.html', 'skill-host.html'];
// The pages whose texts follow the language; the others show their markup texts.
const TRANSLATED = ['index.html', 'menu.html'];
const MARKERS = [
  ['data-i18n', null],
  ['data-i18n-title', 'title'],
  ['data-i18n-placeholder', 'placeholder'],
] as const;

// Texts that read the same in every language: key and product names, and each language's own name.
const NEUTRAL = new Set([
  'Enter / Space',
  'Arrows / Num',
  'Edge Keys',
  'Alt',
  'Alt+Shift+P',
  'Alt+Shift+1~6',
  'X',
  'Y',
  ...Object.values(LOCALE_NAMES),
]);
// Texts that a page script writes before it shows them (the written default is a stand-in).
const SCRIPT_WRITTEN_IDS = new Set(['update-toast-text', 'update-btn-label', 'update-hint']);
// Controls of the accessory dock whose texts the locale tables do not carry.
const UNKEYED = new Set(['卸下', '重置颜色']);

// The platform pairs: the page names the bare key and the core picks the _macos or _windows text.
const variants = (key: string) =>
  english.has(key) ? [key] : [`${key}_macos`, `${key}_windows`].filter((k) => english.has(k));

/** Every element of the page, the template's content included. */
function elements(doc: Document): Element[] {
  const out: Element[] = [];
  const walk = (scope: ParentNode) => {
    for (const el of scope.querySelectorAll('*')) {
      out.push(el);
      if (el instanceof HTMLTemplateElement) walk(el.content);
    }
  };
  walk(doc);
  return out;
}

const hasLetters = (text: string) => /\p{L}/u.test(text);

describe.each(PAGES)('%s', (file) => {
  const all = elements(parse(file));

  it.each(MARKERS)(
    'names only existing keys with %s, written in the markup as the Chinese text',
    (attr, target) => {
      for (const el of all.filter((e) => e.hasAttribute(attr))) {
        const key = el.getAttribute(attr)!;
        const keys = variants(key);
        expect(keys, `${attr}="${key}"`).not.toEqual([]);
        const written = (target ? el.getAttribute(target) : el.textContent) ?? '';
        expect(
          keys.map((k) => chinese.get(k)),
          `${attr}="${key}"`,
        ).toContain(written.trim());
      }
    },
  );

  it('marks only elements whose whole text it may replace', () => {
    const withChildren = all.filter((el) => el.hasAttribute('data-i18n') && el.children.length > 0);
    expect(withChildren.map((el) => el.outerHTML)).toEqual([]);
  });
});

describe.each(TRANSLATED)('%s leaves no visible text unmarked', (file) => {
  const all = elements(parse(file));

  it('in element texts', () => {
    const unmarked: string[] = [];
    for (const el of all) {
      if (el.closest('head, [data-i18n]') || SCRIPT_WRITTEN_IDS.has(el.id)) continue;
      for (const node of el.childNodes) {
        const text = node.nodeType === 3 ? node.textContent!.trim() : '';
        if (text && hasLetters(text) && !NEUTRAL.has(text) && !UNKEYED.has(text))
          unmarked.push(text);
      }
    }
    expect(unmarked).toEqual([]);
  });

  it.each(['title', 'placeholder'])('in %s attributes', (attr) => {
    const unmarked = all
      .filter(
        (el) => hasLetters(el.getAttribute(attr) ?? '') && !el.hasAttribute(`data-i18n-${attr}`),
      )
      .map((el) => el.getAttribute(attr));
    expect(unmarked).toEqual([]);
  });
});
