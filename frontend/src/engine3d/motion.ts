// Small motion primitives shared by the 3D modules: springs integrated in short substeps, easing,
// and a tube mesh that can be re-laid along a new curve every frame without reallocating.

import * as THREE from 'three';
import { Spring } from '../models/spring';

export { Spring };

export const clamp = (x: number, lo: number, hi: number): number => (x < lo ? lo : x > hi ? hi : x);
export const lerp = (a: number, b: number, t: number): number => a + (b - a) * t;
export function smoothstep(e0: number, e1: number, x: number): number {
  const t = clamp((x - e0) / (e1 - e0), 0, 1);
  return t * t * (3 - 2 * t);
}
/** The share of the way a value covers towards its target in dt at the given rate. */
export const ease = (rate: number, dt: number): number => 1 - Math.exp(-rate * dt);

/** The same spring per component of a point. */
export class VecSpring {
  readonly x: Spring;
  readonly y: Spring;
  readonly z: Spring;
  readonly value = new THREE.Vector3();
  constructor(hz = 3.2, damping = 0.78) {
    this.x = new Spring(0, 0, hz, damping);
    this.y = new Spring(0, 0, hz, damping);
    this.z = new Spring(0, 0, hz, damping);
  }
  step(target: THREE.Vector3, dt: number): THREE.Vector3 {
    return this.value.set(
      this.x.step(target.x, dt),
      this.y.step(target.y, dt),
      this.z.step(target.z, dt),
    );
  }
  set(p: THREE.Vector3): void {
    this.x.set(p.x);
    this.y.set(p.y);
    this.z.set(p.z);
    this.value.copy(p);
  }
  speedSq(): number {
    return this.x.v ** 2 + this.y.v ** 2 + this.z.v ** 2;
  }
}

export type PointFn = (t: number, out: THREE.Vector3) => THREE.Vector3;
export type RadiusFn = (t: number) => number;

/**
 * A tube of n segments by m sides around a curve. Frames are carried along the curve from the world
 * up axis (or x where the curve starts nearly vertical); `along` holds the segment share 0..1.
 */
export class Tube {
  readonly geometry = new THREE.BufferGeometry();
  private readonly pts: THREE.Vector3[];
  private readonly pos: THREE.BufferAttribute;
  private readonly nrm: THREE.BufferAttribute;

  constructor(
    readonly segments: number,
    readonly sides: number,
    point: PointFn,
    radius: RadiusFn | number,
    cap = false,
  ) {
    const rings = segments + 1;
    const count = rings * (sides + 1) + (cap ? sides + 2 : 0);
    this.pts = Array.from({ length: rings + 1 }, () => new THREE.Vector3());
    this.pos = new THREE.BufferAttribute(new Float32Array(count * 3), 3);
    this.nrm = new THREE.BufferAttribute(new Float32Array(count * 3), 3);
    // Rewritten every frame.
    this.pos.setUsage(THREE.DynamicDrawUsage);
    this.nrm.setUsage(THREE.DynamicDrawUsage);
    const along = new Float32Array(count);
    const idx: number[] = [];
    for (let i = 0; i < rings; i++) {
      for (let j = 0; j <= sides; j++) along[i * (sides + 1) + j] = i / segments;
    }
    for (let i = 0; i < segments; i++) {
      for (let j = 0; j < sides; j++) {
        const a = i * (sides + 1) + j,
          b = a + sides + 1;
        idx.push(a, b, a + 1, b, b + 1, a + 1);
      }
    }
    this.capped = cap;
    if (cap) {
      const base = rings * (sides + 1);
      for (let j = 0; j <= sides; j++) along[base + j] = 1;
      along[base + sides + 1] = 1;
      const tip = base + sides + 1;
      for (let j = 0; j < sides; j++) idx.push(base + j, base + j + 1, tip);
    }
    this.geometry.setAttribute('position', this.pos);
    this.geometry.setAttribute('normal', this.nrm);
    this.geometry.setAttribute('along', new THREE.BufferAttribute(along, 1));
    this.geometry.setIndex(idx);
    this.update(point, radius);
  }

  private readonly capped: boolean;
  private static readonly T = new THREE.Vector3();
  private static readonly N = new THREE.Vector3();
  private static readonly B = new THREE.Vector3();
  private static readonly D = new THREE.Vector3();

  update(point: PointFn, radius: RadiusFn | number): void {
    const { segments: n, sides: m, pts } = this;
    const r = typeof radius === 'number' ? () => radius : radius;
    for (let i = 0; i <= n; i++) point(i / n, pts[i]!);
    const T = Tube.T,
      N = Tube.N,
      B = Tube.B,
      D = Tube.D;
    const p = this.pos.array as Float32Array,
      q = this.nrm.array as Float32Array;
    const put = (v: number, c: THREE.Vector3, nx: number, ny: number, nz: number, rad: number) => {
      const k = v * 3;
      p[k] = c.x + nx * rad;
      p[k + 1] = c.y + ny * rad;
      p[k + 2] = c.z + nz * rad;
      q[k] = nx;
      q[k + 1] = ny;
      q[k + 2] = nz;
    };
    T.subVectors(pts[1]!, pts[0]!).normalize();
    N.set(0, 1, 0);
    if (Math.abs(T.dot(N)) > 0.92) N.set(1, 0, 0);
    B.crossVectors(T, N).normalize();
    N.crossVectors(B, T).normalize();
    for (let i = 0; i <= n; i++) {
      const a = pts[Math.max(0, i - 1)]!,
        b = pts[Math.min(n, i + 1)]!;
      D.subVectors(b, a);
      if (D.lengthSq() > 1e-12) T.copy(D).normalize();
      // Carry the frame: remove the tangent part of the previous normal.
      N.addScaledVector(T, -N.dot(T));
      if (N.lengthSq() < 1e-10) N.set(0, 1, 0).addScaledVector(T, -T.y);
      N.normalize();
      B.crossVectors(T, N);
      const rad = Math.max(0.0008, r(i / n));
      const c = pts[i]!;
      for (let j = 0; j <= m; j++) {
        const ang = (j / m) * Math.PI * 2;
        const cs = Math.cos(ang),
          sn = Math.sin(ang);
        const nx = N.x * cs + B.x * sn,
          ny = N.y * cs + B.y * sn,
          nz = N.z * cs + B.z * sn;
        put(i * (m + 1) + j, c, nx, ny, nz, rad);
      }
    }
    if (this.capped) {
      // A dome over the tip: the last ring pulled in and forward, closed by a tip vertex.
      const base = (n + 1) * (m + 1);
      const c = pts[n]!;
      const rad = Math.max(0.0008, r(1));
      for (let j = 0; j <= m; j++) {
        const ang = (j / m) * Math.PI * 2;
        const cs = Math.cos(ang) * 0.7,
          sn = Math.sin(ang) * 0.7;
        const nx = N.x * cs + B.x * sn + T.x * 0.7,
          ny = N.y * cs + B.y * sn + T.y * 0.7,
          nz = N.z * cs + B.z * sn + T.z * 0.7;
        put(base + j, c, nx, ny, nz, rad);
      }
      put(base + m + 1, c, T.x, T.y, T.z, rad);
    }
    this.pos.needsUpdate = true;
    this.nrm.needsUpdate = true;
    this.geometry.computeBoundingSphere();
  }

  dispose(): void {
    this.geometry.dispose();
  }
}
