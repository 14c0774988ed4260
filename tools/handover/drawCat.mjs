// Our cat painted onto a sheet: whole or in parts, a head alone, a face view's backdrop, eyes.

import { HEAD, catParts } from './catParts.mjs';
import { EYES, coatColour } from './coats.mjs';
import { ellipseSdf, polygonSdf, soft } from './pictures.mjs';

/**
 * Paints the cat's parts (all, or those `only` allows) onto a sheet at a placement; `sy`, when
 * given, is the vertical scale. `look` may change the coat's colour and coverage per point.
 */
export function drawCat(sheet, breed, pose, at, only = () => true, look = null) {
  const { x: ox, y: oy, s } = at;
  const sy = at.sy ?? s;
  const flip = at.flip ? -1 : 1;
  for (const [name, sdf, box] of catParts(pose)) {
    if (!only(name)) continue;
    const toCat = (x, y) => [((x - ox) / s) * flip, (y - oy) / sy];
    const bx = [ox + box[0] * s * flip, ox + box[2] * s * flip];
    const sheetBox = [Math.min(...bx), oy + box[1] * sy, Math.max(...bx), oy + box[3] * sy];
    if (at.clip) {
      // Nothing spills out of the cell, where it would bleed into a neighbour when sampled.
      sheetBox[0] = Math.max(sheetBox[0], at.clip[0]);
      sheetBox[1] = Math.max(sheetBox[1], at.clip[1]);
      sheetBox[2] = Math.min(sheetBox[2], at.clip[2]);
      sheetBox[3] = Math.min(sheetBox[3], at.clip[3]);
    }
    const cov = (x, y) => {
      const [cx, cy] = toCat(x, y);
      const keep = look?.keep ? look.keep(name, cx, cy) : 1;
      return keep > 0 ? soft(sdf(cx, cy) * Math.min(s, sy)) * keep : 0;
    };
    let colour;
    if (name === 'eye') colour = () => EYES[breed];
    else if (name === 'pupil') colour = () => [16, 14, 18];
    else if (name === 'mouth') colour = () => [74, 32, 42];
    else if (name === 'nose')
      colour = () => (breed === 'black' || breed === 'tuxedo' ? [60, 50, 56] : [214, 132, 140]);
    else if (look?.colour) colour = (x, y) => look.colour(name, ...toCat(x, y));
    else colour = (x, y) => coatColour(breed, name, ...toCat(x, y));
    sheet.paint(sheetBox, cov, colour);
  }
}

/**
 * Where drawHead puts the head's centre in a cell, and the cat-to-cell scale of a head `size`
 * times the usual one (a smaller head leaves room for a ruff around it).
 */
export function headPlacement(cell, size = 1) {
  const s0 = Math.min(cell.w / 330, cell.h / 330);
  const s = s0 * size;
  const cx = cell.x + cell.w / 2;
  const cy = cell.y + cell.h * 0.5 + 20 * s0;
  return { s, cx, cy, at: { x: cx - HEAD.x * s, y: cy - HEAD.y * s, s } };
}

/** Our cat's head alone, turned by `yaw`, filling a cell. */
export function drawHead(sheet, breed, yaw, cell, size = 1) {
  const headParts = new Set(['ear', 'head', 'mask', 'muzzle', 'eye', 'pupil', 'nose']);
  drawCat(sheet, breed, { yaw }, headPlacement(cell, size).at, (n) => headParts.has(n));
}

/**
 * The outline of a head turned by `yaw` (its skull and ears), in the cat's frame, as a signed
 * distance; with `tufts` the cheeks grow a pointed tuft of fur each side.
 */
export function headOutline(yaw, tufts = false) {
  const shapes = catParts({ yaw })
    .filter(([name]) => name === 'head' || name === 'ear')
    .map(([, sdf]) => sdf);
  if (tufts) {
    const hx = HEAD.x + yaw * 0.9;
    for (const sx of [-1, 1])
      shapes.push(
        polygonSdf([
          [hx + sx * 110, HEAD.y + 10],
          [hx + sx * 168, HEAD.y + 78],
          [hx + sx * 84, HEAD.y + 112],
        ]),
      );
  }
  return (x, y) => Math.min(...shapes.map((sdf) => sdf(x, y)));
}

/**
 * A face view's backdrop: the coat's fur filling the whole cell around the head, as a portrait
 * is cropped; the head coverage cuts the head (and any ruff or tufts) out of it.
 */
export function faceBackdrop(sheet, breed, cell, at) {
  const part = breed === 'ragdoll' ? 'chest' : 'head';
  sheet.paint(
    [cell.x, cell.y, cell.x + cell.w, cell.y + cell.h],
    () => 1,
    (x, y) => {
      const cx = (x - at.x) / at.s;
      const cy = (y - at.y) / at.s;
      // Fine streaks along the fur, out from the head's centre.
      const a = Math.atan2(cy - HEAD.y, cx - HEAD.x);
      const streak = 0.97 + 0.03 * Math.sin(a * 29 + Math.hypot(cx - HEAD.x, cy - HEAD.y) / 14);
      return coatColour(breed, part, cx, cy).map((v) => v * streak);
    },
  );
}

// The guest looks left (yaw 45) until it sits: its eye states and lids are made for that view.
export const GUEST_YAW = 45;

/** The eyes of a head drawn by drawHead in a w × h cell: offsets from the cell's centre. */
export function headEyes(yaw, w, h, size = 1) {
  const { s, cy } = headPlacement({ x: 0, y: 0, w, h }, size);
  const shift = yaw * 0.9 * 1.35;
  return {
    s,
    y: cy - h / 2 - 4 * s,
    xs: [-1, 1].map((side) => (shift + side * 52) * s),
  };
}

/** Paints a pair of eyes opened by `open` (0..1) over a lid patch of the head's colour. */
export function paintEyePair(sheet, breed, cell, s, open) {
  const cx = cell.x + cell.w / 2;
  const cy = cell.y + cell.h / 2;
  const lid = coatColour(breed, 'head', HEAD.x + 52, HEAD.y - 4);
  for (const side of [-1, 1]) {
    const ex = cx + side * 52 * s;
    const box = [cell.x, cell.y, cell.x + cell.w, cell.y + cell.h];
    sheet.paint(
      box,
      (x, y) => soft(ellipseSdf(ex, cy, 27 * s, 22 * s)(x, y)),
      () => lid,
    );
    const ry = (17 * open + 0.5) * s;
    sheet.paint(
      box,
      (x, y) => soft(ellipseSdf(ex, cy, 22 * s, ry)(x, y)),
      () => EYES[breed],
    );
    sheet.paint(
      box,
      (x, y) => soft(ellipseSdf(ex, cy, 6 * s, Math.max(0.5, (14 * open + 1) * s))(x, y)),
      () => [16, 14, 18],
    );
  }
}
