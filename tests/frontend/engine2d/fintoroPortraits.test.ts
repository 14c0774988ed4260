// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { Raster2D, parseColour } from '../../../tools/lib/raster2d.mjs';
import { PORTRAITS, paintPortraits } from '../../../tools/fintoro/gen_fintoro.mjs';
import {
  EYE_CENTRES,
  HAIR_REGION,
  SPRITE_H,
  SPRITE_W,
  isHairPixel,
} from '../../../frontend/src/engine2d/fintoroArt';

const at = (r: Raster2D, x: number, y: number) => {
  const d = r.rgba();
  const i = (Math.floor(y) * r.width + Math.floor(x)) * 4;
  return [d[i], d[i + 1], d[i + 2], d[i + 3]];
};

describe('the software canvas', () => {
  it.each([
    ['#1b2c66', [27, 44, 102, 1]],
    ['#fff', [255, 255, 255, 1]],
    ['rgba(255, 120, 150, 0.45)', [255, 120, 150, 0.45]],
    ['rgb(1,2,3)', [1, 2, 3, 1]],
  ])('reads %s', (text, want) => {
    expect(parseColour(text)).toEqual(want);
  });

  it('fills a path by the non-zero rule with soft edges and strokes at its width', () => {
    const r = new Raster2D(20, 20);
    r.beginPath();
    r.moveTo(2, 2);
    r.lineTo(12.5, 2);
    r.lineTo(12.5, 12);
    r.lineTo(2, 12);
    r.closePath();
    r.fillStyle = '#ff0000';
    r.fill();
    expect(at(r, 5, 5)).toEqual([255, 0, 0, 255]);
    expect(at(r, 12, 5)[3]).toBeGreaterThan(100);
    expect(at(r, 12, 5)[3]).toBeLessThan(160);
    expect(at(r, 15, 5)[3]).toBe(0);
    r.beginPath();
    r.moveTo(0, 16);
    r.lineTo(20, 16);
    r.lineWidth = 2;
    r.strokeStyle = '#0000ff';
    r.stroke();
    expect(at(r, 10, 15)).toEqual([0, 0, 255, 255]);
    expect(at(r, 10, 18)[3]).toBe(0);
  });

  it('shades a two-circle radial gradient and keeps paint inside a clip', () => {
    const r = new Raster2D(40, 40);
    const g = r.createRadialGradient(20, 20, 0, 20, 20, 20);
    g.addColorStop(0, '#000000');
    g.addColorStop(1, '#ffffff');
    r.save();
    r.beginPath();
    r.ellipse(20, 20, 10, 10, 0, 0, Math.PI * 2);
    r.clip();
    r.beginPath();
    r.moveTo(0, 0);
    r.lineTo(40, 0);
    r.lineTo(40, 40);
    r.lineTo(0, 40);
    r.fillStyle = g;
    r.fill();
    r.restore();
    expect(at(r, 20, 20)[0]).toBeLessThan(10);
    // Halfway out the gradient is grey.
    expect(at(r, 29.5, 20)[0]).toBeGreaterThan(100);
    expect(at(r, 29.5, 20)[0]).toBeLessThan(140);
    expect(at(r, 35, 20)[3]).toBe(0);
  });
});

describe('the whale portraits made at build time', () => {
  it('paints the four poses at their size, hair strands the engine can cut and eyes per pose', async () => {
    const p = await paintPortraits();
    expect(Object.keys(p).sort()).toEqual(Object.keys(PORTRAITS).sort());
    for (const r of Object.values(p)) {
      expect([r.width, r.height]).toEqual([SPRITE_W, SPRITE_H]);
      // The hoodie's hem stands on its line; nothing above the hood.
      expect(at(r, 112, 230)[3]).toBe(255);
      expect(at(r, 112, 10)[3]).toBe(0);
    }
    const idle = p.idle.rgba();
    let hair = 0;
    for (let y = HAIR_REGION.y0; y < HAIR_REGION.y1; y++)
      for (let x = HAIR_REGION.x0; x < HAIR_REGION.x1; x++)
        if (isHairPixel(x + 0.5, y + 0.5, idle, (y * SPRITE_W + x) * 4)) hair++;
    expect(hair).toBeGreaterThan(600);
    // Open eyes show the blue iris at their centres; closed ones the pale face.
    const iris = (r: Raster2D) =>
      EYE_CENTRES.every(([x, y]) => {
        const [red, , blue] = at(r, x, y + 8);
        return blue! > red! + 60;
      });
    expect(iris(p.idle)).toBe(true);
    expect(iris(p.blink)).toBe(false);
    expect(iris(p.happy)).toBe(false);
  }, 120000);
});
