// The painted-part templates a skin's custom parts are drawn on, and the pixel work both engines
// share: template scales, the tail's S-curve, unrolling strips and filling transparent margins.

export type PartName = 'ears' | 'head' | 'leftArm' | 'rightArm' | 'body' | 'hindLegs' | 'tail';

export const PART_NAMES: readonly PartName[] = [
  'ears',
  'head',
  'leftArm',
  'rightArm',
  'body',
  'hindLegs',
  'tail',
];

export interface PartTemplate {
  label: string;
  /** Size of the template picture in pixels. */
  w: number;
  h: number;
  /** Size on the cat in stage units. */
  lw: number;
  lh: number;
  bleed: number;
  paired: boolean;
}

export const PART_TEMPLATES: Record<PartName, PartTemplate> = {
  ears: { label: '耳朵', w: 360, h: 220, lw: 112, lh: 52, bleed: 1.2, paired: true },
  head: { label: '头部', w: 400, h: 320, lw: 124, lh: 78, bleed: 1.22, paired: false },
  leftArm: { label: '左手臂', w: 220, h: 360, lw: 40, lh: 82, bleed: 1.24, paired: false },
  rightArm: { label: '右手臂', w: 220, h: 360, lw: 40, lh: 82, bleed: 1.24, paired: false },
  body: { label: '身体', w: 380, h: 380, lw: 148, lh: 144, bleed: 1.22, paired: false },
  hindLegs: { label: '后腿', w: 340, h: 180, lw: 108, lh: 32, bleed: 1.2, paired: true },
  tail: { label: '尾巴', w: 380, h: 260, lw: 96, lh: 58, bleed: 1.22, paired: false },
};

/** Template pixels per stage unit. */
export function templateScale(part: PartName): number {
  const t = PART_TEMPLATES[part];
  return Math.min(t.w / (t.lw * t.bleed * 1.08), t.h / (t.lh * t.bleed * 1.08));
}

type Json = Record<string, unknown>;
const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);

/** The image of one part, or empty. */
export function partImage(parts: unknown, part: PartName): string {
  if (!isObj(parts)) return '';
  const p = parts[part];
  const url = isObj(p) ? p.croppedDataUrl : null;
  return typeof url === 'string' ? url.trim() : '';
}

/** True when some part has an image. */
export function hasAnyCustomParts(parts: unknown): boolean {
  return PART_NAMES.some((n) => partImage(parts, n) !== '');
}

export interface Pt {
  x: number;
  y: number;
}

/** The tail's S-curve on its template, in units from the template's centre (y down). */
export const TAIL_TEMPLATE_CURVE: [Pt, Pt, Pt, Pt] = [
  { x: -35, y: 17.5 },
  { x: -1, y: 21.5 },
  { x: 3, y: -16.5 },
  { x: 35, y: -17.5 },
];

export function cubicAt(c: readonly [Pt, Pt, Pt, Pt], t: number): Pt {
  const u = 1 - t;
  const a = u * u * u,
    b = 3 * u * u * t,
    d = 3 * u * t * t,
    e = t * t * t;
  return {
    x: a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
    y: a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y,
  };
}

/** The unit normal of the curve at t (the tangent turned a quarter). */
export function cubicNormal(c: readonly [Pt, Pt, Pt, Pt], t: number): Pt {
  const u = 1 - t;
  const dx =
    3 * u * u * (c[1].x - c[0].x) + 6 * u * t * (c[2].x - c[1].x) + 3 * t * t * (c[3].x - c[2].x);
  const dy =
    3 * u * u * (c[1].y - c[0].y) + 6 * u * t * (c[2].y - c[1].y) + 3 * t * t * (c[3].y - c[2].y);
  const len = Math.max(0.001, Math.hypot(dx, dy));
  return { x: -dy / len, y: dx / len };
}

/** An RGBA picture in memory. */
export interface Pixels {
  width: number;
  height: number;
  data: Uint8ClampedArray<ArrayBuffer>;
}

/**
 * Unrolls the tail along its S-curve into a strip `along` wide and `across` high: column j is the
 * curve at j/(along-1), row i goes across it over `halfWidth` template units each side.
 */
export function unrollTail(src: Pixels, along: number, across: number, halfWidth: number): Pixels {
  const t = PART_TEMPLATES.tail,
    s = templateScale('tail');
  const rx = src.width / t.w,
    ry = src.height / t.h;
  const out = new Uint8ClampedArray(along * across * 4);
  for (let j = 0; j < along; j++) {
    const u = j / (along - 1);
    const p = cubicAt(TAIL_TEMPLATE_CURVE, u),
      n = cubicNormal(TAIL_TEMPLATE_CURVE, u);
    for (let i = 0; i < across; i++) {
      const e = (2 * i) / (across - 1) - 1;
      const tx = p.x + n.x * e * halfWidth,
        ty = p.y + n.y * e * halfWidth;
      copyNearest(src, (t.w / 2 + tx * s) * rx, (t.h / 2 + ty * s) * ry, out, (i * along + j) * 4);
    }
  }
  return { width: along, height: across, data: out };
}

/**
 * Unrolls an arm into a strip 128 across and 256 along (row 0 at the shoulder): the forearm
 * narrows from 15 to 10.6 units with a sideways bow, then the paw rounds off.
 */
export function unrollArm(src: Pixels, side: -1 | 1): Pixels {
  const t = PART_TEMPLATES.leftArm,
    s = templateScale('leftArm');
  const rx = src.width / t.w,
    ry = src.height / t.h;
  const W = 128,
    H = 256;
  const out = new Uint8ClampedArray(W * H * 4);
  for (let k = 0; k < H; k++) {
    const { bow, half, ty } = armRow(k, side);
    for (let c = 0; c < W; c++) {
      const d = (2 * c) / (W - 1) - 1;
      const fx = bow + d * half;
      copyNearest(src, (t.w / 2 + fx * s) * rx, (t.h / 2 + ty * s) * ry, out, (k * W + c) * 4);
    }
  }
  return { width: W, height: H, data: out };
}

/** Row k of the arm strip: its template height, sideways bow and half-width. */
export function armRow(k: number, side: -1 | 1): { ty: number; bow: number; half: number } {
  const w = k / 255;
  const ty = -35 + 75 * w;
  const b = Math.min(1, w / 0.733);
  const bow = side * 4.4 * Math.sin(Math.PI * b);
  const half =
    w < 0.733
      ? 0.88 * (15 + (10.6 - 15) * b)
      : 0.9 * 14.4 * Math.sqrt(Math.max(0.18, 1 - ((ty - 28) / 13.5) ** 2));
  return { ty, bow, half };
}

function copyNearest(
  src: Pixels,
  x: number,
  y: number,
  out: Uint8ClampedArray<ArrayBuffer>,
  o: number,
): void {
  const sx = Math.min(src.width - 1, Math.max(0, Math.round(x)));
  const sy = Math.min(src.height - 1, Math.max(0, Math.round(y)));
  const i = (sy * src.width + sx) * 4;
  out[o] = src.data[i]!;
  out[o + 1] = src.data[i + 1]!;
  out[o + 2] = src.data[i + 2]!;
  out[o + 3] = src.data[i + 3]!;
}

/**
 * Gives every transparent pixel the colour of the nearest painted one (a two-pass chamfer
 * distance, 2 to the side and 3 diagonally) and makes the whole picture opaque, so a texture's
 * margins never show white or black. Seeds are pixels of alpha 180 and up, else above 12;
 * without any the picture is left as it is.
 */
export function bleedFill(px: Pixels): void {
  const { width: w, height: h, data } = px;
  const n = w * h;
  let seeds = 0;
  for (let i = 0; i < n; i++) if (data[i * 4 + 3]! >= 180) seeds++;
  const strong = seeds > 0;
  if (!strong) {
    for (let i = 0; i < n; i++) if (data[i * 4 + 3]! > 12) seeds++;
    if (seeds === 0) return;
  }
  const dist = new Float64Array(n).fill(Infinity);
  const from = new Int32Array(n).fill(-1);
  for (let i = 0; i < n; i++) {
    const a = data[i * 4 + 3]!;
    if (strong ? a >= 180 : a > 12) {
      dist[i] = 0;
      from[i] = i;
    }
  }
  const relax = (i: number, x: number, y: number, dx: number, dy: number, cost: number) => {
    const nx = x + dx,
      ny = y + dy;
    if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
    const j = ny * w + nx;
    if (dist[j]! + cost < dist[i]!) {
      dist[i] = dist[j]! + cost;
      from[i] = from[j]!;
    }
  };
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = y * w + x;
      relax(i, x, y, -1, 0, 2);
      relax(i, x, y, 0, -1, 2);
      relax(i, x, y, -1, -1, 3);
      relax(i, x, y, 1, -1, 3);
    }
  for (let y = h - 1; y >= 0; y--)
    for (let x = w - 1; x >= 0; x--) {
      const i = y * w + x;
      relax(i, x, y, 1, 0, 2);
      relax(i, x, y, 0, 1, 2);
      relax(i, x, y, 1, 1, 3);
      relax(i, x, y, -1, 1, 3);
    }
  for (let i = 0; i < n; i++) {
    const o = i * 4;
    const f = from[i]!;
    if (data[o + 3]! < 245 && f >= 0 && f !== i) {
      data[o] = data[f * 4]!;
      data[o + 1] = data[f * 4 + 1]!;
      data[o + 2] = data[f * 4 + 2]!;
    }
    data[o + 3] = 255;
  }
}

/** A small cache of decoded pictures by address, the least recently used going first. */
export class ImageCache<T> {
  private readonly map = new Map<string, T>();
  constructor(private readonly limit: number) {}
  get(key: string): T | undefined {
    const v = this.map.get(key);
    if (v !== undefined) {
      this.map.delete(key);
      this.map.set(key, v);
    }
    return v;
  }
  set(key: string, value: T): void {
    this.map.delete(key);
    this.map.set(key, value);
    while (this.map.size > this.limit) this.map.delete(this.map.keys().next().value!);
  }
  get size(): number {
    return this.map.size;
  }
}

/** A decoded picture's pixels at the given size; none without a 2D canvas. */
export function pixelsOf(img: CanvasImageSource, w: number, h: number): Pixels | null {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  const ctx = c.getContext('2d', { willReadFrequently: true });
  if (!ctx) return null;
  ctx.drawImage(img, 0, 0, w, h);
  return ctx.getImageData(0, 0, w, h);
}

/** A canvas holding these pixels; none without a 2D canvas. */
export function canvasOf(px: Pixels): HTMLCanvasElement | null {
  const c = document.createElement('canvas');
  c.width = px.width;
  c.height = px.height;
  const ctx = c.getContext('2d');
  if (!ctx) return null;
  ctx.putImageData(new ImageData(px.data, px.width, px.height), 0, 0);
  return c;
}
