// What the menu page gives its tabs and sections: its document, its door to the native side and
// its copy of the settings. Each section asks for the part of it that it uses.

import type { AppSettings } from '../models/records.gen';
import type { MenuBridge } from './bridge';

export interface MenuHost {
  document: Document;
  bridge: MenuBridge;
  settings(): AppSettings;
  /** Merges a change into the page's copy, redraws and sends it. */
  sendSettingsChange(patch: Partial<AppSettings>): void;
  translate(key: string, values?: Record<string, string | number>): string;
  /** Draws the whole page again from its state. */
  render(): void;
  closeMenu(): void;
}

/** The page's layout choices in local storage, which may be full or refused. */
export class LayoutStore {
  constructor(private readonly storage: Storage | null) {}

  get(key: string): string | null {
    try {
      return this.storage?.getItem(key) ?? null;
    } catch {
      return null;
    }
  }

  set(key: string, value: string): void {
    try {
      this.storage?.setItem(key, value);
    } catch {
      // A full or refused storage only forgets the layout.
    }
  }
}

export const STORAGE = {
  lastTab: 'purrlin_menu_last_tab',
  breedCollapsed: 'purrlin_breed_collapsed',
  builtinCollapsed: 'purrlin_builtin_breeds_collapsed',
  cards: 'purrlin_interact_collapsed_v4',
} as const;
