// The seated cats: each coat's seat picture, their shared coverage, the tucked paws and patches.

import { coatColour } from './coats.mjs';
import { CAST, RAGDOLL_SEAT, SEAT_AT, SEAT_ROOT, SEAT_SIZE, seatCat } from './layout.mjs';
import { Sheet, ellipseSdf, mix, soft } from './pictures.mjs';

export function seats(art) {
  const coverage = new Sheet(727, 666);
  for (const breed of CAST) {
    const s = new Sheet(...SEAT_SIZE);
    if (breed === 'ragdoll') {
      // The scene lays the ragdoll's picture RAGDOLL_SEAT.w units wide at x RAGDOLL_SEAT.x of the
      // scene, the picture's full height from the seat area's top: the cat is drawn into it
      // squeezed to fit, so that it stands on the same root as the others, tail tip and all.
      const kx = SEAT_SIZE[0] / RAGDOLL_SEAT.w;
      // It has no tucked paw to lay on its seat: both its paws are in the picture.
      const at = { x: (502.57 - RAGDOLL_SEAT.x) * kx, y: SEAT_ROOT[1], s: kx, sy: 1 };
      seatCat(s, breed, { liftPaw: false }, at);
    } else seatCat(s, breed);
    art.sheet(`seats/${breed}.webp`, s);
    if (breed !== 'ragdoll') coverage.blit(s, 0, 0, ...SEAT_SIZE, 0, 0, true);
  }
  // Patch sources below the seat mask: a fluffier chest and cheeks some coats draw over it.
  const patchTop = 474;
  coverage.paint(
    [0, patchTop, 727, 666],
    (x, y) => soft(ellipseSdf(100, patchTop + 96, 90, 90)(x, y)),
    () => [255, 255, 255],
  );
  coverage.paint(
    [0, patchTop, 727, 666],
    (x, y) => soft(ellipseSdf(320, patchTop + 96, 70, 50)(x, y)),
    () => [255, 255, 255],
  );
  art.sheet('seats/coverage.webp', coverage);
  const tucked = new Sheet(342, 32);
  CAST.forEach((breed, i) => {
    if (breed === 'ragdoll') return;
    tucked.paint(
      [i * 57, 0, i * 57 + 57, 32],
      (x, y) => soft(ellipseSdf(i * 57 + 28.5, 18, 26, 13)(x, y)),
      (x, y) => coatColour(breed, 'paw', x, y),
    );
    // Three toes, lighter at their tips, so that the tucked paw reads apart from the leg.
    for (const dx of [-12, 0, 12])
      tucked.paint(
        [i * 57, 0, i * 57 + 57, 32],
        (x, y) => soft(ellipseSdf(i * 57 + 28.5 + dx, 13, 6, 5)(x, y)),
        (x, y) => mix(coatColour(breed, 'paw', x, y), [255, 255, 255], 0.35),
      );
  });
  art.sheet('seats/tucked.webp', tucked);
  const patches = Object.fromEntries(CAST.map((b) => [b, []]));
  patches.siamese = [[10, patchTop + 6, 180, 180, SEAT_ROOT[0] - 90, SEAT_ROOT[1] - 280]];
  patches.calico = [[250, patchTop + 46, 140, 100, SEAT_ROOT[0] - 70, SEAT_ROOT[1] - 220]];
  patches['orange-tabby'] = [[250, patchTop + 46, 140, 100, SEAT_ROOT[0] - 70, SEAT_ROOT[1] - 220]];
  patches.tuxedo = [[10, patchTop + 6, 180, 180, SEAT_ROOT[0] - 90, SEAT_ROOT[1] - 250]];
  art.json('seats/layout.json', { regions: [[0, 0, 727, 474, SEAT_AT[0], SEAT_AT[1]]], patches });
}
