// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { normalizeFishingSnapshot } from '../../../frontend/src/activities/fishingState';
import { FishingGame, GAME_3D, qualityTier } from '../../../frontend/src/activities/fishingGame';
import {
  bobberTarget,
  bucketSquash,
  bucketTails,
  castArc,
  celebrationIsGold,
  showcasePosition,
} from '../../../frontend/src/activities/fishingLook';
import { bobberPlace } from '../../../frontend/src/activities/fishing3d';
import { createCatchModelsBundle } from '../../../frontend/src/activities/fishingModels3d';
import { FishingWorld3D } from '../../../frontend/src/activities/fishingWorld3d';

const run = (g: FishingGame, seconds: number) => {
  for (let t = 0; t < seconds; t += 1 / 60) g.step(1 / 60);
};

describe('the 3D game values', () => {
  it.each([
    ['manual', 'drumstick', 2.2, 'escaped'],
    ['companion', 'lobster', 3.2, 'auto_reeling'],
  ] as const)('a %s bite of %s waits %s s, then %s', (playMode, id, window, after) => {
    const g = new FishingGame(normalizeFishingSnapshot({ playMode }), () => 0.5, GAME_3D);
    g.triggerBite(id);
    expect(g.biteWindow).toBe(window);
    run(g, window - 0.1);
    expect(g.phase).toBe('bite');
    run(g, 0.2);
    expect(g.phase).toBe(after);
  });

  it.each([
    // catch id, play mode, result time
    ['crown', 'companion', 6.4],
    ['salmon', 'companion', 4.2],
    ['salmon', 'manual', 5],
  ] as const)('a caught %s in %s mode shows its result for %s s', (id, playMode, time) => {
    const g = new FishingGame(normalizeFishingSnapshot({ playMode }), () => 0.5, GAME_3D);
    g.triggerBite(id);
    g.finishCatch(false);
    expect(g.resultTimer).toBe(time);
  });

  it('a summoned bite casts hard with a named catch, softer without', () => {
    const named = new FishingGame(normalizeFishingSnapshot({}), () => 0.1, GAME_3D);
    named.triggerBite('salmon');
    expect(named.castPower).toBe(0.96);
    const any = new FishingGame(normalizeFishingSnapshot({}), () => 0.1, GAME_3D);
    any.triggerBite();
    expect(any.castPower).toBe(0.72);
  });

  it('the crown choice does not block presses in 3D, and a new cast keeps it open', () => {
    const s = normalizeFishingSnapshot({ playMode: 'manual' });
    const g = new FishingGame(s, () => 0.5, GAME_3D);
    g.triggerBite('crown');
    g.finishCatch(false);
    run(g, 1.6);
    g.press();
    expect(g.phase).toBe('charging');
    g.release();
    expect(g.phase).toBe('casting');
    expect(g.crownChoicePending).toBe(true);
  });

  it('jigs bring the bite nearer, three at most and never closer than 0.8 s', () => {
    const g = new FishingGame(normalizeFishingSnapshot({ playMode: 'manual' }), () => 1, GAME_3D);
    g.startCast(0.5);
    run(g, 0.5);
    expect(g.phase).toBe('waiting');
    expect(g.waitDuration).toBeCloseTo(15);
    const waits: number[] = [];
    for (let i = 0; i < 4; i++) {
      g.press();
      waits.push(g.waitDuration);
      run(g, 0.8);
    }
    // Each of the first three takes 2.2 s off (r = 1); the fourth changes nothing.
    expect(waits.map((w) => +w.toFixed(2))).toEqual([12.8, 10.6, 8.4, 8.4]);
    expect(g.cues.filter((c) => c.kind === 'jig')).toHaveLength(4);
    // Close to the bite a jig leaves 0.8 s, and never lengthens the wait.
    run(g, 8.4 - 3.2 - 0.5 - 0.3);
    const left = g.waitDuration - g.phaseTime;
    expect(left).toBeLessThan(0.8);
    g.press();
    expect(g.waitDuration - g.phaseTime).toBeCloseTo(left);
  });

  it.each([
    [15, 1],
    [6, 0],
  ])('a wait of %s s shows %s nibble past 58 %%', (wait, nibbles) => {
    const g = new FishingGame(normalizeFishingSnapshot({ playMode: 'manual' }), () => 1, GAME_3D);
    g.startCast(0.5);
    run(g, 0.5);
    g.waitDuration = wait;
    run(g, wait - 0.2);
    expect(g.cues.filter((c) => c.kind === 'nibble')).toHaveLength(nibbles);
  });

  it.each([
    // power, perfect, by cat, r, tier
    [0.95, true, false, 0.5, 3],
    [0.95, false, false, 0.5, 2],
    [0.7, true, false, 0.5, 2],
    [0.5, false, false, 0.5, 0],
    [0.95, true, true, 0.2, 1],
    [0.95, true, true, 0.3, 0],
  ])('power %s perfect %s by cat %s (r %s) is tier %s', (power, perfect, byCat, r, tier) => {
    expect(qualityTier(power, perfect, byCat, r)).toBe(tier);
  });
});

describe('the look', () => {
  it('gold celebrations for the crown and tier 2 or more', () => {
    expect(celebrationIsGold('crown', 0)).toBe(true);
    expect(celebrationIsGold('salmon', 2)).toBe(true);
    expect(celebrationIsGold('salmon', 1)).toBe(false);
  });

  it.each([
    [0, 0],
    [1, 1],
    [3, 3],
    [9, 3],
  ])('%s catches show %s tails in the bucket', (n, tails) => {
    expect(bucketTails(n)).toBe(tails);
  });

  it('the bucket squashes on a catch and settles', () => {
    expect(bucketSquash(0)).toEqual({ wide: 1.16, high: 0.87 });
    const later = bucketSquash(1);
    expect(later.wide).toBeCloseTo(1, 3);
    expect(bucketSquash(Infinity)).toEqual({ wide: 1, high: 1 });
  });

  it('a stronger cast lands further out, and the arc peaks 1.05 high', () => {
    const pond = { x: 0, y: 0, z: 1 };
    const weak = bobberTarget(pond, 0.2);
    const strong = bobberTarget(pond, 1);
    expect(strong.z).toBeGreaterThan(weak.z);
    expect(strong.x - weak.x).toBeCloseTo(0.416);
    const mid = castArc({ x: 0, y: 0, z: 0 }, { x: 0, y: 0, z: 2 }, 0.5);
    expect(mid.y).toBeCloseTo(1.05);
    expect(castArc({ x: 0, y: 0, z: 0 }, { x: 1, y: 0, z: 2 }, 1)).toEqual({ x: 1, y: 0, z: 2 });
  });

  it('the caught model flies for 0.48 s and then rests at the hold point', () => {
    const from = { x: 1, y: 0, z: 2 };
    const hold = { x: 0, y: 0.6, z: 0.8 };
    expect(showcasePosition(from, hold, 0.2).flying).toBe(true);
    expect(showcasePosition(from, hold, 0.2).y).toBeGreaterThan(0.6);
    const rest = showcasePosition(from, hold, 0.6);
    expect(rest).toMatchObject({ x: 0, z: 0.8, flying: false });
    expect(rest.y).toBeCloseTo(0.6);
  });
});

describe('the 3D scene', () => {
  const tip = new THREE.Vector3(0.6, 1.5, 1.2);
  const game = (phase: FishingGame['phase'], extra: Partial<FishingGame> = {}) =>
    ({
      phase,
      phaseTime: 0,
      castPower: 0.6,
      castProgress: 0.5,
      catchProgress: 0.5,
      fishPos: 0.5,
      ...extra,
    }) as FishingGame;

  it.each([
    ['idle', (p: THREE.Vector3) => p.y < tip.y && p.x === tip.x],
    ['casting', (p: THREE.Vector3) => p.y > 0.5],
    ['waiting', (p: THREE.Vector3) => Math.abs(p.y + 0.12) < 0.02],
    ['bite', (p: THREE.Vector3) => p.y < -0.12],
  ] as const)('the bobber in %s', (phase, ok) => {
    expect(ok(bobberPlace(game(phase), tip, 0, new THREE.Vector3()))).toBe(true);
  });

  it('reeling draws the bobber toward the boat as the catch comes in', () => {
    const early = bobberPlace(game('reeling', { catchProgress: 0.1 }), tip, 0, new THREE.Vector3());
    const late = bobberPlace(game('reeling', { catchProgress: 0.9 }), tip, 0, new THREE.Vector3());
    expect(late.z).toBeLessThan(early.z);
  });

  it('shows exactly the caught model; the sea creatures splash now and then', () => {
    const b = createCatchModelsBundle(() => 0);
    for (const id of ['drumstick', 'salmon', 'lobster', 'crown'] as const) {
      b.setActive(id);
      expect(
        Object.entries(b.models)
          .filter(([, m]) => m.visible)
          .map(([k]) => k),
      ).toEqual([id]);
    }
    b.setActive(null);
    expect(Object.values(b.models).some((m) => m.visible)).toBe(false);
    let splashes = 0;
    for (let i = 0; i < 200; i++) if (b.animate('salmon', 1 / 60).splashBurst) splashes++;
    expect(splashes).toBeGreaterThan(0);
    for (let i = 0; i < 200; i++) expect(b.animate('drumstick', 1 / 60).splashBurst).toBe(false);
    b.dispose();
  });

  it('the bucket shows one tail per catch up to three, and the world frees what it built', () => {
    const w = new FishingWorld3D(null, () => 0.5);
    const tails = () => w.bucket.children.filter((c) => c.type === 'Group' && c.visible).length;
    for (const [n, want] of [
      [0, 0],
      [2, 2],
      [5, 3],
    ]) {
      w.stepEnvironment(1 / 60, n!);
      expect(tails()).toBe(want);
    }
    let freed = 0;
    w.root.traverse((o) => {
      const m = o as THREE.Mesh;
      if (m.isMesh) m.geometry.addEventListener('dispose', () => freed++);
    });
    w.dispose();
    expect(freed).toBeGreaterThan(20);
  });
});
