// The 2D canvas cat engine: the cat at its keyboard on a small desk, typing
// with its paws. The pet page mounts it with one call and feeds it input; the
// engine composes the cat's systems (its state in `CatState2d`, stepped by
// `CatStep` and drawn by `CatRenderer` on the frame loop) and forwards to them.

import type { CatEngine, TailKeyHover, TailPickerView } from '../models/catEngine';
import { type CatSkinConfig } from '../models/catModel';
import { DEFAULT_TAIL_KEY_IDS, type KeyDef, type LayoutId } from '../models/keyboardLayouts';
import type { KeyboardPainter } from './desk';
import { type BoundsRect } from './deskScene';
import { CatInput } from './catInput';
import { privacyLabel } from '../shared/privacy';
import { type CatSounds } from './behaviour';
import { VIGNETTE_MS, type VignetteKind } from '../shared/vignettes';
import type { CatZone } from './touch';
import type { Fintoro } from './fintoro';
import { type TreatStatus } from './treat';
import type { Fishing2DHook, FishingArmHook } from './fishingStage';
import type { MouseButton } from './pointing';
import type { ViewTransform } from './viewport';
import { dropTail } from './keyCaps';
import type { AccessoryFrame, PartsFrame } from './accessoryFrame';
import { FrameLoop, type LoopHost } from './frameLoop';
import { type Scheduler, browserScheduler } from '../models/frameClock';
import type { TagState } from '../models/nameTag';
import { type Point, clamp } from './paws';
import { type CatHooks, CatState2d, type InteractionSyncEvent } from './catState';
import { CatStep } from './catStep';
import { CatRenderer } from './catRender';

export { DEFAULT_TAIL_KEY_IDS };
export type { AccessoryFrame, CatSounds, CatZone, InteractionSyncEvent, MouseButton, PartsFrame };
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

function detectMac(embedded: boolean): boolean {
  if (embedded || typeof navigator === 'undefined') return false;
  const platform = navigator.platform || navigator.userAgent || '';
  return /mac/i.test(platform);
}

export class PurrlinEngine implements CatEngine, TailPickerView, TailKeyHover, CatHooks {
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

  private readonly cat: CatState2d;
  private readonly loop: FrameLoop;
  private readonly input: CatInput;
  private readonly stepper: CatStep;
  private readonly renderer: CatRenderer;
  private readonly onWindowResize = () => this.resize();

  constructor(canvas: HTMLCanvasElement, options: EngineOptions = {}) {
    const embedded = !!options.embedded;
    const isMacDesktop = detectMac(embedded);
    const ctx = isMacDesktop
      ? canvas.getContext('2d', { alpha: true, willReadFrequently: true })
      : canvas.getContext('2d');
    if (!ctx) throw new Error('Could not initialize 2D canvas context');
    const sched = options.scheduler ?? browserScheduler();
    this.loop = new FrameLoop(this.loopHost(), sched, {
      isMacDesktop,
      allowDeepSleepFreeze: options.allowDeepSleepFreeze ?? !embedded,
    });
    this.cat = new CatState2d({ canvas, ctx, embedded, isMacDesktop, sched }, this, this.loop);
    this.input = new CatInput(this.cat.inputHost());
    this.stepper = new CatStep(this.cat, this);
    this.renderer = new CatRenderer(this.cat);
    this.resize();
    if (typeof window !== 'undefined') window.addEventListener('resize', this.onWindowResize);
  }

  private loopHost(): LoopHost {
    return {
      actionBusy: (now) => this.cat.mood.actionBusy(now) || this.cat.busyBesidesMood(now),
      ambientBusy: () => this.cat.mood.ambientBusy(),
      sleepAmount: () => this.cat.pose.sleep,
      hasTransients: () => this.cat.bubbles.active,
      cursorOverCat: () => this.cat.cursor.overCat,
      update: (dt, t) => this.stepper.update(dt, t),
      frameKey: () => this.renderer.frameKey(),
      settling: (now) => this.cat.mood.settling(now) && !this.cat.busyBesidesMood(now),
      // Through the engine's own method, which a test page may wrap to time frames.
      render: () => this.render(),
      afterRender: () => this.onAfterRender?.(),
      onDeepSleep: () => this.onDeepSleep?.(),
      releaseCaches: () => this.cat.painter.release(),
    };
  }

  /** The whale itself (not a chibi skin); the screens' harness waits on its portraits. */
  private get whale(): Fintoro | null {
    return this.cat.characters.whale;
  }

  /** The keyboard's painter; the screens' check counts the images it builds. */
  private get painter(): KeyboardPainter {
    return this.cat.painter;
  }

  private render(): void {
    this.renderer.render();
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
    this.cat.viewport.resize(this.cat.stage);
    this.loop.wakeAction();
  }

  releaseCachedResources(): void {
    this.cat.painter.release();
    this.cat.characters.release();
    this.cat.canvas.width = 0;
    this.cat.canvas.height = 0;
    if (typeof window !== 'undefined') window.removeEventListener('resize', this.onWindowResize);
  }

  getLogicalSize(): { w: number; h: number } {
    return { w: this.cat.stage.w, h: this.cat.stage.h };
  }

  getLogicalViewportTransform(): ViewTransform {
    return { ...this.cat.view };
  }

  // --- configuration ------------------------------------------------------------

  setCatAppearance(catId: string, cat: CatSkinConfig | null): void {
    this.cat.setAppearance(catId, cat);
  }

  // --- treat feeding ------------------------------------------------------------------

  /** The cat's crown point and head tilt in logical units, raised with a fishing scene. */
  getCrownPoint(): { x: number; y: number; tilt: number } | null {
    return this.cat.crownPoint();
  }

  /** Hands the stage to a fishing scene, or takes it back with null. */
  setFishing2DHook(hook: Fishing2DHook | null): void {
    this.cat.fishing.set(hook);
    if (hook) {
      // The pond replaces the desk: nothing stays pressed, no bubble floats over the water.
      this.cat.releaseAllKeys();
      this.cat.bubbles.clearBadges();
      this.cat.pointing.releaseButtons();
      this.cat.mood.wake(this.cat.now());
    }
    for (const c of [this.cat.characters.whale, this.cat.characters.chibi]) {
      if (!c) continue;
      c.fishingLook = null;
      c.armsHidden = false;
    }
    this.loop.wakeAction();
  }

  isFishing2DSceneActive(): boolean {
    return this.cat.fishingActive();
  }

  startTreatMode(flavor?: unknown): void {
    if (this.cat.portrait || this.cat.characters.spriteSkin) return;
    this.cat.treat.onUpdate = (st) => this.onTreatUpdate?.(st);
    this.cat.treat.start(flavor, this.cat.mouthPoint(), this.cat.now());
    this.loop.wakeAction();
  }

  stopTreatMode(): void {
    this.cat.treat.stop(this.cat.now());
    this.loop.wakeAction();
  }

  setTreatFlavor(flavor: unknown): void {
    this.cat.treat.setFlavor(flavor, this.cat.now());
  }

  setTreatPointer(clientX: number, clientY: number, squeezing: boolean): void {
    const p = this.clientToLogical(clientX, clientY);
    if (!p) return;
    this.cat.treat.setPointer(p, !!squeezing);
    if (this.cat.treat.active) this.loop.wakeAction();
  }

  setTreatAutoDemo(on: boolean): void {
    if (this.cat.portrait || this.cat.characters.spriteSkin) return;
    this.cat.treat.onUpdate = (st) => this.onTreatUpdate?.(st);
    this.cat.treat.setAutoDemo(!!on, this.cat.mouthPoint(), this.cat.now());
    this.loop.wakeAction();
  }

  getTreatStatus(): TreatStatus {
    return this.cat.treat.status();
  }

  setHeadphones(on: boolean): void {
    this.cat.wear.setHeadphones(!!on);
    this.loop.wakeAction();
  }

  setNameTag(config: Partial<TagState> | null): void {
    this.cat.collar.set(config);
    this.loop.wakeAction();
  }

  getNameTagConfig(): TagState {
    return { ...this.cat.collar.state };
  }

  hitTestNameTagAtClientPoint(x: number, y: number): boolean {
    const p = this.clientToLogical(x, y);
    return !!p && this.cat.collar.hitTest(p.x, p.y);
  }

  setCrownVisible(on: boolean): void {
    this.cat.wear.setCrown(!!on);
    this.loop.wakeAmbient();
  }

  setSantaHatVisible(on: boolean): void {
    this.cat.wear.setSantaHat(!!on);
    this.loop.wakeAmbient();
  }

  /**
   * A wardrobe sprite skin's record. Only its peripheral theme is drawn: the "foundation_rgb"
   * keyboard and the "milktea_rgb" mouse with the skin's badge image.
   */
  setPlazaSprite2D(record: unknown): void {
    if (this.cat.theme.set(record)) this.cat.painter.release();
    const now = this.cat.now();
    const chibiChanged = this.cat.characters.setRecord(record, this.cat.theme.badgeUrl, now);
    // Sprite skins take no treats.
    if (this.cat.characters.spriteSkin) this.cat.treat.stop(now);
    if (chibiChanged) this.cat.rederiveStage();
    this.loop.wakeAction();
  }

  setRenderScale(scale: number): void {
    this.cat.viewport.renderScale = clamp(Number.isFinite(scale) ? scale : 1, 0.2, 1.5);
    this.cat.viewport.fit(this.cat.stage);
    this.loop.wakeAction();
  }

  getRenderScale(): number {
    return this.cat.viewport.renderScale;
  }

  setChromaKeyBg(colour: string | null): void {
    this.renderer.chromaKey = colour && colour.trim() ? colour.trim() : null;
    this.cat.painter.release();
    this.loop.wakeAction();
  }

  setKeyboardConfig(layoutId: unknown, orientation: unknown, whiteKeyboard: unknown): void {
    if (this.cat.desk.configure(layoutId, orientation, whiteKeyboard)) {
      this.cat.releaseAllKeys();
      this.cat.rederiveStage();
      this.cat.typing.reset(this.cat.rigContext(this.cat.now()));
    }
    this.loop.wakeAction();
  }

  getKeyboardLayoutId(): LayoutId {
    return this.cat.desk.layoutId;
  }

  setTailKeyConfig(mode: unknown, ids: unknown): void {
    if (!this.cat.tailKeys.configure(mode, ids)) dropTail(this.cat.typing);
    this.loop.wakeAmbient();
  }

  setTailPickerActive(on: boolean, selection: Set<string> | null = null): void {
    this.cat.tailKeys.setPicker(!!on, selection);
    this.loop.wakeAction();
  }

  setTailPickerHover(keyId: string | null): void {
    this.cat.tailKeys.setHover(keyId);
    this.loop.wakeAction();
  }

  setMouseStyle(style: unknown): void {
    this.cat.pointing.mouseStyle = style === 'critter' ? 'critter' : 'classic';
    this.loop.wakeAmbient();
  }

  setMouseVisible(visible: boolean): void {
    this.cat.pointing.mouseVisible = !!visible;
    if (!visible) {
      this.cat.pointing.releaseButtons();
      this.cat.bubbles.clearBadges();
    }
    this.cat.rederiveStage();
  }

  setTabletActive(on: boolean): void {
    this.cat.pointing.tablet = !!on;
    this.cat.rederiveStage();
  }

  setGamepadActive(on: boolean): void {
    this.cat.desk.gamepadShown = !!on;
    this.loop.wakeAction();
  }

  setTrackpad(on: boolean): void {
    this.cat.pointing.setTrackpad(!!on);
    this.cat.rederiveStage();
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
    const now = this.cat.now();
    if (on && !this.cat.cover.on) {
      this.cat.typing.clearForPrivacy(now);
      this.cat.mood.clearForPrivacy();
      this.cat.bubbles.clearBubbles();
      this.cat.desk.caps.releaseAll();
      this.syncPrivacyLabel();
    }
    this.cat.cover.on = !!on;
    this.loop.wakeAction(now);
  }

  syncPrivacyLabel(): void {
    this.cat.cover.label = privacyLabel(this.cat.catId);
    if (this.cat.cover.showing) this.loop.wakeAmbient();
  }

  setThinkingMode(on: boolean): void {
    this.cat.thinking = !!on;
    this.cat.mood.setThinking(this.cat.thinking);
    this.loop.wakeAction();
  }

  setEyeGazeMode(mode: unknown): void {
    this.cat.placement.setGazeMode(mode);
  }

  setScreenGazeAnchor(anchor: Point | null): void {
    if (this.cat.placement.setAnchor(anchor)) this.loop.wakeAmbient();
  }

  setFpsCap(cap: unknown): void {
    this.loop.setFpsCap(cap);
  }

  setPeekEdge(edge: unknown): void {
    this.cat.placement.setPeekEdge(edge);
    this.loop.wakeAction();
  }

  setPeekPreview(edge: unknown): void {
    this.cat.placement.setPeekPreview(edge);
    this.loop.wakeAction();
  }

  getPeekEdge(): 'left' | 'right' | 'none' {
    return this.cat.placement.peekEdge;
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
    const now = this.cat.now();
    const c = this.cat.cursor;
    const rect = this.cat.canvas.getBoundingClientRect();
    const p = c.report(relX, relY, !!overCat, rect, (x, y) => this.clientToLogical(x, y));
    const zone = c.overCat ? this.cat.zoneAt(p) : null;
    const busy = this.cat.treat.active || this.cat.pointing.anyDown;
    this.cat.mood.onWindowCursor({ x: relX, y: relY }, c.overCat, p, zone, now, busy);
  }

  onPrivacyTyping(): void {
    this.input.privacyTyping();
  }

  setDragging(active: boolean, vx = 0): void {
    this.cat.dragging = !!active;
    this.cat.mood.setDragging(this.cat.dragging, Number.isFinite(vx) ? vx : 0, this.cat.now());
    this.loop.wakeAction();
  }

  updateDragVelocity(vx: number, vy: number): void {
    if (!Number.isFinite(vx) || !Number.isFinite(vy)) return;
    this.cat.mood.updateDragVelocity(vx, vy, this.cat.now());
    this.loop.wakeAction();
  }

  // --- reactions ---------------------------------------------------------------------

  /** The zone of the cat under a client point: "nose", "tail", "chin", "head", "body" or null. */
  hitTestCatZoneAtClientPoint(x: number, y: number): CatZone | null {
    const p = this.clientToLogical(x, y);
    return p ? this.cat.zoneAt(p) : null;
  }

  /** A click on the cat: the zone hit and, unless private, its reaction. */
  onCatTapAtClientPoint(x: number, y: number): CatZone | null {
    if (this.cat.treat.active) return null;
    const zone = this.hitTestCatZoneAtClientPoint(x, y);
    if (zone && !this.cat.cover.on) this.applyRemoteTap(zone);
    return zone;
  }

  applyRemoteTap(zone: string): void {
    if (zone !== 'nose' && zone !== 'tail' && zone !== 'chin' && zone !== 'head' && zone !== 'body')
      return;
    const now = this.cat.now();
    if (zone === 'tail') this.cat.zones.poke(now, this.cat.mood);
    this.cat.mood.applyTap(zone, now);
  }

  applyRemotePet(zone: string, _x = 0): void {
    this.cat.mood.applyRemotePet(zone, this.cat.now());
  }

  callCatByName(): void {
    if (this.cat.cover.on) return;
    this.cat.mood.callByName(this.cat.now());
    if (this.cat.collar.state.enabled) {
      this.cat.collar.glint = -0.6;
      this.cat.collar.kick(1);
    }
  }

  triggerHappyDemo(ms = 2600): void {
    this.cat.mood.triggerHappy(this.cat.now(), ms);
  }
  triggerCrossDemo(): void {
    this.cat.mood.triggerCross(this.cat.now());
  }
  triggerBoopDemo(): void {
    this.cat.mood.triggerBoop(this.cat.now());
  }
  triggerChinScratchDemo(ms = 2800): void {
    this.cat.mood.triggerChinScratch(this.cat.now(), ms);
  }
  triggerDizzyDemo(ms = 3800): void {
    this.cat.mood.triggerDizzy(this.cat.now(), ms);
  }
  triggerCuriousDemo(ms = 3500): void {
    this.cat.mood.triggerCurious(this.cat.now(), ms);
  }
  triggerSleepDemo(): void {
    this.cat.mood.triggerSleep(this.cat.now());
  }
  triggerWakeDemo(): void {
    this.cat.mood.triggerWake(this.cat.now());
  }
  triggerTailPokeDemo(): void {
    this.cat.mood.triggerTailPoke(this.cat.now());
  }
  /** The tail pats the Enter key once. */
  triggerTailPatDemo(): void {
    const enter = this.cat.desk.layout.keys.find((k) => k.id === 'enter');
    if (enter) this.previewTailTap(enter.id);
  }
  triggerScruffDemo(ms = 2600): void {
    this.cat.mood.triggerScruff(this.cat.now(), ms);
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
    this.cat.mood.startVignette(kind, this.cat.now(), duration, side);
  }

  private zoneAtLogical(point: Point): CatZone | null {
    return this.cat.zones.at(point, {
      frame: this.cat.rigFrame(),
      peek: this.cat.peekTransform(),
      portrait: !!this.cat.portrait,
      mood: this.cat.mood,
      now: this.cat.now(),
    });
  }

  // --- hit tests ----------------------------------------------------------------

  /** Client (CSS pixel) point to logical stage units. */
  clientToLogical(x: number, y: number): Point | null {
    return this.cat.viewport.clientToLogical(x, y);
  }

  logicalToClient(x: number, y: number): Point {
    return this.cat.viewport.logicalToClient(x, y);
  }

  hitTestKeyAtClientPoint(x: number, y: number): KeyDef | null {
    if (!this.cat.desk.takesClicks(this.cat.dragging, this.cat.placement.peekEdge !== 'none'))
      return null;
    if (this.cat.canvas.width < 2 || this.cat.canvas.height < 2) return null;
    const p = this.clientToLogical(x, y);
    return p ? this.cat.desk.keyAt(this.cat.stage, p, this.cat.deskLift()) : null;
  }

  getKeyboardClientBounds(): BoundsRect {
    return this.cat.desk.clientBounds(this.cat.stage, this.cat.deskLift(), (x, y) =>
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
    const p = this.cat.typing.paws;
    return {
      left: { mode: p.left.mode, x: p.left.pos.x, y: p.left.pos.y },
      right: { mode: p.right.mode, x: p.right.pos.x, y: p.right.pos.y },
      tailActive: this.cat.typing.tail.active,
    };
  }

  /**
   * The current cat drawn in a pose, as a PNG data URL cropped to its pixels:
   * "exhausted" and "sleep" asleep, "happy" awake and pleased, anything else as it is now.
   */
  capturePoseDataUrl(pose = 'exhausted'): string {
    return this.renderer.capturePose(pose, () => this.render());
  }

  getStateSummary(): { mood: string; activeIdle: string | null; peekEdge: string } {
    const now = this.cat.now();
    return {
      mood: this.cat.mood.moodText({
        privacy: this.cat.cover.on,
        peekPreview: this.cat.placement.peekPreview,
        now,
      }),
      activeIdle: this.cat.mood.vignette?.kind ?? null,
      peekEdge: this.cat.placement.peekEdge,
    };
  }

  /** Where worn accessories sit this frame; none for the sprite character. */
  accessoryFrame(): AccessoryFrame | null {
    return this.renderer.accessoryFrame();
  }

  /** What painted parts need to lie over the drawn cat this frame; none for the sprite character. */
  partsFrame(): PartsFrame | null {
    return this.renderer.partsFrame();
  }
}
