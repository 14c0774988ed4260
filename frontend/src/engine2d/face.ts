// The drawn cat's head: ears, face markings, eyes, brows, nose, mouth, whiskers
// and blush, in head space (origin at the head point, turned with the head,
// features shifted sideways by the face turn).

import { withAlpha } from './colour';
import { ellipse } from './ellipse';
import { type Expression, restExpression } from './expression';
import { drawEye } from './eyes';
import type { Look } from './looks';

export { withAlpha };
// The face's rules include its eyes'.
export { type Expression, restExpression };
export {
  type EyeState,
  type PupilSize,
  eyeClosure,
  eyeState,
  oddEyeColour,
  pupilSize,
} from './eyes';

type Ctx = CanvasRenderingContext2D;

// --- ears -------------------------------------------------------------------

const UPRIGHT = new Set(['cat', 'round', 'tall', 'small', 'wide']);

/** Outer and inner outlines of an ear in ear units: base at y 20, the right-hand ear (outward is +x). */
export function earPaths(shape: string): { outer: Path2D; inner: Path2D | null } {
  switch (shape) {
    case 'round':
      return {
        outer: new Path2D('M-17.5 20L-17.5 2A17.5 17.5 0 0 1 17.5 2L17.5 20Z'),
        inner: new Path2D('M-10 18L-10 4A10 10 0 0 1 10 4L10 18Z'),
      };
    case 'tall':
      return {
        outer: new Path2D('M-16 20C-17 0-12-20-1-35C3-30 11-12 15 4C16 11 16 16 15 20Z'),
        inner: new Path2D('M-9 16C-10 2-7-12-1-24C2-18 7-6 9 6C10 11 9 14 8 16Z'),
      };
    case 'small':
      return {
        outer: new Path2D('M-15 20C-15 4-11-8-1-20C4-15 10-4 14 6C15 12 15 17 14 20Z'),
        inner: new Path2D('M-8 17C-8 7-6-1-1-9C2-5 6 1 8 8C8 12 8 15 7 17Z'),
      };
    case 'wide':
      return {
        outer: new Path2D('M-23 20C-23 4-16-12-2-27C4-22 16-8 22 6C23 11 23 16 22 20Z'),
        inner: new Path2D('M-14 16C-14 5-10-5-2-15C2-12 10-3 13 6C14 11 13 14 12 16Z'),
      };
    case 'folded':
      return {
        outer: new Path2D('M-16 20C-17 10-12 2-2-1C8-1 16 4 18 12C17 17 13 20 10 20Z'),
        inner: new Path2D('M-7 16C-4 11 4 9 12 13C10 15 6 16 2 16Z'),
      };
    case 'floppy':
      return {
        outer: new Path2D('M-14 20C-16 8-6 2 6 6C16 12 20 34 15 54C11 62 2 58 0 46Z'),
        inner: null,
      };
    default:
      return {
        outer: new Path2D('M-17 20C-18 4-14-10-5-21C0-17 9-6 16 6C17 11 17 16 16 20Z'),
        inner: new Path2D('M-10 16C-11 5-9-5-4-13C0-10 6-2 10 7C11 11 10 14 9 16Z'),
      };
  }
}

export interface EarPlacement {
  x: number;
  y: number;
  rotation: number;
  scale: number;
}

/** Where one ear sits on the head (side -1 left, +1 right). */
export function earPlacement(look: Look, e: Expression, side: -1 | 1): EarPlacement {
  const c = look.contour,
    shape = c.earShape,
    j = c.jawSquareness,
    h = c.headWidth;
  const perk = e.earPerk;
  const back = perk < 0 ? 6 * -perk : 0,
    down = perk < 0 ? 11 * -perk : 0;
  const spread =
    (33 * (0.45 + 0.55 * h) + 5 * j + (shape === 'floppy' ? 6.5 : shape === 'folded' ? 3.5 : 0)) *
    c.earSpacing;
  const y =
    -28 -
    2.5 * j -
    (c.faceShape === 'oval' ? 3.5 : 0) +
    (shape === 'floppy' ? 11.5 : shape === 'folded' ? 5.5 : 0) +
    down;
  const base =
    shape === 'wide' ? 0.28 : shape === 'folded' ? 0.34 : shape === 'floppy' ? 0.14 : 0.08;
  const twitch = 0.12 * Math.sin(Math.PI * e.earTwitch) + e.earFlick + 0.44 * e.groomEarPress;
  return {
    x: side * (spread + back) + 0.18 * e.faceTurn,
    y,
    rotation: side * (base + c.earTilt - perk + twitch),
    scale: c.earScale,
  };
}

function earFill(
  ctx: Ctx,
  colour: string,
  tip: string | null,
  fade: boolean,
): string | CanvasGradient {
  if (!fade) return colour;
  const g = ctx.createLinearGradient(0, -30, 0, 20);
  g.addColorStop(0, tip ?? colour);
  g.addColorStop(0.58, colour);
  g.addColorStop(0.78, withAlpha(colour, 0.5));
  g.addColorStop(0.95, withAlpha(colour, 0));
  return g;
}

/**
 * One ear, in one of three passes: upright ears stand behind the head ("behind") and their
 * fill is laid again over the head's outline ("join") so ear and head meet without a line;
 * folded and floppy ears lie in front of it ("front").
 */
export function drawEar(
  ctx: Ctx,
  look: Look,
  e: Expression,
  side: -1 | 1,
  pass: 'behind' | 'join' | 'front',
): void {
  const shape = look.contour.earShape;
  if (shape === 'none') return;
  const upright = UPRIGHT.has(shape);
  if (upright === (pass === 'front')) return;
  const fillOnly = pass === 'join';
  const p = earPlacement(look, e, side);
  const outerColour =
    look.pattern === 'calico'
      ? ((side < 0 ? look.mask : look.calicoPatch) ?? look.earOuter)
      : look.earOuter;
  const fade = upright && look.earFade;
  const { outer, inner } = earPaths(shape);
  ctx.save();
  ctx.translate(p.x, p.y);
  ctx.rotate(p.rotation);
  ctx.scale(side * p.scale, p.scale);
  ctx.fillStyle = earFill(ctx, outerColour, look.earTip, fade);
  ctx.fill(outer);
  if (look.outline && !fillOnly) {
    ctx.strokeStyle = look.outline;
    ctx.lineWidth = 1.85 / Math.max(0.7, p.scale);
    ctx.stroke(outer);
  }
  if (look.earInner) {
    if (shape === 'floppy') {
      ellipse(ctx, 8, 30, 6.2, 13.5, -0.2);
      ctx.fillStyle = look.earInner;
      ctx.fill();
    } else if (inner) {
      ctx.fillStyle = earFill(ctx, look.earInner, null, fade);
      ctx.fill(inner);
    }
  }
  if (shape === 'folded' && !fillOnly) strokeEarFold(ctx, look);
  if (look.earTuft && upright) {
    ctx.strokeStyle = look.earTuft;
    ctx.lineWidth = 1.3;
    ctx.lineCap = 'round';
    for (const [x0, x1] of [
      [-4, -7],
      [2, 1],
    ] as const) {
      ctx.beginPath();
      ctx.moveTo(x0, 16);
      ctx.quadraticCurveTo(x0 - 1, 9, x1, 4);
      ctx.stroke();
    }
  }
  ctx.restore();
}

// --- face markings -------------------------------------------------------------

export function drawFaceMarkings(ctx: Ctx, look: Look, f: number): void {
  const pattern = look.pattern;
  if ((pattern === 'bicolor' || look.kind === 'ragdoll') && look.mask) {
    ctx.beginPath();
    ctx.moveTo(f - 44, -14);
    ctx.quadraticCurveTo(f - 20, -30, f, -32);
    ctx.quadraticCurveTo(f + 20, -30, f + 44, -14);
    ctx.quadraticCurveTo(f + 40, 6, f + 30, 16);
    ctx.quadraticCurveTo(f + 12, 6, f, -11);
    ctx.quadraticCurveTo(f - 12, 6, f - 30, 16);
    ctx.quadraticCurveTo(f - 40, 6, f - 44, -14);
    ctx.fillStyle = look.mask;
    ctx.fill();
  } else if (pattern === 'siamese' && look.mask) {
    const g = ctx.createRadialGradient(f, 3, 4, f, 3, 42);
    g.addColorStop(0, look.mask);
    g.addColorStop(0.7, withAlpha(look.mask, 0.85));
    g.addColorStop(1, withAlpha(look.mask, 0));
    ellipse(ctx, f, 3, 42, 27);
    ctx.fillStyle = g;
    ctx.fill();
  } else if (pattern === 'calico') {
    if (look.mask) {
      ellipse(ctx, -34 + 0.4 * f, -18, 34 / 2 + 4, 28 / 2 + 3, -0.25);
      ctx.fillStyle = look.mask;
      ctx.fill();
    }
    if (look.calicoPatch) {
      ellipse(ctx, 36 + 0.4 * f, -16, 32 / 2 + 4, 26 / 2 + 3, 0.3);
      ctx.fillStyle = look.calicoPatch;
      ctx.fill();
    }
  } else if (pattern === 'tabby' && look.stripe) {
    ctx.strokeStyle = look.stripe;
    ctx.lineCap = 'round';
    ctx.globalAlpha = 0.78;
    ctx.lineWidth = 3.2;
    for (const dx of [-9, 0, 9]) {
      ctx.beginPath();
      ctx.moveTo(f + dx * 1.1, -36);
      ctx.quadraticCurveTo(f + dx * 0.9, -28, f + dx * 0.7, -21);
      ctx.stroke();
    }
    ctx.lineWidth = 2.8;
    for (const s of [-1, 1]) {
      for (const y of [4, 11]) {
        ctx.beginPath();
        ctx.moveTo(f + s * 58, y);
        ctx.quadraticCurveTo(f + s * 50, y - 2, f + s * 42, y + 1);
        ctx.stroke();
      }
    }
    ctx.globalAlpha = 1;
  }
  if (pattern === 'tuxedo' && look.bib) {
    ellipse(ctx, f, 22, 13, 7.5);
    ctx.fillStyle = look.bib;
    ctx.fill();
  }
  for (const s of look.spots) {
    if (s.part !== 'head') continue;
    ctx.save();
    ctx.globalAlpha = s.opacity ?? 0.85;
    ellipse(ctx, f + 52 * s.x, 36 * s.y, Math.max(2, s.rx), Math.max(2, s.ry), s.rotation ?? 0);
    ctx.fillStyle = s.color;
    ctx.fill();
    ctx.restore();
  }
}

/** The crease across a folded ear, in ear space. */
export function strokeEarFold(ctx: Ctx, look: Look): void {
  ctx.strokeStyle = look.outline ?? withAlpha('#000000', 0.3);
  ctx.lineWidth = 1.2;
  ctx.beginPath();
  ctx.moveTo(-12, 8);
  ctx.quadraticCurveTo(2, 3, 15, 11);
  ctx.stroke();
}

// --- nose, mouth, whiskers, blush ------------------------------------------------

function drawNose(ctx: Ctx, look: Look, e: Expression, f: number): void {
  const c = look.contour;
  if (!look.nose || c.noseShape === 'none') return;
  const y = 11.4 + 7 * c.noseOffsetY - 1.4 * e.crossEyes - 1.3 * Math.max(e.yawn, 0.85 * e.yowl);
  ctx.save();
  ctx.translate(f, y);
  ctx.scale(c.noseScale, c.noseScale);
  ctx.fillStyle = look.nose;
  switch (c.noseShape) {
    case 'round':
      ellipse(ctx, 0, 0.6, 4.3, 3.3);
      ctx.fill();
      ctx.fillStyle = 'rgba(255, 255, 255, 0.45)';
      ellipse(ctx, -1.3, -0.6, 1.3, 0.9);
      ctx.fill();
      break;
    case 'small':
      ellipse(ctx, 0, 0.5, 2.6, 2);
      ctx.fill();
      break;
    default: {
      const hw = c.noseShape === 'wide' ? 6.2 : 4.1;
      ctx.beginPath();
      ctx.moveTo(-hw, -1.8);
      ctx.quadraticCurveTo(0, -3, hw, -1.8);
      ctx.quadraticCurveTo(hw * 0.25, 3, 0, 3);
      ctx.quadraticCurveTo(-hw * 0.25, 3, -hw, -1.8);
      ctx.fill();
    }
  }
  ctx.restore();
}

function drawMouth(ctx: Ctx, look: Look, e: Expression, f: number): void {
  const c = look.contour;
  const open = Math.max(e.yawn, e.yowl);
  const ink = look.mouth ?? look.outline ?? withAlpha(look.squint, 0.8);
  if (open > 0.04) {
    const yawning = e.yawn >= e.yowl;
    const a = open;
    const hw = yawning ? 4.2 + 5.2 * a : 4.4 + 5 * a,
      depth = yawning ? 2 + 11.4 * a : 2 + 10.6 * a,
      y = yawning ? 17.2 : 16.8;
    ctx.save();
    ctx.translate(f, 0);
    ctx.beginPath();
    ctx.moveTo(-hw, y);
    ctx.quadraticCurveTo(0, y - 2.5, hw, y);
    ctx.quadraticCurveTo(hw * 0.9, y + depth, 0, y + depth);
    ctx.quadraticCurveTo(-hw * 0.9, y + depth, -hw, y);
    ctx.closePath();
    ctx.fillStyle = yawning ? '#6d2c3e' : '#632234';
    ctx.fill();
    ctx.save();
    ctx.clip();
    ellipse(ctx, 0, y + depth * 0.95, hw * 0.7, depth * 0.4);
    ctx.fillStyle = '#f489a0';
    ctx.fill();
    ctx.restore();
    ctx.strokeStyle = ink;
    ctx.lineWidth = 1.3;
    ctx.stroke();
    ctx.restore();
  }
  if (look.mouth && c.mouthShape !== 'none' && open <= 0.12) {
    const s = c.mouthScale;
    ctx.save();
    ctx.translate(f, 16.6 + 7 * c.mouthOffsetY);
    ctx.scale(s, s);
    ctx.strokeStyle = look.mouth;
    ctx.lineWidth = 1.35 / Math.max(0.75, Math.sqrt(s));
    ctx.lineCap = 'round';
    ctx.beginPath();
    switch (c.mouthShape) {
      case 'smile':
        ctx.moveTo(-6, -0.5);
        ctx.quadraticCurveTo(0, 5, 6, -0.5);
        break;
      case 'flat':
        ctx.moveTo(-5, 1);
        ctx.quadraticCurveTo(0, 1.8, 5, 1);
        break;
      default:
        ctx.moveTo(-6, 0);
        ctx.quadraticCurveTo(-3, 3.8, 0, 0);
        ctx.quadraticCurveTo(3, 3.8, 6, 0);
    }
    ctx.stroke();
    if (c.mouthShape === 'blep') {
      ellipse(ctx, 1.6, 3.6, 2.2, 2.6);
      ctx.fillStyle = '#f489a0';
      ctx.fill();
    }
    ctx.restore();
  }
  if (e.lick > 0.08) {
    ellipse(ctx, f + 1, 21 + 2 * e.lick, 3 * e.lick + 1, 3.6 * e.lick + 0.6);
    ctx.fillStyle = '#f489a0';
    ctx.fill();
  }
}

function drawWhiskers(ctx: Ctx, look: Look, e: Expression, f: number): void {
  const wh = look.whiskers;
  if (wh.count <= 0 || wh.length <= 0.01) return;
  ctx.strokeStyle = wh.color;
  ctx.lineWidth = wh.width;
  ctx.lineCap = 'round';
  const x0 = 34 * (0.55 + 0.45 * look.contour.headWidth);
  const ys = wh.count === 2 ? [17, 23] : [16, 21, 26];
  for (const s of [-1, 1]) {
    ys.forEach((y, i) => {
      const len = Math.max(8, 12 - s * 0.55 * e.faceTurn) * wh.length;
      const droop = (2 + 1.1 * i) * Math.min(1.25, wh.length);
      ctx.beginPath();
      ctx.moveTo(f + s * x0, y);
      ctx.quadraticCurveTo(f + s * (x0 + len * 0.6), y - 1 + i, f + s * (x0 + len), y + droop);
      ctx.stroke();
    });
  }
}

function drawBlush(ctx: Ctx, look: Look, e: Expression, f: number): void {
  const c = look.contour;
  const g = Math.max(
    look.blushAlways ? 0.62 : 0,
    e.squint,
    1.15 * e.chin,
    0.85 * e.knead,
    1.25 * e.treatBliss,
  );
  const y = 13 + 6 * c.eyeOffsetY;
  if (look.blush) {
    if (g <= 0.12) return;
    ctx.fillStyle = withAlpha(look.blush, 0.42 * Math.min(1.25, g));
    for (const s of [-1, 1]) {
      ellipse(
        ctx,
        f + s * 30 * (0.55 + 0.45 * c.eyeSpacing),
        y,
        8.5 * c.blushScale,
        4.6 * c.blushScale,
      );
      ctx.fill();
    }
    return;
  }
  const a = Math.max(
    look.blushAlways ? 0.28 : 0,
    e.chin > 0.05 ? 0.24 : 0,
    e.treatBliss > 0.05 ? 0.34 : 0,
  );
  if (a <= 0) return;
  ctx.fillStyle = withAlpha('#ffa8ba', a);
  for (const s of [-1, 1]) {
    ellipse(
      ctx,
      f + s * 30 * (0.55 + 0.45 * c.eyeSpacing),
      y,
      7.5 * c.blushScale,
      4 * c.blushScale,
    );
    ctx.fill();
  }
}

/** Markings, eyes, brows, nose, mouth, whiskers and blush; the context is in head space. */
export function drawFace(ctx: Ctx, look: Look, e: Expression): void {
  drawFaceMarkings(ctx, look, 0.72 * e.faceTurn);
  drawFaceFeatures(ctx, look, e);
}

/** Blush, eyes, nose, mouth and whiskers without the coat's markings (over a painted head). */
export function drawFaceFeatures(ctx: Ctx, look: Look, e: Expression): void {
  const f = 0.72 * e.faceTurn;
  drawBlush(ctx, look, e, f);
  drawEye(ctx, look, e, -1, f);
  drawEye(ctx, look, e, 1, f);
  drawNose(ctx, look, e, f);
  drawMouth(ctx, look, e, f);
  drawWhiskers(ctx, look, e, f);
}
