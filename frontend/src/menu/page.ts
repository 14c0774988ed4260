// The menu page: the user's control panel. It keeps a copy of the settings, draws every control
// from it and sends each change to the native side, naming the keys it changed.

import { WardrobeStrip } from './wardrobeStrip';
import { resolve as resolveEyeAnchor } from '../models/eyeAnchor';
import { deepCopy, FALLBACK_CATS, filterCats, isSpecialCharacter } from '../models/catModel';
import { normalizeTagMaterial, sanitizeTagName, tagEntry } from '../models/nameTag';
import { DEFAULT_SETTINGS, type AppSettings } from '../models/records.gen';
import { normalizeLanguageSetting } from '../i18n/core';
import { normalizeVolume } from '../sound/engine';
import { EVENTS, type EventName } from '../shell/events';
import { hotkeyFromKeyPress, hotkeyLabel } from './hotkey';
import { ICONS } from './icons';
import { InteractTab } from './interact';
import { SkillsArea } from './skills';
import type { MenuBridge } from './bridge';
import type { Translator } from '../pet/controller';
import type { CatRecord } from '../pet/types';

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

export interface PetRuntimeStatus {
  visible: boolean;
  pausedGuard: boolean;
}
export interface AdminStatus {
  supported: boolean;
  elevated: boolean;
  macInputDiag?: boolean;
  linuxWaylandInputHint?: boolean;
}
export interface DisplayEntry {
  id: string;
  name?: string | null;
  primary?: boolean;
  index: number;
}
export interface DisplaySelectorState {
  supported: boolean;
  selectedId: string | null;
  displays: DisplayEntry[];
}
export interface UpdateInfo {
  hasUpdate?: boolean;
  latestVersion?: string;
  currentVersion?: string;
  downloadUrl?: string | null;
  releaseNotes?: string[] | null;
  notesSummary?: string | null;
  changelogUrl?: string | null;
  releaseUrl?: string | null;
}

export type Tab = 'appearance' | 'interact' | 'system';
const TABS: readonly Tab[] = ['appearance', 'interact', 'system'];

export const STORAGE = {
  lastTab: 'purrlin_menu_last_tab',
  breedCollapsed: 'purrlin_breed_collapsed',
  builtinCollapsed: 'purrlin_builtin_breeds_collapsed',
  cards: 'purrlin_interact_collapsed_v4',
} as const;

const CARD_DEFAULTS: Record<string, boolean> = {
  style: false,
  fishing: true,
  treat: true,
  keyboard: true,
  peripherals: true,
  emotions: true,
  audio: true,
  companion: true,
  startup: true,
};

const COPIED_MS = 1800;
const OBS_COPIED_MS = 2000;
const UPDATE_FLASH_MS = 2200;
const FIRED_MS = 180;
const NAME_COMMIT_MS = 150;
const SAVE_FAILED_MS = 4000;
const DEFAULT_ACCENT = '#c8f538';
const RELEASES_PAGE = 'https://github.com/purrlin/purrlin-pet/releases';

// Texts are trimmed and compared without case; anything unknown shows the first (the default).
const choice = (value: unknown, options: readonly string[]): string => {
  const v = typeof value === 'string' ? value.trim().toLowerCase() : '';
  return options.includes(v) ? v : (options[0] ?? '');
};

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const finite = (v: unknown, fallback: number) =>
  typeof v === 'number' && Number.isFinite(v) ? v : fallback;

/** The shown scale: the native reading of the stored number. */
export const shownScale = (s: AppSettings) => clamp(finite(s.scale, 1), 0.2, 1.5);
/** The shown opacity: the native reading (a value above 1 is a percentage). */
export function shownOpacity(s: AppSettings): number {
  let v = finite(s.opacity, 1);
  if (v > 1) v /= 100;
  return clamp(v, 0.2, 1);
}

/** The overlay's eye-anchor reading of a text. */
export const normalizeEyeAnchor = (text: unknown): string => resolveEyeAnchor(text);

type Segment = {
  attr: string;
  read: (s: AppSettings) => string;
  write: (value: string, s: AppSettings) => Partial<AppSettings>;
};

// The segmented controls: the marker, the value shown for a record, the change for a click.
export const SEGMENTS: readonly Segment[] = [
  {
    attr: 'collar',
    read: (s) => choice(s.collarColor, ['none', 'red', 'blue', 'pink', 'green']),
    write: (v) => ({ collarColor: v }),
  },
  {
    attr: 'headphonemode',
    read: (s) => choice(s.headphoneMode, ['off', 'auto', 'on']),
    write: (v) => ({ headphoneMode: v }),
  },
  {
    attr: 'rendermode',
    read: (s) => choice(s.renderMode, ['3d', '2d']),
    write: (v, s) =>
      v === '2d' && s.catBreed === 'rivad'
        ? { renderMode: v, catBreed: 'black' }
        : { renderMode: v },
  },
  {
    attr: 'fpscap',
    read: (s) => String([0, 60, 30].includes(s.fpsCap) ? s.fpsCap : 0),
    write: (v) => ({ fpsCap: Number(v) }),
  },
  {
    attr: 'kblayout',
    read: (s) => choice(s.keyboardLayout, ['macbook', '65', '98', '108']),
    write: (v) => ({ keyboardLayout: v }),
  },
  {
    attr: 'finish',
    read: (s) => (s.whiteKeyboard === true ? 'white' : 'black'),
    write: (v) => ({ whiteKeyboard: v === 'white' }),
  },
  {
    attr: 'kborient',
    read: (s) => choice(s.keyboardOrientation, ['cat', 'viewer']),
    write: (v) => ({ keyboardOrientation: v }),
  },
  {
    attr: 'pointer',
    read: (s) => (s.trackpadEnabled === true ? 'trackpad' : 'mouse'),
    write: (v) => ({ trackpadEnabled: v === 'trackpad' }),
  },
  {
    attr: 'tabletmode',
    read: (s) => choice(s.tabletMode, ['auto', 'mouse', 'tablet']),
    write: (v) => ({ tabletMode: v }),
  },
  {
    attr: 'gamepadmode',
    read: (s) => choice(s.gamepadMode, ['auto', 'off', 'on']),
    write: (v) => ({ gamepadMode: v }),
  },
  {
    attr: 'tailmode',
    read: (s) => choice(s.tailKeyMode, ['smart', 'custom', 'edge', 'off']),
    write: (v) => ({ tailKeyMode: v }),
  },
  {
    attr: 'eyegazemode',
    read: (s) => choice(s.eyeGazeMode, ['screen', 'window']),
    write: (v) => ({ eyeGazeMode: v }),
  },
  {
    attr: 'hoverfade',
    read: (s) => choice(s.hoverFadeMode, ['off', 'ctrl', 'locked']),
    write: (v) => ({ hoverFadeMode: v }),
  },
  {
    attr: 'livechroma',
    read: (s) => choice(s.liveChromaColor, ['blue', 'green', 'magenta']),
    write: (v) => ({ liveChromaColor: v }),
  },
  {
    attr: 'treatflavor',
    read: (s) =>
      s.treatFlavor === 'salmon' || s.treatFlavor === 'lobster' ? s.treatFlavor : 'chicken',
    write: (v) => ({ treatFlavor: v }),
  },
];

/** The value a segmented control shows for a record. */
export function segmentValue(attr: string, s: AppSettings): string {
  return SEGMENTS.find((x) => x.attr === attr)?.read(s) ?? '';
}

type BoolKey = {
  [K in keyof AppSettings]-?: AppSettings[K] extends boolean ? K : never;
}[keyof AppSettings];

interface Toggle {
  action: string;
  switchId: string;
  key: BoolKey;
  /** How the switch reads the stored value when it is not a plain true. */
  onUnlessFalse?: boolean;
  /** Extra changes when the switch turns off. */
  whenOff?: Partial<AppSettings>;
  closeWhenOn?: boolean;
  closeAlways?: boolean;
}

// The switches of the settings: marker, switch element, field.
export const TOGGLES: readonly Toggle[] = [
  {
    action: 'toggle-switch-animation',
    switchId: 'sw-switch-animation',
    key: 'oskelHandover',
    onUnlessFalse: true,
  },
  {
    action: 'toggle-privacy',
    switchId: 'sw-privacy',
    key: 'privacyPasswordGuard',
    onUnlessFalse: true,
  },
  { action: 'toggle-bubbles', switchId: 'sw-bubbles', key: 'showKeyBubbles' },
  { action: 'toggle-lock', switchId: 'sw-lock', key: 'clickThroughLocked', closeAlways: true },
  { action: 'toggle-sound', switchId: 'sw-sound', key: 'soundEnabled' },
  { action: 'toggle-idle-purr', switchId: 'sw-idle-purr', key: 'idlePurrEnabled' },
  { action: 'toggle-typing-sound', switchId: 'sw-typing-sound', key: 'typingSoundEnabled' },
  {
    action: 'toggle-expression-hotkeys',
    switchId: 'sw-emotion-hotkeys',
    key: 'expressionHotkeys',
    onUnlessFalse: true,
  },
  { action: 'toggle-top', switchId: 'sw-top', key: 'alwaysOnTop' },
  { action: 'toggle-yield-fullscreen', switchId: 'sw-yield-fullscreen', key: 'yieldOnFullscreen' },
  { action: 'toggle-mcp', switchId: 'sw-mcp', key: 'mcpEnabled' },
  { action: 'toggle-obs', switchId: 'sw-obs', key: 'obsEnabled', whenOff: { obsHidePet: false } },
  { action: 'toggle-obs-hide', switchId: 'sw-obs-hide', key: 'obsHidePet', closeWhenOn: true },
  {
    action: 'toggle-live-capture',
    switchId: 'sw-live',
    key: 'liveCaptureEnabled',
    whenOff: { liveHidePet: false },
  },
  { action: 'toggle-live-hide', switchId: 'sw-live-hide', key: 'liveHidePet', closeWhenOn: true },
];

const toggleOn = (t: Toggle, s: AppSettings) => {
  const v: unknown = s[t.key];
  return t.onUnlessFalse ? v !== false : v === true;
};

/** The change one click on a switch makes. */
export function toggleChange(t: Toggle, s: AppSettings): Partial<AppSettings> {
  const next = !toggleOn(t, s);
  const change: Record<string, unknown> = { [t.key as string]: next };
  return { ...change, ...(next ? {} : t.whenOff) } as Partial<AppSettings>;
}

/** The menu's defaults before the first load: the native record, with chicken treats. */
export function menuDefaults(): AppSettings {
  return { ...deepCopy(DEFAULT_SETTINGS), treatFlavor: 'chicken' };
}

// A record from outside, over the defaults: a missing field never breaks a control.
const whole = (record: unknown): AppSettings => ({
  ...menuDefaults(),
  ...(record as Partial<AppSettings>),
});

const CAT_EMOJI: Record<string, string> = { rivad: '🐸', fintoro: '🐳' };
const catEmoji = (c: CatRecord) =>
  typeof c.emoji === 'string' && c.emoji ? c.emoji : (CAT_EMOJI[c.id] ?? '🐱');
const catAccent = (c: CatRecord) =>
  typeof c.accentColor === 'string' && c.accentColor
    ? c.accentColor
    : c.id === 'ragdoll'
      ? '#7ac7ff'
      : DEFAULT_ACCENT;

type Hint = { el: HTMLElement; timer: ReturnType<typeof setTimeout> | null };
const COPY_COMMANDS = ['get_mcp_config', 'get_agent_hooks_config', 'get_obs_url'] as const;
type CopyCommand = (typeof COPY_COMMANDS)[number];

export class MenuPage {
  settings: AppSettings = menuDefaults();
  cats: CatRecord[] = filterCats(deepCopy(FALLBACK_CATS)) ?? [];
  runtime: PetRuntimeStatus = { visible: true, pausedGuard: false };
  admin: AdminStatus = { supported: false, elevated: false };
  displays: DisplaySelectorState = { supported: false, selectedId: null, displays: [] };
  hotkeyStatus: 'active' | 'disabled' = 'active';
  update = {
    info: null as UpdateInfo | null,
    version: '',
    busy: false,
    flash: null as string | null,
  };
  inIpc = true;
  tab: Tab = 'appearance';
  recording = false;
  composing = false;
  resolvedLocale = '';
  trackpadUnavailable = false;

  private seq = 0;
  private lastSeqOf = new Map<string, number>();
  private dragging = { scale: false, opacity: false, volume: false };
  private nameTimer: ReturnType<typeof setTimeout> | null = null;
  private autostartBusy = false;
  private tabChosenSinceOpen = false;
  private scrolledBreedList = false;
  private shownLanguage: string | null = null;
  private hints = new Map<string, Hint>();
  private copyTexts = new Map<CopyCommand, string>();
  private copyTextsKey = '';
  private flashTimer: ReturnType<typeof setTimeout> | null = null;
  private saveFailedTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly doc: Document;
  private readonly interact: InteractTab;
  private readonly skills: SkillsArea;
  private skillsStarted = false;
  private strip!: WardrobeStrip;

  constructor(
    private readonly bridge: MenuBridge,
    private readonly i18n: MenuTranslator,
    private readonly env: MenuEnv,
  ) {
    this.doc = env.document;
    this.interact = new InteractTab({
      document: env.document,
      bridge,
      settings: () => this.settings,
      sendSettingsChange: (patch) => void this.sendSettingsChange(patch),
      translate: (key, values) => this.t(key, values),
      console: env.console,
      headwearChanged: () => this.render(),
      openCard: (name) => this.openCard(name),
      cafeActive: () => this.skills?.cafe.active === true,
      storage: env.storage,
    });
    this.skills = new SkillsArea({
      document: env.document,
      bridge,
      storage: env.storage,
      translate: (key, values) => this.t(key, values),
      language: () => this.i18n.currentLocale(),
      showInteractTab: () => this.showTab('interact', false),
      openUrl: (url) => void env.window?.open?.(url, '_blank', 'noopener'),
      now: () => Date.now(),
      cafeAllowed: () =>
        !isSpecialCharacter(this.settings.catBreed) && !this.strip?.currentIsCharacter(),
      cafeChanged: () => this.interact.render(),
    });
  }

  private el<T extends HTMLElement = HTMLElement>(id: string): T {
    const e = this.doc.getElementById(id);
    if (!e) throw new Error(`missing element #${id}`);
    return e as T;
  }
  private all<T extends Element = HTMLElement>(selector: string): T[] {
    return [...this.doc.querySelectorAll<T>(selector)] as T[];
  }
  private hide(el: Element, hidden: boolean): void {
    el.classList.toggle('hidden', hidden);
  }
  private t(key: string, values?: Record<string, string | number>): string {
    return this.i18n.translateText(key, values);
  }
  private mac(): boolean {
    return this.i18n.isMacPlatform();
  }
  private store(key: string, value: string): void {
    try {
      this.env.storage?.setItem(key, value);
    } catch {
      // A full or refused storage only forgets the layout.
    }
  }
  private stored(key: string): string | null {
    try {
      return this.env.storage?.getItem(key) ?? null;
    } catch {
      return null;
    }
  }

  // ---- start ----

  async start(search = ''): Promise<void> {
    this.hide(this.el('btn-desktop-shortcut'), true);
    this.leaveOutUnbuiltAreas();
    this.installHandlers();
    this.strip = wardrobeStrip(this);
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
    if (typeof version === 'string') this.update.version = version;
    this.strip.take(wardrobe);
    if (settings === FAILED || cats === FAILED || version === FAILED) {
      this.inIpc = false;
      this.env.console.warn('Menu runs outside the app shell: preview mode, nothing is saved');
      this.applyPreview(search);
    } else {
      if (settings && typeof settings === 'object') this.settings = whole(settings);
      this.cats = filterCats(cats) ?? this.cats;
      if (info && typeof info === 'object') this.update.info = info;
      if (admin && typeof admin === 'object') this.admin = admin;
      if (runtime && typeof runtime === 'object') this.runtime = runtime;
      if (displays && typeof displays === 'object') this.displays = displays;
    }
    this.resolvedLocale = typeof locale === 'string' ? locale : '';

    this.i18n.onLocaleLoaded(() => this.translate());
    await this.i18n.setLanguage(this.settings.language, this.resolvedLocale);
    this.shownLanguage = this.settings.language;
    this.translate();

    if (this.inIpc) {
      void opt(inv('is_win7_ulw_mode'), false);
      const status = await opt(inv<string>('get_pause_hotkey_status'), 'active');
      this.hotkeyStatus = status === 'disabled' ? 'disabled' : 'active';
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
    const t = this.stored(STORAGE.lastTab);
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
        this.settings = whole(p);
        this.render();
        if ((p as AppSettings).displayId !== before) void this.refreshDisplays();
      }),
      on(EVENTS.petVisibility, (p) => {
        this.runtime = { ...this.runtime, visible: p === true };
        this.render();
      }),
      on(EVENTS.pauseGuard, (p) => {
        const paused = p === true;
        this.runtime = { visible: paused ? false : this.runtime.visible, pausedGuard: paused };
        this.render();
      }),
      on(EVENTS.cats, (p) => {
        const list = filterCats(p);
        if (list && list.length > 0) this.cats = list;
        this.render();
      }),
      on(EVENTS.wardrobe, (p) => this.strip.take(p)),
      on(EVENTS.updateStatus, (p) => this.onUpdateStatus(p)),
      on(EVENTS.menuOpened, () => void this.reopen()),
    ]);
  }

  private async refreshDisplays(): Promise<void> {
    try {
      const d = await this.bridge.invoke<DisplaySelectorState>('get_display_selector_state');
      if (d && typeof d === 'object') this.displays = d;
      this.render();
    } catch {
      // The selector keeps what it showed.
    }
  }

  /** The window was shown again: everything is read afresh. */
  async reopen(): Promise<void> {
    this.tabChosenSinceOpen = false;
    this.copyTextsKey = '';
    this.stopRecording();
    if (this.nameTimer) clearTimeout(this.nameTimer);
    this.nameTimer = null;
    this.composing = false;
    const inv = <T>(cmd: string) => this.bridge.invoke<T>(cmd);
    try {
      const [settings, cats, wardrobe, info, locale, hotkey, runtime, displays] = await Promise.all(
        [
          inv<AppSettings>('get_settings'),
          inv<unknown>('get_cats'),
          inv<unknown>('get_wardrobe_state').catch(() => null),
          inv<UpdateInfo | null>('get_cached_update_info').catch(() => this.update.info),
          inv<string>('get_resolved_locale'),
          inv<string>('get_pause_hotkey_status'),
          inv<PetRuntimeStatus>('get_pet_runtime_status'),
          inv<DisplaySelectorState>('get_display_selector_state').catch(() => this.displays),
        ],
      );
      if (settings && typeof settings === 'object') this.settings = whole(settings);
      this.cats = filterCats(cats) ?? this.cats;
      this.strip.take(wardrobe);
      this.update.info = info && typeof info === 'object' ? info : null;
      if (typeof locale === 'string' && locale !== this.resolvedLocale) {
        this.resolvedLocale = locale;
        this.shownLanguage = null;
      }
      this.hotkeyStatus = hotkey === 'disabled' ? 'disabled' : 'active';
      if (runtime && typeof runtime === 'object') this.runtime = runtime;
      if (displays && typeof displays === 'object') this.displays = displays;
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
        this.settings = whole(stored);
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
    this.hide(note, false);
    if (this.saveFailedTimer) clearTimeout(this.saveFailedTimer);
    this.saveFailedTimer = setTimeout(() => this.hide(note, true), SAVE_FAILED_MS);
  }

  private closeMenu(): void {
    void this.bridge.invoke('close_context_menu').catch(() => {});
  }

  // ---- input ----

  private installHandlers(): void {
    const d = this.doc;
    d.addEventListener('click', (e) => this.onClick(e));
    this.el<HTMLSelectElement>('obs-eye-anchor-select').addEventListener('change', (e) =>
      this.onEyeAnchor(e),
    );
    this.el<HTMLSelectElement>('live-eye-anchor-select').addEventListener('change', (e) =>
      this.onEyeAnchor(e),
    );
    this.el<HTMLSelectElement>('lang-select').addEventListener('change', (e) => {
      const v = (e.target as HTMLSelectElement).value;
      void this.sendSettingsChange({ language: normalizeLanguageSetting(v) });
    });
    this.el<HTMLSelectElement>('display-select').addEventListener('change', (e) => {
      const v = (e.target as HTMLSelectElement).value;
      void this.selectDisplay(v === '' ? null : v);
    });
    this.installNameTag();
    this.installSliders();
    this.installKeys();
    this.el('btn-header-lock').dataset.action = 'toggle-lock';
    this.el('btn-header-mute').dataset.action = 'toggle-mute';
    this.el('btn-header-admin').dataset.action = 'mac-input-diag';
    this.el('btn-close-menu').dataset.action = 'close-menu';
    this.el('btn-close-menu').innerHTML = ICONS.close;
    this.el('btn-header-admin').innerHTML = ICONS.diagnose;
    this.el('nametag-input').setAttribute('maxlength', '8');
  }

  private onEyeAnchor(e: Event): void {
    const v = (e.target as HTMLSelectElement).value;
    void this.sendSettingsChange({ obsEyeAnchor: normalizeEyeAnchor(v) });
  }

  private async selectDisplay(id: string | null): Promise<void> {
    try {
      const d = await this.bridge.invoke<DisplaySelectorState>('select_display_from_menu', {
        displayId: id,
      });
      if (d && typeof d === 'object') this.displays = d;
    } catch {
      // The selector shows the state it had.
    }
    this.render();
  }

  private onClick(e: MouseEvent): void {
    const target = e.target as Element | null;
    if (!target?.closest) return;
    if (this.recording && !target.closest('#btn-pause-hotkey, #btn-pause-hotkey-clear')) {
      this.stopRecording();
      this.render();
    }
    const tab = target.closest<HTMLElement>('[data-tab]');
    if (tab) {
      this.showTab(tab.dataset.tab as Tab, true);
      return;
    }
    const collapse = target.closest<HTMLElement>('[data-collapse-toggle]');
    if (collapse) {
      this.flipCard(collapse.dataset.collapseToggle ?? '');
      return;
    }
    if (target.closest('#btn-breed-collapse')) return this.flipStored(STORAGE.breedCollapsed);
    if (target.closest('#btn-builtin-breeds-collapse'))
      return this.flipStored(STORAGE.builtinCollapsed);
    if (target.closest('#btn-pause-hotkey')) {
      this.recording = !this.recording;
      this.render();
      return;
    }
    if (target.closest('#btn-pause-hotkey-clear')) {
      this.clearHotkey();
      return;
    }
    if (target.closest('#scale-value')) {
      void this.bridge.invoke('preview_scale', { scale: 1 }).catch(() => {});
      void this.sendSettingsChange({ scale: 1 });
      return;
    }
    if (target.closest('#opacity-value')) {
      void this.bridge.invoke('preview_opacity', { opacity: 1 }).catch(() => {});
      void this.sendSettingsChange({ opacity: 1 });
      return;
    }
    if (target.closest('#volume-value')) {
      this.resetVolume();
      return;
    }
    if (target.closest('#nametag-clear-btn')) {
      this.commitName('');
      return;
    }
    const emotion = target.closest<HTMLElement>('[data-emotion]');
    if (emotion) {
      this.fire(emotion);
      return;
    }
    const breed = target.closest<HTMLElement>('[data-breed]');
    if (breed) {
      const id = breed.dataset.breed ?? '';
      void this.sendSettingsChange(
        id === 'rivad' ? { catBreed: id, renderMode: '3d' } : { catBreed: id },
      );
      return;
    }
    const tagmat = target.closest<HTMLElement>('[data-tagmat]');
    if (tagmat) {
      this.setTagEntry({ material: tagmat.dataset.tagmat ?? 'silver' });
      return;
    }
    for (const seg of SEGMENTS) {
      const b = target.closest<HTMLElement>(`[data-${seg.attr}]`);
      if (b) {
        const value = b.getAttribute(`data-${seg.attr}`) ?? '';
        void this.sendSettingsChange(seg.write(value, this.settings));
        return;
      }
    }
    const action = target.closest<HTMLElement>('[data-action]');
    if (action) this.onAction(action.dataset.action ?? '', action);
  }

  private onAction(action: string, el: HTMLElement): void {
    const toggle = TOGGLES.find((t) => t.action === action);
    if (toggle) {
      const change = toggleChange(toggle, this.settings);
      void this.sendSettingsChange(change);
      const turnedOn = (change as Record<string, unknown>)[toggle.key as string] === true;
      if (toggle.closeAlways || (toggle.closeWhenOn && turnedOn)) this.closeMenu();
      return;
    }
    switch (action) {
      case 'toggle-autostart':
        void this.toggleAutostart();
        return;
      case 'toggle-pet-visible':
        void this.runtimeCall('set_pet_visible_from_menu', {
          visible: !(this.runtime.visible && !this.runtime.pausedGuard),
        });
        return;
      case 'restore-pet-status':
        void this.runtimeCall('set_pet_visible_from_menu', { visible: true });
        return;
      case 'toggle-pause-guard':
        void this.runtimeCall('toggle_pause_guard_from_menu');
        return;
      case 'toggle-mute':
        this.toggleMute();
        return;
      case 'copy-mcp':
        void this.copy('get_mcp_config', 'mcp-copy-hint', COPIED_MS, 'Failed to copy MCP config:');
        return;
      case 'copy-hooks':
        void this.copy(
          'get_agent_hooks_config',
          'hooks-copy-hint',
          COPIED_MS,
          'Failed to copy Agent hooks config:',
        );
        return;
      case 'copy-obs':
        if (this.settings.obsEnabled !== true) void this.sendSettingsChange({ obsEnabled: true });
        void this.copy('get_obs_url', 'obs-copy-hint', OBS_COPIED_MS, 'Failed to copy OBS url:');
        return;
      case 'reset-pos':
        void this.bridge
          .invoke('reset_position')
          .catch(() => {})
          .then(() => this.closeMenu());
        return;
      case 'open-tail-picker':
        void this.bridge.invoke('open_tail_picker_from_menu').catch(() => {});
        return;
      case 'open-wardrobe':
        void this.bridge.invoke('open_wardrobe_window').catch(() => {});
        return;
      case 'quit':
        void this.bridge.invoke('quit_app').catch(() => {});
        return;
      case 'close-menu':
        this.closeMenu();
        return;
      case 'mac-input-diag':
        this.closeMenu();
        void this.bridge.invoke('diagnose_macos_input').catch(() => {});
        return;
      case 'check-update':
        void this.onUpdateButton();
        return;
      case 'open-update-changelog':
        this.openChangelog();
        return;
      default:
        void el;
    }
  }

  private async runtimeCall(cmd: string, args?: Record<string, unknown>): Promise<void> {
    try {
      const r = await this.bridge.invoke<PetRuntimeStatus>(cmd, args);
      if (r && typeof r === 'object') this.runtime = r;
    } catch {
      // The switch keeps showing the state it had.
    }
    this.render();
  }

  private async toggleAutostart(): Promise<void> {
    if (this.autostartBusy) return;
    this.autostartBusy = true;
    this.render();
    try {
      const stored = await this.bridge.invoke<AppSettings>('set_autostart_mode', {
        autostart: !(this.settings.autostart === true),
        autostartAdmin: false,
      });
      if (stored && typeof stored === 'object') this.settings = { ...this.settings, ...stored };
    } catch (e) {
      this.env.console.error('Autostart mode change aborted:', e);
    } finally {
      this.autostartBusy = false;
      this.render();
    }
  }

  private fire(button: HTMLElement): void {
    void this.bridge
      .invoke('trigger_pet_emotion', { emotion: button.dataset.emotion })
      .catch(() => {});
    button.classList.add('is-fired');
    setTimeout(() => button.classList.remove('is-fired'), FIRED_MS);
  }

  private volume(): { volume: number; muted: boolean } {
    const volume = normalizeVolume(this.settings.soundVolume);
    return { volume, muted: this.settings.soundMuted === true || volume <= 0.001 };
  }

  private toggleMute(): void {
    const { volume, muted } = this.volume();
    if (muted) {
      const v = volume <= 0.001 ? 0.5 : volume;
      void this.bridge.invoke('preview_sound_volume', { volume: v, muted: false }).catch(() => {});
      void this.sendSettingsChange({ soundMuted: false, soundVolume: v });
    } else {
      void this.bridge.invoke('preview_sound_volume', { volume, muted: true }).catch(() => {});
      void this.sendSettingsChange({ soundMuted: true });
    }
  }

  private resetVolume(): void {
    const { volume, muted } = this.volume();
    const v = muted || volume <= 0.001 ? (volume <= 0.001 ? 1 : volume) : 1;
    void this.bridge.invoke('preview_sound_volume', { volume: v, muted: false }).catch(() => {});
    void this.sendSettingsChange({ soundVolume: v, soundMuted: false });
  }

  private fetchCopyText(cmd: CopyCommand): Promise<string> {
    const text = this.bridge
      .invoke<unknown>(cmd)
      .then((t) => (typeof t === 'string' ? t : String(t)));
    void text.then(
      (t) => this.copyTexts.set(cmd, t),
      () => this.copyTexts.delete(cmd),
    );
    return text;
  }

  // The texts depend on the ports and the language; they are read ahead so that a click can put
  // them on the clipboard at once.
  private prefetchCopyTexts(): void {
    if (!this.inIpc) return;
    const s = this.settings;
    const key = `${s.mcpPort}|${s.obsPort}|${s.language}`;
    if (key === this.copyTextsKey) return;
    this.copyTextsKey = key;
    for (const cmd of COPY_COMMANDS) void this.fetchCopyText(cmd).catch(() => {});
  }

  private async copy(cmd: CopyCommand, hintId: string, ms: number, failure: string): Promise<void> {
    const cached = this.copyTexts.get(cmd);
    const text = cached !== undefined ? Promise.resolve(cached) : this.fetchCopyText(cmd);
    try {
      await this.writeClipboard(text);
      this.showHint(hintId, this.t('menu.copied_hint'), ms);
    } catch (e) {
      this.env.console.error(failure, e);
    }
  }

  // Called while the click is still being handled: the web view lets a page write the clipboard
  // only then, so the text goes in as a promise that the native answer fulfils.
  private async writeClipboard(text: Promise<string>): Promise<void> {
    const w = this.env.window as Window & { ClipboardItem?: typeof ClipboardItem };
    const clip = w.navigator?.clipboard;
    if (clip?.write && w.ClipboardItem) {
      const blob = text.then((t) => new Blob([t], { type: 'text/plain' }));
      try {
        await clip.write([new w.ClipboardItem({ 'text/plain': blob })]);
        return;
      } catch {
        // Fall through to the other ways.
      }
    }
    const value = await text;
    if (clip?.writeText) {
      try {
        await clip.writeText(value);
        return;
      } catch {
        // Fall through to the copy command.
      }
    }
    const area = this.doc.createElement('textarea');
    area.value = value;
    area.setAttribute('readonly', '');
    area.style.cssText = 'position:fixed;left:-9999px;top:0;opacity:0';
    this.doc.body.appendChild(area);
    area.select();
    const ok = this.doc.execCommand?.('copy') === true;
    area.remove();
    if (!ok) throw new Error('the clipboard refused the text');
  }

  private showHint(id: string, text: string, ms: number): void {
    const el = this.el(id);
    const old = this.hints.get(id);
    if (old?.timer) clearTimeout(old.timer);
    el.textContent = text;
    const hint: Hint = { el, timer: null };
    hint.timer = setTimeout(() => {
      el.textContent = '';
      this.hints.delete(id);
    }, ms);
    this.hints.set(id, hint);
  }

  // ---- tabs and cards ----

  showTab(tab: Tab, byUser: boolean): void {
    this.tab = TABS.includes(tab) ? tab : 'appearance';
    if (byUser) {
      this.tabChosenSinceOpen = true;
      this.store(STORAGE.lastTab, this.tab);
      if (this.tab !== 'interact') this.skills.clearWorkflow();
    }
    if (this.tab === 'interact' && this.skillsStarted) void this.skills.reload();
    for (const b of this.all('.menu-tab[data-tab]'))
      b.classList.toggle('active', b.dataset.tab === this.tab);
    for (const p of this.all('[data-tab-panel]')) this.hide(p, p.dataset.tabPanel !== this.tab);
  }

  /** The collapse map as stored, over the defaults. */
  cardsCollapsed(): Record<string, boolean> {
    const out = { ...CARD_DEFAULTS };
    try {
      const raw: unknown = JSON.parse(this.stored(STORAGE.cards) ?? '{}');
      if (raw && typeof raw === 'object')
        for (const [k, v] of Object.entries(raw))
          if (k in out && typeof v === 'boolean') out[k] = v;
    } catch {
      // A damaged map reads as the defaults.
    }
    return out;
  }

  private flipCard(name: string): void {
    const map = this.cardsCollapsed();
    if (name in map) this.setCardOpen(map, name, map[name] === true);
  }

  /** Shows the card unfolded (a gear or an empty treat tile asked for it). */
  private openCard(name: string): void {
    const map = this.cardsCollapsed();
    if (name in map) this.setCardOpen(map, name, true);
  }

  /** Folds or unfolds one card; the fishing and treat cards never stand open together. */
  private setCardOpen(map: Record<string, boolean>, name: string, opening: boolean): void {
    if (name === 'treat' && opening && isSpecialCharacter(this.settings.catBreed)) return;
    map[name] = !opening;
    if (opening && name === 'fishing') map.treat = true;
    if (opening && name === 'treat') map.fishing = true;
    this.store(STORAGE.cards, JSON.stringify(map));
    this.render();
  }

  private flipStored(key: string): void {
    const now = this.stored(key) === '1';
    this.store(key, now ? '0' : '1');
    if (now) this.scrolledBreedList = false;
    this.render();
  }

  // ---- sliders ----

  private installSliders(): void {
    const slider = (
      id: string,
      flag: keyof MenuPage['dragging'],
      preview: (v: number) => void,
      commit: (v: number) => void,
    ) => {
      const input = this.el<HTMLInputElement>(id);
      const held = (on: boolean) => () => {
        this.dragging[flag] = on;
      };
      input.addEventListener('pointerdown', held(true));
      input.addEventListener('pointerup', held(false));
      input.addEventListener('pointercancel', held(false));
      input.addEventListener('input', () => {
        const v = Number(input.value);
        if (this.dragging[flag]) preview(v);
        this.renderSliderLabels(id, v);
      });
      input.addEventListener('change', () => {
        this.dragging[flag] = false;
        commit(Number(input.value));
      });
    };
    slider(
      'scale-slider',
      'scale',
      (v) =>
        void this.bridge
          .invoke('preview_scale', { scale: clamp(v / 100, 0.2, 1.5) })
          .catch(() => {}),
      (v) => void this.sendSettingsChange({ scale: clamp(v / 100, 0.2, 1.5) }),
    );
    slider(
      'opacity-slider',
      'opacity',
      (v) =>
        void this.bridge
          .invoke('preview_opacity', { opacity: clamp(v / 100, 0.2, 1) })
          .catch(() => {}),
      (v) => void this.sendSettingsChange({ opacity: clamp(v / 100, 0.2, 1) }),
    );
    slider(
      'volume-slider',
      'volume',
      (v) => {
        const volume = clamp(v / 100, 0, 1);
        void this.bridge
          .invoke('preview_sound_volume', { volume, muted: volume <= 0.001 })
          .catch(() => {});
      },
      (v) => {
        const volume = clamp(v / 100, 0, 1);
        void this.sendSettingsChange({ soundVolume: volume, soundMuted: volume <= 0.001 });
      },
    );
  }

  // Labels and the style sheet's position while a slider moves under the pointer.
  private renderSliderLabels(id: string, value: number): void {
    const input = this.el<HTMLInputElement>(id);
    if (id === 'scale-slider') {
      const pct = clamp(Math.round(value), 20, 150);
      this.el('scale-value').textContent = `${pct}%`;
      input.style.setProperty('--pct', `${(((value - 20) / 130) * 100).toFixed(1)}%`);
    } else if (id === 'opacity-slider') {
      const pct = clamp(Math.round(value), 20, 100);
      this.el('opacity-value').textContent = `${pct}%`;
      input.style.setProperty('--pct', `${(((value - 20) / 80) * 100).toFixed(1)}%`);
    } else {
      const muted = value / 100 <= 0.001;
      this.el('volume-value').textContent = muted
        ? this.t('menu.muted_short')
        : `${Math.round(value)}%`;
      input.style.setProperty('--pct', `${value.toFixed(1)}%`);
    }
  }

  // ---- name tag ----

  private currentCat(): CatRecord {
    return (
      this.cats.find((c) => c.id === this.settings.catBreed) ??
      this.cats[0] ?? { id: this.settings.catBreed, name: this.settings.catBreed, builtin: true }
    );
  }

  private currentTag() {
    const cat = this.currentCat();
    return tagEntry(
      this.settings.catBreed,
      this.settings.catNameTags,
      typeof cat.name === 'string' ? cat.name : '',
      cat.id === this.settings.catBreed ? cat.builtin !== false : true,
      this.i18n.currentLocale(),
    );
  }

  private installNameTag(): void {
    const input = this.el<HTMLInputElement>('nametag-input');
    input.addEventListener('compositionstart', () => {
      this.composing = true;
    });
    input.addEventListener('compositionend', () => {
      this.composing = false;
      this.scheduleName();
    });
    input.addEventListener('input', () => {
      if (!this.composing) this.scheduleName();
    });
    input.addEventListener('blur', () => this.commitNameNow());
    input.addEventListener('keydown', (e) => {
      if (e.isComposing || this.composing) return;
      if (e.key === 'Enter') {
        e.preventDefault();
        input.blur();
      } else if (e.key === 'Escape') {
        e.preventDefault();
        if (this.nameTimer) clearTimeout(this.nameTimer);
        this.nameTimer = null;
        input.blur();
      }
    });
    this.el<HTMLInputElement>('nametag-enabled').addEventListener('change', (e) => {
      this.setTagEntry({ hidden: !(e.target as HTMLInputElement).checked });
    });
  }

  private scheduleName(): void {
    if (this.nameTimer) clearTimeout(this.nameTimer);
    this.nameTimer = setTimeout(() => this.commitNameNow(), NAME_COMMIT_MS);
  }

  private commitNameNow(): void {
    if (this.nameTimer) clearTimeout(this.nameTimer);
    this.nameTimer = null;
    if (this.composing) return;
    this.commitName(this.el<HTMLInputElement>('nametag-input').value);
  }

  commitName(text: string): void {
    if (isSpecialCharacter(this.settings.catBreed)) return;
    const name = sanitizeTagName(text);
    if (name === this.currentTag().name) return;
    this.setTagEntry(
      { name },
      name !== '' && this.collar() === 'none' ? { collarColor: 'red' } : {},
    );
  }

  private collar(): string {
    return segmentValue('collar', this.settings);
  }

  private setTagEntry(
    change: Partial<{ hidden: boolean; name: string; material: string }>,
    extra: Partial<AppSettings> = {},
  ): void {
    const id = this.settings.catBreed;
    if (isSpecialCharacter(id)) return;
    const entry = { ...this.currentTag(), ...change };
    void this.sendSettingsChange({
      catNameTags: { ...(this.settings.catNameTags ?? {}), [id]: entry },
      ...extra,
    });
  }

  // ---- pause hotkey ----

  private installKeys(): void {
    const w = this.env.window;
    w.addEventListener('keydown', (e) => this.onKeyDown(e), true);
    w.addEventListener('blur', () => {
      if (!this.recording) return;
      this.stopRecording();
      this.render();
    });
    this.doc.addEventListener('contextmenu', (e) => {
      const t = e.target as Element | null;
      if (!t?.closest?.('input, textarea, [contenteditable="true"]')) e.preventDefault();
    });
  }

  private stopRecording(): void {
    this.recording = false;
  }

  private clearHotkey(): void {
    this.stopRecording();
    this.hotkeyStatus = 'disabled';
    void this.sendSettingsChange({ pauseHotkey: '' });
  }

  onKeyDown(e: KeyboardEvent): void {
    if (this.recording) {
      e.preventDefault();
      e.stopPropagation();
      const plain = !e.ctrlKey && !e.metaKey && !e.altKey && !e.shiftKey;
      if (e.key === 'Escape' || e.code === 'Escape') {
        this.stopRecording();
        this.render();
        return;
      }
      if (plain && (e.code === 'Backspace' || e.code === 'Delete')) {
        this.clearHotkey();
        return;
      }
      const text = hotkeyFromKeyPress(e);
      if (text) {
        this.stopRecording();
        this.hotkeyStatus = 'active';
        void this.sendSettingsChange({ pauseHotkey: text });
      }
      return;
    }
    if (this.isGuardedKey(e)) {
      e.preventDefault();
      return;
    }
    if (e.key === 'Escape' && !e.isComposing && !this.composing) {
      const active = this.doc.activeElement;
      if (active?.id === 'nametag-input' || active?.matches?.('.code-input, [id$="-code-input"]'))
        return;
      this.closeMenu();
    }
  }

  // Keys that would reload, zoom, print, search or navigate the web view.
  private isGuardedKey(e: KeyboardEvent): boolean {
    if (e.key === 'F5') return true;
    if (e.ctrlKey || e.metaKey) {
      const k = e.key.toLowerCase();
      if (['r', 'p', 'f', 'g', '+', '-', '=', '0'].includes(k)) return true;
    }
    return e.altKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight');
  }

  // ---- updates ----

  private knownUpdate(): UpdateInfo | null {
    const i = this.update.info;
    return i && i.hasUpdate === true ? i : null;
  }

  private async onUpdateButton(): Promise<void> {
    if (this.update.busy) return;
    const info = this.knownUpdate();
    if (info && info.downloadUrl) {
      this.update.busy = true;
      this.render();
      this.closeMenu();
      try {
        await this.bridge.invoke('install_update', { info });
      } catch {
        this.update.busy = false;
        this.render();
      }
      return;
    }
    const page = info?.changelogUrl || info?.releaseUrl;
    if (info && page) {
      void this.bridge.invoke('open_release_page', { url: page }).catch(() => {});
      this.closeMenu();
      return;
    }
    this.update.busy = true;
    this.render();
    try {
      const r = await this.bridge.invoke<UpdateInfo>('check_for_update');
      this.update.busy = false;
      if (r && typeof r === 'object') this.update.info = r;
      if (!this.knownUpdate()) this.flashUpdate(`✓ v${r?.currentVersion || this.update.version}`);
    } catch {
      this.update.busy = false;
      this.flashUpdate(this.t('menu.update_retry'));
    }
    this.render();
  }

  private flashUpdate(text: string): void {
    this.update.flash = text;
    if (this.flashTimer) clearTimeout(this.flashTimer);
    this.flashTimer = setTimeout(() => {
      this.update.flash = null;
      this.render();
    }, UPDATE_FLASH_MS);
  }

  private openChangelog(): void {
    const info = this.knownUpdate();
    const url = info?.changelogUrl || info?.releaseUrl || RELEASES_PAGE;
    void this.bridge.invoke('open_release_page', { url }).catch(() => {});
    this.closeMenu();
  }

  private onUpdateStatus(p: unknown): void {
    if (!p || typeof p !== 'object') return;
    const { stage, info } = p as { stage?: string; info?: UpdateInfo };
    if (info && typeof info === 'object') this.update.info = info;
    if (stage === 'downloading' || stage === 'verifying' || stage === 'installing')
      this.update.busy = true;
    if (stage === 'available' || stage === 'up_to_date' || stage === 'error')
      this.update.busy = false;
    this.render();
  }

  private notes(info: UpdateInfo): string {
    const lines = Array.isArray(info.releaseNotes) ? info.releaseNotes.filter(Boolean) : [];
    return lines.length ? lines.join('\n') : (info.notesSummary ?? '');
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
      this.runtime.pausedGuard = v === 'paused';
      s.autostart = v === 'auto';
    }
    if (q.has('admin')) this.admin = { ...this.admin, macInputDiag: on('admin') };
    const tab = q.get('tab');
    if (tab && (TABS as readonly string[]).includes(tab)) this.showTab(tab as Tab, false);
    if (q.has('collapsed')) {
      const open = q.get('collapsed') === '0';
      const map: Record<string, boolean> = {};
      for (const k of Object.keys(CARD_DEFAULTS)) map[k] = !open;
      this.store(STORAGE.cards, JSON.stringify(map));
    }
  }

  // ---- drawing ----

  render(): void {
    this.syncLanguage();
    this.interact.render();
    this.skills.render();
    const s = this.settings;
    const cat = this.currentCat();
    const special = isSpecialCharacter(s.catBreed);

    this.renderHeader(cat);
    this.renderBreeds();
    this.strip.render();
    for (const t of TOGGLES) this.setSwitch(t.switchId, toggleOn(t, s));
    this.setSwitch('sw-autostart', s.autostart === true);
    this.el('sw-autostart').closest('button')?.toggleAttribute('disabled', this.autostartBusy);
    this.setSwitch('sw-pet-visible', this.runtime.visible && !this.runtime.pausedGuard);
    this.setSwitch('sw-pause-guard', this.runtime.pausedGuard);
    for (const seg of SEGMENTS) {
      const value = seg.read(s);
      for (const b of this.all(`[data-${seg.attr}]`))
        b.classList.toggle('active', b.getAttribute(`data-${seg.attr}`) === value);
    }
    this.renderSliders();
    this.renderStyleRows(special);
    this.renderNameTag(special);
    this.renderKeyboardAndPeripherals(special);
    this.renderStreaming();
    this.renderSelects();
    this.renderStatus();
    this.renderHotkey();
    this.renderChips();
    this.renderCards(special);
    this.renderUpdate();
    this.renderHeaderButtons();
    this.prefetchCopyTexts();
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

  private renderHeader(cat: CatRecord): void {
    const header = this.el('menu-header');
    const name = this.i18n.breedLabel(
      cat.id,
      typeof cat.name === 'string' ? cat.name : cat.id,
      cat.builtin,
    );
    const emoji = this.doc.createElement('span');
    emoji.className = 'menu-header-emoji';
    emoji.textContent = catEmoji(cat);
    const title = this.doc.createElement('span');
    title.className = 'menu-header-name';
    title.style.color = catAccent(cat);
    title.textContent = `Purrlin · ${name}`;
    header.replaceChildren(emoji, title);
  }

  private renderBreeds(): void {
    const s = this.settings;
    const list = this.cats.filter(
      (c) => !(c.id === 'rivad' && choice(s.renderMode, ['3d', '2d']) === '2d'),
    );
    const pills = this.el('breed-pills');
    const current = this.currentCat();
    const make = (c: CatRecord) => {
      const b = this.doc.createElement('button');
      b.type = 'button';
      b.className = 'pill breed-pill';
      b.dataset.breed = c.id;
      b.style.setProperty('--pill-accent', catAccent(c));
      const sw = this.doc.createElement('span');
      sw.className = 'breed-swatch';
      const fur = typeof c.furColor === 'string' && c.furColor ? c.furColor : '';
      sw.style.background =
        fur || (typeof c.accentColor === 'string' && c.accentColor) || DEFAULT_ACCENT;
      const label = this.doc.createElement('span');
      label.textContent = `${catEmoji(c)} ${this.i18n.breedLabel(c.id, typeof c.name === 'string' ? c.name : c.id, c.builtin)}`;
      b.append(sw, label);
      if (c.builtin === false) {
        const mark = this.doc.createElement('span');
        mark.className = 'custom-mark';
        mark.textContent = '✦';
        b.append(mark);
      }
      const active = c.id === s.catBreed;
      b.classList.toggle('active', active);
      b.setAttribute('aria-pressed', active ? 'true' : 'false');
      return b;
    };
    pills.replaceChildren(...list.map(make));
    this.el('breed-count').textContent = String(list.length);
    this.el('builtin-breeds-count').textContent = String(list.length);

    const cardCollapsed = this.stored(STORAGE.breedCollapsed) === '1';
    const listCollapsed = this.stored(STORAGE.builtinCollapsed) === '1';
    this.el('breed-card').classList.toggle('is-collapsed', cardCollapsed);
    this.el('builtin-breeds-wrap').classList.toggle('is-collapsed', listCollapsed);
    const preview = `${catEmoji(current)} ${this.i18n.breedLabel(current.id, typeof current.name === 'string' ? current.name : current.id, current.builtin)}`;
    this.el('breed-active-preview').textContent = cardCollapsed ? preview : '';
    this.el('builtin-breeds-summary').textContent = listCollapsed ? preview : '';
    if (!cardCollapsed && !listCollapsed && !this.scrolledBreedList) {
      const active = pills.querySelector<HTMLElement>('.breed-pill.active');
      if (active) {
        this.scrolledBreedList = true;
        active.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
      }
    }
  }

  private renderSliders(): void {
    const s = this.settings;
    const set = (id: string, flag: keyof MenuPage['dragging'], value: number) => {
      const input = this.el<HTMLInputElement>(id);
      if (!this.dragging[flag]) input.value = String(value);
      this.renderSliderLabels(id, Number(input.value));
    };
    set('scale-slider', 'scale', Math.round(shownScale(s) * 100));
    set('opacity-slider', 'opacity', Math.round(shownOpacity(s) * 100));
    const { volume, muted } = this.volume();
    set('volume-slider', 'volume', muted ? 0 : Math.round(volume * 100));
    const mute = this.el('btn-volume-mute');
    mute.textContent = muted ? '🔇' : '🔊';
  }

  private renderStyleRows(special: boolean): void {
    const s = this.settings;
    for (const id of [
      'render-mode-row',
      'render-mode-divider',
      'collar-row',
      'headphone-row',
      'tablet-row',
    ])
      this.hide(this.el(id), special);
    this.hide(this.el('eye-gaze-row'), s.catBreed === 'fintoro');
    this.hide(this.el('eye-gaze-divider'), s.catBreed === 'fintoro');
    // The style card has nothing for rivad until a crown or hat is won.
    this.hide(
      this.el('style-card'),
      s.catBreed === 'rivad' && !this.interact.headwear.anyUnlocked(),
    );
    this.hide(this.el('menu-noncat-gear-note'), !special);
    this.hide(this.el('treat-card'), special);
  }

  private renderNameTag(special: boolean): void {
    const tag = this.currentTag();
    const input = this.el<HTMLInputElement>('nametag-input');
    if (this.doc.activeElement !== input && !this.nameTimer) input.value = tag.name;
    this.el<HTMLInputElement>('nametag-enabled').checked = !tag.hidden;
    this.hide(this.el('nametag-row'), special);
    const showMaterial = !special && !tag.hidden && tag.name !== '' && this.collar() !== 'none';
    this.hide(this.el('nametag-mat-row'), !showMaterial);
    for (const b of this.all('[data-tagmat]'))
      b.classList.toggle('active', b.dataset.tagmat === tag.material);
  }

  private renderKeyboardAndPeripherals(special: boolean): void {
    const s = this.settings;
    void special;
    const finishRow = this.doc.querySelector('[data-finish]')?.parentElement;
    if (finishRow) this.hide(finishRow, segmentValue('kblayout', s) !== 'macbook');
    const pointerRow = this.doc.querySelector('[data-pointer]')?.parentElement;
    if (pointerRow) this.hide(pointerRow, !this.mac());
    const custom = choice(s.tailKeyMode, ['smart', 'custom', 'edge', 'off']) === 'custom';
    this.hide(this.el('btn-open-tail-picker'), !custom);
    const count = Array.isArray(s.tailKeyIds) ? s.tailKeyIds.length : 0;
    this.el('tail-keys-count').textContent = custom
      ? this.t('menu.tail_keys_count', { count })
      : '';
    this.el('tail-mode-badge').textContent = this.t(
      `menu.tail_badge_${choice(s.tailKeyMode, ['smart', 'custom', 'edge', 'off'])}`,
    );
  }

  private renderStreaming(): void {
    const s = this.settings;
    this.hide(this.el('mcp-card-body'), s.mcpEnabled !== true);
    this.hide(this.el('obs-card-body'), s.obsEnabled !== true);
    const pill = this.el('obs-port-pill');
    this.hide(pill, s.obsEnabled !== true);
    pill.textContent = `:${s.obsPort || 27421}`;
    pill.classList.remove('failed');
    this.hide(this.el('live-card-body'), s.liveCaptureEnabled !== true);
    if (s.obsEnabled === true) void this.showObsStatus(pill);
  }

  /** A port the overlay could not listen on is marked on its pill. */
  private async showObsStatus(pill: HTMLElement): Promise<void> {
    const st = await this.bridge
      .invoke<{ running?: boolean; port?: number } | null>('get_obs_status')
      .catch(() => null);
    if (!st || st.running !== false || this.settings.obsEnabled !== true) return;
    pill.textContent = `:${st.port || this.settings.obsPort || 27421} ⚠`;
    pill.classList.add('failed');
  }

  private renderSelects(): void {
    const s = this.settings;
    const anchor = normalizeEyeAnchor(s.obsEyeAnchor);
    this.el<HTMLSelectElement>('obs-eye-anchor-select').value = anchor;
    this.el<HTMLSelectElement>('live-eye-anchor-select').value = anchor;
    this.el<HTMLSelectElement>('lang-select').value = normalizeLanguageSetting(s.language ?? '');

    const d = this.displays;
    const row = this.el('display-select-row');
    const show = d.supported === true && (d.displays.length > 1 || !!d.selectedId);
    this.hide(row, !show);
    if (!show) return;
    const select = this.el<HTMLSelectElement>('display-select');
    const free = this.doc.createElement('option');
    free.value = '';
    free.textContent = this.t('menu.display_free');
    const options = d.displays.map((x) => {
      const o = this.doc.createElement('option');
      o.value = x.id;
      const label = x.primary
        ? this.t('menu.display_primary')
        : this.t('menu.display_nth', { n: x.index });
      o.textContent = x.name ? `${x.name} (${label})` : label;
      return o;
    });
    select.replaceChildren(free, ...options);
    select.value = d.selectedId ?? '';
  }

  private renderStatus(): void {
    const { visible, pausedGuard } = this.runtime;
    const banner = this.el('pet-status-banner');
    this.hide(banner, visible && !pausedGuard);
    this.el('pet-status-text').textContent = this.t(
      pausedGuard ? 'menu.pet_paused_banner' : 'menu.pet_hidden_banner',
    );
    this.el('btn-pet-status-restore').textContent = this.t(
      pausedGuard ? 'menu.resume_pet_btn' : 'menu.show_pet_btn',
    );
  }

  private renderHotkey(): void {
    const b = this.el('btn-pause-hotkey');
    const text = this.settings.pauseHotkey ?? '';
    b.textContent = this.recording
      ? this.t('menu.pause_hotkey_recording')
      : text === ''
        ? this.t('menu.pause_hotkey_unset')
        : hotkeyLabel(text, this.mac());
    b.classList.toggle('is-recording', this.recording);
    b.classList.toggle('is-disabled', this.hotkeyStatus === 'disabled' && !this.recording);
  }

  private renderChips(): void {
    const mac = this.mac();
    this.el('lock-kbd').textContent = mac ? 'Option' : 'Alt';
    const prefix = mac ? '⌥⇧' : 'Alt+Shift+';
    this.el('emotion-hotkeys-kbd').textContent = `${prefix}1~6`;
    for (const b of this.all('[data-emotion]')) b.title = `${prefix}${b.dataset.hotkey ?? ''}`;
  }

  private renderCards(special: boolean): void {
    const map = this.cardsCollapsed();
    for (const card of this.all('[data-collapse-card]')) {
      const name = card.dataset.collapseCard ?? '';
      card.classList.remove('collapsed');
      card.classList.toggle('is-collapsed', map[name] === true);
    }
    const s = this.settings;
    const pill = (id: string, card: string, text: string) => {
      const el = this.el(id);
      const shown = map[card] === true && text !== '';
      el.textContent = shown ? text : '';
      this.hide(el, !shown);
    };
    const style: string[] = [];
    if (!special && this.collar() !== 'none') style.push('🔔');
    if (!special && choice(s.headphoneMode, ['off', 'auto', 'on']) === 'on') style.push('🎧');
    pill('style-summary-pill', 'style', style.join(' '));
    const layout = segmentValue('kblayout', s);
    const layoutKey = layout === 'macbook' ? 'menu.kb_macbook' : `menu.kb_${layout}_short`;
    const orient = segmentValue('kborient', s) === 'viewer' ? 'menu.kb_viewer' : 'menu.kb_cat';
    pill('kb-summary-pill', 'keyboard', `${this.t(layoutKey)} · ${this.t(orient)}`);
    const tail = choice(s.tailKeyMode, ['smart', 'custom', 'edge', 'off']);
    let per = this.t(`menu.tail_badge_${tail}`);
    if (tail === 'custom')
      per += ` · ${this.t('menu.tail_keys_count', { count: s.tailKeyIds?.length ?? 0 })}`;
    pill('peripherals-summary-pill', 'peripherals', per);
    const { volume, muted } = this.volume();
    pill(
      'audio-summary-pill',
      'audio',
      muted ? `🔇 ${this.t('menu.muted_short')}` : `🔊 ${Math.round(volume * 100)}%`,
    );
    pill(
      'companion-summary-pill',
      'companion',
      this.t(
        s.privacyPasswordGuard !== false ? 'menu.summary_privacy_on' : 'menu.summary_privacy_off',
      ),
    );
    const startup = this.runtime.pausedGuard
      ? 'menu.summary_startup_paused'
      : s.autostartAdmin === true && this.admin.supported
        ? 'menu.summary_startup_admin'
        : s.autostart === true
          ? 'menu.summary_startup_auto'
          : 'menu.summary_startup_manual';
    pill('startup-summary-pill', 'startup', this.t(startup));
    pill('emotions-summary-pill', 'emotions', '');
  }

  private renderUpdate(): void {
    const hint = this.el('update-hint');
    const button = this.el('btn-check-update');
    const info = this.knownUpdate();
    const ver = info?.latestVersion || this.update.version;
    button.classList.toggle('update-ready', !!info && !this.update.busy);
    if (this.update.busy) hint.textContent = this.t('menu.checking_short');
    else if (this.update.flash) hint.textContent = this.update.flash;
    else if (info) hint.textContent = `⬆ ${this.t('menu.update_ready', { ver })}`;
    else hint.textContent = this.t('menu.check_update', { ver: this.update.version });
    button.title = info ? [`v${ver}`, this.notes(info)].filter(Boolean).join('\n') : '';
    const changelog = this.el('btn-update-changelog');
    this.hide(changelog, !info);
    changelog.title = info
      ? [this.t('menu.update_changelog_title', { ver }), this.notes(info)]
          .filter(Boolean)
          .join('\n')
      : '';
  }

  private renderHeaderButtons(): void {
    const s = this.settings;
    const diag = this.admin.macInputDiag === true;
    this.hide(this.el('btn-header-admin'), !diag);
    this.hide(this.el('sys-admin-banner'), !diag);
    this.hide(this.el('btn-restart-admin'), true);
    this.hide(this.el('btn-footer-admin'), true);
    this.hide(this.el('autostart-admin-wrap'), true);
    this.el('btn-header-admin').title = this.t('menu.mac_input_diag');
    const { muted } = this.volume();
    const mute = this.el('btn-header-mute');
    mute.innerHTML = muted ? ICONS.muted : ICONS.speaker;
    mute.classList.toggle('is-on', muted);
    const lock = this.el('btn-header-lock');
    lock.innerHTML = s.clickThroughLocked === true ? ICONS.locked : ICONS.unlocked;
    lock.classList.toggle('is-on', s.clickThroughLocked === true);
  }
}

/** The appearance tab's wardrobe strip, on the page's copies and commands. */
function wardrobeStrip(page: MenuPage): WardrobeStrip {
  const p = page as unknown as {
    bridge: MenuBridge;
    env: MenuEnv;
    doc: Document;
    settings: AppSettings;
    inIpc: boolean;
    render(): void;
    reopen(): Promise<void>;
    skills: SkillsArea;
  };
  const strip = new WardrobeStrip(p.doc, {
    invoke: (cmd, args) => p.bridge.invoke(cmd, args ?? {}),
    inShell: () => p.inIpc,
    catId: () => p.settings.catBreed,
    renderMode: () => p.settings.renderMode,
    tookPair: (settings) => {
      if (settings && typeof settings === 'object') p.settings = whole(settings);
      p.render();
    },
    reload: () => p.reopen(),
    revealBreeds: () => {},
    openUrl: (url) => void p.env.window?.open?.(url, '_blank', 'noopener'),
    log: p.env.console,
    installSkill: (code) => p.skills.installCode(code),
  });
  strip.start();
  return strip;
}
