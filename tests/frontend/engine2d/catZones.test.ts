import { describe, expect, it } from 'vitest';
import { CatZones, type ZoneWorld } from '../../../frontend/src/engine2d/catZones';
import { BLACK_LOOK, headPoint, restPose } from '../../../frontend/src/engine2d/rig';
import { deriveStage } from '../../../frontend/src/engine2d/stage';

const FRAME = { stage: deriveStage('65'), pose: restPose(), look: BLACK_LOOK };
/** A tail lying out in the top right corner, away from the body. */
const TAIL = [
  { x: 380, y: 40 },
  { x: 390, y: 40 },
  { x: 400, y: 40 },
];
const MOVED = TAIL.map((p) => ({ x: p.x, y: p.y + 200 }));

function world(over: Partial<ZoneWorld> = {}, mood: Partial<ZoneWorld['mood']> = {}): ZoneWorld {
  return {
    frame: FRAME,
    peek: null,
    portrait: false,
    mood: { peek: 0, pokedTailAt: -Infinity, recoil: 0, ...mood },
    now: 10_000,
    ...over,
  };
}

describe('cat zones', () => {
  it('finds the head and the tail where they are drawn', () => {
    const z = new CatZones();
    z.tail = TAIL;
    expect(z.at(headPoint(FRAME), world())).not.toBeNull();
    expect(z.at({ x: 390, y: 40 }, world())).toBe('tail');
    expect(z.tailTip).toEqual({ x: 400, y: 40 });
  });

  it.each([
    ['peeking far from the edge, the tail is out of reach', { peek: 0.6 }, null],
    [
      'with no tail drawn',
      { frame: { ...FRAME, look: { ...BLACK_LOOK, tailHidden: true } } },
      null,
    ],
  ] as const)('%s', (_name, over, want) => {
    const z = new CatZones();
    z.tail = TAIL;
    const { peek, ...rest } = { peek: 0, ...over };
    expect(z.at({ x: 390, y: 40 }, world(rest, { peek }))).toBe(want);
  });

  it('a poked tail stays easy to hit where it was for a while, through a run of pokes', () => {
    const z = new CatZones();
    z.tail = TAIL;
    z.poke(10_000, { pokedTailAt: -Infinity, recoil: 0 });
    z.tail = MOVED;
    // Poked again while it still jerks back: the first place is kept.
    z.poke(11_000, { pokedTailAt: 10_000, recoil: 0.8 });
    const w = (now: number) => world({ now }, { pokedTailAt: 11_000 });
    expect(z.at({ x: 390, y: 40 }, w(12_000))).toBe('tail');
    expect(z.at({ x: 390, y: 40 }, w(14_500))).toBeNull();
    // A new run remembers where the tail is now.
    z.poke(18_000, { pokedTailAt: 11_000, recoil: 0.8 });
    z.tail = TAIL;
    expect(z.at({ x: 390, y: 240 }, world({ now: 19_000 }, { pokedTailAt: 18_000 }))).toBe('tail');
  });

  it('a portrait character is touched only on the head, and only while it peeks', () => {
    const z = new CatZones();
    z.tail = TAIL;
    const portrait = (peek: number) => world({ portrait: true }, { peek });
    expect(z.at({ x: 390, y: 40 }, portrait(1))).toBeNull();
    expect(z.at(headPoint(FRAME), portrait(0))).toBeNull();
  });
});
