// The drawn cat's eyes and brows in head space: open, squinting, happy or asleep; the pupil
// sized by the light and the mood, the gaze, catchlights, a dizzy spiral, an odd-eyed cat's colours.

import { ellipse } from './ellipse';
import type { Expression } from './expression';
import type { Look } from './looks';

type Ctx = CanvasRenderingContext2D;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export type EyeState = 'sleeping' | 'happy' | 'squint' | 'open';

/** How far the lids are closed (0 open ... 1 shut). */
export function eyeClosure(e: Expression): number {
  return Math.max(
    e.blink,
    e.slowBlink,
    0.85 * e.squint,
    e.privacyFade,
    e.sleep,
    e.doze,
    Math.min(1, 1.45 * e.yawn),
    Math.min(1, 1.25 * e.stretch),
    Math.min(0.85, 0.95 * e.groom),
  );
}

/** Which drawing the eyes take: a closed shape, or open. */
export function eyeState(e: Expression): EyeState {
  if (e.privacyFade > 0.45 || e.sleep > 0.52) return 'sleeping';
  if (e.crossEyes > 0.04 || e.dizzy > 0.04) return 'open';
  const calmBlink = e.blink < 0.3;
  if (e.yawn > 0.48 || e.stretch > 0.52 || ((e.treatBliss > 0.36 || e.chin > 0.36) && calmBlink))
    return 'happy';
  if ((e.squint > 0.38 || e.groom > 0.48) && calmBlink) return 'squint';
  return 'open';
}

export interface PupilSize {
  w: number;
  h: number;
}

/** Pupil half-width and half-height before clamping inside the iris. */
export function pupilSize(look: Look, e: Expression): PupilSize {
  const c = look.contour;
  const k = c.pupilScale * c.eyeScale,
    a = e.curiosity,
    b = e.scruff,
    en = e.typingEnergy,
    x = e.anger,
    p = 1 - 0.26 * e.crossEyes,
    aspect = c.eyeAspect;
  switch (c.pupilShape) {
    case 'round': {
      const r = (10.6 + 1.1 * a + b + 0.35 * en) * k * (1 - 0.16 * x) * p;
      return { w: r / 2, h: r / 2 };
    }
    case 'slit':
      return {
        w: ((2.8 + 4.6 * a + 3.8 * b + 0.4 * en) * k * (1 - 0.35 * x) * p) / 2,
        h: (9.8 + 1.4 * a + 1.6 * b) * k * aspect * p,
      };
    case 'dot': {
      const r = (4 + 1.8 * a + 1.6 * b) * k * p;
      return { w: r, h: r };
    }
    default:
      return {
        w: (6.2 + 4.2 * a + 3.4 * b + 0.8 * en) * k * (1 - 0.34 * x) * p,
        h: (8.8 + 1.9 * a + 2.2 * b) * k * aspect * (1 - 0.08 * x) * p,
      };
  }
}

function drawPupil(ctx: Ctx, look: Look, size: PupilSize, x: number, y: number): void {
  ctx.fillStyle = look.pupil;
  if (look.contour.pupilShape === 'slit') {
    ctx.beginPath();
    ctx.moveTo(x, y - size.h);
    ctx.quadraticCurveTo(x + size.w * 2, y, x, y + size.h);
    ctx.quadraticCurveTo(x - size.w * 2, y, x, y - size.h);
    ctx.fill();
    return;
  }
  ellipse(ctx, x, y, size.w, size.h);
  ctx.fill();
}

function star(ctx: Ctx, x: number, y: number, r: number): void {
  ctx.beginPath();
  for (let i = 0; i < 16; i++) {
    const a = (i * Math.PI) / 8 - Math.PI / 2,
      rr = i % 2 === 0 ? r : r * 0.38;
    const px = x + Math.cos(a) * rr,
      py = y + Math.sin(a) * rr;
    if (i === 0) ctx.moveTo(px, py);
    else ctx.lineTo(px, py);
  }
  ctx.closePath();
  ctx.fill();
}

function drawCatchlights(
  ctx: Ctx,
  look: Look,
  e: Expression,
  x: number,
  y: number,
  pw: number,
): void {
  const excite = Math.max(e.curiosity, 0.75 * e.scruff, 0.65 * e.crossEyes);
  const style = look.catchlight === 'none' && excite > 0.25 ? 'single' : look.catchlight;
  if (style === 'none') return;
  const grow = 1 + 0.25 * clamp(excite, 0, 1);
  ctx.save();
  ctx.fillStyle = 'rgba(255, 255, 255, 0.94)';
  if (style === 'star') star(ctx, x, y, Math.max(2.2, pw * 0.8) * grow);
  const big = style === 'single' ? 2.15 : 2.5;
  ellipse(ctx, x - 2.6, y - 3.4, big * grow, big * grow);
  ctx.fill();
  if (style !== 'single') {
    ctx.globalAlpha = 0.76;
    ellipse(ctx, x + 2.4, y + 3, 1.2 * grow, 1.2 * grow);
    ctx.fill();
  }
  ctx.restore();
}

function drawSpiral(ctx: Ctx, look: Look, e: Expression, w: number, v: number, side: -1 | 1): void {
  const turns = 2.25,
    segs = 44,
    r = 0.86 * Math.min(w, v);
  ctx.save();
  ctx.rotate(side * e.dizzyPhase);
  ctx.strokeStyle = look.pupil;
  ctx.lineWidth = 1.5;
  ctx.beginPath();
  for (let i = 0; i <= segs; i++) {
    const t = i / segs,
      a = side * t * turns * Math.PI * 2;
    const px = Math.cos(a) * r * t,
      py = Math.sin(a) * r * t;
    if (i === 0) ctx.moveTo(px, py);
    else ctx.lineTo(px, py);
  }
  ctx.stroke();
  ctx.fillStyle = '#ffffff';
  ellipse(
    ctx,
    Math.cos(-2 * e.dizzyPhase) * r * 0.55,
    Math.sin(-2 * e.dizzyPhase) * r * 0.55,
    1.4,
    1.4,
  );
  ctx.fill();
  ctx.restore();
}

function eyeCentre(look: Look, side: -1 | 1, f: number): { x: number; y: number } {
  return { x: f + side * 23 * look.contour.eyeSpacing, y: -1 + 11 * look.contour.eyeOffsetY };
}

/** An odd-eyed cat's own top colour for the eye on `side`; null when both eyes match. */
export function oddEyeColour(look: Look, side: -1 | 1): string | null {
  const left = look.irisTop,
    right = look.rightIrisTop;
  if (!left || !right || left.trim().toLowerCase() === right.trim().toLowerCase()) return null;
  return side < 0 ? left : right;
}

export function drawEye(ctx: Ctx, look: Look, e: Expression, side: -1 | 1, f: number): void {
  const c = look.contour;
  const { x, y } = eyeCentre(look, side, f);
  const w = (14.8 * c.eyeScale + e.hunch) * (1 + 0.06 * e.curiosity + 0.09 * e.scruff);
  const vFull =
    (13.4 * c.eyeScale * c.eyeAspect - 0.5 * e.hunch) * (1 + 0.09 * e.curiosity + 0.13 * e.scruff);
  const state = eyeState(e);
  ctx.save();
  ctx.translate(x, y);
  ctx.lineCap = 'round';
  // An odd-eyed cat keeps its right eye's colour in the closed lines.
  const own = oddEyeColour(look, side);
  if (state !== 'open') {
    const rise = drawClosedEye(ctx, look, state, w, own, side);
    ctx.restore();
    drawBrow(ctx, look, x, y - vFull * rise, side);
    return;
  }
  const dizzy = e.dizzy;
  const d = dizzy > 0 ? 0 : eyeClosure(e);
  const v = Math.max(1.2, vFull * (1 - d));
  ctx.rotate(side * 0.1 * (0.25 + 0.75 * e.hunch) * (1 - 0.8 * e.scruff) - side * c.eyeTilt);
  const eye = new Path2D();
  eye.ellipse(0, 0, w, v, 0, 0, Math.PI * 2);
  const lid = dizzy <= 0.2 ? upperLid(e, c.eyeSquint, v, side) : null;
  ctx.save();
  if (lid) {
    const cut = new Path2D();
    cut.moveTo(-w - 2, lid[0]);
    cut.lineTo(w + 2, lid[1]);
    cut.lineTo(w + 2, v + 2);
    cut.lineTo(-w - 2, v + 2);
    cut.closePath();
    ctx.clip(cut);
  }
  const lined = !!look.eyeliner && dizzy <= 0.5 && !lid && v > 2.6;
  const shape = lined ? linedEye(w, v, side) : eye;
  ctx.fillStyle = irisFill(ctx, look, v, side);
  ctx.fill(shape);
  ctx.save();
  ctx.clip(shape);
  if (dizzy > 0.04) drawSpiral(ctx, look, e, w, v, side);
  if (v > 3.2 && dizzy < 0.96) {
    ctx.globalAlpha = 1 - dizzy;
    drawGaze(ctx, look, e, w, v, side);
    ctx.globalAlpha = 1;
  }
  ctx.restore();
  if (lined) {
    ctx.beginPath();
    linerCurve(ctx, w, v, side);
    ctx.lineTo(side * w * 1.38, -v * 0.7);
    ctx.strokeStyle = look.eyeliner!;
    ctx.lineWidth = Math.max(0.9, 0.088 * v);
    ctx.stroke();
  } else if (look.eyeRim && v > 2.2) {
    ctx.strokeStyle = look.eyeRim;
    ctx.lineWidth = 1.25;
    ctx.stroke(shape);
  }
  ctx.restore();
  if (lid) {
    ctx.beginPath();
    ctx.moveTo(-w, lid[0]);
    ctx.lineTo(w, lid[1]);
    ctx.strokeStyle = look.eyeRim ?? look.outline ?? look.squint;
    ctx.lineWidth = 1.9;
    ctx.stroke();
  }
  ctx.restore();
  drawBrow(ctx, look, x, y - v - 5.5, side);
}

/** A closed eye's line: asleep, happy or squinting. Returns how high over it, in eye heights, the brow sits. */
function drawClosedEye(
  ctx: Ctx,
  look: Look,
  state: Exclude<EyeState, 'open'>,
  w: number,
  own: string | null,
  side: -1 | 1,
): number {
  if (state === 'sleeping') {
    ctx.beginPath();
    ctx.moveTo(-w * 0.8, 0);
    ctx.quadraticCurveTo(0, 5, w * 0.8, 0);
    ctx.strokeStyle = side > 0 && own ? own : look.squint;
    ctx.lineWidth = side > 0 && own ? 3.15 : 2.9;
    ctx.stroke();
    return 0.4;
  }
  if (state === 'happy') {
    ctx.beginPath();
    ctx.moveTo(-w * 0.78, 2);
    ctx.quadraticCurveTo(0, -7, w * 0.78, 2);
    ctx.strokeStyle = side > 0 && own ? own : look.squint;
    ctx.lineWidth = side > 0 && own ? 3.15 : 2.9;
    ctx.stroke();
    return 0.6;
  }
  ctx.beginPath();
  ctx.moveTo(-w * 0.82, 0.5);
  ctx.quadraticCurveTo(0, -1.6, w * 0.82, 0.5);
  if (own) {
    ctx.save();
    ctx.globalAlpha *= 0.48;
    ctx.strokeStyle = own;
    ctx.lineWidth = 4.6;
    ctx.stroke();
    ctx.restore();
  } else if (look.squintGlow) {
    ctx.strokeStyle = look.squintGlow;
    ctx.lineWidth = 4.4;
    ctx.stroke();
  }
  ctx.strokeStyle = own ?? look.squint;
  ctx.lineWidth = own ? 3 : 2.8;
  ctx.stroke();
  return 0.45;
}

/**
 * The upper lid's cut at the eye's two corners: a straight cut for a squinting contour, slanted
 * for anger, a glance at the tail or impatience for a treat; null when the eye is open full.
 */
function upperLid(e: Expression, squint: number, v: number, side: -1 | 1): [number, number] | null {
  const slant = Math.max(e.anger, 0.45 * e.tailGlance, 0.62 * e.treatImpatience);
  if (slant > 0.04) {
    const base = -v + 1.12 * squint * v;
    const outer = base + 0.56 * slant * v,
      inner = base + 0.9 * slant * v;
    return side < 0 ? [outer, inner] : [inner, outer];
  }
  if (squint > 0.02) {
    const cut = -v + 1.12 * squint * v;
    return [cut, cut];
  }
  return null;
}

/** The eyeliner's upper curve across the eye, from its inner corner out past the outer one. */
function linerCurve(
  p: Pick<Path2D, 'moveTo' | 'lineTo'>,
  w: number,
  v: number,
  side: -1 | 1,
): void {
  const n = 24;
  for (let i = 0; i <= n; i++) {
    const u = -1.06 + (2.12 * i) / n;
    const px = u * w * side,
      py = -(0.78 + 0.18 * u - 0.68 * u * u) * v;
    if (i === 0) p.moveTo(px, py);
    else p.lineTo(px, py);
  }
}

/** The eye's outline under eyeliner: the liner's curve over, the ellipse's lower half under. */
function linedEye(w: number, v: number, side: -1 | 1): Path2D {
  const shape = new Path2D();
  linerCurve(shape, w, v, side);
  shape.ellipse(0, 0, w, v, 0, side > 0 ? 0 : Math.PI, side > 0 ? Math.PI : 0, side < 0);
  shape.closePath();
  return shape;
}

/** The iris's colour on `side`, top to bottom where the two differ. */
function irisFill(ctx: Ctx, look: Look, v: number, side: -1 | 1): string | CanvasGradient {
  const top = side < 0 ? look.irisTop : look.rightIrisTop,
    bottom = side < 0 ? look.irisBottom : look.rightIrisBottom;
  if (top === bottom) return top;
  const g = ctx.createLinearGradient(0, -v, 0, v);
  g.addColorStop(0, top);
  g.addColorStop(1, bottom);
  return g;
}

/** The pupil where the gaze puts it in the eye's room, crossed toward the nose for a boop. */
function drawGaze(ctx: Ctx, look: Look, e: Expression, w: number, v: number, side: -1 | 1): void {
  const ps = pupilSize(look, e);
  const pw = Math.min(ps.w, w * 0.82),
    ph = Math.min(ps.h, v * 0.92);
  const roomX = Math.max(0, w - pw - 1.5),
    roomY = Math.max(0, v - ph - 1);
  let px = clamp(e.gazeX, -1, 1) * roomX,
    py = clamp(e.gazeY, -1, 1) * roomY;
  if (e.crossEyes > 0) {
    px += (-side * roomX - px) * e.crossEyes;
    py += (0.48 * roomY - py) * e.crossEyes;
  }
  drawPupil(ctx, look, { w: pw, h: ph }, px, py);
  drawCatchlights(ctx, look, e, px, py, pw);
}

function drawBrow(ctx: Ctx, look: Look, x: number, y: number, side: -1 | 1): void {
  const style = look.contour.eyebrowStyle;
  if (style === 'none') return;
  const k = look.contour.eyeScale;
  ctx.save();
  ctx.translate(x, y);
  ctx.strokeStyle = look.eyebrow;
  ctx.fillStyle = look.eyebrow;
  ctx.lineCap = 'round';
  // "inward" is toward the nose: -side.
  const inward = -side;
  switch (style) {
    case 'thick':
      ellipse(ctx, 0, 0, 5.4 * k, 3.3 * k, side * 0.12);
      ctx.fill();
      break;
    case 'angry':
      ctx.lineWidth = 2.6;
      ctx.beginPath();
      ctx.moveTo(-inward * 8 * k, -3);
      ctx.lineTo(inward * 7 * k, 3);
      ctx.stroke();
      break;
    case 'worried':
      ctx.lineWidth = 2.3;
      ctx.beginPath();
      ctx.moveTo(-inward * 8 * k, 2);
      ctx.quadraticCurveTo(0, 1, inward * 7 * k, -4);
      ctx.stroke();
      break;
    default:
      ctx.lineWidth = 2;
      ctx.beginPath();
      ctx.moveTo(-7 * k, 1.5);
      ctx.quadraticCurveTo(0, -3, 7 * k, 1.5);
      ctx.stroke();
  }
  ctx.restore();
}
