// Treat feeding as the seated cat lives it: the treat held at its mouth, the pouch drawn where the
// treat is, the sounds and effects the treat asks for, and the moods it sets on the behaviour.

import * as THREE from 'three';
import type { Behaviour } from './behaviour';
import type { CatModel } from './catModel3d';
import { surfaceDepth } from './catShape';
import type { CuePlayer } from './cuePlayer';
import type { Pouch3D } from './pouch3d';
import type { ReactionSounds } from './reactionSounds';
import { Treat3D } from './treat3d';

export type FeedingBody = Pick<CatModel, 'root' | 'headMount' | 'radii' | 'contour'>;
export type FeedingMood = Pick<
  Behaviour,
  'startTreat' | 'treatMode' | 'treatTracked' | 'springs' | 'peekEdge'
>;

/** What feeding needs of the engine. */
export interface FeedingHost {
  cat: FeedingBody;
  mood: FeedingMood;
  sound: ReactionSounds | null;
  cues: Pick<CuePlayer, 'spawn'>;
  effectCount(): number;
}

export class Feeding3D {
  readonly treat: Treat3D;
  /** The mouth in world space, as last found. */
  readonly mouth = new THREE.Vector3();

  /** `pouch` is the engine's, already in its scene. */
  constructor(
    private readonly host: FeedingHost,
    readonly pouch: Pouch3D,
    random: () => number,
  ) {
    this.treat = new Treat3D(random);
  }

  /** Finds the mouth in world space (head-local just below the nose, in front of the face). */
  mouthWorld(): THREE.Vector3 {
    const y = -0.105;
    const cat = this.host.cat;
    const depth = cat.radii ? surfaceDepth(cat.radii, cat.contour?.jawSquareness ?? 0, 0, y) : 0.5;
    cat.root.updateMatrixWorld();
    return cat.headMount.localToWorld(this.mouth.set(0, y, depth + 0.06));
  }

  start(flavor: unknown, time: number): void {
    this.host.mood.startTreat();
    this.treat.start(flavor, this.mouthWorld(), time);
    this.pouch.setFlavor(this.treat.flavor);
  }

  setFlavor(flavor: unknown, time: number): void {
    this.treat.setFlavor(flavor, time);
    this.pouch.setFlavor(this.treat.flavor);
  }

  setAutoDemo(on: boolean, time: number): void {
    if (on && !this.treat.active) this.host.mood.startTreat();
    this.treat.setAutoDemo(on, this.mouthWorld(), time);
    this.pouch.setFlavor(this.treat.flavor);
  }

  /** One frame: privacy or peeking ends it; the pouch, its sounds and effects, the squash it gives. */
  step(dt: number, time: number, privacy: boolean): void {
    const t = this.treat;
    const b = this.host.mood;
    if (t.active && (privacy || b.peekEdge !== 'none')) t.stop(time);
    b.treatMode = t.active;
    b.treatTracked = t.active && (t.phase === 'tracking' || t.phase === 'approach');
    if (!t.visible) {
      this.pouch.group.visible = false;
      return;
    }
    t.step(dt, time, this.mouthWorld());
    b.springs.squash.kick(t.squashKick);
    t.squashKick = 0;
    for (const cue of t.takeCues()) {
      if (cue === 'lick') this.host.sound?.playTreatLick?.();
      else if (cue === 'swat') this.host.sound?.playTreatSwat?.();
      else if (cue === 'finish') this.host.sound?.playTreatFinish?.();
      else this.host.cues.spawn(cue, 'chin', this.host.effectCount());
    }
    const lickWave = 0.5 + 0.5 * Math.sin(t.lickPhase);
    this.pouch.update({
      pos: t.pos,
      axis: t.axis,
      amount: t.amount,
      pop: t.pop,
      blob: t.phase === 'licking' ? 1.08 + 0.24 * (1 - lickWave) : t.squeezing ? 1.18 : 0.82,
    });
  }
}
