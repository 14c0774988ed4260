// The pause hotkey's button: a click starts recording, the next chord is the new hotkey, Escape
// or a click elsewhere stops, Backspace or Delete (or the clear button) unsets it.

import { byId } from '../pages/dom';
import { hotkeyFromKeyPress, hotkeyLabel } from './hotkey';
import type { MenuHost } from './menuHost';

interface HotkeyHost extends Pick<
  MenuHost,
  'document' | 'settings' | 'sendSettingsChange' | 'translate' | 'render'
> {
  mac(): boolean;
}

export class PauseHotkey {
  recording = false;
  /** Whether the native side could register the hotkey. */
  status: 'active' | 'disabled' = 'active';

  constructor(private readonly host: HotkeyHost) {}

  stop(): void {
    this.recording = false;
  }

  private clear(): void {
    this.stop();
    this.status = 'disabled';
    this.host.sendSettingsChange({ pauseHotkey: '' });
  }

  /** Its two buttons; a click anywhere else ends a recording. True when the click was theirs. */
  click(target: Element): boolean {
    if (this.recording && !target.closest('#btn-pause-hotkey, #btn-pause-hotkey-clear')) {
      this.stop();
      this.host.render();
    }
    if (target.closest('#btn-pause-hotkey')) {
      this.recording = !this.recording;
      this.host.render();
      return true;
    }
    if (target.closest('#btn-pause-hotkey-clear')) {
      this.clear();
      return true;
    }
    return false;
  }

  /** Takes a key while recording; false when not recording. */
  key(e: KeyboardEvent): boolean {
    if (!this.recording) return false;
    e.preventDefault();
    e.stopPropagation();
    const plain = !e.ctrlKey && !e.metaKey && !e.altKey && !e.shiftKey;
    if (e.key === 'Escape' || e.code === 'Escape') {
      this.stop();
      this.host.render();
      return true;
    }
    if (plain && (e.code === 'Backspace' || e.code === 'Delete')) {
      this.clear();
      return true;
    }
    const text = hotkeyFromKeyPress(e);
    if (text) {
      this.stop();
      this.status = 'active';
      this.host.sendSettingsChange({ pauseHotkey: text });
    }
    return true;
  }

  render(): void {
    const t = (key: string) => this.host.translate(key);
    const b = byId('btn-pause-hotkey', this.host.document);
    const text = this.host.settings().pauseHotkey ?? '';
    b.textContent = this.recording
      ? t('menu.pause_hotkey_recording')
      : text === ''
        ? t('menu.pause_hotkey_unset')
        : hotkeyLabel(text, this.host.mac());
    b.classList.toggle('is-recording', this.recording);
    b.classList.toggle('is-disabled', this.status === 'disabled' && !this.recording);
  }
}
