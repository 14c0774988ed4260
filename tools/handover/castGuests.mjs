// The arriving derived cats: head coverage, neck, seat warp, and per coat its tiles, keys, face
// views and eye states.

import { coatColour } from './coats.mjs';
import {
  GUEST_YAW,
  drawHead,
  faceBackdrop,
  headEyes,
  headOutline,
  headPlacement,
  paintEyePair,
} from './drawCat.mjs';
import {
  FRAME_BOX,
  KEY_OVERLAP,
  SEATED_BY,
  bodyTiles,
  inMask,
  repaintWeight,
  skullBox,
} from './guestFrames.mjs';
import {
  BLACK_VIEWS,
  DERIVED,
  FRAMES,
  KEYED,
  gridCells,
  motionFrames,
  viewInTile,
  viewYaw,
} from './layout.mjs';
import { encodeStrokeSteps } from './packed.mjs';
import { Sheet, ellipseSdf, mix, soft } from './pictures.mjs';

// The keyed coats' flank spot (in the cat's frame), the clear room the key leaves around it, and
// its colour per coat.
const FLANK_SPOT = { x: 40, y: -196, rx: 44, ry: 30, clear: 96 };
const SPOT_COLOURS = {
  'orange-tabby': [176, 88, 32],
  calico: [222, 140, 62],
  tuxedo: [246, 246, 244],
};
const WALK_FRAMES = 20;

/** The flank spot's cell size and its top-left in a tile of tw × th. */
function flankSpot(tw, th) {
  const kx = tw / FRAME_BOX.w;
  const ky = th / FRAME_BOX.h;
  const w = Math.round(2 * FLANK_SPOT.rx * kx);
  const h = Math.round(2 * FLANK_SPOT.ry * ky);
  return {
    w,
    h,
    x: Math.round((FLANK_SPOT.x - FRAME_BOX.x) * kx - w / 2),
    y: Math.round((FLANK_SPOT.y - FRAME_BOX.y) * ky - h / 2),
  };
}

/**
 * The skin's flow over a walk: per phase, each vertex of the cols × rows grid of a tile moves
 * (in tile pixels) forwards and back with the gait, more along the back than at the belly.
 */
function skinFlows(phases, cols, rows) {
  const out = [];
  for (let p = 0; p < phases; p++) {
    const a = (2 * Math.PI * p) / phases;
    for (let r = 0; r < rows; r++)
      for (let c = 0; c < cols; c++) {
        const k = 1 - (0.5 * r) / (rows - 1);
        out.push([Math.round(3 * k * Math.sin(a + c * 0.3)), Math.round(Math.cos(a + c * 0.3))]);
      }
  }
  return out;
}

// The ragdoll's head in its face views, against the others'.
const RAGDOLL_HEAD = 0.8;

export function castGuests(art) {
  const frames = motionFrames();
  const faceCells = gridCells(9, 3, 261, 195);
  headCoverage(art, faceCells);
  guestNeck(art);
  seatWarp(art);
  DERIVED.forEach((breed, b) => {
    const coat = coatTiles(art, breed, b, frames);
    if (KEYED.includes(breed)) coat.json.motion = coatKeys(art, breed, coat, frames);
    art.json(`cast-guest/${breed}/coat.json`, coat.json);
    guestFace(art, breed, faceCells);
  });
}

function headCoverage(art, faceCells) {
  const headCells = gridCells(9, 3, 273, 239);
  // The head coverage: per tile (one per view), a head outline in each colour channel, at the
  // place its view takes in the tile: red the plain head of the siamese, ragdoll and calico
  // views, green the orange tabby's tufted cheeks, blue the black guest's views the tuxedo wears.
  const masks = [0, 1, 2].map(() => new Sheet(819, 717));
  headCells.forEach((tile, i) => {
    const yaw = viewYaw(i);
    const shapes = [
      [masks[0], faceCells[i], false],
      [masks[1], faceCells[i], true],
      [masks[2], BLACK_VIEWS[i], false],
    ];
    for (const [mask, view, tufts] of shapes) {
      const [ox, oy] = viewInTile(view, tile);
      const cell = { x: tile.x + ox, y: tile.y + oy, w: view.w, h: view.h };
      const { at } = headPlacement(cell);
      const outline = headOutline(yaw, tufts);
      mask.paint(
        [cell.x, cell.y, cell.x + cell.w, cell.y + cell.h],
        (x, y) => soft(outline((x - at.x) / at.s, (y - at.y) / at.s) * at.s),
        () => [255, 255, 255],
      );
    }
  });
  const headCoverage = new Sheet(819, 717);
  for (let p = 0; p < 819 * 717; p++) {
    for (let c = 0; c < 3; c++) headCoverage.px[p * 4 + c] = masks[c].px[p * 4 + 3];
    headCoverage.px[p * 4 + 3] = 1;
  }
  // Lossless: lossy WebP would bleed the channels into each other.
  art.sheet('cast-guest/head-coverage.webp', headCoverage, { lossless: true });
  art.json('cast-guest/head-layout.json', {
    width: 819,
    height: 717,
    channels: { siamese: 0, ragdoll: 0, calico: 0, 'orange-tabby': 1, tuxedo: 2 },
    // The head views in the derived guests' face sheets, and their cells in the coverage.
    views: faceCells.map((c, i) => [i, c.x, c.y, c.w, c.h]),
    tiles: headCells.map((c) => [c.x, c.y, c.w, c.h]),
  });
}

function guestNeck(art) {
  const neck = new Sheet(409, 358);
  gridCells(9, 3, 136, 119).forEach((c) =>
    neck.paint(
      [c.x, c.y, c.x + c.w, c.y + c.h],
      (x, y) => soft(ellipseSdf(c.x + 68, c.y + 76, 52, 38)(x, y)),
      () => [255, 255, 255],
    ),
  );
  art.sheet('cast-guest/neck.webp', neck);
}

function seatWarp(art) {
  // The sitting-down warp: from frame 98 on, the grid folds down towards the seat.
  const first = 98;
  const warped = FRAMES - first;
  const seatFirst = motionFrames().find((f) => f.clip === 'seat').k;
  const unfolded = seatFirst + SEATED_BY - first;
  const delta = Buffer.alloc(warped * 132 * 4);
  for (let f = 0; f < warped; f++) {
    // It folds in and back out by the time the guest has turned into the seated cat, which is
    // then drawn as it is.
    const u = f < unfolded ? Math.sin((Math.PI * f) / unfolded) : 0;
    for (let r = 0; r < 11; r++) {
      for (let c = 0; c < 12; c++) {
        const o = (f * 132 + r * 12 + c) * 4;
        delta.writeInt16LE(Math.round(-(c - 5.5) * 4 * u), o);
        delta.writeInt16LE(Math.round((10 - r) * 6 * u), o + 2);
      }
    }
  }
  art.json('cast-guest/seat-warp.json', {
    first,
    cols: 12,
    rows: 11,
    delta: delta.toString('base64'),
  });
}

const TILE_W = 148;
const TILE_H = 104;

const differs = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) > 6;

/**
 * A derived coat's body tiles: unique tiles only, derived coats sharing tiles between close
 * frames, more for plainer coats. Returns which tile each frame takes and the coat's data.
 */
function coatTiles(art, breed, b, frames) {
  const share = [1, 2, 1, 1, 2][b];
  const tileOf = frames.map((_, k) => Math.floor(k / share));
  const count = Math.max(...tileOf) + 1;
  const tw = TILE_W;
  const th = TILE_H;
  const rows = Math.ceil(count / 10);
  const coat = new Sheet(1536, Math.max(502, rows * (th + 2)));
  const cells = gridCells(count, 10, tw, th, 0, 2);
  const firstFrames = cells.map((_, t) => frames[tileOf.indexOf(t)]);
  const keyed = KEYED.includes(breed);
  const marked = (part, x, y) => coatColour(breed, part, x, y);
  const plain = (part, x, y) => coatColour(breed, part, x, y, true);
  // A keyed coat's tile keeps its markings inside the mask only as far as the repaint leaves
  // them: the key layer paints them back over the tile in the film.
  bodyTiles(breed, coat, cells, firstFrames, (f) => {
    const w = keyed ? repaintWeight(f) : 0;
    if (w <= 0) return null;
    const inside = inMask(f, KEY_OVERLAP);
    return {
      colour: (part, x, y) =>
        inside(x, y) ? mix(marked(part, x, y), plain(part, x, y), w) : marked(part, x, y),
    };
  });
  art.sheet(`cast-guest/${breed}/coat.webp`, coat);
  const json = {
    rects: cells.map((c) => [c.x, c.y, c.w, c.h]),
    poses: Buffer.from(tileOf).toString('base64'),
  };
  return { tileOf, firstFrames, json };
}

/** A keyed coat's keys: one per repainted tile, the markings alone inside the mask. */
function coatKeys(art, breed, { tileOf, firstFrames }, frames) {
  const tw = TILE_W;
  const th = TILE_H;
  const spotted = (x, y) =>
    Math.hypot(x - FLANK_SPOT.x, (y - FLANK_SPOT.y) * 1.3) < FLANK_SPOT.clear;
  const marked = (part, x, y) => coatColour(breed, part, x, y);
  const plain = (part, x, y) => coatColour(breed, part, x, y, true);
  const keyTiles = firstFrames.map((f, t) => [f, t]).filter(([f]) => repaintWeight(f) > 0);
  const keyCells = gridCells(keyTiles.length, 10, tw, th, 0, 2);
  const keys = new Sheet(1536, Math.ceil(keyTiles.length / 10) * (th + 2));
  bodyTiles(
    breed,
    keys,
    keyCells,
    keyTiles.map(([f]) => f),
    (f) => {
      const inside = inMask(f);
      // Around the flank spot the key stays clear: the walk's patch paints the spot there.
      const walking = f.clip === 'walk';
      return {
        colour: marked,
        keep: (part, x, y) =>
          inside(x, y) &&
          !(walking && spotted(x, y)) &&
          differs(marked(part, x, y), plain(part, x, y))
            ? 1
            : 0,
      };
    },
  );
  // The flank spot, once, below the key tiles: every walk frame lays it at one place of its
  // tile and the skin's flow carries it with the gait.
  const spot = flankSpot(tw, th);
  const spotTop = keys.h;
  const withSpot = new Sheet(1536, spotTop + spot.h + 2);
  withSpot.px.set(keys.px);
  withSpot.paint(
    [0, spotTop, spot.w, spotTop + spot.h],
    (x, y) =>
      soft(ellipseSdf(spot.w / 2, spotTop + spot.h / 2, spot.w / 2 - 1, spot.h / 2 - 1)(x, y)),
    () => SPOT_COLOURS[breed],
  );
  art.sheet(`cast-guest/${breed}/coat-keys.webp`, withSpot);
  const keyOfTile = new Map(keyTiles.map(([, t], i) => [t, i]));
  const grid = [8, 6];
  return {
    keys: keyCells.map((c) => [c.x, c.y, c.w, c.h]),
    patches: [[0, spotTop, spot.w, spot.h, spot.x, spot.y]],
    frames: frames.map((f, k) => {
      if (!(repaintWeight(f) > 0 && keyOfTile.has(tileOf[k]))) return [];
      return f.clip === 'walk' ? [keyOfTile.get(tileOf[k]), 0] : [keyOfTile.get(tileOf[k])];
    }),
    grid,
    steps: encodeStrokeSteps(skinFlows(WALK_FRAMES, grid[0], grid[1])),
    flows: WALK_FRAMES,
  };
}

/** A derived guest's face views (but the tuxedo's: it wears the black guest's) and eye states. */
function guestFace(art, breed, faceCells) {
  const tw = TILE_W;
  const th = TILE_H;
  // The ragdoll's head is smaller in its views: the rest of the view is its ruff.
  const big = breed === 'ragdoll';
  const size = big ? RAGDOLL_HEAD : 1;
  if (breed !== 'tuxedo') {
    const face = new Sheet(784, 586);
    faceCells.forEach((c, i) => {
      faceBackdrop(face, breed, c, headPlacement(c).at);
      drawHead(face, breed, viewYaw(i), c, size);
    });
    art.sheet(`cast-guest/${breed}/face.webp`, face);
  }
  const eyes = new Sheet(big ? 399 : 354, big ? 264 : 144);
  const eyeCells = gridCells(6, 3, Math.floor(eyes.w / 3), Math.floor(eyes.h / 2));
  // Six states over the guest's clock: open, wary after the touch, narrowing as it watches,
  // then open again. Each is drawn at the scale of the face sheet the guest uses.
  const faceCell = breed === 'tuxedo' ? [248, 217] : [261, 195];
  const at = headEyes(GUEST_YAW, ...faceCell, size);
  const openness = [1, 0.4, 0.7, 1, 1, 1];
  eyeCells.forEach((c, i) => paintEyePair(eyes, breed, c, at.s, openness[i]));
  art.sheet(`cast-guest/${breed}/eyes.webp`, eyes);
  const ox = +((at.xs[0] + at.xs[1]) / 2).toFixed(2);
  art.json(`cast-guest/${breed}/face.json`, {
    eyeStates: eyeCells.map((c, i) => [
      +((i + 1) / 6).toFixed(4),
      c.x,
      c.y,
      c.w,
      c.h,
      ox,
      +at.y.toFixed(2),
    ]),
    texture: [tw, th],
    // The ragdoll's head is smaller in its views: the rest of the view is its ruff.
    ...(breed === 'tuxedo' ? {} : { headBox: skullBox(...faceCell, size) }),
    ...(big ? { skipNeckMask: true } : {}),
  });
}
