// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { Behaviour } from '../../../frontend/src/engine3d/behaviour';
import {
  CatFrame3D,
  type CatFrameInput,
  type CatFrameParts,
} from '../../../frontend/src/engine3d/catFrame3d';
import { Spring } from '../../../frontend/src/engine3d/motion';
import { restingBody } from '../../../frontend/src/shared/vignettes';

const still = { yaw: 0, pitch: 0, roll: 0, gx: 0, gy: 0 };
const shape = { bendX: 0, bendZ: 0, squash: 0, swell: 0, squashKick: 0 };

/** A frame's systems, each logging its step and keeping what it was handed last. */
function rig(devices: string[] = []) {
  const log: string[] = [];
  const seen: Record<string, unknown> = {};
  const step =
    <R>(name: string, result?: R) =>
    (...args: unknown[]): R => {
      log.push(name);
      seen[name] = args;
      return result as R;
    };
  const mood = new Behaviour({ embedded: false, random: () => 0, hour: () => 12 });
  const root = new THREE.Group();
  root.updateMatrixWorld = step('cat.root.updateMatrixWorld');
  // How far the cover has closed, as the privacy system would say.
  const privacy = { step: step('privacy.step'), amount: 0, flinch: () => 0 };
  const parts: CatFrameParts = {
    cat: {
      root,
      updateArms: step('cat.updateArms'),
      contour: null,
      arms: [],
      armPoint: (_arm, _t, out) => out,
    },
    mood,
    vig: { ...restingBody(), kneadPhase: 0 },
    feeding: { step: step('feeding.step') },
    treat: { bliss: 0, active: false, phase: 'idle', lickPhase: 0, lick: 0 },
    wear: {
      knit: { active: false, amount: 0, phase: 0, glance: 0 } as CatFrameParts['wear']['knit'],
      step: step('wear.step'),
      updateProps: step('wear.updateProps'),
    },
    cues: { play: step('cues.play') },
    face: {
      blink: 0,
      stepBlink: step('face.stepBlink'),
      show: step('face.show'),
      mouth: step('face.mouth'),
    },
    head: { step: step('head.step', still), gaze: { x: new Spring(0), y: new Spring(0) } },
    body: {
      step: step('body.step', shape),
      place: step('body.place'),
      stepEars: step('body.stepEars'),
    },
    paws: {
      update: step('paws.update'),
      bySide: {} as CatFrameParts['paws']['bySide'],
      struck: () => false,
    },
    tail: { rest: step('tail.rest'), reach: step('tail.reach') },
    marks: { update: step('marks.update') },
    accessories: { update: step('accessories.update'), headsetAmount: 0 },
    headwear: { update: step('headwear.update') },
    purr: { update: step('purr.update') },
    effects: { update: step('effects.update') },
    keyBubbles: { update: step('keyBubbles.update') },
    privacy,
    desk: {
      update: step('desk.update'),
      pawKeyTopWorld: () => ({ point: new THREE.Vector3(), depthShare: 0 }),
    },
    devices: { has: (d) => devices.includes(d), step: step('devices.step') },
    characters: { ready: null, update: step('characters.update') },
  };
  return { frame: new CatFrame3D(parts), log, seen, mood, privacy };
}

const input = (over: Partial<CatFrameInput> = {}): CatFrameInput => ({
  privacy: false,
  lastMouseMoveAt: -Infinity,
  lastKeyAt: -Infinity,
  mouseDown: { left: false, right: false },
  shadows: true,
  style: '3d',
  skin: null,
  ...over,
});

/** The record a step was handed as its argument at `index`. */
const arg = (seen: Record<string, unknown>, name: string, index: number) =>
  (seen[name] as unknown[])[index] as Record<string, unknown>;

describe('one frame of the seated 3D cat', () => {
  it('steps each system once, the mind first and the character last', () => {
    const { frame, log } = rig();
    frame.update(1 / 60, 10_000, 10, input());
    expect(log).toEqual([
      'feeding.step',
      'wear.step',
      'cues.play',
      'privacy.step',
      'face.stepBlink',
      'head.step',
      'body.step',
      'body.place',
      'body.stepEars',
      'cat.root.updateMatrixWorld',
      'paws.update',
      'wear.updateProps',
      'cat.updateArms',
      'tail.rest',
      'tail.reach',
      'marks.update',
      'face.show',
      'face.mouth',
      'accessories.update',
      'headwear.update',
      'purr.update',
      'effects.update',
      'keyBubbles.update',
      'desk.update',
      'devices.step',
      'characters.update',
    ]);
  });

  it('privacy reaches every step that reads it', () => {
    const { frame, seen, privacy } = rig();
    privacy.amount = 0.6;
    frame.update(1 / 60, 10_000, 10, input({ privacy: true }));
    // The face, the paws and the character follow the cover as it closes.
    expect(arg(seen, 'face.show', 1).privacyClosing).toBe(0.6);
    expect(arg(seen, 'paws.update', 0).privacyClosing).toBe(0.6);
    expect(arg(seen, 'characters.update', 0).privacyClosing).toBe(0.6);
    expect((seen['feeding.step'] as unknown[])[2]).toBe(true);
    expect((seen['marks.update'] as unknown[])[3]).toBe(true);
    for (const [name, index] of [
      ['head.step', 3],
      ['paws.update', 0],
      ['purr.update', 0],
      ['devices.step', 2],
    ] as const)
      expect(arg(seen, name, index).privacy, name).toBe(true);
  });

  it.each<[string, boolean, (mood: Behaviour) => void, boolean]>([
    ['an awake cat at the gamepad plays it', true, () => {}, true],
    ['without the gamepad it does not', false, () => {}, false],
    ['an asleep cat does not', true, (b) => (b.asleep = true), false],
    ['a cat held up by the scruff does not', true, (b) => b.springs.scruff.set(0.5), false],
    ['a peeking cat does not', true, (b) => b.springs.peek.set(0.5), false],
  ])('%s', (_, gamepad, change, plays) => {
    const { frame, seen, mood } = rig(gamepad ? ['gamepad'] : []);
    mood.step(1 / 60);
    change(mood);
    frame.update(0, 10_000, 10, input());
    expect(arg(seen, 'head.step', 3).gamepad).toBe(plays);
    expect(arg(seen, 'paws.update', 0).gamepad).toBe(plays);
    expect((seen['tail.reach'] as unknown[])[2]).toBe(plays);
  });

  it.each<[string, number, boolean, [boolean, boolean, boolean, boolean]]>([
    ['a mouse moved just now', 1000, false, [true, true, true, true]],
    ['a mouse moved 2 s ago', 2000, false, [true, true, false, true]],
    ['a mouse moved 2.4 s ago', 2400, false, [true, false, false, false]],
    ['a mouse left alone', 5000, false, [false, false, false, false]],
    ['a button held on a still mouse', 5000, true, [false, true, true, false]],
  ])('%s: the gaze, the paws, the pen and the character follow it', (_, ago, held, want) => {
    const { frame, seen } = rig();
    const tMs = 100_000;
    frame.update(
      1 / 60,
      tMs,
      10,
      input({
        lastMouseMoveAt: tMs - ago,
        mouseDown: { left: held, right: false },
      }),
    );
    expect([
      arg(seen, 'head.step', 3).cursorRecent,
      arg(seen, 'paws.update', 0).mousing,
      arg(seen, 'devices.step', 2).mousing,
      arg(seen, 'characters.update', 0).mouseActive,
    ]).toEqual(want);
  });
});
