// The 2D canvas cat engine: the cat at its keyboard on a small desk, typing
// with its paws. The pet page mounts it with one call and feeds it input.

import type { CatEngine, TailKeyHover, TailPickerView } from '../models/catEngine';
import { type CatSkinConfig } from '../models/catModel';
import {
  DEFAULT_TAIL_KEY_IDS,
  type KeyDef,
  type LayoutId,
  keyForCode,
} from '../models/keyboardLayouts';
import { KeyboardPainter } from './desk';
import { type BoundsRect, DeskScene } from './deskScene';
import { busyBesidesMood } from './busy';
import { CatInput, type InputHost } from './catInput';
import { behaviourWorld, windowSize } from './behaviourWorld';
import { type OverlayFrame, WHALE_EDGE_PAWS, drawOverlays, edgePawLook } from './overlays';
import { Placement } from './placement';
import { HeadWear } from './wear';
import { catLook } from './looks';
import { KeyBubbles } from './keyBubbles';
import { DrawnGamepad } from './gamepadDevice';
import { PrivacyCover } from './privacy';
import { privacyLabel } from '../shared/privacy';
import {
  type PeekState,
  type PeekTransform,
  type PeekView,
  applyPeek,
  peekTransform,
} from './peek';
import { type DrawnCatParts, drawDrawnCat, drawSpriteHeadwear, shortRest } from './catDrawing';
import { type BehaviourWorld, type CatSounds, CatBehaviour } from './behaviour';
import { type PoseWorld, pawMood, poseFromMood, stepHeadSprings } from './poseFromMood';
import { VIGNETTE_MS, type VignetteKind } from '../shared/vignettes';
import { drawParticles } from './moodArt';
import type { CatZone } from './touch';
import { Collar2D } from './collar';
import { Fintoro, type FintoroEnv } from './fintoro';
import { type PuppetEnv } from './puppet';
import { type TreatStatus, TreatFeeder } from './treat';
import { type Fishing2DHook, type FishingArmHook, FishingStage } from './fishingStage';
import { type MouseButton, PointingDevices } from './pointing';
import { type ViewTransform, Viewport } from './viewport';
import { type CharacterWorld, SpriteCharacters } from './characters';
import { TailKeys } from './tailKeys';
import { CatZones } from './catZones';
import { WindowCursor } from './windowCursor';
import { PeripheralTheme } from './peripheralTheme';
import { dropTail } from './keyCaps';
import { type AccessoryFrame, type PartsFrame, armFrames, neckFrame } from './accessoryFrame';
import { croppedDataUrl } from './snapshot';
import { FrameLoop, type LoopHost } from './frameLoop';
import { drawnFrameKey } from './frameKey';
import { type Scheduler, browserScheduler } from '../models/frameClock';
import type { TagState } from '../models/nameTag';
import {
  type Point,
  type RigContext,
  type Side,
  type PawMood,
  TypingRig,
  clamp,
  smallStageAttenuation,
} from './paws';
import {
  BLACK_LOOK,
  type Look,
  type Pose,
  type RigFrame,
  headPoint,
  crownPoint,
  keyboardFarEdgeY,
  restPose,
  spinePoint,
  tailCurve,
} from './rig';
import { type Stage, deriveStage } from './stage';

export { DEFAULT_TAIL_KEY_IDS };
export type { AccessoryFrame, CatSounds, CatZone, MouseButton, PartsFrame };
export type {
  Fishing2DHook,
  FishingArmHook,
  FishingDrawContext,
  FishingPose,
} from './fishingStage';
export { applyFishingPose, fintoroFishingLook } from './fishingStage';

export interface EngineOptions {
  embedded?: boolean;
  allowDeepSleepFreeze?: boolean;
  /** Test seam: the clock, animation frames and timers. */
  scheduler?: Scheduler;
}

export interface InteractionSyncEvent {
  kind: string;
  zone?: string;
  emotion?: string;
  source?: string;
}

function detectMac(embedded: boolean): boolean {
  if (embedded || typeof navigator === 'undefined') return false;
  const platform = navigator.platform || navigator.userAgent || '';
  return /mac/i.test(platform);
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
  private readonly onWindowResize = () => this.resize();
  private get view(): ViewTransform {
    return this.viewport.view;
  }

  private stage: Stage = deriveStage('65');
  private catId = 'black';
  private look: Look = BLACK_LOOK;

  private readonly typing = new TypingRig();
  private pose: Pose = restPose();
  private startedAt = 0;
  private readonly mood: CatBehaviour;
  private readonly wear: HeadWear;
  private readonly input: CatInput;
  private lastPurr = { value: -1, kind: '' };
  private readonly zones = new CatZones();
  private readonly effects = new KeyBubbles();
  private readonly tailKeys = new TailKeys();
  private readonly pointing = new PointingDevices();
  private readonly gamepad = new DrawnGamepad();
  private readonly theme = new PeripheralTheme(() => this.loop.wakeAction());
  private readonly cover = new PrivacyCover();
  private readonly painter = new KeyboardPainter();
  private readonly desk = new DeskScene({
    painter: this.painter,
    pointing: this.pointing,
    gamepad: this.gamepad,
    theme: this.theme,
    cover: this.cover,
    tailKeys: this.tailKeys,
  });
  private readonly placement = new Placement();
  private dragging = false;
  private chromaKey: string | null = null;
  private readonly cursor = new WindowCursor();
  private thinking = false;
  private readonly fishing: FishingStage;
  private readonly collar = new Collar2D();
  private readonly characters = new SpriteCharacters(() => this.loop.wakeAction());
  private readonly treat = new TreatFeeder({
    lick: () => this.sound?.playTreatLick?.(),
    swat: () => this.sound?.playTreatSwat?.(),
    finish: () => this.sound?.playTreatFinish?.(),
  });

  private readonly viewport: Viewport;

  constructor(canvas: HTMLCanvasElement, options: EngineOptions = {}) {
    this.canvas = canvas;
    this.embedded = !!options.embedded;
    this.isMacDesktop = detectMac(this.embedded);
    const ctx = this.isMacDesktop
      ? canvas.getContext('2d', { alpha: true, willReadFrequently: true })
      : canvas.getContext('2d');
    if (!ctx) throw new Error('Could not initialize 2D canvas context');
    this.ctx = ctx;
    this.viewport = new Viewport(canvas, this.embedded, this.isMacDesktop);
    this.sched = options.scheduler ?? browserScheduler();
    this.fishing = new FishingStage({
      ctx: this.ctx,
      stage: () => this.stage,
      treatActive: () => this.treat.active,
      portrait: () => this.fintoro,
      animeChibi: () => this.characters.animeChibi,
      spriteSkin: () => this.characters.spriteSkin,
      crown: () => this.getCrownPoint(),
      shoulders: (now) => this.shoulders(now),
      pose: () => this.pose,
      customArm: () => this.onDrawCustomFishingArm,
    });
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
    this.wear = new HeadWear(this.mood.springs.headset);
    this.input = new CatInput(this.inputHost());
    const host: LoopHost = {
      actionBusy: (now) => this.mood.actionBusy(now) || this.busyBesidesMood(now),
      ambientBusy: () => this.mood.ambientBusy(),
      sleepAmount: () => this.pose.sleep,
      hasTransients: () => this.effects.active,
      cursorOverCat: () => this.cursor.overCat,
      update: (dt, t) => this.update(dt, t),
      frameKey: () => this.frameKey(),
      settling: (now) => this.mood.settling(now) && !this.busyBesidesMood(now),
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
    this.viewport.resize(this.stage);
    this.loop.wakeAction();
  }

  releaseCachedResources(): void {
    this.painter.release();
    this.characters.release();
    this.canvas.width = 0;
    this.canvas.height = 0;
    if (typeof window !== 'undefined') window.removeEventListener('resize', this.onWindowResize);
  }

  getLogicalSize(): { w: number; h: number } {
    return { w: this.stage.w, h: this.stage.h };
  }

  getLogicalViewportTransform(): ViewTransform {
    return { ...this.view };
  }

  // --- configuration ------------------------------------------------------------

  setCatAppearance(catId: string, cat: CatSkinConfig | null): void {
    this.catId = catId;
    ({ look: this.look, accent: this.desk.accent } = catLook(catId, cat));
    this.characters.setCat(catId, this.sched.now());
    // Sprite characters take no treats.
    if (catId === 'fintoro') this.treat.stop(this.sched.now());
    if (this.look.tailHidden) dropTail(this.typing);
    this.rederiveStage();
  }

  // --- treat feeding ------------------------------------------------------------------

  /** The cat's crown point and head tilt in logical units, raised with a fishing scene. */
  getCrownPoint(): { x: number; y: number; tilt: number } | null {
    const shift = this.fishing.shift();
    if (this.fintoro) {
      const a = this.fintoro.crownAnchor(this.fintoroEnv(this.sched.now()), this.sched.now());
      return { x: a.x, y: a.y + shift, tilt: 0 };
    }
    if (this.characters.spriteSkin) return null;
    const f = this.rigFrame();
    const c = crownPoint(f);
    return { x: c.x, y: c.y + shift, tilt: f.pose.headTilt };
  }

  /** Hands the stage to a fishing scene, or takes it back with null. */
  setFishing2DHook(hook: Fishing2DHook | null): void {
    this.fishing.set(hook);
    if (hook) {
      // The pond replaces the desk: nothing stays pressed, no bubble floats over the water.
      this.releaseAllKeys();
      this.effects.clearBadges();
      this.pointing.releaseButtons();
      this.mood.wake(this.sched.now());
    }
    for (const c of [this.characters.whale, this.characters.chibi]) {
      if (!c) continue;
      c.fishingLook = null;
      c.armsHidden = false;
    }
    this.loop.wakeAction();
  }

  isFishing2DSceneActive(): boolean {
    return this.fishing.scene !== null;
  }

  /** While a fishing scene runs the cat's input is the game's, not the engine's. */
  private inputIgnored(): boolean {
    return this.isFishing2DSceneActive();
  }

  /** The cat's shoulders in stage units. */
  private shoulders(now: number): Record<Side, Point> {
    if (this.fintoro) return this.fintoro.shoulderPoints(this.fintoroEnv(now), now);
    const rc = this.rigContext(now);
    const at = (side: Side): Point => this.typing.shoulder(rc, this.typing.paws[side]);
    return { left: at('left'), right: at('right') };
  }

  private mouthPoint(): Point {
    const h = headPoint(this.rigFrame());
    return { x: h.x + 0.72 * this.pose.faceTurn, y: h.y + 19 };
  }

  /** The portrait character drawn instead of the rig: the whale, or a chibi skin on another cat. */
  private get fintoro(): Fintoro | null {
    return this.characters.portrait;
  }

  /** The whale itself (not a chibi skin); the screens' harness waits on its portraits. */
  private get whale(): Fintoro | null {
    return this.characters.whale;
  }

  startTreatMode(flavor?: unknown): void {
    if (this.fintoro || this.characters.spriteSkin) return;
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
    if (this.fintoro || this.characters.spriteSkin) return;
    this.treat.onUpdate = (st) => this.onTreatUpdate?.(st);
    this.treat.setAutoDemo(!!on, this.mouthPoint(), this.sched.now());
    this.loop.wakeAction();
  }

  getTreatStatus(): TreatStatus {
    return this.treat.status();
  }

  setHeadphones(on: boolean): void {
    this.wear.setHeadphones(!!on);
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
    this.wear.setCrown(!!on);
    this.loop.wakeAmbient();
  }

  setSantaHatVisible(on: boolean): void {
    this.wear.setSantaHat(!!on);
    this.loop.wakeAmbient();
  }

  /**
   * A wardrobe sprite skin's record. Only its peripheral theme is drawn: the "foundation_rgb"
   * keyboard and the "milktea_rgb" mouse with the skin's badge image.
   */
  setPlazaSprite2D(record: unknown): void {
    if (this.theme.set(record)) this.painter.release();
    const now = this.sched.now();
    const chibiChanged = this.characters.setRecord(record, this.theme.badgeUrl, now);
    // Sprite skins take no treats.
    if (this.characters.spriteSkin) this.treat.stop(now);
    if (chibiChanged) this.rederiveStage();
    this.loop.wakeAction();
  }

  setRenderScale(scale: number): void {
    this.viewport.renderScale = clamp(Number.isFinite(scale) ? scale : 1, 0.2, 1.5);
    this.viewport.fit(this.stage);
    this.loop.wakeAction();
  }

  getRenderScale(): number {
    return this.viewport.renderScale;
  }

  setChromaKeyBg(colour: string | null): void {
    this.chromaKey = colour && colour.trim() ? colour.trim() : null;
    this.painter.release();
    this.loop.wakeAction();
  }

  setKeyboardConfig(layoutId: unknown, orientation: unknown, whiteKeyboard: unknown): void {
    if (this.desk.configure(layoutId, orientation, whiteKeyboard)) {
      this.releaseAllKeys();
      this.rederiveStage();
      this.typing.reset(this.rigContext(this.sched.now()));
    }
    this.loop.wakeAction();
  }

  getKeyboardLayoutId(): LayoutId {
    return this.desk.layoutId;
  }

  setTailKeyConfig(mode: unknown, ids: unknown): void {
    if (!this.tailKeys.configure(mode, ids)) dropTail(this.typing);
    this.loop.wakeAmbient();
  }

  setTailPickerActive(on: boolean, selection: Set<string> | null = null): void {
    this.tailKeys.setPicker(!!on, selection);
    this.loop.wakeAction();
  }

  setTailPickerHover(keyId: string | null): void {
    this.tailKeys.setHover(keyId);
    this.loop.wakeAction();
  }

  setMouseStyle(style: unknown): void {
    this.pointing.mouseStyle = style === 'critter' ? 'critter' : 'classic';
    this.loop.wakeAmbient();
  }

  setMouseVisible(visible: boolean): void {
    this.pointing.mouseVisible = !!visible;
    if (!visible) {
      this.pointing.releaseButtons();
      this.effects.clearBadges();
    }
    this.rederiveStage();
  }

  setTabletActive(on: boolean): void {
    this.pointing.tablet = !!on;
    this.rederiveStage();
  }

  setGamepadActive(on: boolean): void {
    this.desk.gamepadShown = !!on;
    this.loop.wakeAction();
  }

  setTrackpad(on: boolean): void {
    this.pointing.setTrackpad(!!on);
    this.rederiveStage();
  }

  /** Contacts on the real trackpad (0 ... 1 each); only with the trackpad on. */
  onTrackpad(points: unknown): void {
    this.input.trackpad(points);
  }

  onGamepadState(snapshot: unknown): void {
    this.input.gamepadState(snapshot);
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
      this.desk.caps.releaseAll();
      this.syncPrivacyLabel();
    }
    this.cover.on = !!on;
    this.loop.wakeAction(now);
  }

  syncPrivacyLabel(): void {
    this.cover.label = privacyLabel(this.catId);
    if (this.cover.showing) this.loop.wakeAmbient();
  }

  setThinkingMode(on: boolean): void {
    this.thinking = !!on;
    this.mood.setThinking(this.thinking);
    this.loop.wakeAction();
  }

  setEyeGazeMode(mode: unknown): void {
    this.placement.setGazeMode(mode);
  }

  setScreenGazeAnchor(anchor: Point | null): void {
    if (this.placement.setAnchor(anchor)) this.loop.wakeAmbient();
  }

  setFpsCap(cap: unknown): void {
    this.loop.setFpsCap(cap);
  }

  setPeekEdge(edge: unknown): void {
    this.placement.setPeekEdge(edge);
    this.loop.wakeAction();
  }

  setPeekPreview(edge: unknown): void {
    this.placement.setPeekPreview(edge);
    this.loop.wakeAction();
  }

  getPeekEdge(): 'left' | 'right' | 'none' {
    return this.placement.peekEdge;
  }

  // --- input ------------------------------------------------------------------

  onKeyDown(vk: number, repeat = false, fromPointer = false, synthetic = false): void {
    this.input.keyDown(vk, repeat, fromPointer, synthetic);
  }

  onKeyUp(vk: number): void {
    this.input.keyUp(vk);
  }

  /** The picker's preview: the tail taps one key once. */
  previewTailTap(keyId: string): void {
    this.input.tailTap(keyId);
  }

  onMouseDown(button: MouseButton, _point?: unknown): void {
    this.input.mouseDown(button);
  }

  onMouseUp(button: MouseButton): void {
    this.input.mouseUp(button);
  }

  onMouseWheel(delta: number): void {
    this.input.wheel(delta);
  }

  onGlobalMouseMove(nx: number, ny: number): void {
    this.input.globalMove(nx, ny);
  }

  onWindowCursor(relX: number, relY: number, overCat: boolean, _kind = 'pointer'): void {
    if (!Number.isFinite(relX) || !Number.isFinite(relY)) return;
    const now = this.sched.now();
    const c = this.cursor;
    const rect = this.canvas.getBoundingClientRect();
    const p = c.report(relX, relY, !!overCat, rect, (x, y) => this.clientToLogical(x, y));
    const zone = c.overCat ? this.zoneAtLogical(p) : null;
    const busy = this.treat.active || this.pointing.anyDown;
    this.mood.onWindowCursor({ x: relX, y: relY }, c.overCat, p, zone, now, busy);
  }

  onPrivacyTyping(): void {
    this.input.privacyTyping();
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
    if (zone === 'tail') this.zones.poke(now, this.mood);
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
    const enter = this.desk.layout.keys.find((k) => k.id === 'enter');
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
    return this.zones.at(point, {
      frame: this.rigFrame(),
      peek: this.peekTransform(),
      portrait: !!this.fintoro,
      mood: this.mood,
      now: this.sched.now(),
    });
  }

  // --- hit tests ----------------------------------------------------------------

  /** Client (CSS pixel) point to logical stage units. */
  clientToLogical(x: number, y: number): Point | null {
    return this.viewport.clientToLogical(x, y);
  }

  logicalToClient(x: number, y: number): Point {
    return this.viewport.logicalToClient(x, y);
  }

  hitTestKeyAtClientPoint(x: number, y: number): KeyDef | null {
    if (!this.desk.takesClicks(this.dragging, this.placement.peekEdge !== 'none')) return null;
    if (this.canvas.width < 2 || this.canvas.height < 2) return null;
    const p = this.clientToLogical(x, y);
    return p ? this.desk.keyAt(this.stage, p, this.deskLift()) : null;
  }

  getKeyboardClientBounds(): BoundsRect {
    return this.desk.clientBounds(this.stage, this.deskLift(), (x, y) =>
      this.logicalToClient(x, y),
    );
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
      return croppedDataUrl(this.canvas, this.ctx);
    } finally {
      this.pose = saved.pose;
      this.chromaKey = saved.chroma;
      this.render();
    }
  }

  getStateSummary(): { mood: string; activeIdle: string | null; peekEdge: string } {
    const now = this.sched.now();
    return {
      mood: this.mood.moodText({
        privacy: this.cover.on,
        peekPreview: this.placement.peekPreview,
        now,
      }),
      activeIdle: this.mood.vignette?.kind ?? null,
      peekEdge: this.placement.peekEdge,
    };
  }

  // --- internals -------------------------------------------------------------------

  private inputHost(): InputHost {
    return {
      typing: this.typing,
      mood: this.mood,
      desk: this.desk,
      pointing: this.pointing,
      gamepad: this.gamepad,
      bubbles: this.effects,
      collar: this.collar,
      cover: this.cover,
      wakeAction: (now) => this.loop.wakeAction(now),
      wakeAmbient: (now) => this.loop.wakeAmbient(now),
      now: () => this.sched.now(),
      ignored: () => this.inputIgnored(),
      showBubbles: () => this.showKeyBubbles,
      stage: () => this.stage,
      sleep: () => this.pose.sleep,
      tailHidden: () => this.look.tailHidden,
      rig: (now) => this.rigContext(now),
      tailRoot: () => spinePoint(this.rigFrame(), 0.84),
      portrait: () => {
        const whale = this.fintoro;
        if (!whale) return null;
        return {
          keyDown: (vk, target, byTail, now) =>
            whale.keyDown(vk, target, byTail, this.fintoroEnv(now), now),
          keyUp: (vk, now) => whale.keyUp(vk, now),
        };
      },
    };
  }

  private releaseAllKeys(): void {
    for (const vk of [...this.typing.held.keys()]) this.typing.keyUp(vk, this.sched.now());
    this.desk.caps.releaseAll();
    this.effects.clearBubbles();
  }

  private rederiveStage(): void {
    this.stage = deriveStage(this.desk.layoutId, {
      sprite: !!this.fintoro,
      animeChibi: !!this.characters.chibi,
      mouseVisible: this.pointing.mouseVisible,
      tablet: this.pointing.tablet,
      trackpad: this.pointing.trackpad,
    });
    this.viewport.fit(this.stage);
    this.loop.wakeAction();
  }

  private deskLift(): number {
    // Tail slams and landings make the desk jump.
    return 1.1 * this.typing.kbBounce + 6 * this.mood.springs.deskHop.x;
  }

  private rigFrame(): RigFrame {
    return { stage: this.stage, pose: this.pose, look: this.look };
  }

  private rigContext(now: number): RigContext {
    const f = this.rigFrame();
    const mouse = this.pointing.use(now);
    return {
      stage: this.stage,
      layout: this.desk.layout,
      orientation: this.desk.orientation,
      now,
      mouseBusy: mouse.busy,
      mouseRecent: mouse.recent,
      mouseHeld: mouse.held,
      mousePawTarget: this.pointing.pawTarget(
        this.stage,
        this.desk.layout,
        this.desk.mirrored,
        now,
      ),
      privacyFade: this.cover.fade,
      attenuation: smallStageAttenuation(this.viewport.drawnWidth(this.stage.w)),
      tailHidden: this.look.tailHidden,
      tailMode: this.tailKeys.mode,
      tailKeyIds: this.tailKeys.ids,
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
    if (!this.desk.gamepadShown || this.look.tailHidden || this.fintoro || this.mood.asleep)
      return null;
    return this.gamepad.limbs(this.stage, 0).tail;
  }

  private busyBesidesMood(now: number): boolean {
    return busyBesidesMood(
      {
        fishing: !!this.fishing.hook,
        typing: this.typing,
        bubbles: this.effects,
        pointing: this.pointing,
        mood: this.mood,
        sleep: this.pose.sleep,
        wear: this.wear,
        cover: this.cover,
        collar: this.collar,
        portrait: this.fintoro,
        treat: this.treat,
        thinking: this.thinking,
      },
      now,
    );
  }

  /**
   * The drawn cat's frame fingerprint; null where something runs on a clock of its own (sprite
   * characters, headwear, themed or animated devices, privacy, the tail picker), which then draws
   * every frame.
   */
  private frameKey(): string | null {
    if (
      this.fintoro ||
      this.characters.puppet ||
      this.characters.spriteSkin ||
      this.cover.showing ||
      this.wear.headwear ||
      this.pointing.animated ||
      this.desk.gamepadShown ||
      this.tailKeys.pickerOpen ||
      this.theme.shown
    )
      return null;
    const extras = {
      mouse: this.pointing.offset,
      canvasWidth: this.canvas.width,
      canvasHeight: this.canvas.height,
      scale: this.view.scale,
    };
    return drawnFrameKey(this.pose, extras, this.mood.particles, this.sched.now());
  }

  private update(dt: number, now: number): void {
    const t = this.typing;
    for (const vk of t.dropStale(now))
      this.desk.caps.release(keyForCode(vk, this.desk.layoutId)?.id ?? null, t.held.values());
    this.desk.caps.step(dt);
    this.updateDevices(dt, now);
    const fishing = this.fishing.step(dt);
    if (fishing && this.mood.asleep) this.mood.wake(now);
    this.characters.step(dt, now, this.characterWorld(), fishing ? this.fishing : null);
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
    this.wear.step(dt);

    this.effects.step(this.stage, dt, now);
  }

  /** Moods, reactions, face and body springs for this frame, in that order. */
  private stepMood(dt: number, now: number): void {
    const m = this.mood;
    m.tailTip = this.zones.tailTip;
    m.step(this.behaviourWorld(dt, now));
    const world = this.poseWorld(now);
    stepHeadSprings(world, dt);
    poseFromMood(this.pose, world, dt, now);
    this.syncPurr();
  }

  private poseWorld(now: number): PoseWorld {
    return {
      mood: this.mood,
      typing: this.typing,
      treat: this.treat,
      fishing: this.fishing.pose,
      privacy: this.cover.on,
      privacyFade: this.cover.fade,
      drawn: !this.fintoro,
      elapsed: (now - this.startedAt) / 1000,
      idleFor: now - Math.max(this.pointing.lastMoveAt, this.typing.lastAnyKeyAt),
      catCenterX: this.stage.catCenterX,
    };
  }

  /** What the behaviour sees of the world this frame. */
  private behaviourWorld(dt: number, now: number): BehaviourWorld {
    return behaviourWorld(
      {
        typing: this.typing,
        pointing: this.pointing,
        treat: this.treat,
        gamepad: this.gamepad,
        gamepadShown: this.desk.gamepadShown,
        cover: this.cover,
        placement: this.placement,
        frame: () => this.rigFrame(),
        startedAt: this.startedAt,
        embedded: this.embedded,
        drawn: !this.fintoro,
        fishing: this.isFishing2DSceneActive(),
        freezeInMs: this.loop.freezeInMs(now),
        logicalW: this.stage.w,
        toClient: (x, y) => this.logicalToClient(x, y),
        window: windowSize(this.canvas.getBoundingClientRect()),
      },
      dt,
      now,
    );
  }

  private syncPurr(): void {
    const m = this.mood;
    const purr =
      this.sound && !this.characters.spriteSkin ? m.purr : { value: 0, kind: 'normal' as const };
    if (
      this.sound &&
      (Math.abs(purr.value - this.lastPurr.value) > 0.02 || purr.kind !== this.lastPurr.kind)
    ) {
      this.lastPurr = { value: purr.value, kind: purr.kind };
      this.sound.setPurrIntensity(purr.value, purr.kind);
    }
  }

  private pawMood(): PawMood {
    const now = this.sched.now();
    return pawMood(this.pose, this.mood, now, {
      treat: this.fintoro ? null : this.treat.paws(this.stage, this.mouthPoint(), now),
      gamepad: this.gamepadPaws(),
    });
  }

  /** The paws on the drawn controller. */
  private gamepadPaws(): Record<Side, Point> | null {
    if (!this.desk.gamepadShown || this.cover.on || this.mood.asleep || this.fintoro) return null;
    const { left, right } = this.gamepad.limbs(this.stage, this.gamepad.tap);
    return { left, right };
  }

  private updateDevices(dt: number, now: number): void {
    const penDrawing = this.typing.paws.left.mode === 'mouse' && !this.cover.on;
    this.pointing.step(dt, now, penDrawing);
    this.theme.step(dt);
    if (this.desk.gamepadShown) {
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
    const puppet = !this.fintoro && this.characters.puppet?.ready ? this.characters.puppet : null;
    if (puppet) {
      ctx.save();
      applyPeek(ctx, this.peekTransform());
      puppet.drawBody(ctx, this.puppetEnv(now));
      ctx.restore();
    }
    const fishing = this.fishing.scene;
    this.desk.draw(ctx, {
      stage: this.stage,
      now,
      catId: this.catId,
      soft,
      keyboard: (!puppet || puppet.skin.showKeyboard) && !fishing,
      fishing: !!fishing,
      peek: this.mood.peek,
      lift: this.deskLift(),
      viewScale: scale,
      isMacDesktop: this.isMacDesktop,
      sincePrivateKey: now - this.typing.lastPrivateKeyAt,
    });
    const f = this.rigFrame();
    const fishInfo = fishing ? this.fishing.info(f, now) : null;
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
    } else this.zones.tail = drawDrawnCat(ctx, f, this.drawnCatParts(now), now, !fishing);
    drawParticles(ctx, this.mood.particles, now, !this.fintoro);
    ctx.restore();
    if (fishing && fishInfo) {
      fishing.drawHeadOverlay?.(fishInfo);
      fishing.drawForeground(fishInfo);
    }
    this.drawFront(f, now);
  }

  private drawnCatParts(now: number): DrawnCatParts {
    const b = this.pointing.buttons;
    return {
      typing: this.typing,
      rig: () => this.rigContext(now),
      mood: this.mood,
      cover: this.cover,
      treat: this.treat,
      collar: this.collar,
      mouth: this.mouthPoint(),
      headwear: this.wear.headwear,
      mouseDip: 1.8 * Math.max(b.left.amount, b.right.amount),
    };
  }

  /** What lies in front of the character: the edge paws, the stylus, the bubbles and badges. */
  private drawFront(f: RigFrame, now: number): void {
    const stylus = this.pointing.tablet && !this.desk.gamepadShown;
    const holding = this.typing.paws.left.mode === 'mouse';
    drawOverlays(
      this.ctx,
      this.overlayFrame(),
      {
        marks: null,
        edgePaws: this.fintoro ? WHALE_EDGE_PAWS : edgePawLook(f.look),
        stylus: stylus ? (ctx) => this.pointing.drawStylus(ctx, this.stage, holding) : null,
        bubbles: true,
      },
      now,
    );
  }

  private overlayFrame(): OverlayFrame {
    const lean = this.peekTransform();
    return {
      mood: this.mood,
      peek: this.peekState(),
      view: this.peekView(),
      lean,
      bubbles: this.effects,
    };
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
    return {
      ctx: this.ctx,
      view: { ...this.view },
      peek: this.mood.peek > 0.004 ? this.peekTransform() : null,
      peekAmount: Math.min(1, this.mood.peek),
      ...neckFrame(this.rigFrame()),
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
    return {
      ...base,
      rig,
      tail: tailCurve(rig, this.typing.tail, keyboardFarEdgeY(this.stage)),
      arms: armFrames(this.typing, rc, (side) => shortRest(this.typing, side)),
      redrawOverlays: (head, bubbles) => this.redrawOverlays(rig, head, bubbles),
    };
  }

  /** The overlays painted parts cover, drawn again over them after the frame. */
  private redrawOverlays(f: RigFrame, head: boolean, bubbles: boolean): void {
    const { scale, offsetX, offsetY } = this.view;
    this.ctx.save();
    this.ctx.setTransform(scale, 0, 0, scale, offsetX, offsetY);
    const layers = { marks: head ? f : null, edgePaws: head ? edgePawLook(f.look) : null };
    drawOverlays(
      this.ctx,
      this.overlayFrame(),
      { ...layers, stylus: null, bubbles },
      this.sched.now(),
    );
    this.ctx.restore();
  }

  private drawSpriteHeadwear(anchor: () => Point): void {
    const kind = this.wear.headwear;
    if (!this.cover.on && kind) drawSpriteHeadwear(this.ctx, anchor(), kind, this.pose);
  }

  private puppetEnv(now: number): PuppetEnv {
    return this.characters.puppetEnv(this.characterWorld(), now);
  }

  private fintoroEnv(now: number): FintoroEnv {
    return this.characters.fintoroEnv(this.characterWorld(), now);
  }

  private characterWorld(): CharacterWorld {
    return {
      stage: this.stage,
      layoutId: this.desk.layoutId,
      layout: this.desk.layout,
      mirrored: this.desk.mirrored,
      privacy: this.cover.on,
      cursor: this.cursor.logical,
      pointing: this.pointing,
      gamepad: this.desk.gamepadShown ? this.gamepad : null,
      mood: this.mood,
      pose: this.pose,
      typing: this.typing,
    };
  }
}
