// The drawn cat's behaviour: sleep and waking, anger, curiosity, thinking, idle vignettes,
// blinking, petting and dizziness, and how these moods hold one another off. The peek, the scruff,
// tail pokes, the boop and the tail's thump are parts with their own state that it composes and
// reads through getters. The engine feeds it the world each frame and draws what it answers.

import { REACTION } from '../shared/reactions';
import { Crossness } from '../shared/crossness';
import {
  CURIOUS_SPEED,
  FIRST_BLINK_S,
  JUST_WOKEN_MS,
  STARTLE_POKED_MS,
  VIGNETTE_SPREAD_S,
  firstVignetteIn,
  ms,
  type Particle,
  type ParticleKind,
  SLEEP_AFTER_MS,
  makeSprings,
  stepParticles,
} from './mood';
import { follow } from '../shared/easing';
import {
  KEEPS_AWAKE,
  VIGNETTE_MS,
  type Vignette,
  VignetteSchedule,
  type VignetteKind,
  type VignetteBody,
  type VignetteShape,
  easeBody,
  restingBody,
  vignetteShape,
} from '../shared/vignettes';
import { type Point, clamp } from './paws';
import { StrokeDetector, type CatZone } from './touch';
import type { BehaviourHooks, BehaviourWorld, PurrKind } from './behaviourTypes';
import { type MoodTextWorld, moodText } from './moodText';
import { TailThump } from './tailThump';
import { type PeekEdge, PeekMood } from './peekMood';
import { ScruffMood } from './scruffMood';
import { TailPoke } from './tailPoke';
import { Boop } from './boop';
import { gazeGoal } from './gazeGoal';

export type { BehaviourHooks, BehaviourWorld, CatSounds, PurrKind } from './behaviourTypes';

export type WakeKind = 'gentle' | 'abrupt';

export const BOOP_MS = ms(REACTION.boop);
export const SNEEZE_AT_S = REACTION.sneezeAt;
export const TAIL_POKE_WINDOW_MS = ms(REACTION.tailPokeWindow);
export const GLANCE_MS = ms(REACTION.tailGlance);
export const DIZZY_MS = ms(REACTION.dizzy);
export const LANDING_DIZZY_MS = ms(REACTION.dizzyAfterLanding);

export class CatBehaviour {
  readonly springs = makeSprings();
  // sleep
  asleep = false;
  sleepAmount = 0;
  lastInputAt: number;
  wakeAt = -Infinity;
  wokeShakeAt = -Infinity;
  breathPhase = 0;
  tailDriftPhase = 0;
  private nextZAt = Infinity;
  // anger
  readonly temper = new Crossness(1, false);
  huffDir: -1 | 1 = 1;
  cross = 0;
  private readonly thump = new TailThump();
  lastSlamAt = -Infinity;
  // curiosity
  curiousUntil = -Infinity;
  curious = 0;
  private speedSamples: { t: number; d: number }[] = [];
  private lastGlobal: { p: Point; t: number } | null = null;
  // thinking
  agentThinking = false;
  thinkWanted = false;
  thinkAmt = 0;
  thinkPhase = 0;
  private nextThinkAt = 0;
  // vignettes
  readonly schedule: VignetteSchedule;
  private dozeStartDone = false;
  private groomSparkleDone = false;
  shape: VignetteShape = vignetteShape('tilt', 1, 1);
  /** How far the body has eased into the running vignette. */
  readonly body: VignetteBody = restingBody();
  kneadPhase = 0;
  petEndedAt = -Infinity;
  // blink and face
  nextBlinkS = FIRST_BLINK_S;
  blinkProgress = -1;
  squint = 0;
  earTwitchL = 0;
  earTwitchR = 0;
  particles: Particle[] = [];
  // touch
  readonly strokes = new StrokeDetector();
  cursor: Point | null = null;
  cursorOverCat = false;
  global: Point | null = null;
  petEnergy = 0;
  chinEnergy = 0;
  chin = 0;
  private nextHeartAt = Infinity;
  private petWasHearty = false;
  readonly booping = new Boop(BOOP_MS, SNEEZE_AT_S);
  readonly tailPoke: TailPoke;
  readonly scruffing: ScruffMood;
  dizzyEnd = -Infinity;
  dizzy = 0;
  spiralPhase = 0;
  wobblePhase = 0;
  starPhase = 0;
  private lastDizzySoundAt = -Infinity;
  readonly peeking: PeekMood;
  callNameAt = -Infinity;
  purr = { value: 0, kind: 'normal' as PurrKind };
  // derived each frame
  gaze = { x: 0, y: 0 };
  headTiltExtra = 0;
  private lastStep: BehaviourWorld | null = null;

  constructor(
    private readonly hooks: BehaviourHooks,
    now: number,
  ) {
    this.lastInputAt = now;
    this.peeking = new PeekMood(this.springs);
    this.scruffing = new ScruffMood(this.springs);
    this.tailPoke = new TailPoke(this.springs, TAIL_POKE_WINDOW_MS, GLANCE_MS);
    this.schedule = new VignetteSchedule(
      1,
      VIGNETTE_SPREAD_S,
      now + firstVignetteIn(() => hooks.random()),
    );
  }

  private get s() {
    return this.springs;
  }

  get isCross(): boolean {
    return this.temper.cross;
  }
  get annoy(): number {
    return this.temper.annoyance;
  }
  get thumpLift(): number {
    return this.thump.lift;
  }
  get thumpLash(): number {
    return this.thump.lash;
  }
  get peek(): number {
    return this.peeking.amount;
  }
  get boopEnd(): number {
    return this.booping.end;
  }
  get boop(): number {
    return this.booping.amount;
  }
  get crossEyes(): number {
    return this.booping.crossEyes;
  }
  get pokedTailAt(): number {
    return this.tailPoke.pokedAt;
  }
  get recoil(): number {
    return this.tailPoke.recoil;
  }
  get glance(): number {
    return this.tailPoke.glance;
  }
  get yowl(): number {
    return this.tailPoke.yowl;
  }
  get yowlWidth(): number {
    return this.tailPoke.yowlWidth;
  }
  get dragging(): boolean {
    return this.scruffing.dragging;
  }
  get scruff(): number {
    return this.scruffing.scruff;
  }
  get swing(): number {
    return this.scruffing.swing;
  }
  private get lifted(): boolean {
    return this.scruffing.lifted;
  }
  get peekHover(): number {
    return this.peeking.hover;
  }
  get visualEdge(): 'left' | 'right' {
    return this.peeking.visualEdge;
  }
  get vignette(): Vignette | null {
    return this.schedule.vignette;
  }

  private side(): -1 | 1 {
    return this.hooks.random() < 0.5 ? -1 : 1;
  }

  private spawn(
    kind: ParticleKind,
    x: number,
    y: number,
    vx: number,
    vy: number,
    size: number,
    lifetime: number,
    now: number,
  ): void {
    this.particles.push({ kind, x, y, vx, vy, size, createdAt: now, lifetime });
  }

  // --- waking and sleep ----------------------------------------------------------------------

  justWoken(now: number): boolean {
    return this.asleep || this.sleepAmount >= 0.45 || now - this.wakeAt < JUST_WOKEN_MS;
  }

  wake(now: number, kind: WakeKind = 'gentle', forceAction = true, shake = true): void {
    const h = this.justWoken(now);
    if (forceAction || h) this.hooks.wakeAction(now);
    else this.hooks.wakeAmbient(now);
    const wasAsleep = this.asleep;
    if (wasAsleep) {
      this.wakeAt = now;
      if (shake) this.wokeShakeAt = now;
    }
    this.asleep = false;
    this.lastInputAt = now;
    this.schedule.vignette = null;
    this.schedule.newIdleStretch();
    this.schedule.nextAt = now + firstVignetteIn(() => this.hooks.random());
    const w = this.lastStep;
    if (
      kind === 'abrupt' &&
      h &&
      (w?.drawn ?? true) &&
      !(w?.privacy ?? false) &&
      this.petEnergy < 0.15 &&
      this.temper.startle(now)
    ) {
      this.becameCross();
      this.temper.poke(now - STARTLE_POKED_MS);
      this.wokeShakeAt = -Infinity;
    }
  }

  /** What turning cross does to the rest of the cat. */
  private becameCross(): void {
    this.huffDir = this.cursor && this.cursor.x > 0.5 ? -1 : 1;
    this.thump.restart();
    this.curiousUntil = -Infinity;
    this.schedule.vignette = null;
  }

  /** Anger ends (no cooldown follows); so does the annoyance behind it. */
  private endCross(): void {
    if (this.temper.cross) this.temper.soothe();
  }

  fallAsleep(now: number, firstZInMs = 900): void {
    this.asleep = true;
    this.endCross();
    this.schedule.vignette = null;
    this.nextZAt = now + firstZInMs;
  }

  /** Adds annoyance (key mashing, pokes) to a cat that may still get annoyed. */
  pokeAnnoy(amount: number, now: number): void {
    const w = this.lastStep;
    if (w && (!w.drawn || w.privacy)) return;
    if (this.temper.annoy(amount, now)) this.temper.poke(now);
  }

  /** A real key press: wakes abruptly and counts as a poke for the annoyance decay. */
  onKey(now: number, repeat: boolean, synthetic: boolean): void {
    this.wake(now, repeat || synthetic ? 'gentle' : 'abrupt');
    if (!repeat && !synthetic) this.temper.poke(now);
  }

  // --- cursor ---------------------------------------------------------------------------------

  onGlobalCursor(p: Point, now: number): void {
    const last = this.lastGlobal;
    if (last && now - last.t < 140) {
      const d = Math.hypot(p.x - last.p.x, p.y - last.p.y);
      if (d >= 0.0015 && d <= 0.45) this.speedSamples.push({ t: now, d });
    }
    this.lastGlobal = { p, t: now };
    this.global = p;
  }

  pointerSpeed(now: number): number {
    this.speedSamples = this.speedSamples.filter((s) => now - s.t <= 220);
    return this.speedSamples.reduce((a, s) => a + s.d, 0) / 0.22;
  }

  /** The cursor over the window (fractions), and petting strokes in logical units. */
  onWindowCursor(
    rel: Point,
    overCat: boolean,
    logical: Point,
    zone: CatZone | null,
    now: number,
    blocked: boolean,
  ): void {
    const changed =
      !this.cursor ||
      Math.abs(rel.x - this.cursor.x) > 1e-6 ||
      Math.abs(rel.y - this.cursor.y) > 1e-6 ||
      overCat !== this.cursorOverCat;
    if (changed && (!this.asleep || overCat)) this.hooks.wakeAmbient(now);
    this.cursor = rel;
    this.cursorOverCat = overCat;
    if (!overCat || blocked || now < this.boopEnd) {
      this.strokes.reset();
      return;
    }
    const p = this.strokes.move(logical, now);
    if (p <= 0) return;
    const w = this.lastStep;
    if (zone === 'chin' && (w?.drawn ?? true)) {
      this.chinEnergy = Math.min(1.4, this.chinEnergy + 0.018 * p);
      this.nextHeartAt = Math.min(this.nextHeartAt, now + 180);
      this.hooks.sync({ kind: 'pet', zone: 'chin' });
    } else {
      this.petEnergy = Math.min(1, this.petEnergy + 0.015 * p);
      if (this.petEnergy > 0.55) this.petWasHearty = true;
      this.hooks.sync({ kind: 'pet', zone: 'head' });
    }
    this.wake(now, 'gentle', true, false);
    this.temper.soothe();
  }

  // --- reactions ------------------------------------------------------------------------------

  private clearMoods(now: number, keep: { dizzy?: boolean } = {}): void {
    this.temper.soothe();
    this.schedule.vignette = null;
    this.curiousUntil = -Infinity;
    this.petEnergy = 0;
    this.chinEnergy = 0;
    if (!keep.dizzy) this.dizzyEnd = -Infinity;
    const b = this.body;
    b.yawn = b.stretch = b.groom = b.knead = 0;
    this.tailPoke.hush();
  }

  private blockedByPrivacy(): boolean {
    return this.lastStep?.privacy ?? false;
  }

  private drawn(): boolean {
    return this.lastStep?.drawn ?? true;
  }

  triggerBoop(now: number): void {
    if (this.blockedByPrivacy()) return;
    if (!this.drawn()) {
      this.wake(now);
      this.petEnergy = Math.max(this.petEnergy, 0.72);
      this.s.squash.kick(-1.3);
      return;
    }
    this.wake(now);
    this.clearMoods(now);
    this.booping.begin(now);
    this.s.squash.kick(-1.5);
    this.s.headTilt.kick(1.15 * this.side());
    this.earTwitchL = this.earTwitchR = 1;
    this.hooks.sounds()?.playBoopSneeze();
  }

  triggerTailPoke(now: number): void {
    if (this.blockedByPrivacy() || !this.drawn()) return;
    this.wake(now);
    this.schedule.vignette = null;
    this.curiousUntil = -Infinity;
    const yowls = this.tailPoke.poke(now);
    this.earTwitchR = 1;
    this.s.squash.kick(-0.9);
    const tip = this.tailTip;
    if (tip) this.spawn('sparkle', tip.x, tip.y, 14, -26, 10, 420, now);
    const sounds = this.hooks.sounds();
    if (yowls) {
      sounds?.playTailFlick(true, () => this.tailPoke.yowlFrom(this.hooks.now()));
      this.temper.provoke(now, 1);
      this.becameCross();
    } else sounds?.playTailFlick(false);
  }

  /** The tail's tip as last drawn, for sparkles. */
  tailTip: Point | null = null;

  tapBody(now: number): void {
    this.wake(now);
    this.s.squash.kick(1.8);
    if (this.hooks.random() < 0.5) this.earTwitchL = 1;
    else this.earTwitchR = 1;
  }

  applyTap(zone: CatZone, now: number): void {
    if (this.blockedByPrivacy() || this.lastStep?.treatActive) return;
    if (zone === 'tail') this.triggerTailPoke(now);
    else if (zone === 'body') this.tapBody(now);
    else if (this.drawn()) this.triggerBoop(now);
    else {
      this.wake(now);
      this.petEnergy = Math.max(this.petEnergy, 0.72);
      this.s.squash.kick(1.2);
    }
  }

  applyRemotePet(zone: string, now: number): void {
    if (this.blockedByPrivacy() || this.lastStep?.treatActive) return;
    if (zone === 'chin' && this.drawn()) {
      this.chinEnergy = Math.min(1.4, Math.max(this.chinEnergy + 0.42, 0.92));
      this.nextHeartAt = Math.min(this.nextHeartAt, now + 140);
    } else {
      this.petEnergy = Math.min(1, Math.max(this.petEnergy + 0.34, 0.72));
      if (this.petEnergy > 0.55) this.petWasHearty = true;
    }
    this.wake(now);
    this.temper.soothe();
  }

  triggerHappy(now: number, ms = 2600): void {
    this.wake(now);
    this.endCross();
    this.petEnergy = Math.max(this.petEnergy, Math.min(3.5, 0.8 + ms / 1000));
    this.petWasHearty = true;
  }

  triggerChinScratch(now: number, ms = 2800): void {
    if (!this.drawn()) return this.triggerHappy(now, ms);
    this.wake(now);
    this.endCross();
    this.chinEnergy = Math.max(this.chinEnergy, Math.min(3.5, 0.9 + ms / 1100));
    this.nextHeartAt = Math.min(this.nextHeartAt, now + 80);
  }

  triggerCross(now: number): void {
    this.wake(now);
    if (!this.drawn()) {
      this.petEnergy = 0;
      this.s.squash.kick(-1.2);
      return;
    }
    this.booping.cut();
    this.dizzyEnd = -Infinity;
    this.petEnergy = 0;
    this.chinEnergy = 0;
    this.temper.provoke(now, 1);
    this.becameCross();
    this.s.cross.kick(2.6);
    this.s.earPerk.kick(-1.8);
  }

  triggerCurious(now: number, ms = 3500): void {
    this.wake(now);
    this.curiousUntil = now + ms;
    this.s.curious.kick(2.4);
    this.s.earPerk.kick(2.2);
  }

  triggerSleep(now: number): void {
    this.lastInputAt = now - 90_000;
    this.clearMoods(now);
    this.booping.cut();
    this.fallAsleep(now, 400);
  }

  triggerWake(now: number): void {
    this.wake(now);
    this.sleepAmount = Math.min(this.sleepAmount, 0.44);
  }

  triggerDizzy(now: number, ms = DIZZY_MS): void {
    if (this.blockedByPrivacy() || !this.drawn()) return;
    this.wake(now);
    this.clearMoods(now, { dizzy: true });
    this.booping.cut();
    this.dizzyEnd = Math.max(this.dizzyEnd, now + ms);
    this.s.headTilt.kick(1.45 * this.side());
    this.earTwitchL = this.earTwitchR = 1;
    if (now - this.lastDizzySoundAt > 2400) {
      this.lastDizzySoundAt = now;
      this.hooks.sounds()?.playDizzy();
    }
  }

  triggerScruff(now: number, ms = 2600): void {
    this.setDragging(false, 0, now);
    this.wake(now, 'gentle', true, false);
    this.scruffing.demo(now, ms, this.side());
  }

  startVignette(kind: VignetteKind, now: number, duration = VIGNETTE_MS[kind], side = this.side()) {
    this.wake(now, 'gentle', true, false);
    this.endCross();
    this.schedule.start(kind, now, side, duration);
    this.dozeStartDone = false;
    this.groomSparkleDone = false;
  }

  callByName(now: number): void {
    if (this.blockedByPrivacy()) return;
    this.wake(now);
    this.s.squash.kick(2);
    this.earTwitchL = 1;
    this.earTwitchR = 0.85;
    this.curiousUntil = Math.max(this.curiousUntil, now + 2800);
    this.callNameAt = now;
    const w = this.lastStep;
    const at = w ? w.spine(0.2) : null;
    if (!at) return;
    for (const s of [-1, 1]) {
      this.spawn('heart', at.x + 42 * s, at.y - 34, 14 * s, -42, 13, 1050, now);
      this.spawn('sparkle', at.x - 54 * s, at.y - 16, -8 * s, -24, 11, 780, now);
    }
  }

  setDragging(active: boolean, vx: number, now: number): void {
    if (active) {
      this.wake(now, 'gentle', true, false);
      this.temper.soothe();
      this.schedule.vignette = null;
      this.curiousUntil = -Infinity;
      this.tailPoke.hush();
      this.scruffing.grab(vx, () => this.side());
      return;
    }
    if (this.scruffing.release()) this.land(now);
  }

  updateDragVelocity(vx: number, vy: number, now: number): void {
    if (this.scruffing.drag(vx, vy, now, this.drawn() && !this.blockedByPrivacy())) {
      this.triggerDizzy(now, DIZZY_MS);
      this.hooks.sync({ kind: 'emotion', emotion: 'dizzy', source: 'desktop' });
    }
  }

  private land(now: number): void {
    this.wake(now);
    if (now < this.dizzyEnd) this.dizzyEnd = Math.max(this.dizzyEnd, now + LANDING_DIZZY_MS);
    this.s.squash.kick(4.6);
    this.s.deskHop.kick(-16);
    this.hooks.sounds()?.playSoftLand();
    const w = this.lastStep;
    if (!w) return;
    const end = w.spine(1);
    for (const s of [-1, 1])
      this.spawn(
        'dust',
        end.x + 44 * s,
        end.y,
        42 * s,
        -16 - 10 * this.hooks.random(),
        6.2,
        440,
        now,
      );
  }

  setPeekEdge(edge: PeekEdge, now: number): void {
    const turn = this.peeking.park(edge);
    if (turn === 'parked') {
      this.temper.soothe();
      this.schedule.vignette = null;
      this.wake(now);
    } else if (turn === 'unparked') {
      this.s.squash.kick(2.6);
      this.hooks.sounds()?.playSoftLand();
    }
  }

  setPeekPreview(edge: PeekEdge): void {
    if (this.peeking.preview(edge)) this.s.earPerk.kick(1.6);
  }

  /** Private typing starts: no dizziness, no yowl. */
  clearForPrivacy(): void {
    this.dizzyEnd = -Infinity;
    this.tailPoke.hush();
  }

  setThinking(on: boolean): void {
    this.agentThinking = on;
  }

  // --- the frame ------------------------------------------------------------------------------

  get boopRunning(): boolean {
    return this.boop > 0.02;
  }

  isLifted(): boolean {
    return this.lifted;
  }

  /** Busy enough that the cat should not fall asleep or start a vignette. */
  private touched(now: number): boolean {
    return (
      this.lifted ||
      now < this.dizzyEnd ||
      this.peek > 0.05 ||
      now < this.boopEnd ||
      this.chin > 0.05 ||
      this.petEnergy >= 0.15
    );
  }

  step(w: BehaviourWorld): void {
    this.lastStep = w;
    const { now, dt } = w;
    // The parked edge, or its preview, as the page reports them.
    if (this.peeking.edgeChanged(w.peekEdge)) this.setPeekEdge(w.peekEdge, now);
    this.setPeekPreview(w.peekPreview);
    if (this.scruffing.step(w)) this.land(now);
    this.peeking.step(w, this.lifted, this.cursorOverCat);
    this.stepSleep(w);
    this.stepAnger(w);
    this.stepCuriosity(w);
    this.stepThinking(w);
    this.stepPetting(w);
    this.stepBoop(w);
    this.tailPoke.step(
      now,
      dt,
      w.drawn && !w.privacy && !this.isCross && !this.lifted,
      w.drawn && !this.lifted && now >= this.boopEnd && now >= this.dizzyEnd,
    );
    // Dizziness.
    const dizzyNow = now < this.dizzyEnd;
    this.dizzy = follow(this.dizzy, dizzyNow ? 1 : 0, dizzyNow ? 14 : 5.5, dt);
    this.spiralPhase += (7.2 + 3.6 * this.dizzy + 2.1 * Math.abs(this.swing)) * dt;
    this.wobblePhase += 4.4 * dt;
    this.starPhase += 3.4 * dt;
    // Idle vignettes.
    this.scheduleVignette(w);
    this.stepVignette(w);
    this.stepBliss(w, dizzyNow);
    this.stepBlink(w);
    this.stepGaze(w);
    this.particles = stepParticles(this.particles, dt, now);
  }

  /** Falling asleep after a quiet spell, breathing, the tail's drift and the sleep "z"s. */
  private stepSleep(w: BehaviourWorld): void {
    const { now, dt, drawn } = w;
    const sleepAfter = w.embedded ? SLEEP_AFTER_MS.embedded : SLEEP_AFTER_MS.desktop;
    const idleMs = now - this.lastInputAt;
    const vk = this.vignette?.kind;
    if (
      drawn &&
      !w.privacy &&
      !this.asleep &&
      idleMs > sleepAfter &&
      !this.agentThinking &&
      !this.touched(now) &&
      !w.treatActive &&
      !w.fishing &&
      !w.trackpadTouched &&
      !(vk && KEEPS_AWAKE.has(vk))
    )
      this.fallAsleep(now);
    const sleepy = this.asleep && !this.thinkWanted && !w.privacy && !this.lifted;
    this.sleepAmount = follow(this.sleepAmount, sleepy ? 1 : 0, sleepy ? 1.5 : 6.5, dt);
    if (!sleepy && this.sleepAmount < 0.002) this.sleepAmount = 0;
    this.breathPhase += (2.1 - 0.95 * this.sleepAmount) * dt;
    this.tailDriftPhase += (0.9 + 1.4 * w.typingEnergy + (w.treatActive ? 2.1 : 0)) * dt;
    if (this.sleepAmount > 0.68 && now >= this.nextZAt) {
      this.nextZAt = now + 1350;
      if (w.freezeInMs > 3000)
        this.spawn('z', w.headTop.x + 42, w.headTop.y - 18, 9, -24, 13, 2400, now);
    }
  }

  /** Annoyance from fast typing builds to a sulk, which calms down in time. */
  private stepAnger(w: BehaviourWorld): void {
    const { now, dt, drawn } = w;
    const s = this.s;
    const turn = this.temper.step({
      now,
      dt,
      keyRate: w.realKeys950 / 0.95,
      excluded: !drawn || w.privacy || this.asleep || this.lifted,
    });
    if (turn === 'turned') this.becameCross();
    this.cross = clamp(s.cross.step(this.isCross ? 1 : 0, dt), 0, 1);
    this.stepThump(w);
  }

  /** A fast pointer, or a treat it follows, makes the cat curious. */
  private stepCuriosity(w: BehaviourWorld): void {
    const { now, dt, drawn } = w;
    const s = this.s;
    const speed = this.pointerSpeed(now);
    if (
      drawn &&
      !this.asleep &&
      !w.privacy &&
      !this.isCross &&
      !this.lifted &&
      now >= this.boopEnd &&
      this.chin < 0.05 &&
      now - w.lastKeyAt > 900 &&
      this.speedSamples.length >= 4 &&
      speed > CURIOUS_SPEED
    )
      this.curiousUntil = Math.max(this.curiousUntil, now + 2200);
    const curiousNow =
      (now < this.curiousUntil || w.treatTracked) &&
      drawn &&
      !this.asleep &&
      !w.privacy &&
      !this.isCross &&
      !this.lifted &&
      now >= this.boopEnd;
    this.curious = clamp(s.curious.step(curiousNow ? 1 : 0, dt), 0, 1.2);
  }

  /** The thinking pose while the agent works and nothing else holds the cat. */
  private stepThinking(w: BehaviourWorld): void {
    const { now, dt } = w;
    this.thinkWanted =
      this.agentThinking &&
      !w.privacy &&
      !w.treatActive &&
      !this.isCross &&
      !this.lifted &&
      now >= this.dizzyEnd &&
      now >= this.boopEnd &&
      this.chin < 0.05 &&
      this.petEnergy < 0.15 &&
      this.peek < 0.05 &&
      !w.typing &&
      !w.gamepadLive;
    this.thinkAmt = follow(
      this.thinkAmt,
      this.thinkWanted ? 1 : 0,
      this.thinkWanted ? 5.5 : 8.5,
      dt,
    );
    this.thinkPhase += 1.45 * dt;
    if (this.thinkWanted) this.schedule.vignette = null;
    if (this.thinkAmt > 0.65 && this.peek < 0.1 && now >= this.nextThinkAt) {
      this.nextThinkAt = now + 1250;
      this.spawn('think', w.headTop.x + 48, w.headTop.y - 14, 6, -19, 16, 1950, now);
    }
  }

  /** Petting and chin scratches fade without the pointer; a scratched chin gives hearts. */
  private stepPetting(w: BehaviourWorld): void {
    const { now, dt, drawn } = w;
    this.petEnergy = Math.max(0, this.petEnergy - (this.cursorOverCat ? 0.22 : 1.15) * dt);
    this.chinEnergy = Math.max(0, this.chinEnergy - (this.cursorOverCat ? 0.2 : 0.95) * dt);
    if (this.petEnergy < 0.14 && this.petWasHearty && now - this.petEndedAt > 8000) {
      this.petWasHearty = false;
      this.petEndedAt = now;
      this.schedule.heartyPetEnds(now);
    }
    const chinActive =
      this.chinEnergy > 0.22 && drawn && !w.privacy && !this.isCross && !this.lifted;
    this.chin = follow(this.chin, chinActive ? Math.min(1, this.chinEnergy) : 0, 10, dt);
    if (this.chin > 0.42 && now >= this.nextHeartAt) {
      const side = this.side();
      const h = w.spine(0.24);
      this.spawn(
        'heart',
        h.x + side * (36 + 14 * this.hooks.random()),
        h.y + 4 + 10 * this.hooks.random(),
        8 * side,
        -32 - 12 * this.hooks.random(),
        12 + 3 * this.hooks.random(),
        1450,
        now,
      );
      this.nextHeartAt = now + 440 + 240 * this.hooks.random();
    } else if (this.chin <= 0.42 && this.nextHeartAt < now) this.nextHeartAt = Infinity;
  }

  /** A boop crosses the eyes and ends in a sneeze. */
  private stepBoop(w: BehaviourWorld): void {
    const { now, dt } = w;
    if (this.booping.step(now, dt)) {
      this.s.squash.kick(2.6);
      const n = w.nose;
      [-1, 0, 1].forEach((k, i) =>
        this.spawn(
          'sneeze',
          n.x + 7 * k,
          n.y + 6,
          46 * (k === 0 ? (this.hooks.random() < 0.5 ? -1 : 1) : k) +
            (this.hooks.random() * 14 - 7),
          12 + 14 * this.hooks.random(),
          i === 1 ? 6.1 : 7.5,
          380,
          now,
        ),
      );
    }
  }

  /** Petting, a chin scratch or kneading narrow the eyes; the purr follows. */
  private stepBliss(w: BehaviourWorld, dizzyNow: boolean): void {
    const { now, dt } = w;
    const blissful =
      (this.petEnergy > 0.3 || this.chin > 0.25 || this.body.knead > 0.3) &&
      !this.isCross &&
      !this.lifted &&
      now >= this.boopEnd &&
      !dizzyNow;
    this.squint = follow(this.squint, blissful ? 1 : 0, 12, dt);
    this.purr = this.purrFor(w);
  }

  /** Blinks (held off while curious) and the ear twitches' decay. */
  private stepBlink(w: BehaviourWorld): void {
    const { dt } = w;
    const el = w.elapsed;
    if (this.blinkProgress < 0 && el >= this.nextBlinkS) {
      if (this.curious > 0.1) this.nextBlinkS = el + 0.6;
      else this.blinkProgress = 0;
    }
    if (this.blinkProgress >= 0) {
      this.blinkProgress += 12 * dt;
      if (this.blinkProgress >= 2) {
        this.blinkProgress = -1;
        this.nextBlinkS = el + 2.8 + 3.6 * this.hooks.random();
      }
    }
    this.earTwitchL = Math.max(0, this.earTwitchL - 8 * dt);
    this.earTwitchR = Math.max(0, this.earTwitchR - 8 * dt);
  }

  private stepThump(w: BehaviourWorld): void {
    const beating = this.cross > 0.08 && w.tailReach < 0.25;
    if (this.thump.step(w.dt, beating) && this.isCross) this.slam(w, w.now);
  }

  private slam(w: BehaviourWorld, now: number): void {
    this.lastSlamAt = now;
    const p = w.spine(0.84);
    const x = Math.min(p.x + 132, w.logicalW - 22),
      y = p.y + 30;
    this.spawn('bang', x, y, 0, 0, 16, 240, now);
    for (let i = 0; i < 3; i++)
      this.spawn(
        'dust',
        x + (i - 1) * 8,
        y,
        (i - 1) * 36,
        -14 - 10 * this.hooks.random(),
        5.5,
        440,
        now,
      );
    this.s.deskHop.kick(-38);
    this.s.squash.kick(2.4);
  }

  private scheduleVignette(w: BehaviourWorld): void {
    const now = w.now;
    if (
      !w.drawn ||
      this.thinkWanted ||
      this.vignette ||
      this.asleep ||
      w.privacy ||
      this.lifted ||
      this.peek > 0.05 ||
      now < this.boopEnd ||
      this.chin > 0.05 ||
      w.treatActive ||
      w.fishing ||
      this.petEnergy >= 0.15 ||
      this.isCross ||
      this.curious > 0.1
    )
      return;
    const sleepAfter = w.embedded ? SLEEP_AFTER_MS.embedded : SLEEP_AFTER_MS.desktop;
    const idle = {
      now,
      idle: now - this.lastInputAt,
      sleepAfter,
      embedded: w.embedded,
      hour: w.hour,
    };
    if (!this.schedule.next(idle, () => this.hooks.random())) return;
    this.dozeStartDone = false;
    this.groomSparkleDone = false;
  }

  private stepVignette(w: BehaviourWorld): void {
    const { now, dt } = w;
    const v = this.vignette;
    let shape = vignetteShape('tilt', 1, 1);
    if (v) {
      const q = this.schedule.progress(now);
      shape = vignetteShape(v.kind, q, v.side);
      if (v.kind === 'doze' && q >= 0.54 && !this.dozeStartDone) {
        this.dozeStartDone = true;
        this.s.squash.kick(-2.2);
        this.s.headTilt.kick(-1.6 * v.side);
        this.s.earPerk.kick(2.6);
        this.earTwitchL = this.earTwitchR = 1;
      }
      if (v.kind === 'groom' && q >= 0.84 && !this.groomSparkleDone) {
        this.groomSparkleDone = true;
        const h = w.spine(0.24);
        for (const s of [-1, 1])
          this.spawn('sparkle', h.x + 40 * s, h.y - 6, 10 * s, -22, 9, 600, now);
      }
      if (q >= 1) this.schedule.vignette = null;
    }
    this.shape = shape;
    easeBody(this.body, shape, dt);
    this.kneadPhase += 4.4 * dt;
  }

  /** Vignette progress (0 ... 1) of the running one of this kind, or null. */
  progress(kind: VignetteKind, now: number): number | null {
    return this.vignette?.kind === kind ? this.schedule.progress(now) : null;
  }

  private purrFor(w: BehaviourWorld): { value: number; kind: PurrKind } {
    if (!w.drawn || w.privacy || this.lifted || w.now < this.dizzyEnd)
      return { value: 0, kind: 'normal' };
    if (this.chin > 0.25) return { value: Math.min(1, this.chin), kind: 'chin' };
    if (this.petEnergy > 0.3 && this.squint > 0.25) return { value: this.squint, kind: 'normal' };
    if (this.body.knead > 0.25) return { value: 0.72 * this.body.knead, kind: 'knead' };
    return { value: 0, kind: 'normal' };
  }

  private stepGaze(w: BehaviourWorld): void {
    const g = gazeGoal(w, {
      cursor: this.cursor,
      global: this.global,
      cursorOverCat: this.cursorOverCat,
      globalAt: this.lastGlobal?.t ?? -Infinity,
      curious: this.curious,
      shape: this.shape,
      glance: this.glance,
      huffDir: this.huffDir,
      cross: this.cross,
      thinkAmt: this.thinkAmt,
      thinkPhase: this.thinkPhase,
    });
    this.gaze = {
      x: clamp(this.s.eyeX.step(g.x, w.dt), -1.05, 1.05),
      y: clamp(this.s.eyeY.step(g.y, w.dt), -1.05, 1.05),
    };
  }

  /** Head-tilt shakes laid over the spring: the wake shake, the sneeze and the dizzy end. */
  headShake(now: number): number {
    let a = 0;
    const wt = (now - this.wokeShakeAt) / 1000;
    if (wt >= 0 && wt < 0.55) a += 0.18 * Math.sin(36 * wt) * (1 - wt / 0.55);
    a += this.booping.sneezeShake(now);
    const r = this.dizzyEnd - now;
    if (r > 0 && r < 420 && !this.lifted)
      a += 0.24 * Math.sin(6 * Math.PI * (1 - r / 420)) * (r / 420);
    return a;
  }

  /** Whether anything here still animates (keeps the loop in its action tier). */
  actionBusy(now: number): boolean {
    return this.sleepFading() || this.busyBesidesSleep(now);
  }

  /** Only the fade into or out of sleep holds the action tier: a settle of slow, even motion. */
  settling(now: number): boolean {
    return this.sleepFading() && !this.busyBesidesSleep(now);
  }

  private sleepFading(): boolean {
    return this.sleepAmount > 0.02 && this.sleepAmount < 0.98;
  }

  private busyBesidesSleep(now: number): boolean {
    return (
      this.petEnergy > 0.12 ||
      this.cross > 0.02 ||
      this.curious > 0.02 ||
      this.dragging ||
      this.scruff > 0.02 ||
      this.dizzy > 0.02 ||
      this.boop > 0.02 ||
      this.chin > 0.02 ||
      this.recoil > 0.02 ||
      this.glance > 0.02 ||
      this.yowl > 0.02 ||
      this.peeking.moving() ||
      now - this.wakeAt < 650 ||
      Math.abs(this.s.deskHop.x) > 0.05 ||
      this.thinkAmt > 0.01 ||
      this.particles.some((p) => p.kind !== 'z')
    );
  }

  ambientBusy(): boolean {
    return (
      this.vignette !== null ||
      this.body.lids > 0.01 ||
      this.body.nod > 0.01 ||
      this.body.yawn > 0.01 ||
      this.body.stretch > 0.01 ||
      this.body.groom > 0.01 ||
      this.body.knead > 0.01 ||
      this.blinkProgress >= 0 ||
      this.s.eyeX.moving ||
      this.s.eyeY.moving ||
      this.s.peekHover.moving
    );
  }

  moodText(w: MoodTextWorld): string {
    return moodText(this, w);
  }
}
