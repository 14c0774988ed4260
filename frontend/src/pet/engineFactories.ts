// How a page builds and configures the two cat engines; shared by the pet page and the overlay.

import type { ReactionSounds, StageHost } from '../engine3d/engine';
import type { CatSkinConfig } from '../models/catModel';
import type { EngineFactories, ManagedEngine } from './engines';
import {
  applyTo2DEngine,
  applyTo3DEngine,
  type Engine2DSettingsTarget,
  type Engine3DSettingsTarget,
  keyboardBoard,
  load3DStages,
  pageCat,
} from './look';

export function engineFactories(
  translate: (key: string) => string,
  sound?: ReactionSounds,
  stageHost?: StageHost,
): EngineFactories {
  return {
    create2D: async (canvas) => {
      const m = await import('../engine2d');
      m.setEngineTranslator((key: string) => translate(key));
      return new m.PurrlinEngine(canvas, { embedded: false }) as unknown as ManagedEngine;
    },
    create3D: async (canvas, page) => {
      const [m] = await Promise.all([import('../engine3d'), load3DStages()]);
      return new m.PurrlinEngine3D(canvas, {
        embedded: false,
        sound,
        stageHost,
        keyboard: keyboardBoard(page.settings),
        skin: (pageCat(page) as CatSkinConfig | null) ?? undefined,
      }) as unknown as ManagedEngine;
    },
    apply2D: (engine, page) => applyTo2DEngine(engine as unknown as Engine2DSettingsTarget, page),
    apply3D: (engine, page) => applyTo3DEngine(engine as unknown as Engine3DSettingsTarget, page),
  };
}
