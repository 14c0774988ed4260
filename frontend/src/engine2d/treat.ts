// Treat feeding on the drawn cat, in logical units: the pouch follows the pointer (or plays itself
// as a demo); the phases it goes through are the shared treat machine's.

import { follow } from '../shared/easing';
import { type TreatEvent, TreatMachine, type TreatStatus } from '../shared/treat';

export type { TreatStatus };

export interface TreatSounds {
  lick(): void;
  swat(): void;
  finish(): void;
}

interface Pt {
  x: number;
  y: number;
}

/** Where the cat sits at its keys, in logical units. */
export interface DeskSpot {
  catCenterX: number;
  kbCenterY: number;
  kbDepth: number;
}

const NEAR = 82;
/** How hard each event squashes the cat. */
const SQUASH: Record<TreatEvent, number> = { lick: 0.35, swat: 0.55, finish: -0.85 };

const smooth = (t: number) => t * t * (3 - 2 * t);

export class TreatFeeder extends TreatMachine {
  tip: Pt = { x: 0, y: 0 };
  goal: Pt = { x: 0, y: 0 };
  /** The pointer in logical units, or null before one was given. */
  pointer: Pt | null = null;
  squashKick = 0;

  /** The engine's clock counts milliseconds. */
  constructor(private readonly sounds: TreatSounds | null = null) {
    super(1);
  }

  start(flavor: unknown, mouth: Pt, now: number): void {
    this.goal = { x: mouth.x + 88, y: mouth.y - 12 };
    if (this.pop < 0.01) this.tip = { ...this.goal };
    this.begin(flavor, now);
  }

  override stop(now: number): void {
    this.pointer = null;
    super.stop(now);
  }

  setPointer(p: Pt, squeezing: boolean): void {
    this.pointer = p;
    this.squeezing = squeezing;
  }

  setAutoDemo(on: boolean, mouth: Pt, now: number): void {
    if (this.demoWanted(on, now)) this.start(undefined, mouth, now);
  }

  /** One frame; `bounds` clamps the pointer goal. */
  step(dt: number, now: number, mouth: Pt, bounds: { w: number; h: number }): void {
    const squeezing = this.active ? this.aim(now, mouth, bounds) : false;
    const near = Math.hypot(this.goal.x - mouth.x, this.goal.y - mouth.y) <= NEAR;
    const side = this.goal.x >= mouth.x ? 1 : -1;
    const tick = this.advance(dt, now, { near, squeezing, side });
    if (tick.outcome === 'restart') this.start(undefined, mouth, now);
    if (tick.outcome !== 'running') return;
    if (tick.licked)
      this.goal = {
        x: this.goal.x + (mouth.x + 4 - this.goal.x) * 0.58,
        y: this.goal.y + (mouth.y + 6 - this.goal.y) * 0.58,
      };
    for (const e of tick.events) {
      this.sounds?.[e]();
      this.squashKick += SQUASH[e];
    }
    const licking = this.phase === 'licking';
    this.tip.x = follow(this.tip.x, this.goal.x, licking ? 24 : 20, dt);
    this.tip.y = follow(this.tip.y, this.goal.y, licking ? 24 : 20, dt);
    if (now < this.swatEnd)
      this.tip.x += 4.5 * Math.sin(Math.PI * this.swatProgress(now)) * this.swatSide;
  }

  /** Sets the goal from the demo's path or the pointer; whether the pouch is squeezed. */
  private aim(now: number, mouth: Pt, bounds: { w: number; h: number }): boolean {
    if (!this.autoDemo) {
      if (this.pointer)
        this.goal = {
          x: Math.min(bounds.w - 24, Math.max(24, this.pointer.x)),
          y: Math.min(bounds.h - 54, Math.max(24, this.pointer.y)),
        };
      return this.squeezing;
    }
    const t = this.demoSeconds(now);
    if (t < 0.85) {
      const a = (t / 0.85) * Math.PI * 2;
      this.goal = { x: mouth.x + 92 + 18 * Math.cos(a), y: mouth.y - 12 + 14 * Math.sin(a) };
      return false;
    }
    if (t < 1.25) {
      const k = smooth((t - 0.85) / 0.4);
      const from = { x: mouth.x + 92 + 18, y: mouth.y - 12 };
      this.goal = {
        x: from.x + (mouth.x + 4 - from.x) * k,
        y: from.y + (mouth.y + 4 - from.y) * k,
      };
      return false;
    }
    this.goal = { x: mouth.x + 3 + 3 * Math.sin(this.lickPhase / 4), y: mouth.y + 4 };
    return true;
  }

  /**
   * Where the paws go while the cat is fed: bouncing beside the keys (higher while the pouch
   * comes), one swatting at the tip, or both holding the pouch while licking; null when not fed.
   */
  paws(desk: DeskSpot, mouth: Pt, now: number): { left: Pt; right: Pt } | null {
    if (!this.active || this.phase === 'idle' || this.phase === 'afterglow') return null;
    const rest = (s: -1 | 1): Pt => {
      const h = this.phase === 'approach' ? 16 : 9;
      const up = Math.max(0, Math.sin(this.pawBounce + (s > 0 ? Math.PI : 0)));
      return { x: desk.catCenterX + 28 * s, y: desk.kbCenterY - 0.36 * desk.kbDepth - h * up };
    };
    const tip = this.tip;
    if (this.phase === 'licking') {
      const a = tip.x < mouth.x - 20 ? Math.PI - 0.56 : 0.56;
      const bob = 2 * Math.sin(this.lickPhase);
      const at = (s: -1 | 1): Pt => ({
        x: tip.x + 28 * Math.cos(a) - 19 * s * Math.sin(a),
        y: tip.y + 28 * Math.sin(a) + 19 * s * Math.cos(a) + bob,
      });
      return { left: at(-1), right: at(1) };
    }
    const paws = { left: rest(-1), right: rest(1) };
    if (now < this.swatEnd) {
      const k = Math.sin(Math.PI * this.swatProgress(now));
      const side = this.swatSide > 0 ? 'right' : 'left';
      const from = paws[side];
      paws[side] = { x: from.x + (tip.x - from.x) * k, y: from.y + (tip.y - from.y) * k };
    }
    return paws;
  }
}

function roundRect(
  ctx: CanvasRenderingContext2D,
  x: number,
  y: number,
  w: number,
  h: number,
  r: number,
): void {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, Math.min(r, w / 2, h / 2));
}

/** The pouch at its tip, the open end toward the mouth. */
export function drawPouch(ctx: CanvasRenderingContext2D, t: TreatFeeder, mouth: Pt): void {
  if (t.pop <= 0.01) return;
  const f = t.flavor;
  const len = 28 + 68 * t.amount;
  ctx.save();
  ctx.translate(t.tip.x, t.tip.y);
  ctx.scale(t.pop, t.pop);
  ctx.rotate(t.tip.x < mouth.x - 20 ? Math.PI - 0.56 : 0.56);
  // Purée blob at the open end (toward -x after the turn, i.e. up-left).
  const blob =
    t.phase === 'licking'
      ? 1.02 + 0.2 * (0.5 + 0.5 * Math.sin(t.lickPhase))
      : t.squeezing
        ? 1.14
        : 0.86;
  ctx.beginPath();
  ctx.ellipse(-6, 0, 6.5 * blob, 5.2 * blob, 0, 0, Math.PI * 2);
  ctx.fillStyle = f.pureeColor;
  ctx.fill();
  ctx.fillStyle = f.pureeSpeck;
  for (const [x, y] of [
    [-8, -1],
    [-4, 2],
    [-6, -3],
  ] as const) {
    ctx.beginPath();
    ctx.arc(x, y, 0.9, 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.fillStyle = f.pureeHighlight;
  ctx.beginPath();
  ctx.ellipse(-7, -2.2, 2, 1.2, 0, 0, Math.PI * 2);
  ctx.fill();
  // Foil collar.
  const foil = ctx.createLinearGradient(0, -7, 0, 7);
  foil.addColorStop(0, '#eef2f6');
  foil.addColorStop(0.5, '#cfd6df');
  foil.addColorStop(1, '#adb6c2');
  ctx.fillStyle = foil;
  roundRect(ctx, -1, -6.5, 6, 13, 2);
  ctx.fill();
  // Body.
  const body = ctx.createLinearGradient(0, -8, 0, 8);
  body.addColorStop(0, f.tubeLight);
  body.addColorStop(0.45, f.tubePrimary);
  body.addColorStop(1, f.tubeDark);
  ctx.fillStyle = body;
  roundRect(ctx, 5, -8, len, 16, 4);
  ctx.fill();
  ctx.fillStyle = f.stripeColor;
  ctx.fillRect(5, 3.2, len, 2.2);
  if (len > 42) {
    roundRect(ctx, 5 + len * 0.35, -5.5, 22, 9, 4.5);
    ctx.fillStyle = f.pouchBase;
    ctx.fill();
    ctx.fillStyle = f.tubeDark;
    ctx.font = 'bold 6px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText([...f.shortName].slice(0, 2).join(''), 5 + len * 0.35 + 11, -1);
  }
  ctx.fillStyle = 'rgba(255, 255, 255, 0.3)';
  ctx.fillRect(5, -6.5, len, 1.6);
  // Crimped end.
  const crimp = 7.5 + 5.2 * (1 - t.amount);
  ctx.fillStyle = f.tubeDark;
  ctx.fillRect(5 + len, -8 - crimp * 0.15, crimp, 16 + crimp * 0.3);
  ctx.strokeStyle = 'rgba(255, 255, 255, 0.35)';
  ctx.lineWidth = 0.6;
  for (let x = 5 + len + 1.8; x < 5 + len + crimp; x += 3.6) {
    ctx.beginPath();
    ctx.moveTo(x, -8);
    ctx.lineTo(x, 8);
    ctx.stroke();
  }
  ctx.restore();
}
