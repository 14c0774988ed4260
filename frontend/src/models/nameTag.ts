// The collar and name-tag model shared by both cat engines and the menu: tag
// materials, straps, sizes, font stacks, default names per language, and the
// tag state derived from the settings.

import type { CatNameTagEntry } from './records.gen';

export interface TagMaterial {
  id: string;
  label: string;
  /** Base gradient: top, middle, bottom. */
  base: [string, string, string];
  rim: string;
  rimHighlight: string;
  border: string;
  text: string;
  textOutline: string;
  paw: string;
  ring: string;
  dark: boolean;
  finish: 'brushed' | 'enamel';
  /** Specular strength, rim strength and power for the 3D tag. */
  specular: [number, number, number];
}

const m = (
  id: string,
  label: string,
  base: [string, string, string],
  rim: string,
  text: string,
  textOutline: string,
  ring: string,
  dark: boolean,
  finish: 'brushed' | 'enamel',
  specular: [number, number, number],
): TagMaterial => ({
  id,
  label,
  base,
  rim,
  rimHighlight: dark ? 'rgba(255, 255, 255, 0.34)' : 'rgba(255, 255, 255, 0.78)',
  border: dark ? 'rgba(255, 255, 255, 0.3)' : rim,
  text,
  textOutline,
  paw: text,
  ring,
  dark,
  finish,
  specular,
});

export const TAG_MATERIALS: readonly TagMaterial[] = [
  m(
    'gold',
    '香槟雾金',
    ['#fae8b2', '#e4c574', '#c6a24b'],
    '#b38e36',
    '#120a02',
    'rgba(255, 248, 224, 0.68)',
    '#dfb14a',
    false,
    'brushed',
    [0.38, 0.28, 44],
  ),
  m(
    'silver',
    '拉丝钛钢银',
    ['#f8fbff', '#dce4ef', '#bcc6d6'],
    '#919db0',
    '#090d14',
    'rgba(255, 255, 255, 0.84)',
    '#cfd8e4',
    false,
    'brushed',
    [0.4, 0.3, 54],
  ),
  m(
    'rose',
    '雾面玫瑰金',
    ['#f4d8d2', '#ddb2a9', '#bd8d83'],
    '#a8776d',
    '#180907',
    'rgba(255, 242, 238, 0.68)',
    '#d9a499',
    false,
    'brushed',
    [0.36, 0.26, 40],
  ),
  m(
    'cobalt',
    '电镀宝石蓝',
    ['#3e6ee8', '#2349ba', '#15318a'],
    '#2950bd',
    '#ffffff',
    'rgba(8, 20, 64, 0.85)',
    '#cfd8e4',
    true,
    'brushed',
    [0.38, 0.28, 48],
  ),
  m(
    'obsidian',
    '战术黑钛',
    ['#2c313b', '#1b1f27', '#101319'],
    '#565f70',
    '#f5f8ff',
    'rgba(0, 0, 0, 0.90)',
    '#8d98ab',
    true,
    'brushed',
    [0.34, 0.24, 34],
  ),
  m(
    'cream',
    '奶油滴胶',
    ['#ffffff', '#fcf7ec', '#f2e8d4'],
    '#d8af54',
    '#120e0b',
    'rgba(255, 255, 255, 0.88)',
    '#dfb44c',
    false,
    'enamel',
    [0.35, 0.25, 38],
  ),
  m(
    'crimson',
    '朱砂烤漆',
    ['#d63e32', '#b5251c', '#881611'],
    '#e5bc5c',
    '#fff8e2',
    'rgba(64, 8, 6, 0.85)',
    '#e2b858',
    true,
    'enamel',
    [0.36, 0.26, 42],
  ),
];

export interface Strap {
  id: string;
  label: string;
  colour: string;
  edge: string;
  /** Bead chains: bead colour and highlight. */
  chain: { bead: string; highlight: string } | null;
}

export const STRAPS: readonly Strap[] = [
  { id: 'red', label: '朱砂红', colour: '#c9382e', edge: '#8d1f18', chain: null },
  { id: 'blue', label: '雾霾蓝', colour: '#477cc0', edge: '#2b548a', chain: null },
  { id: 'caramel', label: '焦糖小皮', colour: '#b56a35', edge: '#7a421b', chain: null },
  { id: 'pink', label: '樱花粉', colour: '#e47c99', edge: '#b5506d', chain: null },
  { id: 'green', label: '松叶绿', colour: '#458f5f', edge: '#2a613d', chain: null },
  { id: 'black', label: '曜石黑', colour: '#242730', edge: '#0f1116', chain: null },
  {
    id: 'steelchain',
    label: '银色钢珠链',
    colour: '#cfd8e4',
    edge: '#8d98ab',
    chain: { bead: '#cfd8e4', highlight: '#ffffff' },
  },
  {
    id: 'chain',
    label: '细金珠链',
    colour: '#e4bd5c',
    edge: '#a8822c',
    chain: { bead: '#e4bd5c', highlight: '#fff6d4' },
  },
];

export const TAG_SIZES: Readonly<Record<string, number>> = {
  compact: 0.86,
  standard: 1,
  large: 1.18,
};

export const TAG_FONTS: Readonly<Record<string, string>> = {
  rounded:
    '"PingFang SC", "Microsoft YaHei UI", "Hiragino Sans GB", "Segoe UI", system-ui, sans-serif',
  pixel: '"Consolas", "JetBrains Mono", "Courier New", monospace',
  serif: '"Noto Serif SC", "Songti SC", "SimSun", Georgia, serif',
  hand: '"YouYuan", "PingFang SC", "KaiTi", cursive, sans-serif',
};

export interface TagState {
  enabled: boolean;
  collarEnabled: boolean;
  name: string;
  material: string;
  strap: string;
  withBell: boolean;
  size: string;
  fontStyle: string;
  showPawIcon: boolean;
}

export const DEFAULT_TAG_STATE: TagState = {
  enabled: false,
  collarEnabled: false,
  name: 'Nilo',
  material: 'silver',
  strap: 'red',
  withBell: true,
  size: 'standard',
  fontStyle: 'rounded',
  showPawIcon: false,
};

/** Trimmed, inner runs of white space made one space, at most 8 code points. */
export function sanitizeTagName(text: unknown): string {
  if (typeof text !== 'string') return '';
  return [...text.trim().replace(/\s+/g, ' ')].slice(0, 8).join('');
}

export function isTagMaterial(id: unknown): boolean {
  return typeof id === 'string' && TAG_MATERIALS.some((x) => x.id === id.trim().toLowerCase());
}

export function normalizeTagMaterial(id: unknown): string {
  return isTagMaterial(id) ? (id as string).trim().toLowerCase() : 'silver';
}

export function tagMaterial(id: unknown): TagMaterial {
  const want = normalizeTagMaterial(id);
  return TAG_MATERIALS.find((x) => x.id === want)!;
}

export function strapFor(id: unknown): Strap {
  return STRAPS.find((s) => s.id === id) ?? STRAPS[0]!;
}

const ZH_NAMES: Record<string, string> = {
  black: 'Nilo',
  ragdoll: '朵朵',
  'orange-tabby': '大橘',
  calico: '花卷',
  tuxedo: '奥利奥',
  siamese: '煤球',
};
const EN_NAMES: Record<string, string> = {
  black: 'Nilo',
  ragdoll: 'Latte',
  'orange-tabby': 'Mango',
  calico: 'Mochi',
  tuxedo: 'Oreo',
  siamese: 'Mocha',
};

/** The page language, or for "auto" or empty the document's, else the browser's first. */
export function tagLocale(setting: unknown): string {
  if (typeof setting === 'string' && setting.trim() && setting.trim().toLowerCase() !== 'auto')
    return setting.trim();
  if (typeof document !== 'undefined' && document.documentElement?.lang)
    return document.documentElement.lang;
  if (typeof navigator !== 'undefined') return navigator.languages?.[0] ?? navigator.language ?? '';
  return '';
}

export function defaultTagName(
  catId: string,
  customName: unknown,
  builtin = true,
  locale = '',
): string {
  if (catId === 'fintoro') return '';
  const table = locale.toLowerCase().startsWith('zh') ? ZH_NAMES : EN_NAMES;
  if (catId in table) return table[catId]!;
  if (!builtin) return sanitizeTagName(customName);
  return '';
}

export interface TagEntry {
  hidden: boolean;
  name: string;
  material: string;
}

export function tagEntry(
  catId: string,
  tags: Record<string, Partial<CatNameTagEntry>> | null | undefined,
  customName: unknown,
  builtin = true,
  locale = '',
): TagEntry {
  if (catId === 'fintoro') return { hidden: false, name: '', material: 'silver' };
  const e = tags && Object.prototype.hasOwnProperty.call(tags, catId) ? tags[catId] : undefined;
  if (e && typeof e === 'object')
    return {
      hidden: e.hidden === true,
      name: sanitizeTagName(e.name ?? ''),
      material: normalizeTagMaterial(e.material),
    };
  return {
    hidden: false,
    name: defaultTagName(catId, customName, builtin, locale),
    material: 'silver',
  };
}

export interface TagStateInput {
  catId?: string;
  catNameTags?: Record<string, Partial<CatNameTagEntry>> | null;
  customCatName?: unknown;
  builtin?: boolean;
  locale?: string;
  overrideName?: string | null;
  overrideMaterial?: string | null;
  collarColor?: unknown;
}

const COLLARS = new Set(['red', 'blue', 'pink', 'green']);

export function buildTagState(i: TagStateInput): TagState {
  const catId = i.catId ?? 'black';
  const entry = tagEntry(catId, i.catNameTags, i.customCatName, i.builtin ?? true, i.locale ?? '');
  const collar =
    typeof i.collarColor === 'string' && COLLARS.has(i.collarColor) ? i.collarColor : null;
  const collarEnabled = catId !== 'fintoro' && collar !== null;
  const name = typeof i.overrideName === 'string' ? sanitizeTagName(i.overrideName) : entry.name;
  return {
    ...DEFAULT_TAG_STATE,
    enabled: collarEnabled && !entry.hidden && name !== '',
    collarEnabled,
    name,
    material: i.overrideMaterial ? normalizeTagMaterial(i.overrideMaterial) : entry.material,
    strap: collar ?? 'red',
  };
}
