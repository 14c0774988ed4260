// Where the window sits and where the cat looks: the screen edge the window is parked at, the
// edge it would park at if let go now, and whether the eyes follow the pointer about the window
// or about the cat's anchor on the screen.

import type { Edge } from '../models/catEngine';
import type { Point } from './paws';

const edge = (e: unknown): Edge => (e === 'left' || e === 'right' ? e : 'none');

export class Placement {
  gazeMode: 'window' | 'screen' = 'screen';
  /** The cat's place on the screen in screen fractions, or null when unknown. */
  anchor: Point | null = null;
  peekEdge: Edge = 'none';
  peekPreview: Edge = 'none';

  setGazeMode(mode: unknown): void {
    this.gazeMode = mode === 'window' ? 'window' : 'screen';
  }

  setPeekEdge(e: unknown): void {
    this.peekEdge = edge(e);
  }

  setPeekPreview(e: unknown): void {
    this.peekPreview = edge(e);
  }

  /** Takes the anchor, a coordinate that is not a number as the middle; true when it moved. */
  setAnchor(anchor: Point | null): boolean {
    const next = anchor
      ? {
          x: Number.isFinite(anchor.x) ? anchor.x : 0.5,
          y: Number.isFinite(anchor.y) ? anchor.y : 0.5,
        }
      : null;
    const same =
      next && this.anchor
        ? next.x === this.anchor.x && next.y === this.anchor.y
        : next === this.anchor;
    if (same) return false;
    this.anchor = next;
    return true;
  }
}
