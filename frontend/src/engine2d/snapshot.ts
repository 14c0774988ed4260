// The drawn cat as a picture: the canvas cut to its visible pixels with a small margin, as a PNG
// data URL.

import { type CropRule, type PixelBox, cropDataUrl, opaqueCrop } from '../shared/opaqueCrop';

export type { PixelBox } from '../shared/opaqueCrop';

/** The box names its last pixels; a drawn span of 12 or less leaves the picture whole. */
const RULE: CropRule = { minSpan: 12, inclusive: true };

/** The box of the drawn pixels of an RGBA picture; null when too little is drawn to be worth cutting. */
export function opaqueBox(data: ArrayLike<number>, width: number, height: number): PixelBox | null {
  return opaqueCrop(data, width, height, RULE);
}

/** The canvas cut to its drawn pixels as a PNG data URL, whole when there is little to cut. */
export function croppedDataUrl(c: HTMLCanvasElement, ctx: CanvasRenderingContext2D): string {
  try {
    const box = opaqueBox(ctx.getImageData(0, 0, c.width, c.height).data, c.width, c.height);
    return (box && cropDataUrl(c, box, RULE)) ?? c.toDataURL('image/png');
  } catch {
    // A canvas that cannot be read back may not export either.
    try {
      return c.toDataURL('image/png');
    } catch {
      return '';
    }
  }
}
