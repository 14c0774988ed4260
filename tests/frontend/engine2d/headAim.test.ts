import { describe, expect, it } from 'vitest';
import {
  type AimMood,
  type AimTreat,
  type AimTyping,
  earPerkTarget,
  faceTurnTarget,
  headTiltTarget,
  squashTarget,
} from '../../../frontend/src/engine2d/headAim';
import { restingBody, vignetteShape } from '../../../frontend/src/shared/vignettes';

const STILL: AimTyping = { sway: 0, hunch: 0, rock: 0, spineLean: 0, typingEnergy: 0 };
const NO_TREAT: AimTreat = {
  active: false,
  licking: false,
  dx: 0,
  lick: 0,
  bliss: 0,
  impatience: 0,
};

function mood(over: Partial<AimMood> = {}): AimMood {
  return {
    sleepAmount: 0,
    curious: 0,
    body: restingBody(),
    scruff: 0,
    shape: vignetteShape('tilt', 0, 1),
    gaze: { x: 0, y: 0 },
    chin: 0,
    wobblePhase: 0,
    dizzy: 0,
    thinkAmt: 0,
    thinkPhase: 0,
    swing: 0,
    cross: 0,
    peek: 0,
    peekHover: 0,
    squint: 0,
    glance: 0,
    huffDir: 1,
    ...over,
  };
}

describe('head aim', () => {
  it('a resting cat looks straight ahead, ears and body at rest', () => {
    const m = mood();
    expect(squashTarget(m)).toBe(0);
    expect(headTiltTarget(STILL, m, NO_TREAT, 0)).toBe(0);
    expect(earPerkTarget(STILL, m, NO_TREAT, 0, true)).toBe(0);
    expect(faceTurnTarget(STILL, m, NO_TREAT, false, 0)).toBe(0);
  });

  it.each([
    ['asleep', { sleepAmount: 1 }, 1],
    ['curious', { curious: 1 }, -1],
    ['lifted by the scruff', { scruff: 2 }, -1],
  ] as const)('%s: the body squashes in the sign %i', (_, over, sign) => {
    expect(Math.sign(squashTarget(mood(over)))).toBe(sign);
  });

  it('at full peek the body holds its shape', () => {
    expect(squashTarget(mood({ sleepAmount: 1, peek: 1.4 }))).toBe(0);
  });

  it.each([
    ['cross', { cross: 1 }, -1],
    ['dizzy', { dizzy: 1 }, -1],
    ['asleep', { sleepAmount: 1 }, -1],
    ['curious', { curious: 1 }, 1],
    ['peeking', { peek: 1, peekHover: 1 }, 1],
  ] as const)('%s: the ears move in the sign %i', (_, over, sign) => {
    expect(Math.sign(earPerkTarget(STILL, mood(over), NO_TREAT, 0, true))).toBe(sign);
  });

  it('a character without drawn ears never moves them', () => {
    expect(earPerkTarget(STILL, mood({ cross: 1 }), NO_TREAT, 0, false)).toBe(0);
  });

  it('a treat on its way pricks the ears; licking it does not', () => {
    const coming = { ...NO_TREAT, active: true };
    expect(earPerkTarget(STILL, mood(), coming, 0, true)).toBeGreaterThan(0);
    expect(earPerkTarget(STILL, mood(), { ...coming, licking: true }, 0, true)).toBe(0);
  });

  it.each([-60, 60])(
    'the face and head turn toward a treat %i units aside, whatever the gaze',
    (dx) => {
      const m = mood({ gaze: { x: -Math.sign(dx), y: 0 } });
      const treat = { ...NO_TREAT, active: true, dx };
      expect(Math.sign(faceTurnTarget(STILL, m, treat, false, 0))).toBe(Math.sign(dx));
      expect(Math.sign(headTiltTarget(STILL, mood(), treat, 0))).toBe(Math.sign(dx));
    },
  );

  it('under privacy the face stays turned to the front', () => {
    const m = mood({ gaze: { x: 1, y: 0 }, cross: 1 });
    expect(
      faceTurnTarget({ ...STILL, sway: 1 }, m, { ...NO_TREAT, active: true, dx: 80 }, true, 0),
    ).toBe(0);
  });

  it('a huff turns the face the way it huffs', () => {
    for (const huffDir of [-1, 1] as const)
      expect(
        Math.sign(faceTurnTarget(STILL, mood({ cross: 1, huffDir }), NO_TREAT, false, 0)),
      ).toBe(huffDir);
  });

  it('a hunched cat turns a little once both hands have been still for a while', () => {
    const hunched = { ...STILL, hunch: 1 };
    expect(faceTurnTarget(hunched, mood(), NO_TREAT, false, 1000)).toBe(0);
    expect(faceTurnTarget(hunched, mood(), NO_TREAT, false, 3000)).toBeGreaterThan(0);
    expect(faceTurnTarget(hunched, mood({ curious: 0.5 }), NO_TREAT, false, 3000)).toBe(0);
  });
});
