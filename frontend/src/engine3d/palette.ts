// The 3D cat's coat as a flat palette: fixed palettes for the built-in coats, rules for every other
// cat record. Pure; the fur material paints it.

import { catchlightStyle, type CatSkinConfig, type CatchlightStyle } from '../models/catModel';

export type RenderStyle = '3d' | '2d';

export interface Palette {
  id: string;
  fur: string;
  light: string;
  dark: string;
  patchA: string;
  patchB: string;
  point: string;
  earOuter: string | null;
  earTip: string | null;
  tailBase: string | null;
  tailTip: string | null;
  tailStripes: 0 | 1;
  tailGradient: 0 | 1;
  armColor: string | null;
  blush: string | null;
  inner: string;
  stripes: 0 | 1;
  muzzle: 0 | 1;
  bib: 0 | 1;
  calico: 0 | 1;
  tuxedo: 0 | 1;
  points: 0 | 1;
  innerAmt: number;
  shade: number;
  paw: string;
  pawTuckLine: string | null;
  toe: string;
  whisker: string;
  whiskerOpacity: number;
  nose: string | null;
  mouth: string | null;
  eyebrow: string | null;
  eyeTop: string;
  eyeBottom: string;
  rightEyeTop: string | null;
  rightEyeBottom: string | null;
  pupil: string;
  lid: string;
  squintLine: string;
  eyeCatchlight: boolean;
  eyeCatchlightStyle: CatchlightStyle;
  isDarkFur: boolean;
  lightContour: string | null;
  accent: string;
  accentRight: string;
  accentSide: string;
}

export interface ParsedColour {
  hex: string;
  opacity: number;
}

const HEX = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i;
const FUNC = /^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([0-9.]+)\s*)?\)$/i;

/** "#RGB"/"#RRGGBB" pass unchanged; rgb()/rgba() with integer channels become #rrggbb. */
export function parseColour(value: unknown): ParsedColour | null {
  if (typeof value !== 'string') return null;
  const s = value.trim();
  if (HEX.test(s)) return { hex: s, opacity: 1 };
  const m = FUNC.exec(s);
  if (!m) return null;
  const ch = (i: number) => Math.min(255, Number(m[i])).toString(16).padStart(2, '0');
  const a = m[4] === undefined ? 1 : Number(m[4]);
  return {
    hex: `#${ch(1)}${ch(2)}${ch(3)}`,
    opacity: Math.min(1, Math.max(0.15, Number.isFinite(a) ? a : 1)),
  };
}

function colour(value: unknown, fallback: string): string;
function colour(value: unknown, fallback: null): string | null;
function colour(value: unknown, fallback: string | null): string | null {
  return parseColour(value)?.hex ?? fallback;
}

/** Channels 0..1 of a #RGB or #RRGGBB colour. */
export function rgb01(hex: string): [number, number, number] {
  let h = hex.trim().slice(1);
  if (h.length === 3) h = [...h].map((c) => c + c).join('');
  const n = parseInt(h, 16);
  return [((n >> 16) & 255) / 255, ((n >> 8) & 255) / 255, (n & 255) / 255];
}

function lum(hex: string): number {
  const [r, g, b] = rgb01(hex);
  return 0.299 * r + 0.587 * g + 0.114 * b;
}

const same = (a: string | null | undefined, b: string | null | undefined): boolean =>
  !!a && !!b && a.trim().toLowerCase() === b.trim().toLowerCase();

const ORANGEISH = /^#(f[a-f0-9][89a-c]|ff[789a-c]|e[89a-f][789a])/i;

type Fixed = Omit<
  Palette,
  'id' | 'accent' | 'accentRight' | 'accentSide' | 'shade' | 'innerAmt'
> & {
  shade3d: number;
  innerAmt3d: number;
};

const base = {
  earOuter: null,
  earTip: null,
  tailBase: null,
  tailTip: null,
  tailStripes: 0,
  tailGradient: 0,
  armColor: null,
  blush: null,
  stripes: 0,
  muzzle: 0,
  bib: 0,
  calico: 0,
  tuxedo: 0,
  points: 0,
  pawTuckLine: null,
  eyebrow: null,
  rightEyeTop: null,
  rightEyeBottom: null,
  eyeCatchlight: true,
  eyeCatchlightStyle: 'double',
  isDarkFur: false,
} as const;

const FIXED: Record<string, Fixed> = {
  black: {
    ...base,
    fur: '#0d0d0f',
    light: '#0d0d0f',
    dark: '#0d0d0f',
    patchA: '#0d0d0f',
    patchB: '#0d0d0f',
    point: '#0d0d0f',
    inner: '#1a1b22',
    innerAmt3d: 0.42,
    paw: '#0e0e11',
    toe: '#23252d',
    whisker: '#d4d8e0',
    whiskerOpacity: 0.56,
    nose: null,
    mouth: null,
    eyeTop: '#d7f346',
    eyeBottom: '#bde62c',
    pupil: '#0c0d0f',
    lid: '#d4f044',
    squintLine: '#d4f044',
    eyeCatchlight: false,
    eyeCatchlightStyle: 'none',
    isDarkFur: true,
    lightContour: null,
    pawTuckLine: 'rgba(182, 188, 198, 0.34)',
    eyebrow: '#e8e2d4',
    shade3d: 1,
  },
  ragdoll: {
    ...base,
    fur: '#f6f0e6',
    light: '#f6f0e6',
    dark: '#7e6c5e',
    patchA: '#ea9445',
    patchB: '#2e2927',
    point: '#9a897d',
    tailGradient: 1,
    inner: '#dec4be',
    innerAmt3d: 0.92,
    muzzle: 1,
    tuxedo: 1,
    points: 1,
    paw: '#f6f0e6',
    toe: '#d4c8bc',
    whisker: '#7e6f64',
    whiskerOpacity: 0.56,
    nose: '#ee8e9e',
    mouth: '#5c524c',
    eyeTop: '#244b8f',
    eyeBottom: '#92d6ff',
    pupil: '#101624',
    lid: '#222736',
    squintLine: '#222736',
    eyeCatchlightStyle: 'single',
    lightContour: '#685b50',
    pawTuckLine: 'rgba(110, 98, 90, 0.28)',
    eyebrow: '#685b50',
    shade3d: 0.85,
  },
  'orange-tabby': {
    ...base,
    fur: '#ef9e4b',
    light: '#fff4e0',
    dark: '#b75816',
    patchA: '#ea9445',
    patchB: '#2e2927',
    point: '#5a4436',
    inner: '#f4b8ae',
    innerAmt3d: 0.95,
    stripes: 1,
    muzzle: 1,
    bib: 1,
    tailStripes: 1,
    paw: '#fff5e4',
    toe: '#d8ad84',
    whisker: '#fff9ee',
    whiskerOpacity: 0.68,
    nose: '#ee8d98',
    mouth: '#86502d',
    eyeTop: '#b96c14',
    eyeBottom: '#ffd66b',
    pupil: '#15120e',
    lid: '#6b3b15',
    squintLine: '#6b3b15',
    lightContour: '#a65c20',
    pawTuckLine: 'rgba(110, 98, 90, 0.28)',
    eyebrow: '#a65c20',
    shade3d: 0.88,
  },
  calico: {
    ...base,
    fur: '#fcfaf4',
    light: '#fcfaf4',
    dark: '#35302d',
    patchA: '#ea9445',
    patchB: '#262324',
    point: '#5a4436',
    inner: '#f2bcc1',
    innerAmt3d: 0.95,
    calico: 1,
    paw: '#fcfaf4',
    toe: '#d8c5be',
    whisker: '#85786f',
    whiskerOpacity: 0.56,
    nose: '#ef95a2',
    mouth: '#6b5e57',
    eyeTop: '#568d3a',
    eyeBottom: '#cbe87a',
    pupil: '#101412',
    lid: '#403632',
    squintLine: '#403632',
    lightContour: '#7c7067',
    pawTuckLine: 'rgba(110, 98, 90, 0.28)',
    eyebrow: '#7c7067',
    shade3d: 0.82,
  },
  tuxedo: {
    ...base,
    fur: '#191a1f',
    light: '#faf9f5',
    dark: '#191a1f',
    patchA: '#ea9445',
    patchB: '#2e2927',
    point: '#5a4436',
    inner: '#dfb1b8',
    innerAmt3d: 0.82,
    muzzle: 1,
    bib: 1,
    tuxedo: 1,
    paw: '#faf9f5',
    toe: '#c7c5bd',
    whisker: '#e6e9f0',
    whiskerOpacity: 0.64,
    nose: '#ee9aa6',
    mouth: '#6b6f7a',
    eyeTop: '#6ab83d',
    eyeBottom: '#daf66a',
    pupil: '#0d1014',
    lid: '#c8f052',
    squintLine: '#c8f052',
    isDarkFur: true,
    lightContour: null,
    pawTuckLine: 'rgba(182, 188, 198, 0.34)',
    eyebrow: '#e8e2d4',
    shade3d: 0.96,
  },
  siamese: {
    ...base,
    fur: '#efe3cf',
    light: '#f7efe0',
    dark: '#3b2c23',
    patchA: '#ea9445',
    patchB: '#2e2927',
    point: '#3d2c22',
    tailGradient: 1,
    inner: '#7f675b',
    innerAmt3d: 0.62,
    points: 1,
    paw: '#3d2c22',
    toe: '#695244',
    whisker: '#6c5a4f',
    whiskerOpacity: 0.56,
    nose: '#2d201a',
    mouth: '#5b453a',
    eyeTop: '#2462be',
    eyeBottom: '#8ed6ff',
    pupil: '#0c1220',
    lid: '#2c2019',
    squintLine: '#2c2019',
    lightContour: '#6d5848',
    pawTuckLine: 'rgba(110, 98, 90, 0.28)',
    eyebrow: '#6d5848',
    shade3d: 0.86,
  },
};

export const FIXED_PALETTE_IDS: readonly string[] = Object.keys(FIXED);

function accents(skin: Partial<CatSkinConfig>) {
  const accent = colour(skin.accentColor, '#d4f044');
  const accentSide = colour(skin.accentSideColor, '#92ba12');
  return { accent, accentSide, accentRight: ORANGEISH.test(accent) ? '#58c7ff' : '#ff7b3b' };
}

function str(skin: Partial<CatSkinConfig>, field: string): string | undefined {
  const v = skin[field];
  return typeof v === 'string' && v.trim() !== '' ? v : undefined;
}

/** The palette of a cat record in the lit ("3d") or flat ("2d") style. */
export function buildPalette(skin: Partial<CatSkinConfig>, style: RenderStyle = '3d'): Palette {
  const id = typeof skin.id === 'string' && skin.id ? skin.id : 'custom';
  const fixed = skin.builtin !== false ? FIXED[id] : undefined;
  if (fixed) {
    const { shade3d, innerAmt3d, ...rest } = fixed;
    return {
      ...rest,
      id,
      shade: style === '2d' ? 0 : shade3d,
      innerAmt: style === '2d' && id === 'black' ? 0 : innerAmt3d,
      ...accents(skin),
    };
  }
  return customPalette(id, skin, style);
}

function customPalette(id: string, skin: Partial<CatSkinConfig>, style: RenderStyle): Palette {
  const p = (str(skin, 'pattern') ?? 'solid').toLowerCase();
  const fur = colour(skin.furColor, '#f2a452');
  const darkFur = lum(fur) < 0.16;
  const given = (f: string) => colour(str(skin, f), null);
  const mask = given('maskColor');
  const earOuterGiven = given('earOuterColor');
  const earOuter = earOuterGiven && !same(earOuterGiven, fur) ? earOuterGiven : null;
  const earTipGiven = given('earTipColor');
  const earTip = earTipGiven && !same(earTipGiven, earOuter ?? fur) ? earTipGiven : null;
  const armGiven = given('armColor');
  const patchB = colour(str(skin, 'calicoPatchColor'), '#2e2927');
  const patchA = colour(mask, '#ea9445');

  const tail = tailColours(skin, p, fur, mask, patchB);

  const innerGiven = given('earInnerColor');
  const bibGiven = given('bellyBibColor');
  const whisker = parseColour(str(skin, 'whiskerColor'));
  const noseGiven = given('noseColor');
  const mouthGiven = given('mouthColor');
  const outline = given('outlineColor');
  return {
    id,
    fur,
    light: p === 'bicolor' ? fur : colour(bibGiven, '#faf8f2'),
    dark: colour(given('stripeColor') ?? given('furSecondaryColor') ?? fur, '#664422'),
    patchA,
    patchB,
    point: colour(mask ?? earOuterGiven, '#5a4436'),
    earOuter,
    earTip,
    ...tail,
    armColor: armGiven && !same(armGiven, fur) ? armGiven : null,
    blush: given('blushColor'),
    inner: colour(innerGiven, '#f0bcc0'),
    innerAmt: innerGiven ? 0.9 : 0,
    stripes: p === 'tabby' ? 1 : 0,
    muzzle: p === 'tabby' || p === 'bicolor' || p === 'tuxedo' ? 1 : 0,
    bib:
      p !== 'calico' && p !== 'bicolor' && (!!bibGiven || p === 'tabby' || p === 'tuxedo') ? 1 : 0,
    calico: p === 'calico' ? 1 : 0,
    tuxedo: p === 'tuxedo' || p === 'bicolor' ? 1 : 0,
    points: p === 'siamese' || p === 'bicolor' ? 1 : 0,
    shade: style === '2d' ? 0 : 0.86,
    paw: colour(str(skin, 'pawColor') ?? fur, '#faf8f2'),
    pawTuckLine: darkFur ? 'rgba(182, 188, 198, 0.34)' : 'rgba(110, 98, 90, 0.28)',
    toe: '#bdb5aa',
    whisker: whisker?.hex ?? (darkFur ? '#d8dce4' : '#7f7268'),
    whiskerOpacity:
      whisker && /^rgba/i.test(str(skin, 'whiskerColor') ?? '') ? whisker.opacity : 0.6,
    nose: noseGiven ?? (darkFur ? null : '#ee8e9e'),
    mouth: mouthGiven ?? (darkFur ? null : '#5e5550'),
    eyebrow: given('eyebrowColor') ?? (darkFur ? '#e8e2d4' : (outline ?? '#4a3d35')),
    ...eyeColours(skin, darkFur),
    isDarkFur: darkFur,
    lightContour: darkFur ? null : (outline ?? '#6b5e54'),
    ...accents(skin),
  };
}

type TailColours = Pick<Palette, 'tailBase' | 'tailTip' | 'tailStripes' | 'tailGradient'>;

/**
 * The tail's stripes, gradient and colours; a calico's tail left in its own colours keeps its
 * bands (no base or tip colour of its own).
 */
function tailColours(
  skin: Partial<CatSkinConfig>,
  p: string,
  fur: string,
  mask: string | null,
  patchB: string,
): TailColours {
  const given = (f: string) => colour(str(skin, f), null);
  const stripesGiven = typeof skin.tailStripes === 'boolean' ? skin.tailStripes : undefined;
  const gradientGiven = typeof skin.tailGradient === 'boolean' ? skin.tailGradient : undefined;
  const tailStripes: 0 | 1 = (stripesGiven ?? p === 'tabby') ? 1 : 0;
  const tailGradient: 0 | 1 = (gradientGiven ?? (p === 'bicolor' || p === 'siamese')) ? 1 : 0;
  const tailColour = given('tailColor');
  const tipColour = given('tailTipColor');
  let tailBase: string | null = null;
  let tailTip: string | null = null;
  const calicoBands =
    p === 'calico' &&
    !tailStripes &&
    !tailGradient &&
    ((!tailColour && !tipColour) ||
      (same(tailColour, patchB) && (!tipColour || same(tipColour, mask ?? '#ea9446'))) ||
      (same(tailColour, '#3c3634') && same(tipColour, '#ea9446')));
  if (!calicoBands) {
    if (
      tailColour &&
      (!same(tailColour, fur) || ['bicolor', 'siamese', 'calico', 'tuxedo'].includes(p))
    )
      tailBase = tailColour;
    if (tipColour && (tailStripes || !same(tipColour, tailBase ?? fur))) tailTip = tipColour;
  }
  return { tailBase, tailTip, tailStripes, tailGradient };
}

type EyeColours = Pick<
  Palette,
  | 'eyeTop'
  | 'eyeBottom'
  | 'rightEyeTop'
  | 'rightEyeBottom'
  | 'pupil'
  | 'lid'
  | 'squintLine'
  | 'eyeCatchlight'
  | 'eyeCatchlightStyle'
>;

/** The eyes' colours (an odd-eyed cat's right eye its own), pupil, lids and catchlight. */
function eyeColours(skin: Partial<CatSkinConfig>, darkFur: boolean): EyeColours {
  const given = (f: string) => colour(str(skin, f), null);
  const eyeTop = colour(str(skin, 'eyeColorTop'), '#4a88d8');
  const rightTop = given('rightEyeColorTop');
  const rightBottom = given('rightEyeColorBottom');
  const style3 = catchlightStyle(skin, darkFur);
  return {
    eyeTop,
    eyeBottom: colour(str(skin, 'eyeColorBottom') ?? str(skin, 'eyeColorTop'), '#a3d2f2'),
    rightEyeTop: rightTop || rightBottom ? (rightTop ?? eyeTop) : null,
    rightEyeBottom: rightTop || rightBottom ? (rightBottom ?? rightTop ?? eyeTop) : null,
    pupil: colour(str(skin, 'pupilColor'), '#10141c'),
    lid: colour(str(skin, 'squintColor'), '#282c36'),
    squintLine: colour(str(skin, 'squintColor'), '#282c36'),
    eyeCatchlight: style3 !== 'none',
    eyeCatchlightStyle: style3,
  };
}

/** How a spot enters the fur shader: position and radii, colour with alpha, part code and rotation. */
export interface EncodedSpot {
  pos: [number, number, number, number];
  colour: [number, number, number, number];
  meta: [number, number, number, number];
}

export const MAX_SPOTS = 16;
const PART_CODES: Record<string, number> = { head: 0, body: 1, leftArm: 2, rightArm: 3 };

export function encodeSpots(spots: unknown): EncodedSpot[] {
  if (!Array.isArray(spots)) return [];
  const out: EncodedSpot[] = [];
  for (const s of spots.slice(0, MAX_SPOTS) as Record<string, unknown>[]) {
    const part = typeof s?.part === 'string' ? s.part : '';
    const code = PART_CODES[part];
    if (code === undefined) continue;
    const n = (v: unknown, d = 0) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
    const x = n(s.x),
      y = n(s.y),
      rx = n(s.rx, 10),
      ry = n(s.ry, 10);
    const pos: [number, number, number, number] =
      code === 0
        ? [x, -y, Math.max(0.06, rx / 55), Math.max(0.06, ry / 45)]
        : code === 1
          ? [x, -y, Math.max(0.06, rx / 65), Math.max(0.06, ry / 65)]
          : [
              Math.min(0.92, Math.max(0.08, x)),
              y,
              Math.max(0.06, rx / 95),
              Math.max(0.06, ry / 30),
            ];
    const c = rgb01(parseColour(s.color)?.hex ?? '#3c3634');
    const alpha = typeof s.opacity === 'number' ? s.opacity : 0.85;
    out.push({ pos, colour: [c[0], c[1], c[2], alpha], meta: [code, -n(s.rotation), 0, 0] });
  }
  return out;
}
