import { describe, expect, it } from 'vitest';
import { Placement } from '../../../frontend/src/engine2d/placement';

describe("the 2D cat's window placement and gaze", () => {
  it.each([
    ['left', 'left'],
    ['right', 'right'],
    ['top', 'none'],
    [undefined, 'none'],
  ])('reads the edge %j as %j', (edge, want) => {
    const p = new Placement();
    p.setPeekEdge(edge);
    p.setPeekPreview(edge);
    expect([p.peekEdge, p.peekPreview]).toEqual([want, want]);
  });

  it('follows the pointer about the window only when asked to, else about the screen', () => {
    const p = new Placement();
    p.setGazeMode('window');
    expect(p.gazeMode).toBe('window');
    p.setGazeMode('nonsense');
    expect(p.gazeMode).toBe('screen');
  });

  it('takes the anchor, a coordinate that is no number as the middle, and tells when it moved', () => {
    const p = new Placement();
    expect(p.setAnchor(null)).toBe(false);
    expect(p.setAnchor({ x: 0.2, y: Number.NaN })).toBe(true);
    expect(p.anchor).toEqual({ x: 0.2, y: 0.5 });
    expect(p.setAnchor({ x: 0.2, y: 0.5 })).toBe(false);
    expect(p.setAnchor({ x: Infinity, y: 0.5 })).toBe(true);
    expect(p.anchor).toEqual({ x: 0.5, y: 0.5 });
    expect(p.setAnchor(null)).toBe(true);
    expect(p.anchor).toBeNull();
  });
});
