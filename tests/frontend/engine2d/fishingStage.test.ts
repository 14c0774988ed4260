import { describe, expect, it } from 'vitest';
import {
  type Fishing2DHook,
  type FishingArmHook,
  type FishingHost,
  type FishingPose,
  FishingStage,
} from '../../../frontend/src/engine2d/fishingStage';
import { BLACK_LOOK, restPose } from '../../../frontend/src/engine2d/rig';
import { deriveStage } from '../../../frontend/src/engine2d/stage';

const STAGE = deriveStage('65');
const SHOULDERS = { left: { x: 150, y: 200 }, right: { x: 250, y: 200 } };

/** A canvas context that records the calls made on it. */
function recordingContext(calls: string[]): CanvasRenderingContext2D {
  return new Proxy({} as CanvasRenderingContext2D, {
    get: (_t, k) => () => void calls.push(String(k)),
  });
}

function makeStage(o: { treat?: boolean; sprite?: boolean; arm?: FishingArmHook } = {}) {
  const calls: string[] = [];
  const host: FishingHost = {
    ctx: recordingContext(calls),
    stage: () => STAGE,
    treatActive: () => o.treat ?? false,
    portrait: () => null,
    animeChibi: () => false,
    spriteSkin: () => o.sprite ?? false,
    crown: () => ({ x: 200, y: 80, tilt: 0.1 }),
    shoulders: () => SHOULDERS,
    pose: () => restPose(),
    customArm: () => o.arm ?? null,
  };
  return { stage: new FishingStage(host), calls };
}

function scene(pose: FishingPose | null, catOffsetY?: number): Fishing2DHook {
  return { catOffsetY, step: () => pose, drawBackground() {}, drawForeground() {} };
}

describe('fishing stage', () => {
  it.each([
    ['the drawn cat stays where it sits', {}, scene(null), 0],
    ['a sprite skin sits up on the scene', { sprite: true }, scene(null), -42],
    ['the scene may place the cat itself', { sprite: true }, scene(null, -10), -10],
    ['a hop lifts the cat', {}, scene({ hopY: 6 }), -6],
    ['no scene, no shift', {}, null, 0],
  ] as const)('%s', (_name, o, hook, shift) => {
    const { stage } = makeStage(o);
    stage.set(hook);
    stage.step(1 / 60);
    expect(stage.shift()).toBe(shift);
  });

  it('pauses while the cat is fed: the scene is not stepped and the cat comes down', () => {
    let steps = 0;
    const hook: Fishing2DHook = { ...scene({ hopY: 6 }), step: () => (steps++, { hopY: 6 }) };
    const { stage } = makeStage({ treat: true, sprite: true });
    stage.set(hook);
    expect(stage.step(1 / 60)).toBeNull();
    expect(steps).toBe(0);
    expect(stage.pose).toBeNull();
    expect(stage.shift()).toBe(0);
    expect(stage.hook).toBe(hook);
  });

  it('tells the scene the raised cat and the time since the last frame, capped', () => {
    const { stage } = makeStage({ sprite: true });
    stage.set(scene(null));
    const f = { stage: STAGE, pose: restPose(), look: BLACK_LOOK };
    const first = stage.info(f, 1000);
    expect(first.dt).toBeCloseTo(1 / 60);
    expect(first.catShiftY).toBe(-42);
    expect(first.catBaseY).toBe(STAGE.catBaseY - 42);
    expect(first.leftShoulder).toEqual({ x: 150, y: 158 });
    expect(stage.info(f, 1020).dt).toBeCloseTo(0.02);
    expect(stage.info(f, 5000).dt).toBe(0.05);
    stage.set(scene(null));
    expect(stage.info(f, 9000).dt).toBeCloseTo(1 / 60);
  });

  it('draws a held arm with the rig unless a painted arm takes it', () => {
    for (const painted of [false, true]) {
      let offered = 0;
      const { stage, calls } = makeStage({ arm: () => (offered++, painted) });
      stage.set(scene(null));
      const info = stage.info({ stage: STAGE, pose: restPose(), look: BLACK_LOOK }, 0);
      info.drawArm('left', 150, 200, 100, 120, 0);
      expect(offered).toBe(1);
      expect(calls.includes('stroke') || calls.includes('fill')).toBe(!painted);
    }
  });
});
