// The desk's pointing devices besides the classic mouse: the critter and
// "milktea_rgb" mice, the trackpad, the drawing tablet with its pen and strokes,
// and the gamepad that stands in for keyboard and mouse.

import {
  GamepadButton,
  type GamepadState,
  type PadPoint,
  drawClickRing,
} from '../models/inputModels';
import { withAlpha } from './colour';
import type { KeyboardLayout } from '../models/keyboardLayouts';
import { type Stage, deskScale, localToWorld, trackpadGeometry } from './stage';
import { ellipse } from './ellipse';

type Ctx = CanvasRenderingContext2D;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

function roundRect(ctx: Ctx, x: number, y: number, w: number, h: number, r: number): void {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, Math.min(r, w / 2, h / 2));
}

export interface MouseLook {
  x: number;
  y: number;
  left: number;
  right: number;
  middle: number;
  scroll: number;
  leftColor: string;
  rightColor: string;
  middleColor: string;
  softShadows: boolean;
}

// --- critter mouse ------------------------------------------------------------

/** The critter's tail: phase (radians) and sideways lag from its speed. */
export interface CritterTail {
  phase: number;
  lag: number;
  lagVel: number;
}

/** Advances the critter tail by dt seconds at horizontal speed v (units per second). */
export function stepCritterTail(t: CritterTail, v: number, dt: number): void {
  t.phase += (2 + Math.min(3.4, 0.025 * Math.abs(v))) * dt;
  const acc = -0.065 * v - 18 * t.lag - 5.6 * t.lagVel;
  t.lagVel += acc * dt;
  t.lag = clamp(t.lag + t.lagVel * dt, -7, 7);
}

export function drawCritterMouse(ctx: Ctx, m: MouseLook, tail: CritterTail): void {
  const pressed = Math.max(m.left, m.right);
  ctx.save();
  ctx.translate(m.x, m.y + 0.9 * (pressed > 0.08 ? 1 : 0));
  ctx.rotate(-0.06);
  // Tail first, curling out of the back (toward the viewer).
  const sway = Math.sin(tail.phase) * 4 + tail.lag;
  ctx.lineCap = 'round';
  ctx.beginPath();
  ctx.moveTo(0, 11);
  ctx.bezierCurveTo(2 + sway * 0.4, 18, -6 + sway, 20, 2 + sway * 1.3, 26);
  ctx.strokeStyle = '#9aa0ad';
  ctx.lineWidth = 2.6;
  ctx.stroke();
  ctx.beginPath();
  ctx.moveTo(-3 + sway * 0.9, 21.5);
  ctx.quadraticCurveTo(-1 + sway * 1.1, 24, 2 + sway * 1.3, 26);
  ctx.strokeStyle = '#f3a7b6';
  ctx.lineWidth = 2.4;
  ctx.stroke();
  // Ears glow in the opposite button's colour while a button is down.
  for (const s of [-1, 1] as const) {
    const glow = s < 0 ? m.right : m.left;
    ellipse(ctx, s * 7, -10, 4.6, 4.6);
    ctx.fillStyle = glow > 0.08 ? (s < 0 ? m.rightColor : m.leftColor) : '#f7b8c4';
    ctx.fill();
    ctx.strokeStyle = '#9aa0ad';
    ctx.lineWidth = 0.9;
    ctx.stroke();
  }
  const body = new Path2D();
  body.ellipse(0, 0, 18.5 / 2 + 2, 23 / 2 + 2, 0, 0, Math.PI * 2);
  ctx.save();
  if (m.softShadows) {
    ctx.shadowColor = 'rgba(0, 0, 0, 0.28)';
    ctx.shadowBlur = 7;
    ctx.shadowOffsetY = 3;
  }
  const g = ctx.createLinearGradient(0, -13, 0, 13);
  g.addColorStop(0, '#c8ccd6');
  g.addColorStop(1, '#aeb3c0');
  ctx.fillStyle = g;
  ctx.fill(body);
  ctx.restore();
  ctx.strokeStyle = 'rgba(70, 74, 86, 0.5)';
  ctx.lineWidth = 0.9;
  ctx.stroke(body);
  ctx.fillStyle = '#1d2029';
  for (const s of [-1, 1]) {
    ellipse(ctx, s * 3.4, -6.5, 1.1, 1.3);
    ctx.fill();
  }
  ellipse(ctx, 0, -10.5, 1.4, 1);
  ctx.fillStyle = '#f08aa0';
  ctx.fill();
  ctx.restore();
}

// --- milktea mouse --------------------------------------------------------------

function drawPawPrint(ctx: Ctx, x: number, y: number, size: number, colour: string): void {
  ctx.fillStyle = colour;
  ellipse(ctx, x, y + 0.28 * size, 0.31 * size, 0.23 * size);
  ctx.fill();
  for (const [dx, dy] of [
    [-0.32, -0.08],
    [-0.12, -0.3],
    [0.12, -0.3],
    [0.32, -0.08],
  ] as const) {
    ellipse(ctx, x + dx * size, y + dy * size, 0.1 * size, 0.13 * size);
    ctx.fill();
  }
}

export function drawMilkteaMouse(
  ctx: Ctx,
  m: MouseLook,
  phase: number,
  badge: CanvasImageSource | null,
): void {
  const w = 39.2 / 2,
    h = 49.6 / 2;
  const pressed = Math.max(m.left, m.right) > 0.08;
  ctx.save();
  ctx.translate(m.x, m.y);
  ctx.rotate(-0.06);
  ctx.scale(0.8, 0.8);
  const body = new Path2D();
  body.roundRect(-w, -h, 2 * w, 2 * h, 18);
  ctx.save();
  if (m.softShadows) {
    ctx.shadowColor = 'rgba(0, 0, 0, 0.25)';
    ctx.shadowBlur = 9;
    ctx.shadowOffsetY = 4;
  }
  ctx.fillStyle = '#fbf4e8';
  ctx.fill(body);
  ctx.restore();
  ctx.strokeStyle = '#e6d6c0';
  ctx.lineWidth = 1.2;
  ctx.stroke(body);
  // L and R keys.
  for (const [s, amount] of [
    [-1, m.left],
    [1, m.right],
  ] as const) {
    roundRect(ctx, s < 0 ? -w + 3 : 1.5, -h + 3, w - 4.5, 17, 6);
    ctx.fillStyle = amount > 0.08 ? '#f07a9a' : '#ffd3de';
    ctx.fill();
    ctx.fillStyle = amount > 0.08 ? '#ffffff' : '#d9637f';
    ctx.font = 'bold 8px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(s < 0 ? 'L' : 'R', s * (w / 2), -h + 12);
  }
  roundRect(ctx, -2.6, -h + 5, 5.2, 12, 2.6);
  ctx.fillStyle = m.middle > 0.12 || m.scroll > 0.12 ? '#f07a9a' : '#f8b4c6';
  ctx.fill();
  // Rainbow ring around the badge.
  const cy = 6,
    r = 12;
  for (let i = 0; i < 16; i++) {
    const a0 = (i / 16) * Math.PI * 2,
      a1 = ((i + 1) / 16) * Math.PI * 2;
    const hue = (i * 22.5 + phase * 60) % 360;
    ctx.beginPath();
    ctx.arc(0, cy, r, a0, a1 + 0.01);
    ctx.strokeStyle = `hsl(${hue}, 90%, ${pressed ? 78 : 66}%)`;
    ctx.lineWidth = 3.2;
    ctx.stroke();
  }
  ellipse(ctx, 0, cy, r - 2.2, r - 2.2);
  ctx.fillStyle = '#ffffff';
  ctx.fill();
  if (badge) {
    ctx.save();
    ellipse(ctx, 0, cy, r - 2.6, r - 2.6);
    ctx.clip();
    ctx.drawImage(badge, -(r - 2.6), cy - (r - 2.6), 2 * (r - 2.6), 2 * (r - 2.6));
    ctx.restore();
  } else {
    drawPawPrint(ctx, 0, cy, 13, '#f07a9a');
  }
  ctx.restore();
}

// --- trackpad -----------------------------------------------------------------------

export interface TrackpadLook {
  points: readonly PadPoint[];
  pressed: boolean;
  mirrored: boolean;
  click: { point: PadPoint; scale: number; opacity: number } | null;
  lift: number;
}

/** The pad: brushed-metal trapezoid, glass top, contact dots and the click ring. */
export function drawTrackpad(ctx: Ctx, s: Stage, layout: KeyboardLayout, t: TrackpadLook): void {
  const g = trackpadGeometry(s, layout);
  const depth = g.depth,
    cy = g.centerY;
  const travel = t.pressed ? 0.8 : 0;
  ctx.save();
  ctx.translate(s.kbCenterX, s.kbCenterY + t.lift);
  ctx.rotate(s.kbTilt);
  ctx.translate(g.centerX, cy + travel);
  const corner = (x: number, y: number) => ({ x: x * deskScale(s, cy + y) + g.shear * y, y });
  const shape = (inset: number) => {
    const hw = g.width / 2 - inset,
      hd = depth / 2 - inset;
    const p = new Path2D();
    const pts = [corner(-hw, -hd), corner(hw, -hd), corner(hw, hd), corner(-hw, hd)];
    p.moveTo(pts[0]!.x, pts[0]!.y);
    for (const q of pts.slice(1)) p.lineTo(q.x, q.y);
    p.closePath();
    return p;
  };
  const metal = ctx.createLinearGradient(0, -depth / 2, 0, depth / 2 + 4);
  metal.addColorStop(0, '#c6cbd0');
  metal.addColorStop(0.6, '#b2b7bc');
  metal.addColorStop(1, '#939aa1');
  ctx.save();
  ctx.translate(0, 2.4);
  ctx.fillStyle = '#939aa1';
  ctx.fill(shape(0));
  ctx.restore();
  ctx.fillStyle = metal;
  ctx.fill(shape(0));
  const glass = ctx.createLinearGradient(0, -depth / 2, 0, depth / 2);
  glass.addColorStop(0, t.pressed ? '#eef0f1' : '#fdfdfc');
  glass.addColorStop(1, t.pressed ? '#d6dadd' : '#e9ecee');
  ctx.fillStyle = glass;
  ctx.fill(shape(1.6));
  ctx.strokeStyle = 'rgba(90, 96, 104, 0.35)';
  ctx.lineWidth = 0.8;
  ctx.stroke(shape(1.6));
  const toPad = (p: PadPoint) => {
    const m = t.mirrored ? -1 : 1;
    return corner((p.x - 0.5) * 72 * m, (p.y - 0.5) * depth * 0.9 * m);
  };
  for (const p of t.points) {
    const q = toPad(p);
    ellipse(ctx, q.x, q.y, 2.85, 2.85);
    ctx.fillStyle = '#167486';
    ctx.fill();
  }
  if (t.click) {
    const q = toPad(t.click.point);
    ctx.save();
    ctx.translate(q.x, q.y);
    ctx.scale(t.click.scale, t.click.scale);
    ctx.globalAlpha = t.click.opacity;
    drawClickRing(ctx, 7);
    ctx.restore();
  }
  ctx.restore();
}

/** World point of a pad point (0 ... 1 each) on the drawn trackpad. */
export function trackpadWorldPoint(
  s: Stage,
  layout: KeyboardLayout,
  p: PadPoint,
  mirrored: boolean,
  pressed: boolean,
): { x: number; y: number } {
  const g = trackpadGeometry(s, layout);
  const depth = g.depth,
    cy = g.centerY;
  const m = mirrored ? -1 : 1;
  const ly = (p.y - 0.5) * depth * 0.9 * m;
  const lx = (p.x - 0.5) * 72 * m * deskScale(s, cy + ly) + g.shear * ly;
  return localToWorld(s, g.centerX + lx, cy + ly + (pressed ? 0.8 : 0));
}

// --- drawing tablet ---------------------------------------------------------------

export interface StrokePoint {
  u: number;
  v: number;
  t: number;
  start: boolean;
}

export const MAX_STROKE_POINTS = 72;
export const STROKE_LIFE_MS = 1380;

export interface TabletPen {
  x: number;
  y: number;
  tx: number;
  ty: number;
  strokes: StrokePoint[];
  drawing: boolean;
}

export const newTabletPen = (): TabletPen => ({
  x: 0,
  y: 0,
  tx: 0,
  ty: 0,
  strokes: [],
  drawing: false,
});

/** One frame of the pen: follow the target, add a stroke point while drawing, drop old points. */
export function stepTabletPen(p: TabletPen, drawing: boolean, now: number, dt: number): void {
  const k = 1 - Math.exp(-18 * dt);
  p.x += (p.tx - p.x) * k;
  p.y += (p.ty - p.y) * k;
  if (drawing) {
    const u = clamp(0.5 + 0.39 * p.x, 0.05, 0.95),
      v = clamp(0.5 + 0.37 * p.y, 0.05, 0.95);
    const last = p.strokes[p.strokes.length - 1];
    const first = !p.drawing || !last;
    if (first || Math.hypot(u - last!.u, v - last!.v) >= 0.014) {
      p.strokes.push({ u, v, t: now, start: first });
      if (p.strokes.length > MAX_STROKE_POINTS)
        p.strokes.splice(0, p.strokes.length - MAX_STROKE_POINTS);
    }
  }
  p.drawing = drawing;
  p.strokes = p.strokes.filter((q) => now - q.t < STROKE_LIFE_MS);
}

export interface TabletMetrics {
  cx: number;
  cy: number;
}

export function tabletMetrics(s: Stage, deskHop: number): TabletMetrics {
  return { cx: s.layoutId === '98' ? 46 : 48, cy: s.mouseBaseY + 1.35 * deskHop + 4 };
}

/** Stage point of the nib. */
export function tabletNib(m: TabletMetrics, pen: TabletPen): { x: number; y: number } {
  const lx = -16 + 23 + 0.39 * 46 * pen.x,
    ly = -19 + 19 + 0.37 * 38 * pen.y;
  const a = -0.055;
  return {
    x: m.cx + lx * Math.cos(a) - ly * Math.sin(a),
    y: m.cy + lx * Math.sin(a) + ly * Math.cos(a),
  };
}

export function drawTablet(
  ctx: Ctx,
  m: TabletMetrics,
  pen: TabletPen,
  colour: string,
  buttonDown: boolean,
  now: number,
): void {
  ctx.save();
  ctx.translate(m.cx, m.cy);
  ctx.rotate(-0.055);
  ctx.fillStyle = 'rgba(0, 0, 0, 0.22)';
  roundRect(ctx, -34, -25 + 3, 68, 50, 6);
  ctx.fill();
  const body = ctx.createLinearGradient(0, -25, 0, 25);
  body.addColorStop(0, '#2c303b');
  body.addColorStop(1, '#1e212a');
  ctx.fillStyle = body;
  roundRect(ctx, -34, -25, 68, 50, 6);
  ctx.fill();
  for (let i = 0; i < 4; i++) {
    roundRect(ctx, -30, -17 + i * 9, 6, 6, 1.5);
    ctx.fillStyle = '#3b4150';
    ctx.fill();
  }
  ellipse(ctx, -27, 19, 1.6, 1.6);
  ctx.fillStyle = buttonDown ? colour : '#4a5060';
  ctx.fill();
  // Active area with corner marks.
  ctx.strokeStyle = 'rgba(255, 255, 255, 0.35)';
  ctx.lineWidth = 0.9;
  const ax = -16,
    ay = -19,
    aw = 46,
    ah = 38;
  for (const [x, y, dx, dy] of [
    [ax, ay, 1, 1],
    [ax + aw, ay, -1, 1],
    [ax, ay + ah, 1, -1],
    [ax + aw, ay + ah, -1, -1],
  ] as const) {
    ctx.beginPath();
    ctx.moveTo(x + dx * 4, y);
    ctx.lineTo(x, y);
    ctx.lineTo(x, y + dy * 4);
    ctx.stroke();
  }
  // Strokes, fading with age.
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  for (const [width, alpha] of [
    [3.8, 0.3],
    [1.85, 1],
  ] as const) {
    for (let i = 1; i < pen.strokes.length; i++) {
      const a = pen.strokes[i - 1]!,
        b = pen.strokes[i]!;
      if (b.start) continue;
      const fade = clamp(1 - (now - b.t) / 1350, 0, 1);
      ctx.strokeStyle = withAlpha(colour, alpha * fade);
      ctx.lineWidth = width;
      ctx.beginPath();
      ctx.moveTo(ax + a.u * aw, ay + a.v * ah);
      ctx.lineTo(ax + b.u * aw, ay + b.v * ah);
      ctx.stroke();
    }
  }
  ctx.restore();
}

/** The stylus: in the paw at the nib (lifted when not pressing), or lying beside the tablet. */
export function drawStylus(
  ctx: Ctx,
  m: TabletMetrics,
  nib: { x: number; y: number } | null,
  pressing: boolean,
): void {
  ctx.save();
  if (nib) {
    ctx.translate(nib.x, nib.y - (pressing ? 0 : 3));
    ctx.rotate(-0.75);
  } else {
    ctx.translate(m.cx + 40, m.cy + 6);
    ctx.rotate(-1.45);
  }
  ctx.lineCap = 'round';
  ctx.strokeStyle = '#2a2e38';
  ctx.lineWidth = 4;
  ctx.beginPath();
  ctx.moveTo(0, -3);
  ctx.lineTo(0, -30);
  ctx.stroke();
  ctx.strokeStyle = '#9aa3b5';
  ctx.lineWidth = 1.2;
  ctx.beginPath();
  ctx.moveTo(0, -1);
  ctx.lineTo(0, -4);
  ctx.stroke();
  ctx.restore();
}

// --- gamepad ----------------------------------------------------------------------------

export function gamepadLive(g: GamepadState): boolean {
  return (
    g.buttons !== 0 ||
    [g.lx, g.ly, g.rx, g.ry].some((v) => Math.abs(v) >= 0.04) ||
    g.lt >= 0.04 ||
    g.rt >= 0.04
  );
}

export interface GamepadDraw {
  cx: number;
  cy: number;
  sx: number;
  sy: number;
  pad: GamepadState;
  anim: readonly number[];
  light: string;
  clock: number;
  fade: number;
  softShadows: boolean;
}

const FACE: [bit: number, x: number, y: number, colour: string, letter: string][] = [
  [GamepadButton.A, 37, 5.5, '#22c55e', 'A'],
  [GamepadButton.B, 47.5, -5, '#ef4444', 'B'],
  [GamepadButton.X, 26.5, -5, '#3b82f6', 'X'],
  [GamepadButton.Y, 37, -15.5, '#facc15', 'Y'],
];

function bitIndex(bit: number): number {
  return Math.round(Math.log2(bit));
}

/**
 * The controller, turned to face the cat: a local point (lx, ly) lands at (cx - lx sx, cy - ly sy),
 * so its right-hand controls are on the viewer's left.
 */
export function drawGamepad(ctx: Ctx, d: GamepadDraw): void {
  if (d.fade <= 0.01) return;
  ctx.save();
  ctx.globalAlpha = d.fade;
  if (d.softShadows) {
    ellipse(ctx, d.cx, d.cy + 24, 70, 10);
    ctx.fillStyle = 'rgba(0, 0, 0, 0.16)';
    ctx.fill();
  }
  ctx.translate(d.cx, d.cy);
  ctx.scale(-d.sx, -d.sy);
  const anim = (bit: number) => d.anim[bitIndex(bit)] ?? 0;
  drawPadShell(ctx, d, anim);
  drawPadControls(ctx, d, anim);
  ctx.restore();
  drawPadLabels(ctx, d, anim);
}

type PadAnim = (bit: number) => number;

/** Triggers, bumpers, the shell with its grips and face, the centre light, START and BACK. */
function drawPadShell(ctx: Ctx, d: GamepadDraw, anim: PadAnim): void {
  const p = d.pad;
  // Triggers and bumpers along the far edge (drawn turned: negative y is toward the viewer).
  for (const [side, pull] of [
    [-1, p.lt],
    [1, p.rt],
  ] as const) {
    roundRect(ctx, side * 38 - 11.5, -40.5 - 6, 23, 12, 4);
    ctx.fillStyle = pull > 0.08 ? '#ff6b2b' : '#3a3f4b';
    ctx.fill();
    const bumper = anim(side < 0 ? GamepadButton.LB : GamepadButton.RB);
    roundRect(ctx, side * 38 - 16.5, -34.5 - 5.2, 33, 10.4, 4);
    ctx.fillStyle = bumper > 0.1 ? '#22d3ee' : '#4a5060';
    ctx.fill();
  }
  // Shell with grips.
  const shell = new Path2D();
  shell.moveTo(-40, -28);
  shell.bezierCurveTo(-20, -32, 20, -32, 40, -28);
  shell.bezierCurveTo(62, -24, 70, 12, 62, 30);
  shell.bezierCurveTo(56, 42, 42, 38, 34, 22);
  shell.bezierCurveTo(20, 16, -20, 16, -34, 22);
  shell.bezierCurveTo(-42, 38, -56, 42, -62, 30);
  shell.bezierCurveTo(-70, 12, -62, -24, -40, -28);
  shell.closePath();
  ctx.fillStyle = '#262a33';
  ctx.fill(shell);
  ctx.save();
  ctx.clip(shell);
  const face = ctx.createLinearGradient(0, -30, 0, 24);
  face.addColorStop(0, '#faf9f4');
  face.addColorStop(1, '#dedbd0');
  ctx.fillStyle = face;
  roundRect(ctx, -56, -25, 112, 44, 18);
  ctx.fill();
  ctx.restore();
  // Centre light.
  const pulse = 0.6 + 0.4 * Math.sin(d.clock * 3);
  ellipse(ctx, 0, -18, 3.2, 3.2);
  ctx.fillStyle = withAlpha(d.light, pulse);
  ctx.fill();
  // START and BACK pills.
  for (const [bit, x] of [
    [GamepadButton.START, 14],
    [GamepadButton.BACK, -14],
  ] as const) {
    roundRect(ctx, x - 4.5, -13, 9, 4, 2);
    ctx.fillStyle = anim(bit) > 0.2 ? d.light : '#8b8f99';
    ctx.fill();
  }
}

/** The sticks, the d-pad and the face buttons. */
function drawPadControls(ctx: Ctx, d: GamepadDraw, anim: PadAnim): void {
  const p = d.pad;
  // Sticks.
  for (const [x, y, sx, sy] of [
    [-37, -5, p.lx, p.ly],
    [19, 13, p.rx, p.ry],
  ] as const) {
    ellipse(ctx, x, y, 13.5, 13.5);
    ctx.fillStyle = '#c9c6bb';
    ctx.fill();
    const moved = Math.hypot(sx, sy) > 0.12;
    ellipse(ctx, x + 6.8 * sx, y - 6.8 * sy, 10, 10);
    ctx.fillStyle = '#30343e';
    ctx.fill();
    if (moved) {
      ctx.strokeStyle = d.light;
      ctx.lineWidth = 1.6;
      ctx.stroke();
    }
  }
  // D-pad.
  const dx = -19,
    dy = 13;
  for (const [bit, ox, oy] of [
    [GamepadButton.UP, 0, -1],
    [GamepadButton.DOWN, 0, 1],
    [GamepadButton.LEFT, -1, 0],
    [GamepadButton.RIGHT, 1, 0],
  ] as const) {
    roundRect(ctx, dx + ox * 5.5 - 3.2, dy + oy * 5.5 - 3.2, 6.4, 6.4, 1.2);
    ctx.fillStyle = anim(bit) > 0.2 ? d.light : '#3a3f4b';
    ctx.fill();
  }
  roundRect(ctx, dx - 3.2, dy - 3.2, 6.4, 6.4, 1);
  ctx.fillStyle = '#3a3f4b';
  ctx.fill();
  // Face buttons with letters (turned back upright for the viewer).
  for (const [bit, x, y, colour, letter] of FACE) {
    const a = anim(bit);
    ellipse(ctx, x, y + 0.8 * a, 5.4, 5.4);
    ctx.fillStyle = colour;
    ctx.globalAlpha = d.fade * (a > 0.2 ? 1 : 0.82);
    ctx.fill();
    ctx.globalAlpha = d.fade;
    ctx.save();
    ctx.translate(x, y + 0.8 * a);
    ctx.scale(-1, -1);
    ctx.fillStyle = '#ffffff';
    ctx.font = 'bold 6px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(letter, 0, 0.4);
    ctx.restore();
  }
}

/** Labels of pressed bumpers and pulled triggers, above the controller as the viewer sees it. */
function drawPadLabels(ctx: Ctx, d: GamepadDraw, anim: PadAnim): void {
  const p = d.pad;
  const labels: [string, number, number][] = [];
  if (p.lt > 0.08) labels.push(['LT', 38, p.lt]);
  if (anim(GamepadButton.LB) > 0.1) labels.push(['LB', 38, -1]);
  if (p.rt > 0.08) labels.push(['RT', -38, p.rt]);
  if (anim(GamepadButton.RB) > 0.1) labels.push(['RB', -38, -1]);
  labels.forEach(([text, lx, pull], i) => {
    const x = d.cx + lx * d.sx,
      y = d.cy - 40 * d.sy - 12 - (i % 2) * 14;
    ctx.save();
    ctx.globalAlpha = d.fade;
    roundRect(ctx, x - 13, y - 7, 26, 14, 4);
    ctx.fillStyle = '#1e2025';
    ctx.fill();
    ctx.fillStyle = '#ffffff';
    ctx.font = 'bold 8px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(text, x, y);
    if (pull >= 0) {
      ctx.fillStyle = '#facc15';
      ctx.fillRect(x - 10, y + 4.5, 20 * pull, 1.6);
    }
    ctx.restore();
  });
}

/** Gamepad limb targets in controller-local units, and the tail's target name. */
export interface GamepadLimbs {
  right: { x: number; y: number };
  left: { x: number; y: number };
  tail: { x: number; y: number; name: string } | null;
}

const has = (mask: number, bit: number) => (mask & bit) !== 0;

export function gamepadLimbs(p: GamepadState, leftTap: number, rightTap: number): GamepadLimbs {
  const b = p.buttons;
  const lMoved = Math.hypot(p.lx, p.ly) > 0.05,
    rMoved = Math.hypot(p.rx, p.ry) > 0.05;
  const dirs = [
    [GamepadButton.UP, 0, -1],
    [GamepadButton.DOWN, 0, 1],
    [GamepadButton.LEFT, -1, 0],
    [GamepadButton.RIGHT, 1, 0],
  ] as const;
  const dpad = dirs.filter(([bit]) => has(b, bit));
  const faces = FACE.filter(([bit]) => has(b, bit));
  let right: { x: number; y: number };
  if (lMoved) right = { x: -37 + 6.8 * p.lx, y: -5 - 6.8 * p.ly };
  else if (dpad.length)
    right = {
      x: -19 + (7.2 * dpad.reduce((s, d) => s + d[1], 0)) / dpad.length,
      y:
        13 +
        (7.2 * dpad.reduce((s, d) => s + d[2], 0)) / dpad.length -
        7.5 * Math.sin(Math.PI * rightTap),
    };
  else if (has(b, GamepadButton.LB))
    right = { x: -38, y: -34.5 - 5.5 * Math.sin(Math.PI * rightTap) };
  else if (p.lt > 0.18) right = { x: -38, y: -40.5 - 5.5 * Math.sin(Math.PI * rightTap) };
  else right = { x: -44, y: 14 };
  let left: { x: number; y: number };
  const faceBusy = faces.length > 0;
  if (faceBusy) {
    const off = faces.map(([, x, y]) => [x - 37, y + 5] as const);
    left = {
      x: 37 + (10.5 * off.reduce((s, o) => s + Math.sign(o[0]), 0)) / faces.length,
      y:
        -5 +
        (10.5 * off.reduce((s, o) => s + Math.sign(o[1]), 0)) / faces.length -
        8.5 * Math.sin(Math.PI * leftTap),
    };
  } else if (rMoved) left = { x: 19 + 6.8 * p.rx, y: 13 - 6.8 * p.ry };
  else if (has(b, GamepadButton.RB)) left = { x: 38, y: -34.5 - 5.5 * Math.sin(Math.PI * leftTap) };
  else if (p.rt > 0.18) left = { x: 38, y: -40.5 - 5.5 * Math.sin(Math.PI * leftTap) };
  else left = { x: 44, y: 14 };
  // Busy with something other than the trigger or bumper in question.
  const rightBusy = lMoved || dpad.length > 0;
  const leftBusy = faceBusy || rMoved;
  let tail: GamepadLimbs['tail'] = null;
  if ((p.lt > 0.18 || has(b, GamepadButton.LB)) && (leftBusy || rightBusy)) {
    tail = p.lt > 0.18 ? { x: -38, y: -40.5, name: 'LT' } : { x: -38, y: -34.5, name: 'LB' };
  } else if ((p.rt > 0.18 || has(b, GamepadButton.RB)) && leftBusy) {
    tail = p.rt > 0.18 ? { x: 38, y: -40.5, name: 'RT' } : { x: 38, y: -34.5, name: 'RB' };
  } else if (dpad.length && lMoved) {
    const mask = dpad.reduce((s, d) => s | d[0], 0);
    tail = { x: -19, y: 13, name: `DPAD_${mask}` };
  } else if (rMoved && faceBusy) {
    tail = { x: 19, y: 13, name: 'RS' };
  } else if (has(b, GamepadButton.START)) tail = { x: 14, y: -11, name: 'START' };
  else if (has(b, GamepadButton.BACK)) tail = { x: -14, y: -11, name: 'BACK' };
  return { right, left, tail };
}
