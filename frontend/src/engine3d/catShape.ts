// Proportions of the seated 3D cat from the cat record's contour: the body-and-head profile, the
// radius table, the ear profiles and mounts, and where the face features sit. Pure numbers; the
// model module turns them into meshes.

import * as THREE from 'three';
import type { ResolvedContour } from '../models/catModel';
import { clamp, lerp, smoothstep } from './motion';
import { PLUSH_TAIL_WIDENING } from './plushFur3d';

export const HEAD_Y = 1.56;
export const CROWN_Y = 1.98;
export const COLLAR_Y = 1.32;
export const DEPTH_RATIO = 0.82;

/** The 14 profile points (radius, height) of the body and head for a contour. */
export function bodyProfile(c: ResolvedContour): [number, number][] {
  const s = c.headWidth,
    j = c.jawSquareness,
    k = c.bodyChubbiness;
  const E = c.earShape === 'none';
  const fox = c.faceShape === 'fox',
    oval = c.faceShape === 'oval',
    wide = c.faceShape === 'wide';
  if (c.faceShape === 'yuumi') {
    return [
      [0, 0],
      [0.46 * lerp(1, k, 0.65), 0.006],
      [0.6 * k, 0.06],
      [0.74 * k, 0.19],
      [0.78 * k, 0.43],
      [0.73 * k, 0.67],
      [0.63 * k, 0.91],
      [0.46 * lerp(k, s, 0.22), 1.15],
      [0.56 * s * (1 + 0.04 * j), 1.3],
      [0.71 * s * (1 + 0.04 * j), 1.48],
      [0.64 * s * (1 + 0.06 * j), 1.68],
      [0.5 * s * (1 + 0.12 * j), 1.86],
      [0.32 * s * (1 + 0.25 * j), 1.946 - 0.015 * j],
      [0, 1.98 - 0.02 * j],
    ];
  }
  return [
    [0, 0],
    [0.46 * lerp(1, k, 0.65), 0.006],
    [0.6 * k, 0.06],
    [0.74 * k, 0.19],
    [0.8 * k, 0.43],
    [0.76 * k, 0.67],
    [0.68 * k, 0.91],
    [(E ? 0.65 : 0.6) * lerp(k, s, 0.25), 1.12],
    [(E ? 0.655 : 0.57) * lerp(k, s, 0.55) * (1 + 0.06 * j - (fox ? 0.08 : 0)), 1.32],
    [(E ? 0.665 : 0.65) * s * (fox ? 0.9 : wide ? 1.04 : 1) * (1 + 0.05 * j), 1.5],
    [0.61 * s * (1 + 0.08 * j) * (oval ? 0.96 : 1), E ? 1.71 : 1.69],
    [(E ? 0.46 : 0.52) * s * (1 + 0.18 * j) * (oval ? 0.95 : 1), E ? 1.9 : 1.87],
    [(E ? 0.24 : 0.34) * s * (1 + 0.38 * j), E ? 2.005 : 1.948 - 0.018 * j + (oval ? 0.025 : 0)],
    [0, E ? 2.044 : 1.98 - 0.022 * j + (oval ? 0.04 : 0)],
  ];
}

/** The profile sampled at n evenly spaced curve parameters (centripetal Catmull-Rom). */
export function sampleProfile(points: [number, number][], n: number): [number, number][] {
  const curve = new THREE.CatmullRomCurve3(
    points.map(([r, h]) => new THREE.Vector3(r, h, 0)),
    false,
    'centripetal',
  );
  const out = curve.getPoints(n - 1).map((p): [number, number] => [Math.max(0, p.x), p.y]);
  out[0]![0] = 0;
  out[out.length - 1]![0] = 0;
  return out;
}

/** Squared-jaw weight at a height: the cheek band between 1.24 and 1.97 only. */
export function jawWeight(j: number, y: number): number {
  return j * smoothstep(1.24, 1.46, y) * (1 - smoothstep(1.9, 1.97, y));
}

export const spineWeight = (y: number): number => smoothstep(0.14, 1.75, y) ** 1.45;
export const sinkWeight = (y: number): number => smoothstep(0.18, 1.98, y);

/** Radius of the body at any height, from a finely sampled table. */
export class RadiusTable {
  private readonly table: [number, number][];
  constructor(profile: [number, number][]) {
    this.table = sampleProfile(profile, 360);
  }
  at(y: number): number {
    const h = clamp(y, 0, CROWN_Y);
    const t = this.table;
    for (let i = 0; i + 1 < t.length; i++) {
      const [r0, y0] = t[i]!,
        [r1, y1] = t[i + 1]!;
      if ((h >= y0 && h <= y1) || (h <= y0 && h >= y1)) {
        const f = y1 === y0 ? 0 : (h - y0) / (y1 - y0);
        return lerp(r0, r1, f);
      }
    }
    return t[t.length - 1]![0];
  }
}

/**
 * The face surface's depth at head-local (x, y): where a feature must sit to lie on the head.
 * Follows the squared cheek band where the jaw is square.
 */
export function surfaceDepth(radii: RadiusTable, jaw: number, x: number, y: number): number {
  const h = HEAD_Y + y;
  const R = Math.max(0.05, radii.at(h));
  const u = clamp(x / R, -0.985, 0.985);
  const w = jawWeight(jaw, h);
  if (w > 0.005) {
    const n = lerp(2, 4.4, w);
    return R * DEPTH_RATIO * (1 - Math.abs(u) ** n) ** (1 / n);
  }
  return R * DEPTH_RATIO * Math.sqrt(1 - u * u);
}

export interface BodyGeometryData {
  positions: Float32Array;
  rest: Float32Array;
  indices: number[];
}

/** The revolved body: 48 profile samples by 56 segments, cheek band squared, depth squeezed. */
export function bodyGeometryData(
  c: ResolvedContour,
  samples = 48,
  segments = 56,
): BodyGeometryData {
  const prof = sampleProfile(bodyProfile(c), samples);
  const j = c.jawSquareness;
  const positions = new Float32Array(samples * (segments + 1) * 3);
  for (let i = 0; i < samples; i++) {
    const [r, y] = prof[i]!;
    for (let s = 0; s <= segments; s++) {
      const a = (s / segments) * Math.PI * 2;
      // Segment 0 faces the viewer (+z).
      let x = r * Math.sin(a),
        z = r * Math.cos(a);
      const w = j > 0.02 ? jawWeight(j, y) : 0;
      if (w > 0.005 && r > 1e-6) {
        const n = lerp(2, 4.4, w);
        const ax = Math.abs(x / r),
          az = Math.abs(z / r);
        const k = 1 / (ax ** n + az ** n) ** (1 / n);
        x *= lerp(1, k, 0.85);
        z *= lerp(1, k, 0.72);
      }
      const o = (i * (segments + 1) + s) * 3;
      positions[o] = x;
      positions[o + 1] = y;
      positions[o + 2] = z * DEPTH_RATIO;
    }
  }
  const indices: number[] = [];
  for (let i = 0; i + 1 < samples; i++) {
    for (let s = 0; s < segments; s++) {
      const a = i * (segments + 1) + s,
        b = a + segments + 1;
      indices.push(a, a + 1, b, b, a + 1, b + 1);
    }
  }
  return { positions, rest: positions.slice(), indices };
}

// --- ears ---------------------------------------------------------------------------------------

export const EAR_PROFILES: Record<string, [number, number][]> = {
  cat: [
    [0.23, -0.05],
    [0.21, 0.03],
    [0.18, 0.12],
    [0.135, 0.21],
    [0.082, 0.28],
    [0.036, 0.322],
    [0.012, 0.336],
    [0, 0.34],
  ],
  round: [
    [0.16, -0.04],
    [0.21, 0.02],
    [0.22, 0.09],
    [0.2, 0.16],
    [0.155, 0.215],
    [0.09, 0.252],
    [0.032, 0.268],
    [0, 0.272],
  ],
  tall: [
    [0.19, -0.05],
    [0.18, 0.06],
    [0.155, 0.18],
    [0.12, 0.3],
    [0.072, 0.4],
    [0.032, 0.455],
    [0.01, 0.472],
    [0, 0.478],
  ],
  small: [
    [0.18, -0.04],
    [0.165, 0.03],
    [0.14, 0.1],
    [0.105, 0.165],
    [0.062, 0.215],
    [0.026, 0.242],
    [0, 0.25],
  ],
  wide: [
    [0.28, -0.05],
    [0.26, 0.04],
    [0.22, 0.14],
    [0.165, 0.24],
    [0.098, 0.32],
    [0.04, 0.365],
    [0.012, 0.38],
    [0, 0.386],
  ],
  folded: [
    [0.23, -0.05],
    [0.22, 0.03],
    [0.2, 0.11],
    [0.165, 0.19],
    [0.112, 0.26],
    [0.052, 0.315],
    [0.016, 0.342],
    [0, 0.35],
  ],
  floppy: [
    [0.08, 0.08],
    [0.145, 0.02],
    [0.185, -0.08],
    [0.21, -0.22],
    [0.205, -0.36],
    [0.16, -0.47],
    [0.085, -0.53],
    [0, -0.55],
  ],
};

export interface EarMount {
  x: number;
  y: number;
  z: number;
  tilt: number;
  scale: number;
  depth: number;
  innerStyle: 0 | 1 | 2;
  restPitch: number;
}

/** Where each ear sits on the head (head-local, the viewer-right ear; the left one mirrors x). */
export function earMount(c: ResolvedContour): EarMount | null {
  const e = c.earShape;
  if (e === 'none') return null;
  const s = c.headWidth,
    j = c.jawSquareness;
  const floppy = e === 'floppy',
    folded = e === 'folded';
  const x =
    (floppy
      ? 0.56 * s + 0.055 * j
      : 0.295 * lerp(1, s, 0.78) + 0.075 * j + (e === 'round' ? 0.05 : folded ? 0.06 : 0)) *
    c.earSpacing;
  const y =
    (floppy
      ? 0.22 + 0.04 * j
      : 0.255 + 0.105 * j + (e === 'round' ? 0.068 : e === 'small' ? 0.065 : folded ? 0.03 : 0)) +
    (c.faceShape === 'oval' ? 0.028 : 0);
  const z = floppy ? 0.04 : folded ? 0.165 + 0.04 * j : -0.015;
  const baseTilt =
    { wide: 0.24, round: 0.3, small: 0.14, folded: 0.48, floppy: -0.24 }[e as 'wide'] ?? 0.06;
  return {
    x,
    y,
    z,
    tilt: baseTilt + c.earTilt,
    scale: c.earScale,
    depth: folded ? 1 : 0.56,
    innerStyle: e === 'round' ? 1 : folded ? 2 : 0,
    restPitch: floppy ? -0.02 : folded ? 0 : -0.06,
  };
}

// --- face ---------------------------------------------------------------------------------------

export interface FaceLayout {
  eyeX: number;
  eyeY: number;
  eyeRx: number;
  eyeRy: number;
  noseY: number;
  mouthY: number;
  whiskerX: number;
  browY: number;
}

export function faceLayout(c: ResolvedContour, eyeliner: boolean): FaceLayout {
  const e = c.eyeScale;
  const eyeY = 0.105 - 0.085 * c.eyeOffsetY;
  const noseY = -0.042 - 0.055 * c.noseOffsetY;
  return {
    eyeX: 0.232 * c.eyeSpacing,
    eyeY,
    eyeRx: 0.175 * Math.max(1, 1.05 * e) * (eyeliner ? 1.38 : 1),
    eyeRy: 0.16 * Math.max(1, 1.05 * e * c.eyeAspect) * (eyeliner ? 1.2 : 1),
    noseY,
    mouthY: noseY - 0.032 - 0.048 * c.mouthOffsetY,
    whiskerX: 0.38 * lerp(1, c.headWidth, 0.55),
    browY: eyeY + 0.136 * e * c.eyeAspect + (c.eyebrowStyle === 'angry' ? 0.032 : 0.056),
  };
}

/** The key that decides whether a contour change needs new geometry. */
export function contourKey(c: ResolvedContour): string {
  return Object.entries(c)
    .map(([k, v]) => `${k}=${typeof v === 'number' ? v.toFixed(3) : String(v)}`)
    .join(';');
}

// --- tail ---------------------------------------------------------------------------------------

type P3 = [number, number, number];
export const TAIL_SETS: Record<string, P3[]> = {
  classic: [
    [0.56, 0.24, -0.14],
    [0.84, 0.16, -0.18],
    [1.1, 0.24, -0.2],
    [1.26, 0.42, -0.18],
    [1.36, 0.56, -0.16],
    [1.48, 0.62, -0.14],
  ],
  plume: [
    [0.5, 0.17, -0.14],
    [0.76, 0.14, -0.15],
    [1.01, 0.19, -0.13],
    [1.2, 0.32, -0.1],
    [1.31, 0.5, -0.07],
    [1.33, 0.67, -0.05],
  ],
  sleep: [
    [0.56, 0.12, -0.14],
    [0.96, 0.1, 0.02],
    [1.14, 0.1, 0.3],
    [1.04, 0.1, 0.58],
    [0.82, 0.1, 0.72],
    [0.56, 0.1, 0.76],
  ],
};

/** The tail's radius at t (0 root, 1 tip); plush fur (its amount, 0 when off) widens a classic tail. */
export function tailRadius(t: number, plume: boolean, fluffy: boolean, plush = 0): number {
  if (plume) return lerp(0.08, 0.156, smoothstep(0, 0.62, t)) * (1 - 0.24 * smoothstep(0.66, 1, t));
  return (
    lerp(0.092, 0.078, t) *
    ((fluffy ? 1.28 : 1) + PLUSH_TAIL_WIDENING * plush) *
    (1 + 0.06 * Math.sin(Math.PI * t))
  );
}

/** Radius of the arm tube along its length in the resting, tucked pose. */
export function armRadius(t: number): number {
  return (
    lerp(0.142, 0.102, smoothstep(0.12, 0.96, t)) *
    (1 + 0.2 * Math.sin((Math.PI * Math.min(t, 0.84)) / 0.84)) *
    lerp(0.8, 1, smoothstep(0, 0.18, t))
  );
}

// --- yuumi cheek tufts and neck ruff --------------------------------------------------------------

/** Height of the neck ruff's mount on the body. */
export const RUFF_Y = 1.2;

/** How a tuft thins from its root to its point (1 at the root, 0 at the tip). */
export const tuftTaper = (t: number): number =>
  Math.max(0, 1 - t) ** 0.78 * (1 + 0.12 * Math.sin(Math.PI * t));

/**
 * One tapered tuft: a centre curve through `points`, an elliptical cross-section of half-sizes
 * `across` (along `up`, kept square to the curve) and `thick` (the third direction).
 */
export interface TuftSpec {
  points: P3[];
  across: number;
  thick: number;
  up: P3;
}

/** The three cheek tufts on each side of a yuumi face, head-local, viewer-left side first. */
export function cheekTufts(headWidth: number): TuftSpec[] {
  const s = headWidth;
  const rows: [P3[], number, number][] = [
    [
      [
        [0.54, -0.015, 0.036],
        [0.68, -0.022, 0.03],
        [0.77, -0.032, 0.018],
      ],
      0.072,
      0.068,
    ],
    [
      [
        [0.55, -0.078, 0.036],
        [0.7, -0.092, 0.028],
        [0.8, -0.106, 0.016],
      ],
      0.08,
      0.074,
    ],
    [
      [
        [0.5, -0.142, 0.03],
        [0.64, -0.158, 0.022],
        [0.73, -0.172, 0.012],
      ],
      0.066,
      0.062,
    ],
  ];
  const out: TuftSpec[] = [];
  for (const side of [-1, 1])
    for (const [pts, across, thick] of rows)
      out.push({
        points: pts.map(([x, y, z]): P3 => [side * x * s, y, z]),
        across,
        thick,
        up: [0, 1, 0],
      });
  return out;
}

/**
 * The neck ruff's 18 tufts round a ring on the chest, ruff-local (its mount at `RUFF_Y`): 11
 * outer ones over ±1.95 rad, alternately full and 0.86 long, and 7 shorter inner ones over ±1.32
 * rad that reach further out. Each leaves the ring, bows outward and hangs down to its point.
 */
export function neckRuffTufts(headWidth: number, chubbiness: number): TuftSpec[] {
  const R = 0.5 * lerp(chubbiness, headWidth, 0.35);
  const out: TuftSpec[] = [];
  const tuft = (
    angle: number,
    length: number,
    reach: number,
    width: number,
    thick: number,
    drop: number,
  ) => {
    const sx = Math.sin(angle),
      cz = Math.cos(angle);
    // The ring follows the body's depth; the tuft leaves it straight outward.
    const base: P3 = [R * sx, -drop, R * cz * DEPTH_RATIO];
    const len = Math.hypot(sx, cz * DEPTH_RATIO) || 1;
    const ox = sx / len,
      oz = (cz * DEPTH_RATIO) / len;
    const at = (k: number, down: number): P3 => [
      base[0] + ox * reach * k,
      base[1] - length * down,
      base[2] + oz * reach * k,
    ];
    out.push({
      points: [base, at(0.7, 0.3), at(1, 1)],
      across: width,
      thick,
      // Wide along the ring, thin across it.
      up: [oz, 0, -ox],
    });
  };
  for (let i = 0; i < 11; i++) {
    const h = -1 + (2 * i) / 10;
    const c = Math.cos((h * Math.PI) / 2);
    const full = i % 2 === 0;
    tuft(
      1.95 * h,
      (0.14 + 0.14 * c) * (full ? 1 : 0.86),
      0.13 + 0.08 * c,
      0.088 + 0.036 * c,
      0.052,
      full ? 0.04 : 0.055,
    );
  }
  for (let i = 0; i < 7; i++) {
    const h = -1 + (2 * i) / 6;
    const c = Math.cos((h * Math.PI) / 2);
    tuft(1.32 * h, 0.12 + 0.08 * c, 0.15 + 0.06 * c, 0.075, 0.044, 0.07);
  }
  return out;
}

/** Where the ruff's colours are looked up on the coat: pressed into the chest region. */
export function ruffRest(x: number, y: number, z: number): P3 {
  return [x * 0.35, clamp(y + RUFF_Y, 0.85, 1.22), Math.max(0.38, Math.abs(z) + 0.32)];
}

/**
 * Positions and triangles of tapered tufts: `segments` rings of `sides` vertices along each
 * centre curve (a Catmull-Rom through its points), closing to a point at the tip.
 */
export function tuftGeometryData(
  tufts: TuftSpec[],
  segments = 8,
  sides = 8,
): { positions: Float32Array; indices: number[] } {
  const perTuft = (segments + 1) * sides;
  const positions = new Float32Array(tufts.length * perTuft * 3);
  const indices: number[] = [];
  const T = new THREE.Vector3(),
    U = new THREE.Vector3(),
    B = new THREE.Vector3(),
    P = new THREE.Vector3(),
    Q = new THREE.Vector3();
  tufts.forEach((tuft, n) => {
    const curve = new THREE.CatmullRomCurve3(
      tuft.points.map((p) => new THREE.Vector3(...p)),
      false,
      'centripetal',
    );
    const first = n * perTuft;
    for (let i = 0; i <= segments; i++) {
      const t = i / segments;
      curve.getPoint(t, P);
      curve.getTangent(t, T);
      U.set(...tuft.up);
      U.addScaledVector(T, -U.dot(T));
      if (U.lengthSq() < 1e-8) U.set(0, 0, 1).addScaledVector(T, -T.z);
      U.normalize();
      B.crossVectors(T, U).normalize();
      const k = tuftTaper(t);
      for (let j = 0; j < sides; j++) {
        const a = (j / sides) * Math.PI * 2;
        Q.copy(P)
          .addScaledVector(U, Math.cos(a) * tuft.across * k)
          .addScaledVector(B, Math.sin(a) * tuft.thick * k);
        positions.set([Q.x, Q.y, Q.z], (first + i * sides + j) * 3);
      }
    }
    for (let i = 0; i < segments; i++)
      for (let j = 0; j < sides; j++) {
        const a = first + i * sides + j,
          b = first + i * sides + ((j + 1) % sides),
          c = a + sides,
          d = b + sides;
        indices.push(a, b, c, b, d, c);
      }
  });
  return { positions, indices };
}
