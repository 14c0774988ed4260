// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import {
  Headwear,
  hatCentre,
  hatRadius,
  type HeadwearPose,
} from '../../../frontend/src/engine3d/headwear';

const still = (over: Partial<HeadwearPose> = {}): HeadwearPose => ({
  dt: 1 / 60,
  roll: 0,
  yaw: 0,
  pitch: 0,
  squash: 0,
  swing: 0,
  scruff: 0,
  headset: 0,
  jawSquareness: 0,
  headWidth: 1,
  earShape: 'pointed',
  ...over,
});

function frames(h: Headwear, n: number, pose = still()): void {
  for (let i = 0; i < n; i++) h.update(pose);
}

describe('hats', () => {
  it('wearing the crown takes off the Santa hat, and the hat takes off the crown', () => {
    const h = new Headwear(new THREE.Group());
    h.setSantaHat(true);
    frames(h, 60);
    expect([h.hatShown, h.crownShown]).toEqual([true, false]);
    h.setCrown(true);
    frames(h, 60);
    expect([h.hatShown, h.crownShown]).toEqual([false, true]);
    h.setSantaHat(true, false);
    frames(h, 2);
    expect([h.hatShown, h.crownShown]).toEqual([true, false]);
  });

  it('the hat pops in with an overshoot and springs away when taken off', () => {
    const h = new Headwear(new THREE.Group());
    h.setSantaHat(true);
    let peak = 0;
    for (let i = 0; i < 90; i++) {
      h.update(still());
      peak = Math.max(peak, h.hat.scale.y / 0.96);
    }
    expect(peak).toBeGreaterThan(1.02);
    expect(peak).toBeLessThanOrEqual(1.32);
    h.setSantaHat(false);
    frames(h, 10);
    expect(h.hatShown).toBe(true);
    frames(h, 120);
    expect(h.hatShown).toBe(false);
  });

  it('the headset lifts the hat up and back', () => {
    const h = new Headwear(new THREE.Group());
    h.setSantaHat(true, false);
    frames(h, 2);
    const bare = h.hat.position.clone();
    frames(h, 2, still({ headset: 1 }));
    expect(h.hat.position.y - bare.y).toBeCloseTo(0.02, 5);
    expect(h.hat.position.z - bare.z).toBeCloseTo(0.084, 5);
  });

  it('the cone narrows from brim to tip, and sway swings the tip sideways', () => {
    expect(hatRadius(0)).toBeCloseTo(0.214, 3);
    expect(hatRadius(1)).toBe(0.016);
    const v = new THREE.Vector3();
    const rest = hatCentre(1, 0, 0, v).x;
    expect(hatCentre(1, 0.3, 0, v).x - rest).toBeCloseTo(0.084, 5);
    expect(hatCentre(0, 0.3, 0, v).x).toBeCloseTo(0, 5);
  });
});

describe('hats on a character', () => {
  it.each([
    ['the cat head, lifted by a headset', false, [0.006, 0.408, 0.114]],
    ["a character's head-top mount, with no headset lift", true, [0.006, 0.4, 0.012]],
  ])('on %s', (_name, character, at) => {
    const cat = new THREE.Group();
    const mount = new THREE.Group();
    const h = new Headwear(cat);
    h.mountOn(character ? mount : cat, character);
    h.setSantaHat(true, false);
    frames(h, 3, still({ headset: 1 }));
    expect(h.hat.parent).toBe(character ? mount : cat);
    expect(h.crown.parent).toBe(h.hat.parent);
    expect(h.hat.position.toArray().map((v) => +v.toFixed(4))).toEqual(at);
  });
});
