// The five latte-art patterns, painted on a square 2D canvas: for the mugs' textures, the
// café's magnifier and the studio's guides.

import type { LattePattern } from './catalogue';

export interface LatteArtOptions {
  liquidHex?: string;
  foamHex?: string;
  progress?: number;
  guideOnly?: boolean;
  includeBaseDisc?: boolean;
}

type Ctx = CanvasRenderingContext2D;

const GUIDE_FILL = 'rgba(255, 245, 224, 0.14)';
const GUIDE_LINE = 'rgba(255, 245, 224, 0.48)';

export const LATTE_PATTERNS: readonly LattePattern[] = ['paw', 'purrlin', 'heart', 'tulip', 'moon'];
export const normalizePattern = (p: unknown): LattePattern =>
  p === 'paw' || p === 'purrlin' || p === 'heart' || p === 'tulip' ? p : 'moon';

const GROWTH: Record<LattePattern, [number, number]> = {
  paw: [0.72, 0.28],
  purrlin: [0.72, 0.28],
  moon: [0.72, 0.28],
  heart: [0.68, 0.32],
  tulip: [0.7, 0.3],
};

/** Fills and outlines the current path in its colours, or as a dashed guide. */
interface Painter {
  guide: boolean;
  shape(fill: string, stroke?: string, width?: number): void;
  detail(draw: () => void): void;
}

export function drawLatteArt(
  ctx: Ctx,
  size: number,
  patternIn: string,
  options: LatteArtOptions = {},
): void {
  const pattern = normalizePattern(patternIn);
  const foam = options.foamHex || '#fff8ec';
  const liquid = options.liquidHex || '#b37142';
  const progress = Math.max(0.05, Math.min(1, options.progress ?? 1));
  const guide = options.guideOnly === true;
  const half = size / 2;
  ctx.save();
  if (options.includeBaseDisc) {
    const g = ctx.createRadialGradient(half, half, size * 0.06, half, half, half);
    g.addColorStop(0, liquid);
    g.addColorStop(0.76, liquid);
    g.addColorStop(1, '#3b2112');
    ctx.fillStyle = g;
    ctx.beginPath();
    ctx.arc(half, half, half, 0, Math.PI * 2);
    ctx.fill();
    ctx.strokeStyle = 'rgba(255, 246, 232, 0.28)';
    ctx.lineWidth = Math.max(2, 0.025 * size);
    ctx.beginPath();
    ctx.arc(half, half, half - ctx.lineWidth / 2, 0, Math.PI * 2);
    ctx.stroke();
  }
  const [base, grow] = GROWTH[pattern];
  const r = 0.43 * size;
  ctx.translate(half, half);
  ctx.scale(base + grow * progress, base + grow * progress);
  const lineScale = 1 / (base + grow * progress);
  if (guide) {
    ctx.setLineDash([0.028 * size * lineScale, 0.022 * size * lineScale]);
  } else ctx.globalAlpha = Math.min(1, 0.25 + 0.75 * progress);
  const p: Painter = {
    guide,
    shape(fill, stroke, width = 2) {
      if (guide) {
        ctx.fillStyle = GUIDE_FILL;
        ctx.fill();
        ctx.strokeStyle = GUIDE_LINE;
        ctx.lineWidth = Math.max(2, 0.012 * size) * lineScale;
        ctx.stroke();
        return;
      }
      ctx.fillStyle = fill;
      ctx.fill();
      if (stroke) {
        ctx.strokeStyle = stroke;
        ctx.lineWidth = width * (size / 360) * lineScale;
        ctx.stroke();
      }
    },
    detail(draw) {
      if (!guide) draw();
    },
  };
  PAINTERS[pattern](ctx, r, foam, progress, p);
  ctx.restore();
}

function ellipse(ctx: Ctx, x: number, y: number, rx: number, ry: number, rot = 0): void {
  ctx.beginPath();
  ctx.ellipse(x, y, rx, ry, rot, 0, Math.PI * 2);
}

function heartPath(ctx: Ctx, cx: number, cy: number, s: number): void {
  ctx.beginPath();
  ctx.moveTo(cx, cy + 0.85 * s);
  ctx.bezierCurveTo(cx - 1.25 * s, cy + 0.05 * s, cx - 0.95 * s, cy - 0.95 * s, cx, cy - 0.42 * s);
  ctx.bezierCurveTo(cx + 0.95 * s, cy - 0.95 * s, cx + 1.25 * s, cy + 0.05 * s, cx, cy + 0.85 * s);
  ctx.closePath();
}

function sparkle(ctx: Ctx, x: number, y: number, s: number, colour: string): void {
  ctx.beginPath();
  for (let i = 0; i < 8; i++) {
    const a = (i * Math.PI) / 4 - Math.PI / 2;
    const d = i % 2 === 0 ? s : s * 0.32;
    ctx.lineTo(x + Math.cos(a) * d, y + Math.sin(a) * d);
  }
  ctx.closePath();
  ctx.fillStyle = colour;
  ctx.fill();
}

type PatternPainter = (ctx: Ctx, r: number, foam: string, progress: number, p: Painter) => void;

const PAINTERS: Record<LattePattern, PatternPainter> = {
  paw(ctx, r, foam, progress, p) {
    p.detail(() => {
      ellipse(
        ctx,
        0,
        0,
        0.92 * r * Math.min(1, 1.15 * progress),
        0.92 * r * Math.min(1, 1.15 * progress),
      );
      ctx.fillStyle = foam;
      ctx.fill();
    });
    // The pad: a rounded triangle below the centre.
    ctx.beginPath();
    ctx.moveTo(0, 0.02 * r);
    ctx.bezierCurveTo(0.42 * r, 0.02 * r, 0.5 * r, 0.52 * r, 0.2 * r, 0.56 * r);
    ctx.quadraticCurveTo(0, 0.48 * r, -0.2 * r, 0.56 * r);
    ctx.bezierCurveTo(-0.5 * r, 0.52 * r, -0.42 * r, 0.02 * r, 0, 0.02 * r);
    ctx.closePath();
    p.shape('#6b3818', '#3c1d0b', 3);
    const beans: [number, number, number][] = [
      [-0.5, -0.2, -0.45],
      [-0.19, -0.46, -0.12],
      [0.19, -0.46, 0.12],
      [0.5, -0.2, 0.45],
    ];
    for (const [x, y, tilt] of beans) {
      ellipse(ctx, x * r, y * r, 0.13 * r, 0.18 * r, tilt);
      p.shape('#6b3818', '#3c1d0b', 3);
    }
  },
  purrlin(ctx, r, foam, _progress, p) {
    ctx.beginPath();
    ctx.moveTo(-0.62 * r, -0.05 * r);
    ctx.lineTo(-0.58 * r, -0.72 * r);
    ctx.lineTo(-0.22 * r, -0.46 * r);
    ctx.quadraticCurveTo(0, -0.52 * r, 0.22 * r, -0.46 * r);
    ctx.lineTo(0.58 * r, -0.72 * r);
    ctx.lineTo(0.62 * r, -0.05 * r);
    ctx.bezierCurveTo(0.66 * r, 0.55 * r, -0.66 * r, 0.55 * r, -0.62 * r, -0.05 * r);
    ctx.closePath();
    p.shape('#251d1a', foam, 5);
    p.detail(() => {
      for (const s of [-1, 1]) {
        ellipse(ctx, s * 0.26 * r, -0.08 * r, 0.12 * r, 0.14 * r);
        ctx.fillStyle = '#c6f432';
        ctx.fill();
        ellipse(ctx, s * 0.26 * r, -0.06 * r, 0.045 * r, 0.1 * r);
        ctx.fillStyle = '#141414';
        ctx.fill();
        ellipse(ctx, s * 0.26 * r + 0.04 * r, -0.13 * r, 0.03 * r, 0.03 * r);
        ctx.fillStyle = '#ffffff';
        ctx.fill();
        ctx.strokeStyle = foam;
        ctx.lineWidth = 0.018 * r;
        for (const dy of [-0.04, 0.04, 0.12]) {
          ctx.beginPath();
          ctx.moveTo(s * 0.42 * r, 0.14 * r + dy * r * 0.5);
          ctx.lineTo(s * 0.86 * r, 0.1 * r + dy * r * 1.6);
          ctx.stroke();
        }
      }
      ctx.beginPath();
      ctx.moveTo(-0.07 * r, 0.1 * r);
      ctx.lineTo(0.07 * r, 0.1 * r);
      ctx.lineTo(0, 0.19 * r);
      ctx.closePath();
      ctx.fillStyle = '#f48fb1';
      ctx.fill();
    });
  },
  heart(ctx, r, foam, _progress, p) {
    heartPath(ctx, 0, 0.02 * r, 0.7 * r);
    p.shape(foam, '#e15b84', 4);
    heartPath(ctx, 0, 0.05 * r, 0.62 * 0.7 * r);
    p.shape('#f47299', '#fff5f8', 3);
    p.detail(() => {
      heartPath(ctx, 0, 0.08 * r, 0.3 * 0.7 * r);
      ctx.fillStyle = '#fff7fa';
      ctx.fill();
      ctx.fillStyle = foam;
      for (let i = 0; i < 8; i++) {
        const a = (i * Math.PI) / 4;
        ellipse(ctx, Math.cos(a) * 0.82 * r, Math.sin(a) * 0.82 * r, 0.045 * r, 0.045 * r);
        ctx.fill();
      }
    });
  },
  tulip(ctx, r, foam, _progress, p) {
    p.detail(() => {
      ctx.beginPath();
      ctx.moveTo(-0.03 * r, 0.05 * r);
      ctx.quadraticCurveTo(-0.08 * r, 0.45 * r, -0.04 * r, 0.82 * r);
      ctx.lineTo(0.04 * r, 0.82 * r);
      ctx.quadraticCurveTo(0, 0.45 * r, 0.03 * r, 0.05 * r);
      ctx.closePath();
      ctx.fillStyle = '#6f3812';
      ctx.fill();
    });
    for (const [y, w, h] of [
      [0.38, 0.5, 0.26],
      [0.06, 0.42, 0.24],
      [-0.26, 0.34, 0.24],
    ] as const) {
      ctx.beginPath();
      ctx.moveTo(-w * r, y * r - h * r * 0.4);
      ctx.quadraticCurveTo(-w * r, y * r + h * r, 0, y * r + h * r * 0.9);
      ctx.quadraticCurveTo(w * r, y * r + h * r, w * r, y * r - h * r * 0.4);
      ctx.quadraticCurveTo(0, y * r - h * r * 0.05, -w * r, y * r - h * r * 0.4);
      ctx.closePath();
      p.shape(foam, '#8a4c1d', 3);
    }
    p.detail(() => {
      ctx.fillStyle = '#fbbf24';
      for (let i = 0; i < 5; i++) {
        const a = -Math.PI / 2 + ((i - 2) * Math.PI) / 5;
        ellipse(ctx, Math.cos(a) * 0.8 * r, Math.sin(a) * 0.8 * r + 0.1 * r, 0.04 * r, 0.04 * r);
        ctx.fill();
      }
    });
  },
  moon(ctx, r, _foam, _progress, p) {
    ctx.beginPath();
    ctx.arc(0, 0, 0.72 * r, Math.PI * 0.35, Math.PI * 1.65);
    ctx.arc(0.3 * r, -0.05 * r, 0.56 * r, Math.PI * 1.55, Math.PI * 0.45, true);
    ctx.closePath();
    p.shape('#fef08a', '#f59e0b', 4);
    // The cat sitting in the crescent.
    ctx.beginPath();
    ctx.moveTo(-0.36 * r, 0.5 * r);
    ctx.quadraticCurveTo(-0.42 * r, 0.05 * r, -0.28 * r, -0.1 * r);
    ctx.lineTo(-0.33 * r, -0.32 * r);
    ctx.lineTo(-0.2 * r, -0.2 * r);
    ctx.lineTo(-0.08 * r, -0.32 * r);
    ctx.lineTo(-0.08 * r, -0.08 * r);
    ctx.quadraticCurveTo(0.1 * r, 0.15 * r, 0.02 * r, 0.5 * r);
    ctx.quadraticCurveTo(0.2 * r, 0.52 * r, 0.26 * r, 0.36 * r);
    ctx.quadraticCurveTo(0.24 * r, 0.58 * r, -0.36 * r, 0.5 * r);
    ctx.closePath();
    p.shape('#2c1c4d', '#ffffff', 3);
    p.detail(() => {
      sparkle(ctx, 0.5 * r, -0.5 * r, 0.14 * r, '#ffffff');
      sparkle(ctx, 0.66 * r, -0.1 * r, 0.09 * r, '#c6f432');
      sparkle(ctx, 0.32 * r, -0.76 * r, 0.08 * r, '#fef08a');
    });
  },
};

const presets = new Map<string, HTMLCanvasElement>();

/** The 512 px mug texture of a pattern, drawn once. */
export function presetLatteTexture(
  doc: Document,
  pattern: LattePattern,
  liquidHex: string,
  foamHex: string,
): HTMLCanvasElement | null {
  const key = `${pattern}|${liquidHex}|${foamHex}`;
  const hit = presets.get(key);
  if (hit) return hit;
  const c = doc.createElement('canvas');
  c.width = c.height = 512;
  const ctx = c.getContext('2d');
  if (!ctx) return null;
  drawLatteArt(ctx, 512, pattern, { liquidHex, foamHex, progress: 1, includeBaseDisc: true });
  presets.set(key, c);
  return c;
}
