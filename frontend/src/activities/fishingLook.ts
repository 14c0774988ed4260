// How the game looks, independent of the renderer: catch colours, where the bobber flies, the
// caught showcase, the bucket's tails, and the small catch icons drawn on a 2D canvas.

import type { CatchId } from './fishingState';

export const CATCH_GLOW: Record<CatchId, string> = {
  crown: '#ffd43b',
  lobster: '#fb7185',
  salmon: '#fb923c',
  drumstick: '#f59e0b',
};

/** Gold celebrations for the crown and for a catch of tier 2 or more. */
export function celebrationIsGold(kind: CatchId, tier: number): boolean {
  return kind === 'crown' || tier >= 2;
}

/** One tail per catch in the bucket, three at most. */
export function bucketTails(caughtCount: number): number {
  return Math.max(0, Math.min(3, Math.floor(caughtCount)));
}

export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

/** Where the bobber lands for a cast of power p, around the pond's centre. */
export function bobberTarget(pond: Vec3, power: number): Vec3 {
  return { x: pond.x - 0.12 + 0.52 * power, y: pond.y, z: pond.z - 0.24 + 0.5 * power };
}

/** The bobber on its arc from the paws to the target: `t` 0..1, 1.05 high at the top. */
export function castArc(from: Vec3, to: Vec3, t: number): Vec3 {
  const k = Math.min(1, Math.max(0, t));
  return {
    x: from.x + (to.x - from.x) * k,
    y: from.y + (to.y - from.y) * k + 1.05 * 4 * k * (1 - k),
    z: from.z + (to.z - from.z) * k,
  };
}

const SHOWCASE_FLY_S = 0.48;

/** The caught model's flight from the bobber to the paws (0.48 s, up to 1.12 high), then held. */
export function showcasePosition(from: Vec3, hold: Vec3, t: number): Vec3 & { flying: boolean } {
  const k = Math.min(1, Math.max(0, t / SHOWCASE_FLY_S));
  const e = 1 - (1 - k) * (1 - k);
  return {
    x: from.x + (hold.x - from.x) * e,
    y: from.y + (hold.y - from.y) * e + 1.12 * Math.sin(Math.PI * k) * (1 - 0.3 * k),
    z: from.z + (hold.z - from.z) * e,
    flying: k < 1,
  };
}

/** The bucket's squash after a catch: b decays as e^(-7 t). */
export function bucketSquash(since: number): { wide: number; high: number } {
  const b = since >= 0 ? Math.exp(-7 * since) : 0;
  return { wide: 1 + 0.16 * b, high: 1 - 0.13 * b };
}

type Ctx = CanvasRenderingContext2D;

/** A catch's small icon centred on (x, y), about 40 px across, with an optional glow. */
export function drawCatchMiniIcon(ctx: Ctx, x: number, y: number, kind: CatchId, glow = 0): void {
  ctx.save();
  ctx.translate(x, y);
  if (glow > 0) {
    const g = ctx.createRadialGradient(0, 0, 2, 0, 0, 26);
    g.addColorStop(0, hexA(CATCH_GLOW[kind], 0.75 * glow));
    g.addColorStop(1, hexA(CATCH_GLOW[kind], 0));
    ctx.fillStyle = g;
    ctx.beginPath();
    ctx.arc(0, 0, 26, 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.lineWidth = 1.5;
  ctx.strokeStyle = 'rgba(40, 20, 10, 0.8)';
  if (kind === 'drumstick') {
    ctx.rotate(-0.6);
    ctx.fillStyle = '#f4efe2';
    ctx.fillRect(-2.5, 4, 5, 10);
    ctx.beginPath();
    ctx.arc(-3, 15, 3.2, 0, Math.PI * 2);
    ctx.arc(3, 15, 3.2, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = '#c9792e';
    ctx.beginPath();
    ctx.ellipse(0, -4, 10, 12, 0, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
  } else if (kind === 'salmon') {
    ctx.fillStyle = '#f08a5d';
    ctx.beginPath();
    ctx.ellipse(2, 0, 14, 7.5, 0, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
    ctx.beginPath();
    ctx.moveTo(-11, 0);
    ctx.lineTo(-19, -7);
    ctx.lineTo(-19, 7);
    ctx.closePath();
    ctx.fill();
    ctx.stroke();
    ctx.fillStyle = '#ffd9c2';
    ctx.beginPath();
    ctx.ellipse(3, 3, 10, 3, 0, 0, Math.PI);
    ctx.fill();
    ctx.fillStyle = '#111';
    ctx.beginPath();
    ctx.arc(10, -2, 1.6, 0, Math.PI * 2);
    ctx.fill();
  } else if (kind === 'lobster') {
    ctx.fillStyle = '#d9342b';
    ctx.beginPath();
    ctx.ellipse(0, 2, 6.5, 11, 0, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
    for (const s of [-1, 1]) {
      ctx.beginPath();
      ctx.ellipse(9 * s, -10, 4.5, 6.5, 0.5 * s, 0, Math.PI * 2);
      ctx.fill();
      ctx.stroke();
      ctx.beginPath();
      ctx.moveTo(2 * s, -8);
      ctx.quadraticCurveTo(10 * s, -20, 16 * s, -16);
      ctx.stroke();
    }
    ctx.beginPath();
    ctx.moveTo(0, 12);
    ctx.lineTo(-6, 18);
    ctx.lineTo(6, 18);
    ctx.closePath();
    ctx.fill();
  } else {
    drawCrownIcon(ctx);
  }
  ctx.restore();
}

function drawCrownIcon(ctx: Ctx): void {
  const g = ctx.createLinearGradient(0, -12, 0, 10);
  g.addColorStop(0, '#fff0a0');
  g.addColorStop(1, '#e0a100');
  ctx.fillStyle = g;
  ctx.beginPath();
  ctx.moveTo(-14, 9);
  ctx.lineTo(-15, -8);
  ctx.lineTo(-7, 0);
  ctx.lineTo(0, -12);
  ctx.lineTo(7, 0);
  ctx.lineTo(15, -8);
  ctx.lineTo(14, 9);
  ctx.closePath();
  ctx.fill();
  ctx.strokeStyle = '#8a5a00';
  ctx.stroke();
  ctx.fillStyle = '#e11d48';
  ctx.beginPath();
  ctx.arc(0, 4, 2.6, 0, Math.PI * 2);
  ctx.fill();
}

/** The straw hat in 2D, centred on the head's top point. */
export function drawStrawHat2D(ctx: Ctx, x: number, y: number, tilt: number, scale = 1): void {
  ctx.save();
  ctx.translate(x, y);
  ctx.rotate(tilt);
  ctx.scale(scale, scale);
  ctx.fillStyle = '#e8c774';
  ctx.strokeStyle = '#a9822f';
  ctx.lineWidth = 1.5;
  ctx.beginPath();
  ctx.ellipse(0, 0, 38, 8, 0, 0, Math.PI * 2);
  ctx.fill();
  ctx.stroke();
  ctx.beginPath();
  ctx.moveTo(-18, 0);
  ctx.quadraticCurveTo(-19, -22, 0, -23);
  ctx.quadraticCurveTo(19, -22, 18, 0);
  ctx.closePath();
  ctx.fill();
  ctx.stroke();
  ctx.fillStyle = '#d9282f';
  ctx.fillRect(-18.5, -7, 37, 5);
  ctx.restore();
}

function hexA(hex: string, a: number): string {
  const n = parseInt(hex.slice(1), 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${a.toFixed(3)})`;
}
