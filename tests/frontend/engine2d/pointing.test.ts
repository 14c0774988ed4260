import { describe, expect, it } from 'vitest';
import { PointingDevices } from '../../../frontend/src/engine2d/pointing';
import { deriveStage } from '../../../frontend/src/engine2d/stage';
import { getLayout } from '../../../frontend/src/models/keyboardLayouts';

const STAGE = deriveStage('65');
const LAYOUT = getLayout('65');
const AWAKE = { sleepy: false, typing: false, mirrored: false };

/** Steps the device for `ms` in 16 ms frames from `from`. */
function run(d: PointingDevices, from: number, ms: number, penDrawing = false): number {
  let t = from;
  while (t < from + ms) {
    t += 16;
    d.step(0.016, t, penDrawing);
  }
  return t;
}

describe('pointing devices', () => {
  it('the mouse glides toward the pointer, to the other side when the cat faces the keys', () => {
    for (const mirrored of [false, true]) {
      const d = new PointingDevices();
      expect(d.follow(0.9, 0.5, 0, { ...AWAKE, mirrored })).toBe('moved');
      run(d, 0, 600);
      expect(d.offset.x).toBeCloseTo(mirrored ? -8 : 8, 1);
    }
  });

  it('turning the cat round puts the mouse on its other side', () => {
    const d = new PointingDevices();
    d.follow(0.9, 0.5, 0, AWAKE);
    run(d, 0, 600);
    d.mirror();
    expect(d.offset.x).toBeCloseTo(-8, 1);
    run(d, 600, 600);
    expect(d.offset.x).toBeCloseTo(-8, 1);
  });

  it.each([
    ['a move too small to see', 0.502, AWAKE, 'still'],
    ['the same move while the cat dozes', 0.505, { ...AWAKE, sleepy: true }, 'still'],
    ['the jitter typing gives the pointer', 0.51, { ...AWAKE, typing: true }, 'jitter'],
    ['a real move while typing', 0.53, { ...AWAKE, typing: true }, 'moved'],
  ] as const)('%s: %s', (_name, x, o, want) => {
    const d = new PointingDevices();
    d.follow(0.5, 0.5, 0, AWAKE);
    expect(d.follow(x, 0.5, 100, o)).toBe(want);
    expect(d.lastMoveAt).toBe(want === 'moved' ? 100 : 0);
  });

  it('a hidden mouse follows nothing, but the pointer is still remembered', () => {
    const d = new PointingDevices();
    d.mouseVisible = false;
    expect(d.follow(0.9, 0.1, 0, AWAKE)).toBe('unseen');
    expect(d.lastGlobal).toEqual({ x: 0.9, y: 0.1 });
    run(d, 0, 600);
    expect(d.offset).toEqual({ x: 0, y: 0 });
  });

  it('a button held without any activity lets go by itself after ten seconds', () => {
    const d = new PointingDevices();
    d.press('right', 0);
    let t = run(d, 0, 9_000);
    expect(d.buttons.right.down).toBe(true);
    expect(d.buttons.right.amount).toBe(1);
    t = run(d, t, 1_200);
    expect(d.buttons.right.down).toBe(false);
    run(d, t, 400);
    expect(d.buttons.right.amount).toBe(0);
  });

  it('the paw rests toward the pressed button, and lower while one is pressed', () => {
    const d = new PointingDevices();
    const rest = d.pawTarget(STAGE, LAYOUT, false, 0);
    d.press('left', 0);
    const left = d.pawTarget(STAGE, LAYOUT, false, 0);
    d.release('left');
    run(d, 0, 400);
    d.press('right', 400);
    const right = d.pawTarget(STAGE, LAYOUT, false, 400);
    expect(left.x).toBeGreaterThan(rest.x);
    expect(right.x).toBeLessThan(rest.x);
    expect(left.y).toBeGreaterThan(rest.y);
  });

  it('trackpad contacts count as use; bad contacts are dropped', () => {
    const d = new PointingDevices();
    d.setTrackpad(true);
    expect(d.touch([{ id: 1, x: Number.NaN, y: 0.2 }, null], 50)).toBe(false);
    expect(d.use(50).held).toBe(false);
    expect(d.touch([{ id: 1, x: 0.2, y: 0.2 }], 100)).toBe(true);
    expect(d.use(100)).toEqual({ busy: false, recent: true, held: true });
    expect(d.use(1000)).toEqual({ busy: false, recent: false, held: true });
    expect(d.use(3000).held).toBe(false);
  });
});
