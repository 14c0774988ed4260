// Which keys the tail may type, and the picker the page opens to choose them: while it is open
// every key is drawn live, the chosen ones marked in the cat's colours and the hovered one lit.

import { DEFAULT_TAIL_KEY_IDS } from '../models/keyboardLayouts';
import type { DeskLook } from './desk';
import { type TailKeyMode, normalizeTailKeyIds, normalizeTailKeyMode } from './keyChoice';

type PickerLook = NonNullable<DeskLook['picker']>;

/** The marked keys' top and side colours: the themed keyboard's, else the cat's. */
const THEMED: [string, string] = ['#ff9ec2', '#d86e96'];
const BY_CAT = new Map<string, [string, string]>([
  ['fintoro', ['#5cc8ff', '#2563eb']],
  ['ragdoll', ['#7ac7ff', '#4690d8']],
]);
const PLAIN: [string, string] = ['#c8f538', '#8cb014'];

export class TailKeys {
  mode: TailKeyMode = 'smart';
  ids: Set<string> = new Set<string>(DEFAULT_TAIL_KEY_IDS);
  pickerOpen = false;
  private selection: ReadonlySet<string> | null = null;
  private hover: string | null = null;

  /** The settings' mode and keys, cleaned; false when the tail no longer types. */
  configure(mode: unknown, ids: unknown): boolean {
    this.mode = normalizeTailKeyMode(mode);
    this.ids = normalizeTailKeyIds(ids);
    return this.mode !== 'off';
  }

  /** Opens the picker with the page's selection (the configured keys without one), or closes it. */
  setPicker(on: boolean, selection: ReadonlySet<string> | null = null): void {
    this.pickerOpen = on;
    this.selection = on ? selection : null;
    if (!on) this.hover = null;
  }

  setHover(keyId: string | null): void {
    this.hover = keyId;
  }

  /** How the open picker marks the keys, or null while it is closed. */
  pickerLook(catId: string, keyboardTheme: string): PickerLook | null {
    if (!this.pickerOpen) return null;
    const [fill, side] = keyboardTheme === 'foundation_rgb' ? THEMED : (BY_CAT.get(catId) ?? PLAIN);
    return { selected: this.selection ?? this.ids, hover: this.hover, fill, side };
  }
}
