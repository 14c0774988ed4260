export { PurrlinEngine, DEFAULT_TAIL_KEY_IDS, setEngineTranslator } from './engine';
export type { EngineOptions, MouseButton, InteractionSyncEvent } from './engine';
