import { describe, expect, it, vi } from 'vitest';
import {
  createTranslationCore,
  flattenLocaleDocument,
  normalizeLanguageSetting,
  resolveLocaleTag,
  type NavigatorLike,
} from '../../../frontend/src/i18n/core';

const ENGLISH = {
  _version: 1,
  meta: { name: 'English', code: 'en-US' },
  menu: {
    quit: 'Quit',
    only_en: 'English only',
    toggle_lock_macos: 'Hold Option',
    toggle_lock_windows: 'Hold Alt',
  },
  breeds: { black: 'Black Cat' },
  tray: { obs_toggle: 'Enable OBS Source (127.0.0.1:{port})' },
};

function deferred() {
  let resolve!: (v: unknown) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<unknown>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A core whose locale loads finish only when the test says so. */
function harness(nav: NavigatorLike = { languages: ['en-US'], platform: 'Linux x86_64' }) {
  const pending = new Map<string, ReturnType<typeof deferred>>();
  const calls: string[] = [];
  const loaders = Object.fromEntries(
    ['zh-CN', 'ja-JP', 'ko-KR', 'de-DE'].map((code) => [
      code,
      () => {
        calls.push(code);
        const d = deferred();
        pending.set(code, d);
        return d.promise;
      },
    ]),
  );
  const core = createTranslationCore({
    english: ENGLISH,
    loaders,
    navigator: () => nav,
    document: () => document,
  });
  const finish = async (code: string, doc: unknown) => {
    pending.get(code)!.resolve({ default: doc });
    await new Promise((r) => setTimeout(r, 0));
  };
  return { core, calls, pending, finish };
}

const table = (code: string, quit: string) => ({
  _version: 1,
  meta: { code },
  menu: { quit },
  breeds: { black: `${code} cat` },
});

describe('resolveLocaleTag and normalizeLanguageSetting', () => {
  it.each([
    ['zh_TW.UTF-8', 'zh-TW'],
    ['zh-Hant', 'zh-TW'],
    ['zh-HK', 'zh-TW'],
    ['zh_MO', 'zh-TW'],
    ['zh', 'zh-CN'],
    ['zh-SG', 'zh-CN'],
    ['zh_CN.GB2312', 'zh-CN'],
    ['zh_CN.UTF-8@calendar', 'zh-CN'],
    ['pt-PT', 'pt-BR'],
    ['de_DE@euro', 'de-DE'],
    ['JA', 'ja-JP'],
    ['fr-FR', 'en-US'],
    ['en_GB.UTF-8', 'en-US'],
    ['', 'en-US'],
    ['   ', 'en-US'],
  ])('%j resolves to %s', (text, code) => expect(resolveLocaleTag(text)).toBe(code));

  it.each([
    ['Auto', 'auto'],
    ['  ', 'auto'],
    ['', 'auto'],
    ['DE', 'de-DE'],
    [' ko_KR ', 'ko-KR'],
  ])('setting %j normalises to %s', (text, out) =>
    expect(normalizeLanguageSetting(text)).toBe(out),
  );
});

describe('flattenLocaleDocument', () => {
  it('keys nested texts by their dotted path and drops _version and non-text members', () => {
    const flat = flattenLocaleDocument({
      _version: 1,
      meta: { code: 'x', _version: 2 },
      agent: { cache_hit: 'hit', status: { thinking: 'Thinking' } },
      odd: { n: 1, list: ['a'], flag: true, none: null },
    });
    expect([...flat]).toEqual([
      ['meta.code', 'x'],
      ['agent.cache_hit', 'hit'],
      ['agent.status.thinking', 'Thinking'],
    ]);
  });
});

describe('translateText', () => {
  it('falls back from the current table to English to the key', async () => {
    const { core, finish } = harness();
    core.applyLanguageSetting('de-DE');
    await finish('de-DE', table('de-DE', 'Beenden'));
    expect(core.translateText('menu.quit')).toBe('Beenden');
    expect(core.translateText('menu.only_en')).toBe('English only');
    expect(core.translateText('menu.nowhere')).toBe('menu.nowhere');
  });

  it.each([
    ['a named value', 'tray.obs_toggle', { port: 27421 }, 'Enable OBS Source (127.0.0.1:27421)'],
    [
      'a value whose name does not occur',
      'tray.obs_toggle',
      { count: 3 },
      'Enable OBS Source (127.0.0.1:{port})',
    ],
  ])('fills %s', (_, key, values, out) => {
    const { core } = harness();
    expect(core.translateText(key, values)).toBe(out);
  });

  it('replaces repeated placeholders and carries a value into later replacements', () => {
    const { core } = harness();
    // Keys missing from every table come back as themselves, so they serve as templates here.
    expect(core.translateText('{a}+{a}', { a: 1 })).toBe('1+1');
    expect(core.translateText('{a} {b}', { a: '{b}', b: 'x' })).toBe('x x');
    expect(core.translateText('{b} {a}', { b: 'x', a: '{b}' })).toBe('x {b}');
  });
});

describe('locale selection and loading', () => {
  it.each([
    ['auto', 'ja_JP.UTF-8', 'ja-JP'],
    ['auto', '', 'en-US'],
    ['auto', undefined, 'en-US'],
    ['ko-KR', 'ja_JP', 'ko-KR'],
  ])('setting %j with system locale %j selects %s', (setting, system, code) => {
    const { core } = harness();
    expect(core.applyLanguageSetting(setting, system)).toBe(code);
    expect(document.documentElement.getAttribute('lang')).toBe(code);
  });

  it('starts on the browser locale, falling back to simplified Chinese', () => {
    expect(harness({ languages: [], language: '' }).core.currentLocale()).toBe('zh-CN');
    expect(harness({ languages: ['de-AT'] }).core.currentLocale()).toBe('de-DE');
    expect(harness({ language: 'ko' }).calls).toEqual(['ko-KR']);
  });

  it('tells changed-listeners at once and both listeners again when the table arrives', async () => {
    const { core, finish } = harness();
    const events: string[] = [];
    core.onLocaleLoaded((c) => events.push(`loaded ${c}`));
    core.onLocaleChanged((c) => events.push(`changed ${c}`));
    core.applyLanguageSetting('ja-JP');
    expect(events).toEqual(['changed ja-JP']);
    expect(core.breedLabel('black', 'Kuro', true)).toBe('Kuro');
    await finish('ja-JP', table('ja-JP', '終了'));
    expect(events).toEqual(['changed ja-JP', 'loaded ja-JP', 'changed ja-JP']);
    expect(core.breedLabel('black', 'Kuro', true)).toBe('ja-JP cat');
    expect(core.breedLabel('black', 'Kuro', false)).toBe('Kuro');
  });

  it('shares one load per code and retries after a failure', async () => {
    const { core, calls, pending } = harness();
    const a = core.setLanguage('ko-KR');
    const b = core.loadLocaleTable('ko-KR');
    expect(calls).toEqual(['ko-KR']);
    pending.get('ko-KR')!.reject(new Error('offline'));
    await expect(a).resolves.toBe('ko-KR');
    await b;
    expect(core.translateText('menu.quit')).toBe('Quit');
    void core.loadLocaleTable('ko-KR');
    expect(calls).toEqual(['ko-KR', 'ko-KR']);
  });

  it('holds English plus the current table only', async () => {
    const { core, calls, finish } = harness();
    core.applyLanguageSetting('ko-KR');
    await finish('ko-KR', table('ko-KR', '종료'));
    core.applyLanguageSetting('de-DE');
    await finish('de-DE', table('de-DE', 'Beenden'));
    expect(core.heldLocales().sort()).toEqual(['de-DE', 'en-US']);
    core.applyLanguageSetting('ko-KR');
    expect(calls).toEqual(['ko-KR', 'de-DE', 'ko-KR']);
  });

  it('drops a table that arrives after its locale stopped being current, telling nobody', async () => {
    const { core, finish } = harness();
    core.applyLanguageSetting('ko-KR');
    await finish('ko-KR', table('ko-KR', '종료'));
    const loaded = vi.fn();
    core.onLocaleLoaded(loaded);
    core.applyLanguageSetting('de-DE');
    core.applyLanguageSetting('ko-KR');
    await finish('de-DE', table('de-DE', 'Beenden'));
    expect(loaded).not.toHaveBeenCalled();
    expect(core.heldLocales().sort()).toEqual(['en-US', 'ko-KR']);
    expect(core.translateText('menu.quit')).toBe('종료');
  });

  it('asks nothing for an unsupported code and keeps calling listeners after one throws', () => {
    const { core, calls } = harness();
    const second = vi.fn();
    core.onLocaleChanged(() => {
      throw new Error('broken');
    });
    const off = core.onLocaleChanged(second);
    core.applyLanguageSetting('fr-FR');
    expect(calls).toEqual([]);
    core.applyLanguageSetting('zh-CN');
    expect(second).toHaveBeenCalledWith('zh-CN');
    off();
    core.applyLanguageSetting('ko-KR');
    expect(second).toHaveBeenCalledTimes(1);
  });
});

describe('applyPageTranslations', () => {
  it.each([
    ['MacIntel', 'Hold Option'],
    ['Win32', 'Hold Alt'],
  ])('fills marked elements as text, with the %s wording', (platform, lock) => {
    const { core } = harness({ languages: ['en-US'], platform });
    const root = document.createElement('div');
    root.innerHTML =
      '<span data-i18n="menu.toggle_lock">锁定</span><b data-i18n="menu.quit" data-i18n-title="menu.only_en"></b>' +
      '<input data-i18n-placeholder="menu.quit"><i data-i18n="">keep</i>';
    core.applyPageTranslations(root);
    expect(root.querySelector('span')!.textContent).toBe(lock);
    expect(root.querySelector('b')!.textContent).toBe('Quit');
    expect(root.querySelector('b')!.title).toBe('English only');
    expect(root.querySelector('input')!.placeholder).toBe('Quit');
    expect(root.querySelector('i')!.textContent).toBe('keep');
  });

  it('never turns a translated text into markup', async () => {
    const { core, finish } = harness();
    core.applyLanguageSetting('de-DE');
    await finish('de-DE', table('de-DE', '<img src=x onerror=alert(1)>'));
    const root = document.createElement('div');
    root.innerHTML = '<span data-i18n="menu.quit"></span>';
    core.applyPageTranslations(root);
    expect(root.querySelector('img')).toBeNull();
    expect(root.querySelector('span')!.textContent).toBe('<img src=x onerror=alert(1)>');
  });

  it.each([
    [{ platform: '', userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X)' }, true, false],
    [{ platform: 'Win32' }, false, true],
    [{ platform: 'Linux x86_64' }, false, false],
  ])('platform of %j: mac %s, windows %s', (nav, mac, win) => {
    const { core } = harness(nav);
    expect([core.isMacPlatform(), core.isWindowsPlatform()]).toEqual([mac, win]);
  });
});
