// Entry script of the pet page: mounts an engine and starts the controller.

import * as i18n from '../i18n';
import { shellBridge } from './bridge';
import { PetController } from './controller';
import { applyTo2DEngine } from './look';
import { closedMenu, idleActivities, quietBubbles, singleEngineHost, textNotices } from './parts';
import { PurrlinEngine, setEngineTranslator } from '../engine2d';
import { getLayout, keyForCode } from '../models/keyboardLayouts';
import { soundEngine } from '../sound';
import type { PetEngine } from './types';

const canvas = document.getElementById('pet-canvas') as HTMLCanvasElement | null;
setEngineTranslator((key: string) => i18n.translateText(key));
const engine2d = canvas ? new PurrlinEngine(canvas, { embedded: false }) : null;
const engine = engine2d as unknown as PetEngine | null;
engine2d?.start();

const lockedText = (): string =>
  window.innerWidth < 260 ? '🔒' : `🔒 ${i18n.translateText('toast.locked_macos')}`;

const controller = new PetController(
  shellBridge(),
  {
    engines: singleEngineHost(engine, () => {
      if (engine2d) applyTo2DEngine(engine2d, controller);
    }),
    sound: soundEngine,
    bubbles: quietBubbles,
    keyboard: { keyForCode, totalUnits: (layout: string) => getLayout(layout).totalUnits },
    activities: idleActivities(),
    menu: closedMenu(),
    notices: textNotices(document, lockedText),
  },
  i18n,
  { window, document, storage: safeStorage(), console },
);
if (engine) engine.onInteractionSync = (interaction) => controller.input.broadcast(interaction);
void controller.start();

function safeStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
