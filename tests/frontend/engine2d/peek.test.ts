import { describe, expect, it } from 'vitest';
import {
  type PeekState,
  type PeekTransform,
  type PeekView,
  peekTransform,
  unpeek,
} from '../../../frontend/src/engine2d/peek';
import { deriveStage } from '../../../frontend/src/engine2d/stage';

const STAGE = deriveStage('65');
const VIEW: PeekView = { scale: 2, offsetX: 40, offsetY: 10, width: 1000, height: 900 };

/** The canvas's translate, rotate, translate in the order the engine applies them. */
function forward(k: PeekTransform, p: { x: number; y: number }) {
  const x = p.x - k.px,
    y = p.y - k.py;
  const c = Math.cos(k.rot),
    s = Math.sin(k.rot);
  return { x: k.px + k.tx + x * c - y * s, y: k.py + k.ty + x * s + y * c };
}

describe('peek transform', () => {
  it('is nothing while the cat is not peeking', () => {
    const k = peekTransform({ amount: 0, hover: 0, edge: 'left' }, STAGE, VIEW, false);
    expect(k).toBeNull();
    expect(unpeek(k, { x: 3, y: 4 })).toEqual({ x: 3, y: 4 });
  });

  it.each([
    ['left', false, 0, 44],
    ['left', false, 1, 58],
    ['right', false, 0, -44],
    ['left', true, 0, 64],
    ['right', true, 1, -78],
  ] as const)(
    'at full peek from the %s (sprite %s, hover %i) the head sits %i in from the edge',
    (edge, sprite, hover, inset) => {
      const k = peekTransform({ amount: 1.3, hover, edge }, STAGE, VIEW, sprite)!;
      const edgeX =
        edge === 'left' ? -VIEW.offsetX / VIEW.scale : (VIEW.width - VIEW.offsetX) / VIEW.scale;
      const head = forward(k, { x: k.px, y: k.py });
      expect(head.x - edgeX).toBeCloseTo(inset);
      expect(head.y).toBeCloseTo((VIEW.height / 2 - VIEW.offsetY) / VIEW.scale);
      expect(Math.sign(k.rot)).toBe(edge === 'left' ? 1 : -1);
    },
  );

  it.each<PeekState>([
    { amount: 0.4, hover: 0, edge: 'left' },
    { amount: 1, hover: 0.5, edge: 'right' },
  ])('unpeek undoes the transform (%o)', (state) => {
    const k = peekTransform(state, STAGE, VIEW, false)!;
    for (const p of [
      { x: 0, y: 0 },
      { x: 210, y: 90 },
      { x: -40, y: 300 },
    ]) {
      const back = unpeek(k, forward(k, p));
      expect(back.x).toBeCloseTo(p.x);
      expect(back.y).toBeCloseTo(p.y);
    }
  });
});
