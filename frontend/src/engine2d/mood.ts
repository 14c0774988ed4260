// The drawn cat's moods between and during inputs: springs, sleep and waking, annoyance and
// anger, curiosity, the thinking pose, idle vignettes, blinking, gaze and purring. Everything
// here is a function of the clock and random source handed in, so it runs without a canvas.

import { REACTION } from '../models/reactions';
import { Spring } from '../models/spring';
import { type Point, clamp, smoothstep } from './paws';

export { Spring };

/** Frequency (Hz) and damping of every named spring. */
export const SPRINGS = {
  eyeX: [9.5, 0.96],
  eyeY: [9.5, 0.96],
  earPerk: [5.2, 0.36],
  headTilt: [2.6, 0.62],
  faceTurn: [2.9, 0.74],
  spineLean: [1.9, 0.72],
  hunch: [2, 0.68],
  squash: [2.6, 0.54],
  curious: [3.8, 0.72],
  cross: [1.9, 0.86],
  deskHop: [9.2, 0.34],
  headset: [5.4, 0.7],
  scruff: [5, 0.72],
  scruffSwing: [2.9, 0.24],
  tailRecoil: [7.6, 0.42],
  peek: [4.4, 0.72],
  peekHover: [5.8, 0.74],
} as const;

export type SpringName = keyof typeof SPRINGS;
export const makeSprings = (): Record<SpringName, Spring> =>
  Object.fromEntries(
    Object.entries(SPRINGS).map(([k, [f, d]]) => [k, new Spring(0, 0, f, d)]),
  ) as Record<SpringName, Spring>;

export { follow } from '../shared/follow';

// --- timings ---------------------------------------------------------------------------------

/** Seconds of the shared reaction table as this engine's milliseconds. */
export const ms = (seconds: number): number => Math.round(seconds * 1000);

export const SLEEP_AFTER_MS = {
  desktop: ms(REACTION.sleepAfter),
  embedded: ms(REACTION.sleepAfterEmbedded),
} as const;
export const JUST_WOKEN_MS = 1200;
export const CROSS_AT = REACTION.crossAt;
export const CROSS_LONGEST_MS = ms(REACTION.crossCalm);
export const CROSS_CALM_MS = ms(REACTION.crossCalmQuiet);
export const CROSS_COOLDOWN_MS = ms(REACTION.crossCooldown);
export const CURIOUS_SPEED = 0.92;
export const FIRST_BLINK_S = 2.8;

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

// --- gaze ------------------------------------------------------------------------------------

export interface GazeInput {
  mode: 'window' | 'screen';
  /** Cursor in window fractions, when known. */
  cursor: Point | null;
  /** Cursor in screen fractions, when a global position arrived. */
  global: Point | null;
  anchor: Point | null;
  /** The head's place in the window, in window fractions. */
  head: Point;
  overCat: boolean;
}

/** The overlay's anchor gaze: the cursor's screen position relative to a fixed anchor. */
export function anchorGaze(
  nx: number,
  ny: number,
  anchor: Point,
): { gx: number; gyDown: number; gyUp: number } {
  const c = (v: number) => (Number.isFinite(v) ? clamp(v, 0, 1) : 0.5);
  const dx = clamp(2 * (c(nx) - c(anchor.x)), -1.25, 1.25);
  const dy = clamp(2 * (c(ny) - c(anchor.y)), -1.15, 1.15);
  const gyDown = Math.tanh(dy * (dy < 0 ? 0.78 : 1.05));
  return { gx: Math.tanh(1.15 * dx), gyDown, gyUp: -gyDown };
}

/** Where the eyes look before overrides: window gaze, blended with screen gaze far from the cat. */
export function gazeTarget(g: GazeInput): Point {
  let win = { x: 0, y: 0 };
  if (g.cursor) {
    win = {
      x: Math.tanh(2.15 * (g.cursor.x - g.head.x)),
      y: Math.tanh(2.05 * (g.cursor.y - g.head.y)),
    };
  }
  if (g.mode === 'window' || !g.global) return win;
  let screen: Point;
  if (g.anchor) {
    const a = anchorGaze(g.global.x, g.global.y, g.anchor);
    screen = { x: a.gx, y: a.gyDown };
  } else {
    const dx = clamp(2 * (g.global.x - 0.5), -1, 1);
    const dy = clamp(2 * (g.global.y - 0.5), -1, 1);
    screen = { x: Math.tanh(1.15 * dx), y: Math.tanh(dy * (dy < 0 ? 0.85 : 1.05)) };
  }
  let b = 0;
  if (g.overCat) b = 1;
  else if (g.cursor) {
    const dist = Math.hypot(g.cursor.x - g.head.x, g.cursor.y - g.head.y);
    b = 1 - smoothstep(0.38, 0.82, dist);
  }
  return { x: screen.x * (1 - b) + win.x * b, y: screen.y * (1 - b) + win.y * b };
}

// --- particles -------------------------------------------------------------------------------

export type ParticleKind = 'z' | 'heart' | 'sparkle' | 'sneeze' | 'dust' | 'bang' | 'think';

export interface Particle {
  kind: ParticleKind;
  x: number;
  y: number;
  vx: number;
  vy: number;
  size: number;
  createdAt: number;
  lifetime: number;
}

export function stepParticles(list: Particle[], dt: number, now: number): Particle[] {
  for (const p of list) {
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    if (p.kind === 'dust') {
      p.vx *= Math.exp(-2.2 * dt);
      p.vy *= Math.exp(-1.5 * dt);
    }
  }
  return list.filter((p) => now - p.createdAt < p.lifetime);
}
