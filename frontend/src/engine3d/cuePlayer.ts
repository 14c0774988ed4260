// Plays what the behaviour and the treat queue: sounds on the page's sound engine and floating
// effects launched from a spot on the cat.

import * as THREE from 'three';
import type { Cue, EffectKind } from './behaviour';
import type { Effects } from './effects';
import type { ReactionSounds } from './reactionSounds';

/** Where on the cat an effect starts and the parts that carry it. */
export interface CueBody {
  readonly root: THREE.Object3D;
  readonly headMount: THREE.Object3D;
  /** The tail's tip in the cat's own space. */
  tailTip(): THREE.Vector3;
}

/** How an effect flies: its velocity (world units a second), size and life in seconds. */
export interface Launch {
  size: number;
  life: number;
}

/** Head-local start of an effect at a head spot; `side` alternates between effects of one cue. */
function headSpot(
  kind: EffectKind,
  at: string,
  side: -1 | 1,
  r: () => number,
): [number, number, number] {
  if (at === 'nose') return [0, -0.03, 0.5];
  if (at === 'chin') return [side * 0.62, -0.12, 0.3];
  if (kind === 'z') return [0.46, 0.42, 0.16];
  if (kind === 'think') return [0.6, 0.48, 0.18];
  return [side * (0.42 + 0.1 * r()), 0.3 + 0.15 * r(), 0.3];
}

/** Sets the velocity for effect `i` of its cue (nudging `p` for a sparkle) and gives its size. */
export function launch(
  kind: EffectKind,
  i: number,
  r: () => number,
  p: THREE.Vector3,
  v: THREE.Vector3,
): Launch {
  const side = i % 2 ? -1 : 1;
  v.set(0, 0, 0);
  switch (kind) {
    case 'z':
      v.set(0.08, 0.36, 0);
      return { size: 0.22, life: 2.3 };
    case 'think':
      v.set(0.06, 0.26, 0);
      return { size: 0.34, life: 1.95 };
    case 'heart':
      v.set(0.05 * side, 0.42, 0.05);
      return { size: 0.2, life: 1.3 };
    case 'sparkle':
      p.x += 0.2 * (r() - 0.5);
      p.y += 0.2 * (r() - 0.5);
      return { size: 0.22, life: 0.8 };
    case 'sneeze':
      v.set(0.35 * (i - 1), 0.05 + 0.1 * r(), 0.6);
      return { size: 0.14, life: 0.7 };
    case 'bang':
      return { size: 0.3, life: 0.5 };
    default:
      v.set(0.3 * side, 0.06, 0.12);
      return { size: 0.16, life: 0.6 };
  }
}

export class CuePlayer {
  private readonly p = new THREE.Vector3();
  private readonly v = new THREE.Vector3();

  constructor(
    private readonly effects: Effects,
    private readonly body: CueBody,
    private readonly sound: ReactionSounds | null,
    private readonly random: () => number,
  ) {}

  play(cues: readonly Cue[]): void {
    for (const c of cues) {
      if (c.kind === 'sound') {
        const snd = this.sound;
        if (!snd) continue;
        if (c.sound === 'boop') snd.playBoopSneeze();
        else if (c.sound === 'dizzy') snd.playDizzy();
        else if (c.sound === 'softLand') snd.playSoftLand();
        else snd.playTailFlick(c.sound === 'yowl');
        continue;
      }
      for (let i = 0; i < c.count; i++) this.spawn(c.effect, c.at, i);
    }
  }

  /** Effect `i` of a cue at a spot: the tail's tip, the paws, or a spot on the head. */
  spawn(kind: EffectKind, at: string, i: number): void {
    const side = i % 2 ? -1 : 1;
    const { root, headMount } = this.body;
    const p = this.p;
    if (at === 'tail') p.copy(this.body.tailTip());
    else if (at === 'paws') p.set(side * 0.56, 0.08, 0.4);
    else {
      const local = headSpot(kind, at, side, this.random);
      p.set(local[0], local[1], local[2]);
      headMount.updateMatrixWorld();
      headMount.localToWorld(p);
      root.worldToLocal(p);
    }
    root.localToWorld(p);
    const { size, life } = launch(kind, i, this.random, p, this.v);
    this.effects.spawn(kind, p, this.v, size, life);
  }
}
