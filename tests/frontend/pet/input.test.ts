import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { InputEvent } from '../../../frontend/src/pet/types';
import { baseSettings, makePage, settle, type Page } from './harness';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

async function page(
  settings: Record<string, unknown> = {},
  options: { with3d?: boolean; shown3d?: boolean } = {},
): Promise<Page> {
  const p = makePage(options);
  p.bridge.answers.set('get_settings', { ...baseSettings(), ...settings });
  await p.controller.start();
  await settle();
  return p;
}
const input = (p: Page, record: InputEvent) => p.controller.input.dispatchInput(record);
const KEY = { id: 'a', vkCodes: [65] };
const canvas = () => document.getElementById('pet-canvas')!;
const mouse = (type: string, x: number, y: number, init: MouseEventInit = {}) =>
  new MouseEvent(type, { clientX: x, clientY: y, button: 0, bubbles: true, ...init });
const broadcasts = (p: Page) =>
  p.bridge.called('broadcast_pet_interaction').map((c) => c.args!.payload);

describe('key records', () => {
  it.each([
    [27, true, 0],
    [32, true, 0],
    [38, true, 0],
    [87, true, 0],
    [32, false, 1],
    [38, false, 1],
    [87, false, 1],
    [65, true, 1],
  ])(
    'while fishing, key %i with the page focused %s is counted %i times and never drawn',
    async (vk, focused, counted) => {
      const p = await page();
      p.flags.fishing = true;
      vi.spyOn(document, 'hasFocus').mockReturnValue(focused);
      input(p, { kind: 'keyDown', vk });
      expect(p.parts.activities.countFishingKey).toHaveBeenCalledTimes(counted);
      expect(p.engine.onKeyDown).not.toHaveBeenCalled();
    },
  );

  // Steps: 'page' the page's own key event for Space, 'native' its record arriving with the page
  // focused or not, 'wait' 2.5 s.
  it.each([
    [
      'a record arriving after the focus left, for a press made in the page',
      ['page', 'native-away'],
      0,
    ],
    [
      'a record arriving before the page event, then the focus leaving',
      ['native-focused', 'page', 'native-away'],
      1,
    ],
    ['a press in another window with no page event', ['native-away'], 1],
    ['a page event left unpaired too long', ['page', 'wait', 'native-away'], 1],
    ['two page presses, two late records', ['page', 'page', 'native-away', 'native-away'], 0],
  ])('while fishing, %s is counted accordingly', async (_, steps, counted) => {
    const p = await page();
    p.flags.fishing = true;
    const focus = vi.spyOn(document, 'hasFocus');
    for (const step of steps) {
      if (step === 'wait') vi.advanceTimersByTime(2500);
      else if (step === 'page')
        p.win.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ' }));
      else {
        focus.mockReturnValue(step === 'native-focused');
        input(p, { kind: 'keyDown', vk: 32 });
      }
    }
    expect(p.parts.activities.countFishingKey).toHaveBeenCalledTimes(counted);
  });

  it.each([
    ['a plain key', 65, false, 1],
    ['a repeat', 65, true, 0],
    ['a never-counting key', 16, false, 0],
  ])('counts %s for fishing accordingly', async (_, vk, repeat, counted) => {
    const p = await page();
    input(p, { kind: 'keyDown', vk, repeat });
    expect(p.parts.activities.countFishingKey).toHaveBeenCalledTimes(counted);
  });

  it('a repeated key-down plays no sound but reaches the engine with its repeat flag', async () => {
    const p = await page({ typingSoundEnabled: true });
    input(p, { kind: 'keyDown', vk: 65 });
    input(p, { kind: 'keyDown', vk: 65, repeat: true });
    expect(p.parts.sound.playKeyDown).toHaveBeenCalledTimes(1);
    expect(p.engine.onKeyDown.mock.calls).toEqual([
      [65, false],
      [65, true],
    ]);
  });

  it.each([
    [65, (2 / 15) * 2 - 1],
    [13, (14 / 15) * 2 - 1],
    [999, 0],
  ])('pans the typing sound of key %i by its place on the keyboard', async (vk, centre) => {
    const p = await page({ typingSoundEnabled: true });
    input(p, { kind: 'keyDown', vk });
    expect(vi.mocked(p.parts.sound.playKeyDown).mock.calls[0]![1]).toBeCloseTo(centre * 0.35);
  });

  it('with the tail picker open a key-down toggles the key; key-ups go to the 3D engine only', async () => {
    const p = await page({}, { with3d: true, shown3d: false });
    p.flags.picker = true;
    input(p, { kind: 'keyDown', vk: 13 });
    input(p, { kind: 'keyDown', vk: 999 });
    input(p, { kind: 'keyUp', vk: 13 });
    expect(p.acts.toggleTailKey!.mock.calls).toEqual([['enter']]);
    expect(p.engine.onKeyDown).not.toHaveBeenCalled();
    expect(p.engine3d!.onKeyUp).toHaveBeenCalledWith(13);
    expect(p.engine.onKeyUp).toHaveBeenCalledWith(13);
  });

  it('with the 3D cat shown, key-ups skip the 2D engine', async () => {
    const p = await page({}, { with3d: true, shown3d: true });
    input(p, { kind: 'keyUp', vk: 65 });
    expect(p.engine3d!.onKeyUp).toHaveBeenCalledWith(65);
    expect(p.engine.onKeyUp).not.toHaveBeenCalled();
  });

  it('the café takes typing; Esc in the focused page stops it', async () => {
    const p = await page();
    p.flags.cafe = true;
    const focus = vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    input(p, { kind: 'keyDown', vk: 65 });
    input(p, { kind: 'keyDown', vk: 27 });
    focus.mockReturnValue(false);
    input(p, { kind: 'keyDown', vk: 27 });
    expect(p.parts.activities.cafeTyping).toHaveBeenCalledTimes(2);
    expect(p.parts.activities.stopCafe).toHaveBeenCalledTimes(1);
    expect(p.engine.onKeyDown).not.toHaveBeenCalled();
  });

  it('Esc ends the treat mode instead of reaching the engine', async () => {
    const p = await page();
    p.flags.treat = true;
    input(p, { kind: 'keyDown', vk: 27 });
    expect(p.parts.activities.endTreat).toHaveBeenCalled();
    expect(p.engine.onKeyDown).not.toHaveBeenCalled();
  });
});

describe('mouse records', () => {
  it('a left mouse-down over a drawn key reaches the engine with neither it nor its mouse-up', async () => {
    const p = await page();
    p.engine.hitTestKeyAtClientPoint.mockReturnValue(KEY);
    p.controller.input.dispatchCursor({
      relX: 0.5,
      relY: 0.5,
      insideWindow: true,
      overCat: true,
      altOverride: false,
      hoverFade: false,
    });
    input(p, { kind: 'mouseDown', button: 'left' });
    input(p, { kind: 'mouseUp', button: 'left' });
    input(p, { kind: 'mouseUp', button: 'left' });
    expect(p.engine.onMouseDown).not.toHaveBeenCalled();
    expect(p.engine.onMouseUp).toHaveBeenCalledTimes(1);
  });

  it('drag velocity is broadcast at most every 45 ms, never under privacy', async () => {
    const p = await page();
    canvas().classList.add('pet-dragging');
    for (let i = 0; i < 5; i++) {
      input(p, { kind: 'mouseMove', x: 100 + i * 28, y: 50, nx: 0, ny: 0 });
      vi.advanceTimersByTime(20);
    }
    expect(p.engine.updateDragVelocity.mock.calls[0]).toEqual([1, 0]);
    expect(broadcasts(p)).toEqual([
      { kind: 'drag', active: true, vx: 1, vy: 0 },
      { kind: 'drag', active: true, vx: 1, vy: 0 },
    ]);
    p.bridge.emit('nilo-privacy', true);
    vi.advanceTimersByTime(100);
    input(p, { kind: 'mouseMove', nx: 0.5, ny: 0.5 });
    input(p, { kind: 'mouseMove', nx: 0.6, ny: 0.5 });
    expect(p.engine.updateDragVelocity).toHaveBeenLastCalledWith(expect.closeTo(6.8), 0);
    expect(broadcasts(p)).toHaveLength(2);
  });

  it('mouse moves notify real input at most every 180 ms', async () => {
    const p = await page();
    for (let i = 0; i < 10; i++) {
      input(p, { kind: 'mouseMove', nx: 0, ny: 0 });
      vi.advanceTimersByTime(50);
    }
    expect(p.parts.bubbles.notifyRealUserInput).toHaveBeenCalledTimes(3);
  });
});

describe('taps and drags on the page', () => {
  it.each([
    ['held still 320 ms', 'drag', [], 320],
    ['released after 300 ms with 5 px travel', 'tap', [[105, 50]], 300],
    ['moved 6 px', 'drag', [[106, 50]], 0],
  ] as const)('a press on the cat %s becomes a %s', async (_, outcome, moves, holdMs) => {
    const p = await page();
    p.engine.onCatTapAtClientPoint.mockReturnValue('head');
    canvas().dispatchEvent(mouse('mousedown', 100, 50));
    for (const [x, y] of moves) p.win.dispatchEvent(mouse('mousemove', x, y));
    vi.advanceTimersByTime(holdMs);
    if (outcome === 'tap') p.win.dispatchEvent(mouse('mouseup', 105, 50));
    await settle();
    expect(p.bridge.called('start_pet_drag')).toHaveLength(outcome === 'drag' ? 1 : 0);
    expect(p.engine.onCatTapAtClientPoint).toHaveBeenCalledTimes(outcome === 'tap' ? 1 : 0);
  });

  it('the native mouse-up taps 28 ms later when the press was short', async () => {
    const p = await page();
    p.engine.onCatTapAtClientPoint.mockReturnValue('body');
    canvas().dispatchEvent(mouse('mousedown', 100, 50));
    vi.advanceTimersByTime(200);
    input(p, { kind: 'mouseUp', button: 'left' });
    vi.advanceTimersByTime(27);
    expect(p.engine.onCatTapAtClientPoint).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(p.engine.onCatTapAtClientPoint).toHaveBeenCalledWith(100, 50);
    expect(broadcasts(p)).toEqual([{ kind: 'tap', zone: 'body' }]);
    vi.advanceTimersByTime(500);
    expect(p.bridge.called('start_pet_drag')).toHaveLength(0);
  });

  it('taps closer than 140 ms apart count once; a name-tag hit calls the cat by name', async () => {
    const p = await page();
    p.controller.input.tapAt(1, 1);
    vi.advanceTimersByTime(139);
    p.controller.input.tapAt(1, 1);
    expect(p.engine.onCatTapAtClientPoint).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    p.engine.hitTestNameTagAtClientPoint.mockReturnValue(true);
    p.controller.input.tapAt(1, 1);
    expect(p.engine.callCatByName).toHaveBeenCalled();
    expect(broadcasts(p)).toEqual([{ kind: 'callName' }]);
  });

  it('a press on a drawn key plays it until the mouse-up', async () => {
    const p = await page({ typingSoundEnabled: true });
    p.engine.hitTestKeyAtClientPoint.mockReturnValue(KEY);
    canvas().dispatchEvent(mouse('mousedown', 100, 50));
    expect(p.engine.onKeyDown).toHaveBeenCalledWith(65, false, true);
    p.win.dispatchEvent(mouse('mouseup', 100, 50));
    expect(p.engine.onKeyUp).toHaveBeenCalledWith(65);
    expect(p.parts.sound.playKeyUp).toHaveBeenCalledTimes(1);
  });

  it('a click-through lock keeps presses off the cat unless Alt is held', async () => {
    const p = await page({ clickThroughLocked: true });
    p.engine.hitTestKeyAtClientPoint.mockReturnValue(KEY);
    canvas().dispatchEvent(mouse('mousedown', 100, 50));
    expect(p.engine.onKeyDown).not.toHaveBeenCalled();
    canvas().dispatchEvent(mouse('mousedown', 100, 50, { altKey: true }));
    expect(p.engine.onKeyDown).toHaveBeenCalledTimes(1);
  });

  it('a page drag falls back to the shell drag and ends with a drag broadcast even under privacy', async () => {
    const p = await page();
    p.bridge.answers.set('start_pet_drag', false);
    p.bridge.emit('nilo-privacy', true);
    await p.controller.input.startPageDrag();
    expect(p.bridge.windowDrags).toBe(1);
    expect(p.bridge.called('set_dragging').map((c) => c.args)).toEqual([
      { dragging: true },
      { dragging: false },
    ]);
    expect(broadcasts(p)).toEqual([{ kind: 'drag', active: false }]);
    expect(p.engine.setDragging.mock.calls).toEqual([[true], [false]]);
    expect(canvas().classList.contains('pet-dragging')).toBe(false);
    expect(p.bridge.called('save_window_pos')).toHaveLength(1);
  });
});

describe('native taps and drags', () => {
  it.each([
    [300, false],
    [400, true],
  ])('a native tap %i ms after a pointer key press presses the key: %s', async (gap, pressed) => {
    const p = await page();
    p.engine.hitTestKeyAtClientPoint.mockReturnValue(KEY);
    p.controller.input.pressPointerKey(KEY);
    p.controller.input.releasePointerKey(false);
    p.engine.onKeyDown.mockClear();
    vi.advanceTimersByTime(gap);
    p.bridge.emit('nilo-native-tap', { clientX: 50, clientY: 60 });
    vi.advanceTimersByTime(32);
    expect(p.engine.onKeyDown).toHaveBeenCalledTimes(pressed ? 1 : 0);
    p.engine.onKeyUp.mockClear();
    vi.advanceTimersByTime(109);
    expect(p.engine.onKeyUp).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(p.engine.onKeyUp).toHaveBeenCalledTimes(pressed ? 1 : 0);
  });

  it.each([
    ['a non-finite coordinate', { clientX: Number.NaN, clientY: 1 }, () => {}],
    [
      'a native drag',
      { clientX: 1, clientY: 1 },
      (p: Page) => p.bridge.emit('nilo-native-drag', true),
    ],
    ['fishing', { clientX: 1, clientY: 1 }, (p: Page) => (p.flags.fishing = true)],
  ])('a native tap is ignored during %s', async (_, payload, setup) => {
    const p = await page();
    setup(p);
    p.bridge.emit('nilo-native-tap', payload);
    vi.advanceTimersByTime(100);
    expect(p.engine.onCatTapAtClientPoint).not.toHaveBeenCalled();
  });

  it('a native drag marks the canvases and ends with a mouse-up to the engines', async () => {
    const p = await page();
    p.bridge.emit('nilo-native-drag', true);
    expect(canvas().classList.contains('pet-dragging')).toBe(true);
    p.bridge.emit('nilo-native-drag', false);
    expect(canvas().classList.contains('pet-dragging')).toBe(false);
    expect(p.engine.onMouseUp).toHaveBeenCalledWith('left');
    expect(broadcasts(p)).toEqual([
      { kind: 'drag', active: true },
      { kind: 'drag', active: false },
    ]);
  });
});

describe('cursor records and hover fade', () => {
  const cursor = (
    over: Partial<Parameters<Page['controller']['input']['dispatchCursor']>[0] & object> = {},
  ) => ({
    relX: 0.5,
    relY: 0.5,
    insideWindow: true,
    overCat: true,
    altOverride: false,
    hoverFade: false,
    ...over,
  });

  it('keeps the cat at 0.14 while faded and restores it 160 ms after the last fade record', async () => {
    const p = await page({ hoverFadeMode: 'ctrl', opacity: 0.8 });
    p.controller.input.dispatchCursor(cursor({ hoverFade: true }));
    expect(Number(canvas().style.opacity)).toBe(0.14);
    expect(document.getElementById('agent-bubble')!.style.opacity).toBe('0.14');
    p.controller.input.dispatchCursor(cursor());
    vi.advanceTimersByTime(159);
    expect(Number(canvas().style.opacity)).toBe(0.14);
    vi.advanceTimersByTime(1);
    expect(Number(canvas().style.opacity)).toBe(0.8);
    expect(document.getElementById('agent-bubble')!.style.opacity).toBe('');
  });

  it.each([['off'], ['unknown']])('hover fade mode %s never fades', async (mode) => {
    const p = await page({ hoverFadeMode: mode });
    p.controller.input.dispatchCursor(cursor({ hoverFade: true }));
    expect(Number(canvas().style.opacity)).toBe(1);
  });

  it('maps the cursor onto the canvas and marks drawn keys and the cat', async () => {
    const p = await page();
    p.engine.hitTestKeyAtClientPoint.mockReturnValue(KEY);
    p.controller.input.dispatchCursor(cursor({ relX: 0.25, relY: 0.5 }));
    expect(p.engine.hitTestKeyAtClientPoint).toHaveBeenCalledWith(60, 70);
    expect(canvas().classList.contains('kb-key-hover')).toBe(true);
    expect(canvas().classList.contains('pet-hover')).toBe(true);
    p.controller.input.dispatchCursor(cursor({ insideWindow: false, overCat: false }));
    expect(canvas().classList.contains('kb-key-hover')).toBe(false);
    expect(p.controller.input.lastX).toBe(-1);
  });

  it('a locked window takes clicks only with the Alt override', async () => {
    const p = await page({ clickThroughLocked: true });
    p.controller.input.dispatchCursor(cursor());
    expect(canvas().classList.contains('pet-hover')).toBe(false);
    p.controller.input.dispatchCursor(cursor({ altOverride: true }));
    expect(canvas().classList.contains('pet-hover')).toBe(true);
  });

  it('sends far-away cursors to the engine only when the gaze wants them', async () => {
    const p = await page();
    const far = cursor({ insideWindow: false, overCat: false, relX: 3, relY: 3 });
    input(p, { kind: 'mouseMove', nx: 0, ny: 0 });
    p.controller.input.dispatchCursor(far);
    p.controller.input.dispatchCursor(far);
    expect(p.engine.onWindowCursor).toHaveBeenCalledTimes(0);
    vi.advanceTimersByTime(1500);
    p.controller.input.dispatchCursor(far);
    expect(p.engine.onWindowCursor).toHaveBeenCalledTimes(1);
  });
});

describe('gamepad records', () => {
  it('applies a change of the gamepad flag and feeds the engine while the mode is on', async () => {
    const p = await page({ gamepadMode: 'auto', headphoneMode: 'auto' });
    p.controller.input.dispatchGamepad({ active: true, buttons: 1 });
    expect(p.engine.setGamepadActive).toHaveBeenLastCalledWith(true);
    expect(p.engine.setHeadphones).toHaveBeenLastCalledWith(true);
    expect(p.engine.onGamepadState).toHaveBeenCalledWith({ active: true, buttons: 1 });
    p.controller.input.dispatchGamepad({ active: false });
    expect(p.engine.onGamepadState).toHaveBeenCalledTimes(1);
    p.controller.input.dispatchGamepad(null);
  });
});

describe('window keys', () => {
  it.each([
    [{ key: 'F5' }, true],
    [{ key: 'r', ctrlKey: true }, true],
    [{ key: '=', metaKey: true }, true],
    [{ key: 'ArrowLeft', altKey: true }, true],
    [{ key: 'ArrowLeft', altKey: true, ctrlKey: true }, false],
    [{ key: 'a', ctrlKey: true }, false],
  ])('%j has its browser default prevented: %s', async (init, prevented) => {
    const p = await page();
    const e = new KeyboardEvent('keydown', { ...init, cancelable: true });
    p.win.dispatchEvent(e);
    expect(e.defaultPrevented).toBe(prevented);
  });

  it('Escape ends the treat mode, else stops the café, else closes the menu', async () => {
    const p = await page();
    p.flags.treat = true;
    p.win.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    p.flags.cafe = true;
    p.win.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    p.flags.cafe = false;
    p.win.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(p.parts.activities.endTreat).toHaveBeenCalledTimes(1);
    expect(p.parts.activities.stopCafe).toHaveBeenCalledTimes(1);
    expect(p.parts.menu.close).toHaveBeenCalledTimes(1);
  });
});
