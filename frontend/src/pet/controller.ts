// The pet page controller: the settings mirror and page-wide state, start-up, settings changes
// and the native events. The input path lives in input.ts and shares this state.

import { hasHandover } from '../models/catEngine';
import { applyPetInteraction } from '../agent';
import type { Bridge } from './bridge';
import { InputPath } from './input';
import { isEdge, type PageParts } from './parts';
import { WornSet, hasHeadTop, headTopSignature } from './wornSet';
import { PlazaSkin, SpriteSkin } from './spriteSkin';
import { deepCopy, FALLBACK_CATS, filterCats } from '../models/catModel';

export { filterCats };
import { DEFAULT_SETTINGS } from '../models/records.gen';
import { normalizeVolume } from '../sound/engine';
import { EVENTS, type EventName } from '../shell/events';
import type {
  AppSettings,
  CatRecord,
  Edge,
  GamepadSnapshot,
  InputEvent,
  CatEngine,
  WardrobeState,
  WindowCursorInfo,
} from './types';

export interface Translator {
  translateText(key: string, values?: Record<string, string | number>): string;
  setLanguage(setting?: string | null, system?: string | null): Promise<string>;
  applyLanguageSetting(setting?: string | null, system?: string | null): string;
  applyPageTranslations(root?: ParentNode): void;
  onLocaleLoaded(listener: (code: string) => void): () => void;
  isMacPlatform(): boolean;
}

type EventHandler = readonly [EventName, (payload: unknown) => void];

const SPECIAL_CATS = new Set(['fintoro', 'rivad']);
const SNAPSHOT_POSES = new Set(['sleep', 'happy', 'current']);
export const FISHING_STORAGE_KEY = 'purrlin_fishing_v1';
export const KNITTING_STORAGE_KEY = 'purrlin_knitting_v1';
const CAFE_STORAGE_KEY = 'purrlin_cafe_active_v1';
const WORKDAY_PILL_MS = 14_000;
const START_LOCK_NOTICE_MS = 5200;
const LOCK_NOTICE_MS = 4200;
const UNLOCK_NOTICE_MS = 2200;
const NARROW_UNLOCK_PX = 260;

// The address is only a seed: the wardrobe state from the native side replaces it.
const DEFAULT_PLAZA_BASE_URL = 'https://purrlin.app/plaza';

/** The native default record, until the stored settings arrive. */
export function defaultSettings(): AppSettings {
  return structuredClone(DEFAULT_SETTINGS);
}

export function defaultWardrobe(): WardrobeState {
  return {
    plazaBaseUrl: DEFAULT_PLAZA_BASE_URL,
    activeAccessories: { headTop: null, face: null, neck: null, headset: false },
    activeAssetSkinId: null,
    importedSkins: [],
    importedAccessories: [],
  };
}

export interface ControllerEnv {
  window: Window;
  document: Document;
  storage: Storage | null;
  console: Pick<Console, 'error' | 'warn'>;
}

export class PetController {
  settings: AppSettings;
  previousLock: boolean | null = null;
  settingsSeq = 0;
  cats: CatRecord[] = deepCopy([...FALLBACK_CATS]);
  wardrobe: WardrobeState = defaultWardrobe();
  appVersion = '5.2.0';
  resolvedLocale = '';
  adminStatus = { supported: false, elevated: false };
  fishingState: unknown = null;
  knittingState: unknown = null;
  loaded = false;
  privacy = false;
  displayAsleep = false;
  gameActive = false;
  gpuEco = false;
  tabletActive = false;
  gamepadActive = false;
  trackpadUnavailable = false;
  peekEdge: Edge = 'none';
  peekPreview: Edge = 'none';
  readonly input: InputPath;
  private gameEventCame = false;
  private tabletEventCame = false;
  private gamepadEventCame = false;
  private workdayTimer: ReturnType<typeof setTimeout> | undefined;
  /** What the cat wears, with its pictures. */
  readonly worn: WornSet;
  /** The 2D sprite record of an imported skin. */
  readonly sprite: SpriteSkin;
  /** The plaza character of an imported skin, shown in place of the cat in 3D. */
  readonly plaza: PlazaSkin;

  constructor(
    readonly bridge: Bridge,
    readonly parts: PageParts,
    readonly i18n: Translator,
    readonly env: ControllerEnv,
  ) {
    this.settings = defaultSettings();
    this.input = new InputPath(this);
    // The pictures of what the cat wears arrive later: whichever engine is on screen draws them.
    this.worn = new WornSet(bridge, () => this.parts.engines.reapply());
    this.sprite = new SpriteSkin(
      bridge,
      () =>
        (this.parts.engines.engine2d() || this.parts.engines.engine3d()) &&
        this.parts.engines.refresh(),
    );
    this.plaza = new PlazaSkin(bridge, () => this.engine3d() && this.parts.engines.refresh());
    env.storage?.setItem(CAFE_STORAGE_KEY, '0');
  }

  // ---- engines and effective modes ----

  engine2d(): CatEngine | null {
    return this.parts.engines.engine2d();
  }
  engine3d(): CatEngine | null {
    return this.parts.engines.engine3d();
  }
  is3DShown(): boolean {
    return this.parts.engines.is3DShown() && this.engine3d() !== null;
  }
  activeEngine(): CatEngine | null {
    return this.is3DShown() ? this.engine3d() : this.engine2d();
  }
  bothEngines(): CatEngine[] {
    return [this.engine2d(), this.engine3d()].filter((e): e is CatEngine => e !== null);
  }
  private specialCat(): boolean {
    return SPECIAL_CATS.has(this.settings.catBreed);
  }
  effectiveHeadphones(): boolean {
    if (this.specialCat()) return false;
    if (this.wardrobe.activeAccessories?.headset === true) return true;
    const mode = this.settings.headphoneMode;
    if (mode === 'on') return true;
    if (mode === 'auto') return this.gameActive || this.gamepadActive;
    return false;
  }
  effectiveTablet(): boolean {
    if (this.specialCat()) return false;
    if (this.settings.tabletMode === 'tablet') return true;
    if (this.settings.tabletMode === 'mouse') return false;
    return this.tabletActive;
  }
  effectiveGamepad(): boolean {
    if (this.settings.gamepadMode === 'on') return true;
    if (this.settings.gamepadMode === 'off') return false;
    return this.gamepadActive;
  }
  /** Sounds on, not muted and audible. */
  soundAllowed(): boolean {
    const s = this.settings;
    return (
      s.soundEnabled !== false && s.soundMuted !== true && normalizeVolume(s.soundVolume) > 0.001
    );
  }
  /** Fishing, treat feeding or the café have the paws: the cat does not type along. */
  activityOwnsPaws(): boolean {
    const a = this.parts.activities;
    return a.fishingActive() || a.treatMode() || a.cafeActive();
  }
  applyGamepadMode(): void {
    for (const e of this.bothEngines()) {
      e.setGamepadActive?.(this.effectiveGamepad());
      e.setHeadphones?.(this.effectiveHeadphones());
    }
    this.parts.notices.layoutBubbles();
  }

  // ---- settings ----

  /** Re-applies the whole mirror: texts first, then the fade and opacity, then the engines. */
  refreshFromSettings(): void {
    this.i18n.applyLanguageSetting(this.settings.language, this.resolvedLocale);
    this.i18n.applyPageTranslations(this.env.document);
    this.parts.activities.refreshKnittingBubble();
    this.parts.activities.refreshFishingTexts();
    for (const e of this.bothEngines()) e.syncPrivacyLabel?.();
    const mode = this.settings.hoverFadeMode;
    if (mode !== 'ctrl' && mode !== 'locked') this.input.endHoverFade(true);
    if (!this.parts.menu.opacitySliderDragging()) this.input.applyOpacity();
    this.applySoundSettings();
    this.parts.engines.refresh();
    this.parts.menu.refresh?.();
  }

  private applySoundSettings(): void {
    const s = this.settings;
    const sound = this.parts.sound;
    sound.setMasterVolume(normalizeVolume(s.soundVolume));
    sound.setMuted(s.soundMuted === true);
    sound.setEnabled(s.soundEnabled !== false);
    // The second character does not knead, so it never purrs at rest.
    sound.setIdlePurrEnabled(s.idlePurrEnabled === true && s.catBreed !== 'rivad');
    sound.setTypingSoundEnabled(s.typingSoundEnabled === true);
  }

  async changeSettings(patch: Partial<AppSettings>): Promise<void> {
    const seq = ++this.settingsSeq;
    if (patch.renderMode === '3d') this.parts.engines.clearUnavailable?.();
    this.settings = { ...this.settings, ...patch };
    this.refreshFromSettings();
    try {
      // Naming the changed keys keeps a change made elsewhere a moment ago from being undone by
      // this page's copy of the other fields.
      const stored = await this.bridge.invoke<AppSettings>('update_settings', {
        patch: this.settings,
        changed: Object.keys(patch),
      });
      if (seq === this.settingsSeq && stored && typeof stored === 'object') {
        this.settings = stored;
        this.refreshFromSettings();
      }
    } catch (e) {
      this.env.console.error('Failed to update settings:', e);
    }
  }

  private onSettingsEvent(payload: unknown): void {
    if (!payload || typeof payload !== 'object') return;
    this.parts.menu.clearOpacityPreview();
    this.settings = payload as AppSettings;
    this.refreshFromSettings();
    const locked = this.settings.clickThroughLocked === true;
    if (this.previousLock !== null && locked !== this.previousLock) {
      if (locked) this.parts.notices.showLocked(LOCK_NOTICE_MS);
      else {
        const narrow = this.env.window.innerWidth < NARROW_UNLOCK_PX;
        this.parts.notices.showText(
          narrow ? '🔓' : `🔓 ${this.i18n.translateText('toast.unlocked')}`,
          UNLOCK_NOTICE_MS,
        );
      }
    }
    this.previousLock = locked;
  }

  // ---- start-up ----

  async start(): Promise<void> {
    const { bridge } = this;
    const optional = <T>(p: Promise<T>, fallback: T): Promise<T> => p.catch(() => fallback);
    const reads = Promise.all([
      bridge.invoke<AppSettings>('get_settings'),
      bridge.invoke<unknown>('get_cats'),
      optional(bridge.invoke<WardrobeState | null>('get_wardrobe_state'), null),
      bridge.invoke<string>('get_app_version'),
      optional(bridge.invoke<string>('get_resolved_locale'), ''),
      optional(bridge.invoke<{ supported: boolean; elevated: boolean }>('get_admin_status'), {
        supported: false,
        elevated: false,
      }),
      optional(bridge.invoke<unknown>('get_fishing_state'), null),
      optional(bridge.invoke<unknown>('get_knitting_state'), null),
    ]);
    try {
      const [settings, cats, wardrobe, version, locale, admin, fishing, knitting] = await reads;
      if (wardrobe && typeof wardrobe === 'object') this.wardrobe = wardrobe;
      if (settings && typeof settings === 'object') this.settings = settings;
      this.adminStatus = admin ?? this.adminStatus;
      this.previousLock = this.settings.clickThroughLocked === true;
      const states = this.parts.activities.adoptStartState(fishing, knitting);
      this.fishingState = states.fishing;
      this.knittingState = states.knitting;
      this.loaded = true;
      if (states.fishing != null)
        this.env.storage?.setItem(FISHING_STORAGE_KEY, JSON.stringify(states.fishing));
      if (states.knitting != null)
        this.env.storage?.setItem(KNITTING_STORAGE_KEY, JSON.stringify(states.knitting));
      void bridge.invoke('sync_fishing_state', { snapshot: states.fishing }).catch(() => {});
      void bridge.invoke('sync_knitting_state', { snapshot: states.knitting }).catch(() => {});
      this.cats = filterCats(cats) ?? this.cats;
      if (typeof version === 'string') this.appVersion = version;
      this.parts.menu.showVersion(this.appVersion);
      this.resolvedLocale = typeof locale === 'string' ? locale : '';
    } catch (e) {
      this.loaded = true;
      this.env.console.error('Failed to load settings or cats:', e);
    }

    await this.i18n.setLanguage(this.settings.language, this.resolvedLocale);
    this.i18n.onLocaleLoaded(() => this.refreshFromSettings());
    this.refreshFromSettings();

    await this.listenAll([[EVENTS.updateStatus, (p) => this.parts.notices.onUpdateStatus(p)]]);
    if (this.i18n.isMacPlatform()) {
      await this.listenAll([
        [
          EVENTS.trackpadUnavailable,
          (p) => {
            this.trackpadUnavailable = p === true;
            this.refreshFromSettings();
          },
        ],
      ]);
      this.trackpadUnavailable =
        (await bridge.invoke<boolean>('trackpad_unavailable').catch(() => false)) === true;
      this.refreshFromSettings();
    }

    const handlers = this.eventHandlers();
    await this.listenAll(handlers.page);
    const win = this.env.window as Window & Record<string, unknown>;
    win.__niloDispatchInput = (record: InputEvent) => this.input.dispatchInput(record);
    await this.listenAll(handlers.native);
    win.__niloDispatchGamepad = (snapshot: GamepadSnapshot) => this.input.dispatchGamepad(snapshot);
    await Promise.all(
      handlers.activity.map(([event, handler]) => this.bridge.listen(event, handler)),
    );
    await this.readActivityFlags();
    win.__niloDispatchCursor = (info: WindowCursorInfo) => this.input.dispatchCursor(info);
    await this.listenAll(handlers.cursor);
    this.input.install();
    this.env.window.addEventListener('pagehide', () => {
      this.parts.activities.stopCafe();
      const e3 = this.engine3d();
      if (hasHandover(e3)) e3.cancelHandover();
    });

    void bridge.invoke('is_win7_ulw_mode').catch(() => {});
    const s = this.settings;
    const hiddenForOverlay =
      (s.obsEnabled === true && s.obsHidePet === true) || (s.liveCaptureEnabled && s.liveHidePet);
    if (s.clickThroughLocked && !hiddenForOverlay)
      this.parts.notices.showLocked(START_LOCK_NOTICE_MS);
    try {
      const info = await bridge.invoke<{ hasUpdate?: boolean } | null>('get_cached_update_info');
      if (info && info.hasUpdate) this.parts.notices.onCachedUpdate(info);
    } catch {
      // No cached answer: the periodic check will report later.
    }
  }

  /** Listens to each event in turn, in the table's order. */
  private async listenAll(table: readonly EventHandler[]): Promise<void> {
    for (const [event, handler] of table) await this.bridge.listen(event, handler);
  }

  /**
   * What the page does with each native event, in the order it starts listening: the page's own
   * state first, then input and the pet's surroundings, the activity flags (listened to together)
   * and last the cursor.
   */
  private eventHandlers(): Record<'page' | 'native' | 'activity' | 'cursor', EventHandler[]> {
    return {
      page: [
        [EVENTS.settings, (p) => this.onSettingsEvent(p)],
        [
          EVENTS.cats,
          (p) => {
            const list = filterCats(p);
            if (!list) return;
            this.cats = list;
            this.refreshFromSettings();
          },
        ],
        [
          EVENTS.wardrobe,
          (p) => {
            if (!p || typeof p !== 'object') return;
            const next = p as WardrobeState;
            const before = headTopSignature(this.wardrobe.activeAccessories);
            const after = headTopSignature(next.activeAccessories);
            this.wardrobe = next;
            if (after !== before && hasHeadTop(next.activeAccessories ?? {}))
              this.parts.activities.headTopChosen();
            this.parts.engines.refresh();
          },
        ],
        [
          EVENTS.openTailPicker,
          () => {
            this.input.endHoverFade(true);
            this.parts.activities.openTailPicker();
          },
        ],
        [
          EVENTS.treatFeed,
          (p) => {
            const payload = (p ?? {}) as { action?: unknown; flavor?: unknown };
            if (payload.action === 'stop') return this.parts.activities.endTreat();
            this.input.endHoverFade(true);
            this.parts.activities.startTreat(payload.flavor);
          },
        ],
        [EVENTS.fishingCmd, (p) => this.parts.activities.fishingCommand(p)],
        [
          EVENTS.scalePreview,
          (p) => {
            if (typeof p === 'number' && Number.isFinite(p))
              this.engine2d()?.setRenderScale?.(Math.min(1.5, Math.max(0.2, p)));
          },
        ],
        [EVENTS.opacityPreview, (p) => this.parts.menu.previewOpacity(p)],
        [
          EVENTS.volumePreview,
          (p) => {
            const { volume, muted } = (p ?? {}) as { volume?: unknown; muted?: unknown };
            if (typeof volume === 'number' && Number.isFinite(volume)) {
              this.parts.sound.setMasterVolume(normalizeVolume(volume));
            }
            if (typeof muted === 'boolean') this.parts.sound.setMuted(muted);
          },
        ],
      ],
      native: [
        [EVENTS.input, (p) => this.input.dispatchInput(p as InputEvent)],
        [
          EVENTS.handoverStageCancelled,
          (p) => {
            this.env.document.documentElement.style.removeProperty('--pet-stage-w');
            const e3 = this.engine3d();
            if (hasHandover(e3))
              e3.onDesktopStageCancelled((p as { stageId?: unknown } | null)?.stageId);
          },
        ],
        [EVENTS.bubbleHeadroomReset, (p) => this.parts.notices.onHeadroomReset(p)],
        [EVENTS.bubbleHeadroomSync, (p) => this.parts.notices.onHeadroomSync(p)],
        [EVENTS.privacy, (p) => this.onPrivacy(p === true)],
        [
          EVENTS.petVisibility,
          (p) => {
            if (p === false) this.resetInteractions();
          },
        ],
        [
          EVENTS.pauseGuard,
          (p) => {
            if (p === true) this.resetInteractions();
          },
        ],
        [EVENTS.displaySleep, (p) => this.onDisplaySleep(p === true)],
        [EVENTS.agentEvent, (p) => this.parts.bubbles.handleEvent(p)],
        [
          EVENTS.petInteraction,
          (p) => {
            if (this.privacy || p == null) return;
            applyPetInteraction(this.activeEngine(), this.is3DShown(), p);
          },
        ],
        [EVENTS.captureCatSnapshot, (p) => void this.captureSnapshot(p)],
        [EVENTS.skillWorkdayReminder, (p) => this.showWorkdayReminder(p)],
        [
          EVENTS.peekEdge,
          (p) => {
            this.peekEdge = isEdge(p) ? p : 'none';
            for (const e of this.bothEngines()) e.setPeekEdge?.(this.peekEdge);
            this.parts.notices.layoutBubbles();
          },
        ],
        [
          EVENTS.peekPreview,
          (p) => {
            this.peekPreview = isEdge(p) ? p : 'none';
            for (const e of this.bothEngines()) e.setPeekPreview?.(this.peekPreview);
          },
        ],
        [EVENTS.nativeTap, (p) => this.input.onNativeTap(p)],
        [EVENTS.nativeDrag, (p) => this.input.onNativeDrag(p === true)],
      ],
      activity: [
        [EVENTS.gameActive, (p) => this.onGameActive(p)],
        [EVENTS.tabletActive, (p) => this.onTabletActive(p)],
        [EVENTS.gamepad, (p) => this.input.dispatchGamepad(p as GamepadSnapshot)],
      ],
      cursor: [[EVENTS.cursor, (p) => this.input.dispatchCursor(p as WindowCursorInfo)]],
    };
  }

  private async readActivityFlags(): Promise<void> {
    const flag = (cmd: string) =>
      this.bridge.invoke<boolean>(cmd).then(
        (v) => v === true,
        () => false,
      );
    const [game, gpuEco, tablet, gamepad] = await Promise.all([
      flag('get_game_active'),
      flag('get_gpu_eco_active'),
      flag('get_tablet_active'),
      flag('get_gamepad_active'),
    ]);
    let relayout = false;
    if (!this.gameEventCame) {
      this.gameActive = game;
      this.gpuEco = gpuEco || game;
      for (const e of this.bothEngines()) e.setGameActive?.(this.gameActive || this.gpuEco);
      relayout = true;
    }
    if (!this.tabletEventCame) {
      this.tabletActive = tablet;
      for (const e of this.bothEngines()) e.setTabletActive?.(this.effectiveTablet());
    }
    if (!this.gamepadEventCame) {
      this.gamepadActive = gamepad;
      for (const e of this.bothEngines()) e.setGamepadActive?.(this.effectiveGamepad());
      relayout = true;
    }
    if (relayout) {
      for (const e of this.bothEngines()) e.setHeadphones?.(this.effectiveHeadphones());
      this.parts.notices.layoutBubbles();
    }
  }

  markGamepadEvent(): void {
    this.gamepadEventCame = true;
  }

  // ---- native events ----

  private onGameActive(payload: unknown): void {
    const p = (payload ?? {}) as { active?: unknown; gpuEco?: unknown };
    this.gameEventCame = true;
    this.gameActive = p.active === true;
    this.gpuEco = p.gpuEco === true || this.gameActive;
    for (const e of this.bothEngines()) {
      e.setGameActive?.(this.gameActive || this.gpuEco);
      e.setHeadphones?.(this.effectiveHeadphones());
    }
    this.parts.notices.layoutBubbles();
  }

  private onTabletActive(payload: unknown): void {
    this.tabletEventCame = true;
    this.tabletActive = (payload as { active?: unknown } | null)?.active === true;
    for (const e of this.bothEngines()) e.setTabletActive?.(this.effectiveTablet());
  }

  /** The pet went away (hidden, or the pause guard): nothing the user started may linger. */
  resetInteractions(): void {
    this.input.endHoverFade(true);
    this.input.releasePointerKey(false);
    this.input.clearKeyHover();
    const a = this.parts.activities;
    a.endTreat();
    a.stopFishing();
    a.stopCafe();
    a.closeTailPicker();
    if (this.parts.menu.isOpen()) this.parts.menu.close();
  }

  private onPrivacy(on: boolean): void {
    this.privacy = on;
    if (on) {
      this.input.endHoverFade(true);
      this.input.releasePointerKey(false);
      this.input.clearKeyHover();
      this.parts.activities.endTreat();
      this.parts.activities.stopCafe();
    }
    for (const e of this.bothEngines()) e.setPrivacyMode?.(on);
    this.parts.bubbles.setPrivacyMode(on);
    this.parts.activities.refreshKnittingBubble();
  }

  private onDisplaySleep(asleep: boolean): void {
    if (asleep === this.displayAsleep) return;
    this.displayAsleep = asleep;
    this.parts.activities.onDisplaySleep(asleep);
    for (const e of this.bothEngines()) e.setDisplaySleeping?.(asleep);
    if (this.is3DShown()) {
      if (asleep) this.engine3d()?.stop?.();
      else this.engine3d()?.start?.();
    }
    if (!asleep) this.parts.sound.onSystemResume();
  }

  private async captureSnapshot(payload: unknown): Promise<void> {
    const p = (payload ?? {}) as {
      reqId?: unknown;
      pose?: unknown;
      width?: unknown;
      height?: unknown;
    };
    if (typeof p.reqId !== 'number') return;
    const pose = typeof p.pose === 'string' && SNAPSHOT_POSES.has(p.pose) ? p.pose : 'exhausted';
    const size = (v: unknown, fallback: number) => (typeof v === 'number' && v > 0 ? v : fallback);
    const mode = this.is3DShown() ? '3d' : '2d';
    let dataUrl = '';
    try {
      const engine = mode === '3d' ? this.engine3d() : this.engine2d();
      const shot =
        mode === '3d'
          ? engine?.capturePoseDataUrl?.(pose, size(p.width, 960), size(p.height, 640))
          : engine?.capturePoseDataUrl?.(pose);
      dataUrl = (await shot) ?? '';
    } catch {
      dataUrl = '';
    }
    const breed = this.settings.catBreed || 'black';
    await this.bridge
      .invoke('skill_deliver_cat_snapshot', { reqId: p.reqId, dataUrl, mode, breed })
      .catch(() => {});
  }

  private showWorkdayReminder(payload: unknown): void {
    const p = (payload ?? {}) as {
      skillId?: unknown;
      totalKeys?: unknown;
      clockOutTime?: unknown;
      autoOpen?: unknown;
    };
    if (typeof p.skillId !== 'string' || !p.skillId) return;
    const skillId = p.skillId;
    const keys = typeof p.totalKeys === 'number' ? p.totalKeys : 0;
    const text = this.i18n.translateText(
      p.autoOpen ? 'skills.workday_auto_opened' : 'skills.workday_reminder_toast',
      {
        time: typeof p.clockOutTime === 'string' ? p.clockOutTime : '',
        keys: keys.toLocaleString(),
      },
    );
    const doc = this.env.document;
    let pill = doc.getElementById('skill-workday-pill') as HTMLButtonElement | null;
    if (!pill) {
      pill = doc.createElement('button');
      pill.id = 'skill-workday-pill';
      pill.type = 'button';
      pill.style.cssText = [
        'position:fixed',
        'top:8px',
        'left:50%',
        'transform:translateX(-50%)',
        'z-index:90',
        'max-width:92%',
        'padding:6px 12px',
        'border-radius:999px',
        'border:1px solid rgba(167,139,250,0.48)',
        'background:rgba(28,24,42,0.92)',
        'color:#f4f0ff',
        'font-size:11.5px',
        'font-weight:600',
        'white-space:nowrap',
        'overflow:hidden',
        'text-overflow:ellipsis',
        'box-shadow:0 8px 22px rgba(0,0,0,0.34)',
        'cursor:pointer',
      ].join(';');
      doc.body.appendChild(pill);
    }
    const button = pill;
    // The skill's own id and texts are shown as text only.
    button.textContent = text;
    button.hidden = false;
    button.onclick = () => {
      button.hidden = true;
      void this.bridge.invoke('skills_open_window', { id: skillId }).catch(() => {});
    };
    clearTimeout(this.workdayTimer);
    this.workdayTimer = setTimeout(() => {
      button.hidden = true;
    }, WORKDAY_PILL_MS);
  }
}
