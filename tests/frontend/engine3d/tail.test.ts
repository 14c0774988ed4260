// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { Tail3D, type TailMood } from '../../../frontend/src/engine3d/tail3d';
import { TAIL_SETS } from '../../../frontend/src/engine3d/catShape';

const HOME = new THREE.Vector3(0.02, 0, -0.02);
const REST: [number, number, number][] = [0, 1, 2, 3, 4, 5].map((i) => [-0.3 - 0.1 * i, 0.1, -0.4]);
const KEY_TOP = new THREE.Vector3(-1.2, 0.1, 0.8);

const calm: TailMood = {
  time: 0,
  sleep: 0,
  cross: 0,
  scruff: 0,
  curiosity: 0,
  swish: 0,
  excitement: 0,
  recoil: 0,
  thumpLift: 0,
  swing: 0,
  treat: false,
};

function setup(padTail: [number, number, number] | null = null) {
  const down = new Map<string, boolean>();
  const body = { root: new THREE.Group(), restTail: () => REST, setTailPoints: () => {} };
  const desk = {
    setKeyDown: (id: string, on: boolean) => void down.set(id, on),
    keyTopWorld: (_id: string | null, out = new THREE.Vector3()) => out.copy(KEY_TOP),
  };
  const pad = {
    limbs: () => ({
      left: [0, 0, 0] as const,
      right: [0, 0, 0] as const,
      leftPressing: false,
      rightPressing: false,
      tail: padTail,
    }),
    toWorld: (p: readonly [number, number, number], out: THREE.Vector3) =>
      out.set(p[0], p[1], p[2]),
  };
  return { down, tail: new Tail3D(body, desk, pad, HOME) };
}

/** Steps the tail at 60 frames a second from `from` ms for `ms`, at rest each frame first. */
function run(tail: Tail3D, from: number, ms: number, playing = false): number {
  let t = from;
  for (; t < from + ms; t += 1000 / 60) {
    tail.rest({ ...calm, time: t / 1000 });
    tail.reach(1 / 60, t, playing);
  }
  return t;
}

/** Where the tip lies at rest at `ms`, wagging. */
function restTip(ms: number): THREE.Vector3 {
  const { tail } = setup();
  tail.rest({ ...calm, time: ms / 1000 });
  return tail.tip.clone();
}

const tipTo = (tail: Tail3D, p: THREE.Vector3) => tail.tip.distanceTo(p);

describe('the tail', () => {
  it('lies in its rest set when awake and curls into the sleep set asleep', () => {
    const { tail } = setup();
    tail.rest({ ...calm, excitement: 1, time: 0.4 });
    expect(tail.tip.distanceTo(new THREE.Vector3(...REST[5]!))).toBeGreaterThan(0.01);
    tail.rest({ ...calm, sleep: 0.1, time: 0.4 });
    expect(tail.tip.x).toBeCloseTo(REST[5]![0], 1);
    tail.rest({ ...calm, sleep: 1 });
    expect(tail.tip.distanceTo(new THREE.Vector3(...TAIL_SETS.sleep![5]!))).toBeLessThan(1e-9);
  });

  it('hangs lower, held by the scruff, and lifts to beat the desk when cross', () => {
    const { tail } = setup();
    tail.rest({ ...calm, scruff: 1 });
    expect(tail.tip.y).toBeLessThan(REST[5]![1]);
    tail.rest({ ...calm, cross: 1, thumpLift: 1 });
    expect(tail.tip.y).toBeGreaterThan(REST[5]![1]);
  });

  it('presses its key, reaches for it and lets go a beat after the release', () => {
    const { tail, down } = setup();
    tail.press('enter', 0);
    expect(down.get('enter')).toBe(true);
    expect(tail.busy).toBe(true);
    let t = run(tail, 0, 400);
    // Held: still down and the tip at the key.
    expect(down.get('enter')).toBe(true);
    expect(tipTo(tail, KEY_TOP)).toBeLessThan(0.2);
    expect(tail.release('space')).toBe(false);
    expect(tail.release('enter')).toBe(true);
    expect(tail.release('enter')).toBe(false);
    t = run(tail, t, 1500);
    expect(down.get('enter')).toBe(false);
    expect(tail.busy).toBe(false);
    expect(tipTo(tail, restTip(t - 1000 / 60))).toBeLessThan(0.002);
  });

  it('holds a quick tap down for a beat however short the press', () => {
    const { tail, down } = setup();
    tail.press('enter', 0);
    tail.release('enter');
    run(tail, 0, 100);
    expect(down.get('enter')).toBe(true);
    run(tail, 100, 200);
    expect(down.get('enter')).toBe(false);
  });

  it('lets go of its last key for a new one, and of everything when dropped', () => {
    const { tail, down } = setup();
    tail.press('enter', 0);
    tail.press('space', 10);
    expect([down.get('enter'), down.get('space')]).toEqual([false, true]);
    tail.drop();
    expect(tail.release('space')).toBe(false);
  });

  it('plays the control the paws leave over while playing the gamepad', () => {
    const goal = new THREE.Vector3(0.9, 0.2, 0.7);
    const { tail } = setup([goal.x, goal.y, goal.z]);
    run(tail, 0, 1000, true);
    expect(tail.busy).toBe(true);
    expect(tipTo(tail, goal)).toBeLessThan(0.2);
    run(tail, 1000, 2000, false);
    expect(tail.busy).toBe(false);
  });
});
