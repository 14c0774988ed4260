import { describe, expect, it } from 'vitest';
import { defaultWardrobe } from '../../../frontend/src/pet/controller';
import { headwearClass } from '../../../frontend/src/pet/pageNotices';

const worn = (activeAccessories: Record<string, unknown>) => ({
  ...defaultWardrobe(),
  activeAccessories,
});
const base = {
  catBreed: 'black',
  fishingState: null as unknown,
  knittingState: null as unknown,
  fishingActive: false,
  wardrobe: defaultWardrobe(),
};

describe('what the cat wears on its head', () => {
  it.each([
    ['nothing', {}, 'none'],
    ['the crown', { fishingState: { crownUnlocked: true, wearCrown: true } }, 'crown'],
    ['a crown still locked', { fishingState: { crownUnlocked: false, wearCrown: true } }, 'none'],
    ['the santa hat', { knittingState: { santaHatUnlocked: true, wearSantaHat: true } }, 'hat'],
    ['a witch hat', { wardrobe: worn({ headTop: 'witch-hat' }) }, 'tall'],
    ['a bow', { wardrobe: worn({ headTop: 'bow' }) }, 'hat'],
    [
      'a raised bow',
      { wardrobe: worn({ headTop: 'bow', transforms: { headTop: { y: 0.3 } } }) },
      'tall',
    ],
    [
      'a big custom one',
      {
        wardrobe: worn({
          customSlotMeta: { headTop: { name: 'x' } },
          transforms: { headTop: { scale: 1.3 } },
        }),
      },
      'tall',
    ],
    [
      'a community one',
      { wardrobe: worn({ communitySlotMeta: { headTop: { id: 'c' } } }) },
      'tall',
    ],
    [
      'a witch hat on the whale',
      { catBreed: 'fintoro', wardrobe: worn({ headTop: 'witch-hat' }) },
      'none',
    ],
    ['nothing while fishing', { fishingActive: true }, 'hat'],
    ['nothing while rivad fishes', { catBreed: 'rivad', fishingActive: true }, 'none'],
  ])('%s', (_what, change, headwear) => {
    expect(headwearClass({ ...base, ...change })).toBe(headwear);
  });
});
