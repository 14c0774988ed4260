import { describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { resolveContour } from '../../../frontend/src/models/catModel';
import { CatModel, type Side } from '../../../frontend/src/engine3d/catModel3d';
import { Desk } from '../../../frontend/src/engine3d/desk3d';
import { DeskDevices } from '../../../frontend/src/engine3d/deskDevices';
import { type PawFrame, Paws3D } from '../../../frontend/src/engine3d/paws3d';
import { layPaws } from '../../../frontend/src/engine3d/pawPose3d';
import { Treat3D } from '../../../frontend/src/engine3d/treat3d';
import { calmPawFrame } from './pawFrame';

// jsdom has no 2D canvas: the cat's textures paint nothing here, which these tests do not look at.
vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);

const HOME = new THREE.Vector3(0.02, 0, -0.02);
const cat = new CatModel();
cat.applyContour(
  resolveContour({ id: 'black', name: 'black', furColor: '#141314' }),
  { fluffy: false, hidden: false, plume: false },
  false,
);
cat.root.position.copy(HOME);

/** Both paws after two seconds of `over`, laid on the arms as the engine lays them each frame. */
function settle(over: Partial<PawFrame>, strike?: Side) {
  const desk = new Desk(null);
  const devices = new DeskDevices(desk, HOME);
  const rig = { frustumX: (s: -1 | 1) => 1.5 * s };
  const paws = new Paws3D(cat, desk, devices.pad, devices.tablet, new Treat3D(), rig, HOME, 1);
  paws.rest();
  if (strike) paws.strike(strike, desk.resolveKey(strike < 0 ? 65 : 76)!.spec.id, 65, 0);
  for (let t = 0; t < 2000; t += 1000 / 60) {
    const f = { ...calmPawFrame(t), ...over };
    cat.root.updateMatrixWorld();
    paws.update(f);
    cat.updateArms();
    layPaws(cat, paws, f);
  }
  cat.root.updateMatrixWorld(true);
  // Sizes in the cat's own space.
  const root = cat.root.getWorldScale(new THREE.Vector3());
  return cat.arms.map((arm) => {
    const size = arm.paw.children[0]!.getWorldScale(new THREE.Vector3()).divide(root);
    return { side: arm.side, size, turn: arm.paw.rotation.clone() };
  });
}

describe("the 3D paws' size and turn", () => {
  it.each<[string, Partial<PawFrame>, Side | undefined, Side, [number, number, number]]>([
    ['tucked at rest', {}, undefined, -1, [0.138, 0.092, 0.128]],
    ['striking a key', {}, 1, 1, [0.144, 0.095, 0.134]],
    ['dangling from the scruff', { scruff: 1 }, undefined, 1, [0.13, 0.106, 0.126]],
    [
      'gripping a screen edge',
      { peek: 1, visualEdge: 'right' },
      undefined,
      1,
      [0.108, 0.15, 0.134],
    ],
    ['covering an eye', { privacy: true, privacyClosing: 1 }, undefined, -1, [0.172, 0.088, 0.162]],
  ])('%s', (_name, over, strike, side, size) => {
    const paw = settle(over, strike).find((p) => p.side === side)!;
    expect(paw.size.x).toBeCloseTo(size[0], 3);
    expect(paw.size.y).toBeCloseTo(size[1], 3);
    expect(paw.size.z).toBeCloseTo(size[2], 3);
  });

  it('covering the eyes turns each paw to the face; hanging tips it forward', () => {
    for (const p of settle({ privacy: true, privacyClosing: 1 })) {
      expect(p.turn.x).toBeCloseTo(0.48 * Math.PI, 3);
      expect(p.turn.y).toBeCloseTo(-0.14 * p.side, 3);
      expect(p.turn.z).toBeCloseTo(Math.PI + 0.22 * p.side, 3);
    }
    for (const p of settle({ scruff: 1 })) expect(p.turn.x).toBeCloseTo(0.64, 3);
    // Peeking from the right edge, each paw lies flat against it.
    for (const p of settle({ peek: 1, visualEdge: 'right' }))
      expect(p.turn.z).toBeCloseTo(Math.PI / 2, 3);
  });

  it('deep in thought the right paw turns its pad up to the chin; the left is left be', () => {
    const [calmLeft, calmRight] = settle({});
    const [left, right] = settle({ thinking: 1 });
    expect(left!.turn.x).toBeCloseTo(calmLeft!.turn.x, 5);
    expect(right!.turn.x - calmRight!.turn.x).toBeCloseTo(0.26, 3);
  });

  it('yaws each paw along its forearm, mirrored between the sides', () => {
    const [left, right] = settle({});
    expect(left!.turn.y).toBeCloseTo(-right!.turn.y, 5);
    const arm = cat.arms[1]!;
    const near = cat.armPoint(arm, 0.7, new THREE.Vector3());
    const heading = Math.atan2(arm.hand.x - near.x, arm.hand.z - near.z);
    expect(right!.turn.y).toBeCloseTo(0.42 * heading, 5);
  });
});
