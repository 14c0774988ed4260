// The guest's motion frames: their box, body tiles, repaint weights and masks, and the head's
// place as it sits.

import { HEAD } from './catParts.mjs';
import { drawCat, headPlacement } from './drawCat.mjs';
import { guestPoseOf } from './layout.mjs';
import { ellipseSdf, smoothstep } from './pictures.mjs';

// A motion frame's placed box around the cat's root: the tiles stretch back onto it.
export const FRAME_BOX = { x: -320, y: -438, w: 640, h: 440 };

/** Where a tile cell puts the cat so that, placed on FRAME_BOX, it stands at its true size. */
function tilePlacement(c) {
  return {
    x: c.x - (FRAME_BOX.x * c.w) / FRAME_BOX.w,
    y: c.y - (FRAME_BOX.y * c.h) / FRAME_BOX.h,
    s: c.w / FRAME_BOX.w,
    sy: c.h / FRAME_BOX.h,
  };
}

// The parts of the head, drawn apart from the body tiles in the face views.
const HEAD_PARTS = new Set(['ear', 'head', 'mask', 'muzzle', 'eye', 'pupil', 'nose', 'mouth']);

// The guest sits: over the seat clip its side view turns into the seated cat facing us, whole this
// many frames in, before the seated picture fades in over it.
export const SEATED_BY = 10;

/** How far a motion frame has turned into the seated cat facing us (0 side view, 1 seated). */
function seatedShare({ clip, i }) {
  return clip === 'seat' ? smoothstep(Math.min(1, i / SEATED_BY)) : 0;
}

/** Body tiles of motion frames (heads are drawn apart), into cells. */
export function bodyTiles(breed, target, cells, frames, look = () => null) {
  frames.forEach((f, k) => {
    const c = cells[k];
    const at = { ...tilePlacement(c), clip: [c.x, c.y, c.x + c.w, c.y + c.h] };
    const m = seatedShare(f);
    const seen = look(f, k);
    const fade = (share) =>
      share >= 1
        ? seen
        : { ...seen, keep: (part, x, y) => (seen?.keep?.(part, x, y) ?? 1) * share };
    if (m < 1) drawCat(target, breed, guestPoseOf(f), at, (n) => n !== 'head', fade(1 - m));
    // The seated body, both paws down as in the seated picture, its head drawn apart.
    if (m > 0) drawCat(target, breed, {}, at, (n) => !HEAD_PARTS.has(n), fade(m));
  });
}

// The repaint of the keyed coats: the walk fully, the first five frames of reaching out and of
// lowering and the last five of recovering fading out.
export function repaintWeight({ clip, i, n }) {
  if (clip === 'walk') return 1;
  if (clip === 'extend' || clip === 'lower') return i < 5 ? 1 - i / 5 : 0;
  if (clip === 'recover') return i >= n - 5 ? (i - (n - 6)) / 5 : 0;
  return 0;
}

/** The guest's body outline and, on even frames, its chest: where a repaint may paint. */
function maskShapes(f) {
  const pose = guestPoseOf(f);
  const bodyY = -178 + (pose.crouch ?? 0) * 50 - (pose.arch ?? 0) * 40;
  const shapes = [ellipseSdf(10, bodyY, 190, 92 + (pose.arch ?? 0) * 20)];
  if (f.k % 2 === 0) shapes.push(ellipseSdf(-120, bodyY + 20, 70, 60));
  return shapes;
}
/** Whether a point is inside a frame's mask, at least `depth` units in from its outline. */
export const inMask = (f, depth = 0) => {
  const shapes = maskShapes(f);
  return (x, y) => shapes.some((sdf) => sdf(x, y) <= -depth);
};
// The film clips a key to the outline as its strokes draw it, which strays a little from the
// shapes here: a tile keeps its markings this far inside the outline, under the key's own, so
// that no sliver of the plain coat shows along the outline.
export const KEY_OVERLAP = 10;

// The guest's head in its side view: centred ahead of and above its body, smaller than when it
// sits (as a cat further off); as it sits it turns to us and its head comes to the seated head's
// place and size, the box of skull and ears (SKULL) that the face views' head boxes mark.
const WALK_HEAD = 186;
const SKULL = { top: -140, bottom: 136, half: 140 };
const SEATED_HEAD = [HEAD.x, HEAD.y + (SKULL.top + SKULL.bottom) / 2, 2 * SKULL.half];
// The seated guest's paw and nose as the scene reports them, from its root.
export const SEATED_PAW = [346 - 502.57, 538 - 560];
export const SEATED_NOSE = [501.81 - 502.57, 265.71 - 560];
export const mixed = (a, b, u) => a.map((v, i) => +(v + (b[i] - v) * u).toFixed(2));

/** How far a frame's head and marks have come from the side view to the seated cat's. */
export function sittingUp(f) {
  if (f.clip === 'lower') return 0.3 * smoothstep(f.i / (f.n - 1));
  if (f.clip === 'seat') return 0.3 + 0.7 * seatedShare(f);
  return 0;
}

/** A motion frame's head [x, y, width]: its head box's centre and width, from the root. */
export function guestHead(f, bodyY) {
  return mixed([-200, bodyY - 43, WALK_HEAD], SEATED_HEAD, sittingUp(f));
}

/**
 * The head box of a face view of w × h drawn by drawHead: the box of its skull and ears facing
 * us, in the view's pixels, which the scene lays over a frame's head.
 */
export function skullBox(w, h, size = 1) {
  const { s, cx, cy } = headPlacement({ x: 0, y: 0, w, h }, size);
  const box = [cx - SKULL.half * s, cy + SKULL.top * s, cx + SKULL.half * s, cy + SKULL.bottom * s];
  return box.map((v) => +v.toFixed(2));
}
