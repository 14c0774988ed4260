// The fishing game's tool bar and crown choice as page elements: their style, their content and,
// in 3D, where the bar sits under the pond.

import { KEYS_PER_CAST, type FishingSnapshot } from './fishingState';

type Translate = (key: string, values?: Record<string, string | number>) => string;

const STYLE_ID = 'purrlin-fishing-desktop-style';
const STYLE = `
.pl-fish-topbar-inner{display:flex;align-items:center;gap:6px;padding:3px 8px;border-radius:999px;
background:rgba(15,19,30,.88);backdrop-filter:blur(6px);color:#e2e8f0;font:600 11px system-ui,sans-serif;
white-space:nowrap;user-select:none}
.pl-fish-drag-handle{cursor:grab;opacity:.8}
.pl-fish-casts-pill{padding:1px 6px;border-radius:999px;background:rgba(212,240,68,.16);color:#d4f044}
.pl-fish-casts-pill.empty{background:rgba(251,113,133,.22);color:#fb7185}
.pl-fish-typing-prog{color:#cbd5e1}
.pl-fish-lucky-tag{color:#ffd43b}
.pl-fish-exit-btn{border:0;border-radius:999px;padding:1px 7px;background:rgba(251,113,133,.2);
color:#fecdd3;font:inherit;cursor:pointer}
.pl-crown-choice-inner{display:flex;flex-direction:column;align-items:center;gap:6px;padding:8px 10px;
border-radius:12px;background:rgba(15,19,30,.92);border:1px solid rgba(255,212,59,.6);color:#ffd43b;
font:600 12px system-ui,sans-serif;white-space:nowrap}
.pl-crown-choice-inner .row{display:flex;gap:6px}
.pl-crown-choice-btn{border:0;border-radius:999px;padding:3px 10px;font:600 11px system-ui,sans-serif;
cursor:pointer}
.pl-crown-choice-btn.wear{background:#ffd43b;color:#3b2a00}
.pl-crown-choice-btn.skip{background:rgba(203,213,225,.2);color:#e2e8f0}
`;

export function ensureFishingStyle(doc: Document): void {
  if (doc.getElementById(STYLE_ID)) return;
  const el = doc.createElement('style');
  el.id = STYLE_ID;
  el.textContent = STYLE;
  doc.head.append(el);
}

/** The tool bar: drag handle, casts, typing progress, lucky casts and the exit. */
export function barContent(
  doc: Document,
  s: FishingSnapshot,
  tr: Translate,
  onExit: () => void,
): HTMLElement {
  const span = (cls: string, text: string, title?: string) => {
    const el = doc.createElement('span');
    el.className = cls;
    el.textContent = text;
    if (title) el.title = title;
    return el;
  };
  const inner = doc.createElement('div');
  inner.className = 'pl-fish-topbar-inner';
  inner.append(span('pl-fish-drag-handle', '✥', tr('fishing.bar_drag_title')));
  const focus = s.ruleMode === 'focus';
  const casts = span(
    'pl-fish-casts-pill',
    focus ? `🎣 ×${s.fishingCasts}` : '🎣 ∞',
    focus
      ? tr('fishing.bar_casts_title', { keys: KEYS_PER_CAST })
      : tr('fishing.bar_casts_casual_title'),
  );
  casts.classList.toggle('empty', focus && s.fishingCasts <= 0);
  inner.append(casts);
  if (focus) inner.append(span('pl-fish-typing-prog', `${s.typingProgress}/${KEYS_PER_CAST}`));
  if (s.luckyCastsLeft > 0) inner.append(span('pl-fish-lucky-tag', `✨${s.luckyCastsLeft}`));
  const exit = doc.createElement('button');
  exit.type = 'button';
  exit.className = 'pl-fish-exit-btn';
  exit.textContent = tr('fishing.bar_exit');
  exit.title = tr('fishing.bar_exit_title');
  exit.addEventListener('click', onExit);
  inner.append(exit);
  return inner;
}

/** The crown choice: wear the won crown now, or keep it in the bag (`choose(false)`). */
export function crownChoiceContent(
  doc: Document,
  first: boolean,
  tr: Translate,
  choose: (wear: boolean) => void,
): HTMLElement {
  const inner = doc.createElement('div');
  inner.className = 'pl-crown-choice-inner';
  const label = doc.createElement('span');
  label.textContent = tr(first ? 'fishing.crown_choice_first' : 'fishing.crown_choice_repeat', {
    casts: 20,
  });
  label.title = tr('fishing.crown_choice_title');
  const row = doc.createElement('div');
  row.className = 'row';
  const button = (cls: string, key: string, wear: boolean) => {
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = `pl-crown-choice-btn ${cls}`;
    b.textContent = tr(key);
    b.addEventListener('click', () => choose(wear));
    return b;
  };
  row.append(
    button('wear', 'fishing.crown_wear_now', true),
    button('skip', 'fishing.crown_keep_bag', false),
  );
  inner.append(label, row);
  return inner;
}

/**
 * Lays the bar under the pond's front edge (`front`, in CSS pixels), shrunk to fit and kept on
 * screen, with the crown choice below it or, without room, above.
 */
export function layoutBar(
  bar: HTMLElement,
  choice: HTMLElement | null,
  front: { x: number; y: number },
  width: number,
  height: number,
): void {
  const bw = bar.offsetWidth || 180;
  const scale = bw > width - 10 ? Math.min(1, Math.max(0.52, (width - 10) / bw)) : 1;
  const top = Math.round(Math.min(height - (34 * scale + 4), Math.max(height * 0.62, front.y + 8)));
  const half = (bw * scale) / 2;
  const left = Math.round(Math.min(width - 5 - half, Math.max(5 + half, front.x)));
  const key = `${top}|${left}|${scale.toFixed(3)}`;
  if (bar.dataset.layout === key) return;
  bar.dataset.layout = key;
  bar.style.top = `${top}px`;
  bar.style.left = `${left}px`;
  bar.style.transform = `translateX(-50%) scale(${scale.toFixed(3)})`;
  bar.style.transformOrigin = 'top center';
  if (choice) {
    const below = top + 34 < height - 34;
    choice.style.top = `${below ? top + 34 : top - 36}px`;
    choice.style.left = `${left}px`;
    choice.style.transform = `translate(-50%, ${below ? '0' : '-100%'}) scale(${Math.max(0.56, scale).toFixed(3)})`;
  }
}
