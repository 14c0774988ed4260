import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getLayout } from '../../../frontend/src/models/keyboardLayouts';
import {
  fractionRect,
  presetKeys,
  SAVE_FAILED_MESSAGE,
  TailPicker,
} from '../../../frontend/src/pet/tailPicker';
import { baseSettings, makePage, settle, type Page } from './harness';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('presets', () => {
  it('edge keys on the macbook layout are the border of the keyboard', () => {
    const layout = getLayout('macbook');
    const edge = new Set(presetKeys(layout, 'edgeMods'));
    const rows = new Map<number, string[]>();
    for (const k of layout.keys) {
      const row = k.rowY ?? k.row;
      rows.set(row, [...(rows.get(row) ?? []), k.id]);
    }
    const rowYs = [...rows.keys()].sort((a, b) => a - b);
    for (const id of rows.get(rowYs[0]!)!) expect(edge).toContain(id);
    for (const k of layout.keys) {
      if (k.uStart === 0) expect(edge).toContain(k.id);
      if (k.uStart + k.uWidth >= layout.totalUnits - 0.001) expect(edge).toContain(k.id);
    }
    // A key in the middle of the board is not on its edge.
    const middle = layout.keys.find(
      (k) => (k.rowY ?? k.row) === rowYs[2] && k.uStart > 3 && k.uStart < layout.totalUnits - 4,
    )!;
    expect(edge).not.toContain(middle.id);
  });

  it.each([
    ['office', ['enter', 'space']],
    ['clear', []],
    ['unknown', []],
  ])('%s', (preset, want) => {
    expect(presetKeys(getLayout('65'), preset).sort()).toEqual([...want].sort());
  });

  it('arrows and the number pad on the full layout', () => {
    const keys = presetKeys(getLayout('108'), 'rightFn');
    expect(keys).toEqual(expect.arrayContaining(['up', 'down', 'left', 'right', 'numlk']));
    expect(keys.some((k) => k.startsWith('np_'))).toBe(true);
    expect(keys).not.toContain('enter');
  });
});

it('rectangles become fractions of the stage', () => {
  const stage = { left: 10, top: 20, right: 210, bottom: 120 };
  expect(fractionRect({ left: 10, top: 20, right: 110, bottom: 70 }, stage)).toEqual([
    0, 0, 0.5, 0.5,
  ]);
  expect(fractionRect({ left: 0, top: 120, right: 250, bottom: 130 }, stage)).toEqual([
    -0.05, 1, 1.2, 1.1,
  ]);
});

const BAR =
  '<div id="tail-picker-bar" class="hidden"><button id="btn-tail-cancel"></button>' +
  '<span id="tail-picker-title"></span><button id="btn-tail-done"></button>' +
  '<button data-tailpreset="office"></button><button data-tailpreset="clear"></button></div>';

async function openPicker(settings: Record<string, unknown> = {}): Promise<{
  p: Page;
  picker: TailPicker;
}> {
  const p = makePage();
  p.bridge.answers.set('get_settings', { ...baseSettings(), tailKeyIds: ['enter'], ...settings });
  await p.controller.start();
  document.body.insertAdjacentHTML('beforeend', BAR);
  const rect = (left: number, top: number, right: number, bottom: number) => () =>
    ({ left, top, right, bottom, width: right - left, height: bottom - top }) as DOMRect;
  document.getElementById('pet-stage')!.getBoundingClientRect = rect(0, 0, 400, 200);
  document.getElementById('tail-picker-bar')!.getBoundingClientRect = rect(0, 0, 400, 40);
  document.getElementById('btn-tail-cancel')!.getBoundingClientRect = rect(8, 8, 32, 32);
  (p.engine as unknown as Record<string, unknown>).getKeyboardClientBounds = () => ({
    left: 40,
    top: 100,
    right: 360,
    bottom: 200,
  });
  (p.engine as unknown as Record<string, unknown>).setTailPickerActive = vi.fn();
  p.bridge.answers.set('set_tail_picker_bounds', null);
  const picker = new TailPicker(document);
  picker.bind(p.controller);
  await picker.openPicker();
  await settle();
  return { p, picker };
}

describe('the picker', () => {
  it('opens with the stored keys, tells where its controls are, and saves the choice', async () => {
    const { p, picker } = await openPicker();
    expect(picker.isOpen()).toBe(true);
    expect(picker.selected()).toEqual(['enter']);
    expect(document.getElementById('tail-picker-bar')!.classList.contains('hidden')).toBe(false);
    expect(p.acts.endTreat).toHaveBeenCalled();
    expect(p.acts.stopFishing).toHaveBeenCalled();
    const bounds = p.bridge.called('set_tail_picker_bounds').at(-1)!.args!.bounds;
    expect(bounds).toEqual({
      toolbar: [0, 0, 1, 0.2],
      keyboard: [0.1, 0.5, 0.9, 1],
      closeButton: [0.02, 0.04, 0.08, 0.16],
    });
    expect(document.getElementById('tail-picker-title')!.textContent).toBe(
      'toast.tail_picker_hint {"count":1}',
    );

    picker.toggle('space');
    picker.toggle('enter');
    picker.applyPreset('office');
    expect(new Set(picker.selected())).toEqual(new Set(['space', 'enter']));
    expect(document.querySelector('[data-tailpreset="office"]')!.getAttribute('aria-pressed')).toBe(
      'true',
    );
    picker.applyPreset('office');
    expect(picker.selected()).toEqual([]);

    picker.toggle('a');
    const stored = { ...baseSettings(), tailKeyMode: 'custom', tailKeyIds: ['a'] };
    p.bridge.answers.set('save_tail_picker_selection', stored);
    await picker.done();
    expect(p.bridge.called('save_tail_picker_selection')[0]!.args).toEqual({ keyIds: ['a'] });
    expect(picker.isOpen()).toBe(false);
    expect(p.controller.settings.tailKeyMode).toBe('custom');
    expect(p.bridge.called('set_tail_picker_bounds').at(-1)!.args).toEqual({ bounds: null });
  });

  it('a failed save keeps it open with the message', async () => {
    const { p, picker } = await openPicker();
    p.bridge.answers.set('save_tail_picker_selection', () => {
      throw new Error('disk full');
    });
    await picker.done();
    expect(picker.isOpen()).toBe(true);
    expect(picker.currentMessage()).toBe(SAVE_FAILED_MESSAGE);
    expect(document.getElementById('tail-picker-title')!.textContent).toBe(SAVE_FAILED_MESSAGE);
    expect(p.errors.some((e) => e[0] === '保存自定义尾巴按键失败')).toBe(true);
    picker.toggle('space');
    expect(picker.currentMessage()).toBeNull();
  });
});
