// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import type { CharacterAdapter } from '../../../frontend/src/engine3d/characterAdapter';
import { Picker3D } from '../../../frontend/src/engine3d/picker3d';

const RECT = { left: 10, top: 20, width: 400, height: 300 };
const HEAD_R = 0.4;

/** A seated cat made of a body, a head ball at y 1.4 and a tail off to its left. */
function setup(tailHidden = false) {
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(40, RECT.width / RECT.height, 0.1, 100);
  camera.position.set(0, 1, 6);
  camera.lookAt(0, 1, 0);
  camera.updateMatrixWorld();
  const root = new THREE.Group();
  const body = new THREE.Mesh(
    new THREE.CylinderGeometry(0.5, 0.6, 1.1),
    new THREE.MeshBasicMaterial(),
  );
  body.position.y = 0.55;
  const headMount = new THREE.Group();
  headMount.position.y = 1.4;
  headMount.add(
    new THREE.Mesh(new THREE.SphereGeometry(HEAD_R, 24, 16), new THREE.MeshBasicMaterial()),
  );
  const tail = new THREE.Mesh(
    new THREE.BoxGeometry(0.05, 0.05, 0.05),
    new THREE.MeshBasicMaterial(),
  );
  root.add(body, headMount, tail);
  scene.add(root);
  const tailPoints = [0, 1, 2, 3, 4, 5].map(
    (i) => new THREE.Vector3(-0.8 - 0.15 * i, 0.2 + 0.1 * i, 0),
  );
  const cat = { root, headMount, tail, tailHidden };
  const picker = new Picker3D(
    { getBoundingClientRect: () => RECT as DOMRect },
    camera,
    scene,
    cat,
    () => tailPoints,
  );
  /** The client point where world point (x, y, z) shows. */
  const client = (x: number, y: number, z: number) => {
    const v = new THREE.Vector3(x, y, z).project(camera);
    return [
      RECT.left + ((v.x + 1) / 2) * RECT.width,
      RECT.top + ((1 - v.y) / 2) * RECT.height,
    ] as const;
  };
  return { picker, client, scene };
}

describe('picking under a point of the page', () => {
  it.each<[string, [number, number, number], string | null]>([
    ['the top of the head', [0, 1.4 + 0.3, 0.2], 'head'],
    ['the nose', [0, 1.4, HEAD_R], 'nose'],
    ['under the jaw', [0, 1.4 - 0.32, 0.2], 'chin'],
    ['the belly', [0, 0.5, 0.6], 'body'],
    ['the tail near its curve', [-1.1, 0.35, 0], 'tail'],
    ['beside the cat', [1.6, 0.3, 0], null],
  ])('a tap on %s', (_name, at, zone) => {
    const { picker, client } = setup();
    expect(picker.zoneAt(...client(...at), null, false)).toBe(zone);
  });

  it('a hidden tail takes no taps', () => {
    const { picker, client } = setup(true);
    expect(picker.zoneAt(...client(-1.1, 0.35, 0), null, false)).toBeNull();
  });

  it('on a ready character, only its own shape counts: head above its middle, body below', () => {
    const { picker, client, scene } = setup();
    const root = new THREE.Group();
    root.position.x = 2;
    const box = new THREE.Mesh(new THREE.BoxGeometry(0.6, 1.2, 0.6), new THREE.MeshBasicMaterial());
    box.position.y = 0.6;
    root.add(box);
    scene.add(root);
    const character = { root } as Pick<CharacterAdapter, 'root'> as CharacterAdapter;
    expect(picker.zoneAt(...client(2, 1.0, 0.3), character, false)).toBe('head');
    expect(picker.zoneAt(...client(2, 0.3, 0.3), character, false)).toBe('body');
    // The seated cat under the point does not count while a character stands in.
    expect(picker.zoneAt(...client(0, 1.7, 0.2), character, false)).toBeNull();
  });

  it('a stroke pets the head towards its side, scratches under the jaw, and nothing on the body', () => {
    const { picker, client } = setup();
    const left = picker.petSpotAt(...client(-0.2, 1.55, 0.3), false);
    const right = picker.petSpotAt(...client(0.2, 1.55, 0.3), false);
    expect(left).toMatchObject({ zone: 'head' });
    expect(right).toMatchObject({ zone: 'head' });
    expect(
      left!.zone === 'head' && right!.zone === 'head' && left!.petX < 0 && right!.petX > 0,
    ).toBe(true);
    expect(picker.petSpotAt(...client(0, 1.4 - 0.32, 0.2), false)).toEqual({ zone: 'chin' });
    expect(picker.petSpotAt(...client(0, 0.5, 0.6), false)).toBeNull();
  });

  it('finds where the ray meets a plane in front of the cat', () => {
    const { picker, client } = setup();
    const p = picker.onPlaneZ(...client(0.3, 1.2, 0.5), 0.5);
    expect(p!.x).toBeCloseTo(0.3, 5);
    expect(p!.y).toBeCloseTo(1.2, 5);
  });
});
