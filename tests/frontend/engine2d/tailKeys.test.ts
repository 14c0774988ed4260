import { describe, expect, it } from 'vitest';
import { TailKeys } from '../../../frontend/src/engine2d/tailKeys';

describe('tail keys and their picker', () => {
  it.each([
    ['the themed keyboard over any cat', 'ragdoll', 'foundation_rgb', '#ff9ec2'],
    ['the whale', 'fintoro', '', '#5cc8ff'],
    ['the ragdoll', 'ragdoll', '', '#7ac7ff'],
    ['any other cat', 'black', '', '#c8f538'],
    ['a cat named like a built-in property', 'constructor', '', '#c8f538'],
  ])('marks keys in the colours of %s', (_name, cat, theme, fill) => {
    const t = new TailKeys();
    t.setPicker(true);
    expect(t.pickerLook(cat, theme)?.fill).toBe(fill);
  });

  it('shows the page selection while open, else the configured keys; closing drops the hover', () => {
    const t = new TailKeys();
    expect(t.configure('custom', ['a', 'nope-not-a-key', 'space'])).toBe(true);
    expect(t.pickerLook('black', '')).toBeNull();
    t.setPicker(true);
    t.setHover('a');
    expect(t.pickerLook('black', '')).toMatchObject({ selected: t.ids, hover: 'a' });
    const chosen = new Set(['enter']);
    t.setPicker(true, chosen);
    expect(t.pickerLook('black', '')?.selected).toBe(chosen);
    t.setPicker(false);
    t.setPicker(true);
    expect(t.pickerLook('black', '')).toMatchObject({ selected: t.ids, hover: null });
  });

  it.each([
    ['off', false],
    ['edge', true],
    ['something else', true],
  ])('the tail types in mode %s: %s', (mode, types) => {
    expect(new TailKeys().configure(mode, [])).toBe(types);
  });
});
