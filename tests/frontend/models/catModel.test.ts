import { describe, expect, it } from 'vitest';
import {
  FALLBACK_CATS,
  acceptsSlot,
  catchlightStyle,
  deepCopy,
  isLight,
  luminance,
  resolveContour,
  resolveSkin,
  supportsAccessories,
} from '../../../frontend/src/models/catModel';

describe('luminance and light test', () => {
  it.each([
    ['#808080', 0.502, true],
    ['#7a7a7a', 0.478, false],
    ['#fff', 1, true],
    [' #FFFFFF ', 1, true],
    ['#000', 0, false],
    ['rgb(255, 255, 255)', 0.5, true],
    ['#12345', 0.5, true],
    ['', 0.5, true],
  ] as const)('%s -> %f (light %s)', (colour, lum, light) => {
    expect(luminance(colour)).toBeCloseTo(lum, 3);
    expect(isLight(colour)).toBe(light);
  });
});

describe('catchlight rule', () => {
  it.each([
    [{ eyeCatchlightStyle: 'star' }, undefined, 'star'],
    [{ eyeCatchlightStyle: 'bogus', eyeCatchlight: true }, undefined, 'double'],
    [{ pupilShape: 'STAR' }, undefined, 'star'],
    [{ eyeCatchlight: false, furColor: '#fff' }, undefined, 'none'],
    [{ eyeCatchlight: true, furColor: '#000' }, undefined, 'double'],
    [{ furColor: '#000' }, undefined, 'none'],
    [{ furColor: '#fff' }, undefined, 'double'],
    [{}, undefined, 'double'],
    [{ furColor: '#fff' }, true, 'none'],
  ] as const)('%j dark=%s -> %s', (cat, dark, style) => {
    expect(catchlightStyle(cat, dark)).toBe(style);
  });
});

describe('resolved contour', () => {
  it('clamps, defaults and lower-cases', () => {
    const c = resolveContour({
      faceShape: 'Square',
      headWidth: 2,
      eyeScale: Number.NaN,
      earShape: 'pointy',
      whiskerLength: -3,
    });
    expect(c).toMatchObject({
      faceShape: 'square',
      headWidth: 1.32,
      eyeScale: 1,
      earShape: 'cat',
      whiskerLength: 0,
      blushAlways: false,
    });
  });
  it.each([
    ['yuumi', 1.01],
    ['fox', 0.98],
    ['oval', 0.93],
    ['round', 1],
    ['wide', 1],
  ])('head width default for %s is %f', (face, w) => {
    expect(resolveContour({ faceShape: face }).headWidth).toBe(w);
  });
});

describe('resolved skin', () => {
  it('a white custom cat gets the light-fur defaults', () => {
    const s = resolveSkin({ id: 'w', name: '', furColor: '#ffffff' });
    expect(s).toMatchObject({
      name: 'w',
      isDarkBase: false,
      outlineColor: '#524840',
      earInnerColor: '#efc4c8',
      noseColor: '#ee8e9e',
      eyeCatchlightStyle: 'double',
      eyeCatchlight: true,
      eyeColorTop: '#5a94d6',
      eyeColorBottom: '#a3d2f2',
      squintColor: '#2c2928',
      pawOutlineColor: '#524840',
      armCreaseColor: null,
      tailColor: '#ffffff',
    });
  });
  it('a black custom cat has no outline, nose or catchlight; its squint colour is its eye colour', () => {
    const s = resolveSkin({ id: 'b', name: 'B', furColor: '#111', eyeColorTop: '#ff0000' });
    expect(s).toMatchObject({
      isDarkBase: true,
      outlineColor: null,
      noseColor: null,
      eyeCatchlightStyle: 'none',
      squintColor: '#ff0000',
      earInnerColor: null,
      armCreaseColor: 'rgba(216, 218, 222, 0.62)',
      pawOutlineColor: null,
    });
    expect(resolveSkin({ id: 'b', name: 'B', furColor: '#111' }).squintColor).toBe('#d4f044');
  });
  it('an empty outline or nose colour removes it even for light fur', () => {
    const s = resolveSkin({
      id: 'x',
      name: 'x',
      furColor: '#fff',
      outlineColor: '',
      noseColor: '',
    });
    expect(s.outlineColor).toBeNull();
    expect(s.noseColor).toBeNull();
    expect(s.eyebrowColor).toBe('#4a3d35');
  });
  it('pattern defaults', () => {
    expect(
      resolveSkin({ id: 't', name: 't', furColor: '#f2a452', pattern: 'tabby' }),
    ).toMatchObject({
      stripeColor: '#9e5318',
      tailStripes: true,
      tailTipColor: '#9e5318',
    });
    expect(
      resolveSkin({ id: 't', name: 't', furColor: '#ffffff', pattern: 'tuxedo' }),
    ).toMatchObject({
      bellyBibColor: '#faf9f5',
      pawColor: '#faf9f5',
    });
    expect(
      resolveSkin({
        id: 'b',
        name: 'b',
        furColor: '#ffffff',
        pattern: 'bicolor',
        furSecondaryColor: '#000',
        flankColor: '#111',
      }),
    ).toMatchObject({
      furSecondaryColor: '#ffffff',
      maskColor: '#9a897d',
      flankColor: null,
      tailGradient: true,
    });
    expect(resolveSkin({ id: 's', name: 's', furColor: '#fff', pattern: 'siamese' })).toMatchObject(
      { maskColor: '#4a382c', tailColor: '#fff' },
    );
  });
  it('tail colour chain and striped tip for a dark tail with no stripe colour', () => {
    expect(
      resolveSkin({ id: 'a', name: 'a', furColor: '#fff', maskColor: '#123456' }).tailColor,
    ).toBe('#123456');
    expect(
      resolveSkin({
        id: 'a',
        name: 'a',
        furColor: '#fff',
        maskColor: '#123456',
        earOuterColor: '#654321',
      }).tailColor,
    ).toBe('#654321');
    expect(
      resolveSkin({ id: 'a', name: 'a', furColor: '#222', tailStripes: true }).tailTipColor,
    ).toBe('#4a4e5c');
    expect(
      resolveSkin({ id: 'a', name: 'a', furColor: '#eee', tailStripes: true }).tailTipColor,
    ).toBe('#8f5220');
  });
  it.each([
    [{}, true],
    [{ tailColor: '#3a3533', tailTipColor: '#ea9446' }, true],
    [{ tailColor: '#3a3533' }, true],
    [{ tailColor: ' #3C3634 ', tailTipColor: '#EA9446', calicoPatchColor: '#000' }, true],
    [{ tailColor: '#ff0000' }, false],
    [{ tailStripes: true }, false],
    [{ tailGradient: true }, false],
  ])('calico tail bands for %j -> %s', (extra, bands) => {
    expect(
      resolveSkin({ id: 'c', name: 'c', furColor: '#fcfaf5', pattern: 'calico', ...extra })
        .tailCalicoBands,
    ).toBe(bands);
  });
  it('odd eyes: the right eye falls back through its own chain', () => {
    expect(
      resolveSkin({
        id: 'o',
        name: 'o',
        furColor: '#fff',
        eyeColorTop: '#111111',
        rightEyeColorTop: '#222222',
      }),
    ).toMatchObject({
      eyeColorBottom: '#111111',
      rightEyeColorTop: '#222222',
      rightEyeColorBottom: '#222222',
    });
    expect(
      resolveSkin({ id: 'o', name: 'o', furColor: '#fff', eyeColorBottom: '#333333' })
        .rightEyeColorBottom,
    ).toBe('#333333');
  });
});

describe('characters and accessories', () => {
  it('fallback cats are the four built-in characters', () => {
    expect(FALLBACK_CATS.map((c) => c.id)).toEqual(['black', 'ragdoll', 'fintoro', 'rivad']);
    expect(FALLBACK_CATS.every((c) => c.builtin)).toBe(true);
  });
  it.each([
    ['fintoro', [false, false, false, false]],
    ['rivad', [true, true, false, false]],
    ['black', [true, true, true, true]],
    ['custom-1', [true, true, true, true]],
  ] as const)('slots accepted by %s', (id, accepted) => {
    expect(['headTop', 'face', 'neck', 'headset'].map((s) => acceptsSlot(id, s))).toEqual(accepted);
    expect(acceptsSlot(id, 'tail')).toBe(false);
    expect(supportsAccessories(id)).toBe(id !== 'fintoro');
  });
  it('deep copy detaches objects and passes other values', () => {
    const a = { x: [1, { y: 2 }] };
    const b = deepCopy(a);
    expect(b).toEqual(a);
    expect(b.x).not.toBe(a.x);
    expect(deepCopy(3)).toBe(3);
    expect(deepCopy(null)).toBeNull();
  });
});
