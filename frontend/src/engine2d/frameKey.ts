// The fingerprint of a slow-tier frame of the drawn cat: its pose, with the breath and the tail's
// drift told apart at half a stage unit (their whole swing is one to two units), the mouse, the
// canvas size and the particles. The frame loop skips a frame whose fingerprint matches the one on
// the canvas.

import { quantizedKey } from './frameLoop';
import type { Particle } from './mood';
import type { Point } from './paws';
import type { Pose } from './rig';

/** Stage units the slow idle motion (breath, tail drift) moves before a frame is drawn again. */
const IDLE_MOTION_STEP = 0.5;

/** What else the picture shows besides the pose. */
export interface FrameKeyExtras {
  /** The mouse's offset on the desk, in stage units. */
  mouse: Point;
  canvasWidth: number;
  canvasHeight: number;
  scale: number;
}

/**
 * The key, or null while the pose runs on a clock of its own (the headset dropping in, a curious
 * look, a stretch, dizziness), which then draws every frame.
 */
export function drawnFrameKey(
  p: Pose,
  extras: FrameKeyExtras,
  particles: readonly Particle[],
  now: number,
): string | null {
  if (Math.max(p.headset, p.curiosity, p.stretch, p.dizzy) > 0.001) return null;
  const { breath, driftPhase, elapsed: _e, hatPhase: _h, dizzyPhase: _d, ...rest } = p;
  const drift = Math.sin(driftPhase) * (1.4 + 2.2 * p.typingEnergy) * (1 - 0.85 * p.sleep);
  const parts: [number, number][] = [
    [breath, IDLE_MOTION_STEP],
    [drift, IDLE_MOTION_STEP],
    [extras.mouse.x, 0.25],
    [extras.mouse.y, 0.25],
    [extras.canvasWidth, 1],
    [extras.canvasHeight, 1],
    [extras.scale, 0.001],
  ];
  for (const v of Object.values(rest)) parts.push([v, 0.01]);
  // Sleep "z"s drift slowly and fade with age.
  for (const q of particles)
    parts.push(
      [q.x, IDLE_MOTION_STEP],
      [q.y, IDLE_MOTION_STEP],
      [(now - q.createdAt) / q.lifetime, 0.04],
    );
  return quantizedKey(parts);
}
