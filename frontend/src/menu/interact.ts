// The menu's interact tab: the fishing and treat tiles and cards. The fishing record is read with
// `get_fishing_state`, follows "nilo-fishing-state" and changes only through the pet page
// (`fishing_command_from_menu`); the treat flavour is a setting.

import {
  type FishingSnapshot,
  KEYS_PER_CAST,
  defaultFishingSnapshot,
  normalizeFishingSnapshot,
  treatsOf,
} from '../activities/fishingState';
import { EVENTS } from '../shell/events';
import type { MenuHost } from './menuHost';
import { HeadwearRows } from './headwearRows';

const SPECIAL = new Set(['fintoro', 'rivad']);
const FLAVORS = ['chicken', 'salmon', 'lobster'] as const;

export interface InteractHost extends Pick<
  MenuHost,
  'document' | 'bridge' | 'settings' | 'sendSettingsChange' | 'translate'
> {
  console: Pick<Console, 'error'>;
  /** Opens the fishing or treat card and folds the other one. */
  openCard(name: 'fishing' | 'treat'): void;
  /** The crown or hat rows changed. */
  headwearChanged?(): void;
  /** The café runs (the tab's live dot shows for it as for fishing). */
  cafeActive?(): boolean;
  storage?: Storage | null;
}

export class InteractTab {
  fishing: FishingSnapshot = defaultFishingSnapshot();
  /** The style card's crown and Santa-hat rows, which follow this record and the knitting one. */
  readonly headwear: HeadwearRows;

  constructor(private readonly host: InteractHost) {
    this.headwear = new HeadwearRows({
      document: host.document,
      storage: host.storage ?? null,
      fishing: () => this.fishing,
      send: (cmd) => this.send(cmd),
      changed: () => {
        this.render();
        host.headwearChanged?.();
      },
    });
  }

  private el(id: string): HTMLElement | null {
    return this.host.document.getElementById(id);
  }

  async start(inShell: boolean): Promise<void> {
    this.host.document.addEventListener('click', (e) => this.onClick(e), true);
    this.headwear.start();
    if (!inShell) return this.render();
    const { bridge } = this.host;
    await bridge.listen(EVENTS.fishingState, (p) => this.adopt(p));
    try {
      this.adopt(await bridge.invoke<unknown>('get_fishing_state'));
    } catch {
      this.render();
    }
  }

  private adopt(payload: unknown): void {
    if (payload && typeof payload === 'object') {
      this.fishing = normalizeFishingSnapshot(payload);
      // Stored copies never run; the announced one says whether the pet page runs the game now.
      this.fishing.active = (payload as { active?: unknown }).active === true;
    }
    this.render();
  }

  /** The flavour the cards show: salmon or lobster when chosen, else chicken. */
  private flavor(): (typeof FLAVORS)[number] {
    const f = this.host.settings().treatFlavor;
    return f === 'salmon' || f === 'lobster' ? f : 'chicken';
  }

  private special(): boolean {
    return SPECIAL.has(this.host.settings().catBreed);
  }

  private send(cmd: Record<string, unknown>): void {
    void this.host.bridge
      .invoke('fishing_command_from_menu', { cmd })
      .catch((e) => this.host.console.error('Fishing command failed:', e));
  }

  private onClick(e: MouseEvent): void {
    const t = e.target as Element | null;
    if (!t?.closest) return;
    const stop = () => {
      e.stopPropagation();
      e.preventDefault();
    };
    const rule = t.closest<HTMLElement>('[data-fishrule]');
    if (rule) {
      stop();
      this.fishing.ruleMode = rule.dataset.fishrule === 'focus' ? 'focus' : 'casual';
      this.send({ action: 'set-rule-mode', mode: this.fishing.ruleMode });
      return this.render();
    }
    const play = t.closest<HTMLElement>('[data-fishplay]');
    if (play) {
      stop();
      this.fishing.playMode = play.dataset.fishplay === 'manual' ? 'manual' : 'companion';
      this.send({ action: 'set-play-mode', mode: this.fishing.playMode });
      return this.render();
    }
    const flavor = t.closest<HTMLElement>('[data-treatflavor]');
    if (flavor) {
      stop();
      this.host.sendSettingsChange({ treatFlavor: flavor.dataset.treatflavor ?? 'chicken' });
      return;
    }
    const gear = t.closest<HTMLElement>('[data-open-card]');
    if (gear) {
      stop();
      return this.host.openCard(gear.dataset.openCard === 'treat' ? 'treat' : 'fishing');
    }
    if (t.closest('#btn-tile-fishing, #btn-toggle-fishing')) {
      stop();
      this.send({ action: this.fishing.active ? 'stop' : 'start' });
      return;
    }
    if (t.closest('#gold-rod-fishing-row')) {
      stop();
      const use = !this.fishing.useGoldRod;
      this.fishing.goldRodUnlocked = true;
      this.fishing.useGoldRod = use;
      this.send({ action: 'toggle-gold-rod', use });
      return this.render();
    }
    if (t.closest('#btn-tile-treat, #btn-feed-treat')) {
      stop();
      if (this.special()) return;
      const f = this.flavor();
      if (treatsOf(this.fishing, f) >= 1) this.send({ action: 'feed-treat', flavor: f });
      else this.host.openCard('treat');
    }
  }

  render(): void {
    this.headwear.render();
    const tr = this.host.translate;
    const s = this.fishing;
    const settings = this.host.settings();
    const special = this.special();
    const text = (id: string, value: string) => {
      const e = this.el(id);
      if (e) e.textContent = value;
    };
    const show = (id: string, on: boolean) => this.el(id)?.classList.toggle('hidden', !on);
    const mark = (sel: string, on: (e: HTMLElement) => boolean) => {
      for (const e of this.host.document.querySelectorAll<HTMLElement>(sel))
        e.classList.toggle('active', on(e));
    };

    const focus = s.ruleMode === 'focus';
    const casts = focus
      ? tr('menu.fishing_casts_left', { count: s.fishingCasts })
      : tr('menu.fishing_casts_casual');
    text(
      'tile-fishing-title',
      tr(s.active ? 'menu.tile_fishing_active' : 'menu.tile_fishing_title'),
    );
    text('tile-fishing-sub', casts);
    text('fishing-casts-badge', casts);
    this.el('fishing-casts-badge')?.classList.toggle('empty', focus && s.fishingCasts <= 0);
    this.el('tile-mode-fishing')?.classList.toggle('active', s.active);
    show('tab-fishing-live-dot', s.active || this.host.cafeActive?.() === true);
    mark('[data-fishrule]', (e) => e.dataset.fishrule === s.ruleMode);
    mark('[data-fishplay]', (e) => e.dataset.fishplay === s.playMode);
    text(
      'fishing-mode-hint',
      focus
        ? tr('menu.fishing_rule_focus_hint', { keys: KEYS_PER_CAST })
        : tr('menu.fishing_rule_casual_hint'),
    );
    show('fishing-progress-box', focus);
    const fill = this.el('menu-typing-fill');
    if (fill) fill.style.width = `${((s.typingProgress / KEYS_PER_CAST) * 100).toFixed(1)}%`;
    text(
      'menu-typing-text',
      tr('menu.fishing_typing_progress', { progress: s.typingProgress, total: KEYS_PER_CAST }),
    );
    text(
      'btn-toggle-fishing-label',
      tr(s.active ? 'menu.fishing_stop_btn' : 'menu.fishing_start_btn'),
    );
    show('gold-rod-fishing-row', s.goldRodUnlocked || s.crownUnlocked);
    this.el('sw-use-gold-rod-fishing')?.classList.toggle('on', s.useGoldRod);
    for (const id of ['drumstick', 'salmon', 'lobster'] as const) {
      text(`dex-pill-${id}`, tr(`menu.fishing_dex_${id}`, { count: s.dexCounts[id] }));
      this.el(`dex-pill-${id}`)?.classList.toggle('active', s.dexCounts[id] > 0);
    }
    show('dex-pill-crown', s.crownUnlocked);
    text(
      'dex-pill-crown',
      tr(s.goldRodUnlocked ? 'menu.fishing_dex_crown_rod' : 'menu.fishing_dex_crown_owned'),
    );
    const fintoro = settings.catBreed === 'fintoro';
    show('fintoro-fishing-note', fintoro);
    if (fintoro)
      text(
        'fintoro-fishing-note',
        tr(s.crownUnlocked ? 'menu.fintoro_fishing_note_crown' : 'menu.fintoro_fishing_note'),
      );

    const flavor = this.flavor();
    const count = treatsOf(s, flavor);
    mark('[data-treatflavor]', (e) => e.dataset.treatflavor === flavor);
    for (const f of FLAVORS) text(`treat-meta-${f}`, `×${treatsOf(s, f)}`);
    const summary = special
      ? tr('menu.treat_feed_cats_only')
      : `${tr(`menu.treat_flavor_${flavor}`)} ×${count}`;
    text('tile-treat-sub', summary);
    text('treat-summary-pill', summary);
    const feed = this.el('btn-feed-treat');
    text(
      'btn-feed-treat-label',
      special
        ? tr('menu.treat_feed_cats_only')
        : count >= 1
          ? tr('menu.treat_feed_action')
          : tr('menu.treat_feed_empty'),
    );
    feed?.toggleAttribute('disabled', special || count < 1);
    const fed = settings.treatFedCount ?? 0;
    text('treat-fed-badge', fed > 0 ? tr('menu.treat_fed_count', { count: fed }) : '');
    show('treat-fed-badge', fed > 0);
    show('treat-card', !special);
  }
}
