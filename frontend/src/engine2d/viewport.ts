// Where the stage lands on the canvas: the canvas sized to its box at the screen's pixel ratio,
// the logical stage scaled into it (anchored at the bottom right in the pet window, centred with
// a margin when embedded in a page), and points carried between client pixels and stage units.

import type { Point } from './paws';

/** What the viewport reads and sizes of the canvas. */
export type ViewCanvas = Pick<
  HTMLCanvasElement,
  'width' | 'height' | 'clientWidth' | 'clientHeight' | 'parentElement' | 'getBoundingClientRect'
>;

export interface ViewTransform {
  scale: number;
  offsetX: number;
  offsetY: number;
  dpr: number;
}

export const STAGE_FALLBACK = { w: 420, h: 440 };

export class Viewport {
  view: ViewTransform = { scale: 1, offsetX: 0, offsetY: 0, dpr: 1 };
  /** The user's size for the cat, 0.2 ... 1.5. */
  renderScale = 1;
  private cssSize = { ...STAGE_FALLBACK };

  constructor(
    private readonly canvas: ViewCanvas,
    private readonly embedded: boolean,
    private readonly isMacDesktop: boolean,
  ) {}

  /** Sizes the canvas to its box in device pixels and fits the stage again. */
  resize(stage: { w: number; h: number }): void {
    const c = this.canvas;
    const dprRaw = typeof window !== 'undefined' ? window.devicePixelRatio || 1 : 1;
    const dpr = Math.min(this.isMacDesktop ? 1.5 : 2, Math.max(1, dprRaw));
    let w: number, h: number;
    if (this.embedded) {
      w = c.clientWidth || STAGE_FALLBACK.w;
      h = c.clientHeight || STAGE_FALLBACK.h;
    } else {
      const parent = c.parentElement;
      w = parent?.clientWidth || c.clientWidth || STAGE_FALLBACK.w;
      h = parent?.clientHeight || c.clientHeight || STAGE_FALLBACK.h;
    }
    const pw = Math.max(1, Math.round(w * dpr)),
      ph = Math.max(1, Math.round(h * dpr));
    if (c.width !== pw || c.height !== ph) {
      c.width = pw;
      c.height = ph;
    }
    this.cssSize = { w, h };
    this.fit(stage);
  }

  /** Fits the logical stage into the canvas as it is. */
  fit(stage: { w: number; h: number }): void {
    const cw = this.canvas.width,
      ch = this.canvas.height,
      lw = stage.w,
      lh = stage.h;
    const dpr = this.cssSize.w > 0 ? cw / this.cssSize.w : 1;
    if (this.embedded) {
      // Growing past full size grows the embedded cat only a little: the page has no room.
      const r = this.renderScale;
      const f = r <= 1 ? r : 1 + (r - 1) * 0.3;
      const scale = Math.min((cw * 0.86) / lw, (ch * 0.86) / lh) * f;
      this.view = { scale, offsetX: (cw - lw * scale) / 2, offsetY: (ch - lh * scale) * 0.52, dpr };
    } else {
      const scale = Math.min(cw / lw, ch / lh, this.renderScale * dpr);
      this.view = { scale, offsetX: cw - lw * scale, offsetY: ch - lh * scale, dpr };
    }
  }

  /** Client (CSS pixel) point to logical stage units; null while the canvas has no size. */
  clientToLogical(x: number, y: number): Point | null {
    const c = this.canvas,
      v = this.view;
    const rect = c.getBoundingClientRect();
    if (rect.width < 1 || rect.height < 1) return null;
    const px = ((x - rect.left) * c.width) / rect.width;
    const py = ((y - rect.top) * c.height) / rect.height;
    return { x: (px - v.offsetX) / v.scale, y: (py - v.offsetY) / v.scale };
  }

  logicalToClient(x: number, y: number): Point {
    const c = this.canvas,
      v = this.view;
    const rect = c.getBoundingClientRect();
    const sx = rect.width / Math.max(1, c.width),
      sy = rect.height / Math.max(1, c.height);
    return {
      x: rect.left + (x * v.scale + v.offsetX) * sx,
      y: rect.top + (y * v.scale + v.offsetY) * sy,
    };
  }

  /** How wide the stage is drawn, in CSS pixels. */
  drawnWidth(stageW: number): number {
    return (stageW * this.view.scale) / Math.max(1, this.view.dpr);
  }
}
