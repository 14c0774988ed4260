// Decoders of the hand-over art's packed data: outline strokes, coverage edits, pose maps and the
// seat warp. Pure: no canvas, no clock.

/** Bytes of a base64 text (standard alphabet, padding optional). */
export function base64Bytes(text: string): Uint8Array {
  const bin = atob(text);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

const LETTER_A = 65;
const LETTER_P = 80;

/**
 * The signed 8-bit values of a packed stroke. Each character is a difference from the value two
 * places earlier ("@" is 0); "!" and two letters A..P spell a difference of 0..255 in hex-like
 * digits. Values wrap to -128..127.
 */
export function decodeStrokeValues(text: string): number[] {
  const out: number[] = [];
  for (let i = 0; i < text.length; i++) {
    let d: number;
    if (text[i] === '!') {
      const hi = text.charCodeAt(i + 1);
      const lo = text.charCodeAt(i + 2);
      if (!(hi >= LETTER_A && hi <= LETTER_P && lo >= LETTER_A && lo <= LETTER_P)) {
        throw new Error(`Bad stroke escape at ${i}`);
      }
      d = 16 * (hi - LETTER_A) + (lo - LETTER_A);
      i += 2;
    } else {
      d = text.charCodeAt(i) - 64;
    }
    const v = out.length >= 2 ? out[out.length - 2]! : 0;
    out.push(((((v + d + 128) % 256) + 256) % 256) - 128);
  }
  return out;
}

/** The (dx, dy) steps of a packed stroke; an odd trailing value is dropped. */
export function decodeStrokeSteps(text: string): Array<[number, number]> {
  const v = decodeStrokeValues(text);
  const steps: Array<[number, number]> = [];
  for (let i = 0; i + 1 < v.length; i += 2) steps.push([v[i]!, v[i + 1]!]);
  return steps;
}

/** The outline's points: the start, then each step added in turn. */
export function strokePoints(x: number, y: number, text: string): Array<[number, number]> {
  const pts: Array<[number, number]> = [[x, y]];
  for (const [dx, dy] of decodeStrokeSteps(text)) {
    x += dx;
    y += dy;
    pts.push([x, y]);
  }
  return pts;
}

/** One cubic segment of a smoothed closed outline: from, two controls, to. */
export type Cubic = [[number, number], [number, number], [number, number], [number, number]];

/** The closed outline through the points as cubic segments with a 0.28 tension. */
export function smoothClosedOutline(pts: ReadonlyArray<[number, number]>): Cubic[] {
  const n = pts.length;
  if (n < 2) return [];
  const at = (i: number) => pts[((i % n) + n) % n]!;
  const len = (a: [number, number], b: [number, number]) => Math.hypot(b[0] - a[0], b[1] - a[1]);
  const segs: Cubic[] = [];
  for (let i = 0; i < n; i++) {
    const p0 = at(i - 1);
    const p1 = at(i);
    const p2 = at(i + 1);
    const p3 = at(i + 2);
    const d = len(p1, p2);
    const a = (0.28 * d) / Math.max(1, len(p0, p2));
    const b = (0.28 * d) / Math.max(1, len(p1, p3));
    segs.push([
      p1,
      [p1[0] + (p2[0] - p0[0]) * a, p1[1] + (p2[1] - p0[1]) * a],
      [p2[0] - (p3[0] - p1[0]) * b, p2[1] - (p3[1] - p1[1]) * b],
      p2,
    ]);
  }
  return segs;
}

/** Packs (dx, dy) steps into a stroke text: the inverse of decodeStrokeSteps for steps in -128..127. */
export function encodeStrokeSteps(steps: ReadonlyArray<[number, number]>): string {
  const values = steps.flat();
  let out = '';
  for (let i = 0; i < values.length; i++) {
    const v = i >= 2 ? values[i - 2]! : 0;
    const d = (((values[i]! - v) % 256) + 256) % 256;
    // Printable single characters cover -30..+29 ('"' .. ']'); the rest are escaped.
    const signed = d >= 128 ? d - 256 : d;
    if (signed >= -30 && signed <= 29) out += String.fromCharCode(64 + signed);
    else out += '!' + String.fromCharCode(LETTER_A + (d >> 4), LETTER_A + (d & 15));
  }
  return out;
}

/** One coverage edit: the pixel it sets and its new alpha. */
export interface CoverageEdit {
  index: number;
  alpha: number;
}

/** Unsigned varint index advances, each followed by an alpha byte. */
export function decodeCoverageEdits(base64: string): CoverageEdit[] {
  const bytes = base64Bytes(base64);
  const edits: CoverageEdit[] = [];
  let index = 0;
  let i = 0;
  while (i < bytes.length) {
    let advance = 0;
    let shift = 0;
    for (;;) {
      if (i >= bytes.length) throw new Error('Truncated coverage edit');
      const b = bytes[i++]!;
      advance += (b & 0x7f) * 2 ** shift;
      shift += 7;
      if ((b & 0x80) === 0) break;
    }
    if (i >= bytes.length) throw new Error('Truncated coverage edit');
    index += advance;
    edits.push({ index, alpha: bytes[i++]! });
  }
  return edits;
}

/** Sets the alpha of each edited pixel of RGBA data; edits past the end are ignored. */
export function applyCoverageEdits(rgba: Uint8ClampedArray, edits: readonly CoverageEdit[]): void {
  for (const e of edits) {
    const at = e.index * 4 + 3;
    if (at < rgba.length) rgba[at] = e.alpha;
  }
}

/** Encodes edits (indices ascending) as the base64 varint records. */
export function encodeCoverageEdits(edits: readonly CoverageEdit[]): string {
  const bytes: number[] = [];
  let last = 0;
  for (const e of edits) {
    let advance = e.index - last;
    last = e.index;
    while (advance >= 0x80) {
      bytes.push((advance & 0x7f) | 0x80);
      advance = Math.floor(advance / 0x80);
    }
    bytes.push(advance, e.alpha & 0xff);
  }
  let bin = '';
  for (const b of bytes) bin += String.fromCharCode(b);
  return btoa(bin);
}

export const MOTION_FRAMES = 120;

/** A coat's pose map: for each of the 120 motion frames, the coat tile standing in for it. */
export function decodePoseMap(base64: string): Uint8Array {
  const map = base64Bytes(base64);
  if (map.length !== MOTION_FRAMES) {
    throw new Error(`Pose map holds ${map.length} frames, not ${MOTION_FRAMES}`);
  }
  return map;
}

export interface SeatWarpData {
  first: number;
  cols: number;
  rows: number;
  delta: string;
}

/** The seat warp: per warped frame, (dx, dy) per grid vertex. */
export interface SeatWarp {
  first: number;
  cols: number;
  rows: number;
  frames: number;
  /** The displacement of vertex (col, row) in warped frame `frame` (counted from `first`). */
  at(frame: number, col: number, row: number): [number, number];
}

export function decodeSeatWarp(data: SeatWarpData): SeatWarp {
  const bytes = base64Bytes(data.delta);
  const perFrame = data.cols * data.rows * 4;
  if (perFrame <= 0 || bytes.length % perFrame !== 0) {
    throw new Error('Seat warp size does not fit its grid');
  }
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return {
    first: data.first,
    cols: data.cols,
    rows: data.rows,
    frames: bytes.length / perFrame,
    at(frame, col, row) {
      const o = frame * perFrame + (row * data.cols + col) * 4;
      return [view.getInt16(o, true), view.getInt16(o + 2, true)];
    },
  };
}

/**
 * The vertices of a warped frame's grid, row by row: the box split evenly into (cols - 1) by
 * (rows - 1) cells, each vertex moved by its delta. Null for a motion frame the warp does not
 * cover.
 */
export function warpedGrid(
  warp: SeatWarp,
  motionFrame: number,
  box: readonly [number, number, number, number],
): Array<[number, number]> | null {
  const f = motionFrame - warp.first;
  if (f < 0 || f >= warp.frames || warp.cols < 2 || warp.rows < 2) return null;
  const [x, y, w, h] = box;
  const out: Array<[number, number]> = [];
  for (let r = 0; r < warp.rows; r++) {
    for (let c = 0; c < warp.cols; c++) {
      const [dx, dy] = warp.at(f, c, r);
      out.push([x + (w * c) / (warp.cols - 1) + dx, y + (h * r) / (warp.rows - 1) + dy]);
    }
  }
  return out;
}

/**
 * How strongly a keyed coat is repainted over frame i of a clip of n frames: the walk fully, the
 * first five frames of reaching out and of lowering and the last five of recovering fading out,
 * the rest not.
 */
export function repaintWeight(clip: string, i: number, n: number): number {
  if (clip === 'walk') return 1;
  if (clip === 'extend' || clip === 'lower') return i < 5 ? 1 - i / 5 : 0;
  if (clip === 'recover') return i >= n - 5 ? (i - (n - 6)) / 5 : 0;
  return 0;
}

/** A keyed coat's skin flows: for each walk phase, the (dx, dy) of every grid vertex, in tile pixels. */
export interface CoatFlows {
  cols: number;
  rows: number;
  phases: Array<Array<[number, number]>>;
}

/**
 * The flows of a keyed coat: `steps` packs (with the stroke code) one (dx, dy) per vertex of the
 * cols × rows grid, row by row, for each of `flows` phases in turn.
 */
export function decodeCoatFlows(steps: string, grid: readonly number[], flows: number): CoatFlows {
  const [cols = 0, rows = 0] = grid;
  const perPhase = cols * rows;
  const all = decodeStrokeSteps(steps);
  if (cols < 2 || rows < 2 || flows < 1 || all.length !== perPhase * flows) {
    throw new Error('Coat flows do not fit their grid');
  }
  const phases: CoatFlows['phases'] = [];
  for (let f = 0; f < flows; f++) phases.push(all.slice(f * perPhase, (f + 1) * perPhase));
  return { cols, rows, phases };
}

/**
 * The grid of a tile's box moved by one flow phase (wrapping), row by row; the offsets are in the
 * tile's pixels, so they scale with the box.
 */
export function flowedGrid(
  flows: CoatFlows,
  phase: number,
  box: readonly [number, number, number, number],
  tile: readonly [number, number],
): Array<[number, number]> {
  const n = flows.phases.length;
  const offsets = flows.phases[((Math.floor(phase) % n) + n) % n]!;
  const [x, y, w, h] = box;
  const kx = w / Math.max(1, tile[0]);
  const ky = h / Math.max(1, tile[1]);
  const out: Array<[number, number]> = [];
  for (let r = 0; r < flows.rows; r++) {
    for (let c = 0; c < flows.cols; c++) {
      const [dx, dy] = offsets[r * flows.cols + c]!;
      out.push([
        x + (w * c) / (flows.cols - 1) + dx * kx,
        y + (h * r) / (flows.rows - 1) + dy * ky,
      ]);
    }
  }
  return out;
}

// ---- head atlas, tiles and the resident's tail ----------------------------------------------

/** [x, y, w, h] of a sheet rectangle. */
export type SheetRect = readonly [number, number, number, number];

/**
 * A coverage channel as a mask: RGBA data whose alpha is that channel's value (0 red, 1 green,
 * 2 blue) and whose colour is black. `out` is reused when it has the right size.
 */
export function channelMask(
  rgba: Uint8ClampedArray,
  channel: number,
  out?: Uint8ClampedArray,
): Uint8ClampedArray {
  if (!(channel >= 0 && channel <= 2)) throw new Error(`No coverage channel ${channel}`);
  const mask = out && out.length === rgba.length ? out : new Uint8ClampedArray(rgba.length);
  for (let i = 0; i < rgba.length; i += 4) {
    mask[i] = mask[i + 1] = mask[i + 2] = 0;
    mask[i + 3] = rgba[i + channel]!;
  }
  return mask;
}

/** Where a view of w × h sits inside a head tile: centred, on whole pixels, in sheet pixels. */
export function viewInTile(w: number, h: number, tile: SheetRect): [number, number] {
  return [tile[0] + Math.floor((tile[2] - w) / 2), tile[1] + Math.floor((tile[3] - h) / 2)];
}

/**
 * How a face view is laid on a motion frame's head [x, y, width]: its head box (x0, y0, x1, y1
 * in the view's pixels; the whole view when none is given) spans the head's width, centred on
 * the head's point. Answers the view's top-left, its scale and the head box's top.
 */
export function placeHeadView(
  view: readonly [number, number],
  head: readonly [number, number, number],
  box?: readonly number[] | null,
): { x: number; y: number; k: number; top: number } {
  const [vw, vh] = view;
  const [x0, y0, x1, y1] = box && box.length === 4 && box[2]! > box[0]! ? box : [0, 0, vw, vh];
  const k = head[2] / (x1! - x0!);
  const cy = head[1];
  return {
    x: head[0] - ((x0! + x1!) / 2) * k,
    y: cy - ((y0! + y1!) / 2) * k,
    k,
    top: cy - ((y1! - y0!) / 2) * k,
  };
}

/** The body sheet's tile size when a guest names none: 64 × 50. */
export const DEFAULT_TEXTURE: readonly [number, number] = [64, 50];

/** Tile `i` of a body sheet of tw × th tiles in rows of ten with 2-pixel gaps. */
export function textureTile(i: number, texture: readonly number[] = DEFAULT_TEXTURE): SheetRect {
  const [tw = DEFAULT_TEXTURE[0], th = DEFAULT_TEXTURE[1]] = texture;
  return [(i % 10) * (tw + 2), Math.floor(i / 10) * (th + 2), tw, th];
}

/** One tail frame: from its frame on (50 per second after the cue), a placed cell and its tip. */
export type TailFrame = [number, number[], [number, number]];

export const TAIL_FPS = 50;

/**
 * The tail frame shown `after` seconds after the cue: the last whose frame number has come, none
 * before the first. The frames are in order.
 */
export function tailAt(tails: readonly TailFrame[], after: number): TailFrame | null {
  const frame = Math.floor(after * TAIL_FPS + 1e-6);
  let shown: TailFrame | null = null;
  for (const t of tails) {
    if (t[0] > frame) break;
    shown = t;
  }
  return shown;
}

/**
 * The tucked paw as it lifts, at progress s (0..1), from its cell [x, y, w, h] at rest: narrowed
 * to 1 - 0.43 s of its width and 1 - s of its height, centred on the cell and 7 s to the right,
 * its bottom raised by 11 s.
 */
export function liftedPaw(s: number, cell: SheetRect): [number, number, number, number] {
  const [x, y, w, h] = cell;
  const lw = w * (1 - 0.43 * s);
  const lh = h * (1 - s);
  return [x + (w - lw) / 2 + 7 * s, y + h - 11 * s - lh, lw, lh];
}

/** Where each cell of a coat atlas lies, and the atlas's size. */
export interface AtlasLayout {
  at: Array<[number, number]>;
  width: number;
  height: number;
}

/**
 * Packs cells of the given sizes into one atlas: tallest first (then widest), left to right in rows
 * at least `rowWidth` wide, with a 1-pixel border and 2 pixels between cells. The atlas is 1280
 * high when that suffices, else max(2432, the height needed). Positions follow the input order.
 */
export function packAtlas(
  sizes: ReadonlyArray<readonly [number, number]>,
  rowWidth = 1536,
): AtlasLayout {
  const width = Math.max(rowWidth, ...sizes.map(([w]) => w + 2));
  const order = sizes.map((s, i) => [s, i] as const).sort(([a], [b]) => b[1] - a[1] || b[0] - a[0]);
  const at: Array<[number, number]> = new Array(sizes.length);
  let x = 1;
  let y = 1;
  let row = 0;
  for (const [[w, h], i] of order) {
    if (x > 1 && x + w + 1 > width) {
      y += row + 2;
      x = 1;
      row = 0;
    }
    at[i] = [x, y];
    x += w + 2;
    row = Math.max(row, h);
  }
  const needed = sizes.length ? y + row + 1 : 0;
  return { at, width, height: needed <= 1280 ? 1280 : Math.max(2432, needed) };
}

// ---- per-pixel warps ------------------------------------------------------------------------

/** RGBA pixels row by row, not premultiplied (as canvas image data holds them). */
export interface Pixels {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

/**
 * How many pixels the warm-up resamples or reads back between two looks at its clock: about a
 * millisecond's work on a slow machine, so a pump overruns its budget by little.
 */
export const SLICE_PIXELS = 4096;

/** The row ranges [from, to) that split a picture w pixels wide and h high into slices. */
export function* rowSlices(w: number, h: number): Generator<[number, number]> {
  const rows = Math.max(1, Math.floor(SLICE_PIXELS / Math.max(1, w)));
  for (let y = 0; y < h; y += rows) yield [y, Math.min(h, y + rows)];
}

/**
 * Fills `dst` by sampling `src` bilinearly at the point `map` writes into `at` for each
 * destination pixel centre (both in pixels, centres at .5). The samples are mixed with their
 * alpha as weight (premultiplied), so that the colour of transparent pixels never bleeds into an
 * edge as a light or dark fringe; outside `src` is transparent. One continuous map leaves no seam.
 * Only the rows from `fromRow` up to `toRow` are filled, so that a big picture can be done in parts.
 */
export function resample(
  src: Pixels,
  dst: Pixels,
  map: (x: number, y: number, at: Float64Array) => void,
  fromRow = 0,
  toRow = dst.height,
): void {
  const at = new Float64Array(2);
  let o = fromRow * dst.width * 4;
  for (let y = fromRow; y < Math.min(toRow, dst.height); y++) {
    for (let x = 0; x < dst.width; x++, o += 4) {
      map(x + 0.5, y + 0.5, at);
      sampleInto(src, at[0]! - 0.5, at[1]! - 0.5, dst.data, o);
    }
  }
}

/**
 * Writes into d at o the source's colour at (fx, fy) in pixel units (a pixel's own values at
 * whole numbers), bilinear between the four pixels around it with alpha as weight, clear outside.
 */
function sampleInto(src: Pixels, fx: number, fy: number, d: Uint8ClampedArray, o: number): void {
  const { width: sw, height: sh, data: s } = src;
  const x0 = Math.floor(fx);
  const y0 = Math.floor(fy);
  const ax = fx - x0;
  const ay = fy - y0;
  let r = 0;
  let g = 0;
  let b = 0;
  let a = 0;
  for (let j = 0; j < 2; j++) {
    const yy = y0 + j;
    const wy = j ? ay : 1 - ay;
    if (yy < 0 || yy >= sh || wy <= 0) continue;
    for (let i = 0; i < 2; i++) {
      const xx = x0 + i;
      if (xx < 0 || xx >= sw) continue;
      const k = (yy * sw + xx) * 4;
      const pa = s[k + 3]! * wy * (i ? ax : 1 - ax);
      if (pa <= 0) continue;
      r += s[k]! * pa;
      g += s[k + 1]! * pa;
      b += s[k + 2]! * pa;
      a += pa;
    }
  }
  if (a <= 0.5) {
    d[o] = d[o + 1] = d[o + 2] = d[o + 3] = 0;
  } else {
    d[o] = r / a;
    d[o + 1] = g / a;
    d[o + 2] = b / a;
    d[o + 3] = a;
  }
}

/** The smallest part of a picture that holds all its visible pixels, and where it starts. */
export function cropToContent(p: Pixels): { pixels: Pixels; x: number; y: number } {
  let [x0, y0, x1, y1] = [p.width, p.height, -1, -1];
  for (let y = 0; y < p.height; y++) {
    for (let x = 0; x < p.width; x++) {
      if (p.data[(y * p.width + x) * 4 + 3] === 0) continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      y1 = y;
    }
  }
  if (x1 < 0)
    return { pixels: { data: new Uint8ClampedArray(0), width: 0, height: 0 }, x: 0, y: 0 };
  const [w, h] = [x1 - x0 + 1, y1 - y0 + 1];
  const data = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y++) {
    const from = ((y0 + y) * p.width + x0) * 4;
    data.set(p.data.subarray(from, from + w * 4), y * w * 4);
  }
  return { pixels: { data, width: w, height: h }, x: x0, y: y0 };
}

/**
 * Fills `dst` from `src` row by row, each row moved sideways: `place(y, pos)` writes where (in
 * destination pixels) the centre of each source pixel of row y lands, in increasing order; between
 * those places the row is stretched linearly, mixed with alpha as weight. A smooth placement thus
 * leaves no gap, and each destination pixel costs one look-up instead of solving for its source.
 */
export function shiftRows(
  src: Pixels,
  dst: Pixels,
  place: (y: number, pos: Float64Array) => void,
): void {
  const sw = src.width;
  const pos = new Float64Array(sw);
  const last = sw - 1;
  for (let y = 0; y < dst.height; y++) {
    const row = y * dst.width * 4;
    if (y >= src.height || sw < 2) {
      dst.data.fill(0, row, row + dst.width * 4);
      continue;
    }
    place(y, pos);
    let i = 0;
    for (let x = 0; x < dst.width; x++) {
      const cx = x + 0.5;
      while (i < last - 1 && pos[i + 1]! <= cx) i++;
      let u: number;
      if (cx <= pos[0]!) u = cx - pos[0]!;
      else if (cx >= pos[last]!) u = last + cx - pos[last]!;
      else u = i + (cx - pos[i]!) / Math.max(1e-9, pos[i + 1]! - pos[i]!);
      sampleInto(src, u, y, dst.data, row + x * 4);
    }
  }
}

/**
 * The inverse of a grid warp, for `resample`: the grid holds the warped places of the vertices of
 * a cols × rows grid laid evenly over a source of sw × sh pixels (row by row), in some target
 * frame; `toTarget` turns a destination pixel into that frame. For a destination pixel the map
 * answers the source point that the warp carries there, found by fixed-point steps from the
 * unwarped guess: the source point is the even layout's inverse of the target point less the
 * warp's displacement at the current guess. The warps here move neighbouring vertices by well
 * under a cell apart, where this converges in a few steps.
 */
export function gridSource(
  grid: ReadonlyArray<readonly [number, number]>,
  cols: number,
  rows: number,
  box: readonly [number, number, number, number],
  src: readonly [number, number],
  toTarget: (x: number, y: number) => [number, number],
): (x: number, y: number, at: Float64Array) => void {
  const [bx, by, bw, bh] = box;
  const [sw, sh] = src;
  // Each vertex's displacement from its even place, in target units.
  const dx = new Float64Array(cols * rows);
  const dy = new Float64Array(cols * rows);
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      const v = grid[r * cols + c]!;
      dx[r * cols + c] = v[0] - (bx + (bw * c) / (cols - 1));
      dy[r * cols + c] = v[1] - (by + (bh * r) / (rows - 1));
    }
  }
  const kx = sw / bw;
  const ky = sh / bh;
  return (x, y, at) => {
    const [tx, ty] = toTarget(x, y);
    let u = (tx - bx) * kx;
    let v = (ty - by) * ky;
    for (let step = 0; step < 4; step++) {
      // The displacement at source point (u, v), bilinear between the vertices around it.
      const gc = Math.min(cols - 1.000001, Math.max(0, (u / sw) * (cols - 1)));
      const gr = Math.min(rows - 1.000001, Math.max(0, (v / sh) * (rows - 1)));
      const c0 = Math.floor(gc);
      const r0 = Math.floor(gr);
      const fc = gc - c0;
      const fr = gr - r0;
      const i = r0 * cols + c0;
      const mix = (d: Float64Array) =>
        (d[i]! * (1 - fc) + d[i + 1]! * fc) * (1 - fr) +
        (d[i + cols]! * (1 - fc) + d[i + cols + 1]! * fc) * fr;
      u = (tx - mix(dx) - bx) * kx;
      v = (ty - mix(dy) - by) * ky;
    }
    at[0] = u;
    at[1] = v;
  };
}
