// The characters drawn instead of the rig: the whale, an anime-chibi skin on the whale's body and
// a layered puppet. They come and go with the cat and the skin's sprite record, and each frame
// they are told what they need of the cat's world.

import type { KeyboardLayout, LayoutId } from '../models/keyboardLayouts';
import type { CatBehaviour } from './behaviour';
import { chibiProfile } from './chibi';
import { Fintoro, type FintoroEnv, whaleProfile } from './fintoro';
import { type FishingPose, fintoroFishingLook } from './fishingStage';
import type { DrawnGamepad } from './gamepadDevice';
import { type Point, type Side, type TypingRig, clamp } from './paws';
import type { PointingDevices } from './pointing';
import { Puppet, type PuppetEnv } from './puppet';
import { type Pose, keyboardFarEdgeY } from './rig';
import { readSpriteRecord } from './spriteRecord';
import type { Stage } from './stage';

/** What the characters see of the cat's world this frame. */
export interface CharacterWorld {
  stage: Stage;
  layoutId: LayoutId;
  layout: KeyboardLayout;
  mirrored: boolean;
  privacy: boolean;
  /** The pointer in stage units, when the page reports one. */
  cursor: Point | null;
  pointing: PointingDevices;
  /** The drawn controller, while it is in use. */
  gamepad: DrawnGamepad | null;
  mood: CatBehaviour;
  pose: Pose;
  typing: TypingRig;
}

/** The mouse counts as in use this long after it was last touched. */
const MOUSE_ACTIVE_MS = 900;

export class SpriteCharacters {
  whale: Fintoro | null = null;
  /** An anime-chibi sprite skin: the whale's body with the skin's portraits. */
  chibi: Fintoro | null = null;
  puppet: Puppet | null = null;
  /** A sprite skin's record is set: no treats, no purr. */
  spriteSkin = false;
  private signature = '';

  /** `wake` asks for a frame when a character's pictures arrive. */
  constructor(private readonly wake: () => void) {}

  /** The portrait character drawn instead of the rig: the whale, or a chibi skin on another cat. */
  get portrait(): Fintoro | null {
    return this.whale ?? this.chibi;
  }

  /** The portrait is an anime-chibi skin. */
  get animeChibi(): boolean {
    return this.chibi !== null && this.whale === null;
  }

  /** The whale comes with its cat; switching away frees its portraits. */
  setCat(catId: string, now: number): void {
    if (catId === 'fintoro') {
      this.whale ??= new Fintoro(now, Math.random, whaleProfile(this.wake));
    } else {
      this.whale?.release();
      this.whale = null;
    }
  }

  /**
   * The skin's chibi or puppet from its sprite record, loaded again only when the record's
   * signature changes. True when a chibi came or went, which changes the stage.
   */
  setRecord(record: unknown, badgeUrl: string, now: number): boolean {
    this.spriteSkin = !!record && typeof record === 'object';
    const skin = readSpriteRecord(record, badgeUrl);
    const signature = skin?.signature ?? '';
    if (signature === this.signature) return false;
    this.signature = signature;
    const wasChibi = !!this.chibi;
    this.chibi?.release();
    this.chibi = null;
    this.puppet?.release();
    this.puppet = null;
    if (skin?.kind === 'chibi')
      this.chibi = new Fintoro(now, Math.random, chibiProfile(skin, this.wake));
    else if (skin?.kind === 'puppet') this.puppet = new Puppet(skin, this.wake);
    return wasChibi !== !!this.chibi;
  }

  /** What the whale or the chibi is told this frame. */
  fintoroEnv(w: CharacterWorld, now: number): FintoroEnv {
    const s = w.stage,
      m = w.mood;
    const p = w.pointing;
    return {
      layoutId: w.layoutId,
      stageW: s.w,
      kbCenterX: s.kbCenterX,
      kbCenterY: s.kbCenterY,
      kbWidth: s.kbWidth,
      kbDepth: s.kbDepth,
      kbUnits: w.layout.totalUnits,
      mirrored: w.mirrored,
      mouse: p.mousePos(s),
      mouseActive:
        !w.privacy && !w.gamepad && p.mouseVisible && p.activeWithin(now, MOUSE_ACTIVE_MS),
      mouseX01: p.lastGlobal?.x ?? 0.5,
      privacy: w.privacy,
      cursor: w.cursor,
      lastClickAt: p.lastClickAt(),
      peek: m.peek,
      thinking: m.thinkAmt,
      thinkPhase: m.thinkPhase,
      gamepad: portraitGamepad(w),
    };
  }

  /** What the puppet is told this frame. */
  puppetEnv(w: CharacterWorld, now: number): PuppetEnv {
    const s = w.stage,
      m = w.mood,
      p = w.pose,
      t = w.typing;
    const paw = (side: Side) => {
      const q = t.paws[side];
      let held = false;
      for (const h of t.held.values()) if (h.side === side) held = true;
      return { x: q.pos.x, held, pokedMsAgo: now - q.pokeTime, impact: q.impactSquash };
    };
    const tap = w.gamepad?.tap ?? 0;
    return {
      catCenterX: s.catCenterX,
      catTopY: s.catTopY,
      catHeight: s.catHeight,
      farEdgeY: this.puppet?.skin.showKeyboard === false ? null : keyboardFarEdgeY(s),
      privacy: w.privacy,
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
      mouseActive: w.pointing.mouseVisible && w.pointing.activeWithin(now, MOUSE_ACTIVE_MS),
      pressed: w.pointing.anyDown,
      mouseX: w.pointing.mousePos(s).x,
      mouseMoveX: w.pointing.offset.x,
      paws: { left: paw('left'), right: paw('right') },
      padTap: w.gamepad ? { left: tap, right: tap } : null,
    };
  }

  /** Frees the whale's portraits with the engine's other caches. */
  /**
   * Steps the portrait and the puppet one frame. While a fishing scene runs (`fishing` not null)
   * the portrait's arms are on the rod and its face follows the scene's pose.
   */
  step(dt: number, now: number, w: CharacterWorld, fishing: { pose: FishingPose | null } | null) {
    const p = this.portrait;
    if (p) {
      p.armsHidden = fishing !== null;
      p.fishingLook = fishing
        ? { ...fintoroFishingLook(fishing.pose), seated: this.whale !== null }
        : null;
      p.update(dt, now, this.fintoroEnv(w, now));
    }
    const puppet = this.puppet;
    if (!puppet) return;
    const env = this.puppetEnv(w, now);
    puppet.step(dt, env, puppet.frame(env).box);
  }

  release(): void {
    this.whale?.release();
  }
}

/** The portrait's hands on the drawn controller, while the controller is in use. */
function portraitGamepad(w: CharacterWorld): FintoroEnv['gamepad'] {
  const g = w.gamepad;
  if (!g || w.privacy) return null;
  return { ...g.limbs(w.stage, g.tap), stick: g.smooth.lx };
}
