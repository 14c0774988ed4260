import { describe, expect, it } from 'vitest';
import {
  CAFE_STORAGE_KEY,
  DRINKS,
  chooseNextDrink,
  defaultCafeStore,
  drinkById,
  loadCafeStore,
  normalizeCafeStore,
} from '../../../frontend/src/cafe/catalogue';
import {
  CafeCore,
  type CafeSound,
  COUNTER_FULL_BANNER,
  TRAY_FULL_BANNER,
} from '../../../frontend/src/cafe/cafeCore';

function makeCore(opts: { today?: string; random?: () => number; store?: unknown } = {}) {
  let now = new Date(opts.today ?? '2026-12-16T10:00:00');
  const store = normalizeCafeStore(opts.store ?? null, '2026-12-16');
  const sounds: CafeSound[] = [];
  const banners: string[] = [];
  let saves = 0;
  const core = new CafeCore({
    store,
    random: opts.random ?? (() => 0),
    now: () => now,
    bannerUp: () => false,
    cues: {
      sound: (k) => sounds.push(k),
      banner: (t) => banners.push(t),
      glyphs: () => {},
      happy: () => {},
      phaseChanged: () => {},
      save: () => saves++,
    },
  });
  const run = (seconds: number, privacy = false, studioOpen = false) => {
    for (let t = 0; t < seconds - 1e-9; t += 0.05) core.step(0.05, { privacy, studioOpen });
  };
  return {
    core,
    store,
    sounds,
    banners,
    run,
    saves: () => saves,
    setNow: (d: string) => (now = new Date(d)),
  };
}

describe('café store', () => {
  it('keeps only what is valid and only today’s counters', () => {
    const s = normalizeCafeStore(
      {
        todayDate: '2026-12-15',
        todayCups: 4,
        totalCups: 9.7,
        typingBoostKeys: 50,
        selectedDrinkId: 'gone_drink',
        ambientMode: 'thunder',
        drinkCounts: { paw_latte: 2, boba_milk: 'x' },
        todayLog: [{ drinkId: 'paw_latte', time: '09:00' }],
        traySlots: ['paw_latte', 'nope', 'boba_milk', 'extra'],
      },
      '2026-12-16',
    );
    expect(s).toEqual({
      ...defaultCafeStore('2026-12-16'),
      totalCups: 9,
      drinkCounts: { paw_latte: 2 },
      traySlots: ['paw_latte', null, 'boba_milk'],
    });
    const kept = normalizeCafeStore(
      {
        todayDate: '2026-12-16',
        todayCups: 2,
        todayLog: Array(30).fill({ drinkId: 'a', time: '1' }),
      },
      '2026-12-16',
    );
    expect(kept.todayCups).toBe(2);
    expect(kept.todayLog).toHaveLength(24);
  });

  it('falls back to defaults on unreadable storage', () => {
    const storage = { getItem: (k: string) => (k === CAFE_STORAGE_KEY ? '{bad' : null) } as Storage;
    expect(loadCafeStore(storage, '2026-12-16')).toEqual(defaultCafeStore('2026-12-16'));
  });

  it('chooses drinks by the day’s rules', () => {
    const s = defaultCafeStore('2026-12-16');
    // First cup of the day: a drink with art that is not secret.
    for (const r of [0, 0.5, 0.999]) {
      const d = chooseNextDrink(s, () => r);
      expect(d.art).not.toBeNull();
      expect(d.rarity).not.toBe('secret');
    }
    s.todayCups = 1;
    for (const d of DRINKS.slice(0, 11)) s.drinkCounts[d.id] = 1;
    // Only the secret one is unseen: it is chosen whatever the dice say.
    expect(chooseNextDrink(s, () => 0.1).id).toBe('midnight_special');
    s.drinkCounts.midnight_special = 1;
    expect(chooseNextDrink(s, () => 0.999).id).toBe('midnight_special');
    s.selectedDrinkId = 'boba_milk';
    expect(chooseNextDrink(s, () => 0).id).toBe('boba_milk');
  });
});

describe('café brewing', () => {
  it('brews, serves with a bell and records the cup, and grinds the next', () => {
    const t = makeCore();
    const first = t.core.drink;
    expect(first.art).not.toBeNull();
    t.core.start();
    t.run(20.1);
    expect(t.core.phase).toBe('pouring');
    expect(t.core.progress()).toBeCloseTo(20 / 86, 2);
    t.run(42.1 + 24.1);
    expect(t.core.phase).toBe('serving');
    t.run(0.4);
    expect(t.sounds).toContain('bell');
    expect(t.store.todayCups).toBe(1);
    expect(t.store.todayLog[0]).toEqual({ drinkId: first.id, time: '10:00' });
    expect(t.banners[0]).toBe(
      `叮咚~ ${first.emoji} ${first.name} · ${first.artName}拉花（已放右边）`,
    );
    t.run(4.5);
    expect(t.core.phase).toBe('grinding');
    expect(t.store.traySlots).toEqual([first.id, null, null]);
  });

  it('froths a drink without art for 14 s, offers no studio, and its bar reaches 1 smoothly', () => {
    const t = makeCore({ store: { selectedDrinkId: 'morning_iced' } });
    t.core.start();
    t.run(62.2);
    expect(t.core.phase).toBe('frothing');
    expect(t.core.canPaint()).toBe(false);
    t.run(13.7);
    expect(t.core.progress()).toBeGreaterThan(0.99);
    t.run(0.3);
    expect(t.core.phase).toBe('serving');
  });

  it('waits with a full tray; sipping a cup empties its place and resumes the interrupted brew', () => {
    const t = makeCore({ store: { traySlots: ['paw_latte', 'boba_milk', null] } });
    t.core.start();
    t.run(10);
    expect(t.core.sip(1)).toBe(true);
    expect(t.core.phase).toBe('sipping');
    t.run(8.65);
    expect(t.sounds.filter((s) => s === 'sip')).toHaveLength(3);
    expect(t.store.traySlots).toEqual(['paw_latte', null, null]);
    expect(t.core.phase).toBe('grinding');
    expect(t.core.phaseTime).toBeCloseTo(10, 1);

    const full = makeCore({ store: { traySlots: ['paw_latte', 'boba_milk', 'peach_fizz'] } });
    full.core.start();
    expect(full.core.phase).toBe('waiting');
    full.run(100);
    expect(full.core.phase).toBe('waiting');
    full.core.counterPress();
    expect(full.banners).toEqual([COUNTER_FULL_BANNER]);
    full.core.sip(0);
    full.run(8.7);
    expect(full.core.phase).toBe('grinding');
    expect(full.store.traySlots).toEqual([null, 'boba_milk', 'peach_fizz']);
  });

  it('fills the tray and then waits with its banner', () => {
    const t = makeCore({ store: { traySlots: ['paw_latte', 'boba_milk', null] } });
    t.core.start();
    t.run(86.3 + 4.9);
    expect(t.core.phase).toBe('waiting');
    expect(t.banners.at(-1)).toBe(TRAY_FULL_BANNER);
  });

  it.each([
    ['a key', (c: CafeCore) => void c.typing(false, false), 0.08],
    ['a counter press', (c: CafeCore) => c.counterPress(), 1],
    ['a pat', (c: CafeCore) => c.pat(), 0.8],
  ])('%s speeds the brew', (_name, act, gain) => {
    const t = makeCore();
    t.core.start();
    t.run(5);
    const before = t.core.phaseTime;
    act(t.core);
    expect(t.core.phaseTime - before).toBeCloseTo(gain, 5);
  });

  it('stands still in privacy mode and ignores keys there', () => {
    const t = makeCore();
    t.core.start();
    t.run(3, true);
    expect(t.core.phaseTime).toBe(0);
    expect(t.core.typing(true, false)).toBeNull();
    expect(t.store.typingBoostKeys).toBe(0);
    t.run(3, false, true);
    expect(t.core.phaseTime).toBe(0);
  });

  it('clamps each frame between 1 ms and 50 ms', () => {
    const t = makeCore();
    t.core.start();
    t.core.step(5, { privacy: false, studioOpen: false });
    expect(t.core.phaseTime).toBeCloseTo(0.05, 6);
    t.core.step(0, { privacy: false, studioOpen: false });
    expect(t.core.phaseTime).toBeCloseTo(0.051, 6);
  });

  it('resets today’s counters after midnight at the next key or cup', () => {
    const t = makeCore({
      store: { todayDate: '2026-12-16', todayCups: 5, typingBoostKeys: 7, totalCups: 5 },
    });
    t.core.start();
    t.setNow('2026-12-17T00:01:00');
    t.core.typing(false, false);
    expect(t.store).toMatchObject({
      todayDate: '2026-12-17',
      todayCups: 0,
      typingBoostKeys: 1,
      totalCups: 5,
    });
  });

  it('serves a studio picture at once and remembers it on the tray', () => {
    const t = makeCore({ store: { selectedDrinkId: 'paw_latte' } });
    t.core.start();
    t.run(62.6);
    expect(t.core.canPaint()).toBe(true);
    const picture = { drawn: true };
    t.core.finishArt(picture, true);
    expect(t.core.phase).toBe('serving');
    expect(t.banners[0]).toBe(`🎨 联手拉花完成！🐾 ${drinkById('paw_latte').name}`);
    t.run(4.85);
    expect(t.core.trayArt[0]).toBe(picture);
  });
});
