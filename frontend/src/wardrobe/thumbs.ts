// Wardrobe thumbnails: a cat drawn in a hidden engine (2D, or 3D while WebGL works) with its worn
// set, or an uploaded picture, cropped to the drawn pixels in a small square. One render at a
// time; the hidden engines go 450 ms after the last one.

import type { CatSkinConfig } from '../models/catModel';
import type { ThumbJob, ThumbRenderer } from './page';

type Json = Record<string, unknown>;

/** The drawn part of a canvas, fitted into a size x size square with a margin; none when empty. */
export function cropToThumb(src: HTMLCanvasElement, size: number, margin: number): string | null {
  const w = src.width,
    h = src.height;
  if (w < 2 || h < 2) return null;
  let data: Uint8ClampedArray;
  try {
    const copy = document.createElement('canvas');
    copy.width = w;
    copy.height = h;
    const c = copy.getContext('2d');
    if (!c) return null;
    c.drawImage(src, 0, 0);
    data = c.getImageData(0, 0, w, h).data;
  } catch {
    return null;
  }
  let x0 = w,
    y0 = h,
    x1 = -1,
    y1 = -1;
  for (let y = 0; y < h; y += 2)
    for (let x = 0; x < w; x += 2)
      if (data[(y * w + x) * 4 + 3]! > 14) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
  if (x1 < 0) return null;
  x0 = Math.max(0, x0 - 2);
  y0 = Math.max(0, y0 - 2);
  x1 = Math.min(w - 1, x1 + 2);
  y1 = Math.min(h - 1, y1 + 2);
  const bw = x1 - x0 + 1,
    bh = y1 - y0 + 1;
  const room = size * (1 - 2 * margin);
  const k = Math.min(room / bw, room / bh);
  const out = document.createElement('canvas');
  out.width = out.height = size;
  const o = out.getContext('2d');
  if (!o) return null;
  o.imageSmoothingEnabled = true;
  o.imageSmoothingQuality = 'high';
  o.drawImage(src, x0, y0, bw, bh, (size - bw * k) / 2, (size - bh * k) / 2, bw * k, bh * k);
  const webp = out.toDataURL('image/webp', 0.84);
  return webp.startsWith('data:image/webp') ? webp : out.toDataURL('image/png');
}

const frame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));
const wait = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

function hiddenCanvas(): HTMLCanvasElement {
  const host = document.createElement('div');
  host.style.cssText =
    'position:fixed;left:-9999px;top:-9999px;width:300px;height:300px;pointer-events:none;';
  const c = document.createElement('canvas');
  c.width = c.height = 300;
  c.style.cssText = 'width:300px;height:300px;';
  host.append(c);
  document.body.append(host);
  return c;
}

async function loadImage(url: string): Promise<HTMLImageElement | null> {
  const img = new Image();
  img.src = url;
  try {
    await img.decode();
    return img;
  } catch {
    return null;
  }
}

interface Engine {
  setCatAppearance?(id: string, cat: CatSkinConfig): void;
  setCatSkin?(cat: CatSkinConfig): void;
  setHeadphones(on: boolean): void;
  setNameTag?(state: unknown): void;
  resize(): void;
  start(): void;
  stop(): void;
  renderSnapshot?(): void;
  onAfterRender?: (() => void) | null;
  accessoryFrame?(): unknown;
  dispose?(): void;
  showKeyBubbles: boolean;
}

export class WardrobeThumbs implements ThumbRenderer {
  private readonly cache = new Map<string, string>();
  private queue: Promise<unknown> = Promise.resolve();
  private teardown: ReturnType<typeof setTimeout> | undefined;
  private e2d: { engine: Engine; canvas: HTMLCanvasElement } | null = null;
  private e3d: {
    engine: Engine;
    canvas: HTMLCanvasElement;
    stage: { apply(set: Json): void };
  } | null = null;
  private no3d = false;

  render(key: string, job: ThumbJob): Promise<string | null> {
    const hit = this.cache.get(key);
    if (hit) return Promise.resolve(hit);
    const run = this.queue.then(async () => {
      clearTimeout(this.teardown);
      if (this.cache.has(key)) return this.cache.get(key)!;
      let url: string | null = null;
      try {
        url = await this.draw(job);
      } catch (e) {
        console.warn('Wardrobe thumb render failed for', key, e);
      }
      if (url) this.cache.set(key, url);
      await frame();
      this.teardown = setTimeout(() => this.release(), 450);
      return url;
    });
    this.queue = run.catch(() => null);
    return run;
  }

  invalidate(key: string): void {
    this.cache.delete(key);
  }

  private async draw(job: ThumbJob): Promise<string | null> {
    if (job.kind === 'image') {
      const img = await loadImage(job.dataUrl);
      if (!img) return null;
      const c = document.createElement('canvas');
      c.width = Math.min(256, Math.max(32, img.naturalWidth || 128));
      c.height = Math.min(256, Math.max(32, img.naturalHeight || 128));
      c.getContext('2d')?.drawImage(img, 0, 0, c.width, c.height);
      return cropToThumb(c, 128, 0.08);
    }
    if (job.kind !== 'cat') return null;
    const set = job.loadout;
    if (job.mode === '3d' && !this.no3d) {
      const h = await this.host3d();
      if (h) {
        h.engine.setCatSkin?.(job.skin);
        h.stage.apply(job.skin.id === 'rivad' || job.skin.id === 'fintoro' ? {} : set);
        h.engine.resize();
        h.engine.start();
        for (let i = 0; i < 3; i++) await frame();
        h.engine.renderSnapshot?.();
        const url = cropToThumb(h.canvas, 160, 0.07);
        h.engine.stop();
        return url;
      }
    }
    const h = await this.host2d();
    const { drawAccessories2D } = await import('./accessories2d');
    h.engine.setCatAppearance?.(job.skin.id, job.skin);
    h.engine.setHeadphones(false);
    h.engine.setNameTag?.({ enabled: false, collarEnabled: false, name: '' });
    h.engine.onAfterRender = () => {
      const f = h.engine.accessoryFrame?.();
      if (f) drawAccessories2D(f as never, set as Json, 0, false);
    };
    h.engine.resize();
    h.engine.start();
    for (let i = 0; i < 4; i++) await frame();
    const url = cropToThumb(h.canvas, 160, 0.07);
    h.engine.stop();
    h.engine.onAfterRender = null;
    return url;
  }

  private async host2d() {
    if (!this.e2d) {
      const m = await import('../engine2d');
      const canvas = hiddenCanvas();
      const engine = new m.PurrlinEngine(canvas, { embedded: true }) as unknown as Engine;
      engine.showKeyBubbles = false;
      this.e2d = { engine, canvas };
    }
    return this.e2d;
  }

  private async host3d() {
    if (this.e3d) return this.e3d;
    try {
      const [m, s] = await Promise.all([import('../engine3d'), import('./accessories3d')]);
      const canvas = hiddenCanvas();
      const engine = new m.PurrlinEngine3D(canvas, { embedded: true }) as unknown as Engine;
      engine.showKeyBubbles = false;
      const stage = new s.AccessoryStage3D(engine as never);
      this.e3d = { engine, canvas, stage };
      return this.e3d;
    } catch (e) {
      console.warn('Wardrobe 3D thumbnails off:', e);
      this.no3d = true;
      return null;
    }
  }

  private release(): void {
    for (const h of [this.e2d, this.e3d]) {
      if (!h) continue;
      h.engine.stop();
      h.engine.dispose?.();
      h.canvas.parentElement?.remove();
    }
    this.e2d = null;
    this.e3d = null;
  }
}
