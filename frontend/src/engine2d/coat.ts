// The coat inside the body outline: the fur gradient, flanks, belly bib, tabby
// stripes, calico patches and body spots placed along the spine.

import type { Look } from './looks';
import { ellipse } from './ellipse';

type Ctx = CanvasRenderingContext2D;

export interface Pt {
  x: number;
  y: number;
}

/** What the coat needs of the rig: spine points, the head point and the body's lean. */
export interface CoatFrame {
  spine: (t: number) => Pt;
  head: Pt;
  base: Pt;
  height: number;
  lean: number;
  /** Half-width multiplier of the belly between 0.38 and 0.47 of the spine. */
  bellySwell: number;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function bodyFill(ctx: Ctx, look: Look, c: CoatFrame): string | CanvasGradient {
  if (look.bodyStops) {
    const g = ctx.createLinearGradient(c.head.x, c.head.y - 40, c.base.x, c.base.y);
    look.bodyStops.forEach((col, i) => g.addColorStop(i / (look.bodyStops!.length - 1), col));
    return g;
  }
  if (look.pattern === 'bicolor' || look.body === look.bodySecondary) return look.body;
  const g = ctx.createRadialGradient(c.head.x, c.head.y + 65, 18, c.base.x, c.base.y - 60, 150);
  g.addColorStop(0, look.body);
  g.addColorStop(1, look.bodySecondary);
  return g;
}

/** The slope of the spine at t, as an angle from vertical. */
function spineAngle(c: CoatFrame, t: number, window = 0.06): number {
  const a = c.spine(Math.max(0, t - window)),
    b = c.spine(Math.min(1, t + window));
  return Math.atan2(b.x - a.x, b.y - a.y);
}

/** Markings inside the body; the caller has clipped to the body path. */
export function drawCoatMarkings(ctx: Ctx, look: Look, c: CoatFrame): void {
  const pattern = look.pattern;
  const yuumi = look.contour.faceShape === 'yuumi';
  if (look.flank && pattern !== 'bicolor') {
    const p = c.spine(0.7);
    ctx.save();
    ctx.globalAlpha = 0.62;
    ctx.fillStyle = look.flank;
    for (const s of [-1, 1]) {
      ellipse(
        ctx,
        p.x + s * 62,
        p.y,
        (yuumi ? 60 : 48) / 2 + 6,
        (yuumi ? 98 : 82) / 2 + 8,
        -c.lean + s * 0.12,
      );
      ctx.fill();
    }
    ctx.restore();
  }
  if (look.bib && pattern !== 'bicolor') {
    const b = c.spine(0.74);
    ellipse(ctx, b.x, b.y, 36, 62, -spineAngle(c, 0.74));
    ctx.fillStyle = look.bib;
    ctx.fill();
  }
  if (pattern === 'tabby' && look.stripe) {
    ctx.save();
    ctx.strokeStyle = look.stripe;
    ctx.globalAlpha = 0.65;
    ctx.lineWidth = 4.6;
    ctx.lineCap = 'round';
    for (let i = 0; i < 4; i++) {
      const t = 0.5 + (i * 20) / c.height;
      const sp = c.spine(t);
      for (const s of [-1, 1]) {
        ctx.beginPath();
        ctx.moveTo(sp.x + s * 74, sp.y - 4);
        ctx.quadraticCurveTo(sp.x + s * 60, sp.y + 4, sp.x + s * 42, sp.y + 1);
        ctx.stroke();
      }
    }
    ctx.restore();
  }
  if (pattern === 'calico') {
    const p = c.spine(0.72);
    if (look.mask) {
      ellipse(ctx, p.x - 54, p.y - 6, 38 / 2 + 8, 52 / 2 + 10, 0.3);
      ctx.fillStyle = look.mask;
      ctx.fill();
    }
    if (look.calicoPatch) {
      ellipse(ctx, p.x + 56, p.y + 10, 36 / 2 + 8, 56 / 2 + 10, -0.25);
      ctx.fillStyle = look.calicoPatch;
      ctx.fill();
    }
  }
  drawBodySpots(ctx, look, c);
}

/** A custom coat's spots on the body, each laid along the spine's slope where it sits. */
function drawBodySpots(ctx: Ctx, look: Look, c: CoatFrame): void {
  for (const s of look.spots) {
    if (s.part !== 'body') continue;
    const ry = Math.max(2, s.ry),
      rx = Math.max(2, s.rx);
    const raw = 0.7 + (65 * s.y) / c.height;
    const t = clamp(raw, 0.38, 1);
    let p = c.spine(t);
    if (raw !== t) {
      // Past either end: carry on along the local slope.
      const a = spineAngle(c, t);
      const d = (raw - t) * c.height;
      p = { x: p.x + Math.sin(a) * d, y: p.y + Math.cos(a) * d };
    }
    const w = clamp(ry / c.height, 0.04, 0.12);
    const slope = spineAngle(c, t, w);
    const swell = t < 0.47 ? c.bellySwell : 1;
    const stretch = clamp(1 / Math.max(0.2, Math.cos(slope)), 0.55, 1.35);
    ctx.save();
    ctx.globalAlpha = s.opacity ?? 0.85;
    ctx.translate(p.x + s.x * 65 * swell, p.y);
    ctx.transform(1, 0, -Math.tan(slope) * 0.5, stretch, 0, 0);
    ellipse(ctx, 0, 0, rx, ry, s.rotation ?? 0);
    ctx.fillStyle = s.color;
    ctx.fill();
    ctx.restore();
  }
}

/**
 * The fluffy cheek and chest ruff of a "yuumi" face: scallops beyond the body
 * outline, drawn behind the body fill.
 */
export function ruffPath(
  c: CoatFrame,
  headWidth: number,
  chubby: number,
  headTilt: number,
): Path2D {
  const path = new Path2D();
  const cheek: [number, number][] = [
    [59, -1],
    [64, 3],
    [68, 7.5],
    [70, 11.5],
    [68.5, 15],
    [66, 18.5],
    [62, 21.5],
  ];
  const chest: [number, number][] = [
    [57, -14],
    [62, -8],
    [66, -2],
    [69, 4],
    [68, 10],
    [65, 16],
    [61, 21],
    [57, 25],
  ];
  const rot = (p: Pt, o: Pt, a: number) => {
    const cs = Math.cos(a),
      sn = Math.sin(a);
    return { x: o.x + p.x * cs - p.y * sn, y: o.y + p.x * sn + p.y * cs };
  };
  const chestAt = c.spine(0.4);
  for (const s of [-1, 1]) {
    const sets: [Pt, [number, number][], number, number][] = [
      [c.head, cheek, headWidth, 0.58],
      [chestAt, chest, 0.5 * headWidth + 0.5 * chubby, 0.22],
    ];
    for (const [origin, pts, k, turn] of sets) {
      const world = pts.map(([x, y]) => rot({ x: s * x * k, y }, origin, turn * headTilt));
      const inner = rot({ x: s * 30 * k, y: pts[0]![1] }, origin, turn * headTilt);
      path.moveTo(inner.x, inner.y);
      path.lineTo(world[0]!.x, world[0]!.y);
      for (let i = 1; i < world.length; i++) {
        const a = world[i - 1]!,
          b = world[i]!;
        // Each tuft bulges outward between its two points.
        const mx = (a.x + b.x) / 2 + s * 4.5,
          my = (a.y + b.y) / 2 + 1;
        path.quadraticCurveTo(mx, my, b.x, b.y);
      }
      const back = rot({ x: s * 30 * k, y: pts[pts.length - 1]![1] }, origin, turn * headTilt);
      path.lineTo(back.x, back.y);
      path.lineTo(inner.x, inner.y);
      path.closePath();
    }
  }
  return path;
}
