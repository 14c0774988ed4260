// The knitting record on the pet page and the two head pieces the activities give: the Santa hat
// knitting earns and the crown fishing earns, never worn together. The record goes to local
// storage, the native side and the other pages; the 3D cat knits and reports its progress back.

import { hasCrown, hasKnitting, hasSantaHat } from '../models/catEngine';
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
import type { ActivityHost } from './activitiesHost';
import type { CatEngine } from './types';

const KNIT_SYNC_MS = 15000;

export class KnittingActivity {
  private syncedAt = -Infinity;
  private channel: KnittingChannel | null = null;

  constructor(private readonly a: ActivityHost) {}

  /** Start-up: the native record merged with the stored one; the 3D cat takes it. */
  adopt(knitting: unknown): KnittingRecord {
    const storage = this.a.deps.storage;
    const local = loadKnitting(storage);
    const native = typeof knitting === 'object' && knitting !== null && !Array.isArray(knitting);
    const knit = !native
      ? local
      : hasStoredKnitting(storage)
        ? mergeKnitting(normalizeKnitting(knitting), local)
        : normalizeKnitting(knitting);
    this.a.knitting = knit;
    this.listen();
    this.tell3D();
    return knit;
  }

  crownWorn(): boolean {
    return this.a.fishing.crownUnlocked && this.a.fishing.wearCrown;
  }
  hatWorn(): boolean {
    const k = this.a.knitting;
    return k.santaHatUnlocked && k.wearSantaHat && !this.crownWorn();
  }

  private set(record: KnittingRecord): void {
    this.a.knitting = record;
    this.a.page.knittingState = record;
  }

  private tell3D(): void {
    const e3 = this.a.page.engine3d?.();
    if (hasKnitting(e3)) e3.setKnittingState(this.a.knitting);
  }

  /** Local storage, the native file and the other pages; progress at most every 15 s. */
  sync(now: boolean): void {
    const t = Date.now();
    if (!now && t - this.syncedAt < KNIT_SYNC_MS) return;
    this.syncedAt = t;
    saveKnitting(this.a.deps.storage, this.a.knitting);
    if (this.a.page.loaded) this.a.invoke('sync_knitting_state', { snapshot: this.a.knitting });
    this.channel?.post(this.a.knitting);
  }

  private listen(): void {
    if (this.channel) return;
    const w = this.a.deps.window;
    this.channel = joinKnittingChannel(w, (state) => this.applyExternal(state));
    w.addEventListener?.('storage', (e: StorageEvent) => {
      if (e.key !== KNITTING_STORAGE_KEY || e.newValue === null) return;
      try {
        this.applyExternal(JSON.parse(e.newValue));
      } catch {
        // not a record
      }
    });
    const close = this.a.byId('btn-santa-hat-bubble-close');
    close?.addEventListener('click', (e) => {
      e.stopPropagation();
      this.dismissBubble();
    });
    for (const kind of ['pointerdown', 'mousedown', 'click'])
      this.a.byId('santa-hat-bubble')?.addEventListener(kind, (e) => e.stopPropagation());
  }

  /** The 3D engine was made: it takes the record and reports its knitting back. */
  attach(engine: CatEngine): void {
    if (hasKnitting(engine)) {
      engine.onKnittingChange = (state, reason) => this.onChange(state, reason);
      engine.setKnittingState(this.a.knitting);
    }
    if (hasCrown(engine)) engine.setCrownVisible(this.crownWorn());
  }

  private onChange(state: unknown, reason: string): void {
    const v = (typeof state === 'object' && state !== null ? state : {}) as Record<string, unknown>;
    this.set(
      normalizeKnitting({
        enabled: v.enabled,
        totalSeconds: v.totalSeconds,
        santaHatUnlocked: v.santaHatUnlocked,
        wearSantaHat: v.wearSantaHat,
        santaHatBubbleDismissed: v.santaHatBubbleDismissed,
        sessionsCount: v.sessionsCount,
      }),
    );
    this.sync(reason !== 'progress');
    if (reason !== 'unlocked' && reason !== 'hat') return;
    if (this.a.knitting.santaHatUnlocked && this.a.knitting.wearSantaHat) this.takeCrownOff(false);
    this.showHats2D();
    this.a.page.parts.engines.reapply();
    this.refreshBubble();
    this.a.page.parts.notices.layoutBubbles();
  }

  /** A record from another page: merged in, the hats follow; no sync of its own. */
  applyExternal(state: unknown): void {
    const before = this.a.knitting;
    this.set(mergeKnitting(before, state));
    const k = this.a.knitting;
    if (k.santaHatUnlocked && k.wearSantaHat) this.takeCrownOff(false);
    const e3 = this.a.page.engine3d();
    if (before.santaHatUnlocked === k.santaHatUnlocked && before.wearSantaHat !== k.wearSantaHat) {
      if (hasSantaHat(e3)) e3.setSantaHatVisible(k.wearSantaHat, true);
    } else this.tell3D();
    this.showHats2D();
    this.a.page.parts.engines.reapply();
    this.refreshBubble();
    this.a.page.parts.notices.layoutBubbles();
  }

  /** The crown comes off (the hat goes on); `engines` also tells the 3D engine. */
  private takeCrownOff(engines: boolean): void {
    if (!this.crownWorn()) return;
    this.a.fishing.wearCrown = false;
    for (const e of this.a.page.bothEngines())
      if ((engines || e !== this.a.page.engine3d()) && hasCrown(e)) e.setCrownVisible(false);
    this.a.fishingChanged();
  }

  /** A new head-top piece was put on in the wardrobe: the crown and the hat make room for it. */
  headTopChosen(): void {
    this.takeCrownOff(true);
    this.takeHatOff();
    this.showHats2D();
  }

  /** The crown goes on or comes off as fishing asks; on, the hat comes off everywhere. */
  wearCrown(wear: boolean): void {
    const s = this.a.fishing;
    s.wearCrown = s.crownUnlocked && wear;
    if (s.wearCrown) this.takeHatOff();
    for (const e of this.a.page.bothEngines()) if (hasCrown(e)) e.setCrownVisible(s.wearCrown);
    this.showHats2D();
    this.a.page.parts.engines.reapply();
  }

  private takeHatOff(): void {
    if (!this.a.knitting.wearSantaHat) return;
    this.set({ ...this.a.knitting, wearSantaHat: false });
    this.tell3D();
    this.sync(true);
  }

  private showHats2D(): void {
    const e2 = this.a.page.engine2d();
    if (hasCrown(e2)) e2.setCrownVisible(this.crownWorn());
    if (hasSantaHat(e2)) e2.setSantaHatVisible(this.hatWorn());
  }

  private dismissBubble(): void {
    const k = this.a.knitting;
    this.set({ ...k, santaHatBubbleDismissed: k.santaHatUnlocked });
    this.tell3D();
    this.sync(true);
    this.refreshBubble();
    this.a.page.parts.notices.layoutBubbles();
  }

  /** The bubble telling of the finished hat, shown while no activity or privacy covers it. */
  refreshBubble(): void {
    const a = this.a;
    const bubble = a.byId('santa-hat-bubble');
    if (!bubble) return;
    const k = a.knitting;
    const show =
      k.santaHatUnlocked &&
      !k.santaHatBubbleDismissed &&
      !a.page.privacy &&
      !a.treatMode() &&
      !a.fishingActive() &&
      !a.cafeActive() &&
      !a.page.parts.activities.tailPickerOpen();
    const text = a.byId('santa-hat-bubble-text');
    if (text) text.textContent = a.deps.translate('knitting.unlock_bubble');
    const close = a.byId('btn-santa-hat-bubble-close');
    if (close) {
      const title = a.deps.translate('knitting.close_title');
      close.title = title;
      close.setAttribute('aria-label', title);
    }
    const was = !bubble.classList.contains('hidden');
    bubble.classList.toggle('hidden', !show);
    if (was !== show) a.page.parts.notices.layoutBubbles();
  }
}
