// What an imported skin keeps in its side file for the engines: the 2D sprite record and the
// painted parts for either engine, or the plaza character that replaces the cat in 3D. Each is
// loaded once per skin.

import type { Bridge } from './bridge';
import { claimsGlb, claimsProcedural, plazaCharacterOf } from '../wardrobe/plazaSkin';

type Json = Record<string, unknown>;
const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);

/** A skin's id, when it was imported and what it claims: a change means its side file changed. */
function skinStamp(skin: Json): string {
  const claims = [
    'hasSprite2D',
    'hasCustomParts2D',
    'hasCustomParts3D',
    'hasProcedural3D',
    'hasGlb3D',
  ].map((k) => skin[k] === true);
  return `${String(skin.id)}\n${JSON.stringify([skin.importedAt ?? null, skin.characterKind ?? null, claims])}`;
}

/** One record cut from a skin's side file, for the skin that claims to have it. */
class SkinSideRecord {
  private id = '';
  protected record: Json | null = null;
  private loading = 0;

  constructor(
    private readonly bridge: Bridge,
    private readonly changed: () => void,
    private readonly claims: (skin: Json) => boolean,
    private readonly cut: (assets: Json, skin: Json) => Json | null,
  ) {}

  /**
   * The record for this cat: none unless an imported skin claims it, and none until it arrived. A
   * skin imported again, or claiming other parts, is read again; its old record stays meanwhile.
   */
  current(catId: string, importedSkins: unknown): Json | null {
    const skins = Array.isArray(importedSkins) ? (importedSkins as unknown[]) : [];
    const skin = skins.find((s): s is Json => isObj(s) && s.id === catId);
    const wanted = skin && this.claims(skin) ? skinStamp(skin) : '';
    if (wanted !== this.id) {
      if (!wanted || this.id.split('\n', 1)[0] !== catId) this.record = null;
      this.id = wanted;
      this.loading++;
      if (skin && wanted) void this.load(skin, this.loading);
    }
    return this.record;
  }

  private async load(skin: Json, token: number): Promise<void> {
    const assets = await this.bridge
      .invoke<Json | null>('get_wardrobe_skin_assets', { id: skin.id })
      .catch(() => null);
    // Another cat may have been chosen while the side file was read.
    if (token !== this.loading || !isObj(assets)) return;
    const record = this.cut(assets, skin);
    if (!record && !this.record) return;
    this.record = record;
    this.changed();
  }
}

/**
 * The 2D sprite record of a skin that claims a sprite with layers, and the painted parts of a skin
 * that claims them, for either engine.
 */
export class SpriteSkin extends SkinSideRecord {
  constructor(bridge: Bridge, changed: () => void) {
    super(
      bridge,
      changed,
      (skin) =>
        skin.hasSprite2D === true ||
        skin.characterKind === 'sprite_2d' ||
        skin.hasCustomParts2D === true ||
        skin.hasCustomParts3D === true,
      (assets) => {
        const s = assets.sprite2d;
        const sprite = isObj(s) && isObj(s.layers) && Object.keys(s.layers).length > 0 ? s : null;
        const parts2d = isObj(assets.customParts2D) ? assets.customParts2D : null;
        const parts3d = isObj(assets.customParts3D) ? assets.customParts3D : null;
        return sprite || parts2d || parts3d ? { sprite, '2d': parts2d, '3d': parts3d } : null;
      },
    );
  }

  /** The sprite record for this cat; none until its side file was read. */
  override current(catId: string, importedSkins: unknown): Json | null {
    const cut = super.current(catId, importedSkins);
    return cut && isObj(cut.sprite) ? cut.sprite : null;
  }

  /** The painted parts of the cat last asked for by `current`, for one engine; none until read. */
  customParts(mode: '2d' | '3d'): Json | null {
    const parts = this.record?.[mode];
    return isObj(parts) ? parts : null;
  }
}

export class PlazaSkin extends SkinSideRecord {
  constructor(bridge: Bridge, changed: () => void) {
    super(bridge, changed, (skin) => claimsProcedural(skin) || claimsGlb(skin), plazaCharacterOf);
  }
}
