// Keeps a page's marked texts in the language the user chose, or, with "auto", in the language
// the native side resolved from the system, so every window shows the same language.

import { EVENTS, type EventName } from '../shell/events';

export interface LanguageSource {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: EventName, handler: (payload: unknown) => void): Promise<unknown>;
}

export interface PageTranslator {
  setLanguage(setting?: string | null, systemLocale?: string | null): Promise<string>;
  applyLanguageSetting(setting?: string | null, systemLocale?: string | null): string;
  applyPageTranslations(root?: ParentNode): void;
  onLocaleLoaded(listener: (code: string) => void): () => void;
}

const languageOf = (record: unknown): string | undefined => {
  const language = (record as { language?: unknown } | null)?.language;
  return typeof language === 'string' ? language : undefined;
};

/**
 * Translates the page from the stored setting and the resolved system locale, then again on every
 * settings event, on every table that arrives and, when the window is shown again, with the system
 * locale asked afresh. `render` runs after each pass for the texts the page fills in itself.
 */
export async function followLanguage(
  source: LanguageSource,
  core: PageTranslator,
  root: ParentNode,
  render: () => void = () => {},
): Promise<void> {
  const resolvedLocale = (fallback: string) =>
    source.invoke<unknown>('get_resolved_locale').then(
      (v) => (typeof v === 'string' ? v : fallback),
      () => fallback,
    );
  const [settings, system] = await Promise.all([
    source.invoke<unknown>('get_settings').catch(() => null),
    resolvedLocale(''),
  ]);
  let language = languageOf(settings);
  let systemLocale = system;
  const refresh = () => {
    core.applyLanguageSetting(language, systemLocale);
    core.applyPageTranslations(root);
    render();
  };
  await core.setLanguage(language, systemLocale);
  core.onLocaleLoaded(refresh);
  refresh();
  await source.listen(EVENTS.settings, (payload) => {
    if (!payload || typeof payload !== 'object') return;
    language = languageOf(payload);
    refresh();
  });
  await source.listen(EVENTS.menuOpened, () => {
    void resolvedLocale(systemLocale).then((locale) => {
      systemLocale = locale;
      refresh();
    });
  });
}
