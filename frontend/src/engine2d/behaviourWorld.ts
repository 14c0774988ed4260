// What the cat's behaviour sees of the world each frame: the typing, the pointer, a treat, the
// gamepad, the cover, the drawn cat's head and spine, its place in the window and on the screen.

import type { BehaviourWorld } from './behaviour';
import type { DrawnGamepad } from './gamepadDevice';
import type { Point, TypingRig } from './paws';
import type { Placement } from './placement';
import type { PointingDevices } from './pointing';
import type { PrivacyCover } from './privacy';
import { type RigFrame, headPoint, spinePoint } from './rig';
import type { TreatFeeder } from './treat';

/** The gamepad counts as played this long after its last live snapshot. */
const GAMEPAD_LIVE_MS = 1200;
/** The window for counting real key presses. */
const RECENT_KEYS_MS = 950;

export interface WorldSources {
  typing: TypingRig;
  pointing: PointingDevices;
  treat: TreatFeeder;
  gamepad: DrawnGamepad;
  gamepadShown: boolean;
  cover: PrivacyCover;
  placement: Placement;
  /** The drawn cat's frame as it stands now. */
  frame(): RigFrame;
  startedAt: number;
  embedded: boolean;
  /** A drawn cat (not a sprite character). */
  drawn: boolean;
  fishing: boolean;
  freezeInMs: number;
  logicalW: number;
  /** Logical units to the page's client pixels. */
  toClient(x: number, y: number): Point;
  /** The window's size in client pixels. */
  window: { w: number; h: number };
}

/** The window's size, or the canvas's box where there is no window or it reads as empty. */
export function windowSize(rect: { width: number; height: number }): { w: number; h: number } {
  if (typeof window === 'undefined') return { w: rect.width, h: rect.height };
  return { w: window.innerWidth || rect.width, h: window.innerHeight || rect.height };
}

export function behaviourWorld(src: WorldSources, dt: number, now: number): BehaviourWorld {
  const { typing: t, pointing, treat, cover, placement } = src;
  const f = src.frame();
  const head = headPoint(f);
  const { w: winW, h: winH } = src.window;
  return {
    now,
    dt,
    elapsed: (now - src.startedAt) / 1000,
    hour: new Date().getHours(),
    embedded: src.embedded,
    drawn: src.drawn,
    privacy: cover.on,
    privacyFade: cover.fade,
    typing: t.isTyping(now),
    typingEnergy: t.typingEnergy,
    hunch: t.hunch,
    sway: t.sway,
    lean: t.spineLean,
    keyBias: t.lastKeyBias,
    realKeys950: t.recentKeys.filter((k) => now - k <= RECENT_KEYS_MS).length,
    lastKeyAt: t.lastAnyKeyAt,
    lastMouseMoveAt: pointing.lastMoveAt,
    treatActive: treat.active,
    fishing: src.fishing,
    treatTracked: treat.active && treat.phase !== 'licking',
    treatTip: treat.active ? treat.tip : null,
    gamepadLive: src.gamepadShown && now - src.gamepad.lastLiveAt < GAMEPAD_LIVE_MS,
    tailReach: t.tail.reach,
    trackpadTouched: pointing.trackpad && pointing.pad.points.length > 0,
    freezeInMs: src.freezeInMs,
    headTop: spinePoint(f, 0),
    nose: { x: head.x + 0.72 * f.pose.faceTurn, y: head.y + 11 },
    spine: (u) => spinePoint(src.frame(), u),
    headWin: {
      x: winW > 0 ? src.toClient(head.x, head.y).x / winW : 0.5,
      y: winH > 0 ? src.toClient(head.x, spinePoint(f, 0.24).y).y / winH : 0.42,
    },
    logicalW: src.logicalW,
    gazeMode: placement.gazeMode,
    anchor: placement.anchor,
    peekEdge: placement.peekEdge,
    peekPreview: placement.peekPreview,
  };
}
