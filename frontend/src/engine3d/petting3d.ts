// Petting the 3D cat with a pointer: strokes of the desktop cursor over the pet's window, and of
// the page's own pointer over the canvas. A stroke over the head pets it, one under the jaw
// scratches the chin, and each is passed on to the other windows.

import type { InteractionSync } from '../models/catEngine';
import type { Behaviour } from './behaviour';
import type { CatModel } from './catModel3d';
import type { Head3D } from './head3d';
import type { Picker3D } from './picker3d';
import { windowStrokeSpot } from './pose';
import { StrokeDetector3D } from './strokes';

/** What petting needs of the engine. */
export interface PettingHost {
  mood: Pick<
    Behaviour,
    | 'peekHovered'
    | 'peeking'
    | 'booped'
    | 'dragging'
    | 'cursorSide'
    | 'notePointer'
    | 'scratchChin'
    | 'pet'
  >;
  picker: Pick<Picker3D, 'tailDistance' | 'petSpotAt'>;
  cat: Pick<CatModel, 'tailHidden'>;
  canvas: Pick<HTMLCanvasElement, 'width'>;
  head: Pick<Head3D, 'lookAtWindow'>;
  /** The engine's clock, seconds. */
  time(): number;
  mouseHeld(): boolean;
  privacy(): boolean;
  /** An activity's scene has the stage. */
  staged(): boolean;
  treatActive(): boolean;
  skinId(): string | undefined;
  /** The page's pointer moved over the canvas. */
  pointerMoved(): void;
  sync(event: InteractionSync): void;
  /** Input came: keep drawing. */
  touch(): void;
}

export class Petting3D {
  private lastWindowCursor: { x: number; y: number } | null = null;
  private readonly windowStrokes = new StrokeDetector3D(0.032, 0.28);
  private lastPagePointer: { x: number; y: number } | null = null;
  private readonly pointerStrokes = new StrokeDetector3D(12, 90);

  constructor(private readonly host: PettingHost) {}

  /** A stroke of the desktop cursor half done is forgotten (treat feeding began). */
  forgetWindowStroke(): void {
    this.windowStrokes.reset();
  }

  /** The desktop cursor in the pet's window (0..1 each way), over the cat or not. */
  windowCursor(relX: number, relY: number, overCat: boolean): void {
    const h = this.host;
    const b = h.mood;
    b.peekHovered = overCat && b.peeking;
    const prev = this.lastWindowCursor;
    const step = prev ? Math.hypot(relX - prev.x, relY - prev.y) : Infinity;
    if (step <= 0.0015) return;
    this.lastWindowCursor = { x: relX, y: relY };
    if (h.head.lookAtWindow(relX, relY)) h.touch();
    if (!overCat) {
      this.windowStrokes.reset();
      return;
    }
    const free =
      !h.mouseHeld() &&
      !h.privacy() &&
      !h.staged() &&
      !b.booped &&
      step > 0.004 &&
      step !== Infinity;
    if (!this.windowStrokes.move(relX, relY, h.time()) || !free) return;
    const spot = windowStrokeSpot(relX, relY);
    if (spot.zone === 'chin') b.scratchChin(0.52);
    else b.pet(0.36, spot.petX);
    h.sync({ kind: 'pet', ...spot });
    h.touch();
  }

  /**
   * The page's own pointer over the canvas (client pixels). Rubbing the head pets it, rubbing
   * under the jaw scratches the chin. True when the pointer is over a spot that takes a pet (or
   * the tail).
   */
  pagePointer(clientX: number, clientY: number, inside: boolean, mayPet: boolean): boolean {
    const h = this.host;
    const b = h.mood;
    const prev = this.lastPagePointer;
    this.lastPagePointer = inside ? { x: clientX, y: clientY } : null;
    if (!inside) {
      this.pointerStrokes.reset();
      return false;
    }
    if (prev) b.notePointer(Math.hypot(clientX - prev.x, clientY - prev.y) / 1440, b.cursorSide);
    h.pointerMoved();
    const free =
      mayPet &&
      h.skinId() !== 'rivad' &&
      !h.treatActive() &&
      !h.mouseHeld() &&
      !b.dragging &&
      !h.privacy();
    if (!free || h.canvas.width < 4) {
      this.pointerStrokes.reset();
      return false;
    }
    const tail = h.picker.tailDistance(clientX, clientY);
    if (!h.cat.tailHidden && tail.d <= (tail.tip ? 32 : 28)) return true;
    const spot = h.picker.petSpotAt(clientX, clientY, b.peeking);
    if (!spot) {
      this.pointerStrokes.reset();
      return false;
    }
    if (this.pointerStrokes.move(clientX, clientY, h.time()) && !b.booped) {
      if (spot.zone === 'chin') b.scratchChin(0.45);
      else b.pet(0.36, spot.petX);
      h.sync({ kind: 'pet', ...spot });
      h.touch();
    }
    return true;
  }
}
