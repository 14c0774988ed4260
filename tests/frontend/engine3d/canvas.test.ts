import * as THREE from 'three';
import { describe, expect, it } from 'vitest';
import { Canvas3D, type CanvasRenderer } from '../../../frontend/src/engine3d/canvas3d';

/** A renderer that counts its pictures and keeps its clear colour and size. */
function fakeRenderer() {
  const gl = { lost: false, throws: false };
  const clear = { color: new THREE.Color(), alpha: 0 };
  const size = new THREE.Vector2(1, 1);
  const r = {
    drawn: 0,
    disposed: false,
    render: () => void r.drawn++,
    setSize: (w: number, h: number) => void size.set(w, h),
    setClearColor: (c: THREE.ColorRepresentation, a = 1) => {
      clear.color.set(c);
      clear.alpha = a;
    },
    getContext: () => {
      if (gl.throws) throw new Error('gone');
      return { isContextLost: () => gl.lost };
    },
    getDrawingBufferSize: (v: THREE.Vector2) => v.copy(size),
    getClearColor: (c: THREE.Color) => c.copy(clear.color),
    getClearAlpha: () => clear.alpha,
    renderLists: { dispose: () => {} },
    dispose: () => void (r.disposed = true),
    forceContextLoss: () => {},
  };
  return { r: r as typeof r & CanvasRenderer, gl, clear, size };
}

function rig() {
  const parent = document.createElement('div');
  const canvas = document.createElement('canvas');
  parent.appendChild(canvas);
  const scene = new THREE.Scene();
  const box = new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial());
  scene.add(box);
  const camera = new THREE.PerspectiveCamera(22, 1.35, 0.1, 100);
  camera.position.set(0, 0, 8);
  const shadows = [new THREE.Object3D(), new THREE.Object3D()];
  const fake = fakeRenderer();
  let restored = 0;
  const view = new Canvas3D(canvas, fake.r, {
    scene,
    camera,
    shadows: () => shadows,
    restored: () => void restored++,
  });
  return { view, canvas, parent, box, shadows, ...fake, restoredCount: () => restored };
}

const sized = (el: HTMLElement, w: number, h: number) => {
  Object.defineProperty(el, 'clientWidth', { value: w, configurable: true });
  Object.defineProperty(el, 'clientHeight', { value: h, configurable: true });
};

describe("the 3D engine's canvas", () => {
  it.each<[string, unknown, string | null, number, boolean]>([
    ['a colour keys it out and hides the shadows', ' #00ff00 ', '#00ff00', 1, false],
    ['a blank colour clears it', '  ', null, 0, true],
    ['anything but a string clears it', 42, null, 0, true],
  ])('%s', (_, colour, chroma, alpha, shadows) => {
    const { view, clear, shadows: s } = rig();
    view.setChroma('#ff00ff');
    view.setChroma(colour);
    expect(view.chroma).toBe(chroma);
    expect(clear.alpha).toBe(alpha);
    expect(s.map((o) => o.visible)).toEqual([shadows, shadows]);
  });

  it("takes its parent's size, its own without one, 640 by 420 without either", () => {
    const { view, canvas, parent, size } = rig();
    view.resize();
    expect([size.x, size.y, view.aspect]).toEqual([640, 420, 640 / 420]);
    sized(canvas, 300, 200);
    view.resize();
    expect([size.x, size.y]).toEqual([300, 200]);
    sized(parent, 500, 250);
    view.resize();
    expect([size.x, size.y, view.aspect]).toEqual([500, 250, 2]);
  });

  it('draws only a changed picture, unless told to draw anyway', () => {
    const { view, r, box } = rig();
    expect(view.drawIfChanged(false)).toBe(true);
    expect(view.drawIfChanged(false)).toBe(false);
    expect(view.drawIfChanged(true)).toBe(true);
    box.position.x = 0.5;
    expect(view.drawIfChanged(false)).toBe(true);
    expect(r.drawn).toBe(3);
  });

  it('draws nothing while the context is lost; once restored it draws the same picture again', () => {
    const { view, canvas, r, shadows, restoredCount } = rig();
    view.setChroma('#0000ff');
    view.drawIfChanged(false);
    canvas.dispatchEvent(new Event('webglcontextlost'));
    expect(view.contextLost).toBe(true);
    view.render();
    expect(view.drawIfChanged(true)).toBe(false);
    shadows[0]!.visible = true;
    canvas.dispatchEvent(new Event('webglcontextrestored'));
    expect(view.contextLost).toBe(false);
    expect(restoredCount()).toBe(1);
    expect(shadows[0]!.visible).toBe(false);
    expect(view.drawIfChanged(false)).toBe(true);
    expect(r.drawn).toBe(2);
  });

  it('a context that says it is lost, or cannot be asked, is lost', () => {
    const { view, gl } = rig();
    gl.lost = true;
    expect(view.contextLost).toBe(true);
    gl.lost = false;
    gl.throws = true;
    expect(view.contextLost).toBe(true);
  });

  it('once disposed it no longer hears the context events', () => {
    const { view, canvas, r } = rig();
    view.dispose();
    expect(r.disposed).toBe(true);
    canvas.dispatchEvent(new Event('webglcontextlost'));
    expect(view.contextLost).toBe(false);
  });
});
