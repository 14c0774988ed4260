// What the wardrobe page gives its tabs and sections: its document, its door to the native side,
// its copies of the settings and the wardrobe, and the few changes they all make. Each section
// asks for the part of it that it uses.

import type { CatSkinConfig } from '../../models/catModel';
import type { AccessorySet, ImportedSkin, Json, Mode, WardrobeState } from '../model';

export interface WardrobeBridge {
  /** False outside the app: changes then stay in the page's copies. */
  readonly native: boolean;
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: string, handler: (payload: unknown) => void): void;
  openUrl(url: string): void;
}

export type Settings = Record<string, unknown> & {
  catBreed: string;
  renderMode: string;
  collarColor: string;
  headphoneMode: string;
  oskelHandover: boolean;
  catNameTags: Record<string, { hidden?: boolean; name?: string; material?: string }>;
};

export type StatusKind = 'info' | 'ok' | 'err';

export interface WardrobeHost {
  readonly doc: Document;
  readonly bridge: WardrobeBridge;
  settings(): Settings;
  wardrobe(): WardrobeState;
  /** The dimension the page shows. */
  view(): Mode;
  catId(): string;
  currentCat(): CatSkinConfig | null;
  currentSkin(): ImportedSkin | null;
  /** The worn set. */
  active(): AccessorySet;
  redraw(): void;
  patchSettings(patch: Record<string, unknown>): Promise<void>;
  /** Takes a new wardrobe copy; skins whose worn set changed lose their thumbnails. */
  takeWardrobe(next: WardrobeState): void;
  setStatus(id: string, message: string, kind: StatusKind): void;
  /** The current skin's thumbnail no longer shows what it wears. */
  dropCurrentSkinThumb(): void;
  /** Opens the community site's editor on a package. */
  openEditor(pkg: Json, options?: { tab?: string; slot?: string }): Promise<void>;
  skinPackage(s: ImportedSkin): Promise<Json>;
}
