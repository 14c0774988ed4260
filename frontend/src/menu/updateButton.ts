// The system tab's update button: checks for a new version, installs a known one (or opens its
// release page when it has no download), follows the updater's stages and flashes the outcome.

import { byId, setHidden } from '../pages/dom';
import type { MenuHost } from './menuHost';

const UPDATE_FLASH_MS = 2200;
const RELEASES_PAGE = 'https://github.com/purrlin/purrlin-pet/releases';

export interface UpdateInfo {
  hasUpdate?: boolean;
  latestVersion?: string;
  currentVersion?: string;
  downloadUrl?: string | null;
  releaseNotes?: string[] | null;
  notesSummary?: string | null;
  changelogUrl?: string | null;
  releaseUrl?: string | null;
}

type UpdateHost = Pick<MenuHost, 'document' | 'bridge' | 'translate' | 'render' | 'closeMenu'>;

export class UpdateButton {
  info: UpdateInfo | null = null;
  /** The running version. */
  version = '';
  private busy = false;
  private flash: string | null = null;
  private flashTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly host: UpdateHost) {}

  private known(): UpdateInfo | null {
    const i = this.info;
    return i && i.hasUpdate === true ? i : null;
  }

  async press(): Promise<void> {
    if (this.busy) return;
    const { bridge } = this.host;
    const info = this.known();
    if (info && info.downloadUrl) {
      this.busy = true;
      this.host.render();
      this.host.closeMenu();
      try {
        await bridge.invoke('install_update', { info });
      } catch {
        this.busy = false;
        this.host.render();
      }
      return;
    }
    const page = info?.changelogUrl || info?.releaseUrl;
    if (info && page) {
      void bridge.invoke('open_release_page', { url: page }).catch(() => {});
      this.host.closeMenu();
      return;
    }
    this.busy = true;
    this.host.render();
    try {
      const r = await bridge.invoke<UpdateInfo>('check_for_update');
      this.busy = false;
      if (r && typeof r === 'object') this.info = r;
      if (!this.known()) this.showFlash(`✓ v${r?.currentVersion || this.version}`);
    } catch {
      this.busy = false;
      this.showFlash(this.host.translate('menu.update_retry'));
    }
    this.host.render();
  }

  private showFlash(text: string): void {
    this.flash = text;
    if (this.flashTimer) clearTimeout(this.flashTimer);
    this.flashTimer = setTimeout(() => {
      this.flash = null;
      this.host.render();
    }, UPDATE_FLASH_MS);
  }

  openChangelog(): void {
    const info = this.known();
    const url = info?.changelogUrl || info?.releaseUrl || RELEASES_PAGE;
    void this.host.bridge.invoke('open_release_page', { url }).catch(() => {});
    this.host.closeMenu();
  }

  /** A stage the updater reported. */
  onStatus(p: unknown): void {
    if (!p || typeof p !== 'object') return;
    const { stage, info } = p as { stage?: string; info?: UpdateInfo };
    if (info && typeof info === 'object') this.info = info;
    if (stage === 'downloading' || stage === 'verifying' || stage === 'installing')
      this.busy = true;
    if (stage === 'available' || stage === 'up_to_date' || stage === 'error') this.busy = false;
    this.host.render();
  }

  private notes(info: UpdateInfo): string {
    const lines = Array.isArray(info.releaseNotes) ? info.releaseNotes.filter(Boolean) : [];
    return lines.length ? lines.join('\n') : (info.notesSummary ?? '');
  }

  render(): void {
    const doc = this.host.document;
    const t = (key: string, values?: Record<string, string | number>) =>
      this.host.translate(key, values);
    const hint = byId('update-hint', doc);
    const button = byId('btn-check-update', doc);
    const info = this.known();
    const ver = info?.latestVersion || this.version;
    button.classList.toggle('update-ready', !!info && !this.busy);
    if (this.busy) hint.textContent = t('menu.checking_short');
    else if (this.flash) hint.textContent = this.flash;
    else if (info) hint.textContent = `⬆ ${t('menu.update_ready', { ver })}`;
    else hint.textContent = t('menu.check_update', { ver: this.version });
    button.title = info ? [`v${ver}`, this.notes(info)].filter(Boolean).join('\n') : '';
    const changelog = byId('btn-update-changelog', doc);
    setHidden(changelog, !info);
    changelog.title = info
      ? [t('menu.update_changelog_title', { ver }), this.notes(info)].filter(Boolean).join('\n')
      : '';
  }
}
