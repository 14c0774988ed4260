import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NoticeBar, type UpdateInfo } from '../../../frontend/src/pet/notices';

// The pet page's body without the in-window menu's template, parsed once.
const petBody = (() => {
  const html = readFileSync(resolve(import.meta.dirname, '../../../frontend/index.html'), 'utf8');
  const doc = new DOMParser().parseFromString(html, 'text/html');
  doc.getElementById('context-menu-tpl')?.remove();
  return doc.body.innerHTML;
})();

function setup(answers: Record<string, (args?: Record<string, unknown>) => unknown> = {}) {
  document.body.innerHTML = petBody;
  // The in-window menu's update line, as the menu puts it on the page.
  document.body.insertAdjacentHTML('beforeend', '<span id="update-hint"></span>');
  const calls: { command: string; args?: Record<string, unknown> }[] = [];
  const host = {
    doc: document,
    win: { innerWidth: 300, requestAnimationFrame: (fn: FrameRequestCallback) => (fn(0), 0) },
    storage: window.localStorage,
    invoke: vi.fn(async (command: string, args?: Record<string, unknown>) => {
      calls.push({ command, args });
      return answers[command]?.(args);
    }),
    translate: (key: string, values?: Record<string, string | number>) =>
      values ? `${key} ${JSON.stringify(values)}` : key,
    grantedTop: () => 0,
    closeMenu: vi.fn(),
    unlock: vi.fn(),
    appVersion: () => '5.2.3',
    setAppVersion: vi.fn(),
    knittingBubbleShown: () => false,
  };
  const bar = new NoticeBar(host);
  bar.install();
  const $ = (id: string) => document.getElementById(id)!;
  const shown = () => !$('update-toast').classList.contains('hidden');
  const text = () => (shown() ? $('update-toast-text').textContent : null);
  return { bar, host, calls, $, shown, text };
}

const update: UpdateInfo = {
  hasUpdate: true,
  currentVersion: '5.2.3',
  latestVersion: '5.3.0',
  downloadUrl: 'https://example.invalid/p.zip',
  releaseNotes: ['Faster', ' ', 'Bubbles', '<b>x</b>', 'Five', 'Six'],
  changelogUrl: 'https://example.invalid/changes',
};

beforeEach(() => {
  vi.useFakeTimers();
  window.localStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe('the update notice', () => {
  it('shows the version with install, notes as text, and stays away once closed', () => {
    const s = setup();
    s.bar.onCachedUpdate(update);
    expect(s.text()).toBe('✨ toast.available {"ver":"5.3.0"}');
    expect(s.$('btn-toast-install').classList.contains('hidden')).toBe(false);
    expect(s.$('btn-toast-open').classList.contains('hidden')).toBe(true);
    const notes = [...s.$('update-toast-notes').children].map((li) => li.textContent);
    expect(notes).toEqual(['Faster', 'Bubbles', '<b>x</b>', 'Five']);
    expect(s.$('update-toast-notes').querySelector('b')).toBeNull();
    expect(s.$('update-hint').textContent).toBe('⬆ v5.3.0');

    s.$('btn-toast-details').click();
    expect(s.$('update-toast-drawer').classList.contains('hidden')).toBe(false);
    expect(s.$('btn-toast-details').textContent).toBe('toast.btn_details_collapse ▴');

    s.$('btn-toast-close').click();
    expect(s.shown()).toBe(false);
    expect(window.localStorage.getItem('purrlin_dismissed_update_version')).toBe('5.3.0');
    s.bar.onUpdateStatus({ stage: 'available', info: update });
    expect(s.shown()).toBe(false);
    // A new page remembers it too; asking by hand still shows it.
    const again = setup();
    again.bar.onCachedUpdate(update);
    expect(again.shown()).toBe(false);
    again.bar.onUpdateStatus({ stage: 'available', info: update }, true);
    expect(again.shown()).toBe(true);
  });

  it('takes the place of a timed-out notice while it is due', () => {
    const s = setup();
    s.bar.knownUpdate = update;
    s.bar.show('🔓 toast.unlocked', { autoHideMs: 2200 });
    vi.advanceTimersByTime(2200);
    expect(s.text()).toBe('✨ toast.available {"ver":"5.3.0"}');
  });

  it('says up to date for 2.6 s', () => {
    const s = setup();
    s.bar.onUpdateStatus({ stage: 'up_to_date' });
    expect(s.text()).toBe('✓ toast.up_to_date {"ver":"5.2.3"}');
    expect(s.$('update-hint').textContent).toBe('✓ v5.2.3');
    vi.advanceTimersByTime(2599);
    expect(s.shown()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(s.shown()).toBe(false);
  });

  it('shows the short form in a narrow window and opens the release page', async () => {
    const s = setup();
    s.host.win.innerWidth = 200;
    s.bar.onCachedUpdate({ ...update, downloadUrl: null, releaseNotes: [], notesSummary: '' });
    expect(s.text()).toBe('⬆ v5.3.0');
    expect(s.$('btn-toast-open').textContent).toBe('toast.btn_open');
    s.$('btn-toast-open').click();
    await vi.advanceTimersByTimeAsync(0);
    expect(s.calls.filter((c) => c.command === 'open_release_page')[0]!.args).toEqual({
      url: 'https://example.invalid/changes',
    });
  });
});

describe('installing and checking', () => {
  it('reports a failed installation with the error for 6.5 s, then offers the update again', async () => {
    const s = setup({
      install_update: () => {
        throw new Error('签名不符');
      },
    });
    s.bar.knownUpdate = update;
    const installing = s.bar.installKnownUpdate();
    expect(s.text()).toBe('⏳ 正在下载 v5.3.0...');
    expect(s.$('update-hint').textContent).toBe('下载中...');
    expect(s.host.closeMenu).toHaveBeenCalled();
    await installing;
    expect(s.text()).toBe('⚠ 签名不符');
    expect(s.$('update-hint').textContent).toBe('更新失败');
    expect(s.$('update-hint').classList.contains('update-error')).toBe(true);
    expect(s.$('btn-toast-open').classList.contains('hidden')).toBe(false);
    vi.advanceTimersByTime(6499);
    expect(s.text()).toBe('⚠ 签名不符');
    vi.advanceTimersByTime(1);
    expect(s.text()).toBe('✨ toast.available {"ver":"5.3.0"}');
  });

  it('checks by hand, once at a time, and installs a known download instead', async () => {
    const s = setup({ check_for_update: () => ({ ...update, downloadUrl: '' }) });
    const first = s.bar.checkForUpdateNow();
    expect(s.text()).toBe('toast.checking');
    await s.bar.checkForUpdateNow();
    await first;
    expect(s.calls.filter((c) => c.command === 'check_for_update')).toHaveLength(1);
    expect(s.text()).toBe('✨ toast.available {"ver":"5.3.0"}');
    s.bar.knownUpdate = update;
    await s.bar.checkForUpdateNow();
    expect(s.calls.filter((c) => c.command === 'install_update')).toHaveLength(1);
  });

  it.each([
    ['downloading', '⏳ 12%'],
    ['error', '⚠ 12%'],
  ])('shows the %s stage', (stage, line) => {
    const s = setup();
    s.bar.onUpdateStatus({ stage, message: '12%' });
    expect(s.text()).toBe(line);
  });
});

describe('the lock notice and the banners', () => {
  it('unlocks from its button', () => {
    const s = setup();
    s.bar.show('🔒 toast.locked_macos', { showUnlock: true, autoHideMs: 4200 });
    s.$('btn-toast-unlock').click();
    expect(s.shown()).toBe(false);
    expect(s.host.unlock).toHaveBeenCalledTimes(1);
  });

  it.each([
    [10, 54],
    [100, 108],
    [400, 240],
  ])('reports a bar ending at %i px as %i px high', (bottom, height) => {
    const s = setup();
    s.$('update-toast').getBoundingClientRect = () => ({ bottom }) as DOMRect;
    s.bar.show('x');
    expect(s.calls.filter((c) => c.command === 'set_update_banner_open').at(-1)!.args).toEqual({
      open: true,
      heightLog: height,
    });
    s.bar.hide(false);
    expect(s.calls.filter((c) => c.command === 'set_update_banner_open').at(-1)!.args).toEqual({
      open: false,
      heightLog: 54,
    });
  });
});
