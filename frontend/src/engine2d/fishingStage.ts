// A fishing scene that takes over the 2D stage: the desk gives way to the scene's own drawing, the
// cat is raised onto it and holds the rod, and the scene poses its face. The engine hands the
// scene in and asks this module where the cat goes and what the scene is told each frame.

import type { Fintoro } from './fintoro';
import { type Point, type Side, clamp } from './paws';
import { type Pose, type RigFrame, drawHoldingArm, headPoint } from './rig';
import type { Stage } from './stage';

/** Draws one arm of the fishing pose from the shoulder to the hand; false leaves it to the engine. */
export type FishingArmHook = (
  ctx: CanvasRenderingContext2D,
  side: Side,
  sx: number,
  sy: number,
  hx: number,
  hy: number,
  squash: number,
) => boolean;

/** What a fishing scene drawing into the 2D stage is told each frame (logical units). */
export interface FishingDrawContext {
  ctx: CanvasRenderingContext2D;
  logicalW: number;
  logicalH: number;
  isFintoro: boolean;
  catCenterX: number;
  catBaseY: number;
  catShiftY: number;
  headX: number;
  headY: number;
  crownX: number;
  crownY: number;
  headTilt: number;
  faceTurnX: number;
  /** The portrait character is an anime-chibi skin (sprite characters only). */
  isAnimeChibi: boolean;
  leftShoulder: Point;
  rightShoulder: Point;
  breath: number;
  dt: number;
  /** Draws one of the cat's arms from the shoulder to a hand holding the rod. */
  drawArm(
    side: Side,
    shoulderX: number,
    shoulderY: number,
    handX: number,
    handY: number,
    squash: number,
  ): void;
  /** Fingers closed over the rod, drawn after it (anime-chibi skins only). */
  drawFishingHandOverlay?(side: Side, x: number, y: number): void;
}

/** How a fishing scene wants the cat to look this frame; missing fields keep the cat's own. */
export interface FishingPose {
  headTilt?: number;
  /** Where the eyes look, −1 ... 1 each way. */
  eyeLookX?: number;
  eyeLookY?: number;
  faceTurnX?: number;
  happy?: number;
  curious?: number;
  cross?: number;
  /** Extra tail wagging speed. */
  tailBoost?: number;
  /** How far the cat hops up, in logical units. */
  hopY?: number;
}

/** A fishing scene that takes over the 2D stage: no desk, the cat raised, its own drawing. */
export interface Fishing2DHook {
  /** The cat's vertical offset; −42 for sprite characters, 0 for the drawn cats when missing. */
  catOffsetY?: number;
  /** Advances the scene; its pose for the cat, or null to leave the cat as it is. */
  step(dt: number): FishingPose | null;
  drawBackground(info: FishingDrawContext): void;
  drawForeground(info: FishingDrawContext): void;
  drawHeadOverlay?(info: FishingDrawContext): void;
}

/** What the fishing stage asks of the engine. */
export interface FishingHost {
  readonly ctx: CanvasRenderingContext2D;
  stage(): Stage;
  /** Feeding the cat a treat pauses the scene. */
  treatActive(): boolean;
  /** The whale or a chibi skin drawn instead of the rig. */
  portrait(): Fintoro | null;
  /** The portrait is an anime-chibi skin. */
  animeChibi(): boolean;
  /** A sprite skin's record is set (a puppet sits where the drawn cat would). */
  spriteSkin(): boolean;
  /** The crown point and head tilt, already raised with the scene. */
  crown(): { x: number; y: number; tilt: number } | null;
  /** The shoulders where the cat sits, before the scene raises it. */
  shoulders(now: number): Record<Side, Point>;
  pose(): Pose;
  /** A painted arm, offered each arm first. */
  customArm(): FishingArmHook | null;
}

/** The sprite characters sit this far up on the scene unless it says otherwise. */
const SPRITE_OFFSET_Y = -42;

export class FishingStage {
  /** The scene handed in, running or paused. */
  hook: Fishing2DHook | null = null;
  /** The scene's pose for the cat this frame. */
  pose: FishingPose | null = null;
  private lastAt: number | null = null;

  constructor(private readonly host: FishingHost) {}

  set(hook: Fishing2DHook | null): void {
    this.hook = hook;
    this.lastAt = null;
    this.pose = null;
  }

  /** The scene while it runs: handed in and not paused by a treat. */
  get scene(): Fishing2DHook | null {
    return this.hook !== null && !this.host.treatActive() ? this.hook : null;
  }

  /** How far down the cat moves on the scene (negative is up), its hop taken off. */
  shift(): number {
    const h = this.scene;
    if (!h) return 0;
    const hop = this.pose?.hopY ?? 0;
    const sprite = this.host.portrait() !== null || this.host.spriteSkin();
    return (h.catOffsetY ?? (sprite ? SPRITE_OFFSET_Y : 0)) - hop;
  }

  /** Advances the running scene; it, or null when none runs. */
  step(dt: number): Fishing2DHook | null {
    const scene = this.scene;
    this.pose = scene ? scene.step(dt) : null;
    return scene;
  }

  /** What the scene is told this frame about the cat drawn as `f`. */
  info(f: RigFrame, now: number): FishingDrawContext {
    const host = this.host,
      stage = host.stage(),
      portrait = host.portrait(),
      pose = host.pose();
    const shift = this.shift();
    const crown = host.crown() ?? { x: stage.catCenterX, y: stage.catTopY, tilt: 0 };
    const head = portrait ? { x: crown.x, y: crown.y + 30 } : headPoint(f);
    const dt = this.lastAt === null ? 1 / 60 : Math.min(0.05, (now - this.lastAt) / 1000);
    this.lastAt = now;
    const s = host.shoulders(now);
    const raise = (p: Point): Point => ({ x: p.x, y: p.y + shift });
    const chibi = portrait !== null && host.animeChibi();
    const overlay = chibi ? portrait.drawHandOverlay : null;
    return {
      ctx: host.ctx,
      logicalW: stage.w,
      logicalH: stage.h,
      isFintoro: portrait !== null,
      catCenterX: stage.catCenterX,
      catBaseY: stage.catBaseY + shift,
      catShiftY: shift,
      headX: head.x,
      headY: portrait ? head.y : head.y + shift,
      crownX: crown.x,
      crownY: crown.y,
      headTilt: crown.tilt,
      faceTurnX: portrait ? 0 : pose.faceTurn,
      isAnimeChibi: chibi,
      leftShoulder: raise(s.left),
      rightShoulder: raise(s.right),
      breath: portrait ? portrait.profile.breath(now) : pose.breath,
      dt,
      drawArm: (side, sx, sy, hx, hy, squash) =>
        this.drawArm(f, side, { x: sx, y: sy }, { x: hx, y: hy }, squash),
      drawFishingHandOverlay: overlay
        ? (side, x, y) => {
            overlay(host.ctx, side, x, y);
          }
        : undefined,
    };
  }

  /** A painted arm first; otherwise the cat's or the portrait character's own. */
  private drawArm(f: RigFrame, side: Side, shoulder: Point, hand: Point, squash: number): void {
    const ctx = this.host.ctx;
    ctx.save();
    const painted = this.host.customArm();
    const done = painted?.(ctx, side, shoulder.x, shoulder.y, hand.x, hand.y, squash) ?? false;
    ctx.restore();
    if (done) return;
    ctx.save();
    const portrait = this.host.portrait();
    if (portrait) portrait.drawHoldingArm(ctx, side, shoulder, hand, squash);
    else drawHoldingArm(ctx, f, side, shoulder, hand, squash);
    ctx.restore();
  }
}

/** A fishing scene's pose laid over the cat's own face for this frame. */
export function applyFishingPose(
  p: {
    gazeX: number;
    gazeY: number;
    squint: number;
    curiosity: number;
    anger: number;
  },
  pose: FishingPose,
): void {
  if (pose.eyeLookX !== undefined) p.gazeX = clamp(pose.eyeLookX, -1, 1);
  if (pose.eyeLookY !== undefined) p.gazeY = clamp(pose.eyeLookY, -1, 1);
  if (pose.happy !== undefined) p.squint = Math.max(p.squint, clamp(pose.happy, 0, 1));
  if (pose.curious !== undefined) p.curiosity = Math.max(p.curiosity, clamp(pose.curious, 0, 1));
  if (pose.cross !== undefined) p.anger = Math.max(p.anger, clamp(pose.cross, 0, 1));
}

/** The portrait character's look from a fishing pose: blush rises when happy, curious or cross. */
export function fintoroFishingLook(pose: FishingPose | null): {
  tilt: number;
  gaze: Point;
  blush: number;
} {
  const happy = pose?.happy ?? 0;
  const moved = Math.max(pose?.curious ?? 0, pose?.cross ?? 0);
  return {
    tilt: pose?.headTilt ?? 0,
    gaze: { x: 3 * clamp(pose?.eyeLookX ?? 0, -1, 1), y: 3 * clamp(pose?.eyeLookY ?? 0, -1, 1) },
    blush: happy > 0.5 ? 0.72 : moved > 0.3 ? 0.46 : 0,
  };
}
