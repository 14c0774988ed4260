// The café on the pet page: it needs the 3D cat on screen (and a cat that may serve in it), loads
// on demand, and tells the other pages whether it runs and how many cups were made today.

import type { DesktopCafeController } from '../cafe/desktopCafe';
import { isActivityStage3D } from '../engine3d/activityStage';
import { hasHandover } from '../models/catEngine';
import { EVENTS } from '../shell/events';
import { normalizeVolume } from '../sound/engine';
import { type ImportedSkin, isImportedCharacter } from '../wardrobe/model';
import type { ActivityHost } from './activitiesHost';
import type { CatEngine } from './types';

const CAFE_ACTIVE_KEY = 'purrlin_cafe_active_v1';

export class CafeActivity {
  private cafe: DesktopCafeController | null = null;
  private cafeEngine: object | null = null;
  private on = false;
  /** The café waits for the 3D cat to come on screen. */
  private waiting = false;
  private loading: Promise<void> | null = null;

  constructor(private readonly a: ActivityHost) {}

  active(): boolean {
    return this.on || this.cafe?.isActive() === true;
  }

  /** The café runs or waits for the 3D cat, and this cat can serve in it. */
  wants3D(): boolean {
    return (this.waiting || this.active()) && this.allowedCat();
  }

  private allowedCat(): boolean {
    const page = this.a.page;
    if (this.a.special()) return false;
    const skins = Array.isArray(page.wardrobe.importedSkins)
      ? (page.wardrobe.importedSkins as ImportedSkin[])
      : [];
    const skin = skins.find((x) => x && x.id === page.settings.catBreed);
    return !(skin && isImportedCharacter(skin));
  }

  /** The 3D cat came on screen: a café waiting for it opens now. */
  on3DShown(): void {
    if (this.waiting) this.start();
  }

  start(): void {
    const a = this.a;
    const page = a.page;
    if (page.privacy || !this.allowedCat() || page.parts.engines.isUnavailable?.() === true) return;
    if (this.active()) return;
    a.endTreat(a.treatMode());
    a.stopFishing();
    if (page.parts.menu.isOpen()) page.parts.menu.close();
    page.parts.activities.closeTailPicker();
    const e3 = page.engine3d();
    if (hasHandover(e3)) e3.cancelHandover();
    if (page.peekEdge !== 'none') a.invoke('set_peek_edge', { edge: 'none' });
    if (!page.is3DShown()) {
      this.waiting = true;
      page.parts.engines.refresh();
      return;
    }
    if (this.loading) return;
    this.loading = this.open().finally(() => (this.loading = null));
  }

  private async build(engine: CatEngine | null): Promise<DesktopCafeController | null> {
    const a = this.a;
    const page = a.page;
    const { DesktopCafeController } = await import('../cafe/desktopCafe');
    const canvas = a.byId('cafe-hud-canvas') as HTMLCanvasElement | null;
    const bar = a.byId('cafe-top-bar');
    if (!isActivityStage3D(engine) || !canvas || !bar || page.engine3d() !== engine) return null;
    return new DesktopCafeController(
      engine,
      canvas,
      bar,
      {
        onExitRequested: () => this.stop(),
        onDragWindowRequested: () => void page.input.startPageDrag(),
        isSoundMuted: () => !page.soundAllowed(),
        getSoundVolume: () => normalizeVolume(page.settings.soundVolume),
        isPrivacyActive: () => page.privacy,
        onSnapshotChange: () => {
          if (this.active()) this.publish();
        },
        storage: a.deps.storage,
      },
      a.byId('cafe-latte-studio'),
    );
  }

  private async open(): Promise<void> {
    const a = this.a;
    const page = a.page;
    const engine = page.engine3d();
    let cafe: DesktopCafeController | null = null;
    try {
      if (this.cafe && this.cafeEngine === engine) cafe = this.cafe;
      else {
        this.dispose();
        cafe = await this.build(engine);
      }
    } catch (e) {
      console.error('[Purrlin-Cafe] failed to load desktop cafe module:', e);
    }
    if (!cafe || !page.is3DShown() || page.engine3d() !== engine) {
      this.waiting = false;
      return;
    }
    this.cafe = cafe;
    this.cafeEngine = engine;
    this.waiting = false;
    this.on = true;
    a.invoke('plugin:window|show');
    a.invoke('set_fishing_active', { active: true });
    cafe.start();
    this.publish();
    page.parts.bubbles.syncExternalActivityState();
    a.refreshKnittingBubble();
  }

  stop(): void {
    const a = this.a;
    const was = this.active();
    this.waiting = false;
    if (this.cafe?.isActive()) this.cafe.stop();
    this.on = false;
    if (!was) return;
    if (!a.fishingActive()) a.invoke('set_fishing_active', { active: false });
    this.publish();
    const page = a.page;
    page.parts.bubbles.syncExternalActivityState();
    a.refreshKnittingBubble();
    if (page.settings.renderMode === '2d' && page.is3DShown()) page.parts.engines.refresh();
  }

  private dispose(): void {
    this.cafe?.dispose();
    this.cafe = null;
    this.cafeEngine = null;
  }

  typing(): void {
    if (this.active()) this.cafe?.onTypingActivity();
  }

  /** The page's own café event, and the flag other pages read at start. */
  private publish(): void {
    const active = this.active();
    try {
      this.a.deps.storage?.setItem(CAFE_ACTIVE_KEY, active ? '1' : '0');
    } catch {
      // storage refused: the event still goes out
    }
    const todayCups = this.cafe?.getSnapshot().todayCups ?? 0;
    void this.a.page.bridge
      .invoke('plugin:event|emit', { event: EVENTS.cafeState, payload: { active, todayCups } })
      .catch(() => {});
  }
}
