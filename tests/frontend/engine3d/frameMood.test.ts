// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { Behaviour } from '../../../frontend/src/engine3d/behaviour';
import { type VignetteBody3D, readFrameMood } from '../../../frontend/src/engine3d/frameMood3d';
import { restingBody } from '../../../frontend/src/shared/vignettes';

const cat = () => new Behaviour({ embedded: false, random: () => 0, hour: () => 12 });
const body = (): VignetteBody3D => ({ ...restingBody(), kneadPhase: 0 });

describe("one frame's moods", () => {
  it.each<[string, 'scruff' | 'cross' | 'curiosity', number, 'k' | 'x' | 'Q', number]>([
    ['a scruff past full', 'scruff', 1.5, 'k', 1],
    ['a crossness past its top', 'cross', 2, 'x', 1.2],
    ['a curiosity overshooting below zero', 'curiosity', -0.3, 'Q', 0],
  ])('%s is clamped', (_, spring, value, key, want) => {
    const b = cat();
    b.springs[spring].set(value);
    expect(readFrameMood(b, body(), 1 / 60, false)[key]).toBe(want);
  });

  it('a knead eases the body in and turns its phase; without an idle act nothing moves', () => {
    const b = cat();
    const vig = body();
    expect(readFrameMood(b, vig, 1 / 60, true)).toMatchObject({ vg: null, vh: null, typing: true });
    expect(vig.kneadPhase).toBe(0);
    b.startVignette('knead');
    let m = readFrameMood(b, vig, 1 / 60, false);
    for (let i = 0; i < 90; i++) {
      b.step(1 / 60);
      m = readFrameMood(b, vig, 1 / 60, false);
    }
    expect(m.vg?.kind).toBe('knead');
    expect(m.vh).not.toBeNull();
    expect(vig.knead).toBeGreaterThan(0.5);
    expect(vig.kneadPhase).toBeGreaterThan(1);
  });
});
