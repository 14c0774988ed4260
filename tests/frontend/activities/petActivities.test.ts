// Treat feeding and the fishing relay on the pet page, with a fake page and engine.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PetActivities } from '../../../frontend/src/pet/activities';
import type { PetController } from '../../../frontend/src/pet/controller';
import { normalizeFishingSnapshot } from '../../../frontend/src/activities/fishingState';

interface Status {
  active: boolean;
  flavor: string;
  fedCount: number;
  autoDemo?: boolean;
  amount?: number;
  phase?: string;
}

function fakeEngine() {
  const engine = {
    started: [] as string[],
    status: { active: false, flavor: 'chicken', fedCount: 0 } as Status,
    onTreatUpdate: null as ((s: Status) => void) | null,
    startTreatMode(f: string) {
      this.started.push(f);
      this.status = { ...this.status, active: true, flavor: f };
    },
    stopTreatMode() {
      this.status = { ...this.status, active: false };
    },
    getTreatStatus() {
      return this.status;
    },
    report(s: Partial<Status>) {
      this.status = { ...this.status, ...s };
      this.onTreatUpdate?.(this.status);
    },
  };
  return engine;
}

function setup(fishing: unknown = {}) {
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  const engine = fakeEngine();
  const page = {
    settings: { treatFlavor: 'tuna', catBreed: 'black' },
    privacy: false,
    loaded: true,
    peekEdge: 'none',
    bridge: {
      invoke(command: string, args: Record<string, unknown> = {}) {
        calls.push({ command, args });
        return Promise.resolve(null);
      },
    },
    parts: {
      menu: { isOpen: () => false, close: () => {} },
      activities: { closeTailPicker: () => {} },
      bubbles: { syncExternalActivityState: () => {} },
    },
    activeEngine: () => engine,
    bothEngines: () => [engine],
  } as unknown as PetController;
  const acts = new PetActivities({
    page: () => page,
    document,
    window,
    storage: null,
    translate: (k) => k,
  });
  acts.fishing = normalizeFishingSnapshot(fishing);
  const sent = (command: string) => calls.filter((c) => c.command === command);
  return { acts, engine, page, calls, sent };
}

describe('treat feeding', () => {
  beforeEach(() => {
    document.body.innerHTML =
      '<canvas id="pet-canvas"></canvas><div id="treat-hud-pill" class="hidden"><span id="treat-hud-text"></span></div>';
  });

  it('a tuna setting feeds chicken', () => {
    const { acts, engine, sent } = setup();
    acts.startTreat(undefined);
    expect(engine.started).toEqual(['chicken']);
    expect(sent('set_treat_active').at(-1)?.args).toEqual({ active: true });
    expect(document.getElementById('pet-canvas')?.classList.contains('treat-mode')).toBe(true);
    expect(document.getElementById('treat-hud-pill')?.classList.contains('hidden')).toBe(false);
  });

  it('without that treat in the bag nothing starts', () => {
    const { acts, engine, sent } = setup({ treatBag: { chicken: 0 } });
    acts.startTreat('chicken');
    expect(engine.started).toEqual([]);
    expect(sent('set_treat_active').map((c) => c.args)).toEqual([{ active: false }]);
  });

  it('one fed treat is recorded once, uses the bag and brings lucky casts', () => {
    const { acts, engine, sent } = setup();
    acts.startTreat('salmon');
    engine.report({ fedCount: 1, flavor: 'salmon' });
    engine.report({ fedCount: 1, flavor: 'salmon', phase: 'afterglow' });
    expect(sent('record_treat_fed').map((c) => c.args)).toEqual([{ flavor: 'salmon' }]);
    expect(acts.fishing.treatBag.salmon).toBe(1);
    expect(acts.fishing.luckyCastsLeft).toBe(3);
    expect(sent('sync_fishing_state').length).toBeGreaterThan(0);
  });

  it('the demonstration feeds nothing', () => {
    const { acts, engine, sent } = setup();
    acts.startTreat('chicken');
    engine.report({ fedCount: 1, autoDemo: true });
    expect(sent('record_treat_fed')).toEqual([]);
  });

  it('the engine ending the treat ends treat mode', () => {
    const { acts, engine, sent } = setup();
    acts.startTreat('chicken');
    engine.report({ active: false });
    expect(acts.treatMode()).toBe(false);
    expect(sent('set_treat_active').at(-1)?.args).toEqual({ active: false });
  });
});

describe('menu fishing commands on the page', () => {
  it.each([
    [{ action: 'set-rule-mode', mode: 'anti-slack' }, 'ruleMode', 'focus'],
    [{ action: 'set-typing-count', enabled: false }, 'ruleMode', 'casual'],
    [{ action: 'set-play-mode', mode: 'sideways' }, 'playMode', 'companion'],
    [{ action: 'set-play-mode', mode: 'manual' }, 'playMode', 'manual'],
    [{ action: 'toggle-crown', wear: true }, 'wearCrown', false],
  ])('%o sets %s to %s', (cmd, key, value) => {
    const { acts } = setup({ ruleMode: 'focus' });
    acts.fishingCommand(cmd);
    expect((acts.fishing as unknown as Record<string, unknown>)[key]).toBe(value);
  });

  it('counts typing towards casts only in focus mode and syncs an earned cast at once', () => {
    const { acts, sent } = setup({ ruleMode: 'focus', typingProgress: 498 });
    acts.countFishingKey(65);
    expect(sent('sync_fishing_state')).toEqual([]);
    acts.countFishingKey(65);
    expect(acts.fishing.fishingCasts).toBe(6);
    expect(sent('sync_fishing_state').length).toBe(1);
  });
});

describe('start-up', () => {
  it('takes the native records, merged with what the page stored', () => {
    const { acts } = setup();
    const start = acts.adoptStartState(
      { caughtCount: 3, ruleMode: 'focus' },
      { totalSeconds: 700, sessionsCount: 2 },
    );
    expect(start.fishing).toMatchObject({ caughtCount: 3, ruleMode: 'focus', active: false });
    expect(start.knitting).toMatchObject({ totalSeconds: 700, sessionsCount: 2, enabled: true });
    expect(acts.adoptStartState(null, null).knitting).toMatchObject({ totalSeconds: 0 });
  });
});

describe('knitting on the page', () => {
  // One page per case: no channel between the cases' pages.
  beforeEach(() => void vi.stubGlobal('BroadcastChannel', undefined));
  afterEach(() => void vi.unstubAllGlobals());

  function knitSetup(fishing: unknown = {}) {
    document.body.innerHTML =
      '<canvas id="pet-canvas"></canvas><div id="treat-hud-pill" class="hidden"><span id="treat-hud-text"></span></div>' +
      '<div id="santa-hat-bubble" class="hidden"><span id="santa-hat-bubble-text"></span><button id="btn-santa-hat-bubble-close"></button></div>';
    const t = setup(fishing);
    const e3 = {
      onKnittingChange: null as ((s: unknown, r: string) => void) | null,
      states: [] as unknown[],
      crowns: [] as boolean[],
      setKnittingState(s: unknown) {
        this.states.push(s);
      },
      setCrownVisible(on: boolean) {
        this.crowns.push(on);
      },
    };
    const p = t.page as unknown as Record<string, unknown>;
    p.engine3d = () => e3;
    p.engine2d = () => null;
    p.bothEngines = () => [t.engine, e3];
    const parts = p.parts as Record<string, Record<string, unknown>>;
    parts.notices = { layoutBubbles: () => {} };
    const reapply = vi.fn();
    parts.engines = { reapply };
    parts.activities!.tailPickerOpen = () => false;
    t.acts.adoptStartState(null, {});
    t.acts.attachKnitting(e3 as never);
    const bubbleShown = () =>
      !document.getElementById('santa-hat-bubble')!.classList.contains('hidden');
    const report = (reason: string, state: object) => e3.onKnittingChange!(state, reason);
    return { ...t, e3, bubbleShown, report, reapply };
  }

  it('syncs start, stop and the hat at once, progress at most every 15 s', () => {
    vi.useFakeTimers();
    try {
      const t = knitSetup();
      const synced = () => t.sent('sync_knitting_state').length;
      t.report('start', { totalSeconds: 10, sessionsCount: 1 });
      expect(synced()).toBe(1);
      t.report('progress', { totalSeconds: 12, sessionsCount: 1 });
      vi.advanceTimersByTime(14_000);
      t.report('progress', { totalSeconds: 26, sessionsCount: 1 });
      expect(synced()).toBe(1);
      vi.advanceTimersByTime(1_500);
      t.report('progress', { totalSeconds: 27.5, sessionsCount: 1 });
      expect(synced()).toBe(2);
      t.report('stop', { totalSeconds: 28, sessionsCount: 1 });
      expect(synced()).toBe(3);
      expect(t.sent('sync_knitting_state').at(-1)!.args.snapshot).toMatchObject({
        totalSeconds: 28,
        sessionsCount: 1,
      });
    } finally {
      vi.useRealTimers();
    }
  });

  it('the finished hat takes the crown off and shows the bubble, which other activities hide', () => {
    const t = knitSetup({ crownUnlocked: true, wearCrown: true });
    t.report('unlocked', {
      totalSeconds: 5400,
      santaHatUnlocked: true,
      wearSantaHat: true,
      sessionsCount: 4,
    });
    expect(t.acts.fishing.wearCrown).toBe(false);
    expect(t.sent('sync_fishing_state').at(-1)!.args.snapshot).toMatchObject({ wearCrown: false });
    expect(t.acts.hatWorn()).toBe(true);
    expect(t.bubbleShown()).toBe(true);
    t.acts.startTreat('chicken');
    expect(t.bubbleShown()).toBe(false);
    t.acts.endTreat();
    expect(t.bubbleShown()).toBe(true);
  });

  it('the close mark dismisses the bubble, tells the 3D engine and syncs', () => {
    const t = knitSetup();
    t.report('unlocked', { totalSeconds: 5400, santaHatUnlocked: true, wearSantaHat: true });
    document.getElementById('btn-santa-hat-bubble-close')!.click();
    expect(t.bubbleShown()).toBe(false);
    expect(t.e3.states.at(-1)).toMatchObject({ santaHatBubbleDismissed: true });
    expect(t.sent('sync_knitting_state').at(-1)!.args.snapshot).toMatchObject({
      santaHatBubbleDismissed: true,
    });
  });

  it('a worn crown from the menu takes the hat off everywhere', () => {
    const t = knitSetup({ crownUnlocked: true });
    t.report('unlocked', { totalSeconds: 5400, santaHatUnlocked: true, wearSantaHat: true });
    t.acts.fishingCommand({ action: 'toggle-crown', wear: true });
    expect(t.acts.knitting.wearSantaHat).toBe(false);
    expect(t.e3.states.at(-1)).toMatchObject({ wearSantaHat: false });
    expect(t.e3.crowns.at(-1)).toBe(true);
    expect(t.sent('sync_knitting_state').at(-1)!.args.snapshot).toMatchObject({
      wearSantaHat: false,
    });
  });

  it.each([
    ['progress', 0],
    ['start', 0],
    ['hat', 1],
    ['unlocked', 1],
  ])('a %s report re-applies the look on screen %i times', (reason, times) => {
    const t = knitSetup();
    t.report(reason, { totalSeconds: 5400, santaHatUnlocked: true, wearSantaHat: true });
    expect(t.reapply).toHaveBeenCalledTimes(times);
  });

  it('a hat worn from another page re-applies the look; so does the crown from the menu', () => {
    const t = knitSetup({ crownUnlocked: true });
    t.acts.applyExternalKnitting({ totalSeconds: 5400, wearSantaHat: true });
    expect(t.acts.hatWorn()).toBe(true);
    expect(t.reapply).toHaveBeenCalledTimes(1);
    t.acts.fishingCommand({ action: 'toggle-crown', wear: true });
    expect(t.reapply).toHaveBeenCalledTimes(2);
    expect(t.acts.crownWorn()).toBe(true);
  });

  it.each([
    ['the crown', { crownUnlocked: true, wearCrown: true }, {}],
    ['the Santa hat', {}, { totalSeconds: 5400, wearSantaHat: true }],
  ])('a newly chosen head-top piece takes off %s and syncs it', (_n, fishing, knitting) => {
    const t = knitSetup(fishing);
    t.acts.applyExternalKnitting(knitting);
    t.acts.headTopChosen();
    expect([t.acts.crownWorn(), t.acts.hatWorn()]).toEqual([false, false]);
    if ('wearCrown' in fishing) {
      expect(t.e3.crowns.at(-1)).toBe(false);
      expect(t.sent('sync_fishing_state').at(-1)!.args.snapshot).toMatchObject({
        wearCrown: false,
      });
    } else {
      expect(t.e3.states.at(-1)).toMatchObject({ wearSantaHat: false });
      expect(t.sent('sync_knitting_state').at(-1)!.args.snapshot).toMatchObject({
        wearSantaHat: false,
      });
    }
  });
});

describe('head wear while fishing', () => {
  it.each([
    ['black', { headTop: 'witch-hat' }, true],
    ['black', { customSlotMeta: { headTop: { id: 'painted', imageHash: 'ab' } } }, true],
    ['black', { communitySlotMeta: { headTop: { id: 'c-1', shortCode: 'PLA-1' } } }, true],
    ['black', { headTop: null, neck: 'bow', customSlotMeta: { neck: { id: 'scarf' } } }, false],
    ['black', null, false],
    ['rivad', { headTop: 'witch-hat' }, true],
    ['fintoro', { headTop: 'witch-hat' }, false],
  ])('a %s cat wearing %o wears its own head piece: %s', (breed, worn, want) => {
    const { acts, page } = setup();
    page.settings.catBreed = breed;
    (page as unknown as { wardrobe: unknown }).wardrobe = { activeAccessories: worn };
    expect(acts.wearsHeadPiece()).toBe(want);
  });
});

describe('fishing on the 2D cat, seen from the page', () => {
  function start2D(fishing: unknown = {}) {
    document.body.innerHTML =
      '<canvas id="pet-canvas"></canvas><canvas id="fishing-hud-canvas" class="hidden"></canvas>' +
      '<div id="fishing-top-bar" class="hidden"></div><div id="fishing-crown-choice" class="hidden"></div>';
    const hud = document.getElementById('fishing-hud-canvas') as HTMLCanvasElement;
    hud.getContext = (() => null) as typeof hud.getContext;
    Object.defineProperty(hud, 'clientWidth', { value: 420 });
    Object.defineProperty(hud, 'clientHeight', { value: 440 });
    const t = setup(fishing);
    const hooks: unknown[] = [];
    const e2 = {
      crowns: [] as boolean[],
      setFishing2DHook: (h: unknown) => void hooks.push(h),
      getLogicalViewportTransform: () => ({ scale: 1, offsetX: 0, offsetY: 0, dpr: 1 }),
      setCrownVisible(on: boolean) {
        this.crowns.push(on);
      },
      setSantaHatVisible() {},
    };
    const p = t.page as unknown as Record<string, unknown>;
    Object.assign(t.page.settings, { renderMode: '2d' });
    p.wardrobe = {};
    p.soundAllowed = () => false;
    p.is3DShown = () => false;
    p.engine2d = () => e2;
    p.engine3d = () => null;
    p.bothEngines = () => [e2];
    const parts = p.parts as Record<string, Record<string, unknown>>;
    const reapply = vi.fn();
    parts.engines = { reapply, isUnavailable: () => false, refresh: () => {} };
    parts.activities!.cafeWants3D = () => false;
    parts.activities!.tailPickerOpen = () => false;
    t.acts.fishingCommand({ action: 'start' });
    expect(t.acts.fishingActive()).toBe(true);
    const pond = hooks[0] as { drawBackground(info: unknown): void } | undefined;
    return { ...t, e2, reapply, pond, hud };
  }

  it('the crown put on or taken off in the game re-applies the look and syncs', () => {
    const t = start2D({ crownUnlocked: true });
    t.acts.fishingCommand({ action: 'toggle-crown', wear: true });
    expect(t.reapply).toHaveBeenCalledTimes(1);
    expect(t.e2.crowns.at(-1)).toBe(true);
    expect(t.sent('sync_fishing_state').at(-1)!.args.snapshot).toMatchObject({ wearCrown: true });
    t.acts.fishingCommand({ action: 'toggle-crown', wear: false });
    expect(t.reapply).toHaveBeenCalledTimes(2);
    expect(t.e2.crowns.at(-1)).toBe(false);
    t.acts.stopFishing();
  });

  it('the menu opens beside the drawn pond while fishing, and anywhere after', () => {
    const t = start2D();
    // Nothing drawn yet: no bounds to give.
    expect(t.acts.fishingVisualBounds()).toBeNull();
    const ctx = new Proxy(
      {},
      { get: (_t, k) => (k === 'createRadialGradient' ? () => ({ addColorStop() {} }) : () => {}) },
    );
    t.pond!.drawBackground({
      ctx,
      dt: 1 / 60,
      catCenterX: 200,
      catBaseY: 200,
      logicalH: 440,
      headX: 200,
      headY: 120,
      isFintoro: false,
    });
    expect(t.acts.fishingVisualBounds()).toEqual({ left: 76, right: 348 });
    t.acts.stopFishing();
    expect(t.acts.fishingVisualBounds()).toBeNull();
  });
});
