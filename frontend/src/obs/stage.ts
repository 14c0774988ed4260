// What the overlay page does beside the pet page's controller: the agent bubbles placed over the
// cat's head (the overlay's window never grows for them), and the pointer seen from the eye anchor.

import { agentBubbleLayout, type BubbleLayoutInput } from '../agent';
import { point, relativeCursor } from './eyeAnchor';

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
