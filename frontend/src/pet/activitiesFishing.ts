// The fishing game on the pet page: its scene built for the shown engine (the 3D one loaded on
// demand), started, stopped and freed a while after; the casts typing earns; the commands of the
// fishing window; the record batched to local storage and the native side.

import {
  type CatchId,
  type FishingSnapshot,
  CATCH_IDS,
  cloneFishingSnapshot,
  consumeTreat,
  countTypingForCasts,
  hasTreat,
  isModifierVk,
  normalizeBagFlavor,
  normalizeRuleMode,
  saveFishingSnapshot,
} from '../activities/fishingState';
import { LUCKY_CASTS } from '../activities/fishingGame';
import { FishingAudio } from '../activities/fishingAudio';
import { FishingScene, type FishingSceneHost } from '../activities/fishingScene';
import type { Fishing2DHook } from '../engine2d/engine';
import { isActivityStage3D } from '../engine3d/activityStage';
import { hasHandover } from '../models/catEngine';
import { acceptsSlot } from '../models/catModel';
import { normalizeVolume } from '../sound/engine';
import type { ActivityHost } from './activitiesHost';
import { wants3D } from './engines';
import { hasHeadTop } from './wornSet';

const LOCAL_WRITE_MS = 300;
const DISPOSE_AFTER_MS = 8000;
const SECOND_TRIM_MS = 1800;

type Point = { x: number; y: number };
interface Viewport {
  scale: number;
  offsetX: number;
  offsetY: number;
  dpr: number;
}

/** What the 2D cat offers the fishing scene: its hook, its viewport and its crown point. */
interface FishingStage2D {
  setFishing2DHook(hook: Fishing2DHook | null): void;
}
interface LogicalViewport {
  getLogicalViewportTransform(): Viewport;
}
interface CrownPoint {
  getCrownPoint(): Point | null;
}
/** An engine told when a scene's own GPU resources were freed. */
interface ExternalResources {
  onExternalResourcesDisposed(): void;
}

const offers =
  <A>(method: keyof A & string) =>
  (e: unknown): e is A =>
    typeof e === 'object' && e !== null && typeof Reflect.get(e, method) === 'function';
const hasFishingHook = offers<FishingStage2D>('setFishing2DHook');
const hasViewport = offers<LogicalViewport>('getLogicalViewportTransform');
const hasCrownPoint = offers<CrownPoint>('getCrownPoint');
const freesExternal = offers<ExternalResources>('onExternalResourcesDisposed');

export class FishingActivity {
  scene: FishingScene | null = null;
  private sceneEngine: object | null = null;
  private scene3d = false;
  private loading: Promise<void> | null = null;
  /** Fishing waits for the 3D cat to come on screen. */
  private resume: { catchId?: CatchId } | null = null;
  private localTimer: ReturnType<typeof setTimeout> | undefined;
  private idleTimers: ReturnType<typeof setTimeout>[] = [];

  constructor(private readonly a: ActivityHost) {}

  private get fishing(): FishingSnapshot {
    return this.a.fishing;
  }

  active(): boolean {
    return this.scene?.isActive() === true;
  }

  start(catchId?: CatchId): void {
    const a = this.a;
    const page = a.page;
    this.clearIdleTimers();
    this.resume = null;
    if (page.privacy) {
      a.invoke('set_fishing_active', { active: false });
      return;
    }
    a.endTreat(a.treatMode());
    if (a.cafeActive()) a.stopCafe();
    if (page.parts.menu.isOpen()) page.parts.menu.close();
    page.parts.activities.closeTailPicker();
    const e3 = page.engine3d();
    if (hasHandover(e3)) e3.cancelHandover();
    if (page.peekEdge !== 'none') a.invoke('set_peek_edge', { edge: 'none' });
    const want3d = wants3D(page, page.parts.engines.isUnavailable?.() === true, false);
    if (want3d && !page.is3DShown()) {
      // Fishing starts once the 3D cat is on screen.
      this.resume = { catchId };
      page.parts.engines.refresh();
      return;
    }
    if (this.loading) return;
    this.loading = this.open(want3d, catchId).finally(() => (this.loading = null));
  }

  /** The 3D cat came on screen: fishing waiting for it starts now. */
  on3DShown(): void {
    const resume = this.resume;
    if (resume) this.start(resume.catchId);
  }

  private host(canvas: HTMLCanvasElement, bar: HTMLElement): FishingSceneHost {
    const a = this.a;
    const page = a.page;
    return {
      canvas,
      topBar: bar,
      window: a.deps.window,
      translate: a.deps.translate,
      sound: new FishingAudio(
        {
          isSoundMuted: () => !page.soundAllowed(),
          getSoundVolume: () => normalizeVolume(page.settings.soundVolume),
        },
        a.deps.audioContext,
      ),
      onSnapshotChange: () => this.sync(true),
      onExitRequested: () => this.stop(),
      isPaused: () => a.page.privacy || a.treatMode(),
      crownChoice: a.byId('fishing-crown-choice'),
      onWearCrownChange: (wear) => {
        a.wearCrown(wear);
        this.sync(true);
      },
      hasCustomHeadAccessory: () => this.wearsHeadPiece(),
      isSpecialBreed: () => a.special(),
      catBreed: () => String(a.page.settings.catBreed ?? ''),
      headPoint: () => this.headPoint2D(),
    };
  }

  /** Builds (or reuses) the scene for the shown engine and starts it. */
  private async open(in3d: boolean, catchId?: CatchId): Promise<void> {
    const a = this.a;
    const page = a.page;
    const canvas = a.byId('fishing-hud-canvas') as HTMLCanvasElement | null;
    const bar = a.byId('fishing-top-bar');
    const engine = in3d ? page.engine3d() : page.engine2d();
    if (!canvas || !bar) {
      a.invoke('set_fishing_active', { active: false });
      return;
    }
    if (this.scene && (this.sceneEngine !== engine || this.scene3d !== in3d)) this.dispose();
    if (!this.scene) {
      const host = this.host(canvas, bar);
      try {
        if (in3d) {
          const { DesktopFishingController } = await import('../activities/fishing3d');
          if (!isActivityStage3D(engine) || page.engine3d() !== engine) {
            a.invoke('set_fishing_active', { active: false });
            return;
          }
          this.scene = new DesktopFishingController(
            engine,
            { ...host, document: a.deps.document },
            this.fishing,
          );
        } else {
          const hook = hasFishingHook(engine)
            ? (h: Fishing2DHook | null) => engine.setFishing2DHook(h)
            : undefined;
          this.scene = new FishingScene(
            {
              ...host,
              setFishing2DHook: hook,
              logicalToCss: (p) => this.logicalToCss2D(p),
              isWhale: () => a.page.settings.catBreed === 'fintoro',
            },
            this.fishing,
          );
        }
      } catch (e) {
        console.error(`[Purrlin-Fishing] failed to load ${in3d ? '3D' : '2D'} fishing module:`, e);
        a.invoke('set_fishing_active', { active: false });
        return;
      }
      this.sceneEngine = engine;
      this.scene3d = in3d;
    }
    const scene = this.scene;
    scene.start();
    if (catchId) scene.triggerBite(catchId);
    this.fishing.active = true;
    for (const c of a.canvases()) c.classList.add('fishing-mode');
    page.parts.bubbles.syncExternalActivityState();
    a.invoke('set_fishing_active', { active: true });
    this.sync(true);
    a.refreshKnittingBubble();
  }

  /** A point of the 2D stage in the HUD canvas's CSS pixels. */
  private logicalToCss2D(p: Point): Point | null {
    const e = this.a.page.engine2d();
    const v = hasViewport(e) ? e.getLogicalViewportTransform() : null;
    if (!v || !(v.dpr > 0)) return null;
    return { x: (p.x * v.scale + v.offsetX) / v.dpr, y: (p.y * v.scale + v.offsetY) / v.dpr };
  }

  /** The 2D cat's crown point in the HUD canvas's CSS pixels. */
  private headPoint2D(): Point | null {
    const e = this.a.page.engine2d();
    const c = hasCrownPoint(e) ? e.getCrownPoint() : null;
    return c ? this.logicalToCss2D(c) : null;
  }

  /**
   * A head-top piece this cat may wear is on (built in, an uploaded or painted picture, or a
   * community piece): the fishing game leaves its straw hat off.
   */
  wearsHeadPiece(): boolean {
    const page = this.a.page;
    const set = page.wardrobe.activeAccessories;
    return (
      acceptsSlot(String(page.settings.catBreed ?? ''), 'headTop') &&
      typeof set === 'object' &&
      set !== null &&
      hasHeadTop(set as Record<string, unknown>)
    );
  }

  private dispose(): void {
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
    const e3 = this.a.page.engine3d();
    if (this.scene3d && freesExternal(e3)) e3.onExternalResourcesDisposed();
    for (const c of this.a.canvases()) c.classList.remove('fishing-mode');
  }

  stop(): void {
    const a = this.a;
    this.resume = null;
    if (!this.scene?.isActive()) return;
    this.scene.stop();
    for (const c of a.canvases()) c.classList.remove('fishing-mode');
    this.fishing.active = false;
    a.invoke('set_fishing_active', { active: false });
    this.sync(true);
    a.page.parts.bubbles.syncExternalActivityState();
    a.refreshKnittingBubble();
    this.clearIdleTimers();
    this.idleTimers.push(
      setTimeout(() => {
        if (this.active() || !this.scene) return;
        this.dispose();
        a.invoke('trim_idle_memory', { force: true });
        this.idleTimers.push(
          setTimeout(() => {
            if (!this.active() && !this.scene) a.invoke('trim_idle_memory', { force: true });
          }, SECOND_TRIM_MS),
        );
      }, DISPOSE_AFTER_MS),
    );
  }

  private clearIdleTimers(): void {
    for (const t of this.idleTimers.splice(0)) clearTimeout(t);
  }

  /** Sends the record to the native side and local storage; small changes are batched. */
  sync(now: boolean): void {
    if (!this.a.page.loaded) return;
    const write = () => {
      this.localTimer = undefined;
      saveFishingSnapshot(this.a.deps.storage, this.fishing);
      this.a.invoke('sync_fishing_state', { snapshot: cloneFishingSnapshot(this.fishing) });
    };
    if (now) {
      clearTimeout(this.localTimer);
      write();
    } else if (this.localTimer === undefined) {
      this.localTimer = setTimeout(write, LOCAL_WRITE_MS);
    }
  }

  /** The record changed elsewhere: the scene shows it and it is written at once. */
  changed(): void {
    this.scene?.refresh();
    this.sync(true);
  }

  /** The cat finished a treat from the bag: it is used up and the next casts are lucky. */
  treatFed(flavor: string): void {
    consumeTreat(this.fishing, flavor);
    this.fishing.luckyCastsLeft = LUCKY_CASTS;
    this.scene?.refresh();
    if (this.scene?.isActive()) this.scene.onTreatFeedingFinished();
    this.sync(true);
  }

  isNeverCountingKey(vk: number): boolean {
    return isModifierVk(vk);
  }

  count(input: { kind: 'key' | 'mouse'; vk?: number }): void {
    const before = this.fishing.typingTotalKeys;
    const earned = countTypingForCasts(this.fishing, {
      ...input,
      privacyActive: this.a.page.privacy,
    });
    if (this.fishing.typingTotalKeys === before) return;
    if (earned > 0) this.scene?.notifyEarnedCast(earned);
    else this.scene?.refresh();
    this.sync(earned > 0);
  }

  command(payload: unknown): void {
    if (typeof payload !== 'object' || payload === null) return;
    const cmd = payload as Record<string, unknown>;
    if (typeof cmd.action !== 'string') return;
    const a = this.a;
    const s = this.fishing;
    const game = this.scene?.isActive() ? this.scene.game : null;
    switch (cmd.action) {
      case 'start':
        return this.start();
      case 'summon-test':
        return this.start(
          CATCH_IDS.includes(cmd.catchId as CatchId) ? (cmd.catchId as CatchId) : undefined,
        );
      case 'stop':
        return this.stop();
      case 'cafe-start':
        return a.startCafe();
      case 'cafe-stop':
        return a.stopCafe();
      case 'cafe-toggle':
        return a.cafeActive() ? a.stopCafe() : a.startCafe();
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
        if (a.page.privacy || a.special() || !hasTreat(s, f)) break;
        this.stop();
        return a.startTreat(f);
      }
      case 'toggle-crown': {
        if (!s.crownUnlocked) return;
        const wear = typeof cmd.wear === 'boolean' ? cmd.wear : !s.wearCrown;
        if (game) return this.scene!.setWearCrown(wear);
        a.wearCrown(wear);
        break;
      }
      case 'toggle-gold-rod':
        if (!s.goldRodUnlocked) return;
        if (game)
          return this.scene!.setUseGoldRod(typeof cmd.use === 'boolean' ? cmd.use : !s.useGoldRod);
        s.useGoldRod = typeof cmd.use === 'boolean' ? cmd.use : !s.useGoldRod;
        break;
      default:
        return;
    }
    this.changed();
  }
}
