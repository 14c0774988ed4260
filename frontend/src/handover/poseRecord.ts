// Where a cat's head, root, tail, paw and mouth are in a film frame, as each actor's drawing
// reports it for what is laid over the cat (the gear, the page's effects).
import type { GuestPose, ResidentPose } from './timeline';

export interface PoseRecord {
  pose: ResidentPose | GuestPose;
  head: { x: number; y: number; width: number; yaw: number; pitch: number; tension: number };
  root: [number, number];
  tail: [number, number];
  arch: number;
  eyeAnger: number;
  mouthOpen: number;
  mouthAnchor: [number, number];
  paw?: [number, number];
  nose?: [number, number];
}
