// Page-side cat model: turns a cat record as it arrives from the native side
// into a fully resolved look (every colour decided, every shape value clamped),
// plus the page's fallback cats and the accessory-slot rules per character.

import { CAT_NUMBER_RANGES } from './records.gen';

export interface CatSpot {
  part: string;
  x: number;
  y: number;
  rx: number;
  ry: number;
  rotation?: number;
  color: string;
  opacity?: number;
}

/** The cat record (all optional fields may be absent or null). */
export interface CatSkinConfig {
  id: string;
  name: string;
  emoji?: string | null;
  builtin?: boolean;
  furColor: string;
  spots?: CatSpot[] | null;
  [field: string]: unknown;
}

export interface ResolvedContour {
  faceShape: string;
  headWidth: number;
  jawSquareness: number;
  earShape: string;
  earScale: number;
  earSpacing: number;
  earTilt: number;
  eyeSquint: number;
  eyeScale: number;
  eyeAspect: number;
  eyeSpacing: number;
  eyeOffsetY: number;
  eyeTilt: number;
  pupilShape: string;
  pupilScale: number;
  noseShape: string;
  noseScale: number;
  noseOffsetY: number;
  mouthShape: string;
  mouthScale: number;
  mouthOffsetY: number;
  whiskerLength: number;
  eyebrowStyle: string;
  blushAlways: boolean;
  blushScale: number;
  bodyChubbiness: number;
}

/** A colour text, or null for "none". */
type Colour = string | null;

export interface ResolvedSkin {
  id: string;
  name: string;
  isDarkBase: boolean;
  furColor: string;
  furSecondaryColor: string;
  outlineColor: Colour;
  legLineColor: string;
  pattern: string;
  maskColor: Colour;
  foreheadBridgeColor: Colour;
  flankColor: Colour;
  bellyBibColor: Colour;
  stripeColor: Colour;
  calicoPatchColor: Colour;
  earOuterColor: string;
  earTipColor: Colour;
  earTuftColor: Colour;
  earInnerColor: Colour;
  tailStripes: boolean;
  tailGradient: boolean;
  tailColor: string;
  tailTipColor: string;
  tailCalicoBands: boolean;
  tailFluffy: boolean;
  tailHidden: boolean;
  tailStyle: 'plume' | 'classic';
  eyeColorTop: string;
  eyeColorBottom: string;
  rightEyeColorTop: string;
  rightEyeColorBottom: string;
  pupilColor: string;
  eyeCatchlightStyle: CatchlightStyle;
  eyeCatchlight: boolean;
  eyeEyeliner: boolean;
  eyeRimColor: Colour;
  squintColor: string;
  squintGlowColor: Colour;
  noseColor: Colour;
  mouthColor: Colour;
  blushColor: Colour;
  whiskerColor: string;
  eyebrowColor: string;
  armColor: string;
  pawColor: string;
  pawOutlineColor: Colour;
  armCreaseColor: Colour;
  accentColor: string;
  accentSideColor: string;
  contour: ResolvedContour;
  spots: CatSpot[];
}

export type CatchlightStyle = 'none' | 'single' | 'double' | 'star';
export type AccessorySlot = 'headTop' | 'face' | 'neck' | 'headset';

// --- colour tests -----------------------------------------------------------

const HEX = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i;

export function luminance(colour: unknown): number {
  if (typeof colour !== 'string') return 0.5;
  const m = HEX.exec(colour.trim());
  if (!m) return 0.5;
  let hex = m[1]!;
  if (hex.length === 3) hex = [...hex].map((c) => c + c).join('');
  const ch = (i: number) => parseInt(hex.slice(i, i + 2), 16) / 255;
  return 0.299 * ch(0) + 0.587 * ch(2) + 0.114 * ch(4);
}

export function isLight(colour: unknown): boolean {
  return luminance(colour) > 0.48;
}

const CATCHLIGHT_STYLES: readonly CatchlightStyle[] = ['none', 'single', 'double', 'star'];

export function catchlightStyle(cat: Partial<CatSkinConfig>, dark?: boolean): CatchlightStyle {
  const given = cat.eyeCatchlightStyle;
  if (typeof given === 'string' && (CATCHLIGHT_STYLES as readonly string[]).includes(given))
    return given as CatchlightStyle;
  if (typeof cat.pupilShape === 'string' && cat.pupilShape.toLowerCase() === 'star') return 'star';
  if (cat.eyeCatchlight === false) return 'none';
  if (cat.eyeCatchlight === true) return 'double';
  const isDark =
    dark ??
    (typeof cat.furColor === 'string' && cat.furColor !== '' ? !isLight(cat.furColor) : false);
  return isDark ? 'none' : 'double';
}

// --- contour ---------------------------------------------------------------

type EnumRule = [field: keyof ResolvedContour, values: readonly string[]];

const ENUM_RULES: EnumRule[] = [
  ['faceShape', ['round', 'square', 'wide', 'fox', 'oval', 'yuumi']],
  ['earShape', ['cat', 'round', 'tall', 'small', 'wide', 'folded', 'floppy', 'none']],
  ['pupilShape', ['oval', 'round', 'slit', 'dot']],
  ['noseShape', ['cat', 'round', 'wide', 'small', 'none']],
  ['mouthShape', ['w', 'smile', 'flat', 'blep', 'none']],
  ['eyebrowStyle', ['none', 'soft', 'thick', 'angry', 'worried']],
];

const HEAD_WIDTH_BY_FACE: Record<string, number> = { yuumi: 1.01, fox: 0.98, oval: 0.93 };

/** The drawn value of an absent number: the stored cats' own, but for the head's width by face. */
function drawnNumber(field: string, drawn: number, face: string): number {
  return field === 'headWidth' ? (HEAD_WIDTH_BY_FACE[face] ?? drawn) : drawn;
}

export function resolveContour(cat: Partial<CatSkinConfig>): ResolvedContour {
  const out: Record<string, unknown> = {};
  for (const [field, values] of ENUM_RULES) {
    const raw = cat[field];
    const v = typeof raw === 'string' ? raw.toLowerCase() : '';
    out[field] = values.includes(v) ? v : values[0];
  }
  const face = out.faceShape as string;
  for (const [field, [min, max, drawn]] of Object.entries(CAT_NUMBER_RANGES)) {
    const raw = cat[field];
    out[field] =
      typeof raw === 'number' && Number.isFinite(raw)
        ? Math.min(max, Math.max(min, raw))
        : drawnNumber(field, drawn, face);
  }
  out.blushAlways = cat.blushAlways === true;
  return out as unknown as ResolvedContour;
}

// --- skin ------------------------------------------------------------------

/** The input's text when present and not empty. */
function given(cat: Partial<CatSkinConfig>, field: string): string | null {
  const v = cat[field];
  return typeof v === 'string' && v !== '' ? v : null;
}
/** Like `given`, but an explicitly empty text means "none" rather than "use the default". */
function givenOrNone(cat: Partial<CatSkinConfig>, field: string): string | null | undefined {
  const v = cat[field];
  if (v === '') return null;
  return typeof v === 'string' ? v : undefined;
}
function givenBool(cat: Partial<CatSkinConfig>, field: string): boolean | null {
  const v = cat[field];
  return typeof v === 'boolean' ? v : null;
}

const norm = (c: string | null) => (c ?? '').trim().toLowerCase();

function calicoBands(
  pattern: string,
  stripes: boolean,
  gradient: boolean,
  tail: string | null,
  tip: string | null,
  patch: string | null,
  mask: string | null,
): boolean {
  if (pattern !== 'calico' || stripes || gradient) return false;
  if (tail === null && tip === null) return true;
  const t = norm(tail),
    p = norm(tip);
  const patchDefault = norm(patch ?? '#3a3533');
  const maskDefault = norm(mask ?? '#ea9446');
  // The tail in the patch colour with the tip absent or in the mask colour.
  if (tail !== null && t === patchDefault && (tip === null || p === maskDefault)) return true;
  return t === '#3c3634' && p === '#ea9446';
}

export function resolveSkin(cat: Partial<CatSkinConfig>): ResolvedSkin {
  const f = given(cat, 'furColor') ?? '#f2a452';
  const dark = !isLight(f);
  const pattern = given(cat, 'pattern') ?? 'solid';
  const bicolor = pattern === 'bicolor';
  const g = (field: string) => given(cat, field);

  const outlineGiven = givenOrNone(cat, 'outlineColor');
  const outline = outlineGiven !== undefined ? outlineGiven : dark ? null : '#524840';
  const stripeColor = g('stripeColor') ?? (pattern === 'tabby' ? '#9e5318' : null);
  const calicoPatch = g('calicoPatchColor') ?? (pattern === 'calico' ? '#3a3533' : null);
  const maskColor =
    g('maskColor') ?? (pattern === 'siamese' ? '#4a382c' : bicolor ? '#9a897d' : null);
  const tailStripes = givenBool(cat, 'tailStripes') ?? pattern === 'tabby';
  const tailGradient = givenBool(cat, 'tailGradient') ?? (bicolor || pattern === 'siamese');
  const tailColor =
    g('tailColor') ??
    (pattern === 'calico' ? (g('calicoPatchColor') ?? '#3a3533') : null) ??
    g('earOuterColor') ??
    g('maskColor') ??
    f;
  let tailTip = g('tailTipColor');
  if (tailTip === null) {
    if (tailStripes) tailTip = stripeColor ?? (isLight(tailColor) ? '#8f5220' : '#4a4e5c');
    else if (pattern === 'calico') tailTip = calicoPatch;
    else tailTip = g('earTipColor') ?? tailColor;
  }
  const eyeTop = g('eyeColorTop');
  const pawColor = g('pawColor') ?? (pattern === 'tuxedo' ? '#faf9f5' : f);
  const pawLight = isLight(pawColor);
  const pawOutlineGiven = givenOrNone(cat, 'pawOutlineColor');
  const creaseGiven = givenOrNone(cat, 'armCreaseColor');
  const noseGiven = givenOrNone(cat, 'noseColor');
  const catchlight = catchlightStyle(cat, dark);

  return {
    id: typeof cat.id === 'string' ? cat.id : '',
    name:
      typeof cat.name === 'string' && cat.name !== ''
        ? cat.name
        : typeof cat.id === 'string'
          ? cat.id
          : '',
    isDarkBase: dark,
    furColor: f,
    furSecondaryColor: bicolor ? f : (g('furSecondaryColor') ?? f),
    outlineColor: outline,
    legLineColor:
      g('legLineColor') ?? (dark ? 'rgba(214, 218, 224, 0.62)' : 'rgba(82, 72, 64, 0.62)'),
    pattern,
    maskColor,
    foreheadBridgeColor: bicolor ? null : g('foreheadBridgeColor'),
    flankColor: bicolor ? null : g('flankColor'),
    bellyBibColor: bicolor
      ? null
      : (g('bellyBibColor') ?? (pattern === 'tuxedo' ? '#faf9f5' : null)),
    stripeColor,
    calicoPatchColor: calicoPatch,
    earOuterColor: g('earOuterColor') ?? g('maskColor') ?? f,
    earTipColor: g('earTipColor'),
    earTuftColor: g('earTuftColor'),
    earInnerColor: g('earInnerColor') ?? (dark ? null : '#efc4c8'),
    tailStripes,
    tailGradient,
    tailColor,
    tailTipColor: tailTip ?? tailColor,
    tailCalicoBands: calicoBands(
      pattern,
      tailStripes,
      tailGradient,
      g('tailColor'),
      g('tailTipColor'),
      g('calicoPatchColor'),
      g('maskColor'),
    ),
    tailFluffy: givenBool(cat, 'tailFluffy') ?? false,
    tailHidden: givenBool(cat, 'tailHidden') ?? false,
    tailStyle: g('tailStyle') === 'plume' ? 'plume' : 'classic',
    eyeColorTop: eyeTop ?? '#5a94d6',
    eyeColorBottom: g('eyeColorBottom') ?? eyeTop ?? '#a3d2f2',
    rightEyeColorTop: g('rightEyeColorTop') ?? eyeTop ?? '#5a94d6',
    rightEyeColorBottom:
      g('rightEyeColorBottom') ??
      g('rightEyeColorTop') ??
      g('eyeColorBottom') ??
      eyeTop ??
      '#a3d2f2',
    pupilColor: g('pupilColor') ?? '#10141e',
    eyeCatchlightStyle: catchlight,
    eyeCatchlight: catchlight !== 'none',
    eyeEyeliner: givenBool(cat, 'eyeEyeliner') ?? false,
    eyeRimColor: g('eyeRimColor') ?? (dark ? null : 'rgba(42, 46, 58, 0.78)'),
    squintColor: g('squintColor') ?? (dark ? (eyeTop ?? '#d4f044') : '#2c2928'),
    squintGlowColor: g('squintGlowColor'),
    noseColor: noseGiven !== undefined ? noseGiven : dark ? null : '#ee8e9e',
    mouthColor: g('mouthColor') ?? (dark ? null : 'rgba(72, 68, 76, 0.78)'),
    blushColor: g('blushColor') ?? (dark ? null : '#f492a6'),
    whiskerColor:
      g('whiskerColor') ?? (dark ? 'rgba(210, 214, 220, 0.56)' : 'rgba(84, 76, 70, 0.56)'),
    eyebrowColor: g('eyebrowColor') ?? (dark ? '#e8e2d4' : (outline ?? '#4a3d35')),
    armColor: g('armColor') ?? f,
    pawColor,
    pawOutlineColor:
      pawOutlineGiven !== undefined ? pawOutlineGiven : pawLight ? (outline ?? '#524840') : null,
    armCreaseColor:
      creaseGiven !== undefined ? creaseGiven : pawLight ? null : 'rgba(216, 218, 222, 0.62)',
    accentColor: g('accentColor') ?? '#d2f244',
    accentSideColor: g('accentSideColor') ?? '#8cb014',
    contour: resolveContour(cat),
    spots: Array.isArray(cat.spots) ? cat.spots : [],
  };
}

// --- fallback cats and characters -------------------------------------------

/** Used until the native cat list arrives, and for the special characters. */
export const FALLBACK_CATS: readonly CatSkinConfig[] = [
  {
    id: 'black',
    name: '帕林',
    emoji: '🐈‍⬛',
    builtin: true,
    furColor: '#141314',
    eyeColorTop: '#d4f044',
    accentColor: '#d2f244',
    accentSideColor: '#8cb014',
    spots: [],
  },
  {
    id: 'ragdoll',
    name: '布偶猫',
    emoji: '🐱',
    builtin: true,
    furColor: '#fbf9f3',
    faceShape: 'yuumi',
    headWidth: 1.01,
    tailFluffy: true,
    tailStyle: 'plume',
    tailGradient: true,
    eyeColorTop: '#244b8f',
    eyeColorBottom: '#92d6ff',
    pupilShape: 'round',
    eyeCatchlightStyle: 'single',
    eyeCatchlight: true,
    eyeEyeliner: true,
    accentColor: '#7ac7ff',
    accentSideColor: '#4690d8',
    spots: [],
  },
  {
    id: 'fintoro',
    name: '鳍宝鲸',
    emoji: '🐳',
    builtin: true,
    furColor: '#2957a4',
    eyeColorTop: '#2563eb',
    accentColor: '#5cc8ff',
    accentSideColor: '#2563eb',
    spots: [],
  },
  {
    id: 'rivad',
    name: 'zu',
    builtin: true,
    furColor: '#f8df49',
    eyeColorTop: '#ffffff',
    accentColor: '#ffe14d',
    accentSideColor: '#d99f18',
    spots: [],
  },
];

export const ACCESSORY_SLOTS: readonly AccessorySlot[] = ['headTop', 'face', 'neck', 'headset'];

export function defaultActiveAccessories(): {
  headTop: null;
  face: null;
  neck: null;
  headset: false;
} {
  return { headTop: null, face: null, neck: null, headset: false };
}

export function deepCopy<T>(value: T): T {
  return value !== null && typeof value === 'object'
    ? (JSON.parse(JSON.stringify(value)) as T)
    : value;
}

export function isSpecialCharacter(catId: string): boolean {
  return catId === 'fintoro' || catId === 'rivad';
}

export function supportsAccessories(catId: string): boolean {
  return catId !== 'fintoro';
}

export function acceptsSlot(catId: string, slot: string): boolean {
  if (catId === 'fintoro') return false;
  if (catId === 'rivad') return slot === 'headTop' || slot === 'face';
  return (ACCESSORY_SLOTS as readonly string[]).includes(slot);
}

const HIDDEN_BUILTIN_CATS = new Set(['silver-shaded', 'maodie', 'banana-cat', 'doge']);

/** Drops the built-in cats the pages never offer; a custom cat of the same id stays. */
export function filterCats(list: unknown): CatSkinConfig[] | null {
  if (!Array.isArray(list) || list.length === 0) return null;
  return list.filter(
    (c): c is CatSkinConfig =>
      typeof c === 'object' &&
      c !== null &&
      !((c as CatSkinConfig).builtin !== false && HIDDEN_BUILTIN_CATS.has((c as CatSkinConfig).id)),
  );
}
