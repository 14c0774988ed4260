// The whale's rules apart from its drawing: where it sits on each keyboard, how typing heats it
// from calm to shy to happy, what it looks at and how far its irises turn toward it.

import type { LayoutId } from '../models/keyboardLayouts';

type Point = { x: number; y: number };

export interface Placement {
  cx: number;
  baseY: number;
  width: number;
  mouseShiftTyping: number;
  mouseShiftIdle: number;
  typingShift: number;
  mouseReach: number;
}

export function fintoroPlacement(id: LayoutId): Placement {
  if (id === '108')
    return {
      cx: 268,
      baseY: 366,
      width: 268,
      mouseShiftTyping: -88,
      mouseShiftIdle: -125,
      typingShift: 22,
      mouseReach: 96,
    };
  if (id === '98')
    return {
      cx: 232,
      baseY: 365,
      width: 265,
      mouseShiftTyping: -64,
      mouseShiftIdle: -84,
      typingShift: 18,
      mouseReach: 92,
    };
  return {
    cx: 192,
    baseY: 364,
    width: 262,
    mouseShiftTyping: -38,
    mouseShiftIdle: -38,
    typingShift: 13,
    mouseReach: 88,
  };
}

export interface MoodState {
  heat: number;
  tier: 0 | 1 | 2;
  tierAt: number;
}

/** Keys typed within this long heat the whale. */
export const HEAT_WINDOW_MS = 2800;

/** One step of the typing heat and the mood tier (0 calm, 1 shy, 2 happy). */
export function stepMood(
  m: MoodState,
  keyTimes: readonly number[],
  now: number,
  dt: number,
  privacy: boolean,
): void {
  const recent = keyTimes.filter((t) => now - t < HEAT_WINDOW_MS).length;
  const rate = recent / 2.8;
  const target = privacy ? 0 : Math.min(1, Math.max(0, (rate - 2.4) / 5.4));
  const k = 1 - Math.exp(-(target > m.heat ? 2.2 : 0.65) * dt);
  m.heat += (target - m.heat) * k;
  const dwell = now - m.tierAt;
  if (m.tier === 0 && m.heat >= 0.4 && dwell >= 1400) Object.assign(m, { tier: 1, tierAt: now });
  else if (m.tier === 1 && m.heat >= 0.78 && dwell >= 1800)
    Object.assign(m, { tier: 2, tierAt: now });
  else if (m.tier === 1 && m.heat < 0.22 && dwell >= 2200)
    Object.assign(m, { tier: 0, tierAt: now });
  else if (m.tier === 2 && m.heat < 0.55 && dwell >= 2200)
    Object.assign(m, { tier: 1, tierAt: now });
}

/** The iris offset (sprite pixels) for a point looked at from the eyes, in the face's turned frame. */
export function whaleGazeTarget(look: Point, eyes: Point, tilt: number): Point {
  const dx = look.x - eyes.x,
    dy = look.y - eyes.y;
  const c = Math.cos(-tilt),
    s = Math.sin(-tilt);
  const fx = dx * c - dy * s,
    fy = dx * s + dy * c;
  return {
    x: Math.max(-4.6, Math.min(4.6, fx / 21)),
    y: Math.max(-4.3, Math.min(4.3, fy / 29)),
  };
}

/** What the whale looks at: the key just typed, else the pointer, else the mouse in use. */
export function whaleLookPoint(
  o: {
    lastKey: Point | null;
    lastKeyAt: number;
    keysHeld: boolean;
    lastClickAt: number;
    cursor: Point | null;
    mouse: Point;
    mouseActive: boolean;
  },
  now: number,
): Point | null {
  const keyFresh = o.keysHeld || now - o.lastKeyAt < 950;
  if (o.lastKey && keyFresh && !(o.lastClickAt > o.lastKeyAt)) return o.lastKey;
  if (o.cursor) return o.cursor;
  return o.mouseActive ? o.mouse : null;
}
