// Entry script of the overlay page: the pet page's controller, engines and bubbles, fed by the
// overlay server's event stream in a streaming program, or by the app itself in the live capture
// window (?live=1). It never plays a sound.

import '../styles/agent-bubbles.css';
import * as i18n from '../i18n';
import { AgentBubbleController } from '../agent';
import { getLayout, keyForCode } from '../models/keyboardLayouts';
import { shellBridge, type Bridge } from '../pet/bridge';
import { PetController } from '../pet/controller';
import { engineFactories } from '../pet/engineFactories';
import { PetEngines, type EngineFactories } from '../pet/engines';
import { bubbleLayoutInput } from '../pet/pageNotices';
import { closedMenu, idleActivities, silentSound, type Notices } from '../pet/parts';
import { isNative } from '../shell/core';
import { point, resolve as resolveAnchor } from '../models/eyeAnchor';
import { OverlayHat, openKnittingChannel } from './hat';
import { applyBackground, wireLiveToolbar } from './liveMode';
import { readParams } from './params';
import { overlayBridge, placeOverlayBubbles } from './stage';
import { streamBridge } from './streamBridge';

const params = readParams(location.search);
const live = params.live;
const nativeBridge = live && isNative();

const page = (): PetController => controller;
const anchor = () => resolveAnchor(page().settings.obsEyeAnchor);

// The overlay's own knitting record decides the hat; the page never peeks or fishes.
function layoutBubbles(): void {
  const p = page();
  placeOverlayBubbles(
    document.getElementById('agent-bubble'),
    window.innerHeight,
    bubbleLayoutInput(p, hat.state()),
    p.parts.bubbles.getActiveSessionCount(),
  );
}

const quietNotices: Notices = {
  showLocked: () => {},
  showText: () => {},
  onUpdateStatus: () => {},
  onCachedUpdate: () => {},
  checkForUpdate: () => {},
  layoutBubbles,
  onHeadroomReset: () => {},
  onHeadroomSync: () => {},
};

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

function localStore(): Storage | null {
  try {
    return window.localStorage;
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
const bridge = overlayBridge(baseBridge, params, () => page().activeEngine(), anchor);

interface OverlayLook {
  setEyeGazeMode?(mode: string): void;
  setScreenGazeAnchor?(p: { x: number; y: number }): void;
  setSantaHatVisible?(on: boolean, animate?: boolean): void;
}

const hat = new OverlayHat({
  forced: params.hat,
  storage: localStore(),
  channel: openKnittingChannel(),
  events: window,
  onChange: () => {
    for (const e of controller.bothEngines()) (e as OverlayLook).setSantaHatVisible?.(hat.worn());
    layoutBubbles();
  },
});

// The engines look from the anchor's point of the screen, whatever the pet page would do, and wear
// the hat the knitting record or the address gives them.
const base = engineFactories(i18n.translateText);
const anchored = (engine: unknown, page: PetController) => {
  const e = engine as OverlayLook;
  e.setEyeGazeMode?.('screen');
  e.setScreenGazeAnchor?.(point(resolveAnchor(page.settings.obsEyeAnchor)));
  e.setSantaHatVisible?.(hat.worn(), false);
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

const bubbles = new AgentBubbleController({
  bubbleEl: document.getElementById('agent-bubble'),
  getTarget: () => page().activeEngine(),
  is3DTarget: () => page().is3DShown(),
  allowSound: () => false,
  isTypingBlocked: () => false,
  onLayoutChange: layoutBubbles,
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
window.addEventListener('resize', layoutBubbles);
applyBackground(document, live, params, controller.settings);
if (live) wireLiveToolbar(document, bridge, nativeBridge, params, () => controller.settings);
void controller.start();
