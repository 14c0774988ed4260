// The drawn cat's collar: a strap or bead chain around the neck, a bell, and a
// fish-shaped name tag that swings with the body and with each keystroke.

import {
  DEFAULT_TAG_STATE,
  type TagState,
  TAG_SIZES,
  strapFor,
  tagMaterial,
} from '../models/nameTag';
import { drawPawIcon, fillPlate, fishPlatePath, fitText } from '../models/nameTagPaint';

type Ctx = CanvasRenderingContext2D;

interface Osc {
  a: number;
  v: number;
}

/** Damped spring toward target at `hz` with damping ratio `zeta`, in sub-steps. */
function stepOsc(o: Osc, target: number, hz: number, zeta: number, dt: number): void {
  const w = 2 * Math.PI * hz;
  const n = Math.max(1, Math.ceil(dt * 240));
  const h = dt / n;
  for (let i = 0; i < n; i++) {
    o.v += (-w * w * (o.a - target) - 2 * zeta * w * o.v) * h;
    o.a += o.v * h;
  }
}

export interface TagBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export class Collar2D {
  state: TagState = { ...DEFAULT_TAG_STATE };
  readonly swing: Osc = { a: 0, v: 0 };
  readonly bell: Osc = { a: 0, v: 0 };
  glint = -1;
  box: TagBox | null = null;
  private prevNeckX: number | null = null;

  constructor(private readonly random: () => number = Math.random) {}

  /** Merges a partial state; a newly shown or renamed tag glints and swings. */
  set(next: Partial<TagState> | null | undefined): void {
    const before = this.state;
    this.state = { ...before, ...(next ?? {}) };
    if (typeof next?.collarEnabled !== 'boolean' && typeof next?.enabled === 'boolean')
      this.state.collarEnabled = next.enabled;
    if (this.state.enabled && (!before.enabled || before.name !== this.state.name)) {
      this.glint = -0.6;
      this.kick(0.6);
    }
  }

  kick(k: number): void {
    const d = this.random() < 0.5 ? -1 : 1;
    this.swing.v += 2.7 * d * k;
    this.bell.v -= 3.5 * d * k;
  }

  /** A key press on side s (-1 left, +1 right of the cat). */
  typingImpulse(s: number): void {
    if (!this.state.enabled) return;
    this.swing.v += 0.68 * s;
    this.bell.v += 1.05 * s;
  }

  get visible(): boolean {
    return this.state.collarEnabled || this.state.enabled;
  }

  /** Whether anything still moves. */
  get moving(): boolean {
    return (
      Math.abs(this.swing.v) + Math.abs(this.bell.v) > 0.004 ||
      (this.glint >= -0.6 && this.glint < 1.8)
    );
  }

  step(dtRaw: number, neckX: number, scruffSwing: number, scruff: number): void {
    const dt = Math.min(0.05, Math.max(0.001, dtRaw));
    const v = this.prevNeckX === null ? 0 : (neckX - this.prevNeckX) / dt;
    this.prevNeckX = neckX;
    const o = Math.min(0.42, Math.max(-0.42, -0.0022 * v + 0.34 * scruffSwing * scruff));
    stepOsc(this.swing, o, 2.4, 0.36, dt);
    stepOsc(this.bell, 1.15 * o, 2.9, 0.32, dt);
    if (this.glint >= -0.6 && this.glint < 1.8) this.glint += 2.2 * dt;
  }

  /** Draws at the neck point; `half` is the neck's half-width, `turn` the collar's angle. */
  draw(ctx: Ctx, neck: { x: number; y: number }, half: number, turn: number): void {
    this.box = null;
    if (!this.visible) return;
    const st = this.state,
      size = TAG_SIZES[st.size] ?? 1,
      strap = strapFor(st.strap);
    ctx.save();
    ctx.translate(neck.x, neck.y);
    ctx.rotate(turn);
    const span = 0.96 * half,
      sag = 10;
    if (strap.chain) {
      for (let i = 0; i < 20; i++) {
        const u = -1 + (2 * i) / 19;
        const x = u * span,
          y = sag * (1 - u * u);
        ctx.beginPath();
        ctx.arc(x, y, 2.2, 0, Math.PI * 2);
        ctx.fillStyle = strap.chain.bead;
        ctx.fill();
        ctx.beginPath();
        ctx.arc(x - 0.6, y - 0.7, 0.8, 0, Math.PI * 2);
        ctx.fillStyle = strap.chain.highlight;
        ctx.fill();
      }
    } else {
      ctx.lineCap = 'round';
      for (const [colour, width] of [
        ['rgba(0, 0, 0, 0.35)', 6.4],
        [strap.edge, 5.4],
        [strap.colour, 3.8],
      ] as const) {
        ctx.beginPath();
        ctx.moveTo(-span, 0);
        ctx.quadraticCurveTo(0, 2 * sag, span, 0);
        ctx.strokeStyle = colour;
        ctx.lineWidth = width;
        ctx.stroke();
      }
    }
    if (st.withBell) {
      ctx.save();
      ctx.translate(15.2 * size, 12.8 - 1);
      ctx.rotate(this.bell.a);
      const r = 3.8 * size;
      ctx.beginPath();
      ctx.arc(0, r, r, 0, Math.PI * 2);
      ctx.fillStyle = '#e8b842';
      ctx.fill();
      ctx.strokeStyle = '#8a6414';
      ctx.lineWidth = 0.8;
      ctx.stroke();
      ctx.beginPath();
      ctx.moveTo(-r * 0.6, r * 1.25);
      ctx.lineTo(r * 0.6, r * 1.25);
      ctx.stroke();
      ctx.beginPath();
      ctx.arc(-r * 0.35, r * 0.6, r * 0.28, 0, Math.PI * 2);
      ctx.fillStyle = 'rgba(255, 255, 255, 0.8)';
      ctx.fill();
      ctx.restore();
    }
    if (st.enabled) this.drawTag(ctx, size, sag);
    ctx.restore();
    if (st.enabled) {
      const w = 48 * size,
        h = 26.5 * size;
      this.box = {
        left: neck.x - 0.6 * w,
        right: neck.x + 0.6 * w,
        top: neck.y + sag - 14,
        bottom: neck.y + sag + 2.7 * 2 + h + 14,
      };
    }
  }

  private drawTag(ctx: Ctx, size: number, sag: number): void {
    const st = this.state,
      mat = tagMaterial(st.material);
    const w = 48 * size,
      h = 26.5 * size;
    ctx.save();
    ctx.translate(0, sag);
    ctx.beginPath();
    ctx.arc(0, 2.7, 2.7, 0, Math.PI * 2);
    ctx.strokeStyle = mat.ring;
    ctx.lineWidth = 1.2;
    ctx.stroke();
    ctx.translate(0, 5.4);
    ctx.rotate(this.swing.a);
    ctx.translate(-w / 2, 0);
    ctx.save();
    ctx.translate(0.8, 1.4);
    fishPlatePath(ctx, w, h);
    ctx.fillStyle = 'rgba(0, 0, 0, 0.22)';
    ctx.fill();
    ctx.restore();
    fishPlatePath(ctx, w, h);
    fillPlate(ctx, w, h, mat);
    fishPlatePath(ctx, w, h);
    ctx.strokeStyle = mat.rim;
    ctx.lineWidth = 0.9;
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(0.12 * w, 0.42 * h, 1.1 * size, 0, Math.PI * 2);
    ctx.fillStyle = mat.text;
    ctx.fill();
    if (st.showPawIcon) drawPawIcon(ctx, 0.2 * w, 0.62 * h, 6 * size, mat.paw);
    fitText(
      ctx,
      st.name || 'Nilo',
      0.45 * w,
      0.54 * h,
      0.58 * w,
      11.8 * size,
      7.2 * size,
      st.fontStyle,
      mat,
    );
    if (this.glint >= -0.6 && this.glint < 1.8) {
      ctx.save();
      fishPlatePath(ctx, w, h);
      ctx.clip();
      const x = this.glint * w;
      const g = ctx.createLinearGradient(x - 8, 0, x + 8, h);
      g.addColorStop(0, 'rgba(255, 255, 255, 0)');
      g.addColorStop(0.5, 'rgba(255, 255, 255, 0.7)');
      g.addColorStop(1, 'rgba(255, 255, 255, 0)');
      ctx.fillStyle = g;
      ctx.fillRect(0, 0, w, h);
      ctx.restore();
    }
    ctx.restore();
  }

  hitTest(x: number, y: number): boolean {
    const b = this.box;
    return !!b && this.state.enabled && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
  }
}
