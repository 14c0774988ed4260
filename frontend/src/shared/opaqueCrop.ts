// A snapshot of the cat cut down to what it covers, with a small margin, so that the picture a page
// shows is the cat and not the empty canvas round it. Both engines cut their snapshots with it.

/** Alpha above this counts as drawn; soft shadows below it are left out. */
const ALPHA_MIN = 28;
const MARGIN = 6;

export interface PixelBox {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** How an engine cuts its snapshot. */
export interface CropRule {
  /** Drawn spans this wide or narrower are not worth cutting: the picture stays whole. */
  minSpan: number;
  /** The box's far edges are the last pixel kept; else the first one left out. */
  inclusive: boolean;
}

/**
 * The box round the drawn pixels of an RGBA picture (every other row and column is read), grown by
 * a margin and kept on the picture; null when too little is drawn to be worth cutting.
 */
export function opaqueCrop(
  data: ArrayLike<number>,
  width: number,
  height: number,
  rule: CropRule,
): PixelBox | null {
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
  if (x1 - x0 <= rule.minSpan || y1 - y0 <= rule.minSpan) return null;
  const last = rule.inclusive ? 1 : 0;
  return {
    x0: Math.max(0, x0 - MARGIN),
    y0: Math.max(0, y0 - MARGIN),
    x1: Math.min(width - last, x1 + MARGIN),
    y1: Math.min(height - last, y1 + MARGIN),
  };
}

/** The part of `source` inside `box` as a PNG data URL; null when no 2D canvas can be had. */
export function cropDataUrl(
  source: CanvasImageSource,
  box: PixelBox,
  rule: CropRule,
): string | null {
  const last = rule.inclusive ? 1 : 0;
  const out = document.createElement('canvas');
  out.width = box.x1 - box.x0 + last;
  out.height = box.y1 - box.y0 + last;
  const g = out.getContext('2d');
  if (!g) return null;
  g.drawImage(source, box.x0, box.y0, out.width, out.height, 0, 0, out.width, out.height);
  return out.toDataURL('image/png');
}
