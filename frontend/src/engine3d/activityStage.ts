// What an activity played inside the 3D cat's scene (the café, the fishing boat) is given by the
// engine: the scene, camera, cat and desk, a hook into its render, and the camera's anchor and
// orbit. The activity adds its own set and hands everything back when it ends.

import type * as THREE from 'three';

export interface ActivityStage3D {
  readonly scene: THREE.Scene;
  readonly camera: THREE.PerspectiveCamera;
  readonly cat: { root: THREE.Object3D; headMount: THREE.Object3D };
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
}
