// Entry script of the pet page: the engine host (each engine loads on first need) and the controller.

import * as i18n from '../i18n';
import { shellBridge } from './bridge';
import { PetController } from './controller';
import { PetEngines, type ManagedEngine } from './engines';
import {
  applyTo2DEngine,
  applyTo3DEngine,
  type Engine2DSettingsTarget,
  type Engine3DSettingsTarget,
} from './look';
import { petAgentBubbles } from './agentBubbles';
import { petNotices } from './pageNotices';
import { ContextMenu } from './contextMenu';
import { idleActivities } from './parts';
import { TailPicker } from './tailPicker';
import { getLayout, keyForCode } from '../models/keyboardLayouts';
import { soundEngine } from '../sound';

const engines = new PetEngines(
  document,
  {
    create2D: async (canvas) => {
      const m = await import('../engine2d');
      m.setEngineTranslator((key: string) => i18n.translateText(key));
      return new m.PurrlinEngine(canvas, { embedded: false }) as unknown as ManagedEngine;
    },
    create3D: async (canvas) => {
      const m = await import('../engine3d');
      return new m.PurrlinEngine3D(canvas, { embedded: false }) as unknown as ManagedEngine;
    },
    apply2D: (engine, page) => applyTo2DEngine(engine as unknown as Engine2DSettingsTarget, page),
    apply3D: (engine, page) => applyTo3DEngine(engine as unknown as Engine3DSettingsTarget, page),
  },
  console,
);

// The parts reach back to the controller only once events arrive, after it exists.
const page = (): PetController => controller;
const storage = safeStorage();
const notices = petNotices(page, window, storage, i18n.translateText);

const tailPicker = new TailPicker(document);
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
    activities: {
      ...idleActivities(),
      tailPickerOpen: () => tailPicker.isOpen(),
      tailPickerSaving: () => tailPicker.isSaving(),
      openTailPicker: () => void tailPicker.openPicker(),
      closeTailPicker: () => tailPicker.close(),
      toggleTailKey: (id: string) => tailPicker.toggle(id),
    },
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
void controller.start();

function safeStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
