import { describe, expect, it, vi } from 'vitest';
import { FishingScene, type FishingSceneHost } from '../../../frontend/src/activities/fishingScene';
import { normalizeFishingSnapshot } from '../../../frontend/src/activities/fishingState';
import { Pond2D, pondCentre } from '../../../frontend/src/activities/fishingPond2d';
import { FishingGame, GAME_2D } from '../../../frontend/src/activities/fishingGame';
import type { FishingDrawContext } from '../../../frontend/src/engine2d/engine';

/** A scene on this page whose frames the test runs by hand. */
function harness(snapshot = normalizeFishingSnapshot({ playMode: 'companion' })) {
  document.body.innerHTML =
    '<canvas id="hud"></canvas><div id="bar" class="activity-top-bar"></div><div id="choice" class="activity-dialog hidden"></div>';
  let pending: FrameRequestCallback | null = null;
  let now = 0;
  const win = Object.assign(Object.create(window), {
    requestAnimationFrame: (cb: FrameRequestCallback) => ((pending = cb), 1),
    cancelAnimationFrame: () => (pending = null),
    setTimeout: (fn: () => void) => (fn(), 0),
    addEventListener: window.addEventListener.bind(window),
    removeEventListener: window.removeEventListener.bind(window),
  }) as Window;
  const sounds: string[] = [];
  const sound = {
    play: (k: string) => void sounds.push(k),
    setDisplaySleeping: vi.fn(),
    close: vi.fn(),
  };
  const host: FishingSceneHost = {
    canvas: document.getElementById('hud') as HTMLCanvasElement,
    topBar: document.getElementById('bar')!,
    crownChoice: document.getElementById('choice'),
    window: win,
    translate: (k, v) => (v ? `${k} ${JSON.stringify(v)}` : k),
    sound,
    onSnapshotChange: vi.fn(),
    onExitRequested: vi.fn(),
    onWearCrownChange: vi.fn(),
    isPaused: () => false,
    random: () => 0.5,
  };
  // The page has no drawing here; the scene's state is read from the canvas's data.
  host.canvas.getContext = (() => null) as typeof host.canvas.getContext;
  const scene = new FishingScene(host, snapshot);
  const run = (seconds: number) => {
    for (let t = 0; t < seconds; t += 1 / 30) {
      now += 1000 / 30;
      const cb = pending;
      pending = null;
      cb?.(now);
    }
  };
  return {
    scene,
    host,
    run,
    sounds,
    sound,
    data: () => host.canvas.dataset,
    drive: null as ((dt: number) => void) | null,
  };
}

describe('the fishing scene', () => {
  it('a crown landed by the cat shows its card and the first-crown choice; Wear Now wears it', () => {
    const h = harness();
    h.scene.start();
    h.scene.triggerBite('crown');
    h.run(4.5 + 1.25 + 0.2);
    expect(h.data().phase).toBe('caught');
    expect(h.data().card).toBe('crown');
    const choice = h.host.crownChoice!;
    expect(choice.classList.contains('hidden')).toBe(false);
    expect(choice.textContent).toContain('fishing.crown_choice_first');
    (choice.querySelector('.pl-crown-choice-btn.wear') as HTMLButtonElement).click();
    expect(h.host.onWearCrownChange).toHaveBeenCalledWith(true);
    expect(h.scene.getSnapshot().wearCrown).toBe(true);
    expect(choice.classList.contains('hidden')).toBe(true);
    expect(h.sounds).toContain('crownWorn');
  });

  it('a change of language rewrites the bar and an open crown choice', () => {
    const h = harness();
    h.scene.start();
    h.scene.triggerBite('crown');
    h.run(4.5 + 1.25 + 0.2);
    const texts = () => [
      h.host.topBar.querySelector('.pl-fish-exit-btn')!.textContent,
      h.host.crownChoice!.querySelector('span')!.textContent,
    ];
    expect(texts()).toEqual(['fishing.bar_exit', 'fishing.crown_choice_first {"casts":20}']);
    h.host.translate = (k) => `de:${k}`;
    h.scene.refreshLocale();
    expect(texts()).toEqual(['de:fishing.bar_exit', 'de:fishing.crown_choice_first']);
  });

  it('the card lasts 3.5 s and is gone with the next bite', () => {
    const h = harness(normalizeFishingSnapshot({ playMode: 'manual' }));
    h.scene.start();
    h.scene.triggerBite('salmon');
    h.scene.game.finishCatch(true);
    h.run(0.1);
    expect(h.data().card).toBe('salmon');
    h.run(3.5);
    expect(h.data().card).toBeUndefined();
    h.scene.triggerBite('salmon');
    h.scene.game.finishCatch(true);
    h.run(0.1);
    h.scene.triggerBite('drumstick');
    h.run(0.05);
    expect(h.data().card).toBeUndefined();
  });

  it.each([
    // rule mode, casts, pill, empty
    ['casual', 0, '🎣 ∞', false],
    ['focus', 0, '🎣 ×0', true],
    ['focus', 3, '🎣 ×3', false],
  ] as const)('%s mode with %s casts reads %s', (ruleMode, fishingCasts, text, empty) => {
    const h = harness(normalizeFishingSnapshot({ ruleMode, fishingCasts, playMode: 'manual' }));
    h.scene.start();
    const pill = h.host.topBar.querySelector('.pl-fish-casts-pill')!;
    expect(pill.textContent).toBe(text);
    expect(pill.classList.contains('empty')).toBe(empty);
    expect(!!h.host.topBar.querySelector('.pl-fish-typing-prog')).toBe(ruleMode === 'focus');
  });

  it('out of casts a press shows the notice banner; the escape banner names why', () => {
    const h = harness(
      normalizeFishingSnapshot({ ruleMode: 'focus', fishingCasts: 0, playMode: 'manual' }),
    );
    h.scene.start();
    h.run(0.05);
    expect(h.data().banner).toMatch(/^fishing.notice_no_casts_typing/);
    const m = harness(normalizeFishingSnapshot({ playMode: 'manual' }));
    m.scene.start();
    m.scene.triggerBite('drumstick');
    m.run(2.4);
    expect(m.data().phase).toBe('escaped');
    expect(m.data().banner).toBe('fishing.escape_missed_bite');
  });
});

describe('the tool bar over the 3D pond', () => {
  it.each([
    // window width, bar width, scale
    [150, 400, 0.52],
    [300, 250, 1],
    [220, 260, 0.808],
  ])('a %s px window with a %s px bar scales it by %s', (width, barWidth, scale) => {
    const h = harness();
    Object.defineProperty(h.host.canvas, 'clientWidth', { value: width });
    Object.defineProperty(h.host.canvas, 'clientHeight', { value: 300 });
    Object.defineProperty(h.host.topBar, 'offsetWidth', { value: barWidth });
    const point = () => ({ x: width / 2, y: 200 });
    const stage = {
      bind: (frame: (dt: number) => void) => (h.drive = frame),
      unbind: () => {},
      update: () => {},
      onCue: () => {},
      bobberScreen: point,
      headScreen: point,
      pondFrontScreen: point,
      sceneSpanScreen: () => null,
      setGoldRod: () => {},
      setWearCrown: () => {},
    };
    const scene = new FishingScene({ ...h.host, stage }, normalizeFishingSnapshot({}));
    scene.start();
    h.drive?.(1 / 60);
    expect(h.host.topBar.style.transform).toBe(`translateX(-50%) scale(${scale.toFixed(3)})`);
    // Below the pond's front point, at least 62 % down the window.
    expect(parseFloat(h.host.topBar.style.top)).toBe(208);
  });
});

describe('where the scene is drawn, for the menu', () => {
  const stageWithSpan = (span: { left: number; right: number } | null) => ({
    bind: () => {},
    unbind: () => {},
    update: () => {},
    onCue: () => {},
    bobberScreen: () => ({ x: 0, y: 0 }),
    headScreen: () => ({ x: 0, y: 0 }),
    pondFrontScreen: () => ({ x: 0, y: 0 }),
    sceneSpanScreen: () => span,
    setGoldRod: () => {},
    setWearCrown: () => {},
  });

  it.each([
    // the stage's span, the canvas's left edge on the page, the bounds
    [{ left: 40, right: 260 }, 0, { left: 40, right: 260 }],
    [{ left: -80.4, right: 500 }, 0, { left: 0, right: 300 }],
    [{ left: 40.4, right: 260.6 }, 12, { left: 52, right: 273 }],
    [{ left: 100, right: 139 }, 0, null],
    [{ left: 280, right: 400 }, 0, null],
    [null, 0, null],
  ])('a scene across %o, canvas at %s, gives %o', (span, offset, want) => {
    const h = harness();
    Object.defineProperty(h.host.canvas, 'clientWidth', { value: 300 });
    Object.defineProperty(h.host.canvas, 'clientHeight', { value: 300 });
    h.host.canvas.getBoundingClientRect = () => ({ left: offset, top: 0 }) as DOMRect;
    const scene = new FishingScene(
      { ...h.host, stage: stageWithSpan(span) },
      normalizeFishingSnapshot({}),
    );
    expect(scene.getVisualHorizontalBounds()).toBeNull();
    scene.start();
    expect(scene.getVisualHorizontalBounds()).toEqual(want);
    scene.stop();
    expect(scene.getVisualHorizontalBounds()).toBeNull();
  });
});

describe('holding, sleeping and losing focus', () => {
  it.each([
    ['the display goes to sleep', (h: ReturnType<typeof harness>) => h.scene.onDisplaySleep(true)],
    ['the window loses focus', () => window.dispatchEvent(new Event('blur'))],
  ])('a charge ends without a cast when %s', (_what, interrupt) => {
    const h = harness(normalizeFishingSnapshot({ playMode: 'manual' }));
    h.scene.start();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: ' ' }));
    expect(h.scene.game.phase).toBe('charging');
    interrupt(h);
    expect([h.scene.game.phase, h.scene.game.holding]).toEqual(['idle', false]);
    expect(h.sounds).not.toContain('cast');
    h.scene.stop();
  });

  it('sleep and waking reach the sound; disposing frees it', () => {
    const h = harness();
    h.scene.start();
    h.scene.onDisplaySleep(true);
    h.scene.onDisplaySleep(false);
    expect(h.sound.setDisplaySleeping.mock.calls).toEqual([[true], [false]]);
    expect(h.sound.close).not.toHaveBeenCalled();
    h.scene.dispose();
    expect(h.scene.isActive()).toBe(false);
    expect(h.sound.close).toHaveBeenCalledTimes(1);
  });
});

describe('the 2D pond', () => {
  it.each([
    // cat centre x, pier y, stage height, centre
    [200, 200, 440, { x: 212, y: 304 }],
    [200, 300, 440, { x: 212, y: 356 }],
  ])('cat at %s on a pier at %s (height %s) puts the pond at %o', (cx, pier, h, want) => {
    expect(pondCentre(cx, pier, h)).toEqual(want);
  });
});

describe('the 2D scene across the stage', () => {
  /** A 2D context that takes every call and draws nothing. */
  const nullCtx = () =>
    new Proxy(
      {},
      { get: (_t, k) => (k === 'createRadialGradient' ? () => ({ addColorStop() {} }) : () => {}) },
    ) as CanvasRenderingContext2D;

  it.each([
    // whale, cat centre x: the pond sets the right edge; the pier, or the whale's bucket, the left
    [false, 200, { left: 76, right: 348 }],
    [true, 200, { left: 62, right: 348 }],
    [false, 60, { left: -64, right: 208 }],
  ])('whale %s, cat at %s: %o', (whale, cx, want) => {
    const game = new FishingGame(normalizeFishingSnapshot({}), () => 0.5, GAME_2D);
    const pond = new Pond2D({ game, strawHat: () => false, paused: () => false }, whale);
    expect(pond.span()).toBeNull();
    const info = {
      ctx: nullCtx(),
      dt: 1 / 60,
      catCenterX: cx,
      catBaseY: 200,
      logicalH: 440,
      headX: cx,
      headY: 120,
      isFintoro: whale,
    } as unknown as FishingDrawContext;
    pond.drawBackground(info);
    expect(pond.span()).toEqual({ ...want, y: 304 });
  });
});
