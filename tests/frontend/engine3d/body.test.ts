import { describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { resolveContour } from '../../../frontend/src/models/catModel';
import { Behaviour } from '../../../frontend/src/engine3d/behaviour';
import { Body3D, type BodyParts } from '../../../frontend/src/engine3d/body3d';
import { CatModel } from '../../../frontend/src/engine3d/catModel3d';
import type { FrameMood, VignetteBody3D } from '../../../frontend/src/engine3d/frameMood3d';
import { restingBody } from '../../../frontend/src/shared/vignettes';

// jsdom has no 2D canvas: the cat's textures paint nothing here, which these tests do not look at.
vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);

// Building a cat is the slow part: one for all the tests.
const cat = new CatModel();
cat.applyContour(
  resolveContour({ id: 'black', name: 'black', furColor: '#141314' }),
  { fluffy: false, hidden: false, plume: false },
  false,
);
const HOME = new THREE.Vector3(0.02, 0, -0.02);
const calm: FrameMood = { vg: null, vh: null, typing: false, k: 0, x: 0, Q: 0, sleep: 0 };
const still = { yaw: 0, pitch: 0, roll: 0, gx: 0, gy: 0 };

function rig() {
  const mood = new Behaviour({ embedded: false, random: () => 0, hour: () => 12 });
  const vig: VignetteBody3D = { ...restingBody(), kneadPhase: 0 };
  const desk = { group: new THREE.Group() };
  const paws = { lean: () => 0 };
  const parts: BodyParts = {
    cat,
    mood,
    vig,
    paws,
    pad: { bounce: 0 },
    rig: { frustumX: (s: -1 | 1) => 1.4 * s },
    desk,
    treat: { bliss: 0, impatience: 0 },
    home: HOME,
  };
  return { body: new Body3D(parts), mood, vig, desk, paws };
}

describe("the seated 3D cat's body", () => {
  it('breathes slower and sinks deeper asleep', () => {
    const { body } = rig();
    const squash = (sleep: number) => {
      const seen: number[] = [];
      for (let t = 0; t < 5; t += 0.05)
        seen.push(body.step(0.05, t * 1000, t, { ...calm, sleep }, still).squash);
      return { low: Math.min(...seen), high: Math.max(...seen) };
    };
    const awake = squash(0);
    const asleep = squash(1);
    expect(awake.high - awake.low).toBeGreaterThan(0.005);
    expect(asleep.low).toBeGreaterThan(awake.low + 0.035);
  });

  it('leans toward the working paw and comes back to rest', () => {
    const { body, paws } = rig();
    paws.lean = () => 0.1;
    let shape = body.step(1 / 60, 0, 0, calm, still);
    for (let i = 0; i < 120; i++) shape = body.step(1 / 60, 0, 0, calm, still);
    expect(shape.bendX).toBeCloseTo(0.1, 2);
    expect(cat.headMount.position.x).toBeGreaterThan(0);
    body.rest();
    expect(body.moving).toBe(false);
  });

  it('hanging from the scruff, the whole cat swings like a pendulum', () => {
    const { body, mood } = rig();
    mood.springs.swing.set(1);
    body.place(1, null, true);
    expect(cat.root.rotation.z).toBeCloseTo(0.21, 5);
    expect(cat.root.position.x).toBeCloseTo(HOME.x + 1.32 * Math.sin(0.21), 5);
    expect(cat.root.position.y).toBeGreaterThan(HOME.y + 0.08);
  });

  it.each<[string, number, boolean, boolean]>([
    ['a glance round the edge keeps the desk and the shadow', 0.2, true, true],
    ['halfway the shadow goes', 0.5, true, false],
    ['all the way in the desk is gone', 0.9, false, false],
  ])('peeking: %s', (_, peek, deskShown, shadowShown) => {
    const { body, mood, desk } = rig();
    mood.visualEdge = 'left';
    mood.springs.peek.set(peek);
    body.place(0, null, true);
    expect(desk.group.position.y).toBeCloseTo(-1.65 * peek, 5);
    expect([desk.group.visible, cat.shadow.visible]).toEqual([deskShown, shadowShown]);
    expect(cat.root.position.x).toBeLessThan(HOME.x);
  });

  it('a character that moves the desk itself keeps it; a chroma key hides the shadow', () => {
    const { body, desk } = rig();
    desk.group.position.set(0, 0.3, 0);
    body.place(0, { syncDeskTransform: () => true }, false);
    expect(desk.group.position.y).toBe(0.3);
    expect(cat.shadow.visible).toBe(false);
    body.place(0, { syncDeskTransform: () => false }, true);
    expect([desk.group.position.y, cat.shadow.visible]).toEqual([0, true]);
  });

  it("the ear on an idle act's side is pressed down, the other is not", () => {
    const { body, vig } = rig();
    const tilts = (m: FrameMood) => {
      for (let i = 0; i < 60; i++) body.stepEars(1 / 60, 1, m);
      return cat.ears.map((e) => e.rotation.clone());
    };
    const level = tilts(calm);
    vig.earPress = 1;
    const pressed = tilts({ ...calm, vg: { kind: 'groom', side: -1 } as FrameMood['vg'] });
    const moved = (i: number) =>
      Math.abs(pressed[i]!.x - level[i]!.x) + Math.abs(pressed[i]!.z - level[i]!.z);
    const left = cat.ears.findIndex((e) => e.userData.side === -1);
    expect(moved(left)).toBeGreaterThan(0.01);
    expect(moved(1 - left)).toBeLessThan(1e-6);
  });
});
