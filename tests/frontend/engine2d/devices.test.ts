import { describe, expect, it } from 'vitest';
import {
  MAX_STROKE_POINTS,
  gamepadLimbs,
  newTabletPen,
  stepCritterTail,
  stepTabletPen,
} from '../../../frontend/src/engine2d/devices';
import { clampGamepad } from '../../../frontend/src/models/inputModels';
import { Collar2D } from '../../../frontend/src/engine2d/collar';
import { foundationHue } from '../../../frontend/src/engine2d/desk';
import { headsetFrame } from '../../../frontend/src/engine2d/headwear';
import { GamepadButton as B } from '../../../frontend/src/models/inputModels';

describe('drawing tablet', () => {
  it('keeps at most 72 stroke points and drops those older than 1380 ms', () => {
    const pen = newTabletPen();
    for (let i = 0; i < 100; i++) {
      pen.tx = Math.sin(i / 3);
      pen.ty = Math.cos(i / 4);
      stepTabletPen(pen, true, i * 10, 0.05);
    }
    expect(pen.strokes.length).toBe(MAX_STROKE_POINTS);
    expect(pen.strokes[0]!.start).toBe(false);
    stepTabletPen(pen, false, 990 + 1379, 0.016);
    expect(pen.strokes.length).toBeGreaterThan(0);
    stepTabletPen(pen, false, 990 + 1381, 0.016);
    expect(pen.strokes.length).toBe(0);
  });

  it('starts a new line after the pen is lifted, and adds no point for a still pen', () => {
    const pen = newTabletPen();
    stepTabletPen(pen, true, 0, 0.016);
    stepTabletPen(pen, true, 16, 0.016);
    expect(pen.strokes.length).toBe(1);
    stepTabletPen(pen, false, 32, 0.016);
    stepTabletPen(pen, true, 48, 0.016);
    expect(pen.strokes.map((p) => p.start)).toEqual([true, true]);
  });
});

describe('gamepad', () => {
  it('clamps a snapshot', () => {
    expect(clampGamepad({ lx: 3, ly: -2, lt: -1, rt: 7, buttons: 0x1ffff, rx: 'x' })).toEqual({
      lx: 1,
      ly: -1,
      rx: 0,
      ry: 0,
      lt: 0,
      rt: 1,
      buttons: 0xffff,
    });
  });

  it.each([
    [{ buttons: B.A | B.RB }, 'RB'],
    [{ buttons: B.RB }, null],
    [{ buttons: B.A, rt: 0.5 }, 'RT'],
    [{ buttons: B.UP, lt: 0.5 }, 'LT'],
    [{ buttons: B.LB, lx: 0.5 }, 'LB'],
    [{ buttons: B.UP | B.LEFT, lx: 0.6 }, `DPAD_${B.UP | B.LEFT}`],
    [{ buttons: B.B, rx: 0.5 }, 'RS'],
    [{ buttons: B.START }, 'START'],
    [{ buttons: B.BACK }, 'BACK'],
    [{}, null],
  ] as const)('%j sends the tail to %s', (raw, name) => {
    expect(gamepadLimbs(clampGamepad(raw), 0, 0).tail?.name ?? null).toBe(name);
  });

  it("the cat's left paw works the face buttons, its right paw the left stick", () => {
    const l = gamepadLimbs(clampGamepad({ buttons: B.B, lx: 1 }), 0, 0);
    expect(l.left).toEqual({ x: 47.5, y: -5 });
    expect(l.right).toEqual({ x: -30.2, y: -5 });
    const rest = gamepadLimbs(clampGamepad({}), 0, 0);
    expect([rest.left, rest.right]).toEqual([
      { x: 44, y: 14 },
      { x: -44, y: 14 },
    ]);
  });
});

describe('small desk parts', () => {
  it('the critter tail lags behind a fast mouse and never past 7', () => {
    const t = { phase: 0, lag: 0, lagVel: 0 };
    for (let i = 0; i < 200; i++) stepCritterTail(t, 4000, 1 / 60);
    expect(t.lag).toBe(-7);
    expect(t.phase).toBeCloseTo(200 * (5.4 / 60));
  });

  it('foundation key hues run across the board and drift with the phase', () => {
    expect(foundationHue(0, 15, 0)).toBeCloseTo(95);
    expect(foundationHue(15, 15, 0)).toBeCloseTo(355);
    expect(foundationHue(0, 15, 10)).toBeCloseTo((95 + 320) % 360);
  });

  it('the headset drops from 38 units above and overshoots a little', () => {
    expect(headsetFrame(0.01)).toBeNull();
    expect(headsetFrame(0.5)!.drop).toBeCloseTo(19);
    expect(headsetFrame(1)!.scale).toBeCloseTo(1);
    expect(headsetFrame(1.1)!.scale).toBeCloseTo(1.012);
    expect(headsetFrame(2)!.scale).toBeCloseTo(1.0216);
  });
});

describe('collar', () => {
  const neck = { x: 200, y: 150 };
  const fake = () => {
    const calls: string[] = [];
    return new Proxy({} as CanvasRenderingContext2D, {
      get: (_t, k) =>
        k === 'measureText'
          ? () => ({ width: 10 })
          : k === 'createLinearGradient'
            ? () => ({ addColorStop: () => {} })
            : () => calls.push(String(k)),
      set: () => true,
    });
  };

  it('hits the tag only while it shows', () => {
    const c = new Collar2D(() => 0.3);
    c.set({ enabled: false, collarEnabled: true });
    c.draw(fake(), neck, 52, 0);
    expect(c.hitTest(200, 175)).toBe(false);
    c.set({ enabled: true, name: 'Mochi' });
    c.draw(fake(), neck, 52, 0);
    expect(c.hitTest(200, 175)).toBe(true);
    expect(c.hitTest(200, 120)).toBe(false);
    expect(c.hitTest(240, 175)).toBe(false);
  });

  it('a new name glints and swings the tag; typing swings only an enabled tag', () => {
    const c = new Collar2D(() => 0.9);
    c.typingImpulse(1);
    expect(c.swing.v).toBe(0);
    c.set({ enabled: true, name: 'A' });
    expect(c.glint).toBe(-0.6);
    expect(c.swing.v).toBeCloseTo(2.7 * 0.6);
    c.typingImpulse(-1);
    expect(c.swing.v).toBeCloseTo(2.7 * 0.6 - 0.68);
    for (let i = 0; i < 400; i++) c.step(1 / 60, 100, 0, 0);
    expect(c.moving).toBe(false);
  });
});
