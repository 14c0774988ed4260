// The pet page's notice bar: update notices with their release notes, update progress, and the
// click-through lock notices; and the report of open banners to the native side.

const MAX_NOTES = 4;
const NARROW_UPDATE_PX = 250;
const UP_TO_DATE_MS = 2600;
const ERROR_MS = 5200;
const INSTALL_ERROR_MS = 6500;
const BANNER_MIN = 54;
const BANNER_MAX = 240;
const BANNER_GAP_PX = 8;
export const DISMISSED_UPDATE_KEY = 'purrlin_dismissed_update_version';
// Used when an update names no page of its own.
export const RELEASES_PAGE_URL = 'https://purrlin.app/releases';

export interface UpdateInfo {
  hasUpdate?: boolean;
  currentVersion?: string;
  latestVersion?: string;
  downloadUrl?: string | null;
  releaseNotes?: unknown;
  notesSummary?: string | null;
  changelogUrl?: string | null;
  releaseUrl?: string | null;
  [key: string]: unknown;
}

export interface NoticeOptions {
  kind?: 'update' | 'transient';
  showInstall?: boolean;
  busy?: boolean;
  showUnlock?: boolean;
  showOpen?: boolean;
  openLabel?: string;
  notes?: string[];
  autoHideMs?: number;
}

export interface NoticeHost {
  doc: Document;
  win: Pick<Window, 'innerWidth' | 'requestAnimationFrame'>;
  storage: Storage | null;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  translate(key: string, values?: Record<string, string | number>): string;
  /** The headroom granted above the cat, in px. */
  grantedTop(): number;
  closeMenu(): void;
  unlock(): void;
  appVersion(): string;
  setAppVersion(version: string): void;
  /** The knitting bubble's banner is open. */
  knittingBubbleShown(): boolean;
}

type UpdateLineStyle = 'update-ready' | 'update-error' | null;

function noteList(info: UpdateInfo): string[] {
  const notes = Array.isArray(info.releaseNotes)
    ? info.releaseNotes.filter((n): n is string => typeof n === 'string' && n.trim() !== '')
    : [];
  if (notes.length > 0) return notes.slice(0, MAX_NOTES);
  const summary = typeof info.notesSummary === 'string' ? info.notesSummary.trim() : '';
  return summary ? [summary] : [];
}

export class NoticeBar {
  private kind: 'update' | 'transient' | null = null;
  private hideTimer: ReturnType<typeof setTimeout> | undefined;
  private notesExpanded = false;
  private hasNotes = false;
  knownUpdate: UpdateInfo | null = null;
  busy = false;
  private dismissedVersion: string;

  constructor(private readonly host: NoticeHost) {
    this.dismissedVersion = (host.storage?.getItem(DISMISSED_UPDATE_KEY) ?? '').trim();
  }

  private el(id: string): HTMLElement | null {
    return this.host.doc.getElementById(id);
  }
  private t(key: string, values?: Record<string, string | number>): string {
    return this.host.translate(key, values);
  }

  /** Wires the bar's buttons. */
  install(): void {
    const on = (id: string, fn: () => void) => this.el(id)?.addEventListener('click', fn);
    on('btn-toast-details', () => {
      this.setNotesExpanded(!this.notesExpanded);
      this.reportBanners();
    });
    on('btn-toast-changelog-link', () => this.openReleasePage());
    on('btn-toast-open', () => this.openReleasePage());
    on('btn-toast-install', () => void this.installKnownUpdate());
    on('btn-toast-unlock', () => {
      this.hide(false);
      this.host.unlock();
    });
    on('btn-toast-close', () => {
      if (this.kind === 'update') {
        const version = this.knownUpdate?.latestVersion ?? '';
        this.dismissedVersion = version;
        this.host.storage?.setItem(DISMISSED_UPDATE_KEY, version);
        this.hide(false);
      } else this.hide(true);
    });
  }

  show(text: string, options: NoticeOptions = {}): void {
    clearTimeout(this.hideTimer);
    this.kind = options.kind ?? 'transient';
    const label = this.el('update-toast-text');
    if (label) label.textContent = text;
    const install = this.el('btn-toast-install') as HTMLButtonElement | null;
    if (install) {
      install.classList.toggle('hidden', !options.showInstall);
      install.disabled = options.busy === true;
    }
    this.el('btn-toast-unlock')?.classList.toggle('hidden', !options.showUnlock);
    this.el('btn-toast-admin')?.classList.add('hidden');
    const open = this.el('btn-toast-open');
    if (open) {
      open.textContent = options.openLabel ?? this.t('toast.btn_open');
      if (this.kind === 'update') open.title = this.t('toast.changelog_title');
      else open.removeAttribute('title');
      open.classList.toggle('hidden', !options.showOpen);
    }
    const notes = this.kind === 'update' ? (options.notes ?? []) : [];
    const items = notes
      .map((n) => n.trim())
      .filter((n) => n !== '')
      .slice(0, MAX_NOTES);
    const list = this.el('update-toast-notes');
    if (list) {
      list.replaceChildren(
        ...items.map((n) => {
          const li = this.host.doc.createElement('li');
          li.textContent = n;
          return li;
        }),
      );
    }
    this.hasNotes = items.length > 0;
    this.el('btn-toast-details')?.classList.toggle('hidden', !this.hasNotes);
    const link = this.el('btn-toast-changelog-link');
    if (link) link.textContent = `${this.t('toast.changelog_title')} ↗`;
    this.setNotesExpanded(false);
    this.el('update-toast')?.classList.remove('hidden');
    this.reportBanners();
    if (options.autoHideMs && options.autoHideMs > 0)
      this.hideTimer = setTimeout(() => this.hide(true), options.autoHideMs);
  }

  private setNotesExpanded(on: boolean): void {
    this.notesExpanded = on && this.hasNotes;
    this.el('update-toast-drawer')?.classList.toggle('hidden', !this.notesExpanded);
    this.el('update-toast')?.classList.toggle('has-notes', this.notesExpanded);
    const details = this.el('btn-toast-details');
    if (details)
      details.textContent = this.notesExpanded
        ? `${this.t('toast.btn_details_collapse')} ▴`
        : `${this.t('toast.btn_details')} ▾`;
  }

  hide(fromTimer: boolean): void {
    clearTimeout(this.hideTimer);
    const wasTransient = this.kind === 'transient';
    this.kind = null;
    if (fromTimer && wasTransient && this.updateDue()) {
      this.showUpdateNotice();
      return;
    }
    this.el('update-toast')?.classList.add('hidden');
    this.hasNotes = false;
    this.setNotesExpanded(false);
    this.el('btn-toast-details')?.classList.add('hidden');
    this.reportBanners();
  }

  isShown(): boolean {
    const bar = this.el('update-toast');
    return !!bar && !bar.classList.contains('hidden');
  }

  private updateDue(): boolean {
    const u = this.knownUpdate;
    return !this.busy && !!u?.hasUpdate && (u.latestVersion ?? '') !== this.dismissedVersion;
  }

  private showUpdateNotice(): void {
    const u = this.knownUpdate;
    if (!u) return;
    const version = u.latestVersion ?? '';
    const text =
      this.host.win.innerWidth < NARROW_UPDATE_PX
        ? `⬆ v${version}`
        : `✨ ${this.t('toast.available', { ver: version })}`;
    const notes = noteList(u);
    const download = !!u.downloadUrl;
    this.show(text, {
      kind: 'update',
      showInstall: download,
      showOpen: !download || notes.length === 0,
      openLabel: this.t(download ? 'toast.btn_changelog' : 'toast.btn_open'),
      notes,
    });
  }

  /** The window changed width: the update notice's text may need its short form. */
  onWindowResize(): void {
    if (this.kind === 'update' && !this.busy) {
      const label = this.el('update-toast-text');
      const version = this.knownUpdate?.latestVersion ?? '';
      if (label)
        label.textContent =
          this.host.win.innerWidth < NARROW_UPDATE_PX
            ? `⬆ v${version}`
            : `✨ ${this.t('toast.available', { ver: version })}`;
    }
  }

  /** The menu's update line. */
  private setUpdateLine(text: string, style: UpdateLineStyle): void {
    const line = this.el('update-hint');
    if (!line) return;
    line.textContent = text;
    line.classList.toggle('update-ready', style === 'update-ready');
    line.classList.toggle('update-error', style === 'update-error');
  }

  onUpdateStatus(payload: unknown, manual = false): void {
    if (!payload || typeof payload !== 'object') return;
    const p = payload as { stage?: unknown; message?: unknown; info?: unknown };
    if (p.info && typeof p.info === 'object') {
      this.knownUpdate = p.info as UpdateInfo;
      const current = this.knownUpdate.currentVersion;
      if (typeof current === 'string' && current) this.host.setAppVersion(current);
    }
    const message = typeof p.message === 'string' ? p.message : '';
    switch (p.stage) {
      case 'checking':
        this.busy = true;
        this.setUpdateLine(this.t('menu.checking_short'), null);
        this.show(this.t('toast.checking'), { busy: true });
        break;
      case 'available': {
        this.busy = false;
        const u = this.knownUpdate;
        if (u?.hasUpdate) {
          this.setUpdateLine(`⬆ v${u.latestVersion ?? ''}`, 'update-ready');
          if (manual || (u.latestVersion ?? '') !== this.dismissedVersion) this.showUpdateNotice();
        }
        break;
      }
      case 'up_to_date':
        this.busy = false;
        this.setUpdateLine(`✓ v${this.host.appVersion()}`, null);
        this.show(`✓ ${this.t('toast.up_to_date', { ver: this.host.appVersion() })}`, {
          autoHideMs: UP_TO_DATE_MS,
        });
        break;
      case 'downloading':
      case 'verifying':
      case 'installing':
        this.busy = true;
        this.setUpdateLine(this.t('menu.checking_short'), 'update-ready');
        this.show(`⏳ ${message}`, { busy: true });
        break;
      case 'error':
        this.busy = false;
        this.setUpdateLine('⚠', 'update-error');
        this.show(`⚠ ${message}`, { showOpen: true, autoHideMs: ERROR_MS });
        break;
    }
  }

  /** A cached answer from the last check, at start-up. */
  onCachedUpdate(info: unknown): void {
    this.onUpdateStatus({ stage: 'available', info });
  }

  async installKnownUpdate(): Promise<void> {
    const u = this.knownUpdate;
    if (this.busy || !u) return;
    this.busy = true;
    this.host.closeMenu();
    this.show(`⏳ 正在下载 v${u.latestVersion ?? ''}...`, { busy: true });
    this.setUpdateLine('下载中...', 'update-ready');
    try {
      await this.host.invoke('install_update', { info: u });
    } catch (e) {
      this.busy = false;
      this.setUpdateLine('更新失败', 'update-error');
      this.show(`⚠ ${String(e instanceof Error ? e.message : e)}`, {
        showOpen: true,
        autoHideMs: INSTALL_ERROR_MS,
      });
    }
  }

  async checkForUpdateNow(): Promise<void> {
    if (this.busy) return;
    const u = this.knownUpdate;
    if (u?.hasUpdate && u.downloadUrl) return this.installKnownUpdate();
    this.busy = true;
    this.setUpdateLine(this.t('menu.checking_short'), null);
    this.host.closeMenu();
    this.show(this.t('toast.checking'), { busy: true });
    try {
      const info = (await this.host.invoke('check_for_update')) as UpdateInfo | null;
      if (info?.hasUpdate)
        this.onUpdateStatus({ stage: 'available', message: this.t('toast.available'), info }, true);
      else
        this.onUpdateStatus(
          {
            stage: 'up_to_date',
            message: this.t('toast.up_to_date', { ver: this.host.appVersion() }),
            info: info ?? undefined,
          },
          true,
        );
    } catch (e) {
      this.onUpdateStatus(
        { stage: 'error', message: String(e instanceof Error ? e.message : e) },
        true,
      );
    }
  }

  private openReleasePage(): void {
    const u = this.knownUpdate;
    const url = u?.changelogUrl || u?.releaseUrl || RELEASES_PAGE_URL;
    void this.host.invoke('open_release_page', { url }).catch(() => {});
  }

  /** Tells the native side which banners are open. */
  reportBanners(): void {
    const send = (open: boolean, heightLog: number) =>
      void this.host.invoke('set_update_banner_open', { open, heightLog }).catch(() => {});
    if (this.isShown()) {
      this.host.win.requestAnimationFrame(() => {
        if (!this.isShown()) return send(false, BANNER_MIN);
        const bottom = this.el('update-toast')!.getBoundingClientRect().bottom;
        const h = Math.ceil(bottom - this.host.grantedTop() + BANNER_GAP_PX);
        send(true, Number.isFinite(h) ? Math.min(BANNER_MAX, Math.max(BANNER_MIN, h)) : BANNER_MIN);
      });
    } else send(false, BANNER_MIN);
    void this.host
      .invoke('set_headroom_banner_open', { open: this.host.knittingBubbleShown() })
      .catch(() => {});
  }
}
