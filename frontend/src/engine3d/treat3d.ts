// Treat feeding on the 3D cat, in world units: a squeezable pouch that follows the pointer on a
// plane in front of the mouth (or plays itself as a demo); the phases it goes through are the
// shared treat machine's.

import * as THREE from 'three';
import { type TreatEvent, TreatMachine, type TreatStatus } from '../shared/treat';
import { clamp, ease, smoothstep } from './motion';

export type { TreatStatus };

export type TreatCue = TreatEvent | 'heart' | 'sparkle';

const NEAR = 0.62;
/** The sounds and effects each event queues, and how hard it squashes the cat. */
const EVENT: Record<TreatEvent, { cues: TreatCue[]; squash: number }> = {
  lick: { cues: ['lick'], squash: 0.14 },
  swat: { cues: ['swat', 'sparkle'], squash: 0.28 },
  finish: { cues: ['finish', 'heart', 'heart', 'sparkle'], squash: -0.36 },
};

export class Treat3D extends TreatMachine {
  hug = 0;
  /** The pointer's point on the working plane, or null before one was given. */
  pointer: THREE.Vector3 | null = null;
  readonly pos = new THREE.Vector3();
  readonly goal = new THREE.Vector3();
  /** The pouch's axis, from the nozzle towards its crimped end. */
  readonly axis = new THREE.Vector3(0.8, -0.5, 0.32).normalize();
  private nextHeart = 0;
  /** Sounds and effects since the engine last took them. */
  cues: TreatCue[] = [];
  /** Squash kicks since the engine last took them. */
  squashKick = 0;

  /** The engine's clock counts seconds. */
  constructor(private readonly random: () => number = Math.random) {
    super(1000);
  }

  /** Whether the pouch is drawn at all. */
  get visible(): boolean {
    return this.active || this.pop >= 0.005;
  }

  /** A full pouch beside the mouth, held out to the cat. */
  start(flavor: unknown, mouth: THREE.Vector3, now: number): void {
    this.goal.copy(mouth).add(new THREE.Vector3(0.72, 0.14, 0.28));
    if (this.pop < 0.005) this.pos.copy(this.goal);
    this.begin(flavor, now);
  }

  override stop(now: number): void {
    this.pointer = null;
    super.stop(now);
  }

  setPointer(point: THREE.Vector3 | null, squeezing: boolean): void {
    if (point) (this.pointer ??= new THREE.Vector3()).copy(point);
    this.squeezing = squeezing;
  }

  setAutoDemo(on: boolean, mouth: THREE.Vector3, now: number): void {
    if (this.demoWanted(on, now)) this.start(undefined, mouth, now);
  }

  /**
   * One frame. `mouth` is the mouth in world space; the working plane lies 0.16 in front of it and
   * the cat licks 0.052 above it.
   */
  step(dt: number, now: number, mouth: THREE.Vector3): void {
    const lickY = mouth.y + 0.052;
    const squeezing = this.active ? this.aim(now, mouth, lickY) : false;
    const g = this.goal;
    const near = Math.hypot(g.x - mouth.x, g.y - lickY) <= NEAR;
    const tick = this.advance(dt, now, { near, squeezing, side: g.x >= mouth.x ? 1 : -1 });
    if (tick.outcome === 'idle') this.hug = towards(this.hug, 0, 12, 12, dt);
    if (tick.outcome === 'restart') this.start(undefined, mouth, now);
    if (tick.outcome !== 'running') return;
    if (tick.licked) {
      g.x += (mouth.x - g.x) * 0.72;
      g.y += (lickY - g.y) * 0.76;
    }
    for (const e of tick.events) {
      if (e === 'finish') this.heartWhileLicking(tick.licked, now);
      this.cues.push(...EVENT[e].cues);
      this.squashKick += EVENT[e].squash;
    }
    if (!tick.events.includes('finish')) this.heartWhileLicking(tick.licked, now);
    const licking = this.phase === 'licking';
    this.hug = towards(this.hug, licking ? 1 : 0, 14, 10, dt);
    this.pos.lerp(g, ease(licking ? 24 : 20, dt));
    if (now < this.swatEnd) this.pos.x += 0.04 * Math.sin(Math.PI * this.swatProgress(now));
    const h = this.pos.x < mouth.x - 0.14 ? -1 : 1;
    this.axis.set(0.8 * h, -0.5, 0.32).normalize();
  }

  /** Hearts rise every so often while the cat licks, before an emptied pouch's own. */
  private heartWhileLicking(licked: boolean, now: number): void {
    if (!licked || now < this.nextHeart) return;
    this.cues.push('heart');
    this.nextHeart = now + 0.36 + 0.2 * this.random();
  }

  /** Sets the goal from the demo's path or the pointer; whether the pouch is squeezed. */
  private aim(now: number, mouth: THREE.Vector3, lickY: number): boolean {
    const plane = mouth.z + 0.16;
    const g = this.goal;
    if (!this.autoDemo) {
      if (this.pointer)
        g.set(
          clamp(this.pointer.x, mouth.x - 1.55, mouth.x + 1.55),
          clamp(this.pointer.y, 0.32, mouth.y + 0.72),
          plane,
        );
      return this.squeezing;
    }
    const t = this.demoSeconds(now);
    if (t < 0.85) {
      const a = (2 * Math.PI * t) / 0.85;
      g.set(mouth.x + 0.68 + 0.16 * Math.sin(a), lickY + 0.08 + 0.12 * Math.cos(a), plane);
      return false;
    }
    if (t < 1.25) {
      const k = smoothstep(0, 1, (t - 0.85) / 0.4);
      g.set(mouth.x + 0.68, lickY + 0.2, plane + 0.05).lerp(
        new THREE.Vector3(mouth.x + 0.01, lickY, plane),
        k,
      );
      return false;
    }
    g.set(mouth.x + 0.01 + 0.016 * Math.sin(this.lickPhase / 4), lickY, plane);
    return true;
  }

  /** Where a licking paw grips the pouch (world space): 0.24 or 0.36 along it, out to one side. */
  gripPoint(side: -1 | 1, out: THREE.Vector3): THREE.Vector3 {
    const along = side < 0 ? 0.24 : 0.36;
    const outward = side < 0 ? 0.105 : 0.135;
    const across = new THREE.Vector3(0, 0, 1).cross(this.axis).normalize();
    const wobble = 0.014 * Math.sin(this.lickPhase + (side < 0 ? 0 : Math.PI));
    return out
      .copy(this.pos)
      .addScaledVector(this.axis, along)
      .addScaledVector(across, side * (outward + wobble))
      .add(new THREE.Vector3(0, 0, 0.075));
  }

  /** Takes the cues queued since the last call. */
  takeCues(): TreatCue[] {
    const c = this.cues;
    this.cues = [];
    return c;
  }
}

const towards = (v: number, target: number, up: number, down: number, dt: number) =>
  v + (target - v) * ease(target > v ? up : down, dt);
