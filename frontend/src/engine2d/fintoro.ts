// The whale character: drawn from four portraits instead of the cat rig, with a
// typing heat that turns it shy and then happy, blinks and blush, a body that
// leans toward the typing hand, hoodie arms on the keys, live eyes that follow
// what it looks at, and a whale tail that slaps tail keys with ripples.

import type { LayoutId } from '../models/keyboardLayouts';
import {
  EYE_CENTRES,
  type FintoroPose,
  SPRITE_H,
  SPRITE_W,
  cutHair,
  drawLiveEye,
} from './fintoroArt';
import { SpriteImages } from './spriteRecord';
import {
  HEAT_WINDOW_MS,
  type MoodState,
  type Placement,
  fintoroPlacement,
  stepMood,
  whaleGazeTarget,
  whaleLookPoint,
} from './whaleRules';

// The character's rules are read through it.
export type { MoodState, Placement } from './whaleRules';
export { fintoroPlacement, stepMood, whaleGazeTarget, whaleLookPoint } from './whaleRules';

type Ctx = CanvasRenderingContext2D;

export interface Hand {
  x: number;
  y: number;
  tx: number;
  ty: number;
  lastActive: number;
  squash: number;
  held: Set<number>;
}

interface Spring {
  v: number;
  vel: number;
  target: number;
}

function stepSpring(s: Spring, k: number, c: number, dt: number): void {
  const n = Math.max(1, Math.ceil(dt * 240));
  const h = dt / n;
  for (let i = 0; i < n; i++) {
    s.vel += (-k * (s.v - s.target) - c * s.vel) * h;
    s.v += s.vel * h;
  }
}

type Point = { x: number; y: number };

/** What the hands and the tail step from: the frame, the body's place, the mood, the typing. */
interface WhaleStep {
  dt: number;
  now: number;
  env: FintoroEnv;
  g: { at(u: number, v: number): Point };
  happy: boolean;
  typing: boolean;
}

interface Ripple {
  x: number;
  y: number;
  r: number;
  a: number;
}

export interface FintoroEnv {
  layoutId: LayoutId;
  stageW: number;
  kbCenterX: number;
  kbCenterY: number;
  kbWidth: number;
  kbDepth: number;
  /** The keyboard's width in key units, and whether the viewer sees it from the cat's side. */
  kbUnits: number;
  mirrored: boolean;
  mouse: { x: number; y: number };
  mouseActive: boolean;
  mouseX01: number;
  privacy: boolean;
  /** The pointer in stage units, when the page reports one. */
  cursor: Point | null;
  lastClickAt: number;
  /** How far the whale leans in from a screen edge (0 ... 1). */
  peek: number;
  thinking: number;
  thinkPhase: number;
  /** The hands' points on the drawn controller and the stick's sideways push, while it is in use. */
  gamepad: { left: Point; right: Point; stick: number; tail?: Point | null } | null;
}

interface Particle {
  x: number;
  y: number;
  vy: number;
  life: number;
  glyph: string;
}

const approach = (v: number, t: number, rate: number, dt: number) =>
  v + (t - v) * (1 - Math.exp(-rate * dt));

type UV = readonly [number, number];

/**
 * What differs between the portrait characters that share this body: the whale and the anime
 * chibi skins. Points are sprite fractions (0 ... 1) of the 224 x 278 portrait.
 */
export interface SpriteProfile {
  placement(env: FintoroEnv): Placement;
  /** The portrait for a pose, or null while it is not there yet. */
  portrait(pose: FintoroPose): CanvasImageSource | null;
  release(): void;
  /** The base y's breathing offset. */
  breath(now: number): number;
  blinkEvery: readonly [number, number];
  blush(m: MoodState, privacy: boolean): number;
  blushMin: number;
  blushAt: readonly [UV, UV];
  /** Hearts and drops above the head while happy. */
  particles: readonly [string, string] | null;
  ripple: string;
  /** Glyphs splashed by a tail slap; null: no tail, tail keys are typed by hand. */
  tail: boolean;
  shoulders: readonly [UV, UV];
  crown: UV;
  eyes: readonly (readonly [number, number])[];
  iris?: readonly [string, string, string];
  /** The strands laid back over the live eyes. */
  hair(): HTMLCanvasElement | null;
  drawArm(ctx: Ctx, shoulder: Point, hand: Hand, side: number, reach: number, pose: ArmPose): void;
  /** How long a key keeps the character typing, and a hand on its key. */
  typingMs: number;
  keyHoldMs: number;
  /** Which hand types a key and where it goes; the whale's own rule without it. */
  handFor?(
    key: Point,
    env: FintoroEnv,
    p: Placement,
  ): { side: 'left' | 'right'; x: number; y: number };
  /** Where an idle hand rests; beside its shoulder without it. */
  restHand?(side: 'left' | 'right', shoulder: Point, env: FintoroEnv, typing: boolean): Point;
  /** Fingers drawn over a held rod (the chibi's). */
  handOverlay?(ctx: Ctx, side: 'left' | 'right', x: number, y: number): void;
  /** Drawn over the arms (the chibi's shoulder frill). */
  overlay?(ctx: Ctx, at: (u: number, v: number) => Point, w: number, h: number, tilt: number): void;
}

export type ArmPose = 'key' | 'mouse' | 'cheer' | 'privacy' | 'pad' | 'rest';

/**
 * The address of each pose's portrait: painted at build time (tools/fintoro) into files beside
 * the page's own.
 */
export function whalePortraitUrls(): Record<FintoroPose, string> {
  return {
    idle: new URL('../../assets/fintoro/notail_idle.webp', import.meta.url).href,
    blink: new URL('../../assets/fintoro/notail_blink.webp', import.meta.url).href,
    shy: new URL('../../assets/fintoro/notail_shy.webp', import.meta.url).href,
    happy: new URL('../../assets/fintoro/notail_happy2.webp', import.meta.url).href,
  };
}

/** The whale: its portraits load on first use and `loaded` is called as each one arrives. */
export function whaleProfile(loaded: () => void = () => {}): SpriteProfile {
  let sprites: SpriteImages<FintoroPose> | null = null;
  let hair: HTMLCanvasElement | null = null;
  return {
    placement: (env) => fintoroPlacement(env.layoutId),
    portrait(pose) {
      sprites ??= new SpriteImages(whalePortraitUrls(), loaded);
      return sprites.images[pose] ?? null;
    },
    release() {
      sprites?.drop();
      sprites = null;
      hair = null;
    },
    breath: (now) => 2.2 * Math.sin(0.0034 * now),
    blinkEvery: [4500, 2700],
    blush: (m, privacy) =>
      Math.max(0.92 * m.heat, privacy ? 0.46 : 0, m.tier === 1 ? 0.55 : 0, m.tier === 2 ? 0.85 : 0),
    blushMin: 0.08,
    blushAt: [
      [0.372, 0.562],
      [0.616, 0.562],
    ],
    particles: ['💙', '💧'],
    ripple: '150, 205, 255',
    tail: true,
    shoulders: [
      [0.39, 0.653],
      [0.61, 0.653],
    ],
    crown: [0.5, 0.165],
    eyes: EYE_CENTRES,
    hair() {
      const idle = this.portrait('idle');
      hair ??= idle ? cutHair(idle) : null;
      return hair;
    },
    drawArm: drawWhaleArm,
    typingMs: 550,
    keyHoldMs: 380,
  };
}

export class Fintoro {
  readonly mood: MoodState = { heat: 0, tier: 0, tierAt: 0 };
  private keyTimes: number[] = [];
  private lastKeyAt = -Infinity;
  private blush = 0;
  private nextBlinkAt: number;
  private blinkEnd = -Infinity;
  private readonly shift: Spring = { v: 0, vel: 0, target: 0 };
  private readonly tilt: Spring = { v: 0, vel: 0, target: 0 };
  private dive = 0;
  private bob = 0;
  private keyLean = { shift: 0, tilt: 0 };
  private readonly hands: Record<'left' | 'right', Hand>;
  private tail = {
    phase: 0,
    x: 0,
    y: 0,
    slapAt: -Infinity,
    releaseAt: -Infinity,
    held: new Set<number>(),
    target: { x: 0, y: 0 },
    wag: 0,
  };
  private particles: Particle[] = [];
  private ripples: Ripple[] = [];
  private lastKey: Point | null = null;
  /** The irises' offset in sprite pixels. */
  readonly gaze = { x: 0, y: 0 };
  private gazeTarget = { x: 0, y: 0 };
  private snapped = false;
  private drawn = false;
  /** A fishing scene's look: head tilt, irises (sprite pixels) and blush; null: its own. */
  fishingLook: { tilt: number; gaze: Point; blush: number; seated?: boolean } | null = null;
  /** A scene draws the arms (fishing): the portrait is drawn without them. */
  armsHidden = false;

  constructor(
    now: number,
    private readonly random: () => number = Math.random,
    readonly profile: SpriteProfile = whaleProfile(),
  ) {
    this.nextBlinkAt = now + 3600 + random() * 2600;
    const hand = (): Hand => ({
      x: 0,
      y: 0,
      tx: 0,
      ty: 0,
      lastActive: -Infinity,
      squash: 0,
      held: new Set(),
    });
    this.hands = { left: hand(), right: hand() };
  }

  /** Frees the portraits (they are painted or loaded again on next use). */
  release(): void {
    this.profile.release();
    this.drawn = false;
  }

  get loaded(): boolean {
    return this.drawn;
  }

  private geometry(env: FintoroEnv, now: number) {
    const p = this.profile.placement(env);
    // Fishing it sits smaller and still on its float.
    const seat = this.fishingLook?.seated ? { x: p.cx, y: p.baseY } : null;
    const w = seat ? 206 : p.width,
      h = (w * SPRITE_H) / SPRITE_W,
      lift = seat ? 38 : 48;
    const baseY = (seat ? seat.y : p.baseY + 3.8 * this.bob + this.dive) + this.profile.breath(now);
    const pivot = { x: seat ? seat.x : p.cx + this.shift.v, y: baseY - lift };
    const at = (u: number, v: number) => {
      const x = (u - 0.5) * w,
        y = v * h - h + lift;
      const c = Math.cos(this.tilt.v),
        s = Math.sin(this.tilt.v);
      return { x: pivot.x + x * c - y * s, y: pivot.y + x * s + y * c };
    };
    return { p, w, h, lift, pivot, at };
  }

  typing(now: number): boolean {
    return (
      now - this.lastKeyAt < this.profile.typingMs ||
      this.hands.left.held.size + this.hands.right.held.size + this.tail.held.size > 0
    );
  }

  keyDown(
    vk: number,
    key: { x: number; y: number },
    byTail: boolean,
    env: FintoroEnv,
    now: number,
  ): void {
    if (env.privacy) return;
    this.keyTimes.push(now);
    this.lastKeyAt = now;
    this.lastKey = { ...key };
    this.bob = Math.min(1.1, this.bob + 0.72);
    const p = this.profile.placement(env);
    byTail &&= this.profile.tail;
    const u = Math.max(-1, Math.min(1, (key.x - env.kbCenterX) / (0.46 * env.kbWidth)));
    if (byTail) {
      this.tail.held.add(vk);
      this.tail.slapAt = now;
      this.tail.target = { ...key };
      this.ripples.push({ x: key.x, y: key.y, r: 2, a: 1 }, { x: key.x, y: key.y, r: -7, a: 1 });
      this.ripples = this.ripples.slice(-8);
      for (let i = 0; i < 3; i++)
        this.particles.push({
          x: key.x + (i - 1) * 8,
          y: key.y - 6,
          vy: -30 - 10 * i,
          life: 1,
          glyph: '💧',
        });
      if (!env.mouseActive)
        this.keyLean =
          key.x > env.kbCenterX ? { shift: -7, tilt: -0.075 } : { shift: 8, tilt: 0.055 };
      return;
    }
    let side: 'left' | 'right';
    let x: number;
    const own = this.profile.handFor?.(key, env, p);
    if (own) {
      ({ side, x } = own);
      if (!env.mouseActive) this.keyLean = { shift: u * p.typingShift, tilt: 0.095 * u };
    } else if (env.mouseActive) {
      side = 'right';
      const mx = p.cx + p.mouseShiftTyping;
      x = Math.max(mx - 10, Math.min(mx + 92, key.x));
    } else {
      this.keyLean = { shift: u * p.typingShift, tilt: 0.095 * u };
      side = key.x < p.cx + this.shift.v - 2 ? 'left' : 'right';
      x = p.cx + this.shift.v + Math.max(-76, Math.min(76, 0.78 * (key.x - p.cx)));
    }
    const hand = this.hands[side];
    hand.tx = x;
    hand.ty = own ? own.y : Math.min(env.kbCenterY + 10, key.y);
    hand.lastActive = now;
    hand.squash = 1;
    hand.held.add(vk);
  }

  keyUp(vk: number, now: number): void {
    this.hands.left.held.delete(vk);
    this.hands.right.held.delete(vk);
    if (this.tail.held.delete(vk) && this.tail.held.size === 0) this.tail.releaseAt = now;
  }

  update(dt: number, now: number, env: FintoroEnv): void {
    this.keyTimes = this.keyTimes.filter((t) => now - t < HEAT_WINDOW_MS);
    stepMood(this.mood, this.keyTimes, now, dt, env.privacy);
    const happy = this.mood.tier === 2;
    this.stepFace(dt, now, env, happy);
    const typing = this.stepBody(dt, now, env);
    const g = this.geometry(env, now);
    const step: WhaleStep = { dt, now, env, g, happy, typing };
    this.stepHands(step);
    this.stepTail(step);
    this.stepGaze(dt, now, env, g.at(0.49, 0.495));
    for (const r of this.ripples) {
      r.r += 58 * dt;
      r.a -= 2.2 * dt;
    }
    this.ripples = this.ripples.filter((r) => r.a > 0);
    this.particles = this.particles
      .map((q) => ({ ...q, y: q.y + q.vy * dt, life: q.life - 0.022 * 60 * dt }))
      .filter((q) => q.life > 0);
  }

  /** The blush, the blink and the glyphs a happy face gives off. */
  private stepFace(dt: number, now: number, env: FintoroEnv, happy: boolean): void {
    const fl = this.fishingLook;
    const blushTarget = fl ? fl.blush : this.profile.blush(this.mood, env.privacy);
    this.blush = approach(this.blush, blushTarget, 3.2, dt);
    if (now >= this.nextBlinkAt) {
      const [every, spread] = this.fishingLook ? [3200, 2800] : this.profile.blinkEvery;
      this.blinkEnd = now + (this.fishingLook ? 110 + 65 * this.random() : 135);
      this.nextBlinkAt = now + every + this.random() * spread;
    }
    const glyphs = this.profile.particles;
    if (glyphs && happy && this.random() < 0.025) {
      const g = this.geometry(env, now).at(0.5 + (this.random() - 0.5) * 0.5, 0.18);
      this.particles.push({
        x: g.x,
        y: g.y,
        vy: -26,
        life: 1,
        glyph: this.random() < 0.5 ? glyphs[0] : glyphs[1],
      });
    }
  }

  /** The body's shift, tilt and dive toward what the cat is doing; true while it types. */
  private stepBody(dt: number, now: number, env: FintoroEnv): boolean {
    const fl = this.fishingLook;
    const p = this.profile.placement(env);
    const typing = !env.privacy && !env.gamepad && this.typing(now);
    let shift = 0,
      tilt = 0,
      dive = 0;
    if (env.peek > 0.08) tilt = 0.025 * Math.sin(0.0026 * now);
    else if (env.privacy) tilt = 0.032 * Math.sin(0.0042 * now);
    else if (env.gamepad) {
      shift = 10 * env.gamepad.stick;
      tilt = 0.075 * env.gamepad.stick;
      dive = 10;
    } else if (env.mouseActive) {
      shift = p.mouseShiftIdle + 12 * (env.mouseX01 - 0.5);
      tilt = -0.1;
      dive = 8;
    } else if (env.thinking > 0.01)
      tilt = (0.085 + 0.026 * Math.sin(env.thinkPhase)) * env.thinking;
    else if (typing) ({ shift, tilt } = this.keyLean);
    if (fl) {
      shift = 0;
      tilt = fl.tilt;
      dive = 0;
    }
    this.shift.target = shift;
    this.tilt.target = tilt;
    stepSpring(this.shift, 160, 18, dt);
    stepSpring(this.tilt, 180, 17, dt);
    this.dive = approach(this.dive, dive, dive > this.dive ? 10 : 9.5, dt);
    this.bob = approach(this.bob, 0, 12, dt);
    return typing;
  }

  /** Each hand toward the keys, the mouse, the gamepad, the eyes (privacy) or its rest. */
  private stepHands(f: WhaleStep): void {
    const { dt, now, env, g, happy, typing } = f;
    for (const side of ['left', 'right'] as const) {
      const hand = this.hands[side];
      const s = side === 'left' ? -1 : 1;
      const shoulder = g.at(...this.profile.shoulders[side === 'left' ? 0 : 1]);
      if (env.privacy) {
        const eye = g.at(side === 'left' ? 0.39 : 0.598, 0.476);
        hand.tx = eye.x;
        hand.ty = eye.y + 1.4 * Math.sin(now / 90);
      } else if (env.gamepad) {
        const at = env.gamepad[side];
        hand.tx = at.x;
        hand.ty = at.y;
      } else if (happy) {
        hand.tx = shoulder.x + s * 14;
        hand.ty = shoulder.y + 4 + 5 * Math.sin(0.016 * now);
      } else if (env.mouseActive && side === 'left') {
        hand.tx = env.mouse.x;
        hand.ty = env.mouse.y - 8;
      } else if (!(hand.held.size > 0 || now - hand.lastActive < this.profile.keyHoldMs)) {
        const rest = this.profile.restHand?.(side, shoulder, env, typing);
        hand.tx = rest ? rest.x : shoulder.x + s * 15;
        hand.ty = rest ? rest.y : shoulder.y + 34;
      }
      if (side === 'right' && env.thinking > 0.01 && !env.privacy) {
        const chin = g.at(0.572, 0.596);
        hand.tx += (chin.x - hand.tx) * env.thinking;
        hand.ty += (chin.y - hand.ty) * env.thinking;
      }
      if (!this.snapped) {
        hand.x = hand.tx;
        hand.y = hand.ty;
      }
      hand.x = approach(hand.x, hand.tx, 26, dt);
      hand.y = approach(hand.y, hand.ty, 26, dt);
      hand.squash = Math.max(0, hand.squash - 14 * dt);
    }
    this.snapped = true;
  }

  /** The tail slaps toward its key and returns 260 ms after the slap or the release. */
  private stepTail(f: WhaleStep): void {
    const { dt, now, env, g, happy, typing } = f;
    const m = this.mood;
    const root = g.at(0.56, 0.785);
    const padTail = this.profile.tail ? (env.gamepad?.tail ?? null) : null;
    if (padTail) {
      // A gamepad target holds the slap while the pad is played.
      this.tail.slapAt = now;
      this.tail.target = { ...padTail };
    }
    const slapping =
      this.tail.held.size > 0 || now - this.tail.slapAt < 260 || now - this.tail.releaseAt < 0;
    const want = slapping ? 1 : 0;
    const rate = want ? 1 / 0.065 : 1 / 0.22;
    this.tail.phase = Math.max(
      0,
      Math.min(1, this.tail.phase + Math.sign(want - this.tail.phase) * rate * dt),
    );
    this.tail.wag += dt * 1000 * (happy ? 0.015 : m.heat > 0.45 ? 0.014 : typing ? 0.0082 : 0.0042);
    const amp = happy ? 0.34 : 0.16 + 0.16 * m.heat;
    const restX =
      root.x +
      Math.max(54, Math.min(86, env.stageW - 26 - root.x)) +
      9 * Math.sin(this.tail.wag) * amp * 3;
    const restY = root.y - 36 + 7 * Math.cos(this.tail.wag * 0.8) * amp * 3;
    const tx = restX + (this.tail.target.x - restX) * this.tail.phase,
      ty = restY + (this.tail.target.y - restY) * this.tail.phase;
    this.tail.x = approach(this.tail.x || tx, tx, 36, dt);
    this.tail.y = approach(this.tail.y || ty, ty, 36, dt);
  }

  private stepGaze(dt: number, now: number, env: FintoroEnv, eyes: Point): void {
    const look = whaleLookPoint(
      {
        lastKey: this.lastKey,
        lastKeyAt: this.lastKeyAt,
        keysHeld: this.hands.left.held.size + this.hands.right.held.size > 0,
        lastClickAt: env.lastClickAt,
        cursor: env.cursor,
        mouse: env.mouse,
        mouseActive: env.mouseActive,
      },
      now,
    );
    const pad = env.gamepad;
    const seen = pad
      ? { x: (pad.left.x + pad.right.x) / 2 + 14 * pad.stick, y: (pad.left.y + pad.right.y) / 2 }
      : look;
    let t = seen ? whaleGazeTarget(seen, eyes, this.tilt.v) : { x: 0, y: 0 };
    const k = 0.85 * Math.min(1, env.thinking);
    if (k > 0)
      t = {
        x: t.x + (-2.2 + 1.1 * Math.sin(env.thinkPhase / 2) - t.x) * k,
        y: t.y + (-2.4 - t.y) * k,
      };
    if (this.fishingLook) t = { ...this.fishingLook.gaze };
    this.gazeTarget = t;
    const rate = seen ? 20 : 8.5;
    this.gaze.x = approach(this.gaze.x, t.x, rate, dt);
    this.gaze.y = approach(this.gaze.y, t.y, rate, dt);
  }

  isAnimating(now: number): boolean {
    return (
      this.typing(now) ||
      this.tail.phase > 0.001 ||
      this.particles.length > 0 ||
      this.ripples.length > 0 ||
      Math.hypot(this.gaze.x - this.gazeTarget.x, this.gaze.y - this.gazeTarget.y) > 0.05 ||
      Math.abs(this.shift.vel) + Math.abs(this.tilt.vel) > 0.02 ||
      this.bob > 0.01
    );
  }

  pose(now: number, privacy: boolean): FintoroPose {
    if (privacy) return 'blink';
    if (this.mood.tier === 2) return 'happy';
    if (this.mood.tier === 1) return 'shy';
    if (now < this.blinkEnd) return 'blink';
    return 'idle';
  }

  draw(ctx: Ctx, now: number, env: FintoroEnv): void {
    const prof = this.profile;
    const g = this.geometry(env, now);
    const root = g.at(0.56, 0.785);
    const peek = Math.min(1, Math.max(0, env.peek));
    ctx.save();
    // Everything above the keyboard's far edge, unless it leans in from a screen edge.
    if (peek <= 0.08) {
      ctx.beginPath();
      ctx.rect(0, 0, env.stageW, env.kbCenterY - 0.36 * env.kbDepth);
      ctx.clip();
    }
    if (prof.tail && this.tail.phase < 0.12 && peek < 0.95) {
      ctx.save();
      ctx.globalAlpha = 1 - peek;
      this.drawTail(ctx, root);
      ctx.restore();
    }
    ctx.save();
    ctx.translate(g.pivot.x, g.pivot.y);
    ctx.rotate(this.tilt.v);
    ctx.scale(1 + 0.022 * this.bob, 1 - 0.018 * this.bob);
    const pose = this.pose(now, env.privacy);
    const img = prof.portrait(pose);
    this.drawn = !!img;
    if (img) ctx.drawImage(img, -g.w / 2, -g.h + g.lift, g.w, g.h);
    const amount = Math.hypot(this.gaze.x, this.gaze.y);
    if (img && pose === 'idle' && amount > 0.02) {
      // Live eyes over the portrait's, then the hair strands back on top of them.
      ctx.translate(-g.w / 2, -g.h + g.lift);
      ctx.scale(g.w / SPRITE_W, g.h / SPRITE_H);
      ctx.globalAlpha = Math.min(1, amount / 0.55);
      for (const [x, y] of prof.eyes) drawLiveEye(ctx, x, y, this.gaze, prof.iris);
      const hair = prof.hair();
      if (hair) ctx.drawImage(hair, 0, 0);
    }
    ctx.restore();
    if (this.blush > prof.blushMin) {
      for (const [u, v] of prof.blushAt) {
        const c = g.at(u, v);
        const b = this.blush;
        const grd = ctx.createRadialGradient(c.x, c.y, 0, c.x, c.y, 11.5 + 4.5 * b);
        grd.addColorStop(0, `rgba(255, 110, 148, ${0.45 * b})`);
        grd.addColorStop(1, 'rgba(255, 110, 148, 0)');
        ctx.fillStyle = grd;
        ctx.beginPath();
        ctx.ellipse(c.x, c.y, 11.5 + 4.5 * b, 6.2 + 2.2 * b, this.tilt.v, 0, Math.PI * 2);
        ctx.fill();
      }
    }
    ctx.restore();
    ctx.save();
    ctx.lineWidth = 2;
    for (const r of this.ripples) {
      if (r.r <= 0) continue;
      ctx.strokeStyle = `rgba(${prof.ripple}, ${0.8 * r.a})`;
      ctx.beginPath();
      ctx.ellipse(r.x, r.y, r.r, 0.42 * r.r, 0, 0, Math.PI * 2);
      ctx.stroke();
    }
    ctx.restore();
    if (prof.tail && this.tail.phase >= 0.12) this.drawTail(ctx, root);
    for (const side of this.armsHidden ? [] : (['left', 'right'] as const)) {
      const shoulder = g.at(...prof.shoulders[side === 'left' ? 0 : 1]);
      const s = side === 'left' ? -1 : 1;
      const hand = this.hands[side];
      prof.drawArm(ctx, shoulder, hand, s, this.reach(s, env), this.armPose(side, hand, env, now));
    }
    prof.overlay?.(ctx, g.at, g.w, g.h, this.tilt.v);
    ctx.save();
    ctx.font = '14px sans-serif';
    ctx.textAlign = 'center';
    for (const q of this.particles) {
      ctx.globalAlpha = Math.max(0, Math.min(1, q.life));
      ctx.fillText(q.glyph, q.x, q.y);
    }
    ctx.restore();
  }

  /** The shoulders in stage units, for a scene that draws the arms itself. */
  shoulderPoints(env: FintoroEnv, now: number): Record<'left' | 'right', Point> {
    const g = this.geometry(env, now);
    const [l, r] = this.profile.shoulders;
    return { left: g.at(...l), right: g.at(...r) };
  }

  /** One arm from the shoulder to a hand holding something, in the character's own style. */
  drawHoldingArm(
    ctx: Ctx,
    side: 'left' | 'right',
    shoulder: Point,
    hand: Point,
    squash: number,
  ): void {
    const s = side === 'left' ? -1 : 1;
    const h: Hand = { ...hand, tx: hand.x, ty: hand.y, lastActive: 0, squash, held: new Set() };
    const reach = Math.hypot(hand.x - shoulder.x, hand.y - shoulder.y);
    this.profile.drawArm(ctx, shoulder, h, s, reach, 'key');
  }

  /** The profile's fingers over a held rod, when it has them. */
  get drawHandOverlay(): ((ctx: Ctx, side: 'left' | 'right', x: number, y: number) => void) | null {
    const f = this.profile.handOverlay;
    return f ? f.bind(this.profile) : null;
  }

  /** Where a hat or crown sits (8 units above the crown anchor for the hat, 14 for the crown). */
  crownAnchor(env: FintoroEnv, now: number): { x: number; y: number } {
    return this.geometry(env, now).at(...this.profile.crown);
  }

  private drawTail(ctx: Ctx, root: { x: number; y: number }): void {
    const tip = { x: this.tail.x, y: this.tail.y };
    const mid = { x: (root.x + tip.x) / 2 + 10, y: Math.min(root.y, tip.y) - 18 };
    ctx.save();
    ctx.lineCap = 'round';
    ctx.strokeStyle = '#23306b';
    ctx.lineWidth = 15;
    ctx.beginPath();
    ctx.moveTo(root.x, root.y);
    ctx.quadraticCurveTo(mid.x, mid.y, tip.x, tip.y);
    ctx.stroke();
    ctx.strokeStyle = '#2f3f86';
    ctx.lineWidth = 6;
    ctx.stroke();
    // The fluke: two lobes across the tip.
    const a = Math.atan2(tip.y - mid.y, tip.x - mid.x);
    ctx.translate(tip.x, tip.y);
    ctx.rotate(a);
    ctx.fillStyle = '#23306b';
    for (const s of [-1, 1]) {
      ctx.beginPath();
      ctx.moveTo(-2, 0);
      ctx.quadraticCurveTo(6, s * 6, 4, s * 17);
      ctx.quadraticCurveTo(12, s * 10, 10, 0);
      ctx.closePath();
      ctx.fill();
    }
    ctx.restore();
  }

  private reach(s: number, env: FintoroEnv): number {
    if (env.gamepad) return 118;
    if (env.mouseActive) return s < 0 ? this.profile.placement(env).mouseReach : 86;
    return 72;
  }

  private armPose(side: 'left' | 'right', hand: Hand, env: FintoroEnv, now: number): ArmPose {
    if (env.privacy) return 'privacy';
    if (env.gamepad) return 'pad';
    if (this.mood.tier === 2) return 'cheer';
    if (env.mouseActive && side === 'left') return 'mouse';
    return hand.held.size > 0 || now - hand.lastActive < this.profile.keyHoldMs ? 'key' : 'rest';
  }
}

/** The hand, pulled back along the arm to at most `reach` from the shoulder. */
export function handInReach(sh: Point, hand: Point, reach: number): Point {
  const d = Math.hypot(hand.x - sh.x, hand.y - sh.y);
  if (d <= reach) return { x: hand.x, y: hand.y };
  return { x: sh.x + ((hand.x - sh.x) * reach) / d, y: sh.y + ((hand.y - sh.y) * reach) / d };
}

/** A navy hoodie sleeve with a white cuff of five bumps and a peach paw. */
function drawWhaleArm(
  ctx: Ctx,
  sh: { x: number; y: number },
  hand: Hand,
  s: number,
  reach: number,
): void {
  const { x: hx, y: hy } = handInReach(sh, hand, reach);
  ctx.save();
  ctx.lineCap = 'round';
  const bow = { x: (sh.x + hx) / 2 + s * 8, y: (sh.y + hy) / 2 + 4 };
  ctx.beginPath();
  ctx.moveTo(sh.x, sh.y);
  ctx.quadraticCurveTo(bow.x, bow.y, hx, hy);
  ctx.strokeStyle = '#18214f';
  ctx.lineWidth = 17;
  ctx.stroke();
  ctx.strokeStyle = '#23306b';
  ctx.lineWidth = 14;
  ctx.stroke();
  // White cuff with five bumps, then the peach paw.
  const a = Math.atan2(hy - bow.y, hx - bow.x);
  ctx.translate(hx, hy);
  ctx.rotate(a);
  ctx.fillStyle = '#f6f7fb';
  for (let i = 0; i < 5; i++) {
    ctx.beginPath();
    ctx.arc(-4, -6 + i * 3, 2.6, 0, Math.PI * 2);
    ctx.fill();
  }
  const sq = hand.squash;
  ctx.beginPath();
  ctx.ellipse(3, 0, 7.5 * (1 + 0.12 * sq), 7 * (1 - 0.1 * sq), 0, 0, Math.PI * 2);
  ctx.fillStyle = '#fde7df';
  ctx.fill();
  ctx.strokeStyle = 'rgba(120, 80, 70, 0.45)';
  ctx.lineWidth = 1;
  ctx.stroke();
  ctx.restore();
}
