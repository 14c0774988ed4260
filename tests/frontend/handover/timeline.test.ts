import { describe, expect, it } from 'vitest';
import {
  guestClock,
  guestPose,
  guestRootX,
  residentDistance,
  residentLean,
  residentMood,
  residentFoot,
  residentPose,
  residentWarp,
  RESIDENT_WARP_REACH,
  SEAT,
  stepPhase,
} from '../../../frontend/src/handover/timeline';

describe('the resident', () => {
  it('slides 0, 365, 535 and 814 units at the ends of its spans', () => {
    expect(residentDistance(0)).toBe(0);
    expect(residentDistance(1.46)).toBe(0);
    expect(residentDistance(2.76)).toBeCloseTo(365);
    expect(residentDistance(3.96)).toBeCloseTo(535);
    expect(residentDistance(4.42)).toBeCloseTo(814);
    expect(residentDistance(5)).toBe(814);
  });

  it('slides without jumps and only ever to the left', () => {
    let last = 0;
    for (let t = 1.46; t <= 4.42; t += 0.004) {
      const d = residentDistance(t);
      expect(Math.abs(d - last)).toBeLessThan(4);
      expect(d).toBeGreaterThanOrEqual(last - 1e-9);
      last = d;
    }
  });

  it('leaves a span at its end speed and enters the next at its start speed', () => {
    const h = 1e-5;
    const speed = (t: number) => (residentDistance(t + h) - residentDistance(t - h)) / (2 * h);
    expect(speed(1.46 + 2 * h)).toBeCloseTo(0, 0);
    expect(speed(2.76)).toBeCloseTo(195, 0);
    expect(speed(3.96)).toBeCloseTo(135, 0);
  });

  it.each([
    [0, 'seated'],
    [0.719, 'seated'],
    [0.72, 'startle'],
    [0.9, 'arch'],
    [1.46, 'retreat'],
    [4.41, 'retreat'],
    [4.42, 'offstage'],
  ])('at %s s it is %s', (t, pose) => {
    expect(residentPose(t)).toBe(pose);
  });

  it('turns its head to -45 degrees by 0.935 s and arches fully by 0.89 s', () => {
    expect(residentMood(0.5)).toEqual({ yaw: -0, anger: 0, arch: 0, paw: 0 });
    expect(residentMood(0.935).yaw).toBeCloseTo(-45);
    expect(residentMood(0.89).arch).toBeCloseTo(1);
    expect(residentMood(0.825).anger).toBeCloseTo(1);
  });
});

describe('the guest', () => {
  it.each([
    [-1, 0],
    [0, 0],
    [0.16, 0.23],
    [0.72, 0.86],
    [2, 2.6],
    [3.61, 4.61],
    [5, 6],
    [7, 6],
  ])('film time %s is guest time %s', (t, g) => {
    expect(guestClock(t)).toBeCloseTo(g);
  });

  it.each([
    [0, 'walk'],
    [0.5, 'reach'],
    [0.87, 'touch'],
    [1, 'recoil'],
    [2, 'arch'],
    [2.8, 'lower-back'],
    [4, 'walk-to-seat'],
    [5, 'sit'],
    [5.3, 'settle'],
    [5.55, 'native'],
  ])('at guest time %s it is in %s', (g, pose) => {
    expect(guestPose(g)).toBe(pose);
  });

  it('touches at film time 0.72 with its paw at the reach point', () => {
    expect(guestPose(guestClock(0.72))).toBe('touch');
    expect(guestRootX(guestClock(0.72), 900)).toBe(900);
    expect(guestRootX(0.46, 900)).toBeCloseTo(952);
  });

  it('comes from beyond the right edge and ends on the seat root', () => {
    expect(guestRootX(0, 900)).toBeGreaterThan(1536);
    expect(guestRootX(guestClock(5), 900)).toBeCloseTo(502.57);
    // Walking to the seat moves left only.
    let last = Infinity;
    for (let g = 3.05; g <= 5.12; g += 0.01) {
      const x = guestRootX(g, 900);
      expect(x).toBeLessThanOrEqual(last + 1e-9);
      last = x;
    }
  });

  it('eases each step: the phase starts and ends still', () => {
    expect(stepPhase(0)).toBe(0);
    expect(stepPhase(1)).toBeCloseTo(1);
    expect(stepPhase(0.5)).toBeCloseTo(0.5);
    expect(stepPhase(0.01)).toBeLessThan(0.001);
  });
});

describe('the retreating resident leans', () => {
  it.each([
    ['seated', 0.5, 0, 0],
    ['arched, just before sliding', 1.46, 0, 0],
    ['starting to slide', 1.5, 0.1, 8],
    ['at full speed, capped', 2.3, 36, 36],
    ['slowing to its end speed', 4.418, 6, 12],
    ['gone', 4.5, 0, 0],
  ])('%s', (_, t, lo, hi) => {
    const lean = residentLean(t);
    expect(lean).toBeGreaterThanOrEqual(lo);
    expect(lean).toBeLessThanOrEqual(hi);
  });
});

describe('the retreating resident’s steps', () => {
  const body = { feet: [394.57, 454.57, 550.57, 610.57], front: [319, 180, 650, 490] };
  const ground = SEAT.root[1];

  it.each([0, 0.5])(
    'a foot of phase %s starts planted, never moves back, keeps near the body',
    (phase) => {
      expect(residentFoot(0, phase)).toBe(0);
      let last = 0;
      let planted = 0;
      for (let d = 0; d <= 814; d += 0.5) {
        const f = residentFoot(d, phase);
        expect(f).toBeGreaterThanOrEqual(last - 1e-9);
        expect(Math.abs(f - d)).toBeLessThanOrEqual(RESIDENT_WARP_REACH);
        if (f === last) planted++;
        last = f;
      }
      // Most of the way each foot stands still.
      expect(planted / (814 / 0.5)).toBeGreaterThan(0.5);
    },
  );

  it('nothing moves before the retreat: the cell draws as it is', () => {
    for (const t of [0, 0.72, 1.2, 1.46]) {
      const shift = residentWarp(body, t, 180);
      for (const [x, y] of [
        [400, 560],
        [504, 200],
        [700, 400],
      ])
        expect(shift(x!, y!)).toBe(0);
    }
  });

  it('the soles stay where they stand while their feet are planted, and step left', () => {
    for (const [i, x] of body.feet.entries()) {
      const phase = i < 2 ? 0 : 0.5;
      let stood = 0;
      for (let t = 1.47; t < 4.4; t += 0.01) {
        const sole = residentWarp(body, t, 180)(x, ground);
        const d = (tt: number) => residentWarp(null, tt, 180)(0, ground);
        // The sole is exactly where its foot is.
        expect(sole).toBeCloseTo(residentFoot(d(t), phase), 6);
        const before = residentWarp(body, t - 0.01, 180)(x, ground);
        expect(sole).toBeGreaterThanOrEqual(before - 1e-9);
        if (sole === before) stood++;
      }
      expect(stood).toBeGreaterThan(50);
    }
  });

  it('the warp neither tears nor folds: neighbouring points stay less than a unit apart', () => {
    let across = 0;
    let up = 0;
    let reach = 0;
    for (let t = 1.5; t < 4.42; t += 0.071) {
      const shift = residentWarp(body, t, 180);
      const slide = residentWarp(null, t, 180)(0, ground);
      for (let y = 180; y <= 576; y += 9) {
        let last = shift(280, y);
        for (let x = 281; x <= 860; x++) {
          const s = shift(x, y);
          across = Math.max(across, Math.abs(s - last));
          reach = Math.max(reach, Math.abs(s - slide));
          last = s;
        }
      }
      // Up the legs as well.
      for (const x of body.feet) {
        let last = shift(x, 400);
        for (let y = 401; y <= 576; y++) {
          const s = shift(x, y);
          up = Math.max(up, Math.abs(s - last));
          last = s;
        }
      }
    }
    expect(across).toBeLessThan(0.7);
    expect(up).toBeLessThan(2);
    // The scene leaves this much room around the slid cell.
    expect(reach).toBeLessThanOrEqual(RESIDENT_WARP_REACH);
  });

  it('leans its head ahead of its feet and keeps its front upright', () => {
    const t = 2.3;
    const shift = residentWarp(body, t, 180);
    const plain = residentWarp(null, t, 180);
    expect(plain(504, 200)).toBeGreaterThan(plain(504, 550) + 10);
    // Inside the front, every row moves alike.
    expect(shift(504, 230)).toBeCloseTo(shift(504, 440), 6);
    expect(shift(504, 230)).toBeGreaterThan(residentWarp(null, t, 180)(0, ground));
  });
});
