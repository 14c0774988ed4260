// Where worn accessories and painted parts sit over the drawn cat this frame, for the page to draw
// after the engine's own picture: the head and neck (where a collar or a hat goes, how wide the
// neck is drawn and how it turns), and each arm's shoulder, paw and weights.

import type { Point, Side, TypingRig, RigContext } from './paws';
import { type RigFrame, spinePoint } from './rig';

/** The head and neck of the drawn cat, in logical units. */
export interface NeckFrame {
  head: Point;
  neck: Point;
  neckAngle: number;
  headTilt: number;
  faceShift: number;
  neckHalfWidth: number;
  neckTurn: number;
}

export interface AccessoryFrame extends NeckFrame {
  ctx: CanvasRenderingContext2D;
  view: { scale: number; offsetX: number; offsetY: number };
  peek: { tx: number; ty: number; rot: number; px: number; py: number } | null;
  peekAmount: number;
}

export interface ArmFrame {
  side: Side;
  shoulder: Point;
  paw: Point;
  /** Where the paw tucks in while curled. */
  curled: Point;
  idle: number;
  curl: number;
  squash: number;
  /** The resting weight goes to a short arm rather than the leg on the body. */
  shortRest: boolean;
}

export interface PartsFrame extends AccessoryFrame {
  rig: RigFrame;
  tail: [Point, Point, Point, Point] | null;
  arms: ArmFrame[];
  /**
   * Draws again what lies over the cat: with `head` the anger mark, dizzy ring, particles and
   * screen-edge paws; with `bubbles` the key bubbles and mouse badges.
   */
  redrawOverlays(head: boolean, bubbles: boolean): void;
}

/**
 * The neck follows the upper spine's lean and part of the head's tilt; it is as wide as the cat's
 * head and body make it (a fox face narrower, a square jaw wider) and narrows as it is scruffed.
 */
export function neckFrame(f: RigFrame): NeckFrame {
  const p = f.pose;
  const a = spinePoint(f, 0.3),
    b = spinePoint(f, 0.54);
  const k = Math.atan2(a.x - b.x, Math.max(1, b.y - a.y));
  const c = f.look.contour;
  const scruff = Math.min(1, p.scruff);
  const w =
    f.look.kind === 'custom'
      ? (0.48 * c.headWidth + 0.52 * c.bodyChubbiness) *
        (1 + 0.08 * c.jawSquareness) *
        (c.faceShape === 'fox' ? 0.9 : 1) *
        (1 - 0.063 * scruff)
      : 1 - 0.45 * 0.14 * scruff;
  return {
    head: spinePoint(f, 0.24),
    neck: spinePoint(f, 0.405),
    neckAngle: 0.72 * k + 0.28 * p.headTilt,
    headTilt: p.headTilt,
    faceShift: 0.6 * p.faceTurn,
    neckHalfWidth: Math.min(72, Math.max(40, 52.5 * w)),
    neckTurn: Math.min(11, Math.max(-11, 0.28 * p.faceTurn)),
  };
}

/** Each arm's shoulder, paw and weights, for parts painted over the arms. */
export function armFrames(
  typing: TypingRig,
  rc: RigContext,
  shortRest: (side: Side) => boolean,
): ArmFrame[] {
  return (['left', 'right'] as const).map((side) => {
    const paw = typing.paws[side];
    return {
      side,
      shortRest: shortRest(side),
      shoulder: typing.shoulder(rc, paw),
      paw: { x: paw.pos.x, y: paw.pos.y },
      curled: typing.curledTarget(rc, paw),
      idle: paw.idleWeight,
      curl: paw.curlWeight,
      squash: paw.impactSquash,
    };
  });
}
