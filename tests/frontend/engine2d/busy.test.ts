import { describe, expect, it } from 'vitest';
import { quietCat } from './quietCat';
import { type BusySources, busyBesidesMood } from '../../../frontend/src/engine2d/busy';
import { Collar2D } from '../../../frontend/src/engine2d/collar';
import { KeyBubbles } from '../../../frontend/src/engine2d/keyBubbles';
import { TypingRig } from '../../../frontend/src/engine2d/paws';
import { PointingDevices } from '../../../frontend/src/engine2d/pointing';
import { PrivacyCover } from '../../../frontend/src/engine2d/privacy';
import { deriveStage } from '../../../frontend/src/engine2d/stage';
import { TreatFeeder } from '../../../frontend/src/engine2d/treat';
import { HeadWear } from '../../../frontend/src/engine2d/wear';

const NOW = 100_000;

/** A cat at rest: nothing but its moods could ask for the action tier. */
function resting(): BusySources {
  const mood = quietCat(NOW);
  return {
    fishing: false,
    typing: new TypingRig(),
    bubbles: new KeyBubbles(),
    pointing: new PointingDevices(),
    mood,
    sleep: 0,
    wear: new HeadWear(mood.springs.headset),
    cover: new PrivacyCover(),
    collar: new Collar2D(),
    portrait: null,
    treat: new TreatFeeder(),
    thinking: false,
  };
}

describe('what besides the moods keeps the 2D cat in the action tier', () => {
  it('a cat at rest does not', () => {
    expect(busyBesidesMood(resting(), NOW)).toBe(false);
  });

  it.each<[string, (b: BusySources) => void, boolean]>([
    ['a fishing scene', (b) => (b.fishing = true), true],
    [
      'a held key',
      (b) => b.typing.held.set(65, { side: 'left', keyId: 'a', x: 0, y: 0, time: NOW }),
      true,
    ],
    ['a key bubble', (b) => b.bubbles.spawnKey(deriveStage('65'), 'A', false, 200, NOW), true],
    ['a pressed mouse button', (b) => b.pointing.press('left', NOW), true],
    ['the spine swinging, awake', (b) => b.mood.springs.squash.kick(1), true],
    [
      'the spine swinging, asleep',
      (b) => {
        b.mood.springs.squash.kick(1);
        b.sleep = 0.8;
      },
      false,
    ],
    ['the headset dropping in', (b) => b.wear.setHeadphones(true), true],
    [
      'the cover fading in',
      (b) => {
        b.cover.on = true;
        b.cover.fade = 0.5;
      },
      true,
    ],
    [
      'a shown collar swinging',
      (b) => {
        b.collar.set({ collarEnabled: true });
        b.collar.kick(1);
      },
      true,
    ],
    ['a hidden collar swinging', (b) => b.collar.kick(1), false],
    ['the whale animating', (b) => (b.portrait = { isAnimating: () => true }), true],
    ['the whale still', (b) => (b.portrait = { isAnimating: () => false }), false],
    ['the treat pouch still showing', (b) => (b.treat.pop = 0.5), true],
    ['a key typed under the cover', (b) => (b.typing.lastPrivateKeyAt = NOW - 300), true],
    [
      'a key typed under the cover a while ago',
      (b) => (b.typing.lastPrivateKeyAt = NOW - 600),
      false,
    ],
    ['the paw leaving the idle mouse', (b) => (b.pointing.lastActivityAt = NOW - 2200), true],
    ['the mouse used just now', (b) => (b.pointing.lastActivityAt = NOW - 1000), false],
    ['thinking', (b) => (b.thinking = true), true],
  ])('%s', (_name, set, busy) => {
    const b = resting();
    set(b);
    expect(busyBesidesMood(b, NOW)).toBe(busy);
  });
});
