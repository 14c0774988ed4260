// The drawn cat's tail: its curve from the root, at rest by coat, curled, recoiling or reaching
// over the keyboard for a key; the points where a click hits it; drawn banded, striped or plumed.

import { colourAt } from './colour';
import { ellipse } from './ellipse';
import type { Look } from './looks';
import { type Point, type TailState, clamp, smoothstep } from './paws';
import type { Stage } from './stage';

type Ctx = CanvasRenderingContext2D;
/** What the tail reads of the pose. */
export interface TailPose {
  anger: number;
  curiosity: number;
  driftPhase: number;
  elapsed: number;
  recoil: number;
  scruff: number;
  sleep: number;
  stretch: number;
  swing: number;
  tailSwish: number;
  thumpLash: number;
  thumpLift: number;
  typingEnergy: number;
}

/** The frame the tail is drawn in: the stage, the look, the pose and where its root leaves the spine. */
export interface TailFrame {
  stage: Stage;
  look: Look;
  pose: TailPose;
  /** The spine's point the root sits beside. */
  base: Point;
}

/** Root, two controls and tip of the tail's cubic curve. */
type TailCurve = [Point, Point, Point, Point];

const TAIL_CURL = [
  [42, 14],
  [54, 28],
  [26, 26],
];
const TAIL_RECOIL = [
  [14, 12],
  [18, 22],
  [-4, 18],
];

/** The resting tail's controls from its root, by coat: the ragdoll's hangs, a plume curls up. */
const TAIL_REST = {
  ragdoll: [
    [38, -4],
    [70, 6],
    [52, 28],
  ],
  plume: [
    [30, 14],
    [62, 10],
    [74, -22],
  ],
  plain: [
    [34, 4],
    [38, -34],
    [70, -35],
  ],
};

/**
 * The tail's controls reaching for its key from `root`: up and over to the tip hovering over the
 * key; crossing left, low by the body and never nearer than the keyboard's far edge.
 */
function reachControls(root: Point, tail: TailState, kbFarEdgeY: number): [Point, Point, Point] {
  const h = tail.hover;
  const kt = { x: tail.tip.x, y: tail.tip.y - h - 2 };
  const mid = (root.y + kt.y) / 2;
  let k1 = { x: Math.max(root.x + 44, kt.x + 32), y: root.y - 12 - 0.35 * h };
  let k2 = { x: Math.max(root.x + 54, kt.x + 44), y: Math.min(root.y + 24, mid - 30 - 0.55 * h) };
  const cl = tail.crossLeft;
  if (cl > 0) {
    const a = { x: root.x + 56, y: root.y + 36 - 0.25 * h };
    const b = { x: (root.x + kt.x) / 2 + 24, y: Math.max(kbFarEdgeY, kt.y - 22 - 0.45 * h) };
    k1 = { x: k1.x + (a.x - k1.x) * cl, y: k1.y + (a.y - k1.y) * cl };
    k2 = { x: k2.x + (b.x - k2.x) * cl, y: k2.y + (b.y - k2.y) * cl };
  }
  return [k1, k2, kt];
}

/** Tail curve control points (root, c1, c2, tip) for this frame. */
export function tailCurve(f: TailFrame, tail: TailState, kbFarEdgeY: number): TailCurve | null {
  if (f.look.tailHidden) return null;
  const look = f.look,
    p = f.pose;
  const base = f.base;
  const off = look.kind === 'ragdoll' ? [48, 10] : look.tail === 'plume' ? [52, 4] : [56, -2];
  const root = { x: base.x + off[0]!, y: base.y + off[1]! + 14 * p.sleep };
  const rest =
    look.kind === 'ragdoll'
      ? TAIL_REST.ragdoll
      : look.tail === 'plume'
        ? TAIL_REST.plume
        : TAIL_REST.plain;
  const d = Math.sin(p.driftPhase) * (1.4 + 2.2 * p.typingEnergy) * (1 - 0.85 * p.sleep);
  const sw = p.tailSwish;
  const twitch = 4.2 * Math.sin(14.5 * p.elapsed) * Math.min(1, p.curiosity);
  let c1 = { x: root.x + rest[0]![0]! + 0.25 * d, y: root.y + rest[0]![1]! };
  let c2 = { x: root.x + rest[1]![0]! + 0.45 * d + 0.4 * sw, y: root.y + rest[1]![1]! + sw };
  let tip = {
    x: root.x + rest[2]![0]! + 0.35 * d + 0.4 * sw,
    y: root.y + rest[2]![1]! + d + sw + twitch,
  };
  const blend = (pose: number[][], amount: number) => {
    if (amount <= 0) return;
    const a = Math.min(1, amount);
    const m = (q: Point, i: number) => ({
      x: q.x + (root.x + pose[i]![0]! - q.x) * a,
      y: q.y + (root.y + pose[i]![1]! - q.y) * a,
    });
    c1 = m(c1, 0);
    c2 = m(c2, 1);
    tip = m(tip, 2);
  };
  blend(TAIL_CURL, p.sleep);
  blend(
    [
      [24, -26],
      [44, -76],
      [26 + 3.2 * Math.sin(20 * p.elapsed), -82],
    ],
    p.stretch,
  );
  const s = p.swing;
  blend(
    [
      [22 + 14.4 * s, 20],
      [28 + 28.8 * s, 42],
      [18 + 36 * s, 52],
    ],
    p.scruff,
  );
  blend(TAIL_RECOIL, p.recoil);
  const lift = p.thumpLift,
    lash = p.thumpLash;
  blend(
    [
      [36, 14 - 16 * lift],
      [64 - 10 * lift, 24 - 52 * lift],
      [Math.min(78 - 16 * lift + 6 * lash, f.stage.w - 18 - root.x), 30 - 76 * lift],
    ],
    p.anger * (1 - smoothstep(0, 1, tail.reach)),
  );
  const k = smoothstep(0, 1, tail.reach);
  if (k > 0) {
    const [k1, k2, kt] = reachControls(root, tail, kbFarEdgeY);
    const lim = f.stage.w - 14;
    const mix = (a: Point, b: Point) => ({
      x: Math.min(lim, a.x + (b.x - a.x) * k),
      y: a.y + (b.y - a.y) * k,
    });
    c1 = mix(c1, k1);
    c2 = mix(c2, k2);
    tip = mix(tip, kt);
  }
  return [root, c1, c2, tip];
}

function bezier(pts: TailCurve, t: number): Point {
  const [a, b, c, d] = pts,
    u = 1 - t;
  return {
    x: u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
    y: u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y,
  };
}

/** The curve's point at t and its unit normal. */
function curveNormal(pts: TailCurve, t: number): { p: Point; nx: number; ny: number } {
  const p = bezier(pts, t),
    q = bezier(pts, Math.min(1, t + 0.01)),
    o = bezier(pts, Math.max(0, t - 0.01));
  const dx = q.x - o.x,
    dy = q.y - o.y,
    len = Math.hypot(dx, dy) || 1;
  return { p, nx: -dy / len, ny: dx / len };
}

export const TAIL_HIT_SAMPLES = [0.22, 0.36, 0.5, 0.64, 0.78, 0.9, 1];

/** The tail's points kept for hit tests, or null without a tail. */
export function tailHitPoints(f: TailFrame, tail: TailState, kbFarEdgeY: number): Point[] | null {
  const pts = tailCurve(f, tail, kbFarEdgeY);
  return pts ? TAIL_HIT_SAMPLES.map((t) => bezier(pts, t)) : null;
}

/** Colour stops along the tail (0 root ... 1 tip) for its band style. */
export function tailStops(look: Look): [number, string][] {
  const tail = look.tailColor,
    tip = look.tailTipColor;
  switch (look.tailBands) {
    case 'calico': {
      const patch = look.calicoPatch ?? tail,
        mask = look.mask ?? tip;
      return [
        [0, patch],
        [0.18, patch],
        [0.22, mask],
        [0.5, mask],
        [0.54, patch],
        [1, patch],
      ];
    }
    case 'stripes':
      return [
        [0, tail],
        [0.86, tail],
        [0.91, tip],
        [1, tip],
      ];
    case 'gradient':
      return tail.toLowerCase() === tip.toLowerCase()
        ? [
            [0, look.body],
            [0.5, tail],
            [1, tip],
          ]
        : [
            [0, tail],
            [0.18, tail],
            [0.86, tip],
            [1, tip],
          ];
    case 'two':
      return [
        [0, tail],
        [0.72, tail],
        [0.88, tip],
        [1, tip],
      ];
    default:
      return [
        [0, tail],
        [1, tail],
      ];
  }
}

/** Strokes the tail's centre line in short pieces, each in its band's colour. */
function strokeBanded(ctx: Ctx, look: Look, pts: TailCurve, width: number): void {
  const stops = tailStops(look);
  const n = 28;
  ctx.save();
  ctx.lineWidth = width;
  ctx.lineCap = 'round';
  let prev = bezier(pts, 0);
  for (let i = 1; i <= n; i++) {
    const t = i / n,
      p = bezier(pts, t);
    ctx.strokeStyle = colourAt(stops, t - 0.5 / n);
    ctx.beginPath();
    ctx.moveTo(prev.x, prev.y);
    ctx.lineTo(p.x, p.y);
    ctx.stroke();
    prev = p;
  }
  ctx.restore();
}

function drawTailStripes(ctx: Ctx, look: Look, pts: TailCurve, width: number): void {
  if (look.tailBands !== 'stripes') return;
  ctx.save();
  ctx.strokeStyle = look.stripe ?? look.tailTipColor;
  ctx.lineWidth = 3.2;
  ctx.lineCap = 'round';
  for (const t of [0.24, 0.44, 0.64, 0.82]) {
    const { p, nx, ny } = curveNormal(pts, t),
      hw = width * 0.42;
    ctx.beginPath();
    ctx.moveTo(p.x + nx * hw, p.y + ny * hw);
    ctx.lineTo(p.x - nx * hw, p.y - ny * hw);
    ctx.stroke();
  }
  ctx.restore();
}

export function drawTail(ctx: Ctx, f: TailFrame, tail: TailState, kbFarEdgeY: number): void {
  const pts = tailCurve(f, tail, kbFarEdgeY);
  if (!pts) return;
  if (tail.reach > 0.35) {
    ctx.save();
    ctx.globalAlpha = 0.22 * clamp(1 - tail.hover / 30, 0.2, 1);
    ellipse(ctx, tail.tip.x, tail.tip.y + 3, 12.5 * (1 + 0.2 * tail.impactSquash), 6.2);
    ctx.fillStyle = '#000';
    ctx.fill();
    ctx.restore();
  }
  if (f.look.tail === 'classic') drawClassicTail(ctx, f.look, pts, tail);
  else drawPlumeTail(ctx, f.look, pts, tail);
}

/** A stroked tail along the curve, banded and striped, its tip fluffed or squashed on impact. */
function drawClassicTail(ctx: Ctx, look: Look, pts: TailCurve, tail: TailState): void {
  const [root, c1, c2, tip] = pts;
  ctx.lineCap = 'round';
  ctx.beginPath();
  ctx.moveTo(root.x, root.y);
  ctx.bezierCurveTo(c1.x, c1.y, c2.x, c2.y, tip.x, tip.y);
  if (look.outline) {
    ctx.strokeStyle = look.outline;
    ctx.lineWidth = look.tailWidth + 3.4;
    ctx.stroke();
  }
  strokeBanded(ctx, look, pts, look.tailWidth);
  drawTailStripes(ctx, look, pts, look.tailWidth);
  if (look.tailFluffy) {
    ellipse(ctx, tip.x, tip.y, 11.8, 10.2);
    ctx.fillStyle = look.tailTipColor;
    ctx.fill();
  } else if (tail.impactSquash > 0.05) {
    ellipse(ctx, tip.x, tip.y + 1, 8 + 2 * tail.impactSquash, 8 - 2 * tail.impactSquash);
    ctx.fillStyle = look.tailTipColor;
    ctx.fill();
  }
}

/** A plume: a filled outline sampled along the curve, banded and striped inside, with a sheen. */
function drawPlumeTail(ctx: Ctx, look: Look, pts: TailCurve, tail: TailState): void {
  const n = 21,
    left: Point[] = [],
    right: Point[] = [];
  for (let i = 0; i < n; i++) {
    const t = i / (n - 1);
    const { p, nx, ny } = curveNormal(pts, t);
    let hw = 8 + (16.4 - 8) * smoothstep(0, 0.58, t);
    if (t > 0.78) hw *= 1 - 0.14 * ((t - 0.78) / 0.22);
    if (t > 0.25 && t < 0.55) hw *= 1 + 0.03 * Math.sin(6 * Math.PI * t);
    if (t > 0.7) hw *= 1 + 0.12 * tail.impactSquash;
    left.push({ x: p.x + nx * hw, y: p.y + ny * hw });
    right.push({ x: p.x - nx * hw, y: p.y - ny * hw });
  }
  const last = bezier(pts, 1),
    endR = Math.hypot(left[n - 1]!.x - last.x, left[n - 1]!.y - last.y);
  const ang = Math.atan2(left[n - 1]!.y - last.y, left[n - 1]!.x - last.x);
  const plume = new Path2D();
  plume.moveTo(left[0]!.x, left[0]!.y);
  for (const p of left) plume.lineTo(p.x, p.y);
  plume.arc(last.x, last.y, endR, ang, ang + Math.PI, true);
  for (let i = n - 1; i >= 0; i--) plume.lineTo(right[i]!.x, right[i]!.y);
  plume.closePath();
  ctx.save();
  ctx.clip(plume);
  strokeBanded(ctx, look, pts, 44);
  drawTailStripes(ctx, look, pts, 36);
  if (look.outline) {
    ctx.globalAlpha = 0.24;
    ctx.strokeStyle = '#fff8ea';
    ctx.lineWidth = 2.2;
    ctx.beginPath();
    for (let i = 3; i < n - 2; i++) {
      const p = right[i]!,
        c = bezier(pts, i / (n - 1));
      const q = { x: p.x + (c.x - p.x) * 0.3, y: p.y + (c.y - p.y) * 0.3 };
      if (i === 3) ctx.moveTo(q.x, q.y);
      else ctx.lineTo(q.x, q.y);
    }
    ctx.stroke();
  }
  ctx.restore();
  if (look.outline) {
    ctx.strokeStyle = look.outline;
    ctx.lineWidth = 1.9;
    ctx.stroke(plume);
  }
}
