// The pet page's activities, kept exclusive: treat feeding on the shown engine, the fishing game,
// the café and the knitting record with the head pieces they earn. Each lives in a module of its
// own; this part holds the two records they share and answers the page for all of them.

import {
  type CatchId,
  type FishingSnapshot,
  cloneFishingSnapshot,
  hasStoredFishing,
  loadFishingSnapshot,
  mergeFishingSnapshots,
  normalizeFishingSnapshot,
} from '../activities/fishingState';
import { type KnittingRecord, loadKnitting } from '../models/knittingState';
import { CafeActivity } from './activitiesCafe';
import { FishingActivity } from './activitiesFishing';
import type { ActivityDeps, ActivityHost } from './activitiesHost';
import { KnittingActivity } from './activitiesKnitting';
import { TreatActivity } from './activitiesTreat';
import type { PetController } from './controller';
import type { Activities } from './parts';
import type { CatEngine } from './types';

const SPECIAL_CATS = new Set(['fintoro', 'rivad']);

export class PetActivities implements Activities, ActivityHost {
  fishing: FishingSnapshot;
  knitting: KnittingRecord;
  private readonly treats = new TreatActivity(this);
  private readonly fish = new FishingActivity(this);
  private readonly cafe = new CafeActivity(this);
  private readonly knit = new KnittingActivity(this);

  constructor(readonly deps: ActivityDeps) {
    this.fishing = loadFishingSnapshot(deps.storage);
    this.knitting = loadKnitting(deps.storage);
  }

  get page(): PetController {
    return this.deps.page();
  }
  byId(id: string): HTMLElement | null {
    return this.deps.document.getElementById(id);
  }
  invoke(cmd: string, args: Record<string, unknown> = {}): void {
    void this.page.bridge.invoke(cmd, args).catch(() => {});
  }
  special(): boolean {
    return SPECIAL_CATS.has(this.page.settings.catBreed);
  }
  canvases(): HTMLElement[] {
    return ['pet-canvas', 'pet-canvas-3d']
      .map((id) => this.byId(id))
      .filter((c): c is HTMLElement => c !== null);
  }

  adoptStartState(fishing: unknown, knitting: unknown): { fishing: unknown; knitting: unknown } {
    const native = typeof fishing === 'object' && fishing !== null && !Array.isArray(fishing);
    if (native)
      this.fishing = hasStoredFishing(this.deps.storage)
        ? mergeFishingSnapshots(fishing, this.fishing)
        : normalizeFishingSnapshot(fishing);
    this.fishing.active = false;
    const knit = this.knit.adopt(knitting);
    return { fishing: cloneFishingSnapshot(this.fishing), knitting: knit };
  }

  // ---- knitting and the head pieces ----

  crownWorn(): boolean {
    return this.knit.crownWorn();
  }
  hatWorn(): boolean {
    return this.knit.hatWorn();
  }
  syncKnitting(now: boolean): void {
    this.knit.sync(now);
  }
  attachKnitting(engine: CatEngine): void {
    this.knit.attach(engine);
  }
  applyExternalKnitting(state: unknown): void {
    this.knit.applyExternal(state);
  }
  headTopChosen(): void {
    this.knit.headTopChosen();
  }
  wearCrown(wear: boolean): void {
    this.knit.wearCrown(wear);
  }
  refreshKnittingBubble(): void {
    this.knit.refreshBubble();
  }

  // ---- treats ----

  treatMode(): boolean {
    return this.treats.active;
  }
  startTreat(flavor: unknown): void {
    this.treats.start(flavor);
  }
  endTreat(stopEngines = true): void {
    this.treats.end(stopEngines);
  }
  treatFed(flavor: string): void {
    this.fish.treatFed(flavor);
  }

  // ---- fishing ----

  fishingActive(): boolean {
    return this.fish.active();
  }
  startFishing(catchId?: CatchId): void {
    this.fish.start(catchId);
  }
  stopFishing(): void {
    this.fish.stop();
  }
  syncFishing(now: boolean): void {
    this.fish.sync(now);
  }
  fishingChanged(): void {
    this.fish.changed();
  }
  wearsHeadPiece(): boolean {
    return this.fish.wearsHeadPiece();
  }
  isNeverCountingKey(vk: number): boolean {
    return this.fish.isNeverCountingKey(vk);
  }
  countFishingKey(vk: number): void {
    this.fish.count({ kind: 'key', vk });
  }
  countFishingClick(): void {
    this.fish.count({ kind: 'mouse' });
  }
  fishingCommand(payload: unknown): void {
    this.fish.command(payload);
  }
  refreshFishingTexts(): void {
    if (this.fish.scene?.isActive()) this.fish.scene.refreshLocale();
  }
  fishingVisualBounds(): { left: number; right: number } | null {
    return this.fish.scene?.isActive() ? this.fish.scene.getVisualHorizontalBounds() : null;
  }
  onDisplaySleep(asleep: boolean): void {
    this.fish.scene?.onDisplaySleep(asleep);
  }

  // ---- the café ----

  cafeActive(): boolean {
    return this.cafe.active();
  }
  cafeWants3D(): boolean {
    return this.cafe.wants3D();
  }
  startCafe(): void {
    this.cafe.start();
  }
  stopCafe(): void {
    this.cafe.stop();
  }
  cafeTyping(): void {
    this.cafe.typing();
  }

  /** The 3D cat came on screen: a café or fishing waiting for it starts now. */
  on3DShown(): void {
    this.cafe.on3DShown();
    this.fish.on3DShown();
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
