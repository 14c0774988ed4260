// The pose snapshot is cut down to what the cat covers, so that the picture the page shows is the
// cat and not the empty canvas round it.

import { type CropRule, type PixelBox, cropDataUrl, opaqueCrop } from '../shared/opaqueCrop';

/** The box's far edges are the first pixels left out; a drawn span of 16 or less is not cut. */
const RULE: CropRule = { minSpan: 16, inclusive: false };

/** The box round the drawn pixels, with a margin; null when they cover too little to be worth cutting. */
export function opaqueBounds(
  data: ArrayLike<number>,
  width: number,
  height: number,
): PixelBox | null {
  return opaqueCrop(data, width, height, RULE);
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
  return (box && cropDataUrl(c, box, RULE)) ?? c.toDataURL('image/png');
}
