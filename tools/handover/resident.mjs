// The leaving cat: the siamese's own startle and tail, and the derived residents' poses, coverage
// and neck ruff.

import {
  HAUNCH_X,
  HEAD,
  PAW_X,
  TAIL_SEATED,
  catParts,
  eyePoints,
  mouthPoint,
} from './catParts.mjs';
import { coatColour } from './coats.mjs';
import { drawCat } from './drawCat.mjs';
import { CAST, SEAT_AT, SEAT_ROOT, gridCells } from './layout.mjs';
import { varintEdits } from './packed.mjs';
import { Sheet, ellipseSdf, smoothstep, soft } from './pictures.mjs';

const RESIDENT_TIMES = Array.from(
  { length: 14 },
  (_, i) => +(0.728 + (i * (0.935 - 0.728)) / 13).toFixed(4),
);

/** The resident's startle poses: turning its head and arching, one cell each. */
function residentPoses(n) {
  return Array.from({ length: n }, (_, i) => {
    const u = i / (n - 1);
    return { yaw: -45 * u, arch: u, anger: Math.min(1, u * 2) };
  });
}

// The siamese resident's own startle, after the touch (its cue at 0.72 s): its head turns to -45 by
// 0.215 s, its back is fully arched by 0.17 s, its eyes anger within 0.105 s and it hisses.
const CUE = 0.72;
const SIAMESE_POSES = 13;

function siamesePose(i) {
  const u = i / (SIAMESE_POSES - 1);
  const after = 0.215 * u;
  const arch = smoothstep(Math.min(1, after / 0.17));
  const anger = Math.min(1, after / 0.105);
  return {
    start: +after.toFixed(4),
    pose: {
      yaw: -45 * smoothstep(u),
      arch,
      anger,
      headLift: 16 * arch,
      mouth: anger > 0.5 ? 1 : 0,
    },
  };
}

// The siamese tail, drawn apart from its body from the cue on: it whips up and bristles, quivers
// while the cat arches and sways as it retreats. Cell i of TAIL_CELLS is [tip x, tip y, puff].
const TAIL_CELLS = [
  ...[0, 0.25, 0.5, 0.75, 1].map((u) => [
    TAIL_SEATED[0] + (236 - TAIL_SEATED[0]) * u,
    TAIL_SEATED[1] + (-318 - TAIL_SEATED[1]) * u,
    1 + 0.7 * u,
  ]),
  [228, -322, 1.7],
  [244, -312, 1.7],
  [232, -326, 1.65],
  ...[0, 1, 2, 3, 4, 5].map((k) => {
    const a = (k / 6) * 2 * Math.PI;
    return [246 + 22 * Math.sin(a), -292 + 10 * Math.cos(a), 1.5];
  }),
];
// Tail frames at 50 per second after the cue: the whip over the startle, the quiver over the arch
// (to 1.46 s), the sway over the retreat (to 4.42 s).
function tailFrames() {
  const out = [];
  for (let i = 0; i < 5; i++) out.push([i * 2, i]);
  for (let f = 10, k = 0; f < 37; f += 3, k++) out.push([f, 5 + (k % 3)]);
  for (let f = 37, k = 0; f < 185; f += 4, k++) out.push([f, 8 + (k % 6)]);
  return out;
}
const TAIL_BOX = { x: 80, y: -365, w: 390, h: 385 }; // in the cat's frame, with a margin

/** The union of the boxes of the named parts over the poses, [x0, y0, x1, y1] in the scene. */
function partsBox(poses, names) {
  const b = [Infinity, Infinity, -Infinity, -Infinity];
  for (const p of poses) {
    for (const [name, , box] of catParts({ ...p, liftPaw: true })) {
      if (!names.includes(name)) continue;
      b[0] = Math.min(b[0], box[0]);
      b[1] = Math.min(b[1], box[1]);
      b[2] = Math.max(b[2], box[2]);
      b[3] = Math.max(b[3], box[3]);
    }
  }
  const [rx, ry] = [SEAT_AT[0] + SEAT_ROOT[0], SEAT_AT[1] + SEAT_ROOT[1]];
  return [b[0] + rx, b[1] + ry, b[2] + rx, b[3] + ry].map((v) => +v.toFixed(2));
}

// What the scene needs to move a derived resident, the same for every coat (one cat, repainted):
// its four feet (hind left, front left, front right, hind right: the x of each in the seat), the
// box of its front (head and chest, kept upright as it leans) and of its side (body, legs and tail,
// which bend with the arch and the lean), and the poses it turns through: one per pose time as it
// startles and turns its head away, then, as it retreats, the pose while its feet are planted and
// the one while a pair swings (its back dips a little with each step).
const RESIDENT_PARTS = (() => {
  const poses = residentPoses(14);
  const rx = SEAT_AT[0] + SEAT_ROOT[0];
  const last = poses.length - 1;
  return {
    feet: [-HAUNCH_X, -PAW_X, PAW_X, HAUNCH_X].map((x) => +(rx + x).toFixed(2)),
    head: [HEAD.x + 502.57, HEAD.y + 560, 281.47],
    front: partsBox(poses, ['ear', 'head', 'mask', 'muzzle', 'eye', 'pupil', 'nose', 'chest']),
    side: partsBox(poses, ['body', 'leg', 'paw', 'tail']),
    turn: [poses.map((_, i) => i), [last, last - 1]],
  };
})();

// The derived residents' coats (the black one first: it draws the shared coverage).
const RESIDENT_BREEDS = ['black', 'calico', 'orange-tabby', 'tuxedo', 'ragdoll'];

export function resident(art) {
  siameseResident(art);
  derivedResidents(art);
  residentRuffs(art);
}

/** The siamese's startle poses and its tail, drawn apart, in one sheet. */
function siameseResident(art) {
  const sheetR = new Sheet(1989, 671);
  const cells = gridCells(SIAMESE_POSES, 5, 397, 223);
  // The cat keeps clear of its cell's edges, which smoothing would otherwise pull in.
  const s = 0.52;
  const foot = 10;
  const place = (p) => [p[0] + SEAT_AT[0] + SEAT_ROOT[0], p[1] + SEAT_AT[1] + SEAT_ROOT[1]];
  const round2 = (p) => p.map((v) => +v.toFixed(2));
  const poses = Array.from({ length: SIAMESE_POSES }, (_, i) => siamesePose(i));
  const entries = poses.map(({ pose }, i) => {
    const c = cells[i];
    // The tail is drawn from its own cells; the tucked paw lifts in the scene.
    drawCat(
      sheetR,
      'siamese',
      { ...pose, liftPaw: true },
      { x: c.x + c.w / 2, y: c.y + c.h - foot, s },
      (n) => n !== 'tail',
    );
    const placed = [
      c.x,
      c.y,
      c.w,
      c.h,
      +(SEAT_AT[0] + SEAT_ROOT[0] - c.w / 2 / s).toFixed(2),
      +(560 - (c.h - foot) / s).toFixed(2),
      +(c.w / s).toFixed(2),
      +(c.h / s).toFixed(2),
    ];
    return [
      placed,
      eyePoints(pose).map((e) => round2(place(e))),
      round2(place(mouthPoint(pose))),
      +pose.anger.toFixed(3),
    ];
  });
  // The tail cells fill the sheet's free corner below the last row of poses.
  const tailCells = gridCells(TAIL_CELLS.length, 7, 113, 111, 2 * 223, 0, 3 * 397);
  const tk = tailCells[0].h / TAIL_BOX.h;
  const tailPlaced = tailCells.map((c, i) => {
    const [tx, ty, puff] = TAIL_CELLS[i];
    drawCat(
      sheetR,
      'siamese',
      { tail: [tx, ty], tailPuff: puff },
      { x: c.x - TAIL_BOX.x * tk, y: c.y - TAIL_BOX.y * tk, s: tk },
      (n) => n === 'tail',
    );
    const [dx, dy] = place([TAIL_BOX.x, TAIL_BOX.y]);
    return [c.x, c.y, c.w, c.h, +dx.toFixed(2), dy, +(c.w / tk).toFixed(2), +(c.h / tk).toFixed(2)];
  });
  art.sheet('resident-part/motion.webp', sheetR);
  art.json('resident-part/motion.json', {
    start: poses.map((p) => p.start),
    poses: entries,
    tails: tailFrames().map(([frame, cell]) => [
      frame,
      tailPlaced[cell],
      round2(place(TAIL_CELLS[cell])),
    ]),
  });
}

/** The other coats' startle poses, one sheet each, with the shared coverage and its edits. */
function derivedResidents(art) {
  // The derived residents: 14 cells each in a sheet of 7 × 2 cells, masked by a shared coverage.
  const cast = {};
  const coverageEdits = {};
  const coverage = new Sheet(1194, 574);
  const cellW = 170;
  const cellH = 287;
  const k = 0.6;
  for (const breed of RESIDENT_BREEDS) {
    const tall = breed === 'ragdoll';
    const sh = new Sheet(1194, tall ? 854 : breed === 'black' ? 559 : 574);
    const regions = [];
    residentPoses(14).forEach((p, i) => {
      const c = {
        x: (i % 7) * cellW,
        y: Math.floor(i / 7) * (tall ? 427 : cellH),
        w: cellW,
        h: tall ? 427 : Math.min(cellH, sh.h / 2),
      };
      const at = { x: c.x + c.w / 2, y: c.y + c.h - 4, s: k * 0.42 };
      drawCat(sh, breed, { ...p, liftPaw: true }, at);
      if (!tall && breed === 'black')
        drawCat(
          coverage,
          breed,
          { ...p, liftPaw: true },
          { ...at, y: c.x >= 0 ? Math.floor(i / 7) * cellH + cellH - 4 : at.y },
        );
      regions.push([
        c.x,
        c.y,
        c.w,
        c.h,
        502.57 - c.w / 2 / at.s,
        560 - (c.h - 4) / at.s,
        c.w / at.s,
        c.h / at.s,
      ]);
    });
    art.sheet(`cast-resident/${breed}.webp`, sh);
    cast[breed] = { ...RESIDENT_PARTS, regions };
  }
  // Each coat's own outline differs a little from the shared mask: the edits open its ears wider.
  for (const breed of RESIDENT_BREEDS.filter((b) => b !== 'black')) {
    const edits = [];
    for (let y = 10; y < 40; y++)
      for (let x = 60 + CAST.indexOf(breed) * 3; x < 110; x += 2) edits.push([y * 1194 + x, 255]);
    coverageEdits[breed] = varintEdits(edits);
  }
  art.sheet('cast-resident/coverage.webp', coverage);
  art.json('cast-resident/poses.json', {
    times: RESIDENT_TIMES,
    bands: [0, 210, 334, 437, 572],
    cast,
    coverageEdits,
  });
}

function residentRuffs(art) {
  // The bristling neck ruff of the derived residents: one cell per coat, its fur edge wavy,
  // shown once the startle has turned to anger.
  const ruffBreeds = RESIDENT_BREEDS.filter((b) => b !== 'black');
  const ruff = new Sheet(589, 303);
  const ruffCells = gridCells(6, 3, 196, 151);
  ruffBreeds.forEach((breed, i) => {
    const c = ruffCells[i];
    const [cx, cy] = [c.x + 98, c.y + 80];
    ruff.paint(
      [c.x, c.y, c.x + c.w, c.y + c.h],
      (x, y) => {
        const a = Math.atan2(y - cy, x - cx);
        const edge = 1 + 0.08 * Math.sin(a * 11);
        return soft(ellipseSdf(cx, cy, 80 * edge, 56 * edge)(x, y));
      },
      (x, y) => coatColour(breed, 'chest', x - cx, y - cy - 120),
    );
  });
  art.sheet('cast-resident/ruff.webp', ruff);
  const bristled = RESIDENT_TIMES.map((_, t) => residentPoses(14)[t].anger >= 0.5);
  art.json('cast-resident/ruff.json', {
    cast: Object.fromEntries(
      RESIDENT_BREEDS.map((b) => [
        b,
        bristled.map((on) => (on && b !== 'black' ? ruffBreeds.indexOf(b) : -1)),
      ]),
    ),
    regions: ruffCells.map((c) => [c.x, c.y, c.w, c.h, 430, 440, 150, 100]),
  });
}
