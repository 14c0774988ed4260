import { describe, expect, it, vi } from 'vitest';
import { CatStep } from '../../../frontend/src/engine2d/catStep';
import type { CatSounds, PurrKind } from '../../../frontend/src/engine2d/behaviour';
import { catFixture } from './catFixture';

function purrSounds(): { sound: CatSounds; told: [number, string | undefined][] } {
  const told: [number, string | undefined][] = [];
  const sound: CatSounds = {
    setPurrIntensity: (value, kind) => void told.push([value, kind]),
    playBoopSneeze: () => {},
    playSoftLand: () => {},
    playDizzy: () => {},
    playTailFlick: () => {},
  };
  return { sound, told };
}

describe('one step of the cat', () => {
  type Purr = { value: number; kind: PurrKind };
  it.each<[string, Purr[], boolean, [number, string][]]>([
    ['the first purr is told', [{ value: 0, kind: 'normal' }], false, [[0, 'normal']]],
    [
      'a purr that moves a little is not told again',
      [
        { value: 0.5, kind: 'normal' },
        { value: 0.51, kind: 'normal' },
        { value: 0.53, kind: 'normal' },
      ],
      false,
      [
        [0.5, 'normal'],
        [0.53, 'normal'],
      ],
    ],
    [
      'a new kind of purr is told at the same strength',
      [
        { value: 0.5, kind: 'normal' },
        { value: 0.5, kind: 'chin' },
      ],
      false,
      [
        [0.5, 'normal'],
        [0.5, 'chin'],
      ],
    ],
    [
      'a sprite skin does not purr',
      [
        { value: 0.8, kind: 'chin' },
        { value: 0.9, kind: 'chin' },
      ],
      true,
      [[0, 'normal']],
    ],
  ])('%s', (_name, purrs, sprite, expected) => {
    const { sound, told } = purrSounds();
    const { cat, clock } = catFixture(sound);
    cat.characters.spriteSkin = sprite;
    const step = new CatStep(cat, { sound });
    // The moods are held still so the purr is the one given each frame.
    vi.spyOn(cat.mood, 'step').mockImplementation(() => {});
    for (const purr of purrs) {
      cat.mood.purr = purr;
      clock.t += 16;
      step.update(0.016, clock.t);
    }
    expect(told).toEqual(expected);
  });

  it('ends a treat once the cover is on', () => {
    const { cat, clock } = catFixture();
    const step = new CatStep(cat, { sound: null });
    cat.treat.start(undefined, cat.mouthPoint(), clock.t);
    step.update(0.016, (clock.t += 16));
    expect(cat.treat.active).toBe(true);
    cat.cover.on = true;
    step.update(0.016, (clock.t += 16));
    expect(cat.treat.active).toBe(false);
  });
});
