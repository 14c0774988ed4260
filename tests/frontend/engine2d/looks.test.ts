import { describe, expect, it } from 'vitest';
import { resolveSkin, type CatSkinConfig } from '../../../frontend/src/models/catModel';
import { colourAt, mixColour, parseColour, withAlpha } from '../../../frontend/src/engine2d/colour';
import {
  earPlacement,
  eyeClosure,
  eyeState,
  oddEyeColour,
  pupilSize,
  restExpression,
  type Expression,
} from '../../../frontend/src/engine2d/face';
import {
  BLACK_LOOK,
  RAGDOLL_LOOK,
  catLook,
  lookFromSkin,
} from '../../../frontend/src/engine2d/looks';
import { headFactor, tailStops } from '../../../frontend/src/engine2d/rig';

const look = (cat: Partial<CatSkinConfig>) =>
  lookFromSkin(resolveSkin({ id: 'c', name: 'c', furColor: '#f4efe6', ...cat }));
const expr = (e: Partial<Expression>): Expression => ({ ...restExpression(), ...e });

describe('colours', () => {
  it.each([
    ['#abc', { r: 170, g: 187, b: 204, a: 1 }],
    ['#0a0B0c', { r: 10, g: 11, b: 12, a: 1 }],
    ['rgba(1, 2, 3, 0.5)', { r: 1, g: 2, b: 3, a: 0.5 }],
    ['rgb(4,5,6)', { r: 4, g: 5, b: 6, a: 1 }],
    ['rgb(nonsense)', null],
    ['tomato', null],
  ] as const)('%s reads as %j', (text, want) => {
    expect(parseColour(text)).toEqual(want);
  });

  it('mixes, fades and finds the colour between stops', () => {
    expect(mixColour('#000000', '#ffffff', 0.5)).toBe('rgba(128, 128, 128, 1)');
    expect(withAlpha('rgba(10, 20, 30, 0.5)', 0.5)).toBe('rgba(10, 20, 30, 0.25)');
    expect(withAlpha('bogus', 0.5)).toBe('bogus');
    const stops: [number, string][] = [
      [0, '#000000'],
      [0.5, '#000000'],
      [1, '#ffffff'],
    ];
    expect(colourAt(stops, 0.25)).toBe('#000000');
    expect(colourAt(stops, 0.75)).toBe('rgba(128, 128, 128, 1)');
  });
});

describe('eyes', () => {
  it.each([
    [{}, 'open'],
    [{ sleep: 0.6 }, 'sleeping'],
    [{ privacyFade: 0.5 }, 'sleeping'],
    [{ yawn: 0.5 }, 'happy'],
    [{ chin: 0.4 }, 'happy'],
    [{ chin: 0.4, blink: 0.5 }, 'open'],
    [{ squint: 0.4 }, 'squint'],
    [{ groom: 0.5 }, 'squint'],
    [{ squint: 0.4, crossEyes: 0.5 }, 'open'],
    [{ sleep: 0.6, dizzy: 1 }, 'sleeping'],
  ] as const)('%j draws the eyes %s', (e, want) => {
    expect(eyeState(expr(e))).toBe(want);
  });

  it('closes by the strongest of blink, squint, yawn and stretch', () => {
    expect(eyeClosure(expr({ squint: 1 }))).toBeCloseTo(0.85);
    expect(eyeClosure(expr({ yawn: 0.5, blink: 0.2 }))).toBeCloseTo(0.725);
    expect(eyeClosure(expr({ groom: 1 }))).toBeCloseTo(0.85);
  });

  it('a dot pupil ignores typing energy and anger; a slit narrows strongly with anger', () => {
    const dot = look({ pupilShape: 'dot' }),
      slit = look({ pupilShape: 'slit' }),
      oval = look({ pupilShape: 'oval' });
    expect(pupilSize(dot, expr({ anger: 1, typingEnergy: 1 }))).toEqual(pupilSize(dot, expr({})));
    const calm = pupilSize(slit, expr({})).w,
      cross = pupilSize(slit, expr({ anger: 1 })).w;
    expect(cross / calm).toBeCloseTo(0.65);
    expect(pupilSize(oval, expr({ anger: 1 })).w / pupilSize(oval, expr({})).w).toBeCloseTo(0.66);
    expect(pupilSize(look({ pupilShape: 'round' }), expr({ curiosity: 1 })).w).toBeGreaterThan(
      pupilSize(look({ pupilShape: 'round' }), expr({})).w,
    );
  });
});

describe('ears', () => {
  it.each([
    ['cat', 33, -28, 0.08],
    ['wide', 33, -28, 0.28],
    ['folded', 36.5, -22.5, 0.34],
    ['floppy', 39.5, -16.5, 0.14],
  ] as const)('%s ears sit at x %f, y %f, turned %f', (earShape, x, y, rot) => {
    const p = earPlacement(look({ earShape }), expr({}), 1);
    expect(p.x).toBeCloseTo(x);
    expect(p.y).toBeCloseTo(y);
    expect(p.rotation).toBeCloseTo(rot);
    expect(earPlacement(look({ earShape }), expr({}), -1).rotation).toBeCloseTo(-rot);
  });

  it('fold back and down with a negative perk, spaced by earSpacing', () => {
    const back = earPlacement(look({}), expr({ earPerk: -1 }), 1);
    expect([back.x, back.y]).toEqual([39, -17]);
    expect(earPlacement(look({ earSpacing: 1.2 }), expr({}), 1).x).toBeCloseTo(39.6);
  });
});

describe('coat and contour', () => {
  it('a plume and a classic tail of the same colours carry the same bands', () => {
    for (const cat of [
      { pattern: 'calico', maskColor: '#ea9446', calicoPatchColor: '#3c3634' },
      { pattern: 'tabby' },
      { tailColor: '#111111', tailTipColor: '#eeeeee' },
    ]) {
      expect(tailStops(look({ ...cat, tailStyle: 'plume' }))).toEqual(
        tailStops(look({ ...cat, tailStyle: 'classic' })),
      );
    }
  });

  it('calico bands run patch, mask, patch', () => {
    const stops = tailStops(
      look({ pattern: 'calico', maskColor: '#ea9446', calicoPatchColor: '#3c3634' }),
    );
    expect(colourAt(stops, 0.1)).toBe('#3c3634');
    expect(colourAt(stops, 0.35)).toBe('#ea9446');
    expect(colourAt(stops, 0.8)).toBe('#3c3634');
  });

  it.each([
    [{}, 0.2, 1],
    [{ jawSquareness: 1 }, 0.2, 1.1],
    [{ faceShape: 'yuumi', headWidth: 1 }, 0.3, 1.08],
    [{ faceShape: 'fox', headWidth: 1 }, 0.3, 0.88],
    [{ faceShape: 'oval', headWidth: 1 }, 0.1, 0.94],
    [{ bodyChubbiness: 1.2 }, 0.7, 1.2],
    [{ headWidth: 1.2, bodyChubbiness: 0.8 }, 0.38, 0.48 * 1.2 + 0.52 * 0.8],
  ] as const)('%j widens the profile at %f by %f', (cat, t, k) => {
    expect(headFactor(look(cat), t)).toBeCloseTo(k);
  });
});

describe('odd-eyed closed lines', () => {
  it.each([
    ['one colour for both eyes', {}, [null, null]],
    [
      'the same colour spelled twice',
      { eyeColorTop: '#4A90E2', rightEyeColorTop: '#4a90e2' },
      [null, null],
    ],
    ['only the left eye given (the right follows it)', { eyeColorTop: '#4a90e2' }, [null, null]],
    [
      'two colours',
      { eyeColorTop: '#4a90e2', rightEyeColorTop: '#e2b84a' },
      ['#4a90e2', '#e2b84a'],
    ],
  ] as const)('%s', (_, cat, [left, right]) => {
    const l = look(cat as Partial<CatSkinConfig>);
    expect(oddEyeColour(l, -1)).toBe(left);
    expect(oddEyeColour(l, 1)).toBe(right);
  });
});

describe("a cat's look and its desk's accent", () => {
  const tabby: CatSkinConfig = {
    id: 't',
    name: 't',
    furColor: '#e8a25c',
    accentColor: '#123456',
    accentSideColor: '#654321',
  };
  it.each<[string, CatSkinConfig | null, unknown, [string, string]]>([
    ['ragdoll', tabby, RAGDOLL_LOOK, ['#7ac7ff', '#4690d8']],
    ['black', tabby, BLACK_LOOK, ['#d2f244', '#8cb014']],
    ['fintoro', tabby, BLACK_LOOK, ['#5cc8ff', '#2563eb']],
    ['rivad', tabby, BLACK_LOOK, ['#d2f244', '#8cb014']],
    ['tabby', null, BLACK_LOOK, ['#d2f244', '#8cb014']],
    ['tabby', tabby, lookFromSkin(resolveSkin(tabby)), ['#123456', '#654321']],
  ])('%s (with a skin: %#)', (id, cat, look, accent) => {
    expect(catLook(id, cat)).toEqual({ look, accent });
  });
});
