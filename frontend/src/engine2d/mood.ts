// The drawn cat's moods between and during inputs: its springs, the timings of sleep, anger and
// idle vignettes, gaze and the particles. Everything here is a function of the clock and random
// source handed in, so it runs without a canvas.

import { REACTION } from '../shared/reactions';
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

// --- timings ---------------------------------------------------------------------------------

/** Seconds of the shared reaction table as this engine's milliseconds. */
export const ms = (seconds: number): number => Math.round(seconds * 1000);

export const SLEEP_AFTER_MS = {
  desktop: ms(REACTION.sleepAfter),
  embedded: ms(REACTION.sleepAfterEmbedded),
} as const;
export const JUST_WOKEN_MS = 1200;
/** A startled cat counts as poked this long ago (ms), so its annoyance fades a little sooner. */
export const STARTLE_POKED_MS = 1200;
/** Seconds of random spread in the gap after a random idle vignette. */
export const VIGNETTE_SPREAD_S = 4.4;
/** After a wake the next idle vignette is due 4.2 to 8.4 s later (ms). */
export const firstVignetteIn = (random: () => number): number => 4200 + 4200 * random();
export const CURIOUS_SPEED = 0.92;
export const FIRST_BLINK_S = 2.8;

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
