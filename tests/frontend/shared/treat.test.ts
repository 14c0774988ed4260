// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  type TreatEvent,
  type TreatFrame,
  TreatMachine,
  type TreatStatus,
} from '../../../frontend/src/shared/treat';

const FRAME = 1 / 60;
const FAR: TreatFrame = { near: false, squeezing: false, side: 1 };
const HELD: TreatFrame = { near: true, squeezing: false, side: -1 };
const SQUEEZED: TreatFrame = { near: true, squeezing: true, side: 1 };
const FRAMES = {
  far: FAR,
  squeezedFar: { near: false, squeezing: true, side: 1 } as TreatFrame,
  held: HELD,
  squeezed: SQUEEZED,
};

/** A machine on a clock counting seconds (clockMs 1000) or milliseconds (1). */
function machine(clockMs = 1000) {
  const m = new TreatMachine(clockMs);
  const reports: { at: number; status: TreatStatus }[] = [];
  const events: { at: number; event: TreatEvent }[] = [];
  const outcomes = new Set<string>();
  let seconds = 0;
  m.onUpdate = (status) => reports.push({ at: seconds, status });
  const now = () => (seconds * 1000) / clockMs;
  const run = (duration: number, frame: TreatFrame) => {
    for (const end = seconds + duration - 1e-9; seconds < end;) {
      seconds += FRAME;
      const tick = m.advance(FRAME, now(), frame);
      outcomes.add(tick.outcome);
      for (const event of tick.events) events.push({ at: seconds, event });
    }
  };
  m.begin('salmon', now());
  return { m, reports, events, outcomes, run, now };
}

describe('the treat machine', () => {
  // Each case plays frames of one kind for so many seconds, in turn.
  it.each([
    ['a pouch held away is tracked', 'far 1', 'tracking'],
    ['squeezed away from the mouth, it is only tracked', 'squeezedFar 1', 'tracking'],
    ['held near, it is approached', 'held 1', 'approach'],
    ['held near for 3 s, it is swatted', 'held 3.05', 'impatient'],
    ['a swat plays out after the pouch moves away', 'held 3.05, far 0.3', 'impatient'],
    ['after the swat, a pouch away is tracked again', 'held 3.05, far 1', 'tracking'],
    ['squeezed at the mouth, it is licked', 'squeezed 0.1', 'licking'],
    ['let go, it is approached with what is left', 'squeezed 1, held 0.1', 'approach'],
    ['licked empty, the cat basks', 'squeezed 4.4', 'afterglow'],
    ['the afterglow ignores the pouch', 'squeezed 4.4, far 1', 'afterglow'],
    ['the afterglow ends the mode', 'squeezed 4.4, far 2.6', 'idle'],
  ])('%s', (_, script, phase) => {
    const { m, run } = machine();
    for (const step of script.split(', ')) {
      const [kind, seconds] = step.split(' ') as [keyof typeof FRAMES, string];
      run(Number(seconds), FRAMES[kind]);
    }
    expect(m.phase).toBe(phase);
    expect(m.active).toBe(phase !== 'idle');
  });

  it('swats after 3 s held near, from the side the pouch is on, then at most every 2.35 s', () => {
    const { m, events, run } = machine();
    run(9, HELD);
    const swats = events.filter((e) => e.event === 'swat').map((e) => e.at);
    expect(swats.length).toBeGreaterThanOrEqual(3);
    expect(swats[0]).toBeGreaterThanOrEqual(3 - 1e-9);
    expect(swats[0]).toBeLessThan(3 + 2 * FRAME);
    for (let i = 1; i < swats.length; i++)
      expect(swats[i]! - swats[i - 1]!).toBeGreaterThanOrEqual(2.35 - FRAME);
    expect(m.swatSide).toBe(-1);
    expect(m.amount).toBe(1);
  });

  it('empties a full pouch in about 4.3 s of licking, counts it once and says so once', () => {
    const { m, events, reports, run } = machine();
    run(6, SQUEEZED);
    const finish = events.filter((e) => e.event === 'finish');
    expect(finish).toHaveLength(1);
    expect(finish[0]!.at).toBeGreaterThan(4.2);
    expect(finish[0]!.at).toBeLessThan(4.4);
    expect(events.filter((e) => e.event === 'lick').length).toBeGreaterThan(8);
    expect(m.fedCount).toBe(1);
    expect(reports.filter((r) => r.status.phase === 'afterglow')).toHaveLength(1);
    expect(reports.at(-1)!.status).toMatchObject({ phase: 'afterglow', amount: 0, fedCount: 1 });
  });

  it('reports while licking at most every 65 ms, and at once on a change of phase', () => {
    const { reports, run } = machine();
    run(0.5, FAR);
    run(2, SQUEEZED);
    const licking = [
      ...new Set(reports.filter((r) => r.status.phase === 'licking').map((r) => r.at)),
    ];
    expect(licking.length).toBeGreaterThan(20);
    expect(licking[0]).toBeCloseTo(0.5 + FRAME);
    for (let i = 1; i < licking.length; i++)
      expect(licking[i]! - licking[i - 1]!).toBeGreaterThanOrEqual(0.065 - 1e-9);
  });

  it.each([
    { name: 'ends the mode', demo: false, outcome: 'ended', active: false },
    { name: 'asks the demo for a fresh pouch', demo: true, outcome: 'restart', active: true },
  ])('when the afterglow runs out, $name', ({ demo, outcome, active }) => {
    const { m, outcomes, run } = machine();
    if (demo) m.demoWanted(true, 0);
    run(4.4, SQUEEZED);
    expect(outcomes.has(outcome)).toBe(false);
    run(2.6, FAR);
    expect(outcomes.has(outcome)).toBe(true);
    expect(m.active).toBe(active);
  });

  it.each([
    { name: 'before any pouch', before: 0, frame: FAR, on: true, fresh: true },
    { name: 'during the afterglow', before: 5, frame: SQUEEZED, on: true, fresh: true },
    { name: 'while licking', before: 1, frame: SQUEEZED, on: true, fresh: false },
    { name: 'while tracking', before: 1, frame: FAR, on: true, fresh: false },
    { name: 'turned off', before: 5, frame: SQUEEZED, on: false, fresh: false },
  ])('the demo wants a fresh pouch $name: $fresh', ({ before, frame, on, fresh }) => {
    const { m, run, now } = machine();
    if (before === 0) m.stop(now());
    else run(before, frame);
    expect(m.demoWanted(on, now())).toBe(fresh);
    expect(m.autoDemo).toBe(on);
  });

  it('keeps the same timings on a clock counting milliseconds', () => {
    const runs = [1000, 1].map((clockMs) => {
      const { m, events, run } = machine(clockMs);
      run(9, HELD);
      run(7, SQUEEZED);
      return { events: events.map((e) => `${e.event}@${e.at.toFixed(3)}`), fed: m.fedCount };
    });
    expect(runs[1]).toEqual(runs[0]);
    expect(runs[0]!.fed).toBe(1);
  });

  it('stopped, its eased amounts fall back to rest', () => {
    const { m, run, now } = machine();
    run(1, SQUEEZED);
    expect(m.lick).toBeGreaterThan(0.9);
    expect(m.pop).toBeGreaterThan(0.9);
    m.stop(now());
    run(1, SQUEEZED);
    expect(m.phase).toBe('idle');
    for (const v of [m.lick, m.pop, m.bliss, m.impatience]) expect(v).toBeLessThan(0.01);
  });
});
