// The pet page's one door to the native side: a thin seam over the shell modules, so the
// controller can be tested on a fake.

import { invoke } from '../shell/core';
import { listen } from '../shell/event';
import type { EventName } from '../shell/events';
import { getCurrentWindow } from '../shell/window';

export type Unlisten = () => void;

export interface Bridge {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: EventName, handler: (payload: unknown) => void): Promise<Unlisten>;
  /** The shell's own drag of the current window, used when the native drag loop is unavailable. */
  startWindowDrag(): Promise<void>;
}

/** The bridge over the shell modules. A missing native side rejects instead of throwing. */
export function shellBridge(): Bridge {
  return {
    invoke: async <T>(command: string, args?: Record<string, unknown>) =>
      invoke<T>(command, args ?? {}),
    listen: (event, handler) => listen(event, (e) => handler(e.payload)),
    startWindowDrag: async () => getCurrentWindow().startDragging(),
  };
}
