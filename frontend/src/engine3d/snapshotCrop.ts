// The pose snapshot is cut down to what the cat covers, with a small margin, so that the picture
// the page shows is the cat and not the empty canvas round it.

export interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/**
 * The box round the pixels more than faintly opaque (every other row and column is read), grown
 * by a margin and kept on the picture; null when they cover too little to be worth cutting.
 */
export function opaqueBounds(
  data: ArrayLike<number>,
  width: number,
  height: number,
  margin = 6,
): Box | null {
  let x0 = width,
    y0 = height,
    x1 = -1,
    y1 = -1;
  for (let y = 0; y < height; y += 2) {
    for (let x = 0; x < width; x += 2) {
      if (data[(y * width + x) * 4 + 3]! > 28) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
    }
  }
  if (x1 - x0 <= 16 || y1 - y0 <= 16) return null;
  return {
    x0: Math.max(0, x0 - margin),
    y0: Math.max(0, y0 - margin),
    x1: Math.min(width, x1 + margin),
    y1: Math.min(height, y1 + margin),
  };
}

/** The top left `width`×`height` of a canvas as a PNG address, cut to what it shows. */
export function croppedDataUrl(canvas: HTMLCanvasElement, width: number, height: number): string {
  const c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  const g = c.getContext('2d');
  if (!g) return canvas.toDataURL('image/png');
  g.drawImage(canvas, 0, 0);
  const box = opaqueBounds(g.getImageData(0, 0, width, height).data, width, height);
  if (!box) return c.toDataURL('image/png');
  const [w, h] = [box.x1 - box.x0, box.y1 - box.y0];
  const crop = document.createElement('canvas');
  crop.width = w;
  crop.height = h;
  crop.getContext('2d')?.drawImage(c, box.x0, box.y0, w, h, 0, 0, w, h);
  return crop.toDataURL('image/png');
}
