import { describe, expect, it } from 'vitest';
import {
  countTypingForCasts,
  defaultFishingSnapshot,
  mergeFishingSnapshots,
  normalizeFishingSnapshot,
  consumeTreat,
  hasTreat,
  rollWaitDuration,
} from '../../../frontend/src/activities/fishingState';
import { FishingGame, pickFish } from '../../../frontend/src/activities/fishingGame';

const focus = () => normalizeFishingSnapshot({ ruleMode: 'focus' });

/** Steps the game by `seconds` in 1/60 s frames. */
const run = (g: FishingGame, seconds: number) => {
  for (let t = 0; t < seconds; t += 1 / 60) g.step(1 / 60);
};

describe('catch odds', () => {
  it.each([
    // r, lucky, catch
    [0.0, false, 'drumstick'],
    [0.5, false, 'drumstick'],
    [0.5001, false, 'salmon'],
    [0.85, false, 'salmon'],
    [0.99, false, 'lobster'],
    [0.995, false, 'crown'],
    [0.36, true, 'drumstick'],
    [0.37, true, 'salmon'],
    [0.77, true, 'salmon'],
    [0.79, true, 'lobster'],
    [0.985, true, 'crown'],
  ])('r=%s lucky=%s gives %s', (r, lucky, id) => {
    expect(pickFish(lucky, () => r).id).toBe(id);
  });

  it('rolls the wait by rule mode, shortened by lucky casts', () => {
    expect(rollWaitDuration('casual', 0, () => 0)).toBeCloseTo(10);
    expect(rollWaitDuration('casual', 0, () => 1)).toBeCloseTo(15);
    expect(rollWaitDuration('focus', 0, () => 0.5)).toBeCloseTo(8);
    expect(rollWaitDuration('focus', 2, () => 0.5)).toBeCloseTo(6.4);
  });
});

describe('casts earned by typing', () => {
  it.each([
    ['a counted key at 499 earns one', { typingProgress: 499 }, { vk: 65 }, 1, 0],
    ['a repeat counts nothing', { typingProgress: 499 }, { vk: 65, repeat: true }, 0, 499],
    ['Shift counts nothing', { typingProgress: 499 }, { vk: 160 }, 0, 499],
    ['a click counts', { typingProgress: 499 }, { kind: 'mouse' as const }, 1, 0],
    ['privacy counts nothing', { typingProgress: 10 }, { vk: 65, privacyActive: true }, 0, 10],
    ['a batch of 1200 earns two', { typingProgress: 0 }, { vk: 65, count: 1200 }, 2, 200],
  ])('%s', (_name, start, input, earned, progress) => {
    const s = normalizeFishingSnapshot({ ruleMode: 'focus', ...start });
    const casts = s.fishingCasts;
    expect(countTypingForCasts(s, input)).toBe(earned);
    expect(s.typingProgress).toBe(progress);
    expect(s.fishingCasts).toBe(casts + earned);
  });

  it('counts nothing in casual mode', () => {
    const s = defaultFishingSnapshot();
    expect(countTypingForCasts(s, { vk: 65, count: 600 })).toBe(0);
    expect(s.typingTotalKeys).toBe(0);
  });

  it('500 keys through the game let an idle companion cat cast', () => {
    const s = normalizeFishingSnapshot({ ruleMode: 'focus', fishingCasts: 0 });
    const g = new FishingGame(s, () => 0.5);
    g.start();
    expect(g.phase).toBe('idle');
    let earned = 0;
    for (let i = 0; i < 500; i++) earned += countTypingForCasts(s, { vk: 65 });
    g.notifyEarnedCast(earned);
    expect(g.phase).toBe('casting');
    expect(s.fishingCasts).toBe(0);
  });
});

describe('bites', () => {
  it.each([
    ['manual', 'drumstick', 2.3, 'escaped'],
    ['companion', 'salmon', 3.2, 'auto_reeling'],
    ['manual', 'crown', 4.5, 'escaped'],
  ] as const)('a %s bite of %s waits %s s, then %s', (playMode, id, window, after) => {
    const g = new FishingGame(normalizeFishingSnapshot({ playMode }), () => 0.5);
    g.triggerBite(id);
    expect(g.biteWindow).toBe(window);
    run(g, window - 0.1);
    expect(g.phase).toBe('bite');
    run(g, 0.2);
    expect(g.phase).toBe(after);
  });

  it('the cat lands an unanswered companion bite 1.25 s after the window', () => {
    const s = defaultFishingSnapshot();
    const g = new FishingGame(s, () => 0.5);
    g.triggerBite('salmon');
    run(g, 3.2 + 1.3);
    expect(g.phase).toBe('caught');
    expect(s.dexCounts.salmon).toBe(1);
    expect(s.treatBag.salmon).toBe(3);
    expect(s.perfectCount).toBe(0);
  });

  it('holding the reel over a calm fish lands it', () => {
    const s = normalizeFishingSnapshot({ playMode: 'manual' });
    const g = new FishingGame(s, () => 0.5);
    g.triggerBite('drumstick');
    g.press();
    expect(g.phase).toBe('reeling');
    for (let i = 0; i < 60 * 20 && g.phase === 'reeling'; i++) {
      // Keep the bar's middle on the fish, as a player would.
      if (g.barPos + g.barHeight / 2 < g.fishPos) g.press();
      else g.release();
      g.step(1 / 60);
    }
    expect(g.phase).toBe('caught');
    expect(s.caughtCount).toBe(1);
  });
});

describe('casts and rewards', () => {
  it('a stop with the bobber in the water gives the cast back, after the bite it does not', () => {
    const s = focus();
    const g = new FishingGame(s, () => 0.5);
    g.start();
    expect(s.fishingCasts).toBe(4);
    run(g, 1);
    expect(g.phase).toBe('waiting');
    g.stop();
    expect(s.fishingCasts).toBe(5);

    g.start();
    g.triggerBite('drumstick');
    g.stop();
    expect(s.fishingCasts).toBe(4);
  });

  it('the crown brings 20 casts, the rod, and the first-crown choice once', () => {
    const s = focus();
    const g = new FishingGame(s, () => 0.5);
    g.triggerBite('crown');
    g.finishCatch(true);
    expect(s.fishingCasts).toBe(25);
    expect([s.crownUnlocked, s.goldRodUnlocked, s.useGoldRod]).toEqual([true, true, true]);
    expect(g.crownChoicePending).toBe(true);
    expect(g.cues.at(-1)).toMatchObject({ kind: 'caught', id: 'crown', firstCrown: true });
    g.resolveCrownChoice();
    g.triggerBite('crown');
    g.finishCatch(true);
    expect(s.fishingCasts).toBe(45);
    expect(g.cues.at(-1)).toMatchObject({ firstCrown: false });
  });

  it.each([
    [0.95, false, true, 2],
    [0.9, false, true, 1],
    [0.95, true, true, 1],
    [0.95, false, false, 1],
  ])('power %s, by cat %s, perfect %s puts %s treats in the bag', (power, byCat, perfect, n) => {
    const s = defaultFishingSnapshot();
    const g = new FishingGame(s, () => 0.5);
    g.triggerBite('lobster');
    g.castPower = power;
    g.isPerfect = perfect;
    g.finishCatch(byCat);
    expect(s.treatBag.lobster).toBe(2 + n);
  });
});

describe('snapshots', () => {
  it('moves ingredients into the bag and unlocks the rod with a caught crown', () => {
    const s = normalizeFishingSnapshot({
      ingredients: { salmon: 3 },
      treatBag: { salmon: 1 },
      useGoldRod: false,
      dexCounts: { crown: 1 },
    });
    expect(s.treatBag).toEqual({ chicken: 2, salmon: 4, lobster: 2 });
    expect(s.ingredients).toEqual({ chicken: 0, salmon: 0, lobster: 0 });
    expect([s.crownUnlocked, s.goldRodUnlocked, s.useGoldRod]).toEqual([true, true, true]);
  });

  it('a blank local copy keeps the native progress, counters take the larger', () => {
    const native = { ruleMode: 'focus', fishingCasts: 9, caughtCount: 4, treatBag: { lobster: 7 } };
    const m = mergeFishingSnapshots(native, { caughtCount: 0, fishingCasts: 1 });
    expect([m.ruleMode, m.fishingCasts, m.caughtCount, m.treatBag.lobster]).toEqual([
      'focus',
      9,
      4,
      7,
    ]);
    const both = mergeFishingSnapshots({ caughtCount: 4 }, { caughtCount: 2, fishingCasts: 3 });
    expect([both.caughtCount, both.fishingCasts]).toEqual([4, 3]);
  });

  it('treats come from the bag first', () => {
    const s = normalizeFishingSnapshot({ treatBag: { chicken: 0 }, ingredients: {} });
    expect(hasTreat(s, 'chicken')).toBe(false);
    expect(consumeTreat(s, 'chicken')).toBe(false);
    expect(consumeTreat(s, 'salmon')).toBe(true);
    expect(s.treatBag.salmon).toBe(1);
  });
});
