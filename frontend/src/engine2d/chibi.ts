// An anime-chibi sprite skin: three portraits (base, blink, happy) of a wardrobe skin drawn on the
// whale's body, with its own placement, clocks and blush, sleeves in the skin's palette, live
// grey-brown eyes, and the hair strands and shoulder frill cut from the base portrait.

import type { LayoutId } from '../models/keyboardLayouts';
import {
  type ArmPose,
  type FintoroEnv,
  type Hand,
  type SpriteProfile,
  handInReach,
} from './fintoro';
import type { Placement } from './whaleRules';
import { cutPixels } from './fintoroArt';
import { type ChibiSkin, SpriteImages, type SleevePalette } from './spriteRecord';

type Ctx = CanvasRenderingContext2D;
type Point = { x: number; y: number };

/** Where the chibi sits per layout; its base is measured from the keyboard's far edge. */
export function chibiPlacement(id: LayoutId, farEdgeY: number): Placement {
  const [cx, lift, width, mouseShiftTyping, mouseShiftIdle, typingShift, mouseReach] =
    id === '108'
      ? [274, 27, 254, -56, -74, 18, 165]
      : id === '98'
        ? [236, 25, 252, -34, -44, 15, 148]
        : [204, 26, 246, -22, -28, 11, 132];
  return {
    cx,
    baseY: farEdgeY + lift,
    width,
    mouseShiftTyping,
    mouseShiftIdle,
    typingShift,
    mouseReach,
  };
}

const dark = (rgba: ArrayLike<number>, i: number) =>
  rgba[i + 3]! > 120 && rgba[i]! + rgba[i + 1]! + rgba[i + 2]! < 3 * 90;

/** Where the hands divide the keys: 6.75 key units in from the left edge the viewer sees. */
export function chibiSplitX(env: FintoroEnv): number {
  const unit = env.kbWidth / env.kbUnits;
  const left = env.kbCenterX - env.kbWidth / 2,
    right = env.kbCenterX + env.kbWidth / 2;
  return env.mirrored ? right - 6.75 * unit : left + 6.75 * unit;
}

export const CHIBI_EYES: readonly (readonly [number, number])[] = [
  [88.9, 133.1],
  [154.9, 133.1],
];
export const CHIBI_HAIR = { x0: 62, x1: 184, y0: 108, y1: 152 };
/** The shoulder frill: the dark strip in the lower part of the portrait's right shoulder. */
export const CHIBI_FRILL = { x0: 124, x1: 166, y0: 208, y1: 278 };

export function chibiProfile(skin: ChibiSkin, loaded: () => void): SpriteProfile {
  const images = new SpriteImages(
    { base: skin.base, blink: skin.blink, happy: skin.happy },
    loaded,
  );
  let hair: HTMLCanvasElement | null = null;
  let frill: HTMLCanvasElement | null = null;
  const base = () => images.images.base ?? null;
  return {
    placement: (env: FintoroEnv) => chibiPlacement(env.layoutId, env.kbCenterY - env.kbDepth / 2),
    portrait(pose) {
      const i = images.images;
      const img = pose === 'blink' ? i.blink : pose === 'happy' ? i.happy : i.base;
      return img ?? i.base ?? null;
    },
    release() {
      images.drop();
      hair = null;
      frill = null;
    },
    breath: (now) => 1.8 * Math.sin(0.0028 * now),
    blinkEvery: [4200, 2800],
    blush: (m, privacy) => Math.max(m.tier === 2 ? 0.35 : 0, privacy ? 0.42 : 0),
    blushMin: 0.14,
    blushAt: [
      [0.345, 0.56],
      [0.737, 0.557],
    ],
    particles: ['💖', '✨'],
    ripple: '255, 170, 200',
    tail: false,
    shoulders: [
      [0.246, 0.814],
      [0.77, 0.814],
    ],
    crown: [0.52, 0.085],
    eyes: CHIBI_EYES,
    iris: ['#b7a595', '#6f5a4b', '#3b2e27'],
    hair() {
      const b = base();
      hair ??= b
        ? cutPixels(
            b,
            CHIBI_HAIR,
            (x, y, d, i) =>
              dark(d, i) && CHIBI_EYES.every(([ex, ey]) => Math.hypot(x - ex, y - ey) > 11),
          )
        : null;
      return hair;
    },
    typingMs: 1800,
    keyHoldMs: 550,
    handFor(key, env, p) {
      const split = chibiSplitX(env);
      const half = 0.47 * env.kbWidth;
      let x = Math.max(env.kbCenterX - half, Math.min(env.kbCenterX + half, key.x));
      const y = Math.max(
        env.kbCenterY - 0.4 * env.kbDepth,
        Math.min(env.kbCenterY + 0.28 * env.kbDepth, key.y),
      );
      if (!env.mouseActive) return { side: key.x < split ? 'left' : 'right', x, y };
      // On the mouse every key goes to the right hand, near where it types beside the mouse.
      const mx = p.cx + p.mouseShiftTyping;
      x = Math.max(mx - 24, Math.min(mx + 140, key.x));
      return { side: 'right', x, y };
    },
    restHand(side, shoulder, env, typing) {
      if (typing) {
        // Hovering over the far row on either side of the split.
        const split = chibiSplitX(env);
        return { x: split + (side === 'left' ? -24 : 24), y: env.kbCenterY - 0.42 * env.kbDepth };
      }
      if (side === 'left') return { x: env.mouse.x, y: env.mouse.y - 8 };
      return { x: shoulder.x + 36, y: shoulder.y + 30 };
    },
    drawArm: (ctx, shoulder, hand, side, reach, pose) =>
      drawSleeve(ctx, skin.sleeves, shoulder, hand, side, reach, pose),
    handOverlay: (ctx, side, x, y) => drawGripFingers(ctx, skin.sleeves, side, x, y),
    overlay(ctx, at, w, h, tilt) {
      const b = base();
      frill ??= b ? cutPixels(b, CHIBI_FRILL, (_x, _y, d, i) => dark(d, i)) : null;
      if (!frill) return;
      const o = at(0, 0);
      ctx.save();
      ctx.translate(o.x, o.y);
      ctx.rotate(tilt);
      ctx.drawImage(frill, 0, 0, w, h);
      ctx.restore();
    },
  };
}

/** An anime sleeve (gradient, four rib lines, a highlight, an outline) and a hand in one of its poses. */
export function drawSleeve(
  ctx: Ctx,
  pal: SleevePalette,
  sh: Point,
  hand: Hand,
  s: number,
  reach: number,
  pose: ArmPose,
): void {
  const { x: hx, y: hy } = handInReach(sh, hand, reach);
  const bow = { x: (sh.x + hx) / 2 + s * 7, y: (sh.y + hy) / 2 + 3 };
  ctx.save();
  ctx.lineCap = 'round';
  ctx.beginPath();
  ctx.moveTo(sh.x, sh.y);
  ctx.quadraticCurveTo(bow.x, bow.y, hx, hy);
  ctx.strokeStyle = pal.outline;
  ctx.lineWidth = 19;
  ctx.stroke();
  const g = ctx.createLinearGradient(sh.x, sh.y, hx, hy);
  g.addColorStop(0, pal.top);
  g.addColorStop(0.6, pal.mid);
  g.addColorStop(1, pal.bright);
  ctx.strokeStyle = g;
  ctx.lineWidth = 16;
  ctx.stroke();
  ctx.strokeStyle = 'rgba(255, 255, 255, 0.45)';
  ctx.lineWidth = 3;
  ctx.beginPath();
  ctx.moveTo(sh.x - s * 2, sh.y - 4);
  ctx.quadraticCurveTo(bow.x - s * 2, bow.y - 5, (bow.x + hx) / 2, (bow.y + hy) / 2 - 5);
  ctx.stroke();
  const a = Math.atan2(hy - bow.y, hx - bow.x);
  ctx.translate(hx, hy);
  ctx.rotate(a);
  // The cuff with its four ribs.
  ctx.fillStyle = pal.cuff;
  ctx.strokeStyle = pal.outline;
  ctx.lineWidth = 1.2;
  ctx.beginPath();
  ctx.roundRect(-9, -9, 8, 18, 3);
  ctx.fill();
  ctx.stroke();
  ctx.strokeStyle = pal.rib;
  for (let i = 0; i < 4; i++) {
    ctx.beginPath();
    ctx.moveTo(-7.5 + i * 1.7, -7);
    ctx.lineTo(-7.5 + i * 1.7, 7);
    ctx.stroke();
  }
  drawHand(ctx, pal, pose, hand.squash);
  ctx.restore();
  if (pose === 'key' && hand.squash > 0.25) {
    // Motion arcs beside the hand after a press.
    ctx.save();
    ctx.strokeStyle = `rgba(255, 255, 255, ${0.9 * hand.squash})`;
    ctx.lineWidth = 1.6;
    for (const r of [9, 13]) {
      ctx.beginPath();
      ctx.arc(hx, hy, r, s > 0 ? -0.9 : Math.PI - 0.4, s > 0 ? -0.4 : Math.PI + 0.9 - 0.4);
      ctx.stroke();
    }
    ctx.restore();
  }
}

/** Fingers closed over a held rod, drawn after the rod so they wrap it. */
function drawGripFingers(
  ctx: Ctx,
  pal: SleevePalette,
  side: 'left' | 'right',
  x: number,
  y: number,
): void {
  const s = side === 'left' ? -1 : 1;
  ctx.save();
  ctx.fillStyle = pal.skin;
  ctx.strokeStyle = pal.outline;
  ctx.lineWidth = 1.1;
  for (let i = 0; i < 3; i++) {
    ctx.beginPath();
    ctx.ellipse(x + 3 * s, y - 3 + 3 * i, 3, 1.8, 0.2 * s, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
  }
  ctx.restore();
}

function drawHand(ctx: Ctx, pal: SleevePalette, pose: ArmPose, squash: number): void {
  ctx.fillStyle = pal.skin;
  ctx.strokeStyle = pal.outline;
  ctx.lineWidth = 1.1;
  const blob = (x: number, y: number, rx: number, ry: number) => {
    ctx.beginPath();
    ctx.ellipse(x, y, rx, ry, 0, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
  };
  if (pose === 'cheer') {
    // An open waving hand: a palm and four fingers spread.
    blob(4, 0, 6.5, 6);
    for (let i = 0; i < 4; i++) blob(10, -5 + i * 3.4, 3.2, 1.7);
  } else if (pose === 'privacy') {
    blob(4, 0, 7, 6.5);
    ctx.beginPath();
    for (let i = 0; i < 3; i++) ctx.arc(8, -3 + i * 3, 1.6, -1.2, 1.2);
    ctx.stroke();
  } else if (pose === 'mouse') {
    blob(4, 0, 7.5, 5.6);
    for (let i = 0; i < 3; i++) blob(9.5, -3 + i * 3, 2.4 + 0.6 * squash, 1.5);
  } else {
    // A curled hand, its fingers pressing down on a press.
    blob(3, 0, 6.8 * (1 + 0.12 * squash), 6.2 * (1 - 0.1 * squash));
    for (let i = 0; i < 3; i++) blob(7.5 + 1.5 * squash, -2.6 + i * 2.6, 1.8, 1.4);
  }
}
