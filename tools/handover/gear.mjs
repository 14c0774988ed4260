// The headset, ribbon band and bell, painted at every angle into the accessories sheet.

import { ANGLES, gridCells } from './layout.mjs';
import { Sheet, capsuleSdf, clamp01, ellipseSdf, mix, smoothstep, soft } from './pictures.mjs';

// The headset in scene units around the seated head: the band arches from cup to cup over the
// ears, the cups sit either side of the head below the ear tips. A turned head (yaw) shifts it
// with the face; the cup on the side turned away comes in further and narrows, the near one stays
// at the head's side, clear of its ear.
const HEADSET = { centreY: 250, span: 146, rise: 150, band: 9, cup: [28, 46], cushion: 11 };
const SEATED_HEAD_X = 504.54;

/** The headset's geometry for a head turned by `yaw` degrees. */
function headsetAt(yaw) {
  const r = yaw / 45;
  const cx = SEATED_HEAD_X + yaw * 0.9;
  // Turned to +x the face looks that way: the cup on that side goes to the back.
  const cups = [-1, 1].map((side) => {
    const far = side * r > 0;
    const span = HEADSET.span - (far ? 29.5 : 16) * Math.abs(r);
    return {
      side,
      span,
      x: cx + side * span,
      rx: HEADSET.cup[0] * (far ? 1 - 0.35 * Math.abs(r) : 1),
      far,
    };
  });
  return { cx, cy: HEADSET.centreY, rise: HEADSET.rise, cups };
}

/** The band's half-ellipse over each side, as a signed distance (scene units). */
function bandArc(h) {
  const [left, right] = h.cups.map((k) => ellipseSdf(h.cx, h.cy, k.span, h.rise));
  return (x, y) => (x < h.cx ? left(x, y) : right(x, y));
}

/** Paints a gear cell from a coverage and colour given in scene units. */
function paintInScene(gear, c, p, coverage, colour) {
  const kx = p.sw / p.w;
  const ky = p.sh / p.h;
  const toScene = (x, y) => [p.x + (x - c.x) * kx, p.y + (y - c.y) * ky];
  gear.paint(
    [c.x, c.y, c.x + c.w, c.y + c.h],
    (x, y) => coverage(...toScene(x, y), 1 / Math.max(kx, ky)),
    (x, y) => colour(...toScene(x, y)),
  );
}

/** The headset facing the viewer's way: band and cups, the far cup behind the band's end. */
function paintHeadset(gear, c, p, yaw) {
  const h = headsetAt(yaw);
  const cup = (k) =>
    paintInScene(
      gear,
      c,
      p,
      (x, y, px) => soft(ellipseSdf(k.x, h.cy, k.rx, HEADSET.cup[1])(x, y) * px),
      (x, y) => {
        // A darker rim round a lighter pad.
        const rim = ellipseSdf(k.x, h.cy, k.rx, HEADSET.cup[1])(x, y) > -6;
        const base = rim ? [60, 150, 212] : [88, 198, 255];
        return k.far ? base.map((v) => v * 0.86) : base;
      },
    );
  for (const k of h.cups.filter((k) => k.far)) cup(k);
  const arc = bandArc(h);
  paintInScene(
    gear,
    c,
    p,
    // The band's ends go down into the cups, which cover them.
    (x, y, px) => (y <= h.cy ? soft((Math.abs(arc(x, y)) - HEADSET.band) * px) : 0),
    (x, y) => {
      const lit = clamp01((h.cy - y) / h.rise);
      return mix([48, 52, 62], [78, 84, 98], lit * lit);
    },
  );
  for (const k of h.cups.filter((k) => !k.far)) cup(k);
}

/**
 * The headset's back, drawn behind the cat: the cushion under the top of the band, thickest at
 * the top and tapering to nothing well inside the cell, so that it never shows an end.
 */
function paintHeadsetBack(gear, c, p, yaw) {
  const h = headsetAt(yaw);
  const b = h.rise - HEADSET.band;
  const reach = (36 * Math.PI) / 180;
  paintInScene(
    gear,
    c,
    p,
    (x, y, px) => {
      if (y > h.cy) return 0;
      const a = h.cups[x < h.cx ? 0 : 1].span - HEADSET.band;
      const nx = (x - h.cx) / a;
      const ny = (h.cy - y) / b;
      const angle = Math.abs(Math.atan2(nx, ny));
      const t = HEADSET.cushion * smoothstep(clamp01(1 - angle / reach));
      if (t <= 0) return 0;
      const rho = (Math.hypot(nx, ny) - 1) * b;
      // Inside the band's inner edge, no deeper than the cushion's thickness there.
      return Math.min(soft(rho * px), soft((-t - rho) * px));
    },
    () => [32, 34, 42],
  );
}

export function accessories(art) {
  const gear = new Sheet(1510, 1126);
  const parts = {
    headset: { x: 320, y: 80, w: 302, h: 189, sw: 364, sh: 228, top: 0 },
    back: { x: 392, y: 81, w: 183, h: 67, sw: 220, sh: 81, top: 756 },
    band: { x: 374, y: 405, w: 213, h: 57, sw: 257, sh: 69, top: 1024 },
    bell: { x: 405, y: 427, w: 161, h: 45, sw: 194, sh: 54, top: 1081 },
  };
  const narrow = ['band', 'bell'];
  for (const [name, p] of Object.entries(parts)) {
    const angles = narrow.includes(name) ? ANGLES.filter((a) => Math.abs(a) <= 12) : ANGLES;
    gridCells(angles.length, 5, p.w, p.h, p.top).forEach((c, k) => {
      const cx = c.x + c.w / 2;
      const cy = c.y + c.h / 2;
      if (name === 'headset') paintHeadset(gear, c, p, angles[k]);
      else if (name === 'back') paintHeadsetBack(gear, c, p, angles[k]);
      else if (name === 'band') {
        gear.paint(
          [c.x, c.y, c.x + c.w, c.y + c.h],
          (x, y) => soft(capsuleSdf(c.x + 14, cy - 6, c.x + c.w - 14, cy - 6, 10)(x, y)),
          () => [255, 255, 255],
        );
      } else {
        gear.paint(
          [c.x, c.y, c.x + c.w, c.y + c.h],
          (x, y) => soft(ellipseSdf(cx + (angles[k] / 45) * c.w * 0.12, cy, 16, 16)(x, y)),
          () => [236, 196, 72],
        );
      }
    });
  }
  art.sheet('accessories/gear.webp', gear);
  art.json('accessories/layout.json', { angles: ANGLES, cols: 5, parts });
}
