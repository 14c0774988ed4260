// The fishing game drawn over the pet: in 2D a pond under the cat with the line and bobber on the
// HUD canvas, in 3D a stage drawn by the cat engine; on both, the bite alert, the reel panel, the
// charge meter, floating labels, the result card and banners on the HUD canvas, the tool bar with
// the casts, the typing progress and the exit, and the crown choice. It steps the game each frame
// and turns its cues into sounds and labels.

import { FishingGame, GAME_2D, GAME_3D, type Cue } from './fishingGame';
import { KEYS_PER_CAST, type CatchId, type FishingSnapshot, type Random } from './fishingState';
import { drawStrawHat2D } from './fishingLook';
import {
  type Banner,
  CARD_POP_S,
  type Card,
  GOLD,
  type Label,
  LIME,
  PALE,
  ROSE,
  drawBanner,
  drawBite,
  drawCard,
  drawCharge,
  drawLabels,
  drawPlainPond,
  drawPlainRod,
  drawReel,
} from './fishingHud';
import { drawCrown } from '../engine2d/headwear';
import type { FishingSound } from '../sound';
import type { Fishing2DHook } from '../engine2d/engine';
import { Pond2D } from './fishingPond2d';
import { barContent, crownChoiceContent, ensureFishingStyle, layoutBar } from './fishingBar';

/** A renderer that draws the game into a cat engine's own scene and drives its frames. */
export interface FishingStage {
  /** Calls `frame(dt)` once per drawn frame until unbound. */
  bind(frame: (dt: number) => void): void;
  unbind(): void;
  /** Follows the game after each step. */
  update(game: FishingGame, dt: number, paused: boolean): void;
  onCue(cue: Cue, game: FishingGame): void;
  /** Points in the HUD canvas's CSS pixels, for a canvas of the given size. */
  bobberScreen(w: number, h: number): { x: number; y: number };
  headScreen(w: number, h: number): { x: number; y: number };
  pondFrontScreen(w: number, h: number): { x: number; y: number };
  /** The scene's leftmost and rightmost drawn points, in the same pixels. */
  sceneSpanScreen(w: number, h: number): { left: number; right: number } | null;
  setGoldRod(on: boolean): void;
  setWearCrown(on: boolean): void;
}

/** Where the game's sounds go: a sound object of the game's own (`FishingAudio` on the page). */
export interface FishingSoundOut {
  play(kind: FishingSound, value?: number): void;
  setDisplaySleeping?(asleep: boolean): void;
  close?(): void;
}

export interface FishingSceneHost {
  canvas: HTMLCanvasElement;
  topBar: HTMLElement;
  window: Window;
  translate(key: string, values?: Record<string, string | number>): string;
  sound: FishingSoundOut;
  /** The game changed the record (a cast, a catch, a refund). */
  onSnapshotChange(snapshot: FishingSnapshot): void;
  onExitRequested(): void;
  isPaused(): boolean;
  random?: Random;
  /** The crown-choice holder. */
  crownChoice?: HTMLElement | null;
  /** The player chose to wear the crown now, or took it off. */
  onWearCrownChange?(wear: boolean): void;
  /** A head-top accessory is worn: no straw hat then. */
  hasCustomHeadAccessory?(): boolean;
  /** Characters that wear neither the straw hat nor the crown. */
  isSpecialBreed?(): boolean;
  /** The shown character's breed id. */
  catBreed?(): string;
  /** The 2D cat's head top in the HUD canvas's CSS pixels, when known. */
  headPoint?(): { x: number; y: number } | null;
  /** Draws the game into the engine's scene instead of the 2D pond. */
  stage?: FishingStage;
  /** The 2D engine's stage hook: with it the pond is drawn into the 2D engine. */
  setFishing2DHook?(hook: Fishing2DHook | null): void;
  /** The 2D engine's logical units to the HUD canvas's CSS pixels. */
  logicalToCss?(p: { x: number; y: number }): { x: number; y: number } | null;
  /** The whale sits on a float, not raised. */
  isWhale?(): boolean;
}

const CARD_SIZE = 62;
const MIN_VISUAL_SPAN = 40;
const REEL_KEYS = new Set([' ', 'Spacebar', 'ArrowUp', 'w', 'W']);

export class FishingScene {
  readonly game: FishingGame;
  private active = false;
  private raf = 0;
  private last = 0;
  private labels: Label[] = [];
  private ripples: { x: number; y: number; r: number }[] = [];
  private readonly cleanups: (() => void)[] = [];
  private card: Card | null = null;
  private banner: Banner | null = null;
  private pointer: { x: number; y: number } | null = null;
  private time = 0;
  private lastRivadLine = 0;
  private choiceShown = false;
  private tickIn = 0;
  private pond2d: Pond2D | null = null;

  constructor(
    private readonly host: FishingSceneHost,
    snapshot: FishingSnapshot,
  ) {
    this.game = new FishingGame(
      snapshot,
      host.random ?? Math.random,
      host.stage ? GAME_3D : GAME_2D,
    );
  }

  isActive(): boolean {
    return this.active;
  }

  getSnapshot(): FishingSnapshot {
    return this.game.snap;
  }

  start(): void {
    if (this.active) return;
    this.active = true;
    ensureFishingStyle(this.host.canvas.ownerDocument);
    this.host.canvas.classList.remove('hidden');
    this.host.topBar.classList.remove('hidden');
    this.bindInput();
    this.host.stage?.setGoldRod(this.game.snap.useGoldRod);
    this.host.stage?.setWearCrown(this.crownWorn());
    this.game.paused = this.host.isPaused();
    if (!this.host.stage && this.host.setFishing2DHook) {
      this.pond2d = new Pond2D(
        {
          game: this.game,
          strawHat: () =>
            !this.crownWorn() && !this.special() && !this.host.hasCustomHeadAccessory?.(),
          paused: () => this.game.paused,
        },
        this.host.isWhale?.() === true,
      );
      this.host.setFishing2DHook(this.pond2d);
    }
    this.game.start();
    this.flushCues();
    this.renderBar();
    this.last = 0;
    if (this.host.stage) this.host.stage.bind((dt) => this.tick(dt));
    else this.raf = this.host.window.requestAnimationFrame((t) => this.frame(t));
  }

  stop(): void {
    if (!this.active) return;
    this.active = false;
    this.game.stop();
    this.host.window.cancelAnimationFrame(this.raf);
    this.host.stage?.unbind();
    if (this.pond2d) this.host.setFishing2DHook?.(null);
    this.pond2d = null;
    for (const c of this.cleanups.splice(0)) c();
    this.card = null;
    this.banner = null;
    this.showCrownChoice(false);
    this.host.canvas.classList.add('hidden');
    this.host.topBar.classList.add('hidden');
    this.host.topBar.replaceChildren();
    this.host.canvas.width = 1;
    this.host.canvas.height = 1;
    delete this.host.canvas.dataset.phase;
    delete this.host.canvas.dataset.reel;
    this.labels = [];
    this.host.onSnapshotChange(this.game.snap);
  }

  /**
   * Where the scene is drawn across the page, in page pixels, so that the menu can open beside
   * it; nothing when the game does not run or the scene is narrower than 40 px.
   */
  getVisualHorizontalBounds(): { left: number; right: number } | null {
    if (!this.active) return null;
    const { width, height } = this.size();
    const span = this.host.stage ? this.host.stage.sceneSpanScreen(width, height) : this.span2d();
    if (!span) return null;
    const offset = this.host.canvas.getBoundingClientRect().left;
    const left = Math.max(0, span.left);
    const right = Math.min(width, span.right);
    if (!(right - left >= MIN_VISUAL_SPAN)) return null;
    return { left: Math.round(offset + left), right: Math.round(offset + right) };
  }

  /** The 2D scene's span in the HUD canvas's pixels: the pier, pond, bucket and rod. */
  private span2d(): { left: number; right: number } | null {
    if (!this.pond2d) {
      const p = this.pond();
      return { left: p.cx - p.rx, right: p.cx + p.rx };
    }
    const span = this.pond2d.span();
    if (!span) return null;
    const a = this.host.logicalToCss?.({ x: span.left, y: span.y });
    const b = this.host.logicalToCss?.({ x: span.right, y: span.y });
    return a && b ? { left: a.x, right: b.x } : null;
  }

  /** The texts of the bar and of an open crown choice, in the current language. */
  refreshLocale(): void {
    this.renderBar();
    if (this.choiceShown) this.showCrownChoice(true);
  }

  /** Stops the game and frees its sound. */
  dispose(): void {
    this.stop();
    this.host.sound.close?.();
  }

  /** The display went to sleep (the hold ends, the sound is closed) or woke up. */
  onDisplaySleep(asleep: boolean): void {
    if (asleep) this.game.cancelHold();
    this.host.sound.setDisplaySleeping?.(asleep);
  }

  notifyEarnedCast(count: number): void {
    this.game.notifyEarnedCast(count);
    this.flushCues();
    this.renderBar();
  }

  /** The record changed outside the game (typing, a treat, the menu). */
  refresh(): void {
    this.host.stage?.setGoldRod(this.game.snap.useGoldRod);
    this.host.stage?.setWearCrown(this.crownWorn());
    this.renderBar();
  }

  /** A treat was fed: lucky casts, a chime and, for an idle companion cat, a cast. */
  onTreatFeedingFinished(): void {
    this.sound('lucky');
    this.label(this.host.translate('fishing.toast_lucky_buff', { count: 3 }), '#ffd43b');
    const g = this.game;
    if (g.snap.playMode === 'companion' && g.phase === 'idle')
      g.startCast(g.values.earnedCastPower(Math.random()));
    this.flushCues();
  }

  /** Wears or takes off the won crown. */
  setWearCrown(wear: boolean): void {
    const s = this.game.snap;
    if (!s.crownUnlocked) return;
    this.game.resolveCrownChoice();
    this.showCrownChoice(false);
    s.wearCrown = wear;
    if (wear) {
      this.sound('crownWorn');
      this.label(this.host.translate('fishing.toast_crown_worn'), '#ffd43b');
    } else this.label(this.host.translate('fishing.toast_crown_removed'), '#cbd5e1');
    this.host.stage?.setWearCrown(this.crownWorn());
    this.host.onWearCrownChange?.(wear);
    this.host.onSnapshotChange(s);
  }

  setUseGoldRod(use: boolean): void {
    const s = this.game.snap;
    if (!s.goldRodUnlocked) return;
    s.useGoldRod = use;
    this.host.stage?.setGoldRod(use);
    this.label(
      this.host.translate(use ? 'fishing.toast_gold_rod_on' : 'fishing.toast_gold_rod_off'),
      use ? '#ffd43b' : '#cbd5e1',
    );
    this.host.onSnapshotChange(s);
  }

  private crownWorn(): boolean {
    const s = this.game.snap;
    return s.crownUnlocked && s.wearCrown && !this.host.isSpecialBreed?.();
  }

  triggerBite(id?: CatchId): void {
    this.game.triggerBite(id);
    this.flushCues();
  }

  private bindInput(): void {
    const w = this.host.window;
    const on = <K extends keyof WindowEventMap>(
      type: K,
      fn: (e: WindowEventMap[K]) => void,
      target: Window | HTMLElement = w,
    ) => {
      target.addEventListener(type, fn as EventListener);
      this.cleanups.push(() => target.removeEventListener(type, fn as EventListener));
    };
    on('keydown', (e) => {
      if (isTextField(e.target)) return;
      if (e.key === 'Escape') return this.host.onExitRequested();
      if (!REEL_KEYS.has(e.key) || e.repeat) return;
      e.preventDefault();
      this.game.press();
      this.flushCues();
    });
    on('keyup', (e) => {
      if (!REEL_KEYS.has(e.key)) return;
      this.game.release();
      this.flushCues();
    });
    on('mousedown', (e) => {
      const target = e.target as Element | null;
      if (e.button !== 0 || target?.closest?.('.activity-top-bar, .activity-dialog')) return;
      if (this.dismissAt(e.clientX, e.clientY)) return;
      this.game.press();
      this.flushCues();
    });
    on('mousemove', (e) => {
      const r = this.host.canvas.getBoundingClientRect();
      this.pointer = { x: e.clientX - r.left, y: e.clientY - r.top };
    });
    on('mouseup', (e) => {
      if (e.button !== 0) return;
      this.game.release();
      this.flushCues();
    });
    on('blur', () => this.game.cancelHold());
  }

  private frame(t: number): void {
    if (!this.active) return;
    const dt = this.last ? (t - this.last) / 1000 : 1 / 60;
    this.last = t;
    this.tick(dt);
    this.raf = this.host.window.requestAnimationFrame((n) => this.frame(n));
  }

  /** One frame: the game steps, the stage follows, the HUD is drawn. */
  private tick(dtIn: number): void {
    if (!this.active) return;
    const dt = Math.min(0.05, Math.max(0.001, dtIn));
    this.time += dt;
    this.game.paused = this.host.isPaused();
    const before = this.game.phase;
    this.game.step(dt);
    if (this.game.phase !== before) this.renderBar();
    this.publishState();
    this.flushCues();
    this.host.stage?.update(this.game, dt, this.game.paused);
    this.reelTicks(dt);
    this.age(dt);
    this.draw();
    this.syncCrownChoice();
  }

  /** The phase, and while reeling the bar's middle and the fish, on the canvas for assistive
   * tools and scripts that watch the game. */
  private publishState(): void {
    const g = this.game;
    const d = this.host.canvas.dataset;
    d.phase = g.phase;
    if (g.phase === 'reeling')
      d.reel = `${(g.barPos + g.barHeight / 2).toFixed(3)} ${g.fishPos.toFixed(3)}`;
    else delete d.reel;
    d.stage = this.host.stage ? '3d' : '2d';
    if (this.card) {
      d.card = this.card.kind;
      const { width, height } = this.size();
      const r = this.cardRect(width, height);
      d.cardAt = `${Math.round(r.x + r.w / 2)} ${Math.round(r.y + r.h / 2)}`;
    } else {
      delete d.card;
      delete d.cardAt;
    }
    if (this.banner) d.banner = this.banner.text;
    else delete d.banner;
  }

  private flushCues(): void {
    const cues = this.game.cues.splice(0);
    let changed = false;
    for (const c of cues) changed = this.onCue(c) || changed;
    if (changed) {
      this.renderBar();
      this.host.stage?.setGoldRod(this.game.snap.useGoldRod);
      this.host.onSnapshotChange(this.game.snap);
    }
  }

  /** In 3D the reel ticks while reeling: quicker and higher on the fish. */
  private reelTicks(dt: number): void {
    const g = this.game;
    if (!this.host.stage || g.phase !== 'reeling' || g.paused) {
      this.tickIn = 0;
      return;
    }
    this.tickIn -= dt;
    if (this.tickIn > 0) return;
    this.tickIn = g.onFish ? 0.078 : 0.135;
    this.sound('reelTick', g.onFish ? 320 + 460 * g.catchProgress : 170);
  }

  private sound(kind: FishingSound, value?: number): void {
    this.host.sound.play(kind, value);
  }

  private later(ms: number, fn: () => void): void {
    this.host.window.setTimeout(() => {
      if (this.active) fn();
    }, ms);
  }

  private special(): boolean {
    return this.host.isSpecialBreed?.() === true;
  }

  /** The cat's own line when it reels a bite in by itself. */
  private autoLine(crown: boolean): string {
    const tr = this.host.translate;
    if (this.host.catBreed?.() === 'rivad') {
      if (crown) return tr('fishing.toast_rivad_auto_crown');
      let n = 1 + Math.floor(Math.random() * 4);
      if (n === this.lastRivadLine) n = (n % 4) + 1;
      this.lastRivadLine = n;
      return tr(`fishing.toast_rivad_auto_${n}`);
    }
    return tr(crown ? 'fishing.toast_cat_auto_crown' : 'fishing.toast_cat_auto');
  }

  /** Plays and shows one cue; true when it changed the record. */
  private onCue(c: Cue): boolean {
    const tr = this.host.translate;
    const in3d = !!this.host.stage;
    const { x, y } = this.bobber();
    this.host.stage?.onCue(c, this.game);
    switch (c.kind) {
      case 'cast':
        this.sound(in3d ? 'cast3d' : 'cast');
        if (in3d && this.game.castPower >= 0.94) this.label(tr('fishing.toast_max_cast'), LIME);
        return this.game.snap.ruleMode === 'focus';
      case 'plop':
        this.sound(in3d ? 'plop3d' : 'plop');
        this.ripples.push({ x, y, r: 4 });
        this.pond2d?.ripple(1);
        this.pond2d?.splash(6);
        return false;
      case 'nibble':
        return false;
      case 'jig':
        if (in3d)
          this.label(
            c.count <= 3
              ? tr('fishing.toast_jig', { cur: c.count, max: 3 })
              : tr('fishing.toast_jig_idle'),
            PALE,
          );
        return false;
      case 'bite':
        this.card = null;
        this.pond2d?.ripple(1.4);
        this.pond2d?.splash(8);
        this.sound(c.crown ? (in3d ? 'crownBite3d' : 'crownBite') : in3d ? 'bite3d' : 'bite');
        if (c.crown) this.label(tr('fishing.toast_crown_bite'), GOLD);
        return false;
      case 'catAuto':
        this.label(this.autoLine(c.crown), c.crown ? GOLD : LIME);
        if (in3d && !this.special()) this.sound('meow');
        return false;
      case 'caught':
        return this.onCaught(c, in3d);
      case 'escaped':
        this.onEscaped(c, in3d);
        return false;
      case 'noCasts':
        this.showBanner(
          this.game.snap.ruleMode === 'focus'
            ? tr('fishing.notice_no_casts_typing', { rem: this.game.remainingInputs() })
            : tr('fishing.notice_no_casts_hint', { keys: KEYS_PER_CAST }),
          3.5,
        );
        this.sound(in3d ? 'escape3d' : 'escape');
        return false;
      case 'earned':
        if (in3d) {
          this.sound('chest');
          this.label(
            tr('fishing.toast_earned_cast', { keys: c.count * KEYS_PER_CAST, count: c.count }),
            LIME,
          );
        } else {
          this.sound('catch');
          this.label(tr('fishing.toast_earned_cast_short', { count: c.count }), LIME);
        }
        return false;
    }
  }

  /** A catch: its sounds, its card by the cat's head and, for the crown, its toast. */
  private onCaught(c: Extract<Cue, { kind: 'caught' }>, in3d: boolean): boolean {
    const tr = this.host.translate;
    const crown = c.id === 'crown';
    this.banner = null;
    if (in3d) {
      this.sound(c.perfect ? 'perfect3d' : 'catch3d');
      const own = (
        { drumstick: 'crunch', salmon: 'splashes', lobster: 'snap', crown: 'arpeggio' } as const
      )[c.id];
      this.later(140, () => this.sound(own));
      if (!crown && !this.special()) this.later(360, () => this.sound('meow'));
    } else this.sound(crown ? 'crownCatch' : 'catch');
    const { width, height } = this.size();
    const head = this.headNow(width, height);
    this.card = {
      kind: c.id,
      treats: Math.max(1, c.treats),
      age: 0,
      life: crown ? 4.5 : 3.5,
      head: { x: Math.round(head.x), y: Math.round(head.y) },
    };
    if (crown)
      this.label(
        tr(c.firstCrown ? 'fishing.toast_crown_first' : 'fishing.toast_crown_repeat', {
          casts: 20,
        }),
        GOLD,
      );
    return true;
  }

  /** The fish got away: why, as a toast and a banner in 3D, a banner in 2D. */
  private onEscaped(c: Extract<Cue, { kind: 'escaped' }>, in3d: boolean): void {
    const tr = this.host.translate;
    this.sound(in3d ? 'escape3d' : 'escape');
    const name = tr(`fishing.catch_${this.game.current.id}_name`);
    const reason =
      c.reason === 'missed'
        ? tr('fishing.escape_missed_bite')
        : in3d
          ? tr('fishing.escape_fish_fled', { fish: name })
          : tr('fishing.escape_banner');
    if (in3d) {
      this.label(reason, ROSE);
      this.showBanner(tr('fishing.escape_banner'), 2.8);
    } else this.showBanner(reason, 2.2);
  }

  private showBanner(text: string, life: number): void {
    this.banner = { text, age: 0, life };
  }

  private label(text: string, colour: string): void {
    const { width, height } = this.size();
    this.labels.push({ text, x: width / 2, y: height * 0.38, age: 0, colour });
    if (this.labels.length > 4) this.labels.shift();
  }

  private age(dt: number): void {
    for (const l of this.labels) {
      l.age += dt;
      l.y -= 22 * dt;
    }
    this.labels = this.labels.filter((l) => l.age < 1.9);
    const { width, height } = this.size();
    if (this.card) {
      const r = this.cardRect(width, height);
      // The pointer holds the countdown only once the card has popped in: a pointer already
      // resting where it shows must not keep it unseen.
      if (!this.hovered(r) || this.card.age < CARD_POP_S) this.card.age += dt;
      if (this.card.age >= this.card.life) this.card = null;
    }
    if (this.banner) {
      const r = this.bannerRect(width, height);
      if (!this.hovered(r)) this.banner.age += dt;
      if (this.banner.age >= this.banner.life) this.banner = null;
    }
    for (const r of this.ripples) r.r += 42 * dt;
    this.ripples = this.ripples.filter((r) => r.r < 60).slice(-8);
  }

  private size(): { width: number; height: number } {
    const c = this.host.canvas;
    return { width: c.clientWidth || 300, height: c.clientHeight || 200 };
  }

  /** The pond's ellipse in CSS pixels: under the cat, near the bottom. */
  private pond(): { cx: number; cy: number; rx: number; ry: number } {
    const { width, height } = this.size();
    return {
      cx: width / 2 + 12,
      cy: height - Math.max(30, height * 0.16),
      rx: Math.min(136, width * 0.42),
      ry: 26,
    };
  }

  private bobber(): { x: number; y: number } {
    if (this.pond2d) {
      const p = this.host.logicalToCss?.(this.pond2d.bobber);
      if (p) return p;
    }
    if (this.host.stage) {
      const { width, height } = this.size();
      return this.host.stage.bobberScreen(width, height);
    }
    const p = this.pond();
    const reach = 0.25 + 0.75 * this.game.castPower;
    const x = p.cx - p.rx * 0.1 + p.rx * 0.7 * reach;
    let y = p.cy;
    const g = this.game;
    if (g.phase === 'waiting') y += Math.sin(g.phaseTime * 3) * 2;
    if (g.phase === 'bite') y += 4 + Math.sin(g.phaseTime * 22) * 3;
    if (g.phase === 'casting')
      return {
        x: p.cx + (x - p.cx) * g.castProgress,
        y: p.cy - 60 * Math.sin(Math.PI * g.castProgress),
      };
    return { x, y };
  }

  private draw(): void {
    const c = this.host.canvas;
    const ratio = Math.min(2, this.host.window.devicePixelRatio || 1);
    const { width, height } = this.size();
    if (c.width !== Math.round(width * ratio) || c.height !== Math.round(height * ratio)) {
      c.width = Math.round(width * ratio);
      c.height = Math.round(height * ratio);
    }
    this.placeBar(width, height);
    const ctx = c.getContext('2d');
    if (!ctx) return;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, width, height);
    const g = this.game;
    if (this.host.stage) {
      if (g.paused) return drawLabels(ctx, this.labels);
      this.drawHud(ctx, this.bobber(), width, height);
      return;
    }
    if (this.pond2d) {
      if (g.paused) return drawLabels(ctx, this.labels);
      this.drawHud(ctx, this.bobber(), width, height);
      return;
    }
    this.drawHeadwear(ctx);
    drawPlainPond(ctx, this.pond(), this.ripples);
    if (g.paused) return drawLabels(ctx, this.labels);
    // Rod tip beside the cat, the line and the bobber.
    const bob = this.bobber();
    drawPlainRod(
      ctx,
      bob,
      width,
      height,
      g.snap.useGoldRod,
      g.phase !== 'idle' && g.phase !== 'charging',
    );
    this.drawHud(ctx, bob, width, height);
  }

  private drawHud(
    ctx: CanvasRenderingContext2D,
    bob: { x: number; y: number },
    width: number,
    height: number,
  ): void {
    const g = this.game;
    const tr = this.host.translate;
    if (g.phase === 'charging') drawCharge(ctx, g, width, tr);
    if (g.phase === 'bite') drawBite(ctx, g, bob, width, height, tr);
    if (g.phase === 'reeling') drawReel(ctx, g, width, height);
    else {
      if (this.card) {
        const r = this.cardRect(width, height);
        drawCard(ctx, this.card, r, this.hovered(r));
      }
      if (this.banner) drawBanner(ctx, this.banner, this.bannerRect(width, height));
    }
    drawLabels(ctx, this.labels);
  }

  /** The straw hat, or the won crown, on the 2D cat's head. */
  private drawHeadwear(ctx: CanvasRenderingContext2D): void {
    if (this.special() || this.host.hasCustomHeadAccessory?.()) return;
    const head = this.host.headPoint?.();
    if (!head) return;
    if (this.crownWorn()) {
      ctx.save();
      ctx.translate(head.x, head.y - 10);
      ctx.scale(0.95, 0.95);
      drawCrown(ctx, 2.2 * this.time);
      ctx.restore();
    } else drawStrawHat2D(ctx, head.x, head.y, -0.08, 0.9);
  }

  /** Where the result card sits: beside the cat's head, inside the canvas. */
  private cardRect(width: number, height: number): { x: number; y: number; w: number; h: number } {
    const head = this.card?.head ?? this.headNow(width, height);
    const x = Math.min(width - CARD_SIZE - 6, Math.max(6, head.x + 34));
    const y = Math.min(height - CARD_SIZE - 6, Math.max(30, head.y - CARD_SIZE / 2));
    return { x, y, w: CARD_SIZE, h: CARD_SIZE };
  }

  private headNow(width: number, height: number): { x: number; y: number } {
    return this.host.stage
      ? this.host.stage.headScreen(width, height)
      : (this.host.headPoint?.() ?? { x: width / 2, y: height * 0.3 });
  }

  private bannerRect(
    width: number,
    height: number,
  ): { x: number; y: number; w: number; h: number } {
    const max = this.host.stage ? 272 : 286;
    const w = Math.min(max, Math.max(168, width - 16), width - 8);
    return { x: (width - w) / 2, y: Math.max(34, height * 0.2), w, h: 34 };
  }

  private hovered(r: { x: number; y: number; w: number; h: number }): boolean {
    const p = this.pointer;
    return !!p && p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
  }

  /** A click on the card or the banner's close mark dismisses it; true when one was hit. */
  private dismissAt(clientX: number, clientY: number): boolean {
    const rect = this.host.canvas.getBoundingClientRect();
    const p = { x: clientX - rect.left, y: clientY - rect.top };
    const { width, height } = this.size();
    const inside = (r: { x: number; y: number; w: number; h: number }) =>
      p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
    if (this.game.phase === 'reeling' || this.game.paused) return false;
    if (this.card && inside(this.cardRect(width, height))) {
      this.card = null;
      return true;
    }
    if (this.banner) {
      const b = this.bannerRect(width, height);
      if (inside({ x: b.x + b.w - 24, y: b.y, w: 24, h: b.h })) {
        this.banner = null;
        return true;
      }
    }
    return false;
  }

  /** In 3D the bar sits under the pond's front edge, kept on screen. */
  private placeBar(width: number, height: number): void {
    const stage = this.host.stage;
    if (!stage) return;
    const front = stage.pondFrontScreen(width, height);
    layoutBar(this.host.topBar, this.host.crownChoice ?? null, front, width, height);
  }

  /** Shows the crown choice while it is pending and the game is not paused. */
  private syncCrownChoice(): void {
    const want = this.active && this.game.crownChoicePending && !this.game.paused;
    if (want !== this.choiceShown) this.showCrownChoice(want);
  }

  private showCrownChoice(on: boolean): void {
    const el = this.host.crownChoice;
    this.choiceShown = on;
    if (!el) return;
    el.classList.toggle('hidden', !on);
    if (!on) {
      el.replaceChildren();
      return;
    }
    const first = this.game.snap.dexCounts.crown <= 1;
    el.replaceChildren(
      crownChoiceContent(el.ownerDocument, first, this.host.translate, (wear) => {
        if (wear) this.setWearCrown(true);
        else {
          this.game.resolveCrownChoice();
          this.showCrownChoice(false);
        }
      }),
    );
  }

  /** The tool bar: drag handle, casts, typing progress, lucky casts and the exit. */
  private renderBar(): void {
    if (!this.active) return;
    const doc = this.host.topBar.ownerDocument;
    this.host.topBar.replaceChildren(
      barContent(doc, this.game.snap, this.host.translate, () => this.host.onExitRequested()),
    );
  }
}

function isTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== 'string') return false;
  return el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable === true;
}
