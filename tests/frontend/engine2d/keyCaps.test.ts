import { describe, expect, it } from 'vitest';
import { KeyCaps, dropTail, tapTail } from '../../../frontend/src/engine2d/keyCaps';
import { TypingRig } from '../../../frontend/src/engine2d/paws';
import { LAYOUT_IDS, getLayout } from '../../../frontend/src/models/keyboardLayouts';

describe('key caps', () => {
  it('has a cap for every key of every layout, all up', () => {
    const caps = new KeyCaps();
    for (const id of LAYOUT_IDS)
      for (const key of getLayout(id).keys)
        expect(caps.presses.get(key.id)).toMatchObject({ pressed: false, pressAmount: 0 });
  });

  it('a held cap stays down; a tapped or released one rises over a fifth of a second', () => {
    const caps = new KeyCaps();
    caps.press('a', 1000);
    caps.tap('b', 1000);
    caps.step(0.1);
    expect(caps.presses.get('a')).toEqual({ pressed: true, pressAmount: 1, lastHitAt: 1000 });
    expect(caps.presses.get('b')!.pressAmount).toBeCloseTo(0.5);
    caps.release('a', []);
    caps.step(0.1);
    expect(caps.presses.get('a')!.pressAmount).toBeCloseTo(0.5);
    caps.step(1);
    expect(caps.presses.get('a')!.pressAmount).toBe(0);
  });

  it.each([
    ['no other hold', false, []],
    ['another code still holding the key', true, [{ keyId: 'lshift' }]],
    ['other keys held', false, [{ keyId: 'a' }]],
  ])('released with %s, the cap stays down: %s', (_name, down, held) => {
    const caps = new KeyCaps();
    caps.press('lshift', 0);
    caps.release('lshift', held);
    expect(caps.presses.get('lshift')!.pressed).toBe(down);
  });

  it('lets every cap up at once, and ignores keys it does not know', () => {
    const caps = new KeyCaps();
    caps.press('a', 0);
    caps.press('no-such-key', 0);
    caps.release(null, []);
    caps.releaseAll();
    expect(caps.presses.get('a')).toMatchObject({ pressed: false, pressAmount: 0 });
    expect(caps.presses.has('no-such-key')).toBe(false);
  });
});

describe("the tail's keys", () => {
  it('dropping the tail lets go of its keys but not the paws', () => {
    const typing = new TypingRig();
    typing.held.set(65, { keyId: 'a' } as never);
    typing.held.set(13, { keyId: 'enter' } as never);
    typing.tail.codes.set(13, 0);
    Object.assign(typing.tail, { active: true, reach: 1 });
    dropTail(typing);
    expect([...typing.held.keys()]).toEqual([65]);
    expect(typing.tail).toMatchObject({ active: false, reach: 0 });
    expect(typing.tail.codes.size).toBe(0);
  });

  it.each([
    ['folded away, it reaches out from beside its root', false, 0, { x: 226, y: 263 }],
    ['already reaching, it goes from where it is', true, 1, { x: 5, y: 6 }],
  ])('taps a key once: %s', (_name, active, reach, tip) => {
    const typing = new TypingRig();
    Object.assign(typing.tail, { active, reach, tip: { x: 5, y: 6 } });
    tapTail(typing.tail, { x: 300, y: 320 }, { x: 100, y: 300 }, 2000);
    expect(typing.tail).toMatchObject({
      active: true,
      target: { x: 300, y: 320 },
      tip,
      tapAt: 2000,
      releaseAt: 2220,
      impactSquash: 1,
    });
  });
});
