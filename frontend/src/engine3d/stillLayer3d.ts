// The still part of the scene (the desk: board, keys, mouse) drawn once and kept, so that a GL
// rasterising on the CPU does not draw it again for every frame of the breathing cat. The kept
// picture holds the still opaque objects' pixels as the canvas would (encoded, 8 bits a channel)
// and their depths; each frame it is copied onto the canvas with its depths, and the rest of the
// scene is drawn over it as usual, so the cat still passes behind the board and the see-through
// shadows still blend over both. The picture equals the one drawn directly; only a canvas that is
// not multisampled can be matched, as the kept picture is not.
//
// The still objects are drawn again once they stop moving: a frame in which they moved is drawn
// directly, as before, and the next one that finds them where they were keeps them.

import * as THREE from 'three';
import { SceneSummary } from './sceneSummary';

export type LayerRenderer = Pick<
  THREE.WebGLRenderer,
  | 'render'
  | 'setRenderTarget'
  | 'getRenderTarget'
  | 'getDrawingBufferSize'
  | 'getClearColor'
  | 'getClearAlpha'
  | 'autoClear'
>;

/** Whether a mesh drawn before the others leaves the same pixels as drawn among them. */
function keepable(o: THREE.Object3D): boolean {
  const m = o as Partial<THREE.Mesh>;
  if (!m.isMesh || !m.material) return false;
  const mats = Array.isArray(m.material) ? m.material : [m.material];
  return mats.every(
    (x) =>
      x.visible &&
      !x.transparent &&
      x.depthTest &&
      x.depthWrite &&
      x.colorWrite &&
      x.depthFunc === THREE.LessEqualDepth &&
      !x.alphaToCoverage &&
      // An opaque material blends all the same unless its blending is the normal one.
      (x.blending === THREE.NormalBlending || x.blending === THREE.NoBlending),
  );
}

const VERTEX = /* glsl */ `
void main() {
  gl_Position = vec4(position.xy, 0.0, 1.0);
}`;

// Empty pixels are left to the canvas's own clear colour; the others take the kept pixel as it is
// and the kept depth.
const FRAGMENT = /* glsl */ `
uniform highp sampler2D colour;
uniform highp sampler2D depth;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  float z = texelFetch(depth, p, 0).r;
  if (z >= 1.0) discard;
  gl_FragColor = texelFetch(colour, p, 0);
  gl_FragDepth = z;
}`;

/**
 * A layer for the renderer's canvas, or null where it could not match the picture drawn directly:
 * a multisampled canvas.
 */
export function stillLayerFor(
  r: THREE.WebGLRenderer,
  still: () => readonly THREE.Object3D[],
): StillLayer | null {
  const aa = r.getContext().getContextAttributes()?.antialias ?? true;
  return aa ? null : new StillLayer(r, still);
}

export class StillLayer {
  /** Times the kept picture was drawn. */
  redrawn = 0;
  private target: THREE.WebGLRenderTarget | null = null;
  private kept = false;
  private readonly moved = new SceneSummary(true);
  private readonly meshes: THREE.Object3D[] = [];
  private readonly hidden: THREE.Object3D[] = [];
  private readonly lights: THREE.Object3D[] = [];
  private readonly size = new THREE.Vector2();
  private readonly copy = new THREE.Scene();
  private readonly copyCamera = new THREE.Camera();
  private readonly material: THREE.ShaderMaterial;

  /** `still`: the roots of what stays still. */
  constructor(
    private readonly r: LayerRenderer,
    private readonly still: () => readonly THREE.Object3D[],
  ) {
    this.material = new THREE.ShaderMaterial({
      vertexShader: VERTEX,
      fragmentShader: FRAGMENT,
      uniforms: { colour: { value: null }, depth: { value: null } },
      depthFunc: THREE.AlwaysDepth,
      blending: THREE.NoBlending,
      toneMapped: false,
    });
    const quad = new THREE.Mesh(new THREE.PlaneGeometry(2, 2), this.material);
    quad.frustumCulled = false;
    this.copy.add(quad);
  }

  /**
   * Draws the scene, the still part from the kept picture when it is still where it was. The
   * scene's lights are its own children.
   */
  render(scene: THREE.Scene, camera: THREE.Camera): void {
    const r = this.r;
    this.lights.length = 0;
    for (const c of scene.children) if ((c as Partial<THREE.Light>).isLight) this.lights.push(c);
    if (this.moved.changedUnder(r, [...this.still(), ...this.lights], camera)) {
      this.kept = false;
      r.render(scene, camera);
      return;
    }
    this.collect();
    if (this.meshes.length === 0) {
      r.render(scene, camera);
      return;
    }
    if (!this.kept) this.keep(r, scene, camera);
    r.render(this.copy, this.copyCamera);
    const auto = r.autoClear;
    r.autoClear = false;
    try {
      this.drawWithout(this.meshes, () => r.render(scene, camera));
    } finally {
      r.autoClear = auto;
    }
  }

  /** Forgets the kept picture (the context was lost). */
  reset(): void {
    this.kept = false;
    this.moved.reset();
    this.target?.dispose();
    this.target = null;
  }

  dispose(): void {
    this.reset();
    this.material.dispose();
    for (const c of this.copy.children) (c as THREE.Mesh).geometry.dispose();
  }

  /** The visible still meshes that can be drawn first. */
  private collect(): void {
    this.meshes.length = 0;
    const walk = (o: THREE.Object3D) => {
      if (!o.visible) return;
      if (keepable(o)) this.meshes.push(o);
      for (const c of o.children) walk(c);
    };
    for (const root of this.still()) if (visibleUp(root)) walk(root);
  }

  /** Draws the still meshes alone into the kept picture. */
  private keep(r: LayerRenderer, scene: THREE.Scene, camera: THREE.Camera): void {
    const { x, y } = r.getDrawingBufferSize(this.size);
    if (!this.target || this.target.width !== x || this.target.height !== y) {
      this.target?.dispose();
      this.target = new THREE.WebGLRenderTarget(x, y, {
        colorSpace: THREE.SRGBColorSpace,
        internalFormat: 'RGBA8',
        minFilter: THREE.NearestFilter,
        magFilter: THREE.NearestFilter,
        generateMipmaps: false,
        depthTexture: new THREE.DepthTexture(x, y, THREE.FloatType),
      });
      // Drawn into as into the canvas: the renderer encodes the output colours (and tone-maps)
      // for a target it takes for a headset's, and here only for one of those. The bytes are plain
      // RGBA8 all the same.
      (this.target as { isXRRenderTarget?: boolean }).isXRRenderTarget = true;
      this.material.uniforms.colour!.value = this.target.texture;
      this.material.uniforms.depth!.value = this.target.depthTexture;
    }
    const others = this.others(scene);
    const before = r.getRenderTarget();
    r.setRenderTarget(this.target);
    try {
      this.drawWithout(others, () => r.render(scene, camera));
    } finally {
      r.setRenderTarget(before);
    }
    this.kept = true;
    this.redrawn++;
  }

  /** Every drawable object of the scene but the kept meshes and the lights. */
  private others(scene: THREE.Scene): THREE.Object3D[] {
    const keep = new Set(this.meshes);
    const lights = new Set(this.lights);
    const out: THREE.Object3D[] = [];
    const walk = (o: THREE.Object3D) => {
      if (!o.visible || lights.has(o)) return;
      if (!keep.has(o) && (o as Partial<THREE.Mesh>).material) out.push(o);
      for (const c of o.children) walk(c);
    };
    for (const c of scene.children) walk(c);
    return out;
  }

  /** Runs `draw` with `objects` hidden, and shows them again. */
  private drawWithout(objects: readonly THREE.Object3D[], draw: () => void): void {
    const hidden = this.hidden;
    hidden.length = 0;
    for (const o of objects) {
      o.visible = false;
      hidden.push(o);
    }
    try {
      draw();
    } finally {
      for (const o of hidden) o.visible = true;
      hidden.length = 0;
    }
  }
}

function visibleUp(o: THREE.Object3D): boolean {
  for (let c: THREE.Object3D | null = o; c; c = c.parent) if (!c.visible) return false;
  return true;
}
