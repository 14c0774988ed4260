import { describe, expect, it } from 'vitest';
import { quietCat } from './quietCat';
import { type CharacterWorld, SpriteCharacters } from '../../../frontend/src/engine2d/characters';
import { DrawnGamepad } from '../../../frontend/src/engine2d/gamepadDevice';
import type { FishingPose } from '../../../frontend/src/engine2d/fishingStage';
import { TypingRig } from '../../../frontend/src/engine2d/paws';
import { PointingDevices } from '../../../frontend/src/engine2d/pointing';
import { restPose } from '../../../frontend/src/engine2d/rig';
import { deriveStage } from '../../../frontend/src/engine2d/stage';
import { getLayout } from '../../../frontend/src/models/keyboardLayouts';

const url = (n: number) => `data:image/webp;base64,${'A'.repeat(n)}`;
const CHIBI = { animeChibi: { enabled: true }, layers: { base: { dataUrl: url(8) } } };
const PUPPET = { layers: { base: { dataUrl: url(8) } } };

function world(o: Partial<CharacterWorld> = {}): CharacterWorld {
  const mood = quietCat();
  return {
    stage: deriveStage('65'),
    layoutId: '65',
    layout: getLayout('65'),
    mirrored: false,
    privacy: false,
    cursor: null,
    pointing: new PointingDevices(),
    gamepad: null,
    mood,
    pose: restPose(),
    typing: new TypingRig(),
    ...o,
  };
}

describe('sprite characters', () => {
  it('loads a skin again only when its record changes, and says when the chibi comes or goes', () => {
    const c = new SpriteCharacters(() => {});
    const steps: [unknown, boolean, string][] = [
      [CHIBI, true, 'chibi'],
      [{ ...CHIBI }, false, 'chibi'],
      [PUPPET, true, 'puppet'],
      [{ peripheralTheme: {} }, false, 'skin'],
      [null, false, 'none'],
    ];
    let chibi = null;
    for (const [record, changed, kind] of steps) {
      expect(c.setRecord(record, '', 0)).toBe(changed);
      const now = c.chibi ? 'chibi' : c.puppet ? 'puppet' : c.spriteSkin ? 'skin' : 'none';
      expect(now).toBe(kind);
      // The same record as a new object keeps the loaded chibi.
      if (kind === 'chibi') expect((chibi ??= c.chibi)).toBe(c.chibi);
    }
  });

  it('the whale stays while its cat does and stands before a chibi skin', () => {
    const c = new SpriteCharacters(() => {});
    c.setRecord(CHIBI, '', 0);
    expect(c.animeChibi).toBe(true);
    c.setCat('fintoro', 0);
    const whale = c.whale;
    c.setCat('fintoro', 10);
    expect(c.whale).toBe(whale);
    expect(c.portrait).toBe(whale);
    expect(c.animeChibi).toBe(false);
    c.setCat('black', 20);
    expect(c.whale).toBeNull();
    expect(c.portrait).toBe(c.chibi);
  });

  it('the whale takes the mouse only while neither privacy nor the controller holds its hands', () => {
    const c = new SpriteCharacters(() => {});
    const pad = new DrawnGamepad();
    const used = () => {
      const p = new PointingDevices();
      p.press('left', 0);
      return p;
    };
    const cases: [Partial<CharacterWorld>, boolean, boolean][] = [
      [{}, true, false],
      [{ privacy: true }, false, false],
      [{ gamepad: pad }, false, true],
      [{ gamepad: pad, privacy: true }, false, false],
    ];
    for (const [o, mouse, hands] of cases) {
      const env = c.fintoroEnv(world({ pointing: used(), ...o }), 100);
      expect(env.mouseActive).toBe(mouse);
      expect(env.gamepad !== null).toBe(hands);
    }
  });

  it('puts the portrait’s arms on the rod and its face to the scene’s pose while fishing', () => {
    const c = new SpriteCharacters(() => {});
    c.setCat('fintoro', 0);
    const whale = c.whale!;
    c.step(0.016, 100, world(), { pose: { headTilt: 0.2, happy: 1 } as FishingPose });
    expect(whale.armsHidden).toBe(true);
    expect(whale.fishingLook).toMatchObject({ tilt: 0.2, blush: 0.72, seated: true });
    c.step(0.016, 116, world(), null);
    expect([whale.armsHidden, whale.fishingLook]).toEqual([false, null]);
  });
});
