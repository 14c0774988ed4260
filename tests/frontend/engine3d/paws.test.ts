// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { Desk } from '../../../frontend/src/engine3d/desk3d';
import { DeskDevices } from '../../../frontend/src/engine3d/deskDevices';
import { type PawCase, type PawFrame, Paws3D } from '../../../frontend/src/engine3d/paws3d';
import { Treat3D } from '../../../frontend/src/engine3d/treat3d';
import { calmPawFrame } from './pawFrame';
import type { Side } from '../../../frontend/src/engine3d/catModel3d';

(globalThis as { document?: unknown }).document ??= {
  createElement: () => ({ width: 0, height: 0, getContext: () => null }),
};

const HOME = new THREE.Vector3(0.02, 0, -0.02);
const rest = (side: Side, out = new THREE.Vector3()) => out.set(0.25 * side, 0.2, 0.5);

function setup() {
  const root = new THREE.Group();
  root.position.copy(HOME);
  const headMount = new THREE.Group();
  headMount.position.set(0, 1, 0);
  root.add(headMount);
  const body = {
    root,
    headMount,
    arms: [-1, 1].map((s) => ({ hand: rest(s as Side), reach: 0 })),
    contour: null,
    restHand: rest,
    // A flat face a little in front of the head's centre.
    onFace: (x: number, y: number, lift: number, out: THREE.Vector3) => out.set(x, y, 0.3 + lift),
  };
  const desk = new Desk(null);
  const devices = new DeskDevices(desk, HOME);
  const rig = { frustumX: (s: -1 | 1) => 1.5 * s };
  const paws = new Paws3D(body, desk, devices.pad, devices.tablet, new Treat3D(), rig, HOME, 1);
  return { body, desk, paws };
}

/** Runs the paws at 60 frames a second for `ms` from `from`; returns the time reached. */
function run(paws: Paws3D, from: number, ms: number, over: Partial<PawFrame> = {}): number {
  let t = from;
  for (; t < from + ms; t += 1000 / 60) {
    paws.update({ ...calmPawFrame(t), ...over });
  }
  return t;
}

/** A key's top where a paw strikes it, in the cat's own space. */
function keyTop(desk: Desk, root: THREE.Object3D, id: string, side: Side) {
  desk.group.updateMatrixWorld(true);
  root.updateMatrixWorld();
  const p = desk.pawKeyTopWorld(id, side, new THREE.Vector3()).point;
  return root.worldToLocal(p.clone());
}

describe('paws', () => {
  it('a held key keeps its paw on it; let go, the paw returns to rest and forgets the key', () => {
    const { body, desk, paws } = setup();
    const key = desk.resolveKey(65)!.spec.id;
    paws.strike(-1, key, 65, 0);
    const t = run(paws, 0, 800);
    const top = keyTop(desk, body.root, key, -1);
    expect(body.arms[0]!.hand.distanceTo(top)).toBeLessThan(0.06);
    expect(body.arms[0]!.reach).toBeGreaterThan(0.9);
    expect(paws.keyIds().left).toBe(key);

    paws.keyUp(key, 65, true);
    run(paws, t, 1500);
    expect(body.arms[0]!.hand.distanceTo(rest(-1))).toBeLessThan(0.02);
    expect(body.arms[0]!.reach).toBeLessThan(0.05);
    expect(paws.keyIds().left).toBeNull();
  });

  it('a key up for another virtual key on the same key leaves the paw down', () => {
    const { paws } = setup();
    paws.strike(1, 'k', 75, 0);
    paws.keyUp('k', 76, true);
    expect(paws.bySide[1].held).toBe(true);
    // Not tracked (no key held by that vk): any key up on the paw's key lifts it.
    paws.keyUp('k', 76, false);
    expect(paws.bySide[1].held).toBe(false);
  });

  it('the newest striking paw gives the strike x; a tap expires after half a second', () => {
    const { desk, paws } = setup();
    const left = desk.resolveKey(65)!.spec.id;
    const right = desk.resolveKey(76)!.spec.id;
    paws.strike(-1, left, 65, 0);
    paws.strike(1, right, 76, 100);
    expect(paws.strikeX(120)).toBeCloseTo(desk.keys.get(right)!.x);
    paws.keyUp(right, 76, true);
    paws.keyUp(left, 65, true);
    expect(paws.strikeX(500)).toBeCloseTo(desk.keys.get(right)!.x);
    expect(paws.strikeX(700)).toBeNull();
    expect(paws.lean(120)).toBeCloseTo(0);
    expect(paws.lean(560)).toBeCloseTo(0.03);
  });

  it.each<[string, Partial<PawFrame>, 'key' | 'mouse' | 'rest' | 'away']>([
    ['a held key wins over the mouse', { mousing: true }, 'key'],
    ['held by the scruff, the paw dangles off the key', { scruff: 0.6 }, 'away'],
    ['knitting takes the paw off the key', { knit: { amount: 1, phase: 0 } }, 'away'],
    ['private typing takes the paw off the key', { privacy: true, privacyClosing: 1 }, 'away'],
    [
      'a stretch takes the paw off the key',
      { vig: { groom: 0, stretch: 1, knead: 0, kneadPhase: 0 } },
      'away',
    ],
  ])('left paw on a held key: %s', (_name, over, where) => {
    const { body, desk, paws } = setup();
    const key = desk.resolveKey(65)!.spec.id;
    paws.strike(-1, key, 65, 0);
    run(paws, 0, 1200, over);
    const d = body.arms[0]!.hand.distanceTo(keyTop(desk, body.root, key, -1));
    if (where === 'key') expect(d).toBeLessThan(0.06);
    else expect(d).toBeGreaterThan(0.15);
  });

  it.each<[string, Partial<PawFrame>, 'mouse' | 'rest']>([
    ['moving the mouse brings the left paw to it', { mousing: true }, 'mouse'],
    ['in privacy the paw stays off the mouse', { mousing: true, privacy: true }, 'rest'],
    ['without the mouse the paw rests', {}, 'rest'],
  ])('%s', (_name, over, where) => {
    const { body, desk, paws } = setup();
    run(paws, 0, 1500, over);
    desk.group.updateMatrixWorld(true);
    const mouse = body.root.worldToLocal(desk.mouseTopWorld(new THREE.Vector3()));
    mouse.y += 0.04;
    const hand = body.arms[0]!.hand;
    if (where === 'mouse') expect(hand.distanceTo(mouse)).toBeLessThan(0.03);
    else expect(hand.distanceTo(rest(-1))).toBeLessThan(0.02);
    // The right paw never takes the mouse.
    expect(body.arms[1]!.hand.distanceTo(rest(1))).toBeLessThan(0.02);
  });

  it('private typing covers the eye on each side, flinching at a hidden key', () => {
    const { body, paws } = setup();
    const eye = (side: Side) =>
      body.root.worldToLocal(
        body.headMount.localToWorld(new THREE.Vector3(0.236 * side, 0.098, 0.396)),
      );
    const covering = { privacy: true, privacyClosing: 1 };
    let t = run(paws, 0, 1000, covering);
    body.root.updateMatrixWorld();
    for (const [i, side] of [
      [0, -1],
      [1, 1],
    ] as const) {
      expect(body.arms[i]!.hand.distanceTo(eye(side))).toBeLessThan(0.005);
      expect(paws.bySide[side].mode).toBe('cover');
    }
    t = run(paws, t, 150, { ...covering, privacyFlinch: 1 });
    for (const [i, side] of [
      [0, -1],
      [1, 1],
    ] as const) {
      const d = body.arms[i]!.hand.clone().sub(eye(side));
      // Up, forward and towards the middle.
      expect(d.y).toBeGreaterThan(0.015);
      expect(d.z).toBeGreaterThan(0.015);
      expect(d.x * side).toBeLessThan(-0.015);
    }
    // A cat peeking in from an edge grips it instead.
    run(paws, t, 1500, { ...covering, peek: 1, visualEdge: 'right' });
    expect(paws.bySide[1].mode).toBe('peek');
  });

  it.each<[string, Partial<PawFrame>, PawCase, PawCase]>([
    ['deep in thought the right paw goes to the chin', {}, 'rest', 'think'],
    ['a passing thought leaves it at rest', { thinking: 0.05 }, 'rest', 'rest'],
    ['the mousing paw stays on the mouse', { mousing: true }, 'mouse', 'think'],
    [
      'private typing covers the eyes instead',
      { privacy: true, privacyClosing: 1 },
      'cover',
      'cover',
    ],
    ['held by the scruff both dangle', { scruff: 1 }, 'hang', 'hang'],
  ])('thinking: %s', (_name, over, left, right) => {
    const { body, paws } = setup();
    const phase = 0.4;
    run(paws, 0, 1500, { thinking: 1, thinkPhase: phase, ...over });
    expect([paws.bySide[-1].mode, paws.bySide[1].mode]).toEqual([left, right]);
    if (right !== 'think') return;
    // Head-local, just in front of the chin, bobbing with the thought.
    const chin = new THREE.Vector3(0.24, -0.15 + 0.01 * Math.sin(2 * phase), 0.3 + 0.115);
    body.root.updateMatrixWorld();
    const at = body.root.worldToLocal(body.headMount.localToWorld(chin));
    expect(body.arms[1]!.hand.distanceTo(at)).toBeLessThan(0.005);
  });

  it('keeps the frames coming while a paw, already home, still tucks in', () => {
    const { paws } = setup();
    let t = run(paws, 0, 1000, { privacy: true, privacyClosing: 1 });
    expect(paws.moving()).toBe(false);
    t = run(paws, t, 500);
    expect(paws.bySide[-1].spring.speedSq()).toBeLessThan(0.0025);
    expect(paws.moving()).toBe(true);
    run(paws, t, 1000);
    expect(paws.moving()).toBe(false);
  });

  it('peeking, the paws grip the screen edge, the near one high and the far one low', () => {
    const { body, paws } = setup();
    run(paws, 0, 1500, { peek: 1, visualEdge: 'right' });
    const [far, near] = [body.arms[0]!.hand, body.arms[1]!.hand];
    const edge = body.root.worldToLocal(new THREE.Vector3(1.5 - 0.055, 0, 0)).x;
    expect(near.x).toBeCloseTo(edge, 1);
    expect(far.x).toBeCloseTo(edge, 1);
    expect(near.y - far.y).toBeGreaterThan(1);
  });
});
