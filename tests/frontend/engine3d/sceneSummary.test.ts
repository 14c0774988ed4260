// @vitest-environment node
import * as THREE from 'three';
import { describe, expect, it } from 'vitest';
import {
  POSITION_STEP,
  SceneSummary,
  VALUE_STEP,
} from '../../../frontend/src/engine3d/sceneSummary';

/** The renderer state the summary reads. */
class View {
  size = new THREE.Vector2(420, 300);
  clear = new THREE.Color(0, 0, 0);
  alpha = 0;
  getDrawingBufferSize(v: THREE.Vector2) {
    return v.copy(this.size);
  }
  getClearColor(c: THREE.Color) {
    return c.copy(this.clear);
  }
  getClearAlpha() {
    return this.alpha;
  }
}

function world() {
  const view = new View();
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(22, 1.35, 0.1, 100);
  camera.position.set(0, 1, 8);
  const fur = new THREE.ShaderMaterial({
    uniforms: { u_bend: { value: new THREE.Vector4() }, u_amount: { value: 0 } },
  });
  const body = new THREE.Mesh(new THREE.SphereGeometry(0.5), fur);
  const tex = new THREE.Texture();
  const face = new THREE.Mesh(
    new THREE.PlaneGeometry(0.2, 0.2),
    new THREE.MeshBasicMaterial({ color: '#ffffff', map: tex }),
  );
  body.add(face);
  const tail = new THREE.BufferGeometry();
  const tailPos = new THREE.BufferAttribute(new Float32Array([0, 0, 0, 0.1, 0.2, 0.3]), 3);
  tailPos.setUsage(THREE.DynamicDrawUsage);
  tail.setAttribute('position', tailPos);
  const tailMesh = new THREE.Mesh(tail, new THREE.MeshBasicMaterial());
  const hidden = new THREE.Group();
  hidden.visible = false;
  hidden.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial()));
  scene.add(body, tailMesh, hidden);
  const s = new SceneSummary();
  const changed = () => {
    scene.updateMatrixWorld();
    camera.updateMatrixWorld();
    return s.changed(view, scene, camera);
  };
  return { view, scene, camera, fur, body, face, tex, tailPos, tailMesh, hidden, s, changed };
}

type World = ReturnType<typeof world>;

describe('the scene summary', () => {
  it('reports the first frame, then nothing while nothing moves, and again after a reset', () => {
    const w = world();
    expect(w.changed()).toBe(true);
    expect(w.changed()).toBe(false);
    expect(w.changed()).toBe(false);
    w.s.reset();
    expect(w.changed()).toBe(true);
  });

  it.each<[string, (w: World) => void, boolean]>([
    ['a move within a fraction of a pixel', (w) => (w.body.position.x += POSITION_STEP / 2), false],
    ['a move beyond it', (w) => (w.body.position.x += POSITION_STEP * 2), true],
    ['a child moved by its parent', (w) => (w.body.rotation.z += 0.05), true],
    ['a turn of the camera', (w) => (w.camera.position.x += 0.05), true],
    ['a hidden object moving', (w) => (w.hidden.children[0]!.position.y += 1), false],
    ['a hidden object shown', (w) => (w.hidden.visible = true), true],
    ['a shown object hidden', (w) => (w.face.visible = false), true],
    ['a new object', (w) => w.scene.add(new THREE.Sprite()), true],
    [
      'a colour change',
      (w) => (w.face.material as THREE.MeshBasicMaterial).color.set('#fe0000'),
      true,
    ],
    ['an opacity change', (w) => ((w.face.material as THREE.Material).opacity = 0.5), true],
    [
      'a tiny opacity change',
      (w) => ((w.face.material as THREE.Material).opacity -= VALUE_STEP / 4),
      false,
    ],
    ['a number uniform', (w) => (w.fur.uniforms.u_amount!.value = 0.2), true],
    ['a vector uniform', (w) => (w.fur.uniforms.u_bend!.value as THREE.Vector4).setZ(0.01), true],
    ['a redrawn texture', (w) => (w.tex.needsUpdate = true), true],
    ['a swapped material', (w) => (w.face.material = new THREE.MeshBasicMaterial()), true],
    ['a rewritten tail moved visibly', (w) => w.tailPos.setY(1, 0.2 + 2 * POSITION_STEP), true],
    ['a rewritten tail unmoved', (w) => w.tailPos.setY(1, 0.2 + POSITION_STEP / 3), false],
    [
      'a static attribute updated',
      (w) => (w.body.geometry.attributes.position!.needsUpdate = true),
      true,
    ],
    ['the clear colour', (w) => w.view.clear.set('#00ff00'), true],
    ['the canvas size', (w) => w.view.size.set(421, 300), true],
  ])('%s: changed %s', (_what, change, want) => {
    const w = world();
    w.changed();
    change(w);
    expect(w.changed()).toBe(want);
  });

  it('lets slow drift add up until it would visibly move', () => {
    const w = world();
    w.changed();
    let draws = 0;
    for (let i = 0; i < 40; i++) {
      w.body.position.x += POSITION_STEP / 4;
      if (w.changed()) draws++;
    }
    // Ten steps of drift, drawn once per step passed, never every frame.
    expect(draws).toBeGreaterThanOrEqual(9);
    expect(draws).toBeLessThanOrEqual(10);
  });
});
