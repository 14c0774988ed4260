import { describe, expect, it } from 'vitest';
import { Spring } from '../../../frontend/src/models/spring';
import { HeadWear } from '../../../frontend/src/engine2d/wear';

describe('what the 2D cat wears on its head', () => {
  it('wears the crown or the Santa hat, the last put on, never both', () => {
    const w = new HeadWear(new Spring());
    expect(w.headwear).toBeNull();
    w.setCrown(true);
    expect(w.headwear).toBe('crown');
    w.setSantaHat(true);
    expect([w.crown, w.santaHat, w.headwear]).toEqual([false, true, 'santa']);
    w.setCrown(true);
    expect([w.crown, w.santaHat, w.headwear]).toEqual([true, false, 'crown']);
    w.setCrown(false);
    expect(w.headwear).toBeNull();
  });

  it('drops the headset in with a bounce when put on, not when it is on already', () => {
    const spring = new Spring();
    const w = new HeadWear(spring);
    w.setHeadphones(true);
    const kicked = spring.v;
    expect(kicked).toBeGreaterThan(0);
    w.setHeadphones(true);
    expect(spring.v).toBe(kicked);
  });

  it('settles the headset on and, taken off, at exactly nothing, then stops moving', () => {
    const spring = new Spring(0, 0, 6, 0.7);
    const w = new HeadWear(spring);
    w.setHeadphones(true);
    for (let i = 0; i < 300 && w.moving; i++) w.step(1 / 60);
    expect(w.moving).toBe(false);
    expect(spring.x).toBeCloseTo(1, 2);
    w.setHeadphones(false);
    expect(w.moving).toBe(true);
    for (let i = 0; i < 300 && w.moving; i++) w.step(1 / 60);
    expect(w.moving).toBe(false);
    expect([spring.x, spring.v]).toEqual([0, 0]);
  });
});
