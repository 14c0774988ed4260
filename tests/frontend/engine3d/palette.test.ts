// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { buildPalette, encodeSpots, parseColour } from '../../../frontend/src/engine3d/palette';

describe('colour parsing', () => {
  it.each([
    [' #ABC ', '#ABC', 1],
    ['#a1b2c3', '#a1b2c3', 1],
    ['rgba(10, 20, 30, 0.05)', '#0a141e', 0.15],
    ['rgb(300, 0, 255)', '#ff00ff', 1],
    ['rgba(1,2,3,0.5)', '#010203', 0.5],
  ])('%s', (text, hex, opacity) => {
    expect(parseColour(text)).toEqual({ hex, opacity });
  });
  it.each(['#abcd', 'red', '', 'rgb(1.5, 2, 3)'])('%s is not a colour', (text) => {
    expect(parseColour(text)).toBeNull();
  });
});

describe('the palette', () => {
  it('paints the built-in black cat from its fixed palette, and a custom "black" by the rules', () => {
    const builtin = buildPalette({ id: 'black', builtin: true, furColor: '#ffffff' });
    expect(builtin.fur).toBe('#0d0d0f');
    expect(builtin.nose).toBeNull();
    const custom = buildPalette({ id: 'black', builtin: false, furColor: '#ffffff' });
    expect(custom.fur).toBe('#ffffff');
    expect(custom.nose).toBe('#ee8e9e');
    expect(custom.eyeCatchlightStyle).toBe('double');
  });

  it('counts a coat as dark only below luminance 0.16', () => {
    expect(buildPalette({ id: 'c', builtin: false, furColor: '#222222' }).isDarkFur).toBe(true);
    expect(buildPalette({ id: 'c', builtin: false, furColor: '#808080' }).isDarkFur).toBe(false);
    const dark = buildPalette({ id: 'c', builtin: false, furColor: '#101010' });
    expect([dark.nose, dark.mouth, dark.lightContour]).toEqual([null, null, null]);
  });

  it('draws the flat style without lighting, and the built-in black cat then has no inner-ear colour', () => {
    expect(buildPalette({ id: 'black', builtin: true }, '2d')).toMatchObject({
      shade: 0,
      innerAmt: 0,
    });
    expect(buildPalette({ id: 'black', builtin: true }, '3d')).toMatchObject({
      shade: 1,
      innerAmt: 0.42,
    });
    expect(buildPalette({ id: 'x', builtin: false, furColor: '#f2a452' }, '2d').shade).toBe(0);
  });

  it.each([
    ['tabby', { stripes: 1, muzzle: 1, bib: 1, calico: 0, tuxedo: 0, points: 0, tailStripes: 1 }],
    ['tuxedo', { stripes: 0, muzzle: 1, bib: 1, tuxedo: 1, points: 0 }],
    ['bicolor', { muzzle: 1, bib: 0, tuxedo: 1, points: 1, tailGradient: 1 }],
    ['siamese', { points: 1, tuxedo: 0, tailGradient: 1, bib: 0 }],
    ['calico', { calico: 1, bib: 0 }],
    ['solid', { stripes: 0, muzzle: 0, bib: 0, calico: 0, tuxedo: 0, points: 0 }],
  ])('pattern %s sets its switches', (pattern, switches) => {
    expect(buildPalette({ id: 'x', builtin: false, furColor: '#c0a080', pattern })).toMatchObject(
      switches,
    );
  });

  it.each([
    ['no tail colours', {}, null],
    [
      'the usual dark tail with an orange tip',
      { tailColor: '#3c3634', tailTipColor: '#ea9446' },
      null,
    ],
    [
      'a tail in the second patch colour',
      { calicoPatchColor: '#222222', tailColor: '#222222' },
      null,
    ],
    ['a tail of its own', { tailColor: '#4477aa' }, '#4477aa'],
  ])(
    'a calico cat with %s keeps the alternating tail unless the tail is its own',
    (_name, extra, base) => {
      const p = buildPalette({
        id: 'x',
        builtin: false,
        furColor: '#fcfaf5',
        pattern: 'calico',
        ...extra,
      });
      expect(p.tailBase).toBe(base);
    },
  );

  it('picks the right-button accent against the accent colour', () => {
    expect(
      buildPalette({ id: 'x', builtin: false, furColor: '#fff', accentColor: '#ffb347' })
        .accentRight,
    ).toBe('#58c7ff');
    expect(
      buildPalette({ id: 'x', builtin: false, furColor: '#fff', accentColor: '#7ac7ff' })
        .accentRight,
    ).toBe('#ff7b3b');
    expect(buildPalette({ id: 'x', builtin: false, furColor: '#fff' }).accent).toBe('#d4f044');
  });

  it('takes the whisker opacity from an rgba colour, clamped', () => {
    const p = buildPalette({
      id: 'x',
      builtin: false,
      furColor: '#fff',
      whiskerColor: 'rgba(10, 20, 30, 0.05)',
    });
    expect([p.whisker, p.whiskerOpacity]).toEqual(['#0a141e', 0.15]);
  });
});

describe('spots', () => {
  const spot = (part: string, i = 0) => ({
    part,
    x: 0.2 + i * 0.01,
    y: 0.3,
    rx: 11,
    ry: 9,
    rotation: 0.5,
    color: '#123456',
    opacity: 0.5,
  });

  it('uses only the first sixteen', () => {
    expect(encodeSpots(Array.from({ length: 20 }, (_, i) => spot('body', i)))).toHaveLength(16);
  });

  it.each([
    ['head', [0.2, -0.3, 0.2, 0.2], 0],
    ['body', [0.2, -0.3, 11 / 65, 9 / 65], 1],
    ['leftArm', [0.2, 0.3, 0.115789, 0.3], 2],
    ['rightArm', [0.2, 0.3, 0.115789, 0.3], 3],
  ])('encodes a %s spot', (part, pos, code) => {
    const [s] = encodeSpots([spot(part)]);
    s!.pos.forEach((v, i) => expect(v).toBeCloseTo(pos[i]!, 5));
    expect(s!.meta.slice(0, 2)).toEqual([code, -0.5]);
    expect(s!.colour[3]).toBe(0.5);
  });

  it('falls back to a dark brown for a colour it cannot read, and 0.85 opacity', () => {
    const [s] = encodeSpots([{ part: 'head', x: 0, y: 0, rx: 1, ry: 1, color: 'nonsense' }]);
    expect(s!.colour.map((v) => Math.round(v * 255))).toEqual([
      0x3c,
      0x36,
      0x34,
      Math.round(0.85 * 255),
    ]);
    expect(s!.pos.slice(2)).toEqual([0.06, 0.06]);
  });
});
