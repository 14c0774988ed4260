// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { type ActBeat, IdleActs3D } from '../../../frontend/src/engine3d/idleActs3d';

const FRAME = 1 / 60;

function acts(): IdleActs3D {
  return new IdleActs3D({ embedded: false, random: () => 0.5, hour: () => 12 });
}

/** Steps a started act to its end (plus a frame), collecting each beat with its progress. */
function beatsOf(a: IdleActs3D, thinkingFrom = Infinity): [ActBeat, number][] {
  const out: [ActBeat, number][] = [];
  for (let t = 0; t < 12; t += FRAME) {
    const beat = a.step(t, t >= thinkingFrom, true, 0);
    if (beat) out.push([beat, a.progress(t)]);
    if (!a.vignette) break;
  }
  return out;
}

describe('idle acts', () => {
  it.each([
    ['doze', 'jolt', 0.54],
    ['groom', 'sparkle', 0.84],
  ] as const)('a %s reaches its %s once, at %s of the way through', (kind, beat, at) => {
    const a = acts();
    a.start(kind, 0, 1);
    const beats = beatsOf(a);
    expect(beats.map(([b]) => b)).toEqual([beat]);
    expect(beats[0]![1]).toBeGreaterThanOrEqual(at);
    expect(beats[0]![1]).toBeLessThan(at + 0.02);
  });

  it('a knead or a yawn has no beat, and thinking ends an act before its beat', () => {
    for (const kind of ['knead', 'yawn'] as const) {
      const a = acts();
      a.start(kind, 0, -1);
      expect(beatsOf(a)).toEqual([]);
    }
    const a = acts();
    a.start('doze', 0, 1);
    expect(beatsOf(a, 0.1)).toEqual([]);
    expect(a.vignette).toBeNull();
  });

  it('a restarted act reaches its beat again', () => {
    const a = acts();
    a.start('groom', 0, 1);
    expect(beatsOf(a)).toHaveLength(1);
    a.start('groom', 0, 1);
    expect(beatsOf(a)).toHaveLength(1);
  });

  it("a demo's act runs its own length, and the next is due a few seconds after it ends", () => {
    const a = acts();
    a.demo('knead', 10, 1);
    expect(a.vignette).toMatchObject({ kind: 'knead', start: 10, duration: 4, side: 1 });
    // 4 s of knead, then 3.6 s and half of the 4 s spread.
    expect(a.schedule.nextAt).toBeCloseTo(10 + 4 + 3.6 + 2, 9);
    // Held, nothing starts once it ends.
    expect(a.step(20, false, true, 30)).toBeNull();
    expect(a.vignette).toBeNull();
    expect(a.step(20.1, false, true, 30)).toBeNull();
    expect(a.vignette).toBeNull();
  });
});
