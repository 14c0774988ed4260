// The pointer over the pet's window as the page reports it, in fractions of the canvas box: where
// it is on the stage, and whether it is over the cat (which keeps the frame loop awake).

import type { Point } from './paws';

/** Where a pointer off a canvas without size is put: far off the stage. */
const FAR_OFF: Point = { x: -1e4, y: -1e4 };

export class WindowCursor {
  overCat = false;
  /** The pointer in stage units, null while the canvas has no size. */
  logical: Point | null = null;

  /**
   * Takes a report of the pointer at (`relX`, `relY`) of the canvas box; returns it in stage
   * units, far off the stage while the canvas has no size. A point left or above the box is
   * never over the cat.
   */
  report(
    relX: number,
    relY: number,
    overCat: boolean,
    rect: { left: number; top: number; width: number; height: number },
    toLogical: (x: number, y: number) => Point | null,
  ): Point {
    this.overCat = overCat && relX >= 0 && relY >= 0;
    const p = toLogical(rect.left + relX * rect.width, rect.top + relY * rect.height) ?? FAR_OFF;
    this.logical = p.x > FAR_OFF.x ? p : null;
    return p;
  }
}
