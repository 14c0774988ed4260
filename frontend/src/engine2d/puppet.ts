// A layered cat puppet: a wardrobe sprite skin of up to thirteen transparent images, stacked in a
// box that breathes, squashes, leans to the mouse and taps its paws while the drawn cat's moods and
// paws run underneath it.

import {
  type PuppetLayerName,
  type PuppetSkin,
  type SpriteLayer,
  SpriteImages,
} from './spriteRecord';

type Ctx = CanvasRenderingContext2D;
const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v));
const DEG = Math.PI / 180;

/** What the engine tells the puppet each frame. */
export interface PuppetEnv {
  catCenterX: number;
  catTopY: number;
  catHeight: number;
  /** The keyboard's far edge, or null when the skin hides the keyboard. */
  farEdgeY: number | null;
  privacy: boolean;
  sleep: number;
  petEnergy: number;
  scruff: number;
  swing: number;
  headTilt: number;
  boop: number;
  squash: number;
  think: number;
  thinkPhase: number;
  /** Blink progress (0 ... 1), below 0 between blinks. */
  blink: number;
  /** The eyes' look, -1 ... 1 each way. */
  look: { x: number; y: number };
  mouseActive: boolean;
  pressed: boolean;
  mouseX: number;
  /** The mouse's own movement (units) for a puppet without a keyboard. */
  mouseMoveX: number;
  paws: Record<'left' | 'right', { x: number; held: boolean; pokedMsAgo: number; impact: number }>;
  padTap: Record<'left' | 'right', number> | null;
}

export class Puppet {
  private readonly images: SpriteImages<PuppetLayerName>;
  private breath = 0;
  private tailPhase = 0;
  mouseBlend = 0;
  private press = 0;
  readonly tap = { left: 0, right: 0 };
  private readonly slide = { left: 0, right: 0 };

  constructor(
    readonly skin: PuppetSkin,
    loaded: () => void,
  ) {
    const sources: Partial<Record<PuppetLayerName, string>> = {};
    for (const [name, layer] of Object.entries(skin.layers))
      sources[name as PuppetLayerName] = layer!.src;
    this.images = new SpriteImages(sources, loaded);
  }

  get ready(): boolean {
    return !!this.images.images.base;
  }

  release(): void {
    this.images.drop();
  }

  step(dt: number, env: PuppetEnv, box: number): void {
    const asleep = env.sleep > 0.35;
    this.breath += dt * (asleep ? 1.35 : 2.35);
    this.tailPhase += dt * (env.sleep > 0.35 ? 1.1 : 3);
    const mouse = env.mouseActive && !env.privacy && env.sleep < 0.45 && env.scruff < 0.2;
    const toward = (v: number, t: number, rate: number) => v + (t - v) * Math.min(1, rate * dt);
    this.mouseBlend = toward(this.mouseBlend, mouse ? 1 : 0, 12);
    this.press = toward(this.press, env.pressed ? 1 : 0, 28);
    for (const side of ['left', 'right'] as const) {
      const p = env.paws[side];
      let target = p.held ? 1 : 0;
      if (p.pokedMsAgo < 130 || p.impact > 0.15) target = Math.max(target, 0.94);
      if (env.padTap) target = Math.max(target, env.padTap[side]);
      if (side === 'left' && mouse) target = 0;
      const cur = this.tap[side];
      this.tap[side] = cur + (target - cur) * Math.min(1, (target > cur ? 36 : 15) * dt);
      const home = env.catCenterX + (side === 'left' ? -24 : 24);
      const off = clamp(0.14 * (p.x - home), -22, 22);
      this.slide[side] = clamp(off, -0.036 * box, 0.036 * box);
    }
  }

  /** The box's size, centre and turn for this frame. */
  frame(env: PuppetEnv) {
    const box = clamp(1.18 * env.catHeight, 216, 268);
    const skin = this.skin;
    const b = skin.breathAmp * Math.sin(this.breath) * (1 + 0.45 * env.sleep);
    const r = clamp(0.07 * env.squash, -0.08, 0.12);
    const sy = 1 + b - r + 0.08 * env.scruff - 0.015 * this.press;
    const sx = 1 - 0.55 * b + 0.65 * r - 0.55 * 0.08 * env.scruff + 0.01 * this.press;
    const hop = 5 * env.petEnergy * Math.abs(Math.sin(2.4 * this.breath));
    const thinkBob = 2 * env.think * Math.sin(env.thinkPhase);
    let cy = env.farEdgeY !== null ? env.farEdgeY - 0.26 * box : env.catTopY + 0.52 * env.catHeight;
    cy += -hop - 7 * env.boop - 22 * env.scruff + 1.5 * this.press - thinkBob;
    let lean: number;
    if (env.farEdgeY !== null) {
      const fallback = skin.layers.leftPawMouse ? 0.22 : 0.58;
      const ratio = clamp(skin.mouse.bodyShiftRatio ?? fallback, 0, 0.72);
      const reach = clamp(env.mouseX - (env.catCenterX - 0.22 * box), -0.34 * box, 0.14 * box);
      lean = reach * ratio * this.mouseBlend;
    } else lean = clamp(0.32 * env.mouseMoveX, -16, 16) * this.mouseBlend;
    const cx = env.catCenterX + lean;
    const rot =
      0.28 * env.headTilt +
      0.24 * env.swing * Math.max(0.25, env.scruff) +
      0.028 * (this.tap.right - this.tap.left) -
      0.055 * this.mouseBlend +
      0.06 * env.think;
    return { box, cx, cy, rot, sx, sy };
  }

  /** Where a crown or hat sits. */
  crown(env: PuppetEnv): { x: number; y: number } {
    const f = this.frame(env);
    return { x: f.cx, y: f.cy - 0.44 * f.box };
  }

  private layer(
    ctx: Ctx,
    name: PuppetLayerName,
    box: number,
    turnDeg = 0,
    dx = 0,
    dy = 0,
  ): boolean {
    const l: SpriteLayer | undefined = this.skin.layers[name];
    const img = this.images.images[name];
    if (!l || !img) return false;
    const size = box * l.scale;
    const x = (l.x * box) / 2 + dx - size / 2,
      y = (l.y * box) / 2 + dy - size / 2;
    const px = x + l.pivotX * size,
      py = y + l.pivotY * size;
    ctx.save();
    ctx.translate(px, py);
    ctx.rotate(turnDeg * DEG);
    ctx.drawImage(img, x - px, y - py, size, size);
    ctx.restore();
    return true;
  }

  /** The body: tail, base, eyes, one state layer and the overlay. */
  drawBody(ctx: Ctx, env: PuppetEnv): void {
    const f = this.frame(env);
    ctx.save();
    ctx.translate(f.cx, f.cy);
    ctx.rotate(f.rot);
    ctx.scale(f.sx, f.sy);
    this.layer(ctx, 'tail', f.box, 9 * Math.sin(this.tailPhase));
    this.layer(ctx, 'base', f.box);
    this.layer(ctx, 'eyes', f.box, 0, 0.02 * f.box * env.look.x, 0.015 * f.box * env.look.y);
    const has = (n: PuppetLayerName) => !!this.skin.layers[n];
    const state: PuppetLayerName | null =
      env.privacy && has('privacy')
        ? 'privacy'
        : env.sleep > 0.45 && has('sleep')
          ? 'sleep'
          : env.petEnergy > 0.25 && has('happy')
            ? 'happy'
            : env.blink > 0.45 && has('blink')
              ? 'blink'
              : null;
    if (state) this.layer(ctx, state, f.box);
    this.layer(ctx, 'overlay', f.box);
    ctx.restore();
  }

  /** The paws, drawn after the keyboard. */
  drawPaws(ctx: Ctx, env: PuppetEnv): void {
    const f = this.frame(env);
    const L = this.skin.layers;
    ctx.save();
    ctx.translate(f.cx, f.cy);
    ctx.rotate(f.rot);
    ctx.scale(f.sx, f.sy);
    const box = f.box;
    if (this.mouseBlend > 0.25 && L.leftPawMouse) {
      const rest = L.leftPawMouse.restDeg ?? 0;
      const tap = L.leftPawMouse.tapDeg ?? rest - 5;
      const move = clamp(0.32 * env.mouseMoveX, -0.055 * box, 0.055 * box);
      this.layer(ctx, 'leftPawMouse', box, rest + (tap - rest) * this.press, move, 0);
    } else {
      const t = this.tap.left;
      if (!(t > 0.35 && this.layer(ctx, 'leftPawDown', box, 0, this.slide.left, 0))) {
        const m = this.mouseBlend;
        const tilt = this.skin.mouse.tiltDeg;
        const turn = -16 * t * (1 - m) + tilt * m;
        const dx = this.slide.left * (1 - m) + this.skin.mouse.reachX * box * m * 0.5;
        const dy = 0.042 * box * t * (1 - m) + this.skin.mouse.reachY * box * m * 0.25;
        this.layer(ctx, 'leftPaw', box, turn, dx, dy);
      }
    }
    const t = this.tap.right;
    if (!(t > 0.35 && this.layer(ctx, 'rightPawDown', box, 0, this.slide.right, 0))) {
      const chin = env.think * 0.18 * box;
      this.layer(
        ctx,
        'rightPaw',
        box,
        16 * t - 30 * env.think,
        this.slide.right,
        0.042 * box * t - chin,
      );
    }
    ctx.restore();
  }
}
