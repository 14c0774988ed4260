// Treat feeding: the user holds a lickable-treat pouch with the pointer; the cat
// follows it, swats at it when it is held near but not squeezed, licks it empty
// while it is squeezed at the mouth, then basks in an afterglow.

import { type TreatFlavor, treatFlavor } from '../sound/flavors';

export type TreatPhase = 'idle' | 'tracking' | 'approach' | 'impatient' | 'licking' | 'afterglow';

export interface TreatStatus {
  active: boolean;
  phase: TreatPhase;
  amount: number;
  flavor: string;
  fedCount: number;
  autoDemo: boolean;
}

export interface TreatSounds {
  lick(): void;
  swat(): void;
  finish(): void;
}

interface Pt {
  x: number;
  y: number;
}

const NEAR = 82;
const SWAT_AFTER_S = 3;
const SWAT_GAP_MS = 1400;
export const SWAT_MS = 950;
const LICK_PER_S = 0.235;
const AFTERGLOW_MS = 2550;

const approach = (v: number, t: number, rate: number, dt: number) =>
  v + (t - v) * (1 - Math.exp(-rate * dt));
const smooth = (t: number) => t * t * (3 - 2 * t);

export class TreatFeeder {
  active = false;
  phase: TreatPhase = 'idle';
  amount = 1;
  flavor: TreatFlavor = treatFlavor('tuna');
  fedCount = 0;
  autoDemo = false;
  tip: Pt = { x: 0, y: 0 };
  goal: Pt = { x: 0, y: 0 };
  squeezing = false;
  /** The pointer in logical units, or null before one was given. */
  pointer: Pt | null = null;
  nearTime = 0;
  swatEnd = -Infinity;
  swatSide = 1;
  afterglowEnd = -Infinity;
  lick = 0;
  bliss = 0;
  impatience = 0;
  pop = 0;
  lickPhase = 0;
  pawBounce = 0;
  sniff = 0;
  private lastLickCycle = 0;
  private demoStart = 0;
  private lastReport = -Infinity;
  onUpdate: ((s: TreatStatus) => void) | null = null;
  squashKick = 0;

  constructor(private readonly sounds: TreatSounds | null = null) {}

  status(): TreatStatus {
    return {
      active: this.active,
      phase: this.phase,
      amount: this.amount,
      flavor: this.flavor.id,
      fedCount: this.fedCount,
      autoDemo: this.autoDemo,
    };
  }

  private report(now: number, force: boolean): void {
    if (!force && now - this.lastReport < 65) return;
    this.lastReport = now;
    this.onUpdate?.(this.status());
  }

  start(flavor: unknown, mouth: Pt, now: number): void {
    if (flavor !== undefined && flavor !== null) this.flavor = treatFlavor(flavor);
    this.active = true;
    this.amount = 1;
    this.phase = 'tracking';
    this.goal = { x: mouth.x + 88, y: mouth.y - 12 };
    if (this.pop < 0.01) this.tip = { ...this.goal };
    this.nearTime = 0;
    this.demoStart = now;
    this.report(now, true);
  }

  stop(now: number): void {
    const was = this.active || this.autoDemo;
    this.active = false;
    this.autoDemo = false;
    this.squeezing = false;
    this.pointer = null;
    this.phase = 'idle';
    if (was) this.report(now, true);
  }

  setFlavor(flavor: unknown, now: number): void {
    this.flavor = treatFlavor(flavor);
    this.report(now, true);
  }

  setPointer(p: Pt, squeezing: boolean): void {
    this.pointer = p;
    this.squeezing = squeezing;
  }

  setAutoDemo(on: boolean, mouth: Pt, now: number): void {
    this.autoDemo = on;
    if (on && (!this.active || this.phase === 'idle' || this.phase === 'afterglow'))
      this.start(undefined, mouth, now);
    else this.report(now, true);
  }

  /** One frame; `bounds` clamps the pointer goal. Returns false when the mode ended. */
  step(dt: number, now: number, mouth: Pt, bounds: { w: number; h: number }): void {
    if (!this.active) {
      this.pop = approach(this.pop, 0, 14, dt);
      this.lick = approach(this.lick, 0, 14, dt);
      this.bliss = approach(this.bliss, 0, 9, dt);
      this.impatience = approach(this.impatience, 0, 12, dt);
      return;
    }
    let squeezing = this.squeezing;
    if (this.autoDemo) {
      const t = (now - this.demoStart) / 1000;
      if (t < 0.85) {
        const a = (t / 0.85) * Math.PI * 2;
        this.goal = { x: mouth.x + 92 + 18 * Math.cos(a), y: mouth.y - 12 + 14 * Math.sin(a) };
        squeezing = false;
      } else if (t < 1.25) {
        const k = smooth((t - 0.85) / 0.4);
        const from = { x: mouth.x + 92 + 18, y: mouth.y - 12 };
        this.goal = {
          x: from.x + (mouth.x + 4 - from.x) * k,
          y: from.y + (mouth.y + 4 - from.y) * k,
        };
        squeezing = false;
      } else {
        this.goal = { x: mouth.x + 3 + 3 * Math.sin(this.lickPhase / 4), y: mouth.y + 4 };
        squeezing = true;
      }
    } else if (this.pointer) {
      this.goal = {
        x: Math.min(bounds.w - 24, Math.max(24, this.pointer.x)),
        y: Math.min(bounds.h - 54, Math.max(24, this.pointer.y)),
      };
    }
    const near = Math.hypot(this.goal.x - mouth.x, this.goal.y - mouth.y) <= NEAR;
    const prev = this.phase;
    if (this.phase === 'afterglow') {
      if (now >= this.afterglowEnd) {
        if (this.autoDemo) this.start(undefined, mouth, now);
        else this.stop(now);
        return;
      }
      this.lickPhase += 7.8 * dt;
    } else if (near && squeezing && this.amount > 0) {
      this.phase = 'licking';
      this.goal = {
        x: this.goal.x + (mouth.x + 4 - this.goal.x) * 0.58,
        y: this.goal.y + (mouth.y + 6 - this.goal.y) * 0.58,
      };
      this.amount = Math.max(0, this.amount - LICK_PER_S * dt);
      this.lickPhase += 15.8 * dt;
      const cycle = Math.floor(this.lickPhase / (Math.PI * 2));
      if (cycle !== this.lastLickCycle) {
        this.lastLickCycle = cycle;
        this.sounds?.lick();
        this.squashKick += 0.35;
      }
      if (this.amount <= 0) {
        this.phase = 'afterglow';
        this.afterglowEnd = now + AFTERGLOW_MS;
        this.fedCount++;
        this.sounds?.finish();
        this.squashKick -= 0.85;
      } else {
        this.report(now, false);
      }
    } else if (near) {
      this.nearTime += dt;
      const swatting = now < this.swatEnd;
      if (!swatting && this.nearTime >= SWAT_AFTER_S && now - this.swatEnd >= SWAT_GAP_MS) {
        this.swatEnd = now + SWAT_MS;
        this.swatSide = this.goal.x >= mouth.x ? 1 : -1;
        this.nearTime = 1.2;
        this.sounds?.swat();
        this.squashKick += 0.55;
      }
      this.phase = now < this.swatEnd ? 'impatient' : 'approach';
    } else {
      this.nearTime = Math.max(0, this.nearTime - 1.4 * dt);
      this.phase = now < this.swatEnd ? 'impatient' : 'tracking';
    }
    if (this.phase !== 'licking' && this.phase !== 'afterglow') {
      this.pawBounce += (this.phase === 'approach' ? 9.5 : 6.4) * dt;
      this.sniff += 13 * dt;
    }
    if (prev !== this.phase) this.report(now, true);
    const licking = this.phase === 'licking';
    this.lick = approach(this.lick, licking ? 1 : 0, licking ? 18 : 12, dt);
    this.bliss = approach(this.bliss, licking || this.phase === 'afterglow' ? 1 : 0, 12, dt);
    this.impatience = approach(this.impatience, this.phase === 'impatient' ? 1 : 0, 16, dt);
    this.pop = approach(
      this.pop,
      this.phase === 'afterglow' ? 0 : 1,
      this.phase === 'afterglow' ? 14 : 18,
      dt,
    );
    this.tip.x = approach(this.tip.x, this.goal.x, licking ? 24 : 20, dt);
    this.tip.y = approach(this.tip.y, this.goal.y, licking ? 24 : 20, dt);
    if (now < this.swatEnd) {
      const prog = 1 - (this.swatEnd - now) / SWAT_MS;
      this.tip.x += 4.5 * Math.sin(Math.PI * prog) * this.swatSide;
    }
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
