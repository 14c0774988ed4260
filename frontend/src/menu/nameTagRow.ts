// The style card's name tag: the name typed (committed a moment after the last key, or at once
// on leaving the field; never in the middle of a composition), shown or hidden, and its material.
// A name given to a cat without a collar puts the red one on.

import { isSpecialCharacter } from '../models/catModel';
import { sanitizeTagName, tagEntry } from '../models/nameTag';
import type { AppSettings } from '../models/records.gen';
import { byId, setHidden } from '../pages/dom';
import type { CatRecord } from '../pet/types';
import { segmentValue } from './controls';
import type { MenuHost } from './menuHost';

const NAME_COMMIT_MS = 150;

interface NameTagHost extends Pick<MenuHost, 'document' | 'settings' | 'sendSettingsChange'> {
  currentCat(): CatRecord;
  locale(): string;
}

export class NameTagRow {
  /** An input method is composing in the name field. */
  composing = false;
  private nameTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly host: NameTagHost) {}

  private el<T extends HTMLElement = HTMLElement>(id: string): T {
    return byId<T>(id, this.host.document);
  }

  install(): void {
    const input = this.el<HTMLInputElement>('nametag-input');
    input.addEventListener('compositionstart', () => {
      this.composing = true;
    });
    input.addEventListener('compositionend', () => {
      this.composing = false;
      this.schedule();
    });
    input.addEventListener('input', () => {
      if (!this.composing) this.schedule();
    });
    input.addEventListener('blur', () => this.commitNow());
    input.addEventListener('keydown', (e) => {
      if (e.isComposing || this.composing) return;
      if (e.key === 'Enter') {
        e.preventDefault();
        input.blur();
      } else if (e.key === 'Escape') {
        e.preventDefault();
        this.cancelTimer();
        input.blur();
      }
    });
    this.el<HTMLInputElement>('nametag-enabled').addEventListener('change', (e) => {
      this.setEntry({ hidden: !(e.target as HTMLInputElement).checked });
    });
    input.setAttribute('maxlength', '8');
  }

  /** The window was shown again: a name being typed is dropped. */
  reset(): void {
    this.cancelTimer();
    this.composing = false;
  }

  /** The clear button and the material pills; true when the click was one of them. */
  click(target: Element): boolean {
    if (target.closest('#nametag-clear-btn')) {
      this.commit('');
      return true;
    }
    const tagmat = target.closest<HTMLElement>('[data-tagmat]');
    if (tagmat) {
      this.setEntry({ material: tagmat.dataset.tagmat ?? 'silver' });
      return true;
    }
    return false;
  }

  private cancelTimer(): void {
    if (this.nameTimer) clearTimeout(this.nameTimer);
    this.nameTimer = null;
  }

  private schedule(): void {
    if (this.nameTimer) clearTimeout(this.nameTimer);
    this.nameTimer = setTimeout(() => this.commitNow(), NAME_COMMIT_MS);
  }

  private commitNow(): void {
    this.cancelTimer();
    if (this.composing) return;
    this.commit(this.el<HTMLInputElement>('nametag-input').value);
  }

  commit(text: string): void {
    if (isSpecialCharacter(this.host.settings().catBreed)) return;
    const name = sanitizeTagName(text);
    if (name === this.current().name) return;
    this.setEntry({ name }, name !== '' && this.collar() === 'none' ? { collarColor: 'red' } : {});
  }

  private collar(): string {
    return segmentValue('collar', this.host.settings());
  }

  private current() {
    const s = this.host.settings();
    const cat = this.host.currentCat();
    return tagEntry(
      s.catBreed,
      s.catNameTags,
      typeof cat.name === 'string' ? cat.name : '',
      cat.id === s.catBreed ? cat.builtin !== false : true,
      this.host.locale(),
    );
  }

  private setEntry(
    change: Partial<{ hidden: boolean; name: string; material: string }>,
    extra: Partial<AppSettings> = {},
  ): void {
    const s = this.host.settings();
    const id = s.catBreed;
    if (isSpecialCharacter(id)) return;
    const entry = { ...this.current(), ...change };
    this.host.sendSettingsChange({
      catNameTags: { ...(s.catNameTags ?? {}), [id]: entry },
      ...extra,
    });
  }

  render(special: boolean): void {
    const tag = this.current();
    const input = this.el<HTMLInputElement>('nametag-input');
    if (this.host.document.activeElement !== input && !this.nameTimer) input.value = tag.name;
    this.el<HTMLInputElement>('nametag-enabled').checked = !tag.hidden;
    setHidden(this.el('nametag-row'), special);
    const showMaterial = !special && !tag.hidden && tag.name !== '' && this.collar() !== 'none';
    setHidden(this.el('nametag-mat-row'), !showMaterial);
    for (const b of this.host.document.querySelectorAll<HTMLElement>('[data-tagmat]'))
      b.classList.toggle('active', b.dataset.tagmat === tag.material);
  }
}
