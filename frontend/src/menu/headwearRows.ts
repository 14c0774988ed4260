// The style card's crown and Santa-hat rows. The crown lives in the fishing record and changes
// through the pet page; the hat lives in the knitting record, which the menu keeps its own copy of
// (local storage and the pages' channel) and writes itself. The two are never worn together.

import {
  KNITTING_STORAGE_KEY,
  type KnittingChannel,
  type KnittingRecord,
  joinKnittingChannel,
  loadKnitting,
  mergeKnitting,
  saveKnitting,
} from '../models/knittingState';
import type { FishingSnapshot } from '../activities/fishingState';

export interface HeadwearHost {
  document: Document;
  storage: Storage | null;
  fishing(): FishingSnapshot;
  /** A fishing action for the pet page. */
  send(cmd: Record<string, unknown>): void;
  /** The rows changed what they show. */
  changed(): void;
}

export class HeadwearRows {
  knitting: KnittingRecord;
  private channel: KnittingChannel | null = null;
  private readonly storage: Storage | null;

  constructor(private readonly host: HeadwearHost) {
    this.storage = host.storage;
    this.knitting = loadKnitting(host.storage);
  }

  start(): void {
    const w = this.host.document.defaultView;
    this.channel = joinKnittingChannel(w, (state) => this.adopt(state));
    w?.addEventListener('storage', (e) => {
      if (e.key === KNITTING_STORAGE_KEY) this.reread();
    });
    w?.addEventListener('focus', () => this.reread());
    this.host.document.addEventListener('visibilitychange', () => {
      if (this.host.document.visibilityState === 'visible') this.reread();
    });
    this.host.document.addEventListener('click', (e) => this.onClick(e), true);
  }

  private reread(): void {
    this.adopt(loadKnitting(this.storage));
  }

  private adopt(state: unknown): void {
    this.knitting = mergeKnitting(this.knitting, state);
    this.host.changed();
  }

  crownWorn(): boolean {
    const f = this.host.fishing();
    return f.crownUnlocked && f.wearCrown;
  }
  hatWorn(): boolean {
    return this.knitting.santaHatUnlocked && this.knitting.wearSantaHat && !this.crownWorn();
  }
  anyUnlocked(): boolean {
    return this.host.fishing().crownUnlocked || this.knitting.santaHatUnlocked;
  }

  /** Writes the hat's state for every page. */
  private setHat(wear: boolean): void {
    this.knitting = mergeKnitting(this.knitting, { wearSantaHat: wear });
    saveKnitting(this.storage, this.knitting);
    this.channel?.post(this.knitting);
  }

  private onClick(e: MouseEvent): void {
    const t = e.target as Element | null;
    const row = t?.closest?.(
      '[data-action="toggle-wear-crown"], [data-action="toggle-wear-santa-hat"]',
    );
    if (!row) return;
    e.stopPropagation();
    e.preventDefault();
    if (row.getAttribute('data-action') === 'toggle-wear-crown') {
      const f = this.host.fishing();
      if (!f.crownUnlocked) return;
      const wear = !this.crownWorn();
      if (wear && this.knitting.wearSantaHat) this.setHat(false);
      f.wearCrown = wear;
      this.host.send({ action: 'toggle-crown', wear });
    } else {
      if (!this.knitting.santaHatUnlocked) return;
      const wear = !this.hatWorn();
      this.setHat(wear);
      if (wear && this.crownWorn()) {
        this.host.fishing().wearCrown = false;
        this.host.send({ action: 'toggle-crown', wear: false });
      }
    }
    this.host.changed();
  }

  render(): void {
    const doc = this.host.document;
    const f = this.host.fishing();
    const row = (id: string, shown: boolean, on: boolean, switchId: string) => {
      doc.getElementById(id)?.classList.toggle('hidden', !shown);
      const sw = doc.getElementById(switchId);
      sw?.classList.toggle('is-on', on);
      doc.getElementById(id)?.setAttribute('aria-checked', on ? 'true' : 'false');
    };
    row('crown-row', f.crownUnlocked, this.crownWorn(), 'sw-wear-crown');
    row('santa-hat-row', this.knitting.santaHatUnlocked, this.hatWorn(), 'sw-wear-santa-hat');
  }
}
