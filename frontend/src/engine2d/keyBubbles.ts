// The key bubbles that rise over the desk as keys are struck, and the small badges that pop
// over the mouse on a click. Bubbles and badges count from one sequence so their ids never clash.

import { MOUSE_BADGE_LIFETIME_MS, type MouseBadge, drawBubbles, drawMouseBadges } from './desk';
import { approach } from './paws';
import {
  BUBBLE_LIFETIME_MS,
  type KeyBubble,
  MAX_BUBBLES,
  type Stage,
  bubbleStartX,
  layoutBubbleRow,
} from './stage';

export type BadgeButton = 'left' | 'right' | 'middle';

const BADGE_LABELS: Record<BadgeButton, MouseBadge['label']> = {
  left: 'LMB',
  right: 'RMB',
  middle: 'MMB',
};
const MAX_BADGES = 2;

export class KeyBubbles {
  bubbles: KeyBubble[] = [];
  badges: MouseBadge[] = [];
  private seq = 0;

  constructor(private readonly random: () => number = Math.random) {}

  /** Whether any bubble or badge is still on screen. */
  get active(): boolean {
    return this.bubbles.length > 0 || this.badges.length > 0;
  }

  /** A bubble rising from the struck key at `x`; the oldest makes way once the row is full. */
  spawnKey(stage: Stage, label: string, isSpace: boolean, x: number, now: number): void {
    if (!label) return;
    if (this.bubbles.length >= MAX_BUBBLES) this.bubbles.shift();
    const id = ++this.seq;
    this.bubbles.push({
      id,
      label,
      isSpace,
      x: bubbleStartX(stage, x),
      targetX: 0,
      y: 292,
      targetY: 258 + 10 * ((id % 3) - 1) + (this.random() * 6 - 3),
      rotation: ((this.random() * 4.5 - 2.25) * Math.PI) / 180,
      createdAt: now,
      lifetime: BUBBLE_LIFETIME_MS,
    });
    layoutBubbleRow(stage, this.bubbles);
  }

  /** A badge over the mouse, leaning toward the pressed button's side. */
  spawnBadge(button: BadgeButton, color: string, mouse: { x: number; y: number }, now: number) {
    if (this.badges.length >= MAX_BADGES) this.badges.shift();
    const toward = button === 'left' ? -10 : button === 'right' ? 10 : 0;
    this.badges.push({
      id: ++this.seq,
      label: BADGE_LABELS[button],
      color,
      x: Math.max(24, mouse.x + toward),
      y: mouse.y - 30,
      createdAt: now,
      lifetime: MOUSE_BADGE_LIFETIME_MS,
    });
  }

  clearBubbles(): void {
    this.bubbles = [];
  }

  clearBadges(): void {
    this.badges = [];
  }

  /** Bubbles glide to their place in the row and rise as they age; the expired ones go. */
  step(stage: Stage, dt: number, now: number): void {
    for (const b of this.bubbles) {
      const age = (now - b.createdAt) / b.lifetime;
      b.x = approach(b.x, b.targetX, 18, dt);
      b.y = approach(b.y, b.targetY - 10 * age, 16, dt);
    }
    this.badges = this.badges.filter((b) => now - b.createdAt < b.lifetime);
    const alive = this.bubbles.filter((b) => now - b.createdAt < b.lifetime);
    if (alive.length !== this.bubbles.length) {
      this.bubbles = alive;
      layoutBubbleRow(stage, this.bubbles);
    }
  }

  draw(ctx: CanvasRenderingContext2D, now: number): void {
    drawBubbles(ctx, this.bubbles, now);
    drawMouseBadges(ctx, this.badges, now);
  }
}
