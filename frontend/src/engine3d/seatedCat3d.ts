// The seated 3D cat behind its keyboard desk, and every system around it made and wired to the
// others: the scene and renderer, the mood, the body and its parts, the props on the desk, what
// it wears, the input reaching it and the character in its place. The engine's contract, its
// frame loop and the hand-over film are built on top (engine.ts); what they own is asked for here
// through the abstract members.

import * as THREE from 'three';
import type { CatSkinConfig } from '../models/catModel';
import { type Scheduler, browserScheduler } from '../models/frameClock';
import { restingBody } from '../shared/vignettes';
import { Accessories } from './accessories';
import { Behaviour } from './behaviour';
import { Body3D } from './body3d';
import { CameraRig } from './cameraRig';
import { Canvas3D } from './canvas3d';
import { CatFrame3D } from './catFrame3d';
import { CatModel } from './catModel3d';
import { HEAD_Y } from './catShape';
import { Characters3D } from './characters3d';
import { CuePlayer } from './cuePlayer';
import { type BoardConfig, Desk } from './desk3d';
import { DeskDevices } from './deskDevices';
import { DeskInput3D } from './deskInput3d';
import { Effects } from './effects';
import { Face3D } from './face3d';
import { Feeding3D, type FeedingHost } from './feeding3d';
import type { VignetteBody3D } from './frameMood3d';
import type { Gamepad3D } from './gamepad3d';
import type { StageHost } from './handoverFilm';
import { Head3D } from './head3d';
import type { Headwear } from './headwear';
import { KeyBubbles3D } from './keyBubbles';
import { KnitWear3D } from './knitWear3d';
import { MoodMarks } from './moodMarks';
import type { RenderStyle } from './palette';
import { Paws3D } from './paws3d';
import { Privacy3D } from './privacy3d';
import { Petting3D } from './petting3d';
import { Picker3D } from './picker3d';
import { Pouch3D } from './pouch3d';
import { PurrVoice } from './purr';
import type { ReactionSounds } from './reactionSounds';
import { addLights, createRenderer, setUpRenderer } from './renderer3d';
import type { MovingParts } from './sceneMotion3d';
import { stillLayerFor } from './stillLayer3d';
import type { Tablet3D } from './tablet3d';
import { Tail3D } from './tail3d';
import type { Treat3D, TreatStatus } from './treat3d';
import { Typing3D } from './typing3d';

/** The cat's place at the desk. */
export const HOME = new THREE.Vector3(0.02, 0, -0.02);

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
  /** The GL rasterises on the CPU; found out from the GL's name unless given. */
  softwareGl?: boolean;
}

export interface InteractionSync {
  kind: string;
  zone?: string;
  petX?: number;
  emotion?: string;
  source?: string;
}

export abstract class SeatedCat3D {
  showKeyBubbles = true;
  privacyMode = false;
  onInteractionSync: ((event: InteractionSync) => void) | null = null;
  onTreatUpdate: ((status: TreatStatus) => void) | null = null;
  onKnittingChange: ((snapshot: unknown, reason: string) => void) | null = null;

  readonly scene = new THREE.Scene();
  readonly camera = new THREE.PerspectiveCamera(22, 1.35, 0.1, 100);
  readonly cat = new CatModel();
  readonly desk: Desk;
  readonly behaviour: Behaviour;
  readonly accessories: Accessories;
  readonly headwear: Headwear;

  protected readonly view: Canvas3D;
  protected readonly renderer: THREE.WebGLRenderer;
  protected readonly canvas: HTMLCanvasElement;
  protected readonly embedded: boolean;
  protected readonly sched: Scheduler;
  protected readonly random: () => number;
  protected readonly sound: ReactionSounds | null;
  protected disposed = false;
  protected style: RenderStyle = '3d';
  protected skin: CatSkinConfig | null = null;
  /** The engine's clock, seconds. */
  protected time = 0;
  /** A foreign scene (an activity) drawing in the cat's place. */
  protected externalHook: ((t: number) => void) | null = null;
  protected readonly cameraRig = new CameraRig(this.camera);

  protected readonly effects: Effects;
  protected readonly keyBubbles = new KeyBubbles3D();
  protected readonly feeding: Feeding3D;
  protected readonly treat: Treat3D;
  protected readonly pouch = new Pouch3D();
  protected readonly devices: DeskDevices;
  protected readonly pad: Gamepad3D;
  protected readonly tabletProp: Tablet3D;
  protected readonly marks: MoodMarks;
  protected readonly face: Face3D;
  protected readonly purr: PurrVoice;
  protected readonly cues: CuePlayer;
  /** The idle vignette's body amounts, eased from its envelopes. */
  protected readonly vig: VignetteBody3D = { ...restingBody(), kneadPhase: 0 };
  protected readonly head: Head3D;
  protected readonly petting: Petting3D;
  protected readonly body: Body3D;
  protected readonly paws: Paws3D;
  protected readonly typing: Typing3D;
  protected readonly privacy: Privacy3D;
  protected readonly wear: KnitWear3D;
  protected readonly picker: Picker3D;
  protected readonly tail: Tail3D;
  protected readonly characters: Characters3D;
  protected readonly catFrame: CatFrame3D;
  protected readonly deskInput: DeskInput3D;
  /** What still moving keeps the frames coming. */
  protected readonly moving: MovingParts;

  abstract wakeRendering(): void;
  abstract stopTreatMode(): void;
  abstract isContextLost(): boolean;
  /** The hand-over film plays in the cat's place. */
  protected abstract filmPlaying(): boolean;
  /** The display sleeps: no frames are drawn. */
  protected abstract displaySleeping(): boolean;

  constructor(canvas: HTMLCanvasElement, options: Engine3DOptions) {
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
    this.renderer = createRenderer(canvas, console, options.softwareGl);
    setUpRenderer(this.renderer);
    this.view = new Canvas3D(canvas, this.renderer, {
      scene: this.scene,
      camera: this.camera,
      shadows: () => [this.cat.shadow, ...this.desk.shadows],
      restored: () => this.wakeRendering(),
      still: stillLayerFor(this.renderer, () => [this.desk.group]),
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
    this.privacy = new Privacy3D(this.desk);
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
    this.paws = this.newPaws();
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
    this.characters = this.newCharacters();
    this.catFrame = this.newCatFrame();
    this.moving = this.newMoving();
  }

  /** Input came: the frames keep coming a while. */
  protected touch(): void {
    this.deskInput.touch();
  }

  /** Input that wakes the cat: an abrupt wake can startle a sleepy cat. */
  protected input(kind: 'gentle' | 'abrupt'): void {
    this.deskInput.input(kind);
  }

  /** Sitting upright and still, the paws at rest. */
  protected restPose(): void {
    const sp = this.behaviour.springs;
    sp.pitch.set(-0.04);
    sp.yaw.set(0);
    sp.roll.set(0);
    sp.squash.set(0);
    this.body.rest();
    this.paws.rest();
  }

  /** fintoro and rivad: no hats, no treats. */
  protected special(): boolean {
    return this.skin?.id === 'fintoro' || this.skin?.id === 'rivad';
  }

  protected showSeatedCat(on: boolean): void {
    this.cat.root.visible = on;
    this.cat.shadow.visible = on;
  }

  private newCatFrame(): CatFrame3D {
    return new CatFrame3D({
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
      privacy: this.privacy,
      desk: this.desk,
      devices: this.devices,
      characters: this.characters,
    });
  }

  private newMoving(): MovingParts {
    return {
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

  private newPaws(): Paws3D {
    const { cat, desk, pad, tabletProp, treat, cameraRig } = this;
    return new Paws3D(cat, desk, pad, tabletProp, treat, cameraRig, HOME, HEAD_Y);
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
        staged: () => this.externalHook !== null || this.filmPlaying(),
        displayAwake: () => !this.displaySleeping(),
        wake: () => this.wakeRendering(),
        report: (view, reason) => this.onKnittingChange?.(view, reason),
      },
      this.random,
      HOME,
    );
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
}
