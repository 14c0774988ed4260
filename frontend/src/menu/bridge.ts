// The menu page's door to the native side: commands and events, so its tabs and tests work on a
// fake.

import type { EventName } from '../shell/events';

export interface MenuBridge {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: EventName, handler: (payload: unknown) => void): Promise<unknown>;
}
