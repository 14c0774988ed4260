// The drawn cat: a bendable spine from the head top to the base, a body outline
// sampled along it, hind feet, two arms with paws and a face, and the tail's
// colours (its curve and drawing are in tailDrawing.ts). The black and ragdoll
// cats use fixed looks; every other cat draws its resolved skin.

import type { LayoutId } from '../models/keyboardLayouts';
import { type CoatFrame, bodyFill, drawCoatMarkings, ruffPath } from './coat';
import { mixColour, withAlpha } from './colour';
import { type Expression, restExpression } from './expression';
import { drawEar, drawFace } from './face';
import { drawCrown, drawHeadsetBand, drawHeadsetCups, drawSantaHat } from './headwear';
import { BLACK_LOOK, type Look, RAGDOLL_LOOK, lookFromSkin } from './looks';
import { type Paw, type Point, type Side, type TailState, clamp, smoothstep } from './paws';
import type { Stage } from './stage';
import { ellipse } from './ellipse';
import * as tailDrawing from './tailDrawing';
import { type TailFrame, tailStops } from './tailDrawing';

export { tailStops };

/** The body's moving parts; the face's are in `Expression`. */
export interface Pose extends Expression {
  headTilt: number;
  spineLean: number;
  sway: number;
  rock: number;
  bob: number;
  breath: number;
  squash: number;
  driftPhase: number;
  /** The headset's drop-in spring (0 off ... 1 on, overshooting). */
  headset: number;
  /** Radians: the Santa hat's pompom and the crown's turn. */
  hatPhase: number;
  /** The doze vignette's nod. */
  nod: number;
  /** Swing while hanging by the scruff (-2.2 ... 2.2). */
  swing: number;
  peek: number;
  /** The tail jerking back after a poke (0 ... 1.2). */
  recoil: number;
  /** Anger thumps: the tail's lift and lash. */
  thumpLift: number;
  thumpLash: number;
  /** The "tail" vignette's swish (units). */
  tailSwish: number;
}

export const restPose = (): Pose => ({
  ...restExpression(),
  headTilt: 0,
  spineLean: 0,
  sway: 0,
  rock: 0,
  bob: 0,
  breath: 0,
  squash: 0,
  driftPhase: 0,
  headset: 0,
  hatPhase: 0,
  nod: 0,
  swing: 0,
  peek: 0,
  recoil: 0,
  thumpLift: 0,
  thumpLash: 0,
  tailSwish: 0,
});

export { BLACK_LOOK, RAGDOLL_LOOK, lookFromSkin, type Look };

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
  const lifted = Math.min(1, p.scruff);
  const x =
    s.catCenterX +
    (L * p.spineLean + 25 * p.sway + 10 * p.rock) * w * (1 - p.peek) +
    30 * p.scruff * p.swing * Math.max(0, t - 0.14) ** 1.3;
  const y =
    s.catTopY +
    t * s.catHeight +
    (13 * p.hunch + 3.2 * p.bob + p.breath) * w +
    4 * Math.abs(p.sway) * w +
    16.5 * p.sleep * w +
    6.5 * p.squash * w +
    15.5 * p.nod * w -
    (6.5 * p.yawn + 3.8 * p.yowl) * w -
    7.5 * p.chin * w +
    p.stretch * (-9.5 * w + 8.5 * Math.sin(Math.PI * t)) +
    lifted * (-14 + 16 * (t - 0.18)) +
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

export function crownPoint(f: RigFrame): Point {
  const head = headPoint(f);
  const d = head.y - spinePoint(f, 0.11).y;
  return { x: head.x + Math.sin(f.pose.headTilt) * d, y: head.y - Math.cos(f.pose.headTilt) * d };
}

/** Half-width factor of the profile at t from the face contour. */
export function headFactor(look: Look, t: number): number {
  if (look.kind === 'ragdoll') {
    if (t <= 0.14) return 1.01 * 0.98;
    if (t <= 0.24) return 1.01 * 1.03;
    if (t <= 0.33) return 1.01 * 1.08;
    if (t <= 0.4) return 1.01 * 1.02;
    if (t <= 0.5) return 1.05;
    return 1;
  }
  const c = look.contour,
    h = c.headWidth,
    j = c.jawSquareness,
    ch = c.bodyChubbiness;
  let k =
    t <= 0.14
      ? h * (1 + 0.08 * j)
      : t <= 0.24
        ? h * (1 + 0.1 * j)
        : t <= 0.33
          ? h * (1 + 0.11 * j)
          : t <= 0.4
            ? (0.48 * h + 0.52 * ch) * (1 + 0.08 * j)
            : t > 0.45
              ? ch
              : 1;
  const face = c.faceShape;
  const band = t <= 0.14 ? 0 : t <= 0.24 ? 1 : t <= 0.33 ? 2 : t <= 0.4 ? 3 : t <= 0.5 ? 4 : 5;
  if (face === 'yuumi') k *= [0.98, 1.03, 1.08, 1.02, 1.05, 1][band]!;
  else if (face === 'oval') k *= [0.94, 0.96, 1, 1, 1, 1][band]!;
  else if (face === 'fox') k *= [1, 1, 0.88, 0.9, 1, 1][band]!;
  return k;
}

/** The outline's sample points down each side. */
function outlineSides(f: RigFrame): { left: Point[]; right: Point[] } {
  const head = headPoint(f);
  const left: Point[] = [],
    right: Point[] = [];
  for (const [t, half] of PROFILE) {
    const sp = spinePoint(f, t);
    const belly = t > 0.45 ? 1 + 0.085 * f.pose.sleep - 0.14 * Math.min(1, f.pose.scruff) : 1;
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
  const c = f.look.contour,
    j = f.look.kind === 'custom' ? c.jawSquareness : 0,
    oval = f.look.kind === 'custom' && c.faceShape === 'oval';
  const crown0 = crownPoint(f);
  const drop = 1.5 * j + (oval ? 6 : 0);
  const crown = { x: crown0.x - Math.sin(tilt) * drop, y: crown0.y + Math.cos(tilt) * drop };
  const cin = 14 * (1 - 0.35 * j),
    cup = 6 * (1 - 0.3 * j) + (oval ? 3 : 0);
  const inward = (p: Point, dir: number) => ({
    x: p.x + dir * cin * Math.cos(tilt) + cup * Math.sin(tilt),
    y: p.y + dir * cin * Math.sin(tilt) - cup * Math.cos(tilt),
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

export interface FootEllipse {
  x: number;
  y: number;
  rx: number;
  ry: number;
  rot: number;
}

/** The two hind feet (left, right) this frame. */
export function footEllipses(f: RigFrame): FootEllipse[] {
  const base = spinePoint(f, 1);
  // Hanging by the scruff the feet drop, dangle and swing.
  const lift = Math.min(1, f.pose.scruff),
    sw = f.pose.swing;
  const end = { x: base.x + 14 * sw * lift, y: base.y + 12 * lift };
  return (
    [
      [-42, -3],
      [34, -1],
    ] as const
  ).map(([dx, dy]) => ({
    x: end.x + dx,
    y: end.y + dy,
    rx: 15.5 * (1 - 0.14 * lift),
    ry: 11.8 * (1 + 0.24 * lift),
    rot: 0.24 * sw * lift,
  }));
}

function drawFeet(ctx: Ctx, f: RigFrame): void {
  for (const e of footEllipses(f)) {
    ellipse(ctx, e.x, e.y, e.rx, e.ry, e.rot);
    fillOutlined(ctx, f.look.paw, f.look.outline, 1.6);
    if (f.look.kind === 'ragdoll') {
      ctx.strokeStyle = 'rgba(93, 81, 72, 0.6)';
      ctx.lineWidth = 1.1;
      for (const tx of [-4, 4]) {
        ctx.beginPath();
        ctx.moveTo(e.x + tx, e.y + 4);
        ctx.lineTo(e.x + tx, e.y + 10);
        ctx.stroke();
      }
    }
  }
}

function coatFrame(f: RigFrame): CoatFrame {
  return {
    spine: (t) => spinePoint(f, t),
    head: headPoint(f),
    base: spinePoint(f, 1),
    height: f.stage.catHeight,
    lean: f.pose.spineLean * 0.3,
    bellySwell: f.look.contour.bodyChubbiness,
  };
}

/** Runs `draw` in head space: origin at the head point, turned with the head. */
function inHeadSpace(ctx: Ctx, f: RigFrame, draw: () => void): void {
  const head = headPoint(f);
  ctx.save();
  ctx.translate(head.x, head.y);
  ctx.rotate(f.pose.headTilt);
  draw();
  ctx.restore();
}

function drawBody(ctx: Ctx, f: RigFrame): void {
  const look = f.look;
  inHeadSpace(ctx, f, () => {
    drawHeadsetBand(ctx, f.pose.headset);
    drawEar(ctx, look, f.pose, -1, 'behind');
    drawEar(ctx, look, f.pose, 1, 'behind');
  });
  const path = bodyPath(f);
  const coat = coatFrame(f);
  const fill = bodyFill(ctx, look, coat);
  if (look.contour.faceShape === 'yuumi') {
    const ruff = ruffPath(
      coat,
      look.contour.headWidth,
      look.contour.bodyChubbiness,
      f.pose.headTilt,
    );
    if (look.outline) {
      ctx.strokeStyle = look.outline;
      ctx.lineWidth = 3.2;
      ctx.stroke(ruff);
    }
    ctx.fillStyle = fill;
    ctx.fill(ruff);
  }
  ctx.save();
  if (!look.dark) {
    ctx.shadowColor = 'rgba(0, 0, 0, 0.16)';
    ctx.shadowBlur = 10;
    ctx.shadowOffsetY = 3;
  }
  ctx.fillStyle = fill;
  ctx.fill(path);
  ctx.restore();
  ctx.save();
  ctx.clip(path);
  drawCoatMarkings(ctx, look, coat);
  ctx.restore();
  if (look.outline) {
    ctx.strokeStyle = look.outline;
    ctx.lineWidth = 1.8;
    ctx.stroke(path);
  }
  ctx.save();
  ctx.clip(path);
  inHeadSpace(ctx, f, () => {
    drawEar(ctx, look, f.pose, -1, 'join');
    drawEar(ctx, look, f.pose, 1, 'join');
  });
  ctx.restore();
  inHeadSpace(ctx, f, () => {
    drawFace(ctx, look, f.pose);
    drawEar(ctx, look, f.pose, -1, 'front');
    drawEar(ctx, look, f.pose, 1, 'front');
    const p = f.pose;
    drawHeadsetCups(ctx, p.headset, p.faceTurn, p.elapsed, p.typingEnergy);
  });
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

/** The arm's colour from shoulder to wrist: faded in at the shoulder, calico and two-tone blends. */
/** An arm from the shoulder (s) to the wrist (e). */
interface ArmSegment {
  sx: number;
  sy: number;
  ex: number;
  ey: number;
}

function armFill(ctx: Ctx, look: Look, side: number, a: ArmSegment): string | CanvasGradient {
  if (look.kind !== 'custom') return look.arm;
  const { sx, sy, ex, ey } = a;
  const g = ctx.createLinearGradient(sx, sy, ex, ey);
  const fadeTo = look.dark ? 0.04 : 0.1;
  const start =
    look.pattern === 'calico'
      ? ((side < 0 ? look.mask : look.calicoPatch) ?? look.arm)
      : look.arm.toLowerCase() !== look.body.toLowerCase()
        ? look.flank
          ? mixColour(look.bodySecondary, look.flank, 0.45)
          : look.body
        : look.arm;
  g.addColorStop(0, withAlpha(start, 0));
  g.addColorStop(fadeTo, start);
  if (look.pattern === 'calico') {
    g.addColorStop(0.46, look.arm);
  } else if (start !== look.arm) {
    g.addColorStop(0.3, mixColour(start, look.arm, 0.55));
    g.addColorStop(0.62, look.arm);
    g.addColorStop(1, look.paw);
    return g;
  }
  g.addColorStop(1, look.arm);
  return g;
}

/** Spots on an arm ("leftArm"/"rightArm"), and the two-tone right arm's patch. */
function drawArmSpots(ctx: Ctx, look: Look, side: number, a: ArmSegment, maxR = Infinity): void {
  const { sx, sy, ex, ey } = a;
  const part = side < 0 ? 'leftArm' : 'rightArm';
  const spots = look.spots.filter((s) => s.part === part);
  const ang = Math.atan2(ey - sy, ex - sx);
  const len = Math.hypot(ex - sx, ey - sy) || 1;
  const nx = -(ey - sy) / len,
    ny = (ex - sx) / len;
  const put = (
    along: number,
    across: number,
    rx: number,
    ry: number,
    rot: number,
    colour: string,
    a: number,
  ) => {
    const x = sx + (ex - sx) * along + nx * across,
      y = sy + (ey - sy) * along + ny * across;
    ctx.save();
    ctx.globalAlpha *= a;
    ellipse(
      ctx,
      x,
      y,
      Math.min(maxR, Math.max(2, rx)),
      Math.min(maxR * 0.75, Math.max(2, ry)),
      ang + rot,
    );
    ctx.fillStyle = colour;
    ctx.fill();
    ctx.restore();
  };
  if (spots.length === 0) {
    if (look.kind === 'custom' && look.pattern === 'bicolor' && side > 0 && look.mask)
      put(0.64, 0, 6, 4.5, 0, look.mask, 0.9);
    return;
  }
  for (const s of spots)
    put(clamp(s.x, 0.1, 0.9), s.y, s.rx, s.ry, s.rotation ?? 0, s.color, s.opacity ?? 0.85);
}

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
  ctx.fillStyle = armFill(ctx, f.look, side, { sx, sy, ex, ey });
  ctx.fill();
  if (f.look.outline) {
    ctx.strokeStyle = f.look.outline;
    ctx.lineWidth = 1.5;
    ctx.stroke();
  }
  drawArmSpots(ctx, f.look, side, { sx, sy, ex, ey });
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
  /** The resting paw is drawn as a short arm (the right one while the left is on the mouse). */
  shortRest?: boolean;
}

/** Where the short resting arm puts its paw: beside the foot of the body. */
export function shortRestPaw(f: RigFrame): Point {
  const end = spinePoint(f, 1);
  return { x: end.x + 30, y: end.y - 2 };
}

export function drawArm(ctx: Ctx, f: RigFrame, a: ArmInput): void {
  const { paw } = a;
  const s = paw.side === 'left' ? -1 : 1;
  const smearStrength = f.look.kind === 'black' ? 1 : 0.58;
  for (const sm of paw.smears)
    drawArmStroke(ctx, f, sm.sx, sm.sy, sm.px, sm.py, s, sm.alpha * smearStrength);
  if (a.shortRest && paw.idleWeight > 0.01) {
    // Leaning over to the mouse, the cat props itself on this arm instead of tucking it in.
    const at = shortRestPaw(f);
    drawArmStroke(ctx, f, a.shoulder.x, a.shoulder.y, at.x, at.y, s, paw.idleWeight);
    ctx.save();
    ctx.globalAlpha = paw.idleWeight;
    drawPawEnd(ctx, f, at.x, at.y, 14.8 * PAW_SCALE, 12 * PAW_SCALE, 0);
    ctx.restore();
  } else drawRestingLeg(ctx, f, paw, paw.idleWeight);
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
    drawArmSpots(
      ctx,
      f.look,
      s,
      { sx: a.shoulder.x, sy: a.shoulder.y, ex: a.curled.x, ey: a.curled.y },
      8,
    );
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

/** One arm reaching from the shoulder to a hand that holds something (the fishing rod). */
export function drawHoldingArm(
  ctx: Ctx,
  f: RigFrame,
  side: Side,
  shoulder: Point,
  hand: Point,
  squash: number,
): void {
  const s = side === 'left' ? -1 : 1;
  drawArmStroke(ctx, f, shoulder.x, shoulder.y, hand.x, hand.y, s, 1);
  ctx.save();
  drawPawEnd(
    ctx,
    f,
    hand.x,
    hand.y,
    14.8 * (1 + 0.14 * squash) * PAW_SCALE,
    12 * (1 - 0.12 * squash) * PAW_SCALE,
    0.2 * s,
  );
  ctx.restore();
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

/** The crown or the Santa hat at the crown point, turned with the head. */
export function drawHeadwear(ctx: Ctx, f: RigFrame, kind: 'crown' | 'santa'): void {
  const c = crownPoint(f),
    tilt = f.pose.headTilt;
  const up = kind === 'crown' ? 10 : 8;
  ctx.save();
  ctx.translate(c.x + Math.sin(tilt) * up, c.y - Math.cos(tilt) * up);
  ctx.rotate(tilt);
  if (kind === 'crown') drawCrown(ctx, 2.2 * f.pose.elapsed);
  else drawSantaHat(ctx, f.pose.hatPhase);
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

// --- the tail, drawn from its frame (tailDrawing.ts) --------------------------------

function tailFrame(f: RigFrame): TailFrame {
  return { stage: f.stage, look: f.look, pose: f.pose, base: spinePoint(f, 0.84) };
}

/** Tail curve control points (root, c1, c2, tip) for this frame; null without a tail. */
export function tailCurve(
  f: RigFrame,
  tail: TailState,
  kbFarEdgeY: number,
): [Point, Point, Point, Point] | null {
  return tailDrawing.tailCurve(tailFrame(f), tail, kbFarEdgeY);
}

/** The tail's points kept for hit tests, or null without a tail. */
export function tailHitPoints(f: RigFrame, tail: TailState, kbFarEdgeY: number): Point[] | null {
  return tailDrawing.tailHitPoints(tailFrame(f), tail, kbFarEdgeY);
}

export function drawTail(ctx: Ctx, f: RigFrame, tail: TailState, kbFarEdgeY: number): void {
  tailDrawing.drawTail(ctx, tailFrame(f), tail, kbFarEdgeY);
}
