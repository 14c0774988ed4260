import { describe, expect, it } from 'vitest';
import { agentBubbleLayout, type BubbleLayoutInput } from '../../../frontend/src/agent';

const base: BubbleLayoutInput = {
  stageHeight: 300,
  peekEdge: 'none',
  is3D: false,
  keyboardLayout: '65',
  headphonesOn: false,
  catBreed: 'black',
  headwear: 'none',
};

describe('where the bubbles sit over the cat', () => {
  it.each([
    ['a 2D cat on a 65% keyboard', {}, 255, 39],
    [
      'a 2D cat with headphones on a 98 keyboard',
      { keyboardLayout: '98', headphonesOn: true },
      271,
      23,
    ],
    [
      'the 3D rivad peeking from the left',
      { stageHeight: 400, is3D: true, catBreed: 'rivad', peekEdge: 'left' },
      316,
      78,
    ],
    ['the 2D rivad peeking from the right', { catBreed: 'rivad', peekEdge: 'right' }, 227, 67],
    [
      'the whale on a 108 keyboard in a tall hat',
      { stageHeight: 250, catBreed: 'fintoro', keyboardLayout: '108', headwear: 'tall' },
      243,
      1,
    ],
    [
      'rivad in a crown on a 98 keyboard',
      { stageHeight: 500, catBreed: 'rivad', keyboardLayout: '98', headwear: 'crown' },
      480,
      14,
    ],
    [
      'a 3D cat with headphones and a hat on a 108 keyboard',
      { stageHeight: 1000, is3D: true, headphonesOn: true, keyboardLayout: '108', headwear: 'hat' },
      939,
      55,
    ],
    ['a stage of no height', { stageHeight: 0 }, 8, -13],
  ] as const)('%s', (_what, change, bottom, headroom) => {
    expect(agentBubbleLayout({ ...base, ...change })).toEqual({
      desiredBottomPx: bottom,
      builtInHeadroomPx: headroom,
    });
  });
});
