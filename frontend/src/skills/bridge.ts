// The skill bridge's host side, free of the page: assembling the sandboxed document and answering
// one request of the skill by its method table and the skill's granted permissions.

export const SKILL_CSP =
  "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: blob:; font-src data:; connect-src 'none'; form-action 'none'; base-uri 'none';";

export type Invoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface PetMeta {
  breed: string;
  name: string;
  renderMode: string;
  locale: string;
}

export interface SkillPackage {
  schemaVersion: number;
  id: string;
  code: string;
  version: string;
  apiVersion: number;
  minClientVersion: string;
  manifest: unknown;
  bundleHtml: string;
}

export function randomNonce(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export function permissionsOf(manifest: unknown): Set<string> {
  const list = (manifest as { permissions?: unknown } | null)?.permissions;
  return new Set(Array.isArray(list) ? list.filter((p): p is string => typeof p === 'string') : []);
}

// The script that runs first in the skill document and defines window.NiloSkill.
export function bootstrapScript(nonce: string): string {
  return `(() => {
  const NONCE = ${JSON.stringify(nonce)};
  const post = window.parent.postMessage.bind(window.parent);
  let next = 1;
  const pending = new Map();
  const listeners = new Map();
  window.addEventListener('message', (e) => {
    const d = e.data;
    if (!d || typeof d !== 'object' || d.__niloSkillHost !== true || d.nonce !== NONCE) return;
    if (d.type === 'response') {
      const p = pending.get(d.reqId);
      if (!p) return;
      pending.delete(d.reqId);
      if (d.ok) p.resolve(d.result);
      else p.reject(new Error(d.error || 'Host error'));
    } else if (d.type === 'event') {
      for (const fn of [...(listeners.get(d.event) || [])]) {
        try { fn(d.payload); } catch (_) {}
      }
    }
  });
  const call = (method, params) => new Promise((resolve, reject) => {
    const reqId = next++;
    pending.set(reqId, { resolve, reject });
    post({ __niloSkill: true, nonce: NONCE, reqId, method, params: params || {} }, '*');
  });
  const on = (event, fn) => {
    if (typeof fn !== 'function') return () => {};
    const list = listeners.get(event) || [];
    list.push(fn);
    listeners.set(event, list);
    return () => {
      const l = listeners.get(event) || [];
      const i = l.indexOf(fn);
      if (i >= 0) l.splice(i, 1);
    };
  };
  const api = Object.freeze({
    apiVersion: 1,
    ready: () => call('ready'),
    on,
    activity: Object.freeze({
      getDay: (date) => call('activity.getDay', { date: date || null }),
      getHistory: (days) => call('activity.getHistory', { days: days || 90 }),
      clockOut: () => call('activity.clockOut'),
      clearClockOut: () => call('activity.clearClockOut'),
      getWorkdayConfig: () => call('activity.getWorkdayConfig'),
      setWorkdayConfig: (config) => call('activity.setWorkdayConfig', { config }),
    }),
    pet: Object.freeze({
      getMeta: () => call('pet.getMeta'),
      captureSnapshot: (opts) => call('pet.captureSnapshot', opts || {}),
    }),
    storage: Object.freeze({
      get: (key) => call('storage.get', { key }),
      set: (key, value) => call('storage.set', { key, value }),
    }),
    image: Object.freeze({
      savePng: (dataUrl, filename) => call('image.savePng', { dataUrl, filename }),
      copyPng: (dataUrl) => call('image.copyPng', { dataUrl }),
    }),
    window: Object.freeze({ openSource: () => call('window.openSource') }),
  });
  Object.defineProperty(window, 'NiloSkill', { value: api, writable: false, configurable: false });
})();`;
}

// The policy and the bootstrap come first of all, before anything of the skill's own, so no
// script of the bundle runs before the policy is in force.
export function assembleBundle(bundleHtml: string, nonce: string): string {
  const script = bootstrapScript(nonce).replace(/<\/script/gi, '<\\/script');
  return (
    '<!doctype html>' +
    `<meta http-equiv="Content-Security-Policy" content="${SKILL_CSP}">\n` +
    `<script>${script}</script>\n` +
    bundleHtml
  );
}

export interface HostState {
  skill: SkillPackage | null;
  permissions: Set<string>;
  petMeta: PetMeta;
  locale: string;
  refreshPetMeta: () => Promise<void>;
}

type Params = Record<string, unknown>;

const str = (v: unknown, fallback: string): string => (typeof v === 'string' ? v : fallback);
const num = (v: unknown, fallback: number): number => (typeof v === 'number' ? v : fallback);

interface MethodSpec {
  permission?: string;
  run: (p: Params, invoke: Invoke, s: HostState) => Promise<unknown>;
}

const METHODS: Record<string, MethodSpec> = {
  ready: {
    run: async (_p, _i, s) => {
      await s.refreshPetMeta();
      const skill = s.skill
        ? {
            id: s.skill.id,
            code: s.skill.code,
            version: s.skill.version,
            permissions: [...s.permissions],
          }
        : null;
      return { locale: s.locale, skill, petMeta: s.petMeta };
    },
  },
  'pet.getMeta': {
    permission: 'pet.meta',
    run: async (_p, _i, s) => {
      await s.refreshPetMeta();
      return s.petMeta;
    },
  },
  'pet.captureSnapshot': {
    permission: 'pet.snapshot',
    run: (p, invoke) =>
      invoke('skill_request_cat_snapshot', {
        pose: str(p.pose, 'exhausted'),
        width: num(p.width, 960),
        height: num(p.height, 640),
      }),
  },
  'activity.getDay': {
    permission: 'activity.daily_stats',
    run: (p, invoke) =>
      invoke('activity_get_day', { date: typeof p.date === 'string' && p.date ? p.date : null }),
  },
  'activity.getHistory': {
    permission: 'activity.daily_stats',
    run: (p, invoke) => invoke('activity_get_history', { limit: num(p.days, 90) }),
  },
  'activity.clockOut': {
    permission: 'activity.daily_stats',
    run: (_p, invoke) => invoke('activity_clock_out'),
  },
  'activity.clearClockOut': {
    permission: 'activity.daily_stats',
    run: (_p, invoke) => invoke('activity_clear_clock_out'),
  },
  'activity.getWorkdayConfig': {
    permission: 'activity.daily_stats',
    run: (_p, invoke) => invoke('activity_get_workday_config'),
  },
  'activity.setWorkdayConfig': {
    permission: 'activity.daily_stats',
    run: (p, invoke) => invoke('activity_set_workday_config', { config: p.config }),
  },
  'storage.get': {
    permission: 'storage.local',
    run: (p, invoke, s) =>
      invoke('skills_storage_get', { id: s.skill?.id ?? '', key: str(p.key, '') }),
  },
  'storage.set': {
    permission: 'storage.local',
    run: (p, invoke, s) =>
      invoke('skills_storage_set', {
        id: s.skill?.id ?? '',
        key: str(p.key, ''),
        value: p.value === undefined ? null : p.value,
      }),
  },
  'image.savePng': {
    permission: 'image.export',
    run: async (p, invoke) => ({
      path: await invoke('skill_save_png', {
        dataUrl: str(p.dataUrl, ''),
        filename: str(p.filename, 'Purrlin-Report.png'),
      }),
    }),
  },
  'image.copyPng': {
    permission: 'image.export',
    run: async (p, invoke) => {
      await invoke('skill_copy_png', { dataUrl: str(p.dataUrl, '') });
      return { ok: true };
    },
  },
  'window.openSource': {
    run: async (_p, invoke, s) => {
      await invoke('skills_open_source_url', { id: s.skill?.id ?? '' });
      return { ok: true };
    },
  },
};

export type Outcome = { ok: true; result: unknown } | { ok: false; error: string };

// Runs one method for the skill; refusals name what was missing.
export async function handleRequest(
  method: string,
  params: Params,
  invoke: Invoke,
  state: HostState,
): Promise<Outcome> {
  const spec = Object.prototype.hasOwnProperty.call(METHODS, method) ? METHODS[method] : undefined;
  if (!spec) return { ok: false, error: `Unsupported method: ${method}` };
  if (spec.permission && !state.permissions.has(spec.permission)) {
    return { ok: false, error: `Permission denied: ${spec.permission}` };
  }
  try {
    return { ok: true, result: await spec.run(params, invoke, state) };
  } catch (e) {
    return { ok: false, error: e instanceof Error ? e.message : String(e) };
  }
}
