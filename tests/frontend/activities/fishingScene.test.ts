import { describe, expect, it, vi } from 'vitest';
import { FishingScene, type FishingSceneHost } from '../../../frontend/src/activities/fishingScene';
import { normalizeFishingSnapshot } from '../../../frontend/src/activities/fishingState';
import { pondCentre } from '../../../frontend/src/activities/fishingPond2d';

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
  const host: FishingSceneHost = {
    canvas: document.getElementById('hud') as HTMLCanvasElement,
    topBar: document.getElementById('bar')!,
    crownChoice: document.getElementById('choice'),
    window: win,
    translate: (k, v) => (v ? `${k} ${JSON.stringify(v)}` : k),
    playSound: (k) => sounds.push(k),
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

describe('the 2D pond', () => {
  it.each([
    // cat centre x, pier y, stage height, centre
    [200, 200, 440, { x: 212, y: 304 }],
    [200, 300, 440, { x: 212, y: 356 }],
  ])('cat at %s on a pier at %s (height %s) puts the pond at %o', (cx, pier, h, want) => {
    expect(pondCentre(cx, pier, h)).toEqual(want);
  });
});
