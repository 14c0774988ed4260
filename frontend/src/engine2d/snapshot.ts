// The drawn cat as a picture: the canvas cut to its visible pixels with a small margin, as a PNG
// data URL.

export interface PixelBox {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** Alpha above this counts as drawn; soft shadows below it are left out. */
const ALPHA_MIN = 28;
const MARGIN = 6;

/**
 * The box of the drawn pixels of an RGBA picture, sampled every second pixel and widened by a
 * margin inside the picture; null when too little is drawn to be worth cutting.
 */
export function opaqueBox(data: ArrayLike<number>, width: number, height: number): PixelBox | null {
  let x0 = width,
    y0 = height,
    x1 = -1,
    y1 = -1;
  for (let y = 0; y < height; y += 2) {
    for (let x = 0; x < width; x += 2) {
      if (data[(y * width + x) * 4 + 3]! > ALPHA_MIN) {
        x0 = Math.min(x0, x);
        x1 = Math.max(x1, x);
        y0 = Math.min(y0, y);
        y1 = Math.max(y1, y);
      }
    }
  }
  if (x1 - x0 <= 12 || y1 - y0 <= 12) return null;
  return {
    x0: Math.max(0, x0 - MARGIN),
    y0: Math.max(0, y0 - MARGIN),
    x1: Math.min(width - 1, x1 + MARGIN),
    y1: Math.min(height - 1, y1 + MARGIN),
  };
}

/** The canvas cut to its drawn pixels as a PNG data URL, whole when there is little to cut. */
export function croppedDataUrl(c: HTMLCanvasElement, ctx: CanvasRenderingContext2D): string {
  try {
    const box = opaqueBox(ctx.getImageData(0, 0, c.width, c.height).data, c.width, c.height);
    if (!box) return c.toDataURL('image/png');
    const out = document.createElement('canvas');
    out.width = box.x1 - box.x0 + 1;
    out.height = box.y1 - box.y0 + 1;
    out
      .getContext('2d')!
      .drawImage(c, box.x0, box.y0, out.width, out.height, 0, 0, out.width, out.height);
    return out.toDataURL('image/png');
  } catch {
    // A canvas that cannot be read back may not export either.
    try {
      return c.toDataURL('image/png');
    } catch {
      return '';
    }
  }
}
