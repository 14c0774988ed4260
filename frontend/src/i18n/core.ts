// The translation core every page shows its texts through. English is built in; every other
// locale's table is fetched the first time that locale becomes current, and only English plus
// the current table are kept.

export const LOCALE_CODES = [
  'zh-CN',
  'zh-TW',
  'en-US',
  'ja-JP',
  'ko-KR',
  'es-ES',
  'pt-BR',
  'ru-RU',
  'de-DE',
] as const;
export type LocaleCode = (typeof LOCALE_CODES)[number];

/** The language pickers show each language under its own name, never translated. */
export const LOCALE_NAMES: Readonly<Record<LocaleCode, string>> = {
  'zh-CN': '简体中文',
  'zh-TW': '繁體中文',
  'en-US': 'English',
  'ja-JP': '日本語',
  'ko-KR': '한국어',
  'es-ES': 'Español',
  'pt-BR': 'Português',
  'ru-RU': 'Русский',
  'de-DE': 'Deutsch',
};

export const ENGLISH: LocaleCode = 'en-US';

export type FlatTable = ReadonlyMap<string, string>;
export type LocaleLoader = () => Promise<unknown>;
export type LocaleListener = (code: string) => void;
export type PlaceholderValues = Record<string, string | number | boolean | null | undefined>;

const PRIMARY_TAGS: Readonly<Record<string, LocaleCode>> = {
  ja: 'ja-JP',
  ko: 'ko-KR',
  es: 'es-ES',
  pt: 'pt-BR',
  ru: 'ru-RU',
  de: 'de-DE',
};
const TRADITIONAL_CHINESE_PARTS = new Set(['hant', 'tw', 'hk', 'mo']);

/** Maps a language tag or a POSIX locale name (zh_CN.UTF-8@calendar) to a supported locale. */
export function resolveLocaleTag(text: string): LocaleCode {
  const bare = text.trim().split('.')[0]!.split('@')[0]!;
  if (!bare) return ENGLISH;
  const tag = bare.replaceAll('_', '-').toLowerCase();
  const parts = tag.split('-');
  const primary = parts[0]!;
  if (primary === 'zh')
    return parts.some((p) => TRADITIONAL_CHINESE_PARTS.has(p)) ? 'zh-TW' : 'zh-CN';
  return PRIMARY_TAGS[primary] ?? ENGLISH;
}

export function normalizeLanguageSetting(text: string): 'auto' | LocaleCode {
  const t = text.trim();
  if (!t || t.toLowerCase() === 'auto') return 'auto';
  return resolveLocaleTag(t);
}

/** Dotted keys from a locale document; "_version" and every non-text leaf are left out. */
export function flattenLocaleDocument(doc: unknown): Map<string, string> {
  const table = new Map<string, string>();
  const walk = (value: Record<string, unknown>, prefix: string): void => {
    for (const [name, member] of Object.entries(value)) {
      if (name === '_version') continue;
      const key = prefix ? `${prefix}.${name}` : name;
      if (typeof member === 'string') table.set(key, member);
      else if (isPlainObject(member)) walk(member, key);
    }
  };
  if (isPlainObject(doc)) walk(doc, '');
  return table;
}

function isPlainObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** Replaces each {name} in the values' order, so a value may itself carry a later placeholder. */
export function fillPlaceholders(text: string, values: PlaceholderValues): string {
  let out = text;
  for (const [name, value] of Object.entries(values))
    out = out.split(`{${name}}`).join(String(value));
  return out;
}

// These name the Alt/Option and Ctrl/Control keys, so each page picks the platform's wording.
const PLATFORM_KEYS = new Set([
  'menu.toggle_lock',
  'menu.hover_fade_ctrl',
  'menu.hover_fade_ctrl_title',
  'menu.hover_fade_locked_title',
]);

export interface NavigatorLike {
  readonly languages?: readonly string[];
  readonly language?: string;
  readonly platform?: string;
  readonly userAgent?: string;
}

export interface TranslationCoreOptions {
  english: unknown;
  loaders: Readonly<Partial<Record<string, LocaleLoader>>>;
  navigator?: () => NavigatorLike | undefined;
  document?: () => Document | undefined;
}

export type TranslationCore = ReturnType<typeof createTranslationCore>;

export function createTranslationCore(options: TranslationCoreOptions) {
  const nav =
    options.navigator ?? (() => (typeof navigator === 'undefined' ? undefined : navigator));
  const doc = options.document ?? (() => (typeof document === 'undefined' ? undefined : document));
  const englishTable = flattenLocaleDocument(options.english);
  const tables = new Map<string, FlatTable>([[ENGLISH, englishTable]]);
  const inFlight = new Map<string, Promise<void>>();
  const loadedListeners = new Set<LocaleListener>();
  const changedListeners = new Set<LocaleListener>();

  function platformHas(word: string): boolean {
    const n = nav();
    const text = n?.platform || n?.userAgent || '';
    return text.toLowerCase().includes(word);
  }
  const isMacPlatform = (): boolean => platformHas('mac');
  const isWindowsPlatform = (): boolean => platformHas('win');

  function browserLocale(): LocaleCode {
    const n = nav();
    return resolveLocaleTag(n?.languages?.[0] || n?.language || 'zh-CN');
  }

  let current: string = browserLocale();

  function notify(listeners: Set<LocaleListener>, code: string): void {
    for (const listener of [...listeners]) {
      try {
        listener(code);
      } catch {
        // One broken subscriber must not keep the others from re-rendering.
      }
    }
  }

  function keepOnly(code: string): void {
    for (const key of [...tables.keys()]) if (key !== ENGLISH && key !== code) tables.delete(key);
  }

  function loadLocaleTable(code: string): Promise<void> {
    if (tables.has(code)) {
      keepOnly(code);
      return Promise.resolve();
    }
    const pending = inFlight.get(code);
    if (pending) return pending;
    const loader = options.loaders[code];
    if (!loader) return Promise.resolve();
    const load = (async () => {
      try {
        const mod = await loader();
        const docValue = isPlainObject(mod) && 'default' in mod ? mod.default : mod;
        tables.set(code, flattenLocaleDocument(docValue));
        // A table whose locale stopped being current while it loaded goes straight away.
        keepOnly(current);
        if (code === current) {
          notify(loadedListeners, code);
          notify(changedListeners, code);
        }
      } catch {
        // The locale stays current with English texts; the next render asks again.
      } finally {
        inFlight.delete(code);
      }
    })();
    inFlight.set(code, load);
    return load;
  }

  function applyLanguageSetting(setting?: string | null, systemLocale?: string | null): string {
    const previous = current;
    const normalized = normalizeLanguageSetting(setting ?? '');
    if (normalized === 'auto')
      current = systemLocale ? resolveLocaleTag(systemLocale) : browserLocale();
    else current = normalized;
    doc()?.documentElement.setAttribute('lang', current);
    void loadLocaleTable(current);
    if (current !== previous) notify(changedListeners, current);
    return current;
  }

  async function setLanguage(
    setting?: string | null,
    systemLocale?: string | null,
  ): Promise<string> {
    const code = applyLanguageSetting(setting, systemLocale);
    await loadLocaleTable(code);
    return code;
  }

  function translateText(key: string, values?: PlaceholderValues): string {
    const text = tables.get(current)?.get(key) ?? englishTable.get(key) ?? key;
    return values ? fillPlaceholders(text, values) : text;
  }

  function platformKey(key: string): string {
    if (!PLATFORM_KEYS.has(key)) return key;
    return `${key}${isMacPlatform() ? '_macos' : '_windows'}`;
  }

  function applyPageTranslations(root?: ParentNode): void {
    const scope = root ?? doc();
    if (!scope) return;
    const fill = (attr: string, apply: (el: Element, text: string) => void): void => {
      for (const el of scope.querySelectorAll(`[${attr}]`)) {
        const key = el.getAttribute(attr);
        if (key) apply(el, translateText(platformKey(key)));
      }
    };
    fill('data-i18n', (el, text) => {
      el.textContent = text;
    });
    fill('data-i18n-title', (el, text) => el.setAttribute('title', text));
    fill('data-i18n-placeholder', (el, text) => el.setAttribute('placeholder', text));
  }

  function breedLabel(id: string, name: string, builtin?: boolean): string {
    if (builtin !== false) {
      const label = tables.get(current)?.get(`breeds.${id}`);
      if (label) return label;
    }
    return name;
  }

  const subscribe =
    (listeners: Set<LocaleListener>) =>
    (listener: LocaleListener): (() => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    };

  void loadLocaleTable(current);

  return {
    translateText,
    applyLanguageSetting,
    setLanguage,
    browserLocale,
    currentLocale: (): string => current,
    loadLocaleTable,
    applyPageTranslations,
    breedLabel,
    onLocaleLoaded: subscribe(loadedListeners),
    onLocaleChanged: subscribe(changedListeners),
    isMacPlatform,
    isWindowsPlatform,
    /** The locale codes whose tables are held now. */
    heldLocales: (): string[] => [...tables.keys()],
  };
}
