// The black guest's own part: its motion data, face views, lighting tiles, neck and lids.

import { HEAD } from './catParts.mjs';
import { coatColour } from './coats.mjs';
import { GUEST_YAW, drawHead, headEyes } from './drawCat.mjs';
import {
  FRAME_BOX,
  SEATED_NOSE,
  SEATED_PAW,
  bodyTiles,
  guestHead,
  mixed,
  sittingUp,
  skullBox,
} from './guestFrames.mjs';
import { BLACK_VIEWS, gridCells, guestPoseOf, motionFrames, viewYaw } from './layout.mjs';
import { ellipseStroke } from './packed.mjs';
import { Sheet, ellipseSdf, soft } from './pictures.mjs';

export function guest(art) {
  const frames = motionFrames();
  const { geometry, strokes } = frameGeometry(frames);
  const views = BLACK_VIEWS.map((c, i) => [i, c.x, c.y, c.w, c.h]);
  // Each lid: its cell, then where it covers an eye of a face view (offset from the view's
  // centre and size, in face-sheet pixels), then the side.
  const faceEyes = headEyes(GUEST_YAW, 248, 217);
  const lids = [1, -1].map((side, i) => [
    i * 104,
    0,
    104,
    115,
    +faceEyes.xs[i === 0 ? 1 : 0].toFixed(2),
    +faceEyes.y.toFixed(2),
    +(60 * faceEyes.s).toFixed(2),
    +(50 * faceEyes.s).toFixed(2),
    side,
  ]);
  art.json('guest-part/motion.json', {
    geometry,
    strokes,
    views,
    lids,
    headBox: skullBox(248, 217),
  });

  const face = new Sheet(744, 651);
  BLACK_VIEWS.forEach((c, i) => drawHead(face, 'black', viewYaw(i), c));
  art.sheet('guest-part/face.webp', face);
  const lighting = new Sheet(660, 624);
  bodyTiles('black', lighting, gridCells(120, 10, 64, 50, 0, 2), frames);
  art.sheet('guest-part/lighting.webp', lighting);
  const neck = new Sheet(372, 325);
  gridCells(9, 3, 124, 108).forEach((c) =>
    neck.paint(
      [c.x, c.y, c.x + c.w, c.y + c.h],
      (x, y) => soft(ellipseSdf(c.x + 62, c.y + 70, 48, 34)(x, y)),
      (x, y) => coatColour('black', 'body', x - c.x - 62, -200),
    ),
  );
  art.sheet('guest-part/neck.webp', neck);
  const lidSheet = new Sheet(208, 115);
  for (const [x, y, w, h] of lids)
    lidSheet.paint(
      [x, y, x + w, y + h],
      (px, py) => soft(ellipseSdf(x + w / 2, y + h / 2, w * 0.48, h * 0.46)(px, py)),
      (px, py) => coatColour('black', 'head', HEAD.x + 52, HEAD.y - 30 + ((py - y) / h) * 40),
    );
  art.sheet('guest-part/lids.webp', lidSheet);
}

/**
 * Each motion frame's placed box, paw, nose, shadows, head and mask strokes, by clip; the strokes
 * padded to the film's count.
 */
function frameGeometry(frames) {
  const geometry = {};
  const strokes = [];
  frames.forEach((f, k) => {
    const pose = guestPoseOf(f);
    const { w, h } = FRAME_BOX;
    const bodyY = -178 + (pose.crouch ?? 0) * 50 - (pose.arch ?? 0) * 40;
    const reach = pose.reach ?? 0;
    const head = guestHead(f, bodyY);
    const sat = sittingUp(f);
    const paw = mixed([-120 - 120 * reach - 8, -10 - 70 * reach], SEATED_PAW, sat);
    const nose = mixed([head[0] - 92, head[1] + 30], SEATED_NOSE, sat);
    const shadows = [
      [-110, 0.8, 0.35],
      [120, 0.8, 0.35],
    ];
    strokes.push(ellipseStroke(190, 92 + (pose.arch ?? 0) * 20));
    const mask = [[-180, bodyY, strokes.length - 1]];
    let under = null;
    if (k % 2 === 0 && strokes.length < 182) {
      strokes.push(ellipseStroke(70, 60));
      under = [[-190, bodyY + 20, strokes.length - 1]];
    }
    (geometry[f.clip] ??= []).push([
      k,
      FRAME_BOX.x,
      FRAME_BOX.y,
      w,
      h,
      ...paw,
      ...nose,
      shadows,
      head,
      mask,
      under,
    ]);
  });
  while (strokes.length < 182) strokes.push(ellipseStroke(40 + strokes.length, 30));
  return { geometry, strokes };
}
