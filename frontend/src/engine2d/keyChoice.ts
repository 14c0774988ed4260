// Which paw or the tail takes a key: the keyboard split between the paws, the space bar taken in
// turns, and the tail's keys by mode (smart, custom, the far edge, off).

import type { KeyDef, KeyboardLayout, LayoutId } from '../models/keyboardLayouts';
import { type Orientation, keyMiddleFromScreenLeft } from './stage';

export type Side = 'left' | 'right';

export type TailKeyMode = 'smart' | 'custom' | 'edge' | 'off';

export interface HeldKey {
  side: Side | 'tail';
  keyId: string;
  x: number;
  y: number;
  time: number;
}

export const EDGE_NEVER_TAIL = new Set(['q', 'w', 'e', 'a', 's', 'd', 'z', 'x', 'c', 'space']);

/** The left/right split column in key units from the screen's left edge. */
export function splitColumn(layoutId: LayoutId, orientation: Orientation): number {
  if (layoutId === '108') return orientation === 'cat' ? 12.2 : 8.4;
  if (layoutId === '98') return orientation === 'cat' ? 10.6 : 8;
  return 7.5;
}

export function edgeThreshold(layoutId: LayoutId): number {
  return layoutId === '108' ? 0.22 : layoutId === '98' ? 0.26 : 0.34;
}

export function normalizeTailKeyMode(mode: unknown): TailKeyMode {
  return mode === 'custom' || mode === 'edge' || mode === 'off' ? mode : 'smart';
}

export function normalizeTailKeyIds(ids: unknown): Set<string> {
  const out = new Set<string>();
  if (!Array.isArray(ids) && !(ids instanceof Set)) return out;
  for (const id of ids) {
    if (typeof id !== 'string') continue;
    const v = id.trim().toLowerCase();
    if (v) out.add(v);
  }
  return out;
}

export interface PawChoiceInput {
  layout: KeyboardLayout;
  orientation: Orientation;
  key: KeyDef;
  mouseBusy: boolean;
  lastSpacePaw: Side;
}

/** The paw for a key, and for the space bar the fraction of its width the paw lands on. */
export function choosePaw(i: PawChoiceInput): { side: Side; along: number } {
  if (i.key.id === 'space') {
    const side: Side = i.mouseBusy ? 'right' : i.lastSpacePaw === 'left' ? 'right' : 'left';
    // 0.32 / 0.68 of the bar as seen on screen: the side nearer the paw.
    const screen = side === 'left' ? 0.32 : 0.68;
    return { side, along: i.orientation === 'cat' ? 1 - screen : screen };
  }
  if (i.mouseBusy) return { side: 'right', along: 0.5 };
  const p = keyMiddleFromScreenLeft(i.layout, i.orientation, i.key);
  return { side: p < splitColumn(i.layout.id, i.orientation) ? 'left' : 'right', along: 0.5 };
}

export interface TailChoiceInput {
  mode: TailKeyMode;
  tailHidden: boolean;
  tailKeyIds: Set<string>;
  key: KeyDef;
  keyCenterLocalX: number;
  kbWidth: number;
  layoutId: LayoutId;
  held: Iterable<HeldKey>;
  mouseBusy: boolean;
  rightPawPokedAt: number;
  now: number;
  typingEnergy: number;
  prevKeyAt: number;
  recentKeyCount: number;
  lastKeySynthetic: boolean;
}

export function shouldUseTailForKey(i: TailChoiceInput): boolean {
  if (i.tailHidden || i.mode === 'off') return false;
  if (i.mode === 'custom') return i.tailKeyIds.has(i.key.id);
  if (i.mode === 'edge') {
    if (EDGE_NEVER_TAIL.has(i.key.id)) return false;
    return i.keyCenterLocalX >= edgeThreshold(i.layoutId) * i.kbWidth;
  }
  let left = 0,
    right = 0,
    total = 0;
  for (const h of i.held) {
    if (h.side === 'left') left++;
    else if (h.side === 'right') right++;
    total++;
  }
  const rightBusy = right > 0 || i.now - i.rightPawPokedAt < 135;
  if (i.mouseBusy && rightBusy) return true;
  if (left > 0 && right > 0) return true;
  if (total >= 2) return true;
  if (i.key.id === 'enter' || i.key.id === 'np_ent') {
    if (i.typingEnergy > 0.24) return true;
    if (i.now - i.prevKeyAt < 450 && (i.recentKeyCount >= 2 || i.lastKeySynthetic)) return true;
  }
  return false;
}
