// Whether anything but the cat's moods needs the frame loop's action tier this frame: a fishing
// scene, typing, bubbles, pressed buttons, swinging springs, the cover or collar moving, a sprite
// character's animation, a treat, typing under the cover, the paw leaving the mouse, thinking.

import type { CatBehaviour } from './behaviour';
import type { Collar2D } from './collar';
import { springSwingWantsAction } from './frameLoop';
import type { KeyBubbles } from './keyBubbles';
import type { TypingRig } from './paws';
import type { PointingDevices } from './pointing';
import type { PrivacyCover } from './privacy';
import type { TreatFeeder } from './treat';
import type { HeadWear } from './wear';

/** The dots after a key typed under the cover pulse this long. */
const PRIVATE_KEY_MS = 450;
/** The paw leaves the idle mouse about this long after its last use (`held` in pointing.ts). */
const MOUSE_LEAVE_MS: readonly [number, number] = [2120, 2280];

export interface BusySources {
  /** A fishing scene animates every frame. */
  fishing: boolean;
  typing: TypingRig;
  bubbles: KeyBubbles;
  pointing: PointingDevices;
  mood: CatBehaviour;
  sleep: number;
  wear: HeadWear;
  cover: PrivacyCover;
  collar: Collar2D;
  /** The sprite character drawn instead of the rig, whose own animation may run. */
  portrait: { isAnimating(now: number): boolean } | null;
  treat: TreatFeeder;
  thinking: boolean;
}

export function busyBesidesMood(b: BusySources, now: number): boolean {
  const { typing, mood } = b;
  if (b.fishing) return true;
  if (typing.isAnimating() || typing.held.size > 0 || b.bubbles.active) return true;
  if (b.pointing.anyDown) return true;
  const sp = mood.springs;
  const swinging = sp.squash.moving || sp.headTilt.moving;
  const vignette = mood.vignette !== null;
  if (springSwingWantsAction({ swinging, sleep: b.sleep, vignette, peek: mood.peek })) return true;
  if (b.wear.moving || b.cover.moving) return true;
  if (b.collar.visible && b.collar.moving) return true;
  if (b.portrait?.isAnimating(now)) return true;
  if (b.treat.active || b.treat.pop > 0.01) return true;
  if (now - typing.lastPrivateKeyAt < PRIVATE_KEY_MS) return true;
  const sinceMouse = now - b.pointing.lastActivityAt;
  if (sinceMouse >= MOUSE_LEAVE_MS[0] && sinceMouse <= MOUSE_LEAVE_MS[1]) return true;
  return b.thinking;
}
