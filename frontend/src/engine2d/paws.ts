// Paws, typing rhythm and tail keys of the drawn cats: the paw state machine and
// the body dynamics of typing (which paw or the tail takes a key is keyChoice.ts).

import { isMash } from '../shared/crossness';
import { REACTION } from '../shared/reactions';
import type { KeyDef, KeyboardLayout } from '../models/keyboardLayouts';
import {
  type Orientation,
  type Stage,
  clampLocalToSurface,
  clampToSurface,
  keyMiddleFromScreenLeft,
  keyWorldCenter,
  keyWorldPoint,
  localToWorld,
  worldToLocal,
} from './stage';
import {
  type HeldKey,
  type Side,
  type TailKeyMode,
  choosePaw,
  shouldUseTailForKey,
} from './keyChoice';

// Who takes a key is part of the typing rig's rules.
export type { HeldKey, PawChoiceInput, Side, TailChoiceInput, TailKeyMode } from './keyChoice';
export {
  EDGE_NEVER_TAIL,
  choosePaw,
  edgeThreshold,
  normalizeTailKeyIds,
  normalizeTailKeyMode,
  shouldUseTailForKey,
  splitColumn,
} from './keyChoice';

export type PawMode =
  | 'idle'
  | 'curled'
  | 'poke'
  | 'mouse'
  | 'privacy'
  | 'scruff'
  | 'treat'
  | 'peek'
  | 'groom'
  | 'gamepad'
  | 'think'
  | 'stretch'
  | 'knead';

/** What the cat's moods ask of its paws and body this frame. */
export interface PawMood {
  elapsed: number;
  faceTurn: number;
  scruff: number;
  swing: number;
  peek: number;
  curiosity: number;
  /** The grooming vignette: amount, side (-1 left, 1 right) and progress. */
  groom: number;
  groomSide: -1 | 1;
  groomQ: number;
  groomLick: number;
  think: number;
  thinkWanted: boolean;
  thinkPhase: number;
  stretch: number;
  knead: number;
  kneadPhase: number;
  /** On the gamepad: where each paw works the controls, or null. */
  gamepadPaws: Record<Side, Point> | null;
  /** Treat feeding: where each paw goes, or null. */
  treatPaws: Record<Side, Point> | null;
}

export const restPawMood = (): PawMood => ({
  elapsed: 0,
  faceTurn: 0,
  scruff: 0,
  swing: 0,
  peek: 0,
  curiosity: 0,
  groom: 0,
  groomSide: 1,
  groomQ: 0,
  groomLick: 0,
  think: 0,
  thinkWanted: false,
  thinkPhase: 0,
  stretch: 0,
  knead: 0,
  kneadPhase: 0,
  treatPaws: null,
  gamepadPaws: null,
});
export interface Point {
  x: number;
  y: number;
}

export interface Smear {
  sx: number;
  sy: number;
  px: number;
  py: number;
  alpha: number;
}

export interface Paw {
  side: Side;
  shoulderT: number;
  shoulderOffset: number;
  pos: Point;
  target: Point;
  mode: PawMode;
  idleWeight: number;
  curlWeight: number;
  pokeTime: number;
  impactSquash: number;
  lastActiveAt: number;
  smears: Smear[];
}

export interface TailState {
  active: boolean;
  codes: Map<number, number>;
  target: Point;
  tip: Point;
  reach: number;
  hover: number;
  tapAt: number;
  patAt: number;
  releaseAt: number;
  /** Last time the gamepad drove the tail. */
  gamepadAt: number;
  impactSquash: number;
  crossLeft: number;
}

/** Modes a mood puts a paw in; the paw returns to the keys or rests when the mood ends. */
const MOOD_MODES = new Set<PawMode>([
  'scruff',
  'treat',
  'peek',
  'groom',
  'gamepad',
  'think',
  'stretch',
  'knead',
]);

const FOLLOW_RATE: Record<PawMode, number> = {
  poke: 42,
  gamepad: 38,
  mouse: 32,
  curled: 30,
  privacy: 28,
  groom: 22,
  knead: 22,
  scruff: 22,
  think: 22,
  idle: 26,
  treat: 26,
  peek: 26,
  stretch: 26,
};

const TAIL_TAP_GAP_MS = 260;
const STALE_HOLD_MS = 15_000;

/** Strength factor for a small drawn stage (width in CSS pixels). */
export function smallStageAttenuation(drawnWidth: number): number {
  if (drawnWidth >= 220) return 1;
  return 0.35 + 0.65 * Math.min(1, Math.max(0, (drawnWidth - 150) / 70));
}

export const approach = (value: number, target: number, rate: number, dt: number) =>
  value + (target - value) * (1 - Math.exp(-rate * dt));

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const smoothstep = (a: number, b: number, x: number) => {
  const t = clamp((x - a) / (b - a), 0, 1);
  return t * t * (3 - 2 * t);
};
export { clamp, smoothstep };

/** A spring toward 0 integrated in sub-steps. */
function springStep(
  pos: number,
  vel: number,
  target: number,
  k: number,
  c: number,
  dt: number,
  lim: number,
): [number, number] {
  const steps = Math.min(16, Math.max(1, Math.ceil(dt / 0.04)));
  const h = dt / steps;
  for (let n = 0; n < steps; n++) {
    vel += (-k * (pos - target) - c * vel) * h;
    pos = clamp(pos + vel * h, -lim, lim);
  }
  return [pos, vel];
}

/** What the typing rig needs to know about the cat's body and the world each call. */
export interface RigContext {
  stage: Stage;
  layout: KeyboardLayout;
  orientation: Orientation;
  now: number;
  mouseBusy: boolean;
  /** A mouse button is down, or the mouse moved within the last 450 ms. */
  mouseRecent: boolean;
  /** A mouse button is down, or the mouse moved within the last 2200 ms: the paw stays on it. */
  mouseHeld: boolean;
  mousePawTarget: Point;
  privacyFade: number;
  attenuation: number;
  tailHidden: boolean;
  tailMode: TailKeyMode;
  tailKeyIds: Set<string>;
  spinePoint(t: number): Point;
  facePoint(): Point;
  headTilt: number;
  mood?: PawMood;
  /** The gamepad control the tail holds, in logical units, or null. */
  gamepadTail?: Point | null;
}

export interface KeyPressResult {
  handled: boolean;
  byTail: boolean;
  side: Side | null;
  target: Point | null;
  key: KeyDef | null;
}

function makePaw(side: Side): Paw {
  return {
    side,
    shoulderT: 0.65,
    shoulderOffset: side === 'left' ? -43 : 43,
    pos: { x: 0, y: 0 },
    target: { x: 0, y: 0 },
    mode: 'idle',
    idleWeight: 1,
    curlWeight: 0,
    pokeTime: 0,
    impactSquash: 0,
    lastActiveAt: -Infinity,
    smears: [],
  };
}

/** Typing state of one drawn cat: paws, tail keys and the rhythm that moves the body. */
export class TypingRig {
  readonly paws: Record<Side, Paw> = { left: makePaw('left'), right: makePaw('right') };
  readonly held = new Map<number, HeldKey>();
  readonly tail: TailState = {
    active: false,
    codes: new Map(),
    target: { x: 0, y: 0 },
    tip: { x: 0, y: 0 },
    reach: 0,
    hover: 0,
    tapAt: -Infinity,
    patAt: -Infinity,
    releaseAt: -Infinity,
    gamepadAt: -Infinity,
    impactSquash: 0,
    crossLeft: 0,
  };
  recentKeys: number[] = [];
  typingEnergy = 0;
  lastAnyKeyAt = -Infinity;
  lastRealKeyAt = -Infinity;
  lastKeySynthetic = false;
  lastKeyBias = 0;
  groovePhase = 0;
  rock = 0;
  rockVel = 0;
  sway = 0;
  swayVel = 0;
  hunch = 0;
  hunchVel = 0;
  bodyBob = 0;
  kbBounce = 0;
  spineLean = 0;
  lastSpacePaw: Side = 'right';
  /** Kicks the engine applies to its own springs (squash, head tilt). */
  squashKick = 0;
  headTiltKick = 0;
  annoyance = 0;
  lastPrivateKeyAt = -Infinity;

  /** Puts both paws back at rest and drops every hold. */
  reset(ctx: RigContext): void {
    this.held.clear();
    this.tail.codes.clear();
    this.tail.active = false;
    this.tail.reach = 0;
    for (const paw of Object.values(this.paws)) {
      const rest = this.idleTarget(ctx, paw);
      Object.assign(paw, makePaw(paw.side), { pos: { ...rest }, target: { ...rest } });
    }
  }

  isTyping(now: number): boolean {
    return now - this.lastAnyKeyAt < 650 || this.held.size > 0 || this.tail.codes.size > 0;
  }

  /** Tail target point for a key: a spot on the space bar, else the key's centre. */
  tailTarget(ctx: RigContext, key: KeyDef): Point {
    if (key.id === 'space')
      return keyWorldPoint(
        ctx.stage,
        ctx.layout,
        ctx.orientation,
        key,
        ctx.orientation === 'cat' ? 0.24 : 0.76,
      );
    return keyWorldCenter(ctx.stage, ctx.layout, ctx.orientation, key);
  }

  keyDown(
    ctx: RigContext,
    vk: number,
    key: KeyDef,
    repeat: boolean,
    synthetic: boolean,
  ): KeyPressResult {
    const now = ctx.now;
    if (repeat) return this.keyRepeat(vk, key, now);
    const prevKeyAt = this.lastAnyKeyAt;
    this.lastAnyKeyAt = now;
    this.lastKeySynthetic = synthetic;
    if (!synthetic) {
      this.lastRealKeyAt = now;
      this.recentKeys.push(now);
      if (this.recentKeys.length > 26) this.recentKeys.shift();
      if (isMash(this.recentKeys, now, 1)) this.annoyance += REACTION.mashAnnoy;
    }
    const u = (synthetic ? 0.42 : 1) * ctx.attenuation;
    this.bodyBob = Math.min(1.15, this.bodyBob + 0.65 * u);
    this.kbBounce = Math.min(1, this.kbBounce + 0.45 * u);
    this.squashKick += 1.85 * u;

    const center = keyWorldCenter(ctx.stage, ctx.layout, ctx.orientation, key);
    const local = worldToLocal(ctx.stage, center.x, center.y);
    const byTail = shouldUseTailForKey({
      mode: ctx.tailMode,
      tailHidden: ctx.tailHidden,
      tailKeyIds: ctx.tailKeyIds,
      key,
      keyCenterLocalX: local.x,
      kbWidth: ctx.stage.kbWidth,
      layoutId: ctx.layout.id,
      held: this.held.values(),
      mouseBusy: ctx.mouseBusy,
      rightPawPokedAt: this.paws.right.mode === 'poke' ? this.paws.right.lastActiveAt : -Infinity,
      now,
      typingEnergy: this.typingEnergy,
      prevKeyAt,
      recentKeyCount: this.recentKeys.filter((t) => now - t < 950).length,
      lastKeySynthetic: synthetic,
    });

    const p = keyMiddleFromScreenLeft(ctx.layout, ctx.orientation, key);
    const total = ctx.layout.totalUnits;
    this.lastKeyBias = clamp((p - total / 2) / (0.34 * total), -1, 1);
    this.groovePhase += 1.22 * (synthetic ? 0.55 : 1);
    if (byTail) return this.tailStrike(ctx, vk, key, u);
    return this.pawStrike(ctx, vk, key, center, u);
  }

  /** A held key repeating: it stays held, nothing moves anew. */
  private keyRepeat(vk: number, key: KeyDef, now: number): KeyPressResult {
    this.lastAnyKeyAt = now;
    const h = this.held.get(vk);
    if (h) h.time = now;
    if (this.tail.codes.has(vk)) this.tail.codes.set(vk, now);
    return { handled: true, byTail: false, side: null, target: null, key };
  }

  /** The tail reaches out and holds the key; the body rocks toward it. `u` is the key's weight. */
  private tailStrike(ctx: RigContext, vk: number, key: KeyDef, u: number): KeyPressResult {
    const now = ctx.now;
    const target = this.tailTarget(ctx, key);
    const t = this.tail;
    if (!t.active && t.reach < 0.05) {
      const root = ctx.spinePoint(0.84);
      t.tip = { x: root.x + 126, y: root.y - 37 };
    }
    t.active = true;
    t.target = target;
    t.codes.set(vk, now);
    this.held.set(vk, { side: 'tail', keyId: key.id, x: target.x, y: target.y, time: now });
    if (now - t.patAt >= TAIL_TAP_GAP_MS) {
      t.tapAt = now;
      t.patAt = now;
    }
    t.impactSquash = 1;
    const h = target.x > ctx.stage.catCenterX ? 1 : -1;
    this.rockVel += h * (0.95 + 0.65 * this.typingEnergy) * u;
    this.squashKick += 0.95 * u;
    this.headTiltKick += 0.32 * h * u;
    if (!ctx.mouseBusy)
      this.swayVel +=
        (1.15 * this.lastKeyBias + 0.75 * Math.cos(this.groovePhase)) *
        (0.85 + 0.35 * this.typingEnergy) *
        u;
    return { handled: true, byTail: true, side: null, target, key };
  }

  /** A paw pokes the key and holds it; the body rocks to that side. `u` is the key's weight. */
  private pawStrike(
    ctx: RigContext,
    vk: number,
    key: KeyDef,
    center: Point,
    u: number,
  ): KeyPressResult {
    const now = ctx.now;
    const choice = choosePaw({
      layout: ctx.layout,
      orientation: ctx.orientation,
      key,
      mouseBusy: ctx.mouseBusy,
      lastSpacePaw: this.lastSpacePaw,
    });
    if (key.id === 'space') this.lastSpacePaw = choice.side;
    const s = choice.side === 'left' ? -1 : 1;
    this.rockVel += s * (1.75 + 1.25 * this.typingEnergy) * u;
    this.headTiltKick += 0.42 * s * u;
    if (!ctx.mouseBusy)
      this.swayVel +=
        (2.1 * this.lastKeyBias + 1.65 * Math.cos(this.groovePhase)) *
        (0.9 + 0.45 * this.typingEnergy) *
        u;

    const raw =
      key.id === 'space'
        ? keyWorldPoint(ctx.stage, ctx.layout, ctx.orientation, key, choice.along)
        : center;
    const target = clampToSurface(ctx.stage, raw.x, raw.y);
    const paw = this.paws[choice.side];
    if (paw.mode === 'poke' && Math.hypot(paw.target.x - target.x, paw.target.y - target.y) > 22) {
      const sh = this.shoulder(ctx, paw);
      paw.smears.push({ sx: sh.x, sy: sh.y, px: paw.pos.x, py: paw.pos.y, alpha: 0.28 });
      if (paw.smears.length > 3) paw.smears.shift();
    } else if (paw.mode === 'curled' || paw.mode === 'idle') {
      paw.pos = { ...this.curledTarget(ctx, paw) };
    }
    paw.mode = 'poke';
    paw.target = target;
    paw.pokeTime = 0;
    paw.impactSquash = 0.85;
    paw.lastActiveAt = now;
    this.held.set(vk, { side: choice.side, keyId: key.id, x: target.x, y: target.y, time: now });
    const other = this.paws[choice.side === 'left' ? 'right' : 'left'];
    if (other.mode === 'idle' && !ctx.mouseBusy) other.mode = 'curled';
    return { handled: true, byTail: false, side: choice.side, target, key };
  }

  /** Releases a code; returns the key id it held, if any. */
  keyUp(vk: number, now: number): string | null {
    const h = this.held.get(vk);
    this.held.delete(vk);
    if (this.tail.codes.delete(vk) && this.tail.codes.size === 0) this.tail.releaseAt = now;
    return h?.keyId ?? null;
  }

  /** Drops holds whose release never came. Returns the released codes. */
  dropStale(now: number): number[] {
    const out: number[] = [];
    for (const [vk, h] of this.held) if (now - h.time > STALE_HOLD_MS) out.push(vk);
    for (const [vk, t] of this.tail.codes)
      if (now - t > STALE_HOLD_MS && !out.includes(vk)) out.push(vk);
    for (const vk of out) this.keyUp(vk, now);
    return out;
  }

  clearForPrivacy(now: number): void {
    this.held.clear();
    this.tail.codes.clear();
    this.tail.releaseAt = now;
  }

  shoulder(ctx: RigContext, paw: Paw): Point {
    const p = ctx.spinePoint(paw.shoulderT);
    return { x: p.x + paw.shoulderOffset, y: p.y };
  }

  idleTarget(ctx: RigContext, paw: Paw): Point {
    const end = ctx.spinePoint(1);
    return { x: end.x + 19 * (paw.side === 'left' ? -1 : 1), y: end.y };
  }

  curledTarget(ctx: RigContext, paw: Paw): Point {
    const s = paw.side === 'left' ? -1 : 1;
    const p = ctx.spinePoint(0.84);
    const phase = 12 * (ctx.now / 1000) + (s > 0 ? Math.PI : 0);
    return { x: p.x + 24 * s, y: p.y + (1.5 + 2 * this.typingEnergy) * Math.sin(phase) };
  }

  private lastHeldFor(side: Side): HeldKey | null {
    let best: HeldKey | null = null;
    for (const h of this.held.values())
      if (h.side === side && (!best || h.time >= best.time)) best = h;
    return best;
  }

  /** Advances typing energy, body springs, tail and paws by dt seconds. */
  step(ctx: RigContext, dt: number): void {
    const now = ctx.now;
    this.recentKeys = this.recentKeys.filter((t) => now - t <= 950);
    this.typingEnergy = approach(this.typingEnergy, Math.min(1, this.recentKeys.length / 7), 9, dt);
    const typing = this.isTyping(now);
    [this.rock, this.rockVel] = springStep(this.rock, this.rockVel, 0, 140, 14, dt, 1);
    this.bodyBob = Math.max(0, this.bodyBob - 11.5 * dt);
    this.kbBounce = Math.max(0, this.kbBounce - 15 * dt);
    const leftOnMouse = this.paws.left.mode === 'mouse';
    if (typing && !leftOnMouse) this.groovePhase += (4.8 + 5.2 * this.typingEnergy) * dt;
    const c = this.lastKeySynthetic && now - this.lastRealKeyAt > 650 ? 0.42 : 1;
    const m = ctx.mood ?? restPawMood();
    let swayTarget = 0;
    if (typing && leftOnMouse) swayTarget = 0.16 * Math.sin(this.groovePhase) * c * ctx.attenuation;
    else if (typing)
      swayTarget =
        clamp(
          0.72 * Math.sin(this.groovePhase) * (0.58 + 0.44 * this.typingEnergy) +
            0.55 * this.lastKeyBias,
          -1.1,
          1.1,
        ) *
        c *
        ctx.attenuation;
    else if (m.knead > 0) swayTarget = 0.22 * Math.sin(m.kneadPhase) * m.knead;
    swayTarget *= 1 - Math.min(1, m.peek);
    [this.sway, this.swayVel] = springStep(this.sway, this.swayVel, swayTarget, 118, 12.5, dt, 1.2);
    const hunchTarget =
      m.scruff > 0.1 || m.peek > 0.05
        ? 0
        : (typing
            ? 0.45 + 0.55 * this.typingEnergy
            : 0.28 * m.curiosity + 0.52 * m.groomLick + 0.24 * m.knead) *
          (1 - Math.min(1, m.peek));
    [this.hunch, this.hunchVel] = springStep(
      this.hunch,
      this.hunchVel,
      hunchTarget,
      60,
      11,
      dt,
      1.2,
    );
    this.hunch = clamp(this.hunch, 0, 1.2);
    let leanTarget = 0;
    if (leftOnMouse) {
      const mouseOffX = ctx.mousePawTarget.x - ctx.stage.mouseBaseX;
      leanTarget = (0.22 * mouseOffX) / 18 - (this.paws.right.mode === 'poke' ? 0.52 : 0.96);
    } else if (this.tail.reach > 0.05) {
      leanTarget =
        0.14 *
        this.tail.reach *
        clamp((this.tail.tip.x - ctx.stage.catCenterX) / (ctx.stage.kbWidth / 2), -1, 1);
    }
    this.spineLean = approach(this.spineLean, leanTarget * (1 - Math.min(1, m.peek)), 8, dt);
    this.annoyance = Math.max(0, this.annoyance - 0.2 * dt);
    this.stepTail(ctx, dt);
    for (const paw of Object.values(this.paws)) this.stepPaw(ctx, paw, dt, typing);
  }

  private stepTail(ctx: RigContext, dt: number): void {
    const t = this.tail,
      now = ctx.now;
    const pad = ctx.gamepadTail && ctx.privacyFade <= 0.05 ? ctx.gamepadTail : null;
    if (pad) {
      if (!t.active && t.reach < 0.05) t.tip = { ...pad };
      t.active = true;
      t.target = { ...pad };
      t.gamepadAt = now;
    }
    if (ctx.privacyFade > 0.05) t.active = false;
    // A gamepad lets go faster than a key: the tail follows the next control at once.
    const byPad = now - t.gamepadAt < 460;
    const holding = t.active && (t.codes.size > 0 || !!pad || now - t.patAt < 155);
    const sinceLetGo =
      t.codes.size > 0 || pad
        ? 0
        : now - Math.max(t.patAt + (byPad ? 60 : 155), t.releaseAt, t.gamepadAt);
    if (!holding && sinceLetGo > (byPad ? 130 : 460)) t.active = false;
    t.reach = approach(t.reach, t.active ? 1 : 0, t.active ? 28 : 9.5, dt);
    if (!t.active && t.reach < 0.002) t.reach = 0;
    const tapAge = now - t.tapAt;
    if (tapAge < 75) t.hover = approach(t.hover, 24 * Math.sin((Math.PI * tapAge) / 75), 45, dt);
    else if (holding) t.hover = approach(t.hover, 0, 52, dt);
    else if (t.active) t.hover = approach(t.hover, 13 + 2.2 * Math.sin(0.012 * now), 16, dt);
    t.tip.x = approach(t.tip.x, t.target.x, 34, dt);
    t.tip.y = approach(t.tip.y, t.target.y, 34, dt);
    t.impactSquash = Math.max(0, t.impactSquash - 6.5 * dt);
    const spine = ctx.spinePoint(0.84);
    t.crossLeft = approach(
      t.crossLeft,
      clamp((spine.x + 46 - t.tip.x) / (0.65 * ctx.stage.kbWidth), 0, 1),
      9,
      dt,
    );
  }

  private stepPaw(ctx: RigContext, paw: Paw, dt: number, typing: boolean): void {
    const now = ctx.now;
    const s = paw.side === 'left' ? -1 : 1;
    const heldHere = this.lastHeldFor(paw.side);
    if (ctx.privacyFade > 0.05) {
      paw.mode = 'privacy';
      const face = ctx.facePoint();
      const k = Math.max(0, 1 - (now - this.lastPrivateKeyAt) / 260);
      const v = 3.2 * Math.sin(Math.PI * k);
      const ox = s * 22.5 - 0.35 * v,
        oy = 0.5 - v;
      const c = Math.cos(ctx.headTilt),
        sn = Math.sin(ctx.headTilt);
      paw.target = { x: face.x + ox * c - oy * sn, y: face.y + ox * sn + oy * c };
    } else {
      const moodTarget = this.moodTarget(ctx, paw, !!heldHere);
      if (moodTarget) {
        paw.mode = moodTarget.mode;
        paw.target = moodTarget.at;
      } else if (MOOD_MODES.has(paw.mode)) {
        paw.mode = heldHere ? 'poke' : 'idle';
      }
    }

    if (paw.mode === 'mouse') {
      paw.target = { ...ctx.mousePawTarget };
      if (!ctx.mouseHeld) paw.mode = heldHere ? 'poke' : 'idle';
    }
    if (paw.mode !== 'privacy' && paw.mode !== 'mouse' && !MOOD_MODES.has(paw.mode)) {
      if (heldHere) {
        paw.mode = 'poke';
        paw.target = { x: heldHere.x, y: heldHere.y };
        paw.pokeTime = Math.min(0.1, paw.pokeTime + dt);
        paw.lastActiveAt = now;
      } else if (paw.mode === 'poke') {
        paw.pokeTime += dt;
        if (paw.pokeTime > 0.13) {
          if (paw.side === 'left' && ctx.mouseRecent) paw.mode = 'mouse';
          else paw.mode = typing ? 'curled' : 'idle';
        }
      } else if (paw.mode === 'curled' && now - this.lastAnyKeyAt > 680 && this.held.size === 0) {
        paw.mode = 'idle';
      }
      if (paw.mode === 'curled') paw.target = this.curledTarget(ctx, paw);
      else if (paw.mode === 'idle') paw.target = this.idleTarget(ctx, paw);
      else if (paw.mode === 'mouse') paw.target = { ...ctx.mousePawTarget };
    }

    const rate = FOLLOW_RATE[paw.mode];
    paw.pos.x = approach(paw.pos.x, paw.target.x, rate, dt);
    paw.pos.y = approach(paw.pos.y, paw.target.y, rate, dt);
    if (paw.mode === 'poke') {
      const l = clampLocalToSurface(ctx.stage, worldToLocal(ctx.stage, paw.pos.x, paw.pos.y));
      const w = localToWorld(ctx.stage, l.x, l.y);
      paw.pos.x = w.x;
      paw.pos.y = w.y;
    }
    const dist = Math.hypot(paw.pos.x - paw.target.x, paw.pos.y - paw.target.y);
    paw.idleWeight =
      paw.mode === 'peek' ? 1 : blendWeight(paw.idleWeight, paw.mode === 'idle', dist, 14, dt);
    paw.curlWeight = blendWeight(paw.curlWeight, paw.mode === 'curled', dist, 18, dt);
    paw.impactSquash = Math.max(0, paw.impactSquash - 7.5 * dt);
    const fade = paw.mode === 'idle' || paw.mode === 'curled' ? 14 : 3.8;
    for (const sm of paw.smears) sm.alpha -= fade * dt;
    paw.smears = paw.smears.filter((sm) => sm.alpha > 0.01);
  }

  /** The mood's place for a paw (first matching rule), or null for the ordinary modes. */
  moodTarget(ctx: RigContext, paw: Paw, keyHeld: boolean): { mode: PawMode; at: Point } | null {
    const m = ctx.mood;
    if (!m) return null;
    const s = paw.side === 'left' ? -1 : 1;
    if (m.scruff > 0.14) {
      const sw = clamp(m.swing, -1.6, 1.6);
      const p = ctx.spinePoint(0.72);
      return {
        mode: 'scruff',
        at: {
          x: p.x + 22 * s + 7.5 * sw + 2.5 * Math.sin(5.2 * m.elapsed + 0.7 * s),
          y: p.y + 8 + 2 * Math.abs(sw),
        },
      };
    }
    if (m.treatPaws) return { mode: 'treat', at: { ...m.treatPaws[paw.side] } };
    if (m.peek > 0.22) return { mode: 'peek', at: this.idleTarget(ctx, paw) };
    if (m.groom > 0.08 && s === m.groomSide && !keyHeld) {
      const face = ctx.facePoint();
      if (m.groomQ < 0.44) {
        const mouth = ctx.spinePoint(0.24);
        return {
          mode: 'groom',
          at: { x: mouth.x + 0.55 * m.faceTurn + 14 * s, y: mouth.y + 20 - 5.5 * m.groomLick },
        };
      }
      const f = (2 * Math.min(1, (m.groomQ - 0.44) / 0.4)) % 1;
      let at: Point;
      if (f < 0.35) {
        const k = f / 0.35;
        at = { x: face.x + (26 + 16 * k) * s, y: face.y + 16 - 50 * k };
      } else {
        const k = (f - 0.35) / 0.65;
        at = { x: face.x + (42 - 16 * k) * s, y: face.y - 34 + 50 * k };
      }
      return { mode: 'groom', at };
    }
    if (m.gamepadPaws) return { mode: 'gamepad', at: { ...m.gamepadPaws[paw.side] } };
    if (m.thinkWanted && m.think > 0.08 && paw.side === 'right' && !keyHeld) {
      const face = ctx.facePoint();
      const ox = 24 + 0.45 * m.faceTurn,
        oy = 22 + 2.2 * Math.sin(2 * m.thinkPhase);
      const c = Math.cos(ctx.headTilt),
        sn = Math.sin(ctx.headTilt);
      return { mode: 'think', at: { x: face.x + ox * c - oy * sn, y: face.y + ox * sn + oy * c } };
    }
    const onMouse = paw.mode === 'mouse';
    if (m.stretch > 0.1 && !keyHeld && !onMouse) {
      const st = ctx.stage,
        a = m.stretch;
      const base = st.catTopY + st.catHeight;
      return {
        mode: 'stretch',
        at: {
          x: st.catCenterX + s * (24 + 34 * a),
          y: base + a * (st.kbCenterY - 0.28 * st.kbDepth - base + 12),
        },
      };
    }
    if (m.knead > 0.1 && !keyHeld && !onMouse) {
      const st = ctx.stage;
      const sn = Math.sin(m.kneadPhase + (s > 0 ? Math.PI : 0));
      if (sn < -0.72) paw.impactSquash = Math.max(paw.impactSquash, 0.55 * -sn);
      return {
        mode: 'knead',
        at: {
          x: st.catCenterX + 28 * s,
          y: st.kbCenterY - 0.36 * st.kbDepth - 13 * Math.max(0, sn) + 3.5 * Math.max(0, -sn),
        },
      };
    }
    return null;
  }

  /** Whether paws still move or blend (keeps the loop in its action tier). */
  isAnimating(): boolean {
    for (const paw of Object.values(this.paws)) {
      if (Math.hypot(paw.pos.x - paw.target.x, paw.pos.y - paw.target.y) > 0.3) return true;
      if (paw.smears.length > 0) return true;
      if (paw.idleWeight > 0 && paw.idleWeight < 1) return true;
      if (paw.curlWeight > 0 && paw.curlWeight < 1) return true;
    }
    return this.tail.active || this.tail.reach > 0 || this.held.size > 0;
  }
}

function blendWeight(w: number, inMode: boolean, dist: number, near: number, dt: number): number {
  if (!inMode) return 0;
  if (w > 0.25 || dist < near) w = approach(w, 1, 32, dt);
  if (w > 0.992) return 1;
  if (w < 0.008) return 0;
  return w;
}
