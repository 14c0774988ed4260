// Entry script of the pet page: the engine host (each engine loads on first need) and the controller.

import * as i18n from '../i18n';
import { shellBridge } from './bridge';
import { PetController } from './controller';
import { engineFactories } from './engineFactories';
import { PetEngines } from './engines';
import { petAgentBubbles } from './agentBubbles';
import { petNotices } from './pageNotices';
import { ContextMenu } from './contextMenu';
import { PetActivities } from './activities';
import { TailPicker } from './tailPicker';
import { getLayout, keyForCode } from '../models/keyboardLayouts';
import { soundEngine } from '../sound';
import { emit } from '../shell/event';
import { EVENTS } from '../shell/events';
import { petStageHost } from './stageHost';

// Only the pet window can be widened for the hand-over film.
const stageHost = petStageHost(
  (cmd, args) => shellBridge().invoke(cmd, args),
  document.documentElement,
  window,
);
const engines = new PetEngines(
  document,
  engineFactories(i18n.translateText, soundEngine, stageHost),
  console,
);

// The parts reach back to the controller only once events arrive, after it exists.
const page = (): PetController => controller;
const storage = safeStorage();
const notices = petNotices(page, window, storage, i18n.translateText);

const tailPicker = new TailPicker(document);
const activities = new PetActivities({
  page,
  document,
  window,
  storage,
  translate: i18n.translateText,
});
// The tail picker is a part of its own; the activities reach it through the same seam.
Object.assign(activities, {
  tailPickerOpen: () => tailPicker.isOpen(),
  tailPickerSaving: () => tailPicker.isSaving(),
  openTailPicker: () => void tailPicker.openPicker(),
  closeTailPicker: () => tailPicker.close(),
  toggleTailKey: (id: string) => tailPicker.toggle(id),
});
const menu = new ContextMenu(document, {
  catLabel: (cat) => i18n.breedLabel(cat.id, String(cat.name ?? cat.id), cat.builtin),
});

const controller: PetController = new PetController(
  shellBridge(),
  {
    engines,
    sound: soundEngine,
    bubbles: petAgentBubbles(page, document, i18n.translateText),
    keyboard: { keyForCode, totalUnits: (layout: string) => getLayout(layout).totalUnits },
    activities,
    menu,
    notices,
  },
  i18n,
  { window, document, storage, console },
);
notices.install();
engines.bind(controller);
tailPicker.bind(controller);
menu.bind(controller);
engines.watchCanvas();
// Once started, the page listens for input: say so (a "--demo" run plays its script then).
void controller
  .start()
  .then(() => emit(EVENTS.petReady))
  .catch((e: unknown) => console.error('pet page start failed:', e));

function safeStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
