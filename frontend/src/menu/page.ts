// The menu page: the user's control panel. It keeps a copy of the settings, draws every control
// from it and sends each change to the native side, naming the keys it changed. The page composes
// its tabs and sections, each in a module of its own, and hands each what it needs.

import { WardrobeStrip } from './wardrobeStrip';
import { deepCopy, FALLBACK_CATS, filterCats, isSpecialCharacter } from '../models/catModel';
import { normalizeLanguageSetting } from '../i18n/core';
import { normalizeTagMaterial, sanitizeTagName } from '../models/nameTag';
import type { AppSettings } from '../models/records.gen';
import { byId, setHidden } from '../pages/dom';
import { EVENTS, type EventName } from '../shell/events';
import { AppearanceTab } from './appearanceTab';
import { Cards } from './cards';
import {
  SEGMENTS,
  TOGGLES,
  clamp,
  menuDefaults,
  shownVolume,
  toggleChange,
  toggleOn,
  wholeSettings,
} from './controls';
import { CopyButtons } from './copyButtons';
import { ICONS } from './icons';
import { InteractTab } from './interact';
import { LayoutStore, STORAGE, type MenuHost } from './menuHost';
import { NameTagRow } from './nameTagRow';
import { PauseHotkey } from './pauseHotkey';
import { SkillsArea } from './skills';
import { Sliders } from './sliders';
import {
  SystemTab,
  type AdminStatus,
  type DisplaySelectorState,
  type PetRuntimeStatus,
} from './systemTab';
import { UpdateButton, type UpdateInfo } from './updateButton';
import type { MenuBridge } from './bridge';
import type { Translator } from '../pet/controller';
import type { CatRecord } from '../pet/types';

export { STORAGE };

export interface MenuTranslator extends Translator {
  breedLabel(id: string, name: string, builtin?: boolean): string;
  currentLocale(): string;
}

export interface MenuEnv {
  document: Document;
  window: Window;
  storage: Storage | null;
  console: Pick<Console, 'error' | 'warn'>;
}

export type Tab = 'appearance' | 'interact' | 'system';
const TABS: readonly Tab[] = ['appearance', 'interact', 'system'];

const SAVE_FAILED_MS = 4000;

export class MenuPage {
  settings: AppSettings = menuDefaults();
  cats: CatRecord[] = filterCats(deepCopy(FALLBACK_CATS)) ?? [];
  inIpc = true;
  tab: Tab = 'appearance';
  resolvedLocale = '';
  trackpadUnavailable = false;

  private seq = 0;
  private lastSeqOf = new Map<string, number>();
  private tabChosenSinceOpen = false;
  private shownLanguage: string | null = null;
  private saveFailedTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly doc: Document;
  private readonly layout: LayoutStore;
  private readonly appearance: AppearanceTab;
  private readonly nameTag: NameTagRow;
  private readonly sliders: Sliders;
  private readonly interact: InteractTab;
  private readonly skills: SkillsArea;
  private readonly system: SystemTab;
  private readonly cards: Cards;
  private readonly copyButtons: CopyButtons;
  private readonly updates: UpdateButton;
  private readonly hotkey: PauseHotkey;
  private skillsStarted = false;
  private strip!: WardrobeStrip;

  constructor(
    private readonly bridge: MenuBridge,
    private readonly i18n: MenuTranslator,
    private readonly env: MenuEnv,
  ) {
    this.doc = env.document;
    this.layout = new LayoutStore(env.storage);
    const host: MenuHost = {
      document: env.document,
      bridge,
      settings: () => this.settings,
      sendSettingsChange: (patch) => void this.sendSettingsChange(patch),
      translate: (key, values) => this.t(key, values),
      render: () => this.render(),
      closeMenu: () => this.closeMenu(),
    };
    const mac = () => this.mac();
    this.appearance = new AppearanceTab({
      ...host,
      layout: this.layout,
      cats: () => this.cats,
      breedLabel: (id, name, builtin) => this.i18n.breedLabel(id, name, builtin),
      headwearUnlocked: () => this.interact.headwear.anyUnlocked(),
    });
    this.nameTag = new NameTagRow({
      ...host,
      currentCat: () => this.appearance.currentCat(),
      locale: () => this.i18n.currentLocale(),
    });
    this.sliders = new Sliders(host);
    this.interact = new InteractTab({
      ...host,
      console: env.console,
      headwearChanged: () => this.render(),
      openCard: (name) => this.cards.open(name),
      cafeActive: () => this.skills?.cafe.active === true,
      storage: env.storage,
    });
    this.skills = new SkillsArea({
      ...host,
      storage: env.storage,
      language: () => this.i18n.currentLocale(),
      showInteractTab: () => this.showTab('interact', false),
      openUrl: (url) => void env.window?.open?.(url, '_blank', 'noopener'),
      now: () => Date.now(),
      cafeAllowed: () =>
        !isSpecialCharacter(this.settings.catBreed) && !this.strip?.currentIsCharacter(),
      cafeChanged: () => this.interact.render(),
    });
    this.system = new SystemTab({
      ...host,
      console: env.console,
      mac,
      takeStored: (stored) => {
        this.settings = { ...this.settings, ...stored };
      },
      setSwitch: (id, on) => this.setSwitch(id, on),
    });
    this.cards = new Cards({
      ...host,
      layout: this.layout,
      startup: () => ({
        pausedGuard: this.system.runtime.pausedGuard,
        adminSupported: this.system.admin.supported,
      }),
    });
    this.copyButtons = new CopyButtons({
      ...host,
      window: env.window,
      console: env.console,
      inShell: () => this.inIpc,
    });
    this.updates = new UpdateButton(host);
    this.hotkey = new PauseHotkey({ ...host, mac });
  }

  /** The pause hotkey is being recorded. */
  get recording(): boolean {
    return this.hotkey.recording;
  }
  get hotkeyStatus(): 'active' | 'disabled' {
    return this.hotkey.status;
  }

  private el<T extends HTMLElement = HTMLElement>(id: string): T {
    return byId<T>(id, this.doc);
  }
  private t(key: string, values?: Record<string, string | number>): string {
    return this.i18n.translateText(key, values);
  }
  private mac(): boolean {
    return this.i18n.isMacPlatform();
  }
  // ---- start ----

  async start(search = ''): Promise<void> {
    setHidden(this.el('btn-desktop-shortcut'), true);
    this.leaveOutUnbuiltAreas();
    this.installHandlers();
    this.strip = this.makeStrip();
    this.showTab(this.startTab(), false);

    const opt = <T>(p: Promise<T>, fallback: T) => p.catch(() => fallback);
    const inv = <T>(cmd: string) => this.bridge.invoke<T>(cmd);
    const FAILED = Symbol('failed');
    const needed = <T>(p: Promise<T>) => p.catch((): typeof FAILED => FAILED);
    const [settings, cats, wardrobe, version, info, locale, admin, runtime, displays] =
      await Promise.all([
        needed(inv<AppSettings>('get_settings')),
        needed(inv<unknown>('get_cats')),
        opt(inv<unknown>('get_wardrobe_state'), null),
        needed(inv<string>('get_app_version')),
        opt(inv<UpdateInfo | null>('get_cached_update_info'), null),
        opt(inv<string>('get_resolved_locale'), ''),
        opt(inv<AdminStatus>('get_admin_status'), { supported: false, elevated: false }),
        opt(inv<PetRuntimeStatus>('get_pet_runtime_status'), { visible: true, pausedGuard: false }),
        opt(inv<DisplaySelectorState>('get_display_selector_state'), {
          supported: false,
          selectedId: null,
          displays: [],
        }),
      ]);
    if (typeof version === 'string') this.updates.version = version;
    this.strip.take(wardrobe);
    if (settings === FAILED || cats === FAILED || version === FAILED) {
      this.inIpc = false;
      this.env.console.warn('Menu runs outside the app shell: preview mode, nothing is saved');
      this.applyPreview(search);
    } else {
      if (settings && typeof settings === 'object') this.settings = wholeSettings(settings);
      this.cats = filterCats(cats) ?? this.cats;
      if (info && typeof info === 'object') this.updates.info = info;
      if (admin && typeof admin === 'object') this.system.admin = admin;
      if (runtime && typeof runtime === 'object') this.system.runtime = runtime;
      if (displays && typeof displays === 'object') this.system.displays = displays;
    }
    this.resolvedLocale = typeof locale === 'string' ? locale : '';

    this.i18n.onLocaleLoaded(() => this.translate());
    await this.i18n.setLanguage(this.settings.language, this.resolvedLocale);
    this.shownLanguage = this.settings.language;
    this.translate();

    if (this.inIpc) {
      void opt(inv('is_win7_ulw_mode'), false);
      const status = await opt(inv<string>('get_pause_hotkey_status'), 'active');
      this.hotkey.status = status === 'disabled' ? 'disabled' : 'active';
      if (this.mac()) {
        void this.bridge.listen(EVENTS.trackpadUnavailable, (p) => {
          this.trackpadUnavailable = p === true;
          this.render();
        });
        this.trackpadUnavailable =
          (await opt(inv<boolean>('trackpad_unavailable'), false)) === true;
      }
      await this.listenToEvents();
    }
    await this.interact.start(this.inIpc);
    await this.skills.start(this.inIpc);
    this.skillsStarted = true;
    this.render();
  }

  // The wardrobe strip and the interact tab come with their own parts of the app; until then the
  // page does not offer controls that cannot work.
  private leaveOutUnbuiltAreas(): void {}

  private startTab(): Tab {
    if (this.skills.workflowUnderWay()) return 'interact';
    const t = this.layout.get(STORAGE.lastTab);
    return t === 'system' || t === 'interact' ? t : 'appearance';
  }

  private translate(): void {
    this.i18n.applyPageTranslations(this.doc);
    this.render();
  }

  private async listenToEvents(): Promise<void> {
    const on = (event: EventName, fn: (p: unknown) => void) => this.bridge.listen(event, fn);
    await Promise.all([
      on(EVENTS.settings, (p) => {
        if (!p || typeof p !== 'object') return;
        const before = this.settings.displayId;
        this.settings = wholeSettings(p);
        this.render();
        if ((p as AppSettings).displayId !== before) void this.system.refreshDisplays();
      }),
      on(EVENTS.petVisibility, (p) => {
        this.system.runtime = { ...this.system.runtime, visible: p === true };
        this.render();
      }),
      on(EVENTS.pauseGuard, (p) => {
        const paused = p === true;
        this.system.runtime = {
          visible: paused ? false : this.system.runtime.visible,
          pausedGuard: paused,
        };
        this.render();
      }),
      on(EVENTS.cats, (p) => {
        const list = filterCats(p);
        if (list && list.length > 0) this.cats = list;
        this.render();
      }),
      on(EVENTS.wardrobe, (p) => this.strip.take(p)),
      on(EVENTS.updateStatus, (p) => this.updates.onStatus(p)),
      on(EVENTS.menuOpened, () => void this.reopen()),
    ]);
  }

  /** The window was shown again: everything is read afresh. */
  async reopen(): Promise<void> {
    this.tabChosenSinceOpen = false;
    this.copyButtons.reset();
    this.hotkey.stop();
    this.nameTag.reset();
    const inv = <T>(cmd: string) => this.bridge.invoke<T>(cmd);
    try {
      const [settings, cats, wardrobe, info, locale, hotkey, runtime, displays] = await Promise.all(
        [
          inv<AppSettings>('get_settings'),
          inv<unknown>('get_cats'),
          inv<unknown>('get_wardrobe_state').catch(() => null),
          inv<UpdateInfo | null>('get_cached_update_info').catch(() => this.updates.info),
          inv<string>('get_resolved_locale'),
          inv<string>('get_pause_hotkey_status'),
          inv<PetRuntimeStatus>('get_pet_runtime_status'),
          inv<DisplaySelectorState>('get_display_selector_state').catch(() => this.system.displays),
        ],
      );
      if (settings && typeof settings === 'object') this.settings = wholeSettings(settings);
      this.cats = filterCats(cats) ?? this.cats;
      this.strip.take(wardrobe);
      this.updates.info = info && typeof info === 'object' ? info : null;
      if (typeof locale === 'string' && locale !== this.resolvedLocale) {
        this.resolvedLocale = locale;
        this.shownLanguage = null;
      }
      this.hotkey.status = hotkey === 'disabled' ? 'disabled' : 'active';
      if (runtime && typeof runtime === 'object') this.system.runtime = runtime;
      if (displays && typeof displays === 'object') this.system.displays = displays;
    } catch {
      return;
    }
    if (!this.tabChosenSinceOpen) this.showTab(this.startTab(), false);
    this.render();
    this.el('menu-tab-body').scrollTop = 0;
  }

  // ---- changing settings ----

  /** Merges a change into the copy at once and sends it; the newest reply wins. */
  async sendSettingsChange(patch: Partial<AppSettings>): Promise<void> {
    const seq = ++this.seq;
    const keys = Object.keys(patch);
    const before: Record<string, unknown> = {};
    for (const k of keys) {
      before[k] = deepCopy((this.settings as unknown as Record<string, unknown>)[k]);
      this.lastSeqOf.set(k, seq);
    }
    this.settings = { ...this.settings, ...patch };
    this.render();
    if (!this.inIpc) return;
    try {
      const stored = await this.bridge.invoke<AppSettings>('update_settings', {
        patch: this.settings,
        changed: keys,
      });
      if (seq === this.seq && stored && typeof stored === 'object') {
        this.settings = wholeSettings(stored);
        this.render();
      }
    } catch (e) {
      this.env.console.error('Failed to update settings:', e);
      // Put back what this change set, unless a newer change has set it since.
      const back: Record<string, unknown> = {};
      for (const k of keys) if (this.lastSeqOf.get(k) === seq) back[k] = before[k];
      this.settings = { ...this.settings, ...(back as Partial<AppSettings>) };
      this.showSaveFailed();
      this.render();
    }
  }

  private showSaveFailed(): void {
    const note = this.el('menu-save-error');
    setHidden(note, false);
    if (this.saveFailedTimer) clearTimeout(this.saveFailedTimer);
    this.saveFailedTimer = setTimeout(() => setHidden(note, true), SAVE_FAILED_MS);
  }

  private closeMenu(): void {
    void this.bridge.invoke('close_context_menu').catch(() => {});
  }

  // ---- input ----

  private installHandlers(): void {
    this.doc.addEventListener('click', (e) => this.onClick(e));
    this.system.install();
    this.nameTag.install();
    this.sliders.install();
    this.installKeys();
    this.el('btn-header-lock').dataset.action = 'toggle-lock';
    this.el('btn-header-mute').dataset.action = 'toggle-mute';
    this.el('btn-header-admin').dataset.action = 'mac-input-diag';
    this.el('btn-close-menu').dataset.action = 'close-menu';
    this.el('btn-close-menu').innerHTML = ICONS.close;
    this.el('btn-header-admin').innerHTML = ICONS.diagnose;
  }

  private onClick(e: MouseEvent): void {
    const target = e.target as Element | null;
    if (!target?.closest) return;
    if (this.hotkey.click(target)) return;
    const tab = target.closest<HTMLElement>('[data-tab]');
    if (tab) {
      this.showTab(tab.dataset.tab as Tab, true);
      return;
    }
    const collapse = target.closest<HTMLElement>('[data-collapse-toggle]');
    if (collapse) {
      this.cards.flip(collapse.dataset.collapseToggle ?? '');
      return;
    }
    if (
      this.appearance.click(target) ||
      this.sliders.click(target) ||
      this.system.clickEmotion(target) ||
      this.appearance.clickBreed(target) ||
      this.nameTag.click(target)
    )
      return;
    for (const seg of SEGMENTS) {
      const b = target.closest<HTMLElement>(`[data-${seg.attr}]`);
      if (b) {
        const value = b.getAttribute(`data-${seg.attr}`) ?? '';
        void this.sendSettingsChange(seg.write(value, this.settings));
        return;
      }
    }
    const action = target.closest<HTMLElement>('[data-action]');
    if (action) this.onAction(action.dataset.action ?? '');
  }

  private onAction(action: string): void {
    const toggle = TOGGLES.find((t) => t.action === action);
    if (toggle) {
      const change = toggleChange(toggle, this.settings);
      void this.sendSettingsChange(change);
      const turnedOn = (change as Record<string, unknown>)[toggle.key as string] === true;
      if (toggle.closeAlways || (toggle.closeWhenOn && turnedOn)) this.closeMenu();
      return;
    }
    if (this.system.action(action)) return;
    if (CopyButtons.owns(action)) {
      if (action === 'copy-obs' && this.settings.obsEnabled !== true)
        void this.sendSettingsChange({ obsEnabled: true });
      this.copyButtons.copyFor(action);
      return;
    }
    const invoke = (cmd: string) => this.bridge.invoke(cmd).catch(() => {});
    switch (action) {
      case 'toggle-mute':
        this.sliders.toggleMute();
        return;
      case 'reset-pos':
        void invoke('reset_position').then(() => this.closeMenu());
        return;
      case 'open-tail-picker':
        void invoke('open_tail_picker_from_menu');
        return;
      case 'open-wardrobe':
        void invoke('open_wardrobe_window');
        return;
      case 'quit':
        void invoke('quit_app');
        return;
      case 'close-menu':
        this.closeMenu();
        return;
      case 'mac-input-diag':
        this.closeMenu();
        void invoke('diagnose_macos_input');
        return;
      case 'check-update':
        void this.updates.press();
        return;
      case 'open-update-changelog':
        this.updates.openChangelog();
        return;
    }
  }

  private installKeys(): void {
    const w = this.env.window;
    w.addEventListener('keydown', (e) => this.onKeyDown(e), true);
    w.addEventListener('blur', () => {
      if (!this.hotkey.recording) return;
      this.hotkey.stop();
      this.render();
    });
    this.doc.addEventListener('contextmenu', (e) => {
      const t = e.target as Element | null;
      if (!t?.closest?.('input, textarea, [contenteditable="true"]')) e.preventDefault();
    });
  }

  onKeyDown(e: KeyboardEvent): void {
    if (this.hotkey.key(e)) return;
    if (isGuardedKey(e)) {
      e.preventDefault();
      return;
    }
    if (e.key === 'Escape' && !e.isComposing && !this.nameTag.composing) {
      const active = this.doc.activeElement;
      if (active?.id === 'nametag-input' || active?.matches?.('.code-input, [id$="-code-input"]'))
        return;
      this.closeMenu();
    }
  }

  // ---- tabs ----

  showTab(tab: Tab, byUser: boolean): void {
    this.tab = TABS.includes(tab) ? tab : 'appearance';
    if (byUser) {
      this.tabChosenSinceOpen = true;
      this.layout.set(STORAGE.lastTab, this.tab);
      if (this.tab !== 'interact') this.skills.clearWorkflow();
    }
    if (this.tab === 'interact' && this.skillsStarted) void this.skills.reload();
    for (const b of this.doc.querySelectorAll<HTMLElement>('.menu-tab[data-tab]'))
      b.classList.toggle('active', b.dataset.tab === this.tab);
    for (const p of this.doc.querySelectorAll<HTMLElement>('[data-tab-panel]'))
      setHidden(p, p.dataset.tabPanel !== this.tab);
  }

  // ---- preview outside the shell ----

  applyPreview(search: string): void {
    const q = new URLSearchParams(search);
    const s = this.settings;
    const on = (k: string) => q.get(k) === '1' || q.get(k) === 'true';
    if (q.has('lang')) s.language = normalizeLanguageSetting(q.get('lang') ?? '');
    if (q.has('obs')) s.obsEnabled = on('obs');
    if (q.has('live')) s.liveCaptureEnabled = on('live');
    if (q.has('mcp')) s.mcpEnabled = on('mcp');
    if (q.has('tail')) s.tailKeyMode = q.get('tail') ?? 'smart';
    if (q.has('breed')) s.catBreed = q.get('breed') ?? 'black';
    if (q.has('mode')) s.renderMode = q.get('mode') ?? '3d';
    if (q.has('collar')) s.collarColor = q.get('collar') ?? 'none';
    if (q.has('nametag')) {
      const name = sanitizeTagName(q.get('nametag'));
      s.catNameTags = {
        ...s.catNameTags,
        [s.catBreed]: { hidden: false, name, material: 'silver' },
      };
      if (!q.has('collar') && name && s.collarColor === 'none') s.collarColor = 'red';
    }
    if (q.has('tagmat')) {
      const entry = s.catNameTags[s.catBreed] ?? { hidden: false, name: '', material: 'silver' };
      s.catNameTags = {
        ...s.catNameTags,
        [s.catBreed]: { ...entry, material: normalizeTagMaterial(q.get('tagmat')) },
      };
    }
    if (q.has('muted')) s.soundMuted = on('muted');
    if (q.has('vol')) s.soundVolume = clamp(Number(q.get('vol')) / 100 || 0, 0, 1);
    if (q.has('flavor')) s.treatFlavor = q.get('flavor') ?? 'chicken';
    if (q.has('startup')) {
      const v = q.get('startup');
      this.system.runtime.pausedGuard = v === 'paused';
      s.autostart = v === 'auto';
    }
    if (q.has('admin')) this.system.admin = { ...this.system.admin, macInputDiag: on('admin') };
    const tab = q.get('tab');
    if (tab && (TABS as readonly string[]).includes(tab)) this.showTab(tab as Tab, false);
    if (q.has('collapsed')) this.cards.setAll(q.get('collapsed') === '0');
  }

  // ---- drawing ----

  render(): void {
    this.syncLanguage();
    this.interact.render();
    this.skills.render();
    const s = this.settings;
    const special = isSpecialCharacter(s.catBreed);

    this.appearance.render();
    this.strip.render();
    for (const t of TOGGLES) this.setSwitch(t.switchId, toggleOn(t, s));
    this.system.renderSwitches();
    for (const seg of SEGMENTS) {
      const value = seg.read(s);
      for (const b of this.doc.querySelectorAll(`[data-${seg.attr}]`))
        b.classList.toggle('active', b.getAttribute(`data-${seg.attr}`) === value);
    }
    this.sliders.render();
    this.nameTag.render(special);
    this.system.render();
    this.hotkey.render();
    this.system.renderChips();
    this.cards.render(special);
    this.updates.render();
    this.renderHeaderButtons();
    this.copyButtons.prefetch();
  }

  private syncLanguage(): void {
    if (this.shownLanguage === this.settings.language) return;
    this.shownLanguage = this.settings.language;
    this.i18n.applyLanguageSetting(this.settings.language, this.resolvedLocale);
    this.i18n.applyPageTranslations(this.doc);
  }

  private setSwitch(id: string, on: boolean): void {
    const sw = this.el(id);
    sw.classList.toggle('is-on', on);
    const row = sw.closest('[role="switch"], button') ?? sw;
    row.setAttribute('aria-checked', on ? 'true' : 'false');
  }

  private renderHeaderButtons(): void {
    const s = this.settings;
    const diag = this.system.admin.macInputDiag === true;
    setHidden(this.el('btn-header-admin'), !diag);
    setHidden(this.el('sys-admin-banner'), !diag);
    setHidden(this.el('btn-restart-admin'), true);
    setHidden(this.el('btn-footer-admin'), true);
    setHidden(this.el('autostart-admin-wrap'), true);
    this.el('btn-header-admin').title = this.t('menu.mac_input_diag');
    const { muted } = shownVolume(s);
    const mute = this.el('btn-header-mute');
    mute.innerHTML = muted ? ICONS.muted : ICONS.speaker;
    mute.classList.toggle('is-on', muted);
    const lock = this.el('btn-header-lock');
    lock.innerHTML = s.clickThroughLocked === true ? ICONS.locked : ICONS.unlocked;
    lock.classList.toggle('is-on', s.clickThroughLocked === true);
  }

  /** The appearance tab's wardrobe strip, on the page's copies and commands. */
  private makeStrip(): WardrobeStrip {
    const env = this.env;
    const strip = new WardrobeStrip(this.doc, {
      invoke: (cmd, args) => this.bridge.invoke(cmd, args ?? {}),
      inShell: () => this.inIpc,
      catId: () => this.settings.catBreed,
      renderMode: () => this.settings.renderMode,
      tookPair: (settings) => {
        if (settings && typeof settings === 'object') this.settings = wholeSettings(settings);
        this.render();
      },
      reload: () => this.reopen(),
      revealBreeds: () => {},
      openUrl: (url) => void env.window?.open?.(url, '_blank', 'noopener'),
      log: env.console,
      installSkill: (code) => this.skills.installCode(code),
    });
    strip.start();
    return strip;
  }
}

// Keys that would reload, zoom, print, search or navigate the web view.
function isGuardedKey(e: KeyboardEvent): boolean {
  if (e.key === 'F5') return true;
  if (e.ctrlKey || e.metaKey) {
    const k = e.key.toLowerCase();
    if (['r', 'p', 'f', 'g', '+', '-', '=', '0'].includes(k)) return true;
  }
  return e.altKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight');
}
