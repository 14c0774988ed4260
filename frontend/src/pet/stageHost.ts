// The pet page's side of the hand-over stage: asks the native side to widen the window for the
// film and to give the width back. While the stage is wider than the cat, the cat's area (where
// the bubbles centre) stays pinned to the width it had.
import type { StageHost } from '../engine3d/engine';
import type { StageGeometry } from '../engine3d/handoverFilm';

type Invoke = <T>(cmd: string, args: Record<string, unknown>) => Promise<T>;

export function petStageHost(invoke: Invoke, root: HTMLElement, win: Window): StageHost {
  return {
    async begin(stageId: number): Promise<StageGeometry> {
      const g = await invoke<StageGeometry>('begin_handover_stage', { stageId });
      if (g && g.width > g.baseWidth + 2) {
        const now = win.innerWidth;
        root.style.setProperty('--pet-stage-w', `${Math.min(now, g.baseWidth)}px`);
      }
      return g;
    },
    async end(stageId: number): Promise<void> {
      await invoke<null>('end_handover_stage', { stageId });
    },
    onSettled() {
      root.style.removeProperty('--pet-stage-w');
    },
  };
}
