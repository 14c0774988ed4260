// The 2D desk's geometry: where cat, keyboard and mouse sit per layout, the
// projection of key units onto the tilted keyboard, key hit rectangles and the
// key-bubble row. Pure functions over plain records, in logical stage units.

import {
  type KeyDef,
  type KeyboardLayout,
  type LayoutId,
  getLayout,
  keyRowY,
} from '../models/keyboardLayouts';

export type Orientation = 'viewer' | 'cat';

export interface Stage {
  layoutId: LayoutId;
  w: number;
  h: number;
  catCenterX: number;
  catTopY: number;
  catBaseY: number;
  catHeight: number;
  kbCenterX: number;
  kbCenterY: number;
  kbWidth: number;
  kbDepth: number;
  /** Radians. */
  kbTilt: number;
  mouseBaseX: number;
  mouseBaseY: number;
}

export interface StageOptions {
  sprite?: boolean;
  animeChibi?: boolean;
  mouseVisible?: boolean;
  tablet?: boolean;
  trackpad?: boolean;
}

const DEG = Math.PI / 180;
export const CAT_HEIGHT = 226;

export function deriveStage(layoutId: LayoutId, o: StageOptions = {}): Stage {
  const sprite = !!o.sprite;
  let s: Stage;
  if (layoutId === '108') {
    s = {
      layoutId,
      w: 540,
      h: 456,
      catCenterX: 278,
      catTopY: 66,
      catBaseY: 292,
      catHeight: CAT_HEIGHT,
      kbCenterX: 290,
      kbCenterY: 356,
      kbWidth: 398,
      kbDepth: 96,
      kbTilt: 2.4 * DEG,
      mouseBaseX: sprite ? 54 : 46,
      mouseBaseY: sprite ? 332 : 342,
    };
  } else if (layoutId === '98') {
    s = {
      layoutId,
      w: 480,
      h: 450,
      catCenterX: 238,
      catTopY: 74,
      catBaseY: 300,
      catHeight: CAT_HEIGHT,
      kbCenterX: sprite ? 264 : 254,
      kbCenterY: 355,
      kbWidth: 342,
      kbDepth: 96,
      kbTilt: 2.8 * DEG,
      mouseBaseX: o.animeChibi ? 74 : sprite ? 62 : 50,
      mouseBaseY: o.animeChibi ? 326 : sprite ? 328 : 338,
    };
  } else {
    s = {
      layoutId,
      w: 420,
      h: 440,
      catCenterX: 196,
      catTopY: 82,
      catBaseY: 308,
      catHeight: CAT_HEIGHT,
      kbCenterX: sprite ? 234 : 214,
      kbCenterY: 353,
      kbWidth: 266,
      kbDepth: layoutId === 'macbook' ? 88 : 74,
      kbTilt: 3.4 * DEG,
      mouseBaseX: sprite ? 72 : 54,
      mouseBaseY: sprite ? 322 : 334,
    };
  }
  if (o.mouseVisible === false && !o.tablet) {
    s.kbCenterX = s.w / 2;
    s.catCenterX = sprite ? s.w / 2 : s.w / 2 - 6;
  } else if (o.trackpad && !o.tablet) {
    s.kbCenterX += 24;
    const pad = trackpadGeometry(s, getLayout(layoutId));
    const c = localToWorld(s, pad.centerX, pad.centerY);
    s.mouseBaseX = c.x;
    s.mouseBaseY = c.y;
  }
  return s;
}

export interface TrackpadGeometry {
  width: number;
  depth: number;
  centerX: number;
  centerY: number;
  shear: number;
}

/** The drawn trackpad, in keyboard-local units, left of the keyboard with the far edges aligned. */
export function trackpadGeometry(s: Stage, layout: KeyboardLayout | null): TrackpadGeometry {
  const width = 80;
  const rowDepth = layout ? (s.kbDepth - 12) / layout.totalRows : 1;
  const unitWidth = layout ? (s.kbWidth - 14) / layout.totalUnits : 1;
  const depth = 80 * (114.9 / 160) * (rowDepth / unitWidth);
  const centerX = -(s.kbWidth + 80) / 2 - 7;
  return {
    width,
    depth,
    centerX,
    centerY: (depth - s.kbDepth) / 2,
    shear: (centerX * 0.08) / s.kbDepth,
  };
}

/** Width factor of the desk trapezoid at local depth y (far rows narrower). */
export function deskScale(s: Stage, y: number): number {
  return 0.995 + (0.08 * y) / s.kbDepth;
}

export function localToWorld(s: Stage, lx: number, ly: number, lift = 0): { x: number; y: number } {
  const c = Math.cos(s.kbTilt),
    sn = Math.sin(s.kbTilt);
  return { x: s.kbCenterX + lx * c - ly * sn, y: s.kbCenterY + lift + lx * sn + ly * c };
}

export function worldToLocal(s: Stage, x: number, y: number, lift = 0): { x: number; y: number } {
  const dx = x - s.kbCenterX,
    dy = y - s.kbCenterY - lift;
  const c = Math.cos(s.kbTilt),
    sn = Math.sin(s.kbTilt);
  return { x: dx * c + dy * sn, y: -dx * sn + dy * c };
}

/** Keyboard-local point of key units u across and row position r down (as the viewer sees the board). */
export function projectLocal(
  s: Stage,
  layout: KeyboardLayout,
  orientation: Orientation,
  u: number,
  r: number,
): { x: number; y: number } {
  if (orientation === 'cat') {
    u = layout.totalUnits - u;
    r = layout.totalRows - r;
  }
  const width = s.kbWidth - 14,
    depth = s.kbDepth - 12;
  return {
    x: (-width / 2 + (u / layout.totalUnits) * width) * (0.94 + (r / layout.totalRows) * 0.09),
    y: -depth / 2 + (r / layout.totalRows) * depth,
  };
}

export function clampLocalToSurface(
  s: Stage,
  p: { x: number; y: number },
): { x: number; y: number } {
  const hx = s.kbWidth / 2 - 15;
  return {
    x: Math.min(hx, Math.max(-hx, p.x)),
    y: Math.min(s.kbDepth / 2 - 14, Math.max(-s.kbDepth / 2 + 8, p.y)),
  };
}

/** A world point clamped onto the keyboard's surface. */
export function clampToSurface(s: Stage, x: number, y: number): { x: number; y: number } {
  const l = clampLocalToSurface(s, worldToLocal(s, x, y));
  return localToWorld(s, l.x, l.y);
}

/** Where a paw lands on a key at fraction `along` of its width (0.5 = the middle). */
export function keyWorldPoint(
  s: Stage,
  layout: KeyboardLayout,
  orientation: Orientation,
  key: KeyDef,
  along = 0.5,
): { x: number; y: number } {
  const u = Math.min(layout.totalUnits - 0.65, Math.max(0.65, key.uStart + key.uWidth * along));
  const rowY = keyRowY(key);
  const span = key.rowSpan ?? 1;
  let r = rowY + span / 2;
  if (orientation === 'cat' && rowY <= 0.1) r = rowY + 0.68;
  else if (orientation === 'viewer' && rowY + span >= layout.totalRows - 1e-6)
    r = rowY + span - (span === 0.5 ? span / 2 : 0.68);
  const local = clampLocalToSurface(s, projectLocal(s, layout, orientation, u, r));
  return localToWorld(s, local.x, local.y);
}

export function keyWorldCenter(
  s: Stage,
  layout: KeyboardLayout,
  orientation: Orientation,
  key: KeyDef,
): { x: number; y: number } {
  return keyWorldPoint(s, layout, orientation, key, 0.5);
}

export interface CapRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** A key cap's rectangle in keyboard-local units. */
export function keyCapRect(
  s: Stage,
  layout: KeyboardLayout,
  orientation: Orientation,
  key: KeyDef,
): CapRect {
  const g = layout.id === '98' || layout.id === '108' ? 0.85 : 0.9;
  const iw = s.kbWidth - 14,
    id = s.kbDepth - 12;
  const unit = iw / layout.totalUnits,
    rowH = id / layout.totalRows;
  const span = key.rowSpan ?? 1;
  let start = key.uStart,
    row = keyRowY(key);
  if (orientation === 'cat') {
    start = layout.totalUnits - key.uStart - key.uWidth;
    row = layout.totalRows - row - span;
  }
  const p = 0.94 + ((row + span / 2) / layout.totalRows) * 0.09;
  return {
    left: (-iw / 2 + start * unit + g / 2) * p,
    width: (key.uWidth * unit - g) * p,
    top: -id / 2 + row * rowH + g / 2,
    height: span * rowH - g - 0.8,
  };
}

/** The key under a keyboard-local point, or null. */
export function keyAtLocal(
  s: Stage,
  layout: KeyboardLayout,
  orientation: Orientation,
  lx: number,
  ly: number,
): KeyDef | null {
  if (Math.abs(lx) > 0.54 * s.kbWidth || Math.abs(ly) > 0.56 * s.kbDepth) return null;
  for (const key of layout.keys) {
    const r = keyCapRect(s, layout, orientation, key);
    if (
      lx >= r.left - 0.75 &&
      lx <= r.left + r.width + 0.75 &&
      ly >= r.top - 0.75 &&
      ly <= r.top + r.height + 0.75
    )
      return key;
  }
  return null;
}

/** The key's middle in key units measured from the screen's left edge. */
export function keyMiddleFromScreenLeft(
  layout: KeyboardLayout,
  orientation: Orientation,
  key: KeyDef,
): number {
  const mid = key.uStart + key.uWidth / 2;
  return orientation === 'cat' ? layout.totalUnits - mid : mid;
}

// --- key bubbles --------------------------------------------------------------

export interface KeyBubble {
  id: number;
  label: string;
  isSpace: boolean;
  x: number;
  targetX: number;
  y: number;
  targetY: number;
  rotation: number;
  createdAt: number;
  lifetime: number;
}

export const BUBBLE_LIFETIME_MS = 940;
export const MAX_BUBBLES = 6;

function bubbleLowerBounds(id: LayoutId): [start: number, row: number] {
  return id === '108' ? [145, 140] : id === '98' ? [136, 133] : [125, 126];
}

export function bubbleWidth(b: Pick<KeyBubble, 'isSpace' | 'label'>): number {
  return b.isSpace ? 40 : Math.max(25, 7.5 * [...b.label].length + 14);
}

export function bubbleStartX(s: Stage, pressX: number): number {
  const [lower] = bubbleLowerBounds(s.layoutId);
  return Math.min(s.w - 105, Math.max(lower, 0.45 * pressX + 0.55 * s.kbCenterX));
}

/** Lays the live bubbles out in one row centred over the keyboard; sets each target x. */
export function layoutBubbleRow(s: Stage, bubbles: KeyBubble[]): void {
  if (bubbles.length === 0) return;
  const gap = 3.5;
  const widths = bubbles.map(bubbleWidth);
  const total = widths.reduce((a, b) => a + b, 0) + gap * (bubbles.length - 1);
  const [, lower] = bubbleLowerBounds(s.layoutId);
  let left = s.kbCenterX + 12 - total / 2;
  left = Math.max(lower, Math.min(s.w - 82 - total, left));
  for (let i = 0; i < bubbles.length; i++) {
    bubbles[i]!.targetX = left + widths[i]! / 2;
    left += widths[i]! + gap;
  }
}
