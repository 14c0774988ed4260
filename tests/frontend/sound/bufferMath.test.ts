import { describe, expect, it } from 'vitest';
import {
  buildLoop,
  cutAndJoin,
  handoverShortCut,
  leadingSilenceCut,
  purrLoopPlan,
  synthPurr,
} from '../../../frontend/src/sound/bufferMath';
import { TREAT_FLAVORS, treatFlavor } from '../../../frontend/src/sound/flavors';
import { yowlMouth } from '../../../frontend/src/sound/yowl';

const SR = 22050;

function signal(length: number, loudFrom: number, level = 0.5): Float32Array {
  const a = new Float32Array(length);
  a.fill(level, loudFrom);
  return a;
}

/** Largest step between neighbouring frames, over a range of frame pairs. */
function maxStep(a: Float32Array, from = 0, to = a.length - 1): number {
  let m = 0;
  for (let i = from; i < to; i++) m = Math.max(m, Math.abs((a[i + 1] ?? 0) - (a[i] ?? 0)));
  return m;
}

describe('leading silence', () => {
  it.each([
    ['sound from frame 100', 4000, 100, 0.06, 98],
    ['sound at once', 4000, 0, 0.06, 0],
    ['a cut of 4 frames is kept', 4000, 6, 0.06, 0],
    ['a cut of 5 frames is made', 4000, 7, 0.06, 5],
    ['sound after the window: only the window goes', 4000, 2000, 0.06, Math.floor(0.06 * SR) - 2],
    ['the tail yowl looks further', 4000, 2000, 0.12, 1998],
    ['a buffer under 64 frames stays', 63, 30, 0.06, 0],
  ])('%s', (_name, length, loudFrom, windowSec, want) => {
    expect(leadingSilenceCut([signal(length, loudFrom)], SR, windowSec)).toBe(want);
  });

  it('a sound on any channel counts', () => {
    expect(leadingSilenceCut([signal(4000, 300), signal(4000, 50)], SR, 0.06)).toBe(48);
  });

  it('quiet frames just below the threshold are silence', () => {
    const a = signal(4000, 200);
    a.fill(0.0079, 0, 200);
    expect(leadingSilenceCut([a], SR, 0.06)).toBe(198);
  });
});

describe('purr loop', () => {
  it('trims both ends and sizes the cross-fade from the rest', () => {
    expect(purrLoopPlan(4 * SR, SR)).toEqual({
      start: Math.floor(0.12 * SR),
      length: 4 * SR - 2 * Math.floor(0.12 * SR) - Math.floor(0.55 * SR),
      crossfade: Math.floor(0.55 * SR),
    });
    // A short sample: 8 % ends and a 22 % cross-fade.
    expect(purrLoopPlan(10_000, SR)).toEqual({ start: 800, length: 8400 - 1848, crossfade: 1848 });
    expect(purrLoopPlan(600, SR).length).toBe(512);
  });

  it('runs on across its seam without a step', () => {
    // A tone whose period does not divide the loop: a plain cut would jump.
    const src = new Float32Array(3 * SR).map(
      (_, i) =>
        0.6 * Math.sin((2 * Math.PI * 97.3 * i) / SR) +
        0.2 * Math.sin((2 * Math.PI * 311 * i) / SR),
    );
    const plan = purrLoopPlan(src.length, SR);
    const loop = buildLoop(src, plan);
    const seam = Math.abs((loop[0] ?? 0) - (loop[loop.length - 1] ?? 0));
    const plainCut = Math.abs((src[plan.start] ?? 0) - (src[plan.start + plan.length - 1] ?? 0));
    expect(plainCut).toBeGreaterThan(2 * maxStep(src));
    expect(seam).toBeLessThanOrEqual(maxStep(loop));
  });
});

describe('short hand-over yowl', () => {
  it.each([
    [22050, 27970, 57690, 224],
    [44100, 55940, 115380, 448],
    [
      48000,
      Math.round(27970 * (48000 / 22050)),
      Math.round(57690 * (48000 / 22050)),
      Math.round(224 * (48000 / 22050)),
    ],
  ])('at %s Hz cuts %s..%s with a %s-frame cross-fade', (rate, from, to, crossfade) => {
    expect(handoverShortCut(rate)).toEqual({ from, to, crossfade });
  });

  it('leaves the cut out and joins the ends smoothly', () => {
    const src = new Float32Array(3.4 * SR).map((_, i) => (i < 40_000 ? 0.5 : -0.5));
    const cut = handoverShortCut(SR);
    const out = cutAndJoin(src, cut);
    expect(out.length).toBe(src.length - (cut.to - cut.from));
    expect(out[cut.from - cut.crossfade]).toBe(0.5);
    expect(out[cut.from + cut.crossfade]).toBe(-0.5);
    // A step of 1.0 spread over the cross-fade.
    expect(maxStep(out)).toBeLessThan(0.02);
  });
});

describe('synthesised purr', () => {
  const random = (() => {
    let s = 1;
    return () => (s = (s * 16807) % 2147483647) / 2147483647;
  })();
  const purr = synthPurr(SR, random);

  it('is two breaths less its cross-fade, at a steady level within the clip', () => {
    expect(purr.length).toBe(Math.round(3.7 * SR) - Math.floor(0.35 * SR));
    let sum = 0;
    let peak = 0;
    for (const v of purr) {
      sum += v * v;
      peak = Math.max(peak, Math.abs(v));
    }
    expect(Math.sqrt(sum / purr.length)).toBeGreaterThan(0.12);
    expect(Math.sqrt(sum / purr.length)).toBeLessThanOrEqual(0.1401);
    expect(peak).toBeLessThanOrEqual(0.92);
  });

  it('loops without a step at its seam', () => {
    expect(Math.abs((purr[0] ?? 0) - (purr[purr.length - 1] ?? 0))).toBeLessThanOrEqual(
      maxStep(purr),
    );
  });

  it('buzzes near 25-28 pulses a second', () => {
    // Count upward zero crossings of the breath's loud middle part.
    let crossings = 0;
    const from = Math.round(0.2 * SR);
    const to = Math.round(0.7 * SR);
    for (let i = from; i < to; i++) if ((purr[i] ?? 0) < 0 && (purr[i + 1] ?? 0) >= 0) crossings++;
    const rate = crossings / 0.5;
    expect(rate).toBeGreaterThan(20);
    expect(rate).toBeLessThan(34);
  });
});

describe('yowl mouth', () => {
  it.each([
    [-0.01, 0, 1],
    [0, 0.82, 1.1],
    [0.02, 0.91, 1.13],
    [0.04, 1, 1.16],
    [0.5, 0.91, 0.635],
    [0.9, 0.01, 0.96],
    [0.92, 0, 1],
    [0.95, 0, 1],
    [0.96, 0, 1],
    [3, 0, 1],
    [Number.NaN, 0, 1],
  ])('at %s s opens %s wide %s', (t, open, width) => {
    const m = yowlMouth(t);
    expect(m.open).toBeCloseTo(open, 9);
    expect(m.width).toBeCloseTo(width, 9);
  });
});

describe('treat flavours', () => {
  it('are the five flavours in order, each with its label and eight colours', () => {
    expect(TREAT_FLAVORS.map((f) => [f.id, f.labelEn, f.icon])).toEqual([
      ['tuna', 'MAGURO', '🐟'],
      ['chicken', 'SASAMI', '🍗'],
      ['salmon', 'SALMON', '🍣'],
      ['bonito', 'KATSUO', '🌊'],
      ['lobster', 'LOBSTER', '🦞'],
    ]);
    for (const f of TREAT_FLAVORS) {
      const colours = [
        f.pouchBase,
        f.tubePrimary,
        f.tubeDark,
        f.tubeLight,
        f.stripeColor,
        f.pureeColor,
        f.pureeSpeck,
        f.pureeHighlight,
      ];
      expect(colours.every((c) => /^#[0-9a-f]{6}$/.test(c))).toBe(true);
      expect(new Set(colours).size).toBe(8);
    }
    expect(treatFlavor('bonito')).toMatchObject({
      name: '海盐鲣鱼猫条',
      shortName: '海盐鲣鱼',
      tubePrimary: '#4d7c9e',
      pureeHighlight: '#f2e4d1',
    });
  });

  it.each([
    ['lobster', 'lobster'],
    [' Salmon ', 'salmon'],
    ['CHICKEN', 'chicken'],
    ['beef', 'tuna'],
    ['', 'tuna'],
    [undefined, 'tuna'],
    [7, 'tuna'],
  ])('the setting %j is the flavour %s', (setting, id) => {
    expect(treatFlavor(setting).id).toBe(id);
  });
});
