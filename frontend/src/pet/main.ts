// Entry script of the pet page: mounts an engine and starts the controller.

import * as i18n from '../i18n';
import { shellBridge } from './bridge';
import { PetController } from './controller';
import { closedMenu, idleActivities, noKeyboard, quietBubbles, silentSound, singleEngineHost, textNotices } from './parts';
import { PurrlinEngine, setEngineTranslator } from '../engine2d';
import type { PetEngine } from './types';

const canvas = document.getElementById('pet-canvas') as HTMLCanvasElement | null;
setEngineTranslator((key: string) => i18n.translateText(key));
const engine2d = canvas ? new PurrlinEngine(canvas, { embedded: false }) : null;
const engine = engine2d as unknown as PetEngine | null;
engine2d?.resize();
engine2d?.start();

// Carries the settings the 2D engine draws from; called after every settings refresh.
function applyEngineSettings(): void {
  if (!engine2d) return;
  const s = controller.settings;
  engine2d.setKeyboardConfig(s.keyboardLayout, s.keyboardOrientation, s.whiteKeyboard);
  engine2d.setCatAppearance(s.catBreed, null);
  engine2d.setTailKeyConfig(s.tailKeyMode, s.tailKeyIds);
  engine2d.setFpsCap(s.fpsCap);
}

const lockedText = (): string =>
  window.innerWidth < 260 ? '🔒' : `🔒 ${i18n.translateText('toast.locked_macos')}`;

const controller = new PetController(
  shellBridge(),
  {
    engines: singleEngineHost(engine, () => applyEngineSettings()),
    sound: silentSound,
    bubbles: quietBubbles,
    keyboard: noKeyboard,
    activities: idleActivities(),
    menu: closedMenu(),
    notices: textNotices(document, lockedText),
  },
  i18n,
  { window, document, storage: safeStorage(), console },
);
if (engine) engine.onInteractionSync = (interaction) => controller.input.broadcast(interaction);
window.addEventListener('resize', () => engine2d?.resize());
void controller.start();

function safeStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
