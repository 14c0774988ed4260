// The overlay page's bridge in a streaming program: no native side, only the overlay server's
// event stream and its token-protected routes. It answers the page controller's reads from the
// last state the stream sent and turns stream events into the app events the controller knows.

import type { Bridge, Unlisten } from '../pet/bridge';
import { EVENTS, type EventName } from '../shell/events';

export interface EventSourceLike {
  readonly readyState: number;
  addEventListener(name: string, fn: (e: { data?: unknown }) => void): void;
  close(): void;
}

export interface StreamEnv {
  token: string;
  open(url: string): EventSourceLike | null;
  fetch(url: string, init: RequestInit): Promise<{ ok: boolean; json(): Promise<unknown> }>;
  /** Session storage for the reload back-off. */
  storage: Pick<Storage, 'getItem' | 'setItem'> | null;
  now(): number;
  setTimeout(fn: () => void, ms: number): unknown;
  reload(): void;
  console: Pick<Console, 'warn'>;
}

export const RELOAD_KEY = 'purrlin_obs_token_reload';
export const RELOAD_MS = 1500;
export const RELOAD_AGAIN_MS = 5000;
const CLOSED = 2;

/** What the last "state" frame and the events since then said. */
export interface StreamState {
  settings: unknown;
  cats: unknown;
  wardrobe: unknown;
  resolvedLocale: string;
  privacy: boolean;
  gameActive: boolean;
  gpuEco: boolean;
  tabletActive: boolean;
  gamepadActive: boolean;
}

// Stream event -> the app event the controller listens to, with the payload as the app sends it.
const FORWARDED: Record<string, EventName> = {
  settings: EVENTS.settings,
  cats: EVENTS.cats,
  wardrobe: EVENTS.wardrobe,
  privacy: EVENTS.privacy,
  gameActive: EVENTS.gameActive,
  tabletActive: EVENTS.tabletActive,
  gamepad: EVENTS.gamepad,
  input: EVENTS.input,
  agentEvent: EVENTS.agentEvent,
  petInteraction: EVENTS.petInteraction,
};

/** The app events an overlay page follows, in either mode. */
export const OVERLAY_EVENTS: ReadonlySet<EventName> = new Set(Object.values(FORWARDED));

export function streamBridge(env: StreamEnv): Bridge & { state: StreamState } {
  const state: StreamState = {
    settings: null,
    cats: null,
    wardrobe: null,
    resolvedLocale: '',
    privacy: false,
    gameActive: false,
    gpuEco: false,
    tabletActive: false,
    gamepadActive: false,
  };
  const handlers = new Map<EventName, Set<(p: unknown) => void>>();
  let settled = false;
  let release: () => void = () => {};
  // The first state, or the stream's failure: either way the page goes on with what it has.
  const ready = new Promise<void>((resolve) => {
    release = () => {
      settled = true;
      resolve();
    };
  });
  let reloadPending = false;

  const emit = (event: EventName, payload: unknown) => {
    for (const h of handlers.get(event) ?? []) h(payload);
  };

  const applyState = (p: Record<string, unknown>) => {
    if (Array.isArray(p.cats) && p.cats.length > 0) {
      state.cats = p.cats;
      emit(EVENTS.cats, p.cats);
    }
    if (typeof p.resolvedLocale === 'string' && p.resolvedLocale) {
      state.resolvedLocale = p.resolvedLocale;
    }
    if (p.wardrobe && typeof p.wardrobe === 'object') {
      state.wardrobe = p.wardrobe;
      emit(EVENTS.wardrobe, p.wardrobe);
    }
    if (p.settings && typeof p.settings === 'object') {
      state.settings = p.settings;
      emit(EVENTS.settings, p.settings);
    }
    if (typeof p.gameActive === 'boolean') {
      state.gameActive = state.gpuEco = p.gameActive;
      emit(EVENTS.gameActive, { active: p.gameActive, gpuEco: p.gameActive });
    }
    if (typeof p.tabletActive === 'boolean') {
      state.tabletActive = p.tabletActive;
      emit(EVENTS.tabletActive, { active: p.tabletActive });
    }
    if (typeof p.gamepadActive === 'boolean') state.gamepadActive = p.gamepadActive;
    if (typeof p.privacy === 'boolean') {
      state.privacy = p.privacy;
      emit(EVENTS.privacy, p.privacy);
    }
  };

  const onEvent = (name: string, data: unknown) => {
    let payload: unknown;
    try {
      payload = JSON.parse(String(data));
    } catch {
      return;
    }
    if (name === 'state') {
      if (payload && typeof payload === 'object') applyState(payload as Record<string, unknown>);
      release();
      return;
    }
    const event = FORWARDED[name];
    if (!event) return;
    switch (name) {
      case 'settings':
        if (!payload || typeof payload !== 'object') return;
        state.settings = payload;
        break;
      case 'cats':
        if (!Array.isArray(payload) || payload.length === 0) return;
        state.cats = payload;
        break;
      case 'wardrobe':
        if (!payload || typeof payload !== 'object') return;
        state.wardrobe = payload;
        break;
      case 'privacy':
        payload = payload === true;
        state.privacy = payload as boolean;
        break;
      case 'gameActive': {
        const o = (
          typeof payload === 'boolean' ? { active: payload, gpuEco: payload } : payload
        ) as {
          active?: unknown;
          gpuEco?: unknown;
        } | null;
        state.gameActive = o?.active === true;
        state.gpuEco = o?.gpuEco === true || state.gameActive;
        payload = { active: state.gameActive, gpuEco: state.gpuEco };
        break;
      }
      case 'tabletActive': {
        const active =
          typeof payload === 'boolean'
            ? payload
            : (payload as { active?: unknown } | null)?.active === true;
        state.tabletActive = active;
        payload = { active };
        break;
      }
      case 'gamepad':
        state.gamepadActive = (payload as { active?: unknown } | null)?.active === true;
        break;
      case 'petInteraction':
        if (state.privacy) return;
        break;
    }
    emit(event, payload);
  };

  const connect = () => {
    const url = '/obs/events' + (env.token ? `?token=${encodeURIComponent(env.token)}` : '');
    const source = env.open(url);
    if (!source) {
      release();
      return;
    }
    for (const name of ['state', ...Object.keys(FORWARDED)])
      source.addEventListener(name, (e) => onEvent(name, e.data));
    source.addEventListener('error', () => {
      if (source.readyState !== CLOSED) return;
      release();
      if (reloadPending) return;
      reloadPending = true;
      // A restarted server has a new token, which only a fresh page carries.
      const last = Number(env.storage?.getItem(RELOAD_KEY) ?? 0) || 0;
      const wait = env.now() - last < RELOAD_AGAIN_MS ? RELOAD_AGAIN_MS : RELOAD_MS;
      env.setTimeout(() => {
        env.storage?.setItem(RELOAD_KEY, String(env.now()));
        env.reload();
      }, wait);
    });
  };

  const fetchJson = async (route: string, id: unknown): Promise<unknown> => {
    const res = await env.fetch(`${route}${encodeURIComponent(String(id ?? ''))}`, {
      headers: { 'X-Nilo-Obs-Token': env.token },
      cache: 'no-store',
    });
    if (!res.ok) throw new Error('not found');
    return res.json();
  };

  const reads: Record<string, (args: Record<string, unknown>) => Promise<unknown>> = {
    get_settings: async () => state.settings,
    get_cats: async () => state.cats ?? [],
    get_wardrobe_state: async () => state.wardrobe,
    get_resolved_locale: async () => state.resolvedLocale,
    get_app_version: async () => '',
    get_game_active: async () => state.gameActive,
    get_gpu_eco_active: async () => state.gpuEco,
    get_tablet_active: async () => state.tabletActive,
    get_gamepad_active: async () => state.gamepadActive,
    get_wardrobe_skin_assets: (a) =>
      fetchJson('/obs/wardrobe-skin-assets/', a.id).catch(() => ({})),
    get_wardrobe_accessory_spec: (a) =>
      fetchJson('/obs/wardrobe-accessory/', a.id).catch(() => null),
  };

  connect();
  return {
    state,
    async invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
      const read = reads[command];
      if (!read) throw `${command} is not available in the overlay`;
      if (!settled) await ready;
      const value = await read(args ?? {});
      if (value === null && command === 'get_settings') throw 'no settings from the stream yet';
      return value as T;
    },
    async listen(event: EventName, handler: (payload: unknown) => void): Promise<Unlisten> {
      let set = handlers.get(event);
      if (!set) handlers.set(event, (set = new Set()));
      set.add(handler);
      if (event === EVENTS.privacy && state.privacy) handler(true);
      return () => set.delete(handler);
    },
    async startWindowDrag(): Promise<void> {},
  };
}
