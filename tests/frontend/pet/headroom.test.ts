import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  BubbleHeadroom,
  padLeftText,
  screenRoomFraction,
  type HeadroomHost,
} from '../../../frontend/src/pet/headroom';

// The pet page's body without the in-window menu's template, parsed once.
const petBody = (() => {
  const html = readFileSync(resolve(import.meta.dirname, '../../../frontend/index.html'), 'utf8');
  const doc = new DOMParser().parseFromString(html, 'text/html');
  doc.getElementById('context-menu-tpl')?.remove();
  return doc.body.innerHTML;
})();

interface Call {
  args: Record<string, unknown>;
  resolve(answer: unknown): void;
  reject(error: unknown): void;
}

/** The pet page's elements, a window of 240 × 200 and a native side that answers when told. */
function setup() {
  document.body.innerHTML = petBody;
  document.documentElement.removeAttribute('style');
  const calls: Call[] = [];
  const heights = { agent: 0, knit: 0 };
  const win = {
    innerWidth: 240,
    innerHeight: 200,
    screenX: 500,
    screen: { availLeft: 0, availWidth: 1280 },
    requestAnimationFrame: (fn: FrameRequestCallback) =>
      setTimeout(() => fn(0), 16) as unknown as number,
  };
  const sessions = { count: 0 };
  const resized = { count: 0 };
  const errors: unknown[][] = [];
  const host: HeadroomHost = {
    doc: document,
    win,
    invoke: (_command, args) =>
      new Promise((resolve, reject) => calls.push({ args, resolve, reject })),
    layoutInput: () => ({
      peekEdge: 'none',
      is3D: false,
      keyboardLayout: '65',
      headphonesOn: false,
      catBreed: 'black',
      headwear: 'none',
    }),
    agentSessionCount: () => sessions.count,
    resizeEngines: () => void resized.count++,
    log: { error: (...args: unknown[]) => void errors.push(args) },
  };
  const agent = document.getElementById('agent-bubble')!;
  const knit = document.getElementById('santa-hat-bubble')!;
  const stage = document.getElementById('pet-stage')!;
  Object.defineProperty(stage, 'clientHeight', { get: () => win.innerHeight });
  Object.defineProperty(stage, 'clientWidth', { get: () => win.innerWidth });
  agent.getBoundingClientRect = () => ({ height: heights.agent }) as DOMRect;
  knit.getBoundingClientRect = () => ({ height: heights.knit }) as DOMRect;
  const room = new BubbleHeadroom(host);
  const showAgents = (n: number, height: number) => {
    sessions.count = n;
    heights.agent = height;
    agent.classList.toggle('hidden', n === 0);
  };
  const css = (name: string) => document.documentElement.style.getPropertyValue(name);
  /** Answers the oldest open request as the native side would grant it. */
  const grant = async (extra: Record<string, unknown> = {}) => {
    const call = calls.shift()!;
    const top = call.args.requestedLog as number;
    const horiz = call.args.requestedHorizLog as number;
    call.resolve({
      top,
      left: Math.floor(horiz / 2),
      right: horiz - Math.floor(horiz / 2),
      baseWidth: 240,
      baseHeight: 200,
      epoch: call.args.expectedEpoch,
      stale: false,
      ...extra,
    });
    await vi.advanceTimersByTimeAsync(0);
  };
  return { room, host, calls, win, agent, knit, heights, showAgents, css, grant, resized, errors };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

// A 200 px stage with a 2D cat on a 65% keyboard leaves 21 px above the bubbles' bottom.
const BUILT_IN = 21;

describe('asking for room above the cat', () => {
  it('grows once for the bubbles, again for a taller stack, never for a shorter one', async () => {
    const s = setup();
    s.showAgents(1, 30);
    s.room.layout(true);
    expect(s.calls.map((c) => c.args)).toEqual([
      { requestedLog: 30 - BUILT_IN, requestedHorizLog: 40, expectedEpoch: 0 },
    ]);
    // The stage keeps its size while the window changes.
    expect(s.css('--pet-stage-h')).toBe('200px');
    expect(s.css('--bubble-stage-w')).toBe('240px');
    s.room.layout(true);
    expect(s.calls).toHaveLength(1);
    await s.grant();
    expect([s.room.grantedTop, s.room.grantedLeft, s.room.grantedRight]).toEqual([9, 20, 20]);
    expect([
      s.css('--bubble-headroom'),
      s.css('--bubble-pad-left'),
      s.css('--pet-stage-h'),
    ]).toEqual(['9px', '20px', '']);
    expect(s.resized.count).toBeGreaterThan(0);

    s.showAgents(2, 64);
    s.room.layout(true);
    expect(s.calls.map((c) => c.args)).toEqual([
      { requestedLog: 64 - BUILT_IN, requestedHorizLog: 40, expectedEpoch: 0 },
    ]);
    await s.grant();
    s.showAgents(1, 30);
    s.room.layout(true);
    vi.advanceTimersByTime(1000);
    expect(s.calls).toHaveLength(0);
  });

  it('asks for nothing once the bubbles have been gone for 260 ms, unless they come back', async () => {
    const s = setup();
    s.showAgents(1, 30);
    s.room.layout(true);
    await s.grant();
    s.showAgents(0, 0);
    s.room.layout(true);
    vi.advanceTimersByTime(200);
    s.showAgents(1, 30);
    s.room.layout(true);
    vi.advanceTimersByTime(400);
    expect(s.calls).toHaveLength(0);
    s.showAgents(0, 0);
    s.room.layout(true);
    vi.advanceTimersByTime(259);
    expect(s.calls).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(s.calls.map((c) => c.args)).toEqual([
      { requestedLog: 0, requestedHorizLog: 0, expectedEpoch: 0 },
    ]);
    await s.grant();
    expect(s.css('--bubble-pad-left')).toBe('');
    vi.advanceTimersByTime(1000);
    expect(s.calls).toHaveLength(0);
  });

  it('keeps the granted room on a stale answer and lays out again with the newer epoch', async () => {
    const s = setup();
    s.showAgents(1, 30);
    s.room.layout(true);
    s.calls.shift()!.resolve({
      top: 0,
      left: 0,
      right: 0,
      baseWidth: 240,
      baseHeight: 200,
      epoch: 3,
      stale: true,
    });
    await vi.advanceTimersByTimeAsync(0);
    expect([s.room.grantedTop, s.room.epoch, s.css('--bubble-headroom')]).toEqual([0, 3, '']);
    expect(s.calls.map((c) => c.args)).toEqual([
      { requestedLog: 30 - BUILT_IN, requestedHorizLog: 40, expectedEpoch: 3 },
    ]);
  });

  it('drops an answer overtaken by a reset, and the queued wish with it', async () => {
    const s = setup();
    s.showAgents(1, 30);
    s.room.layout(true);
    s.showAgents(1, 60);
    s.room.layout(true);
    s.room.onReset(5);
    expect(s.room.epoch).toBe(5);
    await s.grant();
    expect(s.room.grantedTop).toBe(0);
    expect(s.calls.map((c) => c.args)).toEqual([
      { requestedLog: 60 - BUILT_IN, requestedHorizLog: 40, expectedEpoch: 5 },
    ]);
  });

  it('sends only the latest of the wishes made while a request runs', async () => {
    const s = setup();
    s.showAgents(1, 30);
    s.room.layout(true);
    s.showAgents(2, 50);
    s.room.layout(true);
    s.showAgents(3, 70);
    s.room.layout(true);
    s.calls.shift()!.resolve(9);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.room.grantedTop).toBe(9);
    expect(s.calls.map((c) => c.args.requestedLog)).toEqual([70 - BUILT_IN]);
  });

  it('logs a failure while taking an answer and still sends the wish queued behind it', async () => {
    const s = setup();
    s.showAgents(1, 30);
    s.room.layout(true);
    s.showAgents(2, 50);
    s.room.layout(true);
    const broken = new Error('resize failed');
    s.host.resizeEngines = () => {
      throw broken;
    };
    s.calls.shift()!.resolve(9);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.errors).toEqual([['Failed to apply the bubble headroom answer:', broken]]);
    expect(s.calls.map((c) => c.args.requestedLog)).toEqual([50 - BUILT_IN]);
  });

  it("takes the native side's re-fit after a move, and its reset", () => {
    const s = setup();
    s.room.onSync({
      top: 40,
      left: 0,
      right: 12,
      baseWidth: 240,
      baseHeight: 200,
      epoch: 2,
      stale: false,
    });
    expect([s.room.grantedTop, s.room.grantedRight, s.room.epoch]).toEqual([40, 12, 2]);
    expect(s.css('--bubble-pad-right')).toBe('12px');
    s.room.onSync({ top: 10, left: 0, right: 0, epoch: 1, stale: false });
    expect(s.room.grantedTop).toBe(40);
    s.room.onReset(undefined);
    expect([
      s.room.grantedTop,
      s.room.epoch,
      s.css('--bubble-headroom'),
      s.css('--bubble-pad-right'),
    ]).toEqual([0, 3, '0px', '']);
  });

  it('resets when the window shrank to within 32 px of the granted room', async () => {
    const s = setup();
    s.showAgents(1, 100);
    s.room.layout(true);
    await s.grant();
    expect(s.room.grantedTop).toBe(100 - BUILT_IN);
    s.win.innerHeight = 100 - BUILT_IN + 33;
    s.room.onWindowResize();
    expect(s.room.grantedTop).toBe(100 - BUILT_IN);
    s.win.innerHeight = 100 - BUILT_IN + 32;
    s.room.onWindowResize();
    expect([s.room.grantedTop, s.room.epoch]).toEqual([0, 1]);
  });

  it('keeps the stack under the window top and stacks the knitting bubble above the agents', () => {
    const s = setup();
    s.showAgents(1, 190);
    s.knit.classList.remove('hidden');
    s.heights.knit = 20;
    s.room.layout(true);
    // 200 − (190 + 20 + 6) − 6 is below 0.
    expect(s.agent.style.getPropertyValue('--agent-bubble-bottom')).toBe('0px');
    expect(s.knit.getAttribute('data-stacked')).toBe('above');
    expect(s.knit.style.getPropertyValue('--santa-bubble-bottom')).toBe('196px');
    expect(s.agent.getAttribute('data-peek')).toBe('none');
  });
});

describe('the stage in a widened window', () => {
  it.each([
    [0, '0px'],
    [0.3333333, 'calc((100vw - 240px) * 0.333333)'],
    [0.9995, 'calc(100vw - 240px)'],
  ])('a left share of %f is %s', (f, text) => {
    expect(padLeftText(f, 240)).toBe(text);
  });

  const room = {
    extra: 40,
    stageWidth: 240,
    windowScreenX: 500,
    grantedLeft: 0,
    windowWidth: 240,
    availLeft: 0,
    availWidth: 1280,
  };
  it.each([
    ['room on both sides', {}, 0.5],
    ['no screen position', { windowScreenX: null }, 0.5],
    ['5 px on the left', { windowScreenX: 5 }, 5 / 40],
    ['10 px on the right', { windowScreenX: 1280 - 240 - 10 }, 30 / 40],
    ['no room at all', { windowScreenX: 0, availWidth: 240 }, 0.5],
    ['a window off the screen', { windowScreenX: 1300 }, 0.5],
    ['less room than asked', { windowScreenX: 4, availWidth: 254 }, 4 / 14],
  ])('%s', (_what, change, fraction) => {
    expect(screenRoomFraction({ ...room, ...change })).toBeCloseTo(fraction, 9);
  });
});
