// Drawing of the desk: the tilted keyboard with its caps and legends (cached
// offscreen while idle), the key bubbles, and the classic desk mouse.

import { KEYBOARD_COLORS, drawKeyLabel } from '../models/inputModels';
import type { KeyDef, KeyboardLayout } from '../models/keyboardLayouts';
import { type KeyBubble, type Orientation, type Stage, deskScale, keyCapRect } from './stage';

type Ctx = CanvasRenderingContext2D;

export interface KeyPress {
  pressed: boolean;
  pressAmount: number;
  lastHitAt: number;
}

export interface DeskLook {
  layout: KeyboardLayout;
  orientation: Orientation;
  whiteKeyboard: boolean;
  accent: string;
  accentSide: string;
  softShadows: boolean;
  /** "foundation_rgb" restyles the keyboard (not the laptop one); anything else is the plain board. */
  theme?: string;
  /** Radians: the foundation theme's glow drift and pressed-key hues. */
  themePhase?: number;
  /** Radians the foundation knob has turned. */
  knobAngle?: number;
  /** The tail-key picker: every key drawn live, selected keys marked. */
  picker: {
    selected: ReadonlySet<string>;
    hover: string | null;
    fill: string;
    side: string;
  } | null;
}

const PLAIN = ['#f8f8f5', '#d0d2cc'] as const;
const ORANGE = ['#f4a524', '#c27a10'] as const;
const MOD = ['#efefeb', '#c7c9c3'] as const;

function roundRect(ctx: Ctx, x: number, y: number, w: number, h: number, r: number): void {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, Math.min(r, w / 2, h / 2));
}

function laptopPalette(look: DeskLook) {
  return look.layout.id === 'macbook'
    ? KEYBOARD_COLORS[look.whiteKeyboard ? 'white' : 'black']
    : null;
}

/** The keyboard's rounded trapezoid outline, inset and shifted, in keyboard-local units. */
function deskTrapezoid(s: Stage, inset: number, insetY: number, r: number, dy = 0): Path2D {
  const back = (s.kbWidth * deskScale(s, -s.kbDepth / 2)) / 2;
  const front = (s.kbWidth * deskScale(s, s.kbDepth / 2)) / 2;
  const d = s.kbDepth / 2;
  const p = new Path2D();
  const bx = back - inset,
    fx = front - inset,
    top = -d + insetY + dy,
    bot = d - insetY + dy;
  p.moveTo(-bx + r, top);
  p.lineTo(bx - r, top);
  p.quadraticCurveTo(bx, top, bx + (fx - bx) * (r / (bot - top)), top + r);
  p.lineTo(fx - (fx - bx) * (r / (bot - top)), bot - r);
  p.quadraticCurveTo(fx, bot, fx - r, bot);
  p.lineTo(-fx + r, bot);
  p.quadraticCurveTo(-fx, bot, -fx + (fx - bx) * (r / (bot - top)), bot - r);
  p.lineTo(-bx - (fx - bx) * (r / (bot - top)), top + r);
  p.quadraticCurveTo(-bx, top, -bx + r, top);
  p.closePath();
  return p;
}

/** The keyboard body: shadow, shell and plate, drawn in keyboard-local units. */
function drawShell(ctx: Ctx, s: Stage, look: DeskLook): void {
  const trapezoid = (inset: number, insetY: number, r: number, dy = 0) =>
    deskTrapezoid(s, inset, insetY, r, dy);
  const pal = laptopPalette(look);
  ctx.save();
  if (look.softShadows) {
    ctx.shadowColor = 'rgba(0, 0, 0, 0.34)';
    ctx.shadowBlur = 11;
    ctx.shadowOffsetY = 5;
  }
  ctx.fillStyle = '#191a1e';
  ctx.fill(trapezoid(0, 0, 6.5, 4.5));
  ctx.restore();
  const shell = trapezoid(0, 0, 6.5);
  ctx.fillStyle = pal ? pal.shell : '#24262c';
  ctx.fill(shell);
  ctx.strokeStyle = look.picker ? look.picker.fill : pal ? pal.bezel : '#363840';
  ctx.lineWidth = look.picker ? 2 : 1.1;
  ctx.stroke(shell);
  ctx.fillStyle = pal ? pal.plate : '#d4d6d1';
  ctx.fill(trapezoid(5, 4, 3.5));
}

export function isFoundation(look: DeskLook): boolean {
  return look.theme === 'foundation_rgb' && look.layout.id !== 'macbook';
}

const FOUNDATION_KNOB_KEYS = new Set(['ins', 'del', 'pgup', 'pgdn']);
const RAINBOW = ['#a4f56b', '#ffc668', '#ff82c4', '#ba8aff', '#72c8ff'];

/** The hue of a pressed foundation key: it runs across the board and drifts with the phase. */
export function foundationHue(keyMiddle: number, totalUnits: number, phase: number): number {
  return ((((keyMiddle / totalUnits) * 260 + 95 + 32 * phase) % 360) + 360) % 360;
}

function drawFoundationShell(ctx: Ctx, s: Stage, look: DeskLook): void {
  const front = (s.kbWidth * deskScale(s, s.kbDepth / 2)) / 2;
  const shape = (inset: number, dy = 0) => deskTrapezoid(s, inset, inset * 0.8, 6.5, dy);
  const phase = look.themePhase ?? 0;
  ctx.save();
  if (look.softShadows) {
    ctx.shadowColor = 'rgba(0, 0, 0, 0.3)';
    ctx.shadowBlur = 11;
    ctx.shadowOffsetY = 5;
  }
  ctx.fillStyle = '#d4bfa2';
  ctx.fill(shape(0, 4));
  ctx.restore();
  const d = s.kbDepth / 2;
  const body = ctx.createLinearGradient(0, -d, 0, d);
  body.addColorStop(0, '#f5ead8');
  body.addColorStop(0.5, '#eee0ca');
  body.addColorStop(1, '#e3d0b5');
  ctx.fillStyle = body;
  ctx.fill(shape(0));
  ctx.strokeStyle = look.picker ? look.picker.fill : '#d4bfa2';
  ctx.lineWidth = look.picker ? 2 : 1.1;
  ctx.stroke(shape(0));
  // Rainbow under-glow band, its middle stops drifting.
  const glow = ctx.createLinearGradient(-front, 0, front, 0);
  RAINBOW.forEach((c, i) => {
    const drift = i > 0 && i < RAINBOW.length - 1 ? 0.06 * Math.sin(phase + i) : 0;
    glow.addColorStop(Math.min(1, Math.max(0, i / (RAINBOW.length - 1) + drift)), c);
  });
  ctx.save();
  ctx.strokeStyle = glow;
  ctx.lineWidth = 2.6;
  ctx.shadowColor = 'rgba(255, 160, 220, 0.6)';
  ctx.shadowBlur = 6;
  ctx.stroke(shape(4.6));
  ctx.restore();
  ctx.fillStyle = '#e6d7c3';
  ctx.fill(shape(6.2));
}

/** On "98" the four navigation keys give way to a small screen and a round knob. */
function drawFoundationScreen(ctx: Ctx, s: Stage, look: DeskLook): void {
  const keys = look.layout.keys.filter((k) => FOUNDATION_KNOB_KEYS.has(k.id));
  if (keys.length === 0) return;
  const rects = keys.map((k) => keyCapRect(s, look.layout, look.orientation, k));
  const left = Math.min(...rects.map((r) => r.left)),
    top = Math.min(...rects.map((r) => r.top)),
    right = Math.max(...rects.map((r) => r.left + r.width)),
    bottom = Math.max(...rects.map((r) => r.top + r.height));
  const w = right - left,
    h = bottom - top;
  const screenW = w * 0.62;
  roundRect(ctx, left, top, screenW, h, 2);
  ctx.fillStyle = '#1d2230';
  ctx.fill();
  ctx.save();
  ctx.translate(left + screenW / 2, top + h / 2);
  if (look.orientation === 'cat') ctx.rotate(Math.PI);
  ctx.fillStyle = '#a4f56b';
  ctx.font = 'bold 3.6px sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText('Win', -screenW * 0.18, -h * 0.18);
  ctx.fillText('100%', screenW * 0.08, h * 0.22);
  ctx.strokeStyle = '#a4f56b';
  ctx.lineWidth = 0.5;
  ctx.strokeRect(screenW * 0.12, -h * 0.3, 5, 2.6);
  ctx.fillRect(screenW * 0.12 + 0.5, -h * 0.3 + 0.5, 3, 1.6);
  ctx.restore();
  const kx = left + screenW + (w - screenW) / 2,
    ky = top + h / 2,
    kr = Math.min(w - screenW, h) * 0.42;
  ctx.beginPath();
  ctx.arc(kx, ky, kr, 0, Math.PI * 2);
  ctx.fillStyle = '#fdf9f2';
  ctx.fill();
  ctx.strokeStyle = '#c9b89f';
  ctx.lineWidth = 0.6;
  ctx.stroke();
  const a = look.knobAngle ?? 0;
  ctx.beginPath();
  ctx.moveTo(kx, ky);
  ctx.lineTo(kx + Math.sin(a) * kr * 0.8, ky - Math.cos(a) * kr * 0.8);
  ctx.strokeStyle = '#8a7658';
  ctx.lineWidth = 0.9;
  ctx.stroke();
}

function capColors(key: KeyDef, press: KeyPress | undefined, look: DeskLook): [string, string] {
  if (look.picker?.selected.has(key.id)) return [look.picker.fill, look.picker.side];
  if (isFoundation(look)) {
    if (press && press.pressAmount > 0.14) {
      const hue = foundationHue(
        key.uStart + key.uWidth / 2,
        look.layout.totalUnits,
        look.themePhase ?? 0,
      );
      return [`hsl(${hue.toFixed(1)}, 92%, 86%)`, `hsl(${hue.toFixed(1)}, 70%, 70%)`];
    }
    return ['#fdf9f2', '#e6d7c3'];
  }
  if (press && press.pressAmount > 0.14) return [look.accent, look.accentSide];
  const pal = laptopPalette(look);
  if (pal) return [pal.top, pal.side];
  return key.accent === 'orange' ? [...ORANGE] : key.accent === 'mod' ? [...MOD] : [...PLAIN];
}

function legendSize(label: string, big: boolean): number {
  const n = [...label].length;
  if (big) return n <= 1 ? 7.2 : n === 2 ? 5.8 : 5;
  return n <= 1 ? 7.8 : n === 2 ? 6.4 : 5.6;
}

function drawCap(
  ctx: Ctx,
  s: Stage,
  look: DeskLook,
  key: KeyDef,
  press: KeyPress | undefined,
): void {
  if (isFoundation(look) && look.layout.id === '98' && FOUNDATION_KNOB_KEYS.has(key.id)) return;
  const r = keyCapRect(s, look.layout, look.orientation, key);
  const amount = press?.pressAmount ?? 0;
  const dy = 2 * amount;
  const pal = laptopPalette(look);
  if (amount > 0.01) {
    ctx.fillStyle = isFoundation(look) ? '#e6d7c3' : pal ? pal.plate : '#d4d6d1';
    ctx.fillRect(r.left - 0.4, r.top - 0.4, r.width + 0.8, r.height + 2.2);
  }
  const [top, side] = capColors(key, press, look);
  ctx.fillStyle = side;
  roundRect(ctx, r.left, r.top + dy + 1.4, r.width, r.height, 1.8);
  ctx.fill();
  ctx.fillStyle = top;
  roundRect(ctx, r.left, r.top + dy, r.width, r.height - 0.9, 1.8);
  ctx.fill();
  const selected = !!look.picker?.selected.has(key.id);
  if (look.picker && (selected || look.picker.hover === key.id)) {
    const hovered = look.picker.hover === key.id;
    ctx.strokeStyle = hovered && !selected ? look.picker.fill : '#111214';
    ctx.lineWidth = hovered ? 1.65 : 0.7;
    ctx.stroke();
  }
  const pressed = amount > 0.14 || selected;
  const cx = r.left + r.width / 2,
    cy = r.top + dy + (r.height - 0.9) / 2;
  if (pal) {
    ctx.save();
    ctx.translate(cx, cy);
    drawKeyLabel(
      ctx,
      key,
      r.width,
      r.height - 0.9,
      look.orientation === 'cat',
      pressed ? '#111214' : pal.ink,
    );
    ctx.restore();
    return;
  }
  const label = key.id === 'esc' ? 'Esc' : key.id === 'space' ? (selected ? '␣' : '') : key.label;
  if (!label) return;
  ctx.save();
  ctx.translate(cx, cy);
  if (look.orientation === 'cat') ctx.rotate(Math.PI);
  ctx.fillStyle = pressed
    ? '#111214'
    : key.accent === 'orange' && !isFoundation(look)
      ? '#ffffff'
      : '#2c2f36';
  ctx.font = `bold ${legendSize(label, look.layout.id !== '65')}px sans-serif`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(label, 0, 0.3, r.width - 1);
  ctx.restore();
}

export class KeyboardPainter {
  private cache: {
    canvas: HTMLCanvasElement;
    key: string;
    res: number;
    w: number;
    h: number;
  } | null = null;
  /** How many times the idle image was (re)built. */
  builds = 0;

  release(): void {
    if (this.cache) {
      this.cache.canvas.width = 0;
      this.cache.canvas.height = 0;
    }
    this.cache = null;
  }

  /** Draws the keyboard at its place on the desk; `lift` is the bounce plus desk hop. */
  draw(
    ctx: Ctx,
    s: Stage,
    look: DeskLook,
    presses: Map<string, KeyPress>,
    lift: number,
    viewScale: number,
    isMacDesktop: boolean,
  ): void {
    ctx.save();
    ctx.translate(s.kbCenterX, s.kbCenterY + lift);
    ctx.rotate(s.kbTilt);
    const img =
      look.picker || isFoundation(look) ? null : this.idleImage(s, look, viewScale, isMacDesktop);
    if (img) {
      ctx.drawImage(img.canvas, -img.w / 2, -img.h / 2, img.w, img.h);
      for (const key of look.layout.keys) {
        const p = presses.get(key.id);
        if (p && p.pressAmount > 0.01) drawCap(ctx, s, look, key, p);
      }
    } else {
      if (isFoundation(look)) drawFoundationShell(ctx, s, look);
      else drawShell(ctx, s, look);
      for (const key of look.layout.keys) drawCap(ctx, s, look, key, presses.get(key.id));
      if (isFoundation(look) && look.layout.id === '98') drawFoundationScreen(ctx, s, look);
    }
    ctx.restore();
  }

  private idleImage(s: Stage, look: DeskLook, viewScale: number, isMacDesktop: boolean) {
    if (typeof document === 'undefined') return null;
    const front = (s.kbWidth * deskScale(s, s.kbDepth / 2)) / 2;
    const w = 2 * (front + 20),
      h = s.kbDepth + 40;
    const res = isMacDesktop
      ? Math.min(1.5, Math.max(0.75, Math.ceil(viewScale * 4) / 4))
      : Math.min(2, Math.max(1.5, Math.ceil(viewScale * 2) / 2));
    const key = [
      look.layout.id,
      look.whiteKeyboard,
      look.orientation,
      s.kbWidth,
      s.kbDepth,
      res,
      look.softShadows,
    ].join('|');
    if (this.cache?.key === key) return this.cache;
    this.release();
    const canvas = document.createElement('canvas');
    canvas.width = Math.ceil(w * res);
    canvas.height = Math.ceil(h * res);
    const c = canvas.getContext('2d');
    if (!c) return null;
    c.scale(res, res);
    c.translate(w / 2, h / 2);
    drawShell(c, s, look);
    for (const k of look.layout.keys) drawCap(c, s, look, k, undefined);
    this.builds++;
    this.cache = { canvas, key, res, w, h };
    return this.cache;
  }
}

export function drawBubbles(ctx: Ctx, bubbles: KeyBubble[], now: number): void {
  for (const b of bubbles) {
    const f = Math.min(1, Math.max(0, (now - b.createdAt) / b.lifetime));
    let scale = 1;
    if (f < 0.11) scale = 0.62 + 0.44 * Math.sin(0.65 * Math.PI * (f / 0.11));
    else if (f > 0.76) scale = 1 - 0.1 * ((f - 0.76) / 0.24);
    const alpha = f < 0.72 ? 1 : 1 - (f - 0.72) / 0.28;
    ctx.save();
    ctx.globalAlpha = Math.max(0, alpha);
    ctx.translate(b.x, b.y);
    ctx.rotate(b.rotation);
    ctx.scale(scale, scale);
    ctx.font = 'bold 12px sans-serif';
    const w = b.isSpace ? 40 : Math.max(24, ctx.measureText(b.label).width + 13);
    ctx.fillStyle = '#c8cac6';
    roundRect(ctx, -w / 2, -12 + 2.2, w, 24, 5.5);
    ctx.fill();
    ctx.fillStyle = '#ffffff';
    roundRect(ctx, -w / 2, -12, w, 24, 5.5);
    ctx.fill();
    ctx.strokeStyle = 'rgba(38, 40, 46, 0.42)';
    ctx.lineWidth = 1;
    ctx.stroke();
    ctx.fillStyle = '#1e2025';
    if (b.isSpace) {
      ctx.fillRect(-9, 3, 18, 1.8);
      ctx.fillRect(-9, -1, 1.8, 5);
      ctx.fillRect(7.2, -1, 1.8, 5);
    } else {
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.fillText(b.label, 0, 0.5);
    }
    ctx.restore();
  }
}

export interface MouseDraw {
  x: number;
  y: number;
  left: number;
  right: number;
  middle: number;
  leftColor: string;
  rightColor: string;
  middleColor: string;
  softShadows: boolean;
}

/** The classic desk mouse. */
export function drawClassicMouse(ctx: Ctx, m: MouseDraw): void {
  ctx.save();
  ctx.translate(m.x, m.y);
  ctx.rotate(-0.06);
  const body = new Path2D();
  body.ellipse(0, 0, 18.5 / 2 + 2, 23 / 2 + 2, 0, 0, Math.PI * 2);
  ctx.save();
  if (m.softShadows) {
    ctx.shadowColor = 'rgba(0, 0, 0, 0.3)';
    ctx.shadowBlur = 8;
    ctx.shadowOffsetY = 3;
  }
  ctx.translate(0, 1.8);
  ctx.fillStyle = '#b9bcb6';
  ctx.fill(body);
  ctx.restore();
  ctx.fillStyle = '#fafaf7';
  ctx.fill(body);
  ctx.save();
  ctx.clip(body);
  const half = (side: -1 | 1, amount: number, colour: string) => {
    if (amount <= 0.08) return;
    ctx.globalAlpha = Math.min(1, amount * 1.2);
    ctx.fillStyle = colour;
    ctx.fillRect(side < 0 ? -12 : 0, -14, 12, 12);
    ctx.globalAlpha = 1;
  };
  half(-1, m.left, m.leftColor);
  half(1, m.right, m.rightColor);
  ctx.restore();
  ctx.strokeStyle = 'rgba(60, 62, 66, 0.55)';
  ctx.lineWidth = 0.9;
  ctx.stroke(body);
  ctx.beginPath();
  ctx.moveTo(0, -13);
  ctx.lineTo(0, -2);
  ctx.moveTo(-11, -2);
  ctx.quadraticCurveTo(0, 0, 11, -2);
  ctx.stroke();
  roundRect(ctx, -1.6, -10, 3.2, 5.5, 1.6);
  ctx.fillStyle = m.middle > 0.12 ? m.middleColor : '#9a9d97';
  ctx.fill();
  ctx.restore();
}

/** The right mouse button's colour: blue beside a warm accent, orange otherwise. */
export function rightButtonColor(leftColor: string): string {
  return /^#(f[a-f0-9][89a-c]|ff[789a-c]|e[89a-f][789a])/i.test(leftColor) ? '#58c7ff' : '#ff7b3b';
}

export interface MouseBadge {
  id: number;
  label: 'LMB' | 'RMB' | 'MMB';
  color: string;
  x: number;
  y: number;
  createdAt: number;
  lifetime: number;
}

export const MOUSE_BADGE_LIFETIME_MS = 560;

export function drawMouseBadges(ctx: Ctx, badges: MouseBadge[], now: number): void {
  badges.forEach((b, i) => {
    const f = Math.min(1, Math.max(0, (now - b.createdAt) / b.lifetime));
    const newer = badges.length - 1 - i;
    let scale = 1;
    if (f < 0.14) scale = 0.65 + 0.42 * Math.sin((Math.PI / 2) * (f / 0.14));
    else if (f > 0.72) scale = 1 - 0.12 * ((f - 0.72) / 0.28);
    ctx.save();
    ctx.globalAlpha = f < 0.68 ? 1 : Math.max(0, 1 - (f - 0.68) / 0.32);
    ctx.translate(b.x, b.y - 14 * f - 18 * newer);
    ctx.scale(scale, scale);
    ctx.fillStyle = 'rgba(30, 32, 38, 0.55)';
    roundRect(ctx, -17, -9.5 + 2, 34, 19, 5);
    ctx.fill();
    ctx.fillStyle = b.color;
    roundRect(ctx, -17, -9.5, 34, 19, 5);
    ctx.fill();
    ctx.fillStyle = b.label === 'RMB' && b.color === '#ff7b3b' ? '#ffffff' : '#1e2025';
    ctx.font = 'bold 9.5px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(b.label, 0, 0.5);
    ctx.restore();
  });
}
