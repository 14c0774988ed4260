// A skin's painted parts over the drawn 2D cat: each template picture is laid onto the live rig
// after the engine's frame (tail along its curve, feet, ears, body, head, arms), and the rig's
// animated face is drawn again over a painted head, so the painted cat still blinks and talks.

import type { PartsFrame } from '../engine2d/engine';
import { bodyPath, footEllipses, headPoint, shortRestPaw, spinePoint } from '../engine2d/rig';
import { drawFaceFeatures, earPaths, earPlacement, strokeEarFold } from '../engine2d/face';
import { cachedImage, enterCatSpace } from './accessories2d';
import {
  ImageCache,
  PART_TEMPLATES,
  type PartName,
  type Pt,
  canvasOf,
  cubicAt,
  partImage,
  pixelsOf,
  templateScale,
  unrollTail,
} from './partTemplates';

type Ctx = CanvasRenderingContext2D;

const TAIL_STRIP_W = 192,
  TAIL_STRIP_H = 48,
  TAIL_SAMPLES = 29;
const LYING = new Set(['folded', 'floppy']);

const strips = new ImageCache<HTMLCanvasElement>(8);

/** The tail picture unrolled along its template curve, made once per picture. */
function tailStrip(url: string, img: HTMLImageElement): HTMLCanvasElement | null {
  const hit = strips.get(url);
  if (hit) return hit;
  const px = pixelsOf(
    img,
    img.naturalWidth || PART_TEMPLATES.tail.w,
    img.naturalHeight || PART_TEMPLATES.tail.h,
  );
  const out = px && canvasOf(unrollTail(px, TAIL_STRIP_W, TAIL_STRIP_H, 9 * 0.84));
  if (!out) return null;
  strips.set(url, out);
  return out;
}

/** Draws the picture of a part centred at (0, 0), `sx` and `sy` times its template size. */
function drawPart(ctx: Ctx, img: HTMLImageElement, part: PartName, sx = 1, sy = 1, dx = 0, dy = 0) {
  const t = PART_TEMPLATES[part],
    s = templateScale(part);
  const w = (t.w / s) * sx,
    h = (t.h / s) * sy;
  ctx.drawImage(img, dx - w / 2, dy - h / 2, w, h);
}

/**
 * Lays the skin's painted parts over the cat. Returns false when nothing was drawn (no part has
 * a picture yet). `wake` runs when a picture that was still loading arrives.
 */
export interface PartsDrawOptions {
  /** Runs when a picture that was still loading arrives. */
  wake?: () => void;
  /** The caller has applied the view and peek transforms already. */
  inCatSpace?: boolean;
  /** The caller draws the arms itself. */
  skipArms?: boolean;
  /** Leaves the marks, edge paws and key bubbles under the painted parts (thumbnails). */
  skipOverlays?: boolean;
}

export function drawCustomParts2D(
  frame: PartsFrame,
  parts: unknown,
  opts: PartsDrawOptions = {},
): boolean {
  const { wake, inCatSpace = false } = opts;
  const img = (part: PartName) => {
    const url = partImage(parts, part);
    return url ? { url, img: cachedImage(url, wake) } : null;
  };
  const got = {
    tail: img('tail'),
    hindLegs: img('hindLegs'),
    ears: img('ears'),
    body: img('body'),
    head: img('head'),
    leftArm: img('leftArm'),
    rightArm: img('rightArm'),
  };
  if (!Object.values(got).some((g) => g?.img)) return false;
  const { ctx, rig } = frame;
  const look = rig.look,
    pose = rig.pose;
  const peek = frame.peekAmount;
  ctx.save();
  if (!inCatSpace) enterCatSpace(frame);
  const outline = look.kind === 'ragdoll' ? '#4e4239' : look.outline;
  const pawLine = look.kind === 'ragdoll' ? '#5d5148' : (look.outline ?? null);
  const path = bodyPath(rig);

  // Tail.
  if (got.tail?.img && frame.tail && peek < 0.55) {
    const strip = tailStrip(got.tail.url, got.tail.img);
    if (strip) {
      ctx.save();
      ctx.globalAlpha = peek > 0.02 ? Math.max(0, 1 - 1.9 * peek) : 1;
      const half =
        (look.kind === 'ragdoll' ? 10.1 : look.tailFluffy ? 10 : look.tailWidth / 2) + 0.35;
      drawTailStrip(ctx, strip, frame.tail, half, outline);
      if (look.kind === 'ragdoll' || look.tailFluffy)
        drawTailTuft(ctx, strip, frame.tail, look.kind === 'ragdoll' ? [12.2, 10.6] : [11.8, 10.2]);
      ctx.restore();
    }
  }

  // Hind feet: the template holds both, 34 units either side of its middle.
  if (got.hindLegs?.img && peek < 0.45) {
    footEllipses(rig).forEach((e, i) => {
      const side = i === 0 ? -1 : 1;
      ctx.save();
      ctx.beginPath();
      ctx.ellipse(e.x, e.y, e.rx, e.ry, e.rot, 0, Math.PI * 2);
      ctx.save();
      ctx.clip();
      drawPart(ctx, got.hindLegs!.img!, 'hindLegs', 1, 1, e.x - side * 34, e.y);
      ctx.restore();
      if (pawLine) {
        ctx.strokeStyle = pawLine;
        ctx.lineWidth = 1.6;
        ctx.stroke();
      }
      ctx.restore();
    });
  }

  const head = headPoint(rig);
  const inHead = (draw: () => void) => {
    ctx.save();
    ctx.translate(head.x, head.y);
    ctx.rotate(pose.headTilt);
    draw();
    ctx.restore();
  };

  // Ears clipped to their shape: upright ones behind the head and kept off it, lying ones (folded,
  // floppy) in front of it, drawn after the head.
  const earShape = look.contour.earShape;
  const upright = !LYING.has(earShape);
  const drawEars = () => {
    if (!got.ears?.img || earShape === 'none') return;
    const { outer } = earPaths(earShape);
    for (const side of [-1, 1] as const) {
      ctx.save();
      if (upright) {
        const outside = new Path2D();
        outside.rect(-1e4, -1e4, 2e4, 2e4);
        outside.addPath(path);
        ctx.clip(outside, 'evenodd');
      }
      inHead(() => {
        const p = earPlacement(look, pose, side);
        ctx.translate(p.x, p.y);
        ctx.rotate(p.rotation);
        ctx.scale(side * p.scale, p.scale);
        ctx.clip(outer);
        ctx.scale(side, 1);
        const sx = earShape === 'wide' ? 1.24 : 1;
        const sy = earShape === 'tall' ? 1.36 : earShape === 'floppy' ? 1.5 : 1;
        const dy = earShape === 'tall' ? -6 : earShape === 'floppy' ? 12 : 0;
        drawPart(ctx, got.ears!.img!, 'ears', sx, sy, -side * 34 * sx, dy);
        ctx.scale(side, 1);
        if (outline) {
          ctx.strokeStyle = outline;
          ctx.lineWidth = 1.85 / Math.max(0.7, p.scale);
          ctx.stroke(outer);
        }
        if (earShape === 'folded') strokeEarFold(ctx, look);
      });
      ctx.restore();
    }
  };
  if (upright) drawEars();

  // Body and head, inside the cat's outline.
  const bodyImg = got.body?.img && peek < 0.65 ? got.body.img : null;
  const headImg = got.head?.img ?? null;
  if (bodyImg || headImg) {
    ctx.save();
    ctx.clip(path);
    if (bodyImg) {
      ctx.save();
      if (!headImg) {
        // Below the neck only: the drawn head stays the rig's.
        const l = spinePoint(rig, 0.38);
        const below = new Path2D();
        below.rect(l.x - 400, l.y, 800, 800);
        ctx.clip(below);
      }
      const a = spinePoint(rig, 0.38),
        b = spinePoint(rig, 0.7);
      const lean = (a.x - b.x) / Math.max(1, b.y - a.y);
      const fat = look.contour.bodyChubbiness * (1 + 0.085 * pose.sleep);
      ctx.translate(b.x, b.y - 8);
      ctx.transform(1, 0, -lean, 1, 0, 0);
      drawPart(ctx, bodyImg, 'body', fat * (look.contour.faceShape === 'yuumi' ? 1.14 : 1.06), 1.1);
      ctx.restore();
    }
    if (headImg) {
      inHead(() => {
        const yuumi = look.contour.faceShape === 'yuumi';
        const chin = yuumi ? 29.2 : bodyImg ? 35.5 : 32.5;
        const dip = yuumi ? 37.5 : bodyImg ? 42.5 : 38.5;
        const above = new Path2D();
        above.moveTo(-200, -300);
        above.lineTo(200, -300);
        above.lineTo(200, chin);
        above.lineTo(80, chin);
        above.quadraticCurveTo(0, 2 * dip - chin, -80, chin);
        above.lineTo(-200, chin);
        above.closePath();
        ctx.clip(above);
        const t = Math.max(-7, Math.min(7, 0.38 * pose.faceTurn));
        const wide = look.contour.headWidth * (1 + 0.08 * look.contour.jawSquareness);
        const high = look.contour.faceShape === 'oval' ? 1.05 : 1;
        // A wider copy first, so turned cheeks still cover the outline.
        ctx.save();
        const face = new Path2D();
        face.rect(-400, -400, 800, 800);
        face.ellipse(0.45 * t, 0, 50, 27, 0, 0, Math.PI * 2);
        ctx.clip(face, 'evenodd');
        drawPart(ctx, headImg, 'head', wide * (yuumi ? 1.28 : 1.14), high, 0.45 * t, 0);
        ctx.restore();
        drawPart(ctx, headImg, 'head', wide, high, t, 0);
      });
    }
    ctx.restore();
    if (outline) {
      ctx.strokeStyle = outline;
      ctx.lineWidth = 1.8;
      ctx.stroke(path);
    }
  }
  if (!upright) drawEars();

  // The face again over a painted head (or when painted ears fold back over the eyes).
  if (headImg || (got.ears?.img && pose.earPerk < -2.2 / 6)) {
    inHead(() => drawFaceFeatures(ctx, look, pose));
  }

  // Arms: resting on the body, curled in, and reaching for keys and the mouse.
  if (!opts.skipArms && peek < 0.45) {
    const k = scratchScale(frame.view.scale);
    const fade = look.dark && !bodyImg ? 0.06 : 0.12;
    for (const arm of frame.arms) {
      const part: PartName = arm.side === 'left' ? 'leftArm' : 'rightArm';
      const g = got[part];
      if (!g?.img) continue;
      const side = arm.side === 'left' ? -1 : 1;
      if (arm.idle > 0.01 && arm.shortRest) {
        // The short resting arm of a cat leaning over to the mouse.
        const at = shortRestPaw(rig),
          paw = activePaw(0);
        drawArmPicture(ctx, g.img, arm.shoulder, at, paw, arm.idle, fade, k, pawLine);
        drawToeLines(ctx, at, paw, arm.idle, look.pawLines ?? look.creases);
      } else if (arm.idle > 0.01) drawRestingLegPicture(ctx, rig, side, g.img, arm.idle, k);
      if (arm.curl > 0.01) {
        const paw = { rx: 12.5 * 0.78, ry: 11 * 0.78 };
        drawArmPicture(ctx, g.img, arm.shoulder, arm.curled, paw, arm.curl, fade, k, pawLine);
      }
      const active = Math.max(0, Math.min(1, 1.2 * (1 - arm.idle - arm.curl)));
      if (active > 0.01) {
        const paw = activePaw(arm.squash);
        drawArmPicture(ctx, g.img, arm.shoulder, arm.paw, paw, active, fade, k, pawLine);
        drawToeLines(ctx, arm.paw, paw, active, look.pawLines ?? look.creases);
      }
    }
  }
  ctx.restore();
  if (!opts.skipOverlays) {
    const head = !!headImg || !!got.ears?.img;
    const below = !!bodyImg || !!got.hindLegs?.img || !!got.leftArm?.img || !!got.rightArm?.img;
    if (head || below) frame.redrawOverlays(head, below);
  }
  return true;
}

/**
 * One painted arm for the fishing scene, from the shoulder to the hand on the rod, at full
 * strength. False when the skin has no picture for that arm, so the engine draws its own.
 */
export function drawCustomFishingArm(
  ctx: Ctx,
  parts: unknown,
  look: { outline: string | null; kind: string },
  side: 'left' | 'right',
  shoulder: Pt,
  hand: Pt,
  squash: number,
  wake?: () => void,
): boolean {
  const url = partImage(parts, side === 'left' ? 'leftArm' : 'rightArm');
  const img = url ? cachedImage(url, wake) : null;
  if (!img) return false;
  const t = ctx.getTransform();
  const k = scratchScale(Math.hypot(t.a, t.b) || 1);
  const line = look.kind === 'ragdoll' ? '#5d5148' : look.outline;
  drawArmPicture(ctx, img, shoulder, hand, activePaw(squash), 1, 0, k, line);
  return true;
}

/** The tail strip laid slice by slice along the live tail curve, over an outline stroke. */
function drawTailStrip(
  ctx: Ctx,
  strip: HTMLCanvasElement,
  curve: [Pt, Pt, Pt, Pt],
  half: number,
  outline: string | null,
): void {
  const pts: Pt[] = [];
  for (let i = 0; i < TAIL_SAMPLES; i++) pts.push(cubicAt(curve, i / (TAIL_SAMPLES - 1)));
  if (outline) {
    ctx.strokeStyle = outline;
    ctx.lineCap = 'round';
    ctx.lineWidth = 2 * half + 3.4;
    ctx.beginPath();
    ctx.moveTo(curve[0].x, curve[0].y);
    ctx.bezierCurveTo(curve[1].x, curve[1].y, curve[2].x, curve[2].y, curve[3].x, curve[3].y);
    ctx.stroke();
  }
  const slice = TAIL_STRIP_W / (TAIL_SAMPLES - 1);
  for (let i = 0; i < TAIL_SAMPLES - 1; i++) {
    const a = pts[i]!,
      b = pts[i + 1]!;
    const len = Math.hypot(b.x - a.x, b.y - a.y);
    if (len < 0.01) continue;
    ctx.save();
    ctx.translate(a.x, a.y);
    ctx.rotate(Math.atan2(b.y - a.y, b.x - a.x));
    ctx.beginPath();
    ctx.roundRect(-0.4, -half, len + 0.8, 2 * half, i === 0 || i === TAIL_SAMPLES - 2 ? half : 0);
    ctx.clip();
    ctx.drawImage(strip, i * slice, 0, slice, TAIL_STRIP_H, -0.4, -half, len + 0.8, 2 * half);
    ctx.restore();
  }
}

const activePaw = (squash: number) => ({
  rx: 14.8 * (1 + 0.14 * squash) * 0.78,
  ry: 12 * (1 - 0.12 * squash) * 0.78,
});

/** Pixels per cat unit of the scratch canvas: twice the view's, kept within 1.5 to 2.5 times. */
function scratchScale(view: number): number {
  return view * Math.max(1.5, Math.min(2.5, 2 / Math.max(0.5, Math.min(1.5, view))));
}

let scratch: HTMLCanvasElement | null = null;

/**
 * Paints through the scratch canvas over `box` (cat units): `paint` draws in cat space, the
 * result is faded in along `from` -> `to` over the first `fade` of the way and laid on the cat
 * at `alpha`.
 */
function layThroughScratch(
  ctx: Ctx,
  box: { x: number; y: number; w: number; h: number },
  k: number,
  paint: (s: Ctx) => void,
  from: Pt,
  to: Pt,
  fade: number,
  alpha: number,
): void {
  const W = Math.ceil(box.w * k),
    H = Math.ceil(box.h * k);
  if (W < 1 || H < 1 || W > 4096 || H > 4096) return;
  scratch ??= document.createElement('canvas');
  if (scratch.width < W) scratch.width = W;
  if (scratch.height < H) scratch.height = H;
  const s = scratch.getContext('2d');
  if (!s) return;
  s.setTransform(1, 0, 0, 1, 0, 0);
  s.clearRect(0, 0, W, H);
  s.save();
  s.setTransform(k, 0, 0, k, -box.x * k, -box.y * k);
  s.save();
  paint(s);
  s.restore();
  if (fade > 0) {
    const g = s.createLinearGradient(
      from.x,
      from.y,
      from.x + (to.x - from.x) * fade,
      from.y + (to.y - from.y) * fade,
    );
    g.addColorStop(0, 'rgba(0, 0, 0, 0)');
    g.addColorStop(1, 'rgba(0, 0, 0, 1)');
    s.globalCompositeOperation = 'destination-in';
    s.fillStyle = g;
    s.fillRect(box.x, box.y, box.w, box.h);
  }
  s.restore();
  ctx.save();
  ctx.globalAlpha *= alpha;
  ctx.drawImage(scratch, 0, 0, W, H, box.x, box.y, W / k, H / k);
  ctx.restore();
}

/** The box around `pts`, grown by `pad` on every side. */
function boxAround(pts: Pt[], pad: number) {
  const xs = pts.map((p) => p.x),
    ys = pts.map((p) => p.y);
  const x = Math.min(...xs) - pad,
    y = Math.min(...ys) - pad;
  return { x, y, w: Math.max(...xs) + pad - x, h: Math.max(...ys) + pad - y };
}

/**
 * The arm template laid along `from` -> `to` in the current space: its shoulder (35 units above
 * the middle) at `from`, its paw (40 below) at the far side of a paw `reach` beyond `to`, and
 * `half` units half-wide where the template's arm is 15.
 */
function paintArmTemplate(
  s: Ctx,
  img: HTMLImageElement,
  from: Pt,
  to: Pt,
  reach: number,
  half: number,
) {
  const dx = to.x - from.x,
    dy = to.y - from.y;
  const len = Math.max(1, Math.hypot(dx, dy));
  s.translate(from.x, from.y);
  s.rotate(Math.atan2(dy, dx) - Math.PI / 2);
  const t = PART_TEMPLATES.leftArm,
    sc = templateScale('leftArm');
  const k = (len + reach + 6) / 75;
  const h = (t.h / sc) * k,
    w = (t.w / sc) * (half / 15) * 1.34;
  // An arm pointing up is mirrored, so the picture's outer side stays outside.
  if (dy < 0) s.scale(-1, 1);
  s.drawImage(img, -w / 2, 35 * k - h / 2, w, h);
}

/** A fluffy tail's round tip tuft, painted with the strip's last 28 pixels along the tail's end. */
function drawTailTuft(
  ctx: Ctx,
  strip: HTMLCanvasElement,
  curve: [Pt, Pt, Pt, Pt],
  [rx, ry]: [number, number],
): void {
  const tip = curve[3],
    before = cubicAt(curve, 0.96);
  ctx.save();
  ctx.translate(tip.x, tip.y);
  ctx.rotate(Math.atan2(tip.y - before.y, tip.x - before.x));
  ctx.beginPath();
  ctx.ellipse(0, 0, rx, ry, 0, 0, Math.PI * 2);
  ctx.clip();
  ctx.drawImage(strip, TAIL_STRIP_W - 28, 0, 28, TAIL_STRIP_H, -rx, -ry, 2 * rx, 2 * ry);
  ctx.restore();
}

/**
 * An arm picture stretched from the shoulder to the paw, clipped to the drawn arm's shape (9.5
 * units half-wide at the shoulder, 6.6 at the wrist, and its paw ellipse), then the paw's edge.
 */
function drawArmPicture(
  ctx: Ctx,
  img: HTMLImageElement,
  shoulder: Pt,
  paw: Pt,
  pawSize: { rx: number; ry: number },
  weight: number,
  fade: number,
  k: number,
  line: string | null,
): void {
  const dx = paw.x - shoulder.x,
    dy = paw.y - shoulder.y;
  const len = Math.max(1, Math.hypot(dx, dy));
  const { rx, ry } = pawSize;
  layThroughScratch(
    ctx,
    boxAround([shoulder, paw], Math.max(rx, ry, 9.5) + 2),
    k,
    (s) => {
      s.translate(shoulder.x, shoulder.y);
      s.rotate(Math.atan2(dy, dx) - Math.PI / 2);
      // One winding for both outlines, so the paw adds to the arm instead of cutting it.
      const shape = new Path2D();
      shape.moveTo(-9.5, 0);
      shape.lineTo(-6.6, len);
      shape.lineTo(6.6, len);
      shape.lineTo(9.5, 0);
      shape.closePath();
      shape.ellipse(0, len, rx, ry, 0, 0, Math.PI * 2, true);
      s.clip(shape);
      s.rotate(Math.PI / 2 - Math.atan2(dy, dx));
      s.translate(-shoulder.x, -shoulder.y);
      paintArmTemplate(s, img, shoulder, paw, ry, 9.5);
    },
    shoulder,
    paw,
    fade,
    weight,
  );
  if (line) {
    ctx.save();
    ctx.globalAlpha *= weight;
    ctx.strokeStyle = line;
    ctx.lineWidth = 1.2;
    ctx.beginPath();
    ctx.ellipse(paw.x, paw.y, rx, ry, 0, 0, Math.PI * 2);
    ctx.stroke();
    ctx.restore();
  }
}

/**
 * A painted arm on the resting leg: between the rig's outer and inner leg lines and over its
 * paw, faded in from the hip, then the leg lines again.
 */
function drawRestingLegPicture(
  ctx: Ctx,
  rig: PartsFrame['rig'],
  side: -1 | 1,
  img: HTMLImageElement,
  weight: number,
  k: number,
): void {
  const a = spinePoint(rig, 0.66),
    end = spinePoint(rig, 1);
  const hip = { x: a.x + side * 22, y: a.y + 8 },
    paw = { x: end.x + side * 22, y: end.y - 4 };
  const outerTop = { x: a.x + side * 36, y: a.y + 8 },
    bend = { x: end.x + side * 41, y: (a.y + end.y) / 2 + 10 },
    outerEnd = { x: end.x + side * 35, y: end.y - 2 };
  const innerTop = { x: end.x + side * 6.5, y: end.y - 22 },
    innerEnd = { x: end.x + side * 9.5, y: end.y - 4 };
  const leg = new Path2D();
  leg.moveTo(outerTop.x, outerTop.y);
  leg.quadraticCurveTo(bend.x, bend.y, outerEnd.x, outerEnd.y);
  leg.lineTo(innerEnd.x, innerEnd.y);
  leg.lineTo(innerTop.x, innerTop.y);
  leg.lineTo(a.x + side * 14, a.y + 8);
  leg.closePath();
  // The same winding as the leg's outline on either side, so the paw adds to it.
  leg.ellipse(paw.x, paw.y, 13.6, 9.6, 0, 0, Math.PI * 2, side < 0);
  layThroughScratch(
    ctx,
    boxAround([outerTop, bend, outerEnd, innerTop, hip, paw], 15),
    k,
    (s) => {
      s.clip(leg);
      paintArmTemplate(s, img, hip, paw, 9.6, 14);
    },
    hip,
    paw,
    0.22,
    weight,
  );
  ctx.save();
  ctx.globalAlpha *= weight;
  ctx.strokeStyle = rig.look.legLine;
  ctx.lineWidth = 1.6;
  ctx.lineCap = 'round';
  ctx.beginPath();
  ctx.moveTo(outerTop.x, outerTop.y);
  ctx.quadraticCurveTo(bend.x, bend.y, outerEnd.x, outerEnd.y);
  ctx.moveTo(innerTop.x, innerTop.y);
  ctx.lineTo(innerEnd.x, innerEnd.y);
  ctx.stroke();
  ctx.restore();
}

/** The two toe creases of a paw, as the rig draws them. */
function drawToeLines(
  ctx: Ctx,
  at: Pt,
  paw: { rx: number; ry: number },
  weight: number,
  colour: string | null,
): void {
  if (!colour) return;
  ctx.save();
  ctx.globalAlpha *= weight;
  ctx.strokeStyle = colour;
  ctx.lineWidth = 1.2;
  ctx.beginPath();
  for (const dx of [-0.3, 0.3]) {
    ctx.moveTo(at.x + dx * paw.rx, at.y + paw.ry * 0.2);
    ctx.lineTo(at.x + dx * paw.rx, at.y + paw.ry * 0.85);
  }
  ctx.stroke();
  ctx.restore();
}
