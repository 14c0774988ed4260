// The 3D engine's canvas: the renderer drawing on it, its size and aspect, the chroma key behind
// the cat (no shadows then), the GL context lost and restored, and a picture drawn only when it
// would differ from the one the canvas shows.

import * as THREE from 'three';
import { SceneSummary } from './sceneSummary';
import type { StillLayer } from './stillLayer3d';

export type CanvasRenderer = Pick<
  THREE.WebGLRenderer,
  | 'render'
  | 'setSize'
  | 'setClearColor'
  | 'getContext'
  | 'getDrawingBufferSize'
  | 'getClearColor'
  | 'getClearAlpha'
  | 'renderLists'
  | 'dispose'
  | 'forceContextLoss'
>;

export interface CanvasHost {
  scene: THREE.Scene;
  camera: THREE.Camera;
  /** The shadows drawn under the cat and the desk: hidden before a chroma key. */
  shadows(): THREE.Object3D[];
  /** The context came back: the canvas is blank until drawn again. */
  restored(): void;
  /** The still part of the scene kept between frames, if there is one. */
  still?: StillLayer | null;
}

export class Canvas3D {
  /** The canvas's width over its height. */
  aspect = 1.35;
  /** The colour keyed out behind the cat, or none for a clear background. */
  chroma: string | null = null;
  private lost = false;
  /** What the canvas shows, as far as it was drawn here. */
  private readonly drawn = new SceneSummary();
  private readonly onRestored = () => {
    this.lost = false;
    this.drawn.reset();
    this.host.still?.reset();
    this.applyChroma();
    this.host.restored();
  };
  private readonly onLost = () => {
    this.lost = true;
  };

  constructor(
    readonly canvas: HTMLCanvasElement,
    readonly renderer: CanvasRenderer,
    private readonly host: CanvasHost,
  ) {
    canvas.addEventListener('webglcontextrestored', this.onRestored);
    canvas.addEventListener('webglcontextlost', this.onLost);
  }

  /** A colour string keys it out behind the cat; anything else clears the background. */
  setChroma(colour: unknown): void {
    this.chroma = typeof colour === 'string' && colour.trim() ? colour.trim() : null;
    this.applyChroma();
  }

  applyChroma(): void {
    if (this.chroma) this.renderer.setClearColor(new THREE.Color(this.chroma), 1);
    else this.renderer.setClearColor(0x000000, 0);
    const show = !this.chroma;
    for (const s of this.host.shadows()) s.visible = show;
  }

  /** Takes its parent's size (its own, or 640 by 420, while the parent has none). */
  resize(): void {
    const c = this.canvas;
    const parent = c.parentElement;
    const w = Math.max(1, parent?.clientWidth || c.clientWidth || 640);
    const h = Math.max(1, parent?.clientHeight || c.clientHeight || 420);
    this.renderer.setSize(w, h, false);
    this.aspect = w / h;
  }

  get contextLost(): boolean {
    if (this.lost) return true;
    try {
      return this.renderer.getContext().isContextLost();
    } catch {
      return true;
    }
  }

  render(): void {
    if (this.contextLost) return;
    const { scene, camera, still } = this.host;
    scene.updateMatrixWorld();
    if (still) still.render(scene, camera);
    else this.renderer.render(scene, camera);
  }

  /**
   * Draws unless the picture would equal the one on the canvas; `always` draws anyway (a scene on
   * a clock of its own). True when it drew.
   */
  drawIfChanged(always: boolean): boolean {
    if (this.contextLost) return false;
    const { scene, camera } = this.host;
    scene.updateMatrixWorld();
    if (always) this.drawn.reset();
    else if (!this.drawn.changed(this.renderer, scene, camera)) return false;
    this.render();
    return true;
  }

  dispose(): void {
    this.canvas.removeEventListener('webglcontextrestored', this.onRestored);
    this.canvas.removeEventListener('webglcontextlost', this.onLost);
    this.host.still?.dispose();
    this.renderer.renderLists.dispose();
    this.renderer.dispose();
    this.renderer.forceContextLoss();
  }
}
