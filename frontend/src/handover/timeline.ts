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

const LEAN_MAX = 36;

/**
 * How far the retreating resident's top leans ahead of its feet, in scene units: a tenth of its
 * speed to the left, at most 36; none while it sits, startles or arches.
 */
export function residentLean(t: number): number {
  if (t <= RETREAT[0]!.t0 || t >= RETREAT[RETREAT.length - 1]!.t1) return 0;
  const speed = (residentDistance(t + 0.005) - residentDistance(t - 0.005)) / 0.01;
  return Math.min(LEAN_MAX, Math.max(0, speed * 0.1));
}

// The retreating resident steps sideways: each foot stays planted, then swings a step of this
// length to the left in the last SWING share of its cycle.
export const RESIDENT_STEP = 84;
const SWING = 0.45;
// How far the warp may move a point of the retreating resident from where the slide puts it:
// the lean ahead or the feet's lag behind, whichever is more. A foot trails by the planted share
// of its step, and as its eased swing sets off by up to a tenth of the swing more.
export const RESIDENT_WARP_REACH = Math.max(LEAN_MAX, (1 - 0.9 * SWING) * RESIDENT_STEP);

/**
 * How far a foot of the retreating resident has moved left when its body has slid d units: a
 * staircase of planted stretches and eased swings of a step each, trailing the body by up to
 * 1 - SWING of a step. `phase` (0 to 1 - SWING) sets where in its cycle the foot starts (the feet
 * of one side share a phase, the other side's is half a cycle later); its first swing is shorter
 * by that share, so that it starts planted at 0. Never moves back.
 */
export function residentFoot(d: number, phase: number): number {
  const s = Math.max(0, d) / RESIDENT_STEP + phase;
  const k = Math.floor(s);
  const swing = smooth(clamp01((s - k - (1 - SWING)) / SWING));
  return k === 0 ? RESIDENT_STEP * (1 - phase) * swing : RESIDENT_STEP * (k + swing - phase);
}

/** What moves a derived resident: its feet's x in the seat (ascending) and its front's box. */
export interface ResidentBody {
  feet: readonly number[];
  /** [x0, y0, x1, y1] of the head and chest, kept upright as the body leans. */
  front: readonly number[] | null;
}

// The feet of the left side step first, the right side's half a cycle later.
const FOOT_PHASES = [0, 0, 0.5, 0.5];
// The feet's steps reach this far up the legs; the front's box fades out over this margin.
const KNEE = 70;
const FRONT_FEATHER = 48;

/**
 * Where the leaving cat's pixels go at film time t, as a leftward shift of a point (x, y) of the
 * seated cat (scene units) in a pose cell whose top is at `top`: the slide; the lean, most at the
 * top and none on the ground, the front (when given) shifted as a whole by the lean at its middle
 * so it stays upright; and near the ground the feet's own steps, each planted foot's column held
 * where it stands and eased between feet, so that the soles never slide and nothing tears.
 */
export function residentWarp(
  body: ResidentBody | null,
  t: number,
  top: number,
): (x: number, y: number) => number {
  const d = residentDistance(t);
  const lean = residentLean(t);
  const feet = body?.feet ?? [];
  const moved = feet.map((_, i) => residentFoot(d, FOOT_PHASES[i] ?? 0) - d);
  const front = body?.front ?? null;
  const ground = SEAT.root[1];
  const frontLean = front
    ? lean * clamp01((ground - (front[1]! + front[3]!) / 2) / (ground - top))
    : 0;
  const ramp = (v: number) => smooth(clamp01(v / FRONT_FEATHER));
  // What depends on the row only is worked out once per row.
  let rowY = NaN;
  let base = 0;
  let frontY = 0;
  let footY = 0;
  return (x, y) => {
    if (y !== rowY) {
      rowY = y;
      base = d + lean * clamp01((ground - y) / (ground - top));
      frontY = front ? ramp(y - front[1]!) * ramp(front[3]! - y) : 0;
      footY = feet.length ? smooth(clamp01((y - (ground - KNEE)) / KNEE)) : 0;
    }
    let shift = base;
    if (frontY > 0) {
      const w = frontY * ramp(x - front![0]!) * ramp(front![2]! - x);
      shift += w * (d + frontLean - shift);
    }
    if (footY > 0) {
      let step = moved[0]!;
      const last = feet.length - 1;
      if (x >= feet[last]!) step = moved[last]!;
      else {
        for (let i = 0; i < last; i++) {
          if (x < feet[i + 1]!) {
            if (x > feet[i]!) {
              const u = smooth((x - feet[i]!) / (feet[i + 1]! - feet[i]!));
              step = moved[i]! + (moved[i + 1]! - moved[i]!) * u;
            } else step = moved[i]!;
            break;
          }
        }
      }
      shift += footY * step;
    }
    return shift;
  };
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
