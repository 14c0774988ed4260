// Which sample a key or button plays. Ordinary keys rotate through their sets so that fast
// typing does not repeat one sound.

import { VK_NUMPAD_ENTER } from '../models/keyboardLayouts';

export const TYPING_SAMPLES = [
  'k0',
  'k1',
  'k2',
  'k3',
  'k4',
  'k5',
  'k6',
  'k7',
  'up0',
  'up1',
  'up2',
  'up3',
  'space0',
  'space1',
  'space_up',
  'enter',
  'enter_up',
  'backspace',
  'mouse_down0',
  'mouse_down1',
  'mouse_up0',
] as const;

export type TypingSample = (typeof TYPING_SAMPLES)[number];
export type SampleKey = TypingSample | 'purr' | 'tail_poke_yowl' | 'handover_yowl';

const VK_BACKSPACE = 8;
const VK_RETURN = 13;
const VK_SPACE = 32;
const PRESS: readonly TypingSample[] = ['k0', 'k1', 'k2', 'k3', 'k4', 'k5', 'k6', 'k7'];
const RELEASE: readonly TypingSample[] = ['up0', 'up1', 'up2', 'up3'];

const isReturn = (vk: number): boolean => vk === VK_RETURN || vk === VK_NUMPAD_ENTER;

export class SampleChooser {
  private press = 0;
  private release = 0;
  private space = 0;

  keyDown(vk: number): TypingSample {
    if (vk === VK_SPACE) return this.space++ % 2 === 0 ? 'space0' : 'space1';
    if (isReturn(vk)) return 'enter';
    if (vk === VK_BACKSPACE) return 'backspace';
    return PRESS[this.press++ % PRESS.length] as TypingSample;
  }

  keyUp(vk: number): TypingSample {
    if (vk === VK_SPACE) return 'space_up';
    if (isReturn(vk)) return 'enter_up';
    return RELEASE[this.release++ % RELEASE.length] as TypingSample;
  }

  mouseDown(button: string): TypingSample {
    return button === 'right' || button === 'middle' ? 'mouse_down1' : 'mouse_down0';
  }
}
