// The keyboard's caps as the desk draws them: which are held down, how far each is pressed in and
// when each was last struck; and the tail's own key holds, which it drops when it is put away.

import { LAYOUT_IDS, getLayout } from '../models/keyboardLayouts';
import type { KeyPress } from './desk';
import type { Point, TailState, TypingRig } from './paws';

/** How fast a released cap rises, in full presses a second. */
const RISE_PER_S = 5;

export class KeyCaps {
  /** One cap for every key of every layout, so a layout change finds them all. */
  readonly presses = new Map<string, KeyPress>();

  constructor() {
    for (const id of LAYOUT_IDS)
      for (const key of getLayout(id).keys)
        if (!this.presses.has(key.id))
          this.presses.set(key.id, { pressed: false, pressAmount: 0, lastHitAt: -Infinity });
  }

  /** A key struck and held: its cap goes all the way down and stays there. */
  press(keyId: string, now: number): void {
    const p = this.presses.get(keyId);
    if (!p) return;
    p.pressed = true;
    this.tap(keyId, now);
  }

  /** A key struck once: its cap goes down and rises at once. */
  tap(keyId: string, now: number): void {
    const p = this.presses.get(keyId);
    if (!p) return;
    p.pressAmount = 1;
    p.lastHitAt = now;
  }

  /** Lets a cap rise, unless another held code still holds the same key. */
  release(keyId: string | null, held: Iterable<{ keyId: string }>): void {
    if (!keyId) return;
    for (const h of held) if (h.keyId === keyId) return;
    const p = this.presses.get(keyId);
    if (p) p.pressed = false;
  }

  /** Every cap up at once. */
  releaseAll(): void {
    for (const p of this.presses.values()) {
      p.pressed = false;
      p.pressAmount = 0;
    }
  }

  /** Released caps rise over a fifth of a second. */
  step(dt: number): void {
    for (const p of this.presses.values())
      if (!p.pressed) p.pressAmount = Math.max(0, p.pressAmount - RISE_PER_S * dt);
  }
}

/** Lets go of the keys the tail holds and folds it away; the paws keep theirs. */
export function dropTail(typing: TypingRig): void {
  const t = typing.tail;
  for (const vk of t.codes.keys()) typing.held.delete(vk);
  t.codes.clear();
  t.active = false;
  t.reach = 0;
}

/** The tail taps one key once; folded away it first reaches out from beside its root. */
export function tapTail(tail: TailState, target: Point, root: Point, now: number): void {
  tail.target = target;
  if (!tail.active && tail.reach < 0.05) tail.tip = { x: root.x + 126, y: root.y - 37 };
  tail.active = true;
  tail.tapAt = now;
  tail.patAt = now;
  tail.releaseAt = now + 220;
  tail.impactSquash = 1;
}
