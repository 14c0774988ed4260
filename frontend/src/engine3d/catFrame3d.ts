// One frame of the seated 3D cat, its props and its character, stepped in a fixed order: the mind,
// the blink, the frame's moods, head, body and its place, ears, limbs and tail, face, what it
// wears, the props, the character. Each step hands a system what it reads from the others.

import type { CatSkinConfig } from '../models/catModel';
import type { Accessories } from './accessories';
import type { Behaviour } from './behaviour';
import type { Body3D, BodyShape } from './body3d';
import type { CatModel } from './catModel3d';
import type { Characters3D } from './characters3d';
import type { CuePlayer } from './cuePlayer';
import type { Desk } from './desk3d';
import type { DeskDevices } from './deskDevices';
import type { Effects } from './effects';
import { type EyeElement, chooseEyeElement } from './eyes';
import type { Face3D, FaceLook, FaceTreat } from './face3d';
import type { Feeding3D } from './feeding3d';
import { type FrameMood, type VignetteBody3D, readFrameMood } from './frameMood3d';
import type { Head3D, HeadAngles } from './head3d';
import type { Headwear } from './headwear';
import type { KeyBubbles3D } from './keyBubbles';
import type { KnitWear3D } from './knitWear3d';
import type { MoodMarks } from './moodMarks';
import { clamp } from './motion';
import type { RenderStyle } from './palette';
import type { PawFrame, Paws3D } from './paws3d';
import { layPaws } from './pawPose3d';
import type { Privacy3D } from './privacy3d';
import { boopCrossEye } from './pose';
import type { PurrVoice } from './purr';
import type { Tail3D } from './tail3d';
import type { Treat3D } from './treat3d';

/** The systems a frame steps. */
export interface CatFrameParts {
  cat: Pick<CatModel, 'root' | 'updateArms' | 'contour' | 'arms' | 'armPoint'>;
  mood: Behaviour;
  /** The idle act's body amounts, eased here each frame. */
  vig: VignetteBody3D;
  feeding: Pick<Feeding3D, 'step'>;
  treat: Pick<Treat3D, 'bliss'> & FaceTreat;
  wear: Pick<KnitWear3D, 'knit' | 'step' | 'updateProps'>;
  cues: Pick<CuePlayer, 'play'>;
  face: Pick<Face3D, 'stepBlink' | 'blink' | 'show' | 'mouth'>;
  head: Pick<Head3D, 'step' | 'gaze'>;
  body: Pick<Body3D, 'step' | 'place' | 'stepEars'>;
  paws: Pick<Paws3D, 'update' | 'bySide' | 'struck'>;
  tail: Pick<Tail3D, 'rest' | 'reach'>;
  marks: Pick<MoodMarks, 'update'>;
  accessories: Pick<Accessories, 'update' | 'headsetAmount'>;
  headwear: Pick<Headwear, 'update'>;
  purr: Pick<PurrVoice, 'update'>;
  effects: Pick<Effects, 'update'>;
  keyBubbles: Pick<KeyBubbles3D, 'update'>;
  privacy: Pick<Privacy3D, 'step' | 'amount' | 'flinch'>;
  desk: Pick<Desk, 'update' | 'pawKeyTopWorld'>;
  devices: Pick<DeskDevices, 'has' | 'step'>;
  characters: Pick<Characters3D, 'ready' | 'update'>;
}

/** What the page set and the input did, as this frame sees it. */
export interface CatFrameInput {
  privacy: boolean;
  /** When the mouse last moved and the last key went down (the scheduler's ms). */
  lastMouseMoveAt: number;
  lastKeyAt: number;
  mouseDown: { left: boolean; right: boolean };
  /** The shadows are drawn: no chroma key behind the cat. */
  shadows: boolean;
  style: RenderStyle;
  skin: CatSkinConfig | null;
}

export class CatFrame3D {
  constructor(private readonly p: CatFrameParts) {}

  /** One frame; `time` is the engine's clock in seconds, `tMs` the scheduler's. */
  update(dt: number, tMs: number, time: number, input: CatFrameInput): void {
    const p = this.p;
    this.stepMind(dt, time, input.privacy);
    p.privacy.step(dt);
    p.face.stepBlink(time, p.mood.curious);
    // The idle act's body eases to its envelopes; its head part adds on in the head's step.
    const m = readFrameMood(p.mood, p.vig, dt, tMs - input.lastKeyAt < 650);
    const gamepad = this.gamepadPose(input.privacy);
    const head = p.head.step(dt, tMs, m, {
      privacy: input.privacy,
      gamepad,
      cursorRecent: tMs - input.lastMouseMoveAt < 2500,
    });
    const body = p.body.step(dt, tMs, time, m, head);
    p.body.place(m.k, p.characters.ready, input.shadows);
    p.body.stepEars(dt, time, m);
    p.cat.root.updateMatrixWorld();
    const paws = this.stepPaws(dt, tMs, time, input, gamepad);
    p.wear.updateProps(dt);
    p.cat.updateArms();
    layPaws(p.cat, p.paws, paws);
    this.stepTail(m, time);
    p.tail.reach(dt, tMs, gamepad);
    p.marks.update(time, m.x, p.mood, input.privacy);
    this.stepFace(m, head);
    this.stepWear(dt, time, m, head, body, input.privacy);
    this.stepProps(dt, tMs, time, input);
    this.stepCharacter(dt, tMs, time, input);
  }

  /** Shows one eye element; the open eye looks as `look` says, ahead and calm without one. */
  showFace(element: EyeElement, look: Partial<FaceLook> = {}): void {
    const b = this.p.mood;
    this.p.face.show(element, {
      gx: 0,
      gy: 0,
      typing: false,
      curious: 0,
      scruff: 0,
      cross: 0,
      boopCross: 0,
      ...look,
      lids: this.p.vig.lids,
      privacyClosing: this.p.privacy.amount,
      dizzy: b.dizzy,
      dizzyPhase: b.dizzyPhase,
      excitement: b.excitement,
    });
  }

  /** Playing the gamepad: shown, awake, not private, not held up or peeking. */
  gamepadPose(privacy: boolean): boolean {
    const b = this.p.mood;
    return (
      this.p.devices.has('gamepad') &&
      !b.asleep &&
      !privacy &&
      b.springs.scruff.x < 0.12 &&
      b.peek < 0.25
    );
  }

  /** Treat feeding, the behaviour and knitting, and the cues they queued. */
  private stepMind(dt: number, time: number, privacy: boolean): void {
    const { mood: b, wear } = this.p;
    this.p.feeding.step(dt, time, privacy);
    b.knitting = wear.knit.active;
    b.step(dt);
    wear.step(dt);
    this.p.cues.play(b.takeCues());
  }

  private stepPaws(
    dt: number,
    tMs: number,
    time: number,
    input: CatFrameInput,
    gamepad: boolean,
  ): PawFrame {
    const b = this.p.mood;
    const frame: PawFrame = {
      dt,
      tMs,
      time,
      privacy: input.privacy,
      privacyClosing: this.p.privacy.amount,
      privacyFlinch: this.p.privacy.flinch(time),
      mousing: mousing(input, tMs, 2200),
      gamepad,
      scruff: b.springs.scruff.x,
      swing: b.springs.swing.x,
      peek: b.peek,
      visualEdge: b.visualEdge,
      vignette: b.vignette,
      vignetteProgress: b.vignetteProgress(),
      vig: this.p.vig,
      knit: this.p.wear.knit,
      thinking: b.thinkingAmt,
      thinkPhase: b.thinkPhase,
    };
    this.p.paws.update(frame);
    return frame;
  }

  /** Face: the eye element shown, the open eye's size and gaze, the mouth. */
  private stepFace(m: FrameMood, head: HeadAngles): void {
    const { mood: b, vig, face, treat } = this.p;
    const boopCross = boopCrossEye(b.boopAge) * b.boop;
    const element = chooseEyeElement({
      blink: Math.max(face.blink, vig.lids),
      sleep: m.sleep,
      privacyClosing: this.p.privacy.amount,
      booped: b.boop,
      dizzy: b.dizzy,
      yawn: vig.yawn,
      stretch: vig.stretch,
      treatBliss: treat.bliss,
      chin: b.chin,
      squint: b.squint,
      groom: vig.groom,
    });
    this.showFace(element, {
      gx: head.gx,
      gy: head.gy,
      typing: m.typing,
      curious: m.Q,
      scruff: m.k,
      cross: m.x,
      boopCross,
    });
    face.mouth(vig.yawn, b.yowl, vig.lick, treat);
  }

  /** What the cat wears follows the body and head; the purr follows the mood. */
  private stepWear(
    dt: number,
    time: number,
    m: FrameMood,
    head: HeadAngles,
    body: BodyShape,
    privacy: boolean,
  ): void {
    const { mood: b, accessories } = this.p;
    const sp = b.springs;
    const { roll, yaw, pitch } = head;
    accessories.update({
      time,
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
    const contour = this.p.cat.contour;
    this.p.headwear.update({
      dt,
      roll,
      yaw,
      pitch,
      squash: body.squashKick * 0.06,
      swing: sp.swing.x,
      scruff: m.k,
      headset: clamp(accessories.headsetAmount, 0, 1),
      jawSquareness: contour?.jawSquareness ?? 0,
      headWidth: contour?.headWidth ?? 1,
      earShape: contour?.earShape ?? 'pointed',
    });
    const tr = this.p.treat;
    this.p.purr.update({
      privacy,
      held: b.held,
      dizzy: b.isDizzy,
      licking: tr.active && tr.phase === 'licking',
      chin: b.chin,
      petted: b.petted,
    });
  }

  /** Effects, key bubbles, the desk and the props on it. */
  private stepProps(dt: number, tMs: number, time: number, input: CatFrameInput): void {
    const { devices, mood } = this.p;
    this.p.effects.update(dt);
    this.p.keyBubbles.update(time, devices.has('gamepad') || mood.peek > 0.35);
    this.p.desk.update(dt, tMs);
    devices.step(dt, time, {
      privacy: input.privacy,
      mousing: mousing(input, tMs, 1350),
      leftDown: input.mouseDown.left,
    });
  }

  private stepTail(m: FrameMood, time: number): void {
    const b = this.p.mood;
    this.p.tail.rest({
      time,
      sleep: m.sleep,
      cross: m.x,
      scruff: m.k,
      curiosity: m.Q,
      swish: m.vh?.tailSwing ?? 0,
      excitement: b.excitement,
      recoil: b.springs.recoil.x,
      thumpLift: b.thumpLift,
      swing: b.springs.swing.x,
      treat: this.p.treat.active,
    });
  }

  /** The seated cat's state, handed to the active character. */
  private stepCharacter(dt: number, tMs: number, time: number, input: CatFrameInput): void {
    const p = this.p;
    p.characters.update(
      {
        elapsed: time,
        dt,
        tMs,
        root: p.cat.root,
        paws: p.paws,
        desk: p.desk,
        privacyClosing: p.privacy.amount,
        mouseActive: tMs - input.lastMouseMoveAt < 2200,
        mouseDown: input.mouseDown,
        look: { x: p.head.gaze.x.x, y: p.head.gaze.y.x },
        blink: p.face.blink,
        mood: p.mood,
        knit: p.wear.knit,
        style: input.style,
        skin: input.skin,
      },
      p.cat.root.visible,
    );
  }
}

/** A mouse button held, or the mouse moved within `withinMs`. */
function mousing(input: CatFrameInput, tMs: number, withinMs: number): boolean {
  return input.mouseDown.left || input.mouseDown.right || tMs - input.lastMouseMoveAt < withinMs;
}
