// The devices on the desk besides the keyboard: the gamepad, the drawing tablet and the trackpad.
// The gamepad takes the board's and the mouse's place; the trackpad shows only without either.

import type * as THREE from 'three';
import type { Desk } from './desk3d';
import { Gamepad3D } from './gamepad3d';
import { Tablet3D } from './tablet3d';

export type DeskDevice = 'trackpad' | 'tablet' | 'gamepad';

/** What the pen follows of the pointer this frame. */
export interface PenInput {
  privacy: boolean;
  /** A mouse button held or the mouse moved lately. */
  mousing: boolean;
  leftDown: boolean;
}

/** The tablet's x beside the board's left edge, by layout. */
export function tabletX(layout: string): number {
  return layout === '108' ? -1.56 : layout === '98' ? -1.42 : -1.26;
}

export class DeskDevices {
  readonly pad = new Gamepad3D();
  readonly tablet = new Tablet3D();
  private readonly on: Record<DeskDevice, boolean> = {
    trackpad: false,
    tablet: false,
    gamepad: false,
  };

  /** `home` is where the cat sits; the gamepad lies on the desk before it. */
  constructor(
    private readonly desk: Pick<Desk, 'group' | 'board' | 'mouse' | 'layout' | 'setTrackpad'>,
    home: THREE.Vector3,
  ) {
    desk.group.add(this.pad.group, this.tablet.group);
    this.pad.group.position.set(home.x, 0.015, home.z + 0.98);
  }

  /** Whether the settings turned the device on (shown or not). */
  has(device: DeskDevice): boolean {
    return this.on[device];
  }

  set(device: DeskDevice, on: boolean): void {
    this.on[device] = on;
    const { trackpad, tablet, gamepad } = this.on;
    const desk = this.desk;
    desk.setTrackpad(trackpad && !tablet && !gamepad);
    this.pad.setShown(gamepad);
    this.tablet.group.visible = tablet && !gamepad;
    desk.board.visible = !gamepad;
    if (gamepad || tablet) desk.mouse.visible = false;
  }

  step(dt: number, time: number, pen: PenInput): void {
    this.pad.update(dt, time);
    this.tablet.group.position.set(tabletX(this.desk.layout), 0.015, 1.03);
    this.tablet.update(dt, time, !pen.privacy && pen.mousing, pen.leftDown, pen.privacy ? 1 : 0);
  }

  isAnimating(): boolean {
    return this.pad.isAnimating() || (this.tablet.group.visible && this.tablet.isAnimating());
  }

  dispose(): void {
    this.pad.dispose();
    this.tablet.dispose();
  }
}
