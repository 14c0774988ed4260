// What the drawing needs to know about a cat: its colours, coat pattern and face
// shape. The black and ragdoll cats have fixed looks; every other cat is read
// from its resolved skin.

import {
  type CatSkinConfig,
  type CatSpot,
  type CatchlightStyle,
  type ResolvedContour,
  type ResolvedSkin,
  resolveContour,
  resolveSkin,
} from '../models/catModel';

export type TailBands = 'calico' | 'stripes' | 'gradient' | 'two' | 'one';

export interface Look {
  kind: 'black' | 'ragdoll' | 'custom';
  body: string;
  bodySecondary: string;
  /** Vertical body stops (the ragdoll's fixed gradient); null for the radial coat. */
  bodyStops: string[] | null;
  dark: boolean;
  outline: string | null;
  pattern: string;
  mask: string | null;
  flank: string | null;
  bib: string | null;
  stripe: string | null;
  calicoPatch: string | null;
  earOuter: string;
  earTip: string | null;
  earInner: string | null;
  earTuft: string | null;
  earFade: boolean;
  tail: 'classic' | 'plume';
  tailColor: string;
  tailTipColor: string;
  tailBands: TailBands;
  tailWidth: number;
  tailFluffy: boolean;
  tailHidden: boolean;
  arm: string;
  paw: string;
  pawLines: string | null;
  creases: string | null;
  patch: string | null;
  legLine: string;
  irisTop: string;
  irisBottom: string;
  rightIrisTop: string;
  rightIrisBottom: string;
  pupil: string;
  eyeliner: string | null;
  eyeRim: string | null;
  catchlight: CatchlightStyle;
  whiskers: { color: string; width: number; count: number; length: number };
  nose: string | null;
  mouth: string | null;
  blush: string | null;
  blushAlways: boolean;
  squint: string;
  squintGlow: string | null;
  eyebrow: string;
  contour: ResolvedContour;
  spots: CatSpot[];
}

const BLACK_FUR = '#141314';

export const BLACK_LOOK: Look = {
  kind: 'black',
  body: BLACK_FUR,
  bodySecondary: BLACK_FUR,
  bodyStops: null,
  dark: true,
  outline: null,
  pattern: 'solid',
  mask: null,
  flank: null,
  bib: null,
  stripe: null,
  calicoPatch: null,
  earOuter: BLACK_FUR,
  earTip: null,
  earInner: null,
  earTuft: null,
  earFade: false,
  tail: 'classic',
  tailColor: BLACK_FUR,
  tailTipColor: BLACK_FUR,
  tailBands: 'one',
  tailWidth: 16,
  tailFluffy: false,
  tailHidden: false,
  arm: BLACK_FUR,
  paw: BLACK_FUR,
  pawLines: null,
  creases: 'rgba(216, 218, 222, 0.65)',
  patch: null,
  legLine: 'rgba(210, 212, 216, 0.64)',
  irisTop: '#d4f044',
  irisBottom: '#d4f044',
  rightIrisTop: '#d4f044',
  rightIrisBottom: '#d4f044',
  pupil: '#0e0e10',
  eyeliner: null,
  eyeRim: null,
  catchlight: 'none',
  whiskers: { color: 'rgba(205, 208, 214, 0.54)', width: 1.05, count: 3, length: 1 },
  nose: null,
  mouth: null,
  blush: null,
  blushAlways: false,
  squint: '#d4f044',
  squintGlow: null,
  eyebrow: '#e8e2d4',
  contour: { ...resolveContour({}), eyebrowStyle: 'none' },
  spots: [],
};

export const RAGDOLL_LOOK: Look = {
  kind: 'ragdoll',
  body: '#f8f3ec',
  bodySecondary: '#f2eae0',
  bodyStops: ['#f8f3ec', '#f5efe6', '#f2eae0'],
  dark: false,
  outline: 'rgba(93, 81, 72, 0.90)',
  pattern: 'bicolor',
  mask: '#9a897d',
  flank: null,
  bib: null,
  stripe: null,
  calicoPatch: null,
  earOuter: '#968579',
  earTip: null,
  earInner: '#f4c0c7',
  earTuft: null,
  earFade: true,
  tail: 'plume',
  tailColor: '#948276',
  tailTipColor: '#8c7b6f',
  tailBands: 'two',
  tailWidth: 16,
  tailFluffy: true,
  tailHidden: false,
  arm: '#f5f1e8',
  paw: '#fcfaf4',
  pawLines: 'rgba(93, 81, 72, 0.90)',
  creases: null,
  patch: 'rgba(134, 118, 102, 0.84)',
  legLine: 'rgba(93, 81, 72, 0.65)',
  irisTop: '#3693f6',
  irisBottom: '#59b0ff',
  rightIrisTop: '#3693f6',
  rightIrisBottom: '#59b0ff',
  pupil: '#101624',
  eyeliner: '#1c202a',
  eyeRim: null,
  catchlight: 'single',
  whiskers: { color: '#2e2a2c', width: 1.85, count: 2, length: 1 },
  nose: '#ec6e80',
  mouth: '#2b272a',
  blush: null,
  blushAlways: false,
  squint: '#2c2928',
  squintGlow: null,
  eyebrow: '#4a3d35',
  contour: {
    ...resolveContour({ faceShape: 'yuumi', pupilShape: 'round' }),
    headWidth: 1.01,
    eyebrowStyle: 'none',
  },
  spots: [],
};

function tailBands(s: ResolvedSkin): TailBands {
  if (s.tailCalicoBands) return 'calico';
  if (s.tailStripes) return 'stripes';
  if (s.tailGradient) return 'gradient';
  return s.tailColor.toLowerCase() !== s.tailTipColor.toLowerCase() ? 'two' : 'one';
}

export function lookFromSkin(s: ResolvedSkin): Look {
  const c = s.contour;
  return {
    kind: 'custom',
    body: s.furColor,
    bodySecondary: s.furSecondaryColor,
    bodyStops: null,
    dark: s.isDarkBase,
    outline: s.outlineColor,
    pattern: s.pattern,
    mask: s.maskColor,
    flank: s.flankColor,
    bib: s.bellyBibColor,
    stripe: s.stripeColor,
    calicoPatch: s.calicoPatchColor,
    earOuter: s.earOuterColor,
    earTip: s.earTipColor,
    earInner: s.earInnerColor,
    earTuft: s.earTuftColor,
    earFade: true,
    tail: s.tailStyle,
    tailColor: s.tailColor,
    tailTipColor: s.tailTipColor,
    tailBands: tailBands(s),
    tailWidth: s.tailFluffy ? 20 : 16,
    tailFluffy: s.tailFluffy,
    tailHidden: s.tailHidden,
    arm: s.armColor,
    paw: s.pawColor,
    pawLines: s.pawOutlineColor,
    creases: s.armCreaseColor,
    patch: null,
    legLine: s.legLineColor,
    irisTop: s.eyeColorTop,
    irisBottom: s.eyeColorBottom,
    rightIrisTop: s.rightEyeColorTop,
    rightIrisBottom: s.rightEyeColorBottom,
    pupil: s.pupilColor,
    eyeliner: s.eyeEyeliner ? (s.isDarkBase ? '#0b0c10' : s.squintColor) : null,
    eyeRim: s.eyeRimColor,
    catchlight: s.eyeCatchlightStyle,
    whiskers: {
      color: s.whiskerColor,
      width: 1.1,
      count: c.whiskerLength > 0.01 ? 3 : 0,
      length: c.whiskerLength,
    },
    nose: s.noseColor,
    mouth: s.mouthColor,
    blush: s.blushColor,
    blushAlways: c.blushAlways,
    squint: s.squintColor,
    squintGlow: s.squintGlowColor,
    eyebrow: s.eyebrowColor,
    contour: c,
    spots: s.spots,
  };
}

/** A cat's look and the accent its keyboard and mouse take. */
export function catLook(
  catId: string,
  cat: CatSkinConfig | null,
): { look: Look; accent: [string, string] } {
  if (catId === 'ragdoll') return { look: RAGDOLL_LOOK, accent: ['#7ac7ff', '#4690d8'] };
  // The whale's sprite has no drawn form; until it loads the black rig stands in. rivad has no 2D
  // form at all.
  if (catId === 'black' || catId === 'fintoro' || catId === 'rivad' || !cat)
    return {
      look: BLACK_LOOK,
      accent: catId === 'fintoro' ? ['#5cc8ff', '#2563eb'] : ['#d2f244', '#8cb014'],
    };
  const skin = resolveSkin(cat);
  return { look: lookFromSkin(skin), accent: [skin.accentColor, skin.accentSideColor] };
}
