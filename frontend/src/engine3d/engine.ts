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
import type { ActorStudio } from '../handover/studio';
import * as THREE from 'three';
import { type CatSkinConfig, resolveContour } from '../models/catModel';
import { type KeyDef, bubbleText, normalizeLayoutId } from '../models/keyboardLayouts';
import type { TagState } from '../models/nameTag';
import { type Scheduler, ShownTick, browserScheduler } from '../models/frameClock';
import {
  type VignetteBody,
  type VignetteKind,
  easeBody,
  restingBody,
  vignetteShape,
} from '../shared/vignettes';
import { CatModel, type Side } from './catModel3d';
import { HEAD_Y, sinkWeight, spineWeight, surfaceDepth } from './catShape';
import type { Gamepad3D } from './gamepad3d';
import { type DeskDevice, DeskDevices } from './deskDevices';
import { Pouch3D } from './pouch3d';
import type { Tablet3D } from './tablet3d';
import { Tail3D } from './tail3d';
import { Treat3D, type TreatStatus } from './treat3d';
import { type BoardConfig, Desk } from './desk3d';
import {
  CATCHLIGHT_CODES,
  PUPIL_CODES,
  type EyeElement,
  chooseEyeElement,
  openEyeSize,
  setColour,
} from './eyes';
import { Accessories } from './accessories';
import { Behaviour } from './behaviour';
import { SceneSummary } from './sceneSummary';
import { Effects } from './effects';
import { Headwear } from './headwear';
import { Knit3D, stitchPoint } from './knit3d';
import { type KnitWorld, Knitting, knitBusy } from './knitting';
import { KeyBubbles3D } from './keyBubbles';
import { StrokeDetector3D } from './strokes';
import { Spring, VecSpring, clamp, ease, lerp, smoothstep } from './motion';
import {
  boopCrossEye,
  boopShake,
  dizzyEndShake,
  earPose,
  earTarget,
  headTarget,
  isTailKey,
  petZone,
  polylineDistance,
  tapZone,
  vignetteHead,
  windowStrokeSpot,
  type TailKeyMode3D,
  wakeShake,
} from './pose';
import { REACTION } from '../shared/reactions';
import { FrameLoop3D, pacedMode } from './pacing';
import { type PlazaCharacter, plazaSignature } from './plazaSignature';
import {
  type CharacterAdapter,
  type CharacterHost,
  type TapZone,
  adapterReady,
  createFrameState,
} from './characterAdapter';
import { type Palette, type RenderStyle, buildPalette } from './palette';
import { StageController, type StageGeometry, type StageHost } from './handoverFilm';
import { FilmPictureStage } from './filmPicture';
import { CameraRig, DESK_ANCHOR } from './cameraRig';
import { croppedDataUrl } from './snapshotCrop';
import {
  type FilmHost,
  HandoverDirector,
  castViewMatches,
  filmFrameRate,
  filmInterrupted,
} from './handoverDirector';
import { YOWL_CUE } from '../sound/yowl';
import type { ReactionSounds } from './reactionSounds';
import { CuePlayer } from './cuePlayer';
import { MoodMarks } from './moodMarks';
import { PurrVoice } from './purr';

export type { ReactionSounds } from './reactionSounds';

export { HANDOVER_CATS, HANDOVER_YOWL_MIN_SCENE_TIME } from './handoverDirector';

const LOG = '[Purrlin-3D]';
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

interface Attempt {
  api: 'webgl2';
  aa: boolean;
  attrs: WebGLContextAttributes;
}

const ATTEMPTS: Attempt[] = [
  {
    api: 'webgl2',
    aa: true,
    attrs: {
      alpha: true,
      depth: true,
      stencil: false,
      premultipliedAlpha: true,
      antialias: true,
      powerPreference: 'low-power',
      failIfMajorPerformanceCaveat: false,
    },
  },
  {
    api: 'webgl2',
    aa: false,
    attrs: {
      alpha: true,
      depth: true,
      stencil: false,
      premultipliedAlpha: true,
      antialias: false,
      failIfMajorPerformanceCaveat: false,
    },
  },
  { api: 'webgl2', aa: false, attrs: { alpha: true, antialias: false } },
];

/** The larger of two deflections, keeping its sign. */
const maxAbs = (a: number, b: number) => (Math.abs(a) >= Math.abs(b) ? a : b);

const errText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Tries the WebGL 2 contexts in order; throws a text listing what failed. */
export function createRenderer(
  canvas: HTMLCanvasElement,
  log: Pick<Console, 'info'> = console,
): THREE.WebGLRenderer {
  const failures: string[] = [];
  for (const a of ATTEMPTS) {
    const name = `${a.api}(aa=${a.aa})`;
    let ctx: WebGL2RenderingContext | null = null;
    try {
      ctx = canvas.getContext(a.api, a.attrs) as WebGL2RenderingContext | null;
    } catch (e) {
      failures.push(`${name}: ${errText(e)}`);
      continue;
    }
    if (!ctx || ctx.isContextLost()) {
      failures.push(`${name}: null`);
      continue;
    }
    try {
      const renderer = new THREE.WebGLRenderer({
        canvas,
        context: ctx,
        ...a.attrs,
      } as THREE.WebGLRendererParameters);
      let version = 'unknown',
        gpu = 'unknown';
      try {
        version = String(ctx.getParameter(ctx.VERSION) ?? 'unknown');
        const dbg = ctx.getExtension('WEBGL_debug_renderer_info');
        gpu = String(
          ctx.getParameter(dbg ? dbg.UNMASKED_RENDERER_WEBGL : ctx.RENDERER) ?? 'unknown',
        );
      } catch {
        // Unreadable strings stay "unknown".
      }
      log.info(
        `${LOG} initialized: api=${a.api} aa=${a.aa} rev=${THREE.REVISION} version=${version} renderer=${gpu}`,
      );
      return renderer;
    } catch (e) {
      failures.push(`${name} renderer: ${errText(e)}`);
    }
  }
  throw new Error(`WebGL unavailable (${failures.slice(0, 6).join('; ')})`);
}

interface PawState {
  key: string | null;
  vk: number;
  held: boolean;
  strikeAt: number;
  depthShare: number;
  spring: VecSpring;
}

const TMP = { a: new THREE.Vector3(), b: new THREE.Vector3(), c: new THREE.Vector3() };

/** The moods one frame's steps share, read once after the behaviour stepped. */
interface FrameMood {
  vg: Behaviour['vignette'];
  vh: ReturnType<typeof vignetteHead> | null;
  typing: boolean;
  /** Scruff, cross and curiosity, clamped. */
  k: number;
  x: number;
  Q: number;
  sleep: number;
}

/** The head's gaze and angles this frame. */
interface HeadAngles {
  gx: number;
  gy: number;
  yaw: number;
  pitch: number;
  roll: number;
}

/** The body's bend, squash and swell this frame; `squashKick` is the squash spring's own. */
interface BodyShape {
  bendX: number;
  bendZ: number;
  squash: number;
  swell: number;
  squashKick: number;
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
  private readonly renderer: THREE.WebGLRenderer;
  private readonly canvas: HTMLCanvasElement;
  private readonly embedded: boolean;
  private readonly sched: Scheduler;
  private readonly loop: FrameLoop3D;
  private disposed = false;
  private contextLost = false;
  private readonly onContextRestored = () => {
    this.contextLost = false;
    // The restored canvas is blank.
    this.drawn.reset();
    this.applyChroma();
    this.wakeRendering();
  };
  private readonly onContextLostEvent = () => {
    this.contextLost = true;
  };

  private renderScale = 1;
  private chroma: string | null = null;
  private style: RenderStyle = '3d';
  private skin: CatSkinConfig | null = null;
  private palette: Palette = buildPalette({ id: 'black', builtin: true });
  private aspect = 1.35;
  private readonly cameraRig = new CameraRig(this.camera);

  private time = 0;
  private lastInputAt = 0;
  readonly behaviour: Behaviour;
  private readonly random: () => number;
  private readonly effects: Effects;
  /** What the canvas shows, as far as the frame loop drew it. */
  private readonly drawn = new SceneSummary();
  private readonly shown = new ShownTick();
  private readonly keyBubbles = new KeyBubbles3D();
  private readonly treat: Treat3D;
  private readonly pouch = new Pouch3D();
  private readonly devices: DeskDevices;
  private readonly pad: Gamepad3D;
  private readonly tabletProp: Tablet3D;
  private readonly mouth = new THREE.Vector3();
  readonly accessories: Accessories;
  readonly headwear: Headwear;
  private readonly marks: MoodMarks;
  private readonly sound: ReactionSounds | null;
  private readonly purr: PurrVoice;
  private readonly cues: CuePlayer;
  private lastMouseMoveAt = -Infinity;
  private lastKeyAt = -Infinity;
  private blink = 0;
  /** The idle vignette's body amounts, eased from its envelopes. */
  private readonly vig: VignetteBody & { kneadPhase: number } = { ...restingBody(), kneadPhase: 0 };
  private blinkAt = 0;
  private nextBlinkAt = 2.8;
  private readonly gaze = { x: new Spring(0, 0, 3, 0.8), y: new Spring(0, 0, 3, 0.8) };
  private gazeTarget = { x: 0, y: 0 };
  private eyeGazeMode: 'window' | 'screen' = 'screen';
  private screenAnchor = { x: 0.5, y: 0.5 };
  private readonly bodyShift = new Spring(0, 0, 3, 0.75);
  private readonly paws: Record<Side, PawState>;
  private readonly heldKeys = new Map<number, { id: string; side: Side }>();
  private mouseDown = { left: false, right: false };
  private tailMode = 'smart';
  private tailKeyIds: string[] = [];
  private headphones = false;
  private thinking = false;
  private dragging = false;
  private gameActive = false;
  private mouseStyle = 'classic';
  private collar = 'none';
  private crown = false;
  private hat = false;
  private readonly knit: Knitting;
  private readonly knitProps = new Knit3D();
  private externalHook: ((t: number) => void) | null = null;
  private readonly handover: HandoverDirector;
  private readonly filmPicture: FilmPictureStage;
  private readonly stage: StageController | null;
  private stageGeometry: StageGeometry | null = null;
  private readonly raycaster = new THREE.Raycaster();
  private readonly tail: Tail3D;
  private eyeElement: EyeElement = 'open';
  // Characters other than the seated cat: rivad's adapter, made once on demand.
  private rivad: CharacterAdapter | null = null;
  private rivadLoading = false;
  private activeAdapter: CharacterAdapter | null = null;
  private readonly frameState = createFrameState();
  private plaza: CharacterAdapter | null = null;
  private plazaSig = '';
  private plazaToken = 0;

  constructor(canvas: HTMLCanvasElement, options: Engine3DOptions = {}) {
    this.canvas = canvas;
    this.embedded = !!options.embedded;
    this.sound = options.sound ?? null;
    this.random = options.random ?? Math.random;
    this.effects = new Effects(this.random);
    this.treat = new Treat3D(this.random);
    this.behaviour = new Behaviour({ embedded: this.embedded, random: this.random });
    this.knit = new Knitting(this.random, (view, reason) => this.onKnittingChange?.(view, reason));
    this.behaviour.sleepGate = () => this.knit.sleepOrKnit(this.knitWorld());
    this.sched = options.scheduler ?? browserScheduler();
    this.stage = options.stageHost
      ? new StageController(
          options.stageHost,
          this.sched,
          () => ({ width: this.canvas.clientWidth, height: this.canvas.clientHeight }),
          (g) => {
            this.stageGeometry = g;
            this.resize();
          },
        )
      : null;
    this.filmPicture = new FilmPictureStage(this.scene, DESK_ANCHOR);
    this.handover = new HandoverDirector(this.filmHost(), this.stage);
    this.renderer = createRenderer(canvas);
    const r = this.renderer;
    r.setPixelRatio(
      Math.min(1.25, typeof window !== 'undefined' ? window.devicePixelRatio || 1 : 1),
    );
    r.setClearColor(0x000000, 0);
    r.outputColorSpace = THREE.SRGBColorSpace;
    r.localClippingEnabled = true;
    canvas.addEventListener('webglcontextrestored', this.onContextRestored);
    canvas.addEventListener('webglcontextlost', this.onContextLostEvent);

    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x8a8f9c, 1.6));
    const key = new THREE.DirectionalLight(0xffffff, 1.9);
    key.position.set(-0.2785, 0.7361, 0.6167).multiplyScalar(10);
    this.scene.add(key);
    const fill = new THREE.DirectionalLight(0xffffff, 0.5);
    fill.position.set(0.751, 0.3108, 0.5827).multiplyScalar(10);
    this.scene.add(fill);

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
      this.knitProps.group,
    );
    this.treat.onUpdate = (st) => this.onTreatUpdate?.(st);
    this.devices = new DeskDevices(this.desk, HOME);
    this.pad = this.devices.pad;
    this.tabletProp = this.devices.tablet;
    this.tail = new Tail3D(this.cat, this.desk, this.pad, HOME);
    this.accessories = new Accessories(this.cat, this.random);
    this.headwear = new Headwear(this.cat.headMount);
    this.marks = new MoodMarks(this.effects, this.cat.headMount);
    this.purr = new PurrVoice(this.sound);
    this.cues = new CuePlayer(
      this.effects,
      { root: this.cat.root, headMount: this.cat.headMount, tailTip: () => this.tail.tip },
      this.sound,
      this.random,
    );
    this.paws = {
      [-1]: this.newPaw(-1),
      [1]: this.newPaw(1),
    } as Record<Side, PawState>;
    this.loop = new FrameLoop3D(
      {
        frame: (dt, t, shownStepMs) => this.frame(dt, t, shownStepMs),
        isActive: (t) => this.isActive(t),
        sleepAmount: () => this.behaviour.sleep,
        knitting: () =>
          this.knit.active
            ? {
                amount: this.knit.amount,
                fast: this.knit.timeScale > 1,
                sessionMs: this.knit.sessionSeconds * 1000,
              }
            : null,
        hasTransients: () => this.effects.count > 0,
        embedded: this.embedded,
        releaseCaches: () => this.releaseCachedResources(),
        onDeepSleep: () => this.onDeepSleep?.(),
      },
      this.sched,
    );
    this.lastInputAt = this.sched.now();
    this.setCatSkin(
      options.skin ?? { id: 'black', name: 'black', builtin: true, furColor: '#141314' },
    );
    this.applyChroma();
    this.resize();
  }

  private newPaw(side: Side): PawState {
    const spring = new VecSpring(9, 0.8);
    spring.set(this.cat.restHand(side));
    return { key: null, vk: 0, held: false, strikeAt: -Infinity, depthShare: 1, spring };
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
    this.chroma = typeof colour === 'string' && colour.trim() ? colour.trim() : null;
    this.applyChroma();
    this.wakeRendering();
  }

  private applyChroma(): void {
    if (this.chroma) this.renderer.setClearColor(new THREE.Color(this.chroma), 1);
    else this.renderer.setClearColor(0x000000, 0);
    const show = !this.chroma;
    this.cat.shadow.visible = show;
    for (const s of this.desk.shadows) s.visible = show;
  }

  resize(): void {
    if (this.disposed) return;
    const parent = this.canvas.parentElement;
    let w = parent?.clientWidth || this.canvas.clientWidth || 640;
    let h = parent?.clientHeight || this.canvas.clientHeight || 420;
    w = Math.max(1, w);
    h = Math.max(1, h);
    this.renderer.setSize(w, h, false);
    this.aspect = w / h;
    this.camera.clearViewOffset();
    this.cameraRig.invalidate();
    this.wakeRendering();
  }

  wakeRendering(): void {
    if (this.disposed) return;
    this.loop.wake();
  }

  renderSnapshot(): void {
    if (this.disposed || this.isContextLost()) return;
    this.scene.updateMatrixWorld();
    this.renderer.render(this.scene, this.camera);
  }

  isContextLost(): boolean {
    if (this.disposed || this.contextLost) return true;
    try {
      return this.renderer.getContext().isContextLost();
    } catch {
      return true;
    }
  }

  releaseCachedResources(): void {
    if (!this.treat.visible) this.pouch.releaseTextures();
    // A character that is not shown is rebuilt when it is next chosen.
    if (this.rivad && this.rivad !== this.activeAdapter) {
      this.rivad.dispose();
      this.rivad = null;
    }
  }

  dispose(): void {
    if (this.disposed) return;
    this.loop.stop();
    this.disposed = true;
    this.handover.dispose();
    this.dropFilmCanvas();
    this.canvas.removeEventListener('webglcontextrestored', this.onContextRestored);
    this.canvas.removeEventListener('webglcontextlost', this.onContextLostEvent);
    this.rivad?.dispose();
    this.plaza?.dispose();
    this.rivad = this.plaza = this.activeAdapter = null;
    this.accessories.dispose();
    this.headwear.dispose();
    this.pouch.dispose();
    this.knitProps.dispose();
    this.devices.dispose();
    this.effects.dispose();
    this.keyBubbles.dispose();
    this.cat.dispose();
    this.desk.dispose();
    this.renderer.renderLists.dispose();
    this.renderer.dispose();
    this.renderer.forceContextLoss();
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
    this.palette = p;
    this.cat.fur.applyPalette(p, skin.spots);
    const fm = this.cat.faceMaterials;
    fm.whisker.color.set(p.whisker);
    fm.whisker.opacity = p.whiskerOpacity;
    fm.toe.color.set(p.toe);
    fm.lid.color.set(p.lid);
    fm.nose.color.set(p.nose ?? '#ee8e9e');
    fm.nose.visible = p.nose !== null;
    fm.mouth.color.set(p.mouth ?? '#5c524c');
    fm.mouth.visible = p.mouth !== null;
    fm.brow.color.set(p.eyebrow ?? '#4a3d35');
    fm.blush.color.set(p.blush ?? '#f4889e');
    const dark = p.isDarkFur;
    this.cat.eyeMaterials.forEach((m, i) => {
      const right = i === 1 && p.rightEyeTop;
      const u = m.uniforms;
      setColour(u.eyeTop!, right ? p.rightEyeTop! : p.eyeTop);
      setColour(u.eyeBottom!, right ? (p.rightEyeBottom ?? p.eyeBottom) : p.eyeBottom);
      setColour(u.pupilColor!, p.pupil);
      setColour(u.lashColor!, dark ? '#0b0c10' : p.lid);
      u.pupilShape!.value = PUPIL_CODES[contour.pupilShape as keyof typeof PUPIL_CODES] ?? 0;
      u.restSquint!.value = contour.eyeSquint;
      u.liner!.value = skin.eyeEyeliner === true ? 1 : 0;
      u.limbal!.value = dark ? 0.22 : 0.56;
      u.catchlight!.value = CATCHLIGHT_CODES[p.eyeCatchlightStyle] ?? 0;
      u.lit!.value = this.style === '3d' ? 1 : 0;
    });
    this.desk.setAccentColors(p.accent, p.accentRight);
    this.tabletProp.setAccent(p.accent);
    this.selectAdapter();
    this.applyHeadwear(false);
    this.restPose();
    this.wakeRendering();
  }

  private restPose(): void {
    const sp = this.behaviour.springs;
    sp.pitch.set(-0.04);
    sp.yaw.set(0);
    sp.roll.set(0);
    sp.squash.set(0);
    this.bodyShift.set(0);
    for (const side of [-1, 1] as Side[]) {
      const p = this.paws[side];
      p.key = null;
      p.held = false;
      p.spring.set(this.cat.restHand(side));
    }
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
    if (!this.accessories.getNameTagConfig().enabled || !this.clientRay(x, y)) return false;
    return this.raycaster.intersectObjects(this.accessories.hitMeshes, false).length > 0;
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
    this.crown = on === true;
    const hatOff = this.crown && this.knit.record.wearSantaHat;
    if (this.crown) {
      this.hat = false;
      this.knit.setState({ wearSantaHat: false });
    }
    this.applyHeadwear(false);
    if (hatOff) this.knit.emit('hat', true);
  }
  setSantaHatVisible(on: boolean, animate = true): void {
    this.hat = on === true;
    if (this.hat) this.crown = false;
    this.knit.setState(
      this.hat ? { santaHatUnlocked: true, wearSantaHat: true } : { wearSantaHat: false },
    );
    this.applyHeadwear(animate);
    this.knit.emit('hat', true);
  }

  // --- knitting ---------------------------------------------------------------------------------

  /** Merges the record's fields; a change of the hat's state shows or hides it. */
  setKnittingState(partial: unknown): void {
    if (!this.knit.setState(partial)) return;
    const r = this.knit.record;
    this.hat = r.santaHatUnlocked && r.wearSantaHat;
    if (this.hat) this.crown = false;
    this.applyHeadwear(false);
    this.knit.emit('hat', true);
  }
  setKnittingEnabled(on: boolean): void {
    const was = this.knit.record.enabled;
    this.knit.setState({ enabled: on === true });
    if (on !== true) this.knit.active = false;
    if (was !== this.knit.record.enabled || on !== true) this.knit.emit('stop', true);
    this.wakeRendering();
  }
  setKnittingTimeScale(x: number): void {
    this.knit.setTimeScale(x);
  }
  setKnittingProgress(fraction: number): void {
    if (this.knit.setProgress(fraction)) this.celebrateHat();
    else if (!this.knit.record.wearSantaHat && this.hat) {
      this.hat = false;
      this.applyHeadwear(true);
    }
    this.wakeRendering();
  }
  startKnittingDemo(): void {
    if (this.knitBlocked()) return;
    this.behaviour.wake('gentle');
    this.knit.seenInput(this.behaviour.lastInput);
    this.knit.finishedThisIdle = false;
    if (!this.knit.active) this.beginKnitting();
    this.wakeRendering();
  }
  stopKnitting(): void {
    this.knit.stop();
    this.wakeRendering();
  }
  getKnittingSnapshot(): unknown {
    return this.knit.view();
  }

  private beginKnitting(): void {
    const b = this.behaviour;
    b.vignette = null;
    b.temper.soothe();
    this.knit.begin();
  }

  /** This character may not knit: the whale, an adapter's own action, or an activity's scene. */
  private knitBlocked(): boolean {
    if (this.skin?.id === 'fintoro') return true;
    if (this.activeAdapter?.isActionBlockingKnit?.()) return true;
    return this.externalHook !== null || this.handover.playing();
  }

  private knitWorld(): KnitWorld {
    const b = this.behaviour;
    return {
      now: b.now,
      idle: b.idleSeconds,
      inputAt: b.lastInput,
      abrupt: b.lastWake === 'abrupt',
      asleep: b.asleep,
      privacy: this.privacyMode,
      busy: knitBusy(
        b,
        this.treat.active,
        this.devices.has('trackpad') ? this.desk.pad.points.length : 0,
      ),
      blocked: this.knitBlocked(),
      displayAwake: !this.loop.displaySleeping,
    };
  }

  /** The hat is done: it pops onto the head with hearts and sparkles. */
  private celebrateHat(): void {
    const b = this.behaviour;
    this.hat = true;
    this.crown = false;
    this.applyHeadwear(true);
    this.headwear.popBig();
    b.springs.squash.kick(-0.42);
    b.springs.ears.kick(2.4);
    b.lastInput = b.now;
    this.knit.seenInput(b.now);
    this.cues.play([
      { kind: 'effect', effect: 'heart', at: 'head', count: 1 },
      { kind: 'effect', effect: 'sparkle', at: 'head', count: 2 },
    ]);
  }

  private stepKnitting(dt: number): void {
    const b = this.behaviour;
    const out = this.knit.step(dt, this.knitWorld());
    b.knitting = this.knit.active;
    if (out.startle) {
      b.springs.squash.kick(-0.26);
      b.springs.ears.kick(1.45);
    }
    if (out.unlocked) this.celebrateHat();
    if (out.sleep) b.fallAsleep();
  }

  /** The character shown instead of the cat (rivad, a plaza figure), ready or not; none for the cat. */
  get activeCustomAdapter(): CharacterAdapter | null {
    return this.activeAdapter;
  }

  /** fintoro and rivad: no hats, no treats. */
  private special(): boolean {
    return this.skin?.id === 'fintoro' || this.skin?.id === 'rivad';
  }

  /**
   * Hat and crown hang on a ready character's head-top mount, or nowhere when it has none; else on
   * the cat's head, unless it is one of the special characters.
   */
  private applyHeadwear(animate: boolean): void {
    const a = adapterReady(this.activeAdapter) ? this.activeAdapter : null;
    const fit = a?.getAccessoryFit() ?? null;
    const mount = fit?.allowedSlots.includes('headTop') ? fit.headTopMount : null;
    const wears = a ? !!mount : !this.special();
    this.headwear.mountOn(mount ?? this.cat.headMount, !!mount);
    this.headwear.setCrown(this.crown && wears);
    if (this.hat && wears) this.headwear.setSantaHat(true, animate);
    else if (this.headwear.hatWorn || this.headwear.hatShown)
      this.headwear.setSantaHat(false, animate);
    this.wakeRendering();
  }
  /** rivad replaces the seated cat in 3D; its module loads on first use. */
  private selectAdapter(): void {
    const wantRivad = this.skin?.id === 'rivad' && this.style === '3d';
    if (wantRivad && !this.rivad && !this.rivadLoading) {
      this.rivadLoading = true;
      import('./rivadCharacter3d')
        .then((m) => {
          this.rivadLoading = false;
          if (this.disposed) return;
          this.rivad = new m.RivadCharacter3D(
            this.characterHost(),
            this.sound?.getExternalSfxVolume
              ? { getExternalSfxVolume: () => this.sound!.getExternalSfxVolume!() }
              : null,
          );
          this.scene.add(this.rivad.root);
          this.selectAdapter();
        })
        .catch((e) => {
          this.rivadLoading = false;
          console.warn(`${LOG} failed to lazy-load custom character adapter:`, e);
        });
    }
    const next = wantRivad ? this.rivad : this.plaza;
    if (next !== this.activeAdapter) this.activeAdapter?.setVisible(false);
    this.activeAdapter = next;
    if (next) {
      next.setVisible(true);
      next.preload();
    }
    this.showSeatedCat(!adapterReady(this.activeAdapter));
    this.wakeRendering();
  }

  private showSeatedCat(on: boolean): void {
    this.cat.root.visible = on;
    this.cat.shadow.visible = on;
  }

  private characterHost(): CharacterHost {
    return {
      desk: this.desk,
      getPawKeyIds: () => ({ left: this.paws[-1].key, right: this.paws[1].key }),
      warmupGpu: async (group, lights, textures) => {
        if (this.disposed || this.contextLost) return;
        const shown = [group.visible, lights?.visible ?? false];
        group.visible = true;
        if (lights) lights.visible = true;
        try {
          for (const t of textures) this.renderer.initTexture(t);
          await this.renderer.compileAsync(group, this.camera, this.scene);
          if (this.disposed) return;
          const target = new THREE.WebGLRenderTarget(1, 1);
          const before = this.renderer.getRenderTarget();
          this.renderer.setRenderTarget(target);
          this.renderer.render(group, this.camera);
          this.renderer.setRenderTarget(before);
          target.dispose();
        } finally {
          group.visible = shown[0]!;
          if (lights) lights.visible = shown[1]!;
        }
      },
      onLoaded: () => {
        if (this.disposed) return;
        if (this.activeAdapter && adapterReady(this.activeAdapter)) this.showSeatedCat(false);
        this.applyHeadwear(false);
        this.wakeRendering();
      },
    };
  }

  /** The seated cat's state, handed to the active character every frame. */
  private updateAdapter(dt: number, tMs: number): void {
    const a = this.activeAdapter;
    if (!a) return;
    const f = this.frameState;
    const b = this.behaviour;
    f.elapsed = this.time;
    f.dt = dt;
    f.rootPos.copy(this.cat.root.position);
    f.rootRot.copy(this.cat.root.rotation);
    f.rootScale = this.cat.root.scale.x;
    for (const side of [-1, 1] as Side[]) {
      const p = this.paws[side];
      const struck = !!p.key && (p.held || tMs - p.strikeAt < 520);
      const world = side < 0 ? f.leftPawWorld : f.rightPawWorld;
      if (struck) this.desk.pawKeyTopWorld(p.key, side, world);
      else this.cat.root.localToWorld(world.copy(p.spring.value));
      const mousing =
        side < 0 &&
        (this.mouseDown.left || this.mouseDown.right || tMs - this.lastMouseMoveAt < 2200);
      const mode = this.privacyMode ? 'privacy' : struck ? 'key' : mousing ? 'mouse' : 'rest';
      if (side < 0) {
        f.leftPawActive = struck || mousing;
        f.leftPawDown = p.held;
        f.leftPawMode = mode;
      } else {
        f.rightPawActive = struck;
        f.rightPawDown = p.held;
        f.rightPawMode = mode === 'mouse' ? 'rest' : mode;
      }
    }
    f.lookX = clamp(this.gaze.x.x, -1, 1);
    f.lookY = clamp(this.gaze.y.x, -1, 1);
    f.blinkAmt = this.blink;
    f.happyAmt = Math.max(b.squint, b.chin, b.petted ? 0.85 : 0);
    f.sleepAmt = b.sleep;
    f.privacyAmt = this.privacyMode ? 1 : 0;
    f.mouseActive = tMs - this.lastMouseMoveAt < 2200;
    f.mouseLeftDown = this.mouseDown.left;
    f.mouseRightDown = this.mouseDown.right;
    f.peekEdge = b.peekEdge;
    f.peekAmt = b.peekEdge === 'none' ? 0 : 1;
    f.thinkAmt = b.thinkingAmt;
    f.thinkPhase = b.thinkPhase;
    f.knitAmt = this.knit.amount;
    f.knitPhase = this.knit.phase;
    f.knitGlanceAmt = this.knit.glance;
    if (this.knit.amount > 0.06 && !this.privacyMode) {
      if (!f.rightPawActive) f.rightPawMode = 'knit';
      if (!f.leftPawActive) f.leftPawMode = 'knit';
    }
    f.renderStyle = this.style;
    if (this.skin) f.skin = this.skin;
    a.update(f);
    if (adapterReady(a) === this.cat.root.visible) this.showSeatedCat(!adapterReady(a));
  }

  /**
   * The plaza character of the current skin, or none. `siteBase` is the community site's address:
   * its own origin may serve models besides any https address.
   */
  setPlazaCustomCharacter(character: unknown, siteBase = ''): void {
    if (this.disposed) return;
    const c = (
      character && typeof character === 'object' ? character : null
    ) as PlazaCharacter | null;
    const sig = plazaSignature(c);
    const rivad = this.skin?.id === 'rivad';
    if (sig === this.plazaSig && (this.plaza || !c)) {
      if (this.plaza && !rivad) this.activatePlaza(this.plaza);
      return;
    }
    this.plazaSig = sig;
    const token = ++this.plazaToken;
    if (this.plaza) {
      if (this.activeAdapter === this.plaza) this.activeAdapter = null;
      this.plaza.setVisible(false);
      this.plaza.dispose();
      this.plaza = null;
    }
    const usable = c?.kind === 'glb_3d' ? !!c.glb3d : c?.kind === 'procedural_3d';
    if (!c || !usable) {
      if (!rivad) this.showSeatedCat(!adapterReady(this.activeAdapter));
      this.applyHeadwear(false);
      this.wakeRendering();
      return;
    }
    import('./plazaCharacter3d')
      .then((m) => {
        if (this.disposed || token !== this.plazaToken) return;
        const a: CharacterAdapter =
          c.kind === 'procedural_3d'
            ? new m.PlazaProcedural3DAdapter(c.id, c.procedural3d ?? {})
            : new m.PlazaGlb3DAdapter(
                c.id,
                c.glb3d!,
                () => {
                  if (this.disposed || token !== this.plazaToken) return;
                  if (this.activeAdapter === a) this.showSeatedCat(false);
                  this.applyHeadwear(false);
                  this.wakeRendering();
                },
                siteBase,
              );
        this.plaza = a;
        this.scene.add(a.root);
        a.setVisible(false);
        if (this.skin?.id !== 'rivad') {
          this.stopTreatMode();
          this.activatePlaza(a);
        }
      })
      .catch((e) => console.warn(`${LOG} failed to lazy-load Plaza 3D character:`, e));
  }

  private activatePlaza(a: CharacterAdapter): void {
    if (this.activeAdapter && this.activeAdapter !== a) this.activeAdapter.setVisible(false);
    this.activeAdapter = a;
    a.setVisible(true);
    a.preload();
    this.showSeatedCat(!adapterReady(a));
    this.applyHeadwear(false);
    this.wakeRendering();
  }
  // --- the hand-over film ----------------------------------------------------------------------

  private filmInterrupted(): boolean {
    const b = this.behaviour;
    return filmInterrupted({
      privacy: this.privacyMode,
      treat: this.treat.active,
      peekEdge: b.peekEdge,
      peekPreview: b.peekPreview,
      dragging: this.dragging,
      scruff: b.springs.scruff.x,
    });
  }

  private filmHost(): FilmHost {
    // The film's actors, caches and canvases are this engine's own, loaded with the first film.
    let studio: ActorStudio | null = null;
    return {
      sched: this.sched,
      disposed: () => this.disposed,
      viewMatches: () =>
        castViewMatches(this.style, this.cameraRig.orbitTarget, this.cameraRig.orbit),
      interrupted: () => this.filmInterrupted(),
      currentSkin: () => this.skin,
      setSkin: (skin) => this.setCatSkin(skin),
      frameRate: () => filmFrameRate(pacedMode(this.gameActive, this.loop.fpsCap).fps),
      loadScene: async (from, to, isCancelled) => {
        const { ActorStudio } = await import('../handover/studio');
        studio ??= new ActorStudio({
          layerFlushed: () => this.dropFilmCanvas(),
          cacheFlushed: () => this.onDeepSleep?.(),
          trimAsked: () => this.onDeepSleep?.(),
        });
        const wear = () => ({ collar: this.collar, headphones: this.headphones });
        return studio.prepare(from, to, wear, isCancelled);
      },
      openPicture: () => this.filmPicture.open(this.pixelsPerUnitAtAnchor()),
      launched: () => {
        this.behaviour.wake('gentle');
        this.behaviour.vignette = null;
        this.lastInputAt = this.sched.now();
        this.sound?.prewarmHandoverYowl?.();
        this.wakeRendering();
      },
      playing: () => {
        this.restPose();
        this.showSeatedCat(false);
      },
      released: (stopYowl) => {
        if (stopYowl) this.sound?.stopHandoverYowl?.();
        this.showSeatedCat(!adapterReady(this.activeAdapter));
        this.wakeRendering();
      },
      finished: (completed) => {
        this.restPose();
        this.lastInputAt = this.sched.now();
        if (completed) this.lastMouseMoveAt = -Infinity;
      },
      yowl: () => this.sound?.playHandoverSquabble?.('cat', 'cat', 'short'),
      yowlCue: YOWL_CUE.cueSeconds,
      deepSleep: () => this.onDeepSleep?.(),
      wake: () => this.wakeRendering(),
      report: (time) => {
        if (time === null) delete this.canvas.dataset.filmTime;
        else this.canvas.dataset.filmTime = time.toFixed(3);
      },
    };
  }

  /** Switches cats, with the hand-over film when both are built-in cast cats. */
  transitionToSkin(next: CatSkinConfig, previous?: CatSkinConfig | null): void {
    this.handover.transition(next, previous);
  }

  /** One frame of the film instead of the normal update; false when no film runs. */
  private filmFrame(): boolean {
    if (!this.handover.frame()) return false;
    // Behind the film the seated cat does not purr.
    this.purr.silence();
    return true;
  }

  /** Lets go of the kept picture canvas while no film shows on it. */
  private dropFilmCanvas(): void {
    if (!this.handover.playing()) this.filmPicture.release();
  }

  /** Screen pixels per world unit at the camera anchor, in the drawing buffer. */
  private pixelsPerUnitAtAnchor(): number {
    return this.cameraRig.pixelsPerUnitAtAnchor(
      this.renderer.getDrawingBufferSize(new THREE.Vector2()).y,
    );
  }

  cancelHandover(): void {
    this.handover.cancel();
  }

  isHandoverActive(): boolean {
    return this.handover.active();
  }

  /** The native side ended the stage: only this engine's own stage ends its film. */
  onDesktopStageCancelled(stageId: unknown): void {
    this.handover.stageCancelled(stageId);
  }

  // --- treat feeding ---------------------------------------------------------------------------

  /** The mouth in world space (head-local just below the nose, in front of the face). */
  private mouthWorld(out: THREE.Vector3): THREE.Vector3 {
    const y = -0.105;
    const depth = this.cat.radii
      ? surfaceDepth(this.cat.radii, this.cat.contour?.jawSquareness ?? 0, 0, y)
      : 0.5;
    this.cat.root.updateMatrixWorld();
    return this.cat.headMount.localToWorld(out.set(0, y, depth + 0.06));
  }

  startTreatMode(flavor?: unknown): void {
    if (this.disposed || this.special()) return;
    this.behaviour.startTreat();
    this.windowStrokes.reset();
    this.treat.start(flavor, this.mouthWorld(this.mouth), this.time);
    this.pouch.setFlavor(this.treat.flavor);
    this.touch();
  }
  stopTreatMode(): void {
    this.treat.stop(this.time);
    this.wakeRendering();
  }
  setTreatFlavor(flavor: unknown): void {
    this.treat.setFlavor(flavor, this.time);
    this.pouch.setFlavor(this.treat.flavor);
    this.wakeRendering();
  }
  /** The pointer holding the pouch (client pixels); its ray meets the plane in front of the mouth. */
  setTreatPointer(clientX: number, clientY: number, squeezing: boolean): void {
    if (this.disposed || !Number.isFinite(clientX) || !Number.isFinite(clientY)) return;
    const r = this.canvas.getBoundingClientRect();
    let point: THREE.Vector3 | null = null;
    if (r.width > 0 && r.height > 0) {
      const ndc = new THREE.Vector2(
        clamp(((clientX - r.left) / r.width) * 2 - 1, -1.05, 1.05),
        clamp(-((clientY - r.top) / r.height) * 2 + 1, -1.05, 1.05),
      );
      this.camera.updateMatrixWorld();
      this.raycaster.setFromCamera(ndc, this.camera);
      const z = this.mouthWorld(this.mouth).z + 0.16;
      const plane = new THREE.Plane(new THREE.Vector3(0, 0, 1), -z);
      point = this.raycaster.ray.intersectPlane(plane, new THREE.Vector3());
    }
    this.treat.setPointer(point, squeezing === true);
    if (this.treat.active) this.touch();
  }
  setTreatAutoDemo(on: boolean): void {
    if (this.disposed || (on && this.special())) return;
    if (on && !this.treat.active) this.behaviour.startTreat();
    this.treat.setAutoDemo(on === true, this.mouthWorld(this.mouth), this.time);
    this.pouch.setFlavor(this.treat.flavor);
    this.touch();
  }
  getTreatStatus(): TreatStatus {
    return this.treat.status();
  }

  /** One frame of treat feeding: the pouch, its sounds and effects, and the squash it gives. */
  private updateTreat(dt: number): void {
    const t = this.treat;
    const b = this.behaviour;
    if (t.active && (this.privacyMode || b.peekEdge !== 'none')) t.stop(this.time);
    b.treatMode = t.active;
    b.treatTracked = t.active && (t.phase === 'tracking' || t.phase === 'approach');
    if (!t.visible) {
      this.pouch.group.visible = false;
      return;
    }
    t.step(dt, this.time, this.mouthWorld(this.mouth));
    b.springs.squash.kick(t.squashKick);
    t.squashKick = 0;
    for (const cue of t.takeCues()) {
      if (cue === 'lick') this.sound?.playTreatLick?.();
      else if (cue === 'swat') this.sound?.playTreatSwat?.();
      else if (cue === 'finish') this.sound?.playTreatFinish?.();
      else this.cues.spawn(cue, 'chin', this.effects.count);
    }
    const lickWave = 0.5 + 0.5 * Math.sin(t.lickPhase);
    this.pouch.update({
      pos: t.pos,
      axis: t.axis,
      amount: t.amount,
      pop: t.pop,
      blob: t.phase === 'licking' ? 1.08 + 0.24 * (1 - lickWave) : t.squeezing ? 1.18 : 0.82,
    });
  }

  /** The gamepad paw target in the cat's own space. */
  private padPaw(side: Side, out: THREE.Vector3): boolean {
    const plan = this.pad.limbs();
    this.pad.toWorld(side < 0 ? plan.left : plan.right, out);
    this.cat.root.updateMatrixWorld();
    this.cat.root.worldToLocal(out);
    return true;
  }

  /** The treat paw targets (the cat's own space): gripping, swatting or bouncing. False otherwise. */
  private treatPaw(side: Side, out: THREE.Vector3): 'grip' | 'swat' | 'bounce' | null {
    const t = this.treat;
    const b = this.behaviour;
    if (!t.active || b.springs.scruff.x >= 0.12 || b.peek >= 0.25) return null;
    if (t.phase === 'afterglow' || t.phase === 'idle') return null;
    this.cat.root.updateMatrixWorld();
    if (t.phase === 'licking') {
      this.cat.root.worldToLocal(t.gripPoint(side, out));
      return 'grip';
    }
    if (t.phase === 'impatient' && side === t.swatSide) {
      const q = t.swatProgress(this.time);
      const to = this.cat.root.worldToLocal(TMP.c.copy(t.pos));
      out.set(0.34 * side, 0.42, 0.62).lerp(to, Math.sin(Math.PI * q));
      return 'swat';
    }
    const approach = t.phase === 'approach';
    const bob = Math.max(0, Math.sin(t.pawBounce + (side > 0 ? Math.PI : 0)));
    out.set(0.3 * side, 0.24 + (approach ? 0.14 : 0.07) * bob, 0.68 + (approach ? 0.08 : 0));
    return 'bounce';
  }

  // --- desk configuration ----------------------------------------------------------------------

  setKeyboardConfig(layout: unknown, orientation: unknown, white: unknown): void {
    const before = `${this.desk.layout}|${this.desk.orientation}`;
    this.desk.rebuildBoard(normalizeLayoutId(layout), orientation, white);
    if (`${this.desk.layout}|${this.desk.orientation}` !== before) {
      this.heldKeys.clear();
      this.restPose();
      this.cameraRig.invalidate();
    }
    this.wakeRendering();
  }
  setTailKeyConfig(mode: unknown, ids: unknown): void {
    this.tailMode = mode === 'custom' || mode === 'edge' || mode === 'off' ? mode : 'smart';
    this.tailKeyIds = Array.isArray(ids)
      ? ids.map((s) => String(s).trim().toLowerCase()).filter(Boolean)
      : [];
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
    this.eyeGazeMode = mode === 'window' ? 'window' : 'screen';
  }
  setScreenGazeAnchor(anchor: { x?: unknown; y?: unknown } | null): void {
    const f = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? clamp(v, 0, 1) : 0.5);
    this.screenAnchor = anchor ? { x: f(anchor.x), y: f(anchor.y) } : { x: 0.5, y: 0.5 };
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
    return adapterReady(this.activeAdapter) ? this.activeAdapter : null;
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
    this.activeAdapter?.onTapZone?.(zone as TapZone);
  }
  applyRemotePet(zone: string, petX: number): void {
    if (this.privacyMode) return;
    this.react((b) => b.applyRemotePet(zone, Number.isFinite(petX) ? petX : 0));
  }

  // --- input ------------------------------------------------------------------------------------

  private touch(): void {
    this.lastInputAt = this.sched.now();
    this.wakeRendering();
  }

  /** Input that wakes the cat: an abrupt wake can startle a sleepy cat. */
  private input(kind: 'gentle' | 'abrupt'): void {
    this.behaviour.wake(kind);
    this.touch();
  }

  private releaseAll(): void {
    this.heldKeys.clear();
    this.tail.drop();
    this.desk.releaseAllKeys();
    for (const side of [-1, 1] as Side[]) this.paws[side].held = false;
  }

  onKeyDown(vk: number, repeat = false, _fromPointer = false, synthetic = false): void {
    if (this.disposed || this.externalHook) return;
    this.touch();
    if (this.privacyMode) {
      if (!repeat && !synthetic) this.behaviour.springs.squash.kick(0.25);
      return;
    }
    const key = this.desk.resolveKey(vk);
    if (!key) return;
    this.behaviour.wake(repeat || synthetic ? 'gentle' : 'abrupt');
    if (!repeat)
      this.activeAdapter?.onKeyDown?.(
        this.desk.keyTopWorld(key.spec.id),
        key.x < 0.05 ? -1 : 1,
        false,
      );
    if (repeat) return;
    this.behaviour.noteKey(!synthetic);
    const now = this.sched.now();
    this.lastKeyAt = now;
    const tailMode = this.tailMode as TailKeyMode3D;
    // rivad has no tail: every key goes to its hands.
    if (
      this.skin?.id !== 'rivad' &&
      isTailKey(
        tailMode,
        this.tailKeyIds,
        { id: key.spec.id, x: key.x },
        this.desk.getBoardWidth(),
        this.behaviour.cross,
      )
    ) {
      this.tail.press(key.spec.id, now);
      this.showKeyBubble(vk, key.spec);
      return;
    }
    const side: Side = key.x < 0.05 ? -1 : 1;
    this.desk.setKeyDown(key.spec.id, true);
    const paw = this.paws[side];
    paw.key = key.spec.id;
    paw.vk = vk;
    paw.held = true;
    paw.strikeAt = now;
    this.heldKeys.set(vk, { id: key.spec.id, side });
    this.accessories.onKeystroke(side);
    this.showKeyBubble(vk, key.spec);
    this.behaviour.springs.squash.kick(0.32 * (synthetic ? 0.42 : 1));
    this.behaviour.springs.pitch.kick(0.75 * (synthetic ? 0.42 : 1));
  }

  private showKeyBubble(vk: number, key: KeyDef): void {
    if (!this.showKeyBubbles || this.devices.has('gamepad')) return;
    const top = this.desk.keyTopWorld(key.id);
    this.keyBubbles.add(bubbleText(vk, key, this.desk.layout), key.id, top, this.time);
  }

  onKeyUp(vk: number): void {
    if (this.disposed) return;
    const held = this.heldKeys.get(vk);
    const key = held?.id ?? this.desk.resolveKey(vk)?.spec.id;
    if (key && this.tail.release(key)) {
      this.keyBubbles.release(key, this.time);
    } else if (key) {
      this.desk.setKeyDown(key, false);
      this.keyBubbles.release(key, this.time);
    }
    this.heldKeys.delete(vk);
    for (const side of [-1, 1] as Side[]) {
      const p = this.paws[side];
      if (p.key === key && (p.vk === vk || !held)) p.held = false;
    }
    this.wakeRendering();
  }

  private lastPointer: { nx: number; ny: number; t: number } | null = null;

  onGlobalMouseMove(nx: number, ny: number): void {
    if (this.disposed || this.externalHook) return;
    const now = this.sched.now();
    const prev = this.lastPointer;
    const d = prev ? Math.hypot(nx - prev.nx, ny - prev.ny) : 0;
    this.lastPointer = { nx, ny, t: now };
    if (prev && d < (this.behaviour.sleep > 0.35 ? 0.006 : 0.0028)) return;
    const b = this.behaviour;
    b.wake('abrupt');
    if (prev && now - prev.t <= 140) b.notePointer(d, nx < this.screenAnchor.x ? -1 : 1);
    this.lastMouseMoveAt = now;
    this.desk.setMouseNormalized(nx, ny);
    this.tabletProp.setPointer(nx, ny);
    this.desk.pad.onPointerMove(nx, ny, this.lastMouseMoveAt);
    if (this.eyeGazeMode === 'screen') {
      this.gazeTarget = {
        x: clamp((nx - this.screenAnchor.x) * 2.2, -1, 1),
        y: clamp((this.screenAnchor.y - ny) * 2.2, -1, 1),
      };
    }
    this.touch();
  }

  private lastWindowCursor: { x: number; y: number } | null = null;
  private readonly windowStrokes = new StrokeDetector3D(0.032, 0.28);

  onWindowCursor(relX: number, relY: number, overCat = false): void {
    if (this.disposed) return;
    this.behaviour.peekHovered = overCat && this.behaviour.peeking;
    const prev = this.lastWindowCursor;
    const step = prev ? Math.hypot(relX - prev.x, relY - prev.y) : Infinity;
    if (step <= 0.0015) return;
    this.lastWindowCursor = { x: relX, y: relY };
    if (this.eyeGazeMode === 'window' && relX >= 0 && relY >= 0) {
      this.gazeTarget = { x: clamp((relX - 0.5) * 2, -1, 1), y: clamp((0.42 - relY) * 2, -1, 1) };
      this.touch();
    }
    if (!overCat) {
      this.windowStrokes.reset();
      return;
    }
    const b = this.behaviour;
    const free =
      !this.mouseDown.left &&
      !this.mouseDown.right &&
      !this.privacyMode &&
      !this.externalHook &&
      !b.booped &&
      step > 0.004 &&
      step !== Infinity;
    if (!this.windowStrokes.move(relX, relY, this.time) || !free) return;
    const spot = windowStrokeSpot(relX, relY);
    if (spot.zone === 'chin') b.scratchChin(0.52);
    else b.pet(0.36, spot.petX);
    this.onInteractionSync?.({ kind: 'pet', ...spot });
    this.touch();
  }

  private readonly pointerStrokes = new StrokeDetector3D(12, 90);
  private lastPagePointer: { x: number; y: number } | null = null;

  /** The tail's control points in client pixels. */
  private tailOnScreen(): { x: number; y: number }[] {
    const r = this.canvas.getBoundingClientRect();
    this.cat.root.updateMatrixWorld();
    this.camera.updateMatrixWorld();
    return this.tail.points.map((p) => {
      const v = this.cat.root.localToWorld(TMP.a.copy(p)).project(this.camera);
      return { x: r.left + ((v.x + 1) / 2) * r.width, y: r.top + ((1 - v.y) / 2) * r.height };
    });
  }

  /**
   * The page's own pointer over the canvas (client pixels). Rubbing the head pets it, rubbing
   * under the jaw scratches the chin. True when the pointer is over a spot that takes a pet (or
   * the tail).
   */
  onPointerMove(clientX: number, clientY: number, inside = true, mayPet = true): boolean {
    if (this.disposed || this.externalHook) return false;
    const now = this.sched.now();
    const prev = this.lastPagePointer;
    this.lastPagePointer = inside ? { x: clientX, y: clientY } : null;
    if (!inside) {
      this.pointerStrokes.reset();
      return false;
    }
    if (prev) {
      const d = Math.hypot(clientX - prev.x, clientY - prev.y) / 1440;
      this.behaviour.notePointer(d, this.behaviour.cursorSide);
    }
    if (now - this.lastKeyAt >= 450) this.lastMouseMoveAt = now;
    const b = this.behaviour;
    const free =
      mayPet &&
      this.skin?.id !== 'rivad' &&
      !this.treat.active &&
      !this.mouseDown.left &&
      !this.mouseDown.right &&
      !b.dragging &&
      !this.privacyMode;
    if (!free || this.canvas.width < 4) {
      this.pointerStrokes.reset();
      return false;
    }
    const tail = polylineDistance(clientX, clientY, this.tailOnScreen());
    if (!this.cat.tailHidden && tail.d <= (tail.tip ? 32 : 28)) return true;
    if (!this.clientRay(clientX, clientY)) return false;
    const hit = this.raycaster.intersectObject(this.cat.root, true)[0];
    const zone = hit
      ? petZone(
          this.cat.headMount.worldToLocal(hit.point.clone()),
          this.cat.root.worldToLocal(hit.point.clone()).y,
          b.peeking,
        )
      : null;
    if (!zone) {
      this.pointerStrokes.reset();
      return false;
    }
    if (this.pointerStrokes.move(clientX, clientY, this.time) && !b.booped) {
      if (zone === 'chin') {
        b.scratchChin(0.45);
        this.onInteractionSync?.({ kind: 'pet', zone: 'chin' });
      } else {
        const local = this.cat.headMount.worldToLocal(hit!.point.clone());
        const petX = clamp(2.5 * local.x, -1, 1);
        b.pet(0.36, petX);
        this.onInteractionSync?.({ kind: 'pet', zone: 'head', petX });
      }
      this.touch();
    }
    return true;
  }

  onMouseDown(button: string): void {
    if (this.disposed || this.externalHook) return;
    const b = button === 'right' ? 'right' : 'left';
    this.mouseDown[b] = true;
    this.desk.setMouseButton(b, true);
    if (this.devices.has('trackpad')) this.desk.pad.press(null, this.sched.now());
    this.lastMouseMoveAt = this.sched.now();
    this.behaviour.springs.squash.kick(0.24);
    this.input('abrupt');
  }

  onMouseUp(button: string): void {
    if (this.disposed) return;
    const b = button === 'right' ? 'right' : 'left';
    this.mouseDown[b] = false;
    this.desk.setMouseButton(b, false);
    this.wakeRendering();
  }

  onMouseWheel(delta: number): void {
    this.lastMouseMoveAt = this.sched.now();
    this.desk.pad.onScroll(delta, this.lastMouseMoveAt);
    this.input('abrupt');
  }

  onTrackpad(points: unknown): void {
    if (this.disposed || this.externalHook || !this.devices.has('trackpad')) return;
    const list = Array.isArray(points)
      ? points.filter(
          (p): p is { id: number; x: number; y: number } =>
            !!p && Number.isFinite(p.x) && Number.isFinite(p.y),
        )
      : [];
    this.desk.setContacts(list, this.sched.now());
    if (list.length > 0) {
      this.lastMouseMoveAt = this.sched.now();
      this.input('abrupt');
    } else this.touch();
  }
  onGamepadState(snapshot?: unknown): void {
    if (this.disposed || this.externalHook) return;
    const { live, presses } = this.pad.setState(snapshot, this.sched.now());
    for (let i = 0; i < presses; i++) this.behaviour.noteStroke();
    if (presses > 0) this.behaviour.springs.squash.kick(0.18);
    if (live) this.input('gentle');
    else this.touch();
  }

  /** Playing the gamepad: shown, awake, not private, not held up or peeking. */
  private gamepadPose(): boolean {
    const b = this.behaviour;
    return (
      this.devices.has('gamepad') &&
      !b.asleep &&
      !this.privacyMode &&
      b.springs.scruff.x < 0.12 &&
      b.peek < 0.25
    );
  }
  onPrivacyTyping(): void {
    if (this.privacyMode) this.behaviour.springs.squash.kick(0.22);
    this.touch();
  }
  wake(kind: 'gentle' | 'abrupt' = 'gentle'): void {
    this.input(kind === 'abrupt' ? 'abrupt' : 'gentle');
  }

  private clientRay(x: number, y: number): boolean {
    const r = this.canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return false;
    const ndc = new THREE.Vector2(
      ((x - r.left) / r.width) * 2 - 1,
      -((y - r.top) / r.height) * 2 + 1,
    );
    this.scene.updateMatrixWorld();
    this.raycaster.setFromCamera(ndc, this.camera);
    return true;
  }

  hitTestKeyAtClientPoint(x: number, y: number): KeyDef | null {
    if (
      this.disposed ||
      this.privacyMode ||
      this.devices.has('gamepad') ||
      this.dragging ||
      this.behaviour.peek > 0.35 ||
      !this.clientRay(x, y)
    )
      return null;
    const hit = this.desk.hitTestKey(this.raycaster.ray);
    return hit;
  }

  hitTestCatZoneAtClientPoint(x: number, y: number): string | null {
    if (this.disposed || !this.clientRay(x, y)) return null;
    const a = this.activeAdapter;
    if (a && adapterReady(a)) {
      const hit = this.raycaster.intersectObject(a.root, true)[0];
      if (!hit) return null;
      return a.root.worldToLocal(hit.point.clone()).y > 0.55 ? 'head' : 'body';
    }
    // The tail: near its curve on the screen (more forgiving at the tip), or a hit on its mesh.
    const b = this.behaviour;
    if (!this.cat.tailHidden) {
      const rect = this.canvas.getBoundingClientRect();
      const r = clamp(rect.width / 420, 0.32, 1.35);
      const near = polylineDistance(x, y, this.tailOnScreen());
      if (near.d <= (near.tip ? 42 : 36) * r) return 'tail';
    }
    const h = this.raycaster.intersectObject(this.cat.root, true)[0];
    if (!h) return null;
    if (h.object === this.cat.tail && !b.peeking) return 'tail';
    return tapZone(this.cat.headMount.worldToLocal(h.point.clone()));
  }

  onCatTapAtClientPoint(x: number, y: number): string | null {
    if (this.treat.active) return null;
    const zone = this.hitTestCatZoneAtClientPoint(x, y);
    if (zone && !this.privacyMode) {
      this.react((b) => b.applyRemoteTap(zone));
      this.activeAdapter?.onTapZone?.(zone as TapZone);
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
    const r = this.renderer;
    const size = r.getSize(new THREE.Vector2());
    const ratio = r.getPixelRatio();
    const aspect = this.camera.aspect;
    const shadow = this.cat.shadow.visible;
    const saved = {
      y: this.cat.root.position.y,
      z: this.cat.root.position.z,
      rx: this.cat.root.rotation.x,
      sleep: this.behaviour.sleep,
    };
    const savedElement = this.eyeElement;
    r.setClearColor(0x000000, 0);
    this.cat.shadow.visible = false;
    if (pose === 'exhausted' || pose === 'sleep') {
      this.behaviour.sleep = 1;
      this.cat.root.position.y -= 0.085;
      this.cat.root.position.z += 0.06;
      this.cat.root.rotation.x = 0.14;
    }
    const viewAspect = this.aspect;
    const outH = Math.min(
      clamp(Math.round(height), 360, 960),
      Math.round(clamp(Math.round(width), 480, 1280) / Math.max(0.5, viewAspect)),
    );
    const outW = Math.max(320, Math.round(outH * viewAspect));
    r.setPixelRatio(1);
    r.setSize(outW, outH, false);
    this.camera.clearViewOffset();
    this.camera.aspect = outW / outH;
    this.camera.updateProjectionMatrix();
    this.applyFace(pose === 'happy' ? 'happy' : pose === 'current' ? this.eyeElement : 'closed');
    this.renderSnapshot();
    let url = '';
    try {
      url = croppedDataUrl(this.canvas, outW, outH);
    } finally {
      this.cat.root.position.y = saved.y;
      this.cat.root.position.z = saved.z;
      this.cat.root.rotation.x = saved.rx;
      this.behaviour.sleep = saved.sleep;
      this.cat.shadow.visible = shadow;
      this.applyChroma();
      r.setPixelRatio(ratio);
      r.setSize(size.x, size.y, false);
      this.camera.aspect = aspect;
      this.camera.updateProjectionMatrix();
      this.cameraRig.invalidate();
      this.applyFace(savedElement);
      this.renderSnapshot();
    }
    return url;
  }

  // --- the frame --------------------------------------------------------------------------------

  private isActive(t: number): boolean {
    if (this.handover.active()) return true;
    if (t - this.lastInputAt < 3000 || t - this.lastMouseMoveAt < 2800) return true;
    if (this.heldKeys.size > 0 || this.mouseDown.left || this.mouseDown.right) return true;
    const b = this.behaviour;
    if (b.sleep > 0.02 && b.sleep < 0.98) return true;
    if (b.booped || b.isDizzy || b.petting || b.chin > 0 || b.cross || b.held) return true;
    if (b.dizzy > 0 || b.boop > 0 || b.squint > 0 || b.thinkingAmt > 0 || b.tailGlance > 0)
      return true;
    if (this.effects.countBesides('z') > 0 || this.keyBubbles.count > 0) return true;
    if (this.treat.visible || this.devices.isAnimating() || this.tail.busy) return true;
    if (Math.abs(b.springs.peek.v) > 0.01 || Math.abs(b.springs.peekHover.v) > 0.01) return true;
    const v = this.vig;
    if (b.vignette || v.lids + v.nod + v.yawn + v.stretch + v.groom + v.knead > 0.004) return true;
    if (this.accessories.isAnimating() || this.headwear.isAnimating()) return true;
    if (this.thinking || this.externalHook) return true;
    if (this.activeAdapter?.isAnimating()) return true;
    if (this.desk.isAnimating()) return true;
    for (const side of [-1, 1] as Side[])
      if (this.paws[side].spring.speedSq() > 0.0025) return true;
    if (
      Math.abs(b.springs.yaw.v) > 0.02 ||
      Math.abs(b.springs.pitch.v) > 0.02 ||
      Math.abs(b.springs.roll.v) > 0.02 ||
      Math.abs(b.springs.squash.v) > 0.02 ||
      Math.abs(b.springs.ears.v) > 0.02 ||
      Math.abs(b.springs.cross.v) > 0.02 ||
      Math.abs(b.springs.scruff.x) > 0.01 ||
      Math.abs(this.bodyShift.v) > 0.015
    )
      return true;
    if (Math.abs(this.gaze.x.v) > 0.03 || Math.abs(this.gaze.y.v) > 0.03) return true;
    if (this.cameraRig.moving) return true;
    return false;
  }

  private updateCamera(dt: number): void {
    this.cameraRig.step(dt, {
      layout: this.desk.layout,
      trackpad: this.devices.has('trackpad'),
      tablet: this.devices.has('tablet'),
      gamepad: this.devices.has('gamepad'),
      aspect: this.aspect,
      renderScale: this.renderScale,
      stage: this.stageGeometry,
    });
  }

  /** One frame of the loop; true when it drew. */
  private frame(dt: number, t: number, shownStepMs: number): boolean {
    if (this.filmFrame()) {
      this.time += dt;
      this.updateCamera(dt);
      this.desk.update(dt, t);
      this.effects.update(dt);
    } else {
      this.update(dt, t);
    }
    this.externalHook?.(t);
    // Slow idle motion is shown on the slow clock; a blink is too quick for it.
    if (shownStepMs > 0 && this.blink === 0 && !this.shown.due(t, shownStepMs)) return false;
    if (!this.renderIfChanged()) return false;
    this.shown.drew(t);
    return true;
  }

  /**
   * Renders unless the picture would equal the one on the canvas. A foreign scene and a hand-over
   * film run on clocks of their own and draw every frame.
   */
  private renderIfChanged(): boolean {
    if (this.disposed || this.isContextLost()) return false;
    this.scene.updateMatrixWorld();
    if (this.externalHook || this.handover.active()) this.drawn.reset();
    else if (!this.drawn.changed(this.renderer, this.scene, this.camera)) return false;
    this.renderSnapshot();
    return true;
  }

  /** One frame of the seated cat, its props and its character, step by step in this order. */
  private update(dt: number, tMs: number): void {
    this.time += dt;
    this.updateCamera(dt);
    this.stepMind(dt);
    this.stepBlink();
    const m = this.stepVignette(dt, tMs);
    const head = this.stepHead(dt, tMs, m);
    const body = this.stepBody(dt, tMs, m, head);
    this.stepPlacement(m.k);
    this.stepEars(dt, m);
    this.cat.root.updateMatrixWorld();
    for (const side of [-1, 1] as Side[]) this.updatePaw(side, dt, tMs);
    this.updateKnitProps(dt);
    this.cat.updateArms();
    this.stepTail(m);
    this.tail.reach(dt, tMs, this.gamepadPose());
    this.marks.update(this.time, m.x, this.behaviour, this.privacyMode);
    this.stepFace(m, head);
    this.stepWear(dt, m, head, body);
    this.stepProps(dt, tMs);
    this.updateAdapter(dt, tMs);
  }

  /** Treat feeding, the behaviour and knitting, and the cues they queued. */
  private stepMind(dt: number): void {
    const b = this.behaviour;
    this.updateTreat(dt);
    b.knitting = this.knit.active;
    b.step(dt);
    this.stepKnitting(dt);
    this.cues.play(b.takeCues());
  }

  /** Blinks; a curious cat does not blink. */
  private stepBlink(): void {
    const time = this.time;
    if (time >= this.nextBlinkAt) {
      this.blinkAt = this.behaviour.curious ? -Infinity : time;
      this.nextBlinkAt = time + 0.14 + 2.8 + this.random() * 3.8;
    }
    const bt = time - this.blinkAt;
    this.blink = bt >= 0 && bt < 0.14 ? Math.sin((Math.PI * bt) / 0.14) : 0;
  }

  /**
   * The idle vignette's body amounts ease to its envelopes; its head part adds on later. Also reads
   * the moods every later step shares.
   */
  private stepVignette(dt: number, tMs: number): FrameMood {
    const b = this.behaviour;
    const sp = b.springs;
    const vg = b.vignette;
    const vq = b.vignetteProgress();
    const shape = vg ? vignetteShape(vg.kind, vq, vg.side) : null;
    const vig = this.vig;
    easeBody(vig, shape, dt);
    if (vig.knead > 0.01) vig.kneadPhase += 4.4 * dt;
    return {
      vg,
      vh: vg ? vignetteHead(vg.kind, vq, vg.side, vig) : null,
      typing: tMs - this.lastKeyAt < 650,
      k: clamp(sp.scruff.x, 0, 1),
      x: clamp(sp.cross.x, 0, 1.2),
      Q: clamp(sp.curiosity.x, 0, 1.2),
      sleep: b.sleep,
    };
  }

  /** The x of the key the newest striking paw is on, or null. */
  private strikeX(tMs: number): number | null {
    let strikeX: number | null = null;
    let newest = -Infinity;
    for (const side of [-1, 1] as Side[]) {
      const p = this.paws[side];
      if (p.key && (p.held || tMs - p.strikeAt < 520) && p.strikeAt > newest) {
        newest = p.strikeAt;
        strikeX = this.desk.keys.get(p.key)?.x ?? null;
      }
    }
    return strikeX;
  }

  /** Head and gaze. */
  private stepHead(dt: number, tMs: number, m: FrameMood): HeadAngles {
    const b = this.behaviour;
    const sp = b.springs;
    const tr = this.treat;
    const target = headTarget({
      privacy: this.privacyMode,
      peek: clamp(b.peek, 0, 1),
      treat: tr.active
        ? {
            phase: tr.phase,
            lickPhase: tr.lickPhase,
            dx: tr.pos.x - this.mouth.x,
            dy: tr.pos.y - this.mouth.y,
          }
        : null,
      asleep: b.asleep && b.sleep > 0.3,
      scruff: m.k,
      swing: sp.swing.x,
      chin: b.chin,
      chinRubPhase: b.chinRubPhase,
      petted: b.petted,
      petX: b.petX,
      rubPhase: b.rubPhase,
      gaze: this.gazeTarget,
      gamepad:
        this.gamepadPose() && tMs - this.pad.lastInput < 2200
          ? {
              x: maxAbs(this.pad.state.lx, this.pad.state.rx),
              y: maxAbs(this.pad.state.ly, this.pad.state.ry),
            }
          : null,
      cursorRecent: tMs - this.lastMouseMoveAt < 2500,
      keyRecent: m.typing,
      curiosity: m.Q,
      strikeX: this.strikeX(tMs),
      strength: 1,
      tailGlance: b.tailGlance,
      cross: m.x,
      huff: b.huff,
      yowl: b.yowl,
      thinking: b.thinkingAmt,
      thinkPhase: b.thinkPhase,
      dizzy: b.dizzy,
      wobble: b.wobble,
    });
    // Knitting: eyes on the work, looking up now and then.
    const knitAmt = this.knit.amount;
    if (knitAmt > 0) {
      const down = knitAmt * (1 - this.knit.glance);
      target.pitch += 0.2 * down - 0.06 * knitAmt * this.knit.glance;
      target.gy = lerp(target.gy, 0.55, down);
      target.gx = lerp(target.gx, 0, down);
    }
    const vh = m.vh;
    if (vh) {
      target.yaw += vh.yaw;
      target.pitch += vh.pitch;
      target.roll += vh.roll;
      target.gx = lerp(target.gx, vh.gaze.x, vh.gaze.weight);
      target.gy = lerp(target.gy, vh.gaze.y, vh.gaze.weight);
    }
    const gx = this.gaze.x.step(target.gx, dt);
    const gy = this.gaze.y.step(target.gy, dt);
    const yaw = sp.yaw.step(target.yaw, dt);
    const pitch = sp.pitch.step(target.pitch, dt);
    const hanging = m.k > 0.15;
    const roll =
      sp.roll.step(target.roll, dt) +
      wakeShake(b.now - b.wakeTime) +
      boopShake(b.boopAge) +
      (b.dizzy > 0.12 && !hanging ? dizzyEndShake(b.dizzyUntil - b.now) : 0);
    return { gx, gy, yaw, pitch, roll };
  }

  /** Body: breathing, a lean towards the working paw, squash from the springs. */
  private stepBody(dt: number, tMs: number, m: FrameMood, head: HeadAngles): BodyShape {
    const b = this.behaviour;
    const sp = b.springs;
    const { k, Q, sleep } = m;
    const vig = this.vig;
    const breath = Math.sin(this.time * ((2 * Math.PI) / (3.4 + 1.6 * sleep)));
    let lean = 0;
    for (const side of [-1, 1] as Side[])
      if (this.paws[side].key && tMs - this.paws[side].strikeAt < 520) lean += side * 0.03;
    lean += 0.06 * vig.knead * Math.sin(vig.kneadPhase);
    const bendX = this.bodyShift.step(k > 0.08 ? -0.19 * sp.swing.x * k : lean, dt);
    const squashKick = sp.squash.step(0, dt);
    const squash = Math.max(
      -0.08,
      squashKick * 0.06 +
        0.03 * this.pad.bounce +
        0.006 * (breath * 0.5 + 0.5) +
        0.04 * sleep +
        (b.petted ? 0.02 : 0) -
        0.02 * Q -
        0.03 * k,
    );
    const swell = 0.012 * (breath * 0.5 + 0.5) + 0.02 * sleep - 0.04 * k;
    const bendZ = 0.03 * sleep - 0.02 * k;
    const { pitch, yaw, roll } = head;
    this.cat.fur.setBodyDeform(bendX, bendZ, squash, swell, pitch, yaw, roll);
    const hw = spineWeight(HEAD_Y);
    this.cat.headMount.position.set(
      bendX * hw,
      HEAD_Y * (1 - squash * sinkWeight(HEAD_Y)),
      bendZ * hw,
    );
    this.cat.headMount.rotation.set(pitch, yaw, roll, 'YXZ');
    this.cat.placeRuff(bendX, bendZ, squash, yaw);
    return { bendX, bendZ, squash, swell, squashKick };
  }

  /**
   * Placement: hanging from the scruff swings the whole cat like a pendulum; peeking, it leans in
   * from the screen edge so that only its head and paws show, and the desk sinks away.
   */
  private stepPlacement(k: number): void {
    const b = this.behaviour;
    const sp = b.springs;
    const a = clamp(0.21 * k * sp.swing.x, -0.38, 0.38);
    this.cat.root.position.set(
      HOME.x + 1.32 * Math.sin(a),
      HOME.y + 0.08 * k + 0.55 * (1 - Math.cos(a)),
      HOME.z,
    );
    this.cat.root.rotation.z = a;
    const w = clamp(b.peek, 0, 1);
    if (w > 0.004 && b.visualEdge !== 'none') {
      const s = b.visualEdge === 'left' ? -1 : 1;
      const ay = HOME.y + HEAD_Y + 0.08;
      const edge = this.cameraRig.frustumX(s, ay, HOME.z + 0.35);
      const n = 1.56 * this.cat.root.scale.x;
      const hover = clamp(sp.peekHover.x, 0, 1.2);
      TMP.a.set(
        edge - s * (0.34 + 0.12 * hover) + n * Math.sin(1.28 * s),
        ay - n * Math.cos(1.28 * s),
        HOME.z + 0.35,
      );
      this.cat.root.position.lerp(TMP.a, w);
      this.cat.root.rotation.z = lerp(a, 1.28 * s, w);
    }
    const a3 = this.activeAdapter;
    if (!(a3 && adapterReady(a3) && a3.syncDeskTransform?.(sp.deskHop.x * 0.06, w))) {
      this.desk.group.scale.setScalar(1);
      this.desk.group.position.set(0, sp.deskHop.x * 0.06 - 1.65 * w, 0);
    }
    this.desk.group.visible = w < 0.85;
    this.cat.shadow.visible = !this.chroma && w < 0.35;
    this.cat.showForPeek(w);
  }

  /** Ears: the mood's target, a twitch now and then, and the vignette's press and flick. */
  private stepEars(dt: number, m: FrameMood): void {
    const b = this.behaviour;
    const tr = this.treat;
    const { k, x, Q, vg, vh } = m;
    const vig = this.vig;
    const e = b.springs.ears.step(
      earTarget({
        excitement: b.excitement,
        curiosity: Q,
        thinking: b.thinkingAmt,
        petted: b.petted,
        cross: x,
        scruff: k,
        dizzy: b.dizzy,
        sleep: m.sleep,
        treatTracked: b.treatTracked,
        treatBliss: tr.bliss,
        treatImpatience: tr.impatience,
      }),
      dt,
    );
    const earShape = this.cat.contour?.earShape ?? 'pointed';
    for (const ear of this.cat.ears) {
      const side = ear.userData.side as Side;
      const mount = ear.userData.mount;
      const twitch = Math.max(0, Math.sin(this.time * 0.37 + side) - 0.96) * 6;
      const mine = vg?.side === side;
      const ep = earPose(earShape, side, e, x, k, b.thinkingAmt, b.thinkPhase, Q, {
        press: mine ? vig.earPress : 0,
        flick: mine ? (vh?.earFlick ?? 0) : 0,
        yawn: vig.yawn,
      });
      this.cat.placeEar(ear, mount, side, ep.tilt + 0.1 * twitch, ep.pitch);
      ear.position.x += side * ep.dx;
      ear.position.y += ep.dy;
    }
  }

  /** Face: the eye element shown, the open eye's size and gaze, the mouth. */
  private stepFace(m: FrameMood, head: HeadAngles): void {
    const b = this.behaviour;
    const vig = this.vig;
    const boopCross = boopCrossEye(b.boopAge) * b.boop;
    const element = chooseEyeElement({
      blink: Math.max(this.blink, vig.lids),
      sleep: m.sleep,
      privacyClosing: this.privacyMode ? 0.5 : 0,
      booped: b.boop,
      dizzy: b.dizzy,
      yawn: vig.yawn,
      stretch: vig.stretch,
      treatBliss: this.treat.bliss,
      chin: b.chin,
      squint: b.squint,
      groom: vig.groom,
    });
    this.applyFace(element, head.gx, head.gy, m.typing, { Q: m.Q, k: m.k, x: m.x, boopCross });
    this.updateMouth(vig.yawn, b.yowl, vig.lick);
  }

  /** What the cat wears follows the body and head; the purr follows the mood. */
  private stepWear(dt: number, m: FrameMood, head: HeadAngles, body: BodyShape): void {
    const b = this.behaviour;
    const sp = b.springs;
    const { roll, yaw, pitch } = head;
    this.accessories.update({
      time: this.time,
      dt,
      bendX: body.bendX,
      bendZ: body.bendZ,
      squash: body.squash,
      swell: body.swell,
      sleep: m.sleep,
      scruff: m.k,
      swing: sp.swing.x,
      excitement: b.excitement,
      headRoll: roll,
      headYaw: yaw,
    });
    const contour = this.cat.contour;
    this.headwear.update({
      dt,
      roll,
      yaw,
      pitch,
      squash: body.squashKick * 0.06,
      swing: sp.swing.x,
      scruff: m.k,
      headset: clamp(this.accessories.headsetAmount, 0, 1),
      jawSquareness: contour?.jawSquareness ?? 0,
      headWidth: contour?.headWidth ?? 1,
      earShape: contour?.earShape ?? 'pointed',
    });
    const tr = this.treat;
    this.purr.update({
      privacy: this.privacyMode,
      held: b.held,
      dizzy: b.isDizzy,
      licking: tr.active && tr.phase === 'licking',
      chin: b.chin,
      petted: b.petted,
    });
  }

  /** Effects, key bubbles, the desk and the props on it. */
  private stepProps(dt: number, tMs: number): void {
    const time = this.time;
    this.effects.update(dt);
    this.keyBubbles.update(time, this.devices.has('gamepad') || this.behaviour.peek > 0.35);
    this.desk.update(dt, tMs);
    this.devices.step(dt, time, {
      privacy: this.privacyMode,
      mousing: this.mouseDown.left || this.mouseDown.right || tMs - this.lastMouseMoveAt < 1350,
      leftDown: this.mouseDown.left,
    });
  }

  private stepTail(m: FrameMood): void {
    const b = this.behaviour;
    this.tail.rest({
      time: this.time,
      sleep: m.sleep,
      cross: m.x,
      scruff: m.k,
      curiosity: m.Q,
      swish: m.vh?.tailSwing ?? 0,
      excitement: b.excitement,
      recoil: b.springs.recoil.x,
      thumpLift: b.thumpLift,
      swing: b.springs.swing.x,
      treat: this.treat.active,
    });
  }

  /** While knitting, the paws hold the needles up at the work. */
  private knitPaw(side: Side, out: THREE.Vector3): boolean {
    const a = this.knit.amount;
    if (a <= 0.06 || this.privacyMode) return false;
    const rest = this.cat.restHand(side, TMP.c);
    stitchPoint(HOME, this.knit.phase, false, out);
    this.cat.root.worldToLocal(out);
    out.x += 0.11 * side;
    out.y -= 0.05 - 0.012 * Math.sin(this.knit.phase + (side < 0 ? 0 : Math.PI));
    out.z -= 0.12;
    out.lerpVectors(rest, out, smoothstep(0, 1, a));
    return true;
  }

  private readonly knitPaws: [THREE.Vector3, THREE.Vector3] = [
    new THREE.Vector3(),
    new THREE.Vector3(),
  ];

  private updateKnitProps(dt: number): void {
    const adapter = this.activeAdapter && adapterReady(this.activeAdapter);
    const tall = !!adapter && this.skin?.id === 'rivad';
    for (const [i, side] of [
      [0, -1],
      [1, 1],
    ] as const) {
      const out = this.knitPaws[i];
      if (adapter)
        stitchPoint(HOME, this.knit.phase, tall, out).add(TMP.a.set(0.12 * side, -0.04, -0.14));
      else this.cat.root.localToWorld(out.copy(this.cat.arms[i]!.hand));
    }
    this.knitProps.update({
      dt,
      amount: this.knit.amount,
      phase: this.knit.phase,
      progress: this.knit.view().progress,
      home: HOME,
      paws: this.knitPaws,
      tall,
    });
  }

  private updatePaw(side: Side, dt: number, tMs: number): void {
    const p = this.paws[side];
    const target = TMP.a;
    const since = (tMs - p.strikeAt) / 1000;
    let reach = 0;
    const b = this.behaviour;
    const k = b.springs.scruff.x;
    const treatPaw = this.treatPaw(side, target);
    if (treatPaw) {
      reach = 1;
      if (treatPaw !== 'bounce') {
        // Gripping and swatting paws ease straight to their point.
        const now = TMP.b
          .copy(p.spring.value)
          .lerp(target, ease(treatPaw === 'grip' ? 18 : 28, dt));
        p.spring.set(now);
        target.copy(now);
      }
    } else if (this.knitPaw(side, target)) {
      reach = 1;
    } else if (this.gamepadPose() && this.padPaw(side, target)) {
      reach = 1;
      const now = TMP.b.copy(p.spring.value).lerp(target, ease(32, dt));
      p.spring.set(now);
      target.copy(now);
    } else if (k > 0.14) {
      // Held by the scruff: the front paws dangle below the chest.
      const c = this.cat.contour?.bodyChubbiness ?? 1;
      const swing = b.springs.swing.x;
      target.set(
        0.29 * side * c + 0.045 * swing + 0.02 * Math.sin(5.2 * this.time + 0.7 * side),
        0.44 - 0.06 * k + 0.016 * Math.abs(swing) + 0.012 * Math.cos(4.6 * this.time + side),
        0.62 * c,
      );
    } else if (this.peekPaw(side, target)) {
      reach = 1;
    } else if (this.vignettePaw(side, target)) {
      reach = 0.6;
    } else if (p.key && (p.held || since < 0.52)) {
      const hit = this.desk.pawKeyTopWorld(p.key, side, target);
      this.cat.root.worldToLocal(hit.point);
      // Down at once, a little hover after the key is let go.
      const hover = p.held ? 0 : 0.07 * smoothstep(0.0, 0.12, since - 0.06);
      target.y += 0.03 + hover;
      reach = 1;
    } else if (
      side === -1 &&
      (this.mouseDown.left || this.mouseDown.right || tMs - this.lastMouseMoveAt < 2200) &&
      !this.privacyMode
    ) {
      if (this.tabletProp.group.visible) this.tabletProp.penGripWorld(target);
      else if (!(this.desk.isTrackpadShown() && this.desk.trackpadTargetWorld(tMs, target)))
        this.desk.mouseTopWorld(target);
      this.cat.root.worldToLocal(target);
      target.y += 0.04;
      reach = 1;
    } else {
      p.key = null;
      this.cat.restHand(side, target);
      target.y += 0.004 * Math.sin(this.time * 1.8 + side);
    }
    const pos = p.spring.step(target, dt);
    const arm = this.cat.arms[side < 0 ? 0 : 1]!;
    arm.hand.copy(pos);
    arm.reach += (reach - arm.reach) * ease(10, dt);
  }

  /** Peeking paws grip the screen edge, one high and one low, bobbing (in the cat's own space). */
  private peekPaw(side: Side, out: THREE.Vector3): boolean {
    const b = this.behaviour;
    if (b.peek <= 0.22 || b.visualEdge === 'none') return false;
    const s = b.visualEdge === 'left' ? -1 : 1;
    const ay = HOME.y + HEAD_Y + 0.08;
    const z = HOME.z + 0.35 + 0.34;
    const near = side === s;
    const bob = 0.008 * Math.sin(2.4 * this.time + (near ? 0 : Math.PI));
    out.set(this.cameraRig.frustumX(s, ay, z) - 0.055 * s, ay + (near ? 0.64 : -0.55) + bob, z);
    this.cat.root.updateMatrixWorld();
    this.cat.root.worldToLocal(out);
    return true;
  }

  /**
   * Where an idle vignette puts this paw (in the cat's own space): the grooming paw at the mouth and
   * over the ear, both paws out in a stretch, or treading in a knead. False when it leaves it be.
   */
  private vignettePaw(side: Side, out: THREE.Vector3): boolean {
    const b = this.behaviour;
    const v = b.vignette;
    const vig = this.vig;
    if (v?.kind === 'groom' && v.side === side && vig.groom > 0.05) {
      const q = b.vignetteProgress();
      if (q >= 0.44 && q < 0.84) {
        const f = ((2 * (q - 0.44)) / 0.4) % 1;
        const out35 = f < 0.35 ? smoothstep(0, 0.35, f) : 1 - smoothstep(0.35, 1, f);
        out.set(lerp(0.24, 0.44, out35) * side, lerp(-0.06, 0.36, out35), lerp(0.56, 0.38, out35));
      } else {
        const lick = q >= 0.12 && q < 0.44 ? ((2 * (q - 0.12)) / 0.32) % 1 : 0;
        out.set(0.16 * side, -0.11 + 0.06 * Math.sin(Math.PI * lick), 0.56);
      }
      // Head-local to the cat's own space.
      this.cat.headMount.updateMatrixWorld();
      this.cat.root.worldToLocal(this.cat.headMount.localToWorld(out));
      return true;
    }
    if (vig.stretch > 0.1) {
      out.set(
        side * (0.28 + 0.26 * vig.stretch),
        0.18 + 0.06 * (1 - vig.stretch),
        0.54 + 0.62 * vig.stretch,
      );
      return true;
    }
    if (vig.knead > 0.1) {
      const phi = vig.kneadPhase + (side > 0 ? Math.PI : 0);
      const sn = Math.sin(phi);
      out.set(0.3 * side, 0.19 + 0.14 * Math.max(0, sn) - 0.03 * Math.max(0, -sn), 0.86);
      return true;
    }
    return false;
  }

  /**
   * The mouth: open for a yawn or a yowl (whichever is wider), and the tongue licking a treat or
   * grooming a paw.
   */
  private updateMouth(yawn: number, yowl: number, groomLick: number): void {
    const o = Math.max(yawn, yowl);
    const n = Math.min(1, o);
    if (o > 0.04) {
      if (yowl > yawn) this.cat.setMouth('yowl', 0.48 + 0.54 * n, 0.16 + 0.86 * n, o < 0.09);
      else this.cat.setMouth('yawn', 0.45 + 0.55 * n, 0.14 + 0.86 * n, o < 0.09);
    } else this.cat.setMouth(null, 1, 1, true);
    const t = this.treat;
    const licking = t.active && t.phase === 'licking';
    const l = licking ? 0.52 + 0.48 * Math.sin(t.lickPhase) : 0;
    const after = t.phase === 'afterglow' ? 0.72 * Math.max(0, Math.sin(t.lickPhase)) : 0;
    const T = Math.max(l * t.lick, after);
    if (T > 0.08 && T >= groomLick) {
      const f = 0.58 + 0.62 * Math.min(1, T);
      this.cat.setTongue({
        x: t.phase === 'afterglow' ? 0.036 * Math.sin(t.lickPhase / 2) : 0,
        y: -0.106 - (licking ? 0.034 * l : 0),
        lift: 0.032 + 0.012 + (licking ? 0.002 + 0.022 * l : 0),
        sx: 0.95 * f,
        sy: 1.24 * f,
      });
    } else if (groomLick > 0.08) {
      const f = 0.4 + 0.65 * Math.min(1, groomLick);
      this.cat.setTongue({ x: 0, y: -0.112, lift: 0.032, sx: 0.88 * f, sy: 1.08 * f });
    } else this.cat.setTongue(null);
  }

  /** Shows one eye element and sizes the open eye. */
  private applyFace(
    element: EyeElement,
    gx = 0,
    gy = 0,
    typing = false,
    mood = { Q: 0, k: 0, x: 0, boopCross: 0 },
  ): void {
    this.eyeElement = element;
    const c = this.cat.contour;
    if (!c) return;
    const open = element === 'open';
    this.cat.eyes.forEach((m) => (m.visible = open));
    this.cat.closedArcs.forEach((m) => (m.visible = element === 'closed'));
    this.cat.happyArcs.forEach((m) => (m.visible = element === 'happy'));
    this.cat.squintArcs.forEach((m) => (m.visible = element === 'squint'));
    const bl = this.palette.blush ? 0 : 0;
    this.cat.faceMaterials.blush.opacity = bl;
    this.cat.blush.forEach((m) => (m.visible = bl > 0.004));
    if (!open) return;
    const closing = Math.max(0.8 * this.blink, this.vig.lids, this.privacyMode ? 0.5 : 0);
    const eye = openEyeSize({
      eyeScale: c.eyeScale,
      eyeAspect: c.eyeAspect,
      pupilScale: c.pupilScale,
      pupilShape: (['oval', 'round', 'slit', 'dot'].includes(c.pupilShape)
        ? c.pupilShape
        : 'oval') as 'oval',
      curious: mood.Q,
      scruff: mood.k,
      dizzy: this.behaviour.dizzy,
      cross: mood.x,
      excitement: this.behaviour.excitement,
      boopCross: mood.boopCross,
      lidClosing: closing,
    });
    const L = this.cat.layout;
    const m = this.palette.eyeCatchlight;
    this.cat.eyeMaterials.forEach((mat, i) => {
      const side = i === 0 ? -1 : 1;
      const u = mat.uniforms;
      (u.scale!.value as THREE.Vector2).set(eye.w / L.eyeRx, eye.h / L.eyeRy);
      (u.pupilRadii!.value as THREE.Vector2).set(eye.pupilW / eye.w, eye.pupilH / eye.h);
      // A booped cat squints at its own nose: both pupils slide inward.
      const px = lerp(gx, -side * 0.9, mood.boopCross);
      (u.pupilCentre!.value as THREE.Vector2).set(
        clamp(px * eye.roomX, -eye.roomX, eye.roomX) / eye.w,
        clamp(gy * eye.roomY, -eye.roomY, eye.roomY) / eye.h,
      );
      u.tilt!.value = -side * (0.06 + 0.06 * (typing ? 1 : 0) + c.eyeTilt);
      u.crossAmt!.value = clamp(mood.x, 0, 1);
      u.curious!.value = clamp(mood.Q, 0, 1);
      u.dizzy!.value = this.behaviour.dizzy;
      u.dizzyPhase!.value = this.behaviour.dizzyPhase;
      u.shine!.value = m ? 1 : 0;
    });
  }
}
