// The keyboard, mouse, trackpad and gamepad reaching the drawn cat: which paw or the tail goes,
// the caps pressed, the moods woken or annoyed, the bubbles and badges, and the frame loop woken.

import { bubbleText, keyForCode } from '../models/keyboardLayouts';
import { clampGamepad } from '../models/inputModels';
import type { CatBehaviour } from './behaviour';
import type { Collar2D } from './collar';
import type { DeskScene } from './deskScene';
import type { DrawnGamepad } from './gamepadDevice';
import type { KeyBubbles } from './keyBubbles';
import { tapTail } from './keyCaps';
import type { Point, RigContext, TypingRig } from './paws';
import type { MouseButton, PointingDevices } from './pointing';
import type { PrivacyCover } from './privacy';
import type { Stage } from './stage';

/** A sprite character typing along with its own hands and tail. */
export interface TypingPortrait {
  keyDown(vk: number, target: Point, byTail: boolean, now: number): void;
  keyUp(vk: number, now: number): void;
}

/** What input reaches of the engine: the systems it moves, and what it reads this moment. */
export interface InputHost {
  readonly typing: TypingRig;
  readonly mood: CatBehaviour;
  readonly desk: DeskScene;
  readonly pointing: PointingDevices;
  readonly gamepad: DrawnGamepad;
  readonly bubbles: KeyBubbles;
  readonly collar: Collar2D;
  readonly cover: PrivacyCover;
  wakeAction(now?: number): void;
  wakeAmbient(now?: number): void;
  now(): number;
  /** While a fishing scene runs the cat's input is the game's, not the engine's. */
  ignored(): boolean;
  showBubbles(): boolean;
  stage(): Stage;
  /** How asleep the cat is, 0..1. */
  sleep(): number;
  tailHidden(): boolean;
  rig(now: number): RigContext;
  /** Where the tail leaves the body. */
  tailRoot(): Point;
  portrait(): TypingPortrait | null;
}

export class CatInput {
  constructor(private readonly h: InputHost) {}

  keyDown(vk: number, repeat: boolean, fromPointer: boolean, synthetic: boolean): void {
    const h = this.h;
    const { typing, mood, desk } = h;
    if (h.ignored()) return;
    const now = h.now();
    if (h.cover.on) {
      if (!repeat && !synthetic) this.privacyTyping();
      return;
    }
    const key = keyForCode(vk, desk.layoutId);
    if (!key) return;
    if (fromPointer && !repeat) h.pointing.forget();
    h.wakeAction(now);
    mood.onKey(now, repeat, synthetic);
    const annoyed = typing.annoyance;
    desk.caps.press(key.id, now);
    const result = typing.keyDown(h.rig(now), vk, key, repeat, synthetic);
    if (typing.annoyance > annoyed) mood.pokeAnnoy(typing.annoyance - annoyed, now);
    mood.springs.squash.kick(typing.squashKick);
    const stage = h.stage();
    if (!repeat && result.target)
      h.collar.typingImpulse(result.target.x < stage.catCenterX ? -1 : 1);
    if (!repeat && result.target) h.portrait()?.keyDown(vk, result.target, result.byTail, now);
    mood.springs.headTilt.kick(typing.headTiltKick);
    typing.squashKick = 0;
    typing.headTiltKick = 0;
    if (repeat || !result.target || !h.showBubbles()) return;
    const label = bubbleText(vk, key, desk.layoutId);
    h.bubbles.spawnKey(stage, label, key.id === 'space', result.target.x, now);
  }

  keyUp(vk: number): void {
    const { typing, desk } = this.h;
    const now = this.h.now();
    const keyId = typing.keyUp(vk, now);
    this.h.portrait()?.keyUp(vk, now);
    if (!this.h.cover.on)
      desk.caps.release(keyId ?? keyForCode(vk, desk.layoutId)?.id ?? null, typing.held.values());
    this.h.wakeAction(now);
  }

  /** A key typed under the cover: only the cat's bounce and the cover's dots show it. */
  privacyTyping(): void {
    const { mood } = this.h;
    const now = this.h.now();
    this.h.typing.lastPrivateKeyAt = now;
    mood.springs.squash.kick(0.65 * (1 - Math.min(1, mood.peek)));
    this.h.wakeAction(now);
  }

  /** The picker's preview: the tail taps one key once. */
  tailTap(keyId: string): void {
    const { typing, desk } = this.h;
    const key = desk.layout.keys.find((k) => k.id === keyId);
    if (!key || this.h.tailHidden()) return;
    const now = this.h.now();
    desk.caps.tap(key.id, now);
    const target = typing.tailTarget(this.h.rig(now), key);
    tapTail(typing.tail, target, this.h.tailRoot(), now);
    this.h.wakeAction(now);
  }

  mouseDown(button: MouseButton): void {
    const { pointing, mood } = this.h;
    if (!pointing.shown || this.h.ignored()) return;
    const now = this.h.now();
    pointing.press(button, now);
    mood.wake(now, 'abrupt');
    mood.springs.squash.kick(1.2);
    const paw = this.h.typing.paws.left;
    paw.mode = 'mouse';
    paw.impactSquash = 0.72;
    if (this.h.showBubbles() && !pointing.trackpad) {
      const colour = this.h.desk.buttonColors()[button];
      this.h.bubbles.spawnBadge(button, colour, pointing.mousePos(this.h.stage()), now);
    }
    this.h.wakeAction(now);
  }

  mouseUp(button: MouseButton): void {
    this.h.pointing.release(button);
    this.h.wakeAction();
  }

  wheel(delta: number): void {
    const { pointing } = this.h;
    if (!pointing.shown || this.h.ignored()) return;
    const now = this.h.now();
    pointing.wheel(delta, now);
    this.pawToMouse(now);
    this.h.wakeAction(now);
  }

  /** Contacts on the real trackpad (0 ... 1 each); only with the trackpad on. */
  trackpad(points: unknown): void {
    if (!this.h.pointing.trackpad || this.h.ignored()) return;
    const now = this.h.now();
    if (this.h.pointing.touch(points, now)) {
      this.pawToMouse(now);
      this.h.wakeAction(now);
    } else this.h.wakeAmbient(now);
  }

  /** The desktop pointer, in screen fractions: the eyes follow it, a real move takes the mouse. */
  globalMove(nx: number, ny: number): void {
    if (!Number.isFinite(nx) || !Number.isFinite(ny) || this.h.ignored()) return;
    const { typing, mood } = this.h;
    const now = this.h.now();
    mood.onGlobalCursor({ x: nx, y: ny }, now);
    const move = this.h.pointing.follow(nx, ny, now, {
      sleepy: this.h.sleep() > 0.35,
      typing: now - typing.lastAnyKeyAt < 500 || typing.held.size > 0,
      mirrored: this.h.desk.mirrored,
    });
    if (move === 'unseen') this.h.wakeAmbient(now);
    if (move !== 'moved') return;
    if (!this.h.cover.on) mood.wake(now, 'abrupt', false);
    typing.paws.left.mode = 'mouse';
    this.h.wakeAmbient(now);
  }

  gamepadState(snapshot: unknown): void {
    if (this.h.ignored()) return;
    const next = clampGamepad((snapshot ?? {}) as Record<string, unknown>);
    const now = this.h.now();
    const { kick, live } = this.h.gamepad.accept(next, now);
    if (kick) this.h.mood.springs.squash.kick(0.75);
    if (!live) return;
    this.h.mood.wake(now);
    this.h.wakeAction(now);
  }

  /** The cat wakes with a start and its left paw goes to the mouse. */
  private pawToMouse(now: number): void {
    this.h.mood.wake(now, 'abrupt');
    this.h.typing.paws.left.mode = 'mouse';
  }
}
