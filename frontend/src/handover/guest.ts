// The arriving cat (guest): its clips, coat, head views, eyes and neck prepared from the hand-over
// art, a derived guest's coat atlas painted ahead in slices, and its body drawn for a clip frame.
import { CAST } from './art';
import {
  channelMask,
  decodeCoatFlows,
  decodePoseMap,
  decodeSeatWarp,
  flowedGrid,
  gridSource,
  resample,
  rowSlices,
  packAtlas,
  repaintWeight,
  smoothClosedOutline,
  strokePoints,
  textureTile,
  DEFAULT_TEXTURE,
  viewInTile,
  warpedGrid,
  type CoatFlows,
  type SheetRect,
  type SeatWarp,
  type SeatWarpData,
} from './formats';
import { SEAT, type GuestPose } from './timeline';
import type { CanvasPool, Cell, Ctx } from './canvasPool';
import type { Workshop } from './workshop';

type Rect4 = [number, number, number, number];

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
export interface Guest {
  /** The studio's canvases, for the warps and the coat atlas. */
  pool: CanvasPool;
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
export const EYES_YAW = 45;
// The neck fades out over the last degrees of the head's turn to the front.
export const NECK_FADE_YAW = 15;

/** What differs between the black guest and the derived ones: their pictures and their data. */
type GuestLooks = Pick<
  Guest,
  | 'tile'
  | 'key'
  | 'face'
  | 'views'
  | 'warp'
  | 'eyes'
  | 'lids'
  | 'neck'
  | 'flows'
  | 'headAtlas'
  | 'headBox'
  | 'texture'
>;

export async function prepareGuest(shop: Workshop, breed: string): Promise<Guest> {
  if (!CAST.includes(breed as (typeof CAST)[number])) throw new Error('Unknown guest cat ' + breed);
  const motion = await shop.art.json<GuestMotion>('guest-part/motion.json');
  const looks =
    breed === 'black' ? await blackLooks(shop, motion) : await derivedLooks(shop, breed, motion);
  const extend = motion.geometry.extend ?? [];
  const reachPaw = extend[extend.length - 1]?.[5] ?? -248;
  const made: Guest = {
    ...looks,
    pool: shop.pool,
    clips: motion.geometry,
    strokes: motion.strokes,
    reachX: SEAT.tailTip[0] - reachPaw,
    coatAtlas: null,
  };
  if (breed !== 'black') {
    made.coatAtlas = makeAtlas(made, breed);
    // The frames the film opens with are ready before it starts.
    const first = new Set(ATLAS_FIRST.map(([clip, i]) => made.clips[clip]?.[i]?.[0] ?? -1));
    while (made.coatAtlas && first.has(made.coatAtlas.queue[0] ?? -1)) {
      paintAtlasSlice(made);
      while (made.coatAtlas.painting) paintAtlasSlice(made);
    }
  }
  return made;
}
/** The black guest: its lighting tiles, face views, lids and neck. */
async function blackLooks(shop: Workshop, motion: GuestMotion): Promise<GuestLooks> {
  const [lighting, faceImg, lidImg, neckImg] = await Promise.all([
    shop.art.image('guest-part/lighting.webp'),
    shop.art.image('guest-part/face.webp'),
    shop.art.image('guest-part/lids.webp'),
    shop.art.image('guest-part/neck.webp'),
  ]);
  return {
    tile: (i) => [lighting, ...textureTile(i)],
    key: () => null,
    face: faceImg,
    views: motion.views,
    warp: null,
    eyes: null,
    lids: { sheet: lidImg, cells: motion.lids },
    neck: { sheet: neckImg, cell: neckCell(neckImg) },
    flows: null,
    headAtlas: null,
    headBox: motion.headBox ?? null,
    texture: [...DEFAULT_TEXTURE],
  };
}

/**
 * A derived guest: its coat tiles (with the keyed coats' keys and skin flows), its face views
 * (the tuxedo wears the black guest's) cut into a head atlas, eye states, tinted neck and the
 * seat warp.
 */
async function derivedLooks(
  shop: Workshop,
  breed: string,
  motion: GuestMotion,
): Promise<GuestLooks> {
  const own = breed !== 'tuxedo';
  const [coat, coatImg, faceImg, faceData, eyeImg, layout, warpData, coverage] = await Promise.all([
    shop.art.json<CoatData>(`cast-guest/${breed}/coat.json`),
    shop.art.image(`cast-guest/${breed}/coat.webp`),
    shop.art.image(own ? `cast-guest/${breed}/face.webp` : 'guest-part/face.webp'),
    shop.art.json<FaceData>(`cast-guest/${breed}/face.json`),
    shop.art.image(`cast-guest/${breed}/eyes.webp`),
    shop.art.json<HeadLayout>('cast-guest/head-layout.json'),
    shop.art.json<SeatWarpData>('cast-guest/seat-warp.json'),
    shop.art.image('cast-guest/head-coverage.webp'),
  ]);
  const views = own ? layout.views : motion.views;
  const heads = cutHeadAtlas(shop.pool, breed, faceImg, views, layout, coverage);
  let neck: Guest['neck'] = null;
  if (!faceData.skipNeckMask) {
    const mask = await shop.art.image('cast-guest/neck.webp');
    // The colour under the chin is read from the cut-out head when there is one.
    const probe: [CanvasImageSource, number[] | null] = heads
      ? [heads.sheet, heads.at[0] ? [0, ...heads.at[0]] : null]
      : [faceImg, views[0] ?? null];
    const tinted = tintedNeck(shop.pool, mask, ...probe, breed);
    if (tinted) neck = { sheet: tinted, cell: neckCell(mask) };
  }
  const warp = decodeSeatWarp(warpData);
  const map = decodePoseMap(coat.poses);
  const tile: Guest['tile'] = (i) => {
    const r = coat.rects[map[i] ?? 0] ?? [0, 0, 1, 1];
    return [coatImg, ...r];
  };
  shop.pool.decodeForReading(coatImg);
  let key: Guest['key'] = () => null;
  let flows: CoatFlows | null = null;
  const keyed = coat.motion;
  if (keyed) {
    const keyImg = await shop.art.image(`cast-guest/${breed}/coat-keys.webp`);
    shop.pool.decodeForReading(keyImg);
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
  return {
    tile,
    key,
    face: faceImg,
    views,
    warp,
    eyes: { sheet: eyeImg, states: faceData.eyeStates },
    lids: null,
    neck,
    flows,
    headAtlas: heads,
    // The tuxedo wears the black guest's views, and their head box.
    headBox: faceData.headBox ?? motion.headBox ?? null,
    texture: faceData.texture ?? [...DEFAULT_TEXTURE],
  };
}

/**
 * A derived guest's head atlas: each face view laid in its tile and cut out by the breed's
 * channel of the head coverage. Null when the coverage's pixels cannot be read (the views are
 * then drawn as they are).
 */
function cutHeadAtlas(
  pool: CanvasPool,
  breed: string,
  face: CanvasImageSource,
  views: number[][],
  layout: HeadLayout,
  coverage: HTMLImageElement,
): Guest['headAtlas'] {
  const channel = layout.channels[breed];
  if (channel === undefined || layout.tiles.length < views.length) return null;
  const { width: w, height: h } = layout;
  const src = pool.take('guest-head-coverage', w, h);
  src.ctx.drawImage(coverage, 0, 0);
  let mask: ImageData;
  try {
    mask = src.ctx.getImageData(0, 0, w, h);
  } catch {
    return null;
  }
  mask.data.set(channelMask(mask.data, channel));
  src.ctx.putImageData(mask, 0, 0);
  const out = pool.take(`guest-head-${breed}`, w, h);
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
  pool: CanvasPool,
  mask: HTMLImageElement,
  face: CanvasImageSource,
  view: number[] | null,
  breed: string,
): HTMLCanvasElement | null {
  if (!view) return null;
  const [, vx = 0, vy = 0, vw = 1, vh = 1] = view;
  const probe = pool.take('guest-neck-probe', Math.ceil(vw / 3), Math.ceil(vh / 6));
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
  const out = pool.take(`guest-neck-${breed}`, mask.naturalWidth, mask.naturalHeight);
  out.ctx.drawImage(mask, 0, 0);
  out.ctx.globalCompositeOperation = 'source-in';
  out.ctx.fillStyle = `rgb(${r},${g},${b})`;
  out.ctx.fillRect(0, 0, mask.naturalWidth, mask.naturalHeight);
  out.ctx.globalCompositeOperation = 'source-over';
  return out.canvas;
}

/**
 * Draws a cell onto a box, through a warp grid (the seat warp's or a skin flow's) when given. A
 * step: it pauses (yields) after each slice of rows it resamples.
 */
function* warpSteps(
  pool: CanvasPool,
  ctx: Ctx,
  cell: Cell,
  box: Rect4,
  grid: Array<[number, number]> | null,
  cols: number,
  role: string,
): Generator<void, void> {
  const [img, sx, sy, sw, sh] = cell;
  const pixels = grid && cols >= 2 ? yield* pool.pixels(`${role}-src`, cell) : null;
  if (!grid || !pixels) {
    ctx.drawImage(img, sx, sy, sw, sh, ...box);
    return;
  }
  yield;
  // The warped picture is resampled pixel by pixel at the tile's own resolution on a scratch
  // canvas, one continuous map with no seams between grid cells, and laid on the film once.
  const k = pixels.width / box[2];
  const xs = grid.map((v) => v[0]);
  const ys = grid.map((v) => v[1]);
  const x0 = Math.floor(Math.min(...xs));
  const y0 = Math.floor(Math.min(...ys));
  const pw = Math.max(1, Math.ceil((Math.ceil(Math.max(...xs)) - x0) * k) + 2);
  const ph = Math.max(1, Math.ceil((Math.ceil(Math.max(...ys)) - y0) * k) + 2);
  const scratch = pool.take(role, pw, ph);
  const out = scratch.ctx.createImageData(pw, ph);
  const rows = grid.length / cols;
  const map = gridSource(grid, cols, rows, box, [pixels.width, pixels.height], (x, y) => [
    x0 + x / k,
    y0 + y / k,
  ]);
  for (const [from, to] of rowSlices(pw, ph)) {
    resample(pixels, out, map, from, to);
    scratch.ctx.putImageData(out, 0, 0, 0, from, pw, to - from);
    if (to < ph) yield;
  }
  ctx.drawImage(scratch.canvas, 0, 0, pw, ph, x0, y0, pw / k, ph / k);
}

/** Runs steps to their end at once. */
function finish<T>(steps: Generator<void, T>): T {
  for (;;) {
    const r = steps.next();
    if (r.done) return r.value;
  }
}

/**
 * The guest's body for a clip frame with its root at (x, y): the coat tile (through the seat warp
 * for the sitting-down frames) and a keyed coat's markings painted back inside the body's outline.
 * Its scratch canvases go by `role`, so that a frame painted ahead in parts keeps its own.
 */
function* bodySteps(
  ctx: Ctx,
  guest: Guest,
  frame: Shown,
  x: number,
  y: number,
  role: string,
): Generator<void, void> {
  const [tile, dx, dy, w, h, , , , , , , mask, under] = frame.data;
  const box: Rect4 = [x + dx, y + dy, w, h];
  const grid = guest.warp ? warpedGrid(guest.warp, tile, box) : null;
  const cols = guest.warp?.cols ?? 0;
  yield* warpSteps(guest.pool, ctx, guest.tile(tile), box, grid, cols, role);
  const layer = guest.key(tile);
  const weight = layer ? repaintWeight(frame.clip, frame.index, frame.count) : 0;
  if (!layer || weight <= 0) return;
  const body = outline(guest.strokes, [mask as StrokeList, under as StrokeList], x, y);
  if (!body) return;
  ctx.save();
  ctx.clip(body);
  ctx.globalAlpha *= weight;
  const keyCell = keyLayer(guest.pool, layer, `${role}-key-layer`);
  // The walk's markings ride the skin's flow; the seat warp's frames keep its grid.
  if (!grid && guest.flows && frame.clip === 'walk') {
    const flowGrid = flowedGrid(guest.flows, frame.index, box, guest.texture);
    yield* warpSteps(guest.pool, ctx, keyCell, box, flowGrid, guest.flows.cols, `${role}-key`);
  } else {
    yield* warpSteps(guest.pool, ctx, keyCell, box, grid, cols, `${role}-key`);
  }
  ctx.restore();
}

/** Draws the guest's body from its coat atlas when that frame is painted there, else directly. */
export function drawBody(ctx: Ctx, guest: Guest, frame: Shown, x: number, y: number): void {
  const cell = guest.coatAtlas?.cells.get(frame.data[0]);
  if (!cell?.painted) {
    finish(bodySteps(ctx, guest, frame, x, y, 'guest-warp'));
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
  /** The frame being painted, a slice at a time. */
  painting: Generator<void, void> | null;
  /** The roles of its own scratch canvases. */
  role: string;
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
  const { canvas, ctx } = guest.pool.take(`guest-coat-${breed}`, layout.width, layout.height);
  const order = (c: AtlasCell) =>
    ATLAS_FIRST.findIndex(([clip, i]) => c.frame.clip === clip && c.frame.index === i);
  const queue = [...cells.entries()]
    .sort(([a, ca], [b, cb]) => {
      const [oa, ob] = [order(ca), order(cb)];
      return (oa < 0 ? 99 : oa) - (ob < 0 ? 99 : ob) || a - b;
    })
    .map(([k]) => k);
  return { canvas, ctx, cells, queue, painting: null, role: `guest-atlas-${breed}` };
}

/**
 * Paints one slice of the atlas: a part of the frame in hand, or the start of the next frame
 * waiting. False when nothing is left to paint.
 */
export function paintAtlasSlice(guest: Guest): boolean {
  const atlas = guest.coatAtlas;
  if (!atlas) return false;
  if (!atlas.painting) {
    const k = atlas.queue.shift();
    if (k === undefined) return false;
    atlas.painting = atlasFrameSteps(atlas, guest, atlas.cells.get(k)!);
  }
  if (atlas.painting.next().done) atlas.painting = null;
  return true;
}

/** Whether some of the atlas is still to paint. */
export function atlasUnfinished(guest: Guest): boolean {
  return !!guest.coatAtlas && (!!guest.coatAtlas.painting || guest.coatAtlas.queue.length > 0);
}

function* atlasFrameSteps(atlas: CoatAtlas, guest: Guest, cell: AtlasCell): Generator<void, void> {
  const [bx, by, bw, bh] = cell.bounds;
  const s = cell.scale;
  const ctx = atlas.ctx;
  ctx.save();
  ctx.setTransform(s, 0, 0, s, cell.at[0] - bx * s, cell.at[1] - by * s);
  ctx.beginPath();
  ctx.rect(bx, by, bw, bh);
  ctx.clip();
  // Its own scratch canvases: a frame drawn directly meanwhile does not paint over them.
  yield* bodySteps(ctx, guest, cell.frame, 0, 0, atlas.role);
  ctx.restore();
  cell.painted = true;
}

/** A key tile with its patches laid on it, as one cell of the tile's size. */
function keyLayer(pool: CanvasPool, layer: KeyLayer, role: string): Cell {
  if (!layer.patches.length) return layer.key;
  const [img, sx, sy, sw, sh] = layer.key;
  const out = pool.take(role, Math.ceil(sw), Math.ceil(sh));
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
export interface Shown {
  data: Frame;
  clip: string;
  index: number;
  count: number;
}

/** The clip frame the guest shows at guest time g. */
export function guestFrame(guest: Guest, pose: GuestPose, g: number): Shown | null {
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
export function drawEyes(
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
