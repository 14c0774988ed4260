import { describe, expect, it } from 'vitest';
import {
  type MoodState,
  fintoroPlacement,
  stepMood,
  whaleGazeTarget,
  whaleLookPoint,
} from '../../../frontend/src/engine2d/fintoro';
import { isHairPixel } from '../../../frontend/src/engine2d/fintoroArt';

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

describe('whale gaze', () => {
  const key = { x: 300, y: 330 },
    cursor = { x: 20, y: 100 },
    mouse = { x: 60, y: 320 };
  const base = {
    lastKey: key,
    lastKeyAt: 1000,
    keysHeld: false,
    lastClickAt: 0,
    cursor,
    mouse,
    mouseActive: false,
  };
  it.each([
    ['a key just typed', {}, 1500, key],
    ['a key typed 950 ms ago gives way to the pointer', {}, 1950, cursor],
    ['a held key keeps the look on it', { keysHeld: true }, 5000, key],
    ['a click after the key', { lastClickAt: 1200 }, 1500, cursor],
    ['no pointer: the mouse in use', { cursor: null, mouseActive: true }, 3000, mouse],
    ['nothing to look at', { cursor: null }, 3000, null],
  ] as const)('looks at %s', (_name, patch, now, want) => {
    expect(whaleLookPoint({ ...base, ...patch }, now)).toEqual(want);
  });

  it('moves the irises by the distance over 21 and 29 units, within 4.6 and 4.3', () => {
    const eyes = { x: 200, y: 150 };
    expect(whaleGazeTarget({ x: 242, y: 179 }, eyes, 0)).toEqual({ x: 2, y: 1 });
    expect(whaleGazeTarget({ x: -400, y: 900 }, eyes, 0)).toEqual({ x: -4.6, y: 4.3 });
    // Turned with the body: a point straight down the tilted face looks straight down.
    const t = 0.3;
    const down = whaleGazeTarget({ x: 200 - 58 * Math.sin(t), y: 150 + 58 * Math.cos(t) }, eyes, t);
    expect(down.x).toBeCloseTo(0, 6);
    expect(down.y).toBeCloseTo(2, 6);
  });

  it('cuts only the hair strands, not the eyes, from the portrait', () => {
    const hair = [0x1b, 0x2c, 0x66, 255];
    expect(isHairPixel(100, 110, hair)).toBe(true);
    // The same blue inside an iris is the eye's own.
    expect(isHairPixel(84.5, 137.4, hair)).toBe(false);
    expect(isHairPixel(100, 110, [0x14, 0x20, 0x42, 255])).toBe(false); // the ink
    expect(isHairPixel(100, 110, [0x5d, 0x93, 0xdd, 255])).toBe(false); // the skin
    expect(isHairPixel(100, 110, [0x1b, 0x2c, 0x66, 60])).toBe(false); // faint
  });
});
