// The pointing device on the desk beside the keyboard: the mouse (classic, critter or a skin's
// themed one), the trackpad or the drawing tablet with its stylus. It follows the real pointer,
// its buttons and wheel, and tells the paw where to rest on it.

import type { KeyboardLayout } from '../models/keyboardLayouts';
import { type PadPoint, TrackpadModel } from '../models/inputModels';
import { drawClassicMouse } from './desk';
import {
  type CritterTail,
  type TabletPen,
  drawCritterMouse,
  drawMilkteaMouse,
  drawStylus,
  drawTablet,
  drawTrackpad,
  newTabletPen,
  stepCritterTail,
  stepTabletPen,
  tabletMetrics,
  tabletNib,
  trackpadWorldPoint,
} from './devices';
import { type Point, approach, clamp } from './paws';
import type { Stage } from './stage';

export type MouseButton = 'left' | 'right' | 'middle';

interface Button {
  down: boolean;
  /** How far the button is pressed in, fading after release. */
  amount: number;
  at: number;
}

/** What a pointer move did. */
export type PointerMove = 'still' | 'unseen' | 'jitter' | 'moved';

/** How the device is drawn this frame. */
export interface PointingLook {
  stage: Stage;
  layout: KeyboardLayout;
  mirrored: boolean;
  colors: Record<MouseButton, string>;
  softShadows: boolean;
  /** The trackpad shows no click mark while the keys are hidden. */
  privacy: boolean;
  lift: number;
  /** The skin's themed mouse, its animation clock and badge. */
  theme: { mouse: string; phase: number; badge: HTMLImageElement | null };
}

/** A held button that has seen no activity this long is taken as released. */
const STUCK_BUTTON_MS = 10_000;

export class PointingDevices {
  mouseVisible = true;
  mouseStyle: 'classic' | 'critter' = 'classic';
  tablet = false;
  trackpad = false;
  readonly pad = new TrackpadModel();
  readonly pen: TabletPen = newTabletPen();
  readonly buttons: Record<MouseButton, Button> = {
    left: { down: false, amount: 0, at: 0 },
    right: { down: false, amount: 0, at: 0 },
    middle: { down: false, amount: 0, at: 0 },
  };
  /** Where the mouse sits from its base point on the desk, and where it is heading. */
  readonly offset = { x: 0, y: 0 };
  private target = { x: 0, y: 0 };
  /** The keyboard's knob, turned by the wheel. */
  knobAngle = 0;
  private scrollFlash = 0;
  private readonly critter: CritterTail = { phase: 0, lag: 0, lagVel: 0 };
  private lastX = 0;
  lastMoveAt = -Infinity;
  lastActivityAt = -Infinity;
  /** The last pointer position on the screen that counted (0 ... 1 each). */
  lastGlobal: Point | null = null;

  /** A device the pointer drives is on the desk. */
  get shown(): boolean {
    return this.mouseVisible || this.tablet;
  }

  get anyDown(): boolean {
    return Object.values(this.buttons).some((b) => b.down);
  }

  /** Something on the desk moves on its own clock. */
  get animated(): boolean {
    return this.tablet || this.trackpad || this.mouseStyle === 'critter';
  }

  setTrackpad(on: boolean): void {
    this.trackpad = on;
    this.pad.setEnabled(on);
  }

  releaseButtons(): void {
    for (const b of Object.values(this.buttons)) b.down = false;
  }

  /** The cat turned round: the mouse goes to its other side. */
  mirror(): void {
    this.target.x *= -1;
    this.offset.x *= -1;
  }

  mousePos(stage: Stage): Point {
    return { x: stage.mouseBaseX + this.offset.x, y: stage.mouseBaseY + this.offset.y };
  }

  /** The time of the latest click of any button. */
  lastClickAt(): number {
    return Math.max(...Object.values(this.buttons).map((b) => b.at));
  }

  press(button: MouseButton, now: number): void {
    const b = this.buttons[button] ?? this.buttons.left;
    b.down = true;
    b.amount = 1;
    b.at = now;
    this.lastActivityAt = now;
  }

  release(button: MouseButton): void {
    const b = this.buttons[button];
    if (b) b.down = false;
  }

  wheel(delta: number, now: number): void {
    if (this.trackpad) this.pad.onScroll(delta, now);
    if (Number.isFinite(delta) && delta !== 0) this.knobAngle += 0.48 * Math.sign(delta);
    this.scrollFlash = 1;
    this.lastActivityAt = now;
  }

  /** Contacts on the real trackpad; true while a finger is on it. */
  touch(points: unknown, now: number): boolean {
    const list = Array.isArray(points) ? points : [];
    const pts: PadPoint[] = [];
    for (const p of list as Partial<PadPoint>[]) {
      if (p && Number.isFinite(p.x) && Number.isFinite(p.y))
        pts.push({ id: Number(p.id) || 0, x: p.x!, y: p.y! });
    }
    this.pad.setContacts(pts, now);
    if (pts.length > 0) this.lastActivityAt = now;
    return pts.length > 0;
  }

  /**
   * The pointer at (nx, ny) on the screen. Moves too small to see are dropped (larger while the
   * cat dozes), and so is the jitter typing gives the pointer, so it cannot pull the paw off
   * the keys.
   */
  follow(
    nx: number,
    ny: number,
    now: number,
    o: { sleepy: boolean; typing: boolean; mirrored: boolean },
  ): PointerMove {
    const last = this.lastGlobal;
    const moved = last ? Math.max(Math.abs(nx - last.x), Math.abs(ny - last.y)) : Infinity;
    if (moved < (o.sleepy ? 0.006 : 0.0028)) return 'still';
    this.lastGlobal = { x: nx, y: ny };
    if (!this.shown) return 'unseen';
    if (moved < 0.015 && o.typing) return 'jitter';
    const m = o.mirrored ? -1 : 1;
    this.target = { x: (nx - 0.5) * 20 * m, y: (ny - 0.5) * 18 * m };
    this.pen.tx = (clamp(nx, 0, 1) - 0.5) * 2 * m;
    this.pen.ty = (clamp(ny, 0, 1) - 0.5) * 2 * m;
    this.pad.onPointerMove(nx, ny, now);
    this.lastMoveAt = now;
    this.lastActivityAt = now;
    return 'moved';
  }

  /** A key pressed by pointer: the hand leaves the mouse at once. */
  forget(): void {
    this.lastMoveAt = -Infinity;
    this.lastActivityAt = -Infinity;
  }

  /** Buttons fade and unstick, the mouse glides to the pointer, the critter and pen move. */
  step(dt: number, now: number, penDrawing: boolean): void {
    for (const b of Object.values(this.buttons)) {
      if (!b.down) b.amount = Math.max(0, b.amount - 5.8 * dt);
      else if (now - Math.max(b.at, this.lastActivityAt) > STUCK_BUTTON_MS) b.down = false;
    }
    this.offset.x = approach(this.offset.x, this.target.x, 28, dt);
    this.offset.y = approach(this.offset.y, this.target.y, 28, dt);
    const mx = this.offset.x;
    if (this.mouseStyle === 'critter' && !this.trackpad && dt > 0)
      stepCritterTail(this.critter, (mx - this.lastX) / dt, dt);
    this.lastX = mx;
    this.scrollFlash = Math.max(0, this.scrollFlash - 4.5 * dt);
    if (this.tablet) stepTabletPen(this.pen, penDrawing && this.buttons.left.down, now, dt);
  }

  /** How recently the hand used the mouse: busy on it, just now, still holding it. */
  use(now: number): { busy: boolean; recent: boolean; held: boolean } {
    const down = this.anyDown;
    return {
      busy: down || now - this.lastMoveAt < 320,
      recent: down || now - this.lastActivityAt < 450,
      held: down || now - this.lastActivityAt < 2200,
    };
  }

  /** The mouse was used within `ms`, or a button is down. */
  activeWithin(now: number, ms: number): boolean {
    return this.anyDown || now - this.lastActivityAt < ms;
  }

  /** Where the paw rests: on the pressed button of the mouse, or on the pad's contacts. */
  pawTarget(stage: Stage, layout: KeyboardLayout, mirrored: boolean, now: number): Point {
    const b = this.buttons;
    if (this.trackpad) {
      const target = this.pad.getTarget(now) ?? { id: -1, x: 0.5, y: 0.5 };
      const pressed = this.pad.isPressed(now) || this.anyDown;
      const p = trackpadWorldPoint(stage, layout, target, mirrored, pressed);
      return { x: p.x, y: p.y - 4 };
    }
    const m = this.mousePos(stage);
    const l = b.left.amount,
      r = b.right.amount;
    return { x: m.x + 1.2 + 6.4 * (l - r), y: m.y - 11.5 + 3.6 * Math.max(l, r, b.middle.amount) };
  }

  /** The tablet, the trackpad or the mouse on the desk. */
  draw(ctx: CanvasRenderingContext2D, now: number, look: PointingLook): void {
    const s = look.stage;
    if (this.tablet) {
      drawTablet(ctx, tabletMetrics(s, 0), this.pen, look.colors.left, this.buttons.left.down, now);
      return;
    }
    if (this.trackpad) {
      drawTrackpad(ctx, s, look.layout, {
        points: this.pad.points,
        pressed: this.pad.isPressed(now) || this.anyDown,
        mirrored: look.mirrored,
        click: look.privacy ? null : this.pad.clickMark(now),
        lift: look.lift,
      });
      return;
    }
    if (!this.mouseVisible) return;
    const m = this.mousePos(s);
    const mouse = {
      x: m.x,
      y: m.y,
      left: this.buttons.left.amount,
      right: this.buttons.right.amount,
      middle: this.buttons.middle.amount,
      scroll: this.scrollFlash,
      leftColor: look.colors.left,
      middleColor: look.colors.middle,
      rightColor: look.colors.right,
      softShadows: look.softShadows,
    };
    if (look.theme.mouse === 'milktea_rgb')
      drawMilkteaMouse(ctx, mouse, look.theme.phase, look.theme.badge);
    else if (this.mouseStyle === 'critter') drawCritterMouse(ctx, mouse, this.critter);
    else drawClassicMouse(ctx, { ...mouse, middle: Math.max(mouse.middle, mouse.scroll) });
  }

  /** The stylus over the tablet, in the paw while it holds the pen. */
  drawStylus(ctx: CanvasRenderingContext2D, stage: Stage, holding: boolean): void {
    const m = tabletMetrics(stage, 0);
    drawStylus(ctx, m, holding ? tabletNib(m, this.pen) : null, this.buttons.left.down);
  }
}
