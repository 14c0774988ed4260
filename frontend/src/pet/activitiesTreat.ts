// Treat feeding on the pet page: started on the shown engine (the other one stops), counted once
// per treat the cat finishes, and shown in the pill with how much of the pouch is left.

import { hasTreat } from '../activities/fishingState';
import { type TreatFeeder, type TreatStatusReport, hasTreatFeeding } from '../models/catEngine';
import { treatFlavor } from '../sound';
import type { ActivityHost } from './activitiesHost';
import type { CatEngine } from './types';

type Feeder = CatEngine & TreatFeeder;

const FEEDABLE = new Set(['chicken', 'salmon', 'bonito', 'lobster']);
const NARROW_PILL_PX = 250;

export class TreatActivity {
  active = false;
  private flavor = 'tuna';
  /** Per engine, the highest fed count seen: a count reported twice is one treat. */
  private readonly fedSeen = new WeakMap<object, number>();
  /** The page itself stops the engines: their reports of it are not the user's doing. */
  private guard = false;

  constructor(private readonly a: ActivityHost) {}

  private feeders(): Feeder[] {
    const out: Feeder[] = [];
    for (const e of this.a.page.bothEngines()) if (hasTreatFeeding(e)) out.push(e);
    return out;
  }

  start(flavorIn: unknown): void {
    const a = this.a;
    const page = a.page;
    const raw = typeof flavorIn === 'string' ? flavorIn : page.settings.treatFlavor;
    const flavor = FEEDABLE.has(raw) ? raw : 'chicken';
    if (page.privacy || a.special() || !hasTreat(a.fishing, flavor)) {
      a.invoke('set_treat_active', { active: false });
      return;
    }
    a.stopFishing();
    if (page.parts.menu.isOpen()) page.parts.menu.close();
    page.parts.activities.closeTailPicker();
    this.flavor = flavor;
    this.active = true;
    for (const c of a.canvases()) c.classList.add('treat-mode');
    a.invoke('set_treat_active', { active: true });
    const active = page.activeEngine();
    const shown = hasTreatFeeding(active) ? active : null;
    this.guard = true;
    try {
      for (const e of this.feeders()) {
        this.hook(e);
        if (e !== shown) e.stopTreatMode();
      }
      shown?.startTreatMode(flavor);
    } finally {
      this.guard = false;
    }
    this.updatePill(shown?.getTreatStatus() ?? null);
    a.refreshKnittingBubble();
  }

  end(stopEngines: boolean): void {
    const was = this.active;
    this.active = false;
    for (const c of this.a.canvases()) c.classList.remove('treat-mode');
    if (stopEngines) {
      this.guard = true;
      try {
        for (const e of this.feeders()) e.stopTreatMode();
      } finally {
        this.guard = false;
      }
    }
    this.updatePill(null);
    if (was || stopEngines) this.a.invoke('set_treat_active', { active: false });
    this.a.refreshKnittingBubble();
  }

  private hook(e: Feeder): void {
    if (!this.fedSeen.has(e)) this.fedSeen.set(e, e.getTreatStatus().fedCount ?? 0);
    e.onTreatUpdate = (status) => this.onUpdate(e, status);
  }

  private onUpdate(engine: Feeder, status: TreatStatusReport): void {
    const fed = typeof status.fedCount === 'number' ? status.fedCount : 0;
    if (fed > (this.fedSeen.get(engine) ?? 0)) {
      this.fedSeen.set(engine, fed);
      if (!status.autoDemo) {
        const flavor = status.flavor ?? this.flavor;
        this.a.invoke('record_treat_fed', { flavor });
        this.a.treatFed(flavor);
      }
    }
    if (engine !== this.a.page.activeEngine()) return;
    if (status.flavor) this.flavor = status.flavor;
    if (!status.active) {
      if (this.guard) return;
      if (this.active) this.end(false);
      else this.updatePill(null);
      return;
    }
    this.updatePill(status);
  }

  private updatePill(status: TreatStatusReport | null): void {
    const a = this.a;
    const pill = a.byId('treat-hud-pill');
    if (!pill) return;
    if (!status || !status.active) {
      pill.classList.add('hidden');
      return;
    }
    const f = treatFlavor(status.flavor ?? this.flavor);
    const pct = Math.round(Math.min(1, Math.max(0, status.amount ?? 0)) * 100);
    pill.classList.remove('hidden');
    pill.dataset.phase = status.phase ?? '';
    const dot = a.byId('treat-hud-dot');
    if (dot) dot.style.background = f.tubePrimary;
    const fill = a.byId('treat-hud-bar-fill');
    if (fill) {
      fill.style.width = `${pct}%`;
      fill.style.background = `linear-gradient(90deg, ${f.tubePrimary}, ${f.pureeColor})`;
    }
    const text = a.byId('treat-hud-text');
    if (!text) return;
    const tr = a.deps.translate;
    const narrow = a.deps.window.innerWidth < NARROW_PILL_PX;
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
}
