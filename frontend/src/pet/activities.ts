// The pet page's activities: treat feeding on the shown engine and the fishing game, kept
// exclusive, their progress in local storage and on the native side, and the treat pill.

import { hasHandover } from '../models/catEngine';
import {
  type CatchId,
  type FishingSnapshot,
  CATCH_IDS,
  cloneFishingSnapshot,
  consumeTreat,
  countTypingForCasts,
  hasStoredFishing,
  hasTreat,
  isModifierVk,
  loadFishingSnapshot,
  mergeFishingSnapshots,
  normalizeBagFlavor,
  normalizeFishingSnapshot,
  normalizeRuleMode,
  saveFishingSnapshot,
} from '../activities/fishingState';
import { LUCKY_CASTS } from '../activities/fishingGame';
import {
  KNITTING_STORAGE_KEY,
  type KnittingChannel,
  type KnittingRecord,
  hasStoredKnitting,
  joinKnittingChannel,
  loadKnitting,
  mergeKnitting,
  normalizeKnitting,
  saveKnitting,
} from '../models/knittingState';
import { FishingScene, type FishingSceneHost } from '../activities/fishingScene';
import type { Fishing2DHook } from '../engine2d/engine';
import { wants3D } from './engines';
import type { DesktopCafeController } from '../cafe/desktopCafe';
import { isActivityStage3D } from '../engine3d/activityStage';
import { normalizeVolume } from '../sound/engine';
import { type ImportedSkin, isImportedCharacter } from '../wardrobe/model';
import { EVENTS } from '../shell/events';
import { treatFlavor } from '../sound';
import type { AudioContextFactory } from '../sound/newContext';
import { FishingAudio } from '../activities/fishingAudio';
import { acceptsSlot } from '../models/catModel';
import { hasHeadTop } from './wornSet';
import type { Activities } from './parts';
import type { PetController } from './controller';
import type { CatEngine } from './types';

const SPECIAL_CATS = new Set(['fintoro', 'rivad']);
const CAFE_ACTIVE_KEY = 'purrlin_cafe_active_v1';
const FEEDABLE = new Set(['chicken', 'salmon', 'bonito', 'lobster']);
const LOCAL_WRITE_MS = 300;
const DISPOSE_AFTER_MS = 8000;
const SECOND_TRIM_MS = 1800;
const NARROW_PILL_PX = 250;
const KNIT_SYNC_MS = 15000;

interface KnitEngine extends CatEngine {
  setKnittingState?(state: unknown): void;
  setSantaHatVisible?(on: boolean, animate?: boolean): void;
  setCrownVisible?(on: boolean): void;
  onKnittingChange?: ((state: unknown, reason: string) => void) | null;
}

interface TreatStatus {
  active?: boolean;
  flavor?: string;
  amount?: number;
  phase?: string;
  fedCount?: number;
  autoDemo?: boolean;
}

interface TreatEngine extends CatEngine {
  startTreatMode?(flavor: string): void;
  stopTreatMode?(): void;
  getTreatStatus?(): TreatStatus;
  onTreatUpdate?: ((status: TreatStatus) => void) | null;
}

export interface ActivityDeps {
  page(): PetController;
  document: Document;
  window: Window;
  storage: Storage | null;
  translate(key: string, values?: Record<string, string | number>): string;
  /** Makes the fishing game's own audio contexts (the browser's, when not given). */
  audioContext?: AudioContextFactory;
}

export class PetActivities implements Activities {
  private treat = false;
  private flavor = 'tuna';
  /** Per engine, the highest fed count seen: a count reported twice is one treat. */
  private readonly fedSeen = new WeakMap<object, number>();
  private guard = false;
  fishing: FishingSnapshot;
  private scene: FishingScene | null = null;
  private sceneEngine: object | null = null;
  private scene3d = false;
  private fishLoading: Promise<void> | null = null;
  /** Fishing waits for the 3D cat to come on screen. */
  private fishResume: { catchId?: CatchId } | null = null;
  private localTimer: ReturnType<typeof setTimeout> | undefined;
  private idleTimers: ReturnType<typeof setTimeout>[] = [];
  private cafe: DesktopCafeController | null = null;
  private cafeEngine: object | null = null;
  private cafeOn = false;
  private cafeWait = false;
  private cafeLoading: Promise<void> | null = null;
  knitting: KnittingRecord;
  private knitSyncedAt = -Infinity;
  private knitChannel: KnittingChannel | null = null;

  constructor(private readonly deps: ActivityDeps) {
    this.fishing = loadFishingSnapshot(deps.storage);
    this.knitting = loadKnitting(deps.storage);
  }

  private get page(): PetController {
    return this.deps.page();
  }
  private byId(id: string): HTMLElement | null {
    return this.deps.document.getElementById(id);
  }
  private invoke(cmd: string, args: Record<string, unknown> = {}): void {
    void this.page.bridge.invoke(cmd, args).catch(() => {});
  }
  private special(): boolean {
    return SPECIAL_CATS.has(this.page.settings.catBreed);
  }

  // ---- start-up ----

  adoptStartState(fishing: unknown, knitting: unknown): { fishing: unknown; knitting: unknown } {
    const native = typeof fishing === 'object' && fishing !== null && !Array.isArray(fishing);
    if (native)
      this.fishing = hasStoredFishing(this.deps.storage)
        ? mergeFishingSnapshots(fishing, this.fishing)
        : normalizeFishingSnapshot(fishing);
    this.fishing.active = false;
    const local = loadKnitting(this.deps.storage);
    const nativeKnitting =
      typeof knitting === 'object' && knitting !== null && !Array.isArray(knitting);
    const knit = !nativeKnitting
      ? local
      : hasStoredKnitting(this.deps.storage)
        ? mergeKnitting(normalizeKnitting(knitting), local)
        : normalizeKnitting(knitting);
    this.knitting = knit;
    this.listenKnitting();
    (this.page.engine3d?.() as KnitEngine | null | undefined)?.setKnittingState?.(knit);
    return { fishing: cloneFishingSnapshot(this.fishing), knitting: knit };
  }

  // ---- knitting ----

  crownWorn(): boolean {
    return this.fishing.crownUnlocked && this.fishing.wearCrown;
  }
  hatWorn(): boolean {
    return this.knitting.santaHatUnlocked && this.knitting.wearSantaHat && !this.crownWorn();
  }

  private setKnitting(record: KnittingRecord): void {
    this.knitting = record;
    this.page.knittingState = record;
  }

  /** Local storage, the native file and the other pages; progress at most every 15 s. */
  syncKnitting(now: boolean): void {
    const t = Date.now();
    if (!now && t - this.knitSyncedAt < KNIT_SYNC_MS) return;
    this.knitSyncedAt = t;
    saveKnitting(this.deps.storage, this.knitting);
    if (this.page.loaded) this.invoke('sync_knitting_state', { snapshot: this.knitting });
    this.knitChannel?.post(this.knitting);
  }

  private listenKnitting(): void {
    if (this.knitChannel) return;
    const w = this.deps.window;
    this.knitChannel = joinKnittingChannel(w, (state) => this.applyExternalKnitting(state));
    w.addEventListener?.('storage', (e: StorageEvent) => {
      if (e.key !== KNITTING_STORAGE_KEY || e.newValue === null) return;
      try {
        this.applyExternalKnitting(JSON.parse(e.newValue));
      } catch {
        // not a record
      }
    });
    const close = this.byId('btn-santa-hat-bubble-close');
    close?.addEventListener('click', (e) => {
      e.stopPropagation();
      this.dismissKnittingBubble();
    });
    for (const kind of ['pointerdown', 'mousedown', 'click'])
      this.byId('santa-hat-bubble')?.addEventListener(kind, (e) => e.stopPropagation());
  }

  /** The 3D engine was made: it takes the record and reports its knitting back. */
  attachKnitting(engine: CatEngine): void {
    const e = engine as KnitEngine;
    e.onKnittingChange = (state, reason) => this.onKnittingChange(state, reason);
    e.setKnittingState?.(this.knitting);
    e.setCrownVisible?.(this.crownWorn());
  }

  private onKnittingChange(state: unknown, reason: string): void {
    const v = (typeof state === 'object' && state !== null ? state : {}) as Record<string, unknown>;
    this.setKnitting(
      normalizeKnitting({
        enabled: v.enabled,
        totalSeconds: v.totalSeconds,
        santaHatUnlocked: v.santaHatUnlocked,
        wearSantaHat: v.wearSantaHat,
        santaHatBubbleDismissed: v.santaHatBubbleDismissed,
        sessionsCount: v.sessionsCount,
      }),
    );
    this.syncKnitting(reason !== 'progress');
    if (reason !== 'unlocked' && reason !== 'hat') return;
    if (this.knitting.santaHatUnlocked && this.knitting.wearSantaHat) this.takeCrownOff(false);
    this.showHats2D();
    this.page.parts.engines.reapply?.();
    this.refreshKnittingBubble();
    this.page.parts.notices.layoutBubbles();
  }

  /** A record from another page: merged in, the hats follow; no sync of its own. */
  applyExternalKnitting(state: unknown): void {
    const before = this.knitting;
    this.setKnitting(mergeKnitting(before, state));
    const k = this.knitting;
    if (k.santaHatUnlocked && k.wearSantaHat) this.takeCrownOff(false);
    const e3 = this.page.engine3d() as KnitEngine | null;
    if (before.santaHatUnlocked === k.santaHatUnlocked && before.wearSantaHat !== k.wearSantaHat)
      e3?.setSantaHatVisible?.(k.wearSantaHat, true);
    else e3?.setKnittingState?.(k);
    this.showHats2D();
    this.page.parts.engines.reapply?.();
    this.refreshKnittingBubble();
    this.page.parts.notices.layoutBubbles();
  }

  /** The crown comes off (the hat goes on); `engines` also tells the 3D engine. */
  private takeCrownOff(engines: boolean): void {
    if (!this.crownWorn()) return;
    this.fishing.wearCrown = false;
    for (const e of this.page.bothEngines() as KnitEngine[])
      if (engines || e !== this.page.engine3d()) e.setCrownVisible?.(false);
    this.scene?.refresh();
    this.syncFishing(true);
  }

  /** A new head-top piece was put on in the wardrobe: the crown and the hat make room for it. */
  headTopChosen(): void {
    this.takeCrownOff(true);
    this.takeHatOff();
    this.showHats2D();
  }

  /** The crown goes on: the hat comes off everywhere. */
  private takeHatOff(): void {
    if (!this.knitting.wearSantaHat) return;
    this.setKnitting({ ...this.knitting, wearSantaHat: false });
    (this.page.engine3d() as KnitEngine | null)?.setKnittingState?.(this.knitting);
    this.syncKnitting(true);
  }

  private showHats2D(): void {
    const e2 = this.page.engine2d() as KnitEngine | null;
    e2?.setCrownVisible?.(this.crownWorn());
    e2?.setSantaHatVisible?.(this.hatWorn());
  }

  private dismissKnittingBubble(): void {
    this.setKnitting({ ...this.knitting, santaHatBubbleDismissed: this.knitting.santaHatUnlocked });
    (this.page.engine3d() as KnitEngine | null)?.setKnittingState?.(this.knitting);
    this.syncKnitting(true);
    this.refreshKnittingBubble();
    this.page.parts.notices.layoutBubbles();
  }

  // ---- treats ----

  treatMode(): boolean {
    return this.treat;
  }

  startTreat(flavorIn: unknown): void {
    const page = this.page;
    const raw = typeof flavorIn === 'string' ? flavorIn : page.settings.treatFlavor;
    const flavor = FEEDABLE.has(raw) ? raw : 'chicken';
    if (page.privacy || this.special() || !hasTreat(this.fishing, flavor)) {
      this.invoke('set_treat_active', { active: false });
      return;
    }
    this.stopFishing();
    if (page.parts.menu.isOpen()) page.parts.menu.close();
    page.parts.activities.closeTailPicker();
    this.flavor = flavor;
    this.treat = true;
    for (const c of this.canvases()) c.classList.add('treat-mode');
    this.invoke('set_treat_active', { active: true });
    const shown = page.activeEngine() as TreatEngine | null;
    this.guard = true;
    try {
      for (const e of page.bothEngines() as TreatEngine[]) {
        this.hookTreat(e);
        if (e !== shown) e.stopTreatMode?.();
      }
      shown?.startTreatMode?.(flavor);
    } finally {
      this.guard = false;
    }
    this.updatePill(shown?.getTreatStatus?.() ?? null);
    this.refreshKnittingBubble();
  }

  endTreat(stopEngines = true): void {
    const was = this.treat;
    this.treat = false;
    for (const c of this.canvases()) c.classList.remove('treat-mode');
    if (stopEngines) {
      this.guard = true;
      try {
        for (const e of this.page.bothEngines() as TreatEngine[]) e.stopTreatMode?.();
      } finally {
        this.guard = false;
      }
    }
    this.updatePill(null);
    if (was || stopEngines) this.invoke('set_treat_active', { active: false });
    this.refreshKnittingBubble();
  }

  private hookTreat(e: TreatEngine): void {
    if (!this.fedSeen.has(e)) this.fedSeen.set(e, e.getTreatStatus?.().fedCount ?? 0);
    e.onTreatUpdate = (status) => this.onTreatUpdate(e, status);
  }

  private onTreatUpdate(engine: TreatEngine, status: TreatStatus): void {
    const fed = typeof status.fedCount === 'number' ? status.fedCount : 0;
    if (fed > (this.fedSeen.get(engine) ?? 0)) {
      this.fedSeen.set(engine, fed);
      if (!status.autoDemo) {
        const flavor = status.flavor ?? this.flavor;
        this.invoke('record_treat_fed', { flavor });
        consumeTreat(this.fishing, flavor);
        this.fishing.luckyCastsLeft = LUCKY_CASTS;
        this.scene?.refresh();
        if (this.scene?.isActive()) this.scene.onTreatFeedingFinished();
        this.syncFishing(true);
      }
    }
    if (engine !== this.page.activeEngine()) return;
    if (status.flavor) this.flavor = status.flavor;
    if (!status.active) {
      if (this.guard) return;
      if (this.treat) this.endTreat(false);
      else this.updatePill(null);
      return;
    }
    this.updatePill(status);
  }

  private canvases(): HTMLElement[] {
    return ['pet-canvas', 'pet-canvas-3d']
      .map((id) => this.byId(id))
      .filter((c): c is HTMLElement => c !== null);
  }

  private updatePill(status: TreatStatus | null): void {
    const pill = this.byId('treat-hud-pill');
    if (!pill) return;
    if (!status || !status.active) {
      pill.classList.add('hidden');
      return;
    }
    const f = treatFlavor(status.flavor ?? this.flavor);
    const pct = Math.round(Math.min(1, Math.max(0, status.amount ?? 0)) * 100);
    pill.classList.remove('hidden');
    pill.dataset.phase = status.phase ?? '';
    const dot = this.byId('treat-hud-dot');
    if (dot) dot.style.background = f.tubePrimary;
    const fill = this.byId('treat-hud-bar-fill');
    if (fill) {
      fill.style.width = `${pct}%`;
      fill.style.background = `linear-gradient(90deg, ${f.tubePrimary}, ${f.pureeColor})`;
    }
    const text = this.byId('treat-hud-text');
    if (!text) return;
    const tr = this.deps.translate;
    const narrow = this.deps.window.innerWidth < NARROW_PILL_PX;
    const phase = status.phase;
    if (narrow)
      text.textContent =
        phase === 'licking'
          ? `😋 ${pct}%`
          : phase === 'impatient'
            ? '💢'
            : phase === 'afterglow'
              ? '✨ 💛'
              : `${f.icon} ${pct}%`;
    else
      text.textContent =
        phase === 'licking'
          ? tr('toast.treat_hint_licking', { pct })
          : phase === 'impatient'
            ? tr('toast.treat_hint_impatient')
            : phase === 'afterglow'
              ? tr('toast.treat_hint_afterglow')
              : tr('toast.treat_hint_track');
  }

  // ---- fishing ----

  fishingActive(): boolean {
    return this.scene?.isActive() === true;
  }

  startFishing(catchId?: CatchId): void {
    const page = this.page;
    this.clearIdleTimers();
    this.fishResume = null;
    if (page.privacy) {
      this.invoke('set_fishing_active', { active: false });
      return;
    }
    this.endTreat(this.treat);
    if (this.cafeActive()) this.stopCafe();
    if (page.parts.menu.isOpen()) page.parts.menu.close();
    page.parts.activities.closeTailPicker();
    const e3 = page.engine3d();
    if (hasHandover(e3)) e3.cancelHandover();
    if (page.peekEdge !== 'none') this.invoke('set_peek_edge', { edge: 'none' });
    const want3d = wants3D(page, page.parts.engines.isUnavailable?.() === true, false);
    if (want3d && !page.is3DShown()) {
      // Fishing starts once the 3D cat is on screen.
      this.fishResume = { catchId };
      page.parts.engines.refresh();
      return;
    }
    if (this.fishLoading) return;
    this.fishLoading = this.openFishing(want3d, catchId).finally(() => (this.fishLoading = null));
  }

  /** Builds (or reuses) the controller for the shown engine and starts it. */
  private async openFishing(in3d: boolean, catchId?: CatchId): Promise<void> {
    const page = this.page;
    const canvas = this.byId('fishing-hud-canvas') as HTMLCanvasElement | null;
    const bar = this.byId('fishing-top-bar');
    const engine = in3d ? page.engine3d() : page.engine2d();
    if (!canvas || !bar) {
      this.invoke('set_fishing_active', { active: false });
      return;
    }
    if (this.scene && (this.sceneEngine !== engine || this.scene3d !== in3d)) this.disposeFishing();
    if (!this.scene) {
      const host: FishingSceneHost = {
        canvas,
        topBar: bar,
        window: this.deps.window,
        translate: this.deps.translate,
        sound: new FishingAudio(
          {
            isSoundMuted: () => !page.soundAllowed(),
            getSoundVolume: () => normalizeVolume(page.settings.soundVolume),
          },
          this.deps.audioContext,
        ),
        onSnapshotChange: () => this.syncFishing(true),
        onExitRequested: () => this.stopFishing(),
        isPaused: () => this.page.privacy || this.treat,
        crownChoice: this.byId('fishing-crown-choice'),
        onWearCrownChange: (wear) => this.wearCrown(wear),
        hasCustomHeadAccessory: () => this.wearsHeadPiece(),
        isSpecialBreed: () => this.special(),
        catBreed: () => String(this.page.settings.catBreed ?? ''),
        headPoint: () => this.headPoint2D(),
      };
      try {
        if (in3d) {
          const { DesktopFishingController } = await import('../activities/fishing3d');
          if (!isActivityStage3D(engine) || page.engine3d() !== engine) {
            this.invoke('set_fishing_active', { active: false });
            return;
          }
          this.scene = new DesktopFishingController(
            engine,
            { ...host, document: this.deps.document },
            this.fishing,
          );
        } else {
          const e2 = engine as
            (CatEngine & { setFishing2DHook?(h: Fishing2DHook | null): void }) | null;
          this.scene = new FishingScene(
            {
              ...host,
              setFishing2DHook: e2?.setFishing2DHook ? (h) => e2.setFishing2DHook?.(h) : undefined,
              logicalToCss: (p) => this.logicalToCss2D(p),
              isWhale: () => this.page.settings.catBreed === 'fintoro',
            },
            this.fishing,
          );
        }
      } catch (e) {
        console.error(`[Purrlin-Fishing] failed to load ${in3d ? '3D' : '2D'} fishing module:`, e);
        this.invoke('set_fishing_active', { active: false });
        return;
      }
      this.sceneEngine = engine;
      this.scene3d = in3d;
    }
    const scene = this.scene;
    scene.start();
    if (catchId) scene.triggerBite(catchId);
    this.fishing.active = true;
    for (const c of this.canvases()) c.classList.add('fishing-mode');
    page.parts.bubbles.syncExternalActivityState();
    this.invoke('set_fishing_active', { active: true });
    this.syncFishing(true);
    this.refreshKnittingBubble();
  }

  /** A point of the 2D stage in the HUD canvas's CSS pixels. */
  private logicalToCss2D(p: { x: number; y: number }): { x: number; y: number } | null {
    const e = this.page.engine2d() as
      | (CatEngine & {
          getLogicalViewportTransform?(): {
            scale: number;
            offsetX: number;
            offsetY: number;
            dpr: number;
          };
        })
      | null;
    const v = e?.getLogicalViewportTransform?.();
    if (!v || !(v.dpr > 0)) return null;
    return { x: (p.x * v.scale + v.offsetX) / v.dpr, y: (p.y * v.scale + v.offsetY) / v.dpr };
  }

  /** The 2D cat's crown point in the HUD canvas's CSS pixels. */
  private headPoint2D(): { x: number; y: number } | null {
    const e = this.page.engine2d() as
      (CatEngine & { getCrownPoint?(): { x: number; y: number } | null }) | null;
    const c = e?.getCrownPoint?.();
    return c ? this.logicalToCss2D(c) : null;
  }

  /**
   * A head-top piece this cat may wear is on (built in, an uploaded or painted picture, or a
   * community piece): the fishing game leaves its straw hat off.
   */
  wearsHeadPiece(): boolean {
    const page = this.page;
    const set = page.wardrobe.activeAccessories;
    return (
      acceptsSlot(String(page.settings.catBreed ?? ''), 'headTop') &&
      typeof set === 'object' &&
      set !== null &&
      hasHeadTop(set as Record<string, unknown>)
    );
  }

  /** The game put the crown on or took it off: the hat makes way and the look is drawn anew. */
  private wearCrown(wear: boolean): void {
    const s = this.fishing;
    s.wearCrown = s.crownUnlocked && wear;
    if (s.wearCrown) this.takeHatOff();
    for (const e of this.page.bothEngines() as KnitEngine[]) e.setCrownVisible?.(s.wearCrown);
    this.showHats2D();
    this.page.parts.engines.reapply?.();
    this.syncFishing(true);
  }

  private disposeFishing(): void {
    const scene = this.scene;
    if (!scene) return;
    this.scene = null;
    this.sceneEngine = null;
    try {
      const free = (scene as { dispose?: () => void }).dispose;
      if (free) free.call(scene);
      else scene.stop();
    } catch {
      // a half-built scene has nothing more to free
    }
    if (this.scene3d)
      (
        this.page.engine3d() as { onExternalResourcesDisposed?(): void } | null
      )?.onExternalResourcesDisposed?.();
    for (const c of this.canvases()) c.classList.remove('fishing-mode');
  }

  stopFishing(): void {
    this.fishResume = null;
    if (!this.scene?.isActive()) return;
    this.scene.stop();
    for (const c of this.canvases()) c.classList.remove('fishing-mode');
    this.fishing.active = false;
    this.invoke('set_fishing_active', { active: false });
    this.syncFishing(true);
    this.page.parts.bubbles.syncExternalActivityState();
    this.refreshKnittingBubble();
    this.clearIdleTimers();
    this.idleTimers.push(
      setTimeout(() => {
        if (this.fishingActive() || !this.scene) return;
        this.disposeFishing();
        this.invoke('trim_idle_memory', { force: true });
        this.idleTimers.push(
          setTimeout(() => {
            if (!this.fishingActive() && !this.scene)
              this.invoke('trim_idle_memory', { force: true });
          }, SECOND_TRIM_MS),
        );
      }, DISPOSE_AFTER_MS),
    );
  }

  private clearIdleTimers(): void {
    for (const t of this.idleTimers.splice(0)) clearTimeout(t);
  }

  /** Sends the record to the native side and local storage; small changes are batched. */
  syncFishing(now: boolean): void {
    if (!this.page.loaded) return;
    const write = () => {
      this.localTimer = undefined;
      saveFishingSnapshot(this.deps.storage, this.fishing);
      this.invoke('sync_fishing_state', { snapshot: cloneFishingSnapshot(this.fishing) });
    };
    if (now) {
      clearTimeout(this.localTimer);
      write();
    } else if (this.localTimer === undefined) {
      this.localTimer = setTimeout(write, LOCAL_WRITE_MS);
    }
  }

  isNeverCountingKey(vk: number): boolean {
    return isModifierVk(vk);
  }

  countFishingKey(vk: number): void {
    this.count({ kind: 'key', vk });
  }

  countFishingClick(): void {
    this.count({ kind: 'mouse' });
  }

  private count(input: { kind: 'key' | 'mouse'; vk?: number }): void {
    const before = this.fishing.typingTotalKeys;
    const earned = countTypingForCasts(this.fishing, {
      ...input,
      privacyActive: this.page.privacy,
    });
    if (this.fishing.typingTotalKeys === before) return;
    if (earned > 0) this.scene?.notifyEarnedCast(earned);
    else this.scene?.refresh();
    this.syncFishing(earned > 0);
  }

  fishingCommand(payload: unknown): void {
    if (typeof payload !== 'object' || payload === null) return;
    const cmd = payload as Record<string, unknown>;
    if (typeof cmd.action !== 'string') return;
    const s = this.fishing;
    const game = this.scene?.isActive() ? this.scene.game : null;
    switch (cmd.action) {
      case 'start':
        return this.startFishing();
      case 'summon-test':
        return this.startFishing(
          CATCH_IDS.includes(cmd.catchId as CatchId) ? (cmd.catchId as CatchId) : undefined,
        );
      case 'stop':
        return this.stopFishing();
      case 'cafe-start':
        return this.startCafe();
      case 'cafe-stop':
        return this.stopCafe();
      case 'cafe-toggle':
        return this.cafeActive() ? this.stopCafe() : this.startCafe();
      case 'set-rule-mode':
      case 'set-typing-count': {
        const mode =
          cmd.action === 'set-rule-mode'
            ? normalizeRuleMode(cmd.mode)
            : cmd.enabled === true
              ? 'focus'
              : 'casual';
        s.ruleMode = mode;
        s.typingCountEnabled = mode === 'focus';
        break;
      }
      case 'set-play-mode':
        if (cmd.mode !== 'companion' && cmd.mode !== 'manual') return;
        if (game) game.setPlayMode(cmd.mode);
        else s.playMode = cmd.mode;
        break;
      case 'set-reel-mode':
        s.reelMode = 'bar';
        break;
      case 'set-scene':
        s.sceneId = 'boat';
        break;
      case 'exchange-treat': {
        const f = normalizeBagFlavor(cmd.flavor);
        if (s.ingredients[f] < 1) return;
        s.ingredients[f] -= 1;
        s.treatBag[f] += 1;
        break;
      }
      case 'feed-treat': {
        const f = normalizeBagFlavor(cmd.flavor);
        if (this.page.privacy || this.special() || !hasTreat(s, f)) break;
        this.stopFishing();
        return this.startTreat(f);
      }
      case 'toggle-crown':
        if (!s.crownUnlocked) return;
        if (game)
          return this.scene!.setWearCrown(typeof cmd.wear === 'boolean' ? cmd.wear : !s.wearCrown);
        s.wearCrown = typeof cmd.wear === 'boolean' ? cmd.wear : !s.wearCrown;
        if (s.wearCrown) this.takeHatOff();
        for (const e of this.page.bothEngines() as KnitEngine[]) e.setCrownVisible?.(s.wearCrown);
        this.showHats2D();
        this.page.parts.engines.reapply?.();
        break;
      case 'toggle-gold-rod':
        if (!s.goldRodUnlocked) return;
        if (game)
          return this.scene!.setUseGoldRod(typeof cmd.use === 'boolean' ? cmd.use : !s.useGoldRod);
        s.useGoldRod = typeof cmd.use === 'boolean' ? cmd.use : !s.useGoldRod;
        break;
      default:
        return;
    }
    this.scene?.refresh();
    this.syncFishing(true);
  }

  refreshFishingTexts(): void {
    if (this.scene?.isActive()) this.scene.refreshLocale();
  }

  fishingVisualBounds(): { left: number; right: number } | null {
    return this.scene?.isActive() ? this.scene.getVisualHorizontalBounds() : null;
  }

  onDisplaySleep(asleep: boolean): void {
    this.scene?.onDisplaySleep(asleep);
  }

  // ---- the café ----

  cafeActive(): boolean {
    return this.cafeOn || this.cafe?.isActive() === true;
  }

  /** The café runs or waits for the 3D cat, and this cat can serve in it. */
  cafeWants3D(): boolean {
    return (this.cafeWait || this.cafeActive()) && this.cafeAllowedCat();
  }

  private cafeAllowedCat(): boolean {
    const page = this.page;
    if (this.special()) return false;
    const skins = Array.isArray(page.wardrobe.importedSkins)
      ? (page.wardrobe.importedSkins as ImportedSkin[])
      : [];
    const skin = skins.find((x) => x && x.id === page.settings.catBreed);
    return !(skin && isImportedCharacter(skin));
  }

  /** The 3D cat came on screen: a café waiting for it opens now. */
  on3DShown(): void {
    if (this.cafeWait) this.startCafe();
    const resume = this.fishResume;
    if (resume) this.startFishing(resume.catchId);
  }

  startCafe(): void {
    const page = this.page;
    if (page.privacy || !this.cafeAllowedCat() || page.parts.engines.isUnavailable?.() === true)
      return;
    if (this.cafeActive()) return;
    this.endTreat(this.treat);
    this.stopFishing();
    if (page.parts.menu.isOpen()) page.parts.menu.close();
    page.parts.activities.closeTailPicker();
    const e3 = page.engine3d();
    if (hasHandover(e3)) e3.cancelHandover();
    if (page.peekEdge !== 'none') this.invoke('set_peek_edge', { edge: 'none' });
    if (!page.is3DShown()) {
      this.cafeWait = true;
      page.parts.engines.refresh();
      return;
    }
    if (this.cafeLoading) return;
    this.cafeLoading = this.openCafe().finally(() => (this.cafeLoading = null));
  }

  private async openCafe(): Promise<void> {
    const page = this.page;
    const engine = page.engine3d();
    let cafe: DesktopCafeController | null = null;
    try {
      if (this.cafe && this.cafeEngine === engine) cafe = this.cafe;
      else {
        this.disposeCafe();
        const { DesktopCafeController } = await import('../cafe/desktopCafe');
        const canvas = this.byId('cafe-hud-canvas') as HTMLCanvasElement | null;
        const bar = this.byId('cafe-top-bar');
        if (isActivityStage3D(engine) && canvas && bar && page.engine3d() === engine)
          cafe = new DesktopCafeController(
            engine,
            canvas,
            bar,
            {
              onExitRequested: () => this.stopCafe(),
              onDragWindowRequested: () => void page.input.startPageDrag(),
              isSoundMuted: () => !page.soundAllowed(),
              getSoundVolume: () => normalizeVolume(page.settings.soundVolume),
              isPrivacyActive: () => page.privacy,
              onSnapshotChange: () => {
                if (this.cafeActive()) this.publishCafe();
              },
              storage: this.deps.storage,
            },
            this.byId('cafe-latte-studio'),
          );
      }
    } catch (e) {
      console.error('[Purrlin-Cafe] failed to load desktop cafe module:', e);
    }
    if (!cafe || !page.is3DShown() || page.engine3d() !== engine) {
      this.cafeWait = false;
      return;
    }
    this.cafe = cafe;
    this.cafeEngine = engine;
    this.cafeWait = false;
    this.cafeOn = true;
    this.invoke('plugin:window|show');
    this.invoke('set_fishing_active', { active: true });
    cafe.start();
    this.publishCafe();
    page.parts.bubbles.syncExternalActivityState();
    this.refreshKnittingBubble();
  }

  stopCafe(): void {
    const was = this.cafeActive();
    this.cafeWait = false;
    if (this.cafe?.isActive()) this.cafe.stop();
    this.cafeOn = false;
    if (!was) return;
    if (!this.fishingActive()) this.invoke('set_fishing_active', { active: false });
    this.publishCafe();
    const page = this.page;
    page.parts.bubbles.syncExternalActivityState();
    this.refreshKnittingBubble();
    if (page.settings.renderMode === '2d' && page.is3DShown()) page.parts.engines.refresh();
  }

  private disposeCafe(): void {
    this.cafe?.dispose();
    this.cafe = null;
    this.cafeEngine = null;
  }

  cafeTyping(): void {
    if (this.cafeActive()) this.cafe?.onTypingActivity();
  }

  /** The page's own café event, and the flag other pages read at start. */
  private publishCafe(): void {
    const active = this.cafeActive();
    try {
      this.deps.storage?.setItem(CAFE_ACTIVE_KEY, active ? '1' : '0');
    } catch {
      // storage refused: the event still goes out
    }
    const todayCups = this.cafe?.getSnapshot().todayCups ?? 0;
    void this.page.bridge
      .invoke('plugin:event|emit', { event: EVENTS.cafeState, payload: { active, todayCups } })
      .catch(() => {});
  }

  refreshKnittingBubble(): void {
    const bubble = this.byId('santa-hat-bubble');
    if (!bubble) return;
    const k = this.knitting;
    const show =
      k.santaHatUnlocked &&
      !k.santaHatBubbleDismissed &&
      !this.page.privacy &&
      !this.treat &&
      !this.fishingActive() &&
      !this.cafeActive() &&
      !this.page.parts.activities.tailPickerOpen();
    const text = this.byId('santa-hat-bubble-text');
    if (text) text.textContent = this.deps.translate('knitting.unlock_bubble');
    const close = this.byId('btn-santa-hat-bubble-close');
    if (close) {
      const title = this.deps.translate('knitting.close_title');
      close.title = title;
      close.setAttribute('aria-label', title);
    }
    const was = !bubble.classList.contains('hidden');
    bubble.classList.toggle('hidden', !show);
    if (was !== show) this.page.parts.notices.layoutBubbles();
  }

  // The tail picker is its own part; main.ts puts it in.
  tailPickerOpen(): boolean {
    return false;
  }
  tailPickerSaving(): boolean {
    return false;
  }
  closeTailPicker(): void {}
  openTailPicker(): void {}
  toggleTailKey(): void {}
}
