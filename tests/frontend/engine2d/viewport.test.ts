import { describe, expect, it } from 'vitest';
import { type ViewCanvas, Viewport } from '../../../frontend/src/engine2d/viewport';

const STAGE = { w: 420, h: 440 };

/** A canvas in a box of `w` × `h` CSS pixels at (left, top) of the page. */
function fakeCanvas(w: number, h: number, left = 0, top = 0): ViewCanvas {
  const c = {
    width: 0,
    height: 0,
    clientWidth: w,
    clientHeight: h,
    parentElement: null,
    getBoundingClientRect: () =>
      ({ left, top, width: c.clientWidth, height: c.clientHeight }) as DOMRect,
  };
  return c;
}

describe('viewport', () => {
  it('sizes the canvas to its box, or to the stage while the box has no size', () => {
    for (const [w, h, want] of [
      [300, 200, [300, 200]],
      [0, 0, [420, 440]],
    ] as const) {
      const c = fakeCanvas(w, h);
      new Viewport(c, true, false).resize(STAGE);
      expect([c.width, c.height]).toEqual(want);
    }
  });

  it.each([
    // The pet window: the stage sits in the bottom right corner, never above the user's size.
    ['pet window, room to spare', false, 1, [840, 880], { scale: 1, offsetX: 420, offsetY: 440 }],
    ['pet window, half size', false, 0.5, [840, 880], { scale: 0.5, offsetX: 630, offsetY: 660 }],
    ['pet window, too small', false, 1, [210, 300], { scale: 0.5, offsetX: 0, offsetY: 80 }],
    // Embedded in a page: centred with a margin, a little low; past full size it grows slowly.
    ['embedded', true, 1, [420, 440], { scale: 0.86, offsetX: 29.4, offsetY: 32.032 }],
    ['embedded, enlarged', true, 1.5, [420, 440], { scale: 0.989, offsetX: 2.31, offsetY: 2.5168 }],
  ] as const)('%s', (_name, embedded, size, [w, h], want) => {
    const v = new Viewport(fakeCanvas(w, h), embedded, false);
    v.renderScale = size;
    v.resize(STAGE);
    expect(v.view.scale).toBeCloseTo(want.scale, 6);
    expect(v.view.offsetX).toBeCloseTo(want.offsetX, 6);
    expect(v.view.offsetY).toBeCloseTo(want.offsetY, 6);
  });

  it('carries points between the page and the stage both ways', () => {
    const v = new Viewport(fakeCanvas(300, 320, 40, 60), false, false);
    v.renderScale = 0.6;
    v.resize(STAGE);
    for (const p of [
      { x: 0, y: 0 },
      { x: 210, y: 300 },
      { x: 420, y: 440 },
    ]) {
      const c = v.logicalToClient(p.x, p.y);
      const back = v.clientToLogical(c.x, c.y)!;
      expect(back.x).toBeCloseTo(p.x, 6);
      expect(back.y).toBeCloseTo(p.y, 6);
    }
    // The stage's far corner is the box's far corner.
    const corner = v.logicalToClient(420, 440);
    expect(corner.x).toBeCloseTo(340, 6);
    expect(corner.y).toBeCloseTo(380, 6);
  });

  it('has no stage point while the canvas is not laid out', () => {
    const v = new Viewport(fakeCanvas(0, 0), false, false);
    v.resize(STAGE);
    expect(v.clientToLogical(10, 10)).toBeNull();
  });
});
