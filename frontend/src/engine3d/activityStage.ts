// What an activity played inside the 3D cat's scene (the café, the fishing boat) is given by the
// engine: the scene, camera, cat (with its arms) and desk, a hook into its render, the camera's
// anchor and orbit, and the character in the cat's place. The activity adds its own set and hands
// everything back when it ends.

import type * as THREE from 'three';

export interface ActivityStage3D {
  readonly scene: THREE.Scene;
  readonly camera: THREE.PerspectiveCamera;
  readonly cat: {
    root: THREE.Object3D;
    headMount: THREE.Object3D;
    arms: { side: -1 | 1; hand: THREE.Vector3 }[];
    updateArms(): void;
  };
  readonly desk: { group: THREE.Object3D };
  readonly behaviour: { triggerHappy(duration: number): void; wake(kind?: 'gentle'): void };
  setExternalRenderHook(fn: ((t: number) => void) | null): void;
  getRenderScale(): number;
  setRenderScale(s: number): void;
  setCameraAnchor(p: { x: number; y: number; z: number } | null): void;
  setOrbitTarget(az: number, el: number): void;
  resetOrbit(): void;
  wakeRendering(): void;
  onExternalResourcesDisposed?(): void;
  /** A character that replaces the seated cat and may pose for an activity itself. */
  getActiveCharacter?(): { updateFishingPose?(state: unknown): void } | null;
}

/** Whether an engine gives activities a stage in its scene (the 3D cat does). */
export const isActivityStage3D = <E extends object>(e: E | null): e is E & ActivityStage3D =>
  !!e &&
  'scene' in e &&
  typeof (e as { setExternalRenderHook?: unknown }).setExternalRenderHook === 'function';
