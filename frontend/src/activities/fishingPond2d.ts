// The fishing scene drawn into the 2D cat engine's stage: the desk makes way for a pier over a
// pond (a float for the whale), fish shadows, a sign with the emblem, ripples and splashes behind
// the cat; the rod, line, bobber and bucket in front; the straw hat on the head. Logical units.

import type { FishingGame, Phase } from './fishingGame';
import type { Fishing2DHook, FishingDrawContext, FishingPose } from '../engine2d/engine';
import { bucketTails } from './fishingLook';
import { drawStrawHat2D } from './fishingLook';

export interface Pond2DHost {
  game: FishingGame;
  /** The straw hat is worn (not with the crown, a custom head accessory or a special breed). */
  strawHat(): boolean;
  paused(): boolean;
}

interface Ripple {
  x: number;
  y: number;
  r: number;
}

interface Drop {
  x: number;
  y: number;
  vx: number;
  vy: number;
  life: number;
}

export const POND_RX = 136;
/** The bucket's centre, left of the cat (further out beside the whale's float). */
const BUCKET_OUT = 92;
const BUCKET_OUT_WHALE = 122;
export const POND_RY = 44;

/** The pond's centre: 12 right of the cat, 104 below the pier, at least 84 above the bottom. */
export function pondCentre(
  catCenterX: number,
  pierY: number,
  logicalH: number,
): { x: number; y: number } {
  return { x: catCenterX + 12, y: Math.min(pierY + 104, logicalH - 84) };
}

/**
 * The cat's look for a phase: eyes and a slight tilt toward the bobber, curious at a bite, happy
 * with a little hop on a catch, cross when the fish gets away or slips off the bar.
 */
export function pondPose(
  phase: Phase,
  phaseTime: number,
  onFish: boolean,
  head: { x: number; y: number },
  bobber: { x: number; y: number },
): FishingPose {
  const lookX = Math.max(-1, Math.min(1, (bobber.x - head.x) / 120));
  const lookY = Math.max(-1, Math.min(1, (bobber.y - head.y) / 120));
  const pose: FishingPose = {
    eyeLookX: lookX,
    eyeLookY: lookY,
    headTilt: 0.08 * lookX,
    faceTurnX: 4 * lookX,
    happy: 0,
    curious: 0,
    cross: 0,
    tailBoost: 0,
    hopY: 0,
  };
  switch (phase) {
    case 'casting':
      pose.curious = 0.5;
      break;
    case 'bite':
      pose.curious = 1;
      pose.tailBoost = 5.5;
      break;
    case 'reeling':
      pose.cross = onFish ? 0.25 : 0.55;
      pose.tailBoost = 3.5;
      break;
    case 'auto_reeling':
      pose.tailBoost = 3.5;
      break;
    case 'caught':
      pose.happy = 1;
      pose.eyeLookX = 0;
      pose.eyeLookY = 0;
      pose.headTilt = 0.06;
      pose.hopY = phaseTime < 0.5 ? 7 * Math.sin((Math.PI * phaseTime) / 0.5) : 0;
      break;
    case 'escaped':
      pose.cross = 0.85;
      break;
    default:
      break;
  }
  return pose;
}

export class Pond2D implements Fishing2DHook {
  readonly catOffsetY: number;
  private ripples: Ripple[] = [];
  private drops: Drop[] = [];
  private time = 0;
  /** The last drawn geometry, for the HUD. */
  bobber = { x: 0, y: 0 };
  tip = { x: 0, y: 0 };
  private pond = { x: 0, y: 0 };
  private head = { x: 0, y: 0 };
  private catX: number | null = null;

  constructor(
    private readonly host: Pond2DHost,
    private readonly whale: boolean,
  ) {
    this.catOffsetY = whale ? 0 : -42;
  }

  /**
   * The drawn scene's extent in logical units, at the pond's height: the pier (or the whale's
   * float and its bucket further out), the pond and the rod's tip. Nothing before the first frame.
   */
  span(): { left: number; right: number; y: number } | null {
    if (this.catX === null) return null;
    const x = this.catX;
    const left = Math.min(
      this.pond.x - POND_RX,
      x - (this.whale ? BUCKET_OUT_WHALE : BUCKET_OUT) - 16,
      x - 96,
    );
    const right = Math.max(this.pond.x + POND_RX, this.tip.x + 3, x + 96);
    return { left, right, y: this.pond.y };
  }

  step(_dt: number): FishingPose | null {
    if (this.host.paused()) return null;
    const g = this.host.game;
    return pondPose(g.phase, g.phaseTime, g.onFish, this.head, this.bobber);
  }

  ripple(strength = 1): void {
    this.ripples.push({ x: this.bobber.x, y: this.bobber.y, r: 3 * strength });
    if (this.ripples.length > 8) this.ripples.shift();
  }

  splash(count: number): void {
    for (let i = 0; i < count; i++) {
      const a = -Math.PI * (0.15 + 0.7 * ((i * 0.618) % 1));
      const v = 60 + 50 * ((i * 0.37) % 1);
      this.drops.push({
        x: this.bobber.x,
        y: this.bobber.y,
        vx: Math.cos(a) * v,
        vy: Math.sin(a) * v,
        life: 0.6,
      });
    }
  }

  private layout(info: FishingDrawContext): void {
    const g = this.host.game;
    this.catX = info.catCenterX;
    this.pond = pondCentre(info.catCenterX, info.catBaseY, info.logicalH);
    this.head = { x: info.headX, y: info.headY };
    this.tip = { x: info.catCenterX + 74, y: info.catBaseY - 128 };
    if (g.phase === 'bite' || g.phase === 'reeling') this.tip.y += 10;
    const reach = 0.25 + 0.75 * g.castPower;
    const land = { x: this.pond.x - 20 + POND_RX * 0.7 * reach, y: this.pond.y + 6 };
    let b = { ...land };
    if (g.phase === 'idle' || g.phase === 'charging') b = { x: this.tip.x, y: this.tip.y + 30 };
    else if (g.phase === 'casting')
      b = {
        x: this.tip.x + (land.x - this.tip.x) * g.castProgress,
        y:
          this.tip.y +
          (land.y - this.tip.y) * g.castProgress -
          60 * Math.sin(Math.PI * g.castProgress),
      };
    else if (g.phase === 'waiting') b.y += Math.sin(this.time * 3) * 2;
    else if (g.phase === 'bite') b.y += 4 + Math.sin(this.time * 22) * 3;
    else if (g.phase === 'reeling') {
      b.x += (g.fishPos - 0.5) * 40 - 60 * g.catchProgress;
      b.y += Math.sin(this.time * 9) * 2;
    }
    this.bobber = b;
  }

  drawBackground(info: FishingDrawContext): void {
    const ctx = info.ctx;
    this.time += info.dt;
    this.layout(info);
    const p = this.pond;
    ctx.save();
    const water = ctx.createRadialGradient(p.x, p.y, 6, p.x, p.y, POND_RX);
    water.addColorStop(0, '#3b9ad6');
    water.addColorStop(0.7, '#1d5fa8');
    water.addColorStop(1, '#123f7a');
    ctx.fillStyle = water;
    ctx.beginPath();
    ctx.ellipse(p.x, p.y, POND_RX, POND_RY, 0, 0, Math.PI * 2);
    ctx.fill();
    ctx.strokeStyle = 'rgba(200, 235, 255, 0.55)';
    ctx.lineWidth = 2;
    ctx.stroke();
    // Fish shadows circling under the surface.
    ctx.fillStyle = 'rgba(4, 22, 48, 0.35)';
    for (let i = 0; i < 3; i++) {
      const a = this.time * (0.5 + 0.15 * i) + i * 2.1;
      ctx.beginPath();
      ctx.ellipse(
        p.x + Math.cos(a) * POND_RX * 0.6,
        p.y + Math.sin(a) * POND_RY * 0.5,
        11,
        4,
        Math.cos(a) * 0.3,
        0,
        Math.PI * 2,
      );
      ctx.fill();
    }
    // Ripples grow 42 per second and fade.
    ctx.lineWidth = 1.4;
    for (const r of this.ripples) {
      r.r += 42 * info.dt;
      ctx.strokeStyle = `rgba(255,255,255,${Math.max(0, 0.6 - r.r / 70).toFixed(3)})`;
      ctx.beginPath();
      ctx.ellipse(r.x, r.y, r.r, r.r * 0.32, 0, 0, Math.PI * 2);
      ctx.stroke();
    }
    this.ripples = this.ripples.filter((r) => r.r < 42);
    this.drawSign(ctx, p.x - POND_RX + 4, p.y - POND_RY - 44);
    if (info.isFintoro) this.drawFloat(ctx, info, 0, Math.PI * 2);
    else {
      // The pier under the cat.
      ctx.fillStyle = '#a4713f';
      ctx.fillRect(info.catCenterX - 96, info.catBaseY - 8, 192, 14);
      ctx.fillStyle = '#7a4f28';
      for (const x of [-84, 76]) ctx.fillRect(info.catCenterX + x, info.catBaseY + 6, 8, 56);
      ctx.strokeStyle = 'rgba(60, 35, 15, 0.5)';
      ctx.lineWidth = 1;
      for (let x = -96; x < 96; x += 24) {
        ctx.beginPath();
        ctx.moveTo(info.catCenterX + x, info.catBaseY - 8);
        ctx.lineTo(info.catCenterX + x, info.catBaseY + 6);
        ctx.stroke();
      }
    }
    ctx.restore();
  }

  /** The whale's pale blue float: the whole ring behind it, its front half again in front. */
  private drawFloat(
    ctx: CanvasRenderingContext2D,
    info: FishingDrawContext,
    from: number,
    to: number,
  ): void {
    ctx.fillStyle = '#bfe3f7';
    ctx.strokeStyle = '#6aa9cf';
    ctx.lineWidth = 3;
    ctx.beginPath();
    ctx.ellipse(info.catCenterX, info.catBaseY + 4, 96, 20, 0, from, to);
    if (to - from < Math.PI * 2)
      ctx.ellipse(info.catCenterX, info.catBaseY + 4, 70, 10, 0, to, from, true);
    ctx.closePath();
    ctx.fill();
    ctx.stroke();
  }

  private drawSign(ctx: CanvasRenderingContext2D, x: number, y: number): void {
    ctx.fillStyle = '#7a4f28';
    ctx.fillRect(x + 19, y + 38, 4, 30);
    ctx.fillStyle = '#fdf6e3';
    ctx.strokeStyle = '#7a4f28';
    ctx.lineWidth = 2;
    ctx.fillRect(x, y, 42, 42);
    ctx.strokeRect(x, y, 42, 42);
    ctx.fillStyle = '#1f2a44';
    ctx.beginPath();
    ctx.arc(x + 21, y + 21, 15, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = '#d4f044';
    ctx.beginPath();
    ctx.ellipse(x + 21, y + 25, 5.5, 4.5, 0, 0, Math.PI * 2);
    ctx.fill();
    for (const [dx, dy] of [
      [-7, -3],
      [-2.5, -7],
      [2.5, -7],
      [7, -3],
    ] as const) {
      ctx.beginPath();
      ctx.arc(x + 21 + dx, y + 21 + dy, 2.2, 0, Math.PI * 2);
      ctx.fill();
    }
  }

  drawHeadOverlay(info: FishingDrawContext): void {
    if (!this.host.strawHat() || this.host.paused()) return;
    drawStrawHat2D(info.ctx, info.crownX, info.crownY + 4, info.headTilt, 1.05);
  }

  drawForeground(info: FishingDrawContext): void {
    const ctx = info.ctx;
    const g = this.host.game;
    ctx.save();
    if (info.isFintoro) this.drawFloat(ctx, info, 0, Math.PI);
    this.drawBucket(
      ctx,
      info.catCenterX - (info.isFintoro ? BUCKET_OUT_WHALE : BUCKET_OUT),
      info.catBaseY - (info.isFintoro ? 16 : 4),
      g.snap.caughtCount,
    );
    if (!this.host.paused()) {
      const grip = { x: info.catCenterX + 14, y: info.catBaseY - 40 };
      const bend = g.phase === 'bite' || g.phase === 'reeling' ? 14 : 0;
      ctx.strokeStyle = g.snap.useGoldRod ? '#e5b72f' : '#439dc2';
      ctx.lineWidth = 4;
      ctx.lineCap = 'round';
      ctx.beginPath();
      ctx.moveTo(grip.x, grip.y);
      ctx.quadraticCurveTo(grip.x + 30, this.tip.y + 20 - bend, this.tip.x, this.tip.y);
      ctx.stroke();
      ctx.fillStyle = g.snap.useGoldRod ? '#7f1d1d' : '#c89b6d';
      ctx.beginPath();
      ctx.ellipse(grip.x - 2, grip.y + 6, 5, 11, -0.4, 0, Math.PI * 2);
      ctx.fill();
      ctx.fillStyle = '#d4f044';
      ctx.beginPath();
      ctx.arc(this.tip.x, this.tip.y, 2.5, 0, Math.PI * 2);
      ctx.fill();
      this.drawArms(info, grip);
      if (g.phase !== 'caught') {
        const b = this.bobber;
        ctx.strokeStyle = 'rgba(255,255,255,0.85)';
        ctx.lineWidth = 1;
        ctx.beginPath();
        ctx.moveTo(this.tip.x, this.tip.y);
        ctx.quadraticCurveTo(
          (this.tip.x + b.x) / 2,
          Math.max(this.tip.y, b.y) + (g.phase === 'waiting' ? 14 : 4),
          b.x,
          b.y,
        );
        ctx.stroke();
        ctx.fillStyle = '#f8fafc';
        ctx.beginPath();
        ctx.arc(b.x, b.y, 5, 0, Math.PI);
        ctx.fill();
        ctx.fillStyle = '#ef4444';
        ctx.beginPath();
        ctx.arc(b.x, b.y, 5, Math.PI, Math.PI * 2);
        ctx.fill();
      }
    } else this.drawArms(info, null);
    // Splash drops fall with gravity 240.
    ctx.fillStyle = 'rgba(210, 240, 255, 0.9)';
    for (const d of this.drops) {
      d.vy += 240 * info.dt;
      d.x += d.vx * info.dt;
      d.y += d.vy * info.dt;
      d.life -= info.dt;
      ctx.beginPath();
      ctx.arc(d.x, d.y, 1.8, 0, Math.PI * 2);
      ctx.fill();
    }
    this.drops = this.drops.filter((d) => d.life > 0);
    ctx.restore();
  }

  /**
   * Both arms on the rod: the left hand on the handle (turning the reel while reeling), the right
   * one further up; without a rod the paws rest in the lap.
   */
  private drawArms(info: FishingDrawContext, grip: { x: number; y: number } | null): void {
    const g = this.host.game;
    const l = info.leftShoulder,
      r = info.rightShoulder;
    const breath = 0.8 * info.breath;
    let left = { x: l.x + 6, y: l.y + 34 + breath };
    let right = { x: r.x - 6, y: r.y + 34 + breath };
    let squash = 0;
    if (grip) {
      const reeling = g.phase === 'reeling' || g.phase === 'auto_reeling';
      const crank = reeling ? this.time * 12 : 0;
      left = { x: grip.x - 4 + 4 * Math.cos(crank), y: grip.y + 8 + 4 * Math.sin(crank) };
      right = { x: grip.x + 10, y: grip.y - 18 + breath };
      squash = g.phase === 'bite' ? 0.5 + 0.5 * Math.sin(this.time * 22) : reeling ? 0.3 : 0;
    }
    info.drawArm('left', l.x, l.y, left.x, left.y, squash);
    info.drawArm('right', r.x, r.y, right.x, right.y, squash);
    if (grip && info.isAnimeChibi) {
      info.drawFishingHandOverlay?.('left', left.x, left.y);
      info.drawFishingHandOverlay?.('right', right.x, right.y);
    }
  }

  private drawBucket(ctx: CanvasRenderingContext2D, x: number, y: number, caught: number): void {
    const tails = bucketTails(caught);
    ctx.fillStyle = '#f08a5d';
    for (let i = 0; i < tails; i++) {
      const tx = x - 8 + i * 8;
      ctx.beginPath();
      ctx.moveTo(tx, y - 24);
      ctx.lineTo(tx - 5, y - 34);
      ctx.lineTo(tx + 5, y - 34);
      ctx.closePath();
      ctx.fill();
    }
    ctx.fillStyle = '#a86b3c';
    ctx.strokeStyle = '#6b4423';
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    ctx.moveTo(x - 16, y - 26);
    ctx.lineTo(x + 16, y - 26);
    ctx.lineTo(x + 12, y);
    ctx.lineTo(x - 12, y);
    ctx.closePath();
    ctx.fill();
    ctx.stroke();
    ctx.strokeStyle = '#9ca3af';
    ctx.lineWidth = 2;
    for (const yy of [y - 20, y - 7]) {
      ctx.beginPath();
      ctx.moveTo(x - 15, yy);
      ctx.lineTo(x + 15, yy);
      ctx.stroke();
    }
    ctx.fillStyle = '#2a7fc0';
    ctx.beginPath();
    ctx.ellipse(x, y - 26, 16, 4, 0, 0, Math.PI * 2);
    ctx.fill();
  }
}
