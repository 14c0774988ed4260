import { describe, expect, it } from 'vitest';
import { CafeAudio, fireSamples, rainSamples } from '../../../frontend/src/cafe/cafeAudio';
import { normalizePattern } from '../../../frontend/src/cafe/latteArt';
import { fakeAudio } from '../sound/smallAudio';

describe('café sounds', () => {
  it('makes no audio context while muted or silent, and remembers nothing it could not play', () => {
    const { made, factory } = fakeAudio();
    const a = new CafeAudio(factory, () => 0.5);
    a.setVolume(0, false);
    a.playServeBell();
    a.setAmbientMode('rain');
    a.setVolume(0.8, true);
    a.playSipSound();
    expect(made.contexts).toBe(0);
    expect(a.ambientMode()).toBe('off');
    // Once audible, the next start of the stored mode builds it.
    a.setVolume(0.8, false);
    a.setAmbientMode('rain');
    expect(made.contexts).toBe(1);
    expect(made.buffers).toBe(1);
  });

  it('builds the rain again after a stop without a change of mode', () => {
    const { made, factory } = fakeAudio();
    const a = new CafeAudio(factory, () => 0.5);
    a.setVolume(0.6, false);
    a.setAmbientMode('rain');
    a.stopAll();
    expect(made.closed).toBe(1);
    expect(made.stopped).toBeGreaterThan(0);
    a.setAmbientMode('rain');
    expect(made.contexts).toBe(2);
    expect(made.buffers).toBe(2);
    // The same mode again only re-applies the level.
    a.setAmbientMode('rain');
    expect(made.buffers).toBe(2);
  });

  it('keeps the synthesised beds within range', () => {
    let seed = 1;
    const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
    const fire = fireSamples(24000, random);
    const rain = rainSamples(24000, random);
    expect(Math.max(...fire.map(Math.abs))).toBeLessThanOrEqual(0.85);
    expect(Math.max(...rain.map(Math.abs))).toBeLessThan(1);
    expect(rain.some((v) => v !== 0)).toBe(true);
  });
});

describe('latte patterns', () => {
  it.each([
    ['paw', 'paw'],
    ['heart', 'heart'],
    ['tulip', 'tulip'],
    ['purrlin', 'purrlin'],
    ['moon', 'moon'],
    ['star', 'moon'],
    [undefined, 'moon'],
  ])('%s draws %s', (name, drawn) => {
    expect(normalizePattern(name)).toBe(drawn);
  });
});
