// Touching the drawn cat: which zone a point falls in, the stroke detector that turns cursor
// moves into petting, and the shake detector that turns a dragged window's velocity into
// dizziness. Pure state machines; the times are handed in.

import type { Point } from './paws';

export type CatZone = 'nose' | 'tail' | 'chin' | 'head' | 'body';

export interface ZoneEllipse {
  x: number;
  y: number;
  rx: number;
  ry: number;
}

export interface ZoneGeometry {
  /** The spine point at 0.24 (breathing included). */
  head: Point;
  /** The spine point at 0.72. */
  body: Point;
  faceTurn: number;
  headTilt: number;
  /** Tail curve sample points as last drawn, or null without a tail. */
  tail: Point[] | null;
  /** The curve remembered at the first of recent pokes (42-unit reach), or null. */
  pokedTail: Point[] | null;
}

const inEllipse = (p: Point, e: ZoneEllipse) =>
  ((p.x - e.x) / e.rx) ** 2 + ((p.y - e.y) / e.ry) ** 2 <= 1;

function distToSegment(p: Point, a: Point, b: Point): number {
  const dx = b.x - a.x,
    dy = b.y - a.y;
  const len2 = dx * dx + dy * dy;
  const t = len2 > 0 ? Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2)) : 0;
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

export function nearCurve(p: Point, pts: Point[], reach: number): boolean {
  for (let i = 0; i < pts.length; i++) {
    if (Math.hypot(p.x - pts[i]!.x, p.y - pts[i]!.y) <= reach) return true;
    if (i > 0 && distToSegment(p, pts[i - 1]!, pts[i]!) <= reach) return true;
  }
  return false;
}

/** The zone of a drawn cat under a logical point; first match wins. */
export function hitTestDrawnZone(p: Point, g: ZoneGeometry): CatZone | null {
  // Into head space: undo the head's roll about the head point.
  const c = Math.cos(-g.headTilt),
    s = Math.sin(-g.headTilt);
  const dx = p.x - g.head.x,
    dy = p.y - g.head.y;
  const h = { x: dx * c - dy * s, y: dx * s + dy * c };
  const f = 0.72 * g.faceTurn;
  if (inEllipse(h, { x: f, y: 11, rx: 34, ry: 28 })) return 'nose';
  if (g.tail && nearCurve(p, g.tail, 36)) return 'tail';
  if (g.pokedTail && nearCurve(p, g.pokedTail, 42)) return 'tail';
  if (inEllipse(h, { x: 0.75 * f, y: 41, rx: 35, ry: 19 })) return 'chin';
  if (inEllipse(h, { x: 0, y: -14, rx: 58, ry: 38 })) return 'head';
  if (inEllipse(p, { x: g.body.x, y: g.body.y, rx: 68, ry: 56 })) return 'body';
  return null;
}

/** Sprite characters' zones around their pivot x. */
export function spriteZones(pivotX: number): Record<Exclude<CatZone, 'tail'>, ZoneEllipse> {
  return {
    nose: { x: pivotX, y: 204, rx: 18, ry: 15 },
    chin: { x: pivotX, y: 232, rx: 32, ry: 18 },
    head: { x: pivotX, y: 176, rx: 94, ry: 104 },
    body: { x: pivotX, y: 288, rx: 74, ry: 60 },
  };
}

/** Sprite characters answer only "head", and only while peeking. */
export function hitTestSpriteZone(p: Point, pivotX: number, peek: number): CatZone | null {
  if (peek <= 0.35) return null;
  return inEllipse(p, spriteZones(pivotX).head) ? 'head' : null;
}

// --- petting strokes -------------------------------------------------------------------------

export const STROKE_TRAVEL = 14;
export const STROKE_RESET_MS = 2200;

/**
 * Counts direction reversals of a cursor stroking over the cat. `move` answers the travel of a
 * counted move once the stroke has reversed twice (a pet), else 0.
 */
export class StrokeDetector {
  private last: Point | null = null;
  private anchor: Point | null = null;
  private dir: Point | null = null;
  private travel = 0;
  private reverse = 0;
  reversals = 0;
  lastMoveAt = -Infinity;

  reset(): void {
    this.last = null;
    this.anchor = null;
    this.dir = null;
    this.travel = 0;
    this.reverse = 0;
    this.reversals = 0;
  }

  move(p: Point, now: number): number {
    if (now - this.lastMoveAt > STROKE_RESET_MS) this.reset();
    const prev = this.last;
    this.last = p;
    if (!prev) {
      this.anchor = p;
      this.lastMoveAt = now;
      return 0;
    }
    const dx = p.x - prev.x,
      dy = p.y - prev.y;
    const len = Math.hypot(dx, dy);
    if (len < 1.5 || len > 80) return 0;
    this.lastMoveAt = now;
    const u = { x: dx / len, y: dy / len };
    if (!this.dir) {
      const a = this.anchor ?? prev;
      const d = Math.hypot(p.x - a.x, p.y - a.y);
      if (d >= STROKE_TRAVEL) {
        this.dir = { x: (p.x - a.x) / d, y: (p.y - a.y) / d };
        this.travel = d;
      }
    } else if (u.x * this.dir.x + u.y * this.dir.y >= 0.35) {
      this.travel += len;
      this.reverse = Math.max(0, this.reverse - 0.5 * len);
    } else {
      this.reverse += len;
      if (this.travel >= STROKE_TRAVEL && this.reverse >= STROKE_TRAVEL) {
        this.reversals++;
        this.dir = u;
        this.travel = this.reverse;
        this.reverse = 0;
        this.anchor = prev;
      }
    }
    return this.reversals >= 2 ? len : 0;
  }
}

// --- shaking a dragged window ----------------------------------------------------------------

interface AxisState {
  dir: -1 | 0 | 1;
  travel: number;
  reversals: number[];
}

const newAxis = (): AxisState => ({ dir: 0, travel: 0, reversals: [] });

/** Three reversals within 2.4 s on either axis is a shake. */
export class ShakeDetector {
  private axes: [AxisState, AxisState] = [newAxis(), newAxis()];
  private lastAt = -Infinity;

  reset(): void {
    this.axes = [newAxis(), newAxis()];
  }

  /** Feeds one velocity sample; true when it completes a shake. */
  feed(vx: number, vy: number, now: number): boolean {
    if (now - this.lastAt > 700) this.reset();
    this.lastAt = now;
    let fired = false;
    [vx, vy].forEach((v, i) => {
      if (this.feedAxis(this.axes[i]!, v, now)) fired = true;
    });
    return fired;
  }

  private feedAxis(a: AxisState, v: number, now: number): boolean {
    const r = Math.abs(v);
    if (!(r >= 0.08)) return false;
    const sign = v > 0 ? 1 : -1;
    if (a.dir === 0) {
      a.travel += r;
      if (a.travel >= 0.8) {
        a.dir = sign;
        a.travel = 0;
      }
      return false;
    }
    if (sign === a.dir) {
      a.travel = Math.max(0, a.travel - 0.5 * r);
      return false;
    }
    a.travel += r;
    if (a.travel < 1.15) return false;
    a.reversals = a.reversals.filter((t) => now - t <= 2400);
    const prev = a.reversals[a.reversals.length - 1];
    if (prev === undefined || now - prev >= 90) a.reversals.push(now);
    a.dir = sign;
    a.travel = 0;
    if (a.reversals.length >= 3) {
      a.reversals = a.reversals.slice(-2);
      return true;
    }
    return false;
  }
}
