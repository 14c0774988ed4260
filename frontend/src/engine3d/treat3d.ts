// Treat feeding on the 3D cat, in world units: a squeezable pouch that follows the pointer on a
// plane in front of the mouth (or plays itself as a demo), which the cat tracks, swats at when it is
// held near but not squeezed, licks empty while it is squeezed at the mouth, then basks.

import * as THREE from 'three';
import { type TreatFlavor, treatFlavor } from '../sound/flavors';
import { clamp, ease, smoothstep } from './motion';

// The phases and the status the page reads are the 2D engine's.
import type { TreatPhase, TreatStatus } from '../engine2d/treat';

export type { TreatStatus };

export type TreatCue = 'lick' | 'swat' | 'finish' | 'heart' | 'sparkle';

const NEAR = 0.62;
const SWAT_AFTER = 3;
const SWAT_GAP = 1.4;
export const SWAT_TIME = 0.95;
const LICK_PER_S = 0.235;
const AFTERGLOW = 2.55;
const REPORT_GAP = 0.065;

const towards = (v: number, target: number, up: number, down: number, dt: number) =>
  v + (target - v) * ease(target > v ? up : down, dt);

export class Treat3D {
  active = false;
  phase: TreatPhase = 'idle';
  amount = 1;
  flavor: TreatFlavor = treatFlavor('tuna');
  fedCount = 0;
  autoDemo = false;
  squeezing = false;
  /** The pointer's point on the working plane, or null before one was given. */
  pointer: THREE.Vector3 | null = null;
  nearTime = 0;
  swatEnd = -Infinity;
  swatSide: -1 | 1 = 1;
  afterglowEnd = -Infinity;
  lick = 0;
  hug = 0;
  bliss = 0;
  impatience = 0;
  pop = 0;
  lickPhase = 0;
  pawBounce = 0;
  sniff = 0;
  readonly pos = new THREE.Vector3();
  readonly goal = new THREE.Vector3();
  /** The pouch's axis, from the nozzle towards its crimped end. */
  readonly axis = new THREE.Vector3(0.8, -0.5, 0.32).normalize();
  private lastLickCycle = 0;
  private nextHeart = 0;
  private demoStart = 0;
  private lastReport = -Infinity;
  /** Sounds and effects since the engine last took them. */
  cues: TreatCue[] = [];
  /** Squash kicks since the engine last took them. */
  squashKick = 0;
  onUpdate: ((s: TreatStatus) => void) | null = null;

  constructor(private readonly random: () => number = Math.random) {}

  status(): TreatStatus {
    return {
      active: this.active,
      phase: this.phase,
      amount: clamp(this.amount, 0, 1),
      flavor: this.flavor.id,
      fedCount: this.fedCount,
      autoDemo: this.autoDemo,
    };
  }

  /** Whether the pouch is drawn at all. */
  get visible(): boolean {
    return this.active || this.pop >= 0.005;
  }

  private report(now: number, force: boolean): void {
    if (!force && now - this.lastReport < REPORT_GAP) return;
    this.lastReport = now;
    this.onUpdate?.(this.status());
  }

  /** A full pouch beside the mouth, held out to the cat. */
  start(flavor: unknown, mouth: THREE.Vector3, now: number): void {
    if (flavor !== undefined && flavor !== null) this.flavor = treatFlavor(flavor);
    this.active = true;
    this.amount = 1;
    this.phase = 'tracking';
    this.nearTime = 0;
    this.demoStart = now;
    this.goal.copy(mouth).add(new THREE.Vector3(0.72, 0.14, 0.28));
    if (this.pop < 0.005) this.pos.copy(this.goal);
    this.report(now, true);
  }

  stop(now: number): void {
    const was = this.active || this.autoDemo;
    this.active = false;
    this.autoDemo = false;
    this.squeezing = false;
    this.pointer = null;
    this.phase = 'idle';
    if (was) this.report(now, true);
  }

  setFlavor(flavor: unknown, now: number): void {
    this.flavor = treatFlavor(flavor);
    this.report(now, true);
  }

  setPointer(point: THREE.Vector3 | null, squeezing: boolean): void {
    if (point) (this.pointer ??= new THREE.Vector3()).copy(point);
    this.squeezing = squeezing;
  }

  setAutoDemo(on: boolean, mouth: THREE.Vector3, now: number): void {
    this.autoDemo = on;
    if (on && (!this.active || this.phase === 'afterglow')) this.start(undefined, mouth, now);
    else this.report(now, true);
  }

  /**
   * One frame. `mouth` is the mouth in world space; the working plane lies 0.16 in front of it and
   * the cat licks 0.052 above it.
   */
  step(dt: number, now: number, mouth: THREE.Vector3): void {
    if (!this.active) {
      this.pop = towards(this.pop, 0, 14, 14, dt);
      this.lick = towards(this.lick, 0, 14, 14, dt);
      this.hug = towards(this.hug, 0, 12, 12, dt);
      this.bliss = towards(this.bliss, 0, 9, 9, dt);
      this.impatience = towards(this.impatience, 0, 12, 12, dt);
      return;
    }
    const plane = mouth.z + 0.16;
    const lickY = mouth.y + 0.052;
    let squeezing = this.squeezing;
    const g = this.goal;
    if (this.autoDemo) {
      const t = now - this.demoStart;
      if (t < 0.85) {
        const a = (2 * Math.PI * t) / 0.85;
        g.set(mouth.x + 0.68 + 0.16 * Math.sin(a), lickY + 0.08 + 0.12 * Math.cos(a), plane);
        squeezing = false;
      } else if (t < 1.25) {
        const k = smoothstep(0, 1, (t - 0.85) / 0.4);
        g.set(mouth.x + 0.68, lickY + 0.2, plane + 0.05).lerp(
          new THREE.Vector3(mouth.x + 0.01, lickY, plane),
          k,
        );
        squeezing = false;
      } else {
        g.set(mouth.x + 0.01 + 0.016 * Math.sin(this.lickPhase / 4), lickY, plane);
        squeezing = this.phase !== 'afterglow';
      }
    } else if (this.pointer) {
      g.set(
        clamp(this.pointer.x, mouth.x - 1.55, mouth.x + 1.55),
        clamp(this.pointer.y, 0.32, mouth.y + 0.72),
        plane,
      );
    }
    const near = Math.hypot(g.x - mouth.x, g.y - lickY) <= NEAR;
    const prev = this.phase;
    if (this.phase === 'afterglow') {
      if (now >= this.afterglowEnd) {
        if (this.autoDemo) this.start(undefined, mouth, now);
        else this.stop(now);
        return;
      }
      this.lickPhase += 7.8 * dt;
    } else if (near && squeezing && this.amount > 0) {
      this.phase = 'licking';
      g.x += (mouth.x - g.x) * 0.72;
      g.y += (lickY - g.y) * 0.76;
      this.amount = Math.max(0, this.amount - LICK_PER_S * dt);
      this.lickPhase += 15.8 * dt;
      const cycle = Math.floor(this.lickPhase / (2 * Math.PI));
      if (cycle !== this.lastLickCycle) {
        this.lastLickCycle = cycle;
        this.cues.push('lick');
        this.squashKick += 0.14;
      }
      if (now >= this.nextHeart) {
        this.cues.push('heart');
        this.nextHeart = now + 0.36 + 0.2 * this.random();
      }
      if (this.amount <= 0) {
        this.amount = 0;
        this.phase = 'afterglow';
        this.afterglowEnd = now + AFTERGLOW;
        this.fedCount++;
        this.cues.push('finish', 'heart', 'heart', 'sparkle');
        this.squashKick -= 0.36;
        this.report(now, true);
      } else this.report(now, false);
    } else if (near) {
      this.nearTime += dt;
      const swatting = now < this.swatEnd;
      if (!swatting && this.nearTime >= SWAT_AFTER && now - this.swatEnd >= SWAT_GAP) {
        this.swatEnd = now + SWAT_TIME;
        this.swatSide = g.x >= mouth.x ? 1 : -1;
        this.nearTime = 1.2;
        this.cues.push('swat', 'sparkle');
        this.squashKick += 0.28;
      }
      this.phase = now < this.swatEnd ? 'impatient' : 'approach';
    } else {
      this.nearTime = Math.max(0, this.nearTime - 1.4 * dt);
      this.phase = now < this.swatEnd ? 'impatient' : 'tracking';
    }
    if (this.phase !== 'licking' && this.phase !== 'afterglow') {
      this.pawBounce += (this.phase === 'approach' ? 9.5 : 6.4) * dt;
      this.sniff += 13 * dt;
    }
    if (prev !== this.phase) this.report(now, true);
    const licking = this.phase === 'licking';
    this.lick = towards(this.lick, licking ? 1 : 0, 18, 12, dt);
    this.hug = towards(this.hug, licking ? 1 : 0, 14, 10, dt);
    const basking = licking || this.phase === 'afterglow';
    this.bliss = towards(this.bliss, basking ? 1 : 0, 12, 12, dt);
    this.impatience = towards(this.impatience, this.phase === 'impatient' ? 1 : 0, 16, 16, dt);
    const away = this.phase === 'afterglow';
    this.pop = towards(this.pop, away ? 0 : 1, 18, 14, dt);
    const f = ease(licking ? 24 : 20, dt);
    this.pos.lerp(g, f);
    if (now < this.swatEnd)
      this.pos.x += 0.04 * Math.sin((Math.PI * (this.swatEnd - now)) / SWAT_TIME);
    const h = this.pos.x < mouth.x - 0.14 ? -1 : 1;
    this.axis.set(0.8 * h, -0.5, 0.32).normalize();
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
