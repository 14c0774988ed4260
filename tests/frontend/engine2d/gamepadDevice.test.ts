import { describe, expect, it } from 'vitest';
import { DrawnGamepad } from '../../../frontend/src/engine2d/gamepadDevice';
import { GamepadButton as B, clampGamepad } from '../../../frontend/src/models/inputModels';
import { deriveStage } from '../../../frontend/src/engine2d/stage';

const STAGE = deriveStage('65');
const snap = (o: Record<string, number>) => clampGamepad(o);

describe('drawn gamepad', () => {
  it.each([
    ['a face button', { buttons: B.A }, true],
    ['the d-pad', { buttons: B.UP }, true],
    ['a bumper', { buttons: B.LB }, true],
    ['a trigger pulled past its point', { rt: 0.5 }, true],
    ['a trigger barely touched', { lt: 0.1 }, false],
    ['a stick pushed', { lx: 0.8 }, false],
  ] as const)('%s: bounce %s', (_, o, kick) => {
    const g = new DrawnGamepad();
    expect(g.accept(snap(o), 0).kick).toBe(kick);
    expect(g.bounce > 0).toBe(kick);
  });

  it('a held button bounces once; the bounce is capped and settles', () => {
    const g = new DrawnGamepad();
    expect(g.accept(snap({ buttons: B.A }), 0).kick).toBe(true);
    expect(g.accept(snap({ buttons: B.A }), 16).kick).toBe(false);
    g.accept(snap({}), 32);
    g.accept(snap({ buttons: B.A | B.B }), 48);
    g.accept(snap({}), 64);
    g.accept(snap({ buttons: B.X }), 80);
    expect(g.bounce).toBe(1);
    for (let i = 0; i < 30; i++) g.step(1 / 60);
    expect(g.bounce).toBe(0);
  });

  it('is live while in use, and remembers when it last was', () => {
    const g = new DrawnGamepad();
    expect(g.accept(snap({ lx: 0.8 }), 100).live).toBe(true);
    expect(g.accept(snap({}), 200).live).toBe(false);
    expect(g.lastLiveAt).toBe(100);
  });

  it('a pressed button sinks and comes back up to rest; sticks follow the snapshot', () => {
    const g = new DrawnGamepad();
    const bit = Math.log2(B.A);
    g.accept(snap({ buttons: B.A, lx: 1 }), 0);
    for (let i = 0; i < 10; i++) g.step(1 / 60);
    expect(g.anim[bit]).toBeGreaterThan(0.99);
    expect(g.smooth.lx).toBeGreaterThan(0.99);
    g.accept(snap({}), 200);
    for (let i = 0; i < 40; i++) g.step(1 / 60);
    expect(g.anim[bit]).toBe(0);
    expect(Math.abs(g.smooth.lx)).toBeLessThan(0.01);
  });

  it('faces the cat: a point right of the controller lands left of its centre, and a press squashes it', () => {
    const g = new DrawnGamepad();
    const still = g.frame(STAGE);
    expect(g.toWorld(STAGE, { x: 10, y: 0 }).x).toBeLessThan(still.cx);
    g.accept(snap({ buttons: B.A }), 0);
    const pressed = g.frame(STAGE);
    expect(pressed.sx).toBeGreaterThan(still.sx);
    expect(pressed.sy).toBeLessThan(still.sy);
    expect(pressed.cy).toBeGreaterThan(still.cy);
  });
});
