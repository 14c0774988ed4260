// The idle vignettes both cat engines play between inputs: how long each lasts, which pool a due
// one is drawn from, when a resting cat yawns and dozes, what each asks of the face and body over
// its course, and how fast the body eases into it. Engine-neutral: progress and time come in.

import { follow, smoothstep } from './easing';

export type VignetteKind =
  'tilt' | 'ear' | 'slowBlink' | 'look' | 'tail' | 'doze' | 'yawn' | 'stretch' | 'groom' | 'knead';

export const VIGNETTE_MS: Record<VignetteKind, number> = {
  tilt: 1900,
  ear: 460,
  slowBlink: 1450,
  look: 2100,
  tail: 1100,
  doze: 3500,
  yawn: 2500,
  stretch: 2700,
  groom: 3400,
  knead: 3800,
};

const SHORT_POOL: VignetteKind[] = ['tilt', 'tilt', 'ear', 'slowBlink', 'look', 'tail'];
const LONG_POOL: VignetteKind[] = [
  'tilt',
  'ear',
  'slowBlink',
  'look',
  'tail',
  'groom',
  'groom',
  'stretch',
  'knead',
  'yawn',
];

/** Vignettes that keep a cat from falling asleep. */
export const KEEPS_AWAKE = new Set<VignetteKind>(['doze', 'yawn', 'stretch', 'groom', 'knead']);

export const isNight = (hour: number): boolean => hour >= 23 || hour <= 4;

/** Idle times (ms) after which the cat yawns and dozes. */
export function idleThresholds(embedded: boolean, hour: number): { yawn: number; doze: number } {
  if (embedded) return { yawn: 10_000, doze: 13_500 };
  return isNight(hour) ? { yawn: 11_500, doze: 16_000 } : { yawn: 14_500, doze: 20_500 };
}

/** The random pool a due vignette is drawn from. */
export const vignettePool = (idleMs: number): VignetteKind[] =>
  idleMs <= 7500 ? SHORT_POOL : LONG_POOL;

export interface Vignette {
  kind: VignetteKind;
  start: number;
  duration: number;
  side: -1 | 1;
}

/** What a running vignette asks of the face and body at progress q. */
export interface VignetteShape {
  tilt: number;
  gazeX: number | null;
  gazeY: number | null;
  faceTurn: number;
  earFlick: number;
  lids: number;
  nod: number;
  yawn: number;
  stretch: number;
  groom: number;
  lick: number;
  earPress: number;
  knead: number;
  tailSwish: number;
  hunch: number;
}

const emptyShape = (): VignetteShape => ({
  tilt: 0,
  gazeX: null,
  gazeY: null,
  faceTurn: 0,
  earFlick: 0,
  lids: 0,
  nod: 0,
  yawn: 0,
  stretch: 0,
  groom: 0,
  lick: 0,
  earPress: 0,
  knead: 0,
  tailSwish: 0,
  hunch: 0,
});

const frac = (x: number) => x - Math.floor(x);

export function vignetteShape(kind: VignetteKind, q: number, side: number): VignetteShape {
  const s = emptyShape();
  const e = smoothstep(0, 0.25, q) * (1 - smoothstep(0.7, 1, q));
  switch (kind) {
    case 'tilt':
      s.tilt = 0.19 * side * e;
      break;
    case 'look':
      s.gazeX = side * 0.85 * e;
      s.gazeY = -0.22 * e;
      s.faceTurn = 5.5 * side * e;
      break;
    case 'ear':
      s.earFlick = 0.24 * Math.sin(3 * Math.PI * q) * (1 - q);
      break;
    case 'slowBlink':
      s.lids = 0.92 * Math.sin(Math.PI * q);
      break;
    case 'tail':
      s.tailSwish = 7.5 * Math.sin(2 * Math.PI * q);
      break;
    case 'doze':
      if (q < 0.54) {
        const u = q / 0.54;
        const z = u < 0.42 ? 0.45 * Math.sin((Math.PI * u) / 0.42) : smoothstep(0.38, 1, u);
        s.lids = Math.min(0.86, 0.25 + 0.65 * z);
        s.nod = z;
        s.tilt = 0.14 * side * z;
      } else {
        const w = (q - 0.54) / 0.46;
        s.lids = w > 0.72 ? 0.75 * Math.sin((Math.PI * (w - 0.72)) / 0.28) : 0;
        s.nod = -0.18 * (1 - smoothstep(0, 0.35, w));
        s.tilt = -0.12 * side * Math.sin(Math.PI * Math.min(1, w / 0.55));
        s.gazeX = 0.72 * Math.sin(2 * Math.PI * Math.min(1, w / 0.65));
        s.gazeY = -0.12;
      }
      break;
    case 'yawn':
      s.yawn = smoothstep(0.06, 0.34, q) * (1 - smoothstep(0.68, 0.94, q));
      if (q >= 0.82 && q <= 0.96)
        s.tilt = 0.08 * Math.sin(58 * (q - 0.82)) * (1 - (q - 0.82) / 0.14);
      break;
    case 'stretch':
      s.stretch = smoothstep(0.06, 0.28, q) * (1 - smoothstep(0.74, 0.96, q));
      break;
    case 'groom':
      s.groom = smoothstep(0, 0.14, q) * (1 - smoothstep(0.86, 1, q));
      if (q >= 0.12 && q < 0.44) {
        s.lick = Math.sin(Math.PI * frac((2 * (q - 0.12)) / 0.32));
        s.hunch = 0.45 * s.lick;
        s.tilt = 0.13 * side;
      } else if (q >= 0.44 && q < 0.84) {
        const f = frac((2 * (q - 0.44)) / 0.4);
        s.earPress = Math.sin(Math.PI * smoothstep(0.18, 0.78, f));
        s.tilt = side * (-0.1 + 0.18 * Math.sin(Math.PI * f));
      }
      break;
    case 'knead':
      s.knead = smoothstep(0, 0.14, q) * (1 - smoothstep(0.84, 1, q));
      break;
  }
  return s;
}

/** The body amounts an engine eases towards a vignette's shape (the shape's own names). */
export type VignetteAmount = keyof Pick<
  VignetteShape,
  'lids' | 'nod' | 'yawn' | 'stretch' | 'groom' | 'lick' | 'earPress' | 'knead'
>;
export type VignetteBody = Record<VignetteAmount, number>;

/** How fast (per second) each body amount follows the shape. */
const BODY_RATE: VignetteBody = {
  lids: 12,
  nod: 9,
  yawn: 12,
  stretch: 8,
  groom: 12,
  lick: 18,
  earPress: 16,
  knead: 9,
};

export const restingBody = (): VignetteBody =>
  Object.fromEntries(Object.keys(BODY_RATE).map((k) => [k, 0])) as VignetteBody;

/** One frame of the body easing towards the running vignette's shape, or to rest without one. */
export function easeBody(body: VignetteBody, shape: VignetteShape | null, dt: number): void {
  for (const key of Object.keys(BODY_RATE) as VignetteAmount[])
    body[key] = follow(body[key], shape?.[key] ?? 0, BODY_RATE[key], dt);
}
