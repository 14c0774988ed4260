// The hand-over film's picture: a canvas texture on a plane before the camera. The canvas is kept
// across films while its size holds, since sizing a canvas clears it and its storage.

import * as THREE from 'three';
import { FILM_UNIT, filmCanvasScale } from './handoverFilm';
import type { FilmPicture } from './handoverDirector';

const FILM_W = 1536;
const FILM_H = 592;

export class FilmPictureStage {
  private canvas: HTMLCanvasElement | null = null;

  /** `anchor` is the desk's camera point the film is drawn around. */
  constructor(
    private readonly scene: THREE.Object3D,
    private readonly anchor: THREE.Vector3,
  ) {}

  /** Opens the picture, hidden until it plays, at the resolution the screen gives the anchor. */
  open(pixelsPerUnitAtAnchor: number): FilmPicture {
    const k = filmCanvasScale(pixelsPerUnitAtAnchor);
    const canvas = this.canvas ?? document.createElement('canvas');
    this.canvas = canvas;
    const [cw, ch] = [Math.round(FILM_W * k), Math.round(FILM_H * k)];
    if (canvas.width !== cw || canvas.height !== ch) {
      canvas.width = cw;
      canvas.height = ch;
    }
    const ctx = canvas.getContext('2d');
    ctx?.setTransform(k, 0, 0, k, 0, 0);
    const texture = new THREE.CanvasTexture(canvas);
    texture.colorSpace = THREE.SRGBColorSpace;
    const geometry = new THREE.PlaneGeometry(FILM_W * FILM_UNIT, FILM_H * FILM_UNIT);
    // The seat root (502.57, 560) of the scene at the plane's origin.
    geometry.translate((FILM_W / 2 - 502.57) * FILM_UNIT, (560 - FILM_H / 2) * FILM_UNIT, 0);
    const material = new THREE.MeshBasicMaterial({
      map: texture,
      transparent: true,
      depthWrite: false,
      toneMapped: false,
    });
    const plane = new THREE.Mesh(geometry, material);
    const a = this.anchor;
    plane.position.set(a.x - 9.43 * FILM_UNIT, a.y - 176 * FILM_UNIT, a.z);
    plane.rotation.x = (-24.5 * Math.PI) / 180;
    plane.visible = false;
    plane.renderOrder = 10;
    this.scene.add(plane);
    return {
      ctx,
      show: () => {
        plane.visible = true;
      },
      refresh: () => {
        texture.needsUpdate = true;
      },
      dispose: () => {
        this.scene.remove(plane);
        geometry.dispose();
        material.dispose();
        texture.dispose();
      },
    };
  }

  /** Lets go of the kept canvas; the caller makes sure no film shows on it. */
  release(): void {
    if (!this.canvas) return;
    this.canvas.width = this.canvas.height = 1;
    this.canvas = null;
  }
}
