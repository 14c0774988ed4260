// The anger mark beside a cross cat's head and the stars circling a dizzy one, on the head mount.

import type * as THREE from 'three';
import type { Effects } from './effects';
import { smoothstep } from './motion';

/** What the marks follow of the behaviour (its clock in seconds). */
export interface MarksMood {
  readonly now: number;
  readonly lastSlam: number;
  readonly dizzy: number;
  readonly starPhase: number;
}

export class MoodMarks {
  private readonly anger: THREE.Sprite;
  private readonly stars: THREE.Sprite[];

  constructor(effects: Effects, headMount: THREE.Object3D) {
    this.anger = effects.fixed('anger');
    this.stars = [0, 1, 2].map(() => effects.fixed('dizzyStar'));
    headMount.add(this.anger, ...this.stars);
  }

  /** `cross` is the cross spring's amount; nothing shows while the cat is private. */
  update(time: number, cross: number, mood: MarksMood, privacy: boolean): void {
    const anger = smoothstep(0.25, 0.65, cross);
    const mark = this.anger;
    mark.visible = anger > 0.01 && !privacy;
    if (mark.visible) {
      const slam = mood.now - mood.lastSlam < 0.22 ? 0.16 : 0;
      mark.position.set(-0.52, 0.44, 0.18);
      mark.scale.setScalar(0.3 * (1 + 0.1 * Math.sin(14 * time) + slam) * anger);
    }
    const z = mood.dizzy;
    const d = smoothstep(0.08, 0.35, z);
    this.stars.forEach((star, i) => {
      star.visible = z > 0.08 && !privacy;
      if (!star.visible) return;
      const p = mood.starPhase + (i * 2 * Math.PI) / 3;
      const h = 0.5 + 0.5 * Math.sin(p);
      star.position.set(0.42 * Math.cos(p), 0.5 + 0.055 * Math.sin(p), 0.22 * Math.sin(p));
      star.scale.setScalar((0.175 + 0.065 * h) * (0.65 + 0.35 * d));
      star.material.opacity = d * (0.56 + 0.44 * h);
      star.material.rotation = 1.4 * mood.starPhase + i;
    });
  }
}
