// The camera: an orbit round the anchor on springs, far enough back for the board to fit, and the
// view offsets of the trackpad and of a widened hand-over stage. Placed only when its view changes.

import * as THREE from 'three';
import type { StageGeometry } from './handoverFilm';
import { Spring, clamp } from './motion';

/** The desk's own camera point. */
export const DESK_ANCHOR = new THREE.Vector3(0.06, 0.82, 0.36);
const REST = { az: 0, el: 24.5 };

/** What the camera frames this frame. */
export interface CameraView {
  layout: string;
  trackpad: boolean;
  tablet: boolean;
  gamepad: boolean;
  /** The canvas's width over its height. */
  aspect: number;
  renderScale: number;
  stage: StageGeometry | null;
}

/** Half the board's width with what stands beside it, in world units. */
export function boardHalfWidth(layout: string, tablet: boolean): number {
  return (layout === '108' ? 1.98 : layout === '98' ? 1.79 : 1.56) + (tablet ? 0.12 : 0);
}

/** How far back the camera stands for the board to fit the view's width. */
export function cameraDistance(
  layout: string,
  tablet: boolean,
  aspect: number,
  renderScale: number,
): number {
  const minD = layout === '108' ? 9.7 : layout === '98' ? 8.95 : 8.1;
  const halfW = boardHalfWidth(layout, tablet);
  const fit = halfW / (Math.tan((11 * Math.PI) / 180) * Math.max(0.55, aspect));
  return Math.max(minD, fit) / Math.max(0.25, renderScale);
}

export class CameraRig {
  readonly anchor = DESK_ANCHOR.clone();
  private readonly az = new Spring(REST.az, 0, 4.2, 0.86);
  private readonly el = new Spring(REST.el, 0, 4.2, 0.86);
  private target = { ...REST };
  private key = '';
  private readonly frustum = new THREE.Frustum();
  private readonly frustumMatrix = new THREE.Matrix4();

  constructor(private readonly camera: THREE.PerspectiveCamera) {}

  /** Where the orbit heads, in degrees. */
  get orbitTarget(): { readonly az: number; readonly el: number } {
    return this.target;
  }

  /** Where the orbit is now, in degrees. */
  get orbit(): { az: number; el: number } {
    return { az: this.az.x, el: this.el.x };
  }

  get moving(): boolean {
    return Math.abs(this.az.v) > 0.05 || Math.abs(this.el.v) > 0.05;
  }

  setAnchor(p: { x: number; y: number; z: number } | null): void {
    if (p) this.anchor.set(p.x, p.y, p.z);
    else this.anchor.copy(DESK_ANCHOR);
  }

  setOrbitTarget(az: number, el: number): void {
    this.target = { az: clamp(az, -165, 165), el: clamp(el, 6, 58) };
  }

  addOrbitDelta(dAz: number, dEl: number): void {
    this.setOrbitTarget(this.target.az + dAz, this.target.el + dEl);
  }

  resetOrbit(): void {
    this.target = { ...REST };
  }

  /** The next step places the camera whatever its view. */
  invalidate(): void {
    this.key = '';
  }

  step(dt: number, v: CameraView): void {
    const az = this.az.step(this.target.az, dt);
    const el = this.el.step(this.target.el, dt);
    // On a widened stage the cat's view keeps the base window's shape at the left.
    const g = v.stage && v.stage.width > v.stage.baseWidth + 2 ? v.stage : null;
    const aspect = g ? g.baseWidth / g.baseHeight : v.aspect;
    const an = this.anchor;
    const key = `${g ? `${g.baseWidth}x${g.baseHeight}:${g.width}x${g.height}` : ''}|${v.trackpad}|${az.toFixed(3)}|${el.toFixed(3)}|${v.layout}|${v.tablet}|${v.aspect.toFixed(4)}|${v.renderScale}|${an.x},${an.y},${an.z}`;
    if (key === this.key) return;
    this.key = key;
    const dist = cameraDistance(v.layout, v.tablet, aspect, v.renderScale);
    const a = (az * Math.PI) / 180,
      e = (el * Math.PI) / 180;
    const cam = this.camera;
    cam.position.set(
      an.x + dist * Math.sin(a) * Math.cos(e),
      an.y + dist * Math.sin(e),
      an.z + dist * Math.cos(a) * Math.cos(e),
    );
    cam.aspect = aspect;
    cam.lookAt(an);
    if (v.trackpad && !v.tablet && !v.gamepad) {
      // The trackpad beside the board widens the view a little to the left.
      const f = 0.2 / boardHalfWidth(v.layout, v.tablet);
      cam.setViewOffset(v.aspect, 1, -v.aspect * f, -f / 2, v.aspect * (1 + f), 1 + f);
    } else {
      cam.clearViewOffset();
    }
    if (g) cam.setViewOffset(g.baseWidth, g.baseHeight, 0, 0, g.width, g.height);
    cam.updateProjectionMatrix();
  }

  /** Where the camera's left (−1) or right (+1) clip plane crosses the given height and depth. */
  frustumX(side: -1 | 1, y: number, z: number): number {
    const cam = this.camera;
    cam.updateMatrixWorld();
    this.frustumMatrix.multiplyMatrices(cam.projectionMatrix, cam.matrixWorldInverse);
    this.frustum.setFromProjectionMatrix(this.frustumMatrix);
    let x = side * 2;
    let found = false;
    for (const pl of this.frustum.planes.slice(0, 2)) {
      if (Math.abs(pl.normal.x) < 1e-6) continue;
      const cx = -(pl.normal.y * y + pl.normal.z * z + pl.constant) / pl.normal.x;
      if (!found || (side < 0 ? cx < x : cx > x)) x = cx;
      found = true;
    }
    return x;
  }

  /** Screen pixels per world unit at the anchor, for a drawing buffer this many pixels high. */
  pixelsPerUnitAtAnchor(bufferHeight: number): number {
    const dist = this.camera.position.distanceTo(this.anchor);
    // The projection's y scale already holds the field of view, zoom and any view offset.
    return (this.camera.projectionMatrix.elements[5]! * bufferHeight) / 2 / dist;
  }
}
