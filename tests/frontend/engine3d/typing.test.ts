// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { Behaviour } from '../../../frontend/src/engine3d/behaviour';
import { Desk } from '../../../frontend/src/engine3d/desk3d';
import { Typing3D, type TypingHost } from '../../../frontend/src/engine3d/typing3d';

(globalThis as { document?: unknown }).document ??= {
  createElement: () => ({ width: 0, height: 0, getContext: () => null }),
};

const desk = new Desk(null);
const A = 65;
const F = 70;
const L = 76;
const SPACE = 32;

/** Typing on the desk; the tail, paws, bubbles and character log what reaches them. */
function rig(over: Partial<TypingHost> = {}) {
  const log: string[] = [];
  const mood = new Behaviour({ embedded: false, random: () => 0, hour: () => 12 });
  const tailKeys = new Set<string>();
  const host: TypingHost = {
    desk,
    tail: {
      press: (id) => (tailKeys.add(id), log.push(`tail ${id}`)),
      release: (id) => tailKeys.delete(id),
    },
    paws: {
      strike: (side, id) => log.push(`paw ${side} ${id}`),
      keyUp: (id, _vk, tracked) => log.push(`paw up ${id} ${tracked}`),
    },
    accessories: { onKeystroke: () => {} },
    bubbles: {
      add: (text, id) => log.push(`bubble ${text} ${id}`),
      release: (id) => log.push(`bubble gone ${id}`),
    },
    mood,
    character: () => null,
    skinId: () => 'black',
    bubblesShown: () => true,
    now: () => 1000,
    time: () => 1,
    ...over,
  };
  return { typing: new Typing3D(host), log, mood };
}

describe('typing on the 3D desk', () => {
  it("a key on the cat's left goes to its left paw, held until let go, with its bubble", () => {
    const { typing, log } = rig();
    typing.down(L, false, false);
    expect(typing.holding).toBe(true);
    expect(typing.lastKeyAt).toBe(1000);
    typing.up(L);
    expect(typing.holding).toBe(false);
    expect(log).toEqual(['paw -1 l', 'bubble L l', 'bubble gone l', 'paw up l true']);
  });

  it.each<[string, number, string, unknown, string, string]>([
    ['space goes to the tail in smart mode', SPACE, 'smart', [], 'black', 'tail space'],
    ['not with the tail off', SPACE, 'off', [], 'black', 'paw 1 space'],
    ['a custom key goes to the tail', SPACE, 'custom', [' SPACE '], 'black', 'tail space'],
    ['rivad has no tail: its hands take it', SPACE, 'smart', [], 'rivad', 'paw 1 space'],
    ['a key at the right edge goes to the tail in edge mode', A, 'edge', [], 'black', 'tail a'],
  ])('%s', (_, vk, mode, ids, skin, first) => {
    const { typing, log } = rig({ skinId: () => skin });
    typing.setTailKeys(mode, ids);
    typing.down(vk, false, false);
    expect(log[0]).toBe(first);
  });

  it('a repeat wakes the cat gently and strikes nothing; a demo key strikes softly', () => {
    const { typing, log, mood } = rig();
    typing.down(L, true, false);
    expect(log).toEqual([]);
    expect(mood.lastWake).toBe('gentle');
    typing.down(L, false, true);
    const soft = mood.springs.pitch.v;
    typing.down(F, false, false);
    expect(mood.springs.pitch.v - soft).toBeCloseTo(0.75, 5);
    expect(soft).toBeCloseTo(0.75 * 0.42, 5);
  });

  it('no bubble when they are hidden; the character hears the key with its side', () => {
    const heard: number[] = [];
    const { typing, log } = rig({
      bubblesShown: () => false,
      character: () => ({ onKeyDown: (_top, side) => heard.push(side) }),
    });
    typing.down(L, false, false);
    typing.down(F, false, false);
    expect(log.some((l) => l.startsWith('bubble'))).toBe(false);
    expect(heard).toEqual([-1, 1]);
  });

  it('forgetting the held keys lets go of them without the paws', () => {
    const { typing, log } = rig();
    typing.down(F, false, false);
    typing.forget();
    typing.up(F);
    expect(log.at(-1)).toBe('paw up f false');
  });
});
