import { describe, expect, it } from 'vitest';
import {
  TrackpadModel,
  centerOffset,
  centroid,
  padOffset,
} from '../../../frontend/src/models/inputModels';

const pad = () => {
  const m = new TrackpadModel();
  m.setEnabled(true);
  return m;
};

describe('trackpad model', () => {
  it('a scroll while fingers rest does not move the target; 500 ms after lift-off it does', () => {
    const m = pad();
    m.setContacts(
      [
        { id: 1, x: 0.4, y: 0.5 },
        { id: 2, x: 0.6, y: 0.5 },
      ],
      1000,
    );
    m.onScroll(40, 1010);
    expect(m.wheelOffsetY).toBe(0);
    expect(m.getTarget(1010)).toEqual({ id: 1, x: 0.5, y: 0.5 });
    m.setContacts([], 1100);
    m.onScroll(40, 1300); // within 450 ms of the last contact frame
    expect(m.wheelOffsetY).toBe(0);
    m.onScroll(40, 1600);
    expect(m.wheelOffsetY).toBeCloseTo(Math.tanh(40 / 24) * 0.14, 9);
    expect(m.getTarget(1600)!.y).toBeCloseTo(0.5 + m.wheelOffsetY, 9);
  });

  it('the wheel offset decays, accumulates and is clamped', () => {
    const m = pad();
    for (let i = 0; i < 10; i++) m.onScroll(1000, 5000 + i);
    expect(m.wheelOffsetY).toBeCloseTo(0.36, 2);
    m.onScroll(-24, 5000 + 9 + 3000); // long pause: the old offset is gone
    expect(m.wheelOffsetY).toBeCloseTo(Math.tanh(-1) * 0.14, 9);
    for (const bad of [0, Number.NaN, Infinity]) {
      const before = m.wheelOffsetY;
      m.onScroll(bad, 9000);
      expect(m.wheelOffsetY).toBe(before);
    }
  });

  it('a click 100 ms after lift-off marks the last contact; the mark grows to 1.32 and fades over 800 ms', () => {
    const m = pad();
    m.setContacts([{ id: 3, x: 0.2, y: 0.7 }], 1000);
    m.setContacts([], 1016);
    m.press(undefined, 1116);
    expect(m.clickPoint).toEqual({ id: 3, x: 0.2, y: 0.7 });
    expect(m.isPressed(1300)).toBe(true);
    expect(m.isPressed(1336)).toBe(false);
    expect(m.clickMark(1116)).toEqual({ point: { id: 3, x: 0.2, y: 0.7 }, scale: 1, opacity: 1 });
    const late = m.clickMark(1116 + 720)!;
    expect(late.scale).toBeCloseTo(1.288, 9);
    expect(late.opacity).toBeCloseTo(0.3, 9);
    expect(m.clickMark(1116 + 800)).toBeNull();
  });

  it("with no contacts the target follows the pointer within the pad's inner 88 %, then goes", () => {
    const m = pad();
    m.onPointerMove(0, 1.2, 0);
    expect(m.getTarget(1000)).toEqual({ id: -1, x: 0.06, y: 0.92 });
    m.onPointerMove(0.5, 0.3, 2000);
    expect(m.getTarget(5999)).toEqual({ id: -1, x: 0.5, y: 0.3 });
    expect(m.getTarget(6000)).toBeNull();
  });

  it('a disabled model ignores pointer and wheel, and toggling resets it', () => {
    const m = new TrackpadModel();
    m.onPointerMove(0.3, 0.3, 0);
    m.onScroll(10, 0);
    expect(m.getTarget(1)).toBeNull();
    m.setEnabled(true);
    m.onPointerMove(0.3, 0.3, 0);
    m.setEnabled(false);
    m.setEnabled(true);
    expect(m.fallbackPoint).toBeNull();
  });

  it('a native point is kept 900 ms when no fallback exists', () => {
    const m = pad();
    m.setContacts([{ id: 1, x: 0.3, y: 0.3 }], 0);
    m.setContacts([], 10);
    expect(m.getTarget(800)).toEqual({ id: 1, x: 0.3, y: 0.3 });
    expect(m.getTarget(900)).toBeNull();
  });
});

describe('pad geometry', () => {
  it.each([
    [{ x: 1, y: 0 }, false, { x: 50, y: -25 }],
    [{ x: 1, y: 0 }, true, { x: -50, y: 25 }],
    [null, false, { x: 0, y: 0 }],
  ])('padOffset(%j, mirrored %s)', (point, mirrored, want) => {
    const got = padOffset(point, mirrored, 100, 50);
    expect(got.x).toBeCloseTo(want.x, 9);
    expect(got.y).toBeCloseTo(want.y, 9);
  });
  it('centroid and centre offset', () => {
    expect(centroid([])).toBeNull();
    expect(
      centroid([
        { id: 7, x: 0, y: 0 },
        { id: 8, x: 1, y: 0.5 },
      ]),
    ).toEqual({ id: 7, x: 0.5, y: 0.25 });
    expect(centerOffset(80, 120)).toBe(20);
  });
});
