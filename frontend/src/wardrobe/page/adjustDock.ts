// The adjustment dock of a worn accessory: its place and size (synced while dragged, at most every
// 40 ms, and at once when let go), its colours, and taking it off. The window is kept open while
// a colour picker is up.

import { deepCopy } from '../../models/catModel';
import { byId } from '../../pages/dom';
import { getAccessoryMeta } from '../catalog';
import {
  SLOT_EMOJI,
  SLOT_LABELS,
  isObj,
  showTransform,
  slotTransform,
  wornName,
  wornSlots,
  type WardrobeState,
} from '../model';
import { element } from '../dom';
import type { WardrobeHost } from './host';

interface DockHost extends Pick<
  WardrobeHost,
  | 'doc'
  | 'bridge'
  | 'settings'
  | 'wardrobe'
  | 'active'
  | 'redraw'
  | 'takeWardrobe'
  | 'dropCurrentSkinThumb'
> {
  unequip(slot: string): Promise<void>;
}

export class AdjustDock {
  private slot: string | null = null;
  private open = false;
  private dragging = false;
  private syncTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly host: DockHost) {}

  private $<T extends HTMLElement = HTMLElement>(id: string): T {
    return byId<T>(id, this.host.doc);
  }

  isOpenFor(slot: string): boolean {
    return this.open && this.slot === slot;
  }

  openFor(slot: string): void {
    this.open = true;
    this.slot = slot;
  }

  /** Closes the dock, or only when it shows this slot. */
  close(slot?: string): void {
    if (slot === undefined || this.slot === slot) this.open = false;
  }

  wire(): void {
    const x = this.$<HTMLInputElement>('w-adj-x'),
      y = this.$<HTMLInputElement>('w-adj-y'),
      s = this.$<HTMLInputElement>('w-adj-scale');
    for (const r of [x, y, s]) {
      r.addEventListener('pointerdown', () => (this.dragging = true));
      r.addEventListener('input', () => {
        this.writeTransform(Number(x.value), Number(y.value), Number(s.value));
        this.scheduleSync();
      });
      r.addEventListener('change', () => void this.syncNow());
    }
    this.host.doc.addEventListener('pointerup', () => {
      if (!this.dragging) return;
      this.dragging = false;
      void this.syncNow();
    });
    const colour = (id: string, which: 'Color' | 'Accent') => {
      const c = this.$<HTMLInputElement>(id);
      c.addEventListener('pointerdown', () => this.keepOpen(true));
      c.addEventListener('click', () => this.keepOpen(true));
      c.addEventListener('input', () => {
        const slot = this.slot;
        if (!slot) return;
        this.host.active()[`${slot}${which}`] = c.value;
        this.scheduleSync();
      });
      c.addEventListener('change', () => this.keepOpen(false));
    };
    colour('w-adj-primary-color', 'Color');
    colour('w-adj-accent-color', 'Accent');
    this.$('btn-w-adj-reset-tf').addEventListener('click', () => {
      this.writeTransform(0, 0, 1);
      void this.syncNow();
    });
    this.$('btn-w-adj-reset-color').addEventListener('click', () => {
      const slot = this.slot;
      const meta = slot ? getAccessoryMeta(this.host.active()[slot]) : null;
      if (!slot || !meta) return;
      this.host.active()[`${slot}Color`] = meta.color;
      this.host.active()[`${slot}Accent`] = meta.accent;
      void this.syncNow();
    });
    this.$('btn-w-adj-unequip').addEventListener('click', () => {
      if (this.slot) void this.host.unequip(this.slot);
    });
  }

  private keepOpen(keep: boolean): void {
    if (this.host.bridge.native)
      void this.host.bridge.invoke('set_wardrobe_keep_open', { keep }).catch(() => {});
  }

  private writeTransform(x: number, y: number, scale: number): void {
    const slot = this.slot;
    if (!slot) return;
    const set = this.host.active();
    const t = isObj(set.transforms) ? set.transforms : {};
    t[slot] = { x, y, scale };
    set.transforms = t;
    this.host.wardrobe().activeAccessories = set;
    this.drawReadouts();
  }

  private scheduleSync(): void {
    if (this.syncTimer !== undefined) return;
    this.syncTimer = setTimeout(() => {
      this.syncTimer = undefined;
      void this.sync(false);
    }, 40);
  }

  private async syncNow(): Promise<void> {
    clearTimeout(this.syncTimer);
    this.syncTimer = undefined;
    await this.sync(true);
  }

  private async sync(immediate: boolean): Promise<void> {
    if (!this.host.bridge.native) return;
    try {
      const w = await this.host.bridge.invoke<WardrobeState>('set_active_wardrobe_accessories', {
        accessories: deepCopy(this.host.active()),
        assetSkinId: this.host.wardrobe().activeAssetSkinId ?? null,
        persistToSkin: true,
      });
      if (isObj(w) && !this.dragging && this.syncTimer === undefined) this.host.takeWardrobe(w);
      if (immediate) {
        this.host.dropCurrentSkinThumb();
        this.host.redraw();
      }
    } catch (e) {
      console.error('Failed to sync adjusted accessories:', e);
    }
  }

  draw(): void {
    const panel = this.$('wardrobe-acc-adjust-dock');
    const set = this.host.active();
    const worn = wornSlots(set, this.host.settings().headphoneMode);
    if (!worn.length) this.open = false;
    panel.classList.toggle('hidden', !this.open);
    if (!this.open) return;
    if (!this.slot || !worn.includes(this.slot)) this.slot = worn[0]!;
    const slot = this.slot;
    this.$('w-adj-name').textContent = wornName(
      set,
      slot,
      (id) => getAccessoryMeta(id)?.name ?? null,
    );
    const pills = this.$('w-adj-slot-pills');
    pills.replaceChildren();
    if (worn.length >= 2)
      for (const s of worn) {
        const b = element('button', 'w-pill', `${SLOT_EMOJI[s]} ${SLOT_LABELS[s]}`);
        b.classList.toggle('active', s === slot);
        b.addEventListener('click', () => {
          this.slot = s;
          this.host.redraw();
        });
        pills.append(b);
      }
    const meta =
      (slot === 'headTop' || slot === 'neck') &&
      !(isObj(set.customSlotMeta) && slot in set.customSlotMeta) &&
      !(isObj(set.communitySlotMeta) && slot in set.communitySlotMeta)
        ? getAccessoryMeta(set[slot])
        : null;
    const colours = this.$('w-adj-color-row');
    colours.classList.toggle('w-hidden', !meta?.recolorable);
    if (meta?.recolorable) {
      this.$<HTMLInputElement>('w-adj-primary-color').value = hex(set[`${slot}Color`], meta.color);
      this.$<HTMLInputElement>('w-adj-accent-color').value = hex(set[`${slot}Accent`], meta.accent);
    }
    showTransform(this.host.doc, 'w-adj', slotTransform(set, slot), !this.dragging);
  }

  private drawReadouts(): void {
    if (this.slot)
      showTransform(this.host.doc, 'w-adj', slotTransform(this.host.active(), this.slot), false);
  }
}

function hex(v: unknown, fallback: string): string {
  const s = typeof v === 'string' ? v.trim() : '';
  if (/^#[0-9a-f]{6}$/i.test(s)) return s;
  if (/^#[0-9a-f]{3}$/i.test(s)) return '#' + [...s.slice(1)].map((c) => c + c).join('');
  return fallback;
}
