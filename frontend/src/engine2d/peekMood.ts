// How far the cat leans in from a parked screen edge (or its preview while dragged to one), and
// hovers further in under the pointer; the edge it last leaned from.

import type { Spring } from '../models/spring';
import { clamp } from './paws';

export type PeekEdge = 'left' | 'right' | 'none';

/** What the lean reads of the world each frame. */
export interface PeekWorld {
  dt: number;
  privacy: boolean;
  peekEdge: PeekEdge;
  peekPreview: PeekEdge;
}

export class PeekMood {
  amount = 0;
  hover = 0;
  /** The edge drawn: kept after leaving one so the lean eases out on its side. */
  visualEdge: 'left' | 'right' = 'left';
  private edgeSeen: PeekEdge = 'none';
  private previewSeen: PeekEdge = 'none';

  constructor(private readonly springs: { readonly peek: Spring; readonly peekHover: Spring }) {}

  /** Whether the page reports an edge other than the last seen. */
  edgeChanged(edge: PeekEdge): boolean {
    return edge !== this.edgeSeen;
  }

  /** A parked edge reported: 'parked' on taking an edge, 'unparked' on leaving one, else null. */
  park(edge: PeekEdge): 'parked' | 'unparked' | null {
    this.previewSeen = 'none';
    if (edge === this.edgeSeen) return null;
    this.edgeSeen = edge;
    if (edge === 'none') return 'unparked';
    this.visualEdge = edge;
    this.springs.peek.kick(1.4);
    return 'parked';
  }

  /** A previewed edge reported: true when one newly shows. */
  preview(edge: PeekEdge): boolean {
    if (edge === this.previewSeen) return false;
    this.previewSeen = edge;
    if (edge === 'none') return false;
    this.visualEdge = edge;
    return true;
  }

  step(w: PeekWorld, lifted: boolean, cursorOverCat: boolean): void {
    const target = w.peekPreview !== 'none' ? 0.9 : w.peekEdge !== 'none' && !lifted ? 1 : 0;
    this.amount = clamp(this.springs.peek.step(target, w.dt), 0, 1.06);
    const hoverTarget =
      w.peekPreview !== 'none' || (w.peekEdge !== 'none' && cursorOverCat && !w.privacy) ? 1 : 0;
    this.hover = this.springs.peekHover.step(hoverTarget, w.dt);
  }

  /** Still leaning in or out. */
  moving(): boolean {
    return this.amount > 0.002 && Math.abs(this.springs.peek.v) > 0.01;
  }
}
