// Where the drawn cat's head, ears and body squash aim each frame, from its moods, its typing and
// a treat in front of it. The engine steps its springs toward these targets.

import type { CatBehaviour } from './behaviour';

/** The typing rig's sway and lean this frame. */
export interface AimTyping {
  sway: number;
  hunch: number;
  rock: number;
  spineLean: number;
  typingEnergy: number;
}

export type AimMood = Pick<
  CatBehaviour,
  | 'sleepAmount'
  | 'curious'
  | 'body'
  | 'scruff'
  | 'shape'
  | 'gaze'
  | 'chin'
  | 'wobblePhase'
  | 'dizzy'
  | 'thinkAmt'
  | 'thinkPhase'
  | 'swing'
  | 'cross'
  | 'peek'
  | 'peekHover'
  | 'squint'
  | 'glance'
  | 'huffDir'
>;

/** A treat held out, if any: how far its tip is right of the cat, and how the cat takes it. */
export interface AimTreat {
  active: boolean;
  licking: boolean;
  dx: number;
  lick: number;
  bliss: number;
  impatience: number;
}

/** The body squashes down asleep and stretches up curious, yawning, stretching or lifted. */
export function squashTarget(m: AimMood): number {
  const peek = Math.min(1, m.peek);
  return (
    (0.35 * m.sleepAmount -
      0.25 * m.curious -
      0.3 * m.body.yawn -
      0.38 * m.body.stretch -
      0.28 * Math.min(1, m.scruff)) *
    (1 - peek)
  );
}

/** The head's tilt: the typing sway, the mood's shapes, a wobble when dizzy, a treat's pull. */
export function headTiltTarget(t: AimTyping, m: AimMood, treat: AimTreat, elapsed: number): number {
  const scruff = Math.min(1, m.scruff);
  const chinSway = 0.1 * Math.sin(3.4 * elapsed) * m.chin;
  const dizzyWobble = 0.21 * Math.sin(m.wobblePhase) * m.dizzy * (1 - 0.55 * scruff);
  let treatTilt = 0;
  if (treat.active)
    treatTilt = treat.licking ? 0.1 * Math.sin(treat.lick / 2) : 0.14 * Math.tanh(treat.dx / 110);
  return (
    0.18 * t.sway +
    t.hunch * (0.065 * t.rock - 0.02) +
    0.085 * t.spineLean +
    m.shape.tilt +
    0.16 * m.curious * m.gaze.x +
    0.08 * m.sleepAmount +
    chinSway -
    0.16 * scruff * m.swing +
    dizzyWobble +
    treatTilt +
    (0.11 + 0.03 * Math.sin(m.thinkPhase)) * m.thinkAmt
  );
}

/**
 * The ears prick up at typing, curiosity, a peek and a treat on its way, and fold back when
 * cross, lifted, dizzy, yawning or asleep. A sprite character has no drawn ears to move.
 */
export function earPerkTarget(
  t: AimTyping,
  m: AimMood,
  treat: AimTreat,
  privacyFade: number,
  drawn: boolean,
): number {
  if (!drawn) return 0;
  const cross = m.cross,
    peek = Math.min(1, m.peek);
  return (
    0.12 * t.typingEnergy * (1 - cross) +
    0.16 * m.curious +
    0.08 * m.thinkAmt +
    0.14 * peek * (0.4 + 0.6 * m.peekHover) * (1 - privacyFade) +
    (treat.active && !treat.licking ? 0.16 : 0) -
    0.2 * treat.bliss -
    0.34 * treat.impatience -
    0.18 * m.squint -
    0.58 * cross -
    0.22 * Math.min(1, m.scruff) -
    0.28 * m.dizzy -
    0.26 * m.body.yawn -
    0.22 * m.body.stretch -
    0.12 * m.sleepAmount
  );
}

/**
 * The face turns with the gaze (less when cross, glancing at its tail or thinking), away in a
 * huff, and with the typing lean; toward a treat; and not at all under privacy. After a quiet
 * spell a hunched cat turns a little toward the screen.
 */
export function faceTurnTarget(
  t: AimTyping,
  m: AimMood,
  treat: AimTreat,
  privacy: boolean,
  idleForMs: number,
): number {
  if (privacy) return 0;
  if (treat.active) return 10.5 * Math.tanh(treat.dx / 88);
  const cross = m.cross,
    think = m.thinkAmt;
  const k = idleForMs > 2400 && m.curious < 0.1 ? t.hunch : 0;
  return (
    m.gaze.x *
      (5.2 + 3.8 * m.curious) *
      (1 - 0.75 * cross) *
      (1 - 0.7 * m.glance) *
      (1 - 0.75 * think) +
    7.5 * cross * m.huffDir +
    m.shape.faceTurn +
    7 * m.glance +
    (-3.8 + 2.2 * Math.sin(m.thinkPhase / 2)) * think +
    8 * t.spineLean +
    8.5 * t.sway +
    1.5 * k
  );
}
