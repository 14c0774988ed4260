// What a page asks of a cat engine. Both engines implement `CatEngine`; what only one of them can
// do is a small ability of its own, asked for through its guard where it is used.

export type Edge = 'left' | 'right' | 'none';
export type MouseButtonName = 'left' | 'right' | 'middle' | string;

export interface GamepadSnapshot {
  active?: boolean;
  [key: string]: unknown;
}

export interface DrawnKey {
  id: string;
  vkCodes?: number[];
}

/** Something the cat did that the page passes on to the other windows (a tap, a drag, a mood). */
export type InteractionSync = {
  kind: string;
  zone?: string;
  petX?: number;
  emotion?: string;
  source?: string;
};

export interface CatEngine {
  start(): void;
  stop(): void;
  resize(): void;
  setRenderScale(scale: number): void;
  setDisplaySleeping(sleeping: boolean): void;
  /** Drops what can be made again (pictures, caches) while the engine idles. */
  releaseCachedResources(): void;
  capturePoseDataUrl(pose?: string, width?: number, height?: number): string;
  onDeepSleep: (() => void) | null;
  onInteractionSync: ((event: InteractionSync) => void) | null;

  showKeyBubbles: boolean;
  setGamepadActive(on: boolean): void;
  setHeadphones(on: boolean): void;
  setTabletActive(on: boolean): void;
  setGameActive(on: boolean): void;
  setPrivacyMode(on: boolean): void;
  syncPrivacyLabel(): void;
  setThinkingMode(on: boolean): void;
  setPeekEdge(edge: Edge): void;
  setPeekPreview(edge: Edge): void;
  getPeekEdge(): string;

  onKeyDown(vk: number, repeat?: boolean, fromPointer?: boolean): void;
  onKeyUp(vk: number): void;
  onTrackpad(points: unknown): void;
  onGlobalMouseMove(nx: number, ny: number): void;
  updateDragVelocity(vx: number, vy: number): void;
  onMouseDown(button: MouseButtonName, point?: unknown): void;
  onMouseUp(button: MouseButtonName): void;
  onMouseWheel(delta: number): void;
  onPrivacyTyping(): void;
  onGamepadState(snapshot: GamepadSnapshot): void;
  onWindowCursor(relX: number, relY: number, overCat: boolean): void;
  hitTestKeyAtClientPoint(x: number, y: number): DrawnKey | null;
  hitTestNameTagAtClientPoint(x: number, y: number): boolean;
  onCatTapAtClientPoint(x: number, y: number): string | null;
  callCatByName(): void;
  setDragging(on: boolean): void;
  setTreatPointer(x: number, y: number, held: boolean): void;
}

/** The pointer on the page itself strokes the cat (the 3D cat). */
export interface PointerPetting {
  onPointerMove(clientX: number, clientY: number, inside: boolean, mayPet: boolean): boolean;
}

/** The pointer over the name tag lights it (the 3D cat). */
export interface NameTagHover {
  onNameTagPointerMove(x: number, y: number): void;
}

/** The cat-change film and the widened stage it plays on (the 3D cat). */
export interface HandoverPlayer {
  cancelHandover(): void;
  onDesktopStageCancelled(stageId: unknown): void;
}

/** A GPU context that can be lost and must be freed (the 3D cat). */
export interface GpuResources {
  isContextLost(): boolean;
  dispose(): void;
}

/** The keyboard drawn for picking the keys the tail types (the 2D cat). */
export interface TailPickerView {
  setTailPickerActive(on: boolean, selection?: Set<string> | null): void;
  getKeyboardClientBounds(): { left: number; top: number; right: number; bottom: number };
}

/** The picker's key under the pointer, lit (the 2D cat). */
export interface TailKeyHover {
  setTailPickerHover(keyId: string | null): void;
}

/** The knitting the cat does on its own, its record in and its progress out (the 3D cat). */
export interface KnittingCat {
  setKnittingState(state: unknown): void;
  onKnittingChange: ((state: unknown, reason: string) => void) | null;
}

/** The fishing game's crown on the cat. */
export interface CrownWearer {
  setCrownVisible(on: boolean): void;
}

/** The knitted Santa hat on the cat. */
export interface SantaHatWearer {
  setSantaHatVisible(on: boolean, animate?: boolean): void;
}

/** How a treat feeding goes, as an engine reports it. */
export interface TreatStatusReport {
  active?: boolean;
  flavor?: string;
  amount?: number;
  phase?: string;
  fedCount?: number;
  autoDemo?: boolean;
}

/** Treat feeding on the cat. */
export interface TreatFeeder {
  startTreatMode(flavor: string): void;
  stopTreatMode(): void;
  getTreatStatus(): TreatStatusReport;
  onTreatUpdate: ((status: TreatStatusReport) => void) | null;
}

type Maybe<E> = E | null | undefined;
const offers = (e: Maybe<object>, ...methods: string[]): boolean =>
  !!e && methods.every((m) => typeof (e as Record<string, unknown>)[m] === 'function');

export const hasPointerPetting = <E extends object>(e: Maybe<E>): e is E & PointerPetting =>
  offers(e, 'onPointerMove');
export const hasNameTagHover = <E extends object>(e: Maybe<E>): e is E & NameTagHover =>
  offers(e, 'onNameTagPointerMove');
export const hasHandover = <E extends object>(e: Maybe<E>): e is E & HandoverPlayer =>
  offers(e, 'cancelHandover', 'onDesktopStageCancelled');
export const hasGpuResources = <E extends object>(e: Maybe<E>): e is E & GpuResources =>
  offers(e, 'isContextLost', 'dispose');
export const hasTailPicker = <E extends object>(e: Maybe<E>): e is E & TailPickerView =>
  offers(e, 'setTailPickerActive', 'getKeyboardClientBounds');
export const hasTailKeyHover = <E extends object>(e: Maybe<E>): e is E & TailKeyHover =>
  offers(e, 'setTailPickerHover');
export const hasKnitting = <E extends object>(e: Maybe<E>): e is E & KnittingCat =>
  offers(e, 'setKnittingState');
export const hasCrown = <E extends object>(e: Maybe<E>): e is E & CrownWearer =>
  offers(e, 'setCrownVisible');
export const hasSantaHat = <E extends object>(e: Maybe<E>): e is E & SantaHatWearer =>
  offers(e, 'setSantaHatVisible');
export const hasTreatFeeding = <E extends object>(e: Maybe<E>): e is E & TreatFeeder =>
  offers(e, 'startTreatMode', 'stopTreatMode', 'getTreatStatus');
