// How a page builds and configures the two cat engines; shared by the pet page and the overlay.

import type { ReactionSounds, StageHost } from '../engine3d/engine';
import { softwareGl } from '../shell/core';
import type { CatSkinConfig } from '../models/catModel';
import { setEngineTranslator } from '../shared/privacy';
import type { EngineFactories } from './engines';
import { applyTo2DEngine, applyTo3DEngine, keyboardBoard, load3DStages, pageCat } from './look';

type Engine2DModule = typeof import('../engine2d');
type Engine3DModule = typeof import('../engine3d');

export function engineFactories(
  translate: (key: string) => string,
  sound?: ReactionSounds,
  stageHost?: StageHost,
): EngineFactories {
  // Both engines draw the privacy cover's text in the page's language.
  setEngineTranslator((key: string) => translate(key));
  // The engines' modules load with the first engine of each kind; only their engines are applied.
  let m2: Engine2DModule | null = null;
  let m3: Engine3DModule | null = null;
  return {
    create2D: async (canvas) => {
      const m = (m2 = await import('../engine2d'));
      return new m.PurrlinEngine(canvas, { embedded: false });
    },
    create3D: async (canvas, page) => {
      const [m] = await Promise.all([import('../engine3d'), load3DStages()]);
      m3 = m;
      return new m.PurrlinEngine3D(canvas, {
        embedded: false,
        softwareGl: softwareGl() || undefined,
        sound,
        stageHost,
        keyboard: keyboardBoard(page.settings),
        skin: (pageCat(page) as CatSkinConfig | null) ?? undefined,
      });
    },
    apply2D: (engine, page) => {
      if (m2 && engine instanceof m2.PurrlinEngine) applyTo2DEngine(engine, page);
    },
    apply3D: (engine, page) => {
      if (m3 && engine instanceof m3.PurrlinEngine3D) applyTo3DEngine(engine, page);
    },
  };
}
