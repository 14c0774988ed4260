// The 3D cat engine: a WebGL canvas with the seated procedural cat behind its keyboard desk,
// reacting to every input record. Same operations as the 2D engine; durations are in seconds.

import type {
  CatEngine,
  GpuResources,
  HandoverPlayer,
  NameTagHover,
  PointerPetting,
} from '../models/catEngine';
import type { ActivityStage3D } from './activityStage';
import * as THREE from 'three';
import { type CatSkinConfig, resolveContour } from '../models/catModel';
import { type KeyDef, normalizeLayoutId } from '../models/keyboardLayouts';
import type { TagState } from '../models/nameTag';
import { ShownTick } from '../models/frameClock';
import type { VignetteKind } from '../shared/vignettes';
import type { DeskDevice } from './deskDevices';
import type { TreatStatus } from './treat3d';
import type { Behaviour } from './behaviour';
import { clamp } from './motion';
import { REACTION } from '../shared/reactions';
import { FrameLoop3D, pacedMode } from './pacing';
import type { CharacterAdapter, TapZone } from './characterAdapter';
import { type RenderStyle, buildPalette } from './palette';
import type { StageHost } from './handoverFilm';
import { type SnapshotStage, capturePose } from './poseSnapshot3d';
import { castViewMatches } from './handoverDirector';
import { FilmHost3D } from './filmHost3d';
import { sceneMoving } from './sceneMotion3d';
import { type Engine3DOptions, SeatedCat3D } from './seatedCat3d';

export type { ReactionSounds } from './reactionSounds';

export { HANDOVER_CATS, HANDOVER_YOWL_MIN_SCENE_TIME } from './handoverDirector';

export type { StageHost } from './handoverFilm';

export type { Engine3DOptions, InteractionSync } from './seatedCat3d';

export class PurrlinEngine3D
  extends SeatedCat3D
  implements CatEngine, ActivityStage3D, GpuResources, HandoverPlayer, NameTagHover, PointerPetting
{
  onDeepSleep: (() => void) | null = null;

  private readonly loop: FrameLoop3D;
  private readonly film: FilmHost3D;
  private readonly shown = new ShownTick();
  private renderScale = 1;
  private headphones = false;
  private thinking = false;
  private dragging = false;
  private gameActive = false;
  private mouseStyle = 'classic';
  private collar = 'none';

  constructor(canvas: HTMLCanvasElement, options: Engine3DOptions = {}) {
    super(canvas, options);
    this.film = this.newFilm(options.stageHost);
    this.loop = this.newLoop();
    this.setCatSkin(
      options.skin ?? { id: 'black', name: 'black', builtin: true, furColor: '#141314' },
    );
    this.view.applyChroma();
    this.resize();
  }

  protected filmPlaying(): boolean {
    return this.film.playing();
  }

  protected displaySleeping(): boolean {
    return this.loop.displaySleeping;
  }

  private newLoop(): FrameLoop3D {
    return new FrameLoop3D(
      {
        frame: (dt, t, shownStepMs) => this.frame(dt, t, shownStepMs),
        isActive: (t) => this.isActive(t),
        sleepAmount: () => this.behaviour.sleep,
        knitting: () => {
          const k = this.wear.knit;
          return k.active
            ? { amount: k.amount, fast: k.timeScale > 1, sessionMs: k.sessionSeconds * 1000 }
            : null;
        },
        hasTransients: () => this.effects.count > 0,
        embedded: this.embedded,
        releaseCaches: () => this.releaseCachedResources(),
        onDeepSleep: () => this.onDeepSleep?.(),
      },
      this.sched,
    );
  }

  /** Frames drawn since construction. */
  get framesRendered(): number {
    return this.loop.framesRendered;
  }

  /** Frames the loop left undrawn because the picture would not have changed. */
  get framesSkipped(): number {
    return this.loop.framesSkipped;
  }

  // --- life cycle -------------------------------------------------------------------------------

  start(): void {
    if (this.disposed) return;
    this.loop.start();
  }

  stop(): void {
    if (this.disposed) return;
    this.loop.stop();
  }

  setDisplaySleeping(sleeping: boolean): void {
    if (this.disposed) return;
    this.loop.setDisplaySleeping(sleeping);
  }

  setGameActive(active: boolean): void {
    this.gameActive = active === true;
    this.loop.setGameActive(this.gameActive);
  }

  setFpsCap(n: unknown): void {
    this.loop.setFpsCap(n);
  }

  setRenderScale(s: number): void {
    const v = clamp(Number.isFinite(s) ? s : 1, 0.2, 2);
    if (Math.abs(v - this.renderScale) <= 0.0001) return;
    this.renderScale = v;
    this.wakeRendering();
  }

  getRenderScale(): number {
    return this.renderScale;
  }

  /** Where the camera looks; null for the desk's own point. Activities move it. */
  setCameraAnchor(p: { x: number; y: number; z: number } | null): void {
    this.cameraRig.setAnchor(p);
    this.wakeRendering();
  }

  setOrbitTarget(az: number, el: number): void {
    this.cameraRig.setOrbitTarget(az, el);
    this.wakeRendering();
  }

  setChromaKeyBg(colour: unknown): void {
    this.view.setChroma(colour);
    this.wakeRendering();
  }

  resize(): void {
    if (this.disposed) return;
    this.view.resize();
    this.camera.clearViewOffset();
    this.cameraRig.invalidate();
    this.wakeRendering();
  }

  wakeRendering(): void {
    if (this.disposed) return;
    this.loop.wake();
  }

  renderSnapshot(): void {
    if (this.disposed) return;
    this.view.render();
  }

  isContextLost(): boolean {
    return this.disposed || this.view.contextLost;
  }

  releaseCachedResources(): void {
    if (!this.treat.visible) this.pouch.releaseTextures();
    this.characters.releaseHidden();
  }

  dispose(): void {
    if (this.disposed) return;
    this.loop.stop();
    this.disposed = true;
    this.film.dispose();
    this.characters.dispose();
    this.accessories.dispose();
    this.wear.dispose();
    this.pouch.dispose();
    this.devices.dispose();
    this.effects.dispose();
    this.keyBubbles.dispose();
    this.privacy.dispose();
    this.cat.dispose();
    this.desk.dispose();
    this.view.dispose();
  }

  // --- look -------------------------------------------------------------------------------------

  setRenderStyle(style: unknown): void {
    const s: RenderStyle = style === '2d' ? '2d' : '3d';
    if (s === this.style) return;
    this.style = s;
    if (this.skin) this.setCatSkin(this.skin);
  }

  setCatSkin(skin: CatSkinConfig | null | undefined): void {
    if (this.disposed || !skin || typeof skin !== 'object') return;
    this.skin = skin;
    if (this.special()) this.stopTreatMode();
    const contour = resolveContour(skin);
    const plume = String(skin.tailStyle ?? '').toLowerCase() === 'plume';
    this.cat.applyContour(
      contour,
      { fluffy: skin.tailFluffy === true, hidden: skin.tailHidden === true, plume },
      skin.eyeEyeliner === true,
    );
    const p = buildPalette(skin, this.style);
    this.cat.fur.applyPalette(p, skin.spots);
    this.face.paint(p, contour, skin.eyeEyeliner === true, this.style);
    this.desk.setAccentColors(p.accent, p.accentRight);
    this.tabletProp.setAccent(p.accent);
    this.characters.select();
    this.wear.applyHeadwear(false);
    this.privacy.syncLabel(skin.id);
    this.restPose();
    this.wakeRendering();
  }

  setCollar(colour: unknown): void {
    this.collar = typeof colour === 'string' ? colour : 'none';
    this.accessories.setCollar(this.collar);
    this.wakeRendering();
  }
  setNameTag(spec: unknown): void {
    this.accessories.setNameTag(spec as Partial<TagState> | null);
    this.wakeRendering();
  }
  getNameTagConfig(): TagState {
    return this.accessories.getNameTagConfig();
  }
  hitTestNameTagAtClientPoint(x: number, y: number): boolean {
    if (this.disposed || this.canvas.width < 4 || this.accessories.hitMeshes.length === 0)
      return false;
    if (!this.accessories.getNameTagConfig().enabled) return false;
    return this.picker.hits(x, y, this.accessories.hitMeshes);
  }
  onNameTagPointerMove(x: number, y: number): boolean {
    const hit = this.hitTestNameTagAtClientPoint(x, y);
    this.accessories.setNameTagHover(hit);
    if (hit) this.wakeRendering();
    return hit;
  }
  setRedRibbon(visible: boolean, colour = '#d62646'): void {
    const c = typeof colour === 'string' && colour.trim() ? colour.trim() : '#d62646';
    this.accessories.setRedRibbon(visible === true, c);
    this.wakeRendering();
  }
  setHeadphones(on: boolean): void {
    this.headphones = on === true;
    this.accessories.setHeadphones(this.headphones);
    this.wakeRendering();
  }
  setPlushFur(config: unknown): void {
    this.cat.setPlushFur(config);
    this.wakeRendering();
  }
  setCrownVisible(on: boolean): void {
    this.wear.setCrown(on);
  }
  setSantaHatVisible(on: boolean, animate = true): void {
    this.wear.setSantaHat(on, animate);
  }

  // --- knitting ---------------------------------------------------------------------------------

  /** Merges the record's fields; a change of the hat's state shows or hides it. */
  setKnittingState(partial: unknown): void {
    this.wear.setState(partial);
  }
  setKnittingEnabled(on: boolean): void {
    this.wear.setEnabled(on);
  }
  setKnittingTimeScale(x: number): void {
    this.wear.knit.setTimeScale(x);
  }
  setKnittingProgress(fraction: number): void {
    this.wear.setProgress(fraction);
  }
  startKnittingDemo(): void {
    this.wear.startDemo();
  }
  stopKnitting(): void {
    this.wear.stop();
  }
  getKnittingSnapshot(): unknown {
    return this.wear.knit.view();
  }

  /** rivad's character once made, shown or not. */
  get rivad(): CharacterAdapter | null {
    return this.characters.rivadCharacter;
  }

  /** The current skin's plaza figure once made, shown or not. */
  get plaza(): CharacterAdapter | null {
    return this.characters.plazaCharacter;
  }

  /** The character shown instead of the cat (rivad, a plaza figure), ready or not; none for the cat. */
  get activeCustomAdapter(): CharacterAdapter | null {
    return this.characters.active;
  }

  /**
   * The plaza character of the current skin, or none. `siteBase` is the community site's address:
   * its own origin may serve models besides any https address.
   */
  setPlazaCustomCharacter(character: unknown, siteBase = ''): void {
    this.characters.setPlaza(character, siteBase);
  }

  // --- the hand-over film ----------------------------------------------------------------------

  private newFilm(stageHost: StageHost | undefined): FilmHost3D {
    const b = this.behaviour;
    const seat = {
      sched: this.sched,
      canvas: this.canvas,
      sound: this.sound,
      disposed: () => this.disposed,
      viewMatches: () =>
        castViewMatches(this.style, this.cameraRig.orbitTarget, this.cameraRig.orbit),
      interruptions: () => ({
        privacy: this.privacyMode,
        treat: this.treat.active,
        peekEdge: b.peekEdge,
        peekPreview: b.peekPreview,
        dragging: this.dragging,
        scruff: b.springs.scruff.x,
      }),
      skin: () => this.skin,
      setSkin: (skin: CatSkinConfig) => this.setCatSkin(skin),
      loopFps: () => pacedMode(this.gameActive, this.loop.fpsCap).fps,
      wear: () => ({ collar: this.collar, headphones: this.headphones }),
      pixelsPerUnit: () =>
        this.cameraRig.pixelsPerUnitAtAnchor(
          this.renderer.getDrawingBufferSize(new THREE.Vector2()).y,
        ),
      wakeCat: () => {
        b.wake('gentle');
        b.vignette = null;
        this.wear.putAway();
      },
      inputNow: (forgetMouse: boolean) => {
        this.deskInput.lastInputAt = this.sched.now();
        if (forgetMouse) this.deskInput.lastMouseMoveAt = -Infinity;
      },
      restPose: () => this.restPose(),
      showSeatedCat: (on: boolean) => this.showSeatedCat(on),
      characterReady: () => !!this.characters.ready,
      silencePurr: () => this.purr.silence(),
      deepSleep: () => this.onDeepSleep?.(),
      wake: () => this.wakeRendering(),
      stageChanged: () => this.resize(),
    };
    return new FilmHost3D(seat, this.scene, stageHost);
  }

  /** Switches cats, with the hand-over film when both are built-in cast cats. */
  transitionToSkin(next: CatSkinConfig, previous?: CatSkinConfig | null): void {
    this.film.transition(next, previous);
  }

  cancelHandover(): void {
    this.film.cancel();
  }

  isHandoverActive(): boolean {
    return this.film.active();
  }

  /** The native side ended the stage: only this engine's own stage ends its film. */
  onDesktopStageCancelled(stageId: unknown): void {
    this.film.stageCancelled(stageId);
  }

  // --- treat feeding ---------------------------------------------------------------------------

  startTreatMode(flavor?: unknown): void {
    if (this.disposed || this.special()) return;
    this.petting.forgetWindowStroke();
    this.feeding.start(flavor, this.time);
    this.touch();
  }
  stopTreatMode(): void {
    this.treat.stop(this.time);
    this.wakeRendering();
  }
  setTreatFlavor(flavor: unknown): void {
    this.feeding.setFlavor(flavor, this.time);
    this.wakeRendering();
  }
  /** The pointer holding the pouch (client pixels); its ray meets the plane in front of the mouth. */
  setTreatPointer(clientX: number, clientY: number, squeezing: boolean): void {
    if (this.disposed || !Number.isFinite(clientX) || !Number.isFinite(clientY)) return;
    const r = this.canvas.getBoundingClientRect();
    const point =
      r.width > 0 && r.height > 0
        ? this.picker.onPlaneZ(clientX, clientY, this.feeding.mouthWorld().z + 0.16)
        : null;
    this.treat.setPointer(point, squeezing === true);
    if (this.treat.active) this.touch();
  }
  setTreatAutoDemo(on: boolean): void {
    if (this.disposed || (on && this.special())) return;
    this.feeding.setAutoDemo(on === true, this.time);
    this.touch();
  }
  getTreatStatus(): TreatStatus {
    return this.treat.status();
  }

  // --- desk configuration ----------------------------------------------------------------------

  setKeyboardConfig(layout: unknown, orientation: unknown, white: unknown): void {
    const before = `${this.desk.layout}|${this.desk.orientation}`;
    this.desk.rebuildBoard(normalizeLayoutId(layout), orientation, white);
    if (`${this.desk.layout}|${this.desk.orientation}` !== before) {
      this.typing.forget();
      this.restPose();
      this.cameraRig.invalidate();
    }
    this.wakeRendering();
  }
  setTailKeyConfig(mode: unknown, ids: unknown): void {
    this.typing.setTailKeys(mode, ids);
  }
  setTrackpad(on: boolean): void {
    this.setDevice('trackpad', on);
  }
  private setDevice(device: DeskDevice, on: boolean): void {
    this.devices.set(device, on === true);
    this.cameraRig.invalidate();
    this.wakeRendering();
  }

  setMouseStyle(style: unknown): void {
    this.mouseStyle = style === 'critter' ? 'critter' : 'classic';
    this.desk.setMouseStyle(this.mouseStyle);
    this.wakeRendering();
  }
  setTabletActive(on: boolean): void {
    this.setDevice('tablet', on);
  }
  setGamepadActive(on: boolean): void {
    this.setDevice('gamepad', on);
  }
  syncPrivacyLabel(): void {
    if (this.privacy.syncLabel(this.skin?.id)) this.wakeRendering();
  }
  setEyeGazeMode(mode: unknown): void {
    this.head.setGazeMode(mode);
  }
  setScreenGazeAnchor(anchor: { x?: unknown; y?: unknown } | null): void {
    this.head.setScreenAnchor(anchor);
  }
  setThinkingMode(on: boolean): void {
    this.thinking = on === true;
    this.behaviour.setThinking(this.thinking);
    this.wakeRendering();
  }
  setPeekEdge(edge: unknown): void {
    this.behaviour.setPeekEdge(edge === 'left' || edge === 'right' ? edge : 'none');
    this.touch();
  }
  setPeekPreview(edge: unknown): void {
    this.behaviour.setPeekPreview(edge === 'left' || edge === 'right' ? edge : 'none');
    this.touch();
  }
  getPeekEdge(): string {
    return this.behaviour.peekEdge;
  }
  setDragging(active: boolean, vx = 0): void {
    this.dragging = active === true;
    this.behaviour.setDragging(this.dragging, Number.isFinite(vx) ? vx : 0);
    this.touch();
  }
  updateDragVelocity(vx: number): void {
    this.behaviour.updateDragVelocity(Number.isFinite(vx) ? vx : 0);
    this.touch();
  }
  addOrbitDelta(dAz: number, dEl: number): void {
    this.cameraRig.addOrbitDelta(dAz, dEl);
    this.wakeRendering();
  }
  resetOrbit(): void {
    this.cameraRig.resetOrbit();
    this.wakeRendering();
  }
  setExternalRenderHook(fn: ((t: number) => void) | null): void {
    this.externalHook = fn;
    this.releaseAll();
    this.wakeRendering();
  }
  /** The character shown instead of the seated cat, once it is ready. */
  getActiveCharacter(): CharacterAdapter | null {
    return this.characters.ready;
  }
  onExternalResourcesDisposed(): void {
    this.renderer.renderLists.dispose();
    this.renderSnapshot();
  }

  setPrivacyMode(on: boolean): void {
    this.privacyMode = on === true;
    this.behaviour.setPrivacy(this.privacyMode);
    this.privacy.set(this.privacyMode, this.skin?.id);
    if (this.privacyMode) {
      this.releaseAll();
      this.effects.clear();
      this.keyBubbles.clear();
    }
    this.touch();
  }

  // --- reactions --------------------------------------------------------------------------------

  /** Runs a reaction on the behaviour and keeps the frames coming while it plays. */
  private react(fn: (b: Behaviour) => void): void {
    if (this.disposed || this.externalHook) return;
    fn(this.behaviour);
    this.touch();
  }

  triggerBoopDemo(): void {
    this.react((b) => b.boopNose());
  }
  triggerCrossDemo(): void {
    this.react((b) => b.triggerCross());
  }
  triggerSleepDemo(): void {
    this.react((b) => b.triggerSleep());
  }
  triggerHappyDemo(duration: number = REACTION.happyDemo): void {
    this.react((b) => b.triggerHappy(duration));
  }
  triggerWakeDemo(): void {
    this.react((b) => b.triggerWake());
  }
  triggerCuriousDemo(duration: number = REACTION.curiousDemo): void {
    this.react((b) => b.triggerCurious(duration));
  }
  triggerChinScratchDemo(duration: number = REACTION.chinDemo): void {
    this.react((b) => b.scratchChin(duration));
  }
  triggerDizzyDemo(duration: number = REACTION.dizzy): void {
    this.react((b) => b.startDizzy(duration));
  }
  triggerScruffDemo(duration: number = REACTION.scruffDemo): void {
    this.react((b) => b.triggerScruff(duration));
  }
  private vignetteDemo(kind: VignetteKind): void {
    this.react((b) => b.demoVignette(kind));
  }
  triggerDozeDemo(): void {
    this.vignetteDemo('doze');
  }
  triggerYawnDemo(): void {
    this.vignetteDemo('yawn');
  }
  triggerStretchDemo(): void {
    this.vignetteDemo('stretch');
  }
  triggerGroomDemo(): void {
    this.vignetteDemo('groom');
  }
  triggerKneadDemo(): void {
    this.vignetteDemo('knead');
  }
  triggerTailPokeDemo(): void {
    this.react((b) => b.pokeTail());
  }
  triggerTailPatDemo(): void {
    const vk = this.desk.resolveKey(13) ? 13 : 32;
    this.onKeyDown(vk, false, false, true);
    this.sched.setTimer(() => this.onKeyUp(vk), 180);
  }
  applyRemoteTap(zone: string): void {
    if (this.privacyMode) return;
    this.react((b) => b.applyRemoteTap(zone));
    this.characters.active?.onTapZone?.(zone as TapZone);
  }
  applyRemotePet(zone: string, petX: number): void {
    if (this.privacyMode) return;
    this.react((b) => b.applyRemotePet(zone, Number.isFinite(petX) ? petX : 0));
  }

  // --- input ------------------------------------------------------------------------------------

  private releaseAll(): void {
    this.typing.forget();
    this.tail.drop();
    this.desk.releaseAllKeys();
    this.paws.release();
  }

  onKeyDown(vk: number, repeat = false, _fromPointer = false, synthetic = false): void {
    if (this.disposed || this.externalHook) return;
    this.touch();
    if (this.privacyMode) {
      if (!repeat && !synthetic) this.behaviour.springs.squash.kick(0.25);
      return;
    }
    this.typing.down(vk, repeat, synthetic);
  }

  onKeyUp(vk: number): void {
    if (this.disposed) return;
    this.typing.up(vk);
    this.wakeRendering();
  }

  onGlobalMouseMove(nx: number, ny: number): void {
    if (this.disposed || this.externalHook) return;
    this.deskInput.globalMove(nx, ny);
  }

  onWindowCursor(relX: number, relY: number, overCat = false): void {
    if (this.disposed) return;
    this.petting.windowCursor(relX, relY, overCat);
  }

  /** The page's own pointer over the canvas; true over a spot that takes a pet (or the tail). */
  onPointerMove(clientX: number, clientY: number, inside = true, mayPet = true): boolean {
    if (this.disposed || this.externalHook) return false;
    return this.petting.pagePointer(clientX, clientY, inside, mayPet);
  }

  onMouseDown(button: string): void {
    if (this.disposed || this.externalHook) return;
    this.deskInput.down(button);
  }

  onMouseUp(button: string): void {
    if (this.disposed) return;
    this.deskInput.up(button);
  }

  onMouseWheel(delta: number): void {
    this.deskInput.wheel(delta);
  }

  onTrackpad(points: unknown): void {
    if (this.disposed || this.externalHook || !this.devices.has('trackpad')) return;
    this.deskInput.trackpad(points);
  }

  onGamepadState(snapshot?: unknown): void {
    if (this.disposed || this.externalHook) return;
    this.deskInput.gamepad(snapshot);
  }

  onPrivacyTyping(): void {
    if (this.privacyMode) this.privacy.keystroke(this.time, this.behaviour);
    this.touch();
  }
  wake(kind: 'gentle' | 'abrupt' = 'gentle'): void {
    this.input(kind === 'abrupt' ? 'abrupt' : 'gentle');
  }

  hitTestKeyAtClientPoint(x: number, y: number): KeyDef | null {
    if (
      this.disposed ||
      this.privacyMode ||
      this.privacy.amount > 0.15 ||
      this.devices.has('gamepad') ||
      this.dragging ||
      this.behaviour.peek > 0.35
    )
      return null;
    return this.picker.keyAt(x, y, this.desk);
  }

  hitTestCatZoneAtClientPoint(x: number, y: number): string | null {
    if (this.disposed) return null;
    return this.picker.zoneAt(x, y, this.characters.ready, this.behaviour.peeking);
  }

  onCatTapAtClientPoint(x: number, y: number): string | null {
    if (this.treat.active) return null;
    const zone = this.hitTestCatZoneAtClientPoint(x, y);
    if (zone && !this.privacyMode) {
      this.react((b) => b.applyRemoteTap(zone));
      this.characters.active?.onTapZone?.(zone as TapZone);
    }
    return zone;
  }

  callCatByName(): void {
    if (this.privacyMode) return;
    this.react((b) => b.callByName());
    this.accessories.kick(1.15);
  }

  getSleepStatus() {
    const sleepAfterSec = this.embedded ? 20 : 28;
    const b = this.behaviour;
    return { asleep: b.asleep, sleepAmt: b.sleep, idleSec: b.idleSeconds, sleepAfterSec };
  }

  getStateSummary() {
    let mood = '平静待机 3D 🐾';
    if (this.privacyMode) mood = '隐私防偷窥 🙈';
    else if (this.behaviour.peekPreview === 'left') mood = '松手贴左边偷看 👀';
    else if (this.behaviour.peekPreview === 'right') mood = '松手贴右边偷看 👀';
    else if (this.behaviour.sleep > 0.5) mood = '打瞌睡 Zzz';
    return {
      mood,
      activeIdle: null,
      peekEdge: this.behaviour.peekEdge,
      orbitAz: this.cameraRig.orbit.az,
      orbitEl: this.cameraRig.orbit.el,
      collar: this.collar,
      style: this.style,
    };
  }

  // --- snapshot ---------------------------------------------------------------------------------

  capturePoseDataUrl(pose = 'exhausted', width = 960, height = 640): string {
    if (this.disposed || this.isContextLost()) return '';
    const stage: SnapshotStage = {
      renderer: this.renderer,
      camera: this.camera,
      canvas: this.canvas,
      cat: this.cat,
      mood: this.behaviour,
      aspect: () => this.view.aspect,
      eyes: () => this.face.element,
      showFace: (element) => this.catFrame.showFace(element),
      render: () => this.renderSnapshot(),
      restoreChroma: () => this.view.applyChroma(),
      invalidateCamera: () => this.cameraRig.invalidate(),
    };
    return capturePose(stage, pose, width, height);
  }

  // --- the frame --------------------------------------------------------------------------------

  private isActive(t: number): boolean {
    if (this.film.active() || this.thinking || this.externalHook) return true;
    if (this.deskInput.recent(t) || this.typing.holding) return true;
    if (this.privacy.moving(this.time)) return true;
    return sceneMoving(this.moving);
  }

  private updateCamera(dt: number): void {
    this.cameraRig.step(dt, {
      layout: this.desk.layout,
      trackpad: this.devices.has('trackpad'),
      tablet: this.devices.has('tablet'),
      gamepad: this.devices.has('gamepad'),
      aspect: this.view.aspect,
      renderScale: this.renderScale,
      stage: this.film.stageGeometry,
    });
  }

  /** One frame of the loop; true when it drew. */
  private frame(dt: number, t: number, shownStepMs: number): boolean {
    this.behaviour.sleepEffects = this.loop.sleepEffectsDue(t);
    if (this.film.frame()) {
      this.time += dt;
      this.updateCamera(dt);
      this.desk.update(dt, t);
      this.effects.update(dt);
    } else {
      this.update(dt, t);
    }
    this.externalHook?.(t);
    // Slow idle motion is shown on the slow clock; a blink is too quick for it.
    if (shownStepMs > 0 && this.face.blink === 0 && !this.shown.due(t, shownStepMs)) return false;
    if (!this.renderIfChanged()) return false;
    this.shown.drew(t);
    return true;
  }

  /**
   * Renders unless the picture would equal the one on the canvas. A foreign scene and a hand-over
   * film run on clocks of their own and draw every frame.
   */
  private renderIfChanged(): boolean {
    if (this.disposed) return false;
    return this.view.drawIfChanged(!!this.externalHook || this.film.active());
  }

  /** One frame of the seated cat, its props and its character. */
  private update(dt: number, tMs: number): void {
    this.time += dt;
    this.updateCamera(dt);
    this.catFrame.update(dt, tMs, this.time, {
      privacy: this.privacyMode,
      lastMouseMoveAt: this.deskInput.lastMouseMoveAt,
      lastKeyAt: this.typing.lastKeyAt,
      mouseDown: this.deskInput.mouseDown,
      shadows: !this.view.chroma,
      style: this.style,
      skin: this.skin,
    });
  }
}
