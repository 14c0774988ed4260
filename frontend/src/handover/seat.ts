// The seat a cat sits on at the film's start and end: its body picture, its resting picture with
// the tucked paw, and that paw lifting as the resident startles.
import { CAST } from './art';
import type { Ctx } from './canvasPool';
import { liftedPaw, type SheetRect } from './formats';
import type { Workshop } from './workshop';

interface SeatLayout {
  regions: number[][];
  patches: Record<string, number[][]>;
}

export interface Seat {
  body: HTMLCanvasElement;
  rest: HTMLCanvasElement;
  at: [number, number];
  /** The tucked paw's sprite cell and its rest place in the scene; none for the ragdoll. */
  paw: { sheet: HTMLImageElement; cell: SheetRect; at: SheetRect } | null;
}

const TUCKED_AT: [number, number] = [422, 529];
const RAGDOLL_SEAT_X = 302;
const RAGDOLL_SEAT_W = 520;
const TUCKED_CELL = 57;

export async function prepareSeat(shop: Workshop, breed: string): Promise<Seat> {
  const layout = await shop.art.json<SeatLayout>('seats/layout.json');
  const region = layout.regions[0] as number[];
  const [sx, sy, w, h, dx, dy] = region as [number, number, number, number, number, number];
  const [seatImage, coverage, tucked] = await Promise.all([
    shop.art.image(`seats/${breed}.webp`),
    breed === 'ragdoll' ? Promise.resolve(null) : shop.art.image('seats/coverage.webp'),
    shop.art.image('seats/tucked.webp'),
  ]);
  // The ragdoll's seat picture is its own, laid 520 units wide at x 302 of a canvas that starts at
  // the scene's left edge; every other seat is the coverage's seat area with the breed's patches,
  // keeping only the breed's picture where they cover.
  const at: [number, number] = coverage ? [dx, dy] : [0, dy];
  const width = coverage ? w : Math.max(w, RAGDOLL_SEAT_X + RAGDOLL_SEAT_W);
  const body = shop.pool.take(`seat-body-${breed}`, width, h);
  if (coverage) {
    body.ctx.drawImage(coverage, sx, sy, w, h, 0, 0, w, h);
    for (const p of layout.patches[breed] ?? []) {
      const [px, py, pw, ph, pdx, pdy] = p as [number, number, number, number, number, number];
      body.ctx.drawImage(coverage, px, py, pw, ph, pdx, pdy, pw, ph);
    }
    body.ctx.globalCompositeOperation = 'source-in';
    body.ctx.drawImage(seatImage, 0, 0, w, h);
    body.ctx.globalCompositeOperation = 'source-over';
  } else {
    body.ctx.drawImage(seatImage, RAGDOLL_SEAT_X, 0, RAGDOLL_SEAT_W, h);
  }
  const rest = shop.pool.take(`seat-rest-${breed}`, width, h);
  rest.ctx.drawImage(body.canvas, 0, 0);
  const cell = CAST.indexOf(breed as (typeof CAST)[number]);
  let paw: Seat['paw'] = null;
  if (breed !== 'ragdoll' && cell >= 0) {
    const h = tucked.naturalHeight;
    paw = {
      sheet: tucked,
      cell: [cell * TUCKED_CELL, 0, TUCKED_CELL, h],
      at: [TUCKED_AT[0], TUCKED_AT[1], TUCKED_CELL, h],
    };
    rest.ctx.drawImage(tucked, ...paw.cell, TUCKED_AT[0] - dx, TUCKED_AT[1] - dy, TUCKED_CELL, h);
  }
  return { body: body.canvas, rest: rest.canvas, at, paw };
}

// ---- the resident ---------------------------------------------------------------------------

/** The seat's tucked paw lifting (progress s) as the resident startles; gone once lifted. */
export function drawLiftingPaw(ctx: Ctx, seat: Seat, s: number, d: number): void {
  if (!seat.paw || s >= 1) return;
  const [x, y, w, h] = liftedPaw(s, seat.paw.at);
  if (w <= 0 || h <= 0) return;
  ctx.drawImage(seat.paw.sheet, ...seat.paw.cell, x - d, y, w, h);
}

// ---- the guest ------------------------------------------------------------------------------
