// Our cat as signed-distance parts, in its own frame, for any pose the film needs.

import { capsuleSdf, ellipseSdf, polygonSdf } from './pictures.mjs';

// The seated cat's head, in its frame: root (between the front paws on the ground) at 0, 0.
export const HEAD = { x: 2, y: -230, r: 140 };
// The seated cat's front paws and hind haunches stand this far either side of its root.
export const PAW_X = 48;
export const HAUNCH_X = 108;
// The seated tail's tip: the scene's fixed point (806.42, 390.51) in the cat's frame.
export const TAIL_SEATED = [806.42 - 502.57, 390.51 - 560];

/** The eye centres of a seated pose, in the cat's frame: where drawCat paints them. */
export function eyePoints(pose) {
  const shift = (pose.yaw ?? 0) * 0.9;
  const y = HEAD.y - (pose.headLift ?? 0) - 4;
  return [-1, 1].map((sx) => [HEAD.x + shift * 1.35 + sx * 52, y]);
}

/** The centre of a seated pose's mouth, below its nose, in the cat's frame. */
export function mouthPoint(pose) {
  const shift = (pose.yaw ?? 0) * 0.9;
  return [HEAD.x + shift * 1.4, HEAD.y - (pose.headLift ?? 0) + 70];
}

/**
 * The parts of our cat for a pose. Each part: [name, sdf, box]. `yaw` turns the head (degrees,
 * positive right), `arch` lifts the back, `walk` is the gait phase (0..1) for a side view, `reach`
 * extends the leading front paw, `side` draws it in profile facing left. Parts are listed in the
 * order they are painted.
 */
export function catParts(pose) {
  const parts = [];
  const add = (name, sdf, box) => parts.push([name, sdf, box]);
  if (pose.side) profileParts(pose, add);
  else {
    seatedBody(pose, add);
    seatedHead(pose, add);
  }
  return parts;
}

/** Seated, facing the viewer: tail, body, haunches, chest, legs and paws. */
function seatedBody(pose, add) {
  const arch = pose.arch ?? 0;
  const tail = pose.tail ?? TAIL_SEATED;
  let tx = 120;
  let ty = -30;
  for (let i = 1; i <= 10; i++) {
    const u = i / 10;
    const nx = 120 + (tail[0] - 120) * u;
    const ny = -30 + (tail[1] + 30) * u - Math.sin(u * Math.PI) * 40;
    add('tail', capsuleSdf(tx, ty, nx, ny, (20 - 6 * u) * (pose.tailPuff ?? 1)), [
      Math.min(tx, nx) - 30,
      Math.min(ty, ny) - 30,
      Math.max(tx, nx) + 30,
      Math.max(ty, ny) + 30,
    ]);
    tx = nx;
    ty = ny;
  }
  add('body', ellipseSdf(0, -150 - arch * 30, 165, 150 + arch * 25), [-170, -330, 170, 5]);
  add('body', ellipseSdf(-HAUNCH_X, -72, 86, 74), [-200, -150, -18, 5]);
  add('body', ellipseSdf(HAUNCH_X, -72, 86, 74), [18, -150, 200, 5]);
  add('chest', ellipseSdf(0, -170 - arch * 20, 80, 95), [-85, -270, 85, -70]);
  for (const sx of [-1, 1]) {
    add('leg', capsuleSdf(sx * 46, -180, sx * 46, -18, 27), [sx * 46 - 30, -210, sx * 46 + 30, 10]);
    if (!(pose.liftPaw && sx === -1))
      add('paw', ellipseSdf(sx * PAW_X, -12, 36, 18), [sx * PAW_X - 40, -32, sx * PAW_X + 40, 8]);
  }
}

/** The seated cat's head: ears, skull, mask, muzzle, eyes, a hissing mouth and the nose. */
function seatedHead(pose, add) {
  const yawShift = (pose.yaw ?? 0) * 0.9;
  const hx = HEAD.x + yawShift;
  // A startled cat stretches its neck: the whole head rises by headLift.
  const hy = HEAD.y - (pose.headLift ?? 0);
  for (const sx of [-1, 1]) {
    const ex = hx + sx * 78;
    add(
      'ear',
      polygonSdf([
        [ex - 50, hy - 60],
        [ex + sx * 26, hy - 140],
        [ex + 50, hy - 56],
      ]),
      [ex - 60, hy - 150, ex + 60, hy - 40],
    );
  }
  add('head', ellipseSdf(hx, hy + 8, HEAD.r, HEAD.r - 12), [
    hx - 145,
    hy - 130,
    hx + 145,
    hy + 140,
  ]);
  add('mask', ellipseSdf(hx + yawShift * 0.3, hy + 40, 62, 54), [
    hx - 100,
    hy - 20,
    hx + 100,
    hy + 100,
  ]);
  add('muzzle', ellipseSdf(hx + yawShift * 0.4, hy + 62, 44, 30), [
    hx - 60,
    hy + 28,
    hx + 80,
    hy + 96,
  ]);
  for (const sx of [-1, 1]) {
    const ex = hx + yawShift * 0.35 + sx * 52;
    const narrow = 1 - (pose.anger ?? 0) * 0.6;
    add('eye', ellipseSdf(ex, hy - 4, 22, 17 * narrow + 2), [ex - 26, hy - 26, ex + 26, hy + 18]);
    add('pupil', ellipseSdf(ex, hy - 4, 6, 14 * narrow + 1), [ex - 8, hy - 22, ex + 8, hy + 14]);
  }
  if (pose.mouth) {
    // A hiss: the mouth opens under the nose.
    const [mx, my] = mouthPoint(pose);
    add('mouth', ellipseSdf(mx, my, 13, 2 + 9 * pose.mouth), [mx - 16, my - 14, mx + 16, my + 14]);
  }
  add(
    'nose',
    polygonSdf([
      [hx + yawShift * 0.4 - 12, hy + 38],
      [hx + yawShift * 0.4 + 12, hy + 38],
      [hx + yawShift * 0.4, hy + 52],
    ]),
    [hx - 30, hy + 30, hx + 40, hy + 60],
  );
}

/** In profile, walking left: gait phase, reach and crouch. */
function profileParts(pose, add) {
  const phase = pose.walk ?? 0;
  const crouch = pose.crouch ?? 0;
  const arch = pose.arch ?? 0;
  const bodyY = -178 + crouch * 50 - arch * 40;
  add('tail', capsuleSdf(170, bodyY - 10, 240, bodyY - 120 - arch * 40, 17), [
    150,
    bodyY - 200,
    270,
    bodyY + 20,
  ]);
  add('tail', capsuleSdf(240, bodyY - 120 - arch * 40, 300, bodyY - 150 - arch * 50, 14), [
    220,
    bodyY - 240,
    330,
    bodyY - 90,
  ]);
  const legs = [
    [-120, 0],
    [-90, 0.5],
    [110, 0.5],
    [140, 0],
  ];
  legs.forEach(([lx, off], i) => {
    const swing = Math.sin((phase + off) * 2 * Math.PI) * 34;
    const lift = Math.max(0, Math.cos((phase + off) * 2 * Math.PI)) * 14;
    let fx = lx + swing;
    let fy = -10 - lift;
    if (i === 0 && pose.reach) {
      fx = lx - 120 * pose.reach;
      fy = -10 - 70 * pose.reach;
    }
    add('leg', capsuleSdf(lx, bodyY + 20, fx, fy, 24), [
      Math.min(lx, fx) - 30,
      bodyY - 10,
      Math.max(lx, fx) + 30,
      10,
    ]);
    add('paw', ellipseSdf(fx - 8, fy, 30, 15), [fx - 42, fy - 18, fx + 26, fy + 18]);
  });
  add('body', ellipseSdf(10, bodyY, 190, 92 + arch * 20), [-185, bodyY - 120, 205, bodyY + 100]);
  add('chest', ellipseSdf(-120, bodyY + 20, 70, 60), [-195, bodyY - 45, -45, bodyY + 85]);
}
