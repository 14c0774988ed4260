// The tail's six control points each frame: its rest set with a wag, curled in sleep, beating the
// desk when cross, hanging when held; then drawn out to type a key or to play the gamepad.

import * as THREE from 'three';
import { TAIL_SETS } from './catShape';
import type { Desk } from './desk3d';
import type { Gamepad3D } from './gamepad3d';
import { clamp, ease, lerp, smoothstep } from './motion';
import { reachTail, tailReachPath, tailTapPath } from './pose';

type P3 = readonly [number, number, number];

/** The parts of the cat the tail hangs on. */
export interface TailBody {
  readonly root: THREE.Object3D;
  restTail(): readonly P3[];
  setTailPoints(points: readonly THREE.Vector3[]): void;
}

/** What moves the tail at rest this frame. */
export interface TailMood {
  time: number;
  sleep: number;
  /** Cross, scruff and curiosity, clamped. */
  cross: number;
  scruff: number;
  curiosity: number;
  /** The idle vignette's swish. */
  swish: number;
  excitement: number;
  recoil: number;
  thumpLift: number;
  swing: number;
  treat: boolean;
}

const tmpA = new THREE.Vector3();
const tmpB = new THREE.Vector3();

export class Tail3D {
  /** The control points in the cat's own space, root first. */
  readonly points = Array.from({ length: 6 }, () => new THREE.Vector3());
  /** The key the tail types: held by the user, when it was tapped, how far the tail reaches. */
  private readonly tap = {
    key: null as string | null,
    held: false,
    pressed: false,
    at: -Infinity,
    reach: 0,
    hover: 0.095,
  };
  /** Where the tail plays the gamepad (world space). */
  private readonly padTail = { target: new THREE.Vector3(), reach: 0, set: false };

  /** `home` is where the cat sits: a gamepad control beyond its reach takes the far path. */
  constructor(
    private readonly body: TailBody,
    private readonly desk: Pick<Desk, 'setKeyDown' | 'keyTopWorld'>,
    private readonly pad: Pick<Gamepad3D, 'limbs' | 'toWorld'>,
    private readonly home: THREE.Vector3,
  ) {}

  get tip(): THREE.Vector3 {
    return this.points[5]!;
  }

  /** Still reaching, tapping or letting go. */
  get busy(): boolean {
    const tap = this.tap;
    return this.padTail.reach > 0.002 || tap.pressed || tap.reach > 0.002;
  }

  /** The user pressed a key the tail types: it presses that key down (and lets go of its last). */
  press(keyId: string, now: number): void {
    const tap = this.tap;
    if (tap.pressed && tap.key && tap.key !== keyId) this.desk.setKeyDown(tap.key, false);
    Object.assign(tap, { key: keyId, held: true, pressed: true, at: now });
    this.desk.setKeyDown(keyId, true);
  }

  /** The user let go of a key; true when it was the tail's, which lets go a beat after the tap. */
  release(keyId: string): boolean {
    const tap = this.tap;
    if (keyId !== tap.key || !tap.held) return false;
    tap.held = false;
    return true;
  }

  /** Forgets the key at once (the desk lets go of its keys itself). */
  drop(): void {
    Object.assign(this.tap, { key: null, held: false, pressed: false });
  }

  /** The rest set: a wag, curled in sleep, beating the desk when cross, hanging when held. */
  rest(m: TailMood): void {
    const rest = this.body.restTail();
    const sleepSet = TAIL_SETS.sleep!;
    const s = smoothstep(0.2, 0.9, m.sleep);
    const amp = (1 - 0.7 * m.sleep) * (1 + 0.42 * m.curiosity + (m.treat ? 0.55 : 0)) + m.swish;
    const recoil = Math.min(1, Math.abs(m.recoil));
    const lift = m.thumpLift * smoothstep(0.05, 0.4, m.cross);
    const swing = clamp(m.swing, -1.6, 1.6);
    const k = m.scruff;
    rest.forEach((p, i) => {
      const t = i / 5;
      const wag = Math.sin(m.time * lerp(1.6, 4, m.excitement) - t * 1.4) * 0.12 * t * amp;
      const q = sleepSet[i]!;
      this.points[i]!.set(
        lerp(p[0] + wag * 0.3, q[0], s) - 0.18 * lift * t * t + 0.48 * t * swing * k * 0.3,
        lerp(p[1] + Math.abs(wag) * 0.2, q[1], s) +
          1.02 * lift * t ** 1.4 * 0.5 +
          0.3 * recoil * t -
          0.45 * t * k,
        lerp(p[2] + wag, q[2], s) + 0.34 * lift * t ** 1.5 * 0.4 + 0.2 * t * k,
      );
    });
    this.body.setTailPoints(this.points);
  }

  /**
   * Draws the tail out from its rest: to the gamepad control left over when `playing`, else to the
   * key it taps while that is held or just tapped, then back.
   */
  reach(dt: number, tMs: number, playing: boolean): void {
    const tap = this.tap;
    // Playing the gamepad with both paws busy, the tail takes the control left over.
    const plan = playing ? this.pad.limbs() : null;
    const pt = this.padTail;
    const padWant = plan?.tail ? 1 : 0;
    if (plan?.tail) {
      const goal = this.pad.toWorld(plan.tail, tmpA);
      if (!pt.set) pt.target.copy(goal);
      else pt.target.lerp(goal, ease(26, dt));
      pt.set = true;
    }
    pt.reach = clamp(pt.reach + (padWant - pt.reach) * ease(padWant > pt.reach ? 22 : 9, dt), 0, 1);
    const root = this.body.root;
    if (pt.reach < 0.002) pt.set = false;
    else if (!(tap.key && tap.reach > 0.002)) {
      root.updateMatrixWorld();
      const at = root.worldToLocal(tmpB.copy(pt.target));
      const far = pt.target.z > this.home.z + 1.24;
      this.blend(tailReachPath(this.rootPoint(), [at.x, at.y, at.z], far), pt.reach);
      return;
    }
    const since = tMs - tap.at;
    if (tap.pressed && !tap.held && since >= 170) {
      if (tap.key) this.desk.setKeyDown(tap.key, false);
      tap.pressed = false;
    }
    const want = tap.key && (tap.held || since < 280) ? 1 : 0;
    tap.reach = clamp(tap.reach + (want - tap.reach) * ease(want > tap.reach ? 24 : 9, dt), 0, 1);
    tap.hover += ((tap.held ? 0 : 0.095) - tap.hover) * ease(34, dt);
    if (!tap.key || tap.reach < 0.002) {
      if (!want && !tap.pressed) tap.key = null;
      return;
    }
    const top = this.desk.keyTopWorld(tap.key, tmpB);
    root.updateMatrixWorld();
    root.worldToLocal(top);
    this.blend(tailTapPath(this.rootPoint(), [top.x, top.y, top.z], tap.hover), tap.reach);
  }

  private rootPoint(): P3 {
    const p0 = this.points[0]!;
    return [p0.x, p0.y, p0.z];
  }

  /** Draws the tail toward `path` by `reach`. */
  private blend(path: readonly P3[], reach: number): void {
    const now = this.points.map((p) => [p.x, p.y, p.z] as const);
    reachTail(now, path, reach).forEach((q, i) => this.points[i]!.set(q[0], q[1], q[2]));
    this.body.setTailPoints(this.points);
  }
}
