// The fishing HUD's pictures on its 2D canvas, in CSS pixels: the charge meter, the bite alert,
// the reel panel, floating labels, the result card and banners; and, without an engine to draw
// the scene, a plain pond with the rod, line and bobber. Each draws what it is handed.

import type { FishingGame } from './fishingGame';
import type { CatchId } from './fishingState';
import { CATCH_GLOW, drawCatchMiniIcon } from './fishingLook';

export const LIME = '#d4f044';
export const ROSE = '#fb7185';
export const GOLD = '#ffd43b';
export const PALE = '#cbd5e1';

/** How long the result card takes to pop in. */
export const CARD_POP_S = 0.24;
const FADE_S = 0.35;

export interface Card {
  kind: CatchId;
  treats: number;
  age: number;
  life: number;
  /** The head point when the card popped in: the card stays put while the cat moves. */
  head: { x: number; y: number } | null;
}

export interface Banner {
  text: string;
  age: number;
  life: number;
}

export interface Label {
  text: string;
  x: number;
  y: number;
  age: number;
  colour: string;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

type Translate = (key: string, values?: Record<string, string | number>) => string;

/** What the HUD reads of the game. */
export type HudGame = Pick<
  FishingGame,
  | 'chargePower'
  | 'current'
  | 'phaseTime'
  | 'biteWindow'
  | 'snap'
  | 'onFish'
  | 'catchProgress'
  | 'barPos'
  | 'barHeight'
  | 'fishPos'
>;

function fade(age: number, life: number): number {
  return Math.max(0, Math.min(1, (life - age) / FADE_S));
}

/** The result card in its rect, popping in and slightly larger while hovered. */
export function drawCard(ctx: CanvasRenderingContext2D, c: Card, r: Rect, hovered: boolean): void {
  const pop = Math.min(1, c.age / CARD_POP_S);
  const grow = hovered ? 1.06 : 1;
  const scale = (0.6 + 0.4 * (1 - (1 - pop) * (1 - pop))) * grow;
  ctx.save();
  ctx.globalAlpha = fade(c.age, c.life) * Math.min(1, pop * 1.5);
  ctx.translate(r.x + r.w / 2, r.y + r.h / 2);
  ctx.scale(scale, scale);
  const glow = CATCH_GLOW[c.kind];
  ctx.shadowColor = glow;
  ctx.shadowBlur = 14;
  ctx.fillStyle = 'rgba(15,19,30,0.9)';
  ctx.beginPath();
  ctx.roundRect(-r.w / 2, -r.h / 2, r.w, r.h, 14);
  ctx.fill();
  ctx.shadowBlur = 0;
  ctx.strokeStyle = glow;
  ctx.lineWidth = 2;
  ctx.stroke();
  drawCatchMiniIcon(ctx, 0, -2, c.kind, 0.9);
  ctx.font = '700 11px system-ui, sans-serif';
  ctx.textAlign = 'right';
  ctx.fillStyle = LIME;
  ctx.fillText(`+${c.treats}`, r.w / 2 - 5, r.h / 2 - 5);
  ctx.restore();
}

/** A banner in its rect with its close mark and the line counting down its life. */
export function drawBanner(ctx: CanvasRenderingContext2D, b: Banner, r: Rect): void {
  ctx.save();
  ctx.globalAlpha = fade(b.age, b.life);
  ctx.fillStyle = 'rgba(15,19,30,0.9)';
  ctx.beginPath();
  ctx.roundRect(r.x, r.y, r.w, r.h, 10);
  ctx.fill();
  ctx.font = '600 11px system-ui, sans-serif';
  ctx.textAlign = 'left';
  ctx.fillStyle = '#f1f5f9';
  ctx.fillText(fit(ctx, b.text, r.w - 36), r.x + 10, r.y + 20);
  ctx.fillStyle = PALE;
  ctx.textAlign = 'center';
  ctx.fillText('×', r.x + r.w - 12, r.y + 20);
  // The countdown line shrinks to the end of the banner's life.
  const left = Math.max(0, 1 - b.age / b.life);
  ctx.fillStyle = ROSE;
  ctx.fillRect(r.x + 8, r.y + r.h - 5, (r.w - 16) * left, 2);
  ctx.restore();
}

export function drawCharge(
  ctx: CanvasRenderingContext2D,
  game: HudGame,
  width: number,
  tr: Translate,
): void {
  const w = Math.min(136, Math.max(92, width * 0.4));
  const x = (width - w) / 2;
  const y = 40;
  ctx.fillStyle = 'rgba(15,19,30,0.8)';
  ctx.fillRect(x, y, w, 13);
  const grad = ctx.createLinearGradient(x, 0, x + w, 0);
  grad.addColorStop(0, '#ef4444');
  grad.addColorStop(0.4, '#facc15');
  grad.addColorStop(0.75, '#22c55e');
  grad.addColorStop(1, LIME);
  ctx.fillStyle = grad;
  ctx.fillRect(x, y, w * game.chargePower, 13);
  const pct = Math.round(game.chargePower * 100);
  hudText(
    ctx,
    game.chargePower >= 0.94 ? tr('fishing.hud_charge_max') : tr('fishing.hud_charge_pct', { pct }),
    width / 2,
    y - 4,
    PALE,
  );
}

/** The bite alert over the bobber, its ring running out with the bite's window. */
export function drawBite(
  ctx: CanvasRenderingContext2D,
  g: HudGame,
  bob: { x: number; y: number },
  width: number,
  height: number,
  tr: Translate,
): void {
  const crown = g.current.id === 'crown';
  const left = Math.max(0, 1 - g.phaseTime / g.biteWindow);
  const pulse = 1 + 0.08 * Math.sin(g.phaseTime * 14);
  const r = 18.5 * pulse;
  const at = { x: bob.x, y: bob.y - 30 };
  ctx.fillStyle = 'rgba(15,19,30,0.85)';
  ctx.beginPath();
  ctx.arc(at.x, at.y, r, 0, Math.PI * 2);
  ctx.fill();
  ctx.strokeStyle = crown ? GOLD : g.snap.playMode === 'companion' ? LIME : ROSE;
  ctx.lineWidth = 3;
  ctx.beginPath();
  ctx.arc(at.x, at.y, r + 3, -Math.PI / 2, -Math.PI / 2 + Math.PI * 2 * left);
  ctx.stroke();
  hudText(ctx, crown ? '!!' : '!', at.x, at.y + 6, '#fff', 18);
  const key = crown
    ? 'fishing.hud_bite_bar_crown'
    : g.snap.playMode === 'companion'
      ? 'fishing.hud_bite_bar_companion'
      : 'fishing.hud_bite_bar_manual';
  hudText(ctx, tr(key), width / 2, Math.min(height - 8, 56), LIME);
}

/** The reel panel at the right: the track with the bar and the fish, and the catch gauge. */
export function drawReel(
  ctx: CanvasRenderingContext2D,
  g: HudGame,
  width: number,
  height: number,
): void {
  const scale = Math.min(1.25, Math.max(0.36, (height - 40) / 204));
  const w = 50 * scale;
  const h = 204 * scale;
  const x = width - w - 10;
  const y = (height - h) / 2;
  ctx.fillStyle = 'rgba(12, 40, 70, 0.9)';
  ctx.fillRect(x, y, w, h);
  ctx.strokeStyle = g.onFish ? LIME : g.catchProgress < 0.24 ? ROSE : PALE;
  ctx.lineWidth = 2;
  ctx.strokeRect(x, y, w, h);
  // The bar (position 0 is the bottom of the track).
  const barTop = y + h * (1 - g.barPos - g.barHeight);
  ctx.fillStyle = g.snap.useGoldRod ? GOLD : g.onFish ? '#4ade80' : '#16a34a';
  ctx.fillRect(x + 4, barTop, w - 16, h * g.barHeight);
  // The fish.
  const fy = y + h * (1 - g.fishPos);
  ctx.fillStyle = g.onFish ? '#fde047' : '#ef4444';
  ctx.beginPath();
  ctx.arc(x + (w - 8) / 2, fy, 7 * scale + 2, 0, Math.PI * 2);
  ctx.fill();
  hudText(ctx, '?', x + (w - 8) / 2, fy + 4, '#fff', 10);
  // The catch gauge.
  ctx.fillStyle = 'rgba(255,255,255,0.15)';
  ctx.fillRect(x + w - 8, y, 5, h);
  ctx.fillStyle = LIME;
  const gh = h * Math.min(1, Math.max(0, g.catchProgress));
  ctx.fillRect(x + w - 8, y + h - gh, 5, gh);
}

/** Floating labels, fading after their first 0.55 s. */
export function drawLabels(ctx: CanvasRenderingContext2D, labels: readonly Label[]): void {
  for (const l of labels) {
    ctx.globalAlpha = Math.max(0, 1 - Math.max(0, l.age - 0.55) / 1.35);
    hudText(ctx, l.text, l.x, l.y, l.colour);
  }
  ctx.globalAlpha = 1;
}

/** Centred text with a dark outline. */
function hudText(
  ctx: CanvasRenderingContext2D,
  s: string,
  x: number,
  y: number,
  colour: string,
  size = 12,
): void {
  ctx.font = `600 ${size}px system-ui, sans-serif`;
  ctx.textAlign = 'center';
  ctx.lineWidth = 3;
  ctx.strokeStyle = 'rgba(10,12,20,0.85)';
  ctx.strokeText(s, x, y);
  ctx.fillStyle = colour;
  ctx.fillText(s, x, y);
}

/** The text cut with "…" to fit the width. */
function fit(ctx: CanvasRenderingContext2D, text: string, width: number): string {
  if (ctx.measureText(text).width <= width) return text;
  let t = text;
  while (t.length > 1 && ctx.measureText(`${t}…`).width > width) t = t.slice(0, -1);
  return `${t}…`;
}

/** A plain pond with its ripples, when no engine draws the scene. */
export function drawPlainPond(
  ctx: CanvasRenderingContext2D,
  p: { cx: number; cy: number; rx: number; ry: number },
  ripples: readonly { x: number; y: number; r: number }[],
): void {
  const water = ctx.createRadialGradient(p.cx, p.cy, 4, p.cx, p.cy, p.rx);
  water.addColorStop(0, 'rgba(56, 150, 210, 0.85)');
  water.addColorStop(1, 'rgba(14, 60, 120, 0.85)');
  ctx.fillStyle = water;
  ctx.beginPath();
  ctx.ellipse(p.cx, p.cy, p.rx, p.ry, 0, 0, Math.PI * 2);
  ctx.fill();
  ctx.strokeStyle = 'rgba(255,255,255,0.35)';
  for (const r of ripples) {
    ctx.beginPath();
    ctx.ellipse(r.x, r.y, r.r, r.r * 0.3, 0, 0, Math.PI * 2);
    ctx.stroke();
  }
}

/** The rod beside the cat and, while the line is out, the line and the bobber. */
export function drawPlainRod(
  ctx: CanvasRenderingContext2D,
  bob: { x: number; y: number },
  width: number,
  height: number,
  gold: boolean,
  lineOut: boolean,
): void {
  const tip = { x: width / 2 + 40, y: height * 0.45 };
  ctx.strokeStyle = gold ? GOLD : '#439dc2';
  ctx.lineWidth = 3;
  ctx.beginPath();
  ctx.moveTo(width / 2 + 6, height * 0.62);
  ctx.lineTo(tip.x, tip.y);
  ctx.stroke();
  if (lineOut) {
    ctx.strokeStyle = 'rgba(255,255,255,0.8)';
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(tip.x, tip.y);
    ctx.quadraticCurveTo((tip.x + bob.x) / 2, Math.max(tip.y, bob.y) + 10, bob.x, bob.y);
    ctx.stroke();
    ctx.fillStyle = '#f43f5e';
    ctx.beginPath();
    ctx.arc(bob.x, bob.y, 4, 0, Math.PI * 2);
    ctx.fill();
  }
}
