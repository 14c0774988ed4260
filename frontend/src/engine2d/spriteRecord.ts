// A wardrobe sprite skin's record, read into one of two shapes: an anime chibi (three portrait
// layers drawn like the whale) or a layered puppet (up to thirteen named images). The signature
// decides whether a record handed in again needs its images loaded again.

type Json = Record<string, unknown>;
const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const num = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const text = (v: unknown) => (typeof v === 'string' ? v : '');

export const PUPPET_LAYERS = [
  'tail',
  'base',
  'eyes',
  'privacy',
  'sleep',
  'happy',
  'blink',
  'overlay',
  'leftPaw',
  'leftPawMouse',
  'leftPawDown',
  'rightPaw',
  'rightPawDown',
] as const;
export type PuppetLayerName = (typeof PUPPET_LAYERS)[number];

export interface SpriteLayer {
  src: string;
  assetId: string;
  x: number;
  y: number;
  scale: number;
  pivotX: number;
  pivotY: number;
  restDeg: number | null;
  tapDeg: number | null;
}

export interface SleevePalette {
  top: string;
  mid: string;
  bright: string;
  cuff: string;
  rib: string;
  outline: string;
  skin: string;
}

export const DEFAULT_SLEEVES: SleevePalette = {
  top: '#f3a9be',
  mid: '#fac2d1',
  bright: '#fbc9d6',
  cuff: '#f4b3c5',
  rib: 'rgba(218, 128, 152, 0.50)',
  outline: '#4c292e',
  skin: '#fde7df',
};

export interface ChibiSkin {
  kind: 'chibi';
  base: string;
  blink: string;
  happy: string;
  sleeves: SleevePalette;
  signature: string;
}

export interface PuppetSkin {
  kind: 'puppet';
  layers: Partial<Record<PuppetLayerName, SpriteLayer>>;
  breathAmp: number;
  mouse: { bodyShiftRatio: number | null; reachX: number; reachY: number; tiltDeg: number };
  showKeyboard: boolean;
  signature: string;
}

function readLayer(v: unknown): SpriteLayer | null {
  if (!isObj(v)) return null;
  const src = text(v.dataUrl) || text(v.url);
  if (!src) return null;
  const deg = (d: unknown) => (typeof d === 'number' && Number.isFinite(d) ? d : null);
  return {
    src,
    assetId: text(v.assetId),
    x: num(v.x, 0),
    y: num(v.y, 0),
    scale: num(v.scale, 1),
    pivotX: num(v.pivotX, 0.5),
    pivotY: num(v.pivotY, 0.5),
    restDeg: deg(v.restDeg),
    tapDeg: deg(v.tapDeg),
  };
}

/** The record as a chibi or a puppet, or null when it draws nothing (the drawn cat stays). */
export function readSpriteRecord(record: unknown, badgeUrl = ''): ChibiSkin | PuppetSkin | null {
  if (!isObj(record)) return null;
  const layers = isObj(record.layers) ? record.layers : {};
  const chibi = isObj(record.animeChibi) ? record.animeChibi : null;
  if (chibi && chibi.enabled === true) {
    const base = readLayer(layers.base)?.src ?? '';
    if (!base) return null;
    const blink = readLayer(layers.blink)?.src ?? '';
    const happy = readLayer(layers.happy)?.src ?? '';
    const pal = isObj(chibi.sleevePalette) ? chibi.sleevePalette : {};
    const sleeves = { ...DEFAULT_SLEEVES };
    for (const k of Object.keys(sleeves) as (keyof SleevePalette)[])
      if (typeof pal[k] === 'string' && pal[k]) sleeves[k] = pal[k] as string;
    return {
      kind: 'chibi',
      base,
      blink: blink || base,
      happy: happy || base,
      sleeves,
      signature: [
        'chibi',
        base.length,
        base.slice(0, 48),
        blink.length,
        happy.length,
        badgeUrl.length,
      ].join('|'),
    };
  }
  const kept: Partial<Record<PuppetLayerName, SpriteLayer>> = {};
  for (const name of PUPPET_LAYERS) {
    const l = readLayer(layers[name]);
    if (l) kept[name] = l;
  }
  const names = Object.keys(kept).sort() as PuppetLayerName[];
  if (names.length === 0) return null;
  const m = isObj(record.mouse) ? record.mouse : {};
  return {
    kind: 'puppet',
    layers: kept,
    breathAmp: num(record.breathAmp, 0.025),
    mouse: {
      bodyShiftRatio: typeof m.bodyShiftRatio === 'number' ? m.bodyShiftRatio : null,
      reachX: num(m.reachX, 0.35),
      reachY: num(m.reachY, 0.35),
      tiltDeg: num(m.tiltDeg, 16),
    },
    showKeyboard: record.showNiloKeyboard !== false,
    signature: names
      .map((n) => {
        const l = kept[n]!;
        const src = l.src.startsWith('data:') ? String(l.src.length) : l.src;
        return `${n}:${l.assetId}:${src}`;
      })
      .join(','),
  };
}

/**
 * Images loaded by name for one record. A load that finishes after `drop` (a newer record) is
 * ignored; each image that arrives calls `loaded`.
 */
export class SpriteImages<K extends string> {
  readonly images: Partial<Record<K, HTMLImageElement>> = {};
  private dropped = false;

  constructor(sources: Partial<Record<K, string>>, loaded: () => void) {
    if (typeof Image === 'undefined') return;
    for (const [name, src] of Object.entries(sources) as [K, string][]) {
      if (!src) continue;
      const img = new Image();
      img.decoding = 'async';
      // Hair and frill are cut from the pixels, so a remote picture must not taint the canvas.
      if (!src.startsWith('data:')) img.crossOrigin = 'anonymous';
      img.onload = () => {
        if (this.dropped) return;
        this.images[name] = img;
        loaded();
      };
      img.src = src;
    }
  }

  drop(): void {
    this.dropped = true;
  }
}
