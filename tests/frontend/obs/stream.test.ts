import { describe, expect, it, vi } from 'vitest';
import { PetController } from '../../../frontend/src/pet/controller';
import {
  RELOAD_AGAIN_MS,
  RELOAD_KEY,
  RELOAD_MS,
  streamBridge,
  type EventSourceLike,
  type StreamEnv,
} from '../../../frontend/src/obs/streamBridge';
import { baseSettings, makePage } from '../pet/harness';

class FakeSource implements EventSourceLike {
  readyState = 1;
  closed = false;
  handlers = new Map<string, ((e: { data?: unknown }) => void)[]>();
  constructor(readonly url: string) {}
  addEventListener(name: string, fn: (e: { data?: unknown }) => void) {
    this.handlers.set(name, [...(this.handlers.get(name) ?? []), fn]);
  }
  close() {
    this.closed = true;
  }
  send(name: string, data: unknown) {
    const text = typeof data === 'string' ? data : JSON.stringify(data);
    for (const h of this.handlers.get(name) ?? []) h({ data: text });
  }
  fail(closed: boolean) {
    this.readyState = closed ? 2 : 0;
    for (const h of this.handlers.get('error') ?? []) h({});
  }
}

function env(over: Partial<StreamEnv> = {}) {
  const sources: FakeSource[] = [];
  const timers: { fn: () => void; ms: number }[] = [];
  const store = new Map<string, string>();
  const fetched: { url: string; init: RequestInit }[] = [];
  const e: StreamEnv = {
    token: 'tok en',
    open: (url) => {
      const s = new FakeSource(url);
      sources.push(s);
      return s;
    },
    fetch: async (url, init) => {
      fetched.push({ url, init });
      return { ok: url.includes('good'), json: async () => ({ from: url }) };
    },
    storage: { getItem: (k) => store.get(k) ?? null, setItem: (k, v) => void store.set(k, v) },
    now: () => 100_000,
    setTimeout: (fn, ms) => timers.push({ fn, ms }),
    reload: vi.fn(),
    console: { warn: () => {} },
    ...over,
  };
  return { e, sources, timers, store, fetched };
}

const STATE = {
  cats: [
    { id: 'black', builtin: true },
    { id: 'calico', builtin: true },
  ],
  gameActive: false,
  gamepadActive: false,
  privacy: false,
  resolvedLocale: 'en-US',
  settings: { ...baseSettings(), catBreed: 'calico', language: 'en-US' },
  tabletActive: true,
  wardrobe: { activeAccessories: {}, importedSkins: [], importedAccessories: [] },
};

async function streamPage() {
  const page = makePage();
  const t = env();
  const bridge = streamBridge(t.e);
  const controller = new PetController(bridge, page.parts, page.i18n, {
    window: page.win,
    document,
    storage: null,
    console: { error: () => {}, warn: () => {} },
  });
  const started = controller.start();
  t.sources[0]!.send('state', STATE);
  await started;
  return { page, controller, source: t.sources[0]!, t };
}

describe('overlay event stream', () => {
  it('opens the stream with the page token and starts from the first state', async () => {
    const { controller, source, page } = await streamPage();
    expect(source.url).toBe('/obs/events?token=tok%20en');
    expect(controller.settings.catBreed).toBe('calico');
    expect(controller.cats.map((c) => c.id)).toEqual(['black', 'calico']);
    expect(controller.tabletActive).toBe(true);
    expect(page.bridge.calls).toEqual([]); // nothing went to a native side
  });

  it('moves the paws, the bubbles and the look from stream events', async () => {
    const { controller, source, page } = await streamPage();
    source.send('input', { kind: 'keyDown', vk: 65, repeat: false });
    expect(page.engine.onKeyDown).toHaveBeenCalledWith(65, false);
    source.send('input', { kind: 'keyUp', vk: 65 });
    expect(page.engine.onKeyUp).toHaveBeenCalledWith(65);
    const event = { kind: 'status', status: 'thinking', session: 's1', source: 'claude' };
    source.send('agentEvent', event);
    expect(page.parts.bubbles.handleEvent).toHaveBeenCalledWith(event);
    source.send('settings', { ...STATE.settings, catBreed: 'tuxedo' });
    expect(controller.settings.catBreed).toBe('tuxedo');
    source.send('gameActive', true);
    expect(controller.gameActive).toBe(true);
    expect(controller.gpuEco).toBe(true);
    source.send('gameActive', { active: false, gpuEco: true });
    expect([controller.gameActive, controller.gpuEco]).toEqual([false, true]);
    source.send('tabletActive', false);
    expect(controller.tabletActive).toBe(false);
  });

  it('ignores data that is not JSON and interactions under privacy', async () => {
    const { controller, source, page } = await streamPage();
    source.send('input', '{not json');
    source.send('cats', []);
    expect(controller.cats.map((c) => c.id)).toEqual(['black', 'calico']);
    source.send('privacy', 'true');
    expect(controller.privacy).toBe(true);
    expect(page.parts.bubbles.setPrivacyMode).toHaveBeenCalledWith(true);
    page.engine.applyRemoteTap.mockClear();
    source.send('petInteraction', { kind: 'tap', zone: 'head' });
    expect(page.engine.applyRemoteTap).not.toHaveBeenCalled();
    source.send('privacy', 'false');
    source.send('petInteraction', { kind: 'tap', zone: 'head' });
    expect(page.engine.applyRemoteTap).toHaveBeenCalled();
  });

  it('reloads after a closed stream: 1.5 s, or 5 s right after a reload', () => {
    const first = env();
    streamBridge(first.e);
    first.sources[0]!.fail(false); // reconnecting on its own
    expect(first.timers).toEqual([]);
    first.sources[0]!.fail(true);
    first.sources[0]!.fail(true); // one reload at a time
    expect(first.timers.map((t) => t.ms)).toEqual([RELOAD_MS]);
    first.timers[0]!.fn();
    expect(first.e.reload).toHaveBeenCalledTimes(1);
    expect(first.store.get(RELOAD_KEY)).toBe('100000');

    const again = env({ storage: first.e.storage, now: () => 103_000 });
    streamBridge(again.e);
    again.sources[0]!.fail(true);
    expect(again.timers.map((t) => t.ms)).toEqual([RELOAD_AGAIN_MS]);
  });

  it('fetches wardrobe assets with the token header and falls back on a refusal', async () => {
    const t = env();
    const bridge = streamBridge(t.e);
    t.sources[0]!.send('state', STATE);
    expect(await bridge.invoke('get_wardrobe_skin_assets', { id: 'community:good' })).toEqual({
      from: '/obs/wardrobe-skin-assets/community%3Agood',
    });
    expect(await bridge.invoke('get_wardrobe_skin_assets', { id: 'gone' })).toEqual({});
    expect(await bridge.invoke('get_wardrobe_accessory_spec', { id: 'gone' })).toBeNull();
    expect(t.fetched[0]!.init).toEqual({
      headers: { 'X-Nilo-Obs-Token': 'tok en' },
      cache: 'no-store',
    });
    await expect(bridge.invoke('update_settings', {})).rejects.toMatch(/not available/);
  });
});
