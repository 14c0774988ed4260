// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { Behaviour } from '../../../frontend/src/engine3d/behaviour';
import { type MovingParts, sceneMoving } from '../../../frontend/src/engine3d/sceneMotion3d';
import { restingBody } from '../../../frontend/src/shared/vignettes';

/** An awake cat at rest among props that all stand still. */
function still() {
  const live: string[] = [];
  const toggle = () => ({
    on: false as boolean,
    isAnimating(): boolean {
      return this.on;
    },
  });
  const paws = {
    stepping: false as boolean,
    moving(): boolean {
      return this.stepping;
    },
  };
  const parts = {
    mood: new Behaviour({ embedded: false, random: () => 0, hour: () => 12 }),
    vig: { ...restingBody(), kneadPhase: 0 },
    effects: { countBesides: (kind: string) => live.filter((k) => k !== kind).length },
    keyBubbles: { count: 0 as number },
    treat: { visible: false as boolean },
    tail: { busy: false as boolean },
    devices: toggle(),
    accessories: toggle(),
    headwear: toggle(),
    desk: toggle(),
    character: (): { isAnimating(): boolean } | null => null,
    paws,
    body: { moving: false as boolean },
    head: { moving: false as boolean },
    rig: { moving: false as boolean },
  } satisfies MovingParts;
  return { parts, live };
}

type Still = ReturnType<typeof still>;

describe('what keeps the 3D scene moving', () => {
  it('an awake cat at rest among still props does not', () => {
    expect(sceneMoving(still().parts)).toBe(false);
  });

  it.each<[string, (s: Still) => void, boolean]>([
    ['a cat falling asleep', ({ parts }) => (parts.mood.sleep = 0.5), true],
    ['a cat fast asleep', ({ parts }) => (parts.mood.sleep = 1), false],
    ['a head still swinging', ({ parts }) => (parts.mood.springs.yaw.v = 0.3), true],
    ['a cat held up by the scruff', ({ parts }) => parts.mood.springs.scruff.set(0.5), true],
    ['a dizzy spell', ({ parts }) => parts.mood.startDizzy(2), true],
    ['an idle yawn easing out', ({ parts }) => (parts.vig.yawn = 0.01), true],
    ['only the z of a doze floating', ({ live }) => live.push('z', 'z'), false],
    ['a heart floating by a z', ({ live }) => live.push('z', 'heart'), true],
    ['a key bubble rising', ({ parts }) => (parts.keyBubbles.count = 1), true],
    ['the treat shown', ({ parts }) => (parts.treat.visible = true), true],
    ['the tail on a key', ({ parts }) => (parts.tail.busy = true), true],
    ['the headset settling', ({ parts }) => (parts.accessories.on = true), true],
    ['the hat popping', ({ parts }) => (parts.headwear.on = true), true],
    ['a key coming back up', ({ parts }) => (parts.desk.on = true), true],
    ['a pad bouncing', ({ parts }) => (parts.devices.on = true), true],
    ['a paw on its way', ({ parts }) => (parts.paws.stepping = true), true],
    ['the body leaning', ({ parts }) => (parts.body.moving = true), true],
    ['the gaze following', ({ parts }) => (parts.head.moving = true), true],
    ['the camera easing', ({ parts }) => (parts.rig.moving = true), true],
    [
      'a character waving',
      ({ parts }) => (parts.character = () => ({ isAnimating: () => true })),
      true,
    ],
    [
      'a character standing still',
      ({ parts }) => (parts.character = () => ({ isAnimating: () => false })),
      false,
    ],
  ])('%s: %s', (_, change, moving) => {
    const s = still();
    change(s);
    expect(sceneMoving(s.parts)).toBe(moving);
  });
});
