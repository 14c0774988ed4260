// Scratch and kept canvases of one studio, by role: a role's canvas is reused from film to film
// and let go when the cache entry that drew into it goes.

import { rowSlices, type Pixels } from './formats';

export type Ctx = CanvasRenderingContext2D;
/** A picture's cell: the source and the rectangle in it. */
export type Cell = [CanvasImageSource, number, number, number, number];

export class CanvasPool {
  private readonly canvases = new Map<string, HTMLCanvasElement>();

  /**
   * The role's canvas, at least w × h and cleared. A role whose pixels are read back asks for a
   * `readable` canvas, kept in memory so that reading it never waits for the GPU.
   */
  take(
    role: string,
    w: number,
    h: number,
    readable = false,
  ): { canvas: HTMLCanvasElement; ctx: Ctx } {
    let canvas = this.canvases.get(role);
    if (!canvas) {
      canvas = document.createElement('canvas');
      this.canvases.set(role, canvas);
    }
    // Grown, never shrunk, while in use.
    if (canvas.width < w) canvas.width = w;
    if (canvas.height < h) canvas.height = h;
    const ctx = canvas.getContext('2d', readable ? { willReadFrequently: true } : undefined);
    if (!ctx) throw new Error('Canvas 2D unavailable for handover pool role ' + role);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    return { canvas, ctx };
  }

  /**
   * A cell's pixels, read through the role's canvas a slice of rows at a time, pausing (yielding)
   * between slices; null when they cannot be read.
   */
  *pixels(role: string, cell: Cell): Generator<void, Pixels | null> {
    const [img, sx, sy, sw, sh] = cell;
    const [w, h] = [Math.max(1, Math.round(sw)), Math.max(1, Math.round(sh))];
    const { ctx } = this.take(role, w, h, true);
    ctx.drawImage(img, sx, sy, sw, sh, 0, 0, w, h);
    const data = new Uint8ClampedArray(w * h * 4);
    for (const [from, to] of rowSlices(w, h)) {
      try {
        data.set(ctx.getImageData(0, from, w, to - from).data, from * w * 4);
      } catch {
        return null;
      }
      if (to < h) yield;
    }
    return { data, width: w, height: h };
  }

  /**
   * Draws a pixel of a picture whose pixels will be read back, so that it is decoded for reading
   * now (while preparing) rather than in the first warm-up pump that reads it.
   */
  decodeForReading(img: CanvasImageSource): void {
    this.take('decode', 1, 1, true).ctx.drawImage(img, 0, 0, 1, 1, 0, 0, 1, 1);
  }

  /** Lets go of the canvases of these roles. */
  release(...roles: string[]): void {
    for (const role of roles) {
      const c = this.canvases.get(role);
      if (!c) continue;
      c.width = 1;
      c.height = 1;
      this.canvases.delete(role);
    }
  }

  releaseAll(): void {
    for (const c of this.canvases.values()) {
      c.width = 1;
      c.height = 1;
    }
    this.canvases.clear();
  }
}
