// The wardrobe page's rules over its copies of the cat list and the wardrobe state: which tiles
// show in which mode, what is worn, how a toggle changes the worn set, and the thumbnail keys.

import { DEFAULT_PLAZA_BASE_URL } from './codec';
import {
  acceptsSlot,
  defaultActiveAccessories,
  deepCopy,
  type CatSkinConfig,
} from '../models/catModel';

export type Mode = '2d' | '3d';
export type Json = Record<string, unknown>;
export type AccessorySet = Json;

export interface ImportedSkin {
  id: string;
  shortCode: string;
  name: string;
  author?: string;
  description?: string;
  characterKind?: string | null;
  dimensions?: string[];
  preferredMode?: string;
  skin: CatSkinConfig;
  accessories?: AccessorySet;
  hasCustomParts2D?: boolean;
  hasCustomParts3D?: boolean;
  hasSprite2D?: boolean;
  hasProcedural3D?: boolean;
  hasGlb3D?: boolean;
  pinnedFirst?: boolean;
  importedAt?: number;
}

export interface ImportedAccessory {
  id: string;
  sourceSkinId?: string | null;
  dimension?: string | null;
  slot: string;
  accessoryId: string;
  name: string;
  shortCode?: string | null;
  communityMode?: string | null;
  hasCommunitySpec?: boolean;
  color?: string | null;
  accent?: string | null;
  transform?: unknown;
  hasCustomImage?: boolean;
  imageHash?: string | null;
  importedAt?: number;
}

export interface WardrobeState {
  plazaBaseUrl: string;
  activeAccessories: AccessorySet;
  activeAssetSkinId?: string | null;
  skinAccessories?: Json;
  skinAssetOwners?: Json;
  importedSkins: ImportedSkin[];
  importedAccessories: ImportedAccessory[];
}

export const SLOT_ORDER = ['headTop', 'face', 'neck', 'headset'] as const;
export const SLOT_LABELS: Record<string, string> = {
  headTop: '头顶',
  face: '脸部',
  neck: '颈部',
  headset: '耳机',
};
export const SLOT_EMOJI: Record<string, string> = {
  headTop: '🎩',
  face: '🕶️',
  neck: '🎀',
  headset: '🎧',
};
export const BUILTIN_CAT_IDS = new Set([
  'black',
  'ragdoll',
  'orange-tabby',
  'calico',
  'tuxedo',
  'siamese',
  'fintoro',
  'rivad',
]);
const NEVER_SHOWN = new Set(['silver-shaded', 'maodie', 'banana-cat', 'doge']);

export const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const str = (v: unknown): string => (typeof v === 'string' ? v : '');

// ---------- thumbnail keys ----------

export function sanitizeThumbKey(key: string): string {
  return key
    .toLowerCase()
    .replace(/[^a-z0-9_-]/g, '')
    .slice(0, 96);
}

export function colourKey(c: unknown): string {
  const k = str(c)
    .trim()
    .replace(/^#/, '')
    .toLowerCase()
    .replace(/[^a-z0-9]/g, '');
  return k || 'def';
}

export const catThumbKey = (mode: Mode, id: string) => sanitizeThumbKey(`cat-${mode}-${id}`);
export const accessoryThumbKey = (accessoryId: string, colour: unknown, accent: unknown) =>
  sanitizeThumbKey(`acc-3d-${accessoryId}-${colourKey(colour)}-${colourKey(accent)}`);
export const customThumbKey = (id: string) => sanitizeThumbKey(`acc-custom-${id}`);

// ---------- lists ----------

export function isBuiltinCat(c: CatSkinConfig): boolean {
  return BUILTIN_CAT_IDS.has(c.id) || c.builtin !== false;
}

export function presetCats(cats: readonly CatSkinConfig[], v: Mode): CatSkinConfig[] {
  return cats.filter(
    (c) => isBuiltinCat(c) && !NEVER_SHOWN.has(c.id) && !(v === '2d' && c.id === 'rivad'),
  );
}

export function localSkin(cat: CatSkinConfig): ImportedSkin {
  return {
    id: cat.id,
    shortCode: 'LOCAL',
    name: cat.name,
    author: '本地自定义',
    description: '',
    dimensions: ['3d', '2d'],
    preferredMode: '3d',
    skin: cat,
    accessories: defaultActiveAccessories(),
    importedAt: 0,
  };
}

export function allSkins(w: WardrobeState, cats: readonly CatSkinConfig[]): ImportedSkin[] {
  const imported = w.importedSkins ?? [];
  const ids = new Set(imported.map((s) => s.id));
  const local = cats.filter((c) => !isBuiltinCat(c) && !ids.has(c.id)).map(localSkin);
  return [...imported, ...local];
}

const isSprite = (s: ImportedSkin) => s.hasSprite2D === true || s.characterKind === 'sprite_2d';
const isModel = (s: ImportedSkin) =>
  s.hasProcedural3D === true ||
  s.hasGlb3D === true ||
  s.characterKind === 'procedural_3d' ||
  s.characterKind === 'glb_3d';
/** An imported skin that is a character of its own (a 2D sprite or a 3D model), not a cat. */
export const isImportedCharacter = (s: ImportedSkin): boolean => isSprite(s) || isModel(s);

export function skinShowsIn(s: ImportedSkin, m: Mode): boolean {
  const p2 = s.hasCustomParts2D === true,
    p3 = s.hasCustomParts3D === true;
  const code = str(s.shortCode).toUpperCase();
  if (isSprite(s)) return m === '2d';
  if (isModel(s) || (p3 && !p2)) return m === '3d';
  if ((p2 && !p3) || code.startsWith('PL2D-')) return m === '2d';
  if (code.startsWith('PL3D-')) return m === '3d';
  if (s.dimensions?.length === 1) return s.dimensions[0] === m;
  if (s.shortCode === 'LOCAL') return true;
  return (s.preferredMode === '2d' ? '2d' : '3d') === m;
}

export function accessoryMode(a: ImportedAccessory, w: WardrobeState): Mode {
  if (a.dimension === '2d' || a.dimension === '3d') return a.dimension;
  const src = a.sourceSkinId ? w.importedSkins.find((s) => s.id === a.sourceSkinId) : undefined;
  if (src) {
    const p2 = src.hasCustomParts2D === true,
      p3 = src.hasCustomParts3D === true;
    if (p3 && !p2) return '3d';
    if ((p2 && !p3) || src.preferredMode === '2d') return '2d';
    return '3d';
  }
  if (a.sourceSkinId?.endsWith('-2d')) return '2d';
  return '3d';
}

export const isCommunity = (r: ImportedAccessory) =>
  r.accessoryId.startsWith('community:') || r.hasCommunitySpec === true;
export const isCustom = (r: ImportedAccessory) =>
  r.hasCustomImage === true || r.accessoryId === 'custom';

// ---------- worn ----------

const entryOf = (set: AccessorySet, key: string, slot: string): Json | null => {
  const m = set[key];
  return isObj(m) && isObj(m[slot]) ? m[slot] : null;
};

export function isWorn(
  r: ImportedAccessory,
  set: AccessorySet,
  activeAssetSkinId: unknown,
): boolean {
  if (isCommunity(r)) {
    if (r.slot === 'headset') return false;
    return entryOf(set, 'communitySlotMeta', r.slot)?.id === r.accessoryId;
  }
  if (isCustom(r)) {
    const e = entryOf(set, 'customSlotMeta', r.slot);
    if (!e) return false;
    if (str(e.imageHash) && str(r.imageHash)) return e.imageHash === r.imageHash;
    if (e.id === r.id) return true;
    const owner = str(e.sourceSkinId) || str(activeAssetSkinId);
    if (!r.sourceSkinId || !owner) return true;
    return owner === r.sourceSkinId;
  }
  if (r.slot === 'headset') return set.headset === true;
  if (set[r.slot] !== r.accessoryId) return false;
  if (r.slot === 'headTop' || r.slot === 'neck') {
    const mine = str(r.color).trim().toLowerCase();
    const theirs = str(set[`${r.slot}Color`]).trim().toLowerCase();
    if (mine && theirs && mine !== theirs) return false;
  }
  return true;
}

export function assetOwner(
  set: AccessorySet,
  fallback: string | null,
  current: ImportedSkin | null,
): string | null {
  const meta = set.customSlotMeta;
  if (isObj(meta) && Object.keys(meta).length) {
    for (const e of Object.values(meta))
      if (isObj(e) && str(e.sourceSkinId)) return str(e.sourceSkinId);
    return fallback;
  }
  if (
    current &&
    (current.hasCustomParts2D ||
      current.hasCustomParts3D ||
      current.hasSprite2D ||
      current.hasProcedural3D ||
      current.hasGlb3D)
  )
    return current.id;
  return null;
}

function dropEntry(set: AccessorySet, key: string, slot: string): void {
  const m = set[key];
  if (!isObj(m)) return;
  delete m[slot];
  if (Object.keys(m).length === 0) delete set[key];
}

function setEntry(set: AccessorySet, key: string, slot: string, value: Json): void {
  const m = isObj(set[key]) ? (set[key] as Json) : {};
  m[slot] = value;
  set[key] = m;
}

function setTransform(set: AccessorySet, slot: string, t: unknown, removeWhenNone: boolean): void {
  if (t !== undefined && t !== null) setEntry(set, 'transforms', slot, t as Json);
  else if (removeWhenNone) dropEntry(set, 'transforms', slot);
}

/** The set after toggling r, and the asset owner to send with it. */
export function toggledSet(
  r: ImportedAccessory,
  active: AccessorySet,
  activeAssetSkinId: string | null,
  current: ImportedSkin | null,
): { set: AccessorySet; owner: string | null } {
  const set = deepCopy(active);
  const worn = isWorn(r, active, activeAssetSkinId);
  let owner = activeAssetSkinId;
  if (isCommunity(r)) {
    if (worn) dropEntry(set, 'communitySlotMeta', r.slot);
    else {
      const e: Json = {
        id: r.accessoryId,
        slot: r.slot,
        name: r.name,
        mode: r.communityMode || 'procedural_3d',
      };
      if (r.shortCode) e.shortCode = r.shortCode;
      setEntry(set, 'communitySlotMeta', r.slot, e);
      set[r.slot] = null;
      dropEntry(set, 'customSlotMeta', r.slot);
      setTransform(set, r.slot, r.transform, true);
    }
  } else if (isCustom(r)) {
    if (worn) dropEntry(set, 'customSlotMeta', r.slot);
    else {
      const e: Json = { id: r.id, slot: r.slot, name: r.name };
      if (r.imageHash) e.imageHash = r.imageHash;
      if (r.sourceSkinId) e.sourceSkinId = r.sourceSkinId;
      setEntry(set, 'customSlotMeta', r.slot, e);
      if (r.slot !== 'headset') {
        set[r.slot] = null;
        dropEntry(set, 'communitySlotMeta', r.slot);
      }
      setTransform(set, r.slot, r.transform, false);
      if (r.sourceSkinId) owner = r.sourceSkinId;
    }
    owner = assetOwner(set, owner, current);
  } else if (r.slot === 'headset') {
    set.headset = !worn;
  } else if (worn) {
    set[r.slot] = null;
  } else {
    set[r.slot] = r.accessoryId;
    dropEntry(set, 'customSlotMeta', r.slot);
    dropEntry(set, 'communitySlotMeta', r.slot);
    if (r.slot === 'headTop' || r.slot === 'neck') {
      if (r.color) set[`${r.slot}Color`] = r.color;
      if (r.accent) set[`${r.slot}Accent`] = r.accent;
    }
    setTransform(set, r.slot, r.transform, false);
  }
  return { set, owner };
}

export function unequippedSet(
  slot: string,
  active: AccessorySet,
  activeAssetSkinId: string | null,
  current: ImportedSkin | null,
): { set: AccessorySet; owner: string | null } {
  const set = deepCopy(active);
  dropEntry(set, 'customSlotMeta', slot);
  if (slot !== 'headset') dropEntry(set, 'communitySlotMeta', slot);
  if (slot === 'headset') set.headset = false;
  else set[slot] = null;
  return { set, owner: assetOwner(set, activeAssetSkinId, current) };
}

/** Slots worn now, in slot order. */
export function wornSlots(set: AccessorySet, headphoneMode: unknown): string[] {
  return SLOT_ORDER.filter((s) => {
    if (entryOf(set, 'customSlotMeta', s)) return true;
    if (s !== 'headset' && entryOf(set, 'communitySlotMeta', s)) return true;
    if (s === 'headset') return set.headset === true || headphoneMode === 'on';
    return typeof set[s] === 'string' && set[s] !== '';
  });
}

export function anyWorn(set: AccessorySet): boolean {
  return wornSlots(set, 'off').length > 0;
}

export function wornName(
  set: AccessorySet,
  slot: string,
  catalogName: (id: string) => string | null,
): string {
  const c = entryOf(set, 'customSlotMeta', slot);
  if (c) return `${str(c.name)}（自上传）`;
  const m = slot !== 'headset' ? entryOf(set, 'communitySlotMeta', slot) : null;
  if (m) return `${str(m.name)}（社区饰品）`;
  if (slot === 'headset') return '电竞耳机';
  const id = str(set[slot]);
  return catalogName(id) ?? id;
}

// ---------- transforms ----------

export interface Transform {
  x: number;
  y: number;
  scale: number;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function slotTransform(set: AccessorySet, slot: string): Transform {
  const t = entryOf(set, 'transforms', slot) ?? {};
  const num = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
  return {
    x: clamp(num(t.x, 0), -1, 1),
    y: clamp(num(t.y, 0), -1, 1),
    scale: clamp(num(t.scale, 1), 0.5, 1.8),
  };
}

export function offsetReadout(v: number): string {
  if (Math.abs(v) < 0.005) return '0.00';
  return (v > 0 ? '+' : '') + v.toFixed(2);
}

export const scaleReadout = (s: number) => `${Math.round(s * 100)}%`;

export function acceptsFor(catId: string, slot: string): boolean {
  return acceptsSlot(catId, slot);
}

/** A skin as a package for the site's editor, with the pictures its side file holds. */
export function skinPackageOf(s: ImportedSkin, assets: Json): Json {
  const accessories = deepCopy(
    isObj(s.accessories) ? s.accessories : defaultActiveAccessories(),
  ) as Json;
  if (isObj(assets.customSlotAccessories))
    accessories.customSlotAccessories = assets.customSlotAccessories;
  if (isObj(assets.customSticker)) accessories.customSticker = assets.customSticker;
  const pkg: Json = {
    schemaVersion: 1,
    kind: 'purrlin_skin_package',
    shortCode: s.shortCode,
    id: s.id,
    title: s.name,
    author: s.author ?? '',
    description: s.description ?? '',
    dimensions: s.dimensions ?? ['3d', '2d'],
    preferredMode: s.preferredMode === '2d' ? '2d' : '3d',
    skin: deepCopy(s.skin),
    accessories,
  };
  for (const k of ['customParts2D', 'customParts3D'])
    if (isObj(assets[k]) && Object.keys(assets[k] as Json).length) pkg[k] = assets[k];
  return pkg;
}

/** Shows a slot's place in the adjust controls "<prefix>-x", "-y", "-scale" and their "-val" read-outs. */
export function showTransform(doc: Document, prefix: string, t: Transform, sliders: boolean): void {
  const set = (id: string, v: string) => {
    const e = doc.getElementById(id);
    if (e) e.textContent = v;
  };
  if (sliders)
    for (const [k, v] of [
      ['x', t.x],
      ['y', t.y],
      ['scale', t.scale],
    ] as const) {
      const e = doc.getElementById(`${prefix}-${k}`) as HTMLInputElement | null;
      if (e) e.value = String(v);
    }
  set(`${prefix}-x-val`, offsetReadout(t.x));
  set(`${prefix}-y-val`, offsetReadout(t.y));
  set(`${prefix}-scale-val`, scaleReadout(t.scale));
}

export function defaultWardrobe(): WardrobeState {
  return {
    plazaBaseUrl: DEFAULT_PLAZA_BASE_URL,
    activeAccessories: defaultActiveAccessories(),
    activeAssetSkinId: null,
    importedSkins: [],
    importedAccessories: [],
  };
}
