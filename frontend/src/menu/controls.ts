// The menu's settings controls as tables: how each segmented control and switch reads the record
// and what change a click makes, with the shown readings of scale, opacity and volume.

import { resolve as resolveEyeAnchor } from '../models/eyeAnchor';
import { deepCopy } from '../models/catModel';
import { DEFAULT_SETTINGS, type AppSettings } from '../models/records.gen';
import { normalizeVolume } from '../sound/engine';

// Texts are trimmed and compared without case; anything unknown shows the first (the default).
export const choice = (value: unknown, options: readonly string[]): string => {
  const v = typeof value === 'string' ? value.trim().toLowerCase() : '';
  return options.includes(v) ? v : (options[0] ?? '');
};

export const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const finite = (v: unknown, fallback: number) =>
  typeof v === 'number' && Number.isFinite(v) ? v : fallback;

/** The shown scale: the native reading of the stored number. */
export const shownScale = (s: AppSettings) => clamp(finite(s.scale, 1), 0.2, 1.5);
/** The shown opacity: the native reading (a value above 1 is a percentage). */
export function shownOpacity(s: AppSettings): number {
  let v = finite(s.opacity, 1);
  if (v > 1) v /= 100;
  return clamp(v, 0.2, 1);
}

/** The overlay's eye-anchor reading of a text. */
export const normalizeEyeAnchor = (text: unknown): string => resolveEyeAnchor(text);

export type Segment = {
  attr: string;
  read: (s: AppSettings) => string;
  write: (value: string, s: AppSettings) => Partial<AppSettings>;
};

// The segmented controls: the marker, the value shown for a record, the change for a click.
export const SEGMENTS: readonly Segment[] = [
  {
    attr: 'collar',
    read: (s) => choice(s.collarColor, ['none', 'red', 'blue', 'pink', 'green']),
    write: (v) => ({ collarColor: v }),
  },
  {
    attr: 'headphonemode',
    read: (s) => choice(s.headphoneMode, ['off', 'auto', 'on']),
    write: (v) => ({ headphoneMode: v }),
  },
  {
    attr: 'rendermode',
    read: (s) => choice(s.renderMode, ['3d', '2d']),
    write: (v, s) =>
      v === '2d' && s.catBreed === 'rivad'
        ? { renderMode: v, catBreed: 'black' }
        : { renderMode: v },
  },
  {
    attr: 'fpscap',
    read: (s) => String([0, 60, 30].includes(s.fpsCap) ? s.fpsCap : 0),
    write: (v) => ({ fpsCap: Number(v) }),
  },
  {
    attr: 'kblayout',
    read: (s) => choice(s.keyboardLayout, ['macbook', '65', '98', '108']),
    write: (v) => ({ keyboardLayout: v }),
  },
  {
    attr: 'finish',
    read: (s) => (s.whiteKeyboard === true ? 'white' : 'black'),
    write: (v) => ({ whiteKeyboard: v === 'white' }),
  },
  {
    attr: 'kborient',
    read: (s) => choice(s.keyboardOrientation, ['cat', 'viewer']),
    write: (v) => ({ keyboardOrientation: v }),
  },
  {
    attr: 'pointer',
    read: (s) => (s.trackpadEnabled === true ? 'trackpad' : 'mouse'),
    write: (v) => ({ trackpadEnabled: v === 'trackpad' }),
  },
  {
    attr: 'tabletmode',
    read: (s) => choice(s.tabletMode, ['auto', 'mouse', 'tablet']),
    write: (v) => ({ tabletMode: v }),
  },
  {
    attr: 'gamepadmode',
    read: (s) => choice(s.gamepadMode, ['auto', 'off', 'on']),
    write: (v) => ({ gamepadMode: v }),
  },
  {
    attr: 'tailmode',
    read: (s) => choice(s.tailKeyMode, ['smart', 'custom', 'edge', 'off']),
    write: (v) => ({ tailKeyMode: v }),
  },
  {
    attr: 'eyegazemode',
    read: (s) => choice(s.eyeGazeMode, ['screen', 'window']),
    write: (v) => ({ eyeGazeMode: v }),
  },
  {
    attr: 'hoverfade',
    read: (s) => choice(s.hoverFadeMode, ['off', 'ctrl', 'locked']),
    write: (v) => ({ hoverFadeMode: v }),
  },
  {
    attr: 'livechroma',
    read: (s) => choice(s.liveChromaColor, ['blue', 'green', 'magenta']),
    write: (v) => ({ liveChromaColor: v }),
  },
  {
    attr: 'treatflavor',
    read: (s) =>
      s.treatFlavor === 'salmon' || s.treatFlavor === 'lobster' ? s.treatFlavor : 'chicken',
    write: (v) => ({ treatFlavor: v }),
  },
];

/** The value a segmented control shows for a record. */
export function segmentValue(attr: string, s: AppSettings): string {
  return SEGMENTS.find((x) => x.attr === attr)?.read(s) ?? '';
}

type BoolKey = {
  [K in keyof AppSettings]-?: AppSettings[K] extends boolean ? K : never;
}[keyof AppSettings];

export interface Toggle {
  action: string;
  switchId: string;
  key: BoolKey;
  /** How the switch reads the stored value when it is not a plain true. */
  onUnlessFalse?: boolean;
  /** Extra changes when the switch turns off. */
  whenOff?: Partial<AppSettings>;
  closeWhenOn?: boolean;
  closeAlways?: boolean;
}

// The switches of the settings: marker, switch element, field.
export const TOGGLES: readonly Toggle[] = [
  {
    action: 'toggle-switch-animation',
    switchId: 'sw-switch-animation',
    key: 'oskelHandover',
    onUnlessFalse: true,
  },
  {
    action: 'toggle-privacy',
    switchId: 'sw-privacy',
    key: 'privacyPasswordGuard',
    onUnlessFalse: true,
  },
  { action: 'toggle-bubbles', switchId: 'sw-bubbles', key: 'showKeyBubbles' },
  { action: 'toggle-lock', switchId: 'sw-lock', key: 'clickThroughLocked', closeAlways: true },
  { action: 'toggle-sound', switchId: 'sw-sound', key: 'soundEnabled' },
  { action: 'toggle-idle-purr', switchId: 'sw-idle-purr', key: 'idlePurrEnabled' },
  { action: 'toggle-typing-sound', switchId: 'sw-typing-sound', key: 'typingSoundEnabled' },
  {
    action: 'toggle-expression-hotkeys',
    switchId: 'sw-emotion-hotkeys',
    key: 'expressionHotkeys',
    onUnlessFalse: true,
  },
  { action: 'toggle-top', switchId: 'sw-top', key: 'alwaysOnTop' },
  { action: 'toggle-yield-fullscreen', switchId: 'sw-yield-fullscreen', key: 'yieldOnFullscreen' },
  { action: 'toggle-mcp', switchId: 'sw-mcp', key: 'mcpEnabled' },
  { action: 'toggle-obs', switchId: 'sw-obs', key: 'obsEnabled', whenOff: { obsHidePet: false } },
  { action: 'toggle-obs-hide', switchId: 'sw-obs-hide', key: 'obsHidePet', closeWhenOn: true },
  {
    action: 'toggle-live-capture',
    switchId: 'sw-live',
    key: 'liveCaptureEnabled',
    whenOff: { liveHidePet: false },
  },
  { action: 'toggle-live-hide', switchId: 'sw-live-hide', key: 'liveHidePet', closeWhenOn: true },
];

export const toggleOn = (t: Toggle, s: AppSettings) => {
  const v: unknown = s[t.key];
  return t.onUnlessFalse ? v !== false : v === true;
};

/** The change one click on a switch makes. */
export function toggleChange(t: Toggle, s: AppSettings): Partial<AppSettings> {
  const next = !toggleOn(t, s);
  const change: Record<string, unknown> = { [t.key as string]: next };
  return { ...change, ...(next ? {} : t.whenOff) } as Partial<AppSettings>;
}

/** The menu's defaults before the first load: the native record, with chicken treats. */
export function menuDefaults(): AppSettings {
  return { ...deepCopy(DEFAULT_SETTINGS), treatFlavor: 'chicken' };
}

// A record from outside, over the defaults: a missing field never breaks a control.
export const wholeSettings = (record: unknown): AppSettings => ({
  ...menuDefaults(),
  ...(record as Partial<AppSettings>),
});

/** The shown volume, and whether it counts as muted. */
export function shownVolume(s: AppSettings): { volume: number; muted: boolean } {
  const volume = normalizeVolume(s.soundVolume);
  return { volume, muted: s.soundMuted === true || volume <= 0.001 };
}
