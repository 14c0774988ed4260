// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { layoutBar } from '../../../frontend/src/activities/fishingBar';

function bar(width: number): HTMLElement {
  const el = document.createElement('div');
  Object.defineProperty(el, 'offsetWidth', { value: width });
  return el;
}

const px = (v: string) => Number.parseFloat(v);
const scaleOf = (transform: string) => Number(/scale\(([\d.]+)\)/.exec(transform)![1]);

describe('the fishing bar under the 3D pond', () => {
  // window w × h, bar width, pond front, then where the choice goes
  it.each([
    [400, 300, 180, { x: 200, y: 190 }, 'below'],
    [400, 300, 180, { x: 390, y: 200 }, 'below'],
    [400, 300, 180, { x: 10, y: 280 }, 'above'],
    [200, 260, 300, { x: 60, y: 150 }, 'below'],
  ] as const)(
    '%i × %i, a %i px bar at the pond front %o: on screen, choice %s',
    (w, h, bw, front, side) => {
      const b = bar(bw);
      const choice = document.createElement('div');
      layoutBar(b, choice, front, w, h);
      const scale = scaleOf(b.style.transform);
      const half = (bw * scale) / 2;
      const left = px(b.style.left);
      const top = px(b.style.top);
      // The bar (centred on its left) and its 34 px height stay inside the window.
      expect(left - half).toBeGreaterThanOrEqual(5 - 0.5);
      expect(left + half).toBeLessThanOrEqual(w - 5 + 0.5);
      expect(top + 34 * scale).toBeLessThanOrEqual(h);
      expect(top).toBeGreaterThanOrEqual(Math.round(h * 0.62));
      expect(px(choice.style.left)).toBe(left);
      if (side === 'below') {
        expect(px(choice.style.top)).toBe(top + 34);
        expect(choice.style.transform).toContain('translate(-50%, 0)');
      } else {
        expect(px(choice.style.top)).toBe(top - 36);
        expect(choice.style.transform).toContain('translate(-50%, -100%)');
      }
    },
  );

  it('a bar wider than the window shrinks, but not below half its size', () => {
    const b = bar(400);
    layoutBar(b, null, { x: 100, y: 100 }, 150, 300);
    expect(scaleOf(b.style.transform)).toBe(0.52);
    layoutBar(b, null, { x: 100, y: 100 }, 300, 300);
    expect(scaleOf(b.style.transform)).toBeCloseTo(290 / 400, 3);
  });
});
