// Typing on the 3D cat's desk: a key pressed goes to the paw on its side, which strikes and holds
// it, or to the tail when it is one the tail types; its label rises in a bubble; a key let go is
// released by whichever took it.

import { type KeyDef, bubbleText } from '../models/keyboardLayouts';
import type { Accessories } from './accessories';
import type { Behaviour } from './behaviour';
import type { Side } from './catModel3d';
import type { CharacterAdapter } from './characterAdapter';
import type { Desk } from './desk3d';
import type { KeyBubbles3D } from './keyBubbles';
import type { Paws3D } from './paws3d';
import { type TailKeyMode3D, isTailKey } from './pose';
import type { Tail3D } from './tail3d';

/** What typing needs of the engine. */
export interface TypingHost {
  desk: Pick<Desk, 'resolveKey' | 'keyTopWorld' | 'getBoardWidth' | 'setKeyDown' | 'layout'>;
  tail: Pick<Tail3D, 'press' | 'release'>;
  paws: Pick<Paws3D, 'strike' | 'keyUp'>;
  accessories: Pick<Accessories, 'onKeystroke'>;
  bubbles: Pick<KeyBubbles3D, 'add' | 'release'>;
  mood: Pick<Behaviour, 'wake' | 'noteKey' | 'cross' | 'springs'>;
  /** The character shown instead of the cat, ready or not. */
  character(): Partial<Pick<CharacterAdapter, 'onKeyDown'>> | null;
  skinId(): string | undefined;
  /** Key labels may rise: the page shows them and no gamepad covers the board. */
  bubblesShown(): boolean;
  /** The page's clock, milliseconds. */
  now(): number;
  /** The engine's clock, seconds. */
  time(): number;
}

export class Typing3D {
  /** When the last key came, on the page's clock. */
  lastKeyAt = -Infinity;
  private readonly held = new Map<number, { id: string; side: Side }>();
  private tailMode: TailKeyMode3D = 'smart';
  private tailKeyIds: string[] = [];

  constructor(private readonly host: TypingHost) {}

  /** Which keys the tail types: a mode, and the keys of the custom one. */
  setTailKeys(mode: unknown, ids: unknown): void {
    this.tailMode = mode === 'custom' || mode === 'edge' || mode === 'off' ? mode : 'smart';
    this.tailKeyIds = Array.isArray(ids)
      ? ids.map((s) => String(s).trim().toLowerCase()).filter(Boolean)
      : [];
  }

  /** A paw holds a key. */
  get holding(): boolean {
    return this.held.size > 0;
  }

  /** The held keys are let go of all at once (the board changed, or was taken away). */
  forget(): void {
    this.held.clear();
  }

  /** A key went down; `synthetic` ones (a demo's) wake gently and strike softly. */
  down(vk: number, repeat: boolean, synthetic: boolean): void {
    const h = this.host;
    const b = h.mood;
    const key = h.desk.resolveKey(vk);
    if (!key) return;
    b.wake(repeat || synthetic ? 'gentle' : 'abrupt');
    if (!repeat)
      h.character()?.onKeyDown?.(h.desk.keyTopWorld(key.spec.id), key.x < 0.05 ? -1 : 1, false);
    if (repeat) return;
    b.noteKey(!synthetic);
    const now = h.now();
    this.lastKeyAt = now;
    // rivad has no tail: every key goes to its hands.
    if (
      h.skinId() !== 'rivad' &&
      isTailKey(
        this.tailMode,
        this.tailKeyIds,
        { id: key.spec.id, x: key.x },
        h.desk.getBoardWidth(),
        b.cross,
      )
    ) {
      h.tail.press(key.spec.id, now);
      this.bubble(vk, key.spec);
      return;
    }
    const side: Side = key.x < 0.05 ? -1 : 1;
    h.desk.setKeyDown(key.spec.id, true);
    h.paws.strike(side, key.spec.id, vk, now);
    this.held.set(vk, { id: key.spec.id, side });
    h.accessories.onKeystroke(side);
    this.bubble(vk, key.spec);
    b.springs.squash.kick(0.32 * (synthetic ? 0.42 : 1));
    b.springs.pitch.kick(0.75 * (synthetic ? 0.42 : 1));
  }

  up(vk: number): void {
    const h = this.host;
    const held = this.held.get(vk);
    const key = held?.id ?? h.desk.resolveKey(vk)?.spec.id;
    if (key && h.tail.release(key)) {
      h.bubbles.release(key, h.time());
    } else if (key) {
      h.desk.setKeyDown(key, false);
      h.bubbles.release(key, h.time());
    }
    this.held.delete(vk);
    h.paws.keyUp(key, vk, !!held);
  }

  private bubble(vk: number, key: KeyDef): void {
    const h = this.host;
    if (!h.bubblesShown()) return;
    const top = h.desk.keyTopWorld(key.id);
    h.bubbles.add(bubbleText(vk, key, h.desk.layout), key.id, top, h.time());
  }
}
