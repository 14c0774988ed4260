// What lies under a point of the page: a ray from the camera through the canvas, and the cat's
// zones, the keys, the name tag or the plane of the treat along it.

import * as THREE from 'three';
import type { CharacterAdapter } from './characterAdapter';
import type { CatModel } from './catModel3d';
import type { Desk } from './desk3d';
import type { KeyDef } from '../models/keyboardLayouts';
import { clamp } from './motion';
import { petZone, polylineDistance, tapZone } from './pose';

type PickBody = Pick<CatModel, 'root' | 'headMount' | 'tail' | 'tailHidden'>;

/** Where a stroke over the cat lands: the chin, or the head with its side. */
export type PetSpot = { zone: 'chin' } | { zone: 'head'; petX: number };

const tmp = new THREE.Vector3();

export class Picker3D {
  private readonly raycaster = new THREE.Raycaster();

  /** `tailPoints` gives the tail's control points in the cat's own space. */
  constructor(
    private readonly canvas: Pick<HTMLCanvasElement, 'getBoundingClientRect'>,
    private readonly camera: THREE.Camera,
    private readonly scene: THREE.Object3D,
    private readonly cat: PickBody,
    private readonly tailPoints: () => readonly THREE.Vector3[],
  ) {}

  /** Aims the ray through client point (x, y); false when the canvas has no size. */
  private aim(x: number, y: number, limit = Infinity): boolean {
    const r = this.canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return false;
    const ndc = new THREE.Vector2(
      clamp(((x - r.left) / r.width) * 2 - 1, -limit, limit),
      clamp(-((y - r.top) / r.height) * 2 + 1, -limit, limit),
    );
    this.scene.updateMatrixWorld();
    this.raycaster.setFromCamera(ndc, this.camera);
    return true;
  }

  /** The tail's control points in client pixels. */
  private tailOnScreen(): { x: number; y: number }[] {
    const r = this.canvas.getBoundingClientRect();
    this.cat.root.updateMatrixWorld();
    this.camera.updateMatrixWorld();
    return this.tailPoints().map((p) => {
      const v = this.cat.root.localToWorld(tmp.copy(p)).project(this.camera);
      return { x: r.left + ((v.x + 1) / 2) * r.width, y: r.top + ((1 - v.y) / 2) * r.height };
    });
  }

  /** How far (client pixels) the point is from the tail's curve, and whether nearest its tip. */
  tailDistance(x: number, y: number): { d: number; tip: boolean } {
    return polylineDistance(x, y, this.tailOnScreen());
  }

  /** Any of `meshes` under the point. */
  hits(x: number, y: number, meshes: THREE.Object3D[]): boolean {
    return this.aim(x, y) && this.raycaster.intersectObjects(meshes, false).length > 0;
  }

  keyAt(x: number, y: number, desk: Pick<Desk, 'hitTestKey'>): KeyDef | null {
    return this.aim(x, y) ? desk.hitTestKey(this.raycaster.ray) : null;
  }

  /**
   * The zone a tap at the point lands on: a ready character's head or body, else the seated cat's
   * tail (near its curve on the screen, more forgiving at the tip, or a hit on its mesh) or a zone
   * of its head. Null off the cat.
   */
  zoneAt(
    x: number,
    y: number,
    character: CharacterAdapter | null,
    peeking: boolean,
  ): string | null {
    if (!this.aim(x, y)) return null;
    if (character) {
      const hit = this.raycaster.intersectObject(character.root, true)[0];
      if (!hit) return null;
      return character.root.worldToLocal(hit.point.clone()).y > 0.55 ? 'head' : 'body';
    }
    const cat = this.cat;
    if (!cat.tailHidden) {
      const rect = this.canvas.getBoundingClientRect();
      const r = clamp(rect.width / 420, 0.32, 1.35);
      const near = this.tailDistance(x, y);
      if (near.d <= (near.tip ? 42 : 36) * r) return 'tail';
    }
    const h = this.raycaster.intersectObject(cat.root, true)[0];
    if (!h) return null;
    if (h.object === cat.tail && !peeking) return 'tail';
    return tapZone(cat.headMount.worldToLocal(h.point.clone()));
  }

  /** Where a stroke at the point pets the seated cat, or null off a spot that takes a pet. */
  petSpotAt(x: number, y: number, peeking: boolean): PetSpot | null {
    if (!this.aim(x, y)) return null;
    const cat = this.cat;
    const hit = this.raycaster.intersectObject(cat.root, true)[0];
    if (!hit) return null;
    const head = cat.headMount.worldToLocal(hit.point.clone());
    const zone = petZone(head, cat.root.worldToLocal(hit.point.clone()).y, peeking);
    if (!zone) return null;
    return zone === 'chin' ? { zone } : { zone: 'head', petX: clamp(2.5 * head.x, -1, 1) };
  }

  /** Where the ray through the point meets the plane z = `z` (kept a little past the canvas). */
  onPlaneZ(x: number, y: number, z: number): THREE.Vector3 | null {
    this.camera.updateMatrixWorld();
    if (!this.aim(x, y, 1.05)) return null;
    const plane = new THREE.Plane(new THREE.Vector3(0, 0, 1), -z);
    return this.raycaster.ray.intersectPlane(plane, new THREE.Vector3());
  }
}
