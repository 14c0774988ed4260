// The appearance tab's own parts: the header naming the cat, the breed card (its pills, folded
// or open, the chosen one scrolled into view once) and which style rows a cat shows. The name
// tag, sliders and wardrobe strip on this tab are sections of their own.

import { isSpecialCharacter } from '../models/catModel';
import { byId, setHidden } from '../pages/dom';
import type { CatRecord } from '../pet/types';
import { choice } from './controls';
import { STORAGE, type LayoutStore, type MenuHost } from './menuHost';

const DEFAULT_ACCENT = '#c8f538';
const CAT_EMOJI: Record<string, string> = { rivad: '🐸', fintoro: '🐳' };
const catEmoji = (c: CatRecord) =>
  typeof c.emoji === 'string' && c.emoji ? c.emoji : (CAT_EMOJI[c.id] ?? '🐱');
const catAccent = (c: CatRecord) =>
  typeof c.accentColor === 'string' && c.accentColor
    ? c.accentColor
    : c.id === 'ragdoll'
      ? '#7ac7ff'
      : DEFAULT_ACCENT;

interface AppearanceHost extends Pick<
  MenuHost,
  'document' | 'settings' | 'sendSettingsChange' | 'render'
> {
  layout: LayoutStore;
  cats(): CatRecord[];
  breedLabel(id: string, name: string, builtin?: boolean): string;
  /** A crown or Santa hat has been won (rivad's style card shows only those). */
  headwearUnlocked(): boolean;
}

export class AppearanceTab {
  private scrolledBreedList = false;

  constructor(private readonly host: AppearanceHost) {}

  private el(id: string): HTMLElement {
    return byId(id, this.host.document);
  }

  /** The cat the settings name, or the first one known. */
  currentCat(): CatRecord {
    const breed = this.host.settings().catBreed;
    const cats = this.host.cats();
    return cats.find((c) => c.id === breed) ?? cats[0] ?? { id: breed, name: breed, builtin: true };
  }

  private label(c: CatRecord): string {
    return this.host.breedLabel(c.id, typeof c.name === 'string' ? c.name : c.id, c.builtin);
  }

  /** The breed pills and the breed card's folds; true when the click was one of them. */
  click(target: Element): boolean {
    if (target.closest('#btn-breed-collapse')) {
      this.flipStored(STORAGE.breedCollapsed);
      return true;
    }
    if (target.closest('#btn-builtin-breeds-collapse')) {
      this.flipStored(STORAGE.builtinCollapsed);
      return true;
    }
    return false;
  }

  /** A breed pill chose its cat; true when the click was one. Rivad exists only in 3D. */
  clickBreed(target: Element): boolean {
    const breed = target.closest<HTMLElement>('[data-breed]');
    if (!breed) return false;
    const id = breed.dataset.breed ?? '';
    this.host.sendSettingsChange(
      id === 'rivad' ? { catBreed: id, renderMode: '3d' } : { catBreed: id },
    );
    return true;
  }

  private flipStored(key: string): void {
    const now = this.host.layout.get(key) === '1';
    this.host.layout.set(key, now ? '0' : '1');
    if (now) this.scrolledBreedList = false;
    this.host.render();
  }

  render(): void {
    this.renderHeader(this.currentCat());
    this.renderBreeds();
    this.renderStyleRows();
  }

  private renderHeader(cat: CatRecord): void {
    const doc = this.host.document;
    const emoji = doc.createElement('span');
    emoji.className = 'menu-header-emoji';
    emoji.textContent = catEmoji(cat);
    const title = doc.createElement('span');
    title.className = 'menu-header-name';
    title.style.color = catAccent(cat);
    title.textContent = `Purrlin · ${this.label(cat)}`;
    this.el('menu-header').replaceChildren(emoji, title);
  }

  private pill(c: CatRecord, chosen: string): HTMLButtonElement {
    const doc = this.host.document;
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'pill breed-pill';
    b.dataset.breed = c.id;
    b.style.setProperty('--pill-accent', catAccent(c));
    const sw = doc.createElement('span');
    sw.className = 'breed-swatch';
    const fur = typeof c.furColor === 'string' && c.furColor ? c.furColor : '';
    sw.style.background =
      fur || (typeof c.accentColor === 'string' && c.accentColor) || DEFAULT_ACCENT;
    const label = doc.createElement('span');
    label.textContent = `${catEmoji(c)} ${this.label(c)}`;
    b.append(sw, label);
    if (c.builtin === false) {
      const mark = doc.createElement('span');
      mark.className = 'custom-mark';
      mark.textContent = '✦';
      b.append(mark);
    }
    const active = c.id === chosen;
    b.classList.toggle('active', active);
    b.setAttribute('aria-pressed', active ? 'true' : 'false');
    return b;
  }

  private renderBreeds(): void {
    const s = this.host.settings();
    const list = this.host
      .cats()
      .filter((c) => !(c.id === 'rivad' && choice(s.renderMode, ['3d', '2d']) === '2d'));
    const pills = this.el('breed-pills');
    const current = this.currentCat();
    pills.replaceChildren(...list.map((c) => this.pill(c, s.catBreed)));
    this.el('breed-count').textContent = String(list.length);
    this.el('builtin-breeds-count').textContent = String(list.length);

    const cardCollapsed = this.host.layout.get(STORAGE.breedCollapsed) === '1';
    const listCollapsed = this.host.layout.get(STORAGE.builtinCollapsed) === '1';
    this.el('breed-card').classList.toggle('is-collapsed', cardCollapsed);
    this.el('builtin-breeds-wrap').classList.toggle('is-collapsed', listCollapsed);
    const preview = `${catEmoji(current)} ${this.label(current)}`;
    this.el('breed-active-preview').textContent = cardCollapsed ? preview : '';
    this.el('builtin-breeds-summary').textContent = listCollapsed ? preview : '';
    if (!cardCollapsed && !listCollapsed && !this.scrolledBreedList) {
      const active = pills.querySelector<HTMLElement>('.breed-pill.active');
      if (active) {
        this.scrolledBreedList = true;
        active.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
      }
    }
  }

  private renderStyleRows(): void {
    const s = this.host.settings();
    const special = isSpecialCharacter(s.catBreed);
    for (const id of [
      'render-mode-row',
      'render-mode-divider',
      'collar-row',
      'headphone-row',
      'tablet-row',
    ])
      setHidden(this.el(id), special);
    setHidden(this.el('eye-gaze-row'), s.catBreed === 'fintoro');
    setHidden(this.el('eye-gaze-divider'), s.catBreed === 'fintoro');
    // The style card has nothing for rivad until a crown or hat is won.
    setHidden(this.el('style-card'), s.catBreed === 'rivad' && !this.host.headwearUnlocked());
    setHidden(this.el('menu-noncat-gear-note'), !special);
    setHidden(this.el('treat-card'), special);
  }
}
