// Worn accessories over the drawn cat: the built-in catalog drawn by hand, uploaded slot images,
// community stickers and the skin's free sticker, placed by each slot's transform. Drawn after
// every frame of the 2D engine.

import type { AccessoryFrame } from '../engine2d/engine';
import { getAccessoryMeta } from './catalog';

export { ACCESSORY_CATALOG, getAccessoryMeta } from './catalog';

type Ctx = CanvasRenderingContext2D;
type Json = Record<string, unknown>;

export interface Transform {
  x: number;
  y: number;
  scale: number;
}

const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const num = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const text = (v: unknown) => (typeof v === 'string' ? v.trim() : '');

export function getSlotTransform(set: Json | null | undefined, slot: string): Transform {
  const all = set && isObj(set.transforms) ? set.transforms : {};
  const t = isObj(all[slot]) ? all[slot] : {};
  return {
    x: clamp(num(t.x, 0), -1, 1),
    y: clamp(num(t.y, 0), -1, 1),
    scale: clamp(num(t.scale, 1), 0.5, 1.8),
  };
}

export function isDefaultTransform(t: Transform): boolean {
  return Math.abs(t.x) < 0.005 && Math.abs(t.y) < 0.005 && Math.abs(t.scale - 1) < 0.005;
}

function slotImage(set: Json, key: string, slot: string): Json | null {
  const m = set[key];
  return isObj(m) && isObj(m[slot]) ? m[slot] : null;
}

export function shouldUseNative2DHeadset(
  set: Json | null | undefined,
  hasCustomParts: boolean,
): boolean {
  if (!set || set.headset !== true) return false;
  if (text(slotImage(set, 'customSlotAccessories', 'headset')?.dataUrl)) return false;
  return !hasCustomParts && isDefaultTransform(getSlotTransform(set, 'headset'));
}

// ---------- images ----------

const MAX_IMAGES = 24;
const images = new Map<
  string,
  { img: HTMLImageElement; ready: boolean; failed: boolean; wake: Set<() => void> }
>();

/** The decoded image for a URL, or null while it loads (`wake` runs once it has). */
export function cachedImage(url: string, wake?: () => void): HTMLImageElement | null {
  let e = images.get(url);
  if (e) {
    images.delete(url);
    images.set(url, e);
  } else {
    const img = new Image();
    if (!url.startsWith('data:')) img.crossOrigin = 'anonymous';
    const entry = { img, ready: false, failed: false, wake: new Set<() => void>() };
    img.onload = () => {
      entry.ready = true;
      for (const w of entry.wake) w();
      entry.wake.clear();
    };
    img.onerror = () => {
      entry.failed = true;
      entry.wake.clear();
    };
    img.src = url;
    images.set(url, entry);
    e = entry;
    while (images.size > MAX_IMAGES) images.delete(images.keys().next().value!);
  }
  if (e.ready) return e.img;
  if (!e.failed && wake) e.wake.add(wake);
  return null;
}

export function cachedImageCount(): number {
  return images.size;
}

function drawPicture(
  ctx: Ctx,
  url: string,
  height: number,
  cx: number,
  cy: number,
  wake?: () => void,
): void {
  const img = cachedImage(url, wake);
  if (!img) return;
  const w =
    img.naturalWidth > 0 && img.naturalHeight > 0
      ? (height * img.naturalWidth) / img.naturalHeight
      : height;
  ctx.drawImage(img, cx - w / 2, cy - height / 2, w, height);
}

function stickerOf(set: Json, slot: string): Json | null {
  const e = slotImage(set, 'communitySlotAccessories', slot);
  const spec = e && isObj(e.spec) ? e.spec : null;
  if (!spec || spec.mode !== 'sticker_2d' || !isObj(spec.sticker)) return null;
  return spec.sticker;
}

// ---------- the catalog ----------

function ellipse(ctx: Ctx, x: number, y: number, rx: number, ry: number, rot = 0): void {
  ctx.beginPath();
  ctx.ellipse(x, y, rx, ry, rot, 0, Math.PI * 2);
}

function drawBowtie(ctx: Ctx, colour: string, accent: string, half: number, turn: number): void {
  ctx.lineCap = 'round';
  ctx.beginPath();
  ctx.moveTo(-(half - 1), 0);
  ctx.quadraticCurveTo(1.4 * turn, 9, half - 1, 0);
  ctx.strokeStyle = colour;
  ctx.lineWidth = 4.6;
  ctx.stroke();
  ctx.save();
  ctx.translate(0.7 * turn, 2.2);
  for (const s of [-1, 1]) {
    ctx.beginPath();
    ctx.moveTo(0, 0);
    ctx.lineTo(19 * s, -9.5);
    ctx.lineTo(19 * s, 9.5);
    ctx.closePath();
    ctx.fillStyle = colour;
    ctx.fill();
    ctx.strokeStyle = 'rgba(0, 0, 0, 0.22)';
    ctx.lineWidth = 1.2;
    ctx.stroke();
  }
  ellipse(ctx, 0, 0, 5.2, 5.2);
  ctx.fillStyle = accent;
  ctx.fill();
  ctx.restore();
}

function drawFace(ctx: Ctx, id: string): void {
  if (id === 'pixel-shades') {
    ctx.fillStyle = '#111218';
    ctx.fillRect(-46, -10, 92, 8);
    for (const c of [-24, 24]) {
      ctx.fillRect(c - 18, -2, 36, 7);
      ctx.fillRect(c - 15, 5, 30, 6);
      ctx.fillRect(c - 11, 11, 22, 5);
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(c - 12, -1, 5, 4);
      ctx.fillRect(c - 6, 5, 4, 4);
      ctx.fillStyle = '#111218';
    }
  } else if (id === 'round-glasses') {
    for (const c of [-24, 24]) {
      ellipse(ctx, c, 4, 16.5, 16.5);
      ctx.fillStyle = 'rgba(159, 220, 255, 0.22)';
      ctx.fill();
      ctx.strokeStyle = '#e6be5a';
      ctx.lineWidth = 3;
      ctx.stroke();
    }
    ctx.beginPath();
    ctx.moveTo(-8, 2);
    ctx.quadraticCurveTo(0, -3, 8, 2);
    ctx.stroke();
  } else if (id === 'heart-blush') {
    for (const s of [-1, 1]) {
      ellipse(ctx, 34 * s, 22, 10, 6);
      ctx.fillStyle = 'rgba(255, 127, 168, 0.75)';
      ctx.fill();
      star(ctx, 44 * s, 13, 3.6, '#ffe27a');
    }
  }
}

function star(ctx: Ctx, x: number, y: number, r: number, fill: string): void {
  ctx.beginPath();
  for (let i = 0; i < 10; i++) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const rr = i % 2 ? r * 0.45 : r;
    ctx.lineTo(x + rr * Math.cos(a), y + rr * Math.sin(a));
  }
  ctx.closePath();
  ctx.fillStyle = fill;
  ctx.fill();
}

function drawHeadTop(ctx: Ctx, id: string, c: string, a: string, time: number): void {
  const line = 'rgba(0, 0, 0, 0.25)';
  ctx.lineWidth = 1.4;
  ctx.strokeStyle = line;
  switch (id) {
    case 'witch-hat':
      ellipse(ctx, 0, 0, 54, 11);
      ctx.fillStyle = c;
      ctx.fill();
      ctx.stroke();
      ctx.beginPath();
      ctx.moveTo(-28, -2);
      ctx.quadraticCurveTo(-16, -40, 4, -54);
      ctx.quadraticCurveTo(10, -60, 16, -64);
      ctx.quadraticCurveTo(14, -40, 28, -2);
      ctx.closePath();
      ctx.fill();
      ctx.stroke();
      ctx.fillStyle = a;
      ctx.fillRect(-26, -12, 52, 8);
      ctx.strokeStyle = '#ffe066';
      ctx.lineWidth = 2;
      ctx.strokeRect(-5, -14, 10, 12);
      return;
    case 'beret':
      ellipse(ctx, 0, -6, 42, 18, -0.16);
      ctx.fillStyle = c;
      ctx.fill();
      ctx.stroke();
      ctx.fillRect(-2, -30, 4, 8);
      ellipse(ctx, -26, -2, 4, 4);
      ctx.fillStyle = a;
      ctx.fill();
      return;
    case 'sprout': {
      ctx.save();
      ctx.rotate(0.1 * Math.sin(2.8 * time));
      ctx.beginPath();
      ctx.moveTo(0, 0);
      ctx.quadraticCurveTo(3, -14, 0, -26);
      ctx.strokeStyle = c;
      ctx.lineWidth = 4;
      ctx.lineCap = 'round';
      ctx.stroke();
      ellipse(ctx, -12, -30, 13, 6, -0.45);
      ctx.fillStyle = c;
      ctx.fill();
      ellipse(ctx, 12, -30, 13, 6, 0.45);
      ctx.fillStyle = a;
      ctx.fill();
      ctx.restore();
      return;
    }
    case 'halo': {
      const y = -20 + 3.5 * Math.sin(2.5 * time);
      ellipse(ctx, 0, y, 30, 8.5);
      ctx.strokeStyle = c;
      ctx.lineWidth = 5;
      ctx.stroke();
      ctx.strokeStyle = a;
      ctx.lineWidth = 1.5;
      ctx.stroke();
      return;
    }
    case 'straw-hat':
      ellipse(ctx, 0, 0, 56, 12);
      ctx.fillStyle = c;
      ctx.fill();
      ctx.stroke();
      ctx.beginPath();
      ctx.arc(0, -2, 29, Math.PI, 0);
      ctx.closePath();
      ctx.fill();
      ctx.stroke();
      ctx.fillStyle = a;
      ctx.fillRect(-29, -10, 58, 7);
      return;
    case 'fish-clip':
      ctx.save();
      ctx.translate(30, 8);
      ctx.rotate(0.38);
      ellipse(ctx, 0, 0, 13, 7);
      ctx.fillStyle = c;
      ctx.fill();
      ctx.stroke();
      ctx.beginPath();
      ctx.moveTo(11, 0);
      ctx.lineTo(21, -7);
      ctx.lineTo(21, 7);
      ctx.closePath();
      ctx.fillStyle = a;
      ctx.fill();
      ellipse(ctx, -6, -1.5, 1.8, 1.8);
      ctx.fillStyle = '#151720';
      ctx.fill();
      ctx.restore();
      return;
    case 'chef-hat':
      ctx.fillStyle = c;
      ctx.beginPath();
      ctx.roundRect(-24, -16, 48, 16, 3);
      ctx.fill();
      ctx.stroke();
      for (const [x, y, r] of [
        [-17, -26, 14],
        [17, -26, 14],
        [0, -34, 18],
      ] as const) {
        ellipse(ctx, x, y, r, r);
        ctx.fill();
        ctx.stroke();
      }
      ctx.fillStyle = a;
      ctx.fillRect(-24, -6, 48, 4);
      return;
    case 'bucket-hat':
      ctx.beginPath();
      ctx.moveTo(-26, -30);
      ctx.lineTo(26, -30);
      ctx.lineTo(34, -4);
      ctx.lineTo(48, 4);
      ctx.lineTo(-48, 4);
      ctx.lineTo(-34, -4);
      ctx.closePath();
      ctx.fillStyle = c;
      ctx.fill();
      ctx.stroke();
      ctx.fillStyle = a;
      ctx.fillRect(-31, -12, 62, 6);
      return;
  }
}

function drawFlatHeadset(ctx: Ctx, time: number): void {
  ctx.lineCap = 'round';
  ctx.beginPath();
  ctx.arc(0, 0, 56, Math.PI * 1.08, Math.PI * 1.92);
  ctx.strokeStyle = '#242a36';
  ctx.lineWidth = 9;
  ctx.stroke();
  const on = Math.sin(3 * time) >= 0;
  for (const s of [-1, 1]) {
    ctx.beginPath();
    ctx.roundRect(56 * s - 8, -19, 16, 38, 7);
    ctx.fillStyle = '#2b3242';
    ctx.fill();
    ctx.strokeStyle = s < 0 === on ? '#d4f044' : '#52f7d4';
    ctx.lineWidth = 2;
    ctx.stroke();
  }
  ctx.beginPath();
  ctx.moveTo(-56, 12);
  ctx.quadraticCurveTo(-46, 34, -22, 34);
  ctx.strokeStyle = '#242a36';
  ctx.lineWidth = 3;
  ctx.stroke();
  ellipse(ctx, -20, 34, 3.5, 3.5);
  ctx.fillStyle = '#52f7d4';
  ctx.fill();
}

// ---------- the whole set ----------

/** Puts the frame's context in the cat's logical space: the view, then the peek turn. */
export function enterCatSpace(frame: AccessoryFrame): void {
  const { ctx } = frame;
  const { scale, offsetX, offsetY } = frame.view;
  ctx.setTransform(scale, 0, 0, scale, offsetX, offsetY);
  const k = frame.peek;
  if (k) {
    ctx.translate(k.px + k.tx, k.py + k.ty);
    ctx.rotate(k.rot);
    ctx.translate(-k.px, -k.py);
  }
}

/**
 * Draws the set over the cat. `time` is the page's animation clock in seconds. With `inCatSpace`
 * the caller has applied the view and peek transforms already.
 */
export function drawAccessories2D(
  frame: AccessoryFrame,
  set: Json,
  time: number,
  hasCustomParts: boolean,
  inCatSpace = false,
  accepts: (slot: string) => boolean = () => true,
  wake?: () => void,
): void {
  const ctx = frame.ctx;
  ctx.save();
  if (!inCatSpace) enterCatSpace(frame);
  const custom = (slot: string) => text(slotImage(set, 'customSlotAccessories', slot)?.dataUrl);
  const colourOf = (slot: string, fallbackC: string, fallbackA: string) => {
    const meta = getAccessoryMeta(set[slot]);
    return [
      text(set[`${slot}Color`]) || meta?.color || fallbackC,
      text(set[`${slot}Accent`]) || meta?.accent || fallbackA,
    ] as const;
  };

  // Neck.
  if (accepts('neck') && frame.peekAmount < 0.35) {
    const t = getSlotTransform(set, 'neck');
    ctx.save();
    ctx.translate(frame.neck.x + 46 * t.x, frame.neck.y - 42 * t.y);
    ctx.rotate(frame.neckAngle);
    ctx.scale(t.scale, t.scale);
    const img = custom('neck');
    const sticker = stickerOf(set, 'neck');
    if (img) drawPicture(ctx, img, 54, 0.4 * frame.neckTurn, 4, wake);
    else if (sticker) drawSticker(ctx, sticker, 54, 0, 4, wake);
    else if (set.neck === 'red-bowtie') {
      const [c, a] = colourOf('neck', '#d93b48', '#f5c842');
      drawBowtie(ctx, c, a, frame.neckHalfWidth, frame.neckTurn);
    }
    ctx.restore();
  }

  // Head group.
  ctx.save();
  ctx.translate(frame.head.x + 0.35 * frame.faceShift, frame.head.y);
  ctx.rotate(frame.headTilt);
  if (accepts('headset')) {
    const t = getSlotTransform(set, 'headset');
    const img = custom('headset');
    if (img) {
      ctx.save();
      ctx.translate(54 * t.x, -18 - 54 * t.y);
      ctx.scale(t.scale, t.scale);
      drawPicture(ctx, img, 96, 0, 0, wake);
      ctx.restore();
    } else if (set.headset === true && !shouldUseNative2DHeadset(set, hasCustomParts)) {
      ctx.save();
      ctx.translate(54 * t.x, -54 * t.y);
      ctx.scale(t.scale, t.scale);
      drawFlatHeadset(ctx, time);
      ctx.restore();
    }
  }
  if (accepts('face')) {
    const t = getSlotTransform(set, 'face');
    ctx.save();
    ctx.translate(0.5 * frame.faceShift + 48 * t.x, 2 - 44 * t.y);
    ctx.scale(t.scale, t.scale);
    const img = custom('face');
    const sticker = stickerOf(set, 'face');
    if (img) drawPicture(ctx, img, 46, 0, 0, wake);
    else if (sticker) drawSticker(ctx, sticker, 46, 0, 0, wake);
    else if (typeof set.face === 'string') drawFace(ctx, set.face);
    ctx.restore();
  }
  if (accepts('headTop')) {
    const t = getSlotTransform(set, 'headTop');
    const img = custom('headTop');
    const sticker = stickerOf(set, 'headTop');
    ctx.save();
    if (img || sticker) {
      ctx.translate(56 * t.x, -54 - 56 * t.y);
      ctx.scale(t.scale, t.scale);
      if (img) drawPicture(ctx, img, 68, 0, 0, wake);
      else if (sticker) drawSticker(ctx, sticker, 68, 0, 0, wake);
    } else if (typeof set.headTop === 'string') {
      ctx.translate(56 * t.x, -48 - 56 * t.y);
      ctx.scale(t.scale, t.scale);
      const [c, a] = colourOf('headTop', '#2d214a', '#f5c842');
      drawHeadTop(ctx, set.headTop, c, a, time);
    }
    ctx.restore();
  }
  const free = isObj(set.customSticker) ? set.customSticker : null;
  if (free && text(free.dataUrl)) {
    ctx.save();
    ctx.translate(115 * num(free.x, 0), -110 * num(free.y, 0));
    ctx.rotate((num(free.rotationDeg, 0) * Math.PI) / 180);
    drawPicture(ctx, text(free.dataUrl), 135 * num(free.scale, 0.4), 0, 0, wake);
    ctx.restore();
  }
  ctx.restore();
  ctx.restore();
}

function drawSticker(
  ctx: Ctx,
  sticker: Json,
  height: number,
  x: number,
  y: number,
  wake?: () => void,
): void {
  const url = text(sticker.dataUrl) || text(sticker.url);
  if (!url) return;
  const s = num(sticker.scale, 1);
  drawPicture(
    ctx,
    url,
    height * s,
    x + 60 * num(sticker.offsetX, 0),
    y - 60 * num(sticker.offsetY, 0),
    wake,
  );
}

// ---------- uploaded stickers ----------

const MAX_STICKER_BYTES = 5 * 1024 * 1024;
const MAX_STICKER_SIDE = 384;

/** Why a picture cannot be a sticker, or null when it can (its size, kind and first bytes). */
export async function validateRasterImageFile(
  file: Blob & { name?: string },
): Promise<string | null> {
  if (file.size > MAX_STICKER_BYTES) return '图片大小不能超过 5 MB';
  if (/\.svg$/i.test(file.name ?? '') || file.type === 'image/svg+xml')
    return '出于安全限制，不支持上传 SVG，请使用 PNG / WebP / JPG';
  const head = new Uint8Array(
    await new Promise<ArrayBuffer>((resolve) => {
      const r = new FileReader();
      r.onload = () => resolve(r.result instanceof ArrayBuffer ? r.result : new ArrayBuffer(0));
      r.onerror = () => resolve(new ArrayBuffer(0));
      r.readAsArrayBuffer(file.slice(0, 12));
    }),
  );
  const is = (bytes: number[], at = 0) => bytes.every((b, i) => head[at + i] === b);
  const riff = is([0x52, 0x49, 0x46, 0x46]) && is([0x57, 0x45, 0x42, 0x50], 8);
  if (!is([137, 80, 78, 71]) && !is([255, 216, 255]) && !riff)
    return '仅支持 PNG / WebP / JPEG 图片格式';
  return null;
}

/** The size a sticker is drawn at: the longer side at most 384 pixels, never enlarged. */
export function stickerSize(w: number, h: number): { w: number; h: number } {
  const k = Math.min(1, MAX_STICKER_SIDE / Math.max(1, w, h));
  return { w: Math.max(1, Math.round(w * k)), h: Math.max(1, Math.round(h * k)) };
}

/**
 * An uploaded picture made into a sticker: checked, scaled down, near-white made transparent
 * when asked, as a PNG data URL. Throws the message to show when it cannot.
 */
export async function processUploadedSticker(
  file: Blob & { name?: string },
  removeWhite: boolean,
): Promise<string> {
  const bad = await validateRasterImageFile(file);
  if (bad) throw new Error(bad);
  const dataUrl = await new Promise<string>((resolve, reject) => {
    const r = new FileReader();
    r.onload = () =>
      typeof r.result === 'string' ? resolve(r.result) : reject(new Error('读取图片失败'));
    r.onerror = () => reject(new Error('读取图片失败'));
    r.readAsDataURL(file);
  });
  const img = new Image();
  img.src = dataUrl;
  try {
    await img.decode();
  } catch {
    throw new Error('无法解析该图片');
  }
  const { w, h } = stickerSize(img.naturalWidth, img.naturalHeight);
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  const ctx = c.getContext('2d');
  if (!ctx) throw new Error('Canvas 初始化失败');
  ctx.drawImage(img, 0, 0, w, h);
  if (removeWhite) {
    const px = ctx.getImageData(0, 0, w, h);
    const d = px.data;
    for (let i = 0; i < d.length; i += 4)
      if (d[i]! > 238 && d[i + 1]! > 238 && d[i + 2]! > 238) d[i + 3] = 0;
    ctx.putImageData(px, 0, 0);
  }
  return c.toDataURL('image/png');
}
