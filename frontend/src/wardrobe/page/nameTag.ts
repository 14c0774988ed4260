// The name tag row of the worn items: the name typed (saved a moment after the last key, or at
// once on Enter or leaving the field; never in the middle of a composition), cleared, and its
// material. A name given to a cat without a collar puts the red one on.

import { sanitizeTagName, tagEntry, tagLocale, tagMaterial } from '../../models/nameTag';
import { byId } from '../../pages/dom';
import { svgDataUrl, tagMaterialIconSvg } from '../icons';
import type { WardrobeHost } from './host';

type TagHost = Pick<WardrobeHost, 'doc' | 'settings' | 'catId' | 'currentCat' | 'patchSettings'>;

export class NameTagSection {
  private composing = false;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private filledFor: string | null = null;

  constructor(private readonly host: TagHost) {}

  private $<T extends HTMLElement = HTMLElement>(id: string): T {
    return byId<T>(id, this.host.doc);
  }

  info() {
    const cat = this.host.currentCat();
    return tagEntry(
      this.host.catId(),
      this.host.settings().catNameTags,
      cat?.name,
      cat ? cat.builtin !== false : true,
      tagLocale(this.host.settings().language),
    );
  }

  wire(): void {
    const input = this.$<HTMLInputElement>('w-nametag-input');
    const schedule = () => {
      clearTimeout(this.timer);
      this.timer = setTimeout(() => void this.save(), 180);
    };
    input.addEventListener('compositionstart', () => (this.composing = true));
    input.addEventListener('compositionend', () => {
      this.composing = false;
      schedule();
    });
    input.addEventListener('input', () => {
      this.drawControls();
      if (!this.composing) schedule();
    });
    input.addEventListener('blur', () => void this.save());
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !e.isComposing) void this.save();
    });
    this.$('w-nametag-clear-btn').addEventListener('click', () => {
      input.value = '';
      void this.save();
    });
    for (const b of this.$('w-nametag-mat-row').querySelectorAll<HTMLElement>('[data-tagmat]')) {
      const m = tagMaterial(b.dataset.tagmat);
      b.style.backgroundImage = `url("${svgDataUrl(tagMaterialIconSvg(m.id, true))}")`;
      b.addEventListener('click', () => {
        const tags = { ...this.host.settings().catNameTags };
        tags[this.host.catId()] = { name: this.info().name, material: m.id };
        void this.host.patchSettings({ catNameTags: tags });
      });
    }
  }

  private async save(): Promise<void> {
    clearTimeout(this.timer);
    const input = this.$<HTMLInputElement>('w-nametag-input');
    const name = sanitizeTagName(input.value);
    const info = this.info();
    if (name === info.name) return;
    const tags = { ...this.host.settings().catNameTags };
    tags[this.host.catId()] = { name, material: info.material };
    const patch: Record<string, unknown> = { catNameTags: tags };
    if (name && this.host.settings().collarColor === 'none') patch.collarColor = 'red';
    await this.host.patchSettings(patch);
  }

  drawControls(): void {
    const input = this.$<HTMLInputElement>('w-nametag-input');
    const empty = input.value.trim() === '';
    this.$('w-nametag-clear-btn').classList.toggle('w-hidden', empty);
    this.$('w-nametag-mat-row').classList.toggle('w-hidden', empty);
  }

  /** The name field (kept while typed in, unless the cat changed) and the material pills. */
  draw(): void {
    const info = this.info();
    const input = this.$<HTMLInputElement>('w-nametag-input');
    const typing = this.host.doc.activeElement === input;
    if (!typing || this.filledFor !== this.host.catId()) {
      input.value = info.name;
      this.filledFor = this.host.catId();
    }
    for (const b of this.host.doc.querySelectorAll<HTMLElement>('[data-tagmat]'))
      b.classList.toggle('active', b.dataset.tagmat === info.material);
    this.drawControls();
  }
}
