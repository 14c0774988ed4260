import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PetEngines, UNLOAD_2D_MS, UNLOAD_3D_MS, wants3D } from '../../../frontend/src/pet/engines';
import type { CatEngine as ManagedEngine } from '../../../frontend/src/models/catEngine';
import { makePage, settle, type Page } from './harness';
import type { PetController } from '../../../frontend/src/pet/controller';
import { AgentBubbleController } from '../../../frontend/src/agent';
import { translateEnglish } from '../agent/fixture';

beforeEach(() => {
  vi.useFakeTimers();
  window.localStorage.clear();
});
afterEach(() => vi.useRealTimers());

type Fake = ManagedEngine & {
  calls: string[];
  lost: boolean;
  canvas: HTMLCanvasElement;
  sound: unknown;
};

function fake(canvas: HTMLCanvasElement): Fake {
  const calls: string[] = [];
  const rec = (name: string) => () => void calls.push(name);
  const e = {
    calls,
    lost: false,
    canvas,
    start: rec('start'),
    stop: rec('stop'),
    resize: rec('resize'),
    dispose: rec('dispose'),
    releaseCachedResources: rec('release'),
    setThinkingMode: rec('thinking'),
    setDisplaySleeping: rec('displaySleeping'),
    isContextLost: () => e.lost,
    sound: null,
  } as unknown as Fake;
  return e;
}

interface Rig {
  page: Page;
  host: PetEngines;
  made2d: Fake[];
  made3d: Fake[];
  errors: unknown[][];
  fail3d: { error: Error | null };
}

async function rig(settings: Record<string, unknown> = {}, wardrobe: unknown = null): Promise<Rig> {
  const page = makePage();
  const made2d: Fake[] = [],
    made3d: Fake[] = [];
  const errors: unknown[][] = [];
  const fail3d = { error: null as Error | null };
  const host = new PetEngines(
    document,
    {
      create2D: async (c) => {
        const e = fake(c);
        made2d.push(e);
        return e;
      },
      create3D: async (c) => {
        if (fail3d.error) throw fail3d.error;
        const e = fake(c);
        made3d.push(e);
        return e;
      },
      apply2D: (e) => void (e as Fake).calls.push('apply'),
      apply3D: (e) => void (e as Fake).calls.push('apply'),
    },
    { error: (...a: unknown[]) => errors.push(a), warn: () => {} },
  );
  (page.parts as { engines: unknown }).engines = host;
  host.bind(page.controller);
  host.watchCanvas();
  page.bridge.answers.set('get_settings', {
    ...((await page.bridge.invoke('get_settings')) as object),
    ...settings,
  });
  page.bridge.answers.set('get_wardrobe_state', wardrobe);
  page.bridge.answers.set('trim_idle_memory', null);
  await page.controller.start();
  await settle();
  return { page, host, made2d, made3d, errors, fail3d };
}

const shown = (id: string) => !document.getElementById(id)!.classList.contains('hidden');
const setMode = async (r: Rig, renderMode: string) => {
  r.page.bridge.emit('nilo-settings', { ...r.page.controller.settings, renderMode });
  await settle();
};

describe('which engine is wanted', () => {
  const page = (settings: Record<string, unknown>, importedSkins: unknown[] = []) =>
    ({
      settings: { renderMode: '3d', catBreed: 'black', ...settings },
      wardrobe: { importedSkins },
      // The café running or waiting for the 3D cat is marked with `cafe: true` in the settings.
      parts: { activities: { cafeWants3D: () => settings.cafe === true } },
    }) as unknown as PetController;
  it.each([
    ['3d by default', {}, [], false, false, true],
    ['2d when asked', { renderMode: '2d' }, [], false, false, false],
    ['rivad even with 2d', { renderMode: '2d', catBreed: 'rivad' }, [], false, false, true],
    ['never fintoro', { catBreed: 'fintoro' }, [], false, false, false],
    ['the café in 3d even with 2d', { renderMode: '2d', cafe: true }, [], false, false, true],
    [
      'the café yields to the tail picker',
      { cafe: true, renderMode: '2d' },
      [],
      false,
      true,
      false,
    ],
    ['2d while the tail picker is open', {}, [], false, true, false],
    ['2d after WebGL failed', {}, [], true, false, false],
    [
      'an imported sprite skin in 2d',
      { catBreed: 'sk' },
      [{ id: 'sk', hasSprite2D: true }],
      false,
      false,
      false,
    ],
    [
      'an imported model in 3d',
      { catBreed: 'sk', renderMode: '2d' },
      [{ id: 'sk', characterKind: 'glb_3d' }],
      false,
      false,
      true,
    ],
  ])('%s', (_n, settings, skins, unavailable, picker, want) => {
    expect(wants3D(page(settings, skins), unavailable, picker)).toBe(want);
  });
});

describe('the pet page engines', () => {
  it("hands the page's sound engine to the 2D cat, which purrs and sneezes through it", async () => {
    const r = await rig({ renderMode: '2d' });
    expect(r.made2d).toHaveLength(1);
    expect(r.made2d[0]!.sound).toBe(r.page.parts.sound);
    expect(r.page.parts.sound).toBeTruthy();
  });

  it('shows the 3D cat by default and loads no 2D engine', async () => {
    const r = await rig({ renderMode: '3d' });
    expect(r.made3d).toHaveLength(1);
    expect(r.made2d).toHaveLength(0);
    expect(r.host.is3DShown()).toBe(true);
    expect(shown('pet-canvas-3d')).toBe(true);
    expect(shown('pet-canvas')).toBe(false);
    expect(r.made3d[0]!.calls).toContain('start');
    expect(document.documentElement.dataset.petEngine).toBe('3d');
  });

  it('swaps engines live, keeps the 3D one for 8 s, then frees it and trims memory', async () => {
    const r = await rig({ renderMode: '3d' });
    const e3 = r.made3d[0]!;
    await setMode(r, '2d');
    expect(r.host.is3DShown()).toBe(false);
    expect(e3.calls).toContain('stop');
    expect(shown('pet-canvas')).toBe(true);
    expect(shown('pet-canvas-3d')).toBe(false);
    expect(r.made2d).toHaveLength(1);
    expect(r.made2d[0]!.calls).toContain('start');

    // Back within the grace time: the same 3D engine returns.
    vi.advanceTimersByTime(UNLOAD_3D_MS - 1000);
    await setMode(r, '3d');
    expect(r.made3d).toHaveLength(1);
    expect(r.host.is3DShown()).toBe(true);
    expect(e3.calls).not.toContain('dispose');

    // Away for longer: it is disposed on a fresh canvas and memory is trimmed.
    await setMode(r, '2d');
    vi.advanceTimersByTime(UNLOAD_3D_MS + 10);
    await settle();
    expect(e3.calls).toContain('dispose');
    expect(r.host.engine3d()).toBeNull();
    expect(document.getElementById('pet-canvas-3d')).not.toBe(e3.canvas);
    expect(r.page.bridge.called('trim_idle_memory')).toHaveLength(1);
    await setMode(r, '3d');
    expect(r.made3d).toHaveLength(2);
    expect(r.host.is3DShown()).toBe(true);
  });

  it("hands the agent bubbles' thinking pose to the engine that takes over", async () => {
    const r = await rig({ renderMode: '3d' });
    document.body.insertAdjacentHTML('beforeend', '<div id="agent-bubble" class="hidden"></div>');
    const bubbles = new AgentBubbleController({
      bubbleEl: document.getElementById('agent-bubble'),
      getTarget: () => r.page.controller.activeEngine(),
      is3DTarget: () => r.host.is3DShown(),
      allowSound: () => false,
      isTypingBlocked: () => false,
      onLayoutChange: () => {},
      translate: translateEnglish,
      playNotice: () => {},
    });
    (r.page.parts as { bubbles: unknown }).bubbles = bubbles;
    bubbles.handleEvent({ kind: 'status', status: 'thinking', source: 'Claude', session: 's' });
    const e3 = r.made3d[0]!;
    expect(e3.calls.filter((c) => c === 'thinking')).toHaveLength(1);

    await setMode(r, '2d');
    const e2 = r.made2d[0]!;
    expect(e2.calls).toContain('thinking');
    await setMode(r, '3d');
    expect(e3.calls.filter((c) => c === 'thinking').length).toBeGreaterThan(2);
    bubbles.dispose();
  });

  it('frees the idle 2D engine 12 s after the 3D cat took over', async () => {
    const r = await rig({ renderMode: '2d' });
    const e2 = r.made2d[0]!;
    await setMode(r, '3d');
    vi.advanceTimersByTime(UNLOAD_2D_MS - 100);
    expect(r.host.engine2d()).toBe(e2);
    vi.advanceTimersByTime(200);
    expect(r.host.engine2d()).toBeNull();
    expect(e2.calls).toEqual(expect.arrayContaining(['stop', 'release']));
    expect(r.page.bridge.called('trim_idle_memory')).toHaveLength(1);
  });

  it('falls back to 2D when WebGL is unavailable, says so, and tries again when the user picks 3D', async () => {
    const r = await rig({ renderMode: '2d' });
    r.fail3d.error = new Error('WebGL unavailable (webgl2(aa=true): null)');
    await setMode(r, '3d');
    expect(r.errors).toContainEqual([
      '[Purrlin-3D] unavailable, falling back to 2D mode:',
      r.fail3d.error,
    ]);
    expect(r.host.is3DShown()).toBe(false);
    expect(shown('pet-canvas')).toBe(true);
    expect(shown('pet-canvas-3d')).toBe(false);
    // Settings that still say 3D keep the page in 2D until the user picks 3D again.
    await setMode(r, '3d');
    expect(r.made3d).toHaveLength(0);
    r.fail3d.error = null;
    await r.page.controller.changeSettings({ renderMode: '3d' });
    await settle();
    expect(r.host.is3DShown()).toBe(true);
  });

  it('switches to 2D at once when the WebGL context is lost and retries 3D on a fresh canvas 300 ms later', async () => {
    const r = await rig({ renderMode: '3d' });
    const e3 = r.made3d[0]!;
    const canvas = document.getElementById('pet-canvas-3d')!;
    e3.lost = true;
    canvas.dispatchEvent(new Event('webglcontextlost', { cancelable: true }));
    await settle();
    expect(e3.calls).toContain('dispose');
    expect(shown('pet-canvas')).toBe(true);
    expect(r.made2d[0]!.calls).toContain('start');
    expect(r.made3d).toHaveLength(1);
    vi.advanceTimersByTime(300);
    await settle();
    expect(r.made3d).toHaveLength(2);
    expect(r.made3d[1]!.canvas).not.toBe(canvas);
    expect(r.host.is3DShown()).toBe(true);
    expect(shown('pet-canvas')).toBe(false);
  });
});
