// Keyboard layouts the pet sits at: every key in key units with the Windows
// virtual-key codes that press it. Shared by both cat engines, the pet page
// (typing-sound stereo position, tail picker) and the 3D keyboard.

export type LayoutId = '65' | '98' | '108' | 'macbook';
export type KeyAccent = 'mod' | 'orange';

export interface KeyDef {
  id: string;
  label: string;
  bubble: string;
  row: number;
  rowY?: number;
  rowSpan?: number;
  uStart: number;
  uWidth: number;
  accent?: KeyAccent;
  vkCodes: number[];
}

export interface KeyboardLayout {
  id: LayoutId;
  totalUnits: number;
  totalRows: number;
  keys: KeyDef[];
}

export const LAYOUT_IDS: readonly LayoutId[] = ['65', '98', '108', 'macbook'];
export const DEFAULT_TAIL_KEY_IDS: readonly string[] = ['enter', 'space', 'bs', 'esc'];

/** Numeric keypad Enter and fn: codes Windows lacks. */
export const VK_NUMPAD_ENTER = 269;
export const VK_FN = 319;

// --- table builders -------------------------------------------------------

interface KeyOpts {
  w?: number;
  vk?: number[];
  label?: string;
  bubble?: string;
  accent?: KeyAccent;
  span?: number;
  rowY?: number;
}
type KeySpec = [id: string, uStart: number, opts?: KeyOpts];

const M = 'mod' as const;
const O = 'orange' as const;

/** A letter or digit key in the plain case: its ASCII code, upper-case label. */
function plain(ch: string, u: number, opts: KeyOpts = {}): KeySpec {
  const label = ch.toUpperCase();
  return [ch, u, { vk: [label.charCodeAt(0)], label, ...opts }];
}
function run(chars: string, u0: number, opts: Record<string, KeyOpts> = {}): KeySpec[] {
  return [...chars].map((c, i) => plain(c, u0 + i, opts[c]));
}

function buildRow(row: number, rowY: number | undefined, specs: KeySpec[]): KeyDef[] {
  return specs.map(([id, uStart, o = {}]) => {
    const label = o.label ?? id;
    const key: KeyDef = {
      id,
      label,
      bubble: o.bubble ?? label,
      row,
      uStart,
      uWidth: o.w ?? 1,
      vkCodes: o.vk ?? [],
    };
    const y = o.rowY ?? rowY;
    if (y !== undefined && y !== row) key.rowY = y;
    if (o.span !== undefined) key.rowSpan = o.span;
    if (o.accent) key.accent = o.accent;
    return key;
  });
}

/** Places keys left to right from 0 without gaps (the laptop board). */
function packed(specs: [string, KeyOpts][]): KeySpec[] {
  let u = 0;
  return specs.map(([id, o]) => {
    const spec: KeySpec = [id, u, o];
    u += o.w ?? 1;
    return spec;
  });
}
const letter = (c: string): [string, KeyOpts] => [
  c,
  { vk: [c.toUpperCase().charCodeAt(0)], label: c.toUpperCase() },
];
const digit = (c: string): [string, KeyOpts] => [c, { vk: [c.charCodeAt(0)], label: c }];

// Rows shared by the 98 and 108 boards (the main block below the function row).
function mainBlock(rshiftW: number): KeySpec[][] {
  return [
    [
      ['grave', 0, { vk: [192], label: '`' }],
      ...run('1234567890', 1),
      ['minus', 11, { vk: [189], label: '-' }],
      ['equal', 12, { vk: [187], label: '=' }],
      ['bs', 13, { w: 2, vk: [8], label: '⌫', accent: M }],
    ],
    [
      ['tab', 0, { w: 1.5, vk: [9], label: '↹', bubble: 'Tab', accent: M }],
      ...run('qwertyuiop', 1.5, { w: { accent: O } }),
      ['lb', 11.5, { vk: [219], label: '[' }],
      ['rb', 12.5, { vk: [221], label: ']' }],
      ['bslash', 13.5, { w: 1.5, vk: [220], label: '\\', accent: M }],
    ],
    [
      ['caps', 0, { w: 1.75, vk: [20], label: '⇪', bubble: 'Caps', accent: M }],
      ...run('asdfghjkl', 1.75, { a: { accent: O }, s: { accent: O }, d: { accent: O } }),
      ['semi', 10.75, { vk: [186], label: ';' }],
      ['quote', 11.75, { vk: [222], label: "'" }],
      ['enter', 12.75, { w: 2.25, vk: [13], label: '↵', accent: O }],
    ],
    [
      ['lshift', 0, { w: 2.25, vk: [160, 16], label: '⇧', accent: M }],
      ...run('zxcvbnm', 2.25),
      ['comma', 9.25, { vk: [188], label: ',' }],
      ['dot', 10.25, { vk: [190], label: '.' }],
      ['slash', 11.25, { vk: [191], label: '/' }],
      ['rshift', 12.25, { w: rshiftW, vk: [161], label: '⇧', accent: M }],
    ],
  ];
}

const fnRow = (): KeySpec[] => [
  ['esc', 0, { vk: [27], label: 'Esc', accent: M }],
  ...[2, 3, 4, 5, 6.5, 7.5, 8.5, 9.5, 11, 12, 13, 14].map((u, i): KeySpec => [
    `f${i + 1}`,
    u,
    { vk: [112 + i], label: `F${i + 1}`, ...(i >= 4 && i < 8 ? { accent: M } : {}) },
  ]),
];

const np = (
  id: string,
  u: number,
  vk: number[],
  label: string,
  bubble: string,
  extra: KeyOpts = {},
): KeySpec => [id, u, { vk, label, bubble, ...extra }];

function layout65(): KeyboardLayout {
  const rows: KeySpec[][] = [
    [
      ['esc', 0, { vk: [27, 192], label: 'ESC', bubble: 'Esc', accent: M }],
      ...[...'1234567890'].map((c, i): KeySpec => [
        c,
        i + 1,
        { vk: [c.charCodeAt(0), i === 9 ? 96 : 97 + i, i === 9 ? 121 : 112 + i], label: c },
      ]),
      ['minus', 11, { vk: [189, 109, 122], label: '-' }],
      ['equal', 12, { vk: [187, 107, 123], label: '=' }],
      ['bs', 13, { w: 2, vk: [8, 46], label: '⌫', accent: M }],
    ],
    [
      ['tab', 0, { w: 1.5, vk: [9], label: '↹', bubble: 'Tab', accent: M }],
      ...run('qwertyuiop', 1.5, { w: { accent: O } }),
      ['lb', 11.5, { vk: [219], label: '[' }],
      ['rb', 12.5, { vk: [221], label: ']' }],
      ['bslash', 13.5, { w: 1.5, vk: [220, 45, 36], label: '\\', accent: M }],
    ],
    [
      ['caps', 0, { w: 1.75, vk: [20], label: '⇪', bubble: 'Caps', accent: M }],
      ...run('asdfghjkl', 1.75, { a: { accent: O }, s: { accent: O }, d: { accent: O } }),
      ['semi', 10.75, { vk: [186], label: ';' }],
      ['quote', 11.75, { vk: [222], label: "'" }],
      ['enter', 12.75, { w: 2.25, vk: [13, 269], label: '↵', accent: O }],
    ],
    [
      ['lshift', 0, { w: 2.25, vk: [160, 16], label: '⇧', accent: M }],
      ...run('zxcvbnm', 2.25),
      ['comma', 9.25, { vk: [188], label: ',' }],
      ['dot', 10.25, { vk: [190, 110], label: '.' }],
      ['slash', 11.25, { vk: [191, 111], label: '/' }],
      ['rshift', 12.25, { w: 2.75, vk: [161], label: '⇧', accent: M }],
    ],
    [
      ['lctrl', 0, { w: 1.25, vk: [162, 17, 163], label: '⌃', accent: M }],
      ['lalt', 1.25, { w: 1.25, vk: [164, 18], label: '⌥', accent: M }],
      ['lwin', 2.5, { w: 1.25, vk: [91], label: '⌘', accent: M }],
      ['space', 3.75, { w: 5.25, vk: [32], label: '␣' }],
      ['rwin', 9, { vk: [92], label: '⌘', accent: M }],
      ['ralt', 10, { vk: [165], label: '⌥', accent: M }],
      ['left', 11, { vk: [37, 35], label: '←', accent: M }],
      ['down', 12, { vk: [40, 34], label: '↓', accent: M }],
      ['up', 13, { vk: [38, 33], label: '↑', accent: M }],
      ['right', 14, { vk: [39], label: '→', accent: M }],
    ],
  ];
  return {
    id: '65',
    totalUnits: 15,
    totalRows: 5,
    keys: rows.flatMap((r, i) => buildRow(i, undefined, r)),
  };
}

function layout98(): KeyboardLayout {
  const [r1, r2, r3, r4] = mainBlock(1.75);
  const rows: KeySpec[][] = [
    [
      ...fnRow(),
      ['ins', 15.5, { vk: [45], label: 'Ins', accent: M }],
      ['del', 16.5, { vk: [46], label: 'Del', accent: M }],
      ['pgup', 17.5, { vk: [33], label: 'PU', bubble: 'PgUp', accent: M }],
      ['pgdn', 18.5, { vk: [34], label: 'PD', bubble: 'PgDn', accent: M }],
    ],
    [
      ...r1!,
      np('numlk', 15.5, [144], 'Num', 'Num', { accent: M }),
      np('np_div', 16.5, [111], '/', 'Num/', { accent: M }),
      np('np_mul', 17.5, [106], '*', 'Num*', { accent: M }),
      np('np_sub', 18.5, [109], '-', 'Num-', { accent: M }),
    ],
    [
      ...r2!,
      np('np_7', 15.5, [103, 36], '7', 'Num7'),
      np('np_8', 16.5, [104], '8', 'Num8'),
      np('np_9', 17.5, [105], '9', 'Num9'),
      np('np_add', 18.5, [107], '+', 'Num+', { accent: M, span: 2 }),
    ],
    [
      ...r3!,
      np('np_4', 15.5, [100], '4', 'Num4'),
      np('np_5', 16.5, [101], '5', 'Num5'),
      np('np_6', 17.5, [102], '6', 'Num6'),
    ],
    [
      ...r4!,
      ['up', 14.25, { vk: [38], label: '↑', accent: M }],
      np('np_1', 15.5, [97, 35], '1', 'Num1'),
      np('np_2', 16.5, [98], '2', 'Num2'),
      np('np_3', 17.5, [99], '3', 'Num3'),
      np('np_ent', 18.5, [269], '↵', 'Num↵', { accent: M, span: 2 }),
    ],
    [
      ['lctrl', 0, { w: 1.25, vk: [162, 17], label: '⌃', accent: M }],
      ['lalt', 1.25, { w: 1.25, vk: [164, 18], label: '⌥', accent: M }],
      ['lwin', 2.5, { w: 1.25, vk: [91], label: '⌘', accent: M }],
      ['space', 3.75, { w: 6.25, vk: [32], label: '␣' }],
      ['rwin', 10, { vk: [92, 93], label: '⌘', accent: M }],
      ['ralt', 11, { vk: [165], label: '⌥', accent: M }],
      ['rctrl', 12, { vk: [163], label: '⌃', accent: M }],
      ['left', 13.25, { vk: [37], label: '←', accent: M }],
      ['down', 14.25, { vk: [40], label: '↓', accent: M }],
      ['right', 15.25, { vk: [39], label: '→', accent: M }],
      np('np_0', 16.5, [96], '0', 'Num0'),
      np('np_dot', 17.5, [110], '.', 'Num.'),
    ],
  ];
  return {
    id: '98',
    totalUnits: 19.5,
    totalRows: 6.25,
    keys: rows.flatMap((r, i) => buildRow(i, i === 0 ? 0 : i + 0.25, r)),
  };
}

function layout108(): KeyboardLayout {
  const [r1, r2, r3, r4] = mainBlock(2.75);
  const rows: KeySpec[][] = [
    [
      ...fnRow(),
      ['prt', 15.35, { vk: [44], label: 'Prt', bubble: 'PrtSc', accent: M }],
      ['scr', 16.35, { vk: [145], label: 'Scr', bubble: 'ScrLk', accent: M }],
      ['pau', 17.35, { vk: [19], label: 'Pau', bubble: 'Pause', accent: M }],
      ['m_mute', 18.7, { vk: [173], label: 'M1', bubble: 'Mute', accent: M }],
      ['m_vdown', 19.7, { vk: [174], label: 'M2', bubble: 'Vol-', accent: M }],
      ['m_vup', 20.7, { vk: [175], label: 'M3', bubble: 'Vol+', accent: M }],
      ['m_calc', 21.7, { vk: [183, 179], label: 'M4', bubble: 'Calc', accent: M }],
    ],
    [
      ...r1!,
      ['ins', 15.35, { vk: [45], label: 'Ins', accent: M }],
      ['home', 16.35, { vk: [36], label: 'Hm', bubble: 'Home', accent: M }],
      ['pgup', 17.35, { vk: [33], label: 'PU', bubble: 'PgUp', accent: M }],
      np('numlk', 18.7, [144], 'Num', 'Num', { accent: M }),
      np('np_div', 19.7, [111], '/', 'Num/', { accent: M }),
      np('np_mul', 20.7, [106], '*', 'Num*', { accent: M }),
      np('np_sub', 21.7, [109], '-', 'Num-', { accent: M }),
    ],
    [
      ...r2!,
      ['del', 15.35, { vk: [46], label: 'Del', accent: M }],
      ['end', 16.35, { vk: [35], label: 'End', accent: M }],
      ['pgdn', 17.35, { vk: [34], label: 'PD', bubble: 'PgDn', accent: M }],
      np('np_7', 18.7, [103], '7', 'Num7'),
      np('np_8', 19.7, [104], '8', 'Num8'),
      np('np_9', 20.7, [105], '9', 'Num9'),
      np('np_add', 21.7, [107], '+', 'Num+', { accent: M, span: 2 }),
    ],
    [
      ...r3!,
      np('np_4', 18.7, [100], '4', 'Num4'),
      np('np_5', 19.7, [101], '5', 'Num5'),
      np('np_6', 20.7, [102], '6', 'Num6'),
    ],
    [
      ...r4!,
      ['up', 16.35, { vk: [38], label: '↑', accent: M }],
      np('np_1', 18.7, [97], '1', 'Num1'),
      np('np_2', 19.7, [98], '2', 'Num2'),
      np('np_3', 20.7, [99], '3', 'Num3'),
      np('np_ent', 21.7, [269], '↵', 'Num↵', { accent: M, span: 2 }),
    ],
    [
      ['lctrl', 0, { w: 1.25, vk: [162, 17], label: '⌃', accent: M }],
      ['lalt', 1.25, { w: 1.25, vk: [164, 18], label: '⌥', accent: M }],
      ['lwin', 2.5, { w: 1.25, vk: [91], label: '⌘', accent: M }],
      ['space', 3.75, { w: 6.25, vk: [32], label: '␣' }],
      ['rwin', 10, { w: 1.25, vk: [92], label: '⌘', accent: M }],
      ['ralt', 11.25, { w: 1.25, vk: [165], label: '⌥', accent: M }],
      ['menu', 12.5, { w: 1.25, vk: [93], label: '▤', bubble: 'Menu', accent: M }],
      ['rctrl', 13.75, { w: 1.25, vk: [163], label: '⌃', accent: M }],
      ['left', 15.35, { vk: [37], label: '←', accent: M }],
      ['down', 16.35, { vk: [40], label: '↓', accent: M }],
      ['right', 17.35, { vk: [39], label: '→', accent: M }],
      np('np_0', 18.7, [96], '0', 'Num0', { w: 2 }),
      np('np_dot', 20.7, [110], '.', 'Num.'),
    ],
  ];
  return {
    id: '108',
    totalUnits: 22.7,
    totalRows: 6.25,
    keys: rows.flatMap((r, i) => buildRow(i, i === 0 ? 0 : i + 0.25, r)),
  };
}

function layoutMacbook(): KeyboardLayout {
  const fw = 13.5 / 13;
  const media = [177, 179, 176, 173, 174, 175];
  const fkeys: [string, KeyOpts][] = Array.from({ length: 12 }, (_, i) => [
    `f${i + 1}`,
    { w: fw, label: `F${i + 1}`, vk: [112 + i, i < 6 ? 320 + i : media[i - 6]!] },
  ]);
  const rows: KeySpec[][] = [
    packed([
      ['esc', { w: 1.5, vk: [27], label: 'esc' }],
      ...fkeys,
      ['touchid', { w: fw, label: 'Touch ID' }],
    ]),
    packed([
      ['grave', { vk: [192], label: '`' }],
      ...[...'1234567890'].map(digit),
      ['minus', { vk: [189], label: '-' }],
      ['equal', { vk: [187], label: '=' }],
      ['bs', { w: 2, vk: [8], label: '⌫' }],
    ]),
    packed([
      ['tab', { w: 1.5, vk: [9], label: 'tab' }],
      ...[...'qwertyuiop'].map(letter),
      ['lb', { vk: [219], label: '[' }],
      ['rb', { vk: [221], label: ']' }],
      ['bslash', { w: 1.5, vk: [220], label: '\\' }],
    ]),
    packed([
      ['caps', { w: 1.75, vk: [20], label: 'caps lock', bubble: '⇪' }],
      ...[...'asdfghjkl'].map(letter),
      ['semi', { vk: [186], label: ';' }],
      ['quote', { vk: [222], label: "'" }],
      ['enter', { w: 2.25, vk: [13, 269], label: '↩︎' }],
    ]),
    packed([
      ['lshift', { w: 2.25, vk: [160, 16], label: '⇧' }],
      ...[...'zxcvbnm'].map(letter),
      ['comma', { vk: [188], label: ',' }],
      ['dot', { vk: [190], label: '.' }],
      ['slash', { vk: [191], label: '/' }],
      ['rshift', { w: 2.75, vk: [161], label: '⇧' }],
    ]),
    [
      ...packed([
        ['fn', { vk: [319], label: 'fn' }],
        ['lctrl', { vk: [162, 17, 163], label: 'control', bubble: '⌃' }],
        ['loption', { vk: [164, 18], label: 'option', bubble: '⌥' }],
        ['lcommand', { w: 1.25, vk: [91], label: 'command', bubble: '⌘' }],
        ['space', { w: 5.5, vk: [32], label: '', bubble: 'Space' }],
        ['rcommand', { w: 1.25, vk: [92], label: 'command', bubble: '⌘' }],
        ['roption', { vk: [165], label: 'option', bubble: '⌥' }],
        ['left', { vk: [37], label: '←' }],
      ]),
      ['up', 13, { vk: [38], label: '↑', span: 0.5 }],
      ['down', 13, { vk: [40], label: '↓', span: 0.5, rowY: 5.5 }],
      ['right', 14, { vk: [39], label: '→' }],
    ],
  ];
  return {
    id: 'macbook',
    totalUnits: 15,
    totalRows: 6,
    keys: rows.flatMap((r, i) => buildRow(i, undefined, r)),
  };
}

const LAYOUTS: Record<LayoutId, KeyboardLayout> = {
  '65': layout65(),
  '98': layout98(),
  '108': layout108(),
  macbook: layoutMacbook(),
};

const CODE_MAPS: Record<LayoutId, Map<number, KeyDef>> = Object.fromEntries(
  LAYOUT_IDS.map((id) => {
    const map = new Map<number, KeyDef>();
    // A later key replaces an earlier one for the same code.
    for (const key of LAYOUTS[id].keys) for (const vk of key.vkCodes) map.set(vk, key);
    return [id, map];
  }),
) as Record<LayoutId, Map<number, KeyDef>>;

export function isLayoutId(value: unknown): value is LayoutId {
  return typeof value === 'string' && (LAYOUT_IDS as readonly string[]).includes(value);
}

export function normalizeLayoutId(value: unknown): LayoutId {
  return isLayoutId(value) ? value : '65';
}

export function getLayout(id: unknown): KeyboardLayout {
  return LAYOUTS[normalizeLayoutId(id)];
}

/** A key's drawn row position (rows below the function row sit lower on the big boards). */
export function keyRowY(key: KeyDef): number {
  return key.rowY ?? key.row;
}

export function keyForCode(vk: number, layoutId: unknown): KeyDef | null {
  const id = normalizeLayoutId(layoutId);
  const hit = CODE_MAPS[id].get(vk);
  if (hit) return hit;
  // The 65 board folds F1..F24 onto the number row; F13 and up all land on `equal`.
  if (id === '65' && vk >= 112 && vk <= 135) {
    return LAYOUTS['65'].keys[Math.min(12, Math.max(1, vk - 111))] ?? null;
  }
  return null;
}

const CODE_LABELS = new Map<number, string>([
  [192, '`'],
  [46, 'Del'],
  [36, 'Home'],
  [35, 'End'],
  [33, 'PgUp'],
  [34, 'PgDn'],
]);

function baseLabel(vk: number): string | null {
  if (vk >= 112 && vk <= 123) return `F${vk - 111}`;
  return CODE_LABELS.get(vk) ?? null;
}

/** The text of the key bubble for a pressed code; empty means no bubble. */
export function bubbleText(vk: number, key: KeyDef | null, layoutId: unknown): string {
  const base = baseLabel(vk);
  if (normalizeLayoutId(layoutId) === '65') {
    if (vk === 45) return 'Ins';
    if (vk === 107) return '+';
    if (base !== null) return base;
  }
  if (key?.bubble) return key.bubble;
  if (base !== null) return base;
  if (vk === VK_NUMPAD_ENTER) return 'Num↵';
  return '';
}
