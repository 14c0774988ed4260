// rivad's motion as pure functions of time and input: the laugh's jaw and smiling eyes, the palm
// stance's curves, which digit strikes a key and how the digits curl, the wrist that follows its
// goal, and the body's pose in each phase of the fishing game.

import * as THREE from 'three';
import { clamp, lerp, smoothstep } from './motion';
import type { DigitName } from './rivadRig';

// The laugh's loudness in 40 ms steps: the jaw follows it.
const LAUGH_ENVELOPE = [
  0.13, 0.25, 0.3, 0.31, 0.22, 0.22, 0.28, 0.26, 0.2, 0.25, 0.25, 0.34, 0.2, 0.25, 0.26, 0.35, 0.26,
  0.26, 0.28, 0.28, 0.31, 0.28, 0.28, 0.3, 0.26, 0.3, 0.31, 0.22, 0.2, 0.27, 0.31, 0.24, 0.24, 0.23,
  0.25, 0.27, 0.18, 0.2, 0.2, 0.17, 0.17, 0.11, 0.07, 0.05, 0.02,
];

export function laughEnvelope(t: number): number {
  const f = clamp(t / 0.04, 0, LAUGH_ENVELOPE.length - 1);
  const i = Math.floor(f);
  const a = LAUGH_ENVELOPE[i]!;
  const b = LAUGH_ENVELOPE[Math.min(i + 1, LAUGH_ENVELOPE.length - 1)]!;
  return lerp(a, b, f - i);
}

export const jawOpening = (t: number) => clamp((laughEnvelope(t) - 0.075) / 0.26, 0, 1);

export function smileEyes(t: number): number {
  return (
    smoothstep(0, 0.145, t) * (1 - smoothstep(0.73, 0.89, t)) +
    smoothstep(1.02, 1.17, t) * (1 - smoothstep(1.56, 1.8, t))
  );
}

/** The palm stance's curves at time t: arm raise, leg spread, fists. */
export function stanceCurves(t: number) {
  const h = smoothstep(0.14, 0.82, t) * (1 - smoothstep(3.9, 4.72, t));
  const d = smoothstep(0.26, 0.7, t) * (1 - smoothstep(4.02, 4.65, t));
  const m = smoothstep(0.13, 0.69, t) * (1 - smoothstep(3.9, 4.65, t));
  return { h, d, m };
}

const INNER_KEYS = new Set(['5', '6', 't', 'y', 'g', 'h', 'b', 'n']);

/**
 * Which digit strikes a key: the inner one for the keys between the hands, otherwise by how far
 * the key lies to the inner (positive) or outer side of the hand.
 */
export function chooseDigit(keyId: string, inward: number, far = false): DigitName {
  if (INNER_KEYS.has(keyId.toLowerCase())) return 'Inner';
  if (inward > 0.095 && !far) return 'Inner';
  if (inward < -0.095) return 'Outer';
  return 'Middle';
}

/** Base and distal curl of each digit while typing with `active`. */
export function typingCurls(active: DigitName, strike: number, landed: number) {
  const out = {} as Record<DigitName, [number, number]>;
  const order: DigitName[] = ['Inner', 'Middle', 'Outer'];
  const ai = order.indexOf(active);
  for (const [i, d] of order.entries()) {
    if (d === active)
      out[d] = [0.33 - 0.63 * strike - 0.48 * landed, 0.16 - 0.32 * strike - 0.18 * landed];
    else if (Math.abs(i - ai) === 1) out[d] = [-0.13 - 0.12 * strike - 0.035 * landed, -0.05];
    else out[d] = [-0.22 - 0.035 * strike, -0.082];
  }
  return out;
}

export type Curls = Record<DigitName, [number, number]>;

/**
 * The mouse hand's digits: the one on a pressed button pushes it down, the others rest on the
 * shell (or flat on a trackpad). The inner digit works the left button, the middle the right.
 */
export function mouseCurls(left: boolean, right: boolean, shell: boolean): Curls {
  const down: Curls = { Inner: [0.66, 0.31], Middle: [0.22, 0.11], Outer: [0.24, 0.133] };
  const rest: Curls = shell
    ? { Inner: [0.66, 0.31], Middle: [0.254, 0.147], Outer: [0.262, 0.157] }
    : { Inner: [0.16, 0.08], Middle: [0.12, 0.04], Outer: [0.12, 0.04] };
  return {
    Inner: left ? down.Inner : rest.Inner,
    Middle: right ? down.Middle : rest.Middle,
    Outer: rest.Outer,
  };
}

/** Digits gripping a knitting needle, or curled round the screen edge (opening as they pat). */
export function gripCurls(grip: 'needle' | 'edge', pat = 0): Curls {
  if (grip === 'needle') return { Inner: [0.56, 0.44], Middle: [0.68, 0.54], Outer: [0.68, 0.54] };
  const a: [number, number] = [0.22 - 0.26 * pat, 0.18 - 0.2 * pat];
  const b: [number, number] = [0.3 - 0.26 * pat, 0.24 - 0.2 * pat];
  return { Inner: a, Middle: b, Outer: b };
}

/**
 * A wrist that follows its goal like a critically damped spring, quicker when close (8.5 Hz)
 * than far (3 Hz), never faster than `cap` per second; `speed` tells how fast it moves now.
 */
export class WristFollower {
  readonly x = new THREE.Vector3();
  readonly v = new THREE.Vector3();
  speed = 0;
  private readonly a = new THREE.Vector3();

  set(p: THREE.Vector3): void {
    this.x.copy(p);
    this.v.set(0, 0, 0);
    this.speed = 0;
  }

  /** `unit` is one model unit in world units; distances and the cap are in model units. */
  step(goal: THREE.Vector3, dt: number, cap: number, unit: number): THREE.Vector3 {
    const n = Math.max(1, Math.ceil(dt * 240));
    const h = dt / n;
    for (let i = 0; i < n; i++) {
      const far = goal.distanceTo(this.x) / unit;
      const w = 2 * Math.PI * lerp(8.5, 3, smoothstep(0.02, 0.5, far));
      this.a
        .copy(goal)
        .sub(this.x)
        .multiplyScalar(w * w)
        .addScaledVector(this.v, -2 * w);
      this.v.addScaledVector(this.a, h);
      const limit = cap * unit;
      if (this.v.length() > limit) this.v.setLength(limit);
      this.x.addScaledVector(this.v, h);
    }
    this.speed = this.v.length() / unit;
    return this.x;
  }
}

/** What the fishing game tells the character each frame. */
export interface FishingPose {
  phase: string;
  phaseTime: number;
  elapsed: number;
  onFish: boolean;
  chargePower?: number;
  privacy?: boolean;
  hand: { x: number; y: number; z: number };
}

export function isFishingPose(v: unknown): v is FishingPose {
  const o = v as Partial<FishingPose> | null;
  return (
    !!o &&
    typeof o.phase === 'string' &&
    typeof o.phaseTime === 'number' &&
    typeof o.elapsed === 'number' &&
    !!o.hand &&
    Number.isFinite(o.hand.x) &&
    Number.isFinite(o.hand.y) &&
    Number.isFinite(o.hand.z)
  );
}

/** Body pitch, yaw and roll, the jaw and the eyes' closing for a fishing phase. */
export function rivadFishingTargets(
  pose: Pick<FishingPose, 'phase' | 'phaseTime' | 'elapsed' | 'onFish' | 'chargePower' | 'privacy'>,
): { pitch: number; yaw: number; roll: number; jaw: number; eyesClosed: number; smile: boolean } {
  const t = pose.phaseTime;
  const e = pose.elapsed;
  const breath = 0.02 * Math.sin(e * 1.9);
  const sway = 0.03 * Math.sin(e * 0.8);
  const none = { jaw: 0, eyesClosed: 0, smile: false };
  if (pose.privacy) return { pitch: 0.14, yaw: 0, roll: 0, ...none, eyesClosed: 1 };
  switch (pose.phase) {
    case 'charging': {
      const p = pose.chargePower ?? 0.5;
      return { pitch: -0.18 - 0.28 * p, yaw: -0.14 * p, roll: -0.08 * p, ...none };
    }
    case 'casting': {
      const k = Math.sin(Math.PI * Math.min(1, 2.4 * t));
      return { pitch: 0.32 * k, yaw: 0.16 * k, roll: 0.07 * k, ...none };
    }
    case 'waiting':
      return { pitch: 0.06 + breath, yaw: 0.05 + sway, roll: sway, ...none };
    case 'bite': {
      const struggle = 0.06 * Math.sin(e * 17);
      return { pitch: -0.08 + struggle, yaw: 0.1, roll: struggle, ...none, jaw: 0.32 };
    }
    case 'reeling':
    case 'auto_reeling':
      return {
        pitch: pose.onFish || pose.phase === 'auto_reeling' ? -0.24 : 0.16,
        yaw: 0,
        roll: 0.11 * Math.sin(e * 6),
        ...none,
        jaw: pose.onFish ? 0.18 : 0.05,
      };
    case 'caught': {
      const rock = Math.sin(e * 7) * Math.max(0, 1 - t / 3);
      return {
        pitch: -0.05,
        yaw: 0.12 * rock,
        roll: 0.1 * rock,
        jaw: 0.56 + 0.3 * Math.abs(rock),
        eyesClosed: 0,
        smile: true,
      };
    }
    case 'escaped':
      return { pitch: 0.2, yaw: 0.04, roll: -0.06, ...none, eyesClosed: 0.48 };
    default:
      return { pitch: breath, yaw: 0, roll: 0, ...none };
  }
}
