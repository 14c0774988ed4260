// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { Behaviour } from '../../../frontend/src/engine3d/behaviour';
import type { FrameMood } from '../../../frontend/src/engine3d/frameMood3d';
import { type HeadAngles, Head3D, type HeadFrame } from '../../../frontend/src/engine3d/head3d';
import { clampGamepad } from '../../../frontend/src/models/inputModels';

const calm: FrameMood = { vg: null, vh: null, typing: false, k: 0, x: 0, Q: 0, sleep: 0 };
const watching: HeadFrame = { privacy: false, gamepad: false, cursorRecent: true };

/** A head on a rested cat at noon; `knit` and `pad` are the knitting and gamepad it reads. */
function rig() {
  const knit = { amount: 0, glance: 0 };
  const pad = { state: clampGamepad({}), lastInput: -Infinity };
  const treat = { active: false, phase: 'idle', lickPhase: 0, pos: new THREE.Vector3() };
  const head = new Head3D({
    mood: new Behaviour({ embedded: false, random: () => 0, hour: () => 12 }),
    treat: treat as never,
    mouth: new THREE.Vector3(),
    pad,
    paws: { strikeX: () => null },
    knit,
  });
  /** Two seconds of frames; the last frame's angles. */
  const settle = (m = calm, f = watching, tMs = 10_000): HeadAngles => {
    let out!: HeadAngles;
    for (let i = 0; i < 120; i++) out = head.step(1 / 60, tMs, m, f);
    return out;
  };
  return { head, knit, pad, settle };
}

describe('where the cat looks', () => {
  it.each<[string, (h: Head3D) => void, number, number]>([
    ['the screen pointer right of the cat', (h) => h.lookAtScreen(0.9, 0.5), 0.88, 0],
    ['above it', (h) => h.lookAtScreen(0.5, 0.1), 0, 0.88],
    [
      'right of the middle but left of the cat placed further right',
      (h) => {
        h.setScreenAnchor({ x: 0.8, y: 0.5 });
        h.lookAtScreen(0.6, 0.5);
      },
      -0.44,
      0,
    ],
    [
      'in window mode, not the screen pointer',
      (h) => {
        h.setGazeMode('window');
        h.lookAtScreen(0.9, 0.1);
      },
      0,
      0,
    ],
    [
      'in window mode, the cursor in the window',
      (h) => {
        h.setGazeMode('window');
        h.lookAtWindow(1, 0.42);
      },
      1,
      0,
    ],
    [
      'in window mode, not a cursor outside it',
      (h) => {
        h.setGazeMode('window');
        h.lookAtWindow(-1, 0.1);
      },
      0,
      0,
    ],
    ['in screen mode, not the window cursor', (h) => h.lookAtWindow(1, 0.1), 0, 0],
  ])('%s', (_, act, gx, gy) => {
    const { head, settle } = rig();
    act(head);
    const a = settle();
    expect(a.gx).toBeCloseTo(gx, 2);
    expect(a.gy).toBeCloseTo(gy, 2);
    expect(head.moving).toBe(false);
  });

  it('tells which side of the cat the pointer is on, about where the cat sits', () => {
    const { head } = rig();
    expect([head.sideOf(0.4), head.sideOf(0.6)]).toEqual([-1, 1]);
    head.setScreenAnchor({ x: 0.2, y: 'top' });
    expect([head.sideOf(0.1), head.sideOf(0.4)]).toEqual([-1, 1]);
    head.setScreenAnchor(null);
    expect(head.sideOf(0.4)).toBe(-1);
  });

  it('knitting, the cat looks down at its work and up when it glances', () => {
    const { knit, settle } = rig();
    const idle = settle();
    knit.amount = 1;
    const down = settle();
    expect(down.pitch - idle.pitch).toBeCloseTo(0.2, 2);
    expect(down.gy).toBeCloseTo(0.55, 2);
    knit.glance = 1;
    expect(settle().pitch - idle.pitch).toBeCloseTo(-0.06, 2);
  });

  it('playing the gamepad, it follows the larger stick while input is recent', () => {
    const { pad, settle } = rig();
    pad.state = clampGamepad({ lx: 0.2, rx: -0.9 });
    pad.lastInput = 9_000;
    const playing = { ...watching, gamepad: true };
    expect(settle(calm, playing).gx).toBeCloseTo(0.62 * -0.9, 2);
    expect(settle(calm, playing, 11_500).gx).toBeCloseTo(0, 2);
  });

  it("an idle act's head part turns the head and pulls the gaze", () => {
    const { settle } = rig();
    const vh = {
      yaw: 0.1,
      pitch: 0.05,
      roll: -0.08,
      gaze: { x: 1, y: -1, weight: 0.5 },
      earFlick: 0,
      tailSwing: 0,
    };
    const a = settle({ ...calm, vh }, { ...watching, cursorRecent: false });
    expect([a.yaw, a.roll, a.gx, a.gy].map((v) => +v.toFixed(2))).toEqual([0.1, -0.08, 0.5, -0.5]);
  });
});
