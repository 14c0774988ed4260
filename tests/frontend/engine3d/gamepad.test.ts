// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { GamepadButton as B } from '../../../frontend/src/models/inputModels';
import { clampGamepad } from '../../../frontend/src/models/inputModels';
import { Gamepad3D, gamepadLimbs } from '../../../frontend/src/engine3d/gamepad3d';
import {
  addStrokePoint,
  trimStroke,
  type StrokePoint,
} from '../../../frontend/src/engine3d/tablet3d';

const still = { lx: 0, ly: 0, rx: 0, ry: 0 };
const pad = (raw: Record<string, number>) => clampGamepad(raw);

describe('gamepad paws and tail', () => {
  it.each([
    // snapshot, which paws press, whether the tail is wanted
    ['nothing held', {}, [false, false], false],
    ['A: the viewer-left paw', { buttons: B.A }, [true, false], false],
    ['d-pad up: the viewer-right paw', { buttons: B.UP }, [false, true], false],
    ['LB alone: the free viewer-right paw', { buttons: B.LB }, [false, true], false],
    ['LB with A: the tail', { buttons: B.LB | B.A }, [true, false], true],
    ['RB with A: the tail', { buttons: B.RB | B.A }, [true, false], true],
    ['RB alone: the viewer-left paw', { buttons: B.RB }, [true, false], false],
    ['start: the tail', { buttons: B.START }, [false, false], true],
    [
      'left trigger past 0.18 with the d-pad: the tail',
      { buttons: B.DOWN, lt: 0.5 },
      [false, true],
      true,
    ],
  ] as const)('%s', (_, raw, [left, right], tail) => {
    const plan = gamepadLimbs(pad(raw), still, { left: 0, right: 0 });
    expect([plan.leftPressing, plan.rightPressing]).toEqual([left, right]);
    expect(plan.tail !== null).toBe(tail);
  });

  it('a pushed stick draws its paw to the stick cap, the other paw stays at rest', () => {
    const rest = gamepadLimbs(pad({}), still, { left: 0, right: 0 });
    const plan = gamepadLimbs(pad({ lx: 0.8 }), { ...still, lx: 0.8 }, { left: 0, right: 0 });
    expect(plan.right).not.toEqual(rest.right);
    expect(plan.right[0]).toBeLessThan(0);
    expect(plan.left).toEqual(rest.left);
  });

  it('counts new presses and trigger crossings once, and tells live input from a resting pad', () => {
    const g = new Gamepad3D();
    expect(g.setState({ buttons: B.A | B.B }, 0)).toEqual({ live: true, presses: 2 });
    expect(g.setState({ buttons: B.A | B.B }, 10)).toEqual({ live: true, presses: 0 });
    expect(g.setState({ buttons: 0, rt: 0.5 }, 20)).toEqual({ live: true, presses: 1 });
    expect(g.setState({ buttons: 0, rt: 0.6 }, 30)).toEqual({ live: true, presses: 0 });
    expect(g.setState({ buttons: 0, lx: 0.02 }, 40)).toEqual({ live: false, presses: 0 });
    expect(g.taps.left).toBe(1);
    expect(g.bounce).toBeLessThanOrEqual(1);
    g.dispose();
  });

  it('makes its meshes the first time it shows, and only once', () => {
    const g = new Gamepad3D();
    g.update(0.016, 0);
    expect(g.controller.children).toHaveLength(0);
    g.setShown(true);
    const made = g.controller.children.length;
    expect(made).toBeGreaterThan(10);
    g.setShown(false);
    expect(g.group.visible).toBe(false);
    g.setShown(true);
    expect(g.controller.children).toHaveLength(made);
    expect(g.group.visible).toBe(true);
    g.dispose();
  });
});

describe('tablet strokes', () => {
  it('adds a point only after the pen moved 0.012 of the area, and keeps 72 points of 1.38 s', () => {
    const pts: StrokePoint[] = [];
    addStrokePoint(pts, 0.5, 0.5, 0, true);
    addStrokePoint(pts, 0.505, 0.5, 0.01, false);
    expect(pts).toHaveLength(1);
    addStrokePoint(pts, 0.52, 0.5, 0.02, false);
    expect(pts).toHaveLength(2);
    expect(pts.map((p) => p.start)).toEqual([true, false]);
    for (let i = 0; i < 100; i++) addStrokePoint(pts, (i % 2) * 0.5, 0.1, 0.03 + i * 0.001, false);
    expect(pts).toHaveLength(72);
    trimStroke(pts, 2);
    expect(pts).toHaveLength(0);
  });
});
