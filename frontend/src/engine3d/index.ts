export {
  PurrlinEngine3D,
  HANDOVER_CATS,
  HANDOVER_YOWL_MIN_SCENE_TIME,
  createRenderer,
} from './engine';
export type { Engine3DOptions, StageHost, InteractionSync } from './engine';
