// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import {
  CameraRig,
  DESK_ANCHOR,
  cameraDistance,
  type CameraView,
} from '../../../frontend/src/engine3d/cameraRig';

const view: CameraView = {
  layout: '75',
  trackpad: false,
  tablet: false,
  gamepad: false,
  aspect: 1.35,
  renderScale: 1,
  stage: null,
};

function rig() {
  const camera = new THREE.PerspectiveCamera(22, 1.35, 0.1, 100);
  return { camera, rig: new CameraRig(camera) };
}

/** Steps the springs until the orbit has settled. */
function settle(r: CameraRig, v: CameraView = view): void {
  for (let i = 0; i < 600; i++) r.step(1 / 60, v);
}

describe('camera distance', () => {
  it('stands back further for a wider board, a tablet and a narrower window', () => {
    const base = cameraDistance('75', false, 0.6, 1);
    expect(cameraDistance('108', false, 0.6, 1)).toBeGreaterThan(base);
    expect(cameraDistance('75', true, 0.6, 1)).toBeGreaterThan(base);
    expect(cameraDistance('75', false, 0.56, 1)).toBeGreaterThan(base);
  });

  it('never comes closer than the layout allows, and scales with the render scale', () => {
    expect(cameraDistance('75', false, 4, 1)).toBe(8.1);
    expect(cameraDistance('108', false, 4, 1)).toBe(9.7);
    expect(cameraDistance('75', false, 4, 0.5)).toBeCloseTo(16.2);
    // A scale below a quarter counts as a quarter.
    expect(cameraDistance('75', false, 4, 0.1)).toBeCloseTo(8.1 * 4);
  });
});

describe('camera rig', () => {
  it('looks at the anchor from the front at rest, at the distance the board needs', () => {
    const { camera, rig: r } = rig();
    r.step(1 / 60, view);
    const d = camera.position.distanceTo(DESK_ANCHOR);
    expect(d).toBeCloseTo(cameraDistance('75', false, 1.35, 1));
    expect(camera.position.x).toBeCloseTo(DESK_ANCHOR.x);
    expect(camera.position.y).toBeGreaterThan(DESK_ANCHOR.y);
  });

  it('keeps the orbit target in bounds and swings the camera round to it', () => {
    const { camera, rig: r } = rig();
    r.setOrbitTarget(400, -20);
    expect(r.orbitTarget).toEqual({ az: 165, el: 6 });
    r.setOrbitTarget(90, 24.5);
    r.addOrbitDelta(-10, 100);
    expect(r.orbitTarget).toEqual({ az: 80, el: 58 });
    r.step(1 / 60, view);
    expect(r.moving).toBe(true);
    settle(r);
    expect(r.moving).toBe(false);
    expect(r.orbit.az).toBeCloseTo(80, 1);
    // Seen from the right side the camera stands at +x.
    expect(camera.position.x).toBeGreaterThan(DESK_ANCHOR.x + 1);
    r.resetOrbit();
    expect(r.orbitTarget).toEqual({ az: 0, el: 24.5 });
  });

  it('places the camera again only when its view changes or it is told to', () => {
    const { camera, rig: r } = rig();
    r.step(1 / 60, view);
    camera.position.set(0, 0, 0);
    r.step(1 / 60, view);
    expect(camera.position.length()).toBe(0);
    r.invalidate();
    r.step(1 / 60, view);
    expect(camera.position.length()).toBeGreaterThan(1);
    camera.position.set(0, 0, 0);
    r.setAnchor({ x: 3, y: 0, z: 0 });
    r.step(1 / 60, view);
    expect(camera.position.x).toBeCloseTo(3);
    r.setAnchor(null);
    expect(r.anchor.equals(DESK_ANCHOR)).toBe(true);
  });

  it.each<[string, Partial<CameraView>, boolean]>([
    ['the trackpad alone', { trackpad: true }, true],
    ['the trackpad with a tablet', { trackpad: true, tablet: true }, false],
    ['the trackpad with a gamepad', { trackpad: true, gamepad: true }, false],
    ['no trackpad', {}, false],
  ])('widens the view for %s: %s', (_, change, widened) => {
    const { camera, rig: r } = rig();
    r.step(1 / 60, { ...view, ...change });
    expect(camera.view?.enabled === true).toBe(widened);
    if (widened) expect(camera.view!.offsetX).toBeLessThan(0);
  });

  it('keeps the base window shape at the left of a widened stage', () => {
    const { camera, rig: r } = rig();
    const stage = {
      baseWidth: 420,
      baseHeight: 440,
      width: 890,
      height: 440,
      offsetX: 0,
      offsetY: 0,
    };
    r.step(1 / 60, { ...view, stage });
    expect(camera.aspect).toBeCloseTo(420 / 440);
    expect(camera.view).toMatchObject({ fullWidth: 420, fullHeight: 440, width: 890, offsetX: 0 });
    // A stage no wider than the window frames as the window does.
    const { camera: c2, rig: r2 } = rig();
    r2.step(1 / 60, { ...view, stage: { ...stage, width: 421 } });
    expect(c2.aspect).toBeCloseTo(1.35);
  });

  it('finds the clip planes on either side of the anchor', () => {
    const { rig: r } = rig();
    r.step(1 / 60, view);
    const left = r.frustumX(-1, DESK_ANCHOR.y, DESK_ANCHOR.z);
    const right = r.frustumX(1, DESK_ANCHOR.y, DESK_ANCHOR.z);
    expect(left).toBeLessThan(DESK_ANCHOR.x);
    expect(right).toBeGreaterThan(DESK_ANCHOR.x);
    expect(right - DESK_ANCHOR.x).toBeCloseTo(DESK_ANCHOR.x - left, 4);
    // A wider window shows more of the desk.
    r.step(1 / 60, { ...view, aspect: 2 });
    expect(r.frustumX(1, DESK_ANCHOR.y, DESK_ANCHOR.z)).toBeGreaterThan(right);
  });
});
