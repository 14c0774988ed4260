// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { Treat3D, type TreatStatus } from '../../../frontend/src/engine3d/treat3d';
import { pureeSpecks } from '../../../frontend/src/engine3d/pouch3d';

const FRAME = 1 / 60;
const MOUTH = new THREE.Vector3(0.05, 1.3, 0.6);
/** Just in front of the mouth, where the cat licks. */
const AT_MOUTH = new THREE.Vector3(MOUTH.x, MOUTH.y + 0.05, MOUTH.z + 0.16);

function feeder(): { t: Treat3D; reports: TreatStatus[]; clock: { now: number } } {
  const t = new Treat3D(() => 0.5);
  const reports: TreatStatus[] = [];
  t.onUpdate = (s) => reports.push(s);
  const clock = { now: 0 };
  t.start('salmon', MOUTH, clock.now);
  return { t, reports, clock };
}

function run(t: Treat3D, clock: { now: number }, seconds: number, each?: () => void): void {
  for (let s = 0; s < seconds; s += FRAME) {
    clock.now += FRAME;
    t.step(FRAME, clock.now, MOUTH);
    each?.();
  }
}

describe('treat feeding in 3D', () => {
  it('held at the mouth without a squeeze, the cat swats after 3 s and then every 2.35 s', () => {
    const { t, clock } = feeder();
    t.setPointer(AT_MOUTH, false);
    const swats: number[] = [];
    run(t, clock, 9, () => {
      if (t.takeCues().includes('swat')) swats.push(clock.now);
    });
    expect(swats[0]).toBeGreaterThan(2.95);
    expect(swats[0]).toBeLessThan(3.1);
    for (let i = 1; i < swats.length; i++)
      expect(swats[i]! - swats[i - 1]!).toBeGreaterThanOrEqual(2.35 - FRAME);
    expect(swats.length).toBeGreaterThanOrEqual(3);
    expect(t.amount).toBe(1);
  });

  it('a pouch held away is tracked and never swatted', () => {
    const { t, clock } = feeder();
    t.setPointer(new THREE.Vector3(MOUTH.x + 1.2, MOUTH.y + 0.5, 0), true);
    let swatted = false;
    run(t, clock, 6, () => (swatted ||= t.takeCues().includes('swat')));
    expect(swatted).toBe(false);
    expect(t.phase).toBe('tracking');
    expect(t.amount).toBe(1);
  });

  it('squeezed at the mouth, a full pouch empties in about 4.3 s, feeds once and is put away', () => {
    const { t, clock, reports } = feeder();
    t.setPointer(AT_MOUTH, true);
    let emptyAt = NaN;
    let licks = 0;
    run(t, clock, 5, () => {
      const cues = t.takeCues();
      licks += cues.filter((c) => c === 'lick').length;
      if (cues.includes('finish')) emptyAt = clock.now;
    });
    expect(emptyAt).toBeGreaterThan(4.1);
    expect(emptyAt).toBeLessThan(4.5);
    expect(licks).toBeGreaterThan(8);
    expect(t.fedCount).toBe(1);
    expect(t.phase).toBe('afterglow');
    expect(reports.at(-1)).toMatchObject({ phase: 'afterglow', amount: 0, fedCount: 1 });
    run(t, clock, 2.6);
    expect(t.active).toBe(false);
    expect(reports.at(-1)).toMatchObject({ active: false, phase: 'idle', fedCount: 1 });
    run(t, clock, 1);
    expect(t.visible).toBe(false);
  });

  it('the demo plays by itself: circles, glides in, licks empty and refills after the afterglow', () => {
    const t = new Treat3D(() => 0.5);
    const clock = { now: 0 };
    t.setAutoDemo(true, MOUTH, 0);
    const phases = new Set<string>();
    run(t, clock, 8.5, () => phases.add(t.phase));
    expect([...phases]).toEqual(expect.arrayContaining(['tracking', 'licking', 'afterglow']));
    expect(t.fedCount).toBe(1);
    expect(t.active).toBe(true);
    expect(t.amount).toBe(1);
  });

  it('reports while licking at most every 65 ms, and at once on every phase change', () => {
    const { t, clock } = feeder();
    const stamps: number[] = [];
    const reports: TreatStatus[] = [];
    t.onUpdate = (s) => {
      reports.push(s);
      stamps.push(clock.now);
    };
    t.setPointer(AT_MOUTH, true);
    run(t, clock, 2);
    const licking = stamps.slice(1);
    expect(licking.length).toBeGreaterThan(10);
    for (let i = 1; i < licking.length; i++)
      expect(licking[i]! - licking[i - 1]!).toBeGreaterThanOrEqual(0.065 - 1e-9);
    expect(reports[0]!.phase).toBe('licking');
  });

  it('the pointer goal stays within reach of the mouth', () => {
    const { t, clock } = feeder();
    t.setPointer(new THREE.Vector3(MOUTH.x - 9, -5, 0), false);
    run(t, clock, 0.5);
    expect(t.goal.x).toBeCloseTo(MOUTH.x - 1.55);
    expect(t.goal.y).toBeCloseTo(0.32);
    t.setPointer(new THREE.Vector3(MOUTH.x + 9, 9, 0), false);
    run(t, clock, 0.5);
    expect(t.goal.x).toBeCloseTo(MOUTH.x + 1.55);
    expect(t.goal.y).toBeCloseTo(MOUTH.y + 0.72);
    expect(t.goal.z).toBeCloseTo(MOUTH.z + 0.16);
  });

  it('the licking paws grip the pouch on either side of its axis', () => {
    const { t, clock } = feeder();
    t.setPointer(AT_MOUTH, true);
    run(t, clock, 1);
    const l = t.gripPoint(-1, new THREE.Vector3());
    const r = t.gripPoint(1, new THREE.Vector3());
    expect(l.distanceTo(r)).toBeGreaterThan(0.18);
    expect(l.distanceTo(t.pos)).toBeLessThan(0.5);
    expect(r.distanceTo(t.pos)).toBeLessThan(0.5);
  });
});

describe('the purée specks', () => {
  it('are the same for a flavour every time and differ between flavours', () => {
    expect(pureeSpecks('tuna')).toEqual(pureeSpecks('tuna'));
    expect(pureeSpecks('tuna')).not.toEqual(pureeSpecks('chicken'));
    const specks = pureeSpecks('salmon');
    expect(specks).toHaveLength(64);
    expect(specks.filter((s) => s.hi)).toHaveLength(21);
    for (const s of specks) {
      expect(s.alpha).toBeGreaterThanOrEqual(0.14);
      expect(s.alpha).toBeLessThanOrEqual(0.3);
    }
  });
});
