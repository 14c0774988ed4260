// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { FilmPictureStage } from '../../../frontend/src/engine3d/filmPicture';
import { FILM_UNIT, filmCanvasScale } from '../../../frontend/src/engine3d/handoverFilm';

/** A canvas that counts how often its size was set (each set clears a real canvas). */
class FakeCanvas {
  sizings = 0;
  private w = 300;
  private h = 150;
  get width() {
    return this.w;
  }
  set width(v: number) {
    this.w = v;
    this.sizings++;
  }
  get height() {
    return this.h;
  }
  set height(v: number) {
    this.h = v;
    this.sizings++;
  }
  getContext() {
    return null;
  }
}

const made: FakeCanvas[] = [];
(globalThis as { document?: unknown }).document = {
  createElement: () => {
    const c = new FakeCanvas();
    made.push(c);
    return c;
  },
};

const anchor = new THREE.Vector3(0.06, 0.82, 0.36);
const ppu = 1 / FILM_UNIT;

describe('the film picture', () => {
  it('sizes its canvas to the anchor and keeps it while the size holds', () => {
    made.length = 0;
    const scene = new THREE.Scene();
    const stage = new FilmPictureStage(scene, anchor);
    const first = stage.open(ppu);
    const k = filmCanvasScale(ppu);
    const canvas = made[0]!;
    expect([canvas.width, canvas.height]).toEqual([Math.round(1536 * k), Math.round(592 * k)]);
    first.dispose();
    const sized = canvas.sizings;
    stage.open(ppu).dispose();
    expect(made.length).toBe(1);
    expect(canvas.sizings).toBe(sized);
    // A screen of another resolution sizes the same canvas again.
    stage.open(ppu / 2).dispose();
    expect(made.length).toBe(1);
    expect(canvas.sizings).toBeGreaterThan(sized);
  });

  it('puts a hidden plane in the scene, shows it on demand and takes it out on dispose', () => {
    const scene = new THREE.Scene();
    const picture = new FilmPictureStage(scene, anchor).open(ppu);
    const plane = scene.children[0] as THREE.Mesh;
    expect(scene.children.length).toBe(1);
    expect(plane.visible).toBe(false);
    expect(plane.position.z).toBe(anchor.z);
    picture.show();
    expect(plane.visible).toBe(true);
    picture.dispose();
    expect(scene.children.length).toBe(0);
  });

  it('lets go of its canvas on release and makes a new one for the next film', () => {
    made.length = 0;
    const stage = new FilmPictureStage(new THREE.Scene(), anchor);
    stage.open(ppu).dispose();
    const canvas = made[0]!;
    stage.release();
    expect([canvas.width, canvas.height]).toEqual([1, 1]);
    stage.open(ppu).dispose();
    expect(made.length).toBe(2);
  });
});
