// Privacy: while it is on, the keyboard is covered by a dark plate that says keys are hidden,
// fading in and out; a plate pulses dots for a moment after each hidden key.

import { PRIVACY_TEXT_COLOUR, PrivacyClosing } from '../shared/privacy';
import type { Stage } from './stage';

/** How long after a hidden key the plate shows its dots. */
const DOTS_MS = 350;

export class PrivacyCover extends PrivacyClosing {
  label = '';

  /** 0 clear, 1 fully covered. */
  get fade(): number {
    return this.amount;
  }
  set fade(v: number) {
    this.amount = v;
  }

  /** The plate over the keyboard, lifted with the desk; `sinceKeyMs` since the last hidden key. */
  draw(ctx: CanvasRenderingContext2D, s: Stage, lift: number, sinceKeyMs: number): void {
    ctx.save();
    ctx.globalAlpha = this.fade;
    ctx.translate(s.kbCenterX, s.kbCenterY + lift);
    ctx.rotate(s.kbTilt);
    const hw = s.kbWidth / 2,
      hd = s.kbDepth / 2;
    ctx.beginPath();
    ctx.moveTo(-hw * 0.955, -hd);
    ctx.lineTo(hw * 0.955, -hd);
    ctx.lineTo(hw * 1.035, hd);
    ctx.lineTo(-hw * 1.035, hd);
    ctx.closePath();
    ctx.fillStyle = 'rgba(15, 20, 32, 0.74)';
    ctx.fill();
    ctx.strokeStyle = '#f9a8d4';
    ctx.lineWidth = 1.4;
    ctx.stroke();
    const dots = sinceKeyMs < DOTS_MS ? ' • • •' : '';
    ctx.fillStyle = PRIVACY_TEXT_COLOUR;
    ctx.font = 'bold 11.5px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(this.label + dots, 0, 0);
    ctx.restore();
  }
}
