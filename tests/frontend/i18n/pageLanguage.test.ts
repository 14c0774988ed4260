import { describe, expect, it } from 'vitest';
import { createTranslationCore } from '../../../frontend/src/i18n/core';
import { followLanguage } from '../../../frontend/src/i18n/pageLanguage';

const doc = (code: string, quit: string) => ({ _version: 1, meta: { code }, menu: { quit } });

/** A page with one marked text, a core whose browser says Chinese, and a stand-in native side. */
function page(answers: { language?: string; resolved?: string | Error }) {
  document.body.innerHTML = '<button data-i18n="menu.quit">退出</button>';
  const core = createTranslationCore({
    english: doc('en-US', 'Quit'),
    loaders: {
      'zh-CN': async () => ({ default: doc('zh-CN', '退出') }),
      'ja-JP': async () => ({ default: doc('ja-JP', '終了') }),
      'de-DE': async () => ({ default: doc('de-DE', 'Beenden') }),
    },
    navigator: () => ({ languages: ['zh-CN'], platform: 'Linux x86_64' }),
    document: () => document,
  });
  const handlers = new Map<string, (payload: unknown) => void>();
  let resolved = answers.resolved;
  const source = {
    invoke: async <T>(command: string): Promise<T> => {
      if (command === 'get_settings') return { language: answers.language ?? 'auto' } as T;
      if (command === 'get_resolved_locale') {
        if (resolved instanceof Error) throw resolved;
        return (resolved ?? '') as T;
      }
      throw new Error(`unexpected ${command}`);
    },
    listen: async (event: string, handler: (payload: unknown) => void) =>
      handlers.set(event, handler),
  };
  const text = () => document.querySelector('[data-i18n]')!.textContent;
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return {
    start: () => followLanguage(source, core, document),
    text,
    settle,
    emit: (event: string, payload: unknown = null) => handlers.get(event)!(payload),
    systemSays: (locale: string) => (resolved = locale),
  };
}

describe('followLanguage', () => {
  it.each([
    ['auto with the native side resolving a C locale to English', { resolved: 'en-US' }, 'Quit'],
    ['auto with the native side resolving Japanese', { resolved: 'ja-JP' }, '終了'],
    [
      'a chosen language, whatever the system says',
      { language: 'de-DE', resolved: 'ja-JP' },
      'Beenden',
    ],
    [
      'auto when the native side cannot say: the browser language',
      { resolved: new Error('no') },
      '退出',
    ],
    ['auto when the native side answers empty: the browser language', { resolved: '' }, '退出'],
  ])('%s', async (_name, answers, want) => {
    const p = page(answers);
    await p.start();
    expect(p.text()).toBe(want);
  });

  it('follows a settings event to the new language once its table arrives', async () => {
    const p = page({ resolved: 'en-US' });
    await p.start();
    p.emit('nilo-settings', { language: 'ja-JP' });
    await p.settle();
    expect(p.text()).toBe('終了');
    p.emit('nilo-settings', { language: 'auto' });
    expect(p.text()).toBe('Quit');
  });

  it('asks for the system language again when the window is shown again', async () => {
    const p = page({ resolved: 'en-US' });
    await p.start();
    p.systemSays('de_DE.UTF-8');
    p.emit('nilo-menu-opened');
    await p.settle();
    await p.settle();
    expect(p.text()).toBe('Beenden');
  });
});
