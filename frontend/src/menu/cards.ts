// The folding cards: which are folded (kept in local storage over the defaults), and the summary
// pill a folded card shows in its head. The fishing and treat cards never stand open together.

import { isSpecialCharacter } from '../models/catModel';
import { byId, setHidden } from '../pages/dom';
import { choice, segmentValue, shownVolume } from './controls';
import { STORAGE, type LayoutStore, type MenuHost } from './menuHost';

const CARD_DEFAULTS: Record<string, boolean> = {
  style: false,
  fishing: true,
  treat: true,
  keyboard: true,
  peripherals: true,
  emotions: true,
  audio: true,
  companion: true,
  startup: true,
};

interface CardsHost extends Pick<MenuHost, 'document' | 'settings' | 'translate' | 'render'> {
  layout: LayoutStore;
  /** What the startup card's pill tells beside the settings. */
  startup(): { pausedGuard: boolean; adminSupported: boolean };
}

export class Cards {
  constructor(private readonly host: CardsHost) {}

  /** The collapse map as stored, over the defaults. */
  collapsed(): Record<string, boolean> {
    const out = { ...CARD_DEFAULTS };
    try {
      const raw: unknown = JSON.parse(this.host.layout.get(STORAGE.cards) ?? '{}');
      if (raw && typeof raw === 'object')
        for (const [k, v] of Object.entries(raw))
          if (k in out && typeof v === 'boolean') out[k] = v;
    } catch {
      // A damaged map reads as the defaults.
    }
    return out;
  }

  flip(name: string): void {
    const map = this.collapsed();
    if (name in map) this.setOpen(map, name, map[name] === true);
  }

  /** Shows the card unfolded (a gear or an empty treat tile asked for it). */
  open(name: string): void {
    const map = this.collapsed();
    if (name in map) this.setOpen(map, name, true);
  }

  /** Stores every card folded, or every one open. */
  setAll(open: boolean): void {
    const map: Record<string, boolean> = {};
    for (const k of Object.keys(CARD_DEFAULTS)) map[k] = !open;
    this.host.layout.set(STORAGE.cards, JSON.stringify(map));
  }

  private setOpen(map: Record<string, boolean>, name: string, opening: boolean): void {
    if (name === 'treat' && opening && isSpecialCharacter(this.host.settings().catBreed)) return;
    map[name] = !opening;
    if (opening && name === 'fishing') map.treat = true;
    if (opening && name === 'treat') map.fishing = true;
    this.host.layout.set(STORAGE.cards, JSON.stringify(map));
    this.host.render();
  }

  render(special: boolean): void {
    const doc = this.host.document;
    const t = (key: string, values?: Record<string, string | number>) =>
      this.host.translate(key, values);
    const map = this.collapsed();
    for (const card of doc.querySelectorAll<HTMLElement>('[data-collapse-card]')) {
      const name = card.dataset.collapseCard ?? '';
      card.classList.remove('collapsed');
      card.classList.toggle('is-collapsed', map[name] === true);
    }
    const s = this.host.settings();
    const pill = (id: string, card: string, text: string) => {
      const el = byId(id, doc);
      const shown = map[card] === true && text !== '';
      el.textContent = shown ? text : '';
      setHidden(el, !shown);
    };
    const style: string[] = [];
    if (!special && segmentValue('collar', s) !== 'none') style.push('🔔');
    if (!special && choice(s.headphoneMode, ['off', 'auto', 'on']) === 'on') style.push('🎧');
    pill('style-summary-pill', 'style', style.join(' '));
    const layout = segmentValue('kblayout', s);
    const layoutKey = layout === 'macbook' ? 'menu.kb_macbook' : `menu.kb_${layout}_short`;
    const orient = segmentValue('kborient', s) === 'viewer' ? 'menu.kb_viewer' : 'menu.kb_cat';
    pill('kb-summary-pill', 'keyboard', `${t(layoutKey)} · ${t(orient)}`);
    const tail = choice(s.tailKeyMode, ['smart', 'custom', 'edge', 'off']);
    let per = t(`menu.tail_badge_${tail}`);
    if (tail === 'custom')
      per += ` · ${t('menu.tail_keys_count', { count: s.tailKeyIds?.length ?? 0 })}`;
    pill('peripherals-summary-pill', 'peripherals', per);
    const { volume, muted } = shownVolume(s);
    pill(
      'audio-summary-pill',
      'audio',
      muted ? `🔇 ${t('menu.muted_short')}` : `🔊 ${Math.round(volume * 100)}%`,
    );
    pill(
      'companion-summary-pill',
      'companion',
      t(s.privacyPasswordGuard !== false ? 'menu.summary_privacy_on' : 'menu.summary_privacy_off'),
    );
    const { pausedGuard, adminSupported } = this.host.startup();
    const startup = pausedGuard
      ? 'menu.summary_startup_paused'
      : s.autostartAdmin === true && adminSupported
        ? 'menu.summary_startup_admin'
        : s.autostart === true
          ? 'menu.summary_startup_auto'
          : 'menu.summary_startup_manual';
    pill('startup-summary-pill', 'startup', t(startup));
    pill('emotions-summary-pill', 'emotions', '');
  }
}
