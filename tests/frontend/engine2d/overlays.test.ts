import { beforeEach, describe, expect, it, vi } from 'vitest';
import { quietCat } from './quietCat';
import type { KeyBubbles } from '../../../frontend/src/engine2d/keyBubbles';
import {
  type OverlayFrame,
  type OverlayLayers,
  WHALE_EDGE_PAWS,
  drawOverlays,
  edgePawLook,
} from '../../../frontend/src/engine2d/overlays';
import { BLACK_LOOK, type RigFrame, restPose } from '../../../frontend/src/engine2d/rig';
import { deriveStage } from '../../../frontend/src/engine2d/stage';

/** What was drawn, in order; the context's lean shows as "lean" and "unlean". */
const steps: string[] = [];

vi.mock('../../../frontend/src/engine2d/catDrawing', () => ({
  drawMoodMarks: () => void steps.push('marks'),
}));
vi.mock('../../../frontend/src/engine2d/moodArt', () => ({
  drawParticles: () => void steps.push('particles'),
}));
vi.mock('../../../frontend/src/engine2d/peek', async (load) => ({
  ...(await load<typeof import('../../../frontend/src/engine2d/peek')>()),
  drawEdgePaws: (_c: unknown, _s: unknown, _v: unknown, paw: { fill: string }) =>
    void steps.push(`paws:${paw.fill}`),
}));

const ctx = {
  save: () => void steps.push('save'),
  restore: () => void steps.push('restore'),
  translate: () => void steps.push('translate'),
  rotate: () => void steps.push('rotate'),
} as unknown as CanvasRenderingContext2D;

const rig: RigFrame = { stage: deriveStage('65'), pose: restPose(), look: BLACK_LOOK };

function frame(peek: number): OverlayFrame {
  const mood = quietCat();
  mood.peeking.amount = peek;
  return {
    mood,
    peek: { amount: peek, hover: 0, edge: 'left' },
    view: { scale: 1, offsetX: 0, offsetY: 0, width: 420, height: 440 },
    lean: peek > 0 ? { tx: 5, ty: 0, rot: 0.3, px: 200, py: 100 } : null,
    bubbles: { draw: () => void steps.push('bubbles') } as unknown as KeyBubbles,
  };
}

const all: OverlayLayers = {
  marks: rig,
  edgePaws: edgePawLook(BLACK_LOOK),
  stylus: () => void steps.push('stylus'),
  bubbles: true,
};

beforeEach(() => void (steps.length = 0));

describe('what lies in front of the 2D cat', () => {
  it('draws the marks leaning with the peek, then the edge paws, the stylus and the bubbles', () => {
    drawOverlays(ctx, frame(0.3), all, 0);
    expect(steps).toEqual([
      'save',
      'translate',
      'rotate',
      'translate',
      'marks',
      'particles',
      'restore',
      `paws:${BLACK_LOOK.paw}`,
      'stylus',
      'bubbles',
    ]);
  });

  it('draws only the layers asked for', () => {
    drawOverlays(
      ctx,
      frame(0),
      { ...all, marks: null, stylus: null, edgePaws: WHALE_EDGE_PAWS },
      0,
    );
    expect(steps).toEqual([`paws:${WHALE_EDGE_PAWS.fill}`, 'bubbles']);
  });

  it.each([
    [0.4, true],
    [0.41, false],
    [2, false],
  ])('at a peek of %d shows the bubbles: %s', (peek, shown) => {
    drawOverlays(ctx, frame(peek), { ...all, marks: null, stylus: null, edgePaws: null }, 0);
    expect(steps.includes('bubbles')).toBe(shown);
  });
});
