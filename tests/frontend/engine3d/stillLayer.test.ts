// @vitest-environment node
import * as THREE from 'three';
import { describe, expect, it } from 'vitest';
import { StillLayer, stillLayerFor } from '../../../frontend/src/engine3d/stillLayer3d';

/** One picture asked of the renderer: where it went and what was shown. */
interface Draw {
  into: 'canvas' | 'kept';
  scene: 'scene' | 'copy';
  shown: string[];
  cleared: boolean;
}

/** A renderer that records what each picture would have shown. */
class Renderer {
  autoClear = true;
  size = new THREE.Vector2(420, 440);
  clear = new THREE.Color(0, 0, 0);
  draws: Draw[] = [];
  private target: THREE.WebGLRenderTarget | null = null;
  targets: THREE.WebGLRenderTarget[] = [];
  constructor(private readonly scene: THREE.Scene) {}
  render(scene: THREE.Object3D) {
    const shown: string[] = [];
    scene.traverseVisible((o) => {
      if ((o as THREE.Mesh).material) shown.push(o.name);
    });
    this.draws.push({
      into: this.target ? 'kept' : 'canvas',
      scene: scene === this.scene ? 'scene' : 'copy',
      shown: shown.sort(),
      cleared: this.autoClear,
    });
  }
  setRenderTarget(t: THREE.WebGLRenderTarget | null) {
    if (t && !this.targets.includes(t)) this.targets.push(t);
    this.target = t;
  }
  getRenderTarget() {
    return this.target;
  }
  getDrawingBufferSize(v: THREE.Vector2) {
    return v.copy(this.size);
  }
  getClearColor(c: THREE.Color) {
    return c.copy(this.clear);
  }
  getClearAlpha() {
    return 0;
  }
}

const mesh = (name: string, material: THREE.Material = new THREE.MeshStandardMaterial()) => {
  const m = new THREE.Mesh(new THREE.BoxGeometry(0.1, 0.1, 0.1), material);
  m.name = name;
  return m;
};

function world() {
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(22, 1.35, 0.1, 100);
  camera.position.set(0, 1, 8);
  const light = new THREE.DirectionalLight(0xffffff, 1);
  const desk = new THREE.Group();
  const board = mesh('board');
  const keys = new THREE.InstancedMesh(
    new THREE.BoxGeometry(),
    new THREE.MeshStandardMaterial(),
    4,
  );
  keys.name = 'keys';
  const shadow = mesh(
    'shadow',
    new THREE.MeshBasicMaterial({ transparent: true, opacity: 0.7, depthWrite: false }),
  );
  desk.add(board, keys, shadow);
  const cat = mesh('cat');
  scene.add(light, desk, cat);
  const r = new Renderer(scene);
  const layer = new StillLayer(r as unknown as THREE.WebGLRenderer, () => [desk]);
  const frame = () => {
    r.draws = [];
    scene.updateMatrixWorld();
    camera.updateMatrixWorld();
    layer.render(scene, camera);
    return r.draws;
  };
  return { scene, camera, light, desk, board, keys, shadow, cat, r, layer, frame };
}

type World = ReturnType<typeof world>;

const DIRECT: Draw = {
  into: 'canvas',
  scene: 'scene',
  shown: ['board', 'cat', 'keys', 'shadow'],
  cleared: true,
};
const KEEP: Draw = { into: 'kept', scene: 'scene', shown: ['board', 'keys'], cleared: true };
const COPY: Draw = { into: 'canvas', scene: 'copy', shown: [''], cleared: true };
const OVER: Draw = { into: 'canvas', scene: 'scene', shown: ['cat', 'shadow'], cleared: false };

describe('the still layer', () => {
  it('draws the desk directly, keeps it once still, then copies it under the rest', () => {
    const w = world();
    expect(w.frame()).toEqual([DIRECT]);
    expect(w.frame()).toEqual([KEEP, COPY, OVER]);
    for (let i = 0; i < 3; i++) {
      w.cat.position.x += 0.1;
      expect(w.frame()).toEqual([COPY, OVER]);
    }
    expect(w.layer.redrawn).toBe(1);
    // Every object is shown again and the canvas is cleared as before.
    expect([w.board, w.keys, w.shadow, w.cat].every((o) => o.visible)).toBe(true);
    expect(w.r.autoClear).toBe(true);
  });

  it.each<[string, (w: World) => void]>([
    [
      'a key sinks',
      (w) => {
        w.keys.setMatrixAt(1, new THREE.Matrix4().makeTranslation(0, -0.01, 0));
        w.keys.instanceMatrix.needsUpdate = true;
      },
    ],
    ['the board moves the least bit', (w) => (w.board.position.y += 1e-6)],
    [
      'the board is recoloured',
      (w) => (w.board.material as THREE.MeshStandardMaterial).color.set('#f00'),
    ],
    ['the camera turns', (w) => (w.camera.position.x += 0.01)],
    ['a light dims', (w) => (w.light.intensity = 0.5)],
    ['the canvas is resized', (w) => w.r.size.set(300, 200)],
  ])('draws directly while %s, and keeps the desk again once it is still', (_, change) => {
    const w = world();
    w.frame();
    w.frame();
    change(w);
    expect(w.frame()).toEqual([DIRECT]);
    expect(w.frame()).toEqual([KEEP, COPY, OVER]);
    expect(w.layer.redrawn).toBe(2);
  });

  it('keeps its picture at the canvas size', () => {
    const w = world();
    w.frame();
    w.frame();
    w.r.size.set(300, 200);
    w.frame();
    w.frame();
    expect(w.r.targets.map((t) => [t.width, t.height])).toEqual([
      [420, 440],
      [300, 200],
    ]);
  });

  it.each<[string, Partial<THREE.MeshStandardMaterial>, boolean]>([
    ['an opaque material', {}, true],
    ['a see-through one', { transparent: true }, false],
    ['one that writes no depth', { depthWrite: false }, false],
    ['one drawn over everything', { depthTest: false }, false],
    ['one with its own depth test', { depthFunc: THREE.GreaterDepth }, false],
    ['an opaque one adding its colour', { blending: THREE.AdditiveBlending }, false],
    ['a hidden one', { visible: false }, false],
  ])('keeps the board with %s: %s', (_, props, kept) => {
    const w = world();
    Object.assign(w.board.material as THREE.Material, props);
    w.frame();
    const [keep, , over] = w.frame();
    expect(keep!.shown.includes('board')).toBe(kept);
    expect(over!.shown.includes('board')).toBe(!kept);
  });

  it('draws directly while nothing still is shown', () => {
    const w = world();
    w.desk.visible = false;
    w.frame();
    expect(w.frame()).toEqual([{ ...DIRECT, shown: ['cat'] }]);
    expect(w.layer.redrawn).toBe(0);
  });

  it('shows everything again when a picture fails', () => {
    const w = world();
    w.frame();
    w.r.render = () => {
      throw new Error('lost');
    };
    expect(() => w.frame()).toThrow('lost');
    expect([w.board, w.keys, w.shadow, w.cat].every((o) => o.visible)).toBe(true);
    expect(w.r.autoClear).toBe(true);
  });

  it('keeps the desk again after a reset', () => {
    const w = world();
    w.frame();
    w.frame();
    w.layer.reset();
    expect(w.frame()).toEqual([DIRECT]);
    expect(w.frame()).toEqual([KEEP, COPY, OVER]);
  });
});

describe('a still layer for a canvas', () => {
  const renderer = (antialias: boolean) =>
    ({
      getContext: () => ({ getContextAttributes: () => ({ antialias }) }),
    }) as unknown as THREE.WebGLRenderer;

  it.each<[string, boolean, boolean]>([
    ['a plain canvas', false, true],
    ['a multisampled canvas', true, false],
  ])('%s: %s', (_, aa, made) => {
    expect(stillLayerFor(renderer(aa), () => []) !== null).toBe(made);
  });
});
