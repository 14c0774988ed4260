export { PurrlinEngine3D, HANDOVER_CATS, HANDOVER_YOWL_MIN_SCENE_TIME } from './engine';
export { createRenderer } from './renderer3d';
export type { Engine3DOptions, StageHost, InteractionSync } from './engine';
