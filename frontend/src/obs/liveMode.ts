// The overlay page's backdrop and, in the live capture window, its toolbar: the chroma swatches
// and the close button.

import type { Bridge } from '../pet/bridge';
import type { AppSettings } from '../models/records.gen';
import { CHROMA_COLOURS, chromaWord, type Chroma, type ObsParams } from './params';

export function isLiveWindow(search: string): boolean {
  const live = new URLSearchParams(search).get('live');
  return live === '1' || live === 'true';
}

// The user's own pick on the toolbar, which later settings do not undo.
let chosen: Chroma | null = null;

/** The colour behind the cat: chroma in the live window, the `bg` word or nothing in a source. */
export function backdrop(live: boolean, params: ObsParams, settings: AppSettings): string | null {
  if (live) {
    const word = params.bg ?? chosen ?? chromaWord(settings.liveChromaColor) ?? 'blue';
    return CHROMA_COLOURS[word];
  }
  return params.bg ? CHROMA_COLOURS[params.bg] : null;
}

export function applyBackground(
  doc: Document,
  live: boolean,
  params: ObsParams,
  settings: AppSettings,
): void {
  const colour = backdrop(live, params, settings);
  const value = colour ?? 'transparent';
  for (const el of [doc.documentElement, doc.body]) {
    el?.style.setProperty('background', value, 'important');
  }
  if (!live) return;
  for (const swatch of doc.querySelectorAll<HTMLElement>('.live-swatch')) {
    const on = CHROMA_COLOURS[swatch.dataset.chroma as Chroma] === colour;
    swatch.classList.toggle('active', on);
    swatch.setAttribute('aria-pressed', on ? 'true' : 'false');
  }
}

export function wireLiveToolbar(
  doc: Document,
  bridge: Bridge,
  native: boolean,
  params: ObsParams,
  settings: () => AppSettings,
): void {
  doc.title = 'Purrlin Live';
  doc.body.classList.add('live-mode');
  doc.getElementById('live-toolbar')?.classList.remove('hidden');
  doc.addEventListener('contextmenu', (e) => e.preventDefault());
  for (const swatch of doc.querySelectorAll<HTMLElement>('.live-swatch')) {
    swatch.addEventListener('click', () => {
      const word = chromaWord(swatch.dataset.chroma);
      if (!word) return;
      chosen = word;
      applyBackground(doc, true, params, settings());
      if (!native) return;
      // Only the colour is named as changed: the address's stand-ins are not the user's settings.
      void bridge
        .invoke('update_settings', {
          patch: { ...settings(), liveChromaColor: word },
          changed: ['liveChromaColor'],
        })
        .catch((e) => console.error('[Purrlin Live] Failed to persist chroma color:', e));
    });
  }
  doc.getElementById('live-close-btn')?.addEventListener('click', () => {
    if (native) void bridge.invoke('close_live_capture_window').catch(() => window.close());
    else window.close();
  });
  doc.addEventListener('mousedown', (e) => {
    const target = e.target as HTMLElement | null;
    if (e.button !== 0 || target?.closest('button')) return;
    void bridge.startWindowDrag().catch(() => {});
  });
}
