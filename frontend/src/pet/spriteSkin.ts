// The wardrobe's pictures for the shown cat, kept in an imported skin's side file and loaded once
// per skin: its 2D sprite record for the 2D engine, and its painted parts for either engine.

import type { Bridge } from './bridge';

type Json = Record<string, unknown>;
const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);

export class SpriteSkin {
  private id = '';
  private record: Json | null = null;
  private parts: { '2d': Json | null; '3d': Json | null } = { '2d': null, '3d': null };
  private loading = 0;

  constructor(
    private readonly bridge: Bridge,
    private readonly changed: () => void,
  ) {}

  /**
   * The sprite record for this cat: none unless it is an imported skin that claims a 2D sprite
   * whose record has layers, and none until that record has arrived.
   */
  current(catId: string, importedSkins: unknown): Json | null {
    const skins = Array.isArray(importedSkins) ? (importedSkins as unknown[]) : [];
    const skin = skins.find((s): s is Json => isObj(s) && s.id === catId);
    const sprite = !!skin && (skin.hasSprite2D === true || skin.characterKind === 'sprite_2d');
    const painted = !!skin && (skin.hasCustomParts2D === true || skin.hasCustomParts3D === true);
    const wanted = sprite || painted ? catId : '';
    if (wanted !== this.id) {
      this.id = wanted;
      this.record = null;
      this.parts = { '2d': null, '3d': null };
      this.loading++;
      if (wanted) void this.load(wanted, this.loading);
    }
    return this.record;
  }

  private async load(id: string, token: number): Promise<void> {
    const assets = await this.bridge
      .invoke<Json | null>('get_wardrobe_skin_assets', { id })
      .catch(() => null);
    // Another cat may have been chosen while the side file was read.
    if (token !== this.loading || !isObj(assets)) return;
    const sprite = assets.sprite2d;
    if (isObj(sprite) && isObj(sprite.layers) && Object.keys(sprite.layers).length > 0)
      this.record = sprite;
    this.parts = {
      '2d': isObj(assets.customParts2D) ? assets.customParts2D : null,
      '3d': isObj(assets.customParts3D) ? assets.customParts3D : null,
    };
    if (this.record || this.parts['2d'] || this.parts['3d']) this.changed();
  }

  /** The painted parts of the cat last asked for by `current`, for one engine; none until read. */
  customParts(mode: '2d' | '3d'): Json | null {
    return this.parts[mode];
  }
}
