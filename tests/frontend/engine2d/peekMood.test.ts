import { describe, expect, it } from 'vitest';
import { makeSprings } from '../../../frontend/src/engine2d/mood';
import { type PeekEdge, PeekMood } from '../../../frontend/src/engine2d/peekMood';

const fresh = () => new PeekMood(makeSprings());

describe('the peek from a screen edge', () => {
  it('reacts to each edge once, and keeps the side it leaned from after leaving', () => {
    const p = fresh();
    expect(p.park('left')).toBe('parked');
    expect(p.edgeChanged('left')).toBe(false);
    expect(p.park('left')).toBeNull();
    expect(p.park('none')).toBe('unparked');
    expect(p.visualEdge).toBe('left');
    expect(p.park('right')).toBe('parked');
    expect(p.visualEdge).toBe('right');
  });

  it('shows a preview once, and again after the edge is reported', () => {
    const p = fresh();
    expect(p.preview('right')).toBe(true);
    expect(p.visualEdge).toBe('right');
    expect(p.preview('right')).toBe(false);
    p.park('none');
    expect(p.preview('right')).toBe(true);
    expect(p.preview('none')).toBe(false);
  });

  const settle = (
    edge: PeekEdge,
    preview: PeekEdge,
    lifted: boolean,
    over: boolean,
    privacy = false,
  ) => {
    const p = fresh();
    for (let i = 0; i < 240; i++)
      p.step({ dt: 1 / 60, privacy, peekEdge: edge, peekPreview: preview }, lifted, over);
    return { lean: p.amount, hover: p.hover };
  };

  it.each([
    ['parked', 'left', 'none', false, false, 1, 0, false],
    ['parked with the pointer over the cat', 'left', 'none', false, true, 1, 1, false],
    ['parked, pointer over, typing privately', 'left', 'none', false, true, 1, 0, true],
    ['lifted off a parked edge', 'left', 'none', true, false, 0, 0, false],
    ['previewing while dragged', 'none', 'right', true, false, 0.9, 1, false],
    ['nowhere near an edge', 'none', 'none', false, true, 0, 0, false],
  ] as const)('%s', (_name, edge, preview, lifted, over, lean, hover, privacy) => {
    const got = settle(edge, preview, lifted, over, privacy);
    expect(got.lean).toBeCloseTo(lean, 2);
    expect(got.hover).toBeCloseTo(hover, 2);
  });
});
