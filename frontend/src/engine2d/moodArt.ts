// What moods add to the drawing: particles (sleep "Z"s, hearts, sparkles, sneeze drops, dust,
// desk-slam bangs, thought bubbles), the anger mark and the dizzy ring with its stars.

import type { Particle, ParticleKind } from './mood';
import { type Point, clamp, smoothstep } from './paws';

type Ctx = CanvasRenderingContext2D;

function star(ctx: Ctx, points: number, outer: number, inner: number): void {
  ctx.beginPath();
  for (let i = 0; i < points * 2; i++) {
    const r = i % 2 ? inner : outer;
    const a = (Math.PI * i) / points - Math.PI / 2;
    if (i === 0) ctx.moveTo(Math.cos(a) * r, Math.sin(a) * r);
    else ctx.lineTo(Math.cos(a) * r, Math.sin(a) * r);
  }
  ctx.closePath();
}

function heart(ctx: Ctx, s: number): void {
  ctx.beginPath();
  ctx.moveTo(0, s * 0.35);
  ctx.bezierCurveTo(-s * 1.1, -s * 0.3, -s * 0.45, -s * 1.05, 0, -s * 0.45);
  ctx.bezierCurveTo(s * 0.45, -s * 1.05, s * 1.1, -s * 0.3, 0, s * 0.35);
  ctx.closePath();
}

/** Each particle's picture at its age `a` (0..1), about its own place. */
const PAINT: Record<ParticleKind, (ctx: Ctx, p: Particle, a: number) => void> = {
  bang: (ctx, p, a) => {
    const g = a < 0.35 ? 1 + 0.2 * (a / 0.35) : 1.2;
    ctx.globalAlpha = a < 0.45 ? 1 : 1 - (a - 0.45) / 0.55;
    star(ctx, 16, p.size * g, p.size * g * 0.55);
    ctx.fillStyle = '#ffffff';
    ctx.fill();
    ctx.strokeStyle = 'rgba(40, 40, 48, 0.55)';
    ctx.lineWidth = 1.2;
    ctx.stroke();
  },
  dust: (ctx, p, a) => {
    ctx.globalAlpha = 0.75 * (1 - a);
    ctx.beginPath();
    ctx.arc(0, 0, p.size * (1 + 0.5 * a), 0, Math.PI * 2);
    ctx.fillStyle = '#f3e6cf';
    ctx.fill();
  },
  z: (ctx, p, a) => {
    ctx.translate(6.5 * Math.sin(a * Math.PI * 2), 0);
    const sc = 0.72 + 0.55 * a;
    ctx.globalAlpha = Math.min(smoothstep(0, 0.16, a), 1 - smoothstep(0.75, 1, a));
    ctx.font = `bold ${(p.size * sc).toFixed(1)}px sans-serif`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.lineWidth = 3;
    ctx.strokeStyle = '#1d2230';
    ctx.strokeText('Z', 0, 0);
    ctx.fillStyle = '#ffffff';
    ctx.fillText('Z', 0, 0);
  },
  heart: (ctx, p, a) => {
    ctx.translate(5 * Math.sin(a * Math.PI * 2.4), 0);
    const pop = a < 0.18 ? smoothstep(0, 0.18, a) : 1;
    ctx.globalAlpha = 1 - smoothstep(0.7, 1, a);
    ctx.scale(pop, pop);
    heart(ctx, p.size * 0.62);
    ctx.fillStyle = '#ffcb52';
    ctx.fill();
    ctx.strokeStyle = '#3a2a1c';
    ctx.lineWidth = 1.4;
    ctx.stroke();
  },
  sparkle: (ctx, p, a) => {
    const pulse = 0.6 + 0.4 * Math.sin(Math.PI * a);
    ctx.rotate(2.4 * a);
    ctx.globalAlpha = 1 - a * a;
    star(ctx, 8, p.size * 0.55 * pulse, p.size * 0.18 * pulse);
    ctx.fillStyle = '#fff6b8';
    ctx.fill();
  },
  sneeze: (ctx, p, a) => {
    ctx.globalAlpha = 1 - a;
    ctx.beginPath();
    ctx.arc(0, 0, (p.size / 2) * (0.7 + 0.6 * a), 0, Math.PI * 2);
    ctx.strokeStyle = '#a9dcff';
    ctx.lineWidth = 1.6;
    ctx.stroke();
  },
  think: (ctx, p, a) => {
    ctx.globalAlpha = Math.min(smoothstep(0, 0.15, a), 1 - smoothstep(0.7, 1, a));
    const bubbles: [number, number, number][] = [
      [0, 0, 2.7],
      [6, -7, 4.2],
      [14, -17, 6.2],
    ];
    bubbles.forEach(([x, y, r], i) => {
      ctx.beginPath();
      ctx.arc(x, y, r * (p.size / 16), 0, Math.PI * 2);
      const g = ctx.createLinearGradient(x, y - r, x, y + r);
      g.addColorStop(0, '#ffffff');
      g.addColorStop(1, i === 2 ? '#d9ccff' : '#ebe4ff');
      ctx.fillStyle = g;
      ctx.fill();
      ctx.strokeStyle = 'rgba(90, 80, 140, 0.55)';
      ctx.lineWidth = 1;
      ctx.stroke();
    });
  },
};

export function drawParticles(ctx: Ctx, list: Particle[], now: number, drawn: boolean): void {
  for (const p of list) {
    if (!drawn && p.kind !== 'think') continue;
    const a = clamp((now - p.createdAt) / p.lifetime, 0, 1);
    ctx.save();
    ctx.translate(p.x, p.y);
    PAINT[p.kind](ctx, p, a);
    ctx.restore();
  }
}

/** Four short red arcs over white, at the upper left of the head. */
export function drawAngerMark(ctx: Ctx, at: Point, amount: number, sinceSlamMs: number): void {
  if (amount < 0.05) return;
  const pulse = sinceSlamMs >= 0 && sinceSlamMs < 250 ? 1 + 0.24 * (1 - sinceSlamMs / 250) : 1;
  ctx.save();
  ctx.translate(at.x, at.y);
  ctx.scale(amount * pulse, amount * pulse);
  ctx.lineCap = 'round';
  for (const [colour, width] of [
    ['#ffffff', 6],
    ['#e5333f', 3],
  ] as const) {
    ctx.strokeStyle = colour;
    ctx.lineWidth = width;
    for (let i = 0; i < 4; i++) {
      ctx.save();
      ctx.rotate((Math.PI / 2) * i);
      ctx.beginPath();
      ctx.arc(8, 8, 6, Math.PI * 1.05, Math.PI * 1.45);
      ctx.stroke();
      ctx.restore();
    }
  }
  ctx.restore();
}

/** A dashed yellow ring above the head with three stars circling on it. */
export function drawDizzyRing(
  ctx: Ctx,
  at: Point,
  tilt: number,
  amount: number,
  starPhase: number,
): void {
  if (amount < 0.04) return;
  ctx.save();
  ctx.globalAlpha = Math.min(1, amount * 1.2);
  ctx.translate(at.x, at.y);
  ctx.rotate(tilt);
  ctx.beginPath();
  ctx.ellipse(0, 0, 42, 11.5, 0, 0, Math.PI * 2);
  ctx.setLineDash([6, 5]);
  ctx.strokeStyle = '#ffd84a';
  ctx.lineWidth = 2;
  ctx.stroke();
  ctx.setLineDash([]);
  for (let i = 0; i < 3; i++) {
    const a = starPhase + (i * Math.PI * 2) / 3;
    ctx.save();
    ctx.translate(42 * Math.cos(a), 11.5 * Math.sin(a));
    star(ctx, 5, 6.5, 2.8);
    ctx.fillStyle = '#ffd84a';
    ctx.fill();
    ctx.strokeStyle = '#8a6a00';
    ctx.lineWidth = 0.9;
    ctx.stroke();
    ctx.restore();
  }
  ctx.restore();
}
