// Where the eyes aim before their springs: the pointer, laid over by a hunch at the keys, the
// vignette's own look, a glance at a poked tail, a cross huff away, a treat and thinking.

import type { VignetteShape } from '../shared/vignettes';
import type { BehaviourWorld } from './behaviourTypes';
import { gazeTarget } from './mood';
import { type Point, clamp } from './paws';

/** What of the moods the aim reads. */
export interface GazeMood {
  cursor: Point | null;
  global: Point | null;
  cursorOverCat: boolean;
  /** When the desktop pointer last moved. */
  globalAt: number;
  curious: number;
  shape: VignetteShape;
  glance: number;
  huffDir: -1 | 1;
  cross: number;
  thinkAmt: number;
  thinkPhase: number;
}

const mix = (a: number, b: number, t: number) => a + (b - a) * clamp(t, 0, 1);

export function gazeGoal(w: BehaviourWorld, m: GazeMood): Point {
  let g = gazeTarget({
    mode: w.gazeMode,
    cursor: m.cursor,
    global: m.global,
    anchor: w.anchor,
    head: w.headWin,
    overCat: m.cursorOverCat,
  });
  const still = w.now - Math.max(m.globalAt, w.lastMouseMoveAt) > 2400 && m.curious < 0.1;
  const k = still ? w.hunch : 0;
  g = {
    x: g.x * (1 - 0.45 * k) + k * clamp(0.55 * w.sway + 0.32 * w.keyBias, -1, 1),
    y: g.y * (1 - 0.45 * k) + 0.72 * k,
  };
  const sh = m.shape;
  if (sh.gazeX !== null) g = { x: sh.gazeX + g.x * (1 - Math.abs(sh.gazeX)), y: sh.gazeY ?? g.y };
  g = { x: mix(g.x, 0.92, 0.85 * m.glance), y: mix(g.y, 0.35, 0.6 * m.glance) };
  g.x = mix(g.x, 0.72 * m.huffDir, 0.62 * m.cross);
  if (w.treatActive && w.treatTip) {
    g = {
      x: Math.tanh((w.treatTip.x - w.nose.x) / 76),
      y: Math.tanh((w.treatTip.y - w.nose.y + 18) / 74),
    };
  }
  const t = m.thinkAmt;
  return {
    x: mix(g.x, -0.42 + 0.2 * Math.sin(m.thinkPhase / 2), 0.82 * t),
    y: mix(g.y, -0.44, 0.82 * t),
  };
}
