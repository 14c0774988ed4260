// The pause-hotkey recorder's key reading: a key press becomes the canonical hotkey text the
// native side stores ("Ctrl", "Alt", "Shift" in that order, then one key), or nothing.

export interface KeyPress {
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const NAMED_KEYS = new Set([
  'Pause',
  'ScrollLock',
  'Insert',
  'Delete',
  'Home',
  'End',
  'PageUp',
  'PageDown',
  'Space',
  'Backquote',
  'Minus',
  'Equal',
  'BracketLeft',
  'BracketRight',
  'Semicolon',
  'Quote',
  'Comma',
  'Period',
  'Slash',
  'Backslash',
]);

function keyName(code: string): string | null {
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1] ?? null;
  m = /^Digit([0-9])$/.exec(code);
  if (m) return m[1] ?? null;
  m = /^F([1-9]|1[0-2])$/.exec(code);
  if (m) return code;
  return NAMED_KEYS.has(code) ? code : null;
}

// Keys that make a hotkey on their own.
const alone = (key: string) =>
  /^F([1-9]|1[0-2])$/.test(key) || key === 'Pause' || key === 'ScrollLock';

export function hotkeyFromKeyPress(e: KeyPress): string | null {
  const key = keyName(e.code);
  if (!key) return null;
  const ctrl = e.ctrlKey || e.metaKey;
  if (!ctrl && !e.altKey && !e.shiftKey && !alone(key)) return null;
  const parts: string[] = [];
  if (ctrl) parts.push('Ctrl');
  if (e.altKey) parts.push('Alt');
  if (e.shiftKey) parts.push('Shift');
  parts.push(key);
  return parts.join('+');
}

const MAC_SYMBOLS: Record<string, string> = { Ctrl: '⌃', Alt: '⌥', Shift: '⇧' };

/** The stored text as the button shows it; on a Mac the modifiers are drawn as symbols. */
export function hotkeyLabel(text: string, mac: boolean): string {
  if (!mac) return text;
  const parts = text.split('+');
  const key = parts.pop() ?? '';
  return parts.map((p) => MAC_SYMBOLS[p] ?? p).join('') + key;
}
