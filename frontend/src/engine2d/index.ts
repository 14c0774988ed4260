export { PurrlinEngine, DEFAULT_TAIL_KEY_IDS } from './engine';
export { setEngineTranslator } from '../shared/privacy';
export type { EngineOptions, MouseButton, InteractionSyncEvent } from './engine';
