// The wardrobe's 2D sprite skin for the shown cat: its sprite record, kept in the skin's side file,
// loaded once per skin and handed to the 2D engine.

import type { Bridge } from './bridge';

type Json = Record<string, unknown>;
const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);

export class SpriteSkin {
  private id = '';
  private record: Json | null = null;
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
    const wanted = sprite ? catId : '';
    if (wanted !== this.id) {
      this.id = wanted;
      this.record = null;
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
    if (token !== this.loading) return;
    const sprite = isObj(assets) ? assets.sprite2d : null;
    if (!isObj(sprite) || !isObj(sprite.layers) || Object.keys(sprite.layers).length === 0) return;
    this.record = sprite;
    this.changed();
  }
}
