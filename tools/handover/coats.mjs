// The six coats and the eyes, as colours at a point of the cat's frame.

import { HEAD } from './catParts.mjs';
import { clamp01, mix } from './pictures.mjs';

export const COATS = {
  black: { base: [38, 36, 42], points: null, belly: null, stripes: null },
  siamese: { base: [236, 224, 204], points: [92, 66, 52], belly: null, stripes: null },
  ragdoll: {
    base: [244, 240, 232],
    points: [132, 116, 104],
    belly: [252, 252, 250],
    stripes: null,
  },
  'orange-tabby': {
    base: [228, 146, 66],
    points: null,
    belly: [246, 214, 170],
    stripes: [186, 98, 38],
  },
  calico: {
    base: [248, 246, 240],
    points: null,
    belly: null,
    patches: [
      [222, 140, 62],
      [46, 42, 44],
    ],
  },
  tuxedo: { base: [34, 33, 38], points: null, belly: [246, 246, 244], stripes: null },
};
export const EYES = {
  black: [224, 184, 60],
  siamese: [86, 150, 224],
  ragdoll: [70, 120, 210],
  'orange-tabby': [196, 170, 64],
  calico: [150, 176, 70],
  tuxedo: [120, 186, 96],
};

/** The coat's colour at a point of the cat's frame; `part` names the body part painted. */
export function coatColour(breed, part, x, y, plain = false) {
  const c = plain ? { base: COATS[breed].base, points: COATS[breed].points } : COATS[breed];
  let col = c.base;
  if (c.points && (part === 'ear' || part === 'tail' || part === 'paw' || part === 'mask')) {
    col = c.points;
  } else if (c.points && (part === 'leg' || part === 'head')) {
    const t =
      part === 'leg'
        ? clamp01((y + 90) / 80)
        : clamp01(1 - Math.hypot(x - HEAD.x, y - (HEAD.y + 40)) / 90);
    col = mix(c.base, c.points, t * 0.9);
  }
  if (c.belly && (part === 'chest' || part === 'paw' || part === 'muzzle')) col = c.belly;
  if (c.stripes && part !== 'muzzle' && part !== 'chest') {
    const s = 0.5 + 0.5 * Math.sin((x * 0.9 + y * 0.35) / 17);
    if (s > 0.72) col = mix(col, c.stripes, (s - 0.72) / 0.28);
  }
  if (c.patches) col = calicoColour(c, part, x, y);
  // Light from above: a little darker towards the ground.
  const shade = 1.08 - clamp01((y + 380) / 420) * 0.2;
  return [col[0] * shade, col[1] * shade, col[2] * shade];
}

/**
 * The calico's coat at a point: patches of orange and black on its back, haunches and crown, one
 * ear of each colour (white ears would vanish against a light desktop), a tail ringed in both
 * colours, and white muzzle, chest, legs and paws. The body keeps no patch near the ground.
 */
function calicoColour(c, part, x, y) {
  const [orange, black] = c.patches;
  if (part === 'ear') return x < HEAD.x ? orange : black;
  if (part === 'tail') return Math.sin((x + y) / 15) > 0.45 ? black : orange;
  if (part !== 'head' && part !== 'mask' && part !== 'body') return c.base;
  // Towards the ground a patch needs more to show, so its edge curves round above the feet.
  const lift = part === 'body' ? Math.max(0, (y + 110) / 25) : 0;
  if (Math.sin(x / 61 + 1.3) + Math.cos(y / 47 - 0.4) > 1.35 + lift) return orange;
  if (Math.sin(x / 43 - 2.1) + Math.cos(y / 71 + 1.7) > 1.5 + lift) return black;
  return c.base;
}
