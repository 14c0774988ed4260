import { describe, expect, it } from 'vitest';
import { type TreatStatus, TreatFeeder } from '../../../frontend/src/engine2d/treat';

const MOUTH = { x: 200, y: 140 };
const BOUNDS = { w: 420, h: 440 };

let clock = 0;
function run(t: TreatFeeder, from: number, ms: number): number {
  let now = from;
  for (; now < from + ms; now += 16) {
    clock = now;
    t.step(0.016, now, MOUTH, BOUNDS);
  }
  return now;
}

function feeder() {
  const sounds = { lick: 0, swat: 0, finish: 0, swats: [] as number[] };
  const t = new TreatFeeder({
    lick: () => sounds.lick++,
    swat: () => sounds.swats.push(clock),
    finish: () => sounds.finish++,
  });
  const reports: TreatStatus[] = [];
  t.onUpdate = (s) => reports.push(s);
  return { t, sounds, reports };
}

describe('treat feeding', () => {
  it('held near without squeezing: a swat after 3 s, then at most every 2.35 s', () => {
    const { t, sounds } = feeder();
    t.start('salmon', MOUTH, 0);
    t.setPointer({ x: MOUTH.x + 30, y: MOUTH.y }, false);
    run(t, 0, 9000);
    const swats = sounds.swats;
    expect(swats[0]).toBeGreaterThanOrEqual(2980);
    expect(swats[0]).toBeLessThan(3200);
    for (let i = 1; i < swats.length; i++)
      expect(swats[i]! - swats[i - 1]!).toBeGreaterThanOrEqual(2340);
    expect(swats.length).toBeGreaterThanOrEqual(3);
  });

  it('squeezing licks at once; letting go keeps what was eaten', () => {
    const { t } = feeder();
    t.start('tuna', MOUTH, 0);
    t.setPointer({ x: MOUTH.x + 10, y: MOUTH.y + 5 }, true);
    let now = run(t, 0, 32);
    expect(t.phase).toBe('licking');
    now = run(t, now, 1000);
    const left = t.amount;
    expect(left).toBeCloseTo(1 - 0.235 * 1.04, 1);
    t.setPointer({ x: MOUTH.x + 10, y: MOUTH.y + 5 }, false);
    run(t, now, 500);
    expect(t.phase).toBe('approach');
    expect(t.amount).toBe(left);
  });

  it('counts each emptied pouch once, and the demo refills and repeats', () => {
    const { t, sounds, reports } = feeder();
    t.setAutoDemo(true, MOUTH, 0);
    run(t, 0, 20000);
    expect(t.fedCount).toBeGreaterThanOrEqual(2);
    expect(sounds.finish).toBe(t.fedCount);
    expect(reports.filter((r) => r.phase === 'afterglow').length).toBe(t.fedCount);
    expect(t.active).toBe(true);
  });

  it('without the demo the afterglow ends the mode', () => {
    const { t, reports } = feeder();
    t.start('tuna', MOUTH, 0);
    t.setPointer({ x: MOUTH.x, y: MOUTH.y }, true);
    run(t, 0, 8000);
    expect(t.fedCount).toBe(1);
    expect(t.active).toBe(false);
    expect(reports[reports.length - 1]!.phase).toBe('idle');
  });

  describe('where the paws go', () => {
    const DESK = { catCenterX: 210, kbCenterY: 300, kbDepth: 100 };
    const fed = (over: Partial<TreatFeeder>) => Object.assign(new TreatFeeder(), over);

    it.each([
      ['not fed', { active: false, phase: 'approach' }],
      ['between pouches', { active: true, phase: 'idle' }],
      ['in the afterglow', { active: true, phase: 'afterglow' }],
    ] as const)('none while %s', (_name, over) => {
      expect(fed(over).paws(DESK, MOUTH, 0)).toBeNull();
    });

    it.each([
      ['the pouch on its way lifts them higher', 'approach', 16],
      ['following the pointer', 'tracking', 9],
    ] as const)('beside the keys, bouncing: %s', (_name, phase, lift) => {
      const p = fed({ active: true, phase, pawBounce: -Math.PI / 2 })!.paws(DESK, MOUTH, 0)!;
      expect(p.left).toEqual({ x: 182, y: 264 });
      expect(p.right.x).toBe(238);
      expect(p.right.y).toBeCloseTo(264 - lift);
    });

    it('a swat reaches the tip halfway through and comes back', () => {
      const tip = { x: 300, y: 150 };
      const t = fed({ active: true, phase: 'impatient', tip, swatSide: -1, swatEnd: 475 });
      expect(t.paws(DESK, MOUTH, 0)!.left).toEqual(tip);
      expect(t.paws(DESK, MOUTH, 0)!.right.x).toBe(238);
      expect(t.paws(DESK, MOUTH, 475)!.left.x).toBe(182);
    });

    it('licking, the paws hold the pouch from both sides, turned toward the mouth', () => {
      const right = fed({ active: true, phase: 'licking', tip: { x: 260, y: 150 } });
      const left = fed({ active: true, phase: 'licking', tip: { x: 140, y: 150 } });
      const r = right.paws(DESK, MOUTH, 0)!,
        l = left.paws(DESK, MOUTH, 0)!;
      expect(Math.hypot(r.left.x - r.right.x, r.left.y - r.right.y)).toBeCloseTo(38);
      expect((r.left.x + r.right.x) / 2).toBeGreaterThan(260);
      expect((l.left.x + l.right.x) / 2).toBeLessThan(140);
    });
  });
});
