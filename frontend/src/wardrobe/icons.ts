// Hand-drawn SVG icons for the wardrobe's pickers and the accessory tiles that have no picture yet.

import { getAccessoryMeta } from './catalog';

/** Colours enter SVG text only as letters, digits and the few marks a CSS colour needs. */
export function safeColour(c: unknown, fallback: string): string {
  const s = typeof c === 'string' ? c.replace(/[^A-Za-z0-9#(),.% -]/g, '') : '';
  return s.trim() || fallback;
}

const svg = (size: number, body: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${size} ${size}" width="${size}" height="${size}">${body}</svg>`;

const COLLARS: Record<string, [string, string, string]> = {
  none: ['#3a4152', '#555f76', '#68738c'],
  red: ['#e1424c', '#9f202a', '#f4c84a'],
  blue: ['#3f8cff', '#2359b3', '#f4c84a'],
  pink: ['#f272ad', '#b53f79', '#ffe07c'],
  green: ['#43cb77', '#24864b', '#f4c84a'],
};

export function collarIconSvg(colour: string): string {
  const [strap, line, bell] = COLLARS[colour] ?? COLLARS.none!;
  const off = !(colour in COLLARS) || colour === 'none';
  return svg(
    64,
    `<g opacity="${off ? 0.55 : 1}"><path d="M8 22 Q32 44 56 22" fill="none" stroke="${line}" stroke-width="11" stroke-linecap="round"/>` +
      `<path d="M8 22 Q32 44 56 22" fill="none" stroke="${strap}" stroke-width="8" stroke-linecap="round"/>` +
      `<circle cx="32" cy="42" r="8" fill="${bell}" stroke="${line}" stroke-width="2"/><path d="M28 45 h8" stroke="${line}" stroke-width="2"/></g>` +
      (off
        ? `<path d="M12 52 L52 12" stroke="${line}" stroke-width="4" stroke-linecap="round"/>`
        : ''),
  );
}

const MATERIALS: Record<string, [string, string, string]> = {
  silver: ['#cfd7e3', '#7f8ca0', '#ffffff'],
  gold: ['#e9c367', '#9f7827', '#fff4cb'],
  rose: ['#dfa69c', '#9a5d54', '#ffe3dd'],
  cobalt: ['#3d68c4', '#1d3a7d', '#9cc2ff'],
  obsidian: ['#2a2f3a', '#555e70', '#8c99b2'],
  cream: ['#f3ebd8', '#b8a88a', '#ffffff'],
  crimson: ['#be3438', '#77171b', '#ff9c9e'],
};

export function tagMaterialIconSvg(material: string, enabled: boolean): string {
  const [fill, line, glint] = MATERIALS[material] ?? MATERIALS.silver!;
  return svg(
    64,
    `<g opacity="${enabled ? 1 : 0.5}"><circle cx="32" cy="12" r="6" fill="none" stroke="${line}" stroke-width="3"/>` +
      `<path d="M14 36 Q26 20 42 30 L54 22 L52 36 L54 50 L42 42 Q26 52 14 36 Z" fill="${fill}" stroke="${line}" stroke-width="2.5" stroke-linejoin="round"/>` +
      `<path d="M20 33 Q26 28 32 29" fill="none" stroke="${glint}" stroke-width="2.5" stroke-linecap="round"/></g>`,
  );
}

export function headsetIconSvg(mode: string): string {
  const [a, b] =
    mode === 'on'
      ? ['#d4f044', '#52f7d4']
      : mode === 'auto'
        ? ['#9fd952', '#57c2b0']
        : ['#566075', '#566075'];
  return svg(
    64,
    `<path d="M12 38 Q12 10 32 10 Q52 10 52 38" fill="none" stroke="#2b3242" stroke-width="6" stroke-linecap="round"/>` +
      `<rect x="6" y="32" width="14" height="22" rx="6" fill="#2b3242" stroke="${a}" stroke-width="2.5"/>` +
      `<rect x="44" y="32" width="14" height="22" rx="6" fill="#2b3242" stroke="${b}" stroke-width="2.5"/>`,
  );
}

export function rivadIconSvg(): string {
  return svg(
    100,
    `<ellipse cx="50" cy="58" rx="40" ry="32" fill="#f8df49" stroke="#a88f1c" stroke-width="3"/>` +
      `<circle cx="32" cy="34" r="13" fill="#ffffff" stroke="#a88f1c" stroke-width="3"/><circle cx="68" cy="34" r="13" fill="#ffffff" stroke="#a88f1c" stroke-width="3"/>` +
      `<circle cx="34" cy="36" r="5" fill="#1d1d1d"/><circle cx="66" cy="36" r="5" fill="#1d1d1d"/>` +
      `<ellipse cx="26" cy="64" rx="7" ry="4" fill="#f49ab0"/><ellipse cx="74" cy="64" rx="7" ry="4" fill="#f49ab0"/>` +
      `<path d="M36 66 Q50 78 64 66" fill="none" stroke="#5b4a12" stroke-width="3.5" stroke-linecap="round"/>`,
  );
}

/** The preview shapes of the built-in accessories on a 100 x 100 view box. */
function accessoryBody(id: string, c: string, a: string): string {
  switch (id) {
    case 'witch-hat':
      return `<ellipse cx="50" cy="76" rx="40" ry="9" fill="${c}"/><path d="M30 74 Q38 40 50 26 Q58 16 72 12 Q62 30 66 74 Z" fill="${c}"/><rect x="32" y="62" width="34" height="8" fill="${a}"/><rect x="45" y="60" width="10" height="12" rx="2" fill="none" stroke="#ffe066" stroke-width="2.5"/>`;
    case 'beret':
      return `<ellipse cx="50" cy="58" rx="38" ry="18" fill="${c}" transform="rotate(-9 50 58)"/><rect x="48" y="34" width="4" height="9" rx="2" fill="${c}"/><circle cx="30" cy="60" r="4" fill="${a}"/>`;
    case 'sprout':
      return `<path d="M50 84 Q52 64 50 50" fill="none" stroke="${c}" stroke-width="5" stroke-linecap="round"/><ellipse cx="36" cy="46" rx="15" ry="7" fill="${c}" transform="rotate(-24 36 46)"/><ellipse cx="64" cy="46" rx="15" ry="7" fill="${a}" transform="rotate(24 64 46)"/>`;
    case 'halo':
      return `<ellipse cx="50" cy="50" rx="34" ry="11" fill="none" stroke="${c}" stroke-width="7"/><ellipse cx="50" cy="50" rx="34" ry="11" fill="none" stroke="${a}" stroke-width="2"/>`;
    case 'straw-hat':
      return `<ellipse cx="50" cy="66" rx="44" ry="12" fill="${c}"/><path d="M26 64 Q26 34 50 34 Q74 34 74 64 Z" fill="${c}" stroke="#b8944a" stroke-width="1.5"/><rect x="27" y="54" width="46" height="7" fill="${a}"/>`;
    case 'fish-clip':
      return `<ellipse cx="46" cy="50" rx="24" ry="13" fill="${c}"/><path d="M68 50 L86 38 L86 62 Z" fill="${a}"/><circle cx="34" cy="47" r="3" fill="#151720"/>`;
    case 'chef-hat':
      return `<rect x="30" y="58" width="40" height="20" rx="3" fill="${c}" stroke="${a}" stroke-width="2"/><circle cx="36" cy="46" r="14" fill="${c}" stroke="${a}" stroke-width="1.5"/><circle cx="64" cy="46" r="14" fill="${c}" stroke="${a}" stroke-width="1.5"/><circle cx="50" cy="36" r="17" fill="${c}" stroke="${a}" stroke-width="1.5"/>`;
    case 'bucket-hat':
      return `<path d="M34 36 L66 36 L72 62 L28 62 Z" fill="${c}"/><path d="M14 70 Q50 54 86 70 L80 74 Q50 62 20 74 Z" fill="${c}"/><rect x="31" y="52" width="38" height="7" fill="${a}"/>`;
    case 'pixel-shades':
      return `<rect x="8" y="38" width="84" height="7" fill="#111218"/><rect x="14" y="45" width="30" height="7" fill="#111218"/><rect x="56" y="45" width="30" height="7" fill="#111218"/><rect x="18" y="52" width="22" height="6" fill="#111218"/><rect x="60" y="52" width="22" height="6" fill="#111218"/><rect x="20" y="46" width="5" height="4" fill="#ffffff"/><rect x="62" y="46" width="5" height="4" fill="#ffffff"/>`;
    case 'round-glasses':
      return `<circle cx="30" cy="50" r="16" fill="#9fdcff" fill-opacity="0.35" stroke="#e6be5a" stroke-width="4"/><circle cx="70" cy="50" r="16" fill="#9fdcff" fill-opacity="0.35" stroke="#e6be5a" stroke-width="4"/><path d="M46 48 Q50 44 54 48" fill="none" stroke="#e6be5a" stroke-width="3"/>`;
    case 'heart-blush':
      return `<ellipse cx="26" cy="56" rx="14" ry="8" fill="#ff7fa8"/><ellipse cx="74" cy="56" rx="14" ry="8" fill="#ff7fa8"/><path d="M40 36 l3 6 6 1 -5 4 1 6 -5 -3 -5 3 1 -6 -5 -4 6 -1 Z" fill="#ffe27a"/>`;
    case 'red-bowtie':
      return `<path d="M50 50 L16 30 L16 70 Z" fill="${c}"/><path d="M50 50 L84 30 L84 70 Z" fill="${c}"/><circle cx="50" cy="50" r="9" fill="${a}"/>`;
    default:
      return id.startsWith('community:')
        ? `<path d="M20 70 L24 34 L38 50 L50 28 L62 50 L76 34 L80 70 Z" fill="${c}" stroke="${a}" stroke-width="3" stroke-linejoin="round"/>`
        : `<circle cx="50" cy="50" r="24" fill="${c}"/>`;
  }
}

export function accessoryIconSvg(id: string, colour?: unknown, accent?: unknown): string {
  if (id === 'headset') return headsetIconSvg('on');
  const meta = getAccessoryMeta(id);
  const c = safeColour(colour, meta?.color ?? '#3d2c5e');
  const a = safeColour(accent, meta?.accent ?? '#f5c842');
  return svg(100, accessoryBody(id, c, a));
}

/** The catalog entry's preview in its default colours. */
export function renderAccessoryThumbSvg(entry: { id: string }): string {
  return accessoryIconSvg(entry.id);
}

export function svgDataUrl(svgText: string): string {
  return 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svgText);
}
