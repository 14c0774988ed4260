import { describe, expect, it, vi } from 'vitest';
import { agentBubbleLayout } from '../../../frontend/src/agent';
import { KNITTING_STORAGE_KEY } from '../../../frontend/src/models/knittingState';
import { OverlayHat, type ChannelLike } from '../../../frontend/src/obs/hat';
import { readParams } from '../../../frontend/src/obs/params';
import {
  overlayBridge,
  placeOverlayBubbles,
  withAnchoredCursor,
} from '../../../frontend/src/obs/stage';
import type { Bridge } from '../../../frontend/src/pet/bridge';
import { EVENTS, type EventName } from '../../../frontend/src/shell/events';

class MemoryStorage {
  items = new Map<string, string>();
  getItem(k: string) {
    return this.items.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.items.set(k, v);
  }
}

function hatWith(opts: { forced?: boolean; stored?: unknown }) {
  const storage = new MemoryStorage();
  if (opts.stored !== undefined) storage.setItem(KNITTING_STORAGE_KEY, JSON.stringify(opts.stored));
  const channel = new EventTarget();
  const win = new EventTarget();
  const onChange = vi.fn();
  const hat = new OverlayHat({
    forced: opts.forced === true,
    storage: storage as unknown as Storage,
    channel: channel as unknown as ChannelLike,
    events: win,
    onChange,
  });
  const post = (data: unknown) => channel.dispatchEvent(new MessageEvent('message', { data }));
  const stored = (key: string, value: unknown) =>
    win.dispatchEvent(
      new StorageEvent('storage', {
        key,
        newValue: typeof value === 'string' ? value : JSON.stringify(value),
      }),
    );
  return { hat, onChange, post, stored };
}

const WORN = { totalSeconds: 5400, santaHatUnlocked: true, wearSantaHat: true };

describe('overlay Santa hat', () => {
  it.each([
    ['nothing knitted', {}, false],
    ['the stored hat, worn', { stored: WORN }, true],
    ['the stored hat, taken off', { stored: { ...WORN, wearSantaHat: false } }, false],
    ['worn but not finished', { stored: { totalSeconds: 100, wearSantaHat: true } }, false],
    ['hat=santa with nothing knitted', { forced: true }, true],
    [
      'hat=santa over a hat taken off',
      { forced: true, stored: { ...WORN, wearSantaHat: false } },
      true,
    ],
  ])('%s', (_what, opts, worn) => {
    expect(hatWith(opts).hat.worn()).toBe(worn);
  });

  it('follows the other pages over the channel and through storage, and only our key', () => {
    const h = hatWith({});
    h.post({ type: 'other', state: WORN });
    h.stored('purrlin_fishing_v1', WORN);
    expect(h.hat.worn()).toBe(false);
    expect(h.onChange).not.toHaveBeenCalled();

    h.post({ type: 'set-state', state: WORN });
    expect(h.hat.worn()).toBe(true);
    expect(h.onChange).toHaveBeenCalledTimes(1);
    h.post({ type: 'set-state', state: { totalSeconds: 0, sessionsCount: 0 } });
    expect(h.hat.worn()).toBe(true);
    expect(h.onChange).toHaveBeenCalledTimes(1);

    h.stored(KNITTING_STORAGE_KEY, { ...WORN, wearSantaHat: false });
    expect(h.hat.worn()).toBe(false);
    expect(h.onChange).toHaveBeenCalledTimes(2);
    h.stored(KNITTING_STORAGE_KEY, '{not json');
    expect(h.hat.worn()).toBe(false);
  });

  it('keeps the address hat on whatever the pages say', () => {
    const h = hatWith({ forced: true });
    h.post({ type: 'set-state', state: { ...WORN, wearSantaHat: false } });
    expect(h.hat.worn()).toBe(true);
    expect(h.onChange).not.toHaveBeenCalled();
    expect(h.hat.state().santaHatUnlocked).toBe(true);
  });
});

describe('overlay pointer from the eye anchor', () => {
  it.each<[string, Record<string, unknown>, [number, number]]>([
    ['bottom-left', { nx: 0.14, ny: 0.82 }, [0.5, 0.5]],
    ['center', { nx: 0.14, ny: 0.82 }, [0.14, 0.82]],
    ['top-right', { nx: 0.5, ny: 0.5 }, [0.14, 0.82]],
    ['center', { nx: 'x', ny: null }, [0.5, 0.5]],
  ])('%s: %j', (anchor, at, [x, y]) => {
    const seen: string[] = [];
    const engine = {
      onWindowCursor: vi.fn((relX: number, relY: number, over: boolean) => {
        seen.push('cursor');
        expect(over).toBe(false);
        expect(relX).toBeCloseTo(x, 9);
        expect(relY).toBeCloseTo(y, 9);
      }),
    };
    const handler = withAnchoredCursor(
      () => seen.push('record'),
      () => engine,
      () => anchor,
    );
    handler({ kind: 'mouseMove', ...at });
    expect(seen).toEqual(['record', 'cursor']);
  });

  it('leaves every other record to the page alone', () => {
    const engine = { onWindowCursor: vi.fn() };
    const handler = vi.fn();
    const wrapped = withAnchoredCursor(
      handler,
      () => engine,
      () => 'center',
    );
    for (const r of [{ kind: 'keyDown', vk: 65 }, { kind: 'mouseDown' }, null]) wrapped(r);
    expect(handler).toHaveBeenCalledTimes(3);
    expect(engine.onWindowCursor).not.toHaveBeenCalled();
    wrapped({ kind: 'mouseMove', nx: 0.5, ny: 0.5 });
    expect(() =>
      withAnchoredCursor(
        handler,
        () => null,
        () => 'center',
      )({ kind: 'mouseMove' }),
    ).not.toThrow();
  });
});

describe('overlay bubble place', () => {
  const rule = {
    peekEdge: 'none',
    is3D: false,
    keyboardLayout: '65',
    headphonesOn: false,
    catBreed: 'black',
    headwear: 'none',
  };
  const stack = (height: number, hidden: boolean) => {
    const el = document.createElement('div');
    el.classList.toggle('hidden', hidden);
    el.getBoundingClientRect = () => ({ height }) as DOMRect;
    return el;
  };

  it('puts the stack over the head and lowers it only when it would leave the page', () => {
    const want = agentBubbleLayout({ stageHeight: 320, ...rule }).desiredBottomPx;
    expect(want).toBeGreaterThan(200);
    const cases: [string, HTMLElement, number, number][] = [
      ['no bubble', stack(0, true), 0, want],
      ['one short bubble', stack(24, false), 1, want],
      ['a tall stack', stack(120, false), 3, 320 - 120 - 6],
      ['a stack taller than the page', stack(400, false), 4, 0],
    ];
    for (const [what, el, sessions, bottom] of cases) {
      expect(placeOverlayBubbles(el, 320, rule, sessions), what).toBe(bottom);
      expect(el.style.getPropertyValue('--agent-bubble-bottom'), what).toBe(`${bottom}px`);
      expect(el.dataset.peek).toBe('none');
    }
  });

  it('sits higher for a hat', () => {
    const el = stack(0, true);
    const plain = placeOverlayBubbles(el, 320, rule, 0);
    expect(placeOverlayBubbles(el, 320, { ...rule, headwear: 'hat' }, 0)).toBeGreaterThan(plain);
  });
});

describe('overlay bridge', () => {
  function make(search: string) {
    const handlers = new Map<EventName, (p: unknown) => void>();
    const base: Bridge = {
      invoke: async <T>(command: string) =>
        (command === 'get_settings' ? { catBreed: 'black', scale: 1.4 } : 'x') as T,
      listen: async (event, handler) => {
        handlers.set(event, handler);
        return () => handlers.delete(event);
      },
      startWindowDrag: async () => {},
    };
    const engine = { onWindowCursor: vi.fn() };
    const bridge = overlayBridge(
      base,
      readParams(search),
      () => engine,
      () => 'bottom-left',
    );
    return { bridge, handlers, engine };
  }

  it('follows only the app events an overlay follows', async () => {
    const { bridge, handlers } = make('');
    const followed = [
      EVENTS.input,
      EVENTS.settings,
      EVENTS.cats,
      EVENTS.wardrobe,
      EVENTS.privacy,
      EVENTS.gameActive,
      EVENTS.tabletActive,
      EVENTS.gamepad,
      EVENTS.agentEvent,
      EVENTS.petInteraction,
    ];
    const desktopPetOnly = [
      EVENTS.peekEdge,
      EVENTS.peekPreview,
      EVENTS.nativeDrag,
      EVENTS.cursor,
      EVENTS.scalePreview,
      EVENTS.petVisibility,
      EVENTS.captureCatSnapshot,
      EVENTS.bubbleHeadroomReset,
    ];
    for (const e of [...followed, ...desktopPetOnly]) {
      const unlisten = await bridge.listen(e, () => {});
      expect(typeof unlisten).toBe('function');
    }
    expect([...handlers.keys()].sort()).toEqual([...followed].sort());
  });

  it('reads every settings record with the address, and pointer moves from the anchor', async () => {
    const { bridge, handlers, engine } = make('?scale=5&breed=ragdoll');
    expect(await bridge.invoke('get_settings')).toMatchObject({ catBreed: 'ragdoll', scale: 2 });
    expect(await bridge.invoke('get_cats')).toBe('x');
    const seen: unknown[] = [];
    await bridge.listen(EVENTS.settings, (s) => seen.push(s));
    handlers.get(EVENTS.settings)!({ catBreed: 'black', scale: 0.5, renderMode: '2d' });
    expect(seen).toEqual([expect.objectContaining({ catBreed: 'ragdoll', scale: 2 })]);
    await bridge.listen(EVENTS.input, (r) => seen.push(r));
    handlers.get(EVENTS.input)!({ kind: 'mouseMove', nx: 0.14, ny: 0.82 });
    expect(engine.onWindowCursor).toHaveBeenCalledWith(0.5, expect.closeTo(0.5, 9), false);
  });
});
