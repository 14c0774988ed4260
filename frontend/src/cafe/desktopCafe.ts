// The cat café on the pet window: the 3D set on the cat engine, the brewing clock, the overlay
// (glyphs, magnifier, tooltip, banner), the tool bar with its drink menu, the latte studio and
// the café's sounds.

import * as THREE from 'three';
import { CafeAudio } from './cafeAudio';
import { CafeCore, type CafeSnapshot, type CafeSound, SERVE_S, isBrewing } from './cafeCore';
import {
  AMBIENT_MODES,
  type CafeStore,
  DRINKS,
  TRAY_SIZE,
  drinkById,
  loadCafeStore,
  localDate,
  nextAmbient,
  saveCafeStore,
} from './catalogue';
import { drawLatteArt } from './latteArt';
import { LatteStudio } from './latteStudio';
import { CafeScene } from './cafeScene';
import { CROWN_Y, HEAD_Y } from '../engine3d/catShape';
import type { ActivityStage3D } from '../engine3d/activityStage';

export interface CafeHost {
  onExitRequested(): void;
  onDragWindowRequested(): void;
  isSoundMuted(): boolean;
  getSoundVolume(): number;
  isPrivacyActive(): boolean;
  onSnapshotChange(snapshot: CafeSnapshot): void;
  storage: Storage | null;
  random?: () => number;
  now?: () => Date;
}

const CAMERA_ANCHOR = { x: 0.05, y: 0.72, z: 0.34 };
const CAMERA_ELEVATION = 22;
const SCALE_FACTOR = 0.86;
const SNAPSHOT_EVERY_MS = 180;
const MAX_GLYPHS = 16;
const BANNER_S = 3.2;
const BANNER_IN_S = 0.28;
const BANNER_OUT_S = 0.55;
const MAGNIFIER_SERVE_S = 3.4;
const PRESS_UPPER = 0.55;
const AMBIENT_BY_MODE = new Map(AMBIENT_MODES.map((a) => [a.mode, a]));

interface Glyph {
  text: string;
  x: number;
  y: number;
  age: number;
  life: number;
  drift: number;
}

const STATUS_TEXT: Record<string, (art: boolean) => string> = {
  grinding: () => '磨豆中',
  pouring: () => '手冲中',
  frothing: (art) => (art ? '🎨拉花中' : '打奶泡'),
  serving: () => '出品啦',
};

export class DesktopCafeController {
  private readonly core: CafeCore;
  private readonly store: CafeStore;
  private readonly audio = new CafeAudio();
  private readonly random: () => number;
  private readonly now: () => Date;
  private scene: CafeScene | null = null;
  private studio: LatteStudio | null = null;
  private active = false;
  private disposed = false;
  private lastT: number | null = null;
  private lastSnapshotAt = -Infinity;
  private glyphs: Glyph[] = [];
  private banner: { text: string; age: number } | null = null;
  private hover: number | null = null;
  private hoverMagnifier = false;
  private menuOpen = false;
  private savedScale: number | null = null;
  private cleanups: (() => void)[] = [];
  private clock = 0;
  private readonly v = new THREE.Vector3();
  private readonly bar: {
    fill: HTMLElement;
    text: HTMLElement;
    art: HTMLButtonElement;
    cups: HTMLButtonElement;
    ambient: HTMLButtonElement;
    menu: HTMLElement;
  };

  constructor(
    private readonly engine: ActivityStage3D,
    private readonly canvas: HTMLCanvasElement,
    private readonly topBar: HTMLElement,
    private readonly host: CafeHost,
    studioRoot: HTMLElement | null = null,
  ) {
    this.random = host.random ?? Math.random;
    this.now = host.now ?? (() => new Date());
    this.store = loadCafeStore(host.storage, localDate(this.now()));
    this.core = new CafeCore({
      store: this.store,
      random: this.random,
      now: this.now,
      bannerUp: () => this.banner !== null,
      cues: {
        sound: (k) => this.play(k),
        banner: (t) => this.showBanner(t),
        glyphs: (list) => this.addGlyphs(list),
        happy: (s) => this.engine.behaviour.triggerHappy(s),
        phaseChanged: () => this.publish(true),
        save: () => this.save(),
      },
    });
    this.bar = this.buildBar();
    if (studioRoot)
      this.studio = new LatteStudio(studioRoot, {
        onStrokeSound: () => {
          this.syncAudio();
          this.audio.playPourDrop();
        },
        onComplete: (picture, drew) => {
          this.core.finishArt(picture, drew);
          this.publish(true);
        },
        onCancel: () => this.publish(true),
      });
  }

  isActive(): boolean {
    return this.active;
  }

  getSnapshot(): CafeSnapshot {
    return this.core.snapshot();
  }

  // ---- life ----

  start(): void {
    if (this.disposed || this.active) return;
    this.active = true;
    const doc = this.canvas.ownerDocument;
    if (!this.scene) this.scene = new CafeScene(doc);
    const e = this.engine;
    e.scene.add(this.scene.root);
    const head = e.cat.headMount;
    head.add(this.scene.beret);
    this.scene.beret.position.set(0.08, CROWN_Y - HEAD_Y + 0.02, -0.06);
    this.scene.beret.scale.setScalar(1.75);
    e.cat.root.add(this.scene.apron);
    this.scene.apron.position.set(0, 0.86, 0.5);
    this.scene.apron.scale.setScalar(1.6);
    this.savedScale = e.getRenderScale();
    e.setCameraAnchor(CAMERA_ANCHOR);
    e.setOrbitTarget(0, CAMERA_ELEVATION);
    e.setRenderScale(this.savedScale * SCALE_FACTOR);
    this.lastT = null;
    e.setExternalRenderHook((t) => this.frame(t));
    // Tray pictures from the studio do not outlive a stop; the tray itself is stored.
    Object.assign(this.store, loadCafeStore(this.host.storage, localDate(this.now())));
    this.core.trayArt.fill(null);
    this.canvas.classList.remove('hidden');
    this.topBar.classList.remove('hidden');
    this.core.start();
    this.syncAudio();
    this.audio.setAmbientMode(this.store.ambientMode);
    this.bindInput();
    this.renderBar();
    this.publish(true);
  }

  stop(): void {
    if (!this.active) return;
    this.active = false;
    this.core.stop();
    this.closeMenu();
    this.studio?.close(true);
    this.audio.stopAll();
    for (const c of this.cleanups.splice(0)) c();
    const e = this.engine;
    e.setExternalRenderHook(null);
    this.scene?.root.removeFromParent();
    this.scene?.beret.removeFromParent();
    this.scene?.apron.removeFromParent();
    if (this.savedScale !== null) {
      e.setRenderScale(this.savedScale);
      this.savedScale = null;
    }
    e.setCameraAnchor(null);
    e.resetOrbit();
    this.glyphs = [];
    this.banner = null;
    this.canvas.classList.add('hidden');
    this.topBar.classList.add('hidden');
    this.canvas.getContext('2d')?.clearRect(0, 0, this.canvas.width, this.canvas.height);
    e.wakeRendering();
  }

  dispose(): void {
    this.stop();
    this.disposed = true;
    this.scene?.dispose();
    this.scene = null;
    this.engine.onExternalResourcesDisposed?.();
  }

  // ---- input ----

  onTypingActivity(): void {
    const glyph = this.core.typing(this.host.isPrivacyActive(), this.studio?.isOpen() === true);
    if (glyph) this.addGlyphs([glyph]);
  }

  private bindInput(): void {
    const win = this.canvas.ownerDocument.defaultView;
    if (!win) return;
    const down = (e: MouseEvent) => this.onPress(e);
    const move = (e: MouseEvent) => this.onHover(e);
    win.addEventListener('mousedown', down);
    win.addEventListener('mousemove', move);
    this.cleanups.push(() => {
      win.removeEventListener('mousedown', down);
      win.removeEventListener('mousemove', move);
    });
  }

  private relative(e: MouseEvent): { x: number; y: number; w: number; h: number } | null {
    const r = this.canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return null;
    return { x: e.clientX - r.left, y: e.clientY - r.top, w: r.width, h: r.height };
  }

  /** The nearest tray cup whose rim lies within reach of the point. */
  private cupAt(x: number, y: number, w: number, h: number): number | null {
    if (!this.scene) return null;
    const reach = Math.max(24, Math.min(42, 0.095 * w));
    let best: number | null = null;
    let bestD = Infinity;
    for (let i = 0; i < TRAY_SIZE; i++) {
      if (this.store.traySlots[i] === null) continue;
      const p = this.project(this.scene.cupTop(i, this.v), w, h);
      const d = Math.hypot(p.x - x, p.y - y);
      if (d <= reach && d < bestD) {
        best = i;
        bestD = d;
      }
    }
    return best;
  }

  private project(p: THREE.Vector3, w: number, h: number): { x: number; y: number } {
    this.engine.camera.updateMatrixWorld();
    const q = p.clone().project(this.engine.camera);
    return { x: ((q.x + 1) / 2) * w, y: ((1 - q.y) / 2) * h };
  }

  private magnifierShown(): boolean {
    const c = this.core;
    if (!c.drink.art) return false;
    return c.phase === 'frothing' || (c.phase === 'serving' && c.phaseTime < MAGNIFIER_SERVE_S);
  }

  private magnifier(w: number): { x: number; y: number; r: number } {
    const r = Math.max(26, Math.min(35, 0.082 * w));
    return { x: r + 10, y: r + 40, r };
  }

  private onPress(e: MouseEvent): void {
    if (e.button !== 0 || !this.active || this.host.isPrivacyActive() || this.studio?.isOpen())
      return;
    const target = e.target as Node | null;
    if (target && this.topBar.contains(target)) return;
    if (this.menuOpen) return this.closeMenu();
    const at = this.relative(e);
    if (!at) return;
    const c = this.core;
    if (c.phase !== 'sipping' && c.phase !== 'serving') {
      const cup = this.cupAt(at.x, at.y, at.w, at.h);
      if (cup !== null && c.sip(cup)) return this.publish(true);
    }
    if (c.canPaint()) {
      const m = this.magnifier(at.w);
      const mug = this.scene ? this.project(this.scene.brewTop(this.v), at.w, at.h) : null;
      const nearMug =
        mug !== null &&
        Math.hypot(mug.x - at.x, mug.y - at.y) <= Math.max(28, Math.min(48, 0.11 * at.w));
      if (Math.hypot(m.x - at.x, m.y - at.y) <= m.r + 18 || nearMug) return this.openStudio();
    }
    if (at.y / at.h < PRESS_UPPER) c.pat();
    else c.counterPress();
    this.publish(true);
  }

  private onHover(e: MouseEvent): void {
    if (!this.active) return;
    const at = this.relative(e);
    if (!at) return;
    this.hover = this.cupAt(at.x, at.y, at.w, at.h);
    const m = this.magnifier(at.w);
    this.hoverMagnifier =
      this.hover === null && this.magnifierShown() && Math.hypot(m.x - at.x, m.y - at.y) <= m.r;
  }

  openStudio(): void {
    if (!this.studio || !this.core.canPaint()) return;
    this.closeMenu();
    this.studio.show(this.core.drink);
    this.publish(true);
  }

  // ---- per frame ----

  private frame(t: number): void {
    if (!this.active || !this.scene) return;
    const dt = this.lastT === null ? 1 / 60 : (t - this.lastT) / 1000;
    this.lastT = t;
    const privacy = this.host.isPrivacyActive();
    this.core.step(dt, { privacy, studioOpen: this.studio?.isOpen() === true });
    const before = this.clock;
    this.clock += Math.min(0.05, Math.max(0, dt));
    // A barista at work does not doze off.
    if (Math.floor(before) !== Math.floor(this.clock)) this.engine.behaviour.wake('gentle');
    this.updateScene(privacy);
    this.drawOverlay(Math.min(0.05, Math.max(0.001, dt)));
    this.renderBar();
    this.publish(false);
  }

  private updateScene(privacy: boolean): void {
    const s = this.scene!;
    // The engine places its desk every frame; the café's counter stands there instead.
    const desk = this.engine.desk.group;
    desk.visible = false;
    desk.position.y -= 2;
    const c = this.core;
    const d = c.drink;
    const t = c.phaseTime;
    s.beret.visible = !privacy;
    s.setLamp(c.phase);
    const level =
      c.phase === 'grinding'
        ? 0.06
        : c.phase === 'pouring'
          ? 0.08 + 0.76 * Math.min(1, t / 42)
          : c.phase === 'frothing'
            ? 0.84 + 0.12 * Math.min(1, t / (d.art ? 24 : 14))
            : 0.96;
    const brewing = isBrewing(c.phase) || c.phase === 'serving';
    const artShown = c.phase === 'serving' || (c.phase === 'frothing' && t > (d.art ? 6 : 10));
    if (brewing) s.dressMug(s.brew, d, level, c.art, artShown);
    else s.dressMug(s.brew, null, 0, null, false);
    s.setPour(
      !privacy && (c.phase === 'pouring' || c.phase === 'frothing'),
      c.phase === 'pouring' ? d.liquid : d.foam,
    );
    // Serving: the mug slides from the machine to its tray place.
    const slide = c.phase === 'serving' ? Math.min(1, Math.max(0, (t - 3) / (4.65 - 3))) : 0;
    const home = s.brew.group.userData.home ?? s.brew.group.position.clone();
    s.brew.group.userData.home = home;
    const free = this.store.traySlots.findIndex((x) => x === null);
    if (slide > 0 && free >= 0) {
      const target = s.tray[free]!.group.position;
      s.brew.group.position.lerpVectors(home, target, slide * slide * (3 - 2 * slide));
      s.brew.group.position.y += Math.sin(slide * Math.PI) * 0.08;
    } else s.brew.group.position.copy(home);
    if (c.phase === 'serving' && t >= SERVE_S - 0.05) s.brew.group.position.copy(home);
    for (let i = 0; i < TRAY_SIZE; i++) {
      const id = this.store.traySlots[i];
      const m = s.tray[i]!;
      const sippingThis = c.sipping?.slot === i;
      m.group.visible = id !== null && !sippingThis;
      if (id !== null) s.dressMug(m, drinkById(id), 0.96, c.trayArt[i], true);
      const lift = this.hover === i ? 1 : 0;
      m.group.scale.setScalar(1 + 0.1 * lift);
      m.group.position.y = 0.484 + 0.03 * lift;
    }
    // Sipping: the cup rises to the cat's mouth and tips.
    const sip = c.sipping;
    s.handMug.group.visible = sip !== null;
    if (sip) {
      s.dressMug(s.handMug, sip.drink, 0.96 - 0.8 * Math.min(1, t / 8.6), sip.art, true);
      const up = Math.min(1, t / 1.2, Math.max(0, (8.6 - t) / 1.2));
      s.handMug.group.position.set(0.32 - 0.2 * up, 0.5 + 0.62 * up, 0.62 - 0.1 * up);
      s.handMug.group.rotation.z = 0.5 * up * (0.6 + 0.4 * Math.sin(this.clock * 2.2));
    }
    // The head follows the work.
    const head = this.engine.cat.headMount;
    const look = sip ? 0.2 : c.phase === 'waiting' ? 0.35 : c.phase === 'grinding' ? -0.45 : -0.12;
    head.rotation.y += look;
    head.rotation.x += sip ? -0.25 : 0.12;
  }

  // ---- overlay ----

  private addGlyphs(list: string[]): void {
    const w = this.canvas.clientWidth || 300;
    const h = this.canvas.clientHeight || 300;
    for (const text of list) {
      this.glyphs.push({
        text,
        x: w * (0.38 + this.random() * 0.24),
        y: h * (0.42 + this.random() * 0.12),
        age: 0,
        life: 1.05 + this.random() * 0.3,
        drift: (this.random() - 0.5) * 30,
      });
    }
    if (this.glyphs.length > MAX_GLYPHS) this.glyphs.splice(0, this.glyphs.length - MAX_GLYPHS);
  }

  private showBanner(text: string): void {
    this.banner = { text, age: 0 };
  }

  private drawOverlay(dt: number): void {
    const cv = this.canvas;
    const dpr = Math.min(2, cv.ownerDocument.defaultView?.devicePixelRatio ?? 1);
    const w = cv.clientWidth;
    const h = cv.clientHeight;
    if (w <= 0 || h <= 0) return;
    if (cv.width !== Math.round(w * dpr) || cv.height !== Math.round(h * dpr)) {
      cv.width = Math.round(w * dpr);
      cv.height = Math.round(h * dpr);
    }
    const g = cv.getContext('2d');
    if (!g) return;
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.clearRect(0, 0, w, h);
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    this.drawGlyphs(g, dt);
    this.drawMagnifier(g, w);
    this.drawTrayHover(g, w, h);
    this.drawBanner(g, dt, w, h);
  }

  /** Glyphs rise and fade over their last 35 %. */
  private drawGlyphs(g: CanvasRenderingContext2D, dt: number): void {
    for (const gl of this.glyphs) gl.age += dt;
    this.glyphs = this.glyphs.filter((gl) => gl.age < gl.life);
    g.font = '18px sans-serif';
    for (const gl of this.glyphs) {
      const k = gl.age / gl.life;
      g.globalAlpha = k < 0.65 ? 1 : Math.max(0, 1 - (k - 0.65) / 0.35);
      g.fillText(gl.text, gl.x + gl.drift * k, gl.y - 46 * k);
    }
    g.globalAlpha = 1;
  }

  /** The latte art under a magnifier beside the mug, while it is shown. */
  private drawMagnifier(g: CanvasRenderingContext2D, w: number): void {
    const c = this.core;
    if (!this.magnifierShown()) return;
    const m = this.magnifier(w);
    const d = c.drink;
    g.save();
    g.beginPath();
    g.arc(m.x, m.y, m.r, 0, Math.PI * 2);
    g.fillStyle = '#3a2011';
    g.fill();
    g.clip();
    g.translate(m.x - m.r, m.y - m.r);
    const progress = c.phase === 'frothing' ? Math.min(1, c.phaseTime / 24) : 1;
    if (c.art instanceof HTMLCanvasElement) g.drawImage(c.art, 0, 0, m.r * 2, m.r * 2);
    else
      drawLatteArt(g, m.r * 2, d.art ?? 'moon', {
        liquidHex: d.liquid,
        foamHex: d.foam,
        progress,
        includeBaseDisc: true,
      });
    g.restore();
    g.lineWidth = this.hoverMagnifier ? 4 : 2.5;
    g.strokeStyle = this.hoverMagnifier ? '#fbbf24' : 'rgba(255,248,236,0.9)';
    g.beginPath();
    g.arc(m.x, m.y, m.r, 0, Math.PI * 2);
    g.stroke();
    g.font = '11px sans-serif';
    g.fillStyle = '#fffaf0';
    const label = c.phase === 'frothing' ? '🎨 点我放大拉花' : `✨ ${d.artName}完成!`;
    this.outlined(g, label, m.x + m.r + 6, m.y, 'left');
  }

  /** A ring round the hovered tray mug and what clicking it does. */
  private drawTrayHover(g: CanvasRenderingContext2D, w: number, h: number): void {
    if (this.hover !== null && this.scene) {
      const id = this.store.traySlots[this.hover];
      if (id) {
        const p = this.project(this.scene.cupTop(this.hover, this.v), w, h);
        const pulse = 0.5 + 0.5 * Math.sin(this.clock * 6);
        g.strokeStyle = `rgba(251, 191, 36, ${0.55 + 0.4 * pulse})`;
        g.lineWidth = 3;
        g.beginPath();
        g.arc(p.x, p.y, 18 + 3 * pulse, 0, Math.PI * 2);
        g.stroke();
        const d = drinkById(id);
        g.font = '12px sans-serif';
        this.outlined(
          g,
          `😋 点我请小猫喝 · ${d.emoji} ${d.name}`,
          Math.min(w - 90, Math.max(90, p.x)),
          p.y - 34,
          'center',
        );
      }
    }
  }

  private drawBanner(g: CanvasRenderingContext2D, dt: number, w: number, h: number): void {
    if (this.banner) {
      const b = this.banner;
      b.age += dt;
      if (b.age >= BANNER_S) this.banner = null;
      else {
        const a = Math.min(1, b.age / BANNER_IN_S, (BANNER_S - b.age) / BANNER_OUT_S);
        g.globalAlpha = Math.max(0, a);
        g.font = '12px sans-serif';
        const tw = Math.min(w - 16, g.measureText(b.text).width + 24);
        g.fillStyle = 'rgba(43, 22, 10, 0.9)';
        const y = h - 26;
        g.beginPath();
        g.roundRect(w / 2 - tw / 2, y - 13, tw, 26, 13);
        g.fill();
        g.fillStyle = '#fff7ea';
        g.fillText(b.text, w / 2, y, w - 28);
        g.globalAlpha = 1;
      }
    }
  }

  private outlined(
    g: CanvasRenderingContext2D,
    s: string,
    x: number,
    y: number,
    align: CanvasTextAlign,
  ) {
    g.textAlign = align;
    g.lineWidth = 3;
    g.strokeStyle = 'rgba(43,22,10,0.85)';
    g.strokeText(s, x, y);
    g.fillStyle = '#fffaf0';
    g.fillText(s, x, y);
    g.textAlign = 'center';
  }

  // ---- tool bar and drink menu ----

  private buildBar(): DesktopCafeController['bar'] {
    const doc = this.topBar.ownerDocument;
    const el = <K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, text = '') => {
      const e = doc.createElement(tag);
      e.className = cls;
      e.textContent = text;
      return e;
    };
    const button = (cls: string, text: string, act: () => void) => {
      const b = el('button', `cafe-pill ${cls}`, text);
      b.type = 'button';
      b.addEventListener('click', (e) => {
        e.stopPropagation();
        act();
      });
      return b;
    };
    const drag = el('span', 'cafe-pill cafe-drag', '✥');
    drag.addEventListener('mousedown', (e) => {
      e.stopPropagation();
      this.host.onDragWindowRequested();
    });
    const status = button('cafe-status', '', () => this.toggleMenu());
    const fill = el('span', 'cafe-status-fill');
    const text = el('span', 'cafe-status-text');
    status.append(fill, text);
    const art = button('cafe-art', '🎨 拉花', () => this.openStudio());
    const cups = button('cafe-cups', '', () => this.toggleMenu());
    const ambient = button('cafe-ambient', '', () => this.cycleAmbient());
    const exit = button('cafe-exit', '✕', () => this.host.onExitRequested());
    const menu = el('div', 'cafe-menu hidden');
    menu.addEventListener('mousedown', (e) => e.stopPropagation());
    const row = el('div', 'cafe-bar-row');
    row.append(drag, status, art, cups, ambient, exit);
    this.topBar.replaceChildren(row, menu);
    this.topBar.classList.add('cafe-top-bar');
    return { fill, text, art, cups, ambient, menu };
  }

  private statusText(): string {
    const c = this.core;
    if (c.phase === 'sipping' && c.sipping)
      return `${c.sipping.drink.emoji} ${c.sipping.drink.name} · 品尝中`;
    if (c.phase === 'waiting') return '☕ 已满3杯 · 点右边喝';
    const label = STATUS_TEXT[c.phase]?.(c.drink.art !== null) ?? '';
    return `${c.drink.emoji} ${c.drink.name} · ${label}`;
  }

  private renderBar(): void {
    const b = this.bar;
    const text = this.statusText();
    if (b.text.textContent !== text) b.text.textContent = text;
    b.fill.style.width = `${(this.core.progress() * 100).toFixed(1)}%`;
    const canPaint = this.core.canPaint() && this.studio !== null;
    b.art.classList.toggle('hidden', !canPaint);
    const cups = `☕ ${this.store.todayCups}杯`;
    if (b.cups.textContent !== cups) b.cups.textContent = cups;
    const amb = AMBIENT_BY_MODE.get(this.store.ambientMode)!;
    if (b.ambient.textContent !== amb.icon) {
      b.ambient.textContent = amb.icon;
      b.ambient.title = `白噪音：${amb.label}（点击切换）`;
    }
  }

  private toggleMenu(): void {
    if (this.menuOpen) this.closeMenu();
    else this.openMenu();
  }

  private openMenu(): void {
    this.studio?.close(false);
    this.menuOpen = true;
    this.renderMenu();
    this.bar.menu.classList.remove('hidden');
  }

  private closeMenu(): void {
    this.menuOpen = false;
    this.bar.menu.classList.add('hidden');
  }

  private renderMenu(): void {
    const doc = this.topBar.ownerDocument;
    const m = this.bar.menu;
    const found = Object.keys(this.store.drinkCounts).length;
    const head = doc.createElement('div');
    head.className = 'cafe-menu-head';
    head.textContent = `☕ 咖啡单（${found}/${DRINKS.length} · 🎨可拉花）`;
    const chip = (label: string, id: string, extra = '') => {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = 'cafe-menu-item';
      b.classList.toggle('selected', this.store.selectedDrinkId === id);
      b.textContent = label;
      if (extra) {
        const n = doc.createElement('span');
        n.className = 'cafe-menu-count';
        n.textContent = extra;
        b.append(n);
      }
      b.addEventListener('click', (e) => {
        e.stopPropagation();
        this.core.selectDrink(id);
        this.closeMenu();
        this.publish(true);
      });
      return b;
    };
    const items = [chip('随机特调', 'auto')];
    for (const d of DRINKS)
      items.push(
        chip(
          `${d.emoji} ${d.name}${d.art ? ' 🎨' : ''}`,
          d.id,
          `×${this.store.drinkCounts[d.id] ?? 0}`,
        ),
      );
    m.replaceChildren(head, ...items);
  }

  private cycleAmbient(): void {
    this.store.ambientMode = nextAmbient(this.store.ambientMode);
    this.save();
    this.syncAudio();
    this.audio.setAmbientMode(this.store.ambientMode);
    this.renderBar();
    this.publish(true);
  }

  // ---- sound, storage, snapshots ----

  private syncAudio(): void {
    this.audio.setVolume(this.host.getSoundVolume(), this.host.isSoundMuted());
  }

  /** Picks the volume up again after a settings change. */
  syncAudioSettings(): void {
    this.syncAudio();
  }

  private play(kind: CafeSound): void {
    if (kind === 'bell') this.audio.playServeBell();
    else if (kind === 'purr') this.audio.playPetPurr();
    else if (kind === 'pour') this.audio.playPourDrop();
    else this.audio.playSipSound();
  }

  private save(): void {
    saveCafeStore(this.host.storage, this.store);
  }

  private publish(now: boolean): void {
    if (!this.active) return;
    const t = performance.now();
    if (!now && t - this.lastSnapshotAt < SNAPSHOT_EVERY_MS) return;
    this.lastSnapshotAt = t;
    if (this.menuOpen && now) this.renderMenu();
    this.host.onSnapshotChange(this.core.snapshot());
  }
}
