// The interact tab's skills: one tile per installed skill with its settings drawer, and the strip
// that installs a skill from a share code or opens the skills site. The list comes from
// `skills_list`, follows "nilo-skills-updated" and changes only through the skill commands.

import { EVENTS } from '../shell/events';
import type { MenuBridge } from './bridge';

export const WORKFLOW_KEY = 'purrlin_skill_workflow_at';
const WORKFLOW_MS = 90_000;
const ARM_MS = 3200;
const INSTALLED_NOTE_MS = 1800;
const FOCUS_DELAY_MS = 30;
const DAILY_STATS = 'activity.daily_stats';
// Named when an answer does not say which source served the skill.
const CONTENT_SITE_HOST = 'purrlin.app';
const SKILLS_SITE_URL = 'https://purrlin.app/skills/';
/** The café is offered as this skill: its tile opens and closes the café instead of a window. */
export const CAFE_SKILL_ID = 'cat-cafe';
const CAFE_ACTIVE_KEY = 'purrlin_cafe_active_v1';

export interface SkillMeta {
  id: string;
  code: string;
  version: string;
  name: unknown;
  enabled: boolean;
  permissions: string[];
  iconSvg?: string;
}

interface Today {
  totalKeys: number;
  clockOutAt: string | null;
}

export interface SkillsHost {
  document: Document;
  bridge: MenuBridge;
  storage: Storage | null;
  translate(key: string, values?: Record<string, string | number>): string;
  /** The language the page shows, e.g. "en-US". */
  language(): string;
  showInteractTab(): void;
  openUrl(url: string): void;
  now(): number;
  /** The chosen character is a cat that can serve in the café. */
  cafeAllowed(): boolean;
  /** The café started or stopped. */
  cafeChanged?(): void;
}

function asList(v: unknown): SkillMeta[] | null {
  if (!Array.isArray(v)) return null;
  return v
    .filter((m): m is Record<string, unknown> => !!m && typeof m === 'object')
    .map((m) => ({
      id: String(m.id ?? ''),
      code: String(m.code ?? ''),
      version: String(m.version ?? ''),
      name: m.name,
      enabled: m.enabled !== false,
      permissions: Array.isArray(m.permissions) ? m.permissions.map(String) : [],
      iconSvg: typeof m.iconSvg === 'string' ? m.iconSvg : undefined,
    }))
    .filter((m) => m.id !== '');
}

/** The skill's name in `locale`: its own entry, one of the same language, Chinese, English, any. */
export function skillName(skill: Pick<SkillMeta, 'name' | 'code'>, locale: string): string {
  const n = skill.name;
  if (typeof n === 'string') return n.trim() || skill.code;
  if (!n || typeof n !== 'object') return skill.code;
  const map = Object.entries(n as Record<string, unknown>).filter(
    (e): e is [string, string] => typeof e[1] === 'string' && e[1].trim() !== '',
  );
  const lang = (locale.split('-')[0] ?? '').toLowerCase();
  const pick =
    map.find(([k]) => k === locale) ??
    map.find(([k]) => (k.split('-')[0] ?? '').toLowerCase() === lang) ??
    map.find(([k]) => k === 'zh-CN') ??
    map.find(([k]) => k === 'en-US') ??
    map[0];
  return pick ? pick[1] : skill.code;
}

export class SkillsArea {
  list: SkillMeta[] = [];
  today: Today | null = null;
  private openDrawer: string | null = null;
  private armed: { id: string; timer: ReturnType<typeof setTimeout> } | null = null;
  private installing = false;
  private noteTimer: ReturnType<typeof setTimeout> | null = null;
  private inShell = false;
  cafe = { active: false, todayCups: 0 };

  constructor(private readonly host: SkillsHost) {
    try {
      this.cafe.active = host.storage?.getItem(CAFE_ACTIVE_KEY) === '1';
    } catch {
      // no storage: the café is taken as closed until it says otherwise
    }
  }

  private el<T extends HTMLElement = HTMLElement>(id: string): T | null {
    return this.host.document.getElementById(id) as T | null;
  }

  async start(inShell: boolean): Promise<void> {
    this.inShell = inShell;
    this.el('inline-skill-import-drawer')?.classList.add('hidden');
    this.host.document.addEventListener('click', (e) => this.onClick(e), true);
    this.el('inline-skill-code-input')?.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || e.isComposing) return;
      e.preventDefault();
      void this.install();
    });
    if (!inShell) return this.render();
    await this.host.bridge.listen(EVENTS.cafeState, (p) => this.takeCafe(p));
    await this.host.bridge.listen(EVENTS.skillsUpdated, (p) => {
      const list = asList(p);
      if (!list) return;
      this.list = list;
      void this.reloadToday();
    });
    await this.reload();
  }

  /** Reads the list (and today's activity when a skill shows it) afresh. */
  async reload(): Promise<void> {
    if (!this.inShell) return this.render();
    try {
      const list = asList(await this.host.bridge.invoke<unknown>('skills_list'));
      if (list) this.list = list;
    } catch {
      // The tiles stay as they were.
    }
    await this.reloadToday();
  }

  private async reloadToday(): Promise<void> {
    const wanted = this.list.some((s) => s.enabled && s.permissions.includes(DAILY_STATS));
    if (wanted && this.inShell) {
      try {
        const d = await this.host.bridge.invoke<Record<string, unknown>>('activity_get_day', {
          date: null,
        });
        this.today =
          d && typeof d === 'object'
            ? {
                totalKeys: Number(d.totalKeys) || 0,
                clockOutAt: typeof d.clockOutAt === 'string' ? d.clockOutAt : null,
              }
            : null;
      } catch {
        this.today = null;
      }
    } else {
      this.today = null;
    }
    this.render();
  }

  takeCafe(p: unknown): void {
    if (!p || typeof p !== 'object') return;
    const v = p as { active?: unknown; todayCups?: unknown };
    this.cafe = {
      active: v.active === true,
      todayCups: Number.isFinite(Number(v.todayCups)) ? Math.max(0, Number(v.todayCups)) : 0,
    };
    this.render();
    this.host.cafeChanged?.();
  }

  private cafeCommand(action: 'cafe-start' | 'cafe-stop'): void {
    void this.host.bridge
      .invoke('fishing_command_from_menu', { cmd: { action } })
      .catch((e: unknown) => console.error('Fishing command failed:', e));
  }

  // ---- the skill workflow: the menu reopens on this tab while one is under way ----

  private markWorkflow(): void {
    try {
      this.host.storage?.setItem(WORKFLOW_KEY, String(this.host.now()));
    } catch {
      // Without storage the menu only forgets to come back here.
    }
  }

  clearWorkflow(): void {
    try {
      this.host.storage?.removeItem(WORKFLOW_KEY);
    } catch {
      // As above.
    }
  }

  workflowUnderWay(): boolean {
    if (this.installing || this.drawerOpen()) return true;
    let at = NaN;
    try {
      at = Number(this.host.storage?.getItem(WORKFLOW_KEY) ?? NaN);
    } catch {
      return false;
    }
    return Number.isFinite(at) && this.host.now() - at < WORKFLOW_MS;
  }

  private drawerOpen(): boolean {
    const d = this.el('inline-skill-import-drawer');
    return !!d && !d.classList.contains('hidden');
  }

  // ---- installing ----

  /** A code handed over from elsewhere (the wardrobe strip's code field). */
  installCode(code: string): void {
    this.host.showInteractTab();
    this.el('inline-skill-import-drawer')?.classList.remove('hidden');
    const input = this.el<HTMLInputElement>('inline-skill-code-input');
    if (input) input.value = code;
    void this.install();
  }

  private status(id: string, text: string, kind: 'ok' | 'err' | 'info' | null): void {
    const e = this.el(id);
    if (!e) return;
    e.textContent = text;
    e.classList.toggle('ok', kind === 'ok');
    e.classList.toggle('err', kind === 'err');
  }

  async install(): Promise<void> {
    if (this.installing) return;
    const input = this.el<HTMLInputElement>('inline-skill-code-input');
    const button = this.el<HTMLButtonElement>('btn-inline-skill-import');
    const code = (input?.value ?? '').trim();
    if (!code) return this.status('inline-skill-status', this.t('menu.skill_code_empty'), 'err');
    this.status('inline-skill-status', this.t('menu.skill_installing'), 'info');
    this.installing = true;
    button?.setAttribute('disabled', '');
    this.markWorkflow();
    try {
      const r = await this.host.bridge.invoke<Record<string, unknown>>('skills_install', { code });
      this.host.showInteractTab();
      const list = asList(r?.installed);
      if (list) this.list = list;
      await this.reloadToday();
      if (input) input.value = '';
      const skill = (r?.skill ?? {}) as SkillMeta;
      const source =
        typeof r?.mirrorUsed === 'string' && r.mirrorUsed ? r.mirrorUsed : CONTENT_SITE_HOST;
      this.status(
        'inline-skill-status',
        this.t('menu.skill_install_ok', {
          name: skillName(skill, this.host.language()),
          source,
        }),
        'ok',
      );
      if (this.noteTimer) clearTimeout(this.noteTimer);
      this.noteTimer = setTimeout(() => {
        this.el('inline-skill-import-drawer')?.classList.add('hidden');
        this.status('inline-skill-status', '', null);
      }, INSTALLED_NOTE_MS);
    } catch (e) {
      this.status(
        'inline-skill-status',
        errorText(e) || this.t('menu.skill_install_failed'),
        'err',
      );
    } finally {
      this.installing = false;
      button?.removeAttribute('disabled');
    }
  }

  // ---- clicks ----

  private onClick(e: MouseEvent): void {
    const t = e.target as Element | null;
    if (!t?.closest) return;
    const hit = <T extends HTMLElement>(sel: string) => t.closest<T>(sel);
    const stop = () => {
      e.stopPropagation();
      e.preventDefault();
    };
    if (hit('#btn-inline-skill-import-toggle')) {
      stop();
      const drawer = this.el('inline-skill-import-drawer');
      const hidden = drawer?.classList.toggle('hidden') ?? true;
      if (!hidden) {
        this.markWorkflow();
        setTimeout(() => this.el('inline-skill-code-input')?.focus(), FOCUS_DELAY_MS);
      }
      return;
    }
    if (hit('#btn-inline-skill-import')) {
      stop();
      void this.install();
      return;
    }
    if (hit('#btn-inline-open-skills')) {
      stop();
      this.markWorkflow();
      if (this.inShell) void this.host.bridge.invoke('skills_open_plaza_url').catch(() => {});
      else this.host.openUrl(SKILLS_SITE_URL);
      return;
    }
    const gear = hit<HTMLElement>('[data-skill-gear]');
    if (gear) {
      stop();
      const id = gear.dataset.skillGear ?? '';
      this.openDrawer = this.openDrawer === id ? null : id;
      this.markWorkflow();
      return this.render();
    }
    const toggle = hit<HTMLElement>('[data-skill-toggle]');
    if (toggle) {
      stop();
      const id = toggle.dataset.skillToggle ?? '';
      const skill = this.list.find((s) => s.id === id);
      if (skill) void this.setEnabled(id, !skill.enabled);
      return;
    }
    const del = hit<HTMLElement>('[data-skill-delete]');
    if (del) {
      stop();
      void this.uninstall(del.dataset.skillDelete ?? '');
      return;
    }
    const open = hit<HTMLElement>('[data-skill-open]');
    if (open) {
      stop();
      void this.open(open.dataset.skillOpen ?? '');
    }
  }

  private async setEnabled(id: string, enabled: boolean): Promise<void> {
    this.markWorkflow();
    if (id === CAFE_SKILL_ID && !enabled && this.cafe.active) this.cafeCommand('cafe-stop');
    try {
      const list = asList(await this.host.bridge.invoke('skills_set_enabled', { id, enabled }));
      if (list) this.list = list;
      this.status('inline-skills-status', '', null);
      await this.reloadToday();
    } catch (e) {
      this.status('inline-skills-status', errorText(e) || 'Failed to toggle skill', 'err');
    }
  }

  private async uninstall(id: string): Promise<void> {
    this.markWorkflow();
    if (this.armed?.id !== id) {
      if (this.armed) clearTimeout(this.armed.timer);
      const timer = setTimeout(() => {
        this.armed = null;
        this.render();
      }, ARM_MS);
      this.armed = { id, timer };
      return this.render();
    }
    clearTimeout(this.armed.timer);
    this.armed = null;
    if (id === CAFE_SKILL_ID && this.cafe.active) this.cafeCommand('cafe-stop');
    try {
      const list = asList(await this.host.bridge.invoke('skills_uninstall', { id }));
      if (list) this.list = list;
      if (this.openDrawer === id) this.openDrawer = null;
      this.status('inline-skills-status', '', null);
      await this.reloadToday();
    } catch (e) {
      this.status('inline-skills-status', errorText(e) || 'Failed to uninstall skill', 'err');
      this.render();
    }
  }

  private async open(id: string): Promise<void> {
    this.markWorkflow();
    if (id === CAFE_SKILL_ID) {
      const skill = this.list.find((s) => s.id === id);
      if (!skill?.enabled || !this.host.cafeAllowed()) return;
      return this.cafeCommand(this.cafe.active ? 'cafe-stop' : 'cafe-start');
    }
    try {
      await this.host.bridge.invoke('skills_open_window', { id });
    } catch (e) {
      this.status('inline-skills-status', errorText(e) || this.t('menu.skill_open_failed'), 'err');
    }
  }

  // ---- drawing ----

  private t(key: string, values?: Record<string, string | number>): string {
    return this.host.translate(key, values);
  }

  private subtitle(s: SkillMeta): string {
    if (!s.enabled) return this.t('menu.skill_sub_paused');
    if (s.permissions.includes(DAILY_STATS) && this.today) {
      const keys = this.today.totalKeys.toLocaleString(this.host.language());
      return this.today.clockOutAt
        ? this.t('menu.skill_sub_clocked_out', { keys, time: this.today.clockOutAt })
        : this.t('menu.skill_sub_today_keys', { keys });
    }
    return this.t('menu.skill_sub_active');
  }

  render(): void {
    const doc = this.host.document;
    const section = this.el('inline-skills-section');
    const listEl = this.el('inline-skills-list');
    if (!section || !listEl) return;
    section.classList.toggle('hidden', this.list.length === 0);
    const count = this.el('inline-skills-count');
    if (count) count.textContent = this.list.length > 0 ? String(this.list.length) : '';
    if (this.openDrawer && !this.list.some((s) => s.id === this.openDrawer)) this.openDrawer = null;

    const nodes: HTMLElement[] = [];
    const locale = this.host.language();
    this.list.forEach((s, i) => {
      const tile = doc.createElement('div');
      tile.className = 'skill-tile';
      tile.dataset.skillId = s.id;
      tile.classList.toggle('wide', i === this.list.length - 1 && i % 2 === 0);
      tile.classList.toggle('paused', !s.enabled);
      const main = doc.createElement('button');
      main.type = 'button';
      main.className = 'skill-tile-main';
      main.dataset.skillOpen = s.id;
      main.title = this.t('menu.skill_open_title');
      main.append(this.icon(s));
      const text = doc.createElement('span');
      text.className = 'skill-text';
      const name = doc.createElement('span');
      name.className = 'skill-name';
      name.textContent = skillName(s, locale);
      const sub = doc.createElement('span');
      sub.className = 'skill-sub';
      sub.textContent = this.subtitle(s);
      if (s.id === CAFE_SKILL_ID) this.dressCafeTile(tile, main, name, sub, s);
      text.append(name, sub);
      main.append(text);
      const gear = doc.createElement('button');
      gear.type = 'button';
      gear.className = 'skill-gear';
      gear.dataset.skillGear = s.id;
      gear.textContent = '⚙';
      gear.classList.toggle('active', this.openDrawer === s.id);
      tile.append(main, gear);
      nodes.push(tile);
      // The drawer goes under the row that holds its tile.
      const rowEnd = i % 2 === 1 || i === this.list.length - 1;
      if (rowEnd) {
        const rowIds = this.list.slice(i - (i % 2), i + 1).map((x) => x.id);
        const inRow = rowIds.find((id) => id === this.openDrawer);
        if (inRow) nodes.push(this.drawer(this.list.find((x) => x.id === inRow)!));
      }
    });
    listEl.replaceChildren(...nodes);
  }

  /** The café's tile: its texts follow the café, and it opens nothing for a character. */
  private dressCafeTile(
    tile: HTMLElement,
    main: HTMLButtonElement,
    name: HTMLElement,
    sub: HTMLElement,
    s: SkillMeta,
  ): void {
    const zh = this.host.language().startsWith('zh');
    const cups = this.cafe.todayCups;
    tile.classList.add('cafe-tile');
    tile.classList.toggle('active', this.cafe.active);
    main.title = this.cafe.active ? '退出 3D 猫猫咖啡厅' : '进入 3D 猫猫咖啡厅';
    if (!this.host.cafeAllowed()) {
      sub.textContent = this.t('menu.treat_feed_cats_only');
      main.disabled = true;
      return;
    }
    if (!s.enabled) return;
    if (this.cafe.active) {
      name.textContent = zh ? '退出咖啡厅' : 'Exit Café';
      sub.textContent = zh ? `营业中 · 今日 ${cups} 杯` : `Brewing · ${cups} cups`;
    } else
      sub.textContent =
        cups > 0
          ? zh
            ? `今日 ${cups} 杯 · 进吧台`
            : `${cups} cups · Open`
          : zh
            ? '3D 手冲拉花吧台'
            : '3D Barista Counter';
  }

  // The icon is shown as a picture: a skill's markup never enters this page.
  private icon(s: SkillMeta): HTMLElement {
    const doc = this.host.document;
    const svg = (s.iconSvg ?? '').trim();
    if (svg.startsWith('<svg')) {
      const img = doc.createElement('img');
      img.className = 'skill-icon';
      img.alt = '';
      img.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
      return img;
    }
    const span = doc.createElement('span');
    span.className = 'skill-icon';
    span.textContent = '✨';
    return span;
  }

  private drawer(s: SkillMeta): HTMLElement {
    const doc = this.host.document;
    const d = doc.createElement('div');
    d.className = 'skill-drawer';
    d.dataset.skillDrawer = s.id;
    const sw = doc.createElement('button');
    sw.type = 'button';
    sw.className = 'switch';
    sw.classList.toggle('is-on', s.enabled);
    sw.setAttribute('role', 'switch');
    sw.setAttribute('aria-checked', String(s.enabled));
    sw.dataset.skillToggle = s.id;
    sw.title = this.t(s.enabled ? 'menu.skill_toggle_pause' : 'menu.skill_toggle_enable');
    const tag = doc.createElement('span');
    tag.className = 'skill-tag';
    tag.textContent = `${s.code} · v${s.version}`;
    const open = doc.createElement('button');
    open.type = 'button';
    open.dataset.skillOpen = s.id;
    open.textContent = this.t('menu.skill_open_btn');
    const del = doc.createElement('button');
    del.type = 'button';
    del.className = 'skill-delete';
    del.dataset.skillDelete = s.id;
    const armed = this.armed?.id === s.id;
    del.classList.toggle('armed', armed);
    del.title = this.t('menu.skill_uninstall_title');
    del.textContent = armed
      ? this.host.language().startsWith('zh')
        ? '确认删除?'
        : 'Confirm?'
      : this.t('menu.skill_uninstall_title');
    d.append(sw, tag, open, del);
    return d;
  }
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return '';
}
