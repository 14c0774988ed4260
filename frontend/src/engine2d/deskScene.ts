// The desk in front of the cat: the keyboard as configured (layout, side it faces, colour), its
// caps, the keys' cover and the pointing device, or the drawn gamepad in their place; which key
// lies under a point and where the keyboard lies on the page.

import {
  type KeyDef,
  type KeyboardLayout,
  type LayoutId,
  getLayout,
  normalizeLayoutId,
} from '../models/keyboardLayouts';
import { type KeyboardPainter, rightButtonColor } from './desk';
import { drawGamepad } from './devices';
import type { DrawnGamepad } from './gamepadDevice';
import { KeyCaps } from './keyCaps';
import type { Point } from './paws';
import type { PeripheralTheme } from './peripheralTheme';
import type { MouseButton, PointingDevices } from './pointing';
import type { PrivacyCover } from './privacy';
import { type Orientation, type Stage, keyAtLocal, localToWorld, worldToLocal } from './stage';
import type { TailKeys } from './tailKeys';

/** Past this much of a peek the desk is gone. */
const DESK_GONE_PEEK = 0.78;
/** The cover shows once it has faded in this far. */
const COVER_SHOWN = 0.08;

/**
 * What the desk draws or asks that belongs to the engine: the keyboard's painter, whose cached
 * picture the engine releases, and devices other systems read too.
 */
export interface DeskParts {
  painter: KeyboardPainter;
  pointing: PointingDevices;
  gamepad: DrawnGamepad;
  theme: PeripheralTheme;
  cover: PrivacyCover;
  tailKeys: TailKeys;
}

/** What one picture of the desk depends on. */
export interface DeskFrame {
  stage: Stage;
  now: number;
  catId: string;
  /** Soft shadows (not over a chroma key, not on the Mac's see-through window). */
  soft: boolean;
  /** The keyboard and its devices are drawn (not while a puppet hides it or a scene replaces it). */
  keyboard: boolean;
  fishing: boolean;
  /** How far the cat peeks from a screen edge; the desk fades and sinks away. */
  peek: number;
  /** The bounce and hop of the desk. */
  lift: number;
  /** Logical units to canvas pixels, for the keyboard's cached picture. */
  viewScale: number;
  isMacDesktop: boolean;
  /** Since the last key typed under the cover, for its dots. */
  sincePrivateKey: number;
}

export type BoundsRect = { left: number; top: number; right: number; bottom: number };

export class DeskScene {
  layoutId: LayoutId = '65';
  layout: KeyboardLayout = getLayout('65');
  orientation: Orientation = 'viewer';
  whiteKeyboard = false;
  accent: [string, string] = ['#d2f244', '#8cb014'];
  /** The gamepad is on the desk in the keyboard's place. */
  gamepadShown = false;
  readonly caps = new KeyCaps();

  constructor(private readonly parts: DeskParts) {}

  /** The board seen from the cat's side: the pointing device is mirrored too. */
  get mirrored(): boolean {
    return this.orientation === 'cat';
  }

  /** Takes the settings' keyboard; true when the layout changed (the stage follows it). */
  configure(layoutId: unknown, orientation: unknown, whiteKeyboard: unknown): boolean {
    const id = normalizeLayoutId(layoutId);
    const orient: Orientation = orientation === 'viewer' ? 'viewer' : 'cat';
    if (orient !== this.orientation) this.parts.pointing.mirror();
    this.orientation = orient;
    this.whiteKeyboard = id === 'macbook' && whiteKeyboard === true;
    if (id === this.layoutId) return false;
    this.layoutId = id;
    this.layout = getLayout(id);
    return true;
  }

  buttonColors(): Record<MouseButton, string> {
    return {
      left: this.accent[0],
      middle: this.accent[1],
      right: rightButtonColor(this.accent[0]),
    };
  }

  /** The keyboard, the cover and the pointing device, or the gamepad in their place. */
  draw(ctx: CanvasRenderingContext2D, f: DeskFrame): void {
    const { painter, pointing, gamepad, theme, cover, tailKeys } = this.parts;
    const s = f.stage;
    const pad = this.gamepadShown;
    const peekT = Math.min(1, f.peek);
    ctx.save();
    ctx.globalAlpha = peekT > DESK_GONE_PEEK ? 0 : Math.max(0, 1 - 1.35 * peekT);
    ctx.translate(0, 54 * peekT);
    if (f.keyboard && !pad && peekT <= DESK_GONE_PEEK)
      painter.draw(
        ctx,
        s,
        {
          layout: this.layout,
          orientation: this.orientation,
          whiteKeyboard: this.whiteKeyboard,
          accent: this.accent[0],
          accentSide: this.accent[1],
          softShadows: f.soft,
          theme: theme.keyboard,
          themePhase: theme.phase,
          knobAngle: pointing.knobAngle,
          picker: tailKeys.pickerLook(f.catId, theme.keyboard),
        },
        this.caps.presses,
        f.lift,
        f.viewScale,
        f.isMacDesktop,
      );
    if (pad && !f.fishing)
      drawGamepad(ctx, {
        ...gamepad.frame(s),
        pad: gamepad.smooth,
        anim: gamepad.anim,
        light: this.accent[0],
        clock: theme.clock,
        fade: 1,
        softShadows: f.soft,
      });
    else if (f.keyboard) {
      if (cover.fade > COVER_SHOWN) cover.draw(ctx, s, f.lift, f.sincePrivateKey);
      pointing.draw(ctx, f.now, {
        stage: s,
        layout: this.layout,
        mirrored: this.mirrored,
        colors: this.buttonColors(),
        softShadows: f.soft,
        privacy: cover.on,
        lift: f.lift,
        theme: { mouse: theme.mouse, phase: theme.phase, badge: theme.badge },
      });
    }
    ctx.restore();
  }

  /**
   * Whether a key takes a click: not under the cover, with the gamepad out, while dragged or
   * parked at a screen edge (the keyboard mostly off screen), unless the tail picker is open.
   */
  takesClicks(dragging: boolean, peeking: boolean): boolean {
    const { cover, tailKeys } = this.parts;
    return tailKeys.pickerOpen || !(cover.on || this.gamepadShown || dragging || peeking);
  }

  /** The key under a logical point. */
  keyAt(s: Stage, p: Point, lift: number): KeyDef | null {
    const l = worldToLocal(s, p.x, p.y, lift);
    return keyAtLocal(s, this.layout, this.orientation, l.x, l.y);
  }

  /** The box round the keyboard, a little over its edges, through `toClient`. */
  clientBounds(s: Stage, lift: number, toClient: (x: number, y: number) => Point): BoundsRect {
    const hx = 0.54 * s.kbWidth,
      hy = 0.56 * s.kbDepth;
    const corners = [
      [-hx, -hy],
      [hx, -hy],
      [hx, hy],
      [-hx, hy],
    ].map(([x, y]) => {
      const w = localToWorld(s, x!, y!, lift);
      return toClient(w.x, w.y);
    });
    const xs = corners.map((c) => c.x),
      ys = corners.map((c) => c.y);
    return {
      left: Math.min(...xs),
      top: Math.min(...ys),
      right: Math.max(...xs),
      bottom: Math.max(...ys),
    };
  }
}
