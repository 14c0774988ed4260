// Entry script of the overlay page: the pet page's controller, engines and bubbles, fed by the
// overlay server's event stream in a streaming program, or by the app itself in the live capture
// window (?live=1). It never plays a sound.

import * as i18n from '../i18n';
import { AgentBubbleController } from '../agent';
import { getLayout, keyForCode } from '../models/keyboardLayouts';
import type { AppSettings } from '../models/records.gen';
import { shellBridge, type Bridge } from '../pet/bridge';
import { PetController } from '../pet/controller';
import { engineFactories } from '../pet/engineFactories';
import { PetEngines, type EngineFactories } from '../pet/engines';
import { closedMenu, idleActivities, silentSound, type Notices } from '../pet/parts';
import { isNative } from '../shell/core';
import { EVENTS } from '../shell/events';
import { point, resolve as resolveAnchor } from './eyeAnchor';
import { applyBackground, wireLiveToolbar } from './liveMode';
import { effectiveSettings, readParams, type ObsParams } from './params';
import { streamBridge } from './streamBridge';

const params = readParams(location.search);
const live = params.live;
const nativeBridge = live && isNative();

const quietNotices: Notices = {
  showLocked: () => {},
  showText: () => {},
  onUpdateStatus: () => {},
  onCachedUpdate: () => {},
  checkForUpdate: () => {},
  layoutBubbles: () => {},
  onHeadroomReset: () => {},
  onHeadroomSync: () => {},
};

/** Every settings record the page receives is read as the overlay shows it. */
function withOverrides(bridge: Bridge, p: ObsParams): Bridge {
  const adopt = (s: unknown) =>
    s && typeof s === 'object' ? effectiveSettings(s as AppSettings, p) : s;
  return {
    ...bridge,
    invoke: async <T>(command: string, args?: Record<string, unknown>) => {
      const v = await bridge.invoke<T>(command, args);
      return (command === 'get_settings' || command === 'update_settings' ? adopt(v) : v) as T;
    },
    listen: (event, handler) =>
      bridge.listen(event, event === EVENTS.settings ? (s) => handler(adopt(s)) : handler),
    startWindowDrag: () => bridge.startWindowDrag(),
  };
}

function metaToken(): string {
  const el = document.querySelector('meta[name="nilo-obs-token"]');
  return (el?.getAttribute('content') ?? '').trim();
}

function sessionStore(): Storage | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

const baseBridge: Bridge = nativeBridge
  ? shellBridge()
  : streamBridge({
      token: metaToken(),
      open: (url) => (typeof EventSource === 'function' ? new EventSource(url) : null),
      fetch: (url, init) => fetch(url, init),
      storage: sessionStore(),
      now: () => Date.now(),
      setTimeout: (fn, ms) => setTimeout(fn, ms),
      reload: () => location.reload(),
      console,
    });
const bridge = withOverrides(baseBridge, params);

// The engines look from the anchor's point of the screen, whatever the pet page would do.
const base = engineFactories(i18n.translateText);
const anchored = (engine: unknown, page: PetController) => {
  const e = engine as {
    setEyeGazeMode?(mode: string): void;
    setScreenGazeAnchor?(p: { x: number; y: number }): void;
  };
  e.setEyeGazeMode?.('screen');
  e.setScreenGazeAnchor?.(point(resolveAnchor(page.settings.obsEyeAnchor)));
  applyBackground(document, live, params, page.settings);
};
const factories: EngineFactories = {
  ...base,
  apply2D: (engine, page) => {
    base.apply2D(engine, page);
    anchored(engine, page);
  },
  apply3D: (engine, page) => {
    base.apply3D(engine, page);
    anchored(engine, page);
  },
};
const engines = new PetEngines(document, factories, console, {
  canvas2d: 'obs-canvas',
  canvas3d: 'obs-canvas-3d',
});

const page = (): PetController => controller;
const bubbles = new AgentBubbleController({
  bubbleEl: document.getElementById('agent-bubble'),
  getTarget: () => page().activeEngine(),
  is3DTarget: () => page().is3DShown(),
  allowSound: () => false,
  isTypingBlocked: () => false,
  onLayoutChange: () => {},
  translate: i18n.translateText,
  playNotice: () => {},
});

const controller: PetController = new PetController(
  bridge,
  {
    engines,
    sound: silentSound,
    bubbles,
    keyboard: { keyForCode, totalUnits: (layout: string) => getLayout(layout).totalUnits },
    activities: idleActivities(),
    menu: closedMenu(),
    notices: quietNotices,
  },
  i18n,
  { window, document, storage: null, console },
);
engines.bind(controller);
engines.watchCanvas();
applyBackground(document, live, params, controller.settings);
if (live) wireLiveToolbar(document, bridge, nativeBridge, params, () => controller.settings);
void controller.start();
