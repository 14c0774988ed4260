// The yowls' timing: where the hand-over yowl is cued and cut, and how wide the mouth opens
// while the tail yowl sounds.

export const YOWL_CUE = {
  /** Film time at which the hand-over yowl starts. */
  cueSeconds: 0.76,
  /** Sample rate the cut points below are counted in. */
  sourceRate: 22050,
  leftCenter: 28082,
  rightCenter: 57802,
  crossfadeSamples: 224,
} as const;

const STEP = 0.04;
const OPEN = [
  0.82, 1, 0.92, 0.78, 0.44, 0.48, 0.52, 0.62, 0.64, 0.74, 0.88, 0.84, 0.88, 0.94, 0.9, 0.78, 0.66,
  0.58, 0.52, 0.44, 0.34, 0.1, 0.02, 0, 0,
];
const WIDTH = [
  1.1, 1.16, 1.12, 1.04, 0.86, 0.8, 0.76, 0.72, 0.68, 0.66, 0.64, 0.64, 0.63, 0.64, 0.64, 0.65,
  0.66, 0.68, 0.7, 0.74, 0.78, 0.84, 0.92, 1, 1,
];
const END = STEP * (OPEN.length - 1);

export interface MouthShape {
  open: number;
  width: number;
}

/** Mouth shape `t` seconds after the yowl started; closed and at rest outside the yowl. */
export function yowlMouth(t: number): MouthShape {
  if (!(t >= 0) || t >= END) return { open: 0, width: 1 };
  const at = t / STEP;
  const i = Math.floor(at);
  const f = at - i;
  const mix = (table: number[]): number => {
    const a = table[i] ?? 0;
    const b = table[i + 1] ?? a;
    return a + (b - a) * f;
  };
  return { open: mix(OPEN), width: mix(WIDTH) };
}
