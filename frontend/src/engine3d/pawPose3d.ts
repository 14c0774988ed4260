// How the seated cat's front paw meshes sit for what they do: a little larger striking keys than
// tucked at rest, longer dangling from the scruff, tall and turned flat against a screen edge,
// wide and turned to the face covering an eye, tipped up at the chin in thought, and always yawed
// along the forearm.

import * as THREE from 'three';
import type { Side } from './catModel3d';
import type { PawState } from './paws3d';
import type { PeekEdge } from './behaviour';
import { clamp, lerp, smoothstep } from './motion';

type Size = readonly [number, number, number];
/** The size the paw mesh is built at: the tucked paw's. */
const BUILT: Size = [0.138, 0.092, 0.128];
const ACTION: Size = [0.144, 0.095, 0.134];
const TUCKED: Size = [0.138, 0.092, 0.128];
const HANGING: Size = [0.13, 0.106, 0.126];
const PEEKING_X = 0.108;
const PEEKING_Y = 0.15;
const COVERING: Size = [0.172, 0.088, 0.162];
/** How far the thinking paw turns its pad towards the chin, radians (the way covering turns it). */
const CHIN_LIFT = 0.26;

const TMP = new THREE.Vector3();
const SIZE = new THREE.Vector3();
const NEAR_HAND = new THREE.Vector3();

/** What shapes one paw this frame. */
export interface PawPoseInput {
  side: Side;
  /** 1 tucked at rest, 0 at work. */
  tuck: number;
  /** Turned to cover an eye, 0..1. */
  cover: number;
  /** Tipped up at the chin in thought, 0..1. */
  chin: number;
  /** Dangling from the scruff, 0..1. */
  hang: number;
  /** Gripping a screen edge, 0..1, and which edge (−1 left, +1 right). */
  peek: number;
  edge: -1 | 1;
  /** The body's roll while it hangs. */
  lean: number;
  /** Which way the forearm points about the vertical, radians (0 straight ahead). */
  heading: number;
}

const mix = (a: Size, b: Size, t: number, out: THREE.Vector3) =>
  out.set(lerp(a[0], b[0], t), lerp(a[1], b[1], t), lerp(a[2], b[2], t));

/** The paw's size (`scale`, world units in the cat's space) and turn (`rotation`). */
export function pawPose(i: PawPoseInput, scale: THREE.Vector3, rotation: THREE.Euler): void {
  mix(ACTION, TUCKED, i.tuck, scale);
  scale.lerp(TMP.set(...HANGING), i.hang);
  scale.x = lerp(scale.x, PEEKING_X, i.peek);
  scale.y = lerp(scale.y, PEEKING_Y, i.peek);
  scale.lerp(TMP.set(...COVERING), i.cover);
  const s = i.side;
  const x = 0.64 * i.hang + CHIN_LIFT * i.chin;
  const y = 0.42 * i.heading;
  const z = i.hang * i.lean + i.peek * i.edge * (Math.PI / 2);
  rotation.set(
    lerp(x, 0.48 * Math.PI, i.cover),
    lerp(y, -0.14 * s, i.cover),
    lerp(z, Math.PI + 0.22 * s, i.cover),
  );
}

/** The cat's front arms as the paws are laid on them. */
export interface PawArms<A extends { side: Side; hand: THREE.Vector3; paw: THREE.Object3D }> {
  readonly root: THREE.Object3D;
  readonly arms: readonly A[];
  armPoint(arm: A, t: number, out: THREE.Vector3): THREE.Vector3;
}

/**
 * Sizes and turns both paw meshes for what each paw does; runs after the arms are laid, so the
 * forearm's heading is this frame's.
 */
export function layPaws<A extends { side: Side; hand: THREE.Vector3; paw: THREE.Object3D }>(
  cat: PawArms<A>,
  paws: { readonly bySide: Record<Side, PawState> },
  f: { scruff: number; peek: number; visualEdge: PeekEdge },
): void {
  const hang = smoothstep(0.08, 0.5, f.scruff);
  const peek = f.visualEdge === 'none' ? 0 : smoothstep(0.22, 0.6, f.peek);
  for (const arm of cat.arms) {
    const p = paws.bySide[arm.side];
    const near = cat.armPoint(arm, 0.7, NEAR_HAND);
    const dx = arm.hand.x - near.x,
      dz = arm.hand.z - near.z;
    pawPose(
      {
        side: arm.side,
        tuck: clamp(p.tuck, 0, 1),
        cover: clamp(p.cover, 0, 1),
        chin: clamp(p.chin, 0, 1),
        hang,
        peek,
        edge: f.visualEdge === 'left' ? -1 : 1,
        lean: cat.root.rotation.z,
        heading: Math.hypot(dx, dz) > 1e-4 ? Math.atan2(dx, dz) : 0,
      },
      SIZE,
      arm.paw.rotation,
    );
    arm.paw.scale.set(SIZE.x / BUILT[0], SIZE.y / BUILT[1], SIZE.z / BUILT[2]);
  }
}
