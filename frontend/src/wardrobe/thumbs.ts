// Wardrobe thumbnails: a cat drawn in a hidden engine (2D, or 3D while WebGL works) with its worn
// set, or an uploaded picture, cropped to the drawn pixels in a small square. One render at a
// time; the hidden engines go 450 ms after the last one.

import type * as THREE from 'three';
import type { CatSkinConfig } from '../models/catModel';
import type { ThumbJob, ThumbRenderer } from './page';
import { hasAnyCustomParts, partImage, PART_NAMES } from './partTemplates';
import { plazaCharacterOf } from './plazaSkin';

type Json = Record<string, unknown>;
type Listener = (url: string | null) => void;

const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);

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

/** How each accessory is turned for its picture (about x, about y) and how much it fills. */
const ACC_VIEWS: Record<string, [number, number, number]> = {
  'witch-hat': [0.22, -0.32, 0.8],
  beret: [0.26, 0.34, 0.78],
  sprout: [0.2, 0.3, 0.76],
  halo: [0.42, 0.16, 0.76],
  'straw-hat': [0.28, -0.44, 0.82],
  'fish-clip': [0.12, -0.22, 0.76],
  'chef-hat': [0.22, 0.24, 0.8],
  'bucket-hat': [0.24, 0.22, 0.8],
  'pixel-shades': [0.2, -0.5, 0.82],
  'round-glasses': [0.2, -0.48, 0.82],
  'heart-blush': [0.12, 0.16, 0.74],
  'red-bowtie': [0.38, -0.32, 0.82],
  headset: [0.16, 0.44, 0.82],
};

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

type CatJob = Extract<ThumbJob, { kind: 'cat' }>;

interface Engine {
  setCatAppearance?(id: string, cat: CatSkinConfig): void;
  setPlazaSprite2D?(record: unknown): void;
  setPlazaCustomCharacter?(character: unknown): void;
  readonly activeCustomAdapter?: { isReady?(): boolean } | null;
  setCatSkin?(cat: CatSkinConfig): void;
  setHeadphones(on: boolean): void;
  setNameTag?(state: unknown): void;
  resize(): void;
  start(): void;
  stop(): void;
  renderSnapshot?(): void;
  onAfterRender?: (() => void) | null;
  accessoryFrame?(): unknown;
  partsFrame?(): unknown;
  dispose?(): void;
  showKeyBubbles: boolean;
}

export class WardrobeThumbs implements ThumbRenderer {
  private readonly cache = new Map<string, string>();
  /** Jobs not answered yet, by key, with everyone waiting for them; run first in, first out. */
  private readonly inFlight = new Map<string, { job: ThumbJob; listeners: Listener[] }>();
  private readonly fifo: string[] = [];
  private busy = false;
  private teardown: ReturnType<typeof setTimeout> | undefined;
  private e2d: { engine: Engine; canvas: HTMLCanvasElement } | null = null;
  private e3d: {
    engine: Engine;
    canvas: HTMLCanvasElement;
    stage: { apply(set: Json): void };
    parts: { apply(parts: unknown, id: string, skin?: unknown): Promise<void>; dispose(): void };
  } | null = null;
  private acc: { renderer: THREE.WebGLRenderer; canvas: HTMLCanvasElement } | null = null;
  private no3d = false;
  private lastHeadset3d: boolean | null = null;

  /**
   * The picture for `key`: from memory, or by joining the render already asked for, or by a new
   * job (its inputs copied now) at the end of the queue. Answers null when nothing was drawn.
   */
  render(key: string, job: ThumbJob): Promise<string | null> {
    const hit = this.cache.get(key);
    if (hit) return Promise.resolve(hit);
    return new Promise((answer) => {
      const waiting = this.inFlight.get(key);
      if (waiting) {
        waiting.listeners.push(answer);
        return;
      }
      this.inFlight.set(key, {
        job: JSON.parse(JSON.stringify(job)) as ThumbJob,
        listeners: [answer],
      });
      this.fifo.push(key);
      void this.work();
    });
  }

  invalidate(key: string): void {
    this.cache.delete(key);
  }

  /** One job at a time, a frame apart; the hidden engines go 450 ms after the queue ran dry. */
  private async work(): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    clearTimeout(this.teardown);
    for (let key = this.fifo.shift(); key !== undefined; key = this.fifo.shift()) {
      const entry = this.inFlight.get(key);
      if (!entry) continue;
      let url = this.cache.get(key) ?? null;
      if (!url) {
        try {
          url = await this.draw(entry.job);
        } catch (e) {
          console.warn('Wardrobe thumb render failed for', key, e);
        }
        if (url) this.cache.set(key, url);
      }
      this.inFlight.delete(key);
      for (const answer of entry.listeners) answer(url);
      await frame();
    }
    this.busy = false;
    this.teardown = setTimeout(() => {
      if (!this.busy && this.fifo.length === 0) this.release();
    }, 450);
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
    if (job.kind === 'acc3d') return this.no3d ? null : this.drawAccessory(job);
    if (job.kind !== 'cat') return null;
    const special = job.skin.id === 'rivad' || job.skin.id === 'fintoro';
    if (job.mode === '3d' && !this.no3d) {
      const h = await this.host3d();
      if (h) return this.drawCat3D(h, job, special);
    }
    return this.drawCat2D(await this.host2d(), job, special);
  }

  /**
   * A cat in the hidden 3D engine: a plaza character in its place (and then nothing worn), or the
   * cat with its set and painted parts; shot once what it shows has arrived.
   */
  private async drawCat3D(
    h: NonNullable<WardrobeThumbs['e3d']>,
    job: CatJob,
    special: boolean,
  ): Promise<string | null> {
    const plaza =
      !special && job.record && job.assets ? plazaCharacterOf(job.assets, job.record) : null;
    h.engine.setCatSkin?.(job.skin);
    h.engine.setPlazaCustomCharacter?.(plaza);
    const bare = special || !!plaza;
    h.stage.apply(bare ? {} : job.loadout);
    const parts = bare ? null : (job.assets?.customParts3D ?? null);
    await h.parts.apply(parts, job.skin.id, bare ? null : job.skin);
    const headset = !bare && job.loadout.headset === true;
    h.engine.resize();
    h.engine.start();
    if (plaza) {
      await wait(plaza.kind === 'glb_3d' ? 420 : 140);
      // A model may take longer to arrive than the wait: the shot waits for it, a while.
      for (let t = 0; t < 3000 && h.engine.activeCustomAdapter?.isReady?.() === false; t += 50)
        await wait(50);
    } else if (hasAnyCustomParts(parts) || special) await wait(110);
    else if (this.lastHeadset3d !== null && this.lastHeadset3d !== headset) {
      await wait(420);
      for (let i = 0; i < 2; i++) await frame();
    }
    if (!special) this.lastHeadset3d = headset;
    for (let i = 0; i < 3; i++) await frame();
    h.engine.renderSnapshot?.();
    const url = cropToThumb(h.canvas, 160, 0.07);
    if (plaza) h.engine.setPlazaCustomCharacter?.(null);
    h.engine.stop();
    return url;
  }

  /**
   * A cat in the hidden 2D engine: a sprite skin drawn whole (no headset, tag or set), or the cat
   * with its painted parts and worn set drawn after each frame.
   */
  private async drawCat2D(
    h: NonNullable<WardrobeThumbs['e2d']>,
    job: CatJob,
    special: boolean,
  ): Promise<string | null> {
    const set = job.loadout;
    const [{ drawAccessories2D, cachedImage }, { drawCustomParts2D }] = await Promise.all([
      import('./accessories2d'),
      import('./parts2d'),
    ]);
    const s = job.assets?.sprite2d;
    const sprite =
      !special && isObj(s) && isObj(s.layers) && Object.keys(s.layers).length ? s : null;
    const parts = special || sprite ? null : (job.assets?.customParts2D ?? null);
    const painted = hasAnyCustomParts(parts);
    // Every picture is decoded before the frames are counted.
    const layers = sprite
      ? Object.values(sprite.layers as Json)
          .map((l) => (isObj(l) ? String(l.dataUrl || l.url || '') : ''))
          .filter(Boolean)
      : [];
    const pictures = PART_NAMES.map((n) => partImage(parts, n)).filter(Boolean);
    await Promise.race([
      Promise.all([
        ...pictures.map((u) => new Promise<void>((r) => cachedImage(u, r) && r())),
        ...layers.map((u) => loadImage(u)),
      ]),
      wait(1500),
    ]);
    h.engine.setCatAppearance?.(job.skin.id, job.skin);
    h.engine.setPlazaSprite2D?.(sprite);
    h.engine.setHeadphones(false);
    h.engine.setNameTag?.({ enabled: false, collarEnabled: false, name: '' });
    h.engine.onAfterRender = sprite
      ? null
      : () => {
          const f = painted ? h.engine.partsFrame?.() : h.engine.accessoryFrame?.();
          if (!f) return;
          if (painted) drawCustomParts2D(f as never, parts, { skipOverlays: true });
          drawAccessories2D(f as never, set as Json, 0, painted);
        };
    h.engine.resize();
    h.engine.start();
    for (let i = 0; i < (pictures.length || layers.length ? 4 : 3); i++) await frame();
    const url = cropToThumb(h.canvas, 160, 0.07);
    h.engine.stop();
    h.engine.onAfterRender = null;
    if (sprite) h.engine.setPlazaSprite2D?.(null);
    return url;
  }

  private async host2d() {
    if (!this.e2d) {
      const m = await import('../engine2d');
      const canvas = hiddenCanvas();
      const engine: Engine = new m.PurrlinEngine(canvas, { embedded: true });
      engine.showKeyBubbles = false;
      this.e2d = { engine, canvas };
    }
    return this.e2d;
  }

  private async host3d() {
    if (this.e3d) return this.e3d;
    try {
      const [m, s, p] = await Promise.all([
        import('../engine3d'),
        import('./accessories3d'),
        import('./parts3d'),
      ]);
      const canvas = hiddenCanvas();
      const e3 = new m.PurrlinEngine3D(canvas, { embedded: true });
      const engine: Engine = e3;
      engine.showKeyBubbles = false;
      const stage = new s.AccessoryStage3D(e3);
      const parts = new p.CustomParts3DStage(e3);
      this.e3d = { engine, canvas, stage, parts };
      return this.e3d;
    } catch (e) {
      console.warn('Wardrobe 3D thumbnails off:', e);
      this.no3d = true;
      return null;
    }
  }

  /**
   * A built-in or community accessory alone: its preview turned to its view, seen through a
   * 28-degree camera at the distance where it fills its share of the square.
   */
  private async drawAccessory(job: Extract<ThumbJob, { kind: 'acc3d' }>): Promise<string | null> {
    const [T, s] = await Promise.all([import('three'), import('./accessories3d')]);
    if (!this.acc) {
      const canvas = hiddenCanvas();
      try {
        const renderer = new T.WebGLRenderer({ canvas, alpha: true, preserveDrawingBuffer: true });
        this.acc = { renderer, canvas };
      } catch (e) {
        canvas.parentElement?.remove();
        console.warn('Wardrobe 3D thumbnails off:', e);
        this.no3d = true;
        return null;
      }
    }
    const { renderer, canvas } = this.acc;
    const node =
      job.spec && job.spec.mode === 'procedural_3d'
        ? s.createCommunityAccessory3DPreviewMesh(job.spec)
        : s.createAccessory3DPreviewMesh(job.slot, job.id, job.colour, job.accent);
    const scene = new T.Scene();
    const holder = new T.Group();
    holder.add(node);
    scene.add(holder);
    const box = new T.Box3().setFromObject(holder);
    if (box.isEmpty()) {
      s.disposeObject3D(holder);
      return null;
    }
    const view = ACC_VIEWS[job.id] ?? [0.22, -0.28, 0.78];
    node.position.sub(box.getCenter(new T.Vector3()));
    holder.rotation.set(view[0], view[1], 0, 'YXZ');
    holder.updateMatrixWorld(true);
    const turned = new T.Box3().setFromObject(holder);
    holder.position.sub(turned.getCenter(new T.Vector3()));
    const size = turned.getSize(new T.Vector3());
    const tan = Math.tan((14 * Math.PI) / 180) * view[2];
    const dist = Math.max(size.y / 2 / tan, size.x / 2 / tan) + size.z / 2;
    const camera = new T.PerspectiveCamera(28, 1, 0.05, 50);
    camera.position.set(0, 0, dist);
    camera.lookAt(0, 0, 0);
    renderer.setSize(300, 300, false);
    renderer.setClearColor(0x000000, 0);
    renderer.clear();
    renderer.render(scene, camera);
    const url = cropToThumb(canvas, 160, 0.09);
    s.disposeObject3D(holder);
    return url;
  }

  private release(): void {
    for (const h of [this.e2d, this.e3d]) {
      if (!h) continue;
      h.engine.stop();
      h.engine.dispose?.();
      h.canvas.parentElement?.remove();
    }
    this.e3d?.parts.dispose();
    if (this.acc) {
      this.acc.renderer.dispose();
      this.acc.renderer.forceContextLoss();
      this.acc.canvas.parentElement?.remove();
    }
    this.e2d = null;
    this.e3d = null;
    this.acc = null;
  }
}
