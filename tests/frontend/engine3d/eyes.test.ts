// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  chooseEyeElement,
  openEyeSize,
  type FaceState,
  type PupilShape,
} from '../../../frontend/src/engine3d/eyes';

const calm: FaceState = {
  blink: 0,
  sleep: 0,
  privacyClosing: 0,
  booped: 0,
  dizzy: 0,
  yawn: 0,
  stretch: 0,
  treatBliss: 0,
  chin: 0,
  squint: 0,
  groom: 0,
};

describe('which eye shows', () => {
  it.each([
    ['a calm cat', {}, 'open'],
    ['mid-blink', { blink: 0.9 }, 'closed'],
    ['asleep', { sleep: 0.5 }, 'closed'],
    ['behind the privacy plate', { privacyClosing: 0.5 }, 'closed'],
    ['dizzy mid-blink', { dizzy: 0.5, blink: 0.9 }, 'open'],
    ['booped mid-blink', { booped: 0.3, blink: 0.9 }, 'open'],
    ['chin scratched', { chin: 0.5 }, 'happy'],
    ['yawning', { yawn: 0.4 }, 'happy'],
    ['squinting', { squint: 0.5 }, 'squint'],
    ['grooming', { groom: 0.6 }, 'squint'],
    ['squinting mid-blink', { squint: 0.5, blink: 0.4 }, 'open'],
  ])('%s', (_n, s, want) => {
    expect(chooseEyeElement({ ...calm, ...s })).toBe(want);
  });
});

describe('the open eye', () => {
  const base = {
    eyeScale: 1,
    eyeAspect: 1,
    pupilScale: 1,
    curious: 0,
    scruff: 0,
    dizzy: 0,
    cross: 0,
    excitement: 0,
    boopCross: 0,
    lidClosing: 0,
  };

  it.each(['oval', 'round', 'slit', 'dot'] as PupilShape[])(
    'keeps a %s pupil inside the iris at the largest scales',
    (shape) => {
      for (const curious of [0, 1]) {
        const e = openEyeSize({
          ...base,
          eyeScale: 1.45,
          pupilScale: 1.45,
          eyeAspect: 1.4,
          pupilShape: shape,
          curious,
          scruff: curious,
        });
        expect(e.pupilW).toBeLessThan(e.w);
        expect(e.pupilH).toBeLessThan(e.h);
      }
    },
  );

  it('closes with the lids, never below a sliver, and widens a curious eye', () => {
    const open = openEyeSize({ ...base, pupilShape: 'oval' });
    expect(openEyeSize({ ...base, pupilShape: 'oval', lidClosing: 0.5 }).h / open.h).toBeCloseTo(
      0.5,
      6,
    );
    expect(openEyeSize({ ...base, pupilShape: 'oval', lidClosing: 0.88 }).h).toBe(0.018);
    const curious = openEyeSize({ ...base, pupilShape: 'oval', curious: 1 });
    expect(curious.w).toBeGreaterThan(open.w);
    expect(curious.pupilW).toBeGreaterThan(open.pupilW);
  });
});
