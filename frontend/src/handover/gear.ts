// What the cats wear through the film: the collar (its band tinted) and the headset, placed on
// each frame's head.
import type { Ctx } from './canvasPool';
import { SEAT } from './timeline';
import type { PoseRecord } from './poseRecord';
import type { Workshop } from './workshop';

export interface Accessories {
  collar: string;
  headphones: boolean;
}

interface GearPart {
  x: number;
  y: number;
  w: number;
  h: number;
  sw: number;
  sh: number;
  top: number;
}
export interface Gear {
  sheet: HTMLImageElement;
  angles: number[];
  cols: number;
  parts: Record<'headset' | 'back' | 'band' | 'bell', GearPart>;
  tinted: HTMLCanvasElement | null;
  wear: Accessories;
}

const COLLARS: Record<string, string> = {
  red: '#d9483b',
  blue: '#3d7cc9',
  pink: '#e57b98',
  green: '#4fa368',
};

export async function prepareGear(shop: Workshop, wear: Accessories): Promise<Gear | null> {
  const collar = COLLARS[wear.collar] ? wear.collar : 'none';
  if (collar === 'none' && !wear.headphones) return null;
  const [layout, sheet] = await Promise.all([
    shop.art.json<Omit<Gear, 'sheet' | 'tinted' | 'wear'>>('accessories/layout.json'),
    shop.art.image('accessories/gear.webp'),
  ]);
  let tinted: HTMLCanvasElement | null = null;
  if (collar !== 'none') {
    const band = layout.parts.band;
    const { canvas, ctx } = shop.pool.take(`gear-band-${collar}`, band.w * layout.cols, band.h);
    ctx.drawImage(
      sheet,
      0,
      band.top,
      band.w * layout.cols,
      band.h,
      0,
      0,
      band.w * layout.cols,
      band.h,
    );
    ctx.globalCompositeOperation = 'source-in';
    ctx.fillStyle = COLLARS[collar] ?? '#d9483b';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.globalCompositeOperation = 'source-over';
    tinted = canvas;
  }
  return { ...layout, sheet, tinted, wear: { collar, headphones: wear.headphones } };
}

export function drawGear(ctx: Ctx, gear: Gear, p: PoseRecord, layer: 'back' | 'front'): void {
  const k = p.head.width / SEAT.headWidth;
  const place = (name: keyof Gear['parts'], angle: number, shiftX = 0, squeeze = 1) => {
    const part = gear.parts[name];
    const narrow = name === 'band' || name === 'bell';
    const angles = narrow ? gear.angles.filter((a) => Math.abs(a) <= 12) : gear.angles;
    let best = 0;
    angles.forEach((a, i) => {
      if (Math.abs(a - angle) < Math.abs((angles[best] ?? 0) - angle)) best = i;
    });
    const cx = (best % gear.cols) * part.w;
    const cy = part.top + Math.floor(best / gear.cols) * part.h;
    const x = p.head.x + (part.x - SEAT.headX) * k + shiftX;
    const y = p.head.y + (part.y - SEAT.headTop) * k;
    const w = part.sw * k * squeeze;
    const h = part.sh * k * (name === 'band' || name === 'bell' ? 1 - (1 - squeeze) * 0.94 : 1);
    const src = name === 'band' && gear.tinted ? gear.tinted : gear.sheet;
    const sy = name === 'band' && gear.tinted ? cy - part.top : cy;
    ctx.drawImage(src, cx, sy, part.w, part.h, x + (part.sw * k - w) / 2, y, w, h);
  };
  if (layer === 'back') {
    if (gear.wear.headphones) place('back', p.head.yaw);
    return;
  }
  if (gear.wear.collar !== 'none') {
    const r = Math.max(-1, Math.min(1, p.head.yaw / 45));
    const squeeze = 1 - 0.32 * Math.abs(r);
    place('band', 12 * r, 40 * r, squeeze);
    place('bell', 12 * r, 40 * r, 1 - 0.3 * Math.abs(r));
  }
  if (gear.wear.headphones) place('headset', p.head.yaw);
}
