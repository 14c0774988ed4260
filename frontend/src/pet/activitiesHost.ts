// What each activity of the pet page sees of the others and of the page: the two records they
// share, the page's elements and commands, and the calls that keep the activities exclusive.

import type { FishingSnapshot } from '../activities/fishingState';
import type { KnittingRecord } from '../models/knittingState';
import type { AudioContextFactory } from '../sound/newContext';
import type { PetController } from './controller';

export interface ActivityDeps {
  page(): PetController;
  document: Document;
  window: Window;
  storage: Storage | null;
  translate(key: string, values?: Record<string, string | number>): string;
  /** Makes the fishing game's own audio contexts (the browser's, when not given). */
  audioContext?: AudioContextFactory;
}

export interface ActivityHost {
  readonly deps: ActivityDeps;
  readonly page: PetController;
  fishing: FishingSnapshot;
  knitting: KnittingRecord;
  byId(id: string): HTMLElement | null;
  invoke(cmd: string, args?: Record<string, unknown>): void;
  /** The whale and the rivad cat take part in no activity. */
  special(): boolean;
  /** The cat's canvases, which the activities mark while they run. */
  canvases(): HTMLElement[];

  treatMode(): boolean;
  startTreat(flavor: unknown): void;
  endTreat(stopEngines?: boolean): void;
  /** The cat finished a treat from the bag. */
  treatFed(flavor: string): void;
  fishingActive(): boolean;
  stopFishing(): void;
  /** The fishing record changed outside the game: shown and written at once. */
  fishingChanged(): void;
  cafeActive(): boolean;
  startCafe(): void;
  stopCafe(): void;
  /** The crown goes on or comes off (fishing asked); the hat makes way. */
  wearCrown(wear: boolean): void;
  refreshKnittingBubble(): void;
}
