// The wardrobe's thumbnails: asked of the native side first, the rest drawn by the renderer once
// it is loaded (one job per key at a time) and stored back.

import { defaultActiveAccessories, deepCopy, type CatSkinConfig } from '../../models/catModel';
import { element } from '../dom';
import {
  accessoryThumbKey,
  catThumbKey,
  customThumbKey,
  isCommunity,
  isCustom,
  isObj,
  type AccessorySet,
  type ImportedAccessory,
  type ImportedSkin,
  type Json,
  type Mode,
} from '../model';
import type { WardrobeHost } from './host';

/** Renders thumbnails the native side does not have yet; none until the renderer is loaded. */
export interface ThumbRenderer {
  render(key: string, job: ThumbJob): Promise<string | null>;
  invalidate(key: string): void;
}
export type ThumbJob =
  | {
      kind: 'cat';
      mode: Mode;
      skin: CatSkinConfig;
      loadout: AccessorySet;
      assets: Json | null;
      /** The imported skin's record, whose flags say what its side file holds. */
      record?: Json;
    }
  | { kind: 'acc3d'; slot: string; id: string; colour: unknown; accent: unknown; spec: Json | null }
  | { kind: 'image'; dataUrl: string };

type ThumbsHost = Pick<WardrobeHost, 'doc' | 'bridge' | 'view'>;

export class Thumbnails {
  readonly shown = new Map<string, string>();
  renderer: ThumbRenderer | null = null;
  private readonly asked = new Set<string>();
  private readonly rendering = new Set<string>();
  /** Bumped when a key is dropped: a render begun before is stale when it ends. */
  private readonly drops = new Map<string, number>();
  /** The latest pass again, with what it was given. */
  private passAgain: () => void = () => {};

  constructor(private readonly host: ThumbsHost) {}

  drop(key: string, onDisk: boolean): void {
    this.shown.delete(key);
    // A stored picture being deleted is not asked for again (the deletion may not have run yet):
    // the key is drawn afresh.
    if (!onDisk) this.asked.delete(key);
    this.drops.set(key, (this.drops.get(key) ?? 0) + 1);
    this.renderer?.invalidate(key);
    if (onDisk && this.host.bridge.native)
      void this.host.bridge.invoke('delete_wardrobe_thumb_prefix', { prefix: key }).catch(() => {});
  }

  box(key: string | null, fallback: string): HTMLElement {
    const t = element('div', 'w-thumb');
    const img = key ? this.shown.get(key) : undefined;
    t.style.backgroundImage = `url("${img ?? fallback}")`;
    if (key) t.dataset.thumbKey = key;
    return t;
  }

  accessoryKey(r: ImportedAccessory): string | null {
    if (isCustom(r)) return customThumbKey(r.id);
    if (this.host.view() === '3d' || isCommunity(r))
      return accessoryThumbKey(r.accessoryId, r.color, r.accent);
    return null;
  }

  private show(key: string, dataUrl: string): void {
    this.shown.set(key, dataUrl);
    for (const t of this.host.doc.querySelectorAll<HTMLElement>('[data-thumb-key]'))
      if (t.dataset.thumbKey === key) t.style.backgroundImage = `url("${dataUrl}")`;
  }

  async pass(
    presets: CatSkinConfig[],
    skins: ImportedSkin[],
    accs: ImportedAccessory[],
  ): Promise<void> {
    if (!this.host.bridge.native) return;
    this.passAgain = () => void this.pass(presets, skins, accs);
    const e = this.host.view();
    const jobs = new Map<string, () => Promise<ThumbJob | null>>();
    for (const c of presets) {
      if (c.id === 'fintoro') continue;
      const mode: Mode = c.id === 'rivad' ? '3d' : e;
      jobs.set(catThumbKey(mode, c.id), async () => ({
        kind: 'cat',
        mode,
        skin: c,
        loadout: defaultActiveAccessories(),
        assets: null,
      }));
    }
    for (const s of skins)
      jobs.set(catThumbKey(e, s.id), async () => ({
        kind: 'cat',
        mode: e,
        skin: s.skin,
        loadout: deepCopy(isObj(s.accessories) ? s.accessories : defaultActiveAccessories()),
        assets: s.shortCode === 'LOCAL' ? null : await this.assetsOf(s.id),
        record: s as unknown as Json,
      }));
    for (const r of accs) {
      const key = this.accessoryKey(r);
      if (!key) continue;
      jobs.set(key, async () => {
        if (isCustom(r)) {
          const a = r.sourceSkinId ? await this.assetsOf(r.sourceSkinId) : null;
          const slots = a && isObj(a.customSlotAccessories) ? a.customSlotAccessories : {};
          const d = isObj(slots[r.slot]) ? String((slots[r.slot] as Json).dataUrl ?? '') : '';
          return d ? { kind: 'image', dataUrl: d } : null;
        }
        let spec: Json | null = null;
        if (isCommunity(r)) {
          try {
            spec = await this.host.bridge.invoke<Json | null>('get_wardrobe_accessory_spec', {
              id: r.accessoryId,
            });
          } catch {
            spec = null;
          }
          const sticker = spec && isObj(spec.sticker) ? spec.sticker : null;
          const d = sticker ? String(sticker.dataUrl || sticker.url || '') : '';
          if (d) return { kind: 'image', dataUrl: d };
        }
        return {
          kind: 'acc3d',
          slot: r.slot,
          id: r.accessoryId,
          colour: r.color,
          accent: r.accent,
          spec,
        };
      });
    }
    const ask = [...jobs.keys()].filter((k) => !this.asked.has(k));
    for (const k of ask) this.asked.add(k);
    if (ask.length) {
      try {
        const got = await this.host.bridge.invoke<Record<string, string>>('get_wardrobe_thumbs', {
          keys: ask,
        });
        if (isObj(got))
          for (const [k, v] of Object.entries(got)) if (typeof v === 'string') this.show(k, v);
      } catch {
        // rendered below
      }
    }
    const renderer = this.renderer;
    if (!renderer) return;
    for (const [key, make] of jobs) {
      if (this.shown.has(key) || this.rendering.has(key)) continue;
      this.rendering.add(key);
      const drops = this.drops.get(key);
      void (async () => {
        try {
          const job = await make();
          const url = job ? await renderer.render(key, job) : null;
          const stale = this.drops.get(key) !== drops;
          if (!stale && url) {
            this.show(key, url);
            void this.host.bridge
              .invoke('save_wardrobe_thumb', { key, dataUrl: url })
              .catch(() => {});
          }
          this.rendering.delete(key);
          // Dropped while drawing, from what the page had before: drawn again from what it has now.
          if (stale) {
            this.renderer?.invalidate(key);
            this.passAgain();
          }
        } catch {
          this.rendering.delete(key);
        }
      })();
    }
  }

  private async assetsOf(id: string): Promise<Json | null> {
    try {
      const a = await this.host.bridge.invoke<Json>('get_wardrobe_skin_assets', { id });
      return isObj(a) ? a : null;
    } catch {
      return null;
    }
  }
}
