// The pet page's menu: right-click opens the native menu window beside the cat; only when that
// cannot be opened does the page show its own copy of the menu, built from "context-menu-tpl".

import { normalizeLanguageSetting } from '../i18n/core';
import type { PetController } from './controller';
import { normalizeOpacity } from './input';
import type { MenuPart } from './parts';
import type { AppSettings, CatRecord } from './types';

const SPECIAL = new Set(['fintoro', 'rivad']);
const EDGE_GAP = 8;
const DEFAULT_MENU_SIZE = { width: 236, height: 360 };
const NAME_COMMIT_MS = 90;
const COPIED_MS = 1800;
const PREVIEW_HOLD_MS = 220;
const NAME_MAX_CHARS = 8;
const MUTE_LEVEL = 0.001;

// The same white space the native side collapses in names.
const WHITE_SPACE =
  /[\t\n\u000B\f\r \u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000]+/gu;

/** A name tag as stored: trimmed, inner white space one blank, at most 8 code points. */
export function normalizeNameTag(text: string): string {
  const joined = text.split(WHITE_SPACE).filter(Boolean).join(' ');
  return Array.from(joined).slice(0, NAME_MAX_CHARS).join('');
}

/** Volume from a setting or slider: a fraction, or a percentage from 10 up; within 0..1. */
export function normalizeMenuVolume(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 1;
  const v = value >= 10 && value <= 100 ? value / 100 : value;
  return Math.min(1, Math.max(0, v));
}

/** Opacity from a setting or slider: a fraction, or a percentage from 10 up; within 0.2..1. */
export function normalizeMenuOpacity(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 1;
  const v = value >= 10 && value <= 100 ? value / 100 : value;
  return Math.min(1, Math.max(0.2, v));
}

/** The settings change of one click on the fallback menu, by its data attributes. */
export function clickChange(
  el: HTMLElement,
  s: AppSettings,
): { patch: Partial<AppSettings>; close: boolean } | null {
  const d = el.dataset;
  if (d.fpscap !== undefined) return { patch: { fpsCap: Number(d.fpscap) }, close: false };
  if (d.lang !== undefined)
    return { patch: { language: normalizeLanguageSetting(d.lang) }, close: false };
  if (d.headphonemode !== undefined)
    return { patch: { headphoneMode: d.headphonemode }, close: false };
  if (d.tabletmode !== undefined) return { patch: { tabletMode: d.tabletmode }, close: false };
  if (d.gamepadmode !== undefined) return { patch: { gamepadMode: d.gamepadmode }, close: false };
  if (d.eyegazemode !== undefined) return { patch: { eyeGazeMode: d.eyegazemode }, close: false };
  if (d.hoverfade !== undefined) return { patch: { hoverFadeMode: d.hoverfade }, close: false };
  if (d.rendermode !== undefined) {
    const patch: Partial<AppSettings> = { renderMode: d.rendermode };
    if (d.rendermode === '2d' && s.catBreed === 'rivad') patch.catBreed = 'black';
    return { patch, close: false };
  }
  if (d.collar !== undefined) return { patch: { collarColor: d.collar }, close: false };
  if (d.tagmat !== undefined) {
    if (SPECIAL.has(s.catBreed)) return null;
    const tags = { ...(s.catNameTags ?? {}) };
    const entry = tags[s.catBreed] ?? { hidden: false, name: '', material: 'silver' };
    tags[s.catBreed] = { ...entry, material: d.tagmat };
    return { patch: { catNameTags: tags }, close: false };
  }
  if (d.pointer !== undefined)
    return { patch: { trackpadEnabled: d.pointer === 'trackpad' }, close: false };
  if (d.finish !== undefined)
    return { patch: { whiteKeyboard: d.finish === 'white' }, close: false };
  if (d.kblayout !== undefined) return { patch: { keyboardLayout: d.kblayout }, close: true };
  if (d.kborient !== undefined) return { patch: { keyboardOrientation: d.kborient }, close: true };
  if (d.tailmode !== undefined) return { patch: { tailKeyMode: d.tailmode }, close: false };
  if (d.breed !== undefined) return { patch: { catBreed: d.breed }, close: true };
  if (d.scale !== undefined) return { patch: { scale: Number(d.scale) }, close: true };
  return null;
}

/** The settings change of a toggling action, or null for the other actions. */
export function toggleChange(action: string, s: AppSettings): Partial<AppSettings> | null {
  switch (action) {
    case 'toggle-privacy':
      return { privacyPasswordGuard: s.privacyPasswordGuard === false };
    case 'toggle-bubbles':
      return { showKeyBubbles: !s.showKeyBubbles };
    case 'toggle-lock':
      return { clickThroughLocked: !s.clickThroughLocked };
    case 'toggle-sound':
      return { soundEnabled: !s.soundEnabled };
    case 'toggle-idle-purr':
      return { idlePurrEnabled: !s.idlePurrEnabled };
    case 'toggle-typing-sound':
      return { typingSoundEnabled: !s.typingSoundEnabled };
    case 'toggle-switch-animation':
      return { oskelHandover: s.oskelHandover === false };
    case 'toggle-top':
      return { alwaysOnTop: !s.alwaysOnTop };
    case 'toggle-yield-fullscreen':
      return { yieldOnFullscreen: !s.yieldOnFullscreen };
    case 'toggle-mcp':
      return { mcpEnabled: !s.mcpEnabled };
    case 'toggle-mute': {
      const v = normalizeMenuVolume(s.soundVolume);
      if (s.soundMuted || v <= MUTE_LEVEL)
        return { soundMuted: false, soundVolume: v <= MUTE_LEVEL ? 0.5 : v };
      return { soundMuted: true };
    }
    default:
      return null;
  }
}

export interface ContextMenuOptions {
  /** A cat's name in the page's language. */
  catLabel(cat: CatRecord): string;
}

type Timer = ReturnType<typeof setTimeout>;

export class ContextMenu implements MenuPart {
  private page: PetController | null = null;
  private root: HTMLElement | null = null;
  private dragging = { scale: false, opacity: false, volume: false };
  private preview: number | null = null;
  private previewTimer: Timer | undefined;
  private composing = false;
  private nameTimer: Timer | undefined;
  private shownCat: string | null = null;
  private version = '';

  constructor(
    private readonly doc: Document,
    private readonly options: ContextMenuOptions,
  ) {}

  bind(page: PetController): void {
    this.page = page;
  }

  isOpen(): boolean {
    return this.root !== null && !this.root.classList.contains('hidden');
  }

  openAt(x: number, y: number): void {
    const page = this.page;
    if (!page) return;
    page.parts.activities.endTreat();
    if (this.isOpen()) this.hideFallback();
    // While fishing, the menu opens beside the scene rather than beside the whole window.
    const bounds = page.parts.activities.fishingVisualBounds();
    void page.bridge
      .invoke('open_context_menu', bounds ? { visualBounds: bounds } : {})
      .catch(() => this.showFallback(x, y));
  }

  close(): void {
    if (this.isOpen()) this.hideFallback();
    void this.page?.bridge.invoke('close_context_menu', {}).catch(() => {});
  }

  opacitySliderDragging(): boolean {
    return this.dragging.opacity;
  }
  scaleSliderDragging(): boolean {
    return this.dragging.scale;
  }
  opacityPreview(): number | null {
    return this.preview;
  }
  clearOpacityPreview(): void {
    this.preview = null;
  }

  previewOpacity(value: unknown): void {
    const page = this.page;
    if (!page || typeof value !== 'number' || !Number.isFinite(value)) return;
    this.preview = normalizeOpacity(value);
    page.input.endHoverFade(true);
    this.canvasClass('opacity-dragging', true);
    clearTimeout(this.previewTimer);
    this.previewTimer = setTimeout(() => {
      if (!this.dragging.opacity) this.canvasClass('opacity-dragging', false);
    }, PREVIEW_HOLD_MS);
    page.input.applyOpacity();
  }

  showVersion(version: string): void {
    this.version = version;
    this.refresh();
  }

  // ---- the fallback menu ----

  private showFallback(x: number, y: number): void {
    const root = this.build();
    if (!root) return;
    this.refresh();
    root.classList.remove('hidden');
    const win = this.doc.defaultView;
    const w = root.offsetWidth || DEFAULT_MENU_SIZE.width;
    const h = root.offsetHeight || DEFAULT_MENU_SIZE.height;
    const maxX = Math.max(EDGE_GAP, (win?.innerWidth ?? w) - w - EDGE_GAP);
    const maxY = Math.max(EDGE_GAP, (win?.innerHeight ?? h) - h - EDGE_GAP);
    root.style.left = `${Math.min(Math.max(x, EDGE_GAP), maxX)}px`;
    root.style.top = `${Math.min(Math.max(y, EDGE_GAP), maxY)}px`;
    this.report();
  }

  private hideFallback(): void {
    this.root?.classList.add('hidden');
    this.report();
  }

  private report(): void {
    void this.page?.bridge.invoke('set_menu_open', { open: this.isOpen() }).catch(() => {});
  }

  private build(): HTMLElement | null {
    if (this.root) return this.root;
    const tpl = this.doc.getElementById('context-menu-tpl') as HTMLTemplateElement | null;
    if (!tpl) return null;
    this.doc.body.appendChild(tpl.content.cloneNode(true));
    const root = this.doc.getElementById('context-menu');
    if (!root) return null;
    this.root = root;
    this.byId('btn-desktop-shortcut')?.classList.add('hidden');
    root.addEventListener('click', (e) => this.onClick(e));
    this.installSliders();
    this.installNameTag();
    return root;
  }

  private byId<T extends HTMLElement = HTMLElement>(id: string): T | null {
    return this.root ? (this.doc.getElementById(id) as T | null) : null;
  }

  private change(patch: Partial<AppSettings>): void {
    void this.page?.changeSettings(patch);
  }

  private onClick(e: Event): void {
    const page = this.page;
    const target = e.target as HTMLElement | null;
    if (!page || !target) return;
    const s = page.settings;
    const el = target.closest<HTMLElement>(
      '[data-fpscap],[data-lang],[data-headphonemode],[data-tabletmode],[data-gamepadmode],' +
        '[data-eyegazemode],[data-hoverfade],[data-rendermode],[data-collar],[data-tagmat],' +
        '[data-pointer],[data-finish],[data-kblayout],[data-kborient],[data-tailmode],' +
        '[data-breed],[data-scale],[data-action]',
    );
    if (!el) return;
    const action = el.dataset.action;
    if (action === undefined) {
      if (el.dataset.breed !== undefined) clearTimeout(this.nameTimer);
      const c = clickChange(el, s);
      if (!c) return;
      this.change(c.patch);
      if (c.close) this.close();
      return;
    }
    const toggle = toggleChange(action, s);
    if (toggle) {
      this.change(toggle);
      if (action === 'toggle-lock') this.close();
      return;
    }
    void this.runAction(action);
  }

  private async runAction(action: string): Promise<void> {
    const page = this.page;
    if (!page) return;
    const s = page.settings;
    const admin = page.adminStatus;
    switch (action) {
      case 'feed-treat':
        this.close();
        page.parts.activities.startTreat(s.treatFlavor);
        return;
      case 'toggle-autostart':
        return this.autostart(!s.autostart, false);
      case 'toggle-autostart-admin':
        if (admin.supported) return this.autostart(true, !(s.autostart && s.autostartAdmin));
        return;
      case 'copy-mcp':
        return this.copy('get_mcp_config', 'mcp-copy-hint', 'menu.mcp_hint', 'MCP');
      case 'copy-hooks':
        return this.copy(
          'get_agent_hooks_config',
          'hooks-copy-hint',
          'menu.hooks_hint',
          'Agent hooks',
        );
      case 'restart-admin':
        if (!admin.supported || admin.elevated) return;
        this.close();
        await page.bridge.invoke('restart_as_admin', {}).catch(() => {});
        return;
      case 'check-update':
        page.parts.notices.checkForUpdate();
        return;
      case 'open-tail-picker':
        page.parts.activities.openTailPicker();
        return;
      case 'reset-pos':
        await page.bridge.invoke('reset_position', {}).catch(() => {});
        this.close();
        return;
      case 'quit':
        await page.bridge.invoke('quit_app', {}).catch(() => {});
        return;
    }
  }

  private async autostart(autostart: boolean, autostartAdmin: boolean): Promise<void> {
    const page = this.page;
    if (!page) return;
    try {
      const changed = await page.bridge.invoke<Partial<AppSettings>>('set_autostart_mode', {
        autostart,
        autostartAdmin,
      });
      if (changed && typeof changed === 'object') page.settings = { ...page.settings, ...changed };
    } catch {
      // The check marks show what the settings still say.
    }
    page.refreshFromSettings();
  }

  private async copy(
    command: string,
    hintId: string,
    hintKey: string,
    what: string,
  ): Promise<void> {
    const page = this.page;
    if (!page) return;
    try {
      const text = await page.bridge.invoke<string>(command, {});
      await this.writeClipboard(String(text));
      const hint = this.byId(hintId);
      if (!hint) return;
      hint.textContent = page.i18n.translateText('menu.copied_hint');
      hint.classList.add('copied');
      setTimeout(() => {
        hint.textContent = page.i18n.translateText(hintKey);
        hint.classList.remove('copied');
      }, COPIED_MS);
    } catch (e) {
      page.env.console.error(`Failed to copy ${what} config:`, e);
    }
  }

  private async writeClipboard(text: string): Promise<void> {
    const nav = this.doc.defaultView?.navigator;
    if (nav?.clipboard?.writeText) return nav.clipboard.writeText(text);
    const area = this.doc.createElement('textarea');
    area.value = text;
    area.style.position = 'fixed';
    area.style.opacity = '0';
    this.doc.body.appendChild(area);
    area.select();
    this.doc.execCommand('copy');
    area.remove();
  }

  // ---- sliders ----

  private installSliders(): void {
    const page = this.page;
    if (!page) return;
    const scale = this.byId<HTMLInputElement>('scale-slider');
    const opacity = this.byId<HTMLInputElement>('opacity-slider');
    const volume = this.byId<HTMLInputElement>('volume-slider');
    if (scale) {
      scale.addEventListener('pointerdown', () => (this.dragging.scale = true));
      scale.addEventListener('input', () => {
        const v = Number(scale.value);
        this.showScale(v);
        const engine = page.engine2d();
        engine?.setRenderScale?.(Math.min(1.5, Math.max(0.2, v / 100)));
      });
      const done = (): void => {
        if (!this.dragging.scale) return;
        this.dragging.scale = false;
        this.change({ scale: Number(scale.value) / 100 });
      };
      scale.addEventListener('change', done);
      scale.addEventListener('pointerup', done);
      this.byId('scale-value')?.addEventListener('click', () => {
        this.showScale(100);
        this.change({ scale: 1 });
      });
    }
    if (opacity) {
      opacity.addEventListener('pointerdown', () => {
        this.dragging.opacity = true;
        this.canvasClass('opacity-dragging', true);
        page.input.endHoverFade(true);
      });
      opacity.addEventListener('input', () => this.previewSlider(Number(opacity.value) / 100));
      opacity.addEventListener('change', () => {
        this.dragging.opacity = false;
        this.preview = null;
        this.canvasClass('opacity-dragging', false);
        this.change({ opacity: Number(opacity.value) / 100 });
      });
      this.byId('opacity-value')?.addEventListener('click', () => {
        this.previewSlider(1);
        this.preview = null;
        this.change({ opacity: 1 });
      });
    }
    if (volume) {
      volume.addEventListener('pointerdown', () => (this.dragging.volume = true));
      volume.addEventListener('input', () => {
        const v = Math.min(1, Math.max(0, Number(volume.value) / 100));
        this.showVolume(v, v <= MUTE_LEVEL);
        page.parts.sound.setMasterVolume(v);
        page.parts.sound.setMuted(v <= MUTE_LEVEL);
      });
      volume.addEventListener('change', () => {
        this.dragging.volume = false;
        const v = Math.min(1, Math.max(0, Number(volume.value) / 100));
        this.change({ soundVolume: v, soundMuted: v <= MUTE_LEVEL });
      });
      this.byId('volume-value')?.addEventListener('click', () => {
        const s = page.settings;
        const current = normalizeMenuVolume(s.soundVolume);
        const v = s.soundMuted ? (current <= MUTE_LEVEL ? 1 : current) : 1;
        this.showVolume(v, false);
        page.parts.sound.setMasterVolume(v);
        page.parts.sound.setMuted(false);
        this.change({ soundVolume: v, soundMuted: false });
      });
    }
  }

  private previewSlider(value: number): void {
    const page = this.page;
    if (!page) return;
    const v = Math.min(1, Math.max(0.2, value));
    this.preview = v;
    this.showOpacity(Math.round(v * 100));
    page.input.applyOpacity();
    void page.bridge.invoke('preview_opacity', { opacity: v }).catch(() => {});
  }

  private showScale(pct: number): void {
    const slider = this.byId<HTMLInputElement>('scale-slider');
    if (slider) {
      slider.value = String(pct);
      slider.style.setProperty('--pct', `${(((pct - 20) / 130) * 100).toFixed(1)}%`);
    }
    const label = this.byId('scale-value');
    if (label) label.textContent = `${pct}%`;
  }

  private showOpacity(pct: number): void {
    const slider = this.byId<HTMLInputElement>('opacity-slider');
    if (slider) {
      slider.value = String(pct);
      slider.style.setProperty('--pct', `${(((pct - 20) / 80) * 100).toFixed(1)}%`);
    }
    const label = this.byId('opacity-value');
    if (label) label.textContent = `${pct}%`;
  }

  private showVolume(v: number, muted: boolean): void {
    const pct = Math.round(v * 100);
    const slider = this.byId<HTMLInputElement>('volume-slider');
    const mute = this.byId('btn-volume-mute');
    const label = this.byId('volume-value');
    const isMuted = muted || pct === 0;
    if (slider) {
      slider.value = String(pct);
      slider.style.setProperty('--pct', `${pct}%`);
      slider.classList.toggle('is-muted', isMuted);
    }
    mute?.classList.toggle('is-muted', isMuted);
    mute?.setAttribute('aria-pressed', String(isMuted));
    if (label)
      label.textContent = isMuted
        ? (this.page?.i18n.translateText('menu.muted_short') ?? '')
        : `${pct}%`;
  }

  private canvasClass(name: string, on: boolean): void {
    for (const id of ['pet-canvas', 'pet-canvas-3d'])
      this.doc.getElementById(id)?.classList.toggle(name, on);
  }

  // ---- name tag ----

  private installNameTag(): void {
    const input = this.byId<HTMLInputElement>('nametag-input');
    const enabled = this.byId<HTMLInputElement>('nametag-enabled');
    const clear = this.byId('nametag-clear-btn');
    if (!input) return;
    input.addEventListener('compositionstart', () => (this.composing = true));
    input.addEventListener('compositionend', () => {
      this.composing = false;
      this.commitName();
    });
    input.addEventListener('input', () => {
      this.showClear();
      if (this.composing) return;
      clearTimeout(this.nameTimer);
      this.nameTimer = setTimeout(() => this.commitName(), NAME_COMMIT_MS);
    });
    input.addEventListener('blur', () => {
      if (this.composing) return;
      input.value = normalizeNameTag(input.value);
      this.commitName();
    });
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !this.composing) {
        input.value = normalizeNameTag(input.value);
        this.commitName();
        input.blur();
      } else if (e.key === 'Escape') {
        e.stopPropagation();
        if (!this.composing) input.blur();
      }
    });
    enabled?.addEventListener('change', () => {
      const page = this.page;
      if (!page || SPECIAL.has(page.settings.catBreed)) return;
      this.change({ catNameTags: this.withEntry({ hidden: !enabled.checked }) });
    });
    clear?.addEventListener('click', () => {
      clearTimeout(this.nameTimer);
      this.composing = false;
      input.value = '';
      this.showClear();
      const page = this.page;
      if (page && !SPECIAL.has(page.settings.catBreed))
        this.change({ catNameTags: this.withEntry({ name: '' }) });
    });
  }

  private withEntry(
    change: Partial<{ hidden: boolean; name: string; material: string }>,
  ): AppSettings['catNameTags'] {
    const s = this.page!.settings;
    const tags = { ...(s.catNameTags ?? {}) };
    const entry = tags[s.catBreed] ?? { hidden: false, name: '', material: 'silver' };
    tags[s.catBreed] = { ...entry, ...change };
    return tags;
  }

  /** Stores the field's name for the current cat when it differs; a first name adds a collar. */
  commitName(): void {
    clearTimeout(this.nameTimer);
    const page = this.page;
    const input = this.byId<HTMLInputElement>('nametag-input');
    if (!page || !input || SPECIAL.has(page.settings.catBreed)) return;
    const s = page.settings;
    const name = normalizeNameTag(input.value);
    if (name === (s.catNameTags?.[s.catBreed]?.name ?? '')) return;
    const patch: Partial<AppSettings> = { catNameTags: this.withEntry({ name }) };
    if (name !== '' && s.collarColor === 'none') patch.collarColor = 'red';
    this.change(patch);
  }

  private showClear(): void {
    const input = this.byId<HTMLInputElement>('nametag-input');
    this.byId('nametag-clear-btn')?.classList.toggle('hidden', !input || input.value.trim() === '');
  }

  // ---- refreshing ----

  refresh(): void {
    const page = this.page;
    if (!page || !this.root) return;
    const s = page.settings;
    const admin = page.adminStatus;
    const check = (id: string, on: boolean): void => {
      const el = this.byId(id);
      if (el) el.textContent = on ? '✓' : '';
    };
    const restart = this.byId<HTMLButtonElement>('btn-restart-admin');
    if (restart) {
      restart.classList.toggle('hidden', !admin.supported);
      restart.disabled = admin.elevated;
    }
    const restartLabel = this.byId('admin-restart-label');
    if (restartLabel)
      restartLabel.textContent = page.i18n.translateText(
        admin.elevated ? 'menu.admin_ready' : 'menu.admin_restart',
      );
    const volume = normalizeMenuVolume(s.soundVolume);
    check('chk-privacy', s.privacyPasswordGuard !== false);
    check('chk-bubbles', s.showKeyBubbles === true);
    check('chk-lock', s.clickThroughLocked === true);
    check('chk-sound', s.soundEnabled === true);
    check('chk-idle-purr', s.idlePurrEnabled === true);
    check('chk-typing-sound', s.typingSoundEnabled === true);
    check('chk-mute', s.soundMuted === true || volume <= MUTE_LEVEL);
    check('chk-top', s.alwaysOnTop === true);
    check('chk-yield-fullscreen', s.yieldOnFullscreen === true);
    check('chk-autostart', s.autostart === true);
    check('chk-autostart-admin', s.autostart === true && s.autostartAdmin === true);
    check('chk-mcp', s.mcpEnabled === true);
    this.byId('chk-switch-animation')?.setAttribute(
      'aria-checked',
      String(s.oskelHandover !== false),
    );
    this.byId('btn-autostart-admin')?.classList.toggle('hidden', !admin.supported);

    if (!this.dragging.scale)
      this.showScale(Math.round(Math.min(150, Math.max(20, s.scale * 100))));
    if (!this.dragging.opacity) this.showOpacity(Math.round(normalizeMenuOpacity(s.opacity) * 100));
    if (!this.dragging.volume) this.showVolume(volume, s.soundMuted === true);

    const mac = page.i18n.isMacPlatform();
    for (const el of this.root.querySelectorAll<HTMLElement>('[data-mac-finish]'))
      el.classList.toggle('hidden', s.keyboardLayout !== 'macbook');
    for (const el of this.root.querySelectorAll<HTMLElement>('[data-pad-options]'))
      el.classList.toggle('hidden', !mac);
    for (const el of this.root.querySelectorAll<HTMLElement>('[data-pad-error]'))
      el.classList.toggle('hidden', !(mac && s.trackpadEnabled && page.trackpadUnavailable));
    this.activate('[data-finish]', (el) => (el.dataset.finish === 'white') === s.whiteKeyboard);
    this.activate(
      '[data-pointer]',
      (el) => (el.dataset.pointer === 'trackpad') === s.trackpadEnabled,
    );
    const equal: [string, string, unknown][] = [
      ['[data-kblayout]', 'kblayout', s.keyboardLayout],
      ['[data-kborient]', 'kborient', s.keyboardOrientation],
      ['[data-tailmode]', 'tailmode', s.tailKeyMode],
      ['[data-fpscap]', 'fpscap', String(s.fpsCap)],
      ['[data-lang]', 'lang', normalizeLanguageSetting(String(s.language ?? 'auto'))],
      ['[data-rendermode]', 'rendermode', s.renderMode],
      ['[data-collar]', 'collar', s.collarColor],
      ['[data-headphonemode]', 'headphonemode', s.headphoneMode],
      ['[data-tabletmode]', 'tabletmode', s.tabletMode],
      ['[data-gamepadmode]', 'gamepadmode', s.gamepadMode],
      ['[data-eyegazemode]', 'eyegazemode', s.eyeGazeMode],
      ['[data-hoverfade]', 'hoverfade', s.hoverFadeMode],
    ];
    for (const [sel, key, value] of equal) this.activate(sel, (el) => el.dataset[key] === value);

    const badge = this.byId('tail-mode-badge');
    if (badge) badge.textContent = page.i18n.translateText(`menu.tail_badge_${s.tailKeyMode}`);
    const count = this.byId('tail-keys-count');
    if (count)
      count.textContent = page.i18n.translateText('menu.tail_keys_count', {
        count: (s.tailKeyIds ?? []).length,
      });

    this.refreshCats(s);
    this.refreshNameTag(s);
    this.refreshHeader(s);
  }

  private activate(selector: string, on: (el: HTMLElement) => boolean): void {
    for (const el of this.root!.querySelectorAll<HTMLElement>(selector)) {
      const active = on(el);
      el.classList.toggle('active', active);
      el.setAttribute('aria-pressed', String(active));
    }
  }

  private refreshCats(s: AppSettings): void {
    const page = this.page!;
    const pills = this.byId('breed-pills');
    if (pills) {
      pills.replaceChildren();
      for (const cat of page.cats) {
        if (cat.id === 'rivad' && s.renderMode === '2d') continue;
        const b = this.doc.createElement('button');
        b.type = 'button';
        b.className = 'breed-pill';
        b.dataset.breed = cat.id;
        const emoji = typeof cat.emoji === 'string' && cat.emoji ? cat.emoji : '🐱';
        const name = this.options.catLabel(cat);
        const text = name.startsWith(emoji) ? name : `${emoji} ${name}`;
        b.textContent = text;
        b.title = text;
        const accent =
          typeof cat.accentColor === 'string' && cat.accentColor
            ? cat.accentColor
            : cat.id === 'ragdoll'
              ? '#7ac7ff'
              : '#c8f538';
        b.style.setProperty('--pill-accent', accent);
        b.classList.toggle('active', cat.id === s.catBreed);
        pills.appendChild(b);
      }
    }
    const special = SPECIAL.has(s.catBreed);
    this.byId('btn-legacy-feed-treat')?.classList.toggle('hidden', special);
    for (const id of [
      'render-mode-row',
      'collar-row',
      'nametag-row',
      'headphone-row',
      'tablet-row',
    ])
      this.byId(id)?.classList.toggle('hidden', special);
    this.byId('eye-gaze-row')?.classList.toggle('hidden', s.catBreed === 'fintoro');
    this.byId('gamepad-row')?.classList.remove('hidden');
  }

  private refreshNameTag(s: AppSettings): void {
    const entry = s.catNameTags?.[s.catBreed] ?? { hidden: false, name: '', material: 'silver' };
    const enabled = this.byId<HTMLInputElement>('nametag-enabled');
    if (enabled) enabled.checked = !entry.hidden;
    const input = this.byId<HTMLInputElement>('nametag-input');
    input?.classList.toggle('hidden', entry.hidden);
    const changedCat = this.shownCat !== s.catBreed;
    if (input && (changedCat || (!this.composing && this.doc.activeElement !== input)))
      input.value = entry.name;
    this.shownCat = s.catBreed;
    this.showClear();
    const special = SPECIAL.has(s.catBreed);
    this.byId('nametag-mat-row')?.classList.toggle(
      'hidden',
      special || entry.hidden || entry.name === '' || s.collarColor === 'none',
    );
    this.activate('[data-tagmat]', (el) => el.dataset.tagmat === entry.material);
    for (const el of this.root!.querySelectorAll<HTMLElement>('[data-tagmat]'))
      el.setAttribute('aria-checked', String(el.dataset.tagmat === entry.material));
  }

  private refreshHeader(s: AppSettings): void {
    const page = this.page!;
    const cat = page.cats.find((c) => c.id === s.catBreed);
    const header = this.byId('menu-header');
    if (header && cat) {
      const emoji = typeof cat.emoji === 'string' && cat.emoji ? cat.emoji : '🐱';
      let name = this.options.catLabel(cat);
      if (name.startsWith(emoji)) name = name.slice(emoji.length).trim();
      header.textContent = `${emoji} Purrlin ${name}`;
      header.style.color =
        typeof cat.accentColor === 'string' && cat.accentColor ? cat.accentColor : '#c8f538';
    }
    const update = this.byId('update-btn-label');
    if (update)
      update.textContent = page.i18n
        .translateText('menu.check_update', { ver: this.version || page.appVersion })
        .replace(/ v\d[\w.-]*$/, '');
  }
}
