// The pet page's neighbours: engines, sound, bubbles, activities, menu and notices. The
// controller drives them through these narrow seams; until each arrives, the stand-ins below
// keep the page working without it.

import type { BubbleController, Edge, KeyboardModel, CatEngine, SoundEngine } from './types';

export interface EngineHost {
  engine2d(): CatEngine | null;
  engine3d(): CatEngine | null;
  is3DShown(): boolean;
  /** Pushes the whole settings mirror and the look into the engines. */
  refresh(): void;
  /** Pushes the look into the engine on screen again (what it wears changed). */
  reapply(): void;
  /** The user picked 3D: a past WebGL failure no longer keeps the page in 2D. */
  clearUnavailable?(): void;
  /** The 2D engine, loaded when it is not yet. */
  ensure2D?(): Promise<CatEngine | null>;
  /** WebGL failed: the 3D cat cannot be shown. */
  isUnavailable?(): boolean;
}

export interface Activities {
  treatMode(): boolean;
  fishingActive(): boolean;
  cafeActive(): boolean;
  tailPickerOpen(): boolean;
  tailPickerSaving(): boolean;
  endTreat(): void;
  startTreat(flavor: unknown): void;
  stopFishing(): void;
  stopCafe(): void;
  closeTailPicker(): void;
  openTailPicker(): void;
  toggleTailKey(id: string): void;
  cafeTyping(): void;
  /** The café runs or waits for the 3D cat. */
  cafeWants3D(): boolean;
  on3DShown(): void;
  countFishingKey(vk: number): void;
  countFishingClick(): void;
  isNeverCountingKey(vk: number): boolean;
  fishingCommand(payload: unknown): void;
  /** Where the fishing scene is drawn across the page while it runs, else null. */
  fishingVisualBounds(): { left: number; right: number } | null;
  onDisplaySleep(asleep: boolean): void;
  /** Start-up: the stored and the native activity states, merged and written back. */
  adoptStartState(fishing: unknown, knitting: unknown): { fishing: unknown; knitting: unknown };
  refreshKnittingBubble(): void;
  /** The language may have changed: the fishing bar and crown choice are written again. */
  refreshFishingTexts(): void;
  /** The new 3D engine takes the knitting record and reports its knitting back. */
  attachKnitting(engine: CatEngine): void;
  crownWorn(): boolean;
  /** The Santa hat is worn (and the crown is not). */
  hatWorn(): boolean;
  /** A new head-top piece was put on: the crown and the Santa hat come off. */
  headTopChosen(): void;
}

export interface MenuPart {
  isOpen(): boolean;
  close(): void;
  openAt(x: number, y: number): void;
  opacitySliderDragging(): boolean;
  scaleSliderDragging(): boolean;
  opacityPreview(): number | null;
  clearOpacityPreview(): void;
  previewOpacity(value: unknown): void;
  showVersion(version: string): void;
  /** Shows the settings in the page's own menu, when it has one. */
  refresh?(): void;
}

export interface Notices {
  showLocked(ms: number): void;
  showText(text: string, ms: number): void;
  onUpdateStatus(payload: unknown): void;
  onCachedUpdate(info: unknown): void;
  /** Checks for a new version now, or installs the one already known, with its notices. */
  checkForUpdate(): void;
  layoutBubbles(): void;
  onHeadroomReset(payload: unknown): void;
  onHeadroomSync(payload: unknown): void;
}

export interface PageParts {
  engines: EngineHost;
  sound: SoundEngine;
  bubbles: BubbleController;
  keyboard: KeyboardModel;
  activities: Activities;
  menu: MenuPart;
  notices: Notices;
}

const noop = (): void => {};

export const silentSound: SoundEngine = {
  setEnabled: noop,
  setIdlePurrEnabled: noop,
  setTypingSoundEnabled: noop,
  playKeyDown: noop,
  playKeyUp: noop,
  playMouseDown: noop,
  playMouseUp: noop,
  setMasterVolume: noop,
  setMuted: noop,
  onSystemResume: noop,
  playAgentNotice: noop,
  setPurrIntensity: noop,
  playBoopSneeze: noop,
  playSoftLand: noop,
  playDizzy: noop,
  playTailFlick: noop,
};

export const quietBubbles: BubbleController = {
  notifyRealUserInput: noop,
  setPrivacyMode: noop,
  handleEvent: noop,
  syncExternalActivityState: noop,
  getActiveSessionCount: () => 0,
};

export function idleActivities(): Activities {
  return {
    treatMode: () => false,
    fishingActive: () => false,
    cafeActive: () => false,
    tailPickerOpen: () => false,
    tailPickerSaving: () => false,
    endTreat: noop,
    startTreat: noop,
    stopFishing: noop,
    stopCafe: noop,
    closeTailPicker: noop,
    openTailPicker: noop,
    toggleTailKey: noop,
    cafeTyping: noop,
    cafeWants3D: () => false,
    on3DShown: noop,
    countFishingKey: noop,
    countFishingClick: noop,
    isNeverCountingKey: () => false,
    fishingCommand: noop,
    fishingVisualBounds: () => null,
    onDisplaySleep: noop,
    adoptStartState: (fishing, knitting) => ({ fishing, knitting }),
    refreshKnittingBubble: noop,
    refreshFishingTexts: noop,
    attachKnitting: noop,
    crownWorn: () => false,
    hatWorn: () => false,
    headTopChosen: noop,
  };
}

export function closedMenu(): MenuPart {
  return {
    isOpen: () => false,
    close: noop,
    openAt: noop,
    opacitySliderDragging: () => false,
    scaleSliderDragging: () => false,
    opacityPreview: () => null,
    clearOpacityPreview: noop,
    previewOpacity: noop,
    showVersion: noop,
  };
}

/** Holds one 2D engine on the page and nothing else. */
export function singleEngineHost(
  engine: CatEngine | null,
  onRefresh: () => void = noop,
): EngineHost {
  return {
    engine2d: () => engine,
    engine3d: () => null,
    is3DShown: () => false,
    refresh: onRefresh,
    reapply: onRefresh,
  };
}

export function isEdge(value: unknown): value is Edge {
  return value === 'left' || value === 'right';
}
