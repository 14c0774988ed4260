// The tail picker: a mode of the pet page in which the user picks the keys the cat's tail may
// press. The page tells the native side where the picker's controls are, so those areas take
// clicks while the rest of the window lets them through.

import { hasTailPicker } from '../models/catEngine';
import { DEFAULT_TAIL_KEY_IDS, getLayout, type KeyboardLayout } from '../models/keyboardLayouts';
import type { PetController } from './controller';
import type { AppSettings } from './types';

export type TailPreset = 'office' | 'rightFn' | 'edgeMods' | 'clear';

const EDGE_EPSILON = 0.001;

/** The keys of a preset on a layout ("clear" has none). */
export function presetKeys(layout: KeyboardLayout, preset: string): string[] {
  const keys = layout.keys;
  switch (preset) {
    case 'office':
      return keys.filter((k) => k.id === 'enter' || k.id === 'space').map((k) => k.id);
    case 'rightFn': {
      const named = new Set(['up', 'down', 'left', 'right', 'numlk']);
      return keys.filter((k) => named.has(k.id) || k.id.startsWith('np_')).map((k) => k.id);
    }
    case 'edgeMods':
      return keys
        .filter((k) => {
          const row = k.rowY ?? k.row;
          return (
            k.uStart === 0 ||
            k.uStart + k.uWidth >= layout.totalUnits - EDGE_EPSILON ||
            row === 0 ||
            row + (k.rowSpan ?? 1) >= layout.totalRows - EDGE_EPSILON
          );
        })
        .map((k) => k.id);
    default:
      return [];
  }
}

export interface RectLike {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** [x0, y0, x1, y1] of `r` as fractions of `ref`. */
export function fractionRect(r: RectLike, ref: RectLike): [number, number, number, number] {
  const w = ref.right - ref.left;
  const h = ref.bottom - ref.top;
  return [
    (r.left - ref.left) / w,
    (r.top - ref.top) / h,
    (r.right - ref.left) / w,
    (r.bottom - ref.top) / h,
  ];
}

export const SAVE_FAILED_MESSAGE = '保存失败，请重试';

export class TailPicker {
  private page: PetController | null = null;
  private open = false;
  private opening = false;
  private saving = false;
  private selection = new Set<string>();
  private message: string | null = null;

  constructor(private readonly doc: Document) {}

  bind(page: PetController): void {
    this.page = page;
    const win = this.doc.defaultView;
    win?.addEventListener('resize', () => this.reportBounds());
    this.bar()?.addEventListener('transitionend', () => this.reportBounds());
    this.bar()?.addEventListener('animationend', () => this.reportBounds());
    this.doc.getElementById('btn-tail-done')?.addEventListener('click', (e) => {
      e.stopPropagation();
      void this.done();
    });
    this.doc.getElementById('btn-tail-cancel')?.addEventListener('click', (e) => {
      e.stopPropagation();
      this.close();
    });
    for (const b of this.doc.querySelectorAll<HTMLElement>('[data-tailpreset]')) {
      b.addEventListener('click', (e) => {
        e.stopPropagation();
        this.applyPreset(b.dataset.tailpreset ?? '');
      });
    }
  }

  isOpen(): boolean {
    return this.open;
  }
  isSaving(): boolean {
    return this.saving;
  }
  selected(): string[] {
    return [...this.selection];
  }
  currentMessage(): string | null {
    return this.message;
  }

  async openPicker(): Promise<void> {
    const page = this.page;
    if (!page || this.open || this.opening) return;
    this.opening = true;
    try {
      const acts = page.parts.activities;
      acts.endTreat();
      acts.stopFishing();
      acts.stopCafe();
      const s = await page.bridge.invoke<AppSettings>('get_settings');
      if (s && typeof s === 'object') page.settings = s;
      this.selection = new Set(
        Array.isArray(page.settings.tailKeyIds) ? page.settings.tailKeyIds : DEFAULT_TAIL_KEY_IDS,
      );
      this.message = null;
      this.open = true;
      page.parts.menu.close();
      acts.refreshKnittingBubble();
      this.bar()?.classList.remove('hidden');
      page.refreshFromSettings();
      await page.parts.engines.ensure2D?.();
      this.refresh();
    } catch (e) {
      page.env.console.error('加载自定义尾巴按键失败', e);
    } finally {
      this.opening = false;
    }
  }

  close(): void {
    const page = this.page;
    if (!page || !this.open || this.saving) return;
    this.open = false;
    this.message = null;
    this.selection.clear();
    this.bar()?.classList.add('hidden');
    page.parts.activities.refreshKnittingBubble();
    this.doc.getElementById('pet-canvas')?.classList.remove('tail-key-hover');
    const e2 = page.engine2d();
    if (hasTailPicker(e2)) e2.setTailPickerActive(false);
    this.reportBounds();
    page.parts.engines.refresh();
  }

  toggle(id: string): void {
    if (this.saving) return;
    if (this.selection.has(id)) this.selection.delete(id);
    else this.selection.add(id);
    this.message = null;
    this.refresh();
  }

  applyPreset(preset: string): void {
    if (this.saving || !this.page) return;
    if (preset === 'clear') {
      this.selection.clear();
    } else {
      const keys = presetKeys(this.layout(), preset);
      const all = keys.length > 0 && keys.every((k) => this.selection.has(k));
      for (const k of keys) {
        if (all) this.selection.delete(k);
        else this.selection.add(k);
      }
    }
    this.message = null;
    this.refresh();
  }

  refresh(): void {
    const page = this.page;
    if (!page) return;
    const layout = this.layout();
    const title = this.doc.getElementById('tail-picker-title');
    if (title) {
      const count = layout.keys.filter((k) => this.selection.has(k.id)).length;
      title.textContent =
        this.message ?? page.i18n.translateText('toast.tail_picker_hint', { count });
    }
    for (const b of this.doc.querySelectorAll<HTMLElement>('[data-tailpreset]')) {
      const keys = presetKeys(layout, b.dataset.tailpreset ?? '');
      const pressed = keys.length > 0 && keys.every((k) => this.selection.has(k));
      b.setAttribute('aria-pressed', String(pressed));
    }
    const e2 = page.engine2d();
    if (hasTailPicker(e2)) e2.setTailPickerActive(true, new Set(this.selection));
    this.reportBounds();
  }

  async done(): Promise<void> {
    const page = this.page;
    if (!page || !this.open || this.saving) return;
    this.saving = true;
    this.setButtonsDisabled(true);
    let saved = false;
    try {
      const s = await page.bridge.invoke<AppSettings>('save_tail_picker_selection', {
        keyIds: [...this.selection],
      });
      if (s && typeof s === 'object') page.settings = s;
      saved = true;
    } catch (e) {
      page.env.console.error('保存自定义尾巴按键失败', e);
      this.message = SAVE_FAILED_MESSAGE;
      this.refresh();
    } finally {
      this.saving = false;
      this.setButtonsDisabled(false);
    }
    if (saved) {
      this.close();
      page.refreshFromSettings();
    }
  }

  /** Where the picker's controls are, as fractions of the pet stage; null while closed. */
  reportBounds(): void {
    const page = this.page;
    if (!page) return;
    const engine = page.engine2d();
    if (!this.open) {
      void page.bridge.invoke('set_tail_picker_bounds', { bounds: null }).catch(() => {});
      return;
    }
    if (!hasTailPicker(engine)) return;
    const bar = this.bar();
    const cancel = this.doc.getElementById('btn-tail-cancel');
    if (!bar || !cancel) return;
    const stage = this.doc.getElementById('pet-stage')?.getBoundingClientRect();
    const win = this.doc.defaultView;
    const ref: RectLike =
      stage && stage.width >= 4 && stage.height >= 4
        ? stage
        : { left: 0, top: 0, right: win?.innerWidth ?? 1, bottom: win?.innerHeight ?? 1 };
    const bounds = {
      toolbar: fractionRect(bar.getBoundingClientRect(), ref),
      keyboard: fractionRect(engine.getKeyboardClientBounds(), ref),
      closeButton: fractionRect(cancel.getBoundingClientRect(), ref),
    };
    void page.bridge.invoke('set_tail_picker_bounds', { bounds }).catch(() => {});
  }

  private layout(): KeyboardLayout {
    return getLayout(this.page?.settings.keyboardLayout);
  }
  private bar(): HTMLElement | null {
    return this.doc.getElementById('tail-picker-bar');
  }
  private setButtonsDisabled(on: boolean): void {
    for (const id of ['btn-tail-done', 'btn-tail-cancel']) {
      const b = this.doc.getElementById(id) as HTMLButtonElement | null;
      if (b) b.disabled = on;
    }
  }
}
