// Peeking from a parked screen edge: the cat leans in about its head from beyond the edge and
// grips the edge with two paws. Everything here is in the stage's logical units.

import { type Point, smoothstep } from './paws';
import type { Stage } from './stage';

export interface PeekTransform {
  tx: number;
  ty: number;
  rot: number;
  px: number;
  py: number;
}

/** The view that maps logical units to canvas pixels, and the canvas's pixel size. */
export interface PeekView {
  scale: number;
  offsetX: number;
  offsetY: number;
  width: number;
  height: number;
}

export interface PeekState {
  /** How far the cat is in its peek, 0..1 (values above 1 are clamped). */
  amount: number;
  /** How far it hovers further in, 0..1. */
  hover: number;
  edge: 'left' | 'right';
}

/** The logical x of the screen edge and the logical y of the canvas's middle. */
function edgeAndMiddle(view: PeekView, edge: 'left' | 'right'): { x: number; mid: number } {
  const { scale, offsetX, offsetY } = view;
  const x = edge === 'left' ? -offsetX / scale : (view.width - offsetX) / scale;
  const mid = (-offsetY / scale + (view.height - offsetY) / scale) / 2;
  return { x, mid };
}

/**
 * Leans the cat in from the parked screen edge, about its head; a sprite character turns about
 * a fixed point and reaches in further. Null while the cat is not peeking.
 */
export function peekTransform(
  state: PeekState,
  s: Stage,
  view: PeekView,
  sprite: boolean,
): PeekTransform | null {
  const t = Math.min(1, state.amount);
  if (t <= 0.001) return null;
  const px = s.catCenterX,
    py = sprite ? 176 : s.catTopY + 0.24 * s.catHeight;
  const { x: edgeX, mid } = edgeAndMiddle(view, state.edge);
  const p = sprite ? 64 : 44,
    r = sprite ? 1.18 : 1.28;
  const hover = 14 * state.hover;
  const onLeft = state.edge === 'left';
  const tx = onLeft ? edgeX + p + hover - px : edgeX - p - hover - px;
  return { tx: tx * t, ty: (mid - py) * t, rot: (onLeft ? r : -r) * t, px, py };
}

export function applyPeek(ctx: CanvasRenderingContext2D, k: PeekTransform | null): void {
  if (!k) return;
  ctx.translate(k.px + k.tx, k.py + k.ty);
  ctx.rotate(k.rot);
  ctx.translate(-k.px, -k.py);
}

/** A logical point through the inverse of the peek transform. */
export function unpeek(k: PeekTransform | null, p: Point): Point {
  if (!k) return p;
  const x = p.x - k.px - k.tx,
    y = p.y - k.py - k.ty;
  const c = Math.cos(-k.rot),
    sn = Math.sin(-k.rot);
  return { x: k.px + x * c - y * sn, y: k.py + x * sn + y * c };
}

export interface EdgePawLook {
  fill: string;
  outline: string | null;
  /** A sleeve reaching in from beyond the edge (the whale's). */
  sleeve?: string;
}

/** The two paws gripping the parked screen edge, fading in over the second half of the peek. */
export function drawEdgePaws(
  ctx: CanvasRenderingContext2D,
  state: PeekState,
  view: PeekView,
  paw: EdgePawLook,
): void {
  const t = Math.min(1, state.amount);
  if (t <= 0.22) return;
  const a = smoothstep(0.22, 0.6, t);
  const { x: edge, mid } = edgeAndMiddle(view, state.edge);
  const inward = state.edge === 'left' ? 1 : -1;
  const x = edge + inward * (-22 + 28 * a);
  const line = paw.outline ?? 'rgba(218, 222, 232, 0.58)';
  ctx.save();
  ctx.globalAlpha = a;
  for (const dy of [-53, 63]) {
    if (paw.sleeve) {
      ctx.beginPath();
      ctx.moveTo(edge - inward * 4, mid + dy);
      ctx.lineTo(x - inward * 8, mid + dy);
      ctx.lineCap = 'round';
      ctx.strokeStyle = paw.sleeve;
      ctx.lineWidth = 17;
      ctx.stroke();
      ctx.fillStyle = '#f6f7fb';
      for (let i = 0; i < 5; i++) {
        ctx.beginPath();
        ctx.arc(x - inward * 6, mid + dy - 6 + 3 * i, 2.6, 0, Math.PI * 2);
        ctx.fill();
      }
    }
    ctx.beginPath();
    ctx.ellipse(x, mid + dy, 14.8, 12, 0, 0, Math.PI * 2);
    ctx.fillStyle = paw.fill;
    ctx.fill();
    ctx.strokeStyle = line;
    ctx.lineWidth = 1.6;
    ctx.stroke();
    ctx.lineWidth = 1.1;
    for (const ty of [-4, 4]) {
      ctx.beginPath();
      ctx.moveTo(x + inward * 6, mid + dy + ty);
      ctx.lineTo(x + inward * 12, mid + dy + ty);
      ctx.stroke();
    }
  }
  ctx.restore();
}
