import { describe, expect, it, vi } from 'vitest';
import {
  HandoverDirector,
  castViewMatches,
  filmInterrupted,
  filmFrameRate,
  type FilmHost,
} from '../../../frontend/src/engine3d/handoverDirector';
import { StageController, type StageGeometry } from '../../../frontend/src/engine3d/handoverFilm';
import type { CatSkinConfig } from '../../../frontend/src/models/catModel';
import { Clock } from './filmClock';

const cat = (id: string, builtin = true) => ({ id, name: id, builtin }) as CatSkinConfig;
const BASE = { w: 420, h: 440 };

/**
 * A director on a fake engine. `extra` is how much wider the native side makes the stage (null: no
 * stage host) and `hang` a preparation that never ends; the page's canvas takes every size the stage asks for at once.
 */
function rig(extra: number | null = 470, hang = false) {
  const clock = new Clock();
  const log: string[] = [];
  const painted: Array<[string, number]> = [];
  const flags = { view: true, interrupted: false, rate: 50 };
  let skin: CatSkinConfig | null = cat('black');
  const canvas = { width: BASE.w, height: BASE.h };
  const stage =
    extra === null
      ? null
      : new StageController(
          {
            begin: async () => {
              log.push('stage begin');
              return {
                baseWidth: BASE.w,
                baseHeight: BASE.h,
                width: BASE.w + extra,
                height: BASE.h,
                offsetX: 0,
                offsetY: 0,
              };
            },
            end: async () => {
              log.push('stage end');
            },
          },
          clock,
          () => canvas,
          (g: StageGeometry | null) => {
            canvas.width = g ? g.width : BASE.w;
          },
        );
  const ctx = {
    canvas: { width: 10, height: 10 },
    clearRect() {},
    save() {},
    restore() {},
    setTransform() {},
  } as unknown as CanvasRenderingContext2D;
  const host: FilmHost = {
    sched: clock,
    disposed: () => false,
    viewMatches: () => flags.view,
    interrupted: () => flags.interrupted,
    currentSkin: () => skin,
    setSkin: (s) => {
      skin = s;
      log.push(`skin ${s.id}`);
    },
    frameRate: () => flags.rate,
    loadScene: async (from, to) => {
      log.push(`scene ${from}>${to}`);
      if (hang) await new Promise(() => {});
      return {
        paintCats: (_c, t) => {
          painted.push([`${from}>${to}`, t]);
        },
        dispose: () => log.push(`scene dispose ${from}>${to}`),
      };
    },
    openPicture: () => ({ ctx, show: () => log.push('shown'), refresh() {}, dispose() {} }),
    launched: () => log.push('launched'),
    playing: () => log.push('playing'),
    released: (stopYowl) => log.push(stopYowl ? 'released, yowl stopped' : 'released'),
    finished: (completed) => log.push(`finished ${completed}`),
    yowl: () => log.push('yowl'),
    yowlCue: 0.76,
    deepSleep: () => log.push('deep sleep'),
    wake() {},
    report() {},
  };
  const d = new HandoverDirector(host, stage);
  /** Engine frames every 16 ms for `ms`. */
  const run = async (ms: number) => {
    for (let t = 0; t < ms; t += 16) {
      await clock.advance(16);
      d.frame();
    }
  };
  return { d, clock, log, painted, flags, stage, skin: () => skin, run };
}

describe('whether a change plays the film', () => {
  it.each([
    ['a custom cat', cat('black', false), cat('calico'), {}],
    ['rivad', cat('black'), cat('rivad'), {}],
    ['a rotated camera', cat('black'), cat('calico'), { view: false }],
    ['a cat being dragged or fed', cat('black'), cat('calico'), { interrupted: true }],
    ['the same cat', cat('black'), cat('black'), {}],
  ])('%s swaps the model at once', async (_, from, to, set) => {
    const r = rig();
    Object.assign(r.flags, set);
    r.d.transition(to, from);
    expect(r.skin()?.id).toBe(to.id);
    await r.run(200);
    expect(r.log.filter((l) => l.startsWith('scene') || l.startsWith('stage'))).toEqual([]);
    expect(r.d.active()).toBe(false);
  });

  it('plays between two built-in cats and ends with the new one after 5 s', async () => {
    const r = rig();
    r.d.transition(cat('calico'));
    expect(r.d.active()).toBe(true);
    await r.run(1000);
    expect(r.log).toContain('playing');
    // Behind the film the old cat is still the engine's until the end.
    expect(r.skin()?.id).toBe('black');
    await r.run(4600);
    expect(r.skin()?.id).toBe('calico');
    expect(r.log).toContain('finished true');
    expect(r.log.filter((l) => l === 'stage end')).toHaveLength(1);
    expect(r.painted.at(-1)).toEqual(['black>calico', 5]);
  });
});

describe('rapid changes', () => {
  it('black → tuxedo → calico within 140 ms plays one film from black to calico', async () => {
    const r = rig();
    r.d.transition(cat('tuxedo'));
    await r.clock.advance(60);
    r.d.transition(cat('calico'));
    await r.run(300);
    // The first film's preparation was dropped; the stage it opened is kept for the next.
    expect(r.log.filter((l) => l.startsWith('scene black'))).toEqual([
      'scene black>tuxedo',
      'scene black>calico',
    ]);
    await r.run(5200);
    expect(new Set(r.painted.map(([pair]) => pair))).toEqual(new Set(['black>calico']));
    expect(r.log.filter((l) => l === 'playing')).toHaveLength(1);
    expect(r.skin()?.id).toBe('calico');
  });

  it('a change during a visible film starts the next one from the cat now arriving', async () => {
    const r = rig();
    r.d.transition(cat('calico'));
    await r.run(1500);
    r.d.transition(cat('tuxedo'));
    // The arriving cat is seated again while the next film prepares.
    expect(r.skin()?.id).toBe('calico');
    await r.run(400);
    expect(r.log).toContain('scene calico>tuxedo');
  });

  it('the same cat asked again mid-film leaves the film running', async () => {
    const r = rig();
    r.d.transition(cat('calico'));
    await r.run(1000);
    r.d.transition(cat('calico'));
    await r.run(500);
    expect(r.log.filter((l) => l.startsWith('scene '))).toEqual(['scene black>calico']);
    expect(r.d.playing()).toBe(true);
  });
});

describe('the film start', () => {
  it.each([
    ['a stage widened well beyond the cat', 0, 470],
    ['a stage widened by less than 80 px', 0.36, 60],
    ['a stage the screen leaves no room for', 0.36, 0],
    ['no stage host', 0.36, null],
  ])('%s: from %s s', async (_, start, extra) => {
    const r = rig(extra as number | null);
    r.d.transition(cat('siamese'));
    await r.run(2000);
    expect(r.painted[0]?.[1]).toBeCloseTo(start, 1);
    expect(r.painted[0]?.[1]).toBeGreaterThanOrEqual(start);
  });
});

describe('interruptions', () => {
  it.each([
    ['an interruption', { interrupted: true }],
    ['a rotated view', { view: false }],
  ])('%s mid-film ends it with the new cat and gives the stage back', async (_, set) => {
    const r = rig();
    r.d.transition(cat('ragdoll'));
    await r.run(1000);
    Object.assign(r.flags, set);
    await r.run(32);
    expect(r.d.active()).toBe(false);
    expect(r.skin()?.id).toBe('ragdoll');
    expect(r.log).toContain('finished false');
    expect(r.log).toContain('stage end');
  });

  it('the native side cancelling this engine’s own stage ends the film; another id does not', async () => {
    const r = rig();
    r.d.transition(cat('tuxedo'));
    await r.run(800);
    const id = r.stage!.id!;
    r.d.stageCancelled(id - 1);
    r.d.stageCancelled(String(id));
    await r.run(32);
    expect(r.d.playing()).toBe(true);
    r.d.stageCancelled(id);
    expect(r.d.playing()).toBe(false);
    expect(r.skin()?.id).toBe('tuxedo');
  });

  it('cancelling during the coalescing wait applies the waiting cat at once', async () => {
    const r = rig();
    r.d.transition(cat('tuxedo'));
    await r.clock.advance(30);
    r.d.transition(cat('calico'));
    r.d.cancel();
    expect(r.skin()?.id).toBe('calico');
    await r.run(500);
    expect(r.log).not.toContain('scene black>calico');
    expect(r.d.active()).toBe(false);
  });
});

describe('the squabble and what is forgotten', () => {
  it('stops the squabble of an interrupted film, not of a completed one', async () => {
    for (const [stopAt, want] of [
      [1500, 'released, yowl stopped'],
      [null, 'released'],
    ] as const) {
      const r = rig();
      r.d.transition(cat('calico'));
      if (stopAt) {
        await r.run(stopAt);
        expect(r.log).toContain('yowl');
        r.d.cancel();
      } else {
        await r.run(5600);
      }
      expect(r.log.filter((l) => l.startsWith('released'))).toEqual([want]);
      expect(r.log).toContain(`finished ${stopAt === null}`);
    }
  });

  it('reports deep sleep 2.5 s after the film, unless another film is under way', async () => {
    const r = rig();
    r.d.transition(cat('calico'));
    await r.run(16);
    while (r.d.active()) await r.run(16);
    await r.clock.advance(2400);
    expect(r.log).not.toContain('deep sleep');
    await r.clock.advance(200);
    expect(r.log).toContain('deep sleep');

    const q = rig();
    q.d.transition(cat('calico'));
    await q.run(5600);
    q.d.transition(cat('tuxedo'));
    await q.clock.advance(2600);
    expect(q.log).not.toContain('deep sleep');
  });

  it('a failed preparation shows the new cat without the film', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const r = rig(470, true);
    r.d.transition(cat('calico'));
    await r.run(14900);
    expect(r.skin()?.id).toBe('black');
    await r.run(200);
    expect(r.skin()?.id).toBe('calico');
    expect(r.d.active()).toBe(false);
    warn.mockRestore();
  });
});

describe('the film frame rate', () => {
  it.each([
    [30, 30],
    [60, 50],
  ])('a loop at %s fps paints the film at %s', (loop, film) => {
    expect(filmFrameRate(loop)).toBe(film);
  });
});

describe('what interrupts the film', () => {
  const calm = {
    privacy: false,
    treat: false,
    peekEdge: 'none',
    peekPreview: 'none',
    dragging: false,
    scruff: 0,
  };
  it.each([
    ['nothing', {}, false],
    ['privacy', { privacy: true }, true],
    ['treat feeding', { treat: true }, true],
    ['a peek at an edge', { peekEdge: 'left' }, true],
    ['a peek preview', { peekPreview: 'right' }, true],
    ['a drag', { dragging: true }, true],
    ['a light scruff', { scruff: 0.25 }, false],
    ['a scruff', { scruff: 0.3 }, true],
  ])('%s', (_, set, want) => {
    expect(filmInterrupted({ ...calm, ...set })).toBe(want);
  });
});

describe('the cast view', () => {
  const front = { az: 0, el: 24.5 };
  it.each([
    ['the default view', '3d', front, front, true],
    ['within 2°', '3d', { az: 2, el: 22.5 }, { az: -1.9, el: 26.4 }, true],
    ['a turned target', '3d', { az: 2.5, el: 24.5 }, front, false],
    ['a spring still turning', '3d', front, { az: 0, el: 27 }, false],
    ['another render style', 'cel', front, front, false],
  ])('%s', (_, style, target, spring, want) => {
    expect(castViewMatches(style, target, spring)).toBe(want);
  });
});
