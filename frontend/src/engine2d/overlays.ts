// What lies in front of the character, in its order: the mood marks over the head, the paws
// gripping a parked screen edge, the stylus and the key bubbles. The engine draws them after the
// character; painted parts draw over the cat and ask for the ones they cover again.

import type { CatBehaviour } from './behaviour';
import { drawMoodMarks } from './catDrawing';
import type { KeyBubbles } from './keyBubbles';
import { drawParticles } from './moodArt';
import {
  type EdgePawLook,
  type PeekState,
  type PeekTransform,
  type PeekView,
  applyPeek,
  drawEdgePaws,
} from './peek';
import type { Look, RigFrame } from './rig';

/** Past this much of a peek the bubbles no longer show. */
const BUBBLES_GONE_PEEK = 0.4;

/** The whale's paws and sleeve at the screen edge. */
export const WHALE_EDGE_PAWS: EdgePawLook = {
  fill: '#fde7df',
  outline: 'rgba(120, 80, 70, 0.45)',
  sleeve: '#23306b',
};

/** A drawn cat's paws at the screen edge. */
export const edgePawLook = (look: Look): EdgePawLook => ({
  fill: look.paw,
  outline: look.outline ?? null,
});

export interface OverlayFrame {
  mood: CatBehaviour;
  peek: PeekState;
  view: PeekView;
  /** The peek's lean, for the marks over the head. */
  lean: PeekTransform | null;
  bubbles: KeyBubbles;
}

/** Which overlays to draw; each one left out is null or false. */
export interface OverlayLayers {
  /** The drawn cat whose mood marks and particles go over its head, leaning with the peek. */
  marks: RigFrame | null;
  edgePaws: EdgePawLook | null;
  stylus: ((ctx: CanvasRenderingContext2D) => void) | null;
  bubbles: boolean;
}

/** The overlays asked for, in logical units; `ctx` carries the view's transform. */
export function drawOverlays(
  ctx: CanvasRenderingContext2D,
  f: OverlayFrame,
  layers: OverlayLayers,
  now: number,
): void {
  if (layers.marks) {
    ctx.save();
    applyPeek(ctx, f.lean);
    drawMoodMarks(ctx, layers.marks, f.mood, now);
    drawParticles(ctx, f.mood.particles, now, true);
    ctx.restore();
  }
  if (layers.edgePaws) drawEdgePaws(ctx, f.peek, f.view, layers.edgePaws);
  layers.stylus?.(ctx);
  if (layers.bubbles && Math.min(1, f.mood.peek) <= BUBBLES_GONE_PEEK) f.bubbles.draw(ctx, now);
}
