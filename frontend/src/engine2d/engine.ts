// The 2D canvas cat engine: the cat at its keyboard on a small desk, typing
// with its paws. The pet page mounts it with one call and feeds it input.

import type { CatEngine, TailKeyHover, TailPickerView } from '../models/catEngine';
import { type CatSkinConfig, resolveSkin } from '../models/catModel';
import {
  DEFAULT_TAIL_KEY_IDS,
  type KeyDef,
  type KeyboardLayout,
  type LayoutId,
  LAYOUT_IDS,
  bubbleText,
  getLayout,
  keyForCode,
  normalizeLayoutId,
} from '../models/keyboardLayouts';
import { type KeyPress, KeyboardPainter, drawClassicMouse, rightButtonColor } from './desk';
import { KeyBubbles } from './keyBubbles';
import { DrawnGamepad } from './gamepadDevice';
import { PrivacyCover } from './privacy';
import {
  type PeekState,
  type PeekTransform,
  type PeekView,
  applyPeek,
  drawEdgePaws,
  peekTransform,
  unpeek,
} from './peek';
import { drawCrown, drawSantaHat } from './headwear';
import {
  type CritterTail,
  type TabletPen,
  drawCritterMouse,
  drawGamepad,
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
import { type BehaviourWorld, type CatSounds, CatBehaviour } from './behaviour';
import {
  type AimTreat,
  earPerkTarget,
  faceTurnTarget,
  headTiltTarget,
  squashTarget,
} from './headAim';
import { VIGNETTE_MS, type VignetteKind } from '../shared/vignettes';
import { drawAngerMark, drawDizzyRing, drawParticles } from './moodArt';
import { type CatZone, hitTestDrawnZone, hitTestSpriteZone } from './touch';
import { Collar2D } from './collar';
import { chibiProfile } from './chibi';
import { Fintoro, type FintoroEnv, whaleProfile } from './fintoro';
import { Puppet, type PuppetEnv } from './puppet';
import { readSpriteRecord } from './spriteRecord';
import { type TreatStatus, TreatFeeder, drawPouch } from './treat';
import { FrameLoop, type LoopHost, quantizedKey, springSwingWantsAction } from './frameLoop';
import { type Scheduler, browserScheduler } from '../models/frameClock';
import { type PadPoint, TrackpadModel, clampGamepad } from '../models/inputModels';
import type { TagState } from '../models/nameTag';
import {
  type Point,
  type RigContext,
  type Side,
  type TailKeyMode,
  type PawMood,
  TypingRig,
  approach,
  clamp,
  normalizeTailKeyIds,
  normalizeTailKeyMode,
  smallStageAttenuation,
} from './paws';
import {
  BLACK_LOOK,
  type Look,
  type Pose,
  RAGDOLL_LOOK,
  type RigFrame,
  drawArm,
  drawHoldingArm,
  drawCatBody,
  drawHeadwear,
  drawPrivacyCap,
  drawTail,
  headPoint,
  crownPoint,
  keyboardFarEdgeY,
  lookFromSkin,
  restPose,
  spinePoint,
  tailCurve,
  tailHitPoints,
} from './rig';
import {
  type Orientation,
  type Stage,
  deriveStage,
  keyAtLocal,
  localToWorld,
  worldToLocal,
} from './stage';

export { DEFAULT_TAIL_KEY_IDS };
export type { CatSounds, CatZone };

export interface EngineOptions {
  embedded?: boolean;
  allowDeepSleepFreeze?: boolean;
  /** Test seam: the clock, animation frames and timers. */
  scheduler?: Scheduler;
}

export type MouseButton = 'left' | 'right' | 'middle';

export interface InteractionSyncEvent {
  kind: string;
  zone?: string;
  emotion?: string;
  source?: string;
}

type Translator = (key: string) => string;
let translator: Translator = (key) => key;

/** The page's translation function, for the texts the engine draws itself. */
export function setEngineTranslator(fn: Translator): void {
  translator = fn;
}

const STAGE_FALLBACK = { w: 420, h: 440 };
/** Stage units the slow idle motion (breath, tail drift) moves before a frame is drawn again. */
const IDLE_MOTION_STEP = 0.5;

function detectMac(embedded: boolean): boolean {
  if (embedded || typeof navigator === 'undefined') return false;
  const platform = navigator.platform || navigator.userAgent || '';
  return /mac/i.test(platform);
}

export interface AccessoryFrame {
  ctx: CanvasRenderingContext2D;
  view: { scale: number; offsetX: number; offsetY: number };
  peek: { tx: number; ty: number; rot: number; px: number; py: number } | null;
  peekAmount: number;
  head: Point;
  neck: Point;
  neckAngle: number;
  headTilt: number;
  faceShift: number;
  neckHalfWidth: number;
  neckTurn: number;
}

export interface PartsFrame extends AccessoryFrame {
  rig: RigFrame;
  tail: [Point, Point, Point, Point] | null;
  arms: {
    side: 'left' | 'right';
    shoulder: Point;
    paw: Point;
    /** Where the paw tucks in while curled. */
    curled: Point;
    idle: number;
    curl: number;
    squash: number;
    /** The resting weight goes to a short arm rather than the leg on the body. */
    shortRest: boolean;
  }[];
  /**
   * Draws again what lies over the cat: with `head` the anger mark, dizzy ring, particles and
   * screen-edge paws; with `bubbles` the key bubbles and mouse badges.
   */
  redrawOverlays(head: boolean, bubbles: boolean): void;
}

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

export class PurrlinEngine implements CatEngine, TailPickerView, TailKeyHover {
  showKeyBubbles = true;
  onDeepSleep: (() => void) | null = null;
  onInteractionSync: ((event: InteractionSyncEvent) => void) | null = null;
  onTreatUpdate: ((status: TreatStatus) => void) | null = null;
  onAfterRender: (() => void) | null = null;
  /** The page's sound engine: purring, sneezes, landings and tail flicks. */
  sound: CatSounds | null = null;
  onRenderFishingCatOverlay: ((ctx: CanvasRenderingContext2D, skipArms: boolean) => void) | null =
    null;
  onDrawCustomFishingArm: FishingArmHook | null = null;

  private readonly canvas: HTMLCanvasElement;
  private readonly ctx: CanvasRenderingContext2D;
  private readonly embedded: boolean;
  private readonly isMacDesktop: boolean;
  private readonly sched: Scheduler;
  private readonly loop: FrameLoop;
  private readonly painter = new KeyboardPainter();
  private readonly onWindowResize = () => this.resize();

  private layoutId: LayoutId = '65';
  private layout: KeyboardLayout = getLayout('65');
  private orientation: Orientation = 'viewer';
  private whiteKeyboard = false;
  private stage: Stage = deriveStage('65');
  private catId = 'black';
  private look: Look = BLACK_LOOK;
  private accent = ['#d2f244', '#8cb014'] as [string, string];

  private readonly presses = new Map<string, KeyPress>();
  private readonly typing = new TypingRig();
  private pose: Pose = restPose();
  private startedAt = 0;
  private readonly mood: CatBehaviour;
  private lastPurr = { value: -1, kind: '' };
  private tailPoints: Point[] | null = null;
  private pokedTailPoints: Point[] | null = null;

  private readonly effects = new KeyBubbles();

  private tailMode: TailKeyMode = 'smart';
  private tailKeyIds = new Set<string>(DEFAULT_TAIL_KEY_IDS);
  private pickerActive = false;
  private pickerSelection: Set<string> | null = null;
  private pickerHover: string | null = null;

  private mouseVisible = true;
  private mouseStyle: 'classic' | 'critter' = 'classic';
  private readonly critter: CritterTail = { phase: 0, lag: 0, lagVel: 0 };
  private lastMouseX = 0;
  private mouseScrollFlash = 0;
  private readonly pad = new TrackpadModel();
  private pen: TabletPen = newTabletPen();
  private readonly gamepad = new DrawnGamepad();
  private theme: {
    keyboard: string;
    mouse: string;
    badge: HTMLImageElement | null;
    badgeUrl: string;
  } = { keyboard: '', mouse: '', badge: null, badgeUrl: '' };
  private themePhase = 0;
  private knobAngle = 0;
  private mouseOffset = { x: 0, y: 0 };
  private mouseTarget = { x: 0, y: 0 };
  private readonly buttons: Record<MouseButton, { down: boolean; amount: number; at: number }> = {
    left: { down: false, amount: 0, at: 0 },
    right: { down: false, amount: 0, at: 0 },
    middle: { down: false, amount: 0, at: 0 },
  };
  private lastMouseMoveAt = -Infinity;
  private lastMouseActivityAt = -Infinity;
  private lastGlobal: Point | null = null;

  private readonly cover = new PrivacyCover();
  private dragging = false;
  private headphones = false;
  private renderScale = 1;
  private chromaKey: string | null = null;
  private eyeGazeMode: 'window' | 'screen' = 'screen';
  /** The window pointer in stage units, from the last cursor report. */
  private cursorLogical: Point | null = null;
  private peekEdge: 'left' | 'right' | 'none' = 'none';
  private peekPreview: 'left' | 'right' | 'none' = 'none';
  private tabletActive = false;
  private gamepadActive = false;
  private trackpad = false;
  private thinking = false;
  private crownVisible = false;
  private fishingHook: Fishing2DHook | null = null;
  private fishingLast: number | null = null;
  private fishingPose: FishingPose | null = null;
  private santaHatVisible = false;
  private readonly collar = new Collar2D();
  private whale: Fintoro | null = null;
  /** An anime-chibi sprite skin: the whale's body with the skin's portraits. */
  private chibi: Fintoro | null = null;
  private puppet: Puppet | null = null;
  /** A sprite skin's record is set: no treats, no purr. */
  private spriteSkin = false;
  private spriteSignature = '';
  private readonly treat = new TreatFeeder({
    lick: () => this.sound?.playTreatLick?.(),
    swat: () => this.sound?.playTreatSwat?.(),
    finish: () => this.sound?.playTreatFinish?.(),
  });
  private screenGazeAnchor: Point | null = null;
  private cursorOverCat = false;

  private view = { scale: 1, offsetX: 0, offsetY: 0, dpr: 1 };

  constructor(canvas: HTMLCanvasElement, options: EngineOptions = {}) {
    this.canvas = canvas;
    this.embedded = !!options.embedded;
    this.isMacDesktop = detectMac(this.embedded);
    const ctx = this.isMacDesktop
      ? canvas.getContext('2d', { alpha: true, willReadFrequently: true })
      : canvas.getContext('2d');
    if (!ctx) throw new Error('Could not initialize 2D canvas context');
    this.ctx = ctx;
    this.sched = options.scheduler ?? browserScheduler();
    this.mood = new CatBehaviour(
      {
        wakeAction: (now) => this.loop.wakeAction(now),
        wakeAmbient: (now) => this.loop.wakeAmbient(now),
        sync: (event) => this.onInteractionSync?.(event),
        sounds: () => this.sound,
        random: Math.random,
        now: () => this.sched.now(),
      },
      this.sched.now(),
    );
    for (const id of LAYOUT_IDS) {
      for (const key of getLayout(id).keys) {
        if (!this.presses.has(key.id))
          this.presses.set(key.id, { pressed: false, pressAmount: 0, lastHitAt: -Infinity });
      }
    }
    const host: LoopHost = {
      actionBusy: (now) => this.actionBusy(now),
      ambientBusy: () => this.ambientBusy(),
      sleepAmount: () => this.pose.sleep,
      hasTransients: () => this.effects.active,
      cursorOverCat: () => this.cursorOverCat,
      update: (dt, t) => this.update(dt, t),
      frameKey: () => this.frameKey(),
      settling: (now) => this.settling(now),
      render: () => this.render(),
      afterRender: () => this.onAfterRender?.(),
      onDeepSleep: () => this.onDeepSleep?.(),
      releaseCaches: () => this.painter.release(),
    };
    this.loop = new FrameLoop(host, this.sched, {
      isMacDesktop: this.isMacDesktop,
      allowDeepSleepFreeze: options.allowDeepSleepFreeze ?? !this.embedded,
    });
    this.startedAt = this.sched.now();
    this.typing.reset(this.rigContext(this.startedAt));
    this.resize();
    if (typeof window !== 'undefined') window.addEventListener('resize', this.onWindowResize);
  }

  // --- lifecycle ------------------------------------------------------------

  start(): void {
    this.loop.start();
  }

  stop(): void {
    this.loop.stop();
  }

  setDisplaySleeping(sleeping: boolean): void {
    this.loop.setDisplaySleeping(!!sleeping);
  }

  resize(): void {
    const dprRaw = typeof window !== 'undefined' ? window.devicePixelRatio || 1 : 1;
    const dpr = Math.min(this.isMacDesktop ? 1.5 : 2, Math.max(1, dprRaw));
    let w: number, h: number;
    if (this.embedded) {
      w = this.canvas.clientWidth || STAGE_FALLBACK.w;
      h = this.canvas.clientHeight || STAGE_FALLBACK.h;
    } else {
      const parent = this.canvas.parentElement;
      w = parent?.clientWidth || this.canvas.clientWidth || STAGE_FALLBACK.w;
      h = parent?.clientHeight || this.canvas.clientHeight || STAGE_FALLBACK.h;
    }
    const pw = Math.max(1, Math.round(w * dpr)),
      ph = Math.max(1, Math.round(h * dpr));
    if (this.canvas.width !== pw || this.canvas.height !== ph) {
      this.canvas.width = pw;
      this.canvas.height = ph;
    }
    this.cssSize = { w, h };
    this.updateView();
    this.loop.wakeAction();
  }

  private cssSize = { ...STAGE_FALLBACK };

  releaseCachedResources(): void {
    this.painter.release();
    this.whale?.release();
    this.canvas.width = 0;
    this.canvas.height = 0;
    if (typeof window !== 'undefined') window.removeEventListener('resize', this.onWindowResize);
  }

  getLogicalSize(): { w: number; h: number } {
    return { w: this.stage.w, h: this.stage.h };
  }

  getLogicalViewportTransform(): { scale: number; offsetX: number; offsetY: number; dpr: number } {
    return { ...this.view };
  }

  private updateView(): void {
    const cw = this.canvas.width,
      ch = this.canvas.height,
      lw = this.stage.w,
      lh = this.stage.h;
    const dpr = this.cssSize.w > 0 ? cw / this.cssSize.w : 1;
    if (this.embedded) {
      const r = this.renderScale;
      const f = r <= 1 ? r : 1 + (r - 1) * 0.3;
      const scale = Math.min((cw * 0.86) / lw, (ch * 0.86) / lh) * f;
      this.view = { scale, offsetX: (cw - lw * scale) / 2, offsetY: (ch - lh * scale) * 0.52, dpr };
    } else {
      const scale = Math.min(cw / lw, ch / lh, this.renderScale * dpr);
      this.view = { scale, offsetX: cw - lw * scale, offsetY: ch - lh * scale, dpr };
    }
  }

  // --- configuration ------------------------------------------------------------

  setCatAppearance(catId: string, cat: CatSkinConfig | null): void {
    this.catId = catId;
    if (catId === 'ragdoll') {
      this.look = RAGDOLL_LOOK;
      this.accent = ['#7ac7ff', '#4690d8'];
    } else if (catId === 'black' || catId === 'fintoro' || !cat) {
      // The whale's sprite has no drawn form; until it loads the black rig stands in.
      this.look = BLACK_LOOK;
      this.accent = catId === 'fintoro' ? ['#5cc8ff', '#2563eb'] : ['#d2f244', '#8cb014'];
    } else {
      const skin = resolveSkin(cat);
      this.look = lookFromSkin(skin);
      this.accent = [skin.accentColor, skin.accentSideColor];
    }
    if (catId === 'fintoro') {
      this.whale ??= new Fintoro(
        this.sched.now(),
        Math.random,
        whaleProfile(() => this.loop.wakeAction()),
      );
      // Sprite characters take no treats.
      this.treat.stop(this.sched.now());
    } else {
      // Switching away frees the whale's portraits.
      this.whale?.release();
      this.whale = null;
    }
    if (this.look.tailHidden) this.dropTail();
    this.rederiveStage();
  }

  // --- treat feeding ------------------------------------------------------------------

  /** The cat's crown point and head tilt in logical units, raised with a fishing scene. */
  getCrownPoint(): { x: number; y: number; tilt: number } | null {
    const shift = this.fishingShift();
    if (this.fintoro) {
      const a = this.fintoro.crownAnchor(this.fintoroEnv(this.sched.now()), this.sched.now());
      return { x: a.x, y: a.y + shift, tilt: 0 };
    }
    if (this.spriteSkin) return null;
    const f = this.rigFrame();
    const c = crownPoint(f);
    return { x: c.x, y: c.y + shift, tilt: f.pose.headTilt };
  }

  /** Hands the stage to a fishing scene, or takes it back with null. */
  setFishing2DHook(hook: Fishing2DHook | null): void {
    this.fishingHook = hook;
    this.fishingLast = null;
    this.fishingPose = null;
    if (hook) {
      // The pond replaces the desk: nothing stays pressed, no bubble floats over the water.
      this.releaseAllKeys();
      this.effects.clearBadges();
      for (const b of Object.values(this.buttons)) b.down = false;
      this.mood.wake(this.sched.now());
    }
    for (const c of [this.whale, this.chibi]) {
      if (!c) continue;
      c.fishingLook = null;
      c.armsHidden = false;
    }
    this.loop.wakeAction();
  }

  isFishing2DSceneActive(): boolean {
    return this.fishingHook !== null && !this.treat.active;
  }

  private fishingShift(): number {
    const h = this.isFishing2DSceneActive() ? this.fishingHook : null;
    if (!h) return 0;
    const hop = this.fishingPose?.hopY ?? 0;
    return (h.catOffsetY ?? (this.fintoro || this.spriteSkin ? -42 : 0)) - hop;
  }

  /** While a fishing scene runs the cat's input is the game's, not the engine's. */
  private inputIgnored(): boolean {
    return this.isFishing2DSceneActive();
  }

  private fishingInfo(f: ReturnType<PurrlinEngine['rigFrame']>, now: number): FishingDrawContext {
    const shift = this.fishingShift();
    const crown = this.getCrownPoint() ?? {
      x: this.stage.catCenterX,
      y: this.stage.catTopY,
      tilt: 0,
    };
    const head = this.fintoro ? { x: crown.x, y: crown.y + 30 } : headPoint(f);
    const dt = this.fishingLast === null ? 1 / 60 : Math.min(0.05, (now - this.fishingLast) / 1000);
    this.fishingLast = now;
    const shoulders = this.fishingShoulders(now, shift);
    const overlay = this.chibi && this.fintoro === this.chibi ? this.chibi.drawHandOverlay : null;
    return {
      ctx: this.ctx,
      logicalW: this.stage.w,
      logicalH: this.stage.h,
      isFintoro: this.fintoro !== null,
      catCenterX: this.stage.catCenterX,
      catBaseY: this.stage.catBaseY + shift,
      catShiftY: shift,
      headX: head.x,
      headY: this.fintoro ? head.y : head.y + shift,
      crownX: crown.x,
      crownY: crown.y,
      headTilt: crown.tilt,
      faceTurnX: this.fintoro ? 0 : this.pose.faceTurn,
      isAnimeChibi: this.fintoro !== null && this.fintoro === this.chibi,
      leftShoulder: shoulders.left,
      rightShoulder: shoulders.right,
      breath: this.fintoro ? this.fintoro.profile.breath(now) : this.pose.breath,
      dt,
      drawArm: (side, sx, sy, hx, hy, squash) =>
        this.drawFishingArm(f, side, sx, sy, hx, hy, squash),
      drawFishingHandOverlay: overlay
        ? (side, x, y) => {
            overlay(this.ctx, side, x, y);
          }
        : undefined,
    };
  }

  /** The cat's shoulders in stage units, raised with the scene. */
  private fishingShoulders(now: number, shift: number): Record<Side, Point> {
    if (this.fintoro) {
      const s = this.fintoro.shoulderPoints(this.fintoroEnv(now), now);
      return {
        left: { x: s.left.x, y: s.left.y + shift },
        right: { x: s.right.x, y: s.right.y + shift },
      };
    }
    const rc = this.rigContext(now);
    const at = (side: Side): Point => {
      const p = this.typing.shoulder(rc, this.typing.paws[side]);
      return { x: p.x, y: p.y + shift };
    };
    return { left: at('left'), right: at('right') };
  }

  /** A painted arm first; otherwise the cat's or the portrait character's own. */
  private drawFishingArm(
    f: RigFrame,
    side: Side,
    sx: number,
    sy: number,
    hx: number,
    hy: number,
    squash: number,
  ): void {
    const ctx = this.ctx;
    ctx.save();
    const done = this.onDrawCustomFishingArm?.(ctx, side, sx, sy, hx, hy, squash) ?? false;
    ctx.restore();
    if (done) return;
    ctx.save();
    if (this.fintoro)
      this.fintoro.drawHoldingArm(ctx, side, { x: sx, y: sy }, { x: hx, y: hy }, squash);
    else drawHoldingArm(ctx, f, side, { x: sx, y: sy }, { x: hx, y: hy }, squash);
    ctx.restore();
  }

  private mouthPoint(): Point {
    const h = headPoint(this.rigFrame());
    return { x: h.x + 0.72 * this.pose.faceTurn, y: h.y + 19 };
  }

  /** The portrait character drawn instead of the rig: the whale, or a chibi skin on another cat. */
  private get fintoro(): Fintoro | null {
    return this.whale ?? this.chibi;
  }

  startTreatMode(flavor?: unknown): void {
    if (this.fintoro || this.spriteSkin) return;
    this.treat.onUpdate = (st) => this.onTreatUpdate?.(st);
    this.treat.start(flavor, this.mouthPoint(), this.sched.now());
    this.loop.wakeAction();
  }

  stopTreatMode(): void {
    this.treat.stop(this.sched.now());
    this.loop.wakeAction();
  }

  setTreatFlavor(flavor: unknown): void {
    this.treat.setFlavor(flavor, this.sched.now());
  }

  setTreatPointer(clientX: number, clientY: number, squeezing: boolean): void {
    const p = this.clientToLogical(clientX, clientY);
    if (!p) return;
    this.treat.setPointer(p, !!squeezing);
    if (this.treat.active) this.loop.wakeAction();
  }

  setTreatAutoDemo(on: boolean): void {
    if (this.fintoro || this.spriteSkin) return;
    this.treat.onUpdate = (st) => this.onTreatUpdate?.(st);
    this.treat.setAutoDemo(!!on, this.mouthPoint(), this.sched.now());
    this.loop.wakeAction();
  }

  getTreatStatus(): TreatStatus {
    return this.treat.status();
  }

  setHeadphones(on: boolean): void {
    // Putting it on kicks the spring, so the headset drops in with a bounce.
    if (on && !this.headphones) this.mood.springs.headset.kick(2.2);
    this.headphones = !!on;
    this.loop.wakeAction();
  }

  setNameTag(config: Partial<TagState> | null): void {
    this.collar.set(config);
    this.loop.wakeAction();
  }

  getNameTagConfig(): TagState {
    return { ...this.collar.state };
  }

  hitTestNameTagAtClientPoint(x: number, y: number): boolean {
    const p = this.clientToLogical(x, y);
    return !!p && this.collar.hitTest(p.x, p.y);
  }

  setCrownVisible(on: boolean): void {
    this.crownVisible = !!on;
    if (on) this.santaHatVisible = false;
    this.loop.wakeAmbient();
  }

  setSantaHatVisible(on: boolean): void {
    this.santaHatVisible = !!on;
    if (on) this.crownVisible = false;
    this.loop.wakeAmbient();
  }

  /**
   * A wardrobe sprite skin's record. Only its peripheral theme is drawn: the "foundation_rgb"
   * keyboard and the "milktea_rgb" mouse with the skin's badge image.
   */
  setPlazaSprite2D(record: unknown): void {
    const r = (record ?? {}) as { peripheralTheme?: Record<string, unknown> };
    const t = r.peripheralTheme ?? {};
    const keyboard = typeof t.keyboard === 'string' ? t.keyboard : '';
    const mouse = typeof t.mouse === 'string' ? t.mouse : '';
    const badgeUrl = typeof t.mouseBadgeDataUrl === 'string' ? t.mouseBadgeDataUrl : '';
    if (keyboard !== this.theme.keyboard) this.painter.release();
    const old = this.theme;
    this.theme = { keyboard, mouse, badge: old.badgeUrl === badgeUrl ? old.badge : null, badgeUrl };
    if (badgeUrl && old.badgeUrl !== badgeUrl && typeof Image !== 'undefined') {
      const img = new Image();
      img.decoding = 'async';
      img.onload = () => {
        // A newer record may have replaced this one while it loaded.
        if (this.theme.badgeUrl !== badgeUrl) return;
        this.theme.badge = img;
        this.loop.wakeAction();
      };
      if (!badgeUrl.startsWith('data:')) img.crossOrigin = 'anonymous';
      img.src = badgeUrl;
    }
    this.setSpriteSkin(record, badgeUrl);
    this.loop.wakeAction();
  }

  /** The skin's chibi or puppet, loaded again only when the record's signature changes. */
  private setSpriteSkin(record: unknown, badgeUrl: string): void {
    this.spriteSkin = !!record && typeof record === 'object';
    // Sprite skins take no treats.
    if (this.spriteSkin) this.treat.stop(this.sched.now());
    const skin = readSpriteRecord(record, badgeUrl);
    const signature = skin?.signature ?? '';
    if (signature === this.spriteSignature) return;
    this.spriteSignature = signature;
    const wasChibi = !!this.chibi;
    this.chibi?.release();
    this.chibi = null;
    this.puppet?.release();
    this.puppet = null;
    const wake = () => this.loop.wakeAction();
    if (skin?.kind === 'chibi')
      this.chibi = new Fintoro(this.sched.now(), Math.random, chibiProfile(skin, wake));
    else if (skin?.kind === 'puppet') this.puppet = new Puppet(skin, wake);
    if (wasChibi !== !!this.chibi) this.rederiveStage();
  }

  setRenderScale(scale: number): void {
    this.renderScale = clamp(Number.isFinite(scale) ? scale : 1, 0.2, 1.5);
    this.updateView();
    this.loop.wakeAction();
  }

  getRenderScale(): number {
    return this.renderScale;
  }

  setChromaKeyBg(colour: string | null): void {
    this.chromaKey = colour && colour.trim() ? colour.trim() : null;
    this.painter.release();
    this.loop.wakeAction();
  }

  setKeyboardConfig(layoutId: unknown, orientation: unknown, whiteKeyboard: unknown): void {
    const id = normalizeLayoutId(layoutId);
    const orient: Orientation = orientation === 'viewer' ? 'viewer' : 'cat';
    if (orient !== this.orientation) {
      this.mouseTarget.x *= -1;
      this.mouseOffset.x *= -1;
    }
    this.orientation = orient;
    this.whiteKeyboard = id === 'macbook' && whiteKeyboard === true;
    if (id !== this.layoutId) {
      this.layoutId = id;
      this.layout = getLayout(id);
      this.releaseAllKeys();
      this.rederiveStage();
      this.typing.reset(this.rigContext(this.sched.now()));
    }
    this.loop.wakeAction();
  }

  getKeyboardLayoutId(): LayoutId {
    return this.layoutId;
  }

  setTailKeyConfig(mode: unknown, ids: unknown): void {
    this.tailMode = normalizeTailKeyMode(mode);
    this.tailKeyIds = normalizeTailKeyIds(ids);
    if (this.tailMode === 'off') this.dropTail();
    this.loop.wakeAmbient();
  }

  setTailPickerActive(on: boolean, selection: Set<string> | null = null): void {
    this.pickerActive = !!on;
    this.pickerSelection = on ? selection : null;
    if (!on) this.pickerHover = null;
    this.loop.wakeAction();
  }

  setTailPickerHover(keyId: string | null): void {
    this.pickerHover = keyId;
    this.loop.wakeAction();
  }

  setMouseStyle(style: unknown): void {
    this.mouseStyle = style === 'critter' ? 'critter' : 'classic';
    this.loop.wakeAmbient();
  }

  setMouseVisible(visible: boolean): void {
    this.mouseVisible = !!visible;
    if (!visible) {
      for (const b of Object.values(this.buttons)) b.down = false;
      this.effects.clearBadges();
    }
    this.rederiveStage();
  }

  setTabletActive(on: boolean): void {
    this.tabletActive = !!on;
    this.rederiveStage();
  }

  setGamepadActive(on: boolean): void {
    this.gamepadActive = !!on;
    this.loop.wakeAction();
  }

  setTrackpad(on: boolean): void {
    this.trackpad = !!on;
    this.pad.setEnabled(this.trackpad);
    this.rederiveStage();
  }

  /** Contacts on the real trackpad (0 ... 1 each); only with the trackpad on. */
  onTrackpad(points: unknown): void {
    if (!this.trackpad || this.inputIgnored()) return;
    const list = Array.isArray(points) ? points : [];
    const pts: PadPoint[] = [];
    for (const p of list as Partial<PadPoint>[]) {
      if (p && Number.isFinite(p.x) && Number.isFinite(p.y))
        pts.push({ id: Number(p.id) || 0, x: p.x!, y: p.y! });
    }
    const now = this.sched.now();
    this.pad.setContacts(pts, now);
    if (pts.length > 0) {
      this.mood.wake(now, 'abrupt');
      this.lastMouseActivityAt = now;
      this.typing.paws.left.mode = 'mouse';
      this.loop.wakeAction(now);
    } else {
      this.loop.wakeAmbient(now);
    }
  }

  onGamepadState(snapshot: unknown): void {
    if (this.inputIgnored()) return;
    const next = clampGamepad((snapshot ?? {}) as Record<string, unknown>);
    const now = this.sched.now();
    const { kick, live } = this.gamepad.accept(next, now);
    if (kick) this.mood.springs.squash.kick(0.75);
    if (live) {
      this.mood.wake(now);
      this.loop.wakeAction(now);
    }
  }

  setGameActive(active: boolean): void {
    this.loop.setGameActive(!!active);
  }

  setPrivacyMode(on: boolean): void {
    const now = this.sched.now();
    if (on && !this.cover.on) {
      this.typing.clearForPrivacy(now);
      this.mood.clearForPrivacy();
      this.effects.clearBubbles();
      for (const p of this.presses.values()) {
        p.pressed = false;
        p.pressAmount = 0;
      }
      this.syncPrivacyLabel();
    }
    this.cover.on = !!on;
    this.loop.wakeAction(now);
  }

  syncPrivacyLabel(): void {
    this.cover.label = translator(
      this.catId === 'fintoro' ? 'privacy.keys_hidden_fintoro' : 'privacy.keys_hidden',
    );
    if (this.cover.showing) this.loop.wakeAmbient();
  }

  setThinkingMode(on: boolean): void {
    this.thinking = !!on;
    this.mood.setThinking(this.thinking);
    this.loop.wakeAction();
  }

  setEyeGazeMode(mode: unknown): void {
    this.eyeGazeMode = mode === 'window' ? 'window' : 'screen';
  }

  setScreenGazeAnchor(anchor: Point | null): void {
    const next = anchor
      ? {
          x: Number.isFinite(anchor.x) ? anchor.x : 0.5,
          y: Number.isFinite(anchor.y) ? anchor.y : 0.5,
        }
      : null;
    const same =
      next && this.screenGazeAnchor
        ? next.x === this.screenGazeAnchor.x && next.y === this.screenGazeAnchor.y
        : next === this.screenGazeAnchor;
    if (same) return;
    this.screenGazeAnchor = next;
    this.loop.wakeAmbient();
  }

  setFpsCap(cap: unknown): void {
    this.loop.setFpsCap(cap);
  }

  setPeekEdge(edge: unknown): void {
    this.peekEdge = edge === 'left' || edge === 'right' ? edge : 'none';
    this.loop.wakeAction();
  }

  setPeekPreview(edge: unknown): void {
    this.peekPreview = edge === 'left' || edge === 'right' ? edge : 'none';
    this.loop.wakeAction();
  }

  getPeekEdge(): 'left' | 'right' | 'none' {
    return this.peekEdge;
  }

  // --- input ------------------------------------------------------------------

  onKeyDown(vk: number, repeat = false, fromPointer = false, synthetic = false): void {
    if (this.inputIgnored()) return;
    const now = this.sched.now();
    if (this.cover.on) {
      if (!repeat && !synthetic) this.onPrivacyTyping();
      return;
    }
    const key = keyForCode(vk, this.layoutId);
    if (!key) return;
    if (fromPointer && !repeat) {
      this.lastMouseMoveAt = -Infinity;
      this.lastMouseActivityAt = -Infinity;
    }
    this.loop.wakeAction(now);
    this.mood.onKey(now, repeat, synthetic);
    const press = this.presses.get(key.id)!;
    const annoyed = this.typing.annoyance;
    press.pressed = true;
    press.pressAmount = 1;
    press.lastHitAt = now;
    const result = this.typing.keyDown(this.rigContext(now), vk, key, repeat, synthetic);
    if (this.typing.annoyance > annoyed) this.mood.pokeAnnoy(this.typing.annoyance - annoyed, now);
    this.mood.springs.squash.kick(this.typing.squashKick);
    if (!repeat && result.target)
      this.collar.typingImpulse(result.target.x < this.stage.catCenterX ? -1 : 1);
    if (this.fintoro && !repeat && result.target)
      this.fintoro.keyDown(vk, result.target, result.byTail, this.fintoroEnv(now), now);
    this.mood.springs.headTilt.kick(this.typing.headTiltKick);
    this.typing.squashKick = 0;
    this.typing.headTiltKick = 0;
    if (repeat || !result.target) return;
    if (this.showKeyBubbles)
      this.effects.spawnKey(
        this.stage,
        bubbleText(vk, key, this.layoutId),
        key.id === 'space',
        result.target.x,
        now,
      );
  }

  onKeyUp(vk: number): void {
    const now = this.sched.now();
    const keyId = this.typing.keyUp(vk, now);
    this.fintoro?.keyUp(vk, now);
    if (!this.cover.on) this.releaseCap(keyId ?? keyForCode(vk, this.layoutId)?.id ?? null);
    this.loop.wakeAction(now);
  }

  /** The picker's preview: the tail taps one key once. */
  previewTailTap(keyId: string): void {
    const key = this.layout.keys.find((k) => k.id === keyId);
    if (!key || this.look.tailHidden) return;
    const now = this.sched.now();
    const press = this.presses.get(key.id)!;
    press.pressAmount = 1;
    press.lastHitAt = now;
    const t = this.typing.tail;
    t.target = this.typing.tailTarget(this.rigContext(now), key);
    if (!t.active && t.reach < 0.05) {
      const root = spinePoint(this.rigFrame(), 0.84);
      t.tip = { x: root.x + 126, y: root.y - 37 };
    }
    t.active = true;
    t.tapAt = now;
    t.patAt = now;
    t.releaseAt = now + 220;
    t.impactSquash = 1;
    this.loop.wakeAction(now);
  }

  onMouseDown(button: MouseButton, _point?: unknown): void {
    if ((!this.mouseVisible && !this.tabletActive) || this.inputIgnored()) return;
    const now = this.sched.now();
    const b = this.buttons[button] ?? this.buttons.left;
    b.down = true;
    b.amount = 1;
    b.at = now;
    this.lastMouseActivityAt = now;
    this.mood.wake(now, 'abrupt');
    this.mood.springs.squash.kick(1.2);
    const paw = this.typing.paws.left;
    paw.mode = 'mouse';
    paw.impactSquash = 0.72;
    if (this.showKeyBubbles && !this.trackpad)
      this.effects.spawnBadge(button, this.buttonColors()[button], this.mousePos(), now);
    this.loop.wakeAction(now);
  }

  onMouseUp(button: MouseButton): void {
    const b = this.buttons[button];
    if (b) b.down = false;
    this.loop.wakeAction();
  }

  onMouseWheel(delta: number): void {
    if ((!this.mouseVisible && !this.tabletActive) || this.inputIgnored()) return;
    const now = this.sched.now();
    if (this.trackpad) this.pad.onScroll(delta, now);
    if (Number.isFinite(delta) && delta !== 0) this.knobAngle += 0.48 * Math.sign(delta);
    this.mouseScrollFlash = 1;
    this.lastMouseActivityAt = now;
    this.mood.wake(now, 'abrupt');
    this.typing.paws.left.mode = 'mouse';
    this.loop.wakeAction(now);
  }

  onGlobalMouseMove(nx: number, ny: number): void {
    if (!Number.isFinite(nx) || !Number.isFinite(ny) || this.inputIgnored()) return;
    const now = this.sched.now();
    this.mood.onGlobalCursor({ x: nx, y: ny }, now);
    const last = this.lastGlobal;
    const moved = last ? Math.max(Math.abs(nx - last.x), Math.abs(ny - last.y)) : Infinity;
    if (moved < (this.pose.sleep > 0.35 ? 0.006 : 0.0028)) return;
    this.lastGlobal = { x: nx, y: ny };
    if (!this.mouseVisible && !this.tabletActive) {
      this.loop.wakeAmbient(now);
      return;
    }
    // Typing jitters the pointer a little; that must not pull the paw off the keys.
    if (moved < 0.015 && (now - this.typing.lastAnyKeyAt < 500 || this.typing.held.size > 0))
      return;
    const m = this.orientation === 'cat' ? -1 : 1;
    this.mouseTarget = { x: (nx - 0.5) * 20 * m, y: (ny - 0.5) * 18 * m };
    this.pen.tx = (clamp(nx, 0, 1) - 0.5) * 2 * m;
    this.pen.ty = (clamp(ny, 0, 1) - 0.5) * 2 * m;
    this.pad.onPointerMove(nx, ny, now);
    if (!this.cover.on) this.mood.wake(now, 'abrupt', false);
    this.lastMouseMoveAt = now;
    this.lastMouseActivityAt = now;
    this.typing.paws.left.mode = 'mouse';
    this.loop.wakeAmbient(now);
  }

  onWindowCursor(relX: number, relY: number, overCat: boolean, _kind = 'pointer'): void {
    if (!Number.isFinite(relX) || !Number.isFinite(relY)) return;
    const now = this.sched.now();
    this.cursorOverCat = !!overCat && relX >= 0 && relY >= 0;
    const rect = this.canvas.getBoundingClientRect();
    const p = this.clientToLogical(
      rect.left + relX * rect.width,
      rect.top + relY * rect.height,
    ) ?? {
      x: -1e4,
      y: -1e4,
    };
    this.cursorLogical = p.x > -1e4 ? p : null;
    const zone = this.cursorOverCat ? this.zoneAtLogical(p) : null;
    const buttonDown = Object.values(this.buttons).some((b) => b.down);
    this.mood.onWindowCursor(
      { x: relX, y: relY },
      this.cursorOverCat,
      p,
      zone,
      now,
      this.treat.active || buttonDown,
    );
  }

  onPrivacyTyping(): void {
    const now = this.sched.now();
    this.typing.lastPrivateKeyAt = now;
    this.mood.springs.squash.kick(0.65 * (1 - Math.min(1, this.mood.peek)));
    this.loop.wakeAction(now);
  }

  setDragging(active: boolean, vx = 0): void {
    this.dragging = !!active;
    this.mood.setDragging(this.dragging, Number.isFinite(vx) ? vx : 0, this.sched.now());
    this.loop.wakeAction();
  }

  updateDragVelocity(vx: number, vy: number): void {
    if (!Number.isFinite(vx) || !Number.isFinite(vy)) return;
    this.mood.updateDragVelocity(vx, vy, this.sched.now());
    this.loop.wakeAction();
  }

  // --- reactions ---------------------------------------------------------------------

  /** The zone of the cat under a client point: "nose", "tail", "chin", "head", "body" or null. */
  hitTestCatZoneAtClientPoint(x: number, y: number): CatZone | null {
    const p = this.clientToLogical(x, y);
    return p ? this.zoneAtLogical(p) : null;
  }

  /** A click on the cat: the zone hit and, unless private, its reaction. */
  onCatTapAtClientPoint(x: number, y: number): CatZone | null {
    if (this.treat.active) return null;
    const zone = this.hitTestCatZoneAtClientPoint(x, y);
    if (zone && !this.cover.on) this.applyRemoteTap(zone);
    return zone;
  }

  applyRemoteTap(zone: string): void {
    if (zone !== 'nose' && zone !== 'tail' && zone !== 'chin' && zone !== 'head' && zone !== 'body')
      return;
    const now = this.sched.now();
    // The first of a run of pokes remembers where the tail was, so it stays easy to hit.
    if (zone === 'tail' && (now - this.mood.pokedTailAt > 6000 || this.mood.recoil < 0.25))
      this.pokedTailPoints = this.tailPoints;
    this.mood.applyTap(zone, now);
  }

  applyRemotePet(zone: string, _x = 0): void {
    this.mood.applyRemotePet(zone, this.sched.now());
  }

  callCatByName(): void {
    if (this.cover.on) return;
    this.mood.callByName(this.sched.now());
    if (this.collar.state.enabled) {
      this.collar.glint = -0.6;
      this.collar.kick(1);
    }
  }

  triggerHappyDemo(ms = 2600): void {
    this.mood.triggerHappy(this.sched.now(), ms);
  }
  triggerCrossDemo(): void {
    this.mood.triggerCross(this.sched.now());
  }
  triggerBoopDemo(): void {
    this.mood.triggerBoop(this.sched.now());
  }
  triggerChinScratchDemo(ms = 2800): void {
    this.mood.triggerChinScratch(this.sched.now(), ms);
  }
  triggerDizzyDemo(ms = 3800): void {
    this.mood.triggerDizzy(this.sched.now(), ms);
  }
  triggerCuriousDemo(ms = 3500): void {
    this.mood.triggerCurious(this.sched.now(), ms);
  }
  triggerSleepDemo(): void {
    this.mood.triggerSleep(this.sched.now());
  }
  triggerWakeDemo(): void {
    this.mood.triggerWake(this.sched.now());
  }
  triggerTailPokeDemo(): void {
    this.mood.triggerTailPoke(this.sched.now());
  }
  /** The tail pats the Enter key once. */
  triggerTailPatDemo(): void {
    const enter = this.layout.keys.find((k) => k.id === 'enter');
    if (enter) this.previewTailTap(enter.id);
  }
  triggerScruffDemo(ms = 2600): void {
    this.mood.triggerScruff(this.sched.now(), ms);
  }
  triggerDozeDemo(): void {
    this.startIdleVignette('doze');
  }
  triggerYawnDemo(): void {
    this.startIdleVignette('yawn');
  }
  triggerStretchDemo(): void {
    this.startIdleVignette('stretch');
  }
  triggerGroomDemo(): void {
    this.startIdleVignette('groom');
  }
  triggerKneadDemo(): void {
    this.startIdleVignette('knead');
  }
  startIdleVignette(kind: VignetteKind, duration = VIGNETTE_MS[kind], side?: -1 | 1): void {
    if (!(kind in VIGNETTE_MS)) return;
    this.mood.startVignette(kind, this.sched.now(), duration, side);
  }

  private zoneAtLogical(point: Point): CatZone | null {
    const p = unpeek(this.peekTransform(), point);
    if (this.fintoro) return hitTestSpriteZone(p, this.stage.catCenterX, this.mood.peek);
    const f = this.rigFrame();
    const now = this.sched.now();
    const tailOn = !this.look.tailHidden && this.mood.peek <= 0.55;
    return hitTestDrawnZone(p, {
      head: headPoint(f),
      body: spinePoint(f, 0.72),
      faceTurn: this.pose.faceTurn,
      headTilt: this.pose.headTilt,
      tail: tailOn ? this.tailPoints : null,
      pokedTail: tailOn && now - this.mood.pokedTailAt < 3000 ? this.pokedTailPoints : null,
    });
  }

  // --- hit tests ----------------------------------------------------------------

  /** Client (CSS pixel) point to logical stage units. */
  clientToLogical(x: number, y: number): Point | null {
    const rect = this.canvas.getBoundingClientRect();
    if (rect.width < 1 || rect.height < 1) return null;
    const px = ((x - rect.left) * this.canvas.width) / rect.width;
    const py = ((y - rect.top) * this.canvas.height) / rect.height;
    return {
      x: (px - this.view.offsetX) / this.view.scale,
      y: (py - this.view.offsetY) / this.view.scale,
    };
  }

  logicalToClient(x: number, y: number): Point {
    const rect = this.canvas.getBoundingClientRect();
    const sx = rect.width / Math.max(1, this.canvas.width),
      sy = rect.height / Math.max(1, this.canvas.height);
    return {
      x: rect.left + (x * this.view.scale + this.view.offsetX) * sx,
      y: rect.top + (y * this.view.scale + this.view.offsetY) * sy,
    };
  }

  hitTestKeyAtClientPoint(x: number, y: number): KeyDef | null {
    // Parked at a screen edge the keyboard is mostly off screen: no key takes a click.
    const peeking = this.peekEdge !== 'none';
    if (!this.pickerActive && (this.cover.on || this.gamepadActive || this.dragging || peeking))
      return null;
    if (this.canvas.width < 2 || this.canvas.height < 2) return null;
    const p = this.clientToLogical(x, y);
    if (!p) return null;
    const l = worldToLocal(this.stage, p.x, p.y, this.deskLift());
    return keyAtLocal(this.stage, this.layout, this.orientation, l.x, l.y);
  }

  getKeyboardClientBounds(): { left: number; top: number; right: number; bottom: number } {
    const s = this.stage,
      hx = 0.54 * s.kbWidth,
      hy = 0.56 * s.kbDepth;
    const corners = [
      [-hx, -hy],
      [hx, -hy],
      [hx, hy],
      [-hx, hy],
    ].map(([x, y]) => {
      const w = localToWorld(s, x!, y!, this.deskLift());
      return this.logicalToClient(w.x, w.y);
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

  // --- state the page or tests read ------------------------------------------------

  /** Where each paw is, what it does, and whether the tail reaches for a key. */
  getPawState(): {
    left: { mode: string; x: number; y: number };
    right: { mode: string; x: number; y: number };
    tailActive: boolean;
  } {
    const p = this.typing.paws;
    return {
      left: { mode: p.left.mode, x: p.left.pos.x, y: p.left.pos.y },
      right: { mode: p.right.mode, x: p.right.pos.x, y: p.right.pos.y },
      tailActive: this.typing.tail.active,
    };
  }

  /**
   * The current cat drawn in a pose, as a PNG data URL cropped to its pixels:
   * "exhausted" and "sleep" asleep, "happy" awake and pleased, anything else as it is now.
   */
  capturePoseDataUrl(pose = 'exhausted'): string {
    const saved = { pose: { ...this.pose }, chroma: this.chromaKey };
    this.chromaKey = null;
    if (pose === 'exhausted' || pose === 'sleep') this.pose.sleep = 1;
    else if (pose === 'happy') Object.assign(this.pose, { sleep: 0, squint: 1, anger: 0 });
    try {
      this.render();
      return this.croppedDataUrl();
    } finally {
      this.pose = saved.pose;
      this.chromaKey = saved.chroma;
      this.render();
    }
  }

  private croppedDataUrl(): string {
    const c = this.canvas;
    try {
      const data = this.ctx.getImageData(0, 0, c.width, c.height).data;
      let x0 = c.width,
        y0 = c.height,
        x1 = -1,
        y1 = -1;
      for (let y = 0; y < c.height; y += 2) {
        for (let x = 0; x < c.width; x += 2) {
          if (data[(y * c.width + x) * 4 + 3]! > 28) {
            x0 = Math.min(x0, x);
            x1 = Math.max(x1, x);
            y0 = Math.min(y0, y);
            y1 = Math.max(y1, y);
          }
        }
      }
      if (x1 - x0 <= 12 || y1 - y0 <= 12) return c.toDataURL('image/png');
      x0 = Math.max(0, x0 - 6);
      y0 = Math.max(0, y0 - 6);
      x1 = Math.min(c.width - 1, x1 + 6);
      y1 = Math.min(c.height - 1, y1 + 6);
      const out = document.createElement('canvas');
      out.width = x1 - x0 + 1;
      out.height = y1 - y0 + 1;
      out
        .getContext('2d')!
        .drawImage(c, x0, y0, out.width, out.height, 0, 0, out.width, out.height);
      return out.toDataURL('image/png');
    } catch {
      // A canvas that cannot be read back may not export either.
      try {
        return c.toDataURL('image/png');
      } catch {
        return '';
      }
    }
  }

  getStateSummary(): { mood: string; activeIdle: string | null; peekEdge: string } {
    const now = this.sched.now();
    return {
      mood: this.mood.moodText({ privacy: this.cover.on, peekPreview: this.peekPreview, now }),
      activeIdle: this.mood.vignette?.kind ?? null,
      peekEdge: this.peekEdge,
    };
  }

  // --- internals -------------------------------------------------------------------

  private dropTail(): void {
    const t = this.typing.tail;
    for (const vk of t.codes.keys()) this.typing.held.delete(vk);
    t.codes.clear();
    t.active = false;
    t.reach = 0;
  }

  private releaseAllKeys(): void {
    for (const vk of [...this.typing.held.keys()]) this.typing.keyUp(vk, this.sched.now());
    for (const p of this.presses.values()) {
      p.pressed = false;
      p.pressAmount = 0;
    }
    this.effects.clearBubbles();
  }

  private releaseCap(keyId: string | null): void {
    if (!keyId) return;
    for (const h of this.typing.held.values()) if (h.keyId === keyId) return;
    const p = this.presses.get(keyId);
    if (p) p.pressed = false;
  }

  private rederiveStage(): void {
    this.stage = deriveStage(this.layoutId, {
      sprite: !!this.fintoro,
      animeChibi: !!this.chibi,
      mouseVisible: this.mouseVisible,
      tablet: this.tabletActive,
      trackpad: this.trackpad,
    });
    this.updateView();
    this.loop.wakeAction();
  }

  private deskLift(): number {
    // Tail slams and landings make the desk jump.
    return 1.1 * this.typing.kbBounce + 6 * this.mood.springs.deskHop.x;
  }

  private rigFrame(): RigFrame {
    return { stage: this.stage, pose: this.pose, look: this.look };
  }

  private mousePos(): Point {
    return {
      x: this.stage.mouseBaseX + this.mouseOffset.x,
      y: this.stage.mouseBaseY + this.mouseOffset.y,
    };
  }

  private rigContext(now: number): RigContext {
    const f = this.rigFrame();
    const mouseBusy =
      Object.values(this.buttons).some((b) => b.down) || now - this.lastMouseMoveAt < 320;
    const l = this.buttons.left.amount,
      r = this.buttons.right.amount;
    const m = this.mousePos();
    const drawnWidth = (this.stage.w * this.view.scale) / Math.max(1, this.view.dpr);
    return {
      stage: this.stage,
      layout: this.layout,
      orientation: this.orientation,
      now,
      mouseBusy,
      mouseRecent:
        Object.values(this.buttons).some((b) => b.down) || now - this.lastMouseActivityAt < 450,
      mouseHeld:
        Object.values(this.buttons).some((b) => b.down) || now - this.lastMouseActivityAt < 2200,
      mousePawTarget: this.trackpad
        ? this.trackpadPawTarget(now)
        : {
            x: m.x + 1.2 + 6.4 * (l - r),
            y: m.y - 11.5 + 3.6 * Math.max(l, r, this.buttons.middle.amount),
          },
      privacyFade: this.cover.fade,
      attenuation: smallStageAttenuation(drawnWidth),
      tailHidden: this.look.tailHidden,
      tailMode: this.tailMode,
      tailKeyIds: this.tailKeyIds,
      spinePoint: (t) => spinePoint(f, t),
      facePoint: () => {
        const h = headPoint(f);
        return { x: h.x + 0.72 * this.pose.faceTurn, y: h.y };
      },
      headTilt: this.pose.headTilt,
      mood: this.pawMood(),
      gamepadTail: this.gamepadTail(),
    };
  }

  /** The trigger, bumper or button the tail holds on the drawn gamepad, or null. */
  private gamepadTail(): Point | null {
    if (!this.gamepadActive || this.look.tailHidden || this.fintoro || this.mood.asleep)
      return null;
    return this.gamepad.limbs(this.stage, 0).tail;
  }

  private buttonColors(): Record<MouseButton, string> {
    return {
      left: this.accent[0],
      middle: this.accent[1],
      right: rightButtonColor(this.accent[0]),
    };
  }

  private actionBusy(now: number): boolean {
    return this.mood.actionBusy(now) || this.busyBesidesMood(now);
  }

  private settling(now: number): boolean {
    return this.mood.settling(now) && !this.busyBesidesMood(now);
  }

  private busyBesidesMood(now: number): boolean {
    // A fishing scene animates every frame.
    if (this.fishingHook) return true;
    if (this.typing.isAnimating() || this.typing.held.size > 0 || this.effects.active) return true;
    if (Object.values(this.buttons).some((b) => b.down)) return true;
    const sp = this.mood.springs;
    if (
      springSwingWantsAction({
        swinging: sp.squash.moving || sp.headTilt.moving,
        sleep: this.pose.sleep,
        vignette: this.mood.vignette !== null,
        peek: this.mood.peek,
      })
    )
      return true;
    if (sp.headset.moving || Math.abs(sp.headset.x - (this.headphones ? 1 : 0)) > 0.002)
      return true;
    if (this.cover.moving) return true;
    if (this.collar.visible && this.collar.moving) return true;
    if (this.fintoro?.isAnimating(now)) return true;
    if (this.treat.active || this.treat.pop > 0.01) return true;
    if (now - this.typing.lastPrivateKeyAt < 450) return true;
    // The frame in which the paw leaves the idle mouse.
    const sinceMouse = now - this.lastMouseActivityAt;
    if (sinceMouse >= 2120 && sinceMouse <= 2280) return true;
    return this.thinking;
  }

  private ambientBusy(): boolean {
    return this.mood.ambientBusy();
  }

  /**
   * What a slow-tier frame of the drawn cat shows: its pose, with the breath and the tail's drift
   * told apart at half a stage unit (their whole swing is one to two units), the mouse and the
   * canvas size, and the particles. Null where something runs on a clock of its own (sprite
   * characters, headwear, themed or animated devices, privacy), which then draws every frame.
   */
  private frameKey(): string | null {
    const p = this.pose;
    if (
      this.fintoro ||
      this.puppet ||
      this.spriteSkin ||
      this.cover.showing ||
      this.crownVisible ||
      this.santaHatVisible ||
      this.tabletActive ||
      this.gamepadActive ||
      this.trackpad ||
      this.pickerActive ||
      this.mouseStyle === 'critter' ||
      this.theme.keyboard ||
      this.theme.mouse ||
      Math.max(p.headset, p.curiosity, p.stretch, p.dizzy) > 0.001
    )
      return null;
    const { breath, driftPhase, elapsed: _e, hatPhase: _h, dizzyPhase: _d, ...rest } = p;
    const drift = Math.sin(driftPhase) * (1.4 + 2.2 * p.typingEnergy) * (1 - 0.85 * p.sleep);
    const parts: [number, number][] = [
      [breath, IDLE_MOTION_STEP],
      [drift, IDLE_MOTION_STEP],
      [this.mouseOffset.x, 0.25],
      [this.mouseOffset.y, 0.25],
      [this.canvas.width, 1],
      [this.canvas.height, 1],
      [this.view.scale, 0.001],
    ];
    for (const v of Object.values(rest)) parts.push([v, 0.01]);
    // Sleep "z"s drift slowly and fade with age.
    const now = this.sched.now();
    for (const q of this.mood.particles)
      parts.push(
        [q.x, IDLE_MOTION_STEP],
        [q.y, IDLE_MOTION_STEP],
        [(now - q.createdAt) / q.lifetime, 0.04],
      );
    return quantizedKey(parts);
  }

  private update(dt: number, now: number): void {
    const t = this.typing;
    for (const vk of t.dropStale(now)) this.releaseCap(keyForCode(vk, this.layoutId)?.id ?? null);
    for (const p of this.presses.values())
      if (!p.pressed) p.pressAmount = Math.max(0, p.pressAmount - 5 * dt);
    for (const b of Object.values(this.buttons)) {
      if (!b.down) b.amount = Math.max(0, b.amount - 5.8 * dt);
      else if (now - Math.max(b.at, this.lastMouseActivityAt) > 10_000) b.down = false;
    }
    this.mouseOffset.x = approach(this.mouseOffset.x, this.mouseTarget.x, 28, dt);
    this.mouseOffset.y = approach(this.mouseOffset.y, this.mouseTarget.y, 28, dt);
    this.updateDevices(dt, now);
    const fishing = this.isFishing2DSceneActive() ? this.fishingHook : null;
    this.fishingPose = fishing ? fishing.step(dt) : null;
    if (fishing && this.mood.asleep) this.mood.wake(now);
    if (this.fintoro) {
      this.fintoro.armsHidden = fishing !== null;
      this.fintoro.fishingLook = fishing
        ? {
            ...fintoroFishingLook(this.fishingPose),
            seated: this.whale !== null,
          }
        : null;
    }
    this.fintoro?.update(dt, now, this.fintoroEnv(now));
    if (this.puppet) {
      const env = this.puppetEnv(now);
      this.puppet.step(dt, env, this.puppet.frame(env).box);
    }
    if (this.treat.active && this.cover.on) this.treat.stop(now);
    this.treat.step(dt, now, this.mouthPoint(), this.stage);
    this.mood.springs.squash.kick(this.treat.squashKick);
    this.treat.squashKick = 0;
    if (this.collar.visible)
      this.collar.step(
        dt,
        spinePoint(this.rigFrame(), 0.38).x,
        this.mood.swing,
        Math.min(1, this.mood.scruff),
      );
    this.cover.step(dt);

    t.step(this.rigContext(now), dt);

    this.stepMood(dt, now);
    const headset = this.mood.springs.headset;
    headset.step(this.headphones ? 1 : 0, dt);
    if (!this.headphones && headset.x < 0.01 && Math.abs(headset.v) < 0.05) headset.set(0);

    this.effects.step(this.stage, dt, now);
  }

  /** Moods, reactions, face and body springs for this frame, in that order. */
  private stepMood(dt: number, now: number): void {
    const m = this.mood;
    m.tailTip = this.tailPoints ? this.tailPoints[this.tailPoints.length - 1]! : null;
    m.step(this.behaviourWorld(dt, now));
    this.stepHeadSprings(dt, now);
    this.poseFromMood(dt, now);
    this.syncPurr();
  }

  /** What the behaviour sees of the world this frame. */
  private behaviourWorld(dt: number, now: number): BehaviourWorld {
    const t = this.typing,
      p = this.pose;
    const f = this.rigFrame();
    const el = (now - this.startedAt) / 1000;
    const head = headPoint(f);
    const size = this.getLogicalSize();
    const headClient = this.logicalToClient(head.x, head.y - 0.0);
    const rect = this.canvas.getBoundingClientRect();
    const winW = typeof window !== 'undefined' ? window.innerWidth || rect.width : rect.width;
    const winH = typeof window !== 'undefined' ? window.innerHeight || rect.height : rect.height;
    const drawn = !this.fintoro;
    return {
      now,
      dt,
      elapsed: el,
      hour: new Date().getHours(),
      embedded: this.embedded,
      drawn,
      privacy: this.cover.on,
      privacyFade: this.cover.fade,
      typing: t.isTyping(now),
      typingEnergy: t.typingEnergy,
      hunch: t.hunch,
      sway: t.sway,
      lean: t.spineLean,
      keyBias: t.lastKeyBias,
      realKeys950: t.recentKeys.filter((k) => now - k <= 950).length,
      lastKeyAt: t.lastAnyKeyAt,
      lastMouseMoveAt: this.lastMouseMoveAt,
      treatActive: this.treat.active,
      fishing: this.isFishing2DSceneActive(),
      treatTracked: this.treat.active && this.treat.phase !== 'licking',
      treatTip: this.treat.active ? this.treat.tip : null,
      gamepadLive: this.gamepadActive && now - this.gamepad.lastLiveAt < 1200,
      tailReach: t.tail.reach,
      trackpadTouched: this.trackpad && this.pad.points.length > 0,
      freezeInMs: this.loop.freezeInMs(now),
      headTop: spinePoint(f, 0),
      nose: { x: head.x + 0.72 * p.faceTurn, y: head.y + 11 },
      spine: (u) => spinePoint(this.rigFrame(), u),
      headWin: {
        x: winW > 0 ? headClient.x / winW : 0.5,
        y: winH > 0 ? this.logicalToClient(head.x, spinePoint(f, 0.24).y).y / winH : 0.42,
      },
      logicalW: size.w,
      gazeMode: this.eyeGazeMode,
      anchor: this.screenGazeAnchor,
      peekEdge: this.peekEdge,
      peekPreview: this.peekPreview,
    };
  }

  /** The head's tilt and turn, the ears and the body's squash move toward this frame's aim. */
  private stepHeadSprings(dt: number, now: number): void {
    const t = this.typing,
      m = this.mood,
      sp = m.springs;
    const treat = this.treatAim();
    const fp = this.fishingPose;
    sp.squash.step(squashTarget(m), dt);
    sp.headTilt.step(
      fp?.headTilt ?? headTiltTarget(t, m, treat, (now - this.startedAt) / 1000),
      dt,
    );
    sp.earPerk.step(earPerkTarget(t, m, treat, this.cover.fade, !this.fintoro), dt);
    const idleFor = now - Math.max(this.lastMouseMoveAt, t.lastAnyKeyAt);
    sp.faceTurn.step(fp?.faceTurnX ?? faceTurnTarget(t, m, treat, this.cover.on, idleFor), dt);
    sp.deskHop.step(0, dt);
  }

  private treatAim(): AimTreat {
    const tr = this.treat;
    return {
      active: tr.active,
      licking: tr.phase === 'licking',
      dx: tr.tip.x - this.stage.catCenterX,
      lick: tr.lick,
      bliss: tr.bliss,
      impatience: tr.impatience,
    };
  }

  /** The pose the rig draws, from the moods, the springs, the typing and the treat. */
  private poseFromMood(dt: number, now: number): void {
    const t = this.typing,
      p = this.pose,
      m = this.mood,
      sp = m.springs;
    const el = (now - this.startedAt) / 1000;
    const sh = m.shape,
      v = m.vignette,
      cross = m.cross;
    const blink = m.blinkProgress >= 0 ? 1 - Math.abs(m.blinkProgress - 1) : 0;
    const purrShift = m.squint > 0.4 ? 0.45 * Math.sin(22 * el) * m.squint : 0;
    Object.assign(p, {
      headTilt: sp.headTilt.x + m.headShake(now),
      spineLean: t.spineLean,
      sway: t.sway,
      rock: t.rock,
      hunch: t.hunch,
      bob: t.bodyBob,
      breath: Math.sin(m.breathPhase) * (1 + 0.65 * m.sleepAmount),
      squash: sp.squash.x,
      blink,
      gazeX: m.gaze.x,
      gazeY: m.gaze.y,
      faceTurn: sp.faceTurn.x + purrShift,
      typingEnergy: t.typingEnergy,
      driftPhase: m.tailDriftPhase,
      headset: sp.headset.x,
      hatPhase: p.hatPhase + 2.2 * dt,
      privacyFade: this.cover.fade,
      elapsed: el,
      lick: this.treat.lick,
      treatBliss: this.treat.bliss,
      treatImpatience: this.treat.impatience,
      sleep: m.sleepAmount,
      curiosity: Math.max(
        m.curious,
        this.treat.active && this.treat.phase !== 'licking' ? 0.6 * this.treat.pop : 0,
      ),
      anger: cross,
      crossEyes: m.crossEyes,
      dizzy: m.dizzy,
      dizzyPhase: m.spiralPhase,
      yawn: m.body.yawn,
      yowl: m.yowl,
      stretch: m.body.stretch,
      groom: m.body.groom,
      squint: m.squint,
      slowBlink: m.body.lids,
      chin: m.chin,
      knead: m.body.knead,
      tailGlance: m.glance,
      earPerk: sp.earPerk.x,
      earTwitch: Math.max(m.earTwitchL, m.earTwitchR),
      earFlick: sh.earFlick * (v?.side ?? 1),
      groomEarPress: m.body.earPress,
      scruff: m.scruff,
      nod: m.body.nod,
      swing: m.swing,
      peek: m.peek,
      recoil: m.recoil,
      thumpLift: m.thumpLift,
      thumpLash: m.thumpLash,
      tailSwish: sh.tailSwish,
    });
    if (this.fishingPose) {
      applyFishingPose(p, this.fishingPose);
      m.tailDriftPhase += Math.max(0, this.fishingPose.tailBoost ?? 0) * dt;
    }
  }

  private syncPurr(): void {
    const m = this.mood;
    const purr = this.sound && !this.spriteSkin ? m.purr : { value: 0, kind: 'normal' as const };
    if (
      this.sound &&
      (Math.abs(purr.value - this.lastPurr.value) > 0.02 || purr.kind !== this.lastPurr.kind)
    ) {
      this.lastPurr = { value: purr.value, kind: purr.kind };
      this.sound.setPurrIntensity(purr.value, purr.kind);
    }
  }

  private pawMood(): PawMood {
    const m = this.mood,
      p = this.pose;
    const v = m.vignette;
    return {
      elapsed: p.elapsed,
      faceTurn: p.faceTurn,
      scruff: m.isLifted() || m.scruff > 0.14 ? m.scruff : 0,
      swing: m.swing,
      peek: m.peek,
      curiosity: m.curious,
      groom: m.body.groom,
      groomSide: v?.kind === 'groom' ? v.side : 1,
      groomQ: m.progress('groom', this.sched.now()) ?? 1,
      groomLick: m.body.lick,
      think: m.thinkAmt,
      thinkWanted: m.thinkWanted,
      thinkPhase: m.thinkPhase,
      stretch: m.body.stretch,
      knead: m.body.knead,
      kneadPhase: m.kneadPhase,
      treatPaws: this.treatPaws(),
      gamepadPaws: this.gamepadPaws(),
    };
  }

  /** The paws on the drawn controller. */
  private gamepadPaws(): Record<Side, Point> | null {
    if (!this.gamepadActive || this.cover.on || this.mood.asleep || this.fintoro) return null;
    const { left, right } = this.gamepad.limbs(this.stage, this.gamepad.tap);
    return { left, right };
  }

  /** Where the paws go while the cat is fed: bouncing, swatting, or holding the pouch. */
  private treatPaws(): Record<Side, Point> | null {
    const t = this.treat;
    if (!t.active || this.fintoro || t.phase === 'idle' || t.phase === 'afterglow') return null;
    const st = this.stage,
      now = this.sched.now();
    const rest = (s: -1 | 1): Point => {
      const h = t.phase === 'approach' ? 16 : 9;
      const up = Math.max(0, Math.sin(t.pawBounce + (s > 0 ? Math.PI : 0)));
      return { x: st.catCenterX + 28 * s, y: st.kbCenterY - 0.36 * st.kbDepth - h * up };
    };
    if (t.phase === 'licking') {
      const mouth = this.mouthPoint();
      const a = t.tip.x < mouth.x - 20 ? Math.PI - 0.56 : 0.56;
      const bob = 2 * Math.sin(t.lickPhase);
      const at = (s: -1 | 1): Point => ({
        x: t.tip.x + 28 * Math.cos(a) - 19 * s * Math.sin(a),
        y: t.tip.y + 28 * Math.sin(a) + 19 * s * Math.cos(a) + bob,
      });
      return { left: at(-1), right: at(1) };
    }
    const paws = { left: rest(-1), right: rest(1) };
    if (now < t.swatEnd) {
      const k = Math.sin(Math.PI * t.swatProgress(now));
      const side = t.swatSide > 0 ? 'right' : 'left';
      const from = paws[side];
      paws[side] = { x: from.x + (t.tip.x - from.x) * k, y: from.y + (t.tip.y - from.y) * k };
    }
    return paws;
  }

  private updateDevices(dt: number, now: number): void {
    const mx = this.mouseOffset.x;
    if (this.mouseStyle === 'critter' && !this.trackpad && dt > 0)
      stepCritterTail(this.critter, (mx - this.lastMouseX) / dt, dt);
    this.lastMouseX = mx;
    this.mouseScrollFlash = Math.max(0, this.mouseScrollFlash - 4.5 * dt);
    this.themePhase += 0.85 * dt;
    if (this.tabletActive) {
      const drawing =
        this.buttons.left.down && this.typing.paws.left.mode === 'mouse' && !this.cover.on;
      stepTabletPen(this.pen, drawing, now, dt);
    }
    if (this.gamepadActive) {
      this.gamepad.step(dt);
    }
  }

  /** One picture: the desk, the character, then what floats in front of it, in that order. */
  private render(): void {
    const ctx = this.ctx,
      now = this.sched.now();
    const { scale, offsetX, offsetY } = this.view;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
    if (this.chromaKey) {
      ctx.fillStyle = this.chromaKey;
      ctx.fillRect(0, 0, this.canvas.width, this.canvas.height);
    }
    ctx.setTransform(scale, 0, 0, scale, offsetX, offsetY);
    const soft = !this.chromaKey && !this.isMacDesktop;
    // A puppet sits behind the desk; its paws come after it.
    const puppet = !this.fintoro && this.puppet?.ready ? this.puppet : null;
    if (puppet) {
      ctx.save();
      applyPeek(ctx, this.peekTransform());
      puppet.drawBody(ctx, this.puppetEnv(now));
      ctx.restore();
    }
    const fishing = this.isFishing2DSceneActive() ? this.fishingHook : null;
    this.drawDesk(now, soft, (!puppet || puppet.skin.showKeyboard) && !fishing, !!fishing);
    const f = this.rigFrame();
    const fishInfo = fishing ? this.fishingInfo(f, now) : null;
    if (fishing && fishInfo) fishing.drawBackground(fishInfo);
    ctx.save();
    applyPeek(ctx, this.peekTransform());
    if (fishInfo) ctx.translate(0, fishInfo.catShiftY);
    if (this.fintoro) {
      const env = this.fintoroEnv(now);
      this.fintoro.draw(ctx, now, env);
      this.drawSpriteHeadwear(() => this.fintoro!.crownAnchor(env, now));
    } else if (puppet) {
      const env = this.puppetEnv(now);
      puppet.drawPaws(ctx, env);
      this.drawSpriteHeadwear(() => puppet.crown(env));
    } else this.drawDrawnCat(f, now, !!fishing);
    drawParticles(ctx, this.mood.particles, now, !this.fintoro);
    ctx.restore();
    if (fishing && fishInfo) {
      fishing.drawHeadOverlay?.(fishInfo);
      fishing.drawForeground(fishInfo);
    }
    this.drawFront(f, now);
  }

  /**
   * The keyboard, the cover and the pointing device, or the gamepad in their place. Peeking from
   * a screen edge the desk fades and sinks away.
   */
  private drawDesk(now: number, soft: boolean, desk: boolean, fishing: boolean): void {
    const ctx = this.ctx,
      s = this.stage;
    const pad = this.gamepadActive;
    const peekT = Math.min(1, this.mood.peek);
    ctx.save();
    ctx.globalAlpha = peekT > 0.78 ? 0 : Math.max(0, 1 - 1.35 * peekT);
    ctx.translate(0, 54 * peekT);
    if (desk && !pad && peekT <= 0.78)
      this.painter.draw(
        ctx,
        s,
        {
          layout: this.layout,
          orientation: this.orientation,
          whiteKeyboard: this.whiteKeyboard,
          accent: this.accent[0],
          accentSide: this.accent[1],
          softShadows: soft,
          theme: this.theme.keyboard,
          themePhase: this.themePhase,
          knobAngle: this.knobAngle,
          picker: this.pickerLook(),
        },
        this.presses,
        this.deskLift(),
        this.view.scale,
        this.isMacDesktop,
      );
    if (pad && !fishing) this.drawGamepadDevice(soft);
    else if (desk) {
      if (this.cover.fade > 0.08)
        this.cover.draw(ctx, s, this.deskLift(), now - this.typing.lastPrivateKeyAt);
      this.drawPointingDevice(now, soft);
    }
    ctx.restore();
  }

  /** The drawn cat: tail, body, collar, pouch, arms (the rod's scene draws its own), headwear. */
  private drawDrawnCat(f: RigFrame, now: number, fishing: boolean): void {
    const ctx = this.ctx;
    const peekT = Math.min(1, this.mood.peek);
    const kbEdge = keyboardFarEdgeY(this.stage);
    this.tailPoints = tailHitPoints(f, this.typing.tail, kbEdge);
    if (peekT < 0.55 && !this.look.tailHidden) {
      ctx.save();
      ctx.globalAlpha = peekT > 0.02 ? Math.max(0, 1 - 1.9 * peekT) : 1;
      drawTail(ctx, f, this.typing.tail, kbEdge);
      ctx.restore();
    }
    drawCatBody(ctx, f);
    // A paw over the face goes in front of the collar.
    const pawsOverFace =
      this.cover.fade > 0.02 ||
      this.treat.active ||
      this.mood.body.groom > 0.08 ||
      (this.mood.thinkWanted && this.mood.thinkAmt > 0.08);
    if (pawsOverFace) this.drawCollar(f);
    drawPouch(ctx, this.treat, this.mouthPoint());
    if (!fishing) this.drawArms(f, now);
    if (!pawsOverFace) this.drawCollar(f);
    if (!this.cover.on && (this.crownVisible || this.santaHatVisible))
      drawHeadwear(ctx, f, this.crownVisible ? 'crown' : 'santa');
    this.drawMoodMarks(ctx, f, now);
  }

  /** Both arms, a paw over the face wearing the privacy or thinking cap. */
  private drawArms(f: RigFrame, now: number): void {
    const ctx = this.ctx;
    const rc = this.rigContext(now);
    const dip = 1.8 * Math.max(this.buttons.left.amount, this.buttons.right.amount);
    for (const side of ['left', 'right'] as const) {
      const paw = this.typing.paws[side];
      drawArm(ctx, f, {
        paw,
        shoulder: this.typing.shoulder(rc, paw),
        curled: this.typing.curledTarget(rc, paw),
        mouseDip: paw.mode === 'mouse' ? dip : 0,
        shortRest: this.shortRest(side),
      });
      if (paw.mode === 'privacy')
        drawPrivacyCap(
          ctx,
          f,
          paw.pos,
          side === 'left' ? -1 : 1,
          Math.min(1, this.cover.fade * 1.4),
        );
      else if (paw.mode === 'think')
        drawPrivacyCap(ctx, f, paw.pos, 1, 0.84 * Math.min(1, this.mood.thinkAmt));
    }
  }

  /** What lies in front of the character: the edge paws, the stylus, the bubbles and badges. */
  private drawFront(f: RigFrame, now: number): void {
    const ctx = this.ctx;
    drawEdgePaws(
      ctx,
      this.peekState(),
      this.peekView(),
      this.fintoro
        ? { fill: '#fde7df', outline: 'rgba(120, 80, 70, 0.45)', sleeve: '#23306b' }
        : { fill: f.look.paw, outline: f.look.outline ?? null },
    );
    if (this.tabletActive && !this.gamepadActive) {
      const m = tabletMetrics(this.stage, 0);
      const holding = this.typing.paws.left.mode === 'mouse';
      drawStylus(ctx, m, holding ? tabletNib(m, this.pen) : null, this.buttons.left.down);
    }
    if (Math.min(1, this.mood.peek) <= 0.4) this.effects.draw(ctx, now);
  }

  /** The anger mark and the dizzy ring over the head. */
  private drawMoodMarks(ctx: CanvasRenderingContext2D, f: RigFrame, now: number): void {
    const top = spinePoint(f, 0);
    const tilt = this.pose.headTilt;
    drawAngerMark(
      ctx,
      { x: top.x - 44 + 30 * Math.sin(tilt), y: top.y + 8 },
      this.mood.cross,
      now - this.mood.lastSlamAt,
    );
    drawDizzyRing(
      ctx,
      { x: top.x + 30 * Math.sin(tilt), y: top.y - 30 * Math.cos(tilt) + 16 },
      tilt,
      this.mood.dizzy,
      this.mood.starPhase,
    );
  }

  private peekState(): PeekState {
    return { amount: this.mood.peek, hover: this.mood.peekHover, edge: this.mood.visualEdge };
  }

  private peekView(): PeekView {
    return { ...this.view, width: this.canvas.width, height: this.canvas.height };
  }

  private peekTransform(): PeekTransform | null {
    return peekTransform(this.peekState(), this.stage, this.peekView(), !!this.fintoro);
  }

  /**
   * Where worn accessories sit this frame, for drawing after the frame: the context, the logical
   * view and peek transforms, and the head and neck points of the drawn cat. None for the sprite
   * character.
   */
  accessoryFrame(): AccessoryFrame | null {
    if (this.fintoro) return null;
    const f = this.rigFrame();
    const p = this.pose;
    const a = spinePoint(f, 0.3),
      b = spinePoint(f, 0.54);
    const k = Math.atan2(a.x - b.x, Math.max(1, b.y - a.y));
    const c = f.look.contour;
    const scruff = Math.min(1, p.scruff);
    const w =
      f.look.kind === 'custom'
        ? (0.48 * c.headWidth + 0.52 * c.bodyChubbiness) *
          (1 + 0.08 * c.jawSquareness) *
          (c.faceShape === 'fox' ? 0.9 : 1) *
          (1 - 0.063 * scruff)
        : 1 - 0.45 * 0.14 * scruff;
    return {
      ctx: this.ctx,
      view: { ...this.view },
      peek: this.mood.peek > 0.004 ? this.peekTransform() : null,
      peekAmount: Math.min(1, this.mood.peek),
      head: spinePoint(f, 0.24),
      neck: spinePoint(f, 0.405),
      neckAngle: 0.72 * k + 0.28 * p.headTilt,
      headTilt: p.headTilt,
      faceShift: 0.6 * p.faceTurn,
      neckHalfWidth: Math.min(72, Math.max(40, 52.5 * w)),
      neckTurn: Math.min(11, Math.max(-11, 0.28 * p.faceTurn)),
    };
  }

  /**
   * What painted parts need to lie over the drawn cat this frame: the accessory frame, the rig
   * (stage, pose, look), the tail's curve and each arm's shoulder, paw and weights. None for the
   * sprite character.
   */
  partsFrame(): PartsFrame | null {
    const base = this.accessoryFrame();
    if (!base) return null;
    const rig = this.rigFrame();
    const rc = this.rigContext(this.sched.now());
    const arms = (['left', 'right'] as const).map((side) => {
      const paw = this.typing.paws[side];
      return {
        side,
        shortRest: this.shortRest(side),
        shoulder: this.typing.shoulder(rc, paw),
        paw: { x: paw.pos.x, y: paw.pos.y },
        curled: this.typing.curledTarget(rc, paw),
        idle: paw.idleWeight,
        curl: paw.curlWeight,
        squash: paw.impactSquash,
      };
    });
    return {
      ...base,
      rig,
      tail: tailCurve(rig, this.typing.tail, keyboardFarEdgeY(this.stage)),
      arms,
      redrawOverlays: (head, bubbles) => this.redrawOverlays(rig, head, bubbles),
    };
  }

  /** The right paw rests as a short arm while the left one is on the mouse. */
  private shortRest(side: Side): boolean {
    return side === 'right' && this.typing.paws.left.mode === 'mouse';
  }

  private redrawOverlays(f: RigFrame, head: boolean, bubbles: boolean): void {
    const ctx = this.ctx,
      now = this.sched.now();
    const { scale, offsetX, offsetY } = this.view;
    ctx.save();
    ctx.setTransform(scale, 0, 0, scale, offsetX, offsetY);
    if (head) {
      ctx.save();
      applyPeek(ctx, this.peekTransform());
      this.drawMoodMarks(ctx, f, now);
      drawParticles(ctx, this.mood.particles, now, true);
      ctx.restore();
      drawEdgePaws(ctx, this.peekState(), this.peekView(), {
        fill: f.look.paw,
        outline: f.look.outline ?? null,
      });
    }
    if (bubbles && Math.min(1, this.mood.peek) <= 0.4) {
      this.effects.draw(ctx, now);
    }
    ctx.restore();
  }

  /** The pad point the paw rests on: the contacts, the click, or the pointer's stand-in. */
  private trackpadPawTarget(now: number): Point {
    const target = this.pad.getTarget(now) ?? { id: -1, x: 0.5, y: 0.5 };
    const pressed = this.pad.isPressed(now) || Object.values(this.buttons).some((b) => b.down);
    const p = trackpadWorldPoint(
      this.stage,
      this.layout,
      target,
      this.orientation === 'cat',
      pressed,
    );
    return { x: p.x, y: p.y - 4 };
  }

  /** The crown (14 units up) or the Santa hat (8) over a sprite character's crown anchor. */
  private drawSpriteHeadwear(anchor: () => Point): void {
    if (this.cover.on || !(this.crownVisible || this.santaHatVisible)) return;
    const a = anchor(),
      ctx = this.ctx;
    ctx.save();
    ctx.translate(a.x, a.y - (this.crownVisible ? 14 : 8));
    if (this.crownVisible) drawCrown(ctx, 2.2 * this.pose.elapsed);
    else drawSantaHat(ctx, this.pose.hatPhase);
    ctx.restore();
  }

  private puppetEnv(now: number): PuppetEnv {
    const s = this.stage,
      m = this.mood,
      p = this.pose;
    const down = Object.values(this.buttons).some((b) => b.down);
    const paw = (side: 'left' | 'right') => {
      const q = this.typing.paws[side];
      let held = false;
      for (const h of this.typing.held.values()) if (h.side === side) held = true;
      return { x: q.pos.x, held, pokedMsAgo: now - q.pokeTime, impact: q.impactSquash };
    };
    const tap = this.gamepadActive ? this.gamepad.tap : 0;
    return {
      catCenterX: s.catCenterX,
      catTopY: s.catTopY,
      catHeight: s.catHeight,
      farEdgeY: this.puppet?.skin.showKeyboard === false ? null : keyboardFarEdgeY(s),
      privacy: this.cover.on,
      sleep: p.sleep,
      petEnergy: m.petEnergy,
      scruff: Math.min(1, p.scruff),
      swing: p.swing,
      headTilt: p.headTilt,
      boop: m.boop,
      squash: m.springs.squash.x,
      think: m.thinkAmt,
      thinkPhase: m.thinkPhase,
      blink: m.blinkProgress,
      look: { x: clamp(p.gazeX, -1, 1), y: clamp(p.gazeY, -1, 1) },
      mouseActive: this.mouseVisible && (down || now - this.lastMouseActivityAt < 900),
      pressed: down,
      mouseX: this.mousePos().x,
      mouseMoveX: this.mouseOffset.x,
      paws: { left: paw('left'), right: paw('right') },
      padTap: this.gamepadActive ? { left: tap, right: tap } : null,
    };
  }

  private fintoroEnv(now: number): FintoroEnv {
    const s = this.stage;
    const down = Object.values(this.buttons).some((b) => b.down);
    return {
      layoutId: this.layoutId,
      stageW: s.w,
      kbCenterX: s.kbCenterX,
      kbCenterY: s.kbCenterY,
      kbWidth: s.kbWidth,
      kbDepth: s.kbDepth,
      kbUnits: this.layout.totalUnits,
      mirrored: this.orientation === 'cat',
      mouse: this.mousePos(),
      mouseActive:
        !this.cover.on &&
        !this.gamepadActive &&
        this.mouseVisible &&
        (down || now - this.lastMouseActivityAt < 900),
      mouseX01: this.lastGlobal?.x ?? 0.5,
      privacy: this.cover.on,
      cursor: this.cursorLogical,
      lastClickAt: Math.max(...Object.values(this.buttons).map((b) => b.at)),
      peek: this.mood.peek,
      thinking: this.mood.thinkAmt,
      thinkPhase: this.mood.thinkPhase,
      gamepad: this.whaleGamepad(),
    };
  }

  /** The whale's hands on the drawn controller, while the controller is in use. */
  private whaleGamepad(): FintoroEnv['gamepad'] {
    if (!this.gamepadActive || this.cover.on) return null;
    return { ...this.gamepad.limbs(this.stage, this.gamepad.tap), stick: this.gamepad.smooth.lx };
  }

  private drawCollar(f: RigFrame): void {
    const neck = spinePoint(f, 0.38);
    this.collar.draw(this.ctx, neck, 52 * f.look.contour.bodyChubbiness, 0.32 * f.pose.headTilt);
  }

  private drawPointingDevice(now: number, soft: boolean): void {
    const ctx = this.ctx,
      s = this.stage;
    if (this.tabletActive) {
      drawTablet(ctx, tabletMetrics(s, 0), this.pen, this.accent[0], this.buttons.left.down, now);
      return;
    }
    if (this.trackpad) {
      drawTrackpad(ctx, s, this.layout, {
        points: this.pad.points,
        pressed: this.pad.isPressed(now) || Object.values(this.buttons).some((b) => b.down),
        mirrored: this.orientation === 'cat',
        click: this.cover.on ? null : this.pad.clickMark(now),
        lift: this.deskLift(),
      });
      return;
    }
    if (!this.mouseVisible) return;
    const m = this.mousePos();
    const look = {
      x: m.x,
      y: m.y,
      left: this.buttons.left.amount,
      right: this.buttons.right.amount,
      middle: this.buttons.middle.amount,
      scroll: this.mouseScrollFlash,
      leftColor: this.accent[0],
      middleColor: this.accent[1],
      rightColor: this.buttonColors().right,
      softShadows: soft,
    };
    if (this.theme.mouse === 'milktea_rgb')
      drawMilkteaMouse(ctx, look, this.themePhase, this.theme.badge);
    else if (this.mouseStyle === 'critter') drawCritterMouse(ctx, look, this.critter);
    else drawClassicMouse(ctx, { ...look, middle: Math.max(look.middle, look.scroll) });
  }

  private drawGamepadDevice(soft: boolean): void {
    drawGamepad(this.ctx, {
      ...this.gamepad.frame(this.stage),
      pad: this.gamepad.smooth,
      anim: this.gamepad.anim,
      light: this.accent[0],
      clock: this.themePhase / 0.85,
      fade: 1,
      softShadows: soft,
    });
  }

  private pickerLook() {
    if (!this.pickerActive) return null;
    const [fill, side] =
      this.theme.keyboard === 'foundation_rgb'
        ? ['#ff9ec2', '#d86e96']
        : this.catId === 'fintoro'
          ? ['#5cc8ff', '#2563eb']
          : this.catId === 'ragdoll'
            ? ['#7ac7ff', '#4690d8']
            : ['#c8f538', '#8cb014'];
    return {
      selected: this.pickerSelection ?? this.tailKeyIds,
      hover: this.pickerHover,
      fill,
      side,
    };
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
