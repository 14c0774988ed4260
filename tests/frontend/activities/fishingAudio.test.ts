// The fishing game's own sound context: made only when a sound can be heard, closed while the
// display sleeps and made again after it wakes.

import { describe, expect, it } from 'vitest';
import { FishingAudio } from '../../../frontend/src/activities/fishingAudio';
import { fakeAudio } from '../sound/smallAudio';

function audio(opts: { muted?: boolean; volume?: number; state?: AudioContextState } = {}) {
  const settings = { muted: opts.muted ?? false, volume: opts.volume ?? 0.8 };
  const fake = fakeAudio(opts.state);
  const a = new FishingAudio(
    { isSoundMuted: () => settings.muted, getSoundVolume: () => settings.volume },
    fake.factory,
    () => 0.5,
  );
  return { a, settings, ...fake };
}

describe('fishing sounds', () => {
  it.each([
    ['muted', { muted: true }],
    ['at volume 0', { volume: 0 }],
    ['at volume 0.001', { volume: 0.001 }],
    ['at a volume that is not a number', { volume: NaN }],
  ])('make no audio context %s', (_what, opts) => {
    const { a, made } = audio(opts);
    a.play('cast');
    a.play('splashes');
    expect(made.contexts).toBe(0);
  });

  it('share one context, resumed when the system suspended it, and one noise buffer', () => {
    const { a, made } = audio({ state: 'suspended' });
    a.play('cast');
    a.play('splashes');
    a.play('crunch');
    expect(made.contexts).toBe(1);
    expect(made.resumed).toBe(1);
    expect(made.buffers).toBe(1);
    expect(made.started).toBeGreaterThan(3);
  });

  it('close the context while the display sleeps, play nothing then, and open a new one after', () => {
    const { a, made, contexts } = audio();
    a.play('bite');
    a.setDisplaySleeping(true);
    expect(made.closed).toBe(1);
    expect(contexts[0]!.state).toBe('closed');
    const started = made.started;
    a.play('bite');
    expect([made.contexts, made.started]).toEqual([1, started]);
    a.setDisplaySleeping(false);
    a.play('bite');
    expect(made.contexts).toBe(2);
    expect(made.started).toBeGreaterThan(started);
  });

  it('a context closed behind their back is replaced; close() frees it once', () => {
    const { a, made, contexts } = audio();
    a.play('plop');
    void contexts[0]!.close();
    a.play('plop');
    expect(made.contexts).toBe(2);
    a.close();
    a.close();
    expect(made.closed).toBe(2);
  });
});
