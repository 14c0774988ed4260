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
import { type Scheduler, ShownTick, browserScheduler } from '../models/frameClock';
import { type VignetteKind, restingBody } from '../shared/vignettes';
import { CatModel } from './catModel3d';
import { HEAD_Y } from './catShape';
import type { Gamepad3D } from './gamepad3d';
import { type DeskDevice, DeskDevices } from './deskDevices';
import { Paws3D } from './paws3d';
import { Picker3D } from './picker3d';
import { Pouch3D } from './pouch3d';
import type { Tablet3D } from './tablet3d';
import { Tail3D } from './tail3d';
import type { Treat3D, TreatStatus } from './treat3d';
import { Feeding3D, type FeedingHost } from './feeding3d';
import { type BoardConfig, Desk } from './desk3d';
import { Face3D } from './face3d';
import { Accessories } from './accessories';
import { Behaviour } from './behaviour';
import { Effects } from './effects';
import type { Headwear } from './headwear';
import { KnitWear3D } from './knitWear3d';
import { KeyBubbles3D } from './keyBubbles';
import { Petting3D } from './petting3d';
import { Typing3D } from './typing3d';
import { clamp } from './motion';
import type { VignetteBody3D } from './frameMood3d';
import { Head3D } from './head3d';
import { Body3D } from './body3d';
import { REACTION } from '../shared/reactions';
import { FrameLoop3D, pacedMode } from './pacing';
import type { CharacterAdapter, TapZone } from './characterAdapter';
import { Characters3D } from './characters3d';
import { type RenderStyle, buildPalette } from './palette';
import type { StageHost } from './handoverFilm';
import { CameraRig } from './cameraRig';
import { type SnapshotStage, capturePose } from './poseSnapshot3d';
import { castViewMatches } from './handoverDirector';
import { FilmHost3D } from './filmHost3d';
import type { ReactionSounds } from './reactionSounds';
import { CuePlayer } from './cuePlayer';
import { addLights, createRenderer, setUpRenderer } from './renderer3d';
import { MoodMarks } from './moodMarks';
import { Canvas3D } from './canvas3d';
import { CatFrame3D } from './catFrame3d';
import { DeskInput3D } from './deskInput3d';
import { type MovingParts, sceneMoving } from './sceneMotion3d';
import { PurrVoice } from './purr';

export type { ReactionSounds } from './reactionSounds';

export { HANDOVER_CATS, HANDOVER_YOWL_MIN_SCENE_TIME } from './handoverDirector';

const HOME = new THREE.Vector3(0.02, 0, -0.02);

export type { StageHost } from './handoverFilm';

export interface Engine3DOptions {
  embedded?: boolean;
  sound?: ReactionSounds;
  stageHost?: StageHost;
  /** The clock, animation frames and timers (the browser's unless given). */
  scheduler?: Scheduler;
  /** The random source of blinks, vignettes, kick sides and effects (Math.random unless given). */
  random?: () => number;
  /** The keyboard the page will set first: the desk is built with it, not built and rebuilt. */
  keyboard?: BoardConfig;
  /**
   * The cat the page will set first: its shape is built once, and no hand-over film plays from a
   * cat that was never shown. The built-in black cat unless given.
   */
  skin?: CatSkinConfig;
}

export interface InteractionSync {
  kind: string;
  zone?: string;
  petX?: number;
  emotion?: string;
  source?: string;
}

export class PurrlinEngine3D
  implements CatEngine, ActivityStage3D, GpuResources, HandoverPlayer, NameTagHover, PointerPetting
{
  showKeyBubbles = true;
  privacyMode = false;
  onDeepSleep: (() => void) | null = null;
  onInteractionSync: ((event: InteractionSync) => void) | null = null;
  onTreatUpdate: ((status: TreatStatus) => void) | null = null;
  onKnittingChange: ((snapshot: unknown, reason: string) => void) | null = null;

  readonly scene = new THREE.Scene();
  readonly camera = new THREE.PerspectiveCamera(22, 1.35, 0.1, 100);
  readonly cat = new CatModel();
  readonly desk: Desk;
  private readonly view: Canvas3D;
  private readonly renderer: THREE.WebGLRenderer;
  private readonly canvas: HTMLCanvasElement;
  private readonly embedded: boolean;
  private readonly sched: Scheduler;
  private readonly loop: FrameLoop3D;
  private disposed = false;

  private renderScale = 1;
  private style: RenderStyle = '3d';
  private skin: CatSkinConfig | null = null;
  private readonly cameraRig = new CameraRig(this.camera);

  private time = 0;
  readonly behaviour: Behaviour;
  private readonly random: () => number;
  private readonly effects: Effects;
  private readonly shown = new ShownTick();
  private readonly keyBubbles = new KeyBubbles3D();
  private readonly feeding: Feeding3D;
  private readonly treat: Treat3D;
  private readonly pouch = new Pouch3D();
  private readonly devices: DeskDevices;
  private readonly pad: Gamepad3D;
  private readonly tabletProp: Tablet3D;
  readonly accessories: Accessories;
  readonly headwear: Headwear;
  private readonly marks: MoodMarks;
  private readonly face: Face3D;
  private readonly sound: ReactionSounds | null;
  private readonly purr: PurrVoice;
  private readonly cues: CuePlayer;
  /** The idle vignette's body amounts, eased from its envelopes. */
  private readonly vig: VignetteBody3D = { ...restingBody(), kneadPhase: 0 };
  private readonly head: Head3D;
  private readonly petting: Petting3D;
  private readonly body: Body3D;
  private readonly paws: Paws3D;
  private readonly typing: Typing3D;
  private headphones = false;
  private thinking = false;
  private dragging = false;
  private gameActive = false;
  private mouseStyle = 'classic';
  private collar = 'none';
  private readonly wear: KnitWear3D;
  private externalHook: ((t: number) => void) | null = null;
  private readonly film: FilmHost3D;
  private readonly picker: Picker3D;
  private readonly tail: Tail3D;
  private readonly characters: Characters3D;
  private readonly catFrame: CatFrame3D;
  private readonly deskInput: DeskInput3D;
  /** What still moving keeps the frames coming. */
  private readonly moving: MovingParts;

  constructor(canvas: HTMLCanvasElement, options: Engine3DOptions = {}) {
    this.canvas = canvas;
    this.embedded = !!options.embedded;
    this.sound = options.sound ?? null;
    this.random = options.random ?? Math.random;
    this.effects = new Effects(this.random);
    this.behaviour = new Behaviour({ embedded: this.embedded, random: this.random });
    this.feeding = this.newFeeding();
    this.treat = this.feeding.treat;
    this.behaviour.sleepGate = () => this.wear.sleepOrKnit();
    this.sched = options.scheduler ?? browserScheduler();
    this.film = this.newFilm(options.stageHost);
    this.renderer = createRenderer(canvas);
    setUpRenderer(this.renderer);
    this.view = new Canvas3D(canvas, this.renderer, {
      scene: this.scene,
      camera: this.camera,
      shadows: () => [this.cat.shadow, ...this.desk.shadows],
      restored: () => this.wakeRendering(),
    });

    addLights(this.scene);

    this.desk = new Desk(
      (this.cat.shadow.material as THREE.MeshBasicMaterial).map,
      options.keyboard,
    );
    this.scene.add(
      this.cat.root,
      this.cat.shadow,
      this.desk.group,
      this.effects.group,
      this.keyBubbles.group,
      this.pouch.group,
    );
    this.treat.onUpdate = (st) => this.onTreatUpdate?.(st);
    this.devices = new DeskDevices(this.desk, HOME);
    this.pad = this.devices.pad;
    this.tabletProp = this.devices.tablet;
    this.tail = new Tail3D(this.cat, this.desk, this.pad, HOME);
    this.accessories = new Accessories(this.cat, this.random);
    this.wear = this.newKnitWear();
    this.headwear = this.wear.headwear;
    this.scene.add(this.wear.props.group);
    this.face = new Face3D(this.cat, this.random);
    this.picker = new Picker3D(canvas, this.camera, this.scene, this.cat, () => this.tail.points);
    this.marks = new MoodMarks(this.effects, this.cat.headMount);
    this.purr = new PurrVoice(this.sound);
    this.cues = new CuePlayer(
      this.effects,
      { root: this.cat.root, headMount: this.cat.headMount, tailTip: () => this.tail.tip },
      this.sound,
      this.random,
    );
    this.paws = new Paws3D(
      this.cat,
      this.desk,
      this.pad,
      this.tabletProp,
      this.treat,
      this.cameraRig,
      HOME,
      HEAD_Y,
    );
    this.body = this.newBody();
    this.head = new Head3D({
      mood: this.behaviour,
      treat: this.treat,
      mouth: this.feeding.mouth,
      pad: this.pad,
      paws: this.paws,
      knit: this.wear.knit,
    });
    this.deskInput = new DeskInput3D({
      mood: this.behaviour,
      desk: this.desk,
      devices: this.devices,
      pad: this.pad,
      tablet: this.tabletProp,
      head: this.head,
      now: () => this.sched.now(),
      wake: () => this.wakeRendering(),
    });
    this.petting = this.newPetting();
    this.typing = this.newTyping();
    this.loop = this.newLoop();
    this.characters = this.newCharacters();
    this.catFrame = new CatFrame3D({
      cat: this.cat,
      mood: this.behaviour,
      vig: this.vig,
      feeding: this.feeding,
      treat: this.treat,
      wear: this.wear,
      cues: this.cues,
      face: this.face,
      head: this.head,
      body: this.body,
      paws: this.paws,
      tail: this.tail,
      marks: this.marks,
      accessories: this.accessories,
      headwear: this.headwear,
      purr: this.purr,
      effects: this.effects,
      keyBubbles: this.keyBubbles,
      desk: this.desk,
      devices: this.devices,
      characters: this.characters,
    });
    this.moving = {
      mood: this.behaviour,
      vig: this.vig,
      effects: this.effects,
      keyBubbles: this.keyBubbles,
      treat: this.treat,
      tail: this.tail,
      devices: this.devices,
      accessories: this.accessories,
      headwear: this.headwear,
      desk: this.desk,
      character: () => this.characters.active,
      paws: this.paws,
      body: this.body,
      head: this.head,
      rig: this.cameraRig,
    };
    this.setCatSkin(
      options.skin ?? { id: 'black', name: 'black', builtin: true, furColor: '#141314' },
    );
    this.view.applyChroma();
    this.resize();
  }

  private newFeeding(): Feeding3D {
    const host: FeedingHost = {
      cat: this.cat,
      mood: this.behaviour,
      sound: this.sound,
      // Made later in the constructor.
      cues: { spawn: (kind, at, i) => this.cues.spawn(kind, at, i) },
      effectCount: () => this.effects.count,
    };
    return new Feeding3D(host, this.pouch, this.random);
  }

  private newBody(): Body3D {
    return new Body3D({
      cat: this.cat,
      mood: this.behaviour,
      vig: this.vig,
      paws: this.paws,
      pad: this.pad,
      rig: this.cameraRig,
      desk: this.desk,
      treat: this.treat,
      home: HOME,
    });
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
    this.restPose();
    this.wakeRendering();
  }

  private restPose(): void {
    const sp = this.behaviour.springs;
    sp.pitch.set(-0.04);
    sp.yaw.set(0);
    sp.roll.set(0);
    sp.squash.set(0);
    this.body.rest();
    this.paws.rest();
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

  private newKnitWear(): KnitWear3D {
    return new KnitWear3D(
      {
        cat: this.cat,
        mood: this.behaviour,
        // Made later in the constructor.
        cues: { play: (cues) => this.cues.play(cues) },
        readyCharacter: () => this.characters.ready,
        activeCharacter: () => this.characters.active,
        skinId: () => this.skin?.id,
        special: () => this.special(),
        privacy: () => this.privacyMode,
        treatActive: () => this.treat.active,
        padContacts: () => (this.devices.has('trackpad') ? this.desk.pad.points.length : 0),
        staged: () => this.externalHook !== null || this.film.playing(),
        displayAwake: () => !this.loop.displaySleeping,
        wake: () => this.wakeRendering(),
        report: (view, reason) => this.onKnittingChange?.(view, reason),
      },
      this.random,
      HOME,
    );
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

  /** fintoro and rivad: no hats, no treats. */
  private special(): boolean {
    return this.skin?.id === 'fintoro' || this.skin?.id === 'rivad';
  }

  private newCharacters(): Characters3D {
    const sound = this.sound;
    return new Characters3D({
      scene: this.scene,
      camera: this.camera,
      desk: this.desk,
      renderer: this.renderer,
      drawable: () => !this.isContextLost(),
      disposed: () => this.disposed,
      skin: () => this.skin,
      style: () => this.style,
      pawKeyIds: () => this.paws.keyIds(),
      sfxVolume: sound?.getExternalSfxVolume ? () => sound.getExternalSfxVolume!() : null,
      showSeatedCat: (on) => this.showSeatedCat(on),
      refit: () => this.wear.applyHeadwear(false),
      wake: () => this.wakeRendering(),
      stopTreat: () => this.stopTreatMode(),
    });
  }

  private showSeatedCat(on: boolean): void {
    this.cat.root.visible = on;
    this.cat.shadow.visible = on;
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
  syncPrivacyLabel(): void {}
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

  private touch(): void {
    this.deskInput.touch();
  }

  private input(kind: 'gentle' | 'abrupt'): void {
    this.deskInput.input(kind);
  }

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

  private newTyping(): Typing3D {
    return new Typing3D({
      desk: this.desk,
      tail: this.tail,
      paws: this.paws,
      accessories: this.accessories,
      bubbles: this.keyBubbles,
      mood: this.behaviour,
      character: () => this.characters.active,
      skinId: () => this.skin?.id,
      bubblesShown: () => this.showKeyBubbles && !this.devices.has('gamepad'),
      now: () => this.sched.now(),
      time: () => this.time,
    });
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

  private newPetting(): Petting3D {
    return new Petting3D({
      mood: this.behaviour,
      picker: this.picker,
      cat: this.cat,
      canvas: this.canvas,
      head: this.head,
      time: () => this.time,
      mouseHeld: () => this.deskInput.held,
      privacy: () => this.privacyMode,
      staged: () => !!this.externalHook,
      treatActive: () => this.treat.active,
      skinId: () => this.skin?.id,
      pointerMoved: () => {
        const now = this.sched.now();
        if (now - this.typing.lastKeyAt >= 450) this.deskInput.lastMouseMoveAt = now;
      },
      sync: (event) => this.onInteractionSync?.(event),
      touch: () => this.touch(),
    });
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
    if (this.privacyMode) this.behaviour.springs.squash.kick(0.22);
    this.touch();
  }
  wake(kind: 'gentle' | 'abrupt' = 'gentle'): void {
    this.input(kind === 'abrupt' ? 'abrupt' : 'gentle');
  }

  hitTestKeyAtClientPoint(x: number, y: number): KeyDef | null {
    if (
      this.disposed ||
      this.privacyMode ||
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
      showFace: (element) => this.catFrame.showFace(element, this.privacyMode),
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
