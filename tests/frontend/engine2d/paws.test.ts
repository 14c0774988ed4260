import { describe, expect, it } from 'vitest';
import { rigContext as ctx } from './rigContext';
import {
  type KeyDef,
  type LayoutId,
  LAYOUT_IDS,
  getLayout,
  keyForCode,
} from '../../../frontend/src/models/keyboardLayouts';
import {
  type PawMood,
  restPawMood,
  type TailChoiceInput,
  TypingRig,
  choosePaw,
  normalizeTailKeyIds,
  normalizeTailKeyMode,
  shouldUseTailForKey,
  smallStageAttenuation,
} from '../../../frontend/src/engine2d/paws';
import { keyAtLocal, keyWorldCenter, worldToLocal } from '../../../frontend/src/engine2d/stage';

const key = (layout: LayoutId, id: string): KeyDef =>
  getLayout(layout).keys.find((k) => k.id === id)!;

describe('paw choice', () => {
  it.each([
    // layout, orientation, key, expected side
    ['65', 'viewer', 'y', 'left'],
    ['65', 'viewer', 'u', 'right'],
    ['65', 'cat', 'y', 'right'],
    ['65', 'cat', 'u', 'left'],
    ['65', 'viewer', 'a', 'left'],
    ['65', 'viewer', 'enter', 'right'],
    ['108', 'viewer', 't', 'left'],
    ['108', 'viewer', 'u', 'left'],
    ['108', 'viewer', 'i', 'right'],
    ['108', 'cat', 'np_5', 'left'],
    ['108', 'cat', 'bs', 'left'],
    ['108', 'cat', 'a', 'right'],
    ['98', 'cat', 'lb', 'left'],
    ['98', 'viewer', 'i', 'right'],
    ['macbook', 'viewer', 'g', 'left'],
  ] as const)('%s/%s: %s -> %s paw', (layoutId, orientation, id, side) => {
    const layout = getLayout(layoutId);
    expect(
      choosePaw({
        layout,
        orientation,
        key: key(layoutId, id),
        mouseBusy: false,
        lastSpacePaw: 'right',
      }).side,
    ).toBe(side);
  });

  it('a busy mouse sends every key to the right paw', () => {
    const layout = getLayout('65');
    for (const id of ['q', 'a', 'z', 'space', 'p']) {
      expect(
        choosePaw({
          layout,
          orientation: 'viewer',
          key: key('65', id),
          mouseBusy: true,
          lastSpacePaw: 'right',
        }).side,
      ).toBe('right');
    }
  });

  it('the space bar alternates paws and each lands on its own side of the bar', () => {
    const layout = getLayout('65');
    const space = key('65', 'space');
    expect(
      choosePaw({
        layout,
        orientation: 'viewer',
        key: space,
        mouseBusy: false,
        lastSpacePaw: 'right',
      }),
    ).toEqual({ side: 'left', along: 0.32 });
    expect(
      choosePaw({
        layout,
        orientation: 'viewer',
        key: space,
        mouseBusy: false,
        lastSpacePaw: 'left',
      }),
    ).toEqual({ side: 'right', along: 0.68 });
    expect(
      choosePaw({ layout, orientation: 'cat', key: space, mouseBusy: false, lastSpacePaw: 'right' })
        .along,
    ).toBeCloseTo(0.68, 9);
  });
});

describe('tail decision', () => {
  const base = (over: Partial<TailChoiceInput>): TailChoiceInput => ({
    mode: 'smart',
    tailHidden: false,
    tailKeyIds: new Set(),
    key: key('65', 'enter'),
    keyCenterLocalX: 0,
    kbWidth: 266,
    layoutId: '65',
    held: [],
    mouseBusy: false,
    rightPawPokedAt: -Infinity,
    now: 10_000,
    typingEnergy: 0,
    prevKeyAt: -Infinity,
    recentKeyCount: 0,
    lastKeySynthetic: false,
    ...over,
  });
  const held = (...sides: ('left' | 'right')[]) =>
    sides.map((side) => ({ side, keyId: 'x', x: 0, y: 0, time: 0 }));

  it.each([
    ['nothing held, calm Enter', {}, false],
    ['both sides hold keys', { held: held('left', 'right'), key: key('65', 'g') }, true],
    ['two keys on one side', { held: held('left', 'left'), key: key('65', 'g') }, true],
    ['one key held', { held: held('left'), key: key('65', 'g') }, false],
    [
      'mouse busy and right paw just poked',
      { mouseBusy: true, rightPawPokedAt: 9_900, key: key('65', 'g') },
      true,
    ],
    ['mouse busy, right paw idle', { mouseBusy: true, key: key('65', 'g') }, false],
    ['Enter while typing fast', { typingEnergy: 0.3 }, true],
    [
      'keypad Enter while typing fast',
      { typingEnergy: 0.3, key: key('98', 'np_ent'), layoutId: '98' },
      true,
    ],
    ['Enter right after two keys', { prevKeyAt: 9_700, recentKeyCount: 2 }, true],
    ['Enter right after one key', { prevKeyAt: 9_700, recentKeyCount: 1 }, false],
    ['Enter after a scripted key', { prevKeyAt: 9_700, lastKeySynthetic: true }, true],
    [
      'custom mode, key listed',
      { mode: 'custom', tailKeyIds: new Set(['g']), key: key('65', 'g') },
      true,
    ],
    [
      'custom mode, empty list',
      { mode: 'custom', typingEnergy: 1, held: held('left', 'right') },
      false,
    ],
    [
      'edge mode, far right key',
      { mode: 'edge', key: key('65', 'quote'), keyCenterLocalX: 0.35 * 266 },
      true,
    ],
    [
      'edge mode, near centre',
      { mode: 'edge', key: key('65', 'quote'), keyCenterLocalX: 0.3 * 266 },
      false,
    ],
    [
      'edge mode never takes space',
      { mode: 'edge', key: key('65', 'space'), keyCenterLocalX: 200 },
      false,
    ],
    ['off mode', { mode: 'off', held: held('left', 'right') }, false],
    [
      'hidden tail, any mode',
      { tailHidden: true, held: held('left', 'right'), typingEnergy: 1 },
      false,
    ],
    [
      'hidden tail, custom listed',
      { tailHidden: true, mode: 'custom', tailKeyIds: new Set(['enter']) },
      false,
    ],
  ] as const)('%s -> %s', (_name, over, want) => {
    expect(shouldUseTailForKey(base(over as Partial<TailChoiceInput>))).toBe(want);
  });

  it('normalises mode and ids', () => {
    expect(normalizeTailKeyMode('EDGE')).toBe('smart');
    expect(normalizeTailKeyMode('off')).toBe('off');
    expect([...normalizeTailKeyIds([' Enter ', '', 'SPACE', 3, '  '])]).toEqual(['enter', 'space']);
    expect(normalizeTailKeyIds(null).size).toBe(0);
  });
});

describe('typing rig', () => {
  const vk = (ch: string) => ch.toUpperCase().charCodeAt(0);

  it('holding A and typing L: L goes to the right paw, then Enter goes to the tail', () => {
    const rig = new TypingRig();
    const c = ctx();
    rig.reset(c);
    expect(rig.keyDown(c, vk('a'), key('65', 'a'), false, false).side).toBe('left');
    c.now += 80;
    const l = rig.keyDown(c, vk('l'), key('65', 'l'), false, false);
    expect(l).toMatchObject({ side: 'right', byTail: false });
    c.now += 80;
    const enter = rig.keyDown(c, 13, keyForCode(13, '65')!, false, false);
    expect(enter.byTail).toBe(true);
    expect(rig.tail.active).toBe(true);
    const centre = keyWorldCenter(c.stage, c.layout, 'viewer', key('65', 'enter'));
    expect(enter.target).toEqual(centre);
  });

  it('moves the paw onto the pressed key within a tenth of a second', () => {
    const rig = new TypingRig();
    const c = ctx();
    rig.reset(c);
    const res = rig.keyDown(c, vk('j'), key('65', 'j'), false, false);
    for (let i = 0; i < 6; i++) {
      c.now += 16;
      rig.step(c, 0.016);
    }
    const paw = rig.paws.right;
    expect(paw.mode).toBe('poke');
    expect(Math.hypot(paw.pos.x - res.target!.x, paw.pos.y - res.target!.y)).toBeLessThan(2);
    // The other paw curls while the cat types.
    expect(rig.paws.left.mode).toBe('curled');
  });

  it('every key of every board, either way round, sends a paw onto that key', () => {
    // The MacBook's half-height down arrow lies beyond the surface the paws reach, at its near
    // edge: the paw stops on the edge, over the up arrow.
    const beyondReach: Record<string, string[]> = { 'macbook viewer': ['down->up'] };
    for (const layoutId of LAYOUT_IDS)
      for (const orientation of ['viewer', 'cat'] as const) {
        const c = ctx({ tailMode: 'off' }, layoutId, orientation);
        const missed: string[] = [];
        for (const k of c.layout.keys) {
          const rig = new TypingRig();
          rig.reset(c);
          const res = rig.keyDown(c, 65, k, false, false);
          const local = worldToLocal(c.stage, res.target!.x, res.target!.y);
          const hit = keyAtLocal(c.stage, c.layout, orientation, local.x, local.y);
          if (hit?.id !== k.id) missed.push(`${k.id}->${hit?.id ?? 'none'}`);
        }
        const where = `${layoutId} ${orientation}`;
        expect(missed, where).toEqual(beyondReach[where] ?? []);
      }
  });

  it('auto-repeat never moves a paw, adds energy or spawns a target', () => {
    const rig = new TypingRig();
    const c = ctx();
    rig.reset(c);
    rig.keyDown(c, vk('j'), key('65', 'j'), false, false);
    const bob = rig.bodyBob,
      count = rig.recentKeys.length,
      target = { ...rig.paws.right.target };
    c.now += 500;
    const rep = rig.keyDown(c, vk('j'), key('65', 'j'), true, false);
    expect(rep.target).toBeNull();
    expect(rig.bodyBob).toBe(bob);
    expect(rig.recentKeys.length).toBe(count);
    expect(rig.paws.right.target).toEqual(target);
    expect(rig.held.get(vk('j'))!.time).toBe(c.now);
  });

  it('five real keys within 180 ms annoy the cat from the fourth on; scripted keys do not', () => {
    const rig = new TypingRig();
    const c = ctx();
    rig.reset(c);
    for (const ch of 'asdfg') {
      rig.keyDown(c, vk(ch), key('65', ch), false, false);
      c.now += 30;
    }
    expect(rig.annoyance).toBeCloseTo(0.64, 9);
    const calm = new TypingRig();
    for (const ch of 'asdfg') {
      calm.keyDown(c, vk(ch), key('65', ch), false, true);
      c.now += 30;
    }
    expect(calm.annoyance).toBe(0);
  });

  it('a key held 16 s without repeats is released', () => {
    const rig = new TypingRig();
    const c = ctx();
    rig.reset(c);
    rig.keyDown(c, vk('k'), key('65', 'k'), false, false);
    c.now += 15_000;
    expect(rig.dropStale(c.now)).toEqual([]);
    c.now += 1_000;
    expect(rig.dropStale(c.now)).toEqual([vk('k')]);
    expect(rig.held.size).toBe(0);
  });

  it('a hidden tail never takes a key; the paws do', () => {
    const rig = new TypingRig();
    const c = ctx({ tailHidden: true });
    rig.reset(c);
    rig.keyDown(c, vk('a'), key('65', 'a'), false, false);
    rig.keyDown(c, vk('l'), key('65', 'l'), false, false);
    expect(rig.keyDown(c, 13, key('65', 'enter'), false, false)).toMatchObject({
      byTail: false,
      side: 'right',
    });
    expect(rig.tail.active).toBe(false);
  });

  it('the tail lets go about 460 ms after the key is released', () => {
    const rig = new TypingRig();
    const c = ctx({ tailMode: 'custom', tailKeyIds: new Set(['enter']) });
    rig.reset(c);
    rig.keyDown(c, 13, key('65', 'enter'), false, false);
    for (let i = 0; i < 10; i++) {
      c.now += 16;
      rig.step(c, 0.016);
    }
    expect(rig.tail.reach).toBeGreaterThan(0.9);
    rig.keyUp(13, c.now);
    c.now += 400;
    rig.step(c, 0.016);
    expect(rig.tail.active).toBe(true);
    c.now += 200;
    rig.step(c, 0.016);
    expect(rig.tail.active).toBe(false);
  });

  it('a poke that jumps far leaves a smear of the old arm', () => {
    const rig = new TypingRig();
    const c = ctx();
    rig.reset(c);
    rig.keyDown(c, vk('u'), key('65', 'u'), false, false);
    for (let i = 0; i < 5; i++) {
      c.now += 16;
      rig.step(c, 0.016);
    }
    rig.keyDown(c, 8, key('65', 'bs'), false, false);
    expect(rig.paws.right.smears).toHaveLength(1);
    expect(rig.paws.right.smears[0]!.alpha).toBe(0.28);
  });

  it('paw targets stay on the keyboard surface for edge keys', () => {
    const rig = new TypingRig();
    const c = ctx();
    rig.reset(c);
    for (const id of ['esc', 'bs', 'lctrl', 'right']) {
      const res = rig.keyDown(
        c,
        getLayout('65').keys.find((k) => k.id === id)!.vkCodes[0]!,
        key('65', id),
        false,
        false,
      );
      const l = worldToLocal(c.stage, res.target!.x, res.target!.y);
      expect(Math.abs(l.x)).toBeLessThanOrEqual(c.stage.kbWidth / 2 - 15 + 1e-9);
      expect(l.y).toBeLessThanOrEqual(c.stage.kbDepth / 2 - 14 + 1e-9);
      expect(l.y).toBeGreaterThanOrEqual(-c.stage.kbDepth / 2 + 8 - 1e-9);
      rig.keyUp(getLayout('65').keys.find((k) => k.id === id)!.vkCodes[0]!, c.now);
    }
  });
});

it.each([
  [300, 1],
  [220, 1],
  [185, 0.675],
  [150, 0.35],
  [40, 0.35],
])('small-stage attenuation at %i px is %f', (w, a) => {
  expect(smallStageAttenuation(w)).toBeCloseTo(a, 9);
});

describe('paw modes of the moods', () => {
  const mood = (over: Partial<PawMood>): PawMood => ({ ...restPawMood(), ...over });
  it.each([
    // mood, held key on that side, left paw mode, right paw mode
    [{ scruff: 0.6 }, false, 'scruff', 'scruff'],
    [{ peek: 0.5 }, false, 'peek', 'peek'],
    [{ groom: 0.5, groomSide: 1, groomQ: 0.2 }, false, null, 'groom'],
    [{ groom: 0.5, groomSide: -1, groomQ: 0.6 }, false, 'groom', null],
    [{ think: 0.5, thinkWanted: true }, false, null, 'think'],
    [{ think: 0.5, thinkWanted: true }, true, null, null],
    [{ stretch: 0.5 }, false, 'stretch', 'stretch'],
    [{ stretch: 0.5 }, true, null, null],
    [{ knead: 0.5 }, false, 'knead', 'knead'],
    [
      { treatPaws: { left: { x: 180, y: 150 }, right: { x: 220, y: 150 } } },
      false,
      'treat',
      'treat',
    ],
    [
      { gamepadPaws: { left: { x: 170, y: 330 }, right: { x: 250, y: 330 } } },
      false,
      'gamepad',
      'gamepad',
    ],
    [{ scruff: 0.6, knead: 0.5 }, false, 'scruff', 'scruff'],
    [{}, false, null, null],
  ] as const)('%j (key held %s) → %s / %s', (over, held, left, right) => {
    const rig = new TypingRig();
    const c = ctx({ mood: mood(over as Partial<PawMood>) });
    expect(rig.moodTarget(c, rig.paws.left, held)?.mode ?? null).toBe(left);
    expect(rig.moodTarget(c, rig.paws.right, held)?.mode ?? null).toBe(right);
  });

  it('kneading paws take turns pressing the keyboard edge', () => {
    const rig = new TypingRig();
    const ys = [0, Math.PI / 2, Math.PI, (3 * Math.PI) / 2].map((kneadPhase) => {
      const c = ctx({ mood: mood({ knead: 1, kneadPhase }) });
      return [
        rig.moodTarget(c, rig.paws.left, false)!.at.y,
        rig.moodTarget(c, rig.paws.right, false)!.at.y,
      ];
    });
    // A quarter turn in, the left paw is up while the right one presses down.
    expect(ys[1]![0]).toBeLessThan(ys[1]![1]!);
    expect(ys[3]![0]).toBeGreaterThan(ys[3]![1]!);
  });

  it('a mood paw returns to the keys when the mood ends', () => {
    const rig = new TypingRig();
    rig.step(ctx({ mood: mood({ knead: 1 }) }), 0.016);
    expect(rig.paws.left.mode).toBe('knead');
    rig.step(ctx({ mood: mood({}) }), 0.016);
    expect(rig.paws.left.mode).toBe('idle');
  });
});

describe('the tail on the gamepad', () => {
  const pad = { x: 160, y: 300 };
  it('holds the control while the gamepad drives it and lets go within 130 ms after', () => {
    const rig = new TypingRig();
    let now = 10_000;
    const step = (gamepadTail: { x: number; y: number } | null) => {
      now += 16;
      rig.step(ctx({ now, gamepadTail }), 0.016);
    };
    for (let i = 0; i < 20; i++) step(pad);
    expect(rig.tail.active).toBe(true);
    expect(rig.tail.target).toEqual(pad);
    let released = -1;
    for (let i = 0; i < 40 && released < 0; i++) {
      step(null);
      if (!rig.tail.active) released = i * 16;
    }
    expect(released).toBeGreaterThan(0);
    expect(released).toBeLessThanOrEqual(130 + 60 + 16);
  });
});
