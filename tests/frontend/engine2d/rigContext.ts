import { type LayoutId, getLayout } from '../../../frontend/src/models/keyboardLayouts';
import type { RigContext } from '../../../frontend/src/engine2d/paws';
import { type Orientation, deriveStage } from '../../../frontend/src/engine2d/stage';

/** A rig context on a plain stage: an upright cat, the mouse idle, nothing covered or hidden. */
export function rigContext(
  over: Partial<RigContext> = {},
  layoutId: LayoutId = '65',
  orientation: Orientation = 'viewer',
): RigContext {
  const stage = deriveStage(layoutId);
  return {
    stage,
    layout: getLayout(layoutId),
    orientation,
    now: 10_000,
    mouseBusy: false,
    mouseRecent: false,
    mouseHeld: false,
    mousePawTarget: { x: stage.mouseBaseX, y: stage.mouseBaseY },
    privacyFade: 0,
    attenuation: 1,
    tailHidden: false,
    tailMode: 'smart',
    tailKeyIds: new Set(),
    headTilt: 0,
    spinePoint: (t) => ({ x: stage.catCenterX, y: stage.catTopY + t * stage.catHeight }),
    facePoint: () => ({ x: stage.catCenterX, y: stage.catTopY + 0.24 * stage.catHeight }),
    ...over,
  };
}
