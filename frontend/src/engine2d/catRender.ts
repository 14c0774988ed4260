// The drawn cat's picture: the desk, the character, then what floats in front of it, in that
// order; the frame's fingerprint; where worn accessories and painted parts sit for the page to draw
// after the frame; and the pose picture cut to the cat.

import type { CatState2d } from './catState';
import { type DrawnCatParts, drawDrawnCat, drawSpriteHeadwear, shortRest } from './catDrawing';
import { type OverlayFrame, WHALE_EDGE_PAWS, drawOverlays, edgePawLook } from './overlays';
import { applyPeek } from './peek';
import { drawParticles } from './moodArt';
import { type AccessoryFrame, type PartsFrame, armFrames, neckFrame } from './accessoryFrame';
import { croppedDataUrl } from './snapshot';
import { drawnFrameKey } from './frameKey';
import type { Point } from './paws';
import { type RigFrame, keyboardFarEdgeY, tailCurve } from './rig';

export class CatRenderer {
  /** A solid colour behind the cat for a window that cannot be see-through, or null. */
  chromaKey: string | null = null;

  constructor(private readonly cat: CatState2d) {}

  /** One picture: the desk, the character, then what floats in front of it, in that order. */
  render(): void {
    const c = this.cat;
    const ctx = c.ctx,
      now = c.now();
    const { scale, offsetX, offsetY } = c.view;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, c.canvas.width, c.canvas.height);
    if (this.chromaKey) {
      ctx.fillStyle = this.chromaKey;
      ctx.fillRect(0, 0, c.canvas.width, c.canvas.height);
    }
    ctx.setTransform(scale, 0, 0, scale, offsetX, offsetY);
    const soft = !this.chromaKey && !c.isMacDesktop;
    // A puppet sits behind the desk; its paws come after it.
    const puppet = !c.portrait && c.characters.puppet?.ready ? c.characters.puppet : null;
    if (puppet) {
      ctx.save();
      applyPeek(ctx, c.peekTransform());
      puppet.drawBody(ctx, c.puppetEnv(now));
      ctx.restore();
    }
    const fishing = c.fishing.scene;
    c.desk.draw(ctx, {
      stage: c.stage,
      now,
      catId: c.catId,
      soft,
      keyboard: (!puppet || puppet.skin.showKeyboard) && !fishing,
      fishing: !!fishing,
      peek: c.mood.peek,
      lift: c.deskLift(),
      viewScale: scale,
      isMacDesktop: c.isMacDesktop,
      sincePrivateKey: now - c.typing.lastPrivateKeyAt,
    });
    const f = c.rigFrame();
    const fishInfo = fishing ? c.fishing.info(f, now) : null;
    if (fishing && fishInfo) fishing.drawBackground(fishInfo);
    ctx.save();
    applyPeek(ctx, c.peekTransform());
    if (fishInfo) ctx.translate(0, fishInfo.catShiftY);
    const portrait = c.portrait;
    if (portrait) {
      const env = c.fintoroEnv(now);
      portrait.draw(ctx, now, env);
      this.drawSpriteHeadwear(() => portrait.crownAnchor(env, now));
    } else if (puppet) {
      const env = c.puppetEnv(now);
      puppet.drawPaws(ctx, env);
      this.drawSpriteHeadwear(() => puppet.crown(env));
    } else c.zones.tail = drawDrawnCat(ctx, f, this.drawnCatParts(now), now, !fishing);
    drawParticles(ctx, c.mood.particles, now, !c.portrait);
    ctx.restore();
    if (fishing && fishInfo) {
      fishing.drawHeadOverlay?.(fishInfo);
      fishing.drawForeground(fishInfo);
    }
    this.drawFront(f, now);
  }

  private drawnCatParts(now: number): DrawnCatParts {
    const c = this.cat;
    const b = c.pointing.buttons;
    return {
      typing: c.typing,
      rig: () => c.rigContext(now),
      mood: c.mood,
      cover: c.cover,
      treat: c.treat,
      collar: c.collar,
      mouth: c.mouthPoint(),
      headwear: c.wear.headwear,
      mouseDip: 1.8 * Math.max(b.left.amount, b.right.amount),
    };
  }

  private drawSpriteHeadwear(anchor: () => Point): void {
    const c = this.cat;
    const kind = c.wear.headwear;
    if (!c.cover.on && kind) drawSpriteHeadwear(c.ctx, anchor(), kind, c.pose);
  }

  /** What lies in front of the character: the edge paws, the stylus, the bubbles and badges. */
  private drawFront(f: RigFrame, now: number): void {
    const c = this.cat;
    const stylus = c.pointing.tablet && !c.desk.gamepadShown;
    const holding = c.typing.paws.left.mode === 'mouse';
    drawOverlays(
      c.ctx,
      this.overlayFrame(),
      {
        marks: null,
        edgePaws: c.portrait ? WHALE_EDGE_PAWS : edgePawLook(f.look),
        stylus: stylus ? (ctx) => c.pointing.drawStylus(ctx, c.stage, holding) : null,
        bubbles: true,
      },
      now,
    );
  }

  private overlayFrame(): OverlayFrame {
    const c = this.cat;
    const lean = c.peekTransform();
    return { mood: c.mood, peek: c.peekState(), view: c.peekView(), lean, bubbles: c.bubbles };
  }

  /**
   * The drawn cat's frame fingerprint; null where something runs on a clock of its own (sprite
   * characters, headwear, themed or animated devices, privacy, the tail picker), which then draws
   * every frame.
   */
  frameKey(): string | null {
    const c = this.cat;
    if (
      c.portrait ||
      c.characters.puppet ||
      c.characters.spriteSkin ||
      c.cover.showing ||
      c.wear.headwear ||
      c.pointing.animated ||
      c.desk.gamepadShown ||
      c.tailKeys.pickerOpen ||
      c.theme.shown
    )
      return null;
    const extras = {
      mouse: c.pointing.offset,
      canvasWidth: c.canvas.width,
      canvasHeight: c.canvas.height,
      scale: c.view.scale,
    };
    return drawnFrameKey(c.pose, extras, c.mood.particles, c.now());
  }

  /**
   * Where worn accessories sit this frame, for drawing after the frame: the context, the logical
   * view and peek transforms, and the head and neck points of the drawn cat. None for the sprite
   * character.
   */
  accessoryFrame(): AccessoryFrame | null {
    const c = this.cat;
    if (c.portrait) return null;
    return {
      ctx: c.ctx,
      view: { ...c.view },
      peek: c.mood.peek > 0.004 ? c.peekTransform() : null,
      peekAmount: Math.min(1, c.mood.peek),
      ...neckFrame(c.rigFrame()),
    };
  }

  /**
   * What painted parts need to lie over the drawn cat this frame: the accessory frame, the rig
   * (stage, pose, look), the tail's curve and each arm's shoulder, paw and weights. None for the
   * sprite character.
   */
  partsFrame(): PartsFrame | null {
    const c = this.cat;
    const base = this.accessoryFrame();
    if (!base) return null;
    const rig = c.rigFrame();
    const rc = c.rigContext(c.now());
    return {
      ...base,
      rig,
      tail: tailCurve(rig, c.typing.tail, keyboardFarEdgeY(c.stage)),
      arms: armFrames(c.typing, rc, (side) => shortRest(c.typing, side)),
      redrawOverlays: (head, bubbles) => this.redrawOverlays(rig, head, bubbles),
    };
  }

  /** The overlays painted parts cover, drawn again over them after the frame. */
  private redrawOverlays(f: RigFrame, head: boolean, bubbles: boolean): void {
    const c = this.cat;
    const { scale, offsetX, offsetY } = c.view;
    c.ctx.save();
    c.ctx.setTransform(scale, 0, 0, scale, offsetX, offsetY);
    const layers = { marks: head ? f : null, edgePaws: head ? edgePawLook(f.look) : null };
    drawOverlays(c.ctx, this.overlayFrame(), { ...layers, stylus: null, bubbles }, c.now());
    c.ctx.restore();
  }

  /**
   * The cat drawn in a pose by `render` (the engine's, which a page may wrap), as a PNG data URL
   * cropped to its pixels: "exhausted" and "sleep" asleep, "happy" awake and pleased, anything
   * else as it is now. The pose and background are put back and the frame drawn again after.
   */
  capturePose(pose: string, render: () => void): string {
    const c = this.cat;
    const saved = { pose: { ...c.pose }, chroma: this.chromaKey };
    this.chromaKey = null;
    if (pose === 'exhausted' || pose === 'sleep') c.pose.sleep = 1;
    else if (pose === 'happy') Object.assign(c.pose, { sleep: 0, squint: 1, anger: 0 });
    try {
      render();
      return croppedDataUrl(c.canvas, c.ctx);
    } finally {
      c.pose = saved.pose;
      this.chromaKey = saved.chroma;
      render();
    }
  }
}
