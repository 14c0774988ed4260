// What the drawn cat's behaviour is handed: the sound engine's calls, the engine's hooks and the
// world it sees each frame.

import type { Point } from './paws';

export type PurrKind = 'normal' | 'chin' | 'knead';

/** The sound engine's calls the cat makes. */
export interface CatSounds {
  setPurrIntensity(value: number, kind?: PurrKind): void;
  playBoopSneeze(): void;
  playSoftLand(): void;
  playDizzy(): void;
  playTailFlick(yowl: boolean, onYowlStart?: () => void): void;
  playTreatLick?(): void;
  playTreatSwat?(): void;
  playTreatFinish?(): void;
}

export interface BehaviourHooks {
  wakeAction(now: number): void;
  wakeAmbient(now: number): void;
  sync(event: { kind: string; zone?: string; emotion?: string; source?: string }): void;
  sounds(): CatSounds | null;
  random(): number;
  now(): number;
}

/** What the engine knows of the world this frame. */
export interface BehaviourWorld {
  now: number;
  dt: number;
  /** Seconds since the engine started. */
  elapsed: number;
  hour: number;
  embedded: boolean;
  /** A drawn cat (not a sprite character). */
  drawn: boolean;
  privacy: boolean;
  privacyFade: number;
  typing: boolean;
  typingEnergy: number;
  hunch: number;
  sway: number;
  lean: number;
  keyBias: number;
  /** Real key presses of the last 950 ms. */
  realKeys950: number;
  lastKeyAt: number;
  lastMouseMoveAt: number;
  treatActive: boolean;
  /** A fishing scene runs: the cat stays awake and starts no idle vignette. */
  fishing?: boolean;
  treatTracked: boolean;
  treatTip: Point | null;
  gamepadLive: boolean;
  tailReach: number;
  trackpadTouched: boolean;
  /** ms until the frame loop would freeze (Infinity when it never does). */
  freezeInMs: number;
  headTop: Point;
  nose: Point;
  spine(t: number): Point;
  /** The head's place in the window, in window fractions. */
  headWin: Point;
  logicalW: number;
  gazeMode: 'window' | 'screen';
  anchor: Point | null;
  peekEdge: 'left' | 'right' | 'none';
  peekPreview: 'left' | 'right' | 'none';
}
