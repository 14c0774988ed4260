// The cat typing along while an agent writes code: bursts of keys at a human-looking tempo,
// alternating hands, now and then a space, a backspace or an Enter at the end of a burst.

export type Random = () => number;

/** A whole number in 0..n-1. */
export const randomBelow = (random: Random, n: number): number => Math.floor(random() * n);

const ENTER = 13;
const SPACE = 32;
const BACKSPACE = 8;

export const LEFT_HAND_KEYS: readonly number[] = [
  65, 83, 68, 70, 71, 69, 82, 84, 67, 86, 65, 83, 68, 70, 69, 82, 84, 81, 87, 90, 88, 66, 49, 50,
  51, 52, 53,
];
export const RIGHT_HAND_KEYS: readonly number[] = [
  72, 74, 75, 76, 73, 79, 80, 85, 78, 77, 89, 73, 76, 78, 79, 80, 85, 186, 188, 190, 191, 219, 221,
  222, 189, 187, 54, 55, 56, 57, 48,
];

export type Hand = 'left' | 'right';

export interface Burst {
  remaining: number;
  minDelayMs: number;
  spanDelayMs: number;
}

export function newBurst(random: Random): Burst {
  const remaining = 3 + randomBelow(random, 11);
  const r = random();
  if (r < 0.35) return { remaining, minDelayMs: 68, spanDelayMs: 62 };
  if (r < 0.8) return { remaining, minDelayMs: 80, spanDelayMs: 82 };
  return { remaining, minDelayMs: 135, spanDelayMs: 95 };
}

/** The wait after a burst's last key: mostly short, sometimes a pause to "read". */
export function pauseAfterBurstMs(random: Random): number {
  return random() < 0.16 ? 950 + randomBelow(random, 800) : 200 + randomBelow(random, 580);
}

export function delayWithinBurstMs(burst: Burst, random: Random): number {
  return burst.minDelayMs + randomBelow(random, burst.spanDelayMs);
}

export interface KeyPickState {
  hand: Hand;
  previousVk: number;
  held: ReadonlySet<number>;
}

/** The next key to press; `state.hand` is updated when the hands switch. */
export function pickNextCodingVk(
  state: KeyPickState,
  lastOfBurst: boolean,
  random: Random,
): number {
  const held = state.held;
  if (lastOfBurst && random() < 0.32 && !held.has(ENTER)) return ENTER;
  const r = random();
  if (r < 0.08) {
    if (state.previousVk !== SPACE && !held.has(SPACE)) return SPACE;
  } else if (r < 0.115) {
    if (!held.has(BACKSPACE)) return BACKSPACE;
  }
  if (random() < 0.68) state.hand = state.hand === 'left' ? 'right' : 'left';
  const keys = state.hand === 'left' ? LEFT_HAND_KEYS : RIGHT_HAND_KEYS;
  const first = keys[randomBelow(random, keys.length)]!;
  const allowRepeat = random() < 0.04;
  const fits = (vk: number) => !held.has(vk) && (allowRepeat || vk !== state.previousVk);
  if (fits(first)) return first;
  for (let i = 0; i < 6; i++) {
    const vk = keys[randomBelow(random, keys.length)]!;
    if (fits(vk)) return vk;
  }
  return first;
}
