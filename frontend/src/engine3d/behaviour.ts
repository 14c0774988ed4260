// The 3D cat's behaviour states: how input, taps, pets and scripted reactions change what the cat
// feels, and how those states ease, compete and time out from frame to frame. No drawing here: the
// pose reads these states, and the engine plays the cues (sounds, floating effects) it queues.

import { Crossness, isMash } from '../shared/crossness';
import { REACTION as R } from '../shared/reactions';
import { KEEPS_AWAKE, type Vignette, type VignetteKind } from '../shared/vignettes';
import { IdleActs3D, type IdleActsEnv } from './idleActs3d';
import { Spring, clamp, ease } from './motion';

export type WakeKind = 'gentle' | 'abrupt';
export type SoundCue = 'boop' | 'dizzy' | 'softLand' | 'tailFlick' | 'yowl';
export type PeekEdge = 'left' | 'right' | 'none';
export type EffectKind = 'heart' | 'sparkle' | 'sneeze' | 'z' | 'think' | 'bang' | 'dust';
export type EffectSpot = 'head' | 'nose' | 'chin' | 'tail' | 'paws';
export type Cue =
  | { kind: 'sound'; sound: SoundCue }
  | { kind: 'effect'; effect: EffectKind; at: EffectSpot; count: number };

export type BehaviourEnv = IdleActsEnv;

export type Vignette3D = Vignette;

/** A pet this long without a break is hearty: a knead follows once it ends. */
const HEARTY_PET = 1.5;

const LONG_AGO = -100;
const snap = (v: number) => (Math.abs(v) < 0.004 ? 0 : v);
const toward = (v: number, target: number, up: number, down: number, dt: number) =>
  snap(v + (target - v) * ease(target > v ? up : down, dt));

export class Behaviour {
  /** Elapsed animation time in seconds. */
  now = 0;
  lastInput = 0;
  lastKey = LONG_AGO;
  strokes: number[] = [];
  excitement = 0;

  asleep = false;
  sleep = 0;
  wakeTime = LONG_AGO;
  private nextZ = LONG_AGO;
  /** False while the long-sleeping cat's loop is about to freeze, which no "z" may outlive. */
  sleepEffects = true;

  readonly temper = new Crossness(1000, true);
  huff: -1 | 1 = 1;
  thumpPhase = 0;
  thumpLift = 0;
  private lastSlamBeat = -1;
  lastSlam = LONG_AGO;

  petUntil = LONG_AGO;
  petX = 0;
  rubPhase = 0;

  chinUntil = LONG_AGO;
  chin = 0;
  chinRubPhase = 0;
  private nextChinHeart = LONG_AGO;

  boopStart = LONG_AGO;
  boopUntil = LONG_AGO;
  boop = 0;
  private sneezeFired = true;

  curiousUntil = LONG_AGO;
  private pointerSamples: { t: number; d: number }[] = [];

  dizzyUntil = LONG_AGO;
  dizzy = 0;
  dizzyPhase = 0;
  wobble = 0;
  starPhase = 0;
  private lastDizzySound = LONG_AGO;

  dragging = false;
  scruffDemoUntil = LONG_AGO;
  dragVelocity = 0;

  pokes: number[] = [];
  tailGlanceUntil = LONG_AGO;
  tailGlance = 0;
  yowlUntil = LONG_AGO;
  yowl = 0;

  thinking = false;
  thinkingAmt = 0;

  /** A knitting session runs: the cat stays awake and starts no idle act. */
  knitting = false;
  /** Asked before the rested cat falls asleep; false keeps it awake (it knits instead). */
  sleepGate: (() => boolean) | null = null;
  lastWake: WakeKind = 'gentle';
  thinkPhase = 0;
  private nextThought = LONG_AGO;

  /** The idle acts: the one playing and when the next is due. */
  private readonly idle: IdleActs3D;
  private petStart = LONG_AGO;

  squint = 0;
  privacy = false;
  /** Treat feeding is on; the pouch is tracked or approached (the cat is curious about it). */
  treatMode = false;
  treatTracked = false;
  /** Which side of the cat the cursor was last seen on (viewer's left −1, right +1). */
  cursorSide: -1 | 1 = 1;

  readonly springs = {
    squash: new Spring(0, 0, 2.3, 0.54),
    yaw: new Spring(0, 0, 2.8, 0.72),
    pitch: new Spring(-0.04, 0, 2.6, 0.7),
    roll: new Spring(0, 0, 2.4, 0.62),
    ears: new Spring(0, 0, 5.2, 0.36),
    cross: new Spring(0, 0, 1.8, 0.88),
    curiosity: new Spring(0, 0, 3.6, 0.74),
    deskHop: new Spring(0, 0, 9.2, 0.34),
    scruff: new Spring(0, 0, 5, 0.72),
    swing: new Spring(0, 0, 2.9, 0.24),
    recoil: new Spring(0, 0, 7.6, 0.42),
    peek: new Spring(0, 0, 4.4, 0.72),
    peekHover: new Spring(0, 0, 5.8, 0.74),
  };

  /** The screen edge the window sits at, the one a drag is about to drop it on, and the one drawn. */
  peekEdge: PeekEdge = 'none';
  peekPreview: PeekEdge = 'none';
  visualEdge: PeekEdge = 'none';
  /** The cursor is over the peeking cat. */
  peekHovered = false;

  /** Sounds and effects queued since the engine last took them. */
  cues: Cue[] = [];

  constructor(private readonly env: BehaviourEnv) {
    this.idle = new IdleActs3D(env);
  }

  get cross(): boolean {
    return this.temper.cross;
  }
  get annoyance(): number {
    return this.temper.annoyance;
  }
  get vignette(): Vignette3D | null {
    return this.idle.vignette;
  }
  set vignette(v: Vignette3D | null) {
    this.idle.vignette = v;
  }

  private side(): -1 | 1 {
    return this.env.random() < 0.5 ? -1 : 1;
  }
  private effect(effect: EffectKind, at: EffectSpot, count = 1): void {
    this.cues.push({ kind: 'effect', effect, at, count });
  }
  private sound(sound: SoundCue): void {
    this.cues.push({ kind: 'sound', sound });
  }
  takeCues(): Cue[] {
    const c = this.cues;
    this.cues = [];
    return c;
  }

  // --- derived flags ----------------------------------------------------------------------------

  /** How far the cat leans in from a screen edge, 0..1. */
  get peek(): number {
    return clamp(this.springs.peek.x, 0, 1.06);
  }
  get peeking(): boolean {
    return this.peek >= 0.05 || this.peekEdge !== 'none';
  }

  get held(): boolean {
    return (
      !this.privacy &&
      this.peekPreview === 'none' &&
      (this.dragging || this.now < this.scruffDemoUntil)
    );
  }

  setPeekEdge(edge: PeekEdge): void {
    const before = this.peekEdge;
    this.peekEdge = edge;
    this.peekPreview = 'none';
    if (edge !== 'none' && edge !== before) {
      this.visualEdge = edge;
      this.temper.soothe();
      this.vignette = null;
      this.asleep = false;
      this.lastInput = this.now;
      this.springs.peek.kick(1.4);
    } else if (edge === 'none' && before !== 'none') {
      this.springs.squash.kick(0.95);
      this.sound('softLand');
    }
  }

  setPeekPreview(edge: PeekEdge): void {
    if (edge !== 'none' && edge !== this.peekPreview) {
      this.visualEdge = edge;
      this.springs.ears.kick(1.6);
    }
    this.peekPreview = edge;
  }
  get booped(): boolean {
    return this.now < this.boopUntil;
  }
  get isDizzy(): boolean {
    return this.now < this.dizzyUntil;
  }
  get petting(): boolean {
    return this.now < this.petUntil;
  }
  get petted(): boolean {
    return (
      this.petting && !this.privacy && !this.cross && !this.held && !this.booped && !this.isDizzy
    );
  }
  get scratched(): boolean {
    return this.now < this.chinUntil && !this.cross && !this.held && !this.booped;
  }
  get curious(): boolean {
    return this.now < this.curiousUntil;
  }
  /** Seconds into the current boop, or −1 outside one. */
  get boopAge(): number {
    return this.booped ? this.now - this.boopStart : -1;
  }
  get idleSeconds(): number {
    return this.now - this.lastInput;
  }

  // --- waking and input -------------------------------------------------------------------------

  wake(kind: WakeKind = 'gentle'): void {
    const now = this.now;
    this.lastInput = now;
    this.lastWake = kind;
    this.idle.schedule.newIdleStretch();
    this.scruffDemoUntil = Math.min(this.scruffDemoUntil, now);
    const wasAsleep = this.asleep;
    const justWoke = now - this.wakeTime < 1.2;
    if (this.asleep) {
      this.asleep = false;
      this.wakeTime = now;
      this.springs.squash.kick(-1.1);
    }
    if (
      kind === 'abrupt' &&
      (wasAsleep || this.sleep > 0.45 || justWoke) &&
      !this.privacy &&
      !this.petted &&
      this.temper.startle(now)
    )
      this.turnedCross();
  }

  /** A key press the cat saw; real presses count towards typing speed and mashing. */
  noteKey(real: boolean): void {
    this.lastKey = this.now;
    if (!real) return;
    this.strokes.push(this.now);
    this.temper.poke(this.now);
    if (isMash(this.strokes, this.now, 1000)) this.temper.annoy(R.mashAnnoy, this.now);
  }

  /** A press on the gamepad: it counts towards the typing energy. */
  noteStroke(): void {
    this.strokes.push(this.now);
  }

  /** A pointer step of the given length (screen fractions) for the curiosity detector. */
  notePointer(distance: number, side: -1 | 1): void {
    this.cursorSide = side;
    if (distance >= 0.0015 && distance <= 0.45)
      this.pointerSamples.push({ t: this.now, d: distance });
  }

  /** What turning cross does to the rest of the cat. */
  private turnedCross(): void {
    this.huff = this.cursorSide === 1 ? -1 : 1;
    this.thumpPhase = 0;
    this.lastSlamBeat = -1;
    this.curiousUntil = LONG_AGO;
  }

  private clearReactions(): void {
    const now = this.now;
    this.temper.soothe();
    this.petUntil = Math.min(this.petUntil, now);
    this.chinUntil = Math.min(this.chinUntil, now);
    this.boopUntil = Math.min(this.boopUntil, now);
    this.dizzyUntil = Math.min(this.dizzyUntil, now);
    this.curiousUntil = Math.min(this.curiousUntil, now);
    this.yowlUntil = Math.min(this.yowlUntil, now);
    this.tailGlanceUntil = Math.min(this.tailGlanceUntil, now);
    this.scruffDemoUntil = Math.min(this.scruffDemoUntil, now);
    this.pokes = [];
  }

  setPrivacy(on: boolean): void {
    this.privacy = on;
    if (!on) return;
    this.temper.calm();
    this.curiousUntil = LONG_AGO;
    this.dizzyUntil = Math.min(this.dizzyUntil, this.now);
    this.yowlUntil = LONG_AGO;
  }

  setThinking(on: boolean): void {
    if (on && !this.thinking) {
      this.wake('gentle');
      this.vignette = null;
      this.nextThought = this.now + 0.45;
    }
    this.thinking = on;
  }

  // --- reactions --------------------------------------------------------------------------------

  boopNose(): void {
    if (this.privacy) return;
    this.wake('gentle');
    this.petUntil = Math.min(this.petUntil, this.now);
    this.chinUntil = Math.min(this.chinUntil, this.now);
    this.boopStart = this.now;
    this.boopUntil = this.now + R.boop;
    this.sneezeFired = false;
    const s = this.springs;
    s.squash.kick(-0.55);
    s.pitch.kick(-1.1);
    s.roll.kick(1.2 * this.side());
    s.ears.kick(1.8);
    this.sound('boop');
  }

  scratchChin(duration: number): void {
    if (this.privacy) return;
    this.wake('gentle');
    this.temper.soothe();
    this.chinUntil = Math.max(this.chinUntil, this.now + duration);
    this.nextChinHeart = Math.min(Math.max(this.nextChinHeart, this.now), this.now + 0.14);
  }

  pet(duration: number, petX: number): void {
    if (this.privacy) return;
    this.wake('gentle');
    this.temper.soothe();
    this.petUntil = Math.max(this.petUntil, this.now + duration);
    this.petX = clamp(petX, -1, 1);
  }

  startDizzy(duration: number): void {
    if (this.privacy) return;
    const { now } = this;
    this.clearReactions();
    this.wake('gentle');
    this.dizzyUntil = Math.max(this.dizzyUntil, now + duration);
    this.springs.roll.kick(1.45 * this.side());
    this.springs.ears.kick(-1.5);
    if (now - this.lastDizzySound >= R.dizzySoundGap) {
      this.lastDizzySound = now;
      this.sound('dizzy');
    }
  }

  pokeTail(): void {
    if (this.privacy) return;
    const now = this.now;
    this.wake('gentle');
    this.pokes = this.pokes.filter((t) => now - t <= R.tailPokeWindow);
    this.pokes.push(now);
    this.springs.recoil.kick(5);
    this.tailGlanceUntil = now + R.tailGlance;
    this.springs.squash.kick(-0.35);
    this.springs.yaw.kick(1.2);
    this.effect('sparkle', 'tail');
    this.temper.poke(now);
    if (this.pokes.length >= R.tailPokesToYowl) {
      this.pokes = [];
      this.yowlUntil = now + 1.2;
      this.springs.pitch.kick(-0.65);
      this.sound('yowl');
      this.temper.provoke(now, R.crossAt);
      this.turnedCross();
    } else {
      this.sound('tailFlick');
    }
  }

  /** A treat is held out: the cat forgets its moods and turns to it. */
  startTreat(): void {
    this.wake('gentle');
    this.temper.soothe();
    this.vignette = null;
    this.petUntil = Math.min(this.petUntil, this.now);
    this.chinUntil = Math.min(this.chinUntil, this.now);
    this.boopUntil = Math.min(this.boopUntil, this.now);
  }

  tapBody(): void {
    this.wake('gentle');
    this.springs.squash.kick(0.55);
  }

  applyRemoteTap(zone: string): void {
    if (zone === 'tail') this.pokeTail();
    else if (zone === 'nose' || zone === 'head' || zone === 'chin') this.boopNose();
    else if (zone === 'body') this.tapBody();
  }

  applyRemotePet(zone: string, petX: number): void {
    if (zone === 'chin') this.scratchChin(0.62);
    else this.pet(0.55, petX);
  }

  triggerCross(): void {
    this.clearReactions();
    this.wake('gentle');
    this.temper.provoke(this.now, 1);
    this.turnedCross();
    this.springs.cross.kick(2.6);
    this.springs.ears.kick(-1.8);
  }

  /** Falls asleep now, as a rested cat does. */
  fallAsleep(): void {
    this.asleep = true;
    this.nextZ = this.now + 0.9;
  }

  triggerSleep(): void {
    this.clearReactions();
    this.asleep = true;
    this.lastInput = this.now - 90;
    this.nextZ = this.now + 0.45;
  }

  triggerHappy(duration: number): void {
    this.clearReactions();
    this.pet(duration, 0);
    this.springs.squash.kick(0.32);
  }

  triggerWake(): void {
    this.clearReactions();
    this.wake('gentle');
  }

  triggerCurious(duration: number): void {
    this.wake('gentle');
    this.curiousUntil = this.now + duration;
    this.springs.curiosity.kick(2.4);
    this.springs.ears.kick(2.2);
  }

  triggerScruff(duration: number): void {
    if (this.privacy) return;
    this.wake('gentle');
    this.scruffDemoUntil = this.now + duration;
    this.springs.scruff.kick(2.6);
    this.springs.swing.kick(4.2);
  }

  callByName(): void {
    if (this.privacy) return;
    this.wake('gentle');
    this.curiousUntil = this.now + 2.8;
    const s = this.springs;
    s.curiosity.kick(2.6);
    s.ears.kick(2.9);
    s.roll.kick(1.15 * this.side());
    s.squash.kick(0.45);
    this.effect('heart', 'head', 2);
    this.effect('sparkle', 'head', 2);
  }

  setDragging(on: boolean, vx = 0): void {
    if (on) {
      const wasHeld = this.held;
      this.wake('gentle');
      this.vignette = null;
      this.temper.calm();
      this.curiousUntil = LONG_AGO;
      this.yowlUntil = LONG_AGO;
      this.dragVelocity = clamp(vx, -2.8, 2.8);
      if (!wasHeld && !this.dragging) {
        this.springs.scruff.kick(2.4);
        this.springs.swing.kick(1.9 * this.side());
      }
      this.dragging = true;
      return;
    }
    const land = this.dragging && this.springs.scruff.x > 0.22;
    this.dragging = false;
    this.dragVelocity = 0;
    if (land) this.land();
  }

  updateDragVelocity(vx: number): void {
    if (!this.dragging) return;
    this.dragVelocity = 0.4 * this.dragVelocity + 0.6 * clamp(vx, -2.8, 2.8);
    this.springs.swing.kick(-2.1 * vx);
  }

  private land(): void {
    this.springs.squash.kick(1.45);
    this.springs.deskHop.kick(0.46);
    this.sound('softLand');
    this.effect('dust', 'paws', 2);
    if (this.isDizzy) this.dizzyUntil = Math.max(this.dizzyUntil, this.now + R.dizzyAfterLanding);
  }

  // --- the frame --------------------------------------------------------------------------------

  step(dt: number): void {
    const wasHeld = this.held;
    const now = (this.now += dt);
    if (this.treatMode) this.lastInput = now;

    this.strokes = this.strokes.filter((t) => now - t <= 1);
    this.excitement = toward(this.excitement, Math.min(1, this.strokes.length / 7.5), 7.5, 7.5, dt);

    this.stepTouch(dt);
    this.stepDizzy(dt);
    const held = this.stepScruff(dt, wasHeld);

    // Tail poke: the glance back and the yowl.
    this.tailGlance = toward(this.tailGlance, now < this.tailGlanceUntil ? 1 : 0, 12, 12, dt);
    this.yowl = toward(this.yowl, now < this.yowlUntil ? 1 : 0, 38, 28, dt);
    this.springs.recoil.step(0, dt);

    this.stepCross(dt);
    this.stepCuriosity();
    this.stepSleep(dt);
    this.stepVignette();

    // Squint while content.
    const content =
      (this.petted || this.chin > 0.25) &&
      !this.privacy &&
      !this.cross &&
      !this.held &&
      !this.booped;
    this.squint = toward(this.squint, content ? 1 : 0, this.booped ? 32 : 12, 12, dt);

    this.stepThinking(dt, held);
    this.stepPeek(dt, held);
    const s = this.springs;
    s.cross.step(this.cross ? 1 : 0, dt);
    s.curiosity.step(this.curious || this.treatTracked ? 1 : 0, dt);
    s.deskHop.step(0, dt);
  }

  /** Boop: the nose twitches, then a sneeze a beat later; a chin scratch; petting. */
  private stepTouch(dt: number): void {
    const now = this.now;
    const s = this.springs;
    this.boop = toward(this.boop, this.booped ? 1 : 0, 18, 8, dt);
    const k = this.boopAge;
    if (k >= R.sneezeAt && !this.sneezeFired) {
      this.sneezeFired = true;
      s.squash.kick(0.85);
      s.pitch.kick(1.2);
      this.effect('sneeze', 'nose', 3);
    }

    this.chin = toward(this.chin, this.scratched ? 1 : 0, 10, 10, dt);
    if (this.chin > 0.42 && now >= this.nextChinHeart) {
      this.effect('heart', 'chin');
      this.nextChinHeart = now + 0.44 + 0.24 * this.env.random();
    }
    if (this.chin > 0.2) this.chinRubPhase += 3.6 * dt;
    if (this.petted) this.rubPhase += 4.5 * dt;
    if (this.petting) {
      if (this.petStart === LONG_AGO) this.petStart = now;
      if (now - this.petStart >= HEARTY_PET) this.idle.schedule.heartyPetEnds(this.petUntil);
    } else this.petStart = LONG_AGO;
  }

  private stepDizzy(dt: number): void {
    this.dizzy = toward(this.dizzy, this.isDizzy ? 1 : 0, 14, 5.5, dt);
    if (this.dizzy > 0) {
      this.dizzyPhase += (7.2 + 3.6 * this.dizzy + 2.1 * Math.abs(this.springs.swing.x)) * dt;
      this.wobble += 4.4 * dt;
      this.starPhase += 3.4 * dt;
    }
  }

  /** Scruff: held up, swinging; a demo that ends lands the cat. Whether it is held this frame. */
  private stepScruff(dt: number, wasHeld: boolean): boolean {
    const now = this.now;
    const s = this.springs;
    const held = this.held;
    const demo = now < this.scruffDemoUntil;
    s.scruff.step(held ? 1 : 0, dt);
    s.scruff.x = clamp(s.scruff.x, 0, 1.12);
    const swingTarget = held
      ? clamp(-1.05 * this.dragVelocity + Math.sin(3.9 * now) * (demo ? 1.05 : 0.44), -2, 2)
      : 0;
    s.swing.step(swingTarget, dt);
    s.swing.x = clamp(s.swing.x, -2.2, 2.2);
    this.dragVelocity *= Math.exp(-5.5 * dt);
    if (wasHeld && !held && !this.dragging && s.scruff.x > 0.25) this.land();
    return held;
  }

  private stepThinking(dt: number, held: boolean): void {
    const now = this.now;
    const typing = now - this.lastKey < 0.65;
    const thinkOn =
      this.thinking &&
      !this.privacy &&
      !this.cross &&
      !held &&
      !this.isDizzy &&
      !this.booped &&
      !this.scratched &&
      !this.petted &&
      !this.peeking &&
      !this.treatMode &&
      !typing;
    this.thinkingAmt = toward(this.thinkingAmt, thinkOn ? 1 : 0, 5.5, 8.5, dt);
    if (this.thinkingAmt > 0.005) this.thinkPhase += 1.45 * dt;
    if (this.thinkingAmt > 0.65 && now >= this.nextThought) {
      this.effect('think', 'head');
      this.nextThought = now + 1.25;
    }
  }

  /** The lean in from a screen edge, and the look out when hovered or a drag previews it. */
  private stepPeek(dt: number, held: boolean): void {
    const s = this.springs;
    const peekTarget =
      this.peekPreview !== 'none' ? 0.9 : this.peekEdge !== 'none' && !held ? 1 : 0;
    s.peek.step(peekTarget, dt);
    s.peek.x = clamp(s.peek.x, 0, 1.06);
    const peeking = this.peek > 0.004;
    s.peekHover.step(
      (peeking && (this.peekHovered || this.petted || this.scratched) && !this.privacy) ||
        this.peekPreview !== 'none'
        ? 1
        : 0,
      dt,
    );
  }

  private stepCross(dt: number): void {
    const turn = this.temper.step({
      now: this.now,
      dt,
      keyRate: this.strokes.length,
      excluded: this.privacy || this.asleep || this.held,
    });
    if (turn === 'turned') this.turnedCross();
    if (this.cross) this.stepThump(dt);
  }

  /** The cross cat's tail beats the desk: three beats, a rest, and a slam at the end of each. */
  private stepThump(dt: number): void {
    this.thumpPhase += 2.55 * dt;
    const beat = Math.floor(this.thumpPhase);
    const f = this.thumpPhase - beat;
    const rest = beat % 4 === 3;
    this.thumpLift = rest
      ? 0
      : f < 0.58
        ? Math.sin((f / 0.58) * (Math.PI / 2))
        : f < 0.72
          ? 1 - (f - 0.58) / 0.14
          : 0;
    if (!rest && f >= 0.72 && this.lastSlamBeat !== beat) {
      this.lastSlamBeat = beat;
      this.lastSlam = this.now;
      this.springs.deskHop.kick(0.7);
      this.springs.squash.kick(0.32);
      this.effect('bang', 'tail');
      this.effect('dust', 'tail', 2);
    }
  }

  private stepCuriosity(): void {
    const now = this.now;
    this.pointerSamples = this.pointerSamples.filter((p) => now - p.t <= 0.22);
    if (
      this.asleep ||
      this.privacy ||
      this.cross ||
      this.held ||
      this.booped ||
      this.isDizzy ||
      this.scratched ||
      now - this.lastKey <= 0.9
    )
      return;
    const n = this.pointerSamples.length;
    const total = this.pointerSamples.reduce((a, p) => a + p.d, 0);
    if (n >= 4 && total / 0.22 > 0.92)
      this.curiousUntil = Math.max(this.curiousUntil, now + R.curious);
  }

  /** Starts an idle vignette now (the demos and the scheduler). */
  startVignette(kind: VignetteKind, side: -1 | 1 = this.side(), duration?: number): void {
    this.idle.start(kind, this.now, side, duration);
  }

  /** A vignette asked for by a demo; the next one follows a few seconds after it. */
  demoVignette(kind: VignetteKind): void {
    if (this.privacy) return;
    this.wake('gentle');
    this.idle.demo(kind, this.now, this.side());
  }

  /** Progress of the running vignette, 0..1, or −1 without one. */
  vignetteProgress(): number {
    return this.idle.progress(this.now);
  }

  private stepVignette(): void {
    const held =
      this.asleep ||
      this.privacy ||
      this.held ||
      this.booped ||
      this.isDizzy ||
      this.scratched ||
      this.petted ||
      this.peeking ||
      this.cross ||
      this.curious ||
      this.treatMode ||
      this.knitting;
    const beat = this.idle.step(this.now, this.thinking, held, this.idleSeconds);
    if (beat === 'jolt') {
      // Nodding off, the cat catches itself with a jolt.
      this.springs.squash.kick(-0.62);
      this.springs.pitch.kick(-1.55);
      this.springs.ears.kick(2.4);
    } else if (beat === 'sparkle') this.effect('sparkle', 'head', 2);
  }

  private stepSleep(dt: number): void {
    const now = this.now;
    const busy =
      this.thinkingAmt > 0.05 ||
      this.thinking ||
      this.held ||
      this.isDizzy ||
      this.booped ||
      this.scratched ||
      this.petted ||
      this.peeking ||
      this.treatMode ||
      (this.vignette !== null && KEEPS_AWAKE.has(this.vignette.kind));
    const sleepAfter = this.env.embedded ? R.sleepAfterEmbedded : R.sleepAfter;
    if (
      !this.asleep &&
      !this.privacy &&
      !busy &&
      !this.knitting &&
      this.idleSeconds > sleepAfter &&
      (this.sleepGate?.() ?? true)
    )
      this.fallAsleep();
    const want = this.asleep && !this.thinking && !this.privacy && !this.held && !this.isDizzy;
    this.sleep = toward(this.sleep, want ? 1 : 0, 1.5, 6.5, dt);
    if (this.sleepEffects && this.sleep > 0.65 && now >= this.nextZ) {
      this.effect('z', 'head');
      this.nextZ = now + 1.35;
    }
  }
}
