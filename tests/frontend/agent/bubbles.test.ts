import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeCat, reactions, rig } from './fixture';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-03-02T10:00:00Z'));
});
afterEach(() => vi.useRealTimers());

const status = (s: string, more: Record<string, unknown> = {}) => ({
  kind: 'status',
  status: s,
  source: 'Claude',
  ...more,
});

describe('one session', () => {
  it('turns the working bubble into the done bubble, stops typing, and ignores a late tool report', () => {
    const r = rig();
    r.ctl.handleEvent(status('working', { session: 'release' }));
    expect(r.lines()).toEqual(['💻 release · Writing code…']);
    expect(r.stack.classList.contains('hidden')).toBe(false);
    vi.advanceTimersByTime(3000);
    const typedWhileWorking = r.typed().length;
    expect(typedWhileWorking).toBeGreaterThan(0);
    expect(r.ctl.getStatus()).toBe('working');

    r.ctl.handleEvent(status('done', { session: 'release' }));
    expect(r.lines()).toEqual(['✅ release · Task complete!']);
    expect(r.ctl.getActiveSessionCount()).toBe(1);
    // Every key the cat pressed for the agent is let go, and no more come.
    expect(r.cat.onKeyUp.mock.calls.length).toBe(typedWhileWorking);
    vi.advanceTimersByTime(1000);
    expect(r.typed().length).toBe(typedWhileWorking);
    expect(reactions(r.cat)).toEqual([['triggerHappyDemo', 2800]]);
    expect(r.notices).toEqual(['done']);

    r.ctl.handleEvent(status('working', { session: 'release', tool: 'Bash' }));
    expect(r.lines()).toEqual(['✅ release · Task complete!']);
    r.ctl.handleEvent(status('working', { session: 'release' }));
    expect(r.lines()).toEqual(['💻 release · Writing code…']);
  });

  it('shows a working report with a tool once the done is 1.5 s old', () => {
    const r = rig();
    r.ctl.handleEvent(status('done', { session: 's' }));
    vi.advanceTimersByTime(1500);
    r.ctl.handleEvent(status('working', { session: 's', tool: 'Read' }));
    expect(r.lines()).toEqual(['💻 s · Writing code…']);
  });

  it('ignores an event older than the newest of its session, never one without a time', () => {
    const r = rig();
    r.ctl.handleEvent(status('waiting', { session: 'a', ts: 2000 }));
    r.ctl.handleEvent(status('working', { session: 'a', ts: 1000 }));
    expect(r.lines()).toEqual(['⏳ a · Waiting for your confirmation']);
    r.ctl.handleEvent(status('working', { session: 'a' }));
    expect(r.lines()).toEqual(['💻 a · Writing code…']);
    // Another session keeps its own clock.
    r.ctl.handleEvent(status('error', { session: 'b', ts: 500 }));
    expect(r.lines()).toEqual(['💻 a · Writing code…', '❌ b · Task failed']);
  });

  it('removes the bubble for an idle report without text, shows 🐾 for 3.2 s with one', () => {
    const r = rig();
    r.ctl.handleEvent(status('working', { session: 's' }));
    r.ctl.handleEvent(status('idle', { session: 's' }));
    vi.advanceTimersByTime(180);
    expect(r.lines()).toEqual([]);
    expect(r.stack.classList.contains('hidden')).toBe(true);
    r.ctl.handleEvent(status('idle', { session: 's', text: 'Napping' }));
    expect(r.lines()).toEqual(['🐾 s · Napping']);
    vi.advanceTimersByTime(3199);
    expect(r.lines()).toEqual(['🐾 s · Napping']);
    vi.advanceTimersByTime(1);
    expect(r.lines()).toEqual([]);
  });
});

describe('labels and grouping', () => {
  it('shows three sessions of one source saying the same thing as one bubble ×3', () => {
    const r = rig();
    for (const id of ['0f8fad5b-d9cb-469f-a165-70867728950e', 'dsh:abc', 'thread_9a8b7c'])
      r.ctl.handleEvent(status('working', { session: id }));
    expect(r.lines()).toEqual(['💻 Claude ×3 · Writing code…']);
    expect(r.ctl.getActiveSessionCount()).toBe(3);
  });

  it.each([
    [{ session: 'release', source: 'Claude' }, 'release', '🐾 release · hi'],
    [{ session: 'DSH:9', source: 'DeepSeek · app' }, 'DSH:9', '🐾 DeepSeek · app · hi'],
    [{ session: 'sess-1a2b3c4d' }, 'sess-1a2b3c4d', '🐾 hi'],
    [{ source: ' MCP ' }, 'MCP', '🐾 hi'],
    [{}, 'AI', '🐾 hi'],
    [{ session: '  ', source: 'Codex' }, 'AI', '🐾 Codex · hi'],
  ])('keys %j as %s and labels it %s', (who, key, line) => {
    const r = rig();
    r.ctl.handleEvent({ kind: 'bubble', text: 'hi', ...who });
    expect(r.lines()).toEqual([line]);
    expect(r.stack.querySelector<HTMLElement>('.agent-bubble')!.dataset.session).toBe(key);
  });

  it('puts ×N before the text when the label names nothing', () => {
    const r = rig();
    r.ctl.handleEvent({ kind: 'bubble', text: 'hi', session: 'thread_abcd' });
    r.ctl.handleEvent({ kind: 'bubble', text: 'hi', session: 'thread_abce' });
    expect(r.lines()).toEqual(['🐾 ×2 hi']);
  });

  it('keeps twelve sessions, drops the oldest for a thirteenth, and shows the last four groups', () => {
    const r = rig();
    for (let i = 1; i <= 13; i++) r.ctl.handleEvent(status('working', { session: `job${i}` }));
    expect(r.ctl.getActiveSessionCount()).toBe(12);
    expect(r.lines()).toEqual([10, 11, 12, 13].map((i) => `💻 job${i} · Writing code…`));
    // job1 is gone: its idle report finds nothing to remove, and job2 still counts.
    r.ctl.handleEvent(status('idle', { session: 'job1' }));
    expect(r.ctl.getActiveSessionCount()).toBe(12);
  });

  it('sets every agent text as text, never as markup', () => {
    const r = rig();
    r.ctl.handleEvent({
      kind: 'status',
      status: 'working',
      session: '<b>s</b>',
      text: '<img src=x onerror="window.hacked=1">',
      cost: 1,
      currency: '<i>x</i>',
    });
    expect(r.stack.querySelector('img, b, i')).toBeNull();
    expect(r.lines()).toEqual(['💻 <b>s</b> · <img src=x onerror="window.hacked=1">']);
    expect(r.metas()).toEqual(['<I>X</I> 1.00']);
  });

  it('marks each bubble with its tone, session and meta line', () => {
    const r = rig();
    r.ctl.handleEvent(status('waiting', { session: 'a', inputTokens: 1500 }));
    r.ctl.handleEvent(status('thinking', { session: 'b' }));
    const [a, b] = [...r.stack.querySelectorAll<HTMLElement>('.agent-bubble')];
    expect([a!.dataset.tone, a!.dataset.session, a!.dataset.hasMeta]).toEqual([
      'waiting',
      'a',
      '1',
    ]);
    expect(r.metas()).toEqual(['1.5k tok', '']);
    expect(b!.querySelector('.agent-bubble-meta')!.classList.contains('hidden')).toBe(true);
    expect([b!.dataset.tone, b!.dataset.hasMeta]).toEqual(['thinking', '0']);
  });

  it('lets a bubble play its way out before the stack hides', () => {
    const r = rig();
    r.ctl.handleEvent(status('done', { session: 's' }));
    vi.advanceTimersByTime(6500);
    expect(r.stack.querySelectorAll('.agent-bubble.leaving')).toHaveLength(1);
    expect(r.stack.classList.contains('hidden')).toBe(false);
    expect(r.ctl.getActiveSessionCount()).toBe(0);
    vi.advanceTimersByTime(180);
    expect(r.stack.querySelectorAll('.agent-bubble')).toHaveLength(0);
    expect(r.stack.classList.contains('hidden')).toBe(true);
  });
});

describe('texts', () => {
  it('localises each known part and the tool call, and leaves anything else as it came', () => {
    const r = rig();
    r.ctl.handleEvent(status('working', { session: 'a', text: '写代码中… · 调用 Bash…' }));
    r.ctl.handleEvent(status('working', { session: 'b', text: '正在修复登录 Bug…' }));
    expect(r.lines()).toEqual(['💻 a · Writing code… · Calling Bash…', '💻 b · 正在修复登录 Bug…']);
  });
});

describe('life times', () => {
  it.each([
    ['a status report', status('working', { session: 's', ttlMs: 100 }), 600],
    ['a status report', status('working', { session: 's', ttlMs: 600_000 }), 300_000],
    ['a bubble', { kind: 'bubble', session: 's', text: 'x', ttlMs: 100 }, 1200],
    ['an action', { kind: 'action', action: 'boop', session: 's', text: 'x', ttlMs: 100 }, 1200],
    ['a bubble', { kind: 'bubble', session: 's', text: 'x' }, 6500],
    ['an error', status('error', { session: 's' }), 8500],
  ])('keeps %s for its floored or capped life time', (_what, event, ms) => {
    const r = rig();
    r.ctl.handleEvent(event);
    vi.advanceTimersByTime(ms - 1);
    expect(r.ctl.getActiveSessionCount()).toBe(1);
    vi.advanceTimersByTime(1);
    expect(r.ctl.getActiveSessionCount()).toBe(0);
  });

  it('keeps a bubble event on the status and typing of the bubble it replaces', () => {
    const r = rig();
    r.ctl.handleEvent(status('working', { session: 's' }));
    r.ctl.handleEvent({ kind: 'bubble', session: 's', text: 'Compiling' });
    expect(r.lines()).toEqual(['🐾 s · Compiling']);
    expect(r.ctl.getStatus()).toBe('working');
    const before = r.typed().length;
    vi.advanceTimersByTime(3000);
    expect(r.typed().length).toBeGreaterThan(before);
    r.ctl.handleEvent({ kind: 'bubble', session: 's' });
    vi.advanceTimersByTime(200);
    expect(r.lines()).toEqual([]);
  });
});

describe('privacy mode', () => {
  it('keeps the bubbles up to date behind a hidden stack, without reactions, typing or sound', () => {
    const r = rig();
    r.ctl.setPrivacyMode(true);
    r.ctl.handleEvent(status('working', { session: 'a' }));
    r.ctl.handleEvent(status('error', { session: 'b' }));
    vi.advanceTimersByTime(3000);
    expect(r.stack.classList.contains('hidden')).toBe(true);
    expect(r.lines()).toEqual(['💻 a · Writing code…', '❌ b · Task failed']);
    expect(reactions(r.cat)).toEqual([]);
    expect(r.typed()).toEqual([]);
    expect(r.notices).toEqual([]);

    r.ctl.setPrivacyMode(false);
    expect(r.stack.classList.contains('hidden')).toBe(false);
    vi.advanceTimersByTime(3000);
    expect(r.typed().length).toBeGreaterThan(0);
  });

  it('lets go of held keys when it turns on', () => {
    const r = rig();
    r.ctl.handleEvent(status('working', { session: 'a' }));
    while (r.typed().length === 0) vi.advanceTimersByTime(10);
    r.ctl.setPrivacyMode(true);
    expect(r.cat.onKeyUp).toHaveBeenCalledTimes(r.typed().length);
  });
});

describe('sounds', () => {
  it('plays one notice per 1.2 s, and none when sounds are off or the event says no', () => {
    const r = rig();
    r.ctl.handleEvent(status('waiting', { session: 'a' }));
    r.ctl.handleEvent(status('error', { session: 'b' }));
    vi.advanceTimersByTime(1200);
    r.ctl.handleEvent(status('done', { session: 'a', sound: false }));
    r.ctl.handleEvent(status('error', { session: 'b' }));
    vi.advanceTimersByTime(1200);
    r.flags.sound = false;
    r.ctl.handleEvent(status('waiting', { session: 'c' }));
    r.flags.sound = true;
    r.ctl.handleEvent({ kind: 'action', action: 'happy', session: 'd' });
    r.ctl.handleEvent({ kind: 'action', action: 'angry', session: 'e', sound: true });
    expect(r.notices).toEqual(['waiting', 'error', 'error']);
  });
});

describe('the cat', () => {
  it.each([
    ['happy', false, [['triggerHappyDemo', 2800]]],
    ['PET', true, [['triggerHappyDemo', 2.8]]],
    ['angry', false, [['triggerCrossDemo']]],
    ['boop', false, [['triggerBoopDemo']]],
    ['chin', true, [['triggerChinScratchDemo', 2.8]]],
    ['dizzy', false, [['triggerDizzyDemo', 3800]]],
    ['curious', true, [['triggerCuriousDemo', 3.5]]],
    ['sleep', false, [['triggerSleepDemo']]],
    ['wake', false, [['triggerWakeDemo']]],
    ['tail_pat', false, [['triggerTailPatDemo']]],
    ['unknown', false, []],
  ])('plays the action %s (3D %s)', (action, is3D, calls) => {
    const r = rig();
    r.flags.is3D = is3D;
    r.ctl.handleEvent({ kind: 'action', action, source: 'MCP' });
    expect(reactions(r.cat)).toEqual(calls);
    expect(r.lines()).toEqual([]);
  });

  it.each([
    ['happy', ['triggerHappyDemo'], [['triggerCuriousDemo', 2400]]],
    ['chin', ['triggerChinScratchDemo'], [['triggerHappyDemo', 2800]]],
    ['wake', ['triggerWakeDemo'], [['triggerCuriousDemo', 1500]]],
  ] as const)('stands in for a missing demo of %s', (action, missing, calls) => {
    const r = rig({ cat: fakeCat([...missing]) });
    r.ctl.handleEvent({ kind: 'action', action });
    expect(reactions(r.cat)).toEqual(calls);
  });

  it('presses Enter for a tail pat on a cat without the demo', () => {
    const r = rig({ cat: fakeCat(['triggerTailPatDemo']) });
    r.ctl.handleEvent({ kind: 'action', action: 'tail_pat', text: 'pat' });
    expect(r.cat.onKeyDown.mock.calls).toEqual([[13, false]]);
    vi.advanceTimersByTime(140);
    expect(r.cat.onKeyUp.mock.calls).toEqual([[13]]);
    expect(r.lines()).toEqual(['🐾 pat']);
  });

  it.each([
    ['waiting', [['triggerCuriousDemo', 4200]]],
    ['done', [['triggerHappyDemo', 2800]]],
    ['error', [['triggerCrossDemo']]],
  ])('reacts to %s', (s, calls) => {
    const r = rig();
    r.ctl.handleEvent(status(s));
    expect(reactions(r.cat)).toEqual(calls);
  });

  it('does not react while an activity owns the paws', () => {
    const r = rig();
    r.flags.blocked = true;
    r.ctl.handleEvent(status('done'));
    r.ctl.handleEvent({ kind: 'action', action: 'boop' });
    vi.advanceTimersByTime(3000);
    expect(reactions(r.cat)).toEqual([]);
    expect(r.lines()).toEqual(['✅ Claude · Task complete!']);
  });

  it('wakes a cat that cannot think for a thinking report', () => {
    const r = rig({ cat: fakeCat(['setThinkingMode']) });
    r.ctl.handleEvent(status('thinking'));
    expect(reactions(r.cat)).toEqual([['triggerWakeDemo']]);
  });
});

describe('thinking', () => {
  it('thinks while an agent thinks, pauses for the real user, and stops when it is done', () => {
    const r = rig();
    r.ctl.handleEvent(status('thinking', { session: 's' }));
    expect(r.cat.setThinkingMode.mock.calls).toEqual([[true]]);
    expect(r.typed()).toEqual([]);
    r.ctl.notifyRealUserInput();
    expect(r.cat.setThinkingMode.mock.calls).toEqual([[true], [false]]);
    vi.advanceTimersByTime(2420);
    expect(r.cat.setThinkingMode.mock.calls).toEqual([[true], [false], [true]]);
    r.ctl.handleEvent(status('done', { session: 's' }));
    expect(r.cat.setThinkingMode.mock.calls.at(-1)).toEqual([false]);
  });

  it('types instead of thinking when the thinking report asks for typing', () => {
    const r = rig();
    r.ctl.handleEvent(status('thinking', { autoType: true }));
    vi.advanceTimersByTime(3000);
    expect(r.cat.setThinkingMode).not.toHaveBeenCalled();
    expect(r.typed().length).toBeGreaterThan(0);
  });

  it('runs a thinking demonstration for 3.5 s', () => {
    const r = rig();
    r.ctl.handleEvent({ kind: 'action', action: 'think' });
    expect(r.cat.setThinkingMode.mock.calls).toEqual([[true]]);
    vi.advanceTimersByTime(3519);
    expect(r.cat.setThinkingMode.mock.calls).toEqual([[true]]);
    vi.advanceTimersByTime(1);
    expect(r.cat.setThinkingMode.mock.calls).toEqual([[true], [false]]);
  });

  it('ends a demonstration early for another action', () => {
    const r = rig();
    r.ctl.handleEvent({ kind: 'action', action: 'thinking' });
    r.ctl.handleEvent({ kind: 'action', action: 'boop' });
    expect(reactions(r.cat)).toEqual([
      ['setThinkingMode', true],
      ['setThinkingMode', false],
      ['triggerBoopDemo'],
    ]);
  });
});

describe('typing along', () => {
  it('types virtual keys and lets each go, and gives the paws to the real user for 2.4 s', () => {
    const r = rig();
    r.ctl.handleEvent(status('working'));
    vi.advanceTimersByTime(5000);
    const typed = r.typed().length;
    expect(typed).toBeGreaterThan(5);
    vi.advanceTimersByTime(200);
    const downs = r.cat.onKeyDown.mock.calls.length;
    const ups = r.cat.onKeyUp.mock.calls.length;
    r.ctl.notifyRealUserInput();
    expect(r.cat.onKeyUp.mock.calls.length).toBe(ups + (downs - ups));
    vi.advanceTimersByTime(2399);
    expect(r.cat.onKeyDown.mock.calls.length).toBe(downs);
    vi.advanceTimersByTime(3000);
    expect(r.cat.onKeyDown.mock.calls.length).toBeGreaterThan(downs);
  });

  it('does not type when the working report says no, or an activity owns the paws', () => {
    const r = rig();
    r.ctl.handleEvent(status('working', { session: 'a', autoType: false }));
    vi.advanceTimersByTime(3000);
    expect(r.typed()).toEqual([]);
    r.flags.blocked = true;
    r.ctl.handleEvent(status('working', { session: 'b' }));
    vi.advanceTimersByTime(3000);
    expect(r.typed()).toEqual([]);
    r.flags.blocked = false;
    r.ctl.syncExternalActivityState();
    vi.advanceTimersByTime(3000);
    expect(r.typed().length).toBeGreaterThan(0);
  });
});

describe('dispose', () => {
  it('stops every timer and forgets every session', () => {
    const r = rig();
    r.ctl.handleEvent(status('working', { session: 's', ts: 50 }));
    r.ctl.dispose();
    expect(r.stack.querySelectorAll('.agent-bubble')).toHaveLength(0);
    expect(r.ctl.getActiveSessionCount()).toBe(0);
    const downs = r.cat.onKeyDown.mock.calls.length;
    vi.advanceTimersByTime(10_000);
    expect(r.cat.onKeyDown.mock.calls.length).toBe(downs);
    // The forgotten guard no longer holds the older event back.
    r.ctl.handleEvent(status('waiting', { session: 's', ts: 10 }));
    expect(r.lines()).toEqual(['⏳ s · Waiting for your confirmation']);
  });
});
