// The system tab's own parts: the pet's shown and paused state with its banner, start with the
// system, the display and language selects, the overlay's and live capture's cards, the keyboard
// and peripherals rows, and the emotion buttons with their hotkey chips. Its copy buttons and
// update button are sections of their own.

import { normalizeLanguageSetting } from '../i18n/core';
import type { AppSettings } from '../models/records.gen';
import { byId, setHidden } from '../pages/dom';
import { choice, normalizeEyeAnchor, segmentValue } from './controls';
import type { MenuHost } from './menuHost';

const FIRED_MS = 180;

export interface PetRuntimeStatus {
  visible: boolean;
  pausedGuard: boolean;
}
export interface AdminStatus {
  supported: boolean;
  elevated: boolean;
  macInputDiag?: boolean;
  linuxWaylandInputHint?: boolean;
}
export interface DisplayEntry {
  id: string;
  name?: string | null;
  primary?: boolean;
  index: number;
}
export interface DisplaySelectorState {
  supported: boolean;
  selectedId: string | null;
  displays: DisplayEntry[];
}

interface SystemHost extends Pick<
  MenuHost,
  'document' | 'bridge' | 'settings' | 'sendSettingsChange' | 'translate' | 'render'
> {
  console: Pick<Console, 'error'>;
  mac(): boolean;
  /** Merges what the native side stored without sending it back. */
  takeStored(stored: AppSettings): void;
  setSwitch(id: string, on: boolean): void;
}

export class SystemTab {
  runtime: PetRuntimeStatus = { visible: true, pausedGuard: false };
  admin: AdminStatus = { supported: false, elevated: false };
  displays: DisplaySelectorState = { supported: false, selectedId: null, displays: [] };
  private autostartBusy = false;

  constructor(private readonly host: SystemHost) {}

  private el<T extends HTMLElement = HTMLElement>(id: string): T {
    return byId<T>(id, this.host.document);
  }

  private t(key: string, values?: Record<string, string | number>): string {
    return this.host.translate(key, values);
  }

  install(): void {
    const onEyeAnchor = (e: Event) => {
      const v = (e.target as HTMLSelectElement).value;
      this.host.sendSettingsChange({ obsEyeAnchor: normalizeEyeAnchor(v) });
    };
    this.el('obs-eye-anchor-select').addEventListener('change', onEyeAnchor);
    this.el('live-eye-anchor-select').addEventListener('change', onEyeAnchor);
    this.el('lang-select').addEventListener('change', (e) => {
      const v = (e.target as HTMLSelectElement).value;
      this.host.sendSettingsChange({ language: normalizeLanguageSetting(v) });
    });
    this.el('display-select').addEventListener('change', (e) => {
      const v = (e.target as HTMLSelectElement).value;
      void this.selectDisplay(v === '' ? null : v);
    });
  }

  /** The pet's state and start-up switches; true when the action was one of them. */
  action(action: string): boolean {
    switch (action) {
      case 'toggle-autostart':
        void this.toggleAutostart();
        return true;
      case 'toggle-pet-visible':
        void this.runtimeCall('set_pet_visible_from_menu', {
          visible: !(this.runtime.visible && !this.runtime.pausedGuard),
        });
        return true;
      case 'restore-pet-status':
        void this.runtimeCall('set_pet_visible_from_menu', { visible: true });
        return true;
      case 'toggle-pause-guard':
        void this.runtimeCall('toggle_pause_guard_from_menu');
        return true;
      default:
        return false;
    }
  }

  /** An emotion button plays its emotion on the pet; true when the click was one. */
  clickEmotion(target: Element): boolean {
    const button = target.closest<HTMLElement>('[data-emotion]');
    if (!button) return false;
    void this.host.bridge
      .invoke('trigger_pet_emotion', { emotion: button.dataset.emotion })
      .catch(() => {});
    button.classList.add('is-fired');
    setTimeout(() => button.classList.remove('is-fired'), FIRED_MS);
    return true;
  }

  private async runtimeCall(cmd: string, args?: Record<string, unknown>): Promise<void> {
    try {
      const r = await this.host.bridge.invoke<PetRuntimeStatus>(cmd, args);
      if (r && typeof r === 'object') this.runtime = r;
    } catch {
      // The switch keeps showing the state it had.
    }
    this.host.render();
  }

  private async toggleAutostart(): Promise<void> {
    if (this.autostartBusy) return;
    this.autostartBusy = true;
    this.host.render();
    try {
      const stored = await this.host.bridge.invoke<AppSettings>('set_autostart_mode', {
        autostart: !(this.host.settings().autostart === true),
        autostartAdmin: false,
      });
      if (stored && typeof stored === 'object') this.host.takeStored(stored);
    } catch (e) {
      this.host.console.error('Autostart mode change aborted:', e);
    } finally {
      this.autostartBusy = false;
      this.host.render();
    }
  }

  private async selectDisplay(id: string | null): Promise<void> {
    try {
      const d = await this.host.bridge.invoke<DisplaySelectorState>('select_display_from_menu', {
        displayId: id,
      });
      if (d && typeof d === 'object') this.displays = d;
    } catch {
      // The selector shows the state it had.
    }
    this.host.render();
  }

  async refreshDisplays(): Promise<void> {
    try {
      const d = await this.host.bridge.invoke<DisplaySelectorState>('get_display_selector_state');
      if (d && typeof d === 'object') this.displays = d;
      this.host.render();
    } catch {
      // The selector keeps what it showed.
    }
  }

  /** The switches of the pet's state; drawn with the page's other switches. */
  renderSwitches(): void {
    const s = this.host.settings();
    this.host.setSwitch('sw-autostart', s.autostart === true);
    this.el('sw-autostart').closest('button')?.toggleAttribute('disabled', this.autostartBusy);
    this.host.setSwitch('sw-pet-visible', this.runtime.visible && !this.runtime.pausedGuard);
    this.host.setSwitch('sw-pause-guard', this.runtime.pausedGuard);
  }

  render(): void {
    this.renderKeyboardAndPeripherals();
    this.renderStreaming();
    this.renderSelects();
    this.renderStatus();
  }

  private renderKeyboardAndPeripherals(): void {
    const s = this.host.settings();
    const doc = this.host.document;
    const finishRow = doc.querySelector('[data-finish]')?.parentElement;
    if (finishRow) setHidden(finishRow, segmentValue('kblayout', s) !== 'macbook');
    const pointerRow = doc.querySelector('[data-pointer]')?.parentElement;
    if (pointerRow) setHidden(pointerRow, !this.host.mac());
    const mode = choice(s.tailKeyMode, ['smart', 'custom', 'edge', 'off']);
    const custom = mode === 'custom';
    setHidden(this.el('btn-open-tail-picker'), !custom);
    const count = Array.isArray(s.tailKeyIds) ? s.tailKeyIds.length : 0;
    this.el('tail-keys-count').textContent = custom
      ? this.t('menu.tail_keys_count', { count })
      : '';
    this.el('tail-mode-badge').textContent = this.t(`menu.tail_badge_${mode}`);
  }

  private renderStreaming(): void {
    const s = this.host.settings();
    setHidden(this.el('mcp-card-body'), s.mcpEnabled !== true);
    setHidden(this.el('obs-card-body'), s.obsEnabled !== true);
    const pill = this.el('obs-port-pill');
    setHidden(pill, s.obsEnabled !== true);
    pill.textContent = `:${s.obsPort || 27421}`;
    pill.classList.remove('failed');
    setHidden(this.el('live-card-body'), s.liveCaptureEnabled !== true);
    if (s.obsEnabled === true) void this.showObsStatus(pill);
  }

  /** A port the overlay could not listen on is marked on its pill. */
  private async showObsStatus(pill: HTMLElement): Promise<void> {
    const st = await this.host.bridge
      .invoke<{ running?: boolean; port?: number } | null>('get_obs_status')
      .catch(() => null);
    const s = this.host.settings();
    if (!st || st.running !== false || s.obsEnabled !== true) return;
    pill.textContent = `:${st.port || s.obsPort || 27421} ⚠`;
    pill.classList.add('failed');
  }

  private renderSelects(): void {
    const s = this.host.settings();
    const anchor = normalizeEyeAnchor(s.obsEyeAnchor);
    this.el<HTMLSelectElement>('obs-eye-anchor-select').value = anchor;
    this.el<HTMLSelectElement>('live-eye-anchor-select').value = anchor;
    this.el<HTMLSelectElement>('lang-select').value = normalizeLanguageSetting(s.language ?? '');

    const d = this.displays;
    const show = d.supported === true && (d.displays.length > 1 || !!d.selectedId);
    setHidden(this.el('display-select-row'), !show);
    if (!show) return;
    const doc = this.host.document;
    const select = this.el<HTMLSelectElement>('display-select');
    const free = doc.createElement('option');
    free.value = '';
    free.textContent = this.t('menu.display_free');
    const options = d.displays.map((x) => {
      const o = doc.createElement('option');
      o.value = x.id;
      const label = x.primary
        ? this.t('menu.display_primary')
        : this.t('menu.display_nth', { n: x.index });
      o.textContent = x.name ? `${x.name} (${label})` : label;
      return o;
    });
    select.replaceChildren(free, ...options);
    select.value = d.selectedId ?? '';
  }

  private renderStatus(): void {
    const { visible, pausedGuard } = this.runtime;
    setHidden(this.el('pet-status-banner'), visible && !pausedGuard);
    this.el('pet-status-text').textContent = this.t(
      pausedGuard ? 'menu.pet_paused_banner' : 'menu.pet_hidden_banner',
    );
    this.el('btn-pet-status-restore').textContent = this.t(
      pausedGuard ? 'menu.resume_pet_btn' : 'menu.show_pet_btn',
    );
  }

  /** The modifier names on the lock and emotion hotkey chips. */
  renderChips(): void {
    const mac = this.host.mac();
    this.el('lock-kbd').textContent = mac ? 'Option' : 'Alt';
    const prefix = mac ? '⌥⇧' : 'Alt+Shift+';
    this.el('emotion-hotkeys-kbd').textContent = `${prefix}1~6`;
    for (const b of this.host.document.querySelectorAll<HTMLElement>('[data-emotion]'))
      b.title = `${prefix}${b.dataset.hotkey ?? ''}`;
  }
}
