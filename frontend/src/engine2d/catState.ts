// The drawn cat's shared state: its stage, look and pose, and the systems that make it up, each
// holding its own part. What the systems read of one another (the rig's context, the mouth and
// shoulders, the peek, the character world) is worked out here, so each is handed one object.

import type { CatSkinConfig } from '../models/catModel';
import type { Scheduler } from '../models/frameClock';
import { KeyboardPainter } from './desk';
import { DeskScene } from './deskScene';
import { busyBesidesMood } from './busy';
import type { InputHost } from './catInput';
import { Placement } from './placement';
import { HeadWear } from './wear';
import { catLook } from './looks';
import { KeyBubbles } from './keyBubbles';
import { DrawnGamepad } from './gamepadDevice';
import { PrivacyCover } from './privacy';
import { type PeekState, type PeekTransform, type PeekView, peekTransform } from './peek';
import { type CatSounds, CatBehaviour } from './behaviour';
import { pawMood } from './poseFromMood';
import type { CatZone } from './touch';
import { Collar2D } from './collar';
import type { Fintoro, FintoroEnv } from './fintoro';
import type { PuppetEnv } from './puppet';
import { type TreatStatus, TreatFeeder } from './treat';
import { type FishingArmHook, FishingStage } from './fishingStage';
import { PointingDevices } from './pointing';
import { type ViewTransform, Viewport } from './viewport';
import { type CharacterWorld, SpriteCharacters } from './characters';
import { TailKeys } from './tailKeys';
import { CatZones } from './catZones';
import { WindowCursor } from './windowCursor';
import { PeripheralTheme } from './peripheralTheme';
import { dropTail } from './keyCaps';
import type { FrameLoop } from './frameLoop';
import {
  type Point,
  type RigContext,
  type Side,
  type PawMood,
  TypingRig,
  smallStageAttenuation,
} from './paws';
import {
  BLACK_LOOK,
  type Look,
  type Pose,
  type RigFrame,
  headPoint,
  crownPoint,
  restPose,
  spinePoint,
} from './rig';
import { type Stage, deriveStage } from './stage';

export interface InteractionSyncEvent {
  kind: string;
  zone?: string;
  emotion?: string;
  source?: string;
}

/** What the page hands the cat: its sound engine, its switches and the callbacks it listens on. */
export interface CatHooks {
  readonly sound: CatSounds | null;
  readonly showKeyBubbles: boolean;
  readonly onInteractionSync: ((event: InteractionSyncEvent) => void) | null;
  readonly onTreatUpdate: ((status: TreatStatus) => void) | null;
  readonly onDrawCustomFishingArm: FishingArmHook | null;
}

/** What the cat's systems ask of the frame loop. */
export type CatLoop = Pick<FrameLoop, 'wakeAction' | 'wakeAmbient' | 'freezeInMs'>;

/** Where the cat is drawn and on what clock. */
export interface CatCanvas {
  canvas: HTMLCanvasElement;
  ctx: CanvasRenderingContext2D;
  embedded: boolean;
  isMacDesktop: boolean;
  sched: Scheduler;
}

export class CatState2d {
  readonly canvas: HTMLCanvasElement;
  readonly ctx: CanvasRenderingContext2D;
  readonly embedded: boolean;
  readonly isMacDesktop: boolean;
  readonly sched: Scheduler;
  readonly viewport: Viewport;

  stage: Stage = deriveStage('65');
  catId = 'black';
  look: Look = BLACK_LOOK;
  pose: Pose = restPose();
  readonly startedAt: number;
  dragging = false;
  thinking = false;

  readonly typing = new TypingRig();
  readonly mood: CatBehaviour;
  readonly wear: HeadWear;
  readonly zones = new CatZones();
  readonly bubbles = new KeyBubbles();
  readonly tailKeys = new TailKeys();
  readonly pointing = new PointingDevices();
  readonly gamepad = new DrawnGamepad();
  readonly theme: PeripheralTheme;
  readonly cover = new PrivacyCover();
  readonly painter = new KeyboardPainter();
  readonly desk: DeskScene;
  readonly placement = new Placement();
  readonly cursor = new WindowCursor();
  readonly fishing: FishingStage;
  readonly collar = new Collar2D();
  readonly characters: SpriteCharacters;
  readonly treat: TreatFeeder;

  constructor(
    on: CatCanvas,
    private readonly hooks: CatHooks,
    readonly loop: CatLoop,
  ) {
    ({
      canvas: this.canvas,
      ctx: this.ctx,
      embedded: this.embedded,
      isMacDesktop: this.isMacDesktop,
      sched: this.sched,
    } = on);
    this.viewport = new Viewport(this.canvas, this.embedded, this.isMacDesktop);
    this.theme = new PeripheralTheme(() => loop.wakeAction());
    this.desk = new DeskScene({
      painter: this.painter,
      pointing: this.pointing,
      gamepad: this.gamepad,
      theme: this.theme,
      cover: this.cover,
      tailKeys: this.tailKeys,
    });
    this.characters = new SpriteCharacters(() => loop.wakeAction());
    this.treat = new TreatFeeder({
      lick: () => hooks.sound?.playTreatLick?.(),
      swat: () => hooks.sound?.playTreatSwat?.(),
      finish: () => hooks.sound?.playTreatFinish?.(),
    });
    this.fishing = new FishingStage({
      ctx: this.ctx,
      stage: () => this.stage,
      treatActive: () => this.treat.active,
      portrait: () => this.portrait,
      animeChibi: () => this.characters.animeChibi,
      spriteSkin: () => this.characters.spriteSkin,
      crown: () => this.crownPoint(),
      shoulders: (now) => this.shoulders(now),
      pose: () => this.pose,
      customArm: () => hooks.onDrawCustomFishingArm,
    });
    this.mood = new CatBehaviour(
      {
        wakeAction: (now) => loop.wakeAction(now),
        wakeAmbient: (now) => loop.wakeAmbient(now),
        sync: (event) => hooks.onInteractionSync?.(event),
        sounds: () => hooks.sound,
        random: Math.random,
        now: () => this.sched.now(),
      },
      this.sched.now(),
    );
    this.wear = new HeadWear(this.mood.springs.headset);
    this.startedAt = this.sched.now();
    this.typing.reset(this.rigContext(this.startedAt));
  }

  now(): number {
    return this.sched.now();
  }

  get view(): ViewTransform {
    return this.viewport.view;
  }

  /** The portrait character drawn instead of the rig: the whale, or a chibi skin on another cat. */
  get portrait(): Fintoro | null {
    return this.characters.portrait;
  }

  /** While a fishing scene runs the cat's input is the game's, not the engine's. */
  fishingActive(): boolean {
    return this.fishing.scene !== null;
  }

  setAppearance(catId: string, cat: CatSkinConfig | null): void {
    this.catId = catId;
    ({ look: this.look, accent: this.desk.accent } = catLook(catId, cat));
    this.characters.setCat(catId, this.now());
    // Sprite characters take no treats.
    if (catId === 'fintoro') this.treat.stop(this.now());
    if (this.look.tailHidden) dropTail(this.typing);
    this.rederiveStage();
  }

  /** The stage for the layout, the character and the devices shown, fitted to the canvas. */
  rederiveStage(): void {
    this.stage = deriveStage(this.desk.layoutId, {
      sprite: !!this.portrait,
      animeChibi: !!this.characters.chibi,
      mouseVisible: this.pointing.mouseVisible,
      tablet: this.pointing.tablet,
      trackpad: this.pointing.trackpad,
    });
    this.viewport.fit(this.stage);
    this.loop.wakeAction();
  }

  releaseAllKeys(): void {
    for (const vk of [...this.typing.held.keys()]) this.typing.keyUp(vk, this.now());
    this.desk.caps.releaseAll();
    this.bubbles.clearBubbles();
  }

  // --- the drawn cat's frame ------------------------------------------------------

  rigFrame(): RigFrame {
    return { stage: this.stage, pose: this.pose, look: this.look };
  }

  rigContext(now: number): RigContext {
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

  private pawMood(): PawMood {
    const now = this.now();
    return pawMood(this.pose, this.mood, now, {
      treat: this.portrait ? null : this.treat.paws(this.stage, this.mouthPoint(), now),
      gamepad: this.gamepadPaws(),
    });
  }

  /** The paws on the drawn controller. */
  private gamepadPaws(): Record<Side, Point> | null {
    if (!this.desk.gamepadShown || this.cover.on || this.mood.asleep || this.portrait) return null;
    const { left, right } = this.gamepad.limbs(this.stage, this.gamepad.tap);
    return { left, right };
  }

  /** The trigger, bumper or button the tail holds on the drawn gamepad, or null. */
  private gamepadTail(): Point | null {
    if (!this.desk.gamepadShown || this.look.tailHidden || this.portrait || this.mood.asleep)
      return null;
    return this.gamepad.limbs(this.stage, 0).tail;
  }

  mouthPoint(): Point {
    const h = headPoint(this.rigFrame());
    return { x: h.x + 0.72 * this.pose.faceTurn, y: h.y + 19 };
  }

  /** The cat's shoulders in stage units. */
  shoulders(now: number): Record<Side, Point> {
    if (this.portrait) return this.portrait.shoulderPoints(this.fintoroEnv(now), now);
    const rc = this.rigContext(now);
    const at = (side: Side): Point => this.typing.shoulder(rc, this.typing.paws[side]);
    return { left: at('left'), right: at('right') };
  }

  /** The cat's crown point and head tilt in logical units, raised with a fishing scene. */
  crownPoint(): { x: number; y: number; tilt: number } | null {
    const shift = this.fishing.shift();
    if (this.portrait) {
      const a = this.portrait.crownAnchor(this.fintoroEnv(this.now()), this.now());
      return { x: a.x, y: a.y + shift, tilt: 0 };
    }
    if (this.characters.spriteSkin) return null;
    const f = this.rigFrame();
    const c = crownPoint(f);
    return { x: c.x, y: c.y + shift, tilt: f.pose.headTilt };
  }

  deskLift(): number {
    // Tail slams and landings make the desk jump.
    return 1.1 * this.typing.kbBounce + 6 * this.mood.springs.deskHop.x;
  }

  // --- the peek and where a point lands ---------------------------------------------

  peekState(): PeekState {
    return { amount: this.mood.peek, hover: this.mood.peekHover, edge: this.mood.visualEdge };
  }

  peekView(): PeekView {
    return { ...this.view, width: this.canvas.width, height: this.canvas.height };
  }

  peekTransform(): PeekTransform | null {
    return peekTransform(this.peekState(), this.stage, this.peekView(), !!this.portrait);
  }

  zoneAt(point: Point): CatZone | null {
    return this.zones.at(point, {
      frame: this.rigFrame(),
      peek: this.peekTransform(),
      portrait: !!this.portrait,
      mood: this.mood,
      now: this.now(),
    });
  }

  // --- what the other systems are told ------------------------------------------------

  characterWorld(): CharacterWorld {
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

  fintoroEnv(now: number): FintoroEnv {
    return this.characters.fintoroEnv(this.characterWorld(), now);
  }

  puppetEnv(now: number): PuppetEnv {
    return this.characters.puppetEnv(this.characterWorld(), now);
  }

  /** Whether anything besides the moods holds the frame loop's action tier. */
  busyBesidesMood(now: number): boolean {
    return busyBesidesMood(
      {
        fishing: !!this.fishing.hook,
        typing: this.typing,
        bubbles: this.bubbles,
        pointing: this.pointing,
        mood: this.mood,
        sleep: this.pose.sleep,
        wear: this.wear,
        cover: this.cover,
        collar: this.collar,
        portrait: this.portrait,
        treat: this.treat,
        thinking: this.thinking,
      },
      now,
    );
  }

  inputHost(): InputHost {
    const loop = this.loop;
    return {
      typing: this.typing,
      mood: this.mood,
      desk: this.desk,
      pointing: this.pointing,
      gamepad: this.gamepad,
      bubbles: this.bubbles,
      collar: this.collar,
      cover: this.cover,
      wakeAction: (now) => loop.wakeAction(now),
      wakeAmbient: (now) => loop.wakeAmbient(now),
      now: () => this.now(),
      ignored: () => this.fishingActive(),
      showBubbles: () => this.hooks.showKeyBubbles,
      stage: () => this.stage,
      sleep: () => this.pose.sleep,
      tailHidden: () => this.look.tailHidden,
      rig: (now) => this.rigContext(now),
      tailRoot: () => spinePoint(this.rigFrame(), 0.84),
      portrait: () => {
        const whale = this.portrait;
        if (!whale) return null;
        return {
          keyDown: (vk, target, byTail, now) =>
            whale.keyDown(vk, target, byTail, this.fintoroEnv(now), now),
          keyUp: (vk, now) => whale.keyUp(vk, now),
        };
      },
    };
  }
}
