// The whale character's four portraits (224 x 278 each), painted by our own code: a chubby blue
// whale in a navy hoodie, with no tail (the tail is drawn live). The build paints them into WebP
// files (tools/fintoro); the engine draws its live eyes with the same strokes.

export type FintoroPose = 'idle' | 'blink' | 'shy' | 'happy';

export const SPRITE_W = 224;
export const SPRITE_H = 278;
export const EYE_CENTRES: readonly [number, number][] = [
  [84.5, 137.4],
  [133.5, 137.2],
];
/** Where the dark-blue hair strands lie; they are cut from the idle portrait and laid over live eyes. */
export const HAIR_REGION = { x0: 60, x1: 162, y0: 105, y1: 147 };
export const HAIR_COLOUR = '#1b2c66';

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function ellipse(ctx: Ctx, x: number, y: number, rx: number, ry: number, rot = 0): void {
  ctx.beginPath();
  ctx.ellipse(x, y, rx, ry, rot, 0, Math.PI * 2);
}

const NAVY = '#23306b',
  NAVY_DARK = '#18214f',
  WHALE = '#5d93dd',
  WHALE_DARK = '#3f74c2',
  BELLY = '#eaf5ff',
  INK = '#142042';

/** The hoodie's torso; its hem (y 237) is the pivot the engine stands the whale on. */
function drawHoodie(ctx: Ctx): void {
  const g = ctx.createLinearGradient(0, 165, 0, 237);
  g.addColorStop(0, NAVY);
  g.addColorStop(1, NAVY_DARK);
  ctx.beginPath();
  ctx.moveTo(50, 237);
  ctx.bezierCurveTo(42, 206, 52, 180, 84, 170);
  ctx.lineTo(140, 170);
  ctx.bezierCurveTo(172, 180, 182, 206, 174, 237);
  ctx.quadraticCurveTo(112, 243, 50, 237);
  ctx.closePath();
  ctx.fillStyle = g;
  ctx.fill();
  // Pocket.
  ctx.beginPath();
  ctx.moveTo(82, 222);
  ctx.quadraticCurveTo(112, 212, 142, 222);
  ctx.lineTo(145, 236);
  ctx.lineTo(79, 236);
  ctx.closePath();
  ctx.fillStyle = '#2b3a7d';
  ctx.fill();
  ctx.strokeStyle = 'rgba(255, 255, 255, 0.12)';
  ctx.lineWidth = 1.4;
  ctx.stroke();
  // Drawstrings.
  ctx.strokeStyle = '#f4f6fb';
  ctx.lineWidth = 2.4;
  ctx.lineCap = 'round';
  for (const [x, dx] of [
    [101, -2],
    [123, 2],
  ] as const) {
    ctx.beginPath();
    ctx.moveTo(x, 190);
    ctx.quadraticCurveTo(x + dx, 200, x + dx * 1.5, 208);
    ctx.stroke();
    ellipse(ctx, x + dx * 1.5, 210, 2.2, 2.8);
    ctx.fillStyle = '#f4f6fb';
    ctx.fill();
  }
}

function drawHead(ctx: Ctx): void {
  // The hood behind the head.
  ellipse(ctx, 112, 120, 92, 80);
  ctx.fillStyle = NAVY;
  ctx.fill();
  ellipse(ctx, 112, 120, 92, 80);
  ctx.strokeStyle = NAVY_DARK;
  ctx.lineWidth = 2;
  ctx.stroke();
  // The whale's head in the hood's opening.
  const g = ctx.createRadialGradient(100, 92, 10, 112, 124, 82);
  g.addColorStop(0, '#79aaf0');
  g.addColorStop(0.7, WHALE);
  g.addColorStop(1, WHALE_DARK);
  ellipse(ctx, 112, 126, 76, 64);
  ctx.fillStyle = g;
  ctx.fill();
  // Pale face and belly grooves.
  ellipse(ctx, 110, 154, 60, 34);
  ctx.fillStyle = BELLY;
  ctx.fill();
  ctx.strokeStyle = 'rgba(93, 147, 221, 0.35)';
  ctx.lineWidth = 1.3;
  for (const y of [168, 176]) {
    ctx.beginPath();
    ctx.moveTo(80, y);
    ctx.quadraticCurveTo(110, y + 6, 140, y);
    ctx.stroke();
  }
  // Hood rim.
  ctx.beginPath();
  ctx.ellipse(112, 126, 78, 66, 0, Math.PI * 1.02, Math.PI * 1.98);
  ctx.strokeStyle = '#33428a';
  ctx.lineWidth = 6;
  ctx.stroke();
  // Water-drop freckles.
  ctx.fillStyle = 'rgba(255, 255, 255, 0.5)';
  for (const [x, y] of [
    [62, 100],
    [158, 96],
    [150, 110],
  ] as const) {
    ellipse(ctx, x, y, 2.4, 3);
    ctx.fill();
  }
}

function drawHair(ctx: Ctx): void {
  ctx.fillStyle = HAIR_COLOUR;
  const strand = (x: number, w: number, tipX: number, tipY: number) => {
    ctx.beginPath();
    ctx.moveTo(x - w, 104);
    ctx.quadraticCurveTo(x - w * 0.3, 118, tipX, tipY);
    ctx.quadraticCurveTo(x + w * 0.6, 116, x + w, 104);
    ctx.closePath();
    ctx.fill();
  };
  strand(78, 12, 70, 131);
  strand(100, 11, 96, 127);
  strand(121, 11, 126, 128);
  strand(143, 12, 152, 132);
  ellipse(ctx, 111, 102, 52, 8);
  ctx.fill();
}

/** The eye's outline: a closed spline through ten points, flatter under the lid. */
function eyeShape(ctx: Ctx, x: number, y: number): void {
  const pts: [number, number][] = [];
  for (let i = 0; i < 10; i++) {
    const a = (i / 10) * Math.PI * 2;
    const upper = Math.sin(a) < 0;
    pts.push([x + 12.4 * Math.cos(a), y + Math.sin(a) * (upper ? 12.6 : 11.4)]);
  }
  ctx.beginPath();
  const mid = (i: number) => {
    const a = pts[i % 10]!,
      b = pts[(i + 1) % 10]!;
    return [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2] as const;
  };
  const start = mid(9);
  ctx.moveTo(start[0], start[1]);
  for (let i = 0; i < 10; i++) {
    const m = mid(i);
    ctx.quadraticCurveTo(pts[i]![0], pts[i]![1], m[0], m[1]);
  }
  ctx.closePath();
}

/**
 * One open eye at a sprite-pixel centre, its iris moved by the gaze (sprite pixels): a
 * white-lilac eye, a blue iris, a dark pupil and two catchlights. The idle portrait's eyes are
 * this eye looking ahead, so the live ones fade in without a jump.
 */
/** The whale's blue irises (light, middle, rim). */
export const WHALE_IRIS: readonly [string, string, string] = ['#7fb4ff', '#2f63c8', '#1a347e'];

export function drawLiveEye(
  ctx: Ctx,
  x: number,
  y: number,
  gaze: { x: number; y: number },
  iris: readonly [string, string, string] = WHALE_IRIS,
): void {
  ctx.save();
  eyeShape(ctx, x, y);
  ctx.fillStyle = '#f1ecff';
  ctx.fill();
  ctx.clip();
  const ix = x + gaze.x,
    iy = y + gaze.y;
  const g = ctx.createRadialGradient(ix - 2, iy - 3, 1, ix, iy, 10.2);
  g.addColorStop(0, iris[0]);
  g.addColorStop(0.55, iris[1]);
  g.addColorStop(1, iris[2]);
  ellipse(ctx, ix, iy, 9.7, 10.2);
  ctx.fillStyle = g;
  ctx.fill();
  ellipse(ctx, ix, iy + 0.4, 5, 5.6);
  ctx.fillStyle = INK;
  ctx.fill();
  ellipse(ctx, ix - 3, iy - 3.6, 3.2, 3.4);
  ctx.fillStyle = '#ffffff';
  ctx.fill();
  ellipse(ctx, ix + 3.2, iy + 3.6, 1.5, 1.5);
  ctx.fill();
  ctx.restore();
  eyeShape(ctx, x, y);
  ctx.strokeStyle = INK;
  ctx.lineWidth = 1.6;
  ctx.stroke();
}

/**
 * Whether a portrait pixel belongs to the dark-blue hair strands: the strands' colour, outside
 * the irises (whose blues and anti-aliased pupil edges look alike).
 */
export function isHairPixel(x: number, y: number, rgba: ArrayLike<number>, i = 0): boolean {
  const r = rgba[i]!,
    g = rgba[i + 1]!,
    b = rgba[i + 2]!,
    a = rgba[i + 3]!;
  if (!(a > 120 && r < 50 && g < 70 && b > 85 && b - r > 50)) return false;
  return EYE_CENTRES.every(([ex, ey]) => Math.hypot(x - ex, y - ey) > 10.8);
}

/**
 * The pixels of one region of a portrait that `keep` accepts, cut into a transparent canvas of the
 * portrait's size (null when the pixels cannot be read).
 */
export function cutPixels(
  src: CanvasImageSource,
  region: { x0: number; x1: number; y0: number; y1: number },
  keep: (x: number, y: number, rgba: ArrayLike<number>, i: number) => boolean,
): HTMLCanvasElement | null {
  if (typeof document === 'undefined') return null;
  const { x0, x1, y0, y1 } = region;
  const out = document.createElement('canvas');
  out.width = SPRITE_W;
  out.height = SPRITE_H;
  const ctx = out.getContext('2d');
  if (!ctx) return null;
  ctx.drawImage(src, 0, 0, SPRITE_W, SPRITE_H);
  let data: ImageData;
  try {
    data = ctx.getImageData(x0, y0, x1 - x0, y1 - y0);
  } catch {
    return null;
  }
  const d = data.data;
  for (let i = 0; i < d.length; i += 4) {
    const p = i / 4;
    const x = x0 + (p % data.width) + 0.5,
      y = y0 + Math.floor(p / data.width) + 0.5;
    if (!keep(x, y, d, i)) d[i + 3] = 0;
  }
  ctx.clearRect(0, 0, SPRITE_W, SPRITE_H);
  ctx.putImageData(data, x0, y0);
  return out;
}

/** The hair strands over the eyes, cut from the idle portrait's pixels into a canvas of its size. */
export function cutHair(idle: CanvasImageSource): HTMLCanvasElement | null {
  return cutPixels(idle, HAIR_REGION, isHairPixel);
}

function drawEyes(ctx: Ctx, pose: FintoroPose): void {
  ctx.lineCap = 'round';
  for (const [i, [x, y]] of EYE_CENTRES.entries()) {
    if (pose === 'idle') {
      drawLiveEye(ctx, x, y, { x: 0, y: 0 });
      continue;
    }
    ctx.strokeStyle = INK;
    ctx.lineWidth = 3.2;
    ctx.beginPath();
    if (pose === 'blink') {
      ctx.moveTo(x - 9, y + 1);
      ctx.quadraticCurveTo(x, y + 6, x + 9, y + 1);
    } else if (pose === 'shy') {
      const s = i === 0 ? 1 : -1;
      ctx.moveTo(x - 8 * s, y - 6);
      ctx.lineTo(x + 6 * s, y);
      ctx.lineTo(x - 8 * s, y + 6);
    } else {
      ctx.moveTo(x - 9, y + 3);
      ctx.quadraticCurveTo(x, y - 8, x + 9, y + 3);
    }
    ctx.stroke();
  }
}

function drawMouth(ctx: Ctx, pose: FintoroPose): void {
  ctx.strokeStyle = INK;
  ctx.lineWidth = 2.2;
  ctx.lineCap = 'round';
  if (pose === 'happy') {
    ctx.beginPath();
    ctx.moveTo(100, 156);
    ctx.quadraticCurveTo(110, 171, 120, 156);
    ctx.closePath();
    ctx.fillStyle = '#d9546f';
    ctx.fill();
    ctx.stroke();
    return;
  }
  ctx.beginPath();
  ctx.moveTo(102, 157);
  ctx.quadraticCurveTo(106, 162, 110, 157);
  ctx.quadraticCurveTo(114, 162, 118, 157);
  ctx.stroke();
}

function drawShyBlush(ctx: Ctx, pose: FintoroPose): void {
  if (pose !== 'shy' && pose !== 'happy') return;
  ctx.fillStyle = 'rgba(255, 120, 150, 0.45)';
  for (const x of [83, 138]) {
    ellipse(ctx, x, 156, 11, 6);
    ctx.fill();
  }
}

/** Paints one portrait into a 224 x 278 context. */
export function paintFintoro(ctx: Ctx, pose: FintoroPose): void {
  ctx.clearRect(0, 0, SPRITE_W, SPRITE_H);
  drawHoodie(ctx);
  drawHead(ctx);
  drawShyBlush(ctx, pose);
  drawEyes(ctx, pose);
  drawHair(ctx);
  drawMouth(ctx, pose);
}
