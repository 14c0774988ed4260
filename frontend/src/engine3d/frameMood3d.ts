// The moods one frame's steps share, read once after the behaviour stepped; on the way the idle
// act's body amounts ease toward its envelopes.

import { type VignetteBody, easeBody, vignetteShape } from '../shared/vignettes';
import type { Behaviour } from './behaviour';
import { clamp } from './motion';
import { type VignetteHead, vignetteHead } from './pose';

/** The idle act's body amounts, eased, and the knead's own phase. */
export type VignetteBody3D = VignetteBody & { kneadPhase: number };

export interface FrameMood {
  vg: Behaviour['vignette'];
  /** What the idle act adds to the head, while one runs. */
  vh: VignetteHead | null;
  /** A key came lately. */
  typing: boolean;
  /** Scruff, cross and curiosity, clamped. */
  k: number;
  x: number;
  Q: number;
  sleep: number;
}

export type MoodSource = Pick<Behaviour, 'springs' | 'vignette' | 'vignetteProgress' | 'sleep'>;

/** Eases `vig` for this frame and reads the moods. */
export function readFrameMood(
  b: MoodSource,
  vig: VignetteBody3D,
  dt: number,
  typing: boolean,
): FrameMood {
  const sp = b.springs;
  const vg = b.vignette;
  const vq = b.vignetteProgress();
  const shape = vg ? vignetteShape(vg.kind, vq, vg.side) : null;
  easeBody(vig, shape, dt);
  if (vig.knead > 0.01) vig.kneadPhase += 4.4 * dt;
  return {
    vg,
    vh: vg ? vignetteHead(vg.kind, vq, vg.side, vig) : null,
    typing,
    k: clamp(sp.scruff.x, 0, 1),
    x: clamp(sp.cross.x, 0, 1.2),
    Q: clamp(sp.curiosity.x, 0, 1.2),
    sleep: b.sleep,
  };
}
