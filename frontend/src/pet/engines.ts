// The pet page's two cat engines: which one is wanted, loading each on first need, unloading the
// idle one, and falling back to 2D when WebGL is missing or its context is lost.

import type { PetController } from './controller';
import type { EngineHost } from './parts';
import { type CatEngine, hasGpuResources } from '../models/catEngine';

export const UNLOAD_3D_MS = 8000;
export const UNLOAD_2D_MS = 12000;
export const RETRY_AFTER_LOSS_MS = 300;
/** The ids of the two canvases on the pet page. */
export const PET_CANVASES = { canvas2d: 'pet-canvas', canvas3d: 'pet-canvas-3d' } as const;

export interface EngineFactories {
  /** Builds the 2D engine on its canvas (loads its module first). */
  create2D(canvas: HTMLCanvasElement): Promise<CatEngine>;
  /**
   * Builds the 3D engine on its canvas (loads its module first) for the page's look, applied
   * next; throws when WebGL is unavailable.
   */
  create3D(canvas: HTMLCanvasElement, page: PetController): Promise<CatEngine>;
  apply2D(engine: CatEngine, page: PetController): void;
  apply3D(engine: CatEngine, page: PetController): void;
}

interface ImportedSkin {
  id?: unknown;
  hasSprite2D?: unknown;
  hasProcedural3D?: unknown;
  hasGlb3D?: unknown;
  characterKind?: unknown;
}

/** Whether the 3D cat is wanted now. */
export function wants3D(
  page: PetController,
  unavailable: boolean,
  tailPickerOpen: boolean,
): boolean {
  const breed = page.settings.catBreed;
  if (breed === 'fintoro' || tailPickerOpen || unavailable) return false;
  if (breed === 'rivad' || page.parts.activities.cafeWants3D()) return true;
  const skins = Array.isArray(page.wardrobe.importedSkins)
    ? (page.wardrobe.importedSkins as ImportedSkin[])
    : [];
  const skin = skins.find((s) => s && s.id === breed);
  if (skin) {
    if (skin.hasSprite2D === true || skin.characterKind === 'sprite_2d') return false;
    if (
      skin.hasProcedural3D === true ||
      skin.hasGlb3D === true ||
      skin.characterKind === 'procedural_3d' ||
      skin.characterKind === 'glb_3d'
    ) {
      return true;
    }
  }
  return page.settings.renderMode !== '2d';
}

export class PetEngines implements EngineHost {
  private e2d: CatEngine | null = null;
  private e3d: CatEngine | null = null;
  private shown3d = false;
  private loading2d: Promise<CatEngine | null> | null = null;
  private loading3d: Promise<void> | null = null;
  private unavailable = false;
  private canvasLost = false;
  private unload3dTimer: ReturnType<typeof setTimeout> | undefined;
  private unload2dTimer: ReturnType<typeof setTimeout> | undefined;
  private lastRenderMode: string | null = null;
  private shownEngine: '2d' | '3d' | null = null;
  private page!: PetController;

  private readonly canvas2dId: string;
  private readonly canvas3dId: string;

  constructor(
    private readonly doc: Document,
    private readonly factories: EngineFactories,
    private readonly log: Pick<Console, 'error' | 'warn'>,
    canvases: { canvas2d: string; canvas3d: string } = PET_CANVASES,
  ) {
    this.canvas2dId = canvases.canvas2d;
    this.canvas3dId = canvases.canvas3d;
  }

  /** The page this host serves; set once, right after the controller is built. */
  bind(page: PetController): void {
    this.page = page;
  }

  engine2d(): CatEngine | null {
    return this.e2d;
  }
  engine3d(): CatEngine | null {
    return this.e3d;
  }
  is3DShown(): boolean {
    return this.shown3d && this.e3d !== null;
  }
  isUnavailable(): boolean {
    return this.unavailable;
  }

  /** The user picked 3D: try again even after a failure. */
  clearUnavailable(): void {
    this.unavailable = false;
  }

  refresh(): void {
    const mode = this.page.settings.renderMode;
    if (this.lastRenderMode === '2d' && mode !== '2d') this.unavailable = false;
    this.lastRenderMode = mode;
    this.chooseEngine();
  }

  reapply(): void {
    if (this.is3DShown()) this.factories.apply3D(this.e3d!, this.page);
    else if (this.e2d) this.factories.apply2D(this.e2d, this.page);
  }

  private tailPickerOpen(): boolean {
    return this.page.parts.activities.tailPickerOpen();
  }

  wants3D(): boolean {
    return wants3D(this.page, this.unavailable, this.tailPickerOpen());
  }

  private canvas(id: string): HTMLCanvasElement | null {
    return this.doc.getElementById(id) as HTMLCanvasElement | null;
  }

  private markShown(engine: '2d' | '3d'): void {
    this.doc.documentElement.dataset.petEngine = engine;
    if (engine === this.shownEngine) return;
    this.shownEngine = engine;
    // The bubbles' thinking pose and typing paws belong to the cat on screen: hand them over.
    this.page.parts.bubbles.syncExternalActivityState();
    if (engine === '3d') this.page.parts.activities.on3DShown();
  }

  chooseEngine(): void {
    if (this.wants3D()) this.choose3D();
    else this.choose2D();
  }

  private choose2D(): void {
    clearTimeout(this.unload2dTimer);
    const c3 = this.canvas(this.canvas3dId);
    if (this.shown3d) {
      this.e3d?.setThinkingMode?.(false);
      this.e3d?.stop?.();
      c3?.classList.add('hidden');
      this.shown3d = false;
    }
    c3?.classList.remove('webgl-probe-init');
    const c2 = this.canvas(this.canvas2dId);
    if (this.e2d) {
      c2?.classList.remove('hidden');
      this.factories.apply2D(this.e2d, this.page);
      this.e2d.start?.();
      this.markShown('2d');
    } else {
      void this.load2D().then((engine) => {
        if (!engine || this.wants3D()) return;
        this.canvas(this.canvas3dId)?.classList.add('hidden');
        this.canvas(this.canvas2dId)?.classList.remove('hidden');
        this.factories.apply2D(engine, this.page);
        engine.start?.();
        this.markShown('2d');
      });
    }
    clearTimeout(this.unload3dTimer);
    this.unload3dTimer = setTimeout(() => {
      if (this.e3d && !this.shown3d && !this.tailPickerOpen() && !this.wants3D()) {
        this.unload3D();
        this.trim();
      }
    }, UNLOAD_3D_MS);
  }

  private choose3D(): void {
    clearTimeout(this.unload3dTimer);
    if (this.e3d && hasGpuResources(this.e3d) && this.e3d.isContextLost()) this.unload3D();
    const e3 = this.e3d;
    if (e3) {
      this.factories.apply3D(e3, this.page);
      if (!this.shown3d) {
        const e2 = this.e2d;
        const c2 = this.canvas(this.canvas2dId);
        if (e2) {
          e2.setThinkingMode?.(false);
          e2.stop?.();
          e2.releaseCachedResources?.();
        }
        if (c2) {
          c2.width = 1;
          c2.height = 1;
          c2.classList.add('hidden');
        }
        this.canvas(this.canvas3dId)?.classList.remove('hidden', 'webgl-probe-init');
        e3.resize?.();
        if (!this.page.displayAsleep) e3.start?.();
        this.shown3d = true;
        this.markShown('3d');
      }
      clearTimeout(this.unload2dTimer);
      this.unload2dTimer = setTimeout(() => {
        if (this.e2d && this.is3DShown() && !this.tailPickerOpen() && this.wants3D()) {
          this.unload2D();
          this.trim();
        }
      }, UNLOAD_2D_MS);
      return;
    }
    if (!this.loading3d) this.loading3d = this.load3D().finally(() => (this.loading3d = null));
  }

  private async load3D(): Promise<void> {
    try {
      if (this.canvasLost) this.replaceCanvas();
      const canvas = this.canvas(this.canvas3dId);
      if (!canvas) throw new Error('no 3D canvas');
      if (canvas.classList.contains('hidden')) {
        canvas.classList.remove('hidden');
        canvas.classList.add('webgl-probe-init');
      }
      if (canvas.width < 2 || canvas.height < 2) {
        const parent = canvas.parentElement;
        const view = this.doc.defaultView;
        canvas.width = parent?.clientWidth || canvas.clientWidth || view?.innerWidth || 420;
        canvas.height = parent?.clientHeight || canvas.clientHeight || view?.innerHeight || 440;
      }
      const engine = await this.factories.create3D(canvas, this.page);
      if (hasGpuResources(engine) && engine.isContextLost()) {
        engine.dispose();
        this.replaceCanvas();
        throw new Error('WebGL context lost immediately after creation');
      }
      engine.setDisplaySleeping?.(this.page.displayAsleep);
      engine.onDeepSleep = () => this.trim();
      engine.onInteractionSync = (interaction) => this.page.input.broadcast(interaction);
      this.page.parts.activities.attachKnitting(engine);
      this.e3d = engine;
      this.chooseEngine();
    } catch (e) {
      this.log.error('[Purrlin-3D] unavailable, falling back to 2D mode:', e);
      this.unavailable = true;
      this.replaceCanvas();
      this.canvas(this.canvas3dId)?.classList.add('hidden');
      this.canvas(this.canvas2dId)?.classList.remove('hidden');
      this.chooseEngine();
    }
  }

  ensure2D(): Promise<CatEngine | null> {
    return this.load2D();
  }

  private load2D(): Promise<CatEngine | null> {
    if (this.e2d) return Promise.resolve(this.e2d);
    if (!this.loading2d) {
      const canvas = this.canvas(this.canvas2dId);
      this.loading2d = (
        canvas ? this.factories.create2D(canvas) : Promise.reject(new Error('no 2D canvas'))
      )
        .then((engine) => {
          engine.onDeepSleep = () => this.trim();
          engine.onInteractionSync = (interaction) => this.page.input.broadcast(interaction);
          if ('sound' in engine) engine.sound = this.page.parts.sound;
          this.e2d = engine;
          return engine;
        })
        .catch((e: unknown) => {
          this.log.error('Failed to lazy-load 2D engine:', e);
          return null;
        })
        .finally(() => (this.loading2d = null));
    }
    return this.loading2d;
  }

  private unload2D(): void {
    const e = this.e2d;
    if (!e) return;
    this.e2d = null;
    e.onDeepSleep = null;
    e.onInteractionSync = null;
    e.stop?.();
    e.releaseCachedResources?.();
    const c = this.canvas(this.canvas2dId);
    if (c) {
      c.width = 1;
      c.height = 1;
      c.classList.add('hidden');
    }
  }

  private unload3D(): void {
    const e = this.e3d;
    if (!e) return;
    this.e3d = null;
    this.shown3d = false;
    if (hasGpuResources(e)) e.dispose();
    this.replaceCanvas();
    this.canvas(this.canvas3dId)?.classList.add('hidden');
  }

  private trim(): void {
    void this.page.bridge.invoke('trim_idle_memory').catch(() => {});
  }

  /** A fresh 3D canvas in the old one's place, with its classes, opacity and listeners. */
  private replaceCanvas(): void {
    const old = this.canvas(this.canvas3dId);
    this.canvasLost = false;
    if (!old) return;
    const fresh = this.doc.createElement('canvas');
    fresh.id = this.canvas3dId;
    for (const c of old.classList)
      if (!['pet-hover', 'pet-dragging', 'webgl-probe-init'].includes(c)) fresh.classList.add(c);
    fresh.style.opacity = old.style.opacity;
    old.replaceWith(fresh);
    this.watchCanvas(fresh);
    this.page.input.installCanvas(fresh);
  }

  /** Listens for the loss of the 3D canvas's WebGL context. */
  watchCanvas(canvas: HTMLCanvasElement | null = this.canvas(this.canvas3dId)): void {
    canvas?.addEventListener('webglcontextlost', (ev) => {
      if (canvas !== this.canvas(this.canvas3dId)) return;
      ev.preventDefault();
      this.onContextLost();
    });
  }

  private onContextLost(): void {
    this.canvasLost = true;
    const e = this.e3d;
    this.log.warn('[Purrlin-3D] WebGL context lost, showing the 2D cat');
    if (e) {
      const wasShown = this.shown3d;
      this.e3d = null;
      this.shown3d = false;
      e.stop?.();
      if (hasGpuResources(e)) e.dispose();
      if (wasShown) {
        this.canvas(this.canvas3dId)?.classList.add('hidden');
        this.canvas(this.canvas2dId)?.classList.remove('hidden');
        void this.load2D().then((e2) => {
          if (!e2 || this.shown3d) return;
          this.factories.apply2D(e2, this.page);
          e2.start?.();
          this.markShown('2d');
        });
      }
    }
    setTimeout(() => {
      if (this.wants3D() && !this.e3d && !this.loading3d) this.chooseEngine();
    }, RETRY_AFTER_LOSS_MS);
  }
}
