// The calling page's own window.
import { invoke, ipc } from './core';

export interface PhysicalPosition {
  x: number;
  y: number;
}
export interface PhysicalSize {
  width: number;
  height: number;
}

const op = <T = void>(name: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:window|${name}`, args);

export class AppWindow {
  constructor(readonly label: string) {}
  show(): Promise<void> {
    return op('show');
  }
  hide(): Promise<void> {
    return op('hide');
  }
  close(): Promise<void> {
    return op('close');
  }
  setFocus(): Promise<void> {
    return op('set_focus');
  }
  isVisible(): Promise<boolean> {
    return op<boolean>('is_visible');
  }
  scaleFactor(): Promise<number> {
    return op<number>('scale_factor');
  }
  outerPosition(): Promise<PhysicalPosition> {
    return op<PhysicalPosition>('outer_position');
  }
  outerSize(): Promise<PhysicalSize> {
    return op<PhysicalSize>('outer_size');
  }
  // Logical size.
  setSize(width: number, height: number): Promise<void> {
    return op('set_size', { width, height });
  }
  // Physical position, top-left origin.
  setPosition(x: number, y: number): Promise<void> {
    return op('set_position', { x, y });
  }
  setIgnoreCursorEvents(ignore: boolean): Promise<void> {
    return op('set_ignore_cursor_events', { ignore });
  }
  startDragging(): Promise<void> {
    return op('start_dragging');
  }
}

export function getCurrentWindow(): AppWindow {
  return new AppWindow(ipc().label);
}
