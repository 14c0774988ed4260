import { describe, expect, it } from 'vitest';
import { rivadFishingTargets } from '../../../frontend/src/engine3d/rivadMotion';

const at = (phase: string, extra: Record<string, unknown> = {}) =>
  rivadFishingTargets({ phase, phaseTime: 0, elapsed: 0, onFish: false, ...extra });

describe("rivad's fishing pose", () => {
  it.each([
    // phase, extra, pitch, jaw, eyes closed
    ['charging', { chargePower: 1 }, -0.46, 0, 0],
    ['charging', { chargePower: 0 }, -0.18, 0, 0],
    ['bite', {}, -0.08, 0.32, 0],
    ['reeling', { onFish: true }, -0.24, 0.18, 0],
    ['reeling', { onFish: false }, 0.16, 0.05, 0],
    ['escaped', {}, 0.2, 0, 0.48],
    ['waiting', { privacy: true }, 0.14, 0, 1],
  ])('%s %o leans to %s with jaw %s, eyes closed %s', (phase, extra, pitch, jaw, eyes) => {
    const t = at(phase, extra);
    expect(t.pitch).toBeCloseTo(pitch);
    expect(t.jaw).toBeCloseTo(jaw);
    expect(t.eyesClosed).toBe(eyes);
  });

  it('the cast swings forward and back within its first 0.42 s', () => {
    expect(at('casting', { phaseTime: 0 }).pitch).toBeCloseTo(0);
    expect(at('casting', { phaseTime: 0.5 / 2.4 }).pitch).toBeCloseTo(0.32);
    expect(at('casting', { phaseTime: 1 }).pitch).toBeCloseTo(0);
  });

  it('a catch makes it smile with an open mouth, rocking less as time goes on', () => {
    const early = at('caught', { phaseTime: 0.2, elapsed: 0.22 });
    const late = at('caught', { phaseTime: 3.5, elapsed: 0.22 });
    expect(early.smile).toBe(true);
    expect(early.jaw).toBeGreaterThan(0.56);
    expect(Math.abs(late.roll)).toBe(0);
  });
});
