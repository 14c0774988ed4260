// The drawn cat's picture in its order: tail, body, collar, pouch, arms, headwear and the mood marks
// over the head; and the headwear over a sprite character's crown. The order is what matters here:
// a paw over the face goes in front of the collar, the tail fades out as the cat peeks.

import type { CatBehaviour } from './behaviour';
import type { Collar2D } from './collar';
import { drawCrown, drawSantaHat } from './headwear';
import { drawAngerMark, drawDizzyRing } from './moodArt';
import type { Point, RigContext, Side, TypingRig } from './paws';
import type { PrivacyCover } from './privacy';
import {
  type Pose,
  type RigFrame,
  drawArm,
  drawCatBody,
  drawHeadwear,
  drawPrivacyCap,
  drawTail,
  keyboardFarEdgeY,
  spinePoint,
  tailHitPoints,
} from './rig';
import { type TreatFeeder, drawPouch } from './treat';

export type HeadwearKind = 'crown' | 'santa';

/** What the drawn cat's picture reads of the cat's systems. */
export interface DrawnCatParts {
  typing: TypingRig;
  /** The rig context, asked for only when the arms are drawn. */
  rig(): RigContext;
  mood: CatBehaviour;
  cover: PrivacyCover;
  treat: TreatFeeder;
  collar: Collar2D;
  mouth: Point;
  headwear: HeadwearKind | null;
  /** How far a pressed mouse button pushes the paw on it down. */
  mouseDip: number;
}

/** The right paw rests as a short arm while the left one is on the mouse. */
export function shortRest(typing: TypingRig, side: Side): boolean {
  return side === 'right' && typing.paws.left.mode === 'mouse';
}

/**
 * The drawn cat, the arms left out while a fishing scene draws them on its rod. Returns where
 * the tail can be hit this frame.
 */
export function drawDrawnCat(
  ctx: CanvasRenderingContext2D,
  f: RigFrame,
  parts: DrawnCatParts,
  now: number,
  withArms: boolean,
): Point[] | null {
  const { mood, cover, typing } = parts;
  const peekT = Math.min(1, mood.peek);
  const kbEdge = keyboardFarEdgeY(f.stage);
  const tailPoints = tailHitPoints(f, typing.tail, kbEdge);
  if (peekT < 0.55 && !f.look.tailHidden) {
    ctx.save();
    ctx.globalAlpha = peekT > 0.02 ? Math.max(0, 1 - 1.9 * peekT) : 1;
    drawTail(ctx, f, typing.tail, kbEdge);
    ctx.restore();
  }
  drawCatBody(ctx, f);
  const pawsOverFace =
    cover.fade > 0.02 ||
    parts.treat.active ||
    mood.body.groom > 0.08 ||
    (mood.thinkWanted && mood.thinkAmt > 0.08);
  if (pawsOverFace) drawCollar(ctx, f, parts.collar);
  drawPouch(ctx, parts.treat, parts.mouth);
  if (withArms) drawArms(ctx, f, parts);
  if (!pawsOverFace) drawCollar(ctx, f, parts.collar);
  if (!cover.on && parts.headwear) drawHeadwear(ctx, f, parts.headwear);
  drawMoodMarks(ctx, f, mood, now);
  return tailPoints;
}

/** Both arms, a paw over the face wearing the privacy or thinking cap. */
function drawArms(ctx: CanvasRenderingContext2D, f: RigFrame, parts: DrawnCatParts): void {
  const { typing, cover, mood } = parts;
  const rc = parts.rig();
  for (const side of ['left', 'right'] as const) {
    const paw = typing.paws[side];
    drawArm(ctx, f, {
      paw,
      shoulder: typing.shoulder(rc, paw),
      curled: typing.curledTarget(rc, paw),
      mouseDip: paw.mode === 'mouse' ? parts.mouseDip : 0,
      shortRest: shortRest(typing, side),
    });
    if (paw.mode === 'privacy')
      drawPrivacyCap(ctx, f, paw.pos, side === 'left' ? -1 : 1, Math.min(1, cover.fade * 1.4));
    else if (paw.mode === 'think')
      drawPrivacyCap(ctx, f, paw.pos, 1, 0.84 * Math.min(1, mood.thinkAmt));
  }
}

function drawCollar(ctx: CanvasRenderingContext2D, f: RigFrame, collar: Collar2D): void {
  const neck = spinePoint(f, 0.38);
  collar.draw(ctx, neck, 52 * f.look.contour.bodyChubbiness, 0.32 * f.pose.headTilt);
}

/** The anger mark and the dizzy ring over the head. */
export function drawMoodMarks(
  ctx: CanvasRenderingContext2D,
  f: RigFrame,
  mood: CatBehaviour,
  now: number,
): void {
  const top = spinePoint(f, 0);
  const tilt = f.pose.headTilt;
  drawAngerMark(
    ctx,
    { x: top.x - 44 + 30 * Math.sin(tilt), y: top.y + 8 },
    mood.cross,
    now - mood.lastSlamAt,
  );
  drawDizzyRing(
    ctx,
    { x: top.x + 30 * Math.sin(tilt), y: top.y - 30 * Math.cos(tilt) + 16 },
    tilt,
    mood.dizzy,
    mood.starPhase,
  );
}

/** The crown (14 units up) or the Santa hat (8) over a sprite character's crown anchor. */
export function drawSpriteHeadwear(
  ctx: CanvasRenderingContext2D,
  anchor: Point,
  kind: HeadwearKind,
  pose: Pose,
): void {
  ctx.save();
  ctx.translate(anchor.x, anchor.y - (kind === 'crown' ? 14 : 8));
  if (kind === 'crown') drawCrown(ctx, 2.2 * pose.elapsed);
  else drawSantaHat(ctx, pose.hatPhase);
  ctx.restore();
}
