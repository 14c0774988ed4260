// The 3D cat's pose targets as pure functions of time and behaviour state: where the head turns,
// how the ears sit, the boop's cross-eyes and head shakes, and the tail's blend of sets.

import { clamp, lerp, smoothstep } from './motion';

export interface HeadInput {
  privacy: boolean;
  /** Peek amount 0..1. */
  peek: number;
  asleep: boolean;
  scruff: number;
  swing: number;
  chin: number;
  chinRubPhase: number;
  petted: boolean;
  petX: number;
  rubPhase: number;
  /** Gaze direction from the cursor, −1..1 per axis. */
  gaze: { x: number; y: number };
  /** The cursor moved within 2.5 s. */
  cursorRecent: boolean;
  /** A key came within 0.65 s. */
  keyRecent: boolean;
  curiosity: number;
  /** Board x of the key under the striking paw, or null. */
  strikeX: number | null;
  strength: number;
  tailGlance: number;
  cross: number;
  huff: number;
  yowl: number;
  thinking: number;
  thinkPhase: number;
  dizzy: number;
  wobble: number;
  /** Playing the gamepad with input in the last 2.2 s: the larger stick deflection per axis. */
  gamepad?: { x: number; y: number } | null;
  /** Treat feeding: its phase, lick phase and the pouch's offset from the mouth (world units). */
  treat?: { phase: string; lickPhase: number; dx: number; dy: number } | null;
}

export interface HeadTarget {
  yaw: number;
  pitch: number;
  roll: number;
  gx: number;
  gy: number;
}

/** Head rotation and gaze targets: the first matching case, then the overlays in order. */
export function headTarget(i: HeadInput): HeadTarget {
  const t: HeadTarget = { yaw: 0, pitch: -0.03, roll: 0, gx: 0, gy: 0 };
  firstCase(i, t);
  overlay(i, t);
  return t;
}

/** The first case that holds the head: privacy, a treat, sleep, the scruff, touch, play, looking. */
function firstCase(i: HeadInput, t: HeadTarget): void {
  const Q = i.curiosity;
  const tr = i.treat;
  const C = tr ? Math.tanh(1.35 * tr.dx) : 0;
  const W = tr ? Math.tanh(1.45 * tr.dy) : 0;
  if (i.privacy) {
    t.pitch = lerp(0.09, 0.05, i.peek);
    t.roll = 0.05 * (1 - i.peek);
  } else if (tr?.phase === 'licking') {
    t.yaw = clamp(0.16 * C, -0.22, 0.22);
    t.pitch = 0.06 + 0.068 * Math.sin(tr.lickPhase);
    t.roll = 0.09 * Math.sin(tr.lickPhase / 2);
    t.gx = clamp(0.6 * C, -0.6, 0.6);
    t.gy = -0.35;
  } else if (tr?.phase === 'afterglow') {
    t.yaw = 0.11 * Math.sin(tr.lickPhase / 2);
    t.pitch = -0.05;
    t.roll = 0.12 * Math.sin(0.45 * tr.lickPhase);
  } else if (tr && tr.phase !== 'idle') {
    t.yaw = clamp(0.34 * C, -0.38, 0.38);
    t.pitch = clamp(-0.04 - 0.22 * W, -0.28, 0.2);
    t.roll = clamp(0.16 * C, -0.2, 0.2);
    t.gx = clamp(1.02 * C, -1, 1);
    t.gy = clamp(0.95 * W, -1, 1);
  } else if (i.asleep) {
    t.pitch = 0.16;
    t.roll = 0.08;
  } else if (i.scruff > 0.15) {
    t.pitch = -0.08;
    t.roll = -0.1 * i.swing * i.scruff;
    t.gx = clamp(0.45 * i.swing, -0.75, 0.75);
    t.gy = 0.15;
  } else if (i.chin > 0.2) {
    t.pitch = -0.22 * i.chin;
    t.roll = 0.11 * i.chin * Math.sin(i.chinRubPhase);
  } else if (i.petted) {
    t.yaw = 0.16 * i.petX;
    t.pitch = -0.1;
    t.roll = 0.14 * Math.sin(i.rubPhase);
  } else if (i.gamepad) {
    const g = i.gamepad;
    t.yaw = clamp(0.16 * g.x, -0.2, 0.2);
    t.pitch = 0.05 - 0.06 * g.y;
    t.roll = clamp(0.11 * g.x, -0.14, 0.14);
    t.gx = clamp(0.62 * g.x, -0.72, 0.72);
    t.gy = clamp(-0.34 + 0.22 * g.y, -0.68, 0.25);
  } else if (i.cursorRecent && (Q > 0.5 || !i.keyRecent)) {
    const g = i.gaze;
    t.yaw = g.x * (0.2 + 0.14 * Q);
    t.pitch = -0.04 - 0.14 * g.y;
    t.roll = g.x * (0.05 + 0.13 * Q);
    t.gx = g.x;
    t.gy = g.y;
  } else if (i.strikeX !== null) {
    const u = clamp(0.42 * (i.strikeX - 0.12), -1, 1);
    t.yaw = 0.18 * u * i.strength;
    t.pitch = 0.04;
    t.roll = 0.07 * u * i.strength;
    t.gx = 0.68 * u;
    t.gy = -0.52;
  }
}

/** What turns the held head further: a glance at the tail, crossness, a yowl, thinking, dizziness. */
function overlay(i: HeadInput, t: HeadTarget): void {
  if (i.tailGlance > 0.05) {
    t.yaw = lerp(t.yaw, 0.3, 0.82 * i.tailGlance);
    t.gx = lerp(t.gx, 0.9, 0.85 * i.tailGlance);
    t.gy = lerp(t.gy, -0.32, 0.6 * i.tailGlance);
  }
  if (i.cross > 0.05) {
    const x = 0.65 * clamp(i.cross, 0, 1);
    t.yaw = lerp(t.yaw, 0.2 * i.huff, x);
    t.gx = lerp(t.gx, 0.72 * i.huff, x);
  }
  t.pitch -= 0.1 * i.yowl;
  if (i.thinking > 0) {
    const th = i.thinking;
    const p = i.thinkPhase;
    t.roll += (0.11 + 0.032 * Math.sin(p)) * th;
    t.pitch -= 0.08 * th;
    t.yaw += (-0.1 + 0.06 * Math.sin(p / 2)) * th;
    t.gx = lerp(t.gx, -0.4 + 0.2 * Math.sin(p / 2), 0.82 * th);
    t.gy = lerp(t.gy, 0.38, 0.82 * th);
  }
  if (i.dizzy > 0) {
    const s = i.dizzy * (1 - 0.55 * i.scruff);
    t.roll += 0.2 * Math.sin(i.wobble) * s;
    t.yaw += 0.14 * Math.cos(i.wobble / 2) * s;
    t.pitch += (-0.04 + 0.05 * Math.sin(2 * i.wobble)) * s;
  }
}

/** How cross-eyed a booped cat is k seconds into the boop. */
export function boopCrossEye(k: number): number {
  if (k < 0 || k >= 1.62) return 0;
  return Math.sin((Math.min(1, k / 0.08) * Math.PI) / 2) * (1 - Math.max(0, (k - 1.18) / 0.44));
}

/** The head shake after the sneeze, k seconds into the boop (radians of roll). */
export function boopShake(k: number): number {
  if (k < 0.42 || k >= 0.84) return 0;
  return Math.sin((k - 0.42) * 44) * 0.2 * (1 - (k - 0.42) / 0.42);
}

/** The shake of a cat just woken, t seconds after waking. */
export function wakeShake(t: number): number {
  return t >= 0 && t < 0.55 ? 0.2 * Math.sin(36 * t) * (1 - t / 0.55) : 0;
}

/** The fading triple shake in the last 0.42 s of a dizzy spell, r seconds before its end. */
export function dizzyEndShake(r: number): number {
  if (r <= 0 || r > 0.42) return 0;
  return 0.24 * (r / 0.42) * Math.sin((1 - r / 0.42) * 6 * Math.PI);
}

export interface EarInput {
  excitement: number;
  curiosity: number;
  thinking: number;
  petted: boolean;
  cross: number;
  scruff: number;
  dizzy: number;
  sleep: number;
  /** Treat feeding: tracked or approached, basking, impatient. */
  treatTracked?: boolean;
  treatBliss?: number;
  treatImpatience?: number;
}

/** The ear spring's target: up when curious or excited, back when cross, held or dizzy. */
export function earTarget(i: EarInput): number {
  const x = i.cross;
  return (
    0.12 * i.excitement * (1 - x) +
    0.16 * i.curiosity +
    0.08 * i.thinking -
    (i.petted ? 0.15 : 0) -
    0.56 * x -
    0.22 * i.scruff -
    0.28 * i.dizzy -
    0.1 * i.sleep +
    (i.treatTracked ? 0.16 : 0) -
    0.2 * (i.treatBliss ?? 0) -
    0.34 * (i.treatImpatience ?? 0)
  );
}

export interface EarPose {
  /** Added to the ear's rest tilt (outward roll). */
  tilt: number;
  /** Added to the ear's rest pitch. */
  pitch: number;
  dx: number;
  dy: number;
}

/**
 * One ear's offsets from its rest mount (whose pitch holds the resting lean), for the ear spring
 * value e and the cross and scruff amounts.
 */
export function earPose(
  shape: string,
  side: -1 | 1,
  e: number,
  x: number,
  k: number,
  thinking: number,
  thinkPhase: number,
  curiosity: number,
  /** An idle vignette on this ear: pressed flat by a grooming paw, flicked, or a yawn. */
  idle: { press: number; flick: number; yawn: number } = { press: 0, flick: 0, yawn: 0 },
): EarPose {
  const { press, flick, yawn } = idle;
  const F = 0.56 * x + 0.16 * k + 0.52 * press;
  const T =
    thinking *
    (side > 0 ? 0.055 + 0.024 * Math.sin(1.5 * thinkPhase) : -0.032 + 0.016 * Math.cos(thinkPhase));
  if (shape === 'folded')
    return {
      tilt: 0.26 * F - 0.14 * e + 0.55 * flick - 0.6 * T,
      pitch: 0.06 * x - 0.04 * yawn + 0.05 * curiosity + 0.03 * thinking,
      dx: 0.02 * x,
      dy: -0.015 * x - 0.015 * press,
    };
  if (shape === 'floppy')
    return {
      tilt: -0.25 * F - 0.24 * e + 0.75 * flick - 0.55 * T,
      pitch: 0.08 * x + 0.06 * curiosity + 0.03 * thinking,
      dx: 0.03 * x,
      dy: -0.02 * x - 0.02 * press,
    };
  return {
    tilt: F - 0.28 * e + flick - T,
    pitch: -0.14 * x - 0.16 * yawn + 0.1 * curiosity + 0.04 * thinking,
    dx: 0.06 * x + 0.02 * k,
    dy: -0.045 * x - 0.035 * press,
  };
}

/** What a running idle vignette adds to the head: rotations, a gaze pull, an ear flick, tail sway. */
export interface VignetteHead {
  yaw: number;
  pitch: number;
  roll: number;
  /** Gaze the vignette pulls to, and how hard (0 for none). */
  gaze: { x: number; y: number; weight: number };
  /** Flick of the ear on the vignette's side. */
  earFlick: number;
  /** Extra tail sway amplitude. */
  tailSwing: number;
}

/**
 * The head's part of an idle vignette at progress q on its side, from the eased body amounts
 * (nod, yawn, stretch, lick, knead) that the shared envelopes give.
 */
export function vignetteHead(
  kind: string,
  q: number,
  side: number,
  a: {
    nod: number;
    yawn: number;
    stretch: number;
    lick: number;
    knead: number;
    kneadPhase: number;
  },
): VignetteHead {
  const h: VignetteHead = {
    yaw: 0,
    pitch: 0,
    roll: 0,
    gaze: { x: 0, y: 0, weight: 0 },
    earFlick: 0,
    tailSwing: 0,
  };
  const env = smoothstep(0, 0.25, q) * (1 - smoothstep(0.7, 1, q));
  switch (kind) {
    case 'tilt':
      h.roll = 0.19 * side * env;
      break;
    case 'look':
      h.yaw = 0.22 * side * env;
      h.gaze = { x: 0.85 * side, y: 0, weight: env };
      break;
    case 'ear':
      h.earFlick = 0.22 * Math.sin(2 * Math.PI * q);
      break;
    case 'tail':
      h.tailSwing = 1.35 * env;
      break;
    case 'doze':
      h.pitch = 0.3 * a.nod;
      if (q < 0.54) {
        const u = q / 0.54;
        const v = u < 0.42 ? 0.45 * Math.sin((Math.PI * u) / 0.42) : smoothstep(0.38, 1, u);
        h.roll = 0.14 * side * v;
      } else {
        const u = (q - 0.54) / 0.46;
        h.roll = -0.12 * side * Math.sin(Math.PI * Math.min(1, u / 0.55));
        h.gaze = { x: 0.78 * Math.sin(2 * Math.PI * Math.min(1, u / 0.65)), y: 0.12, weight: 1 };
      }
      break;
    case 'yawn':
      h.pitch = -0.22 * a.yawn;
      if (q >= 0.82 && q <= 0.96)
        h.roll = 0.09 * Math.sin(58 * (q - 0.82)) * (1 - (q - 0.82) / 0.14);
      break;
    case 'stretch':
      h.pitch = -0.16 * a.stretch;
      break;
    case 'groom':
      if (q >= 0.12 && q < 0.44) {
        h.pitch = 0.16 * a.lick;
        h.roll = 0.14 * side;
      } else if (q >= 0.44 && q < 0.84) {
        const f = ((2 * (q - 0.44)) / 0.4) % 1;
        h.roll = side * (-0.12 + 0.18 * Math.sin(Math.PI * f));
      }
      break;
    case 'knead':
      h.pitch = 0.06 * a.knead;
      h.roll = 0.08 * a.knead * Math.sin(a.kneadPhase);
      break;
  }
  return h;
}

export type TailKeyMode3D = 'smart' | 'custom' | 'edge' | 'off';

/**
 * Whether a key is typed with the tail: a key of the custom set in "custom" mode; otherwise, for a
 * calm cat and a mode that is not "off", a right-edge key (its centre at least 22 % of the board's
 * width right of the board's centre) or, in "smart" mode, space or enter.
 */
export function isTailKey(
  mode: TailKeyMode3D,
  customIds: readonly string[],
  key: { id: string; x: number },
  boardWidth: number,
  cross: boolean,
): boolean {
  if (mode === 'custom') return customIds.includes(key.id);
  if (cross || mode === 'off') return false;
  if (key.x >= 0.22 * boardWidth) return true;
  return mode === 'smart' && (key.id === 'space' || key.id === 'enter');
}

type P3 = readonly [number, number, number];

/**
 * The path of a tail tapping a key: from the tail's root over the cat's flank and down onto the
 * key's top (both in the cat's own space); `hover` lifts the tip while the key is not held.
 */
export function tailTapPath(root: P3, keyTop: P3, hover: number): P3[] {
  const [rx, , rz] = root;
  const [kx, ky, kz] = keyTop;
  return [
    root,
    [rx + 0.28, 0.28, rz + 0.18],
    [kx + 0.22, 0.3, (rz + kz) / 2],
    [kx + 0.16, 0.32, kz - 0.08],
    [kx + 0.08, (0.32 + ky + 0.02) / 2, kz - 0.02],
    [kx, ky + hover + 0.072, kz],
  ];
}

/**
 * The path of a tail reaching for a gamepad control: out past the cat's flank at width `W`, then in
 * over the target from above (both in the cat's own space). A `far` target, deep past the pad's
 * home, gets a higher arc so the tail clears the controller's near edge.
 */
export function tailReachPath(root: P3, target: P3, far: boolean): P3[] {
  const [rx, , rz] = root;
  const [tx, ty, tz] = target;
  const w = Math.max(rx + 0.44, tx + 0.44, 0.84);
  const z = far ? Math.max(tz - 0.14, 1.05) : Math.max(tz - 0.06, 0.78);
  return [
    root,
    [rx + 0.42, 0.26, lerp(rz, z, 0.42)],
    [w, far ? 0.38 : 0.28, lerp(rz, z, 0.85)],
    [
      lerp(w, tx, 0.42),
      far ? Math.max(ty + 0.28, 0.48) : Math.max(ty + 0.16, 0.3),
      tz + (far ? 0.06 : 0.14),
    ],
    [lerp(w, tx, 0.78), ty + (far ? 0.18 : 0.1), tz + 0.04],
    target,
  ];
}

/** Control points 1..5 of a tail drawn toward `path` by `reach` (0 ... 1); the root stays put. */
export function reachTail(points: readonly P3[], path: readonly P3[], reach: number): P3[] {
  return points.map((p, i) =>
    i === 0
      ? p
      : [
          lerp(p[0], path[i]![0], reach),
          lerp(p[1], path[i]![1], reach),
          lerp(p[2], path[i]![2], reach),
        ],
  );
}

/**
 * Where a pointer resting on the cat would pet it: `head` is the hit point in head space, `height`
 * its height on the seated cat. Under the jaw is the chin; the upper head is petted; below the
 * shoulders (unless peeking, when only the head shows) nothing is.
 */
export function petZone(
  head: { x: number; y: number; z: number },
  height: number,
  peeking: boolean,
): 'chin' | 'head' | null {
  if (height < 0.92 && !peeking) return null;
  if (Math.abs(head.x) < 0.36 && head.y > -0.52 && head.y <= -0.16 && head.z > 0.04) return 'chin';
  return height >= 1.15 || peeking ? 'head' : null;
}

/**
 * What a stroke of the cursor over the cat's window does, at its place in the window (0–1 across
 * and down): under the chin it scratches it, anywhere else it pets the head toward that side.
 */
export function windowStrokeSpot(
  relX: number,
  relY: number,
): { zone: 'chin' } | { zone: 'head'; petX: number } {
  if (relY >= 0.44 && relY <= 0.62 && relX >= 0.36 && relX <= 0.64) return { zone: 'chin' };
  return { zone: 'head', petX: clamp(2 * clamp(relX * 2 - 1, -1.6, 1.6), -1, 1) };
}

/** Distance from a point to a polyline, and whether its nearest point is on the last segment. */
export function polylineDistance(
  px: number,
  py: number,
  pts: readonly { x: number; y: number }[],
): { d: number; tip: boolean } {
  let best = { d: Infinity, tip: false };
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1]!;
    const b = pts[i]!;
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const len2 = dx * dx + dy * dy;
    const u = len2 > 0 ? clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0, 1) : 0;
    const d = Math.hypot(px - (a.x + u * dx), py - (a.y + u * dy));
    if (d < best.d) best = { d, tip: i === pts.length - 1 };
  }
  return best;
}

/** The zone of a tap on the cat's body, from the hit point in head space. */
export function tapZone(head: {
  x: number;
  y: number;
  z: number;
}): 'nose' | 'chin' | 'head' | 'body' {
  const ax = Math.abs(head.x);
  if (ax < 0.36 && head.y > -0.26 && head.y < 0.26 && head.z > 0.02) return 'nose';
  if (ax < 0.38 && head.y > -0.54 && head.y <= -0.2 && head.z > 0.04) return 'chin';
  return head.y >= -0.05 ? 'head' : 'body';
}
