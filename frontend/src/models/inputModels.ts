// Page-side vocabulary for the native input records: the gamepad snapshot and its button bits, the
// trackpad model that decides where the paw points on the drawn pad, the laptop
// keyboard colour sets and the painter of one key's legend.

export const GamepadButton = {
  A: 1,
  B: 2,
  X: 4,
  Y: 8,
  LB: 16,
  RB: 32,
  UP: 64,
  DOWN: 128,
  LEFT: 256,
  RIGHT: 512,
  START: 1024,
  BACK: 2048,
} as const;

export interface GamepadState {
  lx: number;
  ly: number;
  rx: number;
  ry: number;
  lt: number;
  rt: number;
  buttons: number;
}

const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** A snapshot as the native side sends it, clamped: sticks -1 ... 1, triggers 0 ... 1, 16 button bits. */
export function clampGamepad(raw: Record<string, unknown>): GamepadState {
  return {
    lx: clamp(num(raw.lx ?? raw.leftX), -1, 1),
    ly: clamp(num(raw.ly ?? raw.leftY), -1, 1),
    rx: clamp(num(raw.rx ?? raw.rightX), -1, 1),
    ry: clamp(num(raw.ry ?? raw.rightY), -1, 1),
    lt: clamp(num(raw.lt ?? raw.leftTrigger), 0, 1),
    rt: clamp(num(raw.rt ?? raw.rightTrigger), 0, 1),
    buttons: Math.trunc(num(raw.buttons)) & 0xffff,
  };
}

export interface KeyboardColors {
  top: string;
  side: string;
  ink: string;
  plate: string;
  shell: string;
  base: string;
  bezel: string;
}

export const KEYBOARD_COLORS: { black: KeyboardColors; white: KeyboardColors } = {
  black: {
    top: '#27282c',
    side: '#141519',
    ink: '#f1f1f3',
    plate: '#35363b',
    shell: '#a5a8b0',
    base: '#737781',
    bezel: '#b2b5bd',
  },
  white: {
    top: '#f7f7f5',
    side: '#c2c5c8',
    ink: '#2b3036',
    plate: '#9a9ea4',
    shell: '#d5d8da',
    base: '#a7adb1',
    bezel: '#e0e2e3',
  },
};

export const TRACKPAD_DEPTH_RATIO = 114.9 / 160;
export const TRACKPAD_USABLE = 0.9;

export interface PadPoint {
  id: number;
  x: number;
  y: number;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function centroid(points: readonly PadPoint[]): PadPoint | null {
  if (points.length === 0) return null;
  if (points.length === 1) return points[0]!;
  let x = 0,
    y = 0;
  for (const p of points) {
    x += p.x;
    y += p.y;
  }
  return { id: points[0]!.id, x: x / points.length, y: y / points.length };
}

export interface ClickMark {
  point: PadPoint;
  scale: number;
  opacity: number;
}

export class TrackpadModel {
  enabled = false;
  points: PadPoint[] = [];
  clickPoint: PadPoint | null = null;
  clickedAt = -Infinity;
  lastNativePoint: PadPoint | null = null;
  lastNativeAt = -Infinity;
  fallbackPoint: PadPoint | null = null;
  fallbackAt = -Infinity;
  wheelOffsetY = 0;
  lastWheelAt = -Infinity;

  setEnabled(on: boolean): void {
    if (on === this.enabled) return;
    Object.assign(this, new TrackpadModel());
    this.enabled = on;
  }

  setContacts(points: readonly PadPoint[], now: number): void {
    this.points = [...points];
    const c = centroid(points);
    if (c) {
      this.lastNativePoint = c;
      this.lastNativeAt = now;
      this.wheelOffsetY = 0;
    }
  }

  onPointerMove(nx: number, ny: number, now: number): void {
    if (!this.enabled) return;
    this.fallbackPoint = { id: -1, x: clamp(nx, 0.06, 0.94), y: clamp(ny, 0.06, 0.94) };
    this.fallbackAt = now;
    this.wheelOffsetY = 0;
  }

  private decayedWheel(now: number): number {
    const dt = now - this.lastWheelAt;
    return dt < 1400 ? this.wheelOffsetY * Math.exp(-dt / 260) : 0;
  }

  onScroll(delta: number, now: number): void {
    if (!this.enabled || !Number.isFinite(delta) || delta === 0) return;
    if (this.points.length > 0 || now - this.lastNativeAt < 450) return;
    this.wheelOffsetY = clamp(this.decayedWheel(now) + Math.tanh(delta / 24) * 0.14, -0.36, 0.36);
    this.lastWheelAt = now;
    if (!this.fallbackPoint) this.fallbackPoint = { id: -1, x: 0.5, y: 0.5 };
  }

  press(point: PadPoint | null | undefined, now: number): void {
    this.clickPoint = point ?? centroid(this.points) ?? this.getTarget(now);
    this.clickedAt = now;
  }

  isPressed(now: number): boolean {
    return now - this.clickedAt < 220;
  }

  get pressed(): boolean {
    return this.isPressed(performance.now());
  }

  clickMark(now: number): ClickMark | null {
    const p = (now - this.clickedAt) / 800;
    if (!this.enabled || !this.clickPoint || p < 0 || p >= 1) return null;
    return { point: this.clickPoint, scale: 1 + 0.32 * p, opacity: Math.min(1, 3 * (1 - p)) };
  }

  getTarget(now: number): PadPoint | null {
    const c = centroid(this.points);
    if (c) return c;
    if (this.clickPoint && this.isPressed(now) && this.clickedAt >= this.lastNativeAt)
      return this.clickPoint;
    if (this.lastNativePoint && now - this.lastNativeAt < 450) return this.lastNativePoint;
    if (this.fallbackPoint && (now - this.fallbackAt < 4000 || now - this.lastWheelAt < 1400)) {
      return {
        id: -1,
        x: clamp(this.fallbackPoint.x, 0.06, 0.94),
        y: clamp(this.fallbackPoint.y + this.decayedWheel(now), 0.08, 0.92),
      };
    }
    if (this.lastNativePoint && now - this.lastNativeAt < 900) return this.lastNativePoint;
    return null;
  }

  get target(): PadPoint | null {
    return this.getTarget(performance.now());
  }
}

export function padOffset(
  point: Partial<PadPoint> | null | undefined,
  mirrored: boolean,
  width: number,
  depth: number,
): { x: number; y: number } {
  const s = mirrored ? -1 : 1;
  return { x: ((point?.x ?? 0.5) - 0.5) * width * s, y: ((point?.y ?? 0.5) - 0.5) * depth * s };
}

export function centerOffset(a: number, b: number): number {
  return (b - a) / 2;
}

export function drawClickRing(ctx: CanvasRenderingContext2D, size: number): void {
  ctx.beginPath();
  ctx.arc(0, 0, 0.77 * size, 0, Math.PI * 2);
  ctx.strokeStyle = '#ffffff';
  ctx.lineWidth = 0.39 * size;
  ctx.stroke();
  ctx.strokeStyle = '#1555bd';
  ctx.lineWidth = 0.22 * size;
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(0, 0, 0.24 * size, 0, Math.PI * 2);
  ctx.fillStyle = '#103878';
  ctx.fill();
  ctx.strokeStyle = '#ffffff';
  ctx.lineWidth = 0.12 * size;
  ctx.stroke();
}

// --- key legends ------------------------------------------------------------

export interface LabelKey {
  id: string;
  label: string;
  uWidth: number;
  rowSpan?: number;
}

const FONT = (px: number) =>
  `500 ${px}px -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif`;

const MODIFIER_GLYPHS: Record<string, string> = { control: '⌃', option: '⌥', command: '⌘' };
const SHIFTED: Record<string, string> = {
  grave: '~',
  '1': '!',
  '2': '@',
  '3': '#',
  '4': '$',
  '5': '%',
  '6': '^',
  '7': '&',
  '8': '*',
  '9': '(',
  '0': ')',
  minus: '_',
  equal: '+',
  lb: '{',
  rb: '}',
  bslash: '|',
  semi: ':',
  quote: '"',
  comma: '<',
  dot: '>',
  slash: '?',
};

// Function-row icons as 24-unit line drawings, centred on (12, 12).
const ICON_SOURCES: Record<string, string> = {
  sun: 'M12 8a4 4 0 1 0 0.01 0M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4',
  windows: 'M3 6h8v6H3zM13 6h8v6h-8zM3 14h8v4H3zM13 14h8v4h-8z',
  magnifier: 'M10 4a6 6 0 1 0 0.01 0M14.5 14.5L20 20',
  microphone: 'M9 4h6v9a3 3 0 0 1-6 0zM5 11a7 7 0 0 0 14 0M12 18v3M9 21h6',
  moon: 'M17 16A7 7 0 0 1 10 5a7 7 0 1 0 7 11z',
  rewind: 'M12 7l-7 5 7 5zM20 7l-7 5 7 5z',
  playpause: 'M4 7v10l7-5zM14 7v10M18 7v10',
  forward: 'M4 7l7 5-7 5zM12 7l7 5-7 5z',
  mute: 'M4 9h4l5-4v14l-5-4H4zM16 9l5 6M21 9l-5 6',
  vol1: 'M4 9h4l5-4v14l-5-4H4zM16 9a4 4 0 0 1 0 6',
  vol2: 'M4 9h4l5-4v14l-5-4H4zM16 9a4 4 0 0 1 0 6M18.5 6.5a8 8 0 0 1 0 11',
  globe: 'M12 3a9 9 0 1 0 0.01 0M3 12h18M12 3c-3 3-3 15 0 18M12 3c3 3 3 15 0 18',
};
const KEY_ICONS: Record<string, string> = {
  f1: 'sun',
  f2: 'sun',
  f3: 'windows',
  f4: 'magnifier',
  f5: 'microphone',
  f6: 'moon',
  f7: 'rewind',
  f8: 'playpause',
  f9: 'forward',
  f10: 'mute',
  f11: 'vol1',
  f12: 'vol2',
  fn: 'globe',
};
const iconCache = new Map<string, Path2D>();

function iconPath(id: string): Path2D | null {
  const name = KEY_ICONS[id];
  if (!name || typeof Path2D === 'undefined') return null;
  let path = iconCache.get(id);
  if (!path) {
    path = new Path2D(ICON_SOURCES[name]);
    iconCache.set(id, path);
  }
  return path;
}

function fitText(
  ctx: CanvasRenderingContext2D,
  text: string,
  px: number,
  maxWidth: number,
  y: number,
): void {
  ctx.font = FONT(px);
  ctx.fillText(text, 0, y, maxWidth);
}

/** Draws one key's legend around the current origin. */
export function drawKeyLabel(
  ctx: CanvasRenderingContext2D,
  key: LabelKey,
  width: number,
  height: number,
  flipped: boolean,
  color = '#f1f1f3',
): void {
  ctx.save();
  if (flipped) ctx.rotate(Math.PI);
  ctx.strokeStyle = color;
  ctx.fillStyle = color;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  const a = Math.min(width / key.uWidth, height / (key.rowSpan ?? 1));
  const maxW = 0.89 * width;
  const icon = iconPath(key.id);
  if (key.id === 'touchid') {
    ctx.beginPath();
    ctx.arc(0, 0, 0.32 * a, 0, Math.PI * 2);
    ctx.lineWidth = 0.055 * a;
    ctx.strokeStyle = '#696a70';
    ctx.stroke();
  } else if (icon) {
    const s = ((key.id === 'f1' ? 0.37 : 0.48) * a) / 24;
    ctx.save();
    ctx.translate(0, -0.16 * height);
    ctx.scale(s, s);
    ctx.translate(-12, -12);
    ctx.lineWidth = 1.9;
    ctx.stroke(icon);
    ctx.restore();
    fitText(ctx, key.label, 0.24 * a, maxW, 0.29 * height);
  } else if (MODIFIER_GLYPHS[key.label] || SHIFTED[key.id]) {
    fitText(ctx, MODIFIER_GLYPHS[key.label] ?? SHIFTED[key.id]!, 0.39 * a, maxW, -0.19 * height);
    fitText(ctx, key.label, (key.label.length > 1 ? 0.23 : 0.34) * a, maxW, 0.26 * height);
  } else {
    const px = key.rowSpan === 0.5 ? 0.78 * height : (key.label.length > 1 ? 0.32 : 0.54) * a;
    fitText(ctx, key.label, px, maxW, 0);
  }
  ctx.restore();
}
