// A stand-in cat engine: draws a plain cat outline so the page shows something while no real
// engine is mounted, and answers the engine calls the page makes.

import type { Interaction, PetEngine } from './types';

export class PlaceholderEngine implements PetEngine {
  showKeyBubbles = true;
  onInteractionSync: ((interaction: Interaction) => void) | null = null;
  private pressed = new Set<number>();
  private running = false;

  constructor(private readonly canvas: HTMLCanvasElement) {}

  start(): void {
    this.running = true;
    this.draw();
  }
  stop(): void {
    this.running = false;
  }
  resize(): void {
    const parent = this.canvas.parentElement;
    const w = parent?.clientWidth || this.canvas.clientWidth || 420;
    const h = parent?.clientHeight || this.canvas.clientHeight || 440;
    this.canvas.width = w;
    this.canvas.height = h;
    this.draw();
  }
  onKeyDown(vk: number): void {
    this.pressed.add(vk);
    this.draw();
  }
  onKeyUp(vk: number): void {
    this.pressed.delete(vk);
    this.draw();
  }
  hitTestKeyAtClientPoint(): null {
    return null;
  }
  hitTestNameTagAtClientPoint(): boolean {
    return false;
  }
  onCatTapAtClientPoint(x: number, y: number): string | null {
    const r = this.canvas.getBoundingClientRect();
    const inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
    return inside ? 'head' : null;
  }

  private draw(): void {
    if (!this.running) return;
    const ctx = this.canvas.getContext('2d');
    if (!ctx) return;
    const { width: w, height: h } = this.canvas;
    ctx.clearRect(0, 0, w, h);
    const cx = w / 2;
    const cy = h * 0.55;
    const r = Math.min(w, h) * 0.22;
    ctx.fillStyle = '#1d1b22';
    ctx.beginPath();
    ctx.moveTo(cx - r * 0.9, cy - r * 0.5);
    ctx.lineTo(cx - r * 0.6, cy - r * 1.5);
    ctx.lineTo(cx - r * 0.1, cy - r * 0.9);
    ctx.lineTo(cx + r * 0.1, cy - r * 0.9);
    ctx.lineTo(cx + r * 0.6, cy - r * 1.5);
    ctx.lineTo(cx + r * 0.9, cy - r * 0.5);
    ctx.fill();
    ctx.beginPath();
    ctx.arc(cx, cy, r, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = this.pressed.size > 0 ? '#ffd166' : '#c8f538';
    for (const dx of [-0.4, 0.4]) {
      ctx.beginPath();
      ctx.arc(cx + dx * r, cy - r * 0.1, r * 0.13, 0, Math.PI * 2);
      ctx.fill();
    }
  }
}
