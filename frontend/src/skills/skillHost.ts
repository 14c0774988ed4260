// The skill-host page: loads an installed skill's pack into the sandboxed frame and answers the
// skill's bridge requests.
import { byId } from '../pages/dom';
import { invoke } from '../shell/core';
import { listen } from '../shell/event';
import { EVENTS } from '../shell/events';
import {
  assembleBundle,
  handleRequest,
  permissionsOf,
  randomNonce,
  type HostState,
  type SkillPackage,
} from './bridge';

export const frame = byId<HTMLIFrameElement>('skill-frame');
const errorBox = byId('skill-error');
const errorMsg = byId('skill-error-msg');

let nonce = '';
const state: HostState = {
  skill: null,
  permissions: new Set(),
  locale: 'zh-CN',
  petMeta: { breed: 'black', name: 'Purrlin', renderMode: '3d', locale: 'zh-CN' },
  refreshPetMeta,
};

const call = (cmd: string, args?: Record<string, unknown>) => invoke(cmd, args ?? {});

async function refreshPetMeta(): Promise<void> {
  try {
    const [settings, locale] = await Promise.all([
      call('get_settings').catch(() => null),
      call('get_resolved_locale').catch(() => 'zh-CN'),
    ]);
    if (typeof locale === 'string' && locale) state.locale = locale;
    if (settings && typeof settings === 'object') {
      const s = settings as Record<string, unknown>;
      const text = (v: unknown, d: string) => (typeof v === 'string' && v ? v : d);
      state.petMeta = {
        breed: text(s.catBreed, 'black'),
        name: text(s.catName, 'Purrlin'),
        renderMode: text(s.renderMode, '3d'),
        locale: state.locale,
      };
    }
  } catch {
    // The old values stay.
  }
}

function showError(message: string): void {
  errorMsg.textContent = message;
  errorBox.classList.add('visible');
  frame.style.display = 'none';
}

function postToSkill(message: Record<string, unknown>): void {
  const target = frame.contentWindow;
  if (!target || !nonce) return;
  target.postMessage({ __niloSkillHost: true, nonce, ...message }, '*');
}

async function loadSkill(rawId: string, keepIfUnchanged: boolean): Promise<void> {
  const id = rawId.trim();
  if (!id) {
    showError('未指定技能 ID');
    return;
  }
  errorBox.classList.remove('visible');
  frame.style.display = '';
  try {
    await refreshPetMeta();
    const pack = (await call('skills_load_package', { id })) as SkillPackage;
    const old = state.skill;
    if (
      keepIfUnchanged &&
      old &&
      old.id === pack.id &&
      old.version === pack.version &&
      old.bundleHtml === pack.bundleHtml
    ) {
      return;
    }
    state.skill = pack;
    state.permissions = permissionsOf(pack.manifest);
    nonce = randomNonce();
    frame.srcdoc = assembleBundle(pack.bundleHtml, nonce);
  } catch (e) {
    showError(e instanceof Error ? e.message : String(e));
  }
}

window.addEventListener('message', (e: MessageEvent) => {
  // Only the skill's own frame speaks to the host, and only with this load's nonce.
  if (!frame.contentWindow || e.source !== frame.contentWindow) return;
  const d = e.data as Record<string, unknown> | null;
  if (!d || typeof d !== 'object' || d.__niloSkill !== true) return;
  if (!nonce || d.nonce !== nonce || typeof d.reqId !== 'number') return;
  const method = typeof d.method === 'string' ? d.method : '';
  const params =
    d.params && typeof d.params === 'object' && !Array.isArray(d.params)
      ? (d.params as Record<string, unknown>)
      : {};
  const reqId = d.reqId;
  const sentWith = nonce;
  void handleRequest(method, params, call, state).then((out) => {
    if (sentWith !== nonce) return; // the skill was replaced meanwhile
    if (!out.ok) console.warn(`[skill ${state.skill?.id ?? '?'}] ${method}: ${out.error}`);
    postToSkill(
      out.ok
        ? { type: 'response', reqId, ok: true, result: out.result }
        : { type: 'response', reqId, ok: false, error: out.error },
    );
  });
});

let petTimer: ReturnType<typeof setTimeout> | undefined;
function petChanged(): void {
  if (!state.permissions.has('pet.snapshot')) return;
  clearTimeout(petTimer);
  petTimer = setTimeout(() => {
    void refreshPetMeta().then(() =>
      postToSkill({ type: 'event', event: 'pet-changed', payload: state.petMeta }),
    );
  }, 320);
}

async function start(): Promise<void> {
  const first = new URLSearchParams(location.search).get('skill') ?? '';
  void loadSkill(first, false);
  await listen<unknown>(EVENTS.skillSelect, (e) => {
    if (typeof e.payload === 'string' && e.payload) {
      void loadSkill(e.payload, e.payload === state.skill?.id);
    }
  });
  await listen<unknown>(EVENTS.skillsUpdated, (e) => {
    const current = state.skill?.id;
    if (!current || !Array.isArray(e.payload)) return;
    if (e.payload.some((m) => (m as { id?: unknown } | null)?.id === current)) {
      void loadSkill(current, true);
    }
  });
  await listen<unknown>(EVENTS.activityTick, (e) => {
    if (state.permissions.has('activity.daily_stats')) {
      postToSkill({ type: 'event', event: 'activity-tick', payload: e.payload });
    }
  });
  await listen<unknown>(EVENTS.settings, petChanged);
  await listen<unknown>(EVENTS.wardrobe, petChanged);
}

void start();
