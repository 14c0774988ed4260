// The system tab's copy buttons: the MCP configuration, the agent hooks' configuration and the
// overlay's address, read ahead from the native side so that a click can put them on the
// clipboard while the web view still allows it, with a short "copied" hint.

import { byId } from '../pages/dom';
import type { MenuHost } from './menuHost';

const COPIED_MS = 1800;
const OBS_COPIED_MS = 2000;
const COPY_COMMANDS = ['get_mcp_config', 'get_agent_hooks_config', 'get_obs_url'] as const;
type CopyCommand = (typeof COPY_COMMANDS)[number];
type Hint = { el: HTMLElement; timer: ReturnType<typeof setTimeout> | null };

// What each button copies, the hint it shows and what a failure logs.
const BUTTONS: Record<string, { cmd: CopyCommand; hint: string; ms: number; failure: string }> = {
  'copy-mcp': {
    cmd: 'get_mcp_config',
    hint: 'mcp-copy-hint',
    ms: COPIED_MS,
    failure: 'Failed to copy MCP config:',
  },
  'copy-hooks': {
    cmd: 'get_agent_hooks_config',
    hint: 'hooks-copy-hint',
    ms: COPIED_MS,
    failure: 'Failed to copy Agent hooks config:',
  },
  'copy-obs': {
    cmd: 'get_obs_url',
    hint: 'obs-copy-hint',
    ms: OBS_COPIED_MS,
    failure: 'Failed to copy OBS url:',
  },
};

interface CopyHost extends Pick<MenuHost, 'document' | 'bridge' | 'settings' | 'translate'> {
  window: Window;
  console: Pick<Console, 'error'>;
  inShell(): boolean;
}

export class CopyButtons {
  private hints = new Map<string, Hint>();
  private texts = new Map<CopyCommand, string>();
  private textsKey = '';

  constructor(private readonly host: CopyHost) {}

  /** Whether the action is one of the copy buttons. */
  static owns(action: string): boolean {
    return action in BUTTONS;
  }

  /** The window was shown again: the texts are read afresh. */
  reset(): void {
    this.textsKey = '';
  }

  copyFor(action: string): void {
    const b = BUTTONS[action];
    if (b) void this.copy(b.cmd, b.hint, b.ms, b.failure);
  }

  private fetchText(cmd: CopyCommand): Promise<string> {
    const text = this.host.bridge
      .invoke<unknown>(cmd)
      .then((t) => (typeof t === 'string' ? t : String(t)));
    void text.then(
      (t) => this.texts.set(cmd, t),
      () => this.texts.delete(cmd),
    );
    return text;
  }

  // The texts depend on the ports and the language.
  prefetch(): void {
    if (!this.host.inShell()) return;
    const s = this.host.settings();
    const key = `${s.mcpPort}|${s.obsPort}|${s.language}`;
    if (key === this.textsKey) return;
    this.textsKey = key;
    for (const cmd of COPY_COMMANDS) void this.fetchText(cmd).catch(() => {});
  }

  private async copy(cmd: CopyCommand, hintId: string, ms: number, failure: string): Promise<void> {
    const cached = this.texts.get(cmd);
    const text = cached !== undefined ? Promise.resolve(cached) : this.fetchText(cmd);
    try {
      await this.writeClipboard(text);
      this.showHint(hintId, this.host.translate('menu.copied_hint'), ms);
    } catch (e) {
      this.host.console.error(failure, e);
    }
  }

  // Called while the click is still being handled: the web view lets a page write the clipboard
  // only then, so the text goes in as a promise that the native answer fulfils.
  private async writeClipboard(text: Promise<string>): Promise<void> {
    const w = this.host.window as Window & { ClipboardItem?: typeof ClipboardItem };
    const clip = w.navigator?.clipboard;
    if (clip?.write && w.ClipboardItem) {
      const blob = text.then((t) => new Blob([t], { type: 'text/plain' }));
      try {
        await clip.write([new w.ClipboardItem({ 'text/plain': blob })]);
        return;
      } catch {
        // Fall through to the other ways.
      }
    }
    const value = await text;
    if (clip?.writeText) {
      try {
        await clip.writeText(value);
        return;
      } catch {
        // Fall through to the copy command.
      }
    }
    const doc = this.host.document;
    const area = doc.createElement('textarea');
    area.value = value;
    area.setAttribute('readonly', '');
    area.style.cssText = 'position:fixed;left:-9999px;top:0;opacity:0';
    doc.body.appendChild(area);
    area.select();
    const ok = doc.execCommand?.('copy') === true;
    area.remove();
    if (!ok) throw new Error('the clipboard refused the text');
  }

  private showHint(id: string, text: string, ms: number): void {
    const el = byId(id, this.host.document);
    const old = this.hints.get(id);
    if (old?.timer) clearTimeout(old.timer);
    el.textContent = text;
    const hint: Hint = { el, timer: null };
    hint.timer = setTimeout(() => {
      el.textContent = '';
      this.hints.delete(id);
    }, ms);
    this.hints.set(id, hint);
  }
}
