// Mip levels of canvas textures, made here rather than by the GL. Software GL builds a pipeline
// for the first generateMipmap of each texture format, 150–250 ms on the page's main thread
// inside the first frame; a box filter over these small canvases takes a few ms and gives the
// same levels up to rounding.
import * as THREE from 'three';

const DECODE = new Float32Array(256);
for (let i = 0; i < 256; i++) {
  const c = i / 255;
  DECODE[i] = c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}
const ENCODE_STEPS = 65535;
let encode: Uint8Array | null = null;
/** Linear [0, 1] to sRGB bytes, rounded, by a table of 2^16 steps. */
function encodeTable(): Uint8Array {
  if (encode) return encode;
  encode = new Uint8Array(ENCODE_STEPS + 1);
  for (let i = 0; i <= ENCODE_STEPS; i++) {
    const l = i / ENCODE_STEPS;
    const c = l <= 0.0031308 ? l * 12.92 : 1.055 * l ** (1 / 2.4) - 0.055;
    encode[i] = Math.round(c * 255);
  }
  return encode;
}

/** Per destination index: the two source texels a linear sample at its centre reads, and the weight of the second. */
function taps(src: number, dst: number): { i0: Int32Array; i1: Int32Array; w: Float32Array } {
  const i0 = new Int32Array(dst),
    i1 = new Int32Array(dst),
    w = new Float32Array(dst);
  for (let i = 0; i < dst; i++) {
    const u = ((i + 0.5) * src) / dst - 0.5;
    const f = Math.floor(u);
    i0[i] = Math.min(src - 1, Math.max(0, f));
    i1[i] = Math.min(src - 1, Math.max(0, f + 1));
    w[i] = u - f;
  }
  return { i0, i1, w };
}

/**
 * The next level of an RGBA image: each texel a linear sample at its centre, as a blit of the
 * level above does; colour is averaged in linear light when `srgb`, alpha as stored.
 */
export function halve(
  src: Uint8ClampedArray,
  sw: number,
  sh: number,
  srgb: boolean,
): { data: Uint8ClampedArray<ArrayBuffer>; width: number; height: number } {
  const dw = Math.max(1, sw >> 1),
    dh = Math.max(1, sh >> 1);
  const out = new Uint8ClampedArray(dw * dh * 4);
  const tx = taps(sw, dw),
    ty = taps(sh, dh);
  const enc = srgb ? encodeTable() : null;
  for (let y = 0; y < dh; y++) {
    const r0 = ty.i0[y]! * sw,
      r1 = ty.i1[y]! * sw,
      wy = ty.w[y]!;
    for (let x = 0; x < dw; x++) {
      const wx = tx.w[x]!;
      const a = (r0 + tx.i0[x]!) * 4,
        b = (r0 + tx.i1[x]!) * 4,
        c = (r1 + tx.i0[x]!) * 4,
        d = (r1 + tx.i1[x]!) * 4;
      const wa = (1 - wx) * (1 - wy),
        wb = wx * (1 - wy),
        wc = (1 - wx) * wy,
        wd = wx * wy;
      const o = (y * dw + x) * 4;
      for (let ch = 0; ch < 3; ch++) {
        if (enc) {
          const l =
            DECODE[src[a + ch]!]! * wa +
            DECODE[src[b + ch]!]! * wb +
            DECODE[src[c + ch]!]! * wc +
            DECODE[src[d + ch]!]! * wd;
          out[o + ch] = enc[Math.round(Math.min(1, l) * ENCODE_STEPS)]!;
        } else {
          out[o + ch] = Math.round(
            src[a + ch]! * wa + src[b + ch]! * wb + src[c + ch]! * wc + src[d + ch]! * wd,
          );
        }
      }
      out[o + 3] = Math.round(
        src[a + 3]! * wa + src[b + 3]! * wb + src[c + 3]! * wc + src[d + 3]! * wd,
      );
    }
  }
  return { data: out, width: dw, height: dh };
}

/**
 * Gives a canvas texture its whole mip chain, down to 1×1, so the GL never generates one; call it
 * again after redrawing the canvas. Leaves the texture to the GL where the canvas cannot be read.
 */
export function setMipChain(tex: THREE.Texture): void {
  const canvas = tex.image as HTMLCanvasElement | null;
  const g = canvas?.getContext?.('2d');
  if (!canvas || !g || typeof ImageData === 'undefined') return;
  const srgb = tex.colorSpace === THREE.SRGBColorSpace;
  let level = g.getImageData(0, 0, canvas.width, canvas.height);
  const levels: (HTMLCanvasElement | ImageData)[] = [canvas];
  while (level.width > 1 || level.height > 1) {
    const next = halve(level.data, level.width, level.height, srgb);
    level = new ImageData(next.data, next.width, next.height);
    levels.push(level);
  }
  // The GL takes image data for a level as it takes a canvas; three's types list only the latter.
  tex.mipmaps = levels as unknown as HTMLCanvasElement[];
  tex.generateMipmaps = false;
}
