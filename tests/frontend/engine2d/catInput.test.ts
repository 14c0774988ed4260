import { describe, expect, it, vi } from 'vitest';
import { quietCat } from './quietCat';
import { type InputHost, CatInput } from '../../../frontend/src/engine2d/catInput';
import { Collar2D } from '../../../frontend/src/engine2d/collar';
import { KeyboardPainter } from '../../../frontend/src/engine2d/desk';
import { DeskScene } from '../../../frontend/src/engine2d/deskScene';
import { DrawnGamepad } from '../../../frontend/src/engine2d/gamepadDevice';
import { KeyBubbles } from '../../../frontend/src/engine2d/keyBubbles';
import { TypingRig } from '../../../frontend/src/engine2d/paws';
import { rigContext } from './rigContext';
import { PeripheralTheme } from '../../../frontend/src/engine2d/peripheralTheme';
import { PointingDevices } from '../../../frontend/src/engine2d/pointing';
import { PrivacyCover } from '../../../frontend/src/engine2d/privacy';
import { deriveStage } from '../../../frontend/src/engine2d/stage';
import { TailKeys } from '../../../frontend/src/engine2d/tailKeys';
import { GamepadButton } from '../../../frontend/src/models/inputModels';

const STAGE = deriveStage('65');
const VK_A = 65;

/** The input with real systems, a fixed clock, and what it tells the engine counted. */
function wired(o: { ignored?: boolean; bubbles?: boolean; portrait?: boolean } = {}) {
  const pointing = new PointingDevices();
  const cover = new PrivacyCover();
  const desk = new DeskScene({
    painter: new KeyboardPainter(),
    pointing,
    gamepad: new DrawnGamepad(),
    theme: new PeripheralTheme(() => {}),
    cover,
    tailKeys: new TailKeys(),
  });
  const told: string[] = [];
  const rig = (now: number) =>
    rigContext({ now, layout: desk.layout, orientation: desk.orientation });
  const host: InputHost = {
    typing: new TypingRig(),
    mood: quietCat(10_000),
    desk,
    pointing,
    gamepad: new DrawnGamepad(),
    bubbles: new KeyBubbles(() => 0.5),
    collar: new Collar2D(),
    cover,
    wakeAction: () => void told.push('action'),
    wakeAmbient: () => void told.push('ambient'),
    now: () => 10_000,
    ignored: () => !!o.ignored,
    showBubbles: () => o.bubbles ?? true,
    stage: () => STAGE,
    sleep: () => 0,
    tailHidden: () => false,
    rig,
    tailRoot: () => ({ x: STAGE.catCenterX, y: STAGE.catTopY + 0.84 * STAGE.catHeight }),
    portrait: () =>
      o.portrait
        ? {
            keyDown: (vk) => void told.push(`portrait down ${vk}`),
            keyUp: (vk) => void told.push(`portrait up ${vk}`),
          }
        : null,
  };
  return { input: new CatInput(host), host, told };
}

const pressed = (h: InputHost, id: string) => h.desk.caps.presses.get(id)!.pressed;

describe('keys reaching the 2D cat', () => {
  it('presses the cap, lets a bubble rise once and lets the cap up again', () => {
    const { input, host, told } = wired();
    input.keyDown(VK_A, false, false, false);
    input.keyDown(VK_A, true, false, false);
    expect([pressed(host, 'a'), host.bubbles.bubbles.length]).toEqual([true, 1]);
    input.keyUp(VK_A);
    expect(pressed(host, 'a')).toBe(false);
    expect(told).toContain('action');
  });

  it('lets no bubble rise when bubbles are off', () => {
    const { input, host } = wired({ bubbles: false });
    input.keyDown(VK_A, false, false, false);
    expect([pressed(host, 'a'), host.bubbles.active]).toEqual([true, false]);
  });

  it('tells a sprite character of a fresh key and its release, not of a repeat', () => {
    const { input, told } = wired({ portrait: true });
    input.keyDown(VK_A, false, false, false);
    input.keyDown(VK_A, true, false, false);
    input.keyUp(VK_A);
    expect(told.filter((t) => t.startsWith('portrait'))).toEqual([
      `portrait down ${VK_A}`,
      `portrait up ${VK_A}`,
    ]);
  });

  it('forgets the pointer for a key the pointer pressed, not for its repeat', () => {
    const { input, host } = wired();
    const forget = vi.spyOn(host.pointing, 'forget');
    input.keyDown(VK_A, true, true, false);
    expect(forget).not.toHaveBeenCalled();
    input.keyDown(VK_A, false, true, false);
    expect(forget).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a fresh key bounces the cat', false, false, true],
    ['a repeat does not', true, false, false],
    ['a synthetic key does not', false, true, false],
  ])('under the cover no cap moves and no bubble rises; %s', (_n, repeat, synthetic, bounced) => {
    const { input, host } = wired();
    host.cover.on = true;
    input.keyDown(VK_A, repeat, false, synthetic);
    expect([pressed(host, 'a'), host.bubbles.active]).toEqual([false, false]);
    expect(host.typing.lastPrivateKeyAt === 10_000).toBe(bounced);
    expect(host.mood.springs.squash.v !== 0).toBe(bounced);
  });
});

describe('the mouse, the wheel, the trackpad and the gamepad reaching the 2D cat', () => {
  it('takes the left paw to the mouse on a click, with a badge in the button’s colour', () => {
    const { input, host } = wired();
    input.mouseDown('right');
    expect(host.typing.paws.left.mode).toBe('mouse');
    expect(host.pointing.buttons.right.down).toBe(true);
    expect(host.bubbles.badges.map((b) => b.color)).toEqual([host.desk.buttonColors().right]);
    input.mouseUp('right');
    expect(host.pointing.buttons.right.down).toBe(false);
  });

  it('shows no badge for a click on the trackpad, and ignores clicks with no device shown', () => {
    const { input, host } = wired();
    host.pointing.setTrackpad(true);
    input.mouseDown('left');
    expect([host.pointing.buttons.left.down, host.bubbles.active]).toEqual([true, false]);
    const hidden = wired();
    hidden.host.pointing.mouseVisible = false;
    hidden.input.mouseDown('left');
    hidden.input.wheel(1);
    expect(hidden.host.pointing.buttons.left.down).toBe(false);
    expect(hidden.host.typing.paws.left.mode).not.toBe('mouse');
  });

  it('wakes the cat for a live gamepad snapshot and bounces it for a fresh press', () => {
    const { input, host, told } = wired();
    input.gamepadState({});
    expect(told).toEqual([]);
    input.gamepadState({ buttons: GamepadButton.A });
    expect(told).toEqual(['action']);
    expect(host.mood.springs.squash.v).toBeGreaterThan(0);
  });

  it('hands all input to a fishing scene while one runs', () => {
    const { input, host, told } = wired({ ignored: true });
    input.keyDown(VK_A, false, false, false);
    input.mouseDown('left');
    input.wheel(1);
    input.globalMove(0.5, 0.5);
    input.gamepadState({ buttons: GamepadButton.A });
    host.pointing.setTrackpad(true);
    input.trackpad([{ x: 0.5, y: 0.5 }]);
    expect([pressed(host, 'a'), host.pointing.anyDown, host.typing.paws.left.mode]).toEqual([
      false,
      false,
      host.typing.paws.right.mode,
    ]);
    expect(told).toEqual([]);
  });
});
