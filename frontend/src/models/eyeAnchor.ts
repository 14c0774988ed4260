// Where on the screen the cat's eyes look from: nine named points, their aliases, and the gaze
// the engines take from a pointer position relative to that point.

export type EyeAnchor =
  | 'center'
  | 'bottom-left'
  | 'bottom-right'
  | 'top-left'
  | 'top-right'
  | 'left'
  | 'right'
  | 'top'
  | 'bottom';

export const DEFAULT_EYE_ANCHOR: EyeAnchor = 'center';

const POINTS: Record<EyeAnchor, { x: number; y: number }> = {
  center: { x: 0.5, y: 0.5 },
  'bottom-left': { x: 0.14, y: 0.82 },
  'bottom-right': { x: 0.86, y: 0.82 },
  'top-left': { x: 0.14, y: 0.18 },
  'top-right': { x: 0.86, y: 0.18 },
  left: { x: 0.14, y: 0.5 },
  right: { x: 0.86, y: 0.5 },
  top: { x: 0.5, y: 0.18 },
  bottom: { x: 0.5, y: 0.82 },
};

const ALIASES: Record<EyeAnchor, readonly string[]> = {
  center: ['center', 'centre', 'middle', 'auto', 'default', 'screen'],
  'bottom-left': ['bottom-left', 'bottomleft', 'lower-left', 'lowerleft', 'bl'],
  'bottom-right': ['bottom-right', 'bottomright', 'lower-right', 'lowerright', 'br'],
  'top-left': ['top-left', 'topleft', 'upper-left', 'upperleft', 'tl'],
  'top-right': ['top-right', 'topright', 'upper-right', 'upperright', 'tr'],
  left: ['left', 'mid-left', 'middle-left', 'l'],
  right: ['right', 'mid-right', 'middle-right', 'r'],
  top: ['top', 'top-center', 'top-middle', 't'],
  bottom: ['bottom', 'bottom-center', 'bottom-middle', 'b'],
};

/** The anchor a text names (trimmed, any case, blanks and '_' as '-'), or null. */
export function normalize(text: unknown): EyeAnchor | null {
  if (typeof text !== 'string') return null;
  const t = text
    .trim()
    .toLowerCase()
    .replace(/[\s_]+/g, '-');
  for (const [anchor, words] of Object.entries(ALIASES)) {
    if (words.includes(t)) return anchor as EyeAnchor;
  }
  return null;
}

/** The anchor a text names, else the default. */
export function resolve(text: unknown): EyeAnchor {
  return normalize(text) ?? DEFAULT_EYE_ANCHOR;
}

export function point(anchor: unknown): { x: number; y: number } {
  const p = POINTS[anchor as EyeAnchor] ?? POINTS.center;
  return { ...p };
}

const finiteOr = (v: unknown, fallback: number) =>
  typeof v === 'number' && Number.isFinite(v) ? v : fallback;
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const anchorXY = (p: { x?: unknown; y?: unknown }) => ({
  x: clamp(finiteOr(p.x, 0.5), 0, 1),
  y: clamp(finiteOr(p.y, 0.5), 0, 1),
});

/** The pointer as if the screen were centred on the anchor. */
export function relativeCursor(
  nx: unknown,
  ny: unknown,
  anchor: { x?: unknown; y?: unknown },
): { relX: number; relY: number } {
  const { x, y } = anchorXY(anchor);
  return { relX: 0.5 + (finiteOr(nx, 0.5) - x), relY: 0.5 + (finiteOr(ny, 0.5) - y) };
}

/** Eye direction towards the pointer: x to the right, down and up as separate amounts. */
export function gaze(
  nx: unknown,
  ny: unknown,
  anchor: { x?: unknown; y?: unknown },
): { gx: number; gyDown: number; gyUp: number } {
  const { x, y } = anchorXY(anchor);
  const dx = clamp(2 * (finiteOr(nx, 0.5) - x), -1.25, 1.25);
  const dy = clamp(2 * (finiteOr(ny, 0.5) - y), -1.15, 1.15);
  const gx = Math.tanh(1.15 * dx);
  const gyDown = Math.tanh((dy < 0 ? 0.78 : 1.05) * dy);
  const gyUp = gyDown === 0 ? 0 : -gyDown;
  return { gx, gyDown, gyUp };
}
