import { describe, expect, it } from 'vitest';
import { drawnFrameKey } from '../../../frontend/src/engine2d/frameKey';
import type { Particle } from '../../../frontend/src/engine2d/mood';
import { type Pose, restPose } from '../../../frontend/src/engine2d/rig';

const EXTRAS = { mouse: { x: 0, y: 0 }, canvasWidth: 420, canvasHeight: 440, scale: 1 };

function key(pose: Partial<Pose> = {}, extras = {}, particles: Particle[] = [], now = 0) {
  return drawnFrameKey({ ...restPose(), ...pose }, { ...EXTRAS, ...extras }, particles, now);
}

const z = (over: Partial<Particle> = {}): Particle => ({
  kind: 'z',
  x: 200,
  y: 100,
  vx: 0,
  vy: 0,
  size: 1,
  createdAt: 0,
  lifetime: 2000,
  ...over,
});

describe('drawn frame key', () => {
  it.each([
    ['the breath within half a unit', { breath: 0.2 }, {}, true],
    ['the breath past it', { breath: 0.8 }, {}, false],
    ['the clocks the picture does not show', { elapsed: 50, hatPhase: 3, dizzyPhase: 2 }, {}, true],
    ['the tail drifting a little', { driftPhase: 0.1 }, {}, true],
    ['the tail drifting far', { driftPhase: 1.2 }, {}, false],
    ['a blink', { blink: 0.5 }, {}, false],
    ['the mouse nudged', {}, { mouse: { x: 0.1, y: 0 } }, true],
    ['the mouse moved', {}, { mouse: { x: 0.4, y: 0 } }, false],
    ['the canvas resized', {}, { canvasWidth: 421 }, false],
    ['the stage scaled', {}, { scale: 1.01 }, false],
  ])('%s keeps the key: %s', (_name, pose, extras, same) => {
    expect(key(pose, extras) === key()).toBe(same);
  });

  it.each([['headset'], ['curiosity'], ['stretch'], ['dizzy']] as const)(
    'none while %s moves the pose on its own clock',
    (field) => {
      expect(key({ [field]: 0.01 })).toBeNull();
    },
  );

  it("asleep, the tail's drift is damped below a step", () => {
    expect(key({ driftPhase: 1.2, sleep: 1 })).toBe(key({ sleep: 1 }));
    expect(key({ driftPhase: 1.2, sleep: 0.5 })).not.toBe(key({ sleep: 0.5 }));
  });

  it('sleep "z"s change it as they drift and fade, not between', () => {
    const at = key({}, {}, [z()], 0);
    expect(key({}, {}, [z()], 30)).toBe(at);
    expect(key({}, {}, [z()], 200)).not.toBe(at);
    expect(key({}, {}, [z({ y: 99 })], 0)).not.toBe(at);
    expect(key({}, {}, [], 0)).not.toBe(at);
  });
});
