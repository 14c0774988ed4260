// The hand-over film's two actors: the leaving cat (resident) and the arriving one (guest),
// prepared from the hand-over art and painted on a 2D canvas in scene units for any film time.
import { artData, artImage, CAST, isTransientSourceImage, releaseImages, dropArt } from './art';
import { BreedCache, Serial } from './cache';
import {
  applyCoverageEdits,
  cropToContent,
  channelMask,
  decodeCoatFlows,
  decodeCoverageEdits,
  decodePoseMap,
  decodeSeatWarp,
  flowedGrid,
  gridSource,
  resample,
  shiftRows,
  type Pixels,
  liftedPaw,
  placeHeadView,
  packAtlas,
  repaintWeight,
  smoothClosedOutline,
  strokePoints,
  tailAt,
  textureTile,
  DEFAULT_TEXTURE,
  viewInTile,
  warpedGrid,
  type CoatFlows,
  type SheetRect,
  type TailFrame,
  type SeatWarp,
  type SeatWarpData,
} from './formats';
import {
  SEAT,
  guestClock,
  guestPose,
  guestRootX,
  guestShadow,
  guestYaw,
  residentDistance,
  residentFoot,
  residentWarp,
  RESIDENT_WARP_REACH,
  residentMood,
  residentPose,
  seatedFade,
  smooth,
  type GuestPose,
  type ResidentPose,
  type ResidentBody,
} from './timeline';

export class HandoverCancelledError extends Error {
  constructor() {
    super('Handover preparation cancelled');
    this.name = 'HandoverCancelledError';
  }
}

type Ctx = CanvasRenderingContext2D;
type Rect4 = [number, number, number, number];
type Placed = [number, number, number, number, number, number, number?, number?];

export interface Accessories {
  collar: string;
  headphones: boolean;
}

export interface PoseRecord {
  pose: ResidentPose | GuestPose;
  head: { x: number; y: number; width: number; yaw: number; pitch: number; tension: number };
  root: [number, number];
  tail: [number, number];
  arch: number;
  eyeAnger: number;
  mouthOpen: number;
  mouthAnchor: [number, number];
  paw?: [number, number];
  nose?: [number, number];
}

export interface ActorScene {
  drawResident(ctx: Ctx, t: number, onHead?: (p: PoseRecord) => void): PoseRecord;
  drawGuest(ctx: Ctx, t: number, onHead?: (p: PoseRecord) => void): PoseRecord;
  paintCats(ctx: Ctx, t: number): void;
  /** Spends up to the budget on deferred preparation; true while some is left. */
  pumpWarmup(budgetMs: number): boolean;
  dispose(): void;
}

// ---- engine callbacks ----------------------------------------------------------------------

let onLayerFlush: (() => void) | null = null;
let onCacheFlushed: (() => void) | null = null;
let onPrepareTrim: (() => void) | null = null;

export function setHandoverActorLayerFlushHandler(fn: (() => void) | null): void {
  onLayerFlush = fn;
}
export function setHandoverCacheFlushedHandler(fn: (() => void) | null): void {
  onCacheFlushed = fn;
}
export function setHandoverPrepareTrimHandler(fn: (() => void) | null): void {
  onPrepareTrim = fn;
}

export { isTransientSourceImage };

// ---- canvas pool ----------------------------------------------------------------------------

const pool = new Map<string, HTMLCanvasElement>();

function pooled(role: string, w: number, h: number): { canvas: HTMLCanvasElement; ctx: Ctx } {
  let canvas = pool.get(role);
  if (!canvas) {
    canvas = document.createElement('canvas');
    pool.set(role, canvas);
  }
  // Grown, never shrunk, while in use.
  if (canvas.width < w) canvas.width = w;
  if (canvas.height < h) canvas.height = h;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('Canvas 2D unavailable for handover pool role ' + role);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  return { canvas, ctx };
}

/** Lets go of the pooled canvases of these roles. */
function releaseRoles(...roles: string[]): void {
  for (const role of roles) {
    const c = pool.get(role);
    if (!c) continue;
    c.width = 1;
    c.height = 1;
    pool.delete(role);
  }
}

function releasePool(): void {
  for (const c of pool.values()) {
    c.width = 1;
    c.height = 1;
  }
  pool.clear();
}

// ---- seats ----------------------------------------------------------------------------------

interface SeatLayout {
  regions: number[][];
  patches: Record<string, number[][]>;
}

interface Seat {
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

async function prepareSeat(breed: string): Promise<Seat> {
  const layout = await artData<SeatLayout>('seats/layout.json');
  const region = layout.regions[0] as number[];
  const [sx, sy, w, h, dx, dy] = region as [number, number, number, number, number, number];
  const [seatImage, coverage, tucked] = await Promise.all([
    artImage(`seats/${breed}.webp`),
    breed === 'ragdoll' ? Promise.resolve(null) : artImage('seats/coverage.webp'),
    artImage('seats/tucked.webp'),
  ]);
  // The ragdoll's seat picture is its own, laid 520 units wide at x 302 of a canvas that starts at
  // the scene's left edge; every other seat is the coverage's seat area with the breed's patches,
  // keeping only the breed's picture where they cover.
  const at: [number, number] = coverage ? [dx, dy] : [0, dy];
  const width = coverage ? w : Math.max(w, RAGDOLL_SEAT_X + RAGDOLL_SEAT_W);
  const body = pooled(`seat-body-${breed}`, width, h);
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
  const rest = pooled(`seat-rest-${breed}`, width, h);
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

interface Resident {
  sheet: CanvasImageSource;
  times: number[];
  cells: Placed[];
  /** A derived resident's feet and front, which its retreat steps and keeps upright. */
  body: ResidentBody | null;
  /** The pose shown per pose time, then while its feet are planted and while a pair swings. */
  turn: number[][] | null;
  /** Each pose cell's pixels, read once when first warped (null when they cannot be read). */
  pixels: Map<number, ResidentCellPixels | null>;
  /** The neck ruff per pose: its sheet and, per pose time, the placed cell or null. */
  ruff: { sheet: CanvasImageSource; cells: Array<Placed | null> } | null;
  /** Per pose its eye centres and mouth, in the seat's scene units (the siamese's own motion). */
  marks: Array<{ eyes: number[][]; mouth: number[] }> | null;
  /** The tail drawn apart from the body after the cue, frame by frame. */
  tails: { sheet: CanvasImageSource; frames: TailFrame[] } | null;
}

// The touch that startles the resident: its own motion counts from here.
const CUE = 0.72;

async function prepareResident(breed: string): Promise<Resident> {
  if (breed === 'siamese') {
    const [m, sheet] = await Promise.all([
      artData<ResidentMotion>('resident-part/motion.json'),
      artImage('resident-part/motion.webp'),
    ]);
    return {
      sheet,
      times: m.start.map((s) => CUE + s),
      cells: m.poses.map((p) => p[0]),
      body: null,
      turn: null,
      pixels: new Map(),
      ruff: null,
      marks: m.poses.map(([, eyes, mouth]) => ({ eyes, mouth })),
      tails: m.tails?.length ? { sheet, frames: m.tails } : null,
    };
  }
  const data = await artData<CastResident>('cast-resident/poses.json');
  const mine = data.cast[breed];
  if (!mine) throw new Error('Unknown guest cat ' + breed);
  const img = await artImage(`cast-resident/${breed}.webp`);
  let sheet: CanvasImageSource = img;
  if (breed !== 'ragdoll') {
    const coverage = await artImage('cast-resident/coverage.webp');
    const { canvas, ctx } = pooled(`resident-${breed}`, img.naturalWidth, img.naturalHeight);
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
  const ruffData = await artData<RuffData>('cast-resident/ruff.json');
  const picks = ruffData.cast[breed] ?? [];
  const ruff = picks.some((i) => i >= 0)
    ? {
        sheet: await artImage('cast-resident/ruff.webp'),
        cells: picks.map((i) => ruffData.regions[i] ?? null),
      }
    : null;
  return {
    sheet,
    times: data.times,
    cells: mine.regions,
    body: mine.feet?.length
      ? { feet: [...mine.feet].sort((a, b) => a - b), front: mine.front ?? null }
      : null,
    turn: mine.turn?.length ? mine.turn : null,
    pixels: new Map(),
    ruff,
    marks: null,
    tails: null,
  };
}

/** The resident's pose shown at film time t (the first before its first start). */
function poseIndex(resident: Resident, t: number): number {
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
function bent(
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

/** The visible part of a pose cell's pixels, read once (null when they cannot be read). */
function cellContent(resident: Resident, index: number): ResidentCellPixels | null {
  let content = resident.pixels.get(index);
  const cell = resident.cells[index];
  if (content === undefined && cell) {
    const [cx, cy, cw, ch] = cell;
    const read = cellPixels([resident.sheet, cx, cy, cw, ch], 'resident-cell');
    content = read && cropToContent(read);
    resident.pixels.set(index, content);
  }
  return content ?? null;
}

/** A pose the resident shows while it retreats whose pixels are still to be read, if any. */
function unreadRetreatPose(resident: Resident): number | undefined {
  const poses = resident.turn?.[1] ?? [resident.cells.length - 1];
  return poses.find((i) => !resident.pixels.has(i) && resident.cells[i]);
}

/** Reads the next retreating pose's pixels ahead of the retreat; false when none is left. */
function warmResident(resident: Resident): boolean {
  const next = unreadRetreatPose(resident);
  if (next === undefined) return false;
  cellContent(resident, next);
  return true;
}

/**
 * Draws the resident's pose cell at film time t: stretched up by the arch (the top most), and
 * once it retreats resampled pixel by pixel through the retreat's warp (the slide, the lean and
 * the feet's steps), one continuous map so that nothing tears. Cells whose pixels cannot be read
 * slide as a whole.
 */
function drawResidentCell(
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
  const out = pooled('resident-warp', pixels.width + 2 * margin, pixels.height);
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
function markResident(rec: PoseRecord, resident: Resident, t: number): void {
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
function drawTail(ctx: Ctx, resident: Resident, t: number, d: number): void {
  const tail = resident.tails && tailAt(resident.tails.frames, t - CUE);
  if (!resident.tails || !tail) return;
  const [x = 0, y = 0, w = 0, h = 0, dx = 0, dy = 0, dw = w, dh = h] = tail[1];
  ctx.drawImage(resident.tails.sheet, x, y, w, h, dx - d, dy, dw, dh);
}

/** The seat's tucked paw lifting (progress s) as the resident startles; gone once lifted. */
function drawLiftingPaw(ctx: Ctx, seat: Seat, s: number, d: number): void {
  if (!seat.paw || s >= 1) return;
  const [x, y, w, h] = liftedPaw(s, seat.paw.at);
  if (w <= 0 || h <= 0) return;
  ctx.drawImage(seat.paw.sheet, ...seat.paw.cell, x - d, y, w, h);
}

// ---- the guest ------------------------------------------------------------------------------

type Frame = [
  number,
  number,
  number,
  number,
  number,
  number,
  number,
  number,
  number,
  number[][],
  [number, number, number],
  unknown,
  unknown,
];
type StrokeList = Array<[number, number, number]> | null;
interface GuestMotion {
  geometry: Record<string, Frame[]>;
  strokes: string[];
  views: number[][];
  lids: number[][];
  /** The part of a face view that a frame's head stands for (x0, y0, x1, y1). */
  headBox?: number[];
}
interface CoatData {
  rects: Rect4[];
  poses: string;
  motion?: {
    keys: Rect4[];
    patches: number[][];
    frames: number[][];
    grid: number[];
    steps: string;
    flows: number;
  };
}
type Cell = [CanvasImageSource, number, number, number, number];
interface FaceData {
  eyeStates: number[][];
  texture?: [number, number];
  headBox?: number[];
  skipNeckMask?: boolean;
}
interface HeadLayout {
  width: number;
  height: number;
  channels: Record<string, number>;
  views: number[][];
  tiles: number[][];
}
/** A keyed coat's markings over one motion frame: its key tile and the patches laid on it. */
interface KeyLayer {
  key: Cell;
  patches: Array<[Cell, number, number]>;
}
interface Guest {
  clips: Record<string, Frame[]>;
  tile(index: number): Cell;
  /** The key layer repainting a keyed coat over a motion frame, or null. */
  key(index: number): KeyLayer | null;
  /** The skin's flow of a keyed coat over its walk, or null. */
  flows: CoatFlows | null;
  warp: SeatWarp | null;
  strokes: string[];
  face: CanvasImageSource;
  views: number[][];
  /** A derived guest's heads cut out of its face views by the head coverage, one tile a view. */
  headAtlas: { sheet: CanvasImageSource; at: Array<[number, number, number, number]> } | null;
  /** The part of a face view that a motion frame's head stands for (x0, y0, x1, y1). */
  headBox: number[] | null;
  /** Eye states over the face: [fraction of the guest's clock, cell, offset from the view's centre]. */
  eyes: { sheet: CanvasImageSource; states: number[][] } | null;
  /** The black guest's eyelids: [cell, offset, size, side]. */
  lids: { sheet: CanvasImageSource; cells: number[][] } | null;
  /** The neck under each head view: a sheet of cells in rows of three, one per view. */
  neck: { sheet: CanvasImageSource; cell: [number, number] } | null;
  reachX: number;
  /** The size of the coat's tiles, which its skin flows are measured in. */
  texture: [number, number];
  /** A derived guest's repainted and warped frames, painted ahead in time slices. */
  coatAtlas: CoatAtlas | null;
}

// The black guest blinks twice while it watches (guest clock).
const BLINKS: ReadonlyArray<readonly [number, number]> = [
  [1.62, 1.74],
  [3.3, 3.42],
];
// Eye states and lids are drawn for the view looking left (45 degrees); for a view turned less
// their offsets from the view's centre shrink with its turn.
const EYES_YAW = 45;
// The neck fades out over the last degrees of the head's turn to the front.
const NECK_FADE_YAW = 15;

async function prepareGuest(breed: string): Promise<Guest> {
  if (!CAST.includes(breed as (typeof CAST)[number])) throw new Error('Unknown guest cat ' + breed);
  const motion = await artData<GuestMotion>('guest-part/motion.json');
  let tile: Guest['tile'];
  let key: Guest['key'] = () => null;
  let face: CanvasImageSource;
  let views = motion.views;
  let warp: SeatWarp | null = null;
  let eyes: Guest['eyes'] = null;
  let lids: Guest['lids'] = null;
  let neck: Guest['neck'] = null;
  let flows: CoatFlows | null = null;
  let heads: Guest['headAtlas'] = null;
  let headBox: number[] | null = motion.headBox ?? null;
  let texture: [number, number] = [...DEFAULT_TEXTURE];
  if (breed === 'black') {
    const [lighting, faceImg, lidImg, neckImg] = await Promise.all([
      artImage('guest-part/lighting.webp'),
      artImage('guest-part/face.webp'),
      artImage('guest-part/lids.webp'),
      artImage('guest-part/neck.webp'),
    ]);
    face = faceImg;
    tile = (i) => [lighting, ...textureTile(i)];
    lids = { sheet: lidImg, cells: motion.lids };
    neck = { sheet: neckImg, cell: neckCell(neckImg) };
  } else {
    const own = breed !== 'tuxedo';
    const [coat, coatImg, faceImg, faceData, eyeImg, layout, warpData, coverage] =
      await Promise.all([
        artData<CoatData>(`cast-guest/${breed}/coat.json`),
        artImage(`cast-guest/${breed}/coat.webp`),
        artImage(own ? `cast-guest/${breed}/face.webp` : 'guest-part/face.webp'),
        artData<FaceData>(`cast-guest/${breed}/face.json`),
        artImage(`cast-guest/${breed}/eyes.webp`),
        artData<HeadLayout>('cast-guest/head-layout.json'),
        artData<SeatWarpData>('cast-guest/seat-warp.json'),
        artImage('cast-guest/head-coverage.webp'),
      ]);
    face = faceImg;
    if (own) views = layout.views;
    eyes = { sheet: eyeImg, states: faceData.eyeStates };
    // The tuxedo wears the black guest's views, and their head box.
    headBox = faceData.headBox ?? headBox;
    texture = faceData.texture ?? texture;
    heads = cutHeadAtlas(breed, faceImg, views, layout, coverage);
    if (!faceData.skipNeckMask) {
      const mask = await artImage('cast-guest/neck.webp');
      // The colour under the chin is read from the cut-out head when there is one.
      const probe: [CanvasImageSource, number[] | null] = heads
        ? [heads.sheet, heads.at[0] ? [0, ...heads.at[0]] : null]
        : [faceImg, views[0] ?? null];
      const tinted = tintedNeck(mask, ...probe, breed);
      if (tinted) neck = { sheet: tinted, cell: neckCell(mask) };
    }
    warp = decodeSeatWarp(warpData);
    const map = decodePoseMap(coat.poses);
    tile = (i) => {
      const r = coat.rects[map[i] ?? 0] ?? [0, 0, 1, 1];
      return [coatImg, ...r];
    };
    const keyed = coat.motion;
    if (keyed) {
      const keyImg = await artImage(`cast-guest/${breed}/coat-keys.webp`);
      // A frame lists its key tile first, then the patches laid on it at their places.
      key = (i) => {
        const [k = -1, ...patches] = keyed.frames[i] ?? [];
        const r = keyed.keys[k];
        if (!r) return null;
        const laid: KeyLayer['patches'] = [];
        for (const p of patches) {
          const [px, py, pw, ph, dx, dy] = (keyed.patches[p] ?? []) as number[];
          if (pw && ph) laid.push([[keyImg, px!, py!, pw, ph], dx ?? 0, dy ?? 0]);
        }
        return { key: [keyImg, ...r], patches: laid };
      };
      flows = keyed.flows > 0 ? decodeCoatFlows(keyed.steps, keyed.grid, keyed.flows) : null;
    }
  }
  const extend = motion.geometry.extend ?? [];
  const reachPaw = extend[extend.length - 1]?.[5] ?? -248;
  const made: Guest = {
    clips: motion.geometry,
    tile,
    key,
    flows,
    warp,
    strokes: motion.strokes,
    face,
    views,
    eyes,
    lids,
    neck,
    reachX: SEAT.tailTip[0] - reachPaw,
    headAtlas: heads,
    headBox,
    texture,
    coatAtlas: null,
  };
  if (breed !== 'black') {
    made.coatAtlas = makeAtlas(made, breed);
    // The frames the film opens with are ready before it starts.
    const first = new Set(ATLAS_FIRST.map(([clip, i]) => made.clips[clip]?.[i]?.[0] ?? -1));
    while (made.coatAtlas && first.has(made.coatAtlas.queue[0] ?? -1)) paintAtlasFrame(made);
  }
  return made;
}

/**
 * A derived guest's head atlas: each face view laid in its tile and cut out by the breed's
 * channel of the head coverage. Null when the coverage's pixels cannot be read (the views are
 * then drawn as they are).
 */
function cutHeadAtlas(
  breed: string,
  face: CanvasImageSource,
  views: number[][],
  layout: HeadLayout,
  coverage: HTMLImageElement,
): Guest['headAtlas'] {
  const channel = layout.channels[breed];
  if (channel === undefined || layout.tiles.length < views.length) return null;
  const { width: w, height: h } = layout;
  const src = pooled('guest-head-coverage', w, h);
  src.ctx.drawImage(coverage, 0, 0);
  let mask: ImageData;
  try {
    mask = src.ctx.getImageData(0, 0, w, h);
  } catch {
    return null;
  }
  mask.data.set(channelMask(mask.data, channel));
  src.ctx.putImageData(mask, 0, 0);
  const out = pooled(`guest-head-${breed}`, w, h);
  const at = views.map((v, i) => {
    const [, vx = 0, vy = 0, vw = 1, vh = 1] = v;
    const [x, y] = viewInTile(vw, vh, layout.tiles[i] as unknown as SheetRect);
    out.ctx.drawImage(face, vx, vy, vw, vh, x, y, vw, vh);
    return [x, y, vw, vh] as [number, number, number, number];
  });
  out.ctx.globalCompositeOperation = 'destination-in';
  out.ctx.drawImage(src.canvas, 0, 0, w, h, 0, 0, w, h);
  out.ctx.globalCompositeOperation = 'source-over';
  return { sheet: out.canvas, at };
}

/** The size of one neck cell: the sheet holds nine, three to a row. */
function neckCell(sheet: HTMLImageElement): [number, number] {
  return [Math.floor(sheet.naturalWidth / 3), Math.floor(sheet.naturalHeight / 3)];
}

/**
 * A derived guest's neck: the shared neck mask filled with the colour under its chin, read from
 * the bottom middle of its first head view. Null when the face's pixels cannot be read.
 */
function tintedNeck(
  mask: HTMLImageElement,
  face: CanvasImageSource,
  view: number[] | null,
  breed: string,
): HTMLCanvasElement | null {
  if (!view) return null;
  const [, vx = 0, vy = 0, vw = 1, vh = 1] = view;
  const probe = pooled('guest-neck-probe', Math.ceil(vw / 3), Math.ceil(vh / 6));
  probe.ctx.drawImage(face, vx + vw / 3, vy + (vh * 5) / 6, vw / 3, vh / 6, 0, 0, vw / 3, vh / 6);
  let data: Uint8ClampedArray;
  try {
    data = probe.ctx.getImageData(0, 0, Math.ceil(vw / 3), Math.ceil(vh / 6)).data;
  } catch {
    return null;
  }
  const sum = [0, 0, 0, 0];
  for (let i = 0; i < data.length; i += 4) {
    const a = data[i + 3]!;
    if (a < 200) continue;
    sum[0]! += data[i]!;
    sum[1]! += data[i + 1]!;
    sum[2]! += data[i + 2]!;
    sum[3]!++;
  }
  if (!sum[3]) return null;
  const [r, g, b] = sum.slice(0, 3).map((v) => Math.round(v / sum[3]!));
  const out = pooled(`guest-neck-${breed}`, mask.naturalWidth, mask.naturalHeight);
  out.ctx.drawImage(mask, 0, 0);
  out.ctx.globalCompositeOperation = 'source-in';
  out.ctx.fillStyle = `rgb(${r},${g},${b})`;
  out.ctx.fillRect(0, 0, mask.naturalWidth, mask.naturalHeight);
  out.ctx.globalCompositeOperation = 'source-over';
  return out.canvas;
}

/** A cell's pixels, read through a pooled canvas; null when they cannot be read. */
function cellPixels(cell: Cell, role: string): Pixels | null {
  const [img, sx, sy, sw, sh] = cell;
  const [w, h] = [Math.max(1, Math.round(sw)), Math.max(1, Math.round(sh))];
  const src = pooled(role, w, h);
  src.ctx.drawImage(img, sx, sy, sw, sh, 0, 0, w, h);
  try {
    return src.ctx.getImageData(0, 0, w, h);
  } catch {
    return null;
  }
}

/** Draws a cell onto a box, through a warp grid (the seat warp's or a skin flow's) when given. */
function drawWarped(
  ctx: Ctx,
  cell: Cell,
  box: Rect4,
  grid: Array<[number, number]> | null,
  cols = 0,
  role = 'guest-warp',
) {
  const [img, sx, sy, sw, sh] = cell;
  const pixels = grid && cols >= 2 ? cellPixels(cell, `${role}-src`) : null;
  if (!grid || !pixels) {
    ctx.drawImage(img, sx, sy, sw, sh, ...box);
    return;
  }
  // The warped picture is resampled pixel by pixel at the tile's own resolution on a scratch
  // canvas, one continuous map with no seams between grid cells, and laid on the film once.
  const k = pixels.width / box[2];
  const xs = grid.map((v) => v[0]);
  const ys = grid.map((v) => v[1]);
  const x0 = Math.floor(Math.min(...xs));
  const y0 = Math.floor(Math.min(...ys));
  const pw = Math.max(1, Math.ceil((Math.ceil(Math.max(...xs)) - x0) * k) + 2);
  const ph = Math.max(1, Math.ceil((Math.ceil(Math.max(...ys)) - y0) * k) + 2);
  const scratch = pooled(role, pw, ph);
  const out = scratch.ctx.createImageData(pw, ph);
  const rows = grid.length / cols;
  const map = gridSource(grid, cols, rows, box, [pixels.width, pixels.height], (x, y) => [
    x0 + x / k,
    y0 + y / k,
  ]);
  resample(pixels, out, map);
  scratch.ctx.putImageData(out, 0, 0);
  ctx.drawImage(scratch.canvas, 0, 0, pw, ph, x0, y0, pw / k, ph / k);
}

/**
 * The guest's body for a clip frame with its root at (x, y): the coat tile (through the seat warp
 * for the sitting-down frames) and a keyed coat's markings painted back inside the body's outline.
 */
function paintBody(ctx: Ctx, guest: Guest, frame: Shown, x: number, y: number): void {
  const [tile, dx, dy, w, h, , , , , , , mask, under] = frame.data;
  const box: Rect4 = [x + dx, y + dy, w, h];
  const grid = guest.warp ? warpedGrid(guest.warp, tile, box) : null;
  drawWarped(ctx, guest.tile(tile), box, grid, guest.warp?.cols);
  const layer = guest.key(tile);
  const weight = layer ? repaintWeight(frame.clip, frame.index, frame.count) : 0;
  if (!layer || weight <= 0) return;
  const body = outline(guest.strokes, [mask as StrokeList, under as StrokeList], x, y);
  if (!body) return;
  ctx.save();
  ctx.clip(body);
  ctx.globalAlpha *= weight;
  const keyCell = keyLayer(layer);
  // The walk's markings ride the skin's flow; the seat warp's frames keep its grid.
  if (!grid && guest.flows && frame.clip === 'walk') {
    const flowGrid = flowedGrid(guest.flows, frame.index, box, guest.texture);
    drawWarped(ctx, keyCell, box, flowGrid, guest.flows.cols, 'guest-warp-key');
  } else {
    drawWarped(ctx, keyCell, box, grid, guest.warp?.cols, 'guest-warp-key');
  }
  ctx.restore();
}

/** Draws the guest's body from its coat atlas when that frame is painted there, else directly. */
function drawBody(ctx: Ctx, guest: Guest, frame: Shown, x: number, y: number): void {
  const cell = guest.coatAtlas?.cells.get(frame.data[0]);
  if (!cell?.painted) {
    paintBody(ctx, guest, frame, x, y);
    return;
  }
  const [bx, by, bw, bh] = cell.bounds;
  const [ax, ay] = cell.at;
  ctx.drawImage(
    guest.coatAtlas!.canvas,
    ax,
    ay,
    bw * cell.scale,
    bh * cell.scale,
    x + bx,
    y + by,
    bw,
    bh,
  );
}

// ---- the derived guests' coat atlas ---------------------------------------------------------

/** A prepared frame: its bounds around the root, its scale in the atlas and its place there. */
interface AtlasCell {
  frame: Shown;
  bounds: Rect4;
  scale: number;
  at: [number, number];
  painted: boolean;
}
interface CoatAtlas {
  canvas: HTMLCanvasElement;
  ctx: Ctx;
  /** By motion frame index. */
  cells: Map<number, AtlasCell>;
  /** Frames still to paint, in the order the film shows them. */
  queue: number[];
}

// The seat warp's frames are kept at this share of their size in scene units.
const WARPED_SCALE = 0.48;
// Painted before the film starts: its first three walk frames and first extend frame.
const ATLAS_FIRST = [
  ['walk', 0],
  ['walk', 1],
  ['walk', 2],
  ['extend', 0],
] as const;

/**
 * A derived guest's coat atlas: every frame its body is repainted (the keyed coats' markings) or
 * warped (sitting down) in, laid out once and painted a few frames at a time.
 */
function makeAtlas(guest: Guest, breed: string): CoatAtlas | null {
  const cells = new Map<number, AtlasCell>();
  for (const [clip, frames] of Object.entries(guest.clips)) {
    frames.forEach((data, index) => {
      const frame: Shown = { data, clip, index, count: frames.length };
      const [tile, dx, dy, w, h] = data;
      const grid = guest.warp ? warpedGrid(guest.warp, tile, [dx, dy, w, h]) : null;
      const keyed = guest.key(tile) !== null && repaintWeight(clip, index, frames.length) > 0;
      if (!grid && !keyed) return;
      let bounds: Rect4 = [dx, dy, w, h];
      if (grid) {
        const xs = grid.map((p) => p[0]);
        const ys = grid.map((p) => p[1]);
        const [x0, y0] = [Math.floor(Math.min(...xs)), Math.floor(Math.min(...ys))];
        bounds = [x0, y0, Math.ceil(Math.max(...xs)) - x0, Math.ceil(Math.max(...ys)) - y0];
      }
      const scale = grid ? WARPED_SCALE : (guest.tile(tile)[3] || w) / w;
      // Whole atlas pixels: the bounds grow to fit them.
      const [pw, ph] = [Math.ceil(bounds[2] * scale), Math.ceil(bounds[3] * scale)];
      bounds = [bounds[0], bounds[1], pw / scale, ph / scale];
      cells.set(tile, { frame, bounds, scale, at: [0, 0], painted: false });
    });
  }
  if (!cells.size) return null;
  const list = [...cells.values()];
  const layout = packAtlas(list.map((c) => [c.bounds[2] * c.scale, c.bounds[3] * c.scale]));
  list.forEach((c, i) => (c.at = layout.at[i]!));
  const { canvas, ctx } = pooled(`guest-coat-${breed}`, layout.width, layout.height);
  const order = (c: AtlasCell) =>
    ATLAS_FIRST.findIndex(([clip, i]) => c.frame.clip === clip && c.frame.index === i);
  const queue = [...cells.entries()]
    .sort(([a, ca], [b, cb]) => {
      const [oa, ob] = [order(ca), order(cb)];
      return (oa < 0 ? 99 : oa) - (ob < 0 ? 99 : ob) || a - b;
    })
    .map(([k]) => k);
  return { canvas, ctx, cells, queue };
}

/** Paints the next frame waiting in the atlas; false when none waits. */
function paintAtlasFrame(guest: Guest): boolean {
  const atlas = guest.coatAtlas;
  const k = atlas?.queue.shift();
  if (!atlas || k === undefined) return false;
  const cell = atlas.cells.get(k)!;
  const [bx, by, bw, bh] = cell.bounds;
  const s = cell.scale;
  const ctx = atlas.ctx;
  ctx.save();
  ctx.setTransform(s, 0, 0, s, cell.at[0] - bx * s, cell.at[1] - by * s);
  ctx.beginPath();
  ctx.rect(bx, by, bw, bh);
  ctx.clip();
  paintBody(ctx, guest, cell.frame, 0, 0);
  ctx.restore();
  cell.painted = true;
  return true;
}

/** A key tile with its patches laid on it, as one cell of the tile's size. */
function keyLayer(layer: KeyLayer): Cell {
  if (!layer.patches.length) return layer.key;
  const [img, sx, sy, sw, sh] = layer.key;
  const out = pooled('guest-key-layer', Math.ceil(sw), Math.ceil(sh));
  out.ctx.drawImage(img, sx, sy, sw, sh, 0, 0, sw, sh);
  for (const [[pimg, px, py, pw, ph], dx, dy] of layer.patches) {
    out.ctx.drawImage(pimg, px, py, pw, ph, dx, dy, pw, ph);
  }
  return [out.canvas, 0, 0, sw, sh];
}

/** The closed, smoothed outlines of a frame's stroke lists, placed at (x, y). */
function outline(strokes: string[], lists: StrokeList[], x: number, y: number): Path2D | null {
  let path: Path2D | null = null;
  for (const list of lists) {
    for (const [sx, sy, i] of list ?? []) {
      const text = strokes[i];
      if (text === undefined) continue;
      const segs = smoothClosedOutline(strokePoints(x + sx, y + sy, text));
      if (!segs.length) continue;
      path ??= new Path2D();
      path.moveTo(...segs[0]![0]);
      for (const [, c1, c2, to] of segs) path.bezierCurveTo(...c1, ...c2, ...to);
      path.closePath();
    }
  }
  return path;
}

/** A clip frame with its clip, its place in the clip and the clip's length. */
interface Shown {
  data: Frame;
  clip: string;
  index: number;
  count: number;
}

/** The clip frame the guest shows at guest time g. */
function guestFrame(guest: Guest, pose: GuestPose, g: number): Shown | null {
  const pick = (clip: string, u: number, loop = false): Shown | null => {
    const frames = guest.clips[clip] ?? [];
    if (!frames.length) return null;
    const n = frames.length;
    const i = loop ? Math.floor(u * n) % n : Math.min(n - 1, Math.max(0, Math.floor(u * n)));
    const index = (i + n) % n;
    const data = frames[index];
    return data ? { data, clip, index, count: n } : null;
  };
  const span = (a: number, b: number) => Math.min(1, Math.max(0, (g - a) / (b - a)));
  switch (pose) {
    case 'walk':
      return pick('walk', span(0, 0.46) * 2, true);
    case 'reach':
      return pick('extend', span(0.46, 0.86));
    case 'touch':
      return pick('extend', 1);
    case 'recoil':
      return pick('flinch', span(0.9, 1.12));
    case 'arch':
      return pick('watch', (g - 1.12) / 0.47, true);
    case 'lower-back':
      return pick('recover', span(2.6, 3.05));
    case 'walk-to-seat':
      return pick('walk', span(3.05, 4.61) * 2, true);
    case 'sit':
      return pick('lower', span(4.61, 5.12));
    default:
      return pick('seat', span(5.12, 5.55));
  }
}

/** The guest's eyes over its face view: its eye state, or its lids while it blinks. */
function drawEyes(
  ctx: Ctx,
  guest: Guest,
  g: number,
  cx: number,
  cy: number,
  k: number,
  turn: number,
): void {
  // A cell [x, y, w, h, ox, oy, dw?, dh?] centred at (ox, oy) from the view's centre, in the
  // face sheet's pixels (ox for the view looking left, scaled by the view's turn), and drawn at
  // dw × dh (its own size when not given).
  const place = (sheet: CanvasImageSource, cell: readonly number[]) => {
    const [x = 0, y = 0, w = 1, h = 1, ox = 0, oy = 0, dw = w, dh = h] = cell;
    const [px, py] = [cx + ox * turn * k - (dw * k) / 2, cy + oy * k - (dh * k) / 2];
    ctx.drawImage(sheet, x, y, w, h, px, py, dw * k, dh * k);
  };
  if (guest.eyes) {
    const states = guest.eyes.states;
    const s = states.find((st) => (st[0] ?? 1) >= g / 6) ?? states[states.length - 1];
    if (s) place(guest.eyes.sheet, s.slice(1));
  }
  if (guest.lids && BLINKS.some(([a, b]) => g >= a && g < b)) {
    for (const lid of guest.lids.cells) place(guest.lids.sheet, lid);
  }
}

// ---- accessories ----------------------------------------------------------------------------

interface GearPart {
  x: number;
  y: number;
  w: number;
  h: number;
  sw: number;
  sh: number;
  top: number;
}
interface Gear {
  sheet: HTMLImageElement;
  angles: number[];
  cols: number;
  parts: Record<'headset' | 'back' | 'band' | 'bell', GearPart>;
  tinted: HTMLCanvasElement | null;
  wear: Accessories;
}

const COLLARS: Record<string, string> = {
  red: '#d9483b',
  blue: '#3d7cc9',
  pink: '#e57b98',
  green: '#4fa368',
};

async function prepareGear(wear: Accessories): Promise<Gear | null> {
  const collar = COLLARS[wear.collar] ? wear.collar : 'none';
  if (collar === 'none' && !wear.headphones) return null;
  const [layout, sheet] = await Promise.all([
    artData<Omit<Gear, 'sheet' | 'tinted' | 'wear'>>('accessories/layout.json'),
    artImage('accessories/gear.webp'),
  ]);
  let tinted: HTMLCanvasElement | null = null;
  if (collar !== 'none') {
    const band = layout.parts.band;
    const { canvas, ctx } = pooled(`gear-band-${collar}`, band.w * layout.cols, band.h);
    ctx.drawImage(
      sheet,
      0,
      band.top,
      band.w * layout.cols,
      band.h,
      0,
      0,
      band.w * layout.cols,
      band.h,
    );
    ctx.globalCompositeOperation = 'source-in';
    ctx.fillStyle = COLLARS[collar] ?? '#d9483b';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.globalCompositeOperation = 'source-over';
    tinted = canvas;
  }
  return { ...layout, sheet, tinted, wear: { collar, headphones: wear.headphones } };
}

function drawGear(ctx: Ctx, gear: Gear, p: PoseRecord, layer: 'back' | 'front'): void {
  const k = p.head.width / SEAT.headWidth;
  const place = (name: keyof Gear['parts'], angle: number, shiftX = 0, squeeze = 1) => {
    const part = gear.parts[name];
    const narrow = name === 'band' || name === 'bell';
    const angles = narrow ? gear.angles.filter((a) => Math.abs(a) <= 12) : gear.angles;
    let best = 0;
    angles.forEach((a, i) => {
      if (Math.abs(a - angle) < Math.abs((angles[best] ?? 0) - angle)) best = i;
    });
    const cx = (best % gear.cols) * part.w;
    const cy = part.top + Math.floor(best / gear.cols) * part.h;
    const x = p.head.x + (part.x - SEAT.headX) * k + shiftX;
    const y = p.head.y + (part.y - SEAT.headTop) * k;
    const w = part.sw * k * squeeze;
    const h = part.sh * k * (name === 'band' || name === 'bell' ? 1 - (1 - squeeze) * 0.94 : 1);
    const src = name === 'band' && gear.tinted ? gear.tinted : gear.sheet;
    const sy = name === 'band' && gear.tinted ? cy - part.top : cy;
    ctx.drawImage(src, cx, sy, part.w, part.h, x + (part.sw * k - w) / 2, y, w, h);
  };
  if (layer === 'back') {
    if (gear.wear.headphones) place('back', p.head.yaw);
    return;
  }
  if (gear.wear.collar !== 'none') {
    const r = Math.max(-1, Math.min(1, p.head.yaw / 45));
    const squeeze = 1 - 0.32 * Math.abs(r);
    place('band', 12 * r, 40 * r, squeeze);
    place('bell', 12 * r, 40 * r, 1 - 0.3 * Math.abs(r));
  }
  if (gear.wear.headphones) place('headset', p.head.yaw);
}

// ---- caches and their flush -----------------------------------------------------------------

// Each breed's canvases are its own (a seat kept for one breed is never painted over by another's)
// and go with its cache entry.
const seats = new BreedCache<Promise<Seat>>(2, (_, breed) =>
  releaseRoles(`seat-body-${breed}`, `seat-rest-${breed}`),
);
const residents = new BreedCache<Promise<Resident>>(1, (_, breed) =>
  releaseRoles(`resident-${breed}`),
);
const guests = new BreedCache<Promise<Guest>>(1, (_, breed) =>
  releaseRoles(`guest-coat-${breed}`, `guest-head-${breed}`, `guest-neck-${breed}`),
);
const serial = new Serial();
let scenesInUse = 0;
let flushTimer: ReturnType<typeof setTimeout> | null = null;
let flushedTimer: ReturnType<typeof setTimeout> | null = null;
let lastTrim = -Infinity;
let trimTimer: ReturnType<typeof setTimeout> | null = null;

function cancelFlush(): void {
  if (flushTimer) clearTimeout(flushTimer);
  if (flushedTimer) clearTimeout(flushedTimer);
  flushTimer = flushedTimer = null;
}

function scheduleFlush(): void {
  cancelFlush();
  flushTimer = setTimeout(() => {
    flushTimer = null;
    if (scenesInUse > 0) return;
    flushHandoverWarmCache();
    onLayerFlush?.();
    flushedTimer = setTimeout(() => {
      flushedTimer = null;
      if (scenesInUse === 0) onCacheFlushed?.();
    }, 500);
  }, 6000);
}

function askTrim(): void {
  if (trimTimer) return;
  const now = performance.now();
  const wait = Math.max(600, lastTrim + 2000 - now);
  trimTimer = setTimeout(() => {
    trimTimer = null;
    lastTrim = performance.now();
    onPrepareTrim?.();
  }, wait);
}

/** Drops every cache and pooled canvas at once. */
export function flushHandoverWarmCache(): void {
  seats.clear();
  residents.clear();
  guests.clear();
  dropArt();
  releasePool();
}

function cached<T>(cache: BreedCache<Promise<T>>, key: string, make: () => Promise<T>) {
  const hit = cache.take(key);
  if (hit) return hit;
  const p = make();
  cache.add(key, p);
  // A failed preparation is not kept.
  p.catch(() => cache.put(key, true));
  return p;
}

// ---- the scene ------------------------------------------------------------------------------

export function prepareActorScene(
  residentBreed: string,
  guestBreed: string,
  accessories: () => Accessories,
  isCancelled: () => boolean,
): Promise<ActorScene> {
  return serial.run(async () => {
    const check = () => {
      if (isCancelled()) throw new HandoverCancelledError();
    };
    check();
    if (!CAST.includes(guestBreed as (typeof CAST)[number])) {
      throw new Error('Unknown guest cat ' + guestBreed);
    }
    cancelFlush();
    const taken: Array<[BreedCache<Promise<unknown>>, string]> = [];
    const take = <T>(cache: BreedCache<Promise<T>>, key: string, make: () => Promise<T>) => {
      taken.push([cache as BreedCache<Promise<unknown>>, key]);
      return cached(cache, key, make);
    };
    try {
      const residentSeat = await take(seats, residentBreed, () => prepareSeat(residentBreed));
      const guestSeat =
        guestBreed === residentBreed
          ? residentSeat
          : await take(seats, guestBreed, () => prepareSeat(guestBreed));
      check();
      const [resident, guest, gear] = await Promise.all([
        take(residents, residentBreed, () => prepareResident(residentBreed)),
        take(guests, guestBreed, () => prepareGuest(guestBreed)),
        prepareGear(accessories()),
      ]);
      check();
      releaseImages((p) => !isTransientSourceImage(p) || p === 'seats/tucked.webp');
      askTrim();
      scenesInUse++;
      return makeScene(residentSeat, guestSeat, resident, guest, gear, (evictGuest) => {
        for (const [cache, key] of taken) cache.put(key, evictGuest && cache === guests);
        scenesInUse--;
        if (scenesInUse === 0) scheduleFlush();
      });
    } catch (e) {
      for (const [cache, key] of taken) cache.put(key);
      if (scenesInUse === 0) scheduleFlush();
      throw e;
    }
  });
}

function makeScene(
  residentSeat: Seat,
  guestSeat: Seat,
  resident: Resident,
  guest: Guest,
  gear: Gear | null,
  release: (evictGuest: boolean) => void,
): ActorScene {
  let disposed = false;
  const baseRecord = (pose: PoseRecord['pose'], dx: number): PoseRecord => ({
    pose,
    head: {
      x: SEAT.headX + dx,
      y: SEAT.headTop,
      width: SEAT.headWidth,
      yaw: 0,
      pitch: 0,
      tension: 0,
    },
    root: [SEAT.root[0] + dx, SEAT.root[1]],
    tail: [SEAT.tailTip[0] + dx, SEAT.tailTip[1]],
    arch: 0,
    eyeAnger: 0,
    mouthOpen: 0,
    mouthAnchor: [SEAT.headX + dx, SEAT.headTop + 170],
  });

  const drawResident = (ctx: Ctx, t: number, onHead?: (p: PoseRecord) => void) => {
    const pose = residentPose(t);
    const mood = residentMood(t);
    const d = residentDistance(t);
    const rec = baseRecord(pose, -d);
    rec.head.yaw = mood.yaw;
    rec.eyeAnger = mood.anger;
    rec.arch = mood.arch;
    rec.mouthOpen = pose === 'startle' || pose === 'arch' ? 0.6 : 0;
    if (pose === 'offstage') return rec;
    markResident(rec, resident, t);
    onHead?.(rec);
    const [sx, sy] = residentSeat.at;
    if (pose === 'seated') {
      // The tucked paw lifts from 0.72; before then the seat is drawn exactly.
      ctx.drawImage(residentSeat.rest, sx, sy);
    } else {
      drawTail(ctx, resident, t, d);
      const i = poseIndex(resident, t);
      const cell = resident.cells[i];
      if (cell) drawResidentCell(ctx, resident, i, cell, t, mood.arch);
      const ruff = resident.ruff?.cells[Math.min(i, resident.ruff.cells.length - 1)];
      if (resident.ruff && ruff) {
        // The ruff sits on the chest: it lifts and leans as the chest does.
        const [rx, ry, rw, rh, dx, dy, dw = rw, dh = rh] = ruff;
        const [mx, my] = bent(resident, cell, t, dx + dw / 2, dy + dh / 2);
        ctx.drawImage(resident.ruff.sheet, rx, ry, rw, rh, mx - dw / 2, my - dh / 2, dw, dh);
      }
      drawLiftingPaw(ctx, residentSeat, mood.paw, d);
    }
    return rec;
  };

  const drawGuest = (ctx: Ctx, t: number, onHead?: (p: PoseRecord) => void) => {
    const g = guestClock(t);
    const pose = guestPose(g);
    const x = guestRootX(g, guest.reachX);
    const rec = baseRecord(pose, x - SEAT.root[0]);
    rec.head.yaw = guestYaw(g);
    const fade = seatedFade(g);
    if (pose !== 'native') {
      const frame = guestFrame(guest, pose, g);
      if (frame) {
        const [, , , , , px, py, nx, ny, shadows, head] = frame.data;
        const alpha = guestShadow(g);
        ctx.save();
        // The seated picture fades in over the guest, who stays nearly whole under it (it sits
        // just as the picture shows), so the two never thin out together.
        ctx.globalAlpha = 1 - fade ** 3;
        for (const [sxo, scale, opacity] of shadows) {
          ctx.fillStyle = `rgba(40,43,53,${(opacity ?? 0) * alpha})`;
          ctx.beginPath();
          ctx.ellipse(x + (sxo ?? 0), SEAT.root[1], 60 * (scale ?? 1), 9, 0, 0, 2 * Math.PI);
          ctx.fill();
        }
        const views = guest.views;
        const view = Math.round(((rec.head.yaw + 45) / 90) * (views.length - 1));
        const v = views[view];
        const [hx, hy, hw] = head;
        const [, vx, vy, vw, vh] = (v ?? [0, 0, 0, 1, 1]) as number[] as [
          number,
          number,
          number,
          number,
          number,
        ];
        // The view is laid so that its head box spans the head's width around the head's point.
        const place = placeHeadView([vw, vh], [x + hx, SEAT.root[1] + hy, hw], guest.headBox);
        rec.head = { ...rec.head, x: x + hx, y: place.top, width: hw };
        rec.paw = [x + px, SEAT.root[1] + py];
        rec.nose = [x + nx, SEAT.root[1] + ny];
        onHead?.(rec);
        drawBody(ctx, guest, frame, x, SEAT.root[1]);
        const { k } = place;
        if (v && guest.neck) {
          // The neck joins the head view to the body behind it: under the back of the head, a
          // quarter of the head's width towards the body (a positive yaw looks along the walk).
          const [nw, nh] = guest.neck.cell;
          const back = (Math.sign(rec.head.yaw) * hw) / 4;
          // Facing us, the seated body has its own chest: the neck fades as the head turns.
          ctx.save();
          ctx.globalAlpha *= Math.min(1, Math.abs(rec.head.yaw) / NECK_FADE_YAW);
          ctx.drawImage(
            guest.neck.sheet,
            (view % 3) * nw,
            Math.floor(view / 3) * nh,
            nw,
            nh,
            x + hx + back - (nw * k) / 2,
            place.y + vh * k * 0.78 - (nh * k) / 2,
            nw * k,
            nh * k,
          );
          ctx.restore();
        }
        if (v) {
          // A derived guest's head comes cut out of its atlas; the black guest's view is clean.
          const cut = guest.headAtlas?.at[view];
          if (guest.headAtlas && cut) {
            ctx.drawImage(guest.headAtlas.sheet, ...cut, place.x, place.y, vw * k, vh * k);
          } else {
            ctx.drawImage(guest.face, vx, vy, vw, vh, place.x, place.y, vw * k, vh * k);
          }
          const [cx, cy] = [place.x + (vw * k) / 2, place.y + (vh * k) / 2];
          const turn = (-45 + (90 * view) / Math.max(1, views.length - 1)) / EYES_YAW;
          drawEyes(ctx, guest, g, cx, cy, k, turn);
        }
        ctx.restore();
      }
    }
    if (fade > 0) {
      ctx.save();
      ctx.globalAlpha = fade;
      ctx.drawImage(guestSeat.rest, guestSeat.at[0], guestSeat.at[1]);
      ctx.restore();
    }
    if (pose === 'native') {
      rec.paw = [...SEAT.guestPaw];
      rec.nose = [...SEAT.guestNose];
      onHead?.(rec);
    }
    return rec;
  };

  return {
    drawResident,
    drawGuest,
    paintCats(ctx, t) {
      for (const draw of [drawResident, drawGuest]) {
        let head: PoseRecord | null = null;
        // The headset's back goes behind the cat, the rest in front of it.
        draw(ctx, t, (p) => {
          head = p;
          if (gear) drawGear(ctx, gear, p, 'back');
        });
        if (gear && head) drawGear(ctx, gear, head, 'front');
      }
    },
    pumpWarmup(budgetMs) {
      // The leaving cat reads the pixels its retreat warps first; the arriving cat's coat atlas
      // takes what time is left beyond 0.4 ms.
      const end = performance.now() + budgetMs;
      while (!disposed && end - performance.now() > 0 && warmResident(resident));
      while (!disposed && end - performance.now() > 0.4) if (!paintAtlasFrame(guest)) break;
      const residentLeft = unreadRetreatPose(resident) !== undefined;
      return !disposed && (residentLeft || !!guest.coatAtlas?.queue.length);
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      // An atlas left half painted is not kept.
      release(!!guest.coatAtlas?.queue.length);
    },
  };
}
