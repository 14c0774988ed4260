// Entry script of the pet page: mounts an engine and starts the controller.

import * as i18n from '../i18n';
import { shellBridge } from './bridge';
import { PetController } from './controller';
import { closedMenu, idleActivities, noKeyboard, quietBubbles, silentSound, singleEngineHost, textNotices } from './parts';
import { PlaceholderEngine } from './placeholderEngine';

const canvas = document.getElementById('pet-canvas') as HTMLCanvasElement | null;
const engine = canvas ? new PlaceholderEngine(canvas) : null;
engine?.resize();
engine?.start();

const lockedText = (): string =>
  window.innerWidth < 260 ? '🔒' : `🔒 ${i18n.translateText('toast.locked_macos')}`;

const controller = new PetController(
  shellBridge(),
  {
    engines: singleEngineHost(engine),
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
window.addEventListener('resize', () => engine?.resize());
void controller.start();

function safeStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
