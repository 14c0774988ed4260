// The pet page's end of every native input record and of the mouse on the page itself: which
// engine or activity gets it, typing sounds, taps versus drags, hover fade and broadcasts.

import {
  hasHandover,
  hasNameTagHover,
  hasPointerPetting,
  hasTailKeyHover,
} from '../models/catEngine';
import type { AppSettings } from '../models/records.gen';
import type { Bridge } from './bridge';
import type { PageParts } from './parts';
import type {
  DrawnKey,
  Edge,
  GamepadSnapshot,
  InputEvent,
  Interaction,
  MouseButtonName,
  CatEngine,
  WindowCursorInfo,
} from './types';

export const TAP_GAP_MS = 140;
export const PET_BROADCAST_GAP_MS = 140;
export const DRAG_VELOCITY_GAP_MS = 45;
export const REAL_INPUT_NOTICE_GAP_MS = 180;
export const DRAG_TRAVEL_PX = 6;
export const LONGEST_TAP_MS = 320;
export const NATIVE_MOUSEUP_TAP_DELAY_MS = 28;
export const NATIVE_TAP_DELAY_MS = 32;
export const NATIVE_TAP_AFTER_POINTER_KEY_MS = 380;
export const NATIVE_TAP_KEY_HOLD_MS = 110;
const MAX_TYPING_PAN = 0.35;
const DRAG_POINT_DIVISOR = 28;
const DRAG_NORMAL_X = 68;
const DRAG_NORMAL_Y = 40;
export const FADED_OPACITY = 0.14;
export const FADE_RELEASE_MS = 160;
const FEEDING_PAGE_MOVE_PRIORITY_MS = 60;
const CURSOR_GAZE_IDLE_MS = 1500;
const GAZE_ZONE_RADIUS = 0.9;
const MIN_CANVAS_PX = 4;
const OFF_PAGE = -9999;

/** What the input path reads and moves of the page. */
export interface InputHost {
  readonly env: { readonly window: Window; readonly document: Document };
  readonly parts: Pick<
    PageParts,
    'activities' | 'bubbles' | 'keyboard' | 'menu' | 'notices' | 'sound'
  >;
  readonly settings: AppSettings;
  readonly bridge: Bridge;
  readonly privacy: boolean;
  gamepadActive: boolean;
  peekEdge: Edge;
  peekPreview: Edge;
  engine2d(): CatEngine | null;
  engine3d(): CatEngine | null;
  activeEngine(): CatEngine | null;
  bothEngines(): CatEngine[];
  is3DShown(): boolean;
  effectiveGamepad(): boolean;
  markGamepadEvent(): void;
  applyGamepadMode(): void;
}

// The game's keys, by the page's key codes and as native virtual keys.
const FISHING_KEY_CODES: Record<string, number> = { Escape: 27, Space: 32, ArrowUp: 38, KeyW: 87 };
const FOCUSED_FISHING_KEYS = new Set(Object.values(FISHING_KEY_CODES));
// How long a press seen by the page waits for its native record.
const PRESS_PAIR_MS = 2000;
const ESCAPE = 27;
const BLOCKED_CTRL_KEYS = new Set(['r', 'p', 'f', 'g', '+', '-', '=', '0']);

type Timer = ReturnType<typeof setTimeout>;

/**
 * A game key pressed in the focused page arrives twice: as the page's own key event and as the
 * native record, which a busy machine can deliver after the focus has moved on. Pairing the two
 * judges each press by where it was made, not by where the focus is when its record arrives.
 */
export class FocusedPresses {
  // Per key, the times of page presses still waiting for their record, and of records judged
  // focused whose page press has not come yet.
  private readonly page = new Map<number, number[]>();
  private readonly native = new Map<number, number[]>();

  pagePress(vk: number, now: number): void {
    if (!take(this.native, vk, now)) put(this.page, vk, now);
  }

  /** Whether the press behind a native record was made in the focused page. */
  nativePress(vk: number, now: number, focusedNow: boolean): boolean {
    if (take(this.page, vk, now)) return true;
    if (focusedNow) put(this.native, vk, now);
    return focusedNow;
  }
}

function take(m: Map<number, number[]>, vk: number, now: number): boolean {
  const times = m.get(vk)?.filter((t) => now - t <= PRESS_PAIR_MS) ?? [];
  const found = times.shift() !== undefined;
  if (times.length) m.set(vk, times);
  else m.delete(vk);
  return found;
}

function put(m: Map<number, number[]>, vk: number, now: number): void {
  const times = m.get(vk) ?? [];
  times.push(now);
  m.set(vk, times);
}

interface PendingPress {
  cancel(): void;
  nativeUp(): void;
}

export class InputPath {
  altOverride = false;
  nativeDrag = false;
  pageDrag = false;
  pointerKey: number | null = null;
  private pointerKeyTimer: Timer | undefined;
  private pointerKeyAt = Number.NEGATIVE_INFINITY;
  lastX = -1;
  lastY = -1;
  private dragSample: { x: number; y: number } | null = null;
  private lastTapAt = Number.NEGATIVE_INFINITY;
  private lastPetBroadcastAt = Number.NEGATIVE_INFINITY;
  private lastVelocityBroadcastAt = Number.NEGATIVE_INFINITY;
  private lastRealInputNoticeAt = Number.NEGATIVE_INFINITY;
  private lastGlobalMoveAt = Number.NEGATIVE_INFINITY;
  private lastPageMoveWhileFeedingAt = Number.NEGATIVE_INFINITY;
  private faded = false;
  private fadeWish = false;
  private fadeTimer: Timer | undefined;
  private pendingPress: PendingPress | null = null;
  private consumedMouseUp = false;
  private treatPointerHeld = false;
  private prevCursor: { hadPoint: boolean; overCat: boolean; inZone: boolean } = {
    hadPoint: false,
    overCat: false,
    inZone: false,
  };
  private trackpadPoints: unknown = null;
  private installed = new WeakSet<HTMLCanvasElement>();
  private readonly gamePresses = new FocusedPresses();

  constructor(private readonly page: InputHost) {}

  private get now(): number {
    return Date.now();
  }
  private get doc(): Document {
    return this.page.env.document;
  }
  private get acts() {
    return this.page.parts.activities;
  }
  private get sound() {
    return this.page.parts.sound;
  }
  private notifyRealInput(): void {
    this.page.parts.bubbles.notifyRealUserInput();
  }
  private pageHasFocus(): boolean {
    return this.doc.hasFocus();
  }
  private locked(): boolean {
    return this.page.settings.clickThroughLocked === true;
  }
  private typingSound(): boolean {
    return this.page.settings.typingSoundEnabled === true;
  }
  private canvas2d(): HTMLCanvasElement | null {
    return this.doc.getElementById('pet-canvas') as HTMLCanvasElement | null;
  }
  private canvas3d(): HTMLCanvasElement | null {
    return this.doc.getElementById('pet-canvas-3d') as HTMLCanvasElement | null;
  }
  private canvases(): HTMLCanvasElement[] {
    return [this.canvas2d(), this.canvas3d()].filter((c): c is HTMLCanvasElement => c !== null);
  }
  private setCanvasClass(name: string, on: boolean): void {
    for (const c of this.canvases()) c.classList.toggle(name, on);
  }
  private dragging(): boolean {
    return this.canvases().some((c) => c.classList.contains('pet-dragging'));
  }
  clearKeyHover(): void {
    this.setCanvasClass('kb-key-hover', false);
  }

  /** Pan of a typing sound from the key's place on the current keyboard. */
  typingPan(vk: number): number {
    const layout = this.page.settings.keyboardLayout;
    const key = this.page.parts.keyboard.keyForCode(vk, layout);
    if (!key) return 0;
    const units = this.page.parts.keyboard.totalUnits(layout);
    const centre = Math.min(1, Math.max(0, (key.uStart + key.uWidth / 2) / units));
    return (centre * 2 - 1) * MAX_TYPING_PAN;
  }

  // ---- native records ----

  dispatchInput(record: InputEvent | null | undefined): void {
    if (!record) return;
    switch (record.kind) {
      case 'keyDown':
        return this.keyDown(record.vk, record.repeat === true);
      case 'keyUp':
        return this.keyUp(record.vk);
      case 'trackpad':
        if (this.acts.fishingActive() || this.acts.cafeActive()) return;
        this.trackpadPoints = record.points;
        this.page.activeEngine()?.onTrackpad?.(record.points);
        return;
      case 'mouseMove':
        return this.globalMouseMove(record.x, record.y, record.nx, record.ny);
      case 'mouseDown':
        return this.globalMouseDown(record.button, record.point);
      case 'mouseUp':
        return this.globalMouseUp(record.button);
      case 'mouseWheel':
        if (this.acts.fishingActive()) return;
        this.notifyRealInput();
        this.page.activeEngine()?.onMouseWheel?.(record.delta);
        return;
      case 'privacyTyping':
        this.page.activeEngine()?.onPrivacyTyping?.();
        return;
    }
  }

  /** The trackpad points last seen, which the engines get again when settings are re-applied. */
  lastTrackpadPoints(): unknown {
    return this.trackpadPoints;
  }

  forgetTrackpadPoints(): void {
    this.trackpadPoints = null;
  }

  private keyDown(vk: number, repeat: boolean): void {
    const a = this.acts;
    const neverCounts = a.isNeverCountingKey(vk);
    const fishingFocusedKey =
      a.fishingActive() &&
      FOCUSED_FISHING_KEYS.has(vk) &&
      (repeat
        ? this.pageHasFocus()
        : this.gamePresses.nativePress(vk, this.now, this.pageHasFocus()));
    if (!repeat && !neverCounts && !fishingFocusedKey) a.countFishingKey(vk);
    if (a.fishingActive()) return;
    if (a.cafeActive()) {
      if (vk === ESCAPE && this.pageHasFocus()) a.stopCafe();
      else if (!repeat && !neverCounts && !this.page.privacy) a.cafeTyping();
      return;
    }
    this.notifyRealInput();
    if (a.treatMode() && vk === ESCAPE) return a.endTreat();
    if (a.tailPickerOpen()) {
      if (!repeat) {
        const key = this.page.parts.keyboard.keyForCode(vk, this.page.settings.keyboardLayout);
        if (key) a.toggleTailKey(key.id);
      }
      return;
    }
    if (!repeat && this.typingSound()) this.sound.playKeyDown(vk, this.typingPan(vk));
    this.page.activeEngine()?.onKeyDown?.(vk, repeat);
  }

  private keyUp(vk: number): void {
    const a = this.acts;
    if (a.fishingActive() || a.cafeActive()) return;
    const picker = a.tailPickerOpen();
    if (!picker && this.typingSound()) this.sound.playKeyUp(vk, this.typingPan(vk));
    const shown3d = this.page.is3DShown();
    if (shown3d || picker) this.page.engine3d()?.onKeyUp?.(vk);
    if (!shown3d) this.page.engine2d()?.onKeyUp?.(vk);
  }

  private globalMouseMove(
    x: number | undefined,
    y: number | undefined,
    nx: number,
    ny: number,
  ): void {
    if (this.acts.fishingActive() || this.acts.cafeActive()) return;
    const now = this.now;
    this.lastGlobalMoveAt = now;
    if (now - this.lastRealInputNoticeAt >= REAL_INPUT_NOTICE_GAP_MS) {
      this.lastRealInputNoticeAt = now;
      this.notifyRealInput();
    }
    if (this.dragging()) {
      const points = Number.isFinite(x) && Number.isFinite(y);
      const sample = points ? { x: x!, y: y! } : { x: nx, y: ny };
      if (this.dragSample) {
        const dx = sample.x - this.dragSample.x;
        const dy = sample.y - this.dragSample.y;
        const vx = points ? dx / DRAG_POINT_DIVISOR : dx * DRAG_NORMAL_X;
        const vy = points ? dy / DRAG_POINT_DIVISOR : dy * DRAG_NORMAL_Y;
        this.page.activeEngine()?.updateDragVelocity?.(vx, vy);
        if (!this.page.privacy) this.broadcast({ kind: 'drag', active: true, vx, vy });
      }
      this.dragSample = sample;
    }
    this.page.activeEngine()?.onGlobalMouseMove?.(nx, ny);
  }

  private globalMouseDown(button: MouseButtonName, point: unknown): void {
    const a = this.acts;
    const overWindow = this.lastX >= 0 && this.lastY >= 0;
    if (!(a.fishingActive() && (this.pageHasFocus() || overWindow))) a.countFishingClick();
    if (a.fishingActive() || a.cafeActive()) {
      if (a.cafeActive() && !this.page.privacy && !this.pageHasFocus()) a.cafeTyping();
      return;
    }
    this.notifyRealInput();
    if (button === 'left' && overWindow && this.hitTestKey(this.lastX, this.lastY, false)) {
      this.consumedMouseUp = true;
      return;
    }
    if (this.typingSound()) this.sound.playMouseDown(button);
    this.page.activeEngine()?.onMouseDown?.(button, point);
  }

  private globalMouseUp(button: MouseButtonName): void {
    if (button === 'left') {
      if (this.acts.treatMode() && this.treatPointerHeld) {
        this.treatPointerHeld = false;
        this.page.activeEngine()?.setTreatPointer?.(this.lastX, this.lastY, false);
      }
      this.pendingPress?.nativeUp();
      if (this.pointerKey !== null && this.pointerKeyTimer === undefined)
        this.releasePointerKey(true);
      if (this.consumedMouseUp) {
        this.consumedMouseUp = false;
        return;
      }
    }
    if (this.acts.fishingActive()) return;
    if (this.typingSound()) this.sound.playMouseUp(button);
    this.page.activeEngine()?.onMouseUp?.(button);
  }

  dispatchGamepad(snapshot: GamepadSnapshot | null | undefined): void {
    if (!snapshot) return;
    this.page.markGamepadEvent();
    const active = snapshot.active === true;
    if (active !== this.page.gamepadActive) {
      this.page.gamepadActive = active;
      this.page.applyGamepadMode();
    }
    if (this.page.effectiveGamepad()) {
      this.notifyRealInput();
      this.page.activeEngine()?.onGamepadState?.(snapshot);
    }
  }

  dispatchCursor(info: WindowCursorInfo | null | undefined): void {
    if (!info) return;
    const altChanged = info.altOverride !== this.altOverride;
    this.altOverride = info.altOverride === true;
    this.setFadeWish(info.hoverFade === true, this.altOverride);

    let tookPoint = false;
    const canvas = this.page.is3DShown() ? this.canvas3d() : this.canvas2d();
    const rect = canvas?.getBoundingClientRect();
    if (
      info.insideWindow &&
      !info.hoverFade &&
      rect &&
      rect.width >= MIN_CANVAS_PX &&
      rect.height >= MIN_CANVAS_PX
    ) {
      const x = rect.left + info.relX * rect.width;
      const y = rect.top + info.relY * rect.height;
      tookPoint = true;
      this.lastX = x;
      this.lastY = y;
      if (
        this.acts.treatMode() &&
        this.now - this.lastPageMoveWhileFeedingAt >= FEEDING_PAGE_MOVE_PRIORITY_MS
      ) {
        this.page.activeEngine()?.setTreatPointer?.(x, y, this.treatPointerHeld);
      }
      this.setCanvasClass('kb-key-hover', this.hitTestKey(x, y, false) !== null);
      this.nameTagMove(x, y);
    }
    if (!tookPoint && (this.prevCursor.hadPoint || this.lastX >= 0 || this.lastY >= 0))
      this.forgetPointer();

    const inZone = Math.hypot(info.relX - 0.5, info.relY - 0.42) <= GAZE_ZONE_RADIUS;
    const prev = this.prevCursor;
    const wantsGaze =
      this.page.settings.eyeGazeMode === 'window' ||
      this.now - this.lastGlobalMoveAt >= CURSOR_GAZE_IDLE_MS ||
      info.insideWindow ||
      prev.hadPoint ||
      info.overCat ||
      prev.overCat ||
      this.altOverride ||
      altChanged ||
      inZone ||
      prev.inZone;
    if (!this.acts.fishingActive() && wantsGaze) {
      this.page.activeEngine()?.onWindowCursor?.(info.relX, info.relY, info.overCat);
    }
    this.prevCursor = { hadPoint: tookPoint, overCat: info.overCat, inZone };

    const takesClicks = (!this.locked() || this.altOverride) && !info.hoverFade;
    this.setCanvasClass('pet-hover', info.overCat && takesClicks);
  }

  private forgetPointer(): void {
    this.lastX = -1;
    this.lastY = -1;
    this.clearKeyHover();
    const e3 = this.page.engine3d();
    if (hasNameTagHover(e3)) e3.onNameTagPointerMove(OFF_PAGE, OFF_PAGE);
  }

  private nameTagMove(x: number, y: number): void {
    const a = this.acts;
    const busy =
      this.page.privacy ||
      a.treatMode() ||
      a.fishingActive() ||
      a.tailPickerOpen() ||
      this.nativeDrag ||
      this.pageDrag;
    const e3 = this.page.engine3d();
    if (this.page.is3DShown() && !busy && hasNameTagHover(e3)) e3.onNameTagPointerMove(x, y);
  }

  // ---- drawn keys, taps, drags ----

  hitTestKey(x: number, y: number, altHeld: boolean): DrawnKey | null {
    const a = this.acts;
    if (this.page.privacy || a.treatMode() || a.fishingActive() || a.tailPickerOpen()) return null;
    if (this.nativeDrag || this.pageDrag || this.page.effectiveGamepad()) return null;
    if (this.locked() && !this.altOverride && !altHeld) return null;
    if (!Number.isFinite(x) || !Number.isFinite(y) || x < 0 || y < 0) return null;
    const key = this.page.activeEngine()?.hitTestKeyAtClientPoint?.(x, y);
    return key && key.vkCodes && key.vkCodes.length > 0 ? key : null;
  }

  pressPointerKey(key: DrawnKey, releaseAfterMs = 0): void {
    const vk = key.vkCodes![0]!;
    this.releasePointerKey(false);
    this.pointerKey = vk;
    this.pointerKeyAt = this.now;
    this.notifyRealInput();
    if (this.typingSound()) this.sound.playKeyDown(vk, this.typingPan(vk));
    this.page.activeEngine()?.onKeyDown?.(vk, false, true);
    if (releaseAfterMs > 0)
      this.pointerKeyTimer = setTimeout(() => this.releasePointerKey(true), releaseAfterMs);
  }

  releasePointerKey(withSound: boolean): void {
    clearTimeout(this.pointerKeyTimer);
    this.pointerKeyTimer = undefined;
    const vk = this.pointerKey;
    if (vk === null) return;
    this.pointerKey = null;
    if (withSound && this.typingSound()) this.sound.playKeyUp(vk, this.typingPan(vk));
    if (this.page.is3DShown()) this.page.engine3d()?.onKeyUp?.(vk);
    this.page.engine2d()?.onKeyUp?.(vk);
  }

  tapAt(x: number, y: number): void {
    const now = this.now;
    if (now - this.lastTapAt < TAP_GAP_MS) return;
    this.lastTapAt = now;
    const engine = this.page.activeEngine();
    if (engine?.hitTestNameTagAtClientPoint?.(x, y) === true) {
      engine.callCatByName?.();
      if (!this.page.privacy) this.broadcast({ kind: 'callName' });
      return;
    }
    const zone = engine?.onCatTapAtClientPoint?.(x, y);
    if (zone && !this.page.privacy) this.broadcast({ kind: 'tap', zone });
  }

  broadcast(interaction: Interaction): void {
    const now = this.now;
    if (interaction.kind === 'pet') {
      if (now - this.lastPetBroadcastAt < PET_BROADCAST_GAP_MS) return;
      this.lastPetBroadcastAt = now;
    } else if (interaction.kind === 'drag' && ('vx' in interaction || 'vy' in interaction)) {
      if (now - this.lastVelocityBroadcastAt < DRAG_VELOCITY_GAP_MS) return;
      this.lastVelocityBroadcastAt = now;
    }
    void this.page.bridge
      .invoke('broadcast_pet_interaction', { payload: interaction, excludeMain: true })
      .catch(() => {});
  }

  private setPeekNone(): void {
    this.page.peekEdge = 'none';
    for (const e of this.page.bothEngines()) e.setPeekEdge?.('none');
    this.page.parts.notices.layoutBubbles();
  }

  private peeking(): boolean {
    if (this.page.peekEdge !== 'none') return true;
    return this.page.bothEngines().some((e) => {
      const edge = e.getPeekEdge?.();
      return edge === 'left' || edge === 'right';
    });
  }

  private previewNone(): void {
    this.page.peekPreview = 'none';
    for (const e of this.page.bothEngines()) e.setPeekPreview?.('none');
  }

  async startPageDrag(): Promise<void> {
    if (this.pageDrag) return;
    const { bridge } = this.page;
    const a = this.acts;
    this.releasePointerKey(false);
    this.clearKeyHover();
    const e3 = this.page.engine3d();
    if (hasHandover(e3)) e3.cancelHandover();
    this.pageDrag = true;
    this.dragSample = null;
    this.setCanvasClass('pet-dragging', true);
    this.previewNone();
    const peeked = this.peeking();
    if (peeked) this.setPeekNone();
    const activity = () => a.fishingActive() || a.cafeActive();
    if (!activity()) {
      this.page.activeEngine()?.setDragging?.(true);
      if (!this.page.privacy) this.broadcast({ kind: 'drag', active: true });
    }
    let fallback = false;
    try {
      const ran = await bridge.invoke<boolean>('start_pet_drag');
      fallback = ran !== true;
    } catch {
      fallback = true;
    }
    if (fallback) {
      if (peeked) await bridge.invoke('set_peek_edge', { edge: 'none' }).catch(() => {});
      await bridge.invoke('set_dragging', { dragging: true }).catch(() => {});
      await bridge.startWindowDrag().catch(() => {});
    }
    this.pageDrag = false;
    this.dragSample = null;
    this.setCanvasClass('pet-dragging', false);
    if (!activity()) {
      for (const e of this.page.bothEngines()) {
        e.setDragging?.(false);
        e.onMouseUp?.('left');
      }
      this.broadcast({ kind: 'drag', active: false });
    }
    if (fallback) await bridge.invoke('set_dragging', { dragging: false }).catch(() => {});
    if (activity()) {
      this.setPeekNone();
    } else {
      try {
        const edge = await bridge.invoke<unknown>('sync_peek_edge_after_drag');
        this.page.peekEdge = edge === 'left' || edge === 'right' ? edge : 'none';
        for (const e of this.page.bothEngines()) e.setPeekEdge?.(this.page.peekEdge);
      } catch {
        // Lay out and save all the same.
      }
      this.page.parts.notices.layoutBubbles();
    }
    await bridge.invoke('save_window_pos').catch(() => {});
  }

  onNativeDrag(active: boolean): void {
    this.nativeDrag = active;
    if (active) {
      this.endHoverFade(true);
      this.pendingPress?.cancel();
      this.dragSample = null;
      this.setCanvasClass('pet-dragging', true);
      this.previewNone();
      if (this.peeking()) this.setPeekNone();
      this.page.activeEngine()?.setDragging?.(true);
      if (!this.page.privacy) this.broadcast({ kind: 'drag', active: true });
      return;
    }
    if (this.pageDrag) return;
    this.dragSample = null;
    this.setCanvasClass('pet-dragging', false);
    for (const e of this.page.bothEngines()) {
      e.setDragging?.(false);
      e.onMouseUp?.('left');
    }
    this.broadcast({ kind: 'drag', active: false });
    this.page.parts.notices.layoutBubbles();
  }

  private nativeTapBlocked(): boolean {
    const a = this.acts;
    if (a.treatMode() || a.fishingActive() || a.tailPickerOpen()) return true;
    if (this.nativeDrag || this.pageDrag) return true;
    return this.locked() && !this.altOverride;
  }

  onNativeTap(payload: unknown): void {
    const { clientX: x, clientY: y } = (payload ?? {}) as { clientX?: unknown; clientY?: unknown };
    if (
      typeof x !== 'number' ||
      typeof y !== 'number' ||
      !Number.isFinite(x) ||
      !Number.isFinite(y)
    )
      return;
    if (this.nativeTapBlocked()) return;
    setTimeout(() => {
      if (this.nativeTapBlocked()) return;
      if (this.now - this.pointerKeyAt < NATIVE_TAP_AFTER_POINTER_KEY_MS) return;
      const key = this.hitTestKey(x, y, false);
      if (key) this.pressPointerKey(key, NATIVE_TAP_KEY_HOLD_MS);
      else this.tapAt(x, y);
    }, NATIVE_TAP_DELAY_MS);
  }

  // ---- hover fade and opacity ----

  private fadeBlocked(): boolean {
    const a = this.acts;
    const mode = this.page.settings.hoverFadeMode;
    return (
      this.page.privacy ||
      a.treatMode() ||
      a.fishingActive() ||
      a.tailPickerOpen() ||
      this.page.parts.menu.opacitySliderDragging() ||
      this.dragging() ||
      (mode !== 'ctrl' && mode !== 'locked')
    );
  }

  setFadeWish(wish: boolean, immediate: boolean): void {
    this.fadeWish = wish;
    if (wish && !this.fadeBlocked()) {
      clearTimeout(this.fadeTimer);
      this.fadeTimer = undefined;
      if (!this.faded) {
        this.faded = true;
        this.applyOpacity();
      }
      return;
    }
    if (!this.faded) return;
    if (immediate) return this.endHoverFade(true);
    if (this.fadeTimer !== undefined) return;
    this.fadeTimer = setTimeout(() => {
      this.fadeTimer = undefined;
      if (!this.fadeWish || this.fadeBlocked()) this.endHoverFade(true);
    }, FADE_RELEASE_MS);
  }

  endHoverFade(_immediate: boolean): void {
    clearTimeout(this.fadeTimer);
    this.fadeTimer = undefined;
    this.fadeWish = false;
    if (!this.faded) return;
    this.faded = false;
    this.applyOpacity();
  }

  isFaded(): boolean {
    return this.faded;
  }

  applyOpacity(): void {
    const preview = this.page.parts.menu.opacityPreview();
    let value = normalizeOpacity(preview ?? this.page.settings.opacity);
    if (this.faded) value = Math.min(value, FADED_OPACITY);
    for (const c of this.canvases()) c.style.opacity = value.toFixed(3);
    const bubbles = this.doc.getElementById('agent-bubble');
    if (bubbles) {
      if (this.faded) bubbles.style.opacity = String(FADED_OPACITY);
      else bubbles.style.removeProperty('opacity');
    }
  }

  // ---- page listeners ----

  install(): void {
    for (const c of this.canvases()) this.installCanvas(c);
    for (const id of ['fishing-hud-canvas', 'cafe-hud-canvas']) {
      this.doc
        .getElementById(id)
        ?.addEventListener('contextmenu', (e) => this.onContextMenu(e as MouseEvent));
    }
    const win = this.page.env.window;
    win.addEventListener('keydown', (e) => this.guardBrowserKeys(e), true);
    win.addEventListener(
      'keydown',
      (e) => {
        const vk = FISHING_KEY_CODES[e.code];
        if (vk !== undefined && !e.repeat && this.acts.fishingActive())
          this.gamePresses.pagePress(vk, this.now);
      },
      true,
    );
    win.addEventListener('keydown', (e) => this.onWindowKey(e));
  }

  /** Canvas listeners; a replaced 3D canvas gets them again. */
  installCanvas(canvas: HTMLCanvasElement): void {
    if (this.installed.has(canvas)) return;
    this.installed.add(canvas);
    canvas.addEventListener('mousedown', (e) => this.onCanvasMouseDown(e));
    canvas.addEventListener('mousemove', (e) => this.onCanvasMouseMove(e));
    canvas.addEventListener('mouseleave', () => this.onCanvasMouseLeave());
    canvas.addEventListener('contextmenu', (e) => this.onContextMenu(e));
    canvas.addEventListener('dblclick', () => this.onDoubleClick());
  }

  private onCanvasMouseMove(e: MouseEvent): void {
    this.lastX = e.clientX;
    this.lastY = e.clientY;
    if (this.acts.treatMode()) this.lastPageMoveWhileFeedingAt = this.now;
    if (this.acts.tailPickerOpen()) {
      const e2 = this.page.engine2d();
      const key = e2?.hitTestKeyAtClientPoint?.(e.clientX, e.clientY) ?? null;
      if (hasTailKeyHover(e2)) e2.setTailPickerHover(key ? key.id : null);
      this.canvas2d()?.classList.toggle('tail-key-hover', key !== null);
      this.clearKeyHover();
      return;
    }
    this.setCanvasClass('kb-key-hover', this.hitTestKey(e.clientX, e.clientY, e.altKey) !== null);
    this.nameTagMove(e.clientX, e.clientY);
    const a = this.acts;
    const mayPet =
      !this.page.privacy &&
      !a.treatMode() &&
      !a.fishingActive() &&
      !this.nativeDrag &&
      !this.pageDrag;
    const engine = this.page.activeEngine();
    if (hasPointerPetting(engine)) engine.onPointerMove(e.clientX, e.clientY, true, mayPet);
  }

  private onCanvasMouseLeave(): void {
    this.forgetPointer();
    const engine = this.page.activeEngine();
    if (hasPointerPetting(engine)) engine.onPointerMove(-1, -1, false, false);
    if (this.acts.tailPickerOpen()) {
      const e2 = this.page.engine2d();
      if (hasTailKeyHover(e2)) e2.setTailPickerHover(null);
      this.canvas2d()?.classList.remove('tail-key-hover');
    }
  }

  private onCanvasMouseDown(e: MouseEvent): void {
    if (e.button !== 0) return;
    const a = this.acts;
    const x = e.clientX;
    const y = e.clientY;
    this.page.parts.menu.close();
    if (a.fishingActive() || a.cafeActive()) return;
    if (a.treatMode()) {
      e.preventDefault();
      this.treatPointerHeld = true;
      this.page.activeEngine()?.setTreatPointer?.(x, y, true);
      return;
    }
    if (a.tailPickerOpen()) {
      const key = this.page.engine2d()?.hitTestKeyAtClientPoint?.(x, y);
      if (key) {
        a.toggleTailKey(key.id);
        return;
      }
    }
    if (this.locked() && !this.altOverride && !e.altKey) return;
    if (this.nativeDrag || this.pageDrag) return;
    this.pendingPress?.cancel();
    const key = this.hitTestKey(x, y, e.altKey);
    if (key) {
      e.preventDefault();
      this.pressPointerKey(key);
      this.trackPress(x, y, {
        travel: () => {
          this.releasePointerKey(false);
          if (!this.nativeDrag) void this.startPageDrag();
        },
        pageUp: () => this.releasePointerKey(true),
        nativeUp: (done) => {
          this.releasePointerKey(true);
          done();
        },
        cancel: () => this.releasePointerKey(false),
      });
      return;
    }
    const pressedAt = this.now;
    let holdTimer: Timer | undefined = setTimeout(() => {
      holdTimer = undefined;
      press.resolve();
      if (!this.nativeDrag) void this.startPageDrag();
    }, LONGEST_TAP_MS);
    const press = this.trackPress(x, y, {
      travel: () => {
        clearTimeout(holdTimer);
        if (!this.nativeDrag) void this.startPageDrag();
      },
      pageUp: () => {
        clearTimeout(holdTimer);
        if (this.now - pressedAt <= LONGEST_TAP_MS && !this.nativeDrag) this.tapAt(x, y);
      },
      nativeUp: (done, stillPending) => {
        clearTimeout(holdTimer);
        const upAt = this.now;
        setTimeout(() => {
          if (!stillPending() || this.nativeDrag || this.pageDrag) return;
          done();
          if (upAt - pressedAt <= LONGEST_TAP_MS) this.tapAt(x, y);
        }, NATIVE_MOUSEUP_TAP_DELAY_MS);
      },
      cancel: () => clearTimeout(holdTimer),
    });
  }

  /**
   * One pending press: it resolves once, by travel, the page's mouse-up, the native mouse-up or
   * a cancel. The page mouse-up counts only within the drag travel; beyond it travel resolved it.
   */
  private trackPress(
    x: number,
    y: number,
    on: {
      travel(): void;
      pageUp(): void;
      nativeUp(done: () => void, stillPending: () => boolean): void;
      cancel(): void;
    },
  ): { resolve(): void } {
    const win = this.page.env.window;
    let pending = true;
    const resolve = (): void => {
      if (!pending) return;
      pending = false;
      win.removeEventListener('mousemove', onMove);
      win.removeEventListener('mouseup', onUp);
      if (this.pendingPress === handle) this.pendingPress = null;
    };
    const onMove = (e: MouseEvent): void => {
      if (Math.hypot(e.clientX - x, e.clientY - y) < DRAG_TRAVEL_PX) return;
      resolve();
      on.travel();
    };
    const onUp = (e: MouseEvent): void => {
      if (e.button !== 0) return;
      resolve();
      on.pageUp();
    };
    const handle: PendingPress = {
      cancel: () => {
        if (!pending) return;
        resolve();
        on.cancel();
      },
      nativeUp: () => {
        if (pending) on.nativeUp(resolve, () => pending);
      },
    };
    win.addEventListener('mousemove', onMove);
    win.addEventListener('mouseup', onUp);
    this.pendingPress = handle;
    return { resolve };
  }

  private onContextMenu(e: MouseEvent): void {
    e.preventDefault();
    const a = this.acts;
    if (a.treatMode()) return a.endTreat();
    if (a.tailPickerSaving()) return;
    if (a.tailPickerOpen()) a.closeTailPicker();
    const allowed =
      !this.locked() || this.altOverride || e.altKey || a.fishingActive() || a.cafeActive();
    if (allowed) this.page.parts.menu.openAt(e.clientX, e.clientY);
  }

  private onDoubleClick(): void {
    if (!this.peeking()) return;
    this.setPeekNone();
    void this.page.bridge.invoke('set_peek_edge', { edge: 'none' }).catch(() => {});
  }

  private guardBrowserKeys(e: KeyboardEvent): void {
    if (this.acts.tailPickerOpen()) return;
    const key = e.key.toLowerCase();
    const command = e.ctrlKey || e.metaKey;
    const reload = e.key === 'F5';
    const browserShortcut = command && BLOCKED_CTRL_KEYS.has(key);
    const history = e.altKey && !command && (e.key === 'ArrowLeft' || e.key === 'ArrowRight');
    if (reload || browserShortcut || history) e.preventDefault();
  }

  private onWindowKey(e: KeyboardEvent): void {
    const a = this.acts;
    if (a.tailPickerOpen()) {
      e.preventDefault();
      return;
    }
    if (e.key !== 'Escape' || e.isComposing) return;
    const active = this.doc.activeElement;
    if (active && active.id === 'nametag-input') return;
    if (a.treatMode()) a.endTreat();
    else if (a.cafeActive()) a.stopCafe();
    else this.page.parts.menu.close();
  }
}

/** The page's opacity from a setting or a slider: fractions or percents, kept within 0.2..1. */
export function normalizeOpacity(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 1;
  const fraction = value > 1 ? value / 100 : value;
  return Math.min(1, Math.max(0.2, fraction));
}
