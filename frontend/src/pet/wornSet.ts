// What the cat wears, as the engines draw it: the wardrobe's worn set with the pictures it names
// (uploaded slot images and the free sticker from the owning skin's side file, community specs
// from theirs) filled in. Loaded again only when the worn set changes.

import type { Bridge } from './bridge';

type Json = Record<string, unknown>;
const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const text = (v: unknown) => (typeof v === 'string' ? v.trim() : '');

export class WornSet {
  private signature = '';
  private merged: Json = {};
  private loading = 0;

  constructor(
    private readonly bridge: Bridge,
    private readonly changed: () => void,
  ) {}

  /** The set to draw now: the plain set until its pictures have arrived. */
  current(wardrobe: {
    activeAccessories?: unknown;
    activeAssetSkinId?: unknown;
    importedSkins?: unknown;
    importedAccessories?: unknown;
  }): Json {
    const set = isObj(wardrobe.activeAccessories) ? wardrobe.activeAccessories : {};
    const owner = text(wardrobe.activeAssetSkinId);
    // A skin or accessory imported again may bring new pictures under the same names.
    const stamps = [wardrobe.importedSkins, wardrobe.importedAccessories].map((list) =>
      Array.isArray(list) ? list.map((r) => (isObj(r) ? [r.id, r.importedAt] : null)) : [],
    );
    const sig = JSON.stringify([set, owner, stamps]);
    if (sig !== this.signature) {
      this.signature = sig;
      this.merged = { ...set };
      void this.load(set, owner, sig);
    }
    return this.merged;
  }

  private async load(set: Json, owner: string, sig: string): Promise<void> {
    const token = ++this.loading;
    const assets = new Map<string, Promise<Json>>();
    const assetsOf = (id: string) => {
      if (!assets.has(id))
        assets.set(
          id,
          this.bridge
            .invoke<Json>('get_wardrobe_skin_assets', { id })
            .then((a) => (isObj(a) ? a : {}))
            .catch(() => ({})),
        );
      return assets.get(id)!;
    };
    const out: Json = { ...set };
    const custom = isObj(set.customSlotMeta) ? set.customSlotMeta : {};
    const slots: Json = {};
    for (const [slot, e] of Object.entries(custom)) {
      const src = (isObj(e) && text(e.sourceSkinId)) || owner;
      if (!src) continue;
      const a = await assetsOf(src);
      const images = isObj(a.customSlotAccessories) ? a.customSlotAccessories : {};
      if (isObj(images[slot])) slots[slot] = images[slot];
    }
    if (Object.keys(slots).length) out.customSlotAccessories = slots;
    const community = isObj(set.communitySlotMeta) ? set.communitySlotMeta : {};
    const specs: Json = {};
    for (const [slot, e] of Object.entries(community)) {
      const id = isObj(e) ? text(e.id) : '';
      if (!id) continue;
      const spec = await this.bridge
        .invoke<Json | null>('get_wardrobe_accessory_spec', { id })
        .catch(() => null);
      if (isObj(spec)) specs[slot] = { id, spec };
    }
    if (Object.keys(specs).length) out.communitySlotAccessories = specs;
    if (owner) {
      const a = await assetsOf(owner);
      if (isObj(a.customSticker)) out.customSticker = a.customSticker;
    }
    if (token !== this.loading || sig !== this.signature) return;
    this.merged = out;
    this.changed();
  }

  /** Forgets the pictures (deep sleep). */
  release(): void {
    this.signature = '';
    this.merged = {};
  }
}

const HEAD_TOP_MAPS = [
  'customSlotMeta',
  'customSlotAccessories',
  'communitySlotMeta',
  'communitySlotAccessories',
] as const;

/** Whether the set puts anything on the head top: built in, an uploaded picture or a community piece. */
export function hasHeadTop(set: Json): boolean {
  if (text(set.headTop)) return true;
  return HEAD_TOP_MAPS.some((k) => isObj(set[k]) && isObj((set[k] as Json).headTop));
}

/**
 * The set as drawn: the crown and the Santa hat sit where a head-top piece would, so while either
 * is worn a cat that could wear one goes without it.
 */
export function forDrawing(set: Json, mayWearHeadTop: boolean, headwearOn: boolean): Json {
  if (!mayWearHeadTop || !headwearOn || !hasHeadTop(set)) return set;
  const out: Json = { ...set, headTop: null };
  for (const k of HEAD_TOP_MAPS) {
    if (!isObj(set[k])) continue;
    const { headTop: _dropped, ...rest } = set[k] as Json;
    out[k] = rest;
  }
  return out;
}

/** Who the head-top piece is, so that a newly chosen one can be told from the one already worn. */
export function headTopSignature(set: unknown): string {
  if (!isObj(set)) return '';
  const custom = isObj(set.customSlotMeta) ? set.customSlotMeta.headTop : null;
  const community = isObj(set.communitySlotMeta) ? set.communitySlotMeta.headTop : null;
  const c = isObj(custom) ? custom : {};
  const m = isObj(community) ? community : {};
  return JSON.stringify([
    text(set.headTop),
    text(c.id),
    text(c.name),
    text(c.imageHash),
    text(c.sourceSkinId),
    text(m.id),
    text(m.shortCode),
  ]);
}
