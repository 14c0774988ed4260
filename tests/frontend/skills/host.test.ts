// The skill-host page over a fake native side: which messages it answers, when it loads a skill
// again, and which events it passes into the frame.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type Listener = (e: { event: string; id: number; payload: unknown }) => void;

interface Pack {
  id: string;
  version: string;
  bundleHtml: string;
  manifest: { permissions: string[] };
}

function pack(id: string, permissions: string[], version = '1.0.0', bundleHtml = '<p>x</p>'): Pack {
  return { id, version, bundleHtml, manifest: { permissions } };
}

interface Host {
  frame: HTMLIFrameElement;
  posted: Record<string, unknown>[];
  calls: [string, unknown][];
  packs: Map<string, Pack>;
  fire(event: string, payload: unknown): void;
  nonce(): string;
  send(data: Record<string, unknown>, source?: Window | null): void;
  loads(): number;
}

async function openHost(first: Pack, more: Pack[] = []): Promise<Host> {
  document.body.innerHTML =
    '<iframe id="skill-frame" sandbox="allow-scripts"></iframe>' +
    '<div id="skill-error"><p id="skill-error-msg"></p></div>';
  window.history.replaceState({}, '', `/skill-host.html?skill=${first.id}`);
  const listeners = new Map<number, { event: string; fn: Listener }>();
  let next = 1;
  const packs = new Map([first, ...more].map((p) => [p.id, p]));
  const calls: [string, unknown][] = [];
  (window as unknown as { __purrlinIpc?: unknown }).__purrlinIpc = {
    label: 'skill-host',
    invoke: async (cmd: string, args: unknown) => {
      calls.push([cmd, args]);
      if (cmd === 'skills_load_package') return packs.get((args as { id: string }).id);
      if (cmd === 'get_settings') return { catBreed: 'doge2', catName: 'Mochi', renderMode: '2d' };
      if (cmd === 'get_resolved_locale') return 'en-US';
      if (cmd === 'skills_storage_get') return 'stored';
      return null;
    },
    invokeBytes: async () => null,
    listen: (event: string, fn: Listener) => (listeners.set(next, { event, fn }), next++),
    unlisten: (id: number) => listeners.delete(id),
  };
  vi.resetModules();
  const { frame } = await import('../../../frontend/src/skills/skillHost');
  const posted: Record<string, unknown>[] = [];
  frame.contentWindow!.postMessage = ((m: Record<string, unknown>) =>
    posted.push(m)) as typeof window.postMessage;
  const host: Host = {
    frame,
    posted,
    calls,
    packs,
    fire(event, payload) {
      for (const [id, l] of listeners) if (l.event === event) l.fn({ event, id, payload });
    },
    nonce: () => /const NONCE = "([0-9a-f]{32})"/.exec(frame.srcdoc)?.[1] ?? '',
    send(data, source = frame.contentWindow) {
      window.dispatchEvent(new MessageEvent('message', { data, source }));
    },
    loads: () => calls.filter(([c]) => c === 'skills_load_package').length,
  };
  await vi.waitFor(() => expect(host.nonce()).not.toBe(''));
  await vi.waitFor(() => expect(listeners.size).toBe(5));
  return host;
}

const request = (nonce: string, reqId: number) => ({
  __niloSkill: true,
  nonce,
  reqId,
  method: 'storage.get',
  params: { key: 'k' },
});

beforeEach(() => vi.useRealTimers());
afterEach(() => {
  delete (window as unknown as { __purrlinIpc?: unknown }).__purrlinIpc;
});

describe('the skill-host page', () => {
  it('answers only its own frame with this load nonce, and answers with the nonce', async () => {
    const h = await openHost(pack('daily', ['storage.local']));
    const nonce = h.nonce();
    const other = document.createElement('iframe');
    document.body.append(other);
    const refused: [string, Record<string, unknown>, Window | null][] = [
      ['another window', request(nonce, 1), other.contentWindow],
      ['no source', request(nonce, 2), null],
      ['a wrong nonce', request('0'.repeat(32), 3), h.frame.contentWindow],
      ['no marker', { ...request(nonce, 4), __niloSkill: false }, h.frame.contentWindow],
      ['a text id', { ...request(nonce, 5), reqId: '5' }, h.frame.contentWindow],
    ];
    for (const [, data, source] of refused) h.send(data, source);
    h.send(request(nonce, 6));
    await vi.waitFor(() => expect(h.posted).toHaveLength(1));
    await new Promise((r) => setTimeout(r, 20));
    expect(h.posted).toEqual([
      { __niloSkillHost: true, nonce, type: 'response', reqId: 6, ok: true, result: 'stored' },
    ]);
    expect(h.calls.filter(([c]) => c === 'skills_storage_get')).toEqual([
      ['skills_storage_get', { id: 'daily', key: 'k' }],
    ]);
  });

  it('keeps an unchanged skill loaded, and loads a new version or another skill afresh', async () => {
    const h = await openHost(pack('daily', []), [pack('other', [])]);
    // What happens, whether the page asks for the pack, and whether it loads the frame afresh.
    const cases: [string, () => void, boolean, boolean][] = [
      ['the same skill selected again', () => h.fire('nilo-skill-select', 'daily'), true, false],
      [
        'an update of the same version',
        () => h.fire('nilo-skills-updated', [{ id: 'daily' }]),
        true,
        false,
      ],
      [
        'an update of another skill',
        () => h.fire('nilo-skills-updated', [{ id: 'other' }]),
        false,
        false,
      ],
      [
        'a new version',
        () => {
          h.packs.set('daily', pack('daily', [], '1.1.0'));
          h.fire('nilo-skills-updated', [{ id: 'daily' }]);
        },
        true,
        true,
      ],
      [
        'a changed bundle',
        () => {
          h.packs.set('daily', pack('daily', [], '1.1.0', '<p>y</p>'));
          h.fire('nilo-skill-select', 'daily');
        },
        true,
        true,
      ],
      ['another skill', () => h.fire('nilo-skill-select', 'other'), true, true],
    ];
    let nonce = h.nonce();
    for (const [what, act, asks, reloads] of cases) {
      const loads = h.loads();
      act();
      await new Promise((r) => setTimeout(r, 30));
      expect(h.loads(), what).toBe(loads + (asks ? 1 : 0));
      expect(h.nonce() !== nonce, what).toBe(reloads);
      nonce = h.nonce();
    }
  });

  it('passes ticks and pet changes only to a skill granted them, pet changes once after a burst', async () => {
    const cases: [string[], boolean, boolean][] = [
      [['activity.daily_stats', 'pet.snapshot'], true, true],
      [['pet.meta'], false, false],
      [[], false, false],
    ];
    for (const [permissions, ticks, petChanges] of cases) {
      const h = await openHost(pack('s', permissions));
      h.fire('nilo-activity-tick', { totalKeys: 3 });
      for (let i = 0; i < 3; i++) {
        h.fire('nilo-settings', {});
        h.fire('nilo-wardrobe', {});
      }
      await new Promise((r) => setTimeout(r, 600));
      const events = h.posted.map((m) => m.event);
      expect(
        events.filter((e) => e === 'activity-tick'),
        permissions.join(),
      ).toHaveLength(ticks ? 1 : 0);
      expect(
        events.filter((e) => e === 'pet-changed'),
        permissions.join(),
      ).toHaveLength(petChanges ? 1 : 0);
      if (petChanges)
        expect(h.posted.find((m) => m.event === 'pet-changed')?.payload).toEqual({
          breed: 'doge2',
          name: 'Mochi',
          renderMode: '2d',
          locale: 'en-US',
        });
    }
  });
});
