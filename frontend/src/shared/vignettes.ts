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

/** What the idle schedule is told each frame nothing else holds the cat, on the caller's clock. */
export interface IdleFrame {
  now: number;
  /** Time since the last input. */
  idle: number;
  /** Idle time at which the cat falls asleep. */
  sleepAfter: number;
  embedded: boolean;
  hour: number;
}

/** Seconds: the least gap after a vignette before the next, and a knead's window after a pet. */
const GAP_S = 3.2;
const KNEAD_FROM_S = 1.2;
const KNEAD_UNTIL_S = 6;
/** A random vignette is due only after this much idle time; a doze ends this long before sleep. */
const RANDOM_AFTER_IDLE_S = 2.6;
const DOZE_BEFORE_SLEEP_S = 1.5;
/** The vignettes the schedule plays at set moments, and the seconds until the next after each. */
type FixedKind = 'knead' | 'doze' | 'yawn';
const NEXT_AFTER_S: Record<FixedKind, number> = { knead: 5.6, doze: 4.8, yawn: 4.2 };

/**
 * Which idle vignette plays and when the next is due: a knead after a hearty pet, one doze and one
 * yawn per idle stretch, else a random one from the pool. The engines differ only in the random
 * part of the gap after a random vignette (`spreadS`, seconds) and in when the first is due.
 */
export class VignetteSchedule {
  vignette: Vignette | null = null;
  private yawned = false;
  private dozed = false;
  private heartyEnd = -Infinity;

  /** `clockMs`: milliseconds in one unit of the caller's clock (1 or 1000). */
  constructor(
    private readonly clockMs: number,
    private readonly spreadS: number,
    public nextAt: number,
  ) {}

  private span(seconds: number): number {
    return (seconds * 1000) / this.clockMs;
  }

  /** A new idle stretch: the doze and the yawn may play again. */
  newIdleStretch(): void {
    this.yawned = this.dozed = false;
  }

  /** A hearty pet ended (or will end) at this time: a knead follows a little after. */
  heartyPetEnds(at: number): void {
    this.heartyEnd = at;
  }

  start(
    kind: VignetteKind,
    now: number,
    side: -1 | 1,
    duration = this.span(VIGNETTE_MS[kind] / 1000),
  ): Vignette {
    this.vignette = { kind, start: now, duration, side };
    return this.vignette;
  }

  /** Progress 0..1 of the running vignette, or −1 without one. */
  progress(now: number): number {
    const v = this.vignette;
    return v ? Math.min(1, Math.max(0, (now - v.start) / v.duration)) : -1;
  }

  /** Starts the vignette due now, if any; asked only while nothing else holds the cat. */
  next(f: IdleFrame, random: () => number): Vignette | null {
    if (this.vignette) return null;
    const { now, idle } = f;
    const side = (): -1 | 1 => (random() < 0.5 ? -1 : 1);
    const fixed = this.fixedDue(f);
    if (fixed) {
      this.nextAt = now + this.span(NEXT_AFTER_S[fixed]);
      return this.start(fixed, now, side());
    }
    if (now < this.nextAt || idle <= this.span(RANDOM_AFTER_IDLE_S)) return null;
    const pool = vignettePool(idle * this.clockMs);
    const kind = pool[Math.floor(random() * pool.length)] ?? 'tilt';
    this.nextAt = now + this.span(VIGNETTE_MS[kind] / 1000 + GAP_S + this.spreadS * random());
    return this.start(kind, now, side());
  }

  /** The knead after a hearty pet, or the idle stretch's doze or yawn, when one is due. */
  private fixedDue(f: IdleFrame): FixedKind | null {
    const { now, idle } = f;
    const since = now - this.heartyEnd;
    if (since > this.span(KNEAD_UNTIL_S)) this.heartyEnd = -Infinity;
    else if (since >= this.span(KNEAD_FROM_S)) {
      this.heartyEnd = -Infinity;
      return 'knead';
    }
    const th = idleThresholds(f.embedded, f.hour);
    const doze = this.span(th.doze / 1000);
    if (!this.dozed && idle > doze && idle <= f.sleepAfter - this.span(DOZE_BEFORE_SLEEP_S)) {
      this.dozed = true;
      return 'doze';
    }
    if (!this.yawned && idle > this.span(th.yawn / 1000) && idle <= doze) {
      this.yawned = true;
      return 'yawn';
    }
    return null;
  }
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
