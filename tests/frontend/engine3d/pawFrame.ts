import type { PawFrame } from '../../../frontend/src/engine3d/paws3d';

/** A frame at `tMs` in which nothing moves the paws: they rest. */
export const calmPawFrame = (tMs: number): PawFrame => ({
  dt: 1 / 60,
  tMs,
  time: tMs / 1000,
  privacy: false,
  privacyClosing: 0,
  privacyFlinch: 0,
  mousing: false,
  gamepad: false,
  scruff: 0,
  swing: 0,
  peek: 0,
  visualEdge: 'none',
  vignette: null,
  vignetteProgress: -1,
  vig: { groom: 0, stretch: 0, knead: 0, kneadPhase: 0 },
  knit: { amount: 0, phase: 0 },
  thinking: 0,
  thinkPhase: 0,
});
