// Whether anything in the 3D cat's scene still moves on its own: a mood playing out, a spring
// still swinging, a prop animating. The frame loop keeps its active pace while one does.

import type { Behaviour } from './behaviour';
import type { Effects } from './effects';
import type { VignetteBody3D } from './frameMood3d';
import type { KeyBubbles3D } from './keyBubbles';
import type { Treat3D } from './treat3d';

export type MovingMood = Pick<
  Behaviour,
  | 'sleep'
  | 'booped'
  | 'isDizzy'
  | 'petting'
  | 'chin'
  | 'cross'
  | 'held'
  | 'dizzy'
  | 'boop'
  | 'squint'
  | 'thinkingAmt'
  | 'tailGlance'
  | 'springs'
  | 'vignette'
>;

interface Animating {
  isAnimating(): boolean;
}

interface Moving {
  readonly moving: boolean;
}

/** The systems whose motion keeps the frames coming. */
export interface MovingParts {
  mood: MovingMood;
  /** The idle act's body amounts, as the last frame eased them. */
  vig: VignetteBody3D;
  effects: Pick<Effects, 'countBesides'>;
  keyBubbles: Pick<KeyBubbles3D, 'count'>;
  treat: Pick<Treat3D, 'visible'>;
  tail: { readonly busy: boolean };
  devices: Animating;
  accessories: Animating;
  headwear: Animating;
  desk: Animating;
  /** The character in the cat's place, if any. */
  character: () => Animating | null;
  paws: { moving(): boolean };
  body: Moving;
  head: Moving;
  rig: Moving;
}

/** A mood still rising or fading, or showing something that animates. */
function moodMoving(b: MovingMood, v: VignetteBody3D): boolean {
  if (b.sleep > 0.02 && b.sleep < 0.98) return true;
  if (b.booped || b.isDizzy || b.petting || b.chin > 0 || b.cross || b.held) return true;
  if (b.dizzy > 0 || b.boop > 0 || b.squint > 0 || b.thinkingAmt > 0 || b.tailGlance > 0)
    return true;
  if (b.vignette || v.lids + v.nod + v.yawn + v.stretch + v.groom + v.knead > 0.004) return true;
  const sp = b.springs;
  if (Math.abs(sp.peek.v) > 0.01 || Math.abs(sp.peekHover.v) > 0.01) return true;
  return (
    Math.abs(sp.yaw.v) > 0.02 ||
    Math.abs(sp.pitch.v) > 0.02 ||
    Math.abs(sp.roll.v) > 0.02 ||
    Math.abs(sp.squash.v) > 0.02 ||
    Math.abs(sp.ears.v) > 0.02 ||
    Math.abs(sp.cross.v) > 0.02 ||
    Math.abs(sp.scruff.x) > 0.01
  );
}

/** Anything moving on its own; the z of a dozing cat floats forever and does not count. */
export function sceneMoving(p: MovingParts): boolean {
  if (moodMoving(p.mood, p.vig)) return true;
  if (p.effects.countBesides('z') > 0 || p.keyBubbles.count > 0) return true;
  if (p.treat.visible || p.devices.isAnimating() || p.tail.busy) return true;
  if (p.accessories.isAnimating() || p.headwear.isAnimating()) return true;
  if (p.character()?.isAnimating() || p.desk.isAnimating() || p.paws.moving()) return true;
  return p.body.moving || p.head.moving || p.rig.moving;
}
