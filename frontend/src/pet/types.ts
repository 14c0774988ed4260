// Records the pet page receives from the native side, and the collaborators it drives.

import type { CatSounds } from '../engine2d/behaviour';

export type {
  CatEngine,
  DrawnKey,
  Edge,
  GamepadSnapshot,
  MouseButtonName,
} from '../models/catEngine';
import type { MouseButtonName } from '../models/catEngine';

/** The settings mirror; the page only ever sends it back whole. */
export type { AppSettings, CatNameTagEntry } from '../models/records.gen';

export interface CatRecord {
  id: string;
  name?: string;
  builtin?: boolean;
  [key: string]: unknown;
}

export interface WardrobeState {
  plazaBaseUrl: string;
  activeAccessories: Record<string, unknown>;
  activeAssetSkinId: string | null;
  importedSkins: unknown[];
  importedAccessories: unknown[];
  [key: string]: unknown;
}

export type InputEvent =
  | { kind: 'keyDown'; vk: number; repeat?: boolean }
  | { kind: 'keyUp'; vk: number }
  | { kind: 'mouseDown'; button: MouseButtonName; point?: unknown }
  | { kind: 'mouseUp'; button: MouseButtonName }
  | { kind: 'mouseWheel'; delta: number }
  | { kind: 'mouseMove'; x?: number; y?: number; nx: number; ny: number }
  | { kind: 'trackpad'; points: unknown }
  | { kind: 'privacyTyping' };

export interface WindowCursorInfo {
  x?: number;
  y?: number;
  relX: number;
  relY: number;
  insideWindow: boolean;
  overCat: boolean;
  altOverride: boolean;
  hoverFade: boolean;
}

export interface Interaction {
  kind: string;
  [key: string]: unknown;
}

/** The page's sound engine: its own calls and those the cat's reactions make. */
export interface SoundEngine extends CatSounds {
  setEnabled(on: boolean): void;
  setIdlePurrEnabled(on: boolean): void;
  setTypingSoundEnabled(on: boolean): void;
  playKeyDown(vk: number, pan: number): void;
  playKeyUp(vk: number, pan: number): void;
  playMouseDown(button: MouseButtonName): void;
  playMouseUp(button: MouseButtonName): void;
  setMasterVolume(volume: number): void;
  setMuted(on: boolean): void;
  onSystemResume(): void;
  playAgentNotice(kind: string): void;
}

/** The agent bubbles (frontend/src/agent), as the page drives them. */
export interface BubbleController {
  notifyRealUserInput(): void;
  setPrivacyMode(on: boolean): void;
  handleEvent(event: unknown): void;
  /** An activity took the paws or gave them back. */
  syncExternalActivityState(): void;
  getActiveSessionCount(): number;
}

export interface KeyboardModel {
  keyForCode(vk: number, layout: string): { id: string; uStart: number; uWidth: number } | null;
  totalUnits(layout: string): number;
}
