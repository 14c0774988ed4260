// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { type PawMode, createFrameState } from '../../../frontend/src/engine3d/characterAdapter';
import { type SeatedFrame, fillFrameState } from '../../../frontend/src/engine3d/characters3d';
import { VecSpring } from '../../../frontend/src/engine3d/motion';
import type { Side } from '../../../frontend/src/engine3d/catModel3d';
import { PlazaProcedural3DAdapter } from '../../../frontend/src/engine3d/plazaFigure3d';
import { PrivacyClosing } from '../../../frontend/src/shared/privacy';

const KEY_TOP = new THREE.Vector3(0.4, 0.1, 0.9);

/** The seated cat with the right paw on a held key when `rightKey`. */
function seated(over: Partial<SeatedFrame> = {}, rightKey = false): SeatedFrame {
  const paw = (side: Side) => {
    const spring = new VecSpring(9, 0.8);
    spring.set(new THREE.Vector3(0.2 * side, 0.2, 0.5));
    const on = rightKey && side > 0;
    return { key: on ? 'k' : null, vk: 75, held: on, strikeAt: on ? 0 : -Infinity, spring };
  };
  const bySide = { [-1]: paw(-1), [1]: paw(1) } as SeatedFrame['paws']['bySide'];
  return {
    elapsed: 1,
    dt: 1 / 60,
    tMs: 100,
    root: new THREE.Group(),
    paws: { bySide, struck: (side) => !!bySide[side].key && bySide[side].held },
    desk: {
      pawKeyTopWorld: (_id, _side, out = new THREE.Vector3()) => ({
        point: out.copy(KEY_TOP),
        depthShare: 1,
      }),
    },
    privacyClosing: 0,
    mouseActive: false,
    mouseDown: { left: false, right: false },
    look: { x: 0, y: 0 },
    blink: 0,
    mood: {
      squint: 0,
      chin: 0,
      petted: false,
      sleep: 0,
      peekEdge: 'none',
      thinkingAmt: 0,
      thinkPhase: 0,
    },
    knit: { amount: 0, phase: 0, glance: 0 },
    style: '3d',
    skin: null,
    ...over,
  };
}

const knitting = { knit: { amount: 1, phase: 0, glance: 0 } };

describe('the frame handed to a character', () => {
  it.each<[string, Partial<SeatedFrame>, boolean, PawMode, PawMode]>([
    ['at rest', {}, false, 'rest', 'rest'],
    ['a held key', {}, true, 'rest', 'key'],
    ['the mouse moved: only the left paw mouses', { mouseActive: true }, false, 'mouse', 'rest'],
    ['a mouse button held', { mouseDown: { left: false, right: true } }, false, 'mouse', 'rest'],
    [
      'privacy over a held key and the mouse',
      { privacyClosing: 1, mouseActive: true },
      true,
      'privacy',
      'privacy',
    ],
    ['knitting takes the idle paws', knitting, false, 'knit', 'knit'],
    ['knitting leaves a paw on its key', knitting, true, 'knit', 'key'],
    ['knitting leaves the mousing paw', { ...knitting, mouseActive: true }, false, 'mouse', 'knit'],
    ['no knitting in privacy', { ...knitting, privacyClosing: 1 }, false, 'privacy', 'privacy'],
  ])('%s', (_name, over, rightKey, left, right) => {
    const f = createFrameState();
    fillFrameState(f, seated(over, rightKey));
    expect([f.leftPawMode, f.rightPawMode]).toEqual([left, right]);
  });

  it('a striking paw is placed on its key top, a resting one where its spring is', () => {
    const f = createFrameState();
    const s = seated({}, true);
    s.root.position.set(1, 0, 0);
    s.root.updateMatrixWorld();
    fillFrameState(f, s);
    expect(f.rightPawWorld.toArray()).toEqual(KEY_TOP.toArray());
    expect(f.rightPawActive && f.rightPawDown).toBe(true);
    expect(f.leftPawWorld.x).toBeCloseTo(1 - 0.2);
    expect(f.leftPawActive).toBe(false);
  });

  it('reads happiness from the strongest of squint, chin and petting, and clamps the look', () => {
    const f = createFrameState();
    fillFrameState(
      f,
      seated({
        mood: { ...seated().mood, squint: 0.3, chin: 0.5, petted: true },
        look: { x: 3, y: -2 },
      }),
    );
    expect(f.happyAmt).toBeCloseTo(0.85);
    expect([f.lookX, f.lookY]).toEqual([1, -1]);
  });
});

describe('the privacy cover handed to a character', () => {
  // Frames at 60 per second of the seated cat's cover closing and opening again, with knitting
  // under way: [privacy on, frames stepped, closing at least, closing below, paw mode].
  const walk: [boolean, number, number, number, PawMode][] = [
    [true, 1, 0.1, 0.5, 'privacy'],
    [true, 3, 0.5, 0.9, 'privacy'],
    [true, 30, 0.99, 1.01, 'privacy'],
    [false, 1, 0.7, 0.9, 'privacy'],
    [false, 6, 0.1, 0.4, 'privacy'],
    [false, 3, 0.002, 0.1, 'knit'],
    [false, 60, 0, 0.002, 'knit'],
  ];

  it('follows the cover as it eases shut and open, in-between amounts included', () => {
    const cover = new PrivacyClosing();
    const f = createFrameState();
    for (const [on, frames, low, high, mode] of walk) {
      cover.on = on;
      for (let i = 0; i < frames; i++) cover.step(1 / 60);
      fillFrameState(f, seated({ ...knitting, privacyClosing: cover.amount }));
      expect(f.privacyAmt).toBe(cover.amount);
      expect(f.privacyAmt).toBeGreaterThanOrEqual(low);
      expect(f.privacyAmt).toBeLessThan(high);
      expect([f.leftPawMode, f.rightPawMode]).toEqual([mode, mode]);
    }
  });

  it("a plaza figure's thinking paw waits for the cover to open", () => {
    const figure = new PlazaProcedural3DAdapter('p', {
      primitives: [
        { shape: 'sphere', mount: 'body', pos: [0, 0.5, 0], scale: [0.4, 0.5, 0.4] },
        { shape: 'capsule', mount: 'rightArm', from: [0.4, 0.7, 0], to: [0.45, 0.4, 0.5] },
      ],
    });
    const cover = new PrivacyClosing();
    const f = createFrameState();
    const run = (frames: number) => {
      for (let i = 0; i < frames; i++) {
        cover.step(1 / 60);
        fillFrameState(f, seated({ privacyClosing: cover.amount }));
        f.rootScale = 1;
        f.thinkAmt = 1;
        figure.update(f);
      }
    };
    cover.on = true;
    run(30);
    const covered = figure.mounts.rightArm.quaternion.clone();
    cover.on = false;
    // The cover is still more than a fifth closed: the paw stays down.
    run(5);
    expect(f.privacyAmt).toBeGreaterThan(0.2);
    expect(figure.mounts.rightArm.quaternion.angleTo(covered)).toBeLessThan(0.01);
    run(30);
    expect(f.privacyAmt).toBe(0);
    expect(figure.mounts.rightArm.quaternion.angleTo(covered)).toBeGreaterThan(0.3);
    figure.dispose();
  });
});
