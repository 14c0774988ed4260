import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { filterCats } from '../../../frontend/src/pet/controller';
import { baseSettings, makePage, settle, type Page } from './harness';

beforeEach(() => {
  vi.useFakeTimers();
  window.localStorage.clear();
});
afterEach(() => vi.useRealTimers());

async function started(setup?: (p: Page) => void): Promise<Page> {
  const page = makePage();
  setup?.(page);
  await page.controller.start();
  await settle();
  return page;
}

describe('start-up', () => {
  it('reads the native state, selects the locale with the resolved system locale, then listens', async () => {
    const page = await started();
    const { controller, bridge, i18n } = page;
    expect(controller.loaded).toBe(true);
    expect(controller.appVersion).toBe('5.2.3');
    expect(controller.cats.map((c) => c.id)).toEqual(['black', 'doge2']);
    expect(i18n.setLanguage).toHaveBeenCalledWith('en-US', 'ja_JP.UTF-8');
    expect(bridge.called('sync_fishing_state')).toHaveLength(1);
    expect(bridge.called('sync_knitting_state')).toHaveLength(1);
    expect(bridge.order().slice(0, 7)).toEqual([
      'nilo-update-status',
      'nilo-settings',
      'nilo-cats',
      'nilo-wardrobe',
      'nilo-open-tail-picker',
      'nilo-treat-feed',
      'nilo-fishing-cmd',
    ]);
    expect(bridge.order()).toContain('nilo-cursor');
    const win = page.win;
    for (const g of ['__niloDispatchInput', '__niloDispatchGamepad', '__niloDispatchCursor'])
      expect(typeof win[g]).toBe('function');
    expect(bridge.called('get_cached_update_info')).toHaveLength(1);
    expect(window.localStorage.getItem('purrlin_cafe_active_v1')).toBe('0');
  });

  it('stays on its defaults and logs when a needed read fails', async () => {
    const page = await started((p) => p.bridge.answers.delete('get_cats'));
    expect(page.controller.loaded).toBe(true);
    expect(page.controller.settings.catBreed).toBe('black');
    expect(page.controller.appVersion).toBe('5.2.0');
    expect(page.errors[0]?.[0]).toBe('Failed to load settings or cats:');
    expect(page.bridge.called('sync_fishing_state')).toHaveLength(0);
    expect(page.i18n.setLanguage).toHaveBeenCalledWith('auto', '');
  });

  it('falls back on the optional reads', async () => {
    const page = await started((p) => {
      for (const c of ['get_resolved_locale', 'get_admin_status', 'get_wardrobe_state'])
        p.bridge.answers.delete(c);
    });
    expect(page.controller.resolvedLocale).toBe('');
    expect(page.controller.adminStatus).toEqual({ supported: false, elevated: false });
    expect(page.controller.wardrobe.activeAssetSkinId).toBeNull();
    expect(page.errors).toEqual([]);
  });

  it.each([
    [{ clickThroughLocked: true }, true],
    [{ clickThroughLocked: true, liveCaptureEnabled: true, liveHidePet: true }, false],
    [{ clickThroughLocked: true, obsEnabled: true, obsHidePet: true }, false],
    [{ clickThroughLocked: false }, false],
  ])('start-up with %j shows the locked notice: %s', async (settings, shown) => {
    const page = await started((p) =>
      p.bridge.answers.set('get_settings', { ...baseSettings(), ...settings }),
    );
    expect(page.parts.notices.showLocked).toHaveBeenCalledTimes(shown ? 1 : 0);
    if (shown) expect(page.parts.notices.showLocked).toHaveBeenCalledWith(5200);
  });

  it('applies the start-up activity flags only where their events did not come first', async () => {
    const page = makePage();
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    page.bridge.answers.set('get_game_active', () => gate.then(() => true));
    page.bridge.answers.set('get_gpu_eco_active', false);
    page.bridge.answers.set('get_tablet_active', true);
    page.bridge.answers.set('get_gamepad_active', true);
    const run = page.controller.start();
    await vi.waitFor(() => expect(page.bridge.listeners.has('nilo-gamepad')).toBe(true));
    page.bridge.emit('nilo-gamepad', { active: false });
    release();
    await run;
    expect(page.controller.gameActive).toBe(true);
    expect(page.controller.tabletActive).toBe(true);
    expect(page.controller.gamepadActive).toBe(false);
  });
});

describe('settings changes', () => {
  it('ignores the reply to an older change and applies the newest', async () => {
    const page = await started();
    const replies: ((v: unknown) => void)[] = [];
    page.bridge.answers.set('update_settings', () => new Promise((r) => replies.push(r)));
    const first = page.controller.changeSettings({ scale: 0.5 });
    const second = page.controller.changeSettings({ scale: 0.7 });
    expect(page.controller.settings.scale).toBe(0.7);
    expect(page.bridge.called('update_settings')[1]!.args!.patch).toMatchObject({
      scale: 0.7,
      catBreed: 'black',
    });
    expect(page.bridge.called('update_settings')[1]!.args!.changed).toEqual(['scale']);
    replies[0]!({ ...baseSettings(), scale: 0.5 });
    await first;
    expect(page.controller.settings.scale).toBe(0.7);
    replies[1]!({ ...baseSettings(), scale: 0.75 });
    await second;
    expect(page.controller.settings.scale).toBe(0.75);
  });

  it('keeps the merged record when the update fails', async () => {
    const page = await started();
    page.bridge.answers.set('update_settings', () => {
      throw new Error('disk full');
    });
    await page.controller.changeSettings({ opacity: 0.5 });
    expect(page.controller.settings.opacity).toBe(0.5);
  });

  it.each([
    ['locking', true, 'showLocked', 4200],
    ['unlocking', false, 'showText', 2200],
  ])('%s from elsewhere shows its notice', async (_, locked, notice, ms) => {
    const page = await started((p) =>
      p.bridge.answers.set('get_settings', { ...baseSettings(), clickThroughLocked: !locked }),
    );
    vi.mocked(page.parts.notices.showLocked).mockClear();
    page.bridge.emit('nilo-settings', { ...baseSettings(), clickThroughLocked: locked });
    const fn = page.parts.notices[notice as 'showLocked' | 'showText'] as ReturnType<typeof vi.fn>;
    expect(fn.mock.calls.at(-1)?.at(-1)).toBe(ms);
    page.bridge.emit('nilo-settings', { ...baseSettings(), clickThroughLocked: locked });
    expect(fn).toHaveBeenCalledTimes(1);
  });

  it('words the unlock notice for the window width', async () => {
    const page = await started((p) =>
      p.bridge.answers.set('get_settings', { ...baseSettings(), clickThroughLocked: true }),
    );
    for (const [width, text] of [
      [200, '🔓'],
      [420, '🔓 toast.unlocked'],
    ] as const) {
      page.win.innerWidth = width;
      page.bridge.emit('nilo-settings', { ...baseSettings(), clickThroughLocked: true });
      page.bridge.emit('nilo-settings', { ...baseSettings(), clickThroughLocked: false });
      expect(vi.mocked(page.parts.notices.showText).mock.calls.at(-1)).toEqual([text, 2200]);
    }
  });
});

describe('native events', () => {
  it.each([
    [[{ id: 'doge', builtin: true }, { id: 'calico' }], ['calico']],
    [[{ id: 'doge', builtin: false }], ['doge']],
    [[{ id: 'maodie' }, { id: 'banana-cat', builtin: true }, { id: 'x' }], ['x']],
  ])('filters the cat list %j', (list, ids) => {
    expect(filterCats(list)!.map((c) => c.id)).toEqual(ids);
  });

  it('ignores an empty or non-list cat event', async () => {
    const page = await started();
    for (const payload of [[], null, { id: 'x' }]) page.bridge.emit('nilo-cats', payload);
    expect(page.controller.cats.map((c) => c.id)).toEqual(['black', 'doge2']);
  });

  it('privacy on ends the fade and the activities that watch typing; off only tells engines and bubbles', async () => {
    const page = await started();
    const a = page.parts.activities;
    page.bridge.emit('nilo-privacy', false);
    expect(a.endTreat).not.toHaveBeenCalled();
    expect(page.engine.setPrivacyMode).toHaveBeenLastCalledWith(false);
    expect(page.parts.bubbles.setPrivacyMode).toHaveBeenLastCalledWith(false);
    page.bridge.emit('nilo-privacy', true);
    expect(a.endTreat).toHaveBeenCalledTimes(1);
    expect(a.stopCafe).toHaveBeenCalledTimes(1);
    expect(a.stopFishing).not.toHaveBeenCalled();
    expect(page.controller.privacy).toBe(true);
  });

  it.each([
    ['nilo-pet-visibility', false],
    ['nilo-pause-guard', true],
  ])('%s %s resets every interaction', async (event, value) => {
    const page = await started();
    page.bridge.emit(event, !value);
    expect(page.parts.activities.stopFishing).not.toHaveBeenCalled();
    page.bridge.emit(event, value);
    for (const fn of ['endTreat', 'stopFishing', 'stopCafe', 'closeTailPicker'] as const) {
      expect(page.parts.activities[fn]).toHaveBeenCalledTimes(1);
    }
  });

  it('display sleep reaches the engines once per change and wakes the sound', async () => {
    const page = await started();
    page.bridge.emit('nilo-display-sleep', true);
    page.bridge.emit('nilo-display-sleep', true);
    page.bridge.emit('nilo-display-sleep', false);
    expect(page.engine.setDisplaySleeping.mock.calls).toEqual([[true], [false]]);
    expect(page.parts.sound.onSystemResume).toHaveBeenCalledTimes(1);
  });

  it.each([
    [
      'black',
      {
        soundVolume: 0.4,
        soundMuted: true,
        soundEnabled: false,
        idlePurrEnabled: true,
        typingSoundEnabled: true,
      },
      [0.4, true, false, true, true],
    ],
    [
      'rivad',
      {
        soundVolume: 40,
        soundMuted: false,
        soundEnabled: true,
        idlePurrEnabled: true,
        typingSoundEnabled: false,
      },
      [0.4, false, true, false, false],
    ],
  ])('settings for %s reach the sound engine', async (catBreed, sound, want) => {
    const page = await started();
    page.bridge.emit('nilo-settings', { ...baseSettings(), catBreed, ...sound });
    const s = page.parts.sound;
    const last = (fn: unknown) => vi.mocked(fn as (v: unknown) => void).mock.lastCall?.[0];
    expect(
      [
        s.setMasterVolume,
        s.setMuted,
        s.setEnabled,
        s.setIdlePurrEnabled,
        s.setTypingSoundEnabled,
      ].map(last),
    ).toEqual(want);
  });

  it.each([
    [{ volume: 50 }, 0.5],
    [{ volume: 0.25 }, 0.25],
    [{ volume: 5 }, 0.05],
  ])('a volume preview %j sets the master volume to %s', async (payload, want) => {
    const page = await started();
    page.bridge.emit('nilo-volume-preview', payload);
    expect(page.parts.sound.setMasterVolume).toHaveBeenLastCalledWith(want);
  });

  it('game activity turns on the auto headphones', async () => {
    const page = await started((p) =>
      p.bridge.answers.set('get_settings', { ...baseSettings(), headphoneMode: 'auto' }),
    );
    page.bridge.emit('nilo-game-active', { active: true, gpuEco: false });
    expect(page.engine.setGameActive).toHaveBeenLastCalledWith(true);
    expect(page.engine.setHeadphones).toHaveBeenLastCalledWith(true);
    page.bridge.emit('nilo-game-active', { active: false, gpuEco: true });
    expect(page.engine.setGameActive).toHaveBeenLastCalledWith(true);
    expect(page.engine.setHeadphones).toHaveBeenLastCalledWith(false);
  });

  it.each([
    [{ reqId: 7 }, '3d', ['exhausted', 960, 640]],
    [{ reqId: 8, pose: 'happy', width: 300, height: 200 }, '3d', ['happy', 300, 200]],
    [{ reqId: 9, pose: 'dance' }, '2d', ['exhausted']],
  ])('snapshot request %j renders in %s', async (request, mode, args) => {
    const page = makePage({ with3d: true, shown3d: mode === '3d' });
    await page.controller.start();
    const engine = mode === '3d' ? page.engine3d! : page.engine;
    engine.capturePoseDataUrl.mockReturnValue('data:image/png;base64,AA');
    page.bridge.emit('nilo-capture-cat-snapshot', request);
    await settle();
    expect(engine.capturePoseDataUrl).toHaveBeenCalledWith(...args);
    expect(page.bridge.called('skill_deliver_cat_snapshot')[0]!.args).toEqual({
      reqId: request.reqId,
      dataUrl: 'data:image/png;base64,AA',
      mode,
      breed: 'black',
    });
  });

  it('a failing or missing snapshot answers with the empty text, and none without a request id', async () => {
    const page = await started();
    page.engine.capturePoseDataUrl.mockImplementation(() => {
      throw new Error('no context');
    });
    page.bridge.emit('nilo-capture-cat-snapshot', { reqId: 1 });
    page.bridge.emit('nilo-capture-cat-snapshot', { reqId: 'x' });
    await settle();
    expect(page.bridge.called('skill_deliver_cat_snapshot').map((c) => c.args!.dataUrl)).toEqual([
      '',
    ]);
  });

  it('shows the workday pill as text, opens the skill on click and hides after 14 s', async () => {
    const page = await started();
    page.bridge.emit('nilo-skill-workday-reminder', {
      skillId: '<b>s</b>',
      totalKeys: 12345,
      clockOutTime: '18:00',
    });
    const pill = document.getElementById('skill-workday-pill')!;
    expect(pill.textContent).toBe(
      `skills.workday_reminder_toast ${JSON.stringify({ time: '18:00', keys: (12345).toLocaleString() })}`,
    );
    expect((12345).toLocaleString()).not.toBe('12345');
    expect(pill.querySelector('b')).toBeNull();
    pill.click();
    expect(pill.hidden).toBe(true);
    expect(page.bridge.called('skills_open_window')[0]!.args).toEqual({ id: '<b>s</b>' });
    page.bridge.emit('nilo-skill-workday-reminder', { skillId: 's', autoOpen: true });
    expect(pill.textContent).toContain('skills.workday_auto_opened');
    expect(pill.hidden).toBe(false);
    vi.advanceTimersByTime(14_000);
    expect(pill.hidden).toBe(true);
    page.bridge.emit('nilo-skill-workday-reminder', { totalKeys: 3 });
    expect(pill.hidden).toBe(true);
  });

  it('hands agent events and pet interactions on, except interactions under privacy', async () => {
    const page = await started();
    page.bridge.emit('nilo-agent-event', { kind: 'status' });
    page.bridge.emit('nilo-pet-interaction', { kind: 'tap', zone: 'nose' });
    page.bridge.emit('nilo-privacy', true);
    page.bridge.emit('nilo-pet-interaction', { kind: 'tap', zone: 'tail' });
    expect(page.parts.bubbles.handleEvent).toHaveBeenCalledWith({ kind: 'status' });
    expect(page.engine.applyRemoteTap.mock.calls).toEqual([['nose']]);
  });

  it('clamps a scale preview and sets peek edges', async () => {
    const page = await started();
    page.bridge.emit('nilo-scale-preview', 3);
    page.bridge.emit('nilo-scale-preview', Number.NaN);
    expect(page.engine.setRenderScale.mock.calls).toEqual([[1.5]]);
    page.bridge.emit('nilo-peek-edge', 'left');
    page.bridge.emit('nilo-peek-preview', 'up');
    expect(page.controller.peekEdge).toBe('left');
    expect(page.engine.setPeekPreview).toHaveBeenLastCalledWith('none');
  });
});
