import { describe, expect, it } from 'vitest';
import { type MoodState, fintoroPlacement, stepMood } from '../../../frontend/src/engine2d/fintoro';

describe('whale mood', () => {
  it('turns shy at heat 0.4, happy at 0.78 only 1.8 s after, and stays happy until cooled for 2.2 s', () => {
    const m: MoodState = { heat: 0, tier: 0, tierAt: 0 };
    const keys: number[] = [];
    const dt = 1 / 60;
    let shyAt = -1,
      happyAt = -1,
      heatAtShy = 0;
    let t = 0;
    // Eight keys a second for six seconds.
    for (; t < 6000; t += dt * 1000) {
      if (keys.length === 0 || t - keys[keys.length - 1]! >= 125) keys.push(t);
      stepMood(m, keys, t, dt, false);
      if (m.tier === 1 && shyAt < 0) {
        shyAt = t;
        heatAtShy = m.heat;
      }
      if (m.tier === 2 && happyAt < 0) happyAt = t;
    }
    expect(shyAt).toBeGreaterThan(1400);
    expect(heatAtShy).toBeGreaterThanOrEqual(0.4);
    expect(happyAt - shyAt).toBeGreaterThanOrEqual(1800);
    expect(m.tier).toBe(2);
    // Typing stops: still happy while the heat is above 0.55.
    const stop = t;
    let calmAt = -1;
    for (; t < stop + 8000; t += dt * 1000) {
      stepMood(m, keys, t, dt, false);
      if (m.tier < 2 && calmAt < 0) {
        calmAt = t;
        expect(m.heat).toBeLessThan(0.55);
      }
    }
    expect(calmAt - happyAt).toBeGreaterThanOrEqual(2200);
  });

  it('privacy cools it down', () => {
    const m: MoodState = { heat: 1, tier: 0, tierAt: 0 };
    const keys = Array.from({ length: 30 }, (_, i) => 1000 + i * 50);
    for (let t = 2500; t < 4000; t += 16) stepMood(m, keys, t, 0.016, true);
    expect(m.heat).toBeLessThan(0.5);
  });

  it.each([
    ['108', 268, 366, 268],
    ['98', 232, 365, 265],
    ['65', 192, 364, 262],
    ['macbook', 192, 364, 262],
  ] as const)('%s places the whale at %i, base %i, %i wide', (id, cx, base, w) => {
    const p = fintoroPlacement(id);
    expect([p.cx, p.baseY, p.width]).toEqual([cx, base, w]);
  });
});
