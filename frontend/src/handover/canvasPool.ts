// Scratch and kept canvases of one studio, by role: a role's canvas is reused from film to film
// and let go when the cache entry that drew into it goes.

export type Ctx = CanvasRenderingContext2D;
/** A picture's cell: the source and the rectangle in it. */
export type Cell = [CanvasImageSource, number, number, number, number];

export class CanvasPool {
  private readonly canvases = new Map<string, HTMLCanvasElement>();

  /** The role's canvas, at least w × h and cleared. */
  take(role: string, w: number, h: number): { canvas: HTMLCanvasElement; ctx: Ctx } {
    let canvas = this.canvases.get(role);
    if (!canvas) {
      canvas = document.createElement('canvas');
      this.canvases.set(role, canvas);
    }
    // Grown, never shrunk, while in use.
    if (canvas.width < w) canvas.width = w;
    if (canvas.height < h) canvas.height = h;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('Canvas 2D unavailable for handover pool role ' + role);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    return { canvas, ctx };
  }

  /** A cell's pixels, read through the role's canvas; null when they cannot be read. */
  pixels(role: string, cell: Cell): ImageData | null {
    const [img, sx, sy, sw, sh] = cell;
    const [w, h] = [Math.max(1, Math.round(sw)), Math.max(1, Math.round(sh))];
    const src = this.take(role, w, h);
    src.ctx.drawImage(img, sx, sy, sw, sh, 0, 0, w, h);
    try {
      return src.ctx.getImageData(0, 0, w, h);
    } catch {
      return null;
    }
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
