import { describe, expect, it } from 'vitest';
import { KeyBubbles } from '../../../frontend/src/engine2d/keyBubbles';
import { BUBBLE_LIFETIME_MS, MAX_BUBBLES, deriveStage } from '../../../frontend/src/engine2d/stage';
import { MOUSE_BADGE_LIFETIME_MS } from '../../../frontend/src/engine2d/desk';

const STAGE = deriveStage('65');

function strike(fx: KeyBubbles, labels: string[], now = 0): void {
  for (const label of labels) fx.spawnKey(STAGE, label, false, STAGE.kbCenterX, now);
}

describe('key bubbles', () => {
  it('a full row lets the oldest bubble go', () => {
    const fx = new KeyBubbles(() => 0.5);
    const labels = Array.from({ length: MAX_BUBBLES + 2 }, (_, i) => String.fromCharCode(65 + i));
    strike(fx, labels);
    expect(fx.bubbles.map((b) => b.label)).toEqual(labels.slice(2));
  });

  it('an empty label makes no bubble', () => {
    const fx = new KeyBubbles();
    strike(fx, ['']);
    expect(fx.active).toBe(false);
  });

  it('bubbles and badges never share an id', () => {
    const fx = new KeyBubbles(() => 0.5);
    strike(fx, ['A']);
    fx.spawnBadge('left', '#fff', { x: 300, y: 300 }, 0);
    strike(fx, ['B']);
    fx.spawnBadge('right', '#fff', { x: 300, y: 300 }, 0);
    const ids = [...fx.bubbles, ...fx.badges].map((b) => b.id);
    expect(new Set(ids).size).toBe(4);
  });

  it.each([
    ['left', 'LMB', 290],
    ['middle', 'MMB', 300],
    ['right', 'RMB', 310],
  ] as const)('a %s click shows %s at x %i', (button, label, x) => {
    const fx = new KeyBubbles();
    fx.spawnBadge(button, '#123', { x: 300, y: 200 }, 0);
    expect(fx.badges[0]).toMatchObject({ label, x, y: 170, color: '#123' });
  });

  it('keeps two badges at most, and a badge stays clear of the left edge', () => {
    const fx = new KeyBubbles();
    for (let i = 0; i < 3; i++) fx.spawnBadge('left', '#fff', { x: 5, y: 100 }, i);
    expect(fx.badges.map((b) => b.createdAt)).toEqual([1, 2]);
    expect(fx.badges[0]!.x).toBe(24);
  });

  it('expired bubbles go and the survivors close up the row', () => {
    const fx = new KeyBubbles(() => 0.5);
    strike(fx, ['A', 'B'], 0);
    strike(fx, ['C'], 500);
    const alone = new KeyBubbles(() => 0.5);
    strike(alone, ['C'], 0);
    fx.step(STAGE, 0.016, BUBBLE_LIFETIME_MS + 1);
    expect(fx.bubbles.map((b) => b.label)).toEqual(['C']);
    expect(fx.bubbles[0]!.targetX).toBeCloseTo(alone.bubbles[0]!.targetX);
  });

  it('bubbles rise toward their place; everything has gone once the last lifetime ends', () => {
    const fx = new KeyBubbles(() => 0.5);
    strike(fx, ['A']);
    fx.spawnBadge('left', '#fff', { x: 300, y: 300 }, 0);
    const start = fx.bubbles[0]!.y;
    for (let now = 16; now < 400; now += 16) fx.step(STAGE, 0.016, now);
    expect(fx.bubbles[0]!.y).toBeLessThan(start);
    expect(fx.badges).toHaveLength(1);
    fx.step(STAGE, 0.016, Math.max(BUBBLE_LIFETIME_MS, MOUSE_BADGE_LIFETIME_MS));
    expect(fx.active).toBe(false);
  });
});
