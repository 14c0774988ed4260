// What the drawn cat wears on its head: the headset that drops in, the fishing
// crown and the Santa hat. All in head space (origin at the head point).

import { ellipse } from './ellipse';

type Ctx = CanvasRenderingContext2D;

/** Drop-in offset, scale and opacity of the headset for its spring value h. */
export function headsetFrame(h: number): { drop: number; scale: number; alpha: number } | null {
  const v = Math.min(1.18, h);
  if (v < 0.015) return null;
  const on = Math.min(1, v);
  return {
    drop: (1 - on) * 38,
    scale: 0.86 + 0.14 * on + 0.12 * Math.max(0, v - 1),
    alpha: Math.min(1, v * 1.6),
  };
}

/** The headband, behind the ears. */
export function drawHeadsetBand(ctx: Ctx, h: number): void {
  const fr = headsetFrame(h);
  if (!fr) return;
  ctx.save();
  ctx.globalAlpha = fr.alpha;
  ctx.translate(0, -fr.drop);
  ctx.scale(fr.scale, fr.scale);
  ctx.lineCap = 'round';
  const band = () => {
    ctx.beginPath();
    ctx.moveTo(-64, 4);
    ctx.quadraticCurveTo(0, -116, 64, 4);
  };
  band();
  ctx.strokeStyle = '#6f7e99';
  ctx.lineWidth = 12.2;
  ctx.stroke();
  band();
  ctx.strokeStyle = '#242a36';
  ctx.lineWidth = 10;
  ctx.stroke();
  ctx.beginPath();
  ctx.moveTo(-40, -28);
  ctx.quadraticCurveTo(0, -58, 40, -28);
  ctx.strokeStyle = 'rgba(255, 255, 255, 0.18)';
  ctx.lineWidth = 2;
  ctx.stroke();
  for (const s of [-1, 1]) {
    ctx.save();
    ctx.translate(s * 58, -12);
    ctx.rotate(s * 0.5);
    ctx.fillStyle = '#8a96ad';
    ctx.fillRect(-3.5, -7, 7, 14);
    ctx.restore();
  }
  ctx.restore();
}

/** LED colour between lime and cyan, running at 2.3 rad/s (faster with typing). */
export function headsetLed(elapsed: number, energy: number): string {
  const t = 0.5 + 0.5 * Math.sin(elapsed * 2.3 * (1 + energy));
  const pulse = 0.75 + 0.25 * Math.sin(elapsed * 5.2);
  const r = (212 + (61 - 212) * t) * pulse,
    g = (245 + (242 - 245) * t) * pulse,
    b = (61 + (232 - 61) * t) * pulse;
  return `rgb(${Math.round(r)}, ${Math.round(g)}, ${Math.round(b)})`;
}

/** The ear cups and microphone, in front of the face. */
export function drawHeadsetCups(
  ctx: Ctx,
  h: number,
  faceTurn: number,
  elapsed: number,
  energy: number,
): void {
  const fr = headsetFrame(h);
  if (!fr) return;
  const led = headsetLed(elapsed, energy);
  ctx.save();
  ctx.globalAlpha = fr.alpha;
  ctx.translate(0, -fr.drop);
  ctx.scale(fr.scale, fr.scale);
  const shift = faceTurn / 8;
  for (const s of [-1, 1]) {
    const x = s * 60 + shift;
    ellipse(ctx, x, 4, 13, 17);
    ctx.fillStyle = '#242a36';
    ctx.fill();
    ellipse(ctx, x + s * 2, 4, 9.5, 13);
    ctx.fillStyle = '#3a4356';
    ctx.fill();
    ctx.beginPath();
    ctx.ellipse(x + s * 2, 4, 8, 11.2, 0, 0, Math.PI * 2);
    ctx.strokeStyle = led;
    ctx.lineWidth = 1.8;
    ctx.stroke();
  }
  // Boom from the left cup to the mouth.
  ctx.lineCap = 'round';
  ctx.beginPath();
  ctx.moveTo(-58 + shift, 14);
  ctx.quadraticCurveTo(-46 + shift, 34, -16 + shift * 1.5, 27);
  ctx.strokeStyle = '#242a36';
  ctx.lineWidth = 3.2;
  ctx.stroke();
  ellipse(ctx, -14 + shift * 1.5, 26.5, 3.4, 3);
  ctx.fillStyle = 'rgb(82, 247, 212)';
  ctx.shadowColor = 'rgba(82, 247, 212, 0.8)';
  ctx.shadowBlur = 6;
  ctx.fill();
  ctx.restore();
}

/** The fishing crown, turning slowly; `spin` is radians. */
export function drawCrown(ctx: Ctx, spin: number): void {
  ctx.save();
  ctx.scale(0.95, 0.95);
  const sq = 0.75 + 0.25 * Math.abs(Math.cos(spin));
  ctx.scale(sq, 1);
  const g = ctx.createLinearGradient(0, -26, 0, 0);
  g.addColorStop(0, '#ffe58a');
  g.addColorStop(1, '#d9a21b');
  ctx.beginPath();
  ctx.moveTo(-22, 0);
  ctx.lineTo(-24, -20);
  ctx.lineTo(-12, -10);
  ctx.lineTo(0, -26);
  ctx.lineTo(12, -10);
  ctx.lineTo(24, -20);
  ctx.lineTo(22, 0);
  ctx.closePath();
  ctx.fillStyle = g;
  ctx.fill();
  ctx.strokeStyle = '#a8760e';
  ctx.lineWidth = 1.4;
  ctx.stroke();
  for (const [x, y, c] of [
    [0, -8, '#e84a6a'],
    [-13, -5, '#4aa8e8'],
    [13, -5, '#4ae8a0'],
  ] as const) {
    ellipse(ctx, x, y, 3, 3);
    ctx.fillStyle = c;
    ctx.fill();
  }
  ctx.restore();
}

/** The Santa hat; `phase` bobs the pompom (radians). */
export function drawSantaHat(ctx: Ctx, phase: number): void {
  ctx.save();
  ctx.scale(1.02, 1.02);
  const bob = Math.sin(phase) * 2.5;
  ellipse(ctx, 2, 2, 34, 6);
  ctx.fillStyle = 'rgba(0, 0, 0, 0.16)';
  ctx.fill();
  const g = ctx.createLinearGradient(-20, -10, 30, -40);
  g.addColorStop(0, '#f03e52');
  g.addColorStop(1, '#7d0f20');
  ctx.beginPath();
  ctx.moveTo(-30, -4);
  ctx.bezierCurveTo(-26, -34, 8, -46, 34, -30 + bob);
  ctx.bezierCurveTo(22, -28, 20, -18, 30, -4);
  ctx.closePath();
  ctx.fillStyle = g;
  ctx.fill();
  ellipse(ctx, 36, -29 + bob, 7, 7);
  ctx.fillStyle = '#ffffff';
  ctx.fill();
  ctx.beginPath();
  ctx.roundRect(-34, -9, 68, 11, 5.5);
  ctx.fillStyle = '#fbfbf7';
  ctx.fill();
  ctx.strokeStyle = 'rgba(0, 0, 0, 0.08)';
  ctx.lineWidth = 1;
  ctx.stroke();
  ctx.restore();
}
