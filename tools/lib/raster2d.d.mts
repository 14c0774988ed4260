// Types of the software 2D canvas, for the TypeScript that runs painters on it.
export function parseColour(text: string): [number, number, number, number];

export interface Raster2DGradient {
  addColorStop(offset: number, colour: string): void;
}

export class Raster2D {
  constructor(width: number, height: number);
  readonly width: number;
  readonly height: number;
  fillStyle: string | Raster2DGradient;
  strokeStyle: string | Raster2DGradient;
  lineWidth: number;
  lineCap: string;
  globalAlpha: number;
  save(): void;
  restore(): void;
  clearRect(x: number, y: number, w: number, h: number): void;
  beginPath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  closePath(): void;
  quadraticCurveTo(cx: number, cy: number, x: number, y: number): void;
  bezierCurveTo(c1x: number, c1y: number, c2x: number, c2y: number, x: number, y: number): void;
  ellipse(
    x: number,
    y: number,
    rx: number,
    ry: number,
    rot: number,
    a0: number,
    a1: number,
    ccw?: boolean,
  ): void;
  arc(x: number, y: number, r: number, a0: number, a1: number, ccw?: boolean): void;
  createLinearGradient(x0: number, y0: number, x1: number, y1: number): Raster2DGradient;
  createRadialGradient(
    x0: number,
    y0: number,
    r0: number,
    x1: number,
    y1: number,
    r1: number,
  ): Raster2DGradient;
  fill(): void;
  stroke(): void;
  clip(): void;
  rgba(): Uint8Array;
  pam(): Buffer;
}
