// The seated cat's meshes' geometry from the numbers of its shape: the revolved body, ears and
// tufts, the plush paw, and the soft radial picture its shadow and blush use.

import * as THREE from 'three';
import type { ResolvedContour } from '../models/catModel';
import {
  EAR_PROFILES,
  type TuftSpec,
  bodyGeometryData,
  sampleProfile,
  tuftGeometryData,
} from './catShape';
import { lerp, smoothstep } from './motion';
import { setMipChain } from './mipChain';

/** The one-piece body and head for a contour; `rest` keeps the coat's place of every vertex. */
export function bodyGeometry(c: ResolvedContour): THREE.BufferGeometry {
  const data = bodyGeometryData(c);
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.BufferAttribute(data.positions, 3));
  g.setAttribute('rest', new THREE.BufferAttribute(data.rest, 3));
  g.setAttribute(
    'along',
    new THREE.BufferAttribute(new Float32Array(data.positions.length / 3), 1),
  );
  g.setIndex(data.indices);
  g.computeVertexNormals();
  return g;
}

/** A white radial fade on a small canvas; the material's colour tints it. */
export function radialTexture(stops: [number, number][]): THREE.CanvasTexture | null {
  if (typeof document === 'undefined') return null;
  const c = document.createElement('canvas');
  c.width = c.height = 64;
  const g = c.getContext('2d');
  if (!g) return null;
  const grad = g.createRadialGradient(32, 32, 0, 32, 32, 32);
  for (const [at, a] of stops) grad.addColorStop(at, `rgba(255,255,255,${a})`);
  g.fillStyle = grad;
  g.fillRect(0, 0, 64, 64);
  const t = new THREE.CanvasTexture(c);
  setMipChain(t);
  return t;
}

/** A revolved ear surface closed at its axis. */
export function earGeometry(shape: string): THREE.BufferGeometry {
  const prof = sampleProfile(EAR_PROFILES[shape] ?? EAR_PROFILES.cat!, 24);
  const segs = 26;
  const pos: number[] = [];
  const idx: number[] = [];
  for (let i = 0; i < prof.length; i++) {
    const [r, y] = prof[i]!;
    for (let s = 0; s <= segs; s++) {
      const a = (s / segs) * Math.PI * 2;
      let x = r * Math.sin(a),
        z = r * Math.cos(a),
        yy = y;
      if (shape === 'folded') {
        const bend = 2.4 * smoothstep(0.02, 0.16, y);
        const fz = Math.sin(bend) * (y + 0.05) * 0.5 * 1.24;
        yy = -0.05 + Math.sin(Math.PI / 2 - bend * 0.5) * (y + 0.05);
        z = z * lerp(0.32, 0.42, smoothstep(0.16, 0.3, y)) + fz;
      } else if (shape === 'floppy') {
        z = z * 0.82 + 0.13 * smoothstep(0.06, -0.54, y);
      }
      pos.push(x, yy, z);
    }
  }
  for (let i = 0; i + 1 < prof.length; i++) {
    for (let s = 0; s < segs; s++) {
      const a = i * (segs + 1) + s,
        b = a + segs + 1;
      idx.push(a, a + 1, b, b, a + 1, b + 1);
    }
  }
  const g = new THREE.BufferGeometry();
  const arr = new Float32Array(pos);
  g.setAttribute('position', new THREE.BufferAttribute(arr, 3));
  g.setAttribute('rest', new THREE.BufferAttribute(arr.slice(), 3));
  g.setAttribute('along', new THREE.BufferAttribute(new Float32Array(arr.length / 3), 1));
  g.setIndex(idx);
  g.computeVertexNormals();
  return g;
}

/** Tapered tufts as one mesh's geometry; `rest` maps a vertex to its place on the coat. */
export function tuftGeometry(
  tufts: TuftSpec[],
  rest: (x: number, y: number, z: number) => [number, number, number],
): THREE.BufferGeometry {
  const data = tuftGeometryData(tufts);
  const p = data.positions;
  const r = new Float32Array(p.length);
  for (let i = 0; i < p.length; i += 3) r.set(rest(p[i]!, p[i + 1]!, p[i + 2]!), i);
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.BufferAttribute(p, 3));
  g.setAttribute('rest', new THREE.BufferAttribute(r, 3));
  g.setAttribute('along', new THREE.BufferAttribute(new Float32Array(p.length / 3), 1));
  g.setIndex(data.indices);
  g.computeVertexNormals();
  return g;
}

/** A plush paw: a sphere flattened underneath and a little wider at the front. */
export function pawGeometry(): THREE.BufferGeometry {
  const g = new THREE.SphereGeometry(1, 18, 12);
  const p = g.attributes.position as THREE.BufferAttribute;
  for (let i = 0; i < p.count; i++) {
    let x = p.getX(i),
      y = p.getY(i);
    const z = p.getZ(i);
    if (y < 0) y *= 0.48;
    x *= 1 + 0.1 * z;
    p.setXYZ(i, x, y, z);
  }
  g.computeVertexNormals();
  g.setAttribute('rest', new THREE.BufferAttribute((p.array as Float32Array).slice(), 3));
  g.setAttribute('along', new THREE.BufferAttribute(new Float32Array(p.count), 1));
  return g;
}
