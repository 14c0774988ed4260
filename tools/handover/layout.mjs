// The film's cast, clips and angles, and where things sit in its scene and sheets.

import { drawCat } from './drawCat.mjs';

export const CAST = ['black', 'siamese', 'ragdoll', 'orange-tabby', 'calico', 'tuxedo'];
export const DERIVED = CAST.slice(1);
export const KEYED = ['orange-tabby', 'calico', 'tuxedo'];
export const CLIPS = [
  ['walk', 20],
  ['watch', 14],
  ['extend', 15],
  ['flinch', 20],
  ['recover', 16],
  ['lower', 19],
  ['seat', 16],
];
export const FRAMES = CLIPS.reduce((n, [, c]) => n + c, 0); // 120
export const ANGLES = [-45, -42, -36, -30, -24, -18, -12, -6, 0, 6, 12, 18, 24, 30, 36, 42, 45];

// Where the seat area sits in the film's 1536 × 592 scene, and the seated cat's root in it.
export const SEAT_AT = [160, 118];
export const SEAT_ROOT = [502.57 - SEAT_AT[0], 560 - SEAT_AT[1]];
export const SEAT_SIZE = [727, 474];
// Where the scene lays the ragdoll's own seat picture: its x and width in scene units.
export const RAGDOLL_SEAT = { x: 302, w: 520 };

export function seatCat(sheet, breed, pose = {}, at = { x: SEAT_ROOT[0], y: SEAT_ROOT[1], s: 1 }) {
  drawCat(sheet, breed, { liftPaw: true, ...pose }, at);
}

export function gridCells(count, perRow, w, h, top = 0, gap = 0, left = 0) {
  return Array.from({ length: count }, (_, i) => ({
    x: left + (i % perRow) * (w + gap),
    y: top + Math.floor(i / perRow) * (h + gap),
    w,
    h,
  }));
}

/** The clip and frame-in-clip of each of the 120 motion frames. */
export function motionFrames() {
  const out = [];
  for (const [name, n] of CLIPS)
    for (let i = 0; i < n; i++) out.push({ clip: name, i, n, k: out.length });
  return out;
}

/** The guest's pose for a motion frame. */
export function guestPoseOf({ clip, i, n }) {
  const u = n > 1 ? i / (n - 1) : 0;
  switch (clip) {
    case 'walk':
      return { side: true, walk: i / n };
    case 'watch':
      return { side: true, arch: 0.8 + 0.2 * Math.sin(u * 2 * Math.PI) };
    case 'extend':
      return { side: true, reach: u };
    case 'flinch':
      return { side: true, reach: 1 - u, arch: u };
    case 'recover':
      return { side: true, arch: 1 - u };
    case 'lower':
      return { side: true, walk: u, crouch: u * 0.3 };
    default:
      return { side: true, crouch: 0.3 + 0.7 * u };
  }
}

// The nine head views turn from -45 to 45 degrees; the black guest's are 248 × 217, three a row.
export const viewYaw = (i) => -45 + i * (90 / 8);
export const BLACK_VIEWS = gridCells(9, 3, 248, 217);

/** Where a view sits in a head tile: centred, on whole pixels (as the scene places it). */
export function viewInTile(view, tile) {
  return [Math.floor((tile.w - view.w) / 2), Math.floor((tile.h - view.h) / 2)];
}
