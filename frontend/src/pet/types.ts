// Records the pet page receives from the native side, and the collaborators it drives.

import type { CatSounds } from '../engine2d/behaviour';

export type Edge = 'left' | 'right' | 'none';
export type MouseButtonName = 'left' | 'right' | 'middle' | string;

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

export interface GamepadSnapshot {
  active?: boolean;
  [key: string]: unknown;
}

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

export interface DrawnKey {
  id: string;
  vkCodes?: number[];
}

/**
 * What the page asks of a cat engine. Both engines offer these; every call is optional so a
 * partly built engine still runs.
 */
export interface PetEngine {
  start?(): void;
  stop?(): void;
  resize?(): void;
  showKeyBubbles?: boolean;
  onKeyDown?(vk: number, repeat: boolean, fromPointer?: boolean): void;
  onKeyUp?(vk: number): void;
  onTrackpad?(points: unknown): void;
  onGlobalMouseMove?(nx: number, ny: number): void;
  updateDragVelocity?(vx: number, vy: number): void;
  onMouseDown?(button: MouseButtonName, point?: unknown): void;
  onMouseUp?(button: MouseButtonName): void;
  onMouseWheel?(delta: number): void;
  onPrivacyTyping?(): void;
  onGamepadState?(snapshot: GamepadSnapshot): void;
  onWindowCursor?(relX: number, relY: number, overCat: boolean): void;
  onPointerMove?(clientX: number, clientY: number, inside: boolean, mayPet: boolean): boolean;
  hitTestKeyAtClientPoint?(x: number, y: number): DrawnKey | null | undefined;
  hitTestNameTagAtClientPoint?(x: number, y: number): boolean;
  onCatTapAtClientPoint?(x: number, y: number): string | null | undefined;
  callCatByName?(): void;
  setDragging?(on: boolean): void;
  setTreatPointer?(x: number, y: number, held: boolean): void;
  setGamepadActive?(on: boolean): void;
  setHeadphones?(on: boolean): void;
  setTabletActive?(on: boolean): void;
  setGameActive?(on: boolean): void;
  setPrivacyMode?(on: boolean): void;
  syncPrivacyLabel?(): void;
  setDisplaySleeping?(on: boolean): void;
  setRenderScale?(scale: number): void;
  setPeekEdge?(edge: Edge): void;
  setPeekPreview?(edge: Edge): void;
  getPeekEdge?(): string;
  cancelHandover?(): void;
  onNameTagPointerMove?(x: number, y: number): void;
  setTailPickerHover?(id: string | null): void;
  setTailPickerActive?(on: boolean, selection?: Set<string> | null): void;
  getKeyboardClientBounds?(): { left: number; top: number; right: number; bottom: number };
  onDesktopStageCancelled?(stageId: unknown): void;
  capturePoseDataUrl?(pose: string, width?: number, height?: number): string | Promise<string>;
  onInteractionSync?: ((interaction: Interaction) => void) | null;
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
