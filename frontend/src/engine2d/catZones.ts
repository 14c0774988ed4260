// Where on the cat a stage point lands: the nose, tail, chin, head or body of the drawn cat, the
// head of a portrait character, undoing the screen-edge peek first. The drawing tells it where the
// tail can be hit each frame; the first of a run of pokes keeps where the tail was then, so the
// tail stays easy to hit while it jerks away.

import type { CatBehaviour } from './behaviour';
import type { Point } from './paws';
import { type PeekTransform, unpeek } from './peek';
import { type RigFrame, headPoint, spinePoint } from './rig';
import { type CatZone, hitTestDrawnZone, hitTestSpriteZone } from './touch';

/** A run of pokes ends after this long, or once the tail has stopped jerking back. */
const POKE_RUN_MS = 6000;
/** How long a poked tail stays easy to hit where it was. */
const POKED_TAIL_MS = 3000;

/** What a zone lookup reads of the cat. */
export interface ZoneWorld {
  frame: RigFrame;
  peek: PeekTransform | null;
  /** A portrait character stands in for the drawn cat. */
  portrait: boolean;
  mood: Pick<CatBehaviour, 'peek' | 'pokedTailAt' | 'recoil'>;
  now: number;
}

export class CatZones {
  /** Where the tail can be hit this frame. */
  tail: Point[] | null = null;
  private poked: Point[] | null = null;

  get tailTip(): Point | null {
    return this.tail ? this.tail[this.tail.length - 1]! : null;
  }

  /** The tail is poked: the first of a run remembers where it was. Call before the poke lands. */
  poke(now: number, mood: Pick<CatBehaviour, 'pokedTailAt' | 'recoil'>): void {
    if (now - mood.pokedTailAt > POKE_RUN_MS || mood.recoil < 0.25) this.poked = this.tail;
  }

  /** The zone under a stage point, or null. */
  at(point: Point, w: ZoneWorld): CatZone | null {
    const f = w.frame,
      m = w.mood;
    const p = unpeek(w.peek, point);
    if (w.portrait) return hitTestSpriteZone(p, f.stage.catCenterX, m.peek);
    const tailOn = !f.look.tailHidden && m.peek <= 0.55;
    return hitTestDrawnZone(p, {
      head: headPoint(f),
      body: spinePoint(f, 0.72),
      faceTurn: f.pose.faceTurn,
      headTilt: f.pose.headTilt,
      tail: tailOn ? this.tail : null,
      pokedTail: tailOn && w.now - m.pokedTailAt < POKED_TAIL_MS ? this.poked : null,
    });
  }
}
