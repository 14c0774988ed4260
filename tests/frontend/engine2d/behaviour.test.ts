import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  type BehaviourWorld,
  CatBehaviour,
  type CatSounds,
} from '../../../frontend/src/engine2d/behaviour';
import { Spring, gazeTarget } from '../../../frontend/src/engine2d/mood';
import { idleThresholds, vignetteShape } from '../../../frontend/src/shared/vignettes';
import {
  ShakeDetector,
  StrokeDetector,
  hitTestDrawnZone,
  hitTestSpriteZone,
} from '../../../frontend/src/engine2d/touch';

const FRAME = 16;

/**
 * A cat driven frame by frame on a fake clock: `run(ms)` advances time with vi's fake timers
 * and steps the behaviour once per frame, as the engine's loop does.
 */
function harness(over: Partial<BehaviourWorld> = {}) {
  const sounds: Record<string, number> = {};
  const sound: CatSounds = {
    setPurrIntensity: () => {},
    playBoopSneeze: () => void (sounds.sneeze = (sounds.sneeze ?? 0) + 1),
    playSoftLand: () => void (sounds.land = (sounds.land ?? 0) + 1),
    playDizzy: () => void (sounds.dizzy = (sounds.dizzy ?? 0) + 1),
    playTailFlick: (yowl) =>
      void (sounds[yowl ? 'yowl' : 'flick'] = (sounds[yowl ? 'yowl' : 'flick'] ?? 0) + 1),
  };
  const events: { kind: string; emotion?: string; zone?: string }[] = [];
  const t0 = Date.now();
  const cat = new CatBehaviour(
    {
      wakeAction: () => {},
      wakeAmbient: () => {},
      sync: (e) => events.push(e),
      sounds: () => sound,
      random: () => 0.5,
      now: () => Date.now(),
    },
    t0,
  );
  const world: Omit<BehaviourWorld, 'now' | 'dt' | 'elapsed'> = {
    hour: 14,
    embedded: false,
    drawn: true,
    privacy: false,
    privacyFade: 0,
    typing: false,
    typingEnergy: 0,
    hunch: 0,
    sway: 0,
    lean: 0,
    keyBias: 0,
    realKeys950: 0,
    lastKeyAt: -Infinity,
    lastMouseMoveAt: -Infinity,
    treatActive: false,
    treatTracked: false,
    treatTip: null,
    gamepadLive: false,
    tailReach: 0,
    trackpadTouched: false,
    freezeInMs: Infinity,
    headTop: { x: 210, y: 60 },
    nose: { x: 210, y: 125 },
    spine: (t) => ({ x: 210, y: 60 + 226 * t }),
    headWin: { x: 0.5, y: 0.3 },
    logicalW: 420,
    gazeMode: 'screen',
    anchor: null,
    peekEdge: 'none',
    peekPreview: 'none',
    ...over,
  };
  const keys: number[] = [];
  const run = (ms: number, each?: (now: number) => void) => {
    for (let t = 0; t < ms; t += FRAME) {
      vi.advanceTimersByTime(FRAME);
      const now = Date.now();
      each?.(now);
      while (keys.length && now - keys[0]! > 950) keys.shift();
      cat.step({
        ...world,
        now,
        dt: FRAME / 1000,
        elapsed: (now - t0) / 1000,
        realKeys950: keys.length,
        lastKeyAt: keys.length ? keys[keys.length - 1]! : world.lastKeyAt,
      });
    }
  };
  const press = () => {
    const now = Date.now();
    keys.push(now);
    cat.onKey(now, false, false);
  };
  return { cat, world, run, press, sounds, events, now: () => Date.now() };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

describe('sleep and waking', () => {
  it.each([
    [false, 28_000],
    [true, 20_000],
  ])('embedded %s: awake until %i ms without input, then asleep', (embedded, after) => {
    const h = harness({ embedded });
    h.run(after - 400);
    expect(h.cat.asleep).toBe(false);
    // A grooming or kneading vignette under way finishes first (the longest lasts 3.8 s).
    h.run(4400);
    expect(h.cat.asleep).toBe(true);
  });

  it('a real key wakes a sleeping cat cross; a gentle wake does not', () => {
    const h = harness();
    h.run(30_000);
    expect(h.cat.asleep).toBe(true);
    h.press();
    h.run(100);
    expect(h.cat.asleep).toBe(false);
    expect(h.cat.isCross).toBe(true);

    const g = harness();
    g.run(30_000);
    g.cat.onKey(g.now(), true, false);
    g.run(100);
    expect(g.cat.asleep).toBe(false);
    expect(g.cat.isCross).toBe(false);
  });

  it('an agent thinking keeps the cat awake', () => {
    const h = harness();
    h.cat.setThinking(true);
    h.run(40_000);
    expect(h.cat.asleep).toBe(false);
  });

  it('only the fade into sleep counts as settling: not before or after it, nor with a reaction on top', () => {
    const h = harness();
    const seen = { before: true, fading: false, petted: true, asleep: true };
    h.run(2000);
    seen.before = h.cat.settling(h.now());
    h.cat.triggerSleep(h.now());
    h.run(900, (now) => {
      if (h.cat.sleepAmount > 0.05 && h.cat.sleepAmount < 0.9) {
        seen.fading ||= h.cat.settling(now) && h.cat.actionBusy(now);
      }
    });
    h.cat.petEnergy = 0.5;
    seen.petted = h.cat.settling(h.now());
    expect(h.cat.actionBusy(h.now())).toBe(true);
    h.cat.petEnergy = 0;
    h.run(4000);
    seen.asleep = h.cat.settling(h.now()) || h.cat.actionBusy(h.now());
    expect(seen).toEqual({ before: false, fading: true, petted: false, asleep: false });
  });

  it('sleeping, it sends up a "z" and its amount reaches 1', () => {
    const h = harness();
    h.cat.triggerSleep(h.now());
    h.run(5000);
    expect(h.cat.sleepAmount).toBeGreaterThan(0.99);
    expect(h.cat.particles.some((p) => p.kind === 'z')).toBe(true);
  });
});

describe('annoyance', () => {
  it('ten keys a second turn the cat cross, it calms within 4.5 s and stays calm for 8 s', () => {
    const h = harness();
    let crossAt = -1;
    h.run(12_000, (now) => {
      if (now % 100 < FRAME) h.press();
      if (crossAt < 0 && h.cat.isCross) crossAt = now;
    });
    expect(crossAt).toBeGreaterThan(0);
    // Stop typing: the anger ends, and the same typing cannot bring it back during the cooldown.
    let calmAt = -1;
    h.run(4600, (now) => {
      if (calmAt < 0 && !h.cat.isCross) calmAt = now;
    });
    expect(calmAt).toBeGreaterThan(0);
    expect(calmAt - crossAt).toBeLessThanOrEqual(4500 + FRAME);
    h.run(7000, (now) => {
      if (now % 100 < FRAME) h.press();
    });
    expect(h.cat.isCross).toBe(false);
  });

  it('slow typing never annoys the cat', () => {
    const h = harness();
    h.run(15_000, (now) => {
      if (now % 200 < FRAME) h.press();
    });
    expect(h.cat.isCross).toBe(false);
    expect(h.cat.annoy).toBe(0);
  });
});

describe('idle vignettes', () => {
  it.each([
    // embedded, hour, yawn, doze
    [false, 14, 14_500, 20_500],
    [false, 23, 11_500, 16_000],
    [false, 4, 11_500, 16_000],
    [false, 5, 14_500, 20_500],
    [true, 14, 10_000, 13_500],
  ])('embedded %s at %i h: yawn after %i ms, doze after %i ms', (embedded, hour, yawn, doze) => {
    expect(idleThresholds(embedded, hour)).toEqual({ yawn, doze });
    const h = harness({ embedded, hour });
    const started: { kind: string; at: number }[] = [];
    const t0 = h.now();
    h.run(doze + 4000, (now) => {
      const v = h.cat.vignette;
      if (v && v.start === now - FRAME) started.push({ kind: v.kind, at: v.start - t0 });
    });
    const y = started.find((s) => s.kind === 'yawn');
    const d = started.find((s) => s.kind === 'doze');
    expect(y && y.at).toBeGreaterThanOrEqual(yawn);
    expect(d && d.at).toBeGreaterThanOrEqual(doze);
    // Only a vignette already under way may delay the doze.
    expect(d!.at - doze).toBeLessThan(3800);
  });

  it('a doze nods the head down and back, the yawn opens and closes the mouth', () => {
    expect(vignetteShape('doze', 0.5, 1).nod).toBeGreaterThan(0.9);
    expect(vignetteShape('doze', 0.7, 1).nod).toBeLessThan(0);
    expect(vignetteShape('yawn', 0.5, 1).yawn).toBe(1);
    expect(vignetteShape('yawn', 0, 1).yawn).toBe(0);
    expect(vignetteShape('tilt', 0.5, -1).tilt).toBeCloseTo(-0.19, 5);
  });
});

describe('blinking and gaze', () => {
  it('blinks when calm; a curious cat never blinks', () => {
    const calm = harness();
    let blinked = false;
    calm.run(8000, () => (blinked ||= calm.cat.blinkProgress >= 0));
    expect(blinked).toBe(true);

    const h = harness();
    let curiousBlinks = false;
    h.run(8000, (now) => {
      if (now % 2000 < FRAME) h.cat.triggerCurious(now, 3000);
      curiousBlinks ||= h.cat.blinkProgress >= 0;
    });
    expect(curiousBlinks).toBe(false);
  });

  it('window gaze ignores where the cursor is on the screen', () => {
    const base = {
      cursor: { x: 0.9, y: 0.3 },
      anchor: null,
      head: { x: 0.5, y: 0.3 },
      overCat: false,
    };
    const a = gazeTarget({ ...base, mode: 'window', global: { x: 0.01, y: 0.99 } });
    const b = gazeTarget({ ...base, mode: 'window', global: { x: 0.99, y: 0.01 } });
    expect(a).toEqual(b);
    expect(a.x).toBeGreaterThan(0.6);
    const far = gazeTarget({
      ...base,
      cursor: { x: 3, y: 3 },
      mode: 'screen',
      global: { x: 0, y: 0.5 },
    });
    expect(far.x).toBeLessThan(-0.7);
  });

  it('the springs settle on their target', () => {
    const s = new Spring(0, 0, 2.6, 0.62);
    for (let i = 0; i < 200; i++) s.step(1, 0.016);
    expect(s.x).toBeCloseTo(1, 3);
  });
});

describe('touch', () => {
  it('a single slow stroke does nothing; the second reversal starts petting', () => {
    const d = new StrokeDetector();
    let t = 0;
    const stroke = (from: number, to: number) => {
      let petted = 0;
      const step = from < to ? 4 : -4;
      for (let x = from; step > 0 ? x <= to : x >= to; x += step)
        petted += d.move({ x, y: 100 }, (t += 30));
      return petted;
    };
    expect(stroke(100, 160)).toBe(0);
    expect(stroke(160, 100)).toBe(0);
    expect(stroke(100, 160)).toBeGreaterThan(0);
    // A pause resets the stroke.
    t += 2500;
    expect(stroke(160, 100)).toBe(0);
  });

  it.each([
    [[0, 1500, 3000], true],
    [[0, 3500, 7000], false],
  ])('tail pokes at %j ms: yowl %s', (times, yowls) => {
    const h = harness();
    const t0 = h.now();
    for (const at of times) {
      h.run(at - (h.now() - t0));
      h.cat.triggerTailPoke(h.now());
    }
    h.run(100);
    expect(h.sounds.yowl ?? 0).toBe(yowls ? 1 : 0);
    expect(h.cat.isCross).toBe(yowls);
  });

  it('shaking the dragged window makes the cat dizzy once; landing keeps it dizzy 2.8 s', () => {
    const h = harness();
    h.cat.setDragging(true, 0, h.now());
    let sign = 1;
    h.run(1500, (now) => {
      if (now % 96 < FRAME) sign = -sign;
      h.cat.updateDragVelocity(2 * sign, 0, now);
    });
    expect(h.events.filter((e) => e.emotion === 'dizzy').length).toBeGreaterThanOrEqual(1);
    expect(h.sounds.dizzy).toBe(1);
    expect(h.cat.moodText({ privacy: false, peekPreview: 'none', now: h.now() })).toBe(
      '被晃晕啦 😵💫',
    );
    // Let most of the spell pass, then drop the cat.
    h.run(2700);
    const before = h.cat.dizzyEnd;
    h.cat.setDragging(false, 0, h.now());
    expect(h.sounds.land).toBe(1);
    expect(h.cat.dizzyEnd).toBeGreaterThan(before);
    expect(h.cat.dizzyEnd - h.now()).toBeGreaterThanOrEqual(2800);
  });

  it('three reversals within 2.4 s trigger, slower ones do not', () => {
    const fast = new ShakeDetector();
    const slow = new ShakeDetector();
    let fired = 0,
      slowFired = 0;
    for (let i = 0; i < 8; i++) {
      const v = i % 2 ? -2 : 2;
      if (fast.feed(v, 0, i * 300)) fired++;
      if (slow.feed(v, 0, i * 1300)) slowFired++;
    }
    expect(fired).toBeGreaterThan(0);
    expect(slowFired).toBe(0);
  });

  it('a boop is refused while private', () => {
    const h = harness({ privacy: true });
    h.run(100);
    h.cat.applyTap('nose', h.now());
    h.run(100);
    expect(h.sounds.sneeze ?? 0).toBe(0);
    expect(h.cat.boop).toBe(0);
  });

  it('petting over the head raises pet energy, purrs, and reports a pet', () => {
    const h = harness();
    h.run(100);
    for (let i = 0; i < 60; i++) {
      const x = 180 + 30 * Math.sin(i / 3);
      h.cat.onWindowCursor({ x: 0.5, y: 0.3 }, true, { x, y: 100 }, 'head', h.now(), false);
      h.run(FRAME);
    }
    h.run(400);
    expect(h.cat.petEnergy).toBeGreaterThan(0.3);
    expect(h.cat.purr.value).toBeGreaterThan(0.25);
    expect(h.events.some((e) => e.kind === 'pet' && e.zone === 'head')).toBe(true);
  });
});

describe('zones', () => {
  const g = {
    head: { x: 200, y: 100 },
    body: { x: 200, y: 220 },
    faceTurn: 0,
    headTilt: 0,
    tail: [
      { x: 270, y: 230 },
      { x: 300, y: 210 },
    ],
    pokedTail: null,
  };
  it.each([
    [200, 112, 'nose'],
    [200, 143, 'chin'],
    [200, 72, 'head'],
    [200, 240, 'body'],
    [300, 215, 'tail'],
    [40, 40, null],
  ])('(%i, %i) is %s', (x, y, zone) => {
    expect(hitTestDrawnZone({ x, y }, g)).toBe(zone);
  });

  it('a tilted head carries its zones along', () => {
    expect(hitTestDrawnZone({ x: 240, y: 145 }, { ...g, headTilt: -0.9 })).not.toBe('chin');
    expect(hitTestDrawnZone({ x: 228, y: 131 }, { ...g, headTilt: -0.6 })).toBe('chin');
  });

  it('a sprite character answers "head" only while peeking', () => {
    expect(hitTestSpriteZone({ x: 192, y: 176 }, 192, 0.2)).toBeNull();
    expect(hitTestSpriteZone({ x: 192, y: 176 }, 192, 0.9)).toBe('head');
    expect(hitTestSpriteZone({ x: 400, y: 400 }, 192, 0.9)).toBeNull();
  });
});

describe('reactions and mood texts', () => {
  it.each([
    ['triggerCross', '生气飞机耳 💢'],
    ['triggerBoop', '戳鼻头斗鸡眼 🤧'],
    ['triggerChinScratch', '挠下巴超享受 💛'],
    ['triggerDizzy', '被晃晕啦 😵💫'],
    ['triggerCurious', '好奇大圆瞳 ✨'],
    ['triggerSleep', '打瞌睡 Zzz'],
    ['triggerScruff', '被拎起后颈皮 🫳'],
    ['triggerHappy', '被摸头呼噜中 💛'],
  ] as const)('%s reads "%s"', (fn, text) => {
    const h = harness();
    h.run(200);
    (h.cat[fn] as (now: number) => void).call(h.cat, h.now());
    h.run(600);
    expect(h.cat.moodText({ privacy: false, peekPreview: 'none', now: h.now() })).toBe(text);
  });

  it('wake undoes sleep, and a calm cat reads as calm', () => {
    const h = harness();
    h.cat.triggerSleep(h.now());
    h.run(1000);
    h.cat.triggerWake(h.now());
    h.run(2000);
    expect(h.cat.moodText({ privacy: false, peekPreview: 'none', now: h.now() })).toBe(
      '平静待机 🐾',
    );
  });
});
