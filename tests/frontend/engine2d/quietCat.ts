import { CatBehaviour } from '../../../frontend/src/engine2d/behaviour';

/** A cat's behaviour whose host does nothing: no wakes, no sounds, a fixed clock and chance. */
export function quietCat(now = 0): CatBehaviour {
  return new CatBehaviour(
    {
      wakeAction: () => {},
      wakeAmbient: () => {},
      sync: () => {},
      sounds: () => null,
      random: () => 0.5,
      now: () => now,
    },
    0,
  );
}
