import { describe, expect, it } from 'vitest';
import type { CatState2d } from '../../../frontend/src/engine2d/catState';
import type { CatSkinConfig } from '../../../frontend/src/models/catModel';
import { catFixture } from './catFixture';

describe("the cat's shared state", () => {
  it.each<[string, boolean, (c: CatState2d) => void, boolean]>([
    ['the gamepad in use', true, () => {}, true],
    ['the gamepad put away', false, () => {}, false],
    ['the keys under the cover', true, (c) => (c.cover.on = true), false],
    ['asleep', true, (c) => c.mood.triggerSleep(c.now()), false],
  ])('the paws on the drawn gamepad: %s', (_name, shown, set, paws) => {
    const { cat } = catFixture();
    cat.desk.gamepadShown = shown;
    set(cat);
    expect(cat.rigContext(cat.now()).mood?.gamepadPaws != null).toBe(paws);
  });

  it('fits a new stage to the devices shown and wakes the frame loop', () => {
    const { cat, wakes } = catFixture();
    const plain = cat.stage;
    cat.pointing.mouseVisible = false;
    cat.rederiveStage();
    expect(cat.stage.catCenterX).not.toBe(plain.catCenterX);
    expect(wakes.length).toBeGreaterThan(0);
  });

  it('a cat drawn without a tail lets go of the keys its tail held', () => {
    const { cat } = catFixture();
    cat.typing.tail.active = true;
    cat.typing.tail.codes.set(65, cat.now());
    cat.typing.held.set(65, { side: 'tail', keyId: 'a', x: 0, y: 0, time: cat.now() });
    const skin: CatSkinConfig = { id: 'c1', name: 'Tailless', furColor: '#888', tailHidden: true };
    cat.setAppearance('c1', skin);
    expect(cat.look.tailHidden).toBe(true);
    expect([cat.typing.tail.active, cat.typing.held.size]).toEqual([false, 0]);
  });
});
