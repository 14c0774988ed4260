// The fishing game drawn over the pet: a pond under the cat, the line and bobber, the bite alert,
// the reel panel, the charge meter and floating labels on the HUD canvas, and the tool bar with
// the casts, the typing progress and the exit. It steps the game each frame and turns its cues
// into sounds and labels.

import { CATCHES, FishingGame, type Cue } from './fishingGame';
import { KEYS_PER_CAST, type CatchId, type FishingSnapshot, type Random } from './fishingState';
import type { FishingSound } from '../sound';

export interface FishingSceneHost {
  canvas: HTMLCanvasElement;
  topBar: HTMLElement;
  window: Window;
  translate(key: string, values?: Record<string, string | number>): string;
  playSound(kind: FishingSound): void;
  /** The game changed the record (a cast, a catch, a refund). */
  onSnapshotChange(snapshot: FishingSnapshot): void;
  onExitRequested(): void;
  isPaused(): boolean;
  random?: Random;
}

const LIME = '#d4f044';
const ROSE = '#fb7185';
const GOLD = '#ffd43b';
const PALE = '#cbd5e1';
const REEL_KEYS = new Set([' ', 'Spacebar', 'ArrowUp', 'w', 'W']);

interface Label {
  text: string;
  x: number;
  y: number;
  age: number;
  colour: string;
}

export class FishingScene {
  readonly game: FishingGame;
  private active = false;
  private raf = 0;
  private last = 0;
  private labels: Label[] = [];
  private ripples: { x: number; y: number; r: number }[] = [];
  private readonly cleanups: (() => void)[] = [];

  constructor(
    private readonly host: FishingSceneHost,
    snapshot: FishingSnapshot,
  ) {
    this.game = new FishingGame(snapshot, host.random ?? Math.random);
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
    this.host.canvas.classList.remove('hidden');
    this.host.topBar.classList.remove('hidden');
    this.bindInput();
    this.game.start();
    this.flushCues();
    this.renderBar();
    this.last = 0;
    this.raf = this.host.window.requestAnimationFrame((t) => this.frame(t));
  }

  stop(): void {
    if (!this.active) return;
    this.active = false;
    this.game.stop();
    this.host.window.cancelAnimationFrame(this.raf);
    for (const c of this.cleanups.splice(0)) c();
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

  notifyEarnedCast(count: number): void {
    this.game.notifyEarnedCast(count);
    this.flushCues();
    this.renderBar();
  }

  /** The record changed outside the game (typing, a treat, the menu). */
  refresh(): void {
    this.renderBar();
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
      if (e.button !== 0 || (e.target as Element | null)?.closest?.('.activity-top-bar')) return;
      this.game.press();
      this.flushCues();
    });
    on('mouseup', (e) => {
      if (e.button !== 0) return;
      this.game.release();
      this.flushCues();
    });
    on('blur', () => this.game.release());
  }

  private frame(t: number): void {
    if (!this.active) return;
    const dt = this.last ? (t - this.last) / 1000 : 1 / 60;
    this.last = t;
    this.game.paused = this.host.isPaused();
    const before = this.game.phase;
    this.game.step(dt);
    if (this.game.phase !== before) this.renderBar();
    this.publishState();
    this.flushCues();
    this.age(dt);
    this.draw();
    this.raf = this.host.window.requestAnimationFrame((n) => this.frame(n));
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
  }

  private flushCues(): void {
    const cues = this.game.cues.splice(0);
    let changed = false;
    for (const c of cues) changed = this.onCue(c) || changed;
    if (changed) {
      this.renderBar();
      this.host.onSnapshotChange(this.game.snap);
    }
  }

  /** Plays and shows one cue; true when it changed the record. */
  private onCue(c: Cue): boolean {
    const tr = this.host.translate;
    const { x, y } = this.bobber();
    switch (c.kind) {
      case 'cast':
        this.host.playSound('cast');
        return this.game.snap.ruleMode === 'focus';
      case 'plop':
        this.host.playSound('plop');
        this.ripples.push({ x, y, r: 4 });
        return false;
      case 'bite':
        this.host.playSound(c.crown ? 'crownBite' : 'bite');
        if (c.crown) this.label(tr('fishing.toast_crown_bite'), GOLD);
        return false;
      case 'catAuto':
        this.label(tr(c.crown ? 'fishing.toast_cat_auto_crown' : 'fishing.toast_cat_auto'), LIME);
        return false;
      case 'caught': {
        const row = CATCHES.find((r) => r.id === c.id);
        this.host.playSound(c.id === 'crown' ? 'crownCatch' : 'catch');
        this.label(`${row?.emoji ?? ''} +${Math.max(1, c.treats)}`, c.id === 'crown' ? GOLD : LIME);
        if (c.id === 'crown')
          this.label(
            tr(c.firstCrown ? 'fishing.toast_crown_first' : 'fishing.toast_crown_repeat', {
              casts: 20,
            }),
            GOLD,
          );
        return true;
      }
      case 'escaped':
        this.host.playSound('escape');
        this.label(tr('fishing.escape_banner'), ROSE);
        return false;
      case 'noCasts':
        this.label(
          this.game.snap.ruleMode === 'focus'
            ? tr('fishing.notice_no_casts_typing', { rem: this.game.remainingInputs() })
            : tr('fishing.notice_no_casts_hint', { keys: KEYS_PER_CAST }),
          ROSE,
        );
        return false;
      case 'earned':
        this.host.playSound('catch');
        this.label(tr('fishing.toast_earned_cast_short', { count: c.count }), LIME);
        return false;
    }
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
    const ctx = c.getContext('2d');
    if (!ctx) return;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, width, height);
    const g = this.game;
    const p = this.pond();
    // The pond.
    const water = ctx.createRadialGradient(p.cx, p.cy, 4, p.cx, p.cy, p.rx);
    water.addColorStop(0, 'rgba(56, 150, 210, 0.85)');
    water.addColorStop(1, 'rgba(14, 60, 120, 0.85)');
    ctx.fillStyle = water;
    ctx.beginPath();
    ctx.ellipse(p.cx, p.cy, p.rx, p.ry, 0, 0, Math.PI * 2);
    ctx.fill();
    ctx.strokeStyle = 'rgba(255,255,255,0.35)';
    for (const r of this.ripples) {
      ctx.beginPath();
      ctx.ellipse(r.x, r.y, r.r, r.r * 0.3, 0, 0, Math.PI * 2);
      ctx.stroke();
    }
    if (g.paused) return this.drawLabels(ctx);
    // Rod tip beside the cat, the line and the bobber.
    const tip = { x: width / 2 + 40, y: height * 0.45 };
    const bob = this.bobber();
    ctx.strokeStyle = g.snap.useGoldRod ? GOLD : '#439dc2';
    ctx.lineWidth = 3;
    ctx.beginPath();
    ctx.moveTo(width / 2 + 6, height * 0.62);
    ctx.lineTo(tip.x, tip.y);
    ctx.stroke();
    if (g.phase !== 'idle' && g.phase !== 'charging') {
      ctx.strokeStyle = 'rgba(255,255,255,0.8)';
      ctx.lineWidth = 1;
      ctx.beginPath();
      ctx.moveTo(tip.x, tip.y);
      ctx.quadraticCurveTo((tip.x + bob.x) / 2, Math.max(tip.y, bob.y) + 10, bob.x, bob.y);
      ctx.stroke();
      ctx.fillStyle = '#f43f5e';
      ctx.beginPath();
      ctx.arc(bob.x, bob.y, 4, 0, Math.PI * 2);
      ctx.fill();
    }
    if (g.phase === 'charging') this.drawCharge(ctx, width);
    if (g.phase === 'bite') this.drawBite(ctx, bob, width, height);
    if (g.phase === 'reeling') this.drawReel(ctx, width, height);
    this.drawLabels(ctx);
  }

  private drawCharge(ctx: CanvasRenderingContext2D, width: number): void {
    const w = Math.min(136, Math.max(92, width * 0.4));
    const x = (width - w) / 2;
    const y = 40;
    ctx.fillStyle = 'rgba(15,19,30,0.8)';
    ctx.fillRect(x, y, w, 13);
    const grad = ctx.createLinearGradient(x, 0, x + w, 0);
    grad.addColorStop(0, '#ef4444');
    grad.addColorStop(0.4, '#facc15');
    grad.addColorStop(0.75, '#22c55e');
    grad.addColorStop(1, LIME);
    ctx.fillStyle = grad;
    ctx.fillRect(x, y, w * this.game.chargePower, 13);
    const pct = Math.round(this.game.chargePower * 100);
    this.text(
      ctx,
      this.game.chargePower >= 0.94
        ? this.host.translate('fishing.hud_charge_max')
        : this.host.translate('fishing.hud_charge_pct', { pct }),
      width / 2,
      y - 4,
      PALE,
    );
  }

  private drawBite(
    ctx: CanvasRenderingContext2D,
    bob: { x: number; y: number },
    width: number,
    height: number,
  ): void {
    const g = this.game;
    const crown = g.current.id === 'crown';
    const left = Math.max(0, 1 - g.phaseTime / g.biteWindow);
    const pulse = 1 + 0.08 * Math.sin(g.phaseTime * 14);
    const r = 18.5 * pulse;
    const at = { x: bob.x, y: bob.y - 30 };
    ctx.fillStyle = 'rgba(15,19,30,0.85)';
    ctx.beginPath();
    ctx.arc(at.x, at.y, r, 0, Math.PI * 2);
    ctx.fill();
    ctx.strokeStyle = crown ? GOLD : g.snap.playMode === 'companion' ? LIME : ROSE;
    ctx.lineWidth = 3;
    ctx.beginPath();
    ctx.arc(at.x, at.y, r + 3, -Math.PI / 2, -Math.PI / 2 + Math.PI * 2 * left);
    ctx.stroke();
    this.text(ctx, crown ? '!!' : '!', at.x, at.y + 6, '#fff', 18);
    const key = crown
      ? 'fishing.hud_bite_bar_crown'
      : g.snap.playMode === 'companion'
        ? 'fishing.hud_bite_bar_companion'
        : 'fishing.hud_bite_bar_manual';
    this.text(ctx, this.host.translate(key), width / 2, Math.min(height - 8, 56), LIME);
  }

  private drawReel(ctx: CanvasRenderingContext2D, width: number, height: number): void {
    const g = this.game;
    const scale = Math.min(1.25, Math.max(0.36, (height - 40) / 204));
    const w = 50 * scale;
    const h = 204 * scale;
    const x = width - w - 10;
    const y = (height - h) / 2;
    ctx.fillStyle = 'rgba(12, 40, 70, 0.9)';
    ctx.fillRect(x, y, w, h);
    ctx.strokeStyle = g.onFish ? LIME : g.catchProgress < 0.24 ? ROSE : PALE;
    ctx.lineWidth = 2;
    ctx.strokeRect(x, y, w, h);
    // The bar (position 0 is the bottom of the track).
    const barTop = y + h * (1 - g.barPos - g.barHeight);
    ctx.fillStyle = g.snap.useGoldRod ? GOLD : g.onFish ? '#4ade80' : '#16a34a';
    ctx.fillRect(x + 4, barTop, w - 16, h * g.barHeight);
    // The fish.
    const fy = y + h * (1 - g.fishPos);
    ctx.fillStyle = g.onFish ? '#fde047' : '#ef4444';
    ctx.beginPath();
    ctx.arc(x + (w - 8) / 2, fy, 7 * scale + 2, 0, Math.PI * 2);
    ctx.fill();
    this.text(ctx, '?', x + (w - 8) / 2, fy + 4, '#fff', 10);
    // The catch gauge.
    ctx.fillStyle = 'rgba(255,255,255,0.15)';
    ctx.fillRect(x + w - 8, y, 5, h);
    ctx.fillStyle = LIME;
    const gh = h * Math.min(1, Math.max(0, g.catchProgress));
    ctx.fillRect(x + w - 8, y + h - gh, 5, gh);
  }

  private drawLabels(ctx: CanvasRenderingContext2D): void {
    for (const l of this.labels) {
      ctx.globalAlpha = Math.max(0, 1 - Math.max(0, l.age - 0.55) / 1.35);
      this.text(ctx, l.text, l.x, l.y, l.colour);
    }
    ctx.globalAlpha = 1;
  }

  private text(
    ctx: CanvasRenderingContext2D,
    s: string,
    x: number,
    y: number,
    colour: string,
    size = 12,
  ): void {
    ctx.font = `600 ${size}px system-ui, sans-serif`;
    ctx.textAlign = 'center';
    ctx.lineWidth = 3;
    ctx.strokeStyle = 'rgba(10,12,20,0.85)';
    ctx.strokeText(s, x, y);
    ctx.fillStyle = colour;
    ctx.fillText(s, x, y);
  }

  /** The tool bar: drag handle, casts, typing progress, lucky casts and the exit. */
  private renderBar(): void {
    if (!this.active) return;
    const s = this.game.snap;
    const tr = this.host.translate;
    const doc = this.host.topBar.ownerDocument;
    const span = (cls: string, text: string, title?: string) => {
      const el = doc.createElement('span');
      el.className = cls;
      el.textContent = text;
      if (title) el.title = title;
      return el;
    };
    const inner = doc.createElement('div');
    inner.className = 'pl-fish-topbar-inner';
    inner.append(span('pl-fish-drag-handle', '✥', tr('fishing.bar_drag_title')));
    const focus = s.ruleMode === 'focus';
    const casts = span(
      'pl-fish-casts-pill',
      focus ? `🎣 ×${s.fishingCasts}` : '🎣 ∞',
      focus
        ? tr('fishing.bar_casts_title', { keys: KEYS_PER_CAST })
        : tr('fishing.bar_casts_casual_title'),
    );
    casts.classList.toggle('empty', focus && s.fishingCasts <= 0);
    inner.append(casts);
    if (focus) inner.append(span('pl-fish-typing-prog', `${s.typingProgress}/${KEYS_PER_CAST}`));
    if (s.luckyCastsLeft > 0) inner.append(span('pl-fish-lucky-tag', `✨${s.luckyCastsLeft}`));
    const exit = doc.createElement('button');
    exit.type = 'button';
    exit.className = 'pl-fish-exit-btn';
    exit.textContent = tr('fishing.bar_exit');
    exit.title = tr('fishing.bar_exit_title');
    exit.addEventListener('click', () => this.host.onExitRequested());
    inner.append(exit);
    this.host.topBar.replaceChildren(inner);
  }
}

function isTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== 'string') return false;
  return el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable === true;
}
