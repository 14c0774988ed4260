// The hand-over film's clock: where the leaving cat (resident) and the arriving cat (guest) are at
// any film time. Pure functions of time.

export const FILM_LENGTH = 5;
export const NARROW_START = 0.36;
export const SCENE_WIDTH = 1536;
export const SCENE_HEIGHT = 592;

/** Fixed points of the seated pose in scene units. */
export const SEAT = {
  root: [502.57, 560] as const,
  headX: 504.54,
  headTop: 190.37,
  headWidth: 281.47,
  tailTip: [806.42, 390.51] as const,
  guestPaw: [346, 538] as const,
  guestNose: [501.81, 265.71] as const,
};

/** Smoothstep u²(3 − 2u). */
export function smooth(u: number): number {
  return u * u * (3 - 2 * u);
}

const clamp01 = (u: number) => (u < 0 ? 0 : u > 1 ? 1 : u);

interface Span {
  t0: number;
  t1: number;
  a: number;
  b: number;
  vs: number;
  ve: number;
}

const RETREAT: readonly Span[] = [
  { t0: 1.46, t1: 2.76, a: 0, b: 365, vs: 0, ve: 195 },
  { t0: 2.76, t1: 3.96, a: 365, b: 535, vs: 195, ve: 135 },
  { t0: 3.96, t1: 4.42, a: 535, b: 814, vs: 135, ve: 80 },
];

function spanAt(s: Span, t: number): number {
  const u = clamp01((t - s.t0) / (s.t1 - s.t0));
  return s.a + (s.b - s.a) * smooth(u) + (s.t1 - s.t0) * u * (1 - u) * ((1 - u) * s.vs - u * s.ve);
}

/** How far the resident has slid to the left at film time t (0 before, 814 after the retreat). */
export function residentDistance(t: number): number {
  if (t <= RETREAT[0]!.t0) return 0;
  for (const s of RETREAT) if (t <= s.t1) return spanAt(s, t);
  return RETREAT[RETREAT.length - 1]!.b;
}

/**
 * How far the retreating resident's top leans ahead of its feet, in scene units: a tenth of its
 * speed to the left, at most 36; none while it sits, startles or arches.
 */
export function residentLean(t: number): number {
  if (t <= RETREAT[0]!.t0 || t >= RETREAT[RETREAT.length - 1]!.t1) return 0;
  const speed = (residentDistance(t + 0.005) - residentDistance(t - 0.005)) / 0.01;
  return Math.min(36, Math.max(0, speed * 0.1));
}

export type ResidentPose = 'seated' | 'startle' | 'arch' | 'retreat' | 'offstage';

export function residentPose(t: number): ResidentPose {
  if (t < 0.72) return 'seated';
  if (t < 0.89) return 'startle';
  if (t < 1.46) return 'arch';
  if (t < 4.42) return 'retreat';
  return 'offstage';
}

/** The resident's head yaw (degrees, positive right), eye anger and arch at film time t. */
export function residentMood(t: number): { yaw: number; anger: number; arch: number; paw: number } {
  const yaw = -45 * smooth(clamp01((t - 0.72) / (0.935 - 0.72)));
  const anger = clamp01((t - 0.72) / 0.105);
  const arch = t >= 4.42 ? 0 : smooth(clamp01((t - 0.72) / (0.89 - 0.72)));
  const paw = smooth(clamp01((t - 0.72) / 0.06));
  return { yaw, anger, arch, paw };
}

const WARP: ReadonlyArray<readonly [number, number]> = [
  [0, 0],
  [0.32, 0.46],
  [0.72, 0.86],
  [0.98, 1.12],
  [2, 2.6],
  [2.45, 3.05],
  [3.61, 4.61],
  [5, 6],
];

/** The guest's own clock g for film time t: piecewise linear, clamped at the ends. */
export function guestClock(t: number): number {
  if (!(t > WARP[0]![0])) return WARP[0]![1];
  for (let i = 1; i < WARP.length; i++) {
    const [t1, g1] = WARP[i]!;
    if (t <= t1) {
      const [t0, g0] = WARP[i - 1]!;
      return g0 + ((g1 - g0) * (t - t0)) / (t1 - t0);
    }
  }
  return WARP[WARP.length - 1]![1];
}

export type GuestPose =
  | 'walk'
  | 'reach'
  | 'touch'
  | 'recoil'
  | 'arch'
  | 'lower-back'
  | 'walk-to-seat'
  | 'sit'
  | 'settle'
  | 'native';

const GUEST_POSES: ReadonlyArray<readonly [number, GuestPose]> = [
  [0.46, 'walk'],
  [0.86, 'reach'],
  [0.9, 'touch'],
  [1.12, 'recoil'],
  [2.6, 'arch'],
  [3.05, 'lower-back'],
  [4.61, 'walk-to-seat'],
  [5.12, 'sit'],
  [5.55, 'settle'],
];

export function guestPose(g: number): GuestPose {
  for (const [end, pose] of GUEST_POSES) if (g < end) return pose;
  return 'native';
}

/** The step phase of the walk to the seat, eased so each step starts and ends slowly. */
export function stepPhase(u: number): number {
  return u - Math.sin(2 * Math.PI * u) / (2 * Math.PI);
}

/**
 * Where the guest stands (its root x in scene units) at guest time g. `reachX` is the root x at
 * which its extended paw meets the resident's tail tip; it enters from beyond the right edge.
 */
export function guestRootX(g: number, reachX: number): number {
  const seatX = SEAT.root[0] + 34;
  const enter = SCENE_WIDTH + 420;
  if (g < 0.46) return enter + (reachX + 52 - enter) * smooth(clamp01(g / 0.46));
  if (g < 0.86) {
    // The last stretch is a small lunge: 15 of the 52 units go in a nudge from g 0.69.
    const glide = 37 * (1 - smooth(clamp01((g - 0.46) / 0.23)));
    const nudge = 15 * (1 - smooth(clamp01((g - 0.69) / 0.17)));
    return reachX + glide + nudge;
  }
  if (g < 0.9) return reachX;
  if (g < 1.12) return reachX + 18 * Math.sin(Math.PI * clamp01((g - 0.9) / 0.22));
  if (g < 2.77) return reachX;
  const back = reachX - 14 * smooth(clamp01((g - 2.77) / (3.05 - 2.77)));
  if (g < 3.05) return back;
  if (g < 4.61) {
    const u = clamp01((g - 3.05) / (4.61 - 3.05));
    // Four steps, each eased.
    const steps = 4 * u;
    const k = Math.min(3, Math.floor(steps));
    const phase = (k + stepPhase(steps - k)) / 4;
    return back + (seatX - back) * phase;
  }
  const u = clamp01((g - 4.61) / (5.12 - 4.61));
  return seatX + (SEAT.root[0] - seatX) * smooth(u);
}

/** The guest's head yaw: 45 degrees (looking left) until it sits, then turning to the front. */
export function guestYaw(g: number): number {
  return 45 * (1 - smooth(clamp01((g - 4.61) / (5.15 - 4.61))));
}

/** The opacity of the guest's contact shadows. */
export function guestShadow(g: number): number {
  return 1 - clamp01((g - 4.85) / (5.41 - 4.85));
}

/** How far the seated photograph has faded in over the settling guest. */
export function seatedFade(g: number): number {
  return clamp01((g - 5.41) / (5.55 - 5.41));
}
