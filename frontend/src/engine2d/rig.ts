// The drawn cat: a bendable spine from the head top to the base, a body outline
// sampled along it, hind feet, a tail, two arms with paws and a face. The black
// and ragdoll cats use fixed looks; every other cat draws its resolved skin.

import type { ResolvedSkin } from '../models/catModel';
import type { LayoutId } from '../models/keyboardLayouts';
import { type Paw, type Point, type TailState, clamp, smoothstep } from './paws';
import type { Stage } from './stage';

export interface Pose {
  headTilt: number;
  faceTurn: number;
  spineLean: number;
  sway: number;
  rock: number;
  hunch: number;
  bob: number;
  breath: number;
  sleep: number;
  squash: number;
  blink: number;
  gazeX: number;
  gazeY: number;
  typingEnergy: number;
  driftPhase: number;
  privacyFade: number;
  elapsed: number;
}

export const restPose = (): Pose => ({
  headTilt: 0,
  faceTurn: 0,
  spineLean: 0,
  sway: 0,
  rock: 0,
  hunch: 0,
  bob: 0,
  breath: 0,
  sleep: 0,
  squash: 0,
  blink: 0,
  gazeX: 0,
  gazeY: 0,
  typingEnergy: 0,
  driftPhase: 0,
  privacyFade: 0,
  elapsed: 0,
});

/** Everything the drawing needs to know about a cat's colours and shape. */
export interface Look {
  kind: 'black' | 'ragdoll' | 'custom';
  body: string;
  bodyStops: string[] | null;
  outline: string | null;
  mask: string | null;
  earOuter: string;
  earInner: string | null;
  earFade: boolean;
  tail: 'classic' | 'plume';
  tailColor: string;
  tailTipColor: string;
  tailWidth: number;
  tailFluffy: boolean;
  tailHidden: boolean;
  arm: string;
  paw: string;
  pawLines: string | null;
  creases: string | null;
  patch: string | null;
  legLine: string;
  irisTop: string;
  irisBottom: string;
  rightIrisTop: string;
  rightIrisBottom: string;
  pupil: string;
  eyeliner: string | null;
  eyeRim: string | null;
  catchlight: 'none' | 'single' | 'double' | 'star';
  whiskers: { color: string; width: number; count: number; length: number };
  nose: string | null;
  mouth: string | null;
  blush: string | null;
  squint: string;
  headWidth: number;
  chubby: number;
  yuumi: boolean;
  earShape: string;
  earScale: number;
  bib: string | null;
  pattern: string;
  stripe: string | null;
}

export const BLACK_LOOK: Look = {
  kind: 'black',
  body: '#141314',
  bodyStops: null,
  outline: null,
  mask: null,
  earOuter: '#141314',
  earInner: null,
  earFade: false,
  tail: 'classic',
  tailColor: '#141314',
  tailTipColor: '#141314',
  tailWidth: 16,
  tailFluffy: false,
  tailHidden: false,
  arm: '#141314',
  paw: '#141314',
  pawLines: null,
  creases: 'rgba(216, 218, 222, 0.65)',
  patch: null,
  legLine: 'rgba(210, 212, 216, 0.64)',
  irisTop: '#d4f044',
  irisBottom: '#d4f044',
  rightIrisTop: '#d4f044',
  rightIrisBottom: '#d4f044',
  pupil: '#0e0e10',
  eyeliner: null,
  eyeRim: null,
  catchlight: 'none',
  whiskers: { color: 'rgba(205, 208, 214, 0.54)', width: 1.05, count: 3, length: 1 },
  nose: null,
  mouth: null,
  blush: null,
  squint: '#d4f044',
  headWidth: 1,
  chubby: 1,
  yuumi: false,
  earShape: 'cat',
  earScale: 1,
  bib: null,
  pattern: 'solid',
  stripe: null,
};

export const RAGDOLL_LOOK: Look = {
  kind: 'ragdoll',
  body: '#f8f3ec',
  bodyStops: ['#f8f3ec', '#f5efe6', '#f2eae0'],
  outline: 'rgba(93, 81, 72, 0.90)',
  mask: '#9a897d',
  earOuter: '#968579',
  earInner: '#f4c0c7',
  earFade: true,
  tail: 'plume',
  tailColor: '#948276',
  tailTipColor: '#8c7b6f',
  tailWidth: 16,
  tailFluffy: true,
  tailHidden: false,
  arm: '#f5f1e8',
  paw: '#fcfaf4',
  pawLines: 'rgba(93, 81, 72, 0.90)',
  creases: null,
  patch: 'rgba(134, 118, 102, 0.84)',
  legLine: 'rgba(93, 81, 72, 0.65)',
  irisTop: '#3693f6',
  irisBottom: '#59b0ff',
  rightIrisTop: '#3693f6',
  rightIrisBottom: '#59b0ff',
  pupil: '#101624',
  eyeliner: '#1c202a',
  eyeRim: null,
  catchlight: 'single',
  whiskers: { color: '#2e2a2c', width: 1.85, count: 2, length: 1 },
  nose: '#ec6e80',
  mouth: '#2b272a',
  blush: null,
  squint: '#2c2928',
  headWidth: 1.01,
  chubby: 1,
  yuumi: true,
  earShape: 'cat',
  earScale: 1,
  bib: null,
  pattern: 'bicolor',
  stripe: null,
};

export function lookFromSkin(s: ResolvedSkin): Look {
  return {
    kind: 'custom',
    body: s.furColor,
    bodyStops: s.furSecondaryColor !== s.furColor ? [s.furColor, s.furSecondaryColor] : null,
    outline: s.outlineColor,
    mask: s.pattern === 'bicolor' || s.pattern === 'siamese' ? s.maskColor : null,
    earOuter: s.earOuterColor,
    earInner: s.earInnerColor,
    earFade: false,
    tail: s.tailStyle,
    tailColor: s.tailColor,
    tailTipColor: s.tailTipColor,
    tailWidth: s.tailFluffy ? 20 : 16,
    tailFluffy: s.tailFluffy,
    tailHidden: s.tailHidden,
    arm: s.armColor,
    paw: s.pawColor,
    pawLines: s.pawOutlineColor,
    creases: s.armCreaseColor,
    patch: null,
    legLine: s.legLineColor,
    irisTop: s.eyeColorTop,
    irisBottom: s.eyeColorBottom,
    rightIrisTop: s.rightEyeColorTop,
    rightIrisBottom: s.rightEyeColorBottom,
    pupil: s.pupilColor,
    eyeliner: s.eyeEyeliner ? (s.isDarkBase ? '#0b0c10' : s.squintColor) : null,
    eyeRim: s.eyeRimColor,
    catchlight: s.eyeCatchlightStyle,
    whiskers: {
      color: s.whiskerColor,
      width: 1.1,
      count: s.contour.whiskerLength > 0.01 ? 3 : 0,
      length: s.contour.whiskerLength,
    },
    nose: s.contour.noseShape === 'none' ? null : s.noseColor,
    mouth: s.contour.mouthShape === 'none' ? null : s.mouthColor,
    blush: s.contour.blushAlways ? s.blushColor : null,
    squint: s.squintColor,
    headWidth: s.contour.headWidth,
    chubby: s.contour.bodyChubbiness,
    yuumi: s.contour.faceShape === 'yuumi',
    earShape: s.contour.earShape,
    earScale: s.contour.earScale,
    bib: s.bellyBibColor,
    pattern: s.pattern,
    stripe: s.stripeColor,
  };
}

const PROFILE: [t: number, half: number][] = [
  [0.12, 49],
  [0.21, 56],
  [0.3, 60],
  [0.38, 52],
  [0.47, 54],
  [0.57, 62],
  [0.68, 70],
  [0.79, 73],
  [0.9, 69],
  [0.97, 58],
  [1, 46],
];

export interface RigFrame {
  stage: Stage;
  pose: Pose;
  look: Look;
}

/** A point on the spine at t (0 head top ... 1 base). */
export function spinePoint(f: RigFrame, t: number): Point {
  const { stage: s, pose: p } = f;
  const w = smoothstep(0, 1, 1 - t);
  const L = s.layoutId === '108' ? 76 : s.layoutId === '98' ? 62 : 46;
  const x = s.catCenterX + (L * p.spineLean + 25 * p.sway + 10 * p.rock) * w;
  const y =
    s.catTopY +
    t * s.catHeight +
    (13 * p.hunch + 3.2 * p.bob + p.breath) * w +
    4 * Math.abs(p.sway) * w +
    16.5 * p.sleep * w +
    6.5 * p.squash * w +
    6 * Math.abs(p.spineLean) * w;
  return { x, y };
}

export const headPoint = (f: RigFrame) => spinePoint(f, 0.24);

function rotateAround(p: Point, c: Point, a: number): Point {
  const cs = Math.cos(a),
    sn = Math.sin(a),
    dx = p.x - c.x,
    dy = p.y - c.y;
  return { x: c.x + dx * cs - dy * sn, y: c.y + dx * sn + dy * cs };
}

function crownPoint(f: RigFrame): Point {
  const head = headPoint(f);
  const d = head.y - spinePoint(f, 0.11).y;
  return { x: head.x + Math.sin(f.pose.headTilt) * d, y: head.y - Math.cos(f.pose.headTilt) * d };
}

function headFactor(look: Look, t: number): number {
  if (look.kind === 'ragdoll') {
    if (t <= 0.14) return 1.01 * 0.98;
    if (t <= 0.24) return 1.01 * 1.03;
    if (t <= 0.33) return 1.01 * 1.08;
    if (t <= 0.4) return 1.01 * 1.02;
    if (t <= 0.5) return 1.05;
    return 1;
  }
  const h = look.headWidth,
    c = look.chubby;
  let k = t <= 0.33 ? h : t <= 0.4 ? 0.48 * h + 0.52 * c : t > 0.45 ? c : 1;
  if (look.yuumi)
    k *=
      t <= 0.14
        ? 0.98
        : t <= 0.24
          ? 1.03
          : t <= 0.33
            ? 1.08
            : t <= 0.4
              ? 1.02
              : t <= 0.5
                ? 1.05
                : 1;
  return k;
}

/** The outline's sample points down each side. */
function outlineSides(f: RigFrame): { left: Point[]; right: Point[] } {
  const head = headPoint(f);
  const left: Point[] = [],
    right: Point[] = [];
  for (const [t, half] of PROFILE) {
    const sp = spinePoint(f, t);
    const belly = t > 0.45 ? 1 + 0.085 * f.pose.sleep : 1;
    const hw = half * belly * headFactor(f.look, t);
    let l = { x: sp.x - hw, y: sp.y },
      r = { x: sp.x + hw, y: sp.y };
    if (t <= 0.42) {
      const k = t <= 0.3 ? 1 : (0.42 - t) / 0.12;
      l = rotateAround(l, head, f.pose.headTilt * k);
      r = rotateAround(r, head, f.pose.headTilt * k);
    }
    left.push(l);
    right.push(r);
  }
  return { left, right };
}

export function bodyPath(f: RigFrame): Path2D {
  const { left, right } = outlineSides(f);
  const tilt = f.pose.headTilt;
  const crown = crownPoint(f);
  const inward = (p: Point, dir: number) => ({
    x: p.x + dir * 14 * Math.cos(tilt) + 6 * Math.sin(tilt),
    y: p.y + dir * 14 * Math.sin(tilt) - 6 * Math.cos(tilt),
  });
  const path = new Path2D();
  const l0 = inward(left[0]!, 1),
    r0 = inward(right[0]!, -1);
  path.moveTo(left[0]!.x, left[0]!.y);
  path.quadraticCurveTo(l0.x, l0.y, (l0.x + crown.x) / 2, (l0.y + crown.y - 2) / 2);
  path.quadraticCurveTo(crown.x, crown.y - 2, (crown.x + r0.x) / 2, (crown.y - 2 + r0.y) / 2);
  path.quadraticCurveTo(r0.x, r0.y, right[0]!.x, right[0]!.y);
  for (let i = 1; i < right.length - 1; i++) {
    const a = right[i]!,
      b = right[i + 1]!;
    path.quadraticCurveTo(a.x, a.y, (a.x + b.x) / 2, (a.y + b.y) / 2);
  }
  const end = spinePoint(f, 1);
  const rl = right[right.length - 1]!,
    ll = left[left.length - 1]!;
  path.quadraticCurveTo(rl.x, rl.y + 4, end.x, end.y + 6);
  path.quadraticCurveTo(
    ll.x,
    ll.y + 4,
    (ll.x + left[left.length - 2]!.x) / 2,
    (ll.y + left[left.length - 2]!.y) / 2,
  );
  for (let i = left.length - 2; i > 0; i--) {
    const a = left[i]!,
      b = left[i - 1]!;
    path.quadraticCurveTo(a.x, a.y, (a.x + b.x) / 2, (a.y + b.y) / 2);
  }
  path.lineTo(left[0]!.x, left[0]!.y);
  path.closePath();
  return path;
}

// --- drawing -----------------------------------------------------------------

type Ctx = CanvasRenderingContext2D;

function ellipse(ctx: Ctx, x: number, y: number, rx: number, ry: number, rot = 0): void {
  ctx.beginPath();
  ctx.ellipse(x, y, Math.max(0.01, rx), Math.max(0.01, ry), rot, 0, Math.PI * 2);
}

/** Fills the current path, then outlines it when the look has an outline colour. */
function fillOutlined(ctx: Ctx, fill: string, outline: string | null, width: number): void {
  ctx.fillStyle = fill;
  ctx.fill();
  if (outline) {
    ctx.strokeStyle = outline;
    ctx.lineWidth = width;
    ctx.stroke();
  }
}

function drawFeet(ctx: Ctx, f: RigFrame): void {
  const end = spinePoint(f, 1);
  for (const [dx, dy] of [
    [-42, -3],
    [34, -1],
  ] as const) {
    ellipse(ctx, end.x + dx, end.y + dy, 15.5, 11.8);
    fillOutlined(ctx, f.look.paw, f.look.outline, 1.6);
    if (f.look.kind === 'ragdoll') {
      ctx.strokeStyle = 'rgba(93, 81, 72, 0.6)';
      ctx.lineWidth = 1.1;
      for (const tx of [-4, 4]) {
        ctx.beginPath();
        ctx.moveTo(end.x + dx + tx, end.y + dy + 4);
        ctx.lineTo(end.x + dx + tx, end.y + dy + 10);
        ctx.stroke();
      }
    }
  }
}

/** Tail curve control points (root, c1, c2, tip) for this frame. */
export function tailCurve(
  f: RigFrame,
  tail: TailState,
  kbFarEdgeY: number,
): [Point, Point, Point, Point] | null {
  if (f.look.tailHidden) return null;
  const look = f.look,
    p = f.pose;
  const base = spinePoint(f, 0.84);
  const off = look.kind === 'ragdoll' ? [48, 10] : look.tail === 'plume' ? [52, 4] : [56, -2];
  const root = { x: base.x + off[0]!, y: base.y + off[1]! + 14 * p.sleep };
  const rest =
    look.kind === 'ragdoll'
      ? [
          [38, -4],
          [70, 6],
          [52, 28],
        ]
      : look.tail === 'plume'
        ? [
            [30, 14],
            [62, 10],
            [74, -22],
          ]
        : [
            [34, 4],
            [38, -34],
            [70, -35],
          ];
  const d = Math.sin(p.driftPhase) * (1.4 + 2.2 * p.typingEnergy) * (1 - 0.85 * p.sleep);
  let c1 = { x: root.x + rest[0]![0]! + 0.25 * d, y: root.y + rest[0]![1]! };
  let c2 = { x: root.x + rest[1]![0]! + 0.45 * d, y: root.y + rest[1]![1]! };
  let tip = { x: root.x + rest[2]![0]! + 0.35 * d, y: root.y + rest[2]![1]! + d };
  const curl = [
    [42, 14],
    [54, 28],
    [26, 26],
  ];
  if (p.sleep > 0) {
    const m = (a: Point, i: number) => ({
      x: a.x + (root.x + curl[i]![0]! - a.x) * p.sleep,
      y: a.y + (root.y + curl[i]![1]! - a.y) * p.sleep,
    });
    c1 = m(c1, 0);
    c2 = m(c2, 1);
    tip = m(tip, 2);
  }
  const k = smoothstep(0, 1, tail.reach);
  if (k > 0) {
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

function bezier(pts: [Point, Point, Point, Point], t: number): Point {
  const [a, b, c, d] = pts,
    u = 1 - t;
  return {
    x: u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
    y: u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y,
  };
}

export const TAIL_HIT_SAMPLES = [0.22, 0.36, 0.5, 0.64, 0.78, 0.9, 1];

function tailGradient(ctx: Ctx, look: Look, a: Point, b: Point): CanvasGradient {
  const g = ctx.createLinearGradient(a.x, a.y, b.x, b.y);
  g.addColorStop(0, look.tailColor);
  g.addColorStop(0.72, look.tailColor);
  g.addColorStop(1, look.tailTipColor);
  return g;
}

export function drawTail(ctx: Ctx, f: RigFrame, tail: TailState, kbFarEdgeY: number): void {
  const pts = tailCurve(f, tail, kbFarEdgeY);
  if (!pts) return;
  const [root, c1, c2, tip] = pts;
  if (tail.reach > 0.35) {
    ctx.save();
    ctx.globalAlpha = 0.22 * clamp(1 - tail.hover / 30, 0.2, 1);
    ellipse(ctx, tail.tip.x, tail.tip.y + 3, 12.5 * (1 + 0.2 * tail.impactSquash), 6.2);
    ctx.fillStyle = '#000';
    ctx.fill();
    ctx.restore();
  }
  const look = f.look;
  if (look.tail === 'classic') {
    ctx.lineCap = 'round';
    ctx.beginPath();
    ctx.moveTo(root.x, root.y);
    ctx.bezierCurveTo(c1.x, c1.y, c2.x, c2.y, tip.x, tip.y);
    if (look.outline) {
      ctx.strokeStyle = look.outline;
      ctx.lineWidth = look.tailWidth + 3.4;
      ctx.stroke();
    }
    ctx.strokeStyle = tailGradient(ctx, look, root, tip);
    ctx.lineWidth = look.tailWidth;
    ctx.stroke();
    if (look.tailFluffy) {
      ellipse(ctx, tip.x, tip.y, 11.8, 10.2);
      ctx.fillStyle = look.tailTipColor;
      ctx.fill();
    } else if (tail.impactSquash > 0.05) {
      ellipse(ctx, tip.x, tip.y + 1, 8 + 2 * tail.impactSquash, 8 - 2 * tail.impactSquash);
      ctx.fillStyle = look.tailTipColor;
      ctx.fill();
    }
    return;
  }
  // Plume: a filled outline sampled along the curve.
  const n = 21,
    left: Point[] = [],
    right: Point[] = [];
  for (let i = 0; i < n; i++) {
    const t = i / (n - 1);
    const p = bezier(pts, t),
      q = bezier(pts, Math.min(1, t + 0.01)),
      o = bezier(pts, Math.max(0, t - 0.01));
    const dx = q.x - o.x,
      dy = q.y - o.y,
      len = Math.hypot(dx, dy) || 1;
    let hw = 8 + (16.4 - 8) * smoothstep(0, 0.58, t);
    if (t > 0.78) hw *= 1 - 0.14 * ((t - 0.78) / 0.22);
    if (t > 0.25 && t < 0.55) hw *= 1 + 0.03 * Math.sin(6 * Math.PI * t);
    if (t > 0.7) hw *= 1 + 0.12 * tail.impactSquash;
    left.push({ x: p.x - (dy / len) * hw, y: p.y + (dx / len) * hw });
    right.push({ x: p.x + (dy / len) * hw, y: p.y - (dx / len) * hw });
  }
  ctx.beginPath();
  ctx.moveTo(left[0]!.x, left[0]!.y);
  for (const p of left) ctx.lineTo(p.x, p.y);
  const last = bezier(pts, 1),
    endR = Math.hypot(left[n - 1]!.x - last.x, left[n - 1]!.y - last.y);
  const ang = Math.atan2(left[n - 1]!.y - last.y, left[n - 1]!.x - last.x);
  ctx.arc(last.x, last.y, endR, ang, ang + Math.PI, true);
  for (let i = n - 1; i >= 0; i--) ctx.lineTo(right[i]!.x, right[i]!.y);
  ctx.closePath();
  ctx.fillStyle = tailGradient(ctx, look, root, tip);
  ctx.fill();
  if (look.outline) {
    ctx.strokeStyle = look.outline;
    ctx.lineWidth = 1.9;
    ctx.stroke();
  }
}

function drawEar(ctx: Ctx, f: RigFrame, side: -1 | 1): void {
  const look = f.look;
  if (look.earShape === 'none') return;
  const e = 33 * (0.45 + 0.55 * look.headWidth);
  ctx.save();
  ctx.translate(side * e + 0.18 * f.pose.faceTurn, -28);
  ctx.rotate(side * 0.08);
  ctx.scale(side * look.earScale, look.earScale);
  const outer = new Path2D('M-17 20C-18 4-14-10-5-21C0-17 9-6 16 6C17 11 17 16 16 20Z');
  if (look.earFade) {
    const g = ctx.createLinearGradient(0, -21, 0, 20);
    g.addColorStop(0, look.earOuter);
    g.addColorStop(0.58, look.earOuter);
    g.addColorStop(0.78, hexAlpha(look.earOuter, 0.5));
    g.addColorStop(0.95, hexAlpha(look.earOuter, 0));
    ctx.fillStyle = g;
  } else {
    ctx.fillStyle = look.earOuter;
  }
  ctx.fill(outer);
  if (look.outline) {
    ctx.strokeStyle = look.outline;
    ctx.lineWidth = 1.85;
    ctx.stroke(outer);
  }
  if (look.earInner) {
    ctx.fillStyle = look.earInner;
    ctx.fill(new Path2D('M-10 16C-11 5-9-5-4-13C0-10 6-2 10 7C11 11 10 14 9 16Z'));
  }
  ctx.restore();
}

function hexAlpha(colour: string, a: number): string {
  const m = /^#([0-9a-f]{6})$/i.exec(colour);
  if (!m) return colour;
  const n = parseInt(m[1]!, 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${a})`;
}

function drawEye(ctx: Ctx, f: RigFrame, side: -1 | 1, fx: number): void {
  const look = f.look,
    p = f.pose;
  const x = fx + side * 23,
    y = -1;
  const w = 14.8 + p.hunch * 0.6,
    vFull = 13.4 - 0.5 * p.hunch;
  const closed = Math.max(p.blink, p.privacyFade, p.sleep);
  if (closed > 0.52) {
    ctx.beginPath();
    ctx.moveTo(x - w * 0.8, y);
    ctx.quadraticCurveTo(x, y + 5, x + w * 0.8, y);
    ctx.strokeStyle = look.squint;
    ctx.lineWidth = 2.9;
    ctx.lineCap = 'round';
    ctx.stroke();
    return;
  }
  const v = Math.max(1.2, vFull * (1 - closed));
  ctx.save();
  ctx.translate(x, y);
  ctx.rotate(side * 0.1 * (0.25 + 0.75 * p.hunch));
  ellipse(ctx, 0, 0, w, v);
  const top = side < 0 ? look.irisTop : look.rightIrisTop,
    bottom = side < 0 ? look.irisBottom : look.rightIrisBottom;
  if (top !== bottom) {
    const g = ctx.createLinearGradient(0, -v, 0, v);
    g.addColorStop(0, top);
    g.addColorStop(1, bottom);
    ctx.fillStyle = g;
  } else {
    ctx.fillStyle = top;
  }
  ctx.fill();
  ctx.save();
  ctx.clip();
  if (v > 3.2) {
    const lx = clamp(p.gazeX, -1, 1) * (w - 7),
      ly = clamp(p.gazeY, -1, 1) * Math.max(0, v - 9);
    ellipse(ctx, lx, ly, 6.2 + 0.8 * p.typingEnergy, 8.8);
    ctx.fillStyle = look.pupil;
    ctx.fill();
    if (look.catchlight !== 'none') {
      ctx.fillStyle = 'rgba(255, 255, 255, 0.94)';
      ellipse(
        ctx,
        lx - 2.6,
        ly - 3.6,
        look.catchlight === 'single' ? 2.15 : 2.5,
        look.catchlight === 'single' ? 2.15 : 2.5,
      );
      ctx.fill();
      if (look.catchlight !== 'single') {
        ctx.globalAlpha = 0.76;
        ellipse(ctx, lx + 2.4, ly + 3.2, 1.2, 1.2);
        ctx.fill();
        ctx.globalAlpha = 1;
      }
    }
  }
  ctx.restore();
  if (look.eyeliner && v > 2.6) {
    ctx.beginPath();
    ctx.ellipse(0, 0, w, v, 0, Math.PI * 1.05, Math.PI * 1.95);
    ctx.lineTo(side * (w + 0.38 * w * 0.4), -v * 0.55);
    ctx.strokeStyle = look.eyeliner;
    ctx.lineWidth = 0.088 * vFull * 1.4;
    ctx.stroke();
  } else if (look.eyeRim && v > 2.2) {
    ellipse(ctx, 0, 0, w, v);
    ctx.strokeStyle = look.eyeRim;
    ctx.lineWidth = 1.25;
    ctx.stroke();
  }
  ctx.restore();
}

function drawFace(ctx: Ctx, f: RigFrame): void {
  const look = f.look,
    p = f.pose;
  const head = headPoint(f);
  const fx = 0.72 * p.faceTurn;
  ctx.save();
  ctx.translate(head.x, head.y);
  ctx.rotate(p.headTilt);
  if (look.mask && look.pattern !== 'siamese') {
    ctx.beginPath();
    ctx.moveTo(fx - 44, -14);
    ctx.quadraticCurveTo(fx - 20, -30, fx, -32);
    ctx.quadraticCurveTo(fx + 20, -30, fx + 44, -14);
    ctx.quadraticCurveTo(fx + 40, 6, fx + 30, 16);
    ctx.quadraticCurveTo(fx + 12, 6, fx, -11);
    ctx.quadraticCurveTo(fx - 12, 6, fx - 30, 16);
    ctx.quadraticCurveTo(fx - 40, 6, fx - 44, -14);
    ctx.fillStyle = look.mask;
    ctx.fill();
  } else if (look.mask) {
    ellipse(ctx, fx, 3, 42, 27);
    ctx.fillStyle = look.mask;
    ctx.fill();
  }
  if (look.blush) {
    ctx.fillStyle = hexAlpha(look.blush, 0.42 * 0.62);
    for (const s of [-1, 1]) {
      ellipse(ctx, fx + s * 30, 13, 8.5, 4.6);
      ctx.fill();
    }
  }
  drawEye(ctx, f, -1, fx);
  drawEye(ctx, f, 1, fx);
  if (look.nose) {
    ctx.beginPath();
    ctx.moveTo(fx - 4.1, 9.6);
    ctx.quadraticCurveTo(fx, 8.4, fx + 4.1, 9.6);
    ctx.quadraticCurveTo(fx + 1, 14.4, fx, 14.4);
    ctx.quadraticCurveTo(fx - 1, 14.4, fx - 4.1, 9.6);
    ctx.fillStyle = look.nose;
    ctx.fill();
  }
  if (look.mouth) {
    ctx.beginPath();
    ctx.moveTo(fx - 6, 16.6);
    ctx.quadraticCurveTo(fx - 3, 20.4, fx, 16.6);
    ctx.quadraticCurveTo(fx + 3, 20.4, fx + 6, 16.6);
    ctx.strokeStyle = look.mouth;
    ctx.lineWidth = 1.35;
    ctx.lineCap = 'round';
    ctx.stroke();
  }
  const wh = look.whiskers;
  if (wh.count > 0) {
    ctx.strokeStyle = wh.color;
    ctx.lineWidth = wh.width;
    ctx.lineCap = 'round';
    const x0 = 34 * (0.55 + 0.45 * look.headWidth);
    const ys = wh.count === 2 ? [17, 23] : [16, 21, 26];
    for (const s of [-1, 1]) {
      ys.forEach((y, i) => {
        const len = Math.max(8, 12 - s * 0.55 * p.faceTurn) * wh.length;
        const droop = (2 + 1.1 * i) * Math.min(1.25, wh.length);
        ctx.beginPath();
        ctx.moveTo(fx + s * x0, y);
        ctx.quadraticCurveTo(fx + s * (x0 + len * 0.6), y - 1 + i, fx + s * (x0 + len), y + droop);
        ctx.stroke();
      });
    }
  }
  ctx.restore();
}

function drawBody(ctx: Ctx, f: RigFrame): void {
  const look = f.look;
  const head = headPoint(f);
  // Ears sit behind the head outline.
  ctx.save();
  ctx.translate(head.x, head.y);
  ctx.rotate(f.pose.headTilt);
  drawEar(ctx, f, -1);
  drawEar(ctx, f, 1);
  ctx.restore();
  const path = bodyPath(f);
  const end = spinePoint(f, 1);
  if (look.bodyStops) {
    const g = ctx.createLinearGradient(head.x, head.y - 40, end.x, end.y);
    look.bodyStops.forEach((c, i) => g.addColorStop(i / (look.bodyStops!.length - 1), c));
    ctx.fillStyle = g;
  } else {
    ctx.fillStyle = look.body;
  }
  ctx.fill(path);
  if (look.bib) {
    ctx.save();
    ctx.clip(path);
    const b = spinePoint(f, 0.74);
    ellipse(ctx, b.x, b.y, 36, 62);
    ctx.fillStyle = look.bib;
    ctx.fill();
    ctx.restore();
  }
  if (look.pattern === 'tabby' && look.stripe) {
    ctx.save();
    ctx.clip(path);
    ctx.strokeStyle = look.stripe;
    ctx.globalAlpha = 0.65;
    ctx.lineWidth = 4.6;
    ctx.lineCap = 'round';
    for (let i = 0; i < 4; i++) {
      const sp = spinePoint(f, 0.55 + i * 0.09);
      for (const s of [-1, 1]) {
        ctx.beginPath();
        ctx.moveTo(sp.x + s * 74, sp.y);
        ctx.quadraticCurveTo(sp.x + s * 58, sp.y - 6, sp.x + s * 42, sp.y - 2);
        ctx.stroke();
      }
    }
    ctx.restore();
  }
  if (look.outline) {
    ctx.strokeStyle = look.outline;
    ctx.lineWidth = 1.8;
    ctx.stroke(path);
  }
  drawFace(ctx, f);
}

function drawRestingLeg(ctx: Ctx, f: RigFrame, paw: Paw, weight: number): void {
  if (weight <= 0.01) return;
  const s = paw.side === 'left' ? -1 : 1;
  const a = spinePoint(f, 0.66),
    end = spinePoint(f, 1);
  ctx.save();
  ctx.globalAlpha = weight;
  ctx.strokeStyle = f.look.legLine;
  ctx.lineWidth = 1.6;
  ctx.lineCap = 'round';
  ctx.beginPath();
  ctx.moveTo(a.x + s * 36, a.y + 8);
  ctx.quadraticCurveTo(end.x + s * 41, (a.y + end.y) / 2 + 10, end.x + s * 35, end.y - 2);
  ctx.stroke();
  ctx.beginPath();
  ctx.moveTo(end.x + s * 6.5, end.y - 22);
  ctx.lineTo(end.x + s * 9.5, end.y - 4);
  ctx.stroke();
  if (f.look.patch && paw.side === 'right') {
    ellipse(ctx, end.x + 26, end.y - 24, 9, 13, 0.2);
    ctx.fillStyle = f.look.patch;
    ctx.fill();
  }
  ctx.restore();
}

function drawPawEnd(
  ctx: Ctx,
  f: RigFrame,
  x: number,
  y: number,
  rx: number,
  ry: number,
  rot: number,
): void {
  ellipse(ctx, x, y, rx, ry, rot);
  ctx.fillStyle = f.look.paw;
  ctx.fill();
  const lines = f.look.pawLines ?? f.look.creases;
  if (lines) {
    ctx.strokeStyle = lines;
    ctx.lineWidth = 1.2;
    if (f.look.pawLines) ctx.stroke();
    for (const dx of [-0.3, 0.3]) {
      ctx.beginPath();
      ctx.moveTo(x + dx * rx, y + ry * 0.2);
      ctx.lineTo(x + dx * rx, y + ry * 0.85);
      ctx.stroke();
    }
  }
}

// Half-widths of the active arm: a little fuller than a plain 15-to-10.6 stroke so
// the forearm reads as a cat's leg at pet size.
const ARM_SHOULDER = 9.5,
  ARM_MID = 8.2,
  ARM_WRIST = 6.6;
const PAW_SCALE = 0.78;

function drawArmStroke(
  ctx: Ctx,
  f: RigFrame,
  sx: number,
  sy: number,
  px: number,
  py: number,
  side: number,
  alpha: number,
): void {
  const dx = px - sx,
    dy = py - sy,
    len = Math.hypot(dx, dy) || 1;
  const ux = dx / len,
    uy = dy / len;
  const ex = px - ux * 8,
    ey = py - uy * 8;
  const bow = Math.min(7.5, len * 0.08) * side;
  const mx = (sx + ex) / 2 - uy * bow,
    my = (sy + ey) / 2 + ux * bow;
  const nx = -uy,
    ny = ux;
  ctx.save();
  ctx.globalAlpha = alpha;
  ctx.beginPath();
  ctx.moveTo(sx + nx * ARM_SHOULDER, sy + ny * ARM_SHOULDER);
  ctx.quadraticCurveTo(
    mx + nx * ARM_MID,
    my + ny * ARM_MID,
    ex + nx * ARM_WRIST,
    ey + ny * ARM_WRIST,
  );
  ctx.lineTo(ex - nx * ARM_WRIST, ey - ny * ARM_WRIST);
  ctx.quadraticCurveTo(
    mx - nx * ARM_MID,
    my - ny * ARM_MID,
    sx - nx * ARM_SHOULDER,
    sy - ny * ARM_SHOULDER,
  );
  ctx.closePath();
  fillOutlined(ctx, f.look.arm, f.look.outline, 1.5);
  if (f.look.creases && len > 30) {
    ctx.strokeStyle = f.look.creases;
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(mx + nx * 3, my + ny * 3);
    ctx.quadraticCurveTo(
      (mx + ex) / 2 + nx * 3.5,
      (my + ey) / 2 + ny * 3.5,
      ex + nx * 2,
      ey + ny * 2,
    );
    ctx.stroke();
  }
  if (f.look.patch && side > 0) {
    ellipse(ctx, sx + dx * 0.55, sy + dy * 0.55, 5.5, 8, Math.atan2(dy, dx));
    ctx.fillStyle = f.look.patch;
    ctx.fill();
  }
  ctx.restore();
}

export interface ArmInput {
  paw: Paw;
  shoulder: Point;
  curled: Point;
  mouseDip: number;
}

export function drawArm(ctx: Ctx, f: RigFrame, a: ArmInput): void {
  const { paw } = a;
  const s = paw.side === 'left' ? -1 : 1;
  const smearStrength = f.look.kind === 'black' ? 1 : 0.58;
  for (const sm of paw.smears)
    drawArmStroke(ctx, f, sm.sx, sm.sy, sm.px, sm.py, s, sm.alpha * smearStrength);
  drawRestingLeg(ctx, f, paw, paw.idleWeight);
  if (paw.curlWeight > 0.01) {
    ctx.save();
    ctx.globalAlpha = paw.curlWeight;
    ctx.beginPath();
    ctx.moveTo(a.shoulder.x, a.shoulder.y);
    ctx.quadraticCurveTo(a.shoulder.x + 8 * s, a.curled.y + 8, a.curled.x, a.curled.y);
    ctx.strokeStyle = f.look.arm;
    ctx.lineWidth = f.look.kind === 'custom' ? 21 : 20;
    ctx.lineCap = 'round';
    ctx.stroke();
    drawPawEnd(ctx, f, a.curled.x, a.curled.y, 12.5 * PAW_SCALE, 11 * PAW_SCALE, 0.2 * s);
    ctx.restore();
  }
  const active = clamp(1.2 * (1 - paw.idleWeight - paw.curlWeight), 0, 1);
  if (active > 0.01) {
    const px = paw.pos.x,
      py = paw.pos.y + a.mouseDip;
    drawArmStroke(ctx, f, a.shoulder.x, a.shoulder.y, px, py, s, active);
    ctx.save();
    ctx.globalAlpha = active;
    const sq = paw.impactSquash;
    drawPawEnd(
      ctx,
      f,
      px,
      py,
      14.8 * (1 + 0.14 * sq) * PAW_SCALE,
      12 * (1 - 0.12 * sq) * PAW_SCALE,
      0,
    );
    ctx.restore();
  }
}

/** The privacy caps over the eyes. */
export function drawPrivacyCap(
  ctx: Ctx,
  f: RigFrame,
  at: Point,
  side: -1 | 1,
  alpha: number,
): void {
  ctx.save();
  ctx.globalAlpha = alpha;
  ctx.translate(at.x, at.y);
  ctx.rotate(-0.18 * side);
  const cap =
    f.look.kind === 'black' ? '#1c1c21' : f.look.kind === 'ragdoll' ? '#fcfaf4' : f.look.paw;
  ellipse(ctx, 0, 0, 18.2, 15.2);
  ctx.fillStyle = cap;
  ctx.fill();
  const dark = f.look.kind === 'black' || (f.look.kind === 'custom' && !f.look.pawLines);
  ctx.strokeStyle = dark
    ? (f.look.creases ?? 'rgba(218, 222, 232, 0.58)')
    : f.look.kind === 'ragdoll'
      ? 'rgba(93, 81, 72, 0.78)'
      : (f.look.pawLines ?? 'rgba(80, 68, 60, 0.72)');
  ctx.lineWidth = 1.3;
  ctx.beginPath();
  ctx.arc(0, 0, 16, 0.2, Math.PI - 0.2);
  ctx.stroke();
  for (const dx of [-5, 5]) {
    ctx.beginPath();
    ctx.moveTo(dx, 6);
    ctx.lineTo(dx, 13);
    ctx.stroke();
  }
  ctx.restore();
}

export function drawCatBody(ctx: Ctx, f: RigFrame): void {
  drawFeet(ctx, f);
  drawBody(ctx, f);
}

export function keyboardFarEdgeY(s: Stage): number {
  return s.kbCenterY - s.kbDepth / 2;
}

export function layoutLean(id: LayoutId): number {
  return id === '108' ? 76 : id === '98' ? 62 : 46;
}
