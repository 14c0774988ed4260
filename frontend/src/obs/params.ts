// The overlay page's address: its mode, the chroma colours and the query parameters that stand in
// for settings of the same meaning.

import { isLayoutId } from '../models/keyboardLayouts';
import { normalizeTagMaterial, sanitizeTagName } from '../models/nameTag';
import type { AppSettings } from '../models/records.gen';
import { normalize as normalizeAnchor, type EyeAnchor } from '../models/eyeAnchor';

export type Chroma = 'blue' | 'green' | 'magenta';
export const CHROMA_COLOURS: Record<Chroma, string> = {
  blue: '#0047ff',
  green: '#00b140',
  magenta: '#ff00ff',
};

export function chromaWord(value: unknown): Chroma | null {
  if (typeof value !== 'string') return null;
  const v = value.trim().toLowerCase();
  return v === 'blue' || v === 'green' || v === 'magenta' ? v : null;
}

export interface ObsParams {
  live: boolean;
  anchor: EyeAnchor | null;
  bg: Chroma | null;
  scale: number | null;
  hat: boolean;
  /** Settings the address sets, applied over every settings record received. */
  settings: Partial<AppSettings>;
  /** A name tag for the shown cat. */
  nametag: string | null;
  tagmat: string | null;
  collarGiven: boolean;
}

const pick = (v: string | null, allowed: readonly string[]): string | null => {
  const t = v?.trim().toLowerCase() ?? '';
  return allowed.includes(t) ? t : null;
};

export function readParams(search: string): ObsParams {
  const q = new URLSearchParams(search);
  const live = q.get('live') === '1' || q.get('live') === 'true';
  let anchor: EyeAnchor | null = null;
  for (const key of ['anchor', 'pos', 'eyeAnchor']) {
    anchor = normalizeAnchor(q.get(key));
    if (anchor) break;
  }
  const s: Partial<AppSettings> = {};
  const breed = q.get('breed')?.trim();
  if (breed) s.catBreed = breed;
  const mode = pick(q.get('mode'), ['3d', '3d-flat', '2d']);
  if (mode) s.renderMode = mode === '2d' ? '2d' : '3d';
  const collar = pick(q.get('collar'), ['none', 'red', 'blue', 'pink', 'green']);
  if (collar) s.collarColor = collar;
  const lang = q.get('lang')?.trim();
  if (lang) s.language = lang;
  const headphones = pick(q.get('headphones'), ['auto', 'on', 'off']);
  if (headphones) s.headphoneMode = headphones;
  const tablet = pick(q.get('tablet'), ['auto', 'mouse', 'tablet']);
  if (tablet) s.tabletMode = tablet;
  const gamepad = pick(q.get('gamepad'), ['auto', 'off', 'on']);
  if (gamepad) s.gamepadMode = gamepad;
  const layout = q.get('layout')?.trim();
  if (layout && isLayoutId(layout)) s.keyboardLayout = layout;
  const orient = pick(q.get('orient'), ['viewer', 'cat']);
  if (orient) s.keyboardOrientation = orient;
  if (q.has('bubbles')) {
    const b = q.get('bubbles');
    s.showKeyBubbles = !(b === '0' || b === 'false');
  }
  const rawScale = q.get('scale');
  const n = rawScale === null || rawScale.trim() === '' ? NaN : Number(rawScale);
  const tagText = q.has('nametag') ? sanitizeTagName(q.get('nametag')) : '';
  return {
    live,
    anchor,
    bg: chromaWord(q.get('bg')),
    scale: Number.isFinite(n) ? Math.min(2, Math.max(0.2, n)) : null,
    hat: q.get('hat')?.trim().toLowerCase() === 'santa',
    settings: s,
    nametag: tagText || null,
    tagmat: q.has('tagmat') ? normalizeTagMaterial(q.get('tagmat')) : null,
    collarGiven: collar !== null,
  };
}

/** A received settings record as the overlay shows it: the address wins, the scale is its own. */
export function effectiveSettings(received: AppSettings, p: ObsParams): AppSettings {
  const s: AppSettings = { ...received, ...p.settings, scale: p.scale ?? 1 };
  if (p.anchor) s.obsEyeAnchor = p.anchor;
  if (p.nametag !== null || p.tagmat !== null) {
    const breed = s.catBreed || 'black';
    const tags = { ...(s.catNameTags ?? {}) };
    const was = tags[breed];
    tags[breed] = {
      hidden: false,
      name: p.nametag ?? was?.name ?? '',
      material: p.tagmat ?? was?.material ?? 'silver',
    };
    s.catNameTags = tags;
    if (p.nametag !== null && !p.collarGiven && (s.collarColor ?? 'none') === 'none')
      s.collarColor = 'red';
  }
  return s;
}
