import { describe, expect, it } from 'vitest';
import { chibiPlacement, chibiProfile } from '../../../frontend/src/engine2d/chibi';
import { Fintoro, type FintoroEnv } from '../../../frontend/src/engine2d/fintoro';
import { Puppet, type PuppetEnv } from '../../../frontend/src/engine2d/puppet';
import {
  DEFAULT_SLEEVES,
  type PuppetSkin,
  readSpriteRecord,
} from '../../../frontend/src/engine2d/spriteRecord';

const url = (n: number) => `data:image/webp;base64,${'A'.repeat(n)}`;
const chibi = (layers: Record<string, unknown>, palette: Record<string, unknown> = {}) => ({
  animeChibi: { enabled: true, sleevePalette: palette },
  layers,
});

describe('sprite record', () => {
  it.each([
    ['nothing', null, null],
    ['a chibi without a base', chibi({ blink: { dataUrl: url(4) } }), null],
    ['a puppet without layers', { layers: {} }, null],
    ['a puppet of unknown layers only', { layers: { body: { dataUrl: url(4) } } }, null],
    ['a chibi with a base', chibi({ base: { dataUrl: url(4) } }), 'chibi'],
    [
      'a disabled chibi with layers',
      { animeChibi: { enabled: false }, layers: { base: { url: 'x' } } },
      'puppet',
    ],
  ])('%s reads as %s', (_, record, kind) => {
    expect(readSpriteRecord(record)?.kind ?? null).toBe(kind);
  });

  it('a chibi without blink or happy portraits falls back to its base, and its palette to the defaults', () => {
    const r = readSpriteRecord(chibi({ base: { dataUrl: url(8) } }, { top: '#112233', mid: 5 }));
    expect(r).toMatchObject({ kind: 'chibi', base: url(8), blink: url(8), happy: url(8) });
    expect(r?.kind === 'chibi' && r.sleeves).toEqual({ ...DEFAULT_SLEEVES, top: '#112233' });
  });

  it('a puppet keeps its named layers with their defaults and hides nothing unless told', () => {
    const r = readSpriteRecord({
      layers: {
        base: { dataUrl: url(8), x: 0.2 },
        tail: { url: 'https://a/t.png', pivotY: 0.9 },
        body: { dataUrl: url(3) },
      },
      showNiloKeyboard: false,
    }) as PuppetSkin;
    expect(Object.keys(r.layers).sort()).toEqual(['base', 'tail']);
    expect(r.layers.base).toMatchObject({ x: 0.2, y: 0, scale: 1, pivotX: 0.5, pivotY: 0.5 });
    expect(r.layers.tail).toMatchObject({ src: 'https://a/t.png', pivotY: 0.9 });
    expect(r.breathAmp).toBe(0.025);
    expect(r.showKeyboard).toBe(false);
    expect(readSpriteRecord({ layers: { base: { dataUrl: url(8) } } })?.kind === 'puppet').toBe(
      true,
    );
  });

  it('the signature stays for the same record as a new object and changes with what loads', () => {
    const sig = (r: unknown, badge = '') => readSpriteRecord(r, badge)?.signature;
    const c = () => chibi({ base: { dataUrl: url(10) }, happy: { dataUrl: url(6) } });
    expect(sig(c())).toBe(sig(c()));
    expect(sig(c())).not.toBe(
      sig(chibi({ base: { dataUrl: url(10) }, happy: { dataUrl: url(7) } })),
    );
    expect(sig(c())).not.toBe(sig(c(), url(3)));
    const p = (n: number, id = 'a') => ({ layers: { base: { dataUrl: url(n), assetId: id } } });
    expect(sig(p(10))).toBe(sig(p(10)));
    expect(sig(p(10))).not.toBe(sig(p(11)));
    expect(sig(p(10))).not.toBe(sig(p(10, 'b')));
  });
});

describe('chibi placement', () => {
  it.each([
    ['108', 274, 27, 254, 165],
    ['98', 236, 25, 252, 148],
    ['65', 204, 26, 246, 132],
    ['macbook', 204, 26, 246, 132],
  ] as const)('layout %s', (id, cx, lift, width, reach) => {
    const p = chibiPlacement(id, 300);
    expect(p).toMatchObject({ cx, baseY: 300 + lift, width, mouseReach: reach });
  });
});

describe('chibi hands', () => {
  const skin = readSpriteRecord(chibi({ base: { dataUrl: url(4) } }));
  const profile = chibiProfile(skin as Parameters<typeof chibiProfile>[0], () => {});
  // A 300-unit keyboard of 15 key units around x 200: 20 units a key, edges at 50 and 350.
  const env = (mirrored: boolean, mouseActive = false) =>
    ({
      kbCenterX: 200,
      kbCenterY: 330,
      kbWidth: 300,
      kbDepth: 90,
      kbUnits: 15,
      mirrored,
      mouseActive,
    }) as FintoroEnv;
  const place = chibiPlacement('65', 285);

  it.each([
    // The split lies 6.75 keys (135 units) in from the edge the viewer sees on the left, or on the right.
    [false, 184, 'left'],
    [false, 186, 'right'],
    [true, 214, 'left'],
    [true, 216, 'right'],
  ] as const)('mirrored %s: a key at x %d goes to the %s hand', (mirrored, x, side) => {
    expect(profile.handFor!({ x, y: 330 }, env(mirrored), place).side).toBe(side);
  });

  it('keeps hands on the keyboard, and on the mouse types every key with the right hand near the mouse', () => {
    const far = profile.handFor!({ x: 20, y: 250 }, env(false), place);
    expect(far).toEqual({ side: 'left', x: 200 - 0.47 * 300, y: 330 - 0.4 * 90 });
    const m = profile.handFor!({ x: 20, y: 330 }, env(false, true), place);
    expect(m).toEqual({ side: 'right', x: place.cx + place.mouseShiftTyping - 24, y: 330 });
  });
});

describe('layered puppet', () => {
  const env = (over: Partial<PuppetEnv> = {}): PuppetEnv => ({
    catCenterX: 200,
    catTopY: 60,
    catHeight: 200,
    farEdgeY: 300,
    privacy: false,
    sleep: 0,
    petEnergy: 0,
    scruff: 0,
    swing: 0,
    headTilt: 0,
    boop: 0,
    squash: 0,
    think: 0,
    thinkPhase: 0,
    blink: -1,
    look: { x: 0, y: 0 },
    mouseActive: true,
    pressed: false,
    mouseX: 60,
    mouseMoveX: 0,
    paws: {
      left: { x: 176, held: false, pokedMsAgo: 1e9, impact: 0 },
      right: { x: 224, held: false, pokedMsAgo: 1e9, impact: 0 },
    },
    padTap: null,
    ...over,
  });
  const puppet = (layers: string[]) =>
    new Puppet(
      readSpriteRecord({
        layers: Object.fromEntries(layers.map((n) => [n, { dataUrl: url(4) }])),
      }) as PuppetSkin,
      () => {},
    );
  const lean = (p: Puppet, e: PuppetEnv) => {
    for (let i = 0; i < 60; i++) p.step(1 / 60, e, 236);
    return p.frame(e).cx - e.catCenterX;
  };

  it('leans toward the mouse, more strongly without a mouse paw of its own', () => {
    const e = env();
    const withPaw = lean(puppet(['base', 'leftPawMouse']), e);
    const without = lean(puppet(['base']), e);
    expect(withPaw).toBeLessThan(0);
    expect(without / withPaw).toBeCloseTo(0.58 / 0.22, 1);
    expect(lean(puppet(['base']), env({ mouseActive: false }))).toBeCloseTo(0, 3);
  });

  it('taps the paw of a held key, and the left paw stays off the keys while on the mouse', () => {
    const held = (side: 'left' | 'right') => ({
      x: 200,
      held: true,
      pokedMsAgo: 0,
      impact: 1,
      side,
    });
    const p = puppet(['base']);
    const e = env({ mouseActive: false, paws: { left: held('left'), right: held('right') } });
    for (let i = 0; i < 30; i++) p.step(1 / 60, e, 236);
    expect(p.tap.left).toBeGreaterThan(0.95);
    expect(p.tap.right).toBeGreaterThan(0.95);
    const m = env({ paws: { left: held('left'), right: held('right') } });
    for (let i = 0; i < 60; i++) p.step(1 / 60, m, 236);
    expect(p.tap.left).toBeLessThan(0.05);
    expect(p.tap.right).toBeGreaterThan(0.95);
  });
});

describe('whale on the gamepad', () => {
  const env = (tail: { x: number; y: number } | null): FintoroEnv => ({
    layoutId: '65',
    stageW: 420,
    kbCenterX: 200,
    kbCenterY: 330,
    kbWidth: 300,
    kbDepth: 90,
    kbUnits: 15,
    mirrored: false,
    mouse: { x: 60, y: 330 },
    mouseActive: false,
    mouseX01: 0.5,
    privacy: false,
    cursor: null,
    lastClickAt: 0,
    peek: 0,
    thinking: 0,
    thinkPhase: 0,
    gamepad: { left: { x: 170, y: 330 }, right: { x: 230, y: 330 }, stick: 0, tail },
  });
  const settle = (tail: { x: number; y: number } | null) => {
    const w = new Fintoro(0, () => 0.99);
    let now = 0;
    for (; now < 4000; now += 1000 / 60) w.update(1 / 60, now, env(tail));
    return w.isAnimating(now);
  };

  it('keeps its tail on the pad while the pad has a tail target, and rests it otherwise', () => {
    expect(settle(null)).toBe(false);
    expect(settle({ x: 260, y: 320 })).toBe(true);
  });
});
