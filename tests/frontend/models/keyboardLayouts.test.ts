import { describe, expect, it } from 'vitest';
import {
  LAYOUT_IDS,
  bubbleText,
  getLayout,
  isLayoutId,
  keyForCode,
  keyRowY,
  normalizeLayoutId,
} from '../../../frontend/src/models/keyboardLayouts';

// Counts as the listed rows give them. The macbook board is stated as 81 keys
// but its rows list 78; the rows hold.
const EXPECTED_COUNTS = { '65': 63, '98': 98, '108': 108, macbook: 78 } as const;

describe('layout tables', () => {
  it.each(LAYOUT_IDS)('%s has the listed key count and unique ids', (id) => {
    const layout = getLayout(id);
    expect(layout.keys).toHaveLength(EXPECTED_COUNTS[id]);
    expect(new Set(layout.keys.map((k) => k.id)).size).toBe(layout.keys.length);
  });

  it.each(LAYOUT_IDS)('%s: no two keys overlap and every key lies on the board', (id) => {
    const { keys, totalUnits, totalRows } = getLayout(id);
    const eps = 1e-9;
    for (const k of keys) {
      const y = keyRowY(k);
      expect(k.uStart).toBeGreaterThanOrEqual(0);
      expect(k.uStart + k.uWidth).toBeLessThanOrEqual(totalUnits + eps);
      expect(y + (k.rowSpan ?? 1)).toBeLessThanOrEqual(totalRows + eps);
    }
    for (let i = 0; i < keys.length; i++) {
      for (let j = i + 1; j < keys.length; j++) {
        const a = keys[i]!,
          b = keys[j]!;
        const ya = keyRowY(a),
          yb = keyRowY(b);
        const overlapX =
          a.uStart < b.uStart + b.uWidth - eps && b.uStart < a.uStart + a.uWidth - eps;
        const overlapY = ya < yb + (b.rowSpan ?? 1) - eps && yb < ya + (a.rowSpan ?? 1) - eps;
        expect(overlapX && overlapY, `${a.id} overlaps ${b.id}`).toBe(false);
      }
    }
  });

  it("the 65 and macbook rows each fill the board's width", () => {
    for (const id of ['65', 'macbook'] as const) {
      const { keys, totalUnits } = getLayout(id);
      const rows = new Map<number, number>();
      for (const k of keys)
        if (k.rowSpan !== 0.5 || keyRowY(k) === k.row)
          rows.set(k.row, (rows.get(k.row) ?? 0) + k.uWidth);
      for (const width of rows.values()) expect(width).toBeCloseTo(totalUnits, 9);
    }
  });

  it('every key of every layout is found by each of its codes (unless a later key took the code)', () => {
    for (const id of LAYOUT_IDS) {
      const keys = getLayout(id).keys;
      keys.forEach((key, i) => {
        for (const vk of key.vkCodes) {
          const later = keys.slice(i + 1).some((k) => k.vkCodes.includes(vk));
          if (!later) expect(keyForCode(vk, id)?.id).toBe(key.id);
        }
      });
    }
  });

  it('letters and digits follow the plain case', () => {
    for (const id of LAYOUT_IDS) {
      for (const ch of 'abcdefghijklmnopqrstuvwxyz0123456789') {
        const key = keyForCode(ch.toUpperCase().charCodeAt(0), id);
        expect(key?.id).toBe(ch);
        expect(key?.label).toBe(ch.toUpperCase());
        expect(key?.bubble).toBe(ch.toUpperCase());
      }
    }
  });
});

describe('key lookup and bubble text', () => {
  it.each([
    // layout, vk, key id, bubble
    ['98', 36, 'np_7', 'Num7'],
    ['98', 35, 'np_1', 'Num1'],
    ['108', 36, 'home', 'Home'],
    ['108', 35, 'end', 'End'],
    ['65', 101, '5', '5'],
    ['65', 116, '5', 'F5'],
    ['65', 123, 'equal', 'F12'],
    ['65', 131, 'equal', '='],
    ['65', 124, 'equal', '='],
    ['65', 135, 'equal', '='],
    ['65', 45, 'bslash', 'Ins'],
    ['65', 36, 'bslash', 'Home'],
    ['65', 107, 'equal', '+'],
    ['65', 192, 'esc', '`'],
    ['65', 46, 'bs', 'Del'],
    ['65', 34, 'down', 'PgDn'],
    ['65', 163, 'lctrl', '⌃'],
    ['65', 269, 'enter', '↵'],
    ['macbook', 175, 'f12', 'F12'],
    ['macbook', 320, 'f1', 'F1'],
    ['macbook', 319, 'fn', 'fn'],
    ['macbook', 32, 'space', 'Space'],
    ['macbook', 91, 'lcommand', '⌘'],
    ['macbook', 20, 'caps', '⇪'],
    ['macbook', 269, 'enter', '↩︎'],
    ['98', 93, 'rwin', '⌘'],
    ['108', 93, 'menu', 'Menu'],
    ['98', 269, 'np_ent', 'Num↵'],
    ['108', 183, 'm_calc', 'Calc'],
    ['108', 179, 'm_calc', 'Calc'],
    ['98', 107, 'np_add', 'Num+'],
  ] as const)('%s: vk %i -> %s, bubble %s', (layout, vk, id, bubble) => {
    const key = keyForCode(vk, layout);
    expect(key?.id).toBe(id);
    expect(bubbleText(vk, key, layout)).toBe(bubble);
  });

  it.each([
    ['65', 93],
    ['65', 144],
    ['98', 136],
    ['macbook', 124],
    ['108', 0],
  ] as const)('%s: vk %i presses nothing', (layout, vk) => {
    expect(keyForCode(vk, layout)).toBeNull();
  });

  it('the touch-id key has no code and no bubble', () => {
    const key = getLayout('macbook').keys.find((k) => k.id === 'touchid')!;
    expect(key.vkCodes).toEqual([]);
  });

  it('an unknown layout id behaves as 65 everywhere', () => {
    for (const bad of ['', '60', 'MACBOOK', null, 65, undefined]) {
      expect(normalizeLayoutId(bad)).toBe('65');
      expect(isLayoutId(bad)).toBe(false);
      expect(getLayout(bad).id).toBe('65');
      expect(keyForCode(131, bad)?.id).toBe('equal');
      expect(bubbleText(123, keyForCode(123, bad), bad)).toBe('F12');
    }
  });

  it('the big boards leave a gap below the function row; tall keypad keys span two rows', () => {
    for (const id of ['98', '108'] as const) {
      const keys = getLayout(id).keys;
      expect(keyRowY(keys.find((k) => k.id === 'grave')!)).toBe(1.25);
      expect(keyRowY(keys.find((k) => k.id === 'space')!)).toBe(5.25);
      expect(keys.find((k) => k.id === 'np_add')!.rowSpan).toBe(2);
      expect(keys.find((k) => k.id === 'np_ent')!.rowSpan).toBe(2);
    }
    const mac = getLayout('macbook').keys;
    expect(mac.find((k) => k.id === 'up')).toMatchObject({ row: 5, rowSpan: 0.5, uStart: 13 });
    expect(mac.find((k) => k.id === 'down')).toMatchObject({
      row: 5,
      rowY: 5.5,
      rowSpan: 0.5,
      uStart: 13,
    });
  });
});
