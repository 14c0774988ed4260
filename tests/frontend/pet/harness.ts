// A pet page on a fake bridge: commands answer from a table, events are fired by the test.

import { vi, type Mock } from 'vitest';
import type { Bridge } from '../../../frontend/src/pet/bridge';
import { PetController, type Translator } from '../../../frontend/src/pet/controller';
import {
  closedMenu,
  idleActivities,
  quietBubbles,
  silentSound,
  type PageParts,
} from '../../../frontend/src/pet/parts';
import type { AppSettings, CatEngine as PetEngine } from '../../../frontend/src/pet/types';
import { DEFAULT_SETTINGS } from '../../../frontend/src/models/records.gen';

export type Answer = unknown | ((args: Record<string, unknown> | undefined) => unknown);

export class FakeBridge implements Bridge {
  calls: { command: string; args: Record<string, unknown> | undefined }[] = [];
  answers = new Map<string, Answer>();
  listeners = new Map<string, ((p: unknown) => void)[]>();
  windowDrags = 0;

  invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
    this.calls.push({ command, args });
    if (!this.answers.has(command)) return Promise.reject(new Error(`no answer for ${command}`));
    const a = this.answers.get(command);
    try {
      const v = typeof a === 'function' ? (a as (x: unknown) => unknown)(args) : a;
      return Promise.resolve(v as T);
    } catch (e) {
      return Promise.reject(e);
    }
  }
  async listen(event: string, handler: (p: unknown) => void) {
    const list = this.listeners.get(event) ?? [];
    list.push(handler);
    this.listeners.set(event, list);
    return () => {};
  }
  async startWindowDrag() {
    this.windowDrags++;
  }
  emit(event: string, payload?: unknown): void {
    for (const h of this.listeners.get(event) ?? []) h(payload);
  }
  called(command: string) {
    return this.calls.filter((c) => c.command === command);
  }
  order(): string[] {
    return [...this.listeners.keys()];
  }
}

const ENGINE_CALLS = [
  'start',
  'stop',
  'resize',
  'onKeyDown',
  'onKeyUp',
  'onTrackpad',
  'onGlobalMouseMove',
  'updateDragVelocity',
  'onMouseDown',
  'onMouseUp',
  'onMouseWheel',
  'onPrivacyTyping',
  'onGamepadState',
  'onWindowCursor',
  'hitTestKeyAtClientPoint',
  'hitTestNameTagAtClientPoint',
  'onCatTapAtClientPoint',
  'callCatByName',
  'setDragging',
  'setTreatPointer',
  'setGamepadActive',
  'setHeadphones',
  'setTabletActive',
  'setGameActive',
  'setPrivacyMode',
  'syncPrivacyLabel',
  'setDisplaySleeping',
  'setRenderScale',
  'setPeekEdge',
  'setPeekPreview',
  'getPeekEdge',
  'cancelHandover',
  'onNameTagPointerMove',
  'setTailPickerHover',
  'onDesktopStageCancelled',
  'capturePoseDataUrl',
  'applyRemoteTap',
] as const;
export type FakeEngine = Record<(typeof ENGINE_CALLS)[number], Mock>;

export function fakeEngine(): FakeEngine {
  const e = Object.fromEntries(ENGINE_CALLS.map((n) => [n, vi.fn()])) as FakeEngine;
  e.hitTestKeyAtClientPoint.mockReturnValue(null);
  e.getPeekEdge.mockReturnValue('none');
  return e;
}

export function fakeI18n(): Translator & Record<string, ReturnType<typeof vi.fn>> {
  return {
    translateText: vi.fn((key: string, values?: Record<string, string | number>) =>
      values ? `${key} ${JSON.stringify(values)}` : key,
    ),
    setLanguage: vi.fn(async () => 'en-US'),
    applyLanguageSetting: vi.fn(() => 'en-US'),
    applyPageTranslations: vi.fn(),
    onLocaleLoaded: vi.fn(() => () => {}),
    isMacPlatform: vi.fn(() => false),
  } as unknown as Translator & Record<string, ReturnType<typeof vi.fn>>;
}

export const STORED: Partial<AppSettings> = {
  catBreed: 'black',
  clickThroughLocked: false,
  language: 'en-US',
};

export function standardAnswers(bridge: FakeBridge, settings: Partial<AppSettings> = {}): void {
  const answers: Record<string, Answer> = {
    get_settings: { ...baseSettings(), ...STORED, ...settings },
    get_cats: [
      { id: 'black', builtin: true },
      { id: 'doge', builtin: true },
      { id: 'doge2', builtin: false },
    ],
    get_wardrobe_state: null,
    get_app_version: '5.2.3',
    get_resolved_locale: 'ja_JP.UTF-8',
    get_admin_status: { supported: true, elevated: false },
    get_fishing_state: null,
    get_knitting_state: null,
    update_settings: (a: Record<string, unknown> | undefined) => a?.patch,
    broadcast_pet_interaction: null,
    start_pet_drag: true,
    sync_peek_edge_after_drag: 'none',
    save_window_pos: null,
    set_peek_edge: null,
    set_dragging: null,
    get_cached_update_info: null,
    skill_deliver_cat_snapshot: null,
    skills_open_window: null,
  };
  for (const [k, v] of Object.entries(answers)) bridge.answers.set(k, v);
}

/** The native defaults with the values these tests start from. */
export function baseSettings(): AppSettings {
  return {
    ...structuredClone(DEFAULT_SETTINGS),
    autostart: false,
    keyboardLayout: '65',
    tailKeyIds: ['enter'],
    renderMode: '2d',
  };
}

export interface Page {
  bridge: FakeBridge;
  controller: PetController;
  engine: FakeEngine;
  engine3d: FakeEngine | null;
  parts: PageParts;
  acts: Record<string, Mock>;
  flags: { treat: boolean; fishing: boolean; cafe: boolean; picker: boolean };
  i18n: ReturnType<typeof fakeI18n>;
  errors: unknown[][];
  refreshes: { count: number };
  /** The page's own window: a fresh event target per page, so listeners never leak between tests. */
  win: Window & { innerWidth: number } & Record<string, unknown>;
}

/** Builds the page's markup and a controller on fakes; `start` runs the start-up to its end. */
export function makePage(options: { with3d?: boolean; shown3d?: boolean } = {}): Page {
  document.body.innerHTML =
    '<div id="pet-stage"><canvas id="pet-canvas"></canvas><canvas id="pet-canvas-3d"></canvas></div>' +
    '<div id="agent-bubble"></div><div id="update-toast" class="hidden"><span id="update-toast-text"></span></div>' +
    '<input id="nametag-input">';
  for (const id of ['pet-canvas', 'pet-canvas-3d']) {
    const c = document.getElementById(id)!;
    c.getBoundingClientRect = () => ({
      left: 10,
      top: 20,
      width: 200,
      height: 100,
      right: 210,
      bottom: 120,
      x: 10,
      y: 20,
      toJSON() {},
    });
  }
  const bridge = new FakeBridge();
  standardAnswers(bridge);
  const engine = fakeEngine();
  const engine3d = options.with3d ? fakeEngine() : null;
  const flags = { treat: false, fishing: false, cafe: false, picker: false };
  const refreshes = { count: 0 };
  const activities = Object.assign(idleActivities(), {
    treatMode: () => flags.treat,
    fishingActive: () => flags.fishing,
    cafeActive: () => flags.cafe,
    tailPickerOpen: () => flags.picker,
    endTreat: vi.fn(() => (flags.treat = false)),
    startTreat: vi.fn(),
    stopFishing: vi.fn(),
    stopCafe: vi.fn(),
    closeTailPicker: vi.fn(),
    openTailPicker: vi.fn(),
    toggleTailKey: vi.fn(),
    cafeTyping: vi.fn(),
    countFishingKey: vi.fn(),
    countFishingClick: vi.fn(),
    isNeverCountingKey: vi.fn((vk: number) => vk === 16),
    refreshKnittingBubble: vi.fn(),
  });
  const parts: PageParts = {
    engines: {
      engine2d: () => engine as unknown as PetEngine,
      engine3d: () => engine3d as PetEngine | null,
      is3DShown: () => options.shown3d === true,
      refresh: () => void refreshes.count++,
      reapply: vi.fn(),
    },
    sound: {
      ...silentSound,
      setEnabled: vi.fn(),
      setIdlePurrEnabled: vi.fn(),
      setTypingSoundEnabled: vi.fn(),
      playKeyDown: vi.fn(),
      playKeyUp: vi.fn(),
      playMouseDown: vi.fn(),
      playMouseUp: vi.fn(),
      setMasterVolume: vi.fn(),
      setMuted: vi.fn(),
      onSystemResume: vi.fn(),
    },
    bubbles: {
      ...quietBubbles,
      notifyRealUserInput: vi.fn(),
      setPrivacyMode: vi.fn(),
      handleEvent: vi.fn(),
    },
    keyboard: {
      keyForCode: (vk: number) =>
        vk === 65
          ? { id: 'a', uStart: 1.5, uWidth: 1 }
          : vk === 13
            ? { id: 'enter', uStart: 13, uWidth: 2 }
            : null,
      totalUnits: () => 15,
    },
    activities,
    menu: { ...closedMenu(), close: vi.fn(), openAt: vi.fn(), isOpen: vi.fn(() => false) },
    notices: {
      showLocked: vi.fn(),
      showText: vi.fn(),
      onUpdateStatus: vi.fn(),
      onCachedUpdate: vi.fn(),
      checkForUpdate: vi.fn(),
      layoutBubbles: vi.fn(),
      onHeadroomReset: vi.fn(),
      onHeadroomSync: vi.fn(),
    },
  };
  const errors: unknown[][] = [];
  const i18n = fakeI18n();
  const win = Object.assign(new EventTarget(), { innerWidth: 420 }) as unknown as Page['win'];
  const controller = new PetController(bridge, parts, i18n, {
    window: win,
    document,
    storage: window.localStorage,
    console: { error: (...a: unknown[]) => errors.push(a), warn: () => {} },
  });
  return {
    bridge,
    controller,
    engine,
    engine3d,
    parts,
    acts: activities as unknown as Record<string, Mock>,
    flags,
    i18n,
    errors,
    refreshes,
    win,
  };
}

/** Lets every pending promise settle under fake timers. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i++) await Promise.resolve();
}
