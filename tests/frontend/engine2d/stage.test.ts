import { describe, expect, it } from 'vitest';
import { type KeyDef, LAYOUT_IDS, getLayout } from '../../../frontend/src/models/keyboardLayouts';
import {
  type KeyBubble,
  type Orientation,
  bubbleStartX,
  deriveStage,
  keyAtLocal,
  keyCapRect,
  keyWorldCenter,
  layoutBubbleRow,
  localToWorld,
  worldToLocal,
} from '../../../frontend/src/engine2d/stage';
import { rightButtonColor } from '../../../frontend/src/engine2d/desk';

const ORIENTATIONS: Orientation[] = ['viewer', 'cat'];

describe('stage per layout', () => {
  it.each([
    ['65', 420, 440, 196, 214, 74],
    ['macbook', 420, 440, 196, 214, 88],
    ['98', 480, 450, 238, 254, 96],
    ['108', 540, 456, 278, 290, 96],
  ] as const)('%s: %ix%i, cat at %i, keyboard at %i, depth %i', (id, w, h, cat, kb, depth) => {
    const s = deriveStage(id);
    expect([s.w, s.h, s.catCenterX, s.kbCenterX, s.kbDepth, s.catHeight]).toEqual([
      w,
      h,
      cat,
      kb,
      depth,
      226,
    ]);
  });

  it('hiding the mouse centres keyboard and cat; the trackpad shifts the keyboard 24 right', () => {
    const hidden = deriveStage('65', { mouseVisible: false });
    expect(hidden.kbCenterX).toBe(210);
    expect(hidden.catCenterX).toBe(204);
    expect(deriveStage('65', { mouseVisible: false, tablet: true }).kbCenterX).toBe(214);
    const pad = deriveStage('98', { trackpad: true });
    expect(pad.kbCenterX).toBe(254 + 24);
    expect(pad.mouseBaseX).toBeLessThan(pad.kbCenterX - pad.kbWidth / 2);
  });

  it('local and world coordinates round-trip through the tilt', () => {
    const s = deriveStage('108');
    const w = localToWorld(s, 40, -12, 3);
    const l = worldToLocal(s, w.x, w.y, 3);
    expect(l.x).toBeCloseTo(40, 9);
    expect(l.y).toBeCloseTo(-12, 9);
  });
});

describe('key hit test', () => {
  /** The local centre of a key's cap. */
  const capCentre = (id: string, layoutId: string, o: Orientation, key: KeyDef) => {
    const s = deriveStage(layoutId as never);
    const r = keyCapRect(s, getLayout(layoutId), o, key);
    return { s, x: r.left + r.width / 2, y: r.top + r.height / 2, id };
  };

  it("the centre of every key's cap hits that key, in both orientations, on every layout", () => {
    for (const id of LAYOUT_IDS) {
      const layout = getLayout(id);
      for (const o of ORIENTATIONS) {
        for (const key of layout.keys) {
          const c = capCentre(key.id, id, o, key);
          expect(keyAtLocal(c.s, layout, o, c.x, c.y)?.id, `${id}/${o}/${key.id}`).toBe(key.id);
        }
      }
    }
  });

  it('in orientation cat the leftmost key on screen is the rightmost key of the mirrored row', () => {
    const layout = getLayout('65');
    const s = deriveStage('65');
    const leftmost = (o: Orientation, rowY: number) => {
      let best: KeyDef | null = null,
        bestLeft = Infinity;
      for (const k of layout.keys.filter((k) => k.row === rowY)) {
        const r = keyCapRect(s, layout, o, k);
        if (r.left < bestLeft) {
          bestLeft = r.left;
          best = k;
        }
      }
      return best!.id;
    };
    expect(leftmost('viewer', 0)).toBe('esc');
    expect(leftmost('cat', 0)).toBe('bs');
    // The near row on screen in orientation cat is the function/number row.
    const esc = keyCapRect(s, layout, 'cat', layout.keys[0]!);
    const space = keyCapRect(
      s,
      layout,
      'cat',
      layout.keys.find((k) => k.id === 'space')!,
    );
    expect(esc.top).toBeGreaterThan(space.top);
  });

  it('points off the board or in a gap hit nothing', () => {
    const s = deriveStage('65');
    const layout = getLayout('65');
    expect(keyAtLocal(s, layout, 'viewer', 0.55 * s.kbWidth, 0)).toBeNull();
    expect(keyAtLocal(s, layout, 'viewer', 0, 0.6 * s.kbDepth)).toBeNull();
    // The gap left of the arrow cluster on macbook: right of `left`, above `down`? none: the right edge beyond the board.
    expect(keyAtLocal(s, layout, 'viewer', 0.53 * s.kbWidth, -0.55 * s.kbDepth)).toBeNull();
  });
});

describe('key centres', () => {
  it('lie on the keyboard surface and keep their left-to-right order along a row', () => {
    for (const id of LAYOUT_IDS) {
      const s = deriveStage(id);
      const layout = getLayout(id);
      for (const o of ORIENTATIONS) {
        const row = layout.keys.filter((k) => k.row === 2);
        const xs = row.map(
          (k) =>
            worldToLocal(s, keyWorldCenter(s, layout, o, k).x, keyWorldCenter(s, layout, o, k).y).x,
        );
        for (const x of xs) expect(Math.abs(x)).toBeLessThanOrEqual(s.kbWidth / 2 - 15 + 1e-9);
        const sorted = [...xs].sort((a, b) => (o === 'viewer' ? a - b : b - a));
        expect(xs).toEqual(sorted);
      }
    }
  });
});

describe('key bubbles', () => {
  const bubble = (id: number, label: string, isSpace = false): KeyBubble => ({
    id,
    label,
    isSpace,
    x: 0,
    targetX: 0,
    y: 292,
    targetY: 258,
    rotation: 0,
    createdAt: 0,
    lifetime: 940,
  });

  it('lays the row out centred over the keyboard with 3.5 gaps', () => {
    const s = deriveStage('65');
    const row = [bubble(1, 'A'), bubble(2, 'Tab'), bubble(3, '', true)];
    layoutBubbleRow(s, row);
    const widths = [25, Math.max(25, 7.5 * 3 + 14), 40];
    const total = widths.reduce((a, b) => a + b) + 7;
    expect(row[0]!.targetX).toBeCloseTo(s.kbCenterX + 12 - total / 2 + 12.5, 9);
    expect(row[1]!.targetX - row[0]!.targetX).toBeCloseTo(12.5 + 3.5 + widths[1]! / 2, 9);
    expect(row[2]!.targetX - row[1]!.targetX).toBeCloseTo(widths[1]! / 2 + 3.5 + 20, 9);
  });

  it('keeps a long row inside the stage and the start point inside its bounds', () => {
    const s = deriveStage('65');
    const row = Array.from({ length: 6 }, (_, i) => bubble(i, 'PgDn'));
    layoutBubbleRow(s, row);
    expect(row[0]!.targetX - 18.5).toBeGreaterThanOrEqual(126);
    expect(bubbleStartX(s, -1000)).toBe(125);
    expect(bubbleStartX(s, 5000)).toBe(s.w - 105);
    expect(bubbleStartX(deriveStage('108'), -1000)).toBe(145);
  });
});

describe('mouse button colours', () => {
  it.each([
    ['#d2f244', '#ff7b3b'],
    ['#f0a030', '#58c7ff'],
    ['#FFB000', '#58c7ff'],
    ['#ea9446', '#58c7ff'],
    ['#e8c000', '#ff7b3b'],
    ['#7ac7ff', '#ff7b3b'],
    ['rgb(255, 160, 0)', '#ff7b3b'],
  ])('left %s -> right %s', (left, right) => {
    expect(rightButtonColor(left)).toBe(right);
  });
});
