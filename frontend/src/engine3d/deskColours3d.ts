// Vertex colours on the desk's parts: shaded by height, or plain white so a one-colour part draws
// with the vertex-coloured parts' program.

import * as THREE from 'three';

/** Vertex colours from `lo` to `hi` by each vertex's height, through `f`. */
export function shadeByHeight(
  geo: THREE.BufferGeometry,
  lo: string,
  hi: string,
  f: (y: number) => number,
): THREE.BufferGeometry {
  const p = geo.attributes.position as THREE.BufferAttribute;
  const a = new THREE.Color(lo),
    b = new THREE.Color(hi),
    c = new THREE.Color();
  const colours: number[] = [];
  for (let i = 0; i < p.count; i++) {
    c.copy(a).lerp(b, f(p.getY(i)));
    colours.push(c.r, c.g, c.b);
  }
  geo.setAttribute('color', new THREE.Float32BufferAttribute(colours, 3));
  return geo;
}

/**
 * A one-colour standard material drawn by the vertex-coloured parts' program: its geometry gets
 * white vertex colours, which leave the colour as it is, and the first frame compiles one program
 * fewer.
 */
export function plainStandard(
  geometry: THREE.BufferGeometry,
  params: THREE.MeshStandardMaterialParameters,
): THREE.MeshStandardMaterial {
  const n = geometry.attributes.position!.count;
  geometry.setAttribute(
    'color',
    new THREE.Float32BufferAttribute(new Float32Array(n * 3).fill(1), 3),
  );
  return new THREE.MeshStandardMaterial({ ...params, vertexColors: true });
}
