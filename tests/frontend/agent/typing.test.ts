import { describe, expect, it } from 'vitest';
import {
  LEFT_HAND_KEYS,
  newBurst,
  pauseAfterBurstMs,
  pickNextCodingVk,
  RIGHT_HAND_KEYS,
  type Hand,
} from '../../../frontend/src/agent/typing';
import { scripted, seeded } from './fixture';

const pick = (
  values: number[],
  opts: { last?: boolean; hand?: Hand; previous?: number; held?: number[] } = {},
) => {
  const state = {
    hand: opts.hand ?? 'left',
    previousVk: opts.previous ?? 0,
    held: new Set(opts.held ?? []),
  };
  const vk = pickNextCodingVk(state, opts.last ?? false, scripted(values));
  return [vk, state.hand];
};

describe('the next key the cat types', () => {
  it.each([
    ['Enter at the end of a burst', [0.1], { last: true }, [13, 'left']],
    ['no Enter while it is held', [0.1, 0.5, 0.9, 0], { last: true, held: [13] }, [65, 'left']],
    ['a space', [0.05], {}, [32, 'left']],
    ['no second space in a row', [0.05, 0.5, 0], { previous: 32 }, [72, 'right']],
    ['a backspace', [0.1], {}, [8, 'left']],
    ['the other hand', [0.5, 0.5, 0], {}, [72, 'right']],
    ['the same hand', [0.5, 0.9, 0], { hand: 'right' }, [72, 'right']],
    ['another key than the last', [0.5, 0.9, 0, 0.5, 0.04], { previous: 65 }, [83, 'left']],
    ['the same key again by chance', [0.5, 0.9, 0, 0.01], { previous: 65 }, [65, 'left']],
    [
      'the first draw when nothing else fits',
      [0.5, 0.9, 0, 0.5, 0],
      { previous: 65 },
      [65, 'left'],
    ],
  ] as const)('%s', (_what, values, opts, expected) => {
    expect(pick([...values], opts as Parameters<typeof pick>[1])).toEqual(expected);
  });

  it('draws only from the hands, Enter, Space and Backspace', () => {
    const random = seeded(3);
    const keys = new Set([...LEFT_HAND_KEYS, ...RIGHT_HAND_KEYS, 13, 32, 8]);
    const state = { hand: 'left' as Hand, previousVk: 0, held: new Set<number>() };
    for (let i = 0; i < 2000; i++) {
      const vk = pickNextCodingVk(state, i % 5 === 0, random);
      expect(keys.has(vk)).toBe(true);
      state.previousVk = vk;
    }
  });
});

describe('bursts', () => {
  it.each([
    [[0, 0.1], { remaining: 3, minDelayMs: 68, spanDelayMs: 62 }],
    [[0.99, 0.5], { remaining: 13, minDelayMs: 80, spanDelayMs: 82 }],
    [[0.5, 0.8], { remaining: 8, minDelayMs: 135, spanDelayMs: 95 }],
  ])('%j makes %j', (values, burst) => {
    expect(newBurst(scripted(values))).toEqual(burst);
  });

  it.each([
    [[0.1, 0], 950],
    [[0.1, 0.9999], 1749],
    [[0.5, 0], 200],
    [[0.5, 0.9999], 779],
  ])('pauses after a burst: %j gives %i ms', (values, ms) => {
    expect(pauseAfterBurstMs(scripted(values))).toBe(ms);
  });
});
