// The leaving cat (resident): its pose cells, tail and marks prepared from the hand-over art, and
// drawn for a film time, its retreat resampled through one continuous warp.
import {
  applyCoverageEdits,
  cropToContent,
  decodeCoverageEdits,
  shiftRows,
  type Pixels,
  tailAt,
  type TailFrame,
} from './formats';
import {
  SEAT,
  residentDistance,
  residentFoot,
  residentWarp,
  RESIDENT_WARP_REACH,
  residentMood,
  type ResidentBody,
} from './timeline';
import type { CanvasPool, Ctx } from './canvasPool';
import type { PoseRecord } from './poseRecord';
import type { Workshop } from './workshop';

export type Placed = [number, number, number, number, number, number, number?, number?];

interface ResidentMotion {
  start: number[];
  poses: [Placed, number[][], number[], number][];
  tails: TailFrame[];
}
interface CastResident {
  times: number[];
  bands: number[];
  cast: Record<
    string,
    {
      regions: Placed[];
      head: [number, number, number];
      feet?: number[];
      front?: number[];
      side?: number[];
      turn?: number[][];
    }
  >;
  coverageEdits: Record<string, string>;
}
interface RuffData {
  cast: Record<string, number[]>;
  regions: Placed[];
}

/** The part of a pose cell the cat fills, and where it starts in the cell. */
interface ResidentCellPixels {
  pixels: Pixels;
  x: number;
  y: number;
}

export interface Resident {
  /** The studio's canvases, for the retreat's warp. */
  pool: CanvasPool;
  sheet: CanvasImageSource;
  times: number[];
  cells: Placed[];
  /** A derived resident's feet and front, which its retreat steps and keeps upright. */
  body: ResidentBody | null;
  /** The pose shown per pose time, then while its feet are planted and while a pair swings. */
  turn: number[][] | null;
  /** Each pose cell's pixels, read once when first warped (null when they cannot be read). */
  pixels: Map<number, ResidentCellPixels | null>;
  /** The pose being read ahead of the retreat, a slice of rows at a time, and its canvas. */
  reading: { index: number; steps: Generator<void, ResidentCellPixels | null> } | null;
  readingRole: string;
  /** The neck ruff per pose: its sheet and, per pose time, the placed cell or null. */
  ruff: { sheet: CanvasImageSource; cells: Array<Placed | null> } | null;
  /** Per pose its eye centres and mouth, in the seat's scene units (the siamese's own motion). */
  marks: Array<{ eyes: number[][]; mouth: number[] }> | null;
  /** The tail drawn apart from the body after the cue, frame by frame. */
  tails: { sheet: CanvasImageSource; frames: TailFrame[] } | null;
}

// The touch that startles the resident: its own motion counts from here.
export const CUE = 0.72;

export async function prepareResident(shop: Workshop, breed: string): Promise<Resident> {
  if (breed === 'siamese') {
    const [m, sheet] = await Promise.all([
      shop.art.json<ResidentMotion>('resident-part/motion.json'),
      shop.art.image('resident-part/motion.webp'),
    ]);
    shop.pool.decodeForReading(sheet);
    return begun({
      pool: shop.pool,
      sheet,
      times: m.start.map((s) => CUE + s),
      cells: m.poses.map((p) => p[0]),
      body: null,
      turn: null,
      pixels: new Map(),
      reading: null,
      readingRole: `resident-warm-${breed}`,
      ruff: null,
      marks: m.poses.map(([, eyes, mouth]) => ({ eyes, mouth })),
      tails: m.tails?.length ? { sheet, frames: m.tails } : null,
    });
  }
  const data = await shop.art.json<CastResident>('cast-resident/poses.json');
  const mine = data.cast[breed];
  if (!mine) throw new Error('Unknown guest cat ' + breed);
  const img = await shop.art.image(`cast-resident/${breed}.webp`);
  let sheet: CanvasImageSource = img;
  if (breed !== 'ragdoll') {
    const coverage = await shop.art.image('cast-resident/coverage.webp');
    const { canvas, ctx } = shop.pool.take(
      `resident-${breed}`,
      img.naturalWidth,
      img.naturalHeight,
    );
    ctx.drawImage(coverage, 0, 0);
    const edits = data.coverageEdits[breed];
    if (edits) {
      try {
        const pixels = ctx.getImageData(0, 0, coverage.naturalWidth, coverage.naturalHeight);
        applyCoverageEdits(pixels.data, decodeCoverageEdits(edits));
        ctx.putImageData(pixels, 0, 0);
      } catch {
        // Unreadable pixels: the coverage stays as it is.
      }
    }
    ctx.globalCompositeOperation = 'source-in';
    ctx.drawImage(img, 0, 0);
    ctx.globalCompositeOperation = 'source-over';
    sheet = canvas;
  }
  const ruffData = await shop.art.json<RuffData>('cast-resident/ruff.json');
  const picks = ruffData.cast[breed] ?? [];
  const ruff = picks.some((i) => i >= 0)
    ? {
        sheet: await shop.art.image('cast-resident/ruff.webp'),
        cells: picks.map((i) => ruffData.regions[i] ?? null),
      }
    : null;
  return begun({
    pool: shop.pool,
    sheet,
    times: data.times,
    cells: mine.regions,
    body: mine.feet?.length
      ? { feet: [...mine.feet].sort((a, b) => a - b), front: mine.front ?? null }
      : null,
    turn: mine.turn?.length ? mine.turn : null,
    pixels: new Map(),
    reading: null,
    readingRole: `resident-warm-${breed}`,
    ruff,
    marks: null,
    tails: null,
  });
}

/**
 * A prepared resident with the first slice of its first retreating pose read: that first read
 * draws the pose into its canvas, the slow part, while preparing rather than in a pump.
 */
function begun(resident: Resident): Resident {
  warmResident(resident);
  return resident;
}

/** The resident's pose shown at film time t (the first before its first start). */
export function poseIndex(resident: Resident, t: number): number {
  const i = Math.max(
    0,
    resident.times.findLastIndex((start) => t >= start),
  );
  let pose = resident.turn?.[0]?.[i] ?? i;
  const d = residentDistance(t);
  const retreat = resident.turn?.[1];
  if (retreat?.length && d > 0) {
    // While the leading feet swing, the back dips into the next pose of the retreat's list.
    const swinging = residentFoot(d, 0) > residentFoot(d - 1, 0);
    pose = retreat[swinging ? Math.min(1, retreat.length - 1) : 0] ?? pose;
  }
  return Math.max(0, Math.min(pose, resident.cells.length - 1));
}

// How far the top of the arched body rises, in scene units.
const ARCH_LIFT = 26;

/**
 * Where a point of the seated resident (scene units) is drawn at film time t within a pose cell:
 * lifted with its band as the back arches, and moved left by the retreat's warp.
 */
export function bent(
  resident: Resident,
  cell: Placed | undefined,
  t: number,
  px: number,
  py: number,
): [number, number] {
  if (!cell) return [px - residentDistance(t), py];
  const h = cell[7] ?? cell[3];
  const f = (py - cell[5]) / h;
  const shift = residentWarp(resident.body, t, cell[5])(px, py);
  return [px - shift, py - residentMood(t).arch * ARCH_LIFT * (1 - f)];
}

/**
 * Reads a pose cell's pixels through the role's canvas, pausing (yielding) after each slice of
 * rows, and answers the part the cat fills (null when they cannot be read).
 */
function* readCell(
  resident: Resident,
  index: number,
  role: string,
): Generator<void, ResidentCellPixels | null> {
  const [cx, cy, cw, ch] = resident.cells[index]!;
  const pixels = yield* resident.pool.pixels(role, [resident.sheet, cx, cy, cw, ch]);
  return pixels && cropToContent(pixels);
}

/** The visible part of a pose cell's pixels, read once (null when they cannot be read). */
function cellContent(resident: Resident, index: number): ResidentCellPixels | null {
  if (!resident.pixels.has(index) && resident.cells[index]) {
    const steps = readCell(resident, index, 'resident-cell');
    let r = steps.next();
    while (!r.done) r = steps.next();
    resident.pixels.set(index, r.value);
  }
  return resident.pixels.get(index) ?? null;
}

/** A pose the resident shows while it retreats whose pixels are still to be read, if any. */
function unreadRetreatPose(resident: Resident): number | undefined {
  const poses = resident.turn?.[1] ?? [resident.cells.length - 1];
  return poses.find((i) => !resident.pixels.has(i) && resident.cells[i]);
}

/** Whether some retreating pose is still to be read. */
export function residentUnread(resident: Resident): boolean {
  return unreadRetreatPose(resident) !== undefined;
}

/**
 * Reads a slice of the next retreating pose's pixels ahead of the retreat; false when none is
 * left.
 */
export function warmResident(resident: Resident): boolean {
  if (!resident.reading) {
    const index = unreadRetreatPose(resident);
    if (index === undefined) return false;
    // Its own canvas: a pose read at once for a frame, or another breed's read ahead meanwhile,
    // does not paint over it.
    resident.reading = { index, steps: readCell(resident, index, resident.readingRole) };
  }
  const { index, steps } = resident.reading;
  const r = steps.next();
  if (r.done) {
    resident.reading = null;
    if (!resident.pixels.has(index)) resident.pixels.set(index, r.value);
  }
  return true;
}

/**
 * Draws the resident's pose cell at film time t: stretched up by the arch (the top most), and
 * once it retreats resampled pixel by pixel through the retreat's warp (the slide, the lean and
 * the feet's steps), one continuous map so that nothing tears. Cells whose pixels cannot be read
 * slide as a whole.
 */
export function drawResidentCell(
  ctx: Ctx,
  resident: Resident,
  index: number,
  cell: Placed,
  t: number,
  arch: number,
): void {
  const [cx, cy, cw, ch, dx, dy, dw = cw, dh = ch] = cell;
  const lift = arch * ARCH_LIFT;
  const d = residentDistance(t);
  const content = d > 0 ? cellContent(resident, index) : null;
  if (d <= 0 || !content || !content.pixels.width) {
    ctx.drawImage(resident.sheet, cx, cy, cw, ch, dx - d, dy - lift, dw, dh + lift);
    return;
  }
  // Only the part of the cell the cat fills is warped, the rest being clear.
  const { pixels } = content;
  const kx = cw / dw;
  const ky = dh / ch;
  const [ox, oy] = [dx + content.x / kx, dy + content.y * ky];
  // Room either side for the lean and the feet's lag, in cell pixels.
  const margin = Math.ceil((RESIDENT_WARP_REACH + 2) * kx);
  const out = resident.pool.take('resident-warp', pixels.width + 2 * margin, pixels.height);
  const image = out.ctx.createImageData(pixels.width + 2 * margin, pixels.height);
  const shift = residentWarp(resident.body, t, dy);
  const left = ox - d - margin / kx;
  shiftRows(pixels, image, (y, pos) => {
    // Where each pixel of the seated row lands, moved left by the warp.
    const py = oy + (y + 0.5) * ky;
    for (let i = 0; i < pos.length; i++) {
      const px = ox + (i + 0.5) / kx;
      pos[i] = (px - shift(px, py) - left) * kx;
    }
  });
  // The arch stretches the cell up from its bottom, the top most.
  const lifted = (f: number) => dy + dh * f - lift * (1 - f);
  const top = lifted(content.y / ch);
  const bottom = lifted((content.y + pixels.height) / ch);
  out.ctx.putImageData(image, 0, 0);
  ctx.drawImage(
    out.canvas,
    0,
    0,
    image.width,
    image.height,
    left,
    top,
    image.width / kx,
    bottom - top,
  );
}

/**
 * Fills a resident's pose record from its motion data after the cue: the head rides its eyes
 * (the head's top keeps its seated distance above them), the mouth and the tail tip come from
 * the pose and the tail frame shown.
 */
export function markResident(rec: PoseRecord, resident: Resident, t: number): void {
  if (t < CUE) return;
  const i = poseIndex(resident, t);
  const cell = resident.cells[i];
  const marks = resident.marks?.[i];
  const rest = resident.marks?.[0];
  if (marks && rest) {
    const mid = (eyes: number[][]) => [
      ((eyes[0]?.[0] ?? 0) + (eyes[1]?.[0] ?? 0)) / 2,
      ((eyes[0]?.[1] ?? 0) + (eyes[1]?.[1] ?? 0)) / 2,
    ];
    const [, ey] = mid(marks.eyes);
    const [, ey0] = mid(rest.eyes);
    const [hx, hy] = bent(resident, cell, t, SEAT.headX, ey!);
    rec.head.x = hx;
    rec.head.y = hy - (ey0! - SEAT.headTop);
    rec.mouthAnchor = bent(resident, cell, t, marks.mouth[0] ?? 0, marks.mouth[1] ?? 0);
  } else if (cell) {
    // A derived resident's head goes with its front.
    rec.head.x = bent(resident, cell, t, SEAT.headX, SEAT.headTop + SEAT.headWidth / 2)[0];
  }
  const tail = resident.tails && tailAt(resident.tails.frames, t - CUE);
  if (tail) rec.tail = [tail[2][0] - residentDistance(t), tail[2][1]];
}

/** The resident's own tail frame, behind its body, slid off with the retreat. */
export function drawTail(ctx: Ctx, resident: Resident, t: number, d: number): void {
  const tail = resident.tails && tailAt(resident.tails.frames, t - CUE);
  if (!resident.tails || !tail) return;
  const [x = 0, y = 0, w = 0, h = 0, dx = 0, dy = 0, dw = w, dh = h] = tail[1];
  ctx.drawImage(resident.tails.sheet, x, y, w, h, dx - d, dy, dw, dh);
}
