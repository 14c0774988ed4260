// The header's icons, drawn here: 16-unit strokes in the text colour.

const svg = (body: string) =>
  `<svg viewBox="0 0 16 16" width="15" height="15" fill="none" stroke="currentColor" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${body}</svg>`;

const SPEAKER = '<path d="M2.5 6h2.5l3.5-3v10l-3.5-3h-2.5z"/>';

export const ICONS = {
  speaker: svg(`${SPEAKER}<path d="M11 5.5a3.5 3.5 0 0 1 0 5M12.8 3.8a6 6 0 0 1 0 8.4"/>`),
  muted: svg(`${SPEAKER}<path d="M11 6l3.5 4M14.5 6L11 10"/>`),
  locked: svg(
    '<rect x="3" y="7" width="10" height="7" rx="1.5"/><path d="M5.5 7V5a2.5 2.5 0 0 1 5 0v2"/>',
  ),
  unlocked: svg(
    '<rect x="3" y="7" width="10" height="7" rx="1.5"/><path d="M5.5 7V5a2.5 2.5 0 0 1 4.9-.7"/>',
  ),
  diagnose: svg(
    '<path d="M8 1.8l5 2v4c0 3-2.2 5.3-5 6.4-2.8-1.1-5-3.4-5-6.4v-4z"/><path d="M8 5.5v3M8 10.8v.2"/>',
  ),
  close: svg('<path d="M4 4l8 8M12 4l-8 8"/>'),
} as const;
