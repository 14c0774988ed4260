import english from './locales/en-US.json';
import { createTranslationCore, type LocaleLoader } from './core';

export * from './core';

// Each non-English document becomes its own module, fetched only when its locale is current.
const LOADERS: Record<string, LocaleLoader> = {
  'zh-CN': () => import('./locales/zh-CN.json'),
  'zh-TW': () => import('./locales/zh-TW.json'),
  'ja-JP': () => import('./locales/ja-JP.json'),
  'ko-KR': () => import('./locales/ko-KR.json'),
  'es-ES': () => import('./locales/es-ES.json'),
  'pt-BR': () => import('./locales/pt-BR.json'),
  'ru-RU': () => import('./locales/ru-RU.json'),
  'de-DE': () => import('./locales/de-DE.json'),
};

const core = createTranslationCore({ english, loaders: LOADERS });

export const {
  translateText,
  applyLanguageSetting,
  setLanguage,
  browserLocale,
  currentLocale,
  loadLocaleTable,
  applyPageTranslations,
  breedLabel,
  onLocaleLoaded,
  onLocaleChanged,
  isMacPlatform,
  isWindowsPlatform,
} = core;
