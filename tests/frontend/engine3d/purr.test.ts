import { describe, expect, it, vi } from 'vitest';
import { PurrVoice, purrFor, type PurrMood } from '../../../frontend/src/engine3d/purr';

const still: PurrMood = {
  privacy: false,
  held: false,
  dizzy: false,
  licking: false,
  chin: 0,
  petted: false,
};

describe('the purr', () => {
  it.each<[string, Partial<PurrMood>, number, string]>([
    ['a still cat', {}, 0, 'normal'],
    ['a petted cat', { petted: true }, 0.85, 'normal'],
    ['a scratched chin', { chin: 0.6, petted: true }, 0.6, 'chin'],
    ['a light chin touch', { chin: 0.2, petted: true }, 0.85, 'normal'],
    ['licking a treat', { licking: true, chin: 0.9 }, 0.76, 'normal'],
    ['held by the scruff', { held: true, petted: true }, 0, 'normal'],
    ['dizzy', { dizzy: true, chin: 0.9 }, 0, 'normal'],
    ['in private', { privacy: true, licking: true }, 0, 'normal'],
  ])('%s', (_, mood, value, tone) => {
    expect(purrFor({ ...still, ...mood })).toEqual({ value, tone });
  });

  it('tells the sound engine only of changes that matter', () => {
    const setPurrIntensity = vi.fn();
    const voice = new PurrVoice({
      setPurrIntensity,
      playBoopSneeze() {},
      playDizzy() {},
      playSoftLand() {},
      playTailFlick() {},
    });
    voice.update({ ...still, chin: 0.6 });
    voice.update({ ...still, chin: 0.62 });
    expect(setPurrIntensity.mock.calls).toEqual([[0.6, 'chin']]);
    voice.update({ ...still, chin: 0.62, held: true });
    expect(setPurrIntensity).toHaveBeenLastCalledWith(0, 'normal');
    voice.silence();
    expect(setPurrIntensity).toHaveBeenCalledTimes(2);
    voice.update({ ...still, petted: true });
    voice.silence();
    expect(setPurrIntensity.mock.calls.slice(2)).toEqual([
      [0.85, 'normal'],
      [0, 'normal'],
    ]);
  });
});
