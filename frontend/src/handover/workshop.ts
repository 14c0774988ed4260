// What preparing an actor works with: its studio's art and canvases, never another studio's.
import type { HandoverArt } from './art';
import type { CanvasPool } from './canvasPool';

export interface Workshop {
  art: HandoverArt;
  pool: CanvasPool;
}
