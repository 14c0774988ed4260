// The close-up cup where the user paints foam and cocoa before the drink is served.

import type { Drink } from './catalogue';
import { drawLatteArt } from './latteArt';

export const STUDIO_PX = 360;
const PICTURE_PX = 512;
const CLIP = 0.46;
const STROKE_SOUND_MS = 180;

export type Brush = 'foam' | 'cocoa';

export interface LatteStudioHost {
  onStrokeSound(): void;
  onComplete(picture: HTMLCanvasElement, drewSomething: boolean): void;
  onCancel(): void;
  now?(): number;
}

export class LatteStudio {
  private open = false;
  private drink: Drink | null = null;
  brush: Brush = 'foam';
  private drawing = false;
  drew = false;
  private last: { x: number; y: number } | null = null;
  private lastSoundAt = -Infinity;
  readonly canvas: HTMLCanvasElement;
  private readonly layer: HTMLCanvasElement;
  private readonly title: HTMLElement;
  private readonly hint: HTMLElement;
  private readonly tools: Record<Brush, HTMLButtonElement>;

  constructor(
    private readonly root: HTMLElement,
    private readonly host: LatteStudioHost,
  ) {
    const doc = root.ownerDocument;
    root.replaceChildren();
    root.classList.add('cafe-latte-studio', 'hidden');
    const el = <K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, text = '') => {
      const e = doc.createElement(tag);
      e.className = cls;
      e.textContent = text;
      return e;
    };
    const head = el('div', 'latte-head');
    this.title = el('span', 'latte-title');
    const close = el('button', 'latte-close', '✕');
    close.type = 'button';
    close.title = '返回吧台';
    close.addEventListener('click', () => this.close(false));
    head.append(this.title, close);
    const cup = el('div', 'latte-cup');
    this.canvas = el('canvas', 'latte-canvas');
    this.canvas.width = this.canvas.height = STUDIO_PX;
    cup.append(this.canvas, el('div', 'latte-handle'));
    this.layer = doc.createElement('canvas');
    this.layer.width = this.layer.height = STUDIO_PX;
    this.hint = el('div', 'latte-hint', '按住拖动倒奶泡（可描模板也可自由画）');
    const tools = el('div', 'latte-tools');
    const button = (text: string, act: () => void, title = '') => {
      const b = el('button', 'latte-tool', text);
      b.type = 'button';
      if (title) b.title = title;
      b.addEventListener('click', act);
      tools.append(b);
      return b;
    };
    this.tools = {
      foam: button('🥛 奶泡', () => this.setBrush('foam')),
      cocoa: button('🍫 雕花', () => this.setBrush('cocoa')),
    };
    button('✨ 帮我拉', () => this.demo(), '由小猫示范拉出招牌图案');
    button('🧹 重来', () => this.clear());
    button('✅ 出杯', () => this.finish()).classList.add('latte-finish');
    root.append(head, cup, this.hint, tools);
    // Presses on the card stay on the card.
    for (const type of ['pointerdown', 'mousedown', 'click'])
      root.addEventListener(type, (e) => e.stopPropagation());
    this.canvas.addEventListener('pointerdown', (e) => this.down(e));
    this.canvas.addEventListener('pointermove', (e) => this.move(e));
    for (const type of ['pointerup', 'pointercancel'])
      this.canvas.addEventListener(type, () => this.up());
    this.setBrush('foam');
  }

  isOpen(): boolean {
    return this.open;
  }

  show(drink: Drink): void {
    this.drink = drink;
    this.clearLayer();
    this.drew = false;
    this.setBrush('foam');
    this.title.textContent = `🎨 ${drink.emoji} ${drink.name} · ${drink.art ? drink.artName : '自由拉花'}`;
    this.hint.textContent = '按住杯面画奶泡 / 雕花，画完点「出杯」直接印到 3D 杯子上！';
    this.open = true;
    this.root.classList.remove('hidden');
    this.redraw();
  }

  close(silent: boolean): void {
    if (!this.open) return;
    this.open = false;
    this.drawing = false;
    this.root.classList.add('hidden');
    if (!silent) this.host.onCancel();
  }

  private setBrush(b: Brush): void {
    this.brush = b;
    for (const [k, btn] of Object.entries(this.tools)) btn.classList.toggle('active', k === b);
  }

  private point(e: PointerEvent): { x: number; y: number } {
    const r = this.canvas.getBoundingClientRect();
    const sx = r.width > 0 ? STUDIO_PX / r.width : 1;
    const sy = r.height > 0 ? STUDIO_PX / r.height : 1;
    return { x: (e.clientX - r.left) * sx, y: (e.clientY - r.top) * sy };
  }

  private down(e: PointerEvent): void {
    if (!this.open || e.button !== 0) return;
    try {
      this.canvas.setPointerCapture(e.pointerId);
    } catch {
      // a synthetic pointer has nothing to capture
    }
    this.drawing = true;
    const p = this.point(e);
    this.last = p;
    this.paint(p, p);
  }

  private move(e: PointerEvent): void {
    if (!this.open || !this.drawing) return;
    const p = this.point(e);
    this.paint(this.last ?? p, p);
    this.last = p;
  }

  private up(): void {
    this.drawing = false;
    this.last = null;
  }

  /** One segment of the current brush, never outside the cup. */
  paint(from: { x: number; y: number }, to: { x: number; y: number }): void {
    const ctx = this.layer.getContext('2d');
    if (!ctx) return;
    ctx.save();
    ctx.beginPath();
    ctx.arc(STUDIO_PX / 2, STUDIO_PX / 2, CLIP * STUDIO_PX, 0, Math.PI * 2);
    ctx.clip();
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    const line = (width: number, colour: string) => {
      ctx.lineWidth = width;
      ctx.strokeStyle = colour;
      ctx.beginPath();
      ctx.moveTo(from.x, from.y);
      ctx.lineTo(to.x + (from.x === to.x && from.y === to.y ? 0.01 : 0), to.y);
      ctx.stroke();
    };
    if (this.brush === 'foam') {
      line(28, 'rgba(255, 245, 228, 0.34)');
      line(17, this.drink?.foam || '#fffaf0');
    } else line(7.5, '#3b1d0d');
    ctx.restore();
    this.drew = true;
    this.strokeSound();
    this.redraw();
  }

  private strokeSound(): void {
    const now = this.host.now?.() ?? performance.now();
    if (now - this.lastSoundAt < STROKE_SOUND_MS) return;
    this.lastSoundAt = now;
    this.host.onStrokeSound();
  }

  private cupFace(ctx: CanvasRenderingContext2D, size: number, inner: number): void {
    const g = ctx.createRadialGradient(size / 2, size / 2, inner, size / 2, size / 2, size / 2);
    g.addColorStop(0, this.drink?.liquid ?? '#b37142');
    g.addColorStop(1, '#3a2011');
    ctx.fillStyle = g;
    ctx.beginPath();
    ctx.arc(size / 2, size / 2, size / 2, 0, Math.PI * 2);
    ctx.fill();
  }

  private redraw(): void {
    const ctx = this.canvas.getContext('2d');
    if (!ctx || !this.drink) return;
    ctx.clearRect(0, 0, STUDIO_PX, STUDIO_PX);
    this.cupFace(ctx, STUDIO_PX, 0.05 * STUDIO_PX);
    if (this.drink.art) {
      ctx.save();
      ctx.globalAlpha = this.drew ? 0.22 : 1;
      drawLatteArt(ctx, STUDIO_PX, this.drink.art, {
        liquidHex: this.drink.liquid,
        foamHex: this.drink.foam,
        guideOnly: true,
      });
      ctx.restore();
    }
    ctx.drawImage(this.layer, 0, 0);
  }

  private clearLayer(): void {
    this.layer.getContext('2d')?.clearRect(0, 0, STUDIO_PX, STUDIO_PX);
  }

  private demo(): void {
    if (!this.drink) return;
    this.clearLayer();
    const ctx = this.layer.getContext('2d');
    if (ctx)
      drawLatteArt(ctx, STUDIO_PX, this.drink.art ?? 'moon', {
        liquidHex: this.drink.liquid,
        foamHex: this.drink.foam,
      });
    this.drew = true;
    this.host.onStrokeSound();
    this.redraw();
  }

  private clear(): void {
    this.clearLayer();
    this.drew = false;
    this.redraw();
  }

  private finish(): void {
    if (!this.open || !this.drink) return;
    const pic = this.root.ownerDocument.createElement('canvas');
    pic.width = pic.height = PICTURE_PX;
    const ctx = pic.getContext('2d');
    if (ctx) {
      if (!this.drew && this.drink.art)
        drawLatteArt(ctx, PICTURE_PX, this.drink.art, {
          liquidHex: this.drink.liquid,
          foamHex: this.drink.foam,
          includeBaseDisc: true,
        });
      else {
        this.cupFace(ctx, PICTURE_PX, 24);
        ctx.drawImage(this.layer, 0, 0, PICTURE_PX, PICTURE_PX);
      }
    }
    const drew = this.drew;
    this.open = false;
    this.root.classList.add('hidden');
    this.host.onComplete(pic, drew);
  }
}
