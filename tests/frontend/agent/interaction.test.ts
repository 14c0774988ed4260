import { describe, expect, it } from 'vitest';
import { applyPetInteraction } from '../../../frontend/src/agent';
import { fakeCat, reactions } from './fixture';

describe('pet interactions from other pages', () => {
  it.each([
    [{ kind: 'emotion', emotion: 'Happy' }, false, [['triggerHappyDemo', 2800]]],
    [{ kind: 'emotion', emotion: 'pet', durationMs: 1000 }, true, [['triggerHappyDemo', 1]]],
    [{ kind: 'emotion', emotion: 'cross' }, false, [['triggerCrossDemo']]],
    [{ kind: 'emotion', emotion: 'sneeze' }, false, [['triggerBoopDemo']]],
    [{ kind: 'emotion', emotion: 'hearts' }, false, [['triggerChinScratchDemo', 2800]]],
    [{ kind: 'emotion', emotion: 'dizzy', durationMs: 1 }, true, [['triggerDizzyDemo', 3.8]]],
    [{ kind: 'emotion', emotion: 'nap' }, false, [['triggerSleepDemo']]],
    [{ kind: 'emotion', emotion: 'curious' }, false, [['triggerCuriousDemo', 3400]]],
    [{ kind: 'emotion', emotion: 'reset' }, false, [['triggerWakeDemo']]],
    [{ kind: 'emotion', emotion: 'bored' }, false, []],
    [{ kind: 'pet', zone: 'chin', petX: 0.3 }, false, [['applyRemotePet', 'chin', 0.3]]],
    [{ kind: 'pet', zone: 'back' }, false, [['applyRemotePet', 'head', 0]]],
    [{ kind: 'tap', zone: 'tail' }, false, [['applyRemoteTap', 'tail']]],
    [{ kind: 'tap', zone: 'paw' }, false, []],
    [
      { kind: 'drag', vx: 3 },
      false,
      [
        ['setDragging', true, 3],
        ['updateDragVelocity', 3, 0],
      ],
    ],
    [{ kind: 'drag', active: true }, false, [['setDragging', true]]],
    [{ kind: 'drag' }, false, [['setDragging', false]]],
    [{ kind: 'callName' }, false, [['callCatByName']]],
    ['tap', false, []],
  ])('%j (3D %s)', (payload, is3D, calls) => {
    const cat = fakeCat();
    applyPetInteraction(cat, is3D, payload);
    expect(reactions(cat)).toEqual(calls);
  });

  it('does nothing without a cat, and skips what the cat cannot do', () => {
    expect(() => applyPetInteraction(null, false, { kind: 'callName' })).not.toThrow();
    const cat = fakeCat(['callCatByName', 'triggerHappyDemo']);
    applyPetInteraction(cat, false, { kind: 'callName' });
    applyPetInteraction(cat, false, { kind: 'emotion', emotion: 'happy' });
    expect(reactions(cat)).toEqual([]);
  });
});
