// What the overlay page does beside the pet page's controller: the agent bubbles placed over the
// cat's head (the overlay's window never grows for them), the pointer seen from the eye anchor,
// and the app events the overlay follows.

import { agentBubbleLayout, type BubbleLayoutInput } from '../agent';
import type { AppSettings } from '../models/records.gen';
import type { Bridge } from '../pet/bridge';
import { EVENTS } from '../shell/events';
import { point, relativeCursor } from '../models/eyeAnchor';
import { effectiveSettings, type ObsParams } from './params';
import { OVERLAY_EVENTS } from './streamBridge';

const GAP_PX = 6;

/** Sets the stack's bottom over the cat's head, lowered only as far as the stack needs to fit. */
export function placeOverlayBubbles(
  el: HTMLElement | null,
  stageHeight: number,
  rule: Omit<BubbleLayoutInput, 'stageHeight'>,
  sessions: number,
): number {
  if (!el) return 0;
  el.setAttribute('data-peek', rule.peekEdge);
  const { desiredBottomPx } = agentBubbleLayout({ stageHeight, ...rule });
  const shown = sessions > 0 && !el.classList.contains('hidden');
  const height = shown ? el.getBoundingClientRect().height : 0;
  const bottom = shown
    ? Math.max(0, Math.min(desiredBottomPx, Math.floor(stageHeight - height - GAP_PX)))
    : desiredBottomPx;
  el.style.setProperty('--agent-bubble-bottom', `${bottom}px`);
  return bottom;
}

interface CursorTarget {
  onWindowCursor?(relX: number, relY: number, overCat: boolean): void;
}

/**
 * The input handler with the overlay's window cursor: after each pointer move the active engine
 * sees the pointer as if the screen were centred on the eye anchor.
 */
export function withAnchoredCursor(
  handler: (record: unknown) => void,
  engine: () => CursorTarget | null,
  anchor: () => string,
): (record: unknown) => void {
  return (record) => {
    handler(record);
    const r = record as { kind?: unknown; nx?: unknown; ny?: unknown } | null;
    if (r?.kind !== 'mouseMove') return;
    const { relX, relY } = relativeCursor(r.nx, r.ny, point(anchor()));
    engine()?.onWindowCursor?.(relX, relY, false);
  };
}

/**
 * The page controller's bridge as the overlay sees it: only the app events an overlay follows
 * (the desktop pet's peeks, drags, cursor, previews and activities are not the overlay cat's),
 * every settings record read with the address's stand-ins, and pointer moves from the eye anchor.
 */
export function overlayBridge(
  bridge: Bridge,
  params: ObsParams,
  engine: () => CursorTarget | null,
  anchor: () => string,
): Bridge {
  const adopt = (s: unknown) =>
    s && typeof s === 'object' ? effectiveSettings(s as AppSettings, params) : s;
  const wrap = (event: string, handler: (payload: unknown) => void) => {
    if (event === EVENTS.settings) return (s: unknown) => handler(adopt(s));
    if (event === EVENTS.input) return withAnchoredCursor(handler, engine, anchor);
    return handler;
  };
  return {
    invoke: async <T>(command: string, args?: Record<string, unknown>) => {
      const v = await bridge.invoke<T>(command, args);
      return (command === 'get_settings' || command === 'update_settings' ? adopt(v) : v) as T;
    },
    listen: async (event, handler) =>
      OVERLAY_EVENTS.has(event) ? bridge.listen(event, wrap(event, handler)) : () => {},
    startWindowDrag: () => bridge.startWindowDrag(),
  };
}
