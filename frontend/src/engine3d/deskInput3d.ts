// The desktop's mouse, trackpad and gamepad reaching the 3D cat: when input last came and the
// mouse last moved (the frame loop's pace and the paws' reach follow them), the buttons held,
// and the desk's props and the cat's mood told of each event.

import type { TrackpadModel } from '../models/inputModels';
import type { Behaviour } from './behaviour';
import type { Desk } from './desk3d';
import type { DeskDevices } from './deskDevices';
import type { Gamepad3D } from './gamepad3d';
import type { Head3D } from './head3d';
import type { Tablet3D } from './tablet3d';

export interface DeskInputHost {
  mood: Pick<Behaviour, 'wake' | 'notePointer' | 'noteStroke' | 'sleep' | 'springs'>;
  desk: Pick<Desk, 'setMouseButton' | 'setMouseNormalized' | 'setContacts'> & {
    pad: Pick<TrackpadModel, 'press' | 'onScroll' | 'onPointerMove'>;
  };
  devices: Pick<DeskDevices, 'has'>;
  pad: Pick<Gamepad3D, 'setState'>;
  tablet: Pick<Tablet3D, 'setPointer'>;
  head: Pick<Head3D, 'sideOf' | 'lookAtScreen'>;
  /** The scheduler's clock, ms. */
  now(): number;
  /** Keeps the frames coming. */
  wake(): void;
}

type Button = 'left' | 'right';

export class DeskInput3D {
  /** When input last came and the mouse last moved (ms). */
  lastInputAt: number;
  lastMouseMoveAt = -Infinity;
  readonly mouseDown: Record<Button, boolean> = { left: false, right: false };
  private lastPointer: { nx: number; ny: number; t: number } | null = null;

  constructor(private readonly host: DeskInputHost) {
    this.lastInputAt = host.now();
  }

  /** Input came: the frames keep coming a while. */
  touch(): void {
    this.lastInputAt = this.host.now();
    this.host.wake();
  }

  /** Input that wakes the cat: an abrupt wake can startle a sleepy cat. */
  input(kind: 'gentle' | 'abrupt'): void {
    this.host.mood.wake(kind);
    this.touch();
  }

  /** A mouse button held. */
  get held(): boolean {
    return this.mouseDown.left || this.mouseDown.right;
  }

  /** Input lately, the mouse moved lately or a button held. */
  recent(t: number): boolean {
    return t - this.lastInputAt < 3000 || t - this.lastMouseMoveAt < 2800 || this.held;
  }

  /** The mouse anywhere on the desktop (0..1 of the screen); a jitter does not count. */
  globalMove(nx: number, ny: number): void {
    const h = this.host;
    const now = h.now();
    const prev = this.lastPointer;
    const d = prev ? Math.hypot(nx - prev.nx, ny - prev.ny) : 0;
    this.lastPointer = { nx, ny, t: now };
    if (prev && d < (h.mood.sleep > 0.35 ? 0.006 : 0.0028)) return;
    const b = h.mood;
    b.wake('abrupt');
    if (prev && now - prev.t <= 140) b.notePointer(d, h.head.sideOf(nx));
    this.lastMouseMoveAt = now;
    h.desk.setMouseNormalized(nx, ny);
    h.tablet.setPointer(nx, ny);
    h.desk.pad.onPointerMove(nx, ny, this.lastMouseMoveAt);
    h.head.lookAtScreen(nx, ny);
    this.touch();
  }

  down(button: string): void {
    const h = this.host;
    const b: Button = button === 'right' ? 'right' : 'left';
    this.mouseDown[b] = true;
    h.desk.setMouseButton(b, true);
    if (h.devices.has('trackpad')) h.desk.pad.press(null, h.now());
    this.lastMouseMoveAt = h.now();
    h.mood.springs.squash.kick(0.24);
    this.input('abrupt');
  }

  up(button: string): void {
    const b: Button = button === 'right' ? 'right' : 'left';
    this.mouseDown[b] = false;
    this.host.desk.setMouseButton(b, false);
    this.host.wake();
  }

  wheel(delta: number): void {
    this.lastMouseMoveAt = this.host.now();
    this.host.desk.pad.onScroll(delta, this.lastMouseMoveAt);
    this.input('abrupt');
  }

  /** Fingers on the trackpad; points that are not numbers are dropped. */
  trackpad(points: unknown): void {
    const h = this.host;
    const list = Array.isArray(points)
      ? points.filter(
          (p): p is { id: number; x: number; y: number } =>
            !!p && Number.isFinite(p.x) && Number.isFinite(p.y),
        )
      : [];
    h.desk.setContacts(list, h.now());
    if (list.length > 0) {
      this.lastMouseMoveAt = h.now();
      this.input('abrupt');
    } else this.touch();
  }

  /** The gamepad's state: each press a stroke of play, a live pad wakes the cat. */
  gamepad(snapshot: unknown): void {
    const h = this.host;
    const { live, presses } = h.pad.setState(snapshot, h.now());
    for (let i = 0; i < presses; i++) h.mood.noteStroke();
    if (presses > 0) h.mood.springs.squash.kick(0.18);
    if (live) this.input('gentle');
    else this.touch();
  }
}
