// A summary of what rendering the scene would put on the canvas, so that the frame loop can leave
// the canvas alone while the picture would stay the same: every drawn frame makes the web view
// composite the window again, which costs far more than walking the scene.
//
// The walk follows what the renderer draws: visible objects only, their world matrices, the
// geometry and its dynamic attributes, materials with their uniforms and textures, morph weights,
// lights, the camera and the renderer's own state. Each number is compared with the one last drawn
// within a tolerance of a fraction of a pixel, so slow drift adds up until it would visibly move.

import * as THREE from 'three';

/** World units (and matrix entries) within which two frames look the same: about 0.4 px. */
export const POSITION_STEP = 0.003;
/** Colours, opacities, normals and other values: one step of an 8-bit channel. */
export const VALUE_STEP = 1 / 256;

type Uniforms = Record<string, { value: unknown }>;

/** The renderer state a summary reads. */
export type SummaryRenderer = Pick<
  THREE.WebGLRenderer,
  'getDrawingBufferSize' | 'getClearColor' | 'getClearAlpha'
>;

export class SceneSummary {
  /** The numbers of the picture last drawn, and those of the frame being looked at. */
  private prev: number[] = [];
  private cur: number[] = [];
  private n = 0;
  private same = true;
  private readonly seenUniforms = new Set<Uniforms>();
  private readonly clear = new THREE.Color();

  /**
   * `exact`: any change at all counts, for a picture kept and shown beside freshly drawn ones.
   */
  constructor(private readonly exact = false) {}

  /** Forgets the picture on the canvas: the next check reports a change. */
  reset(): void {
    this.prev.length = 0;
  }

  /**
   * Whether the scene seen through the camera would differ from the picture last drawn; when it
   * would, it is recorded as the one drawn.
   */
  changed(renderer: SummaryRenderer, scene: THREE.Scene, camera: THREE.Camera): boolean {
    this.begin(renderer, camera);
    const bg = scene.background as THREE.Color | THREE.Texture | null;
    if (bg && (bg as THREE.Color).isColor) this.color(bg as THREE.Color);
    else if (bg && (bg as THREE.Texture).isTexture) this.texture(bg as THREE.Texture);
    this.walk(scene);
    return this.end();
  }

  /** The same for the objects under `roots` alone, as seen through the camera. */
  changedUnder(
    renderer: SummaryRenderer,
    roots: readonly THREE.Object3D[],
    camera: THREE.Camera,
  ): boolean {
    this.begin(renderer, camera);
    for (const o of roots) this.walk(o);
    return this.end();
  }

  private begin(renderer: SummaryRenderer, camera: THREE.Camera): void {
    this.n = 0;
    this.same = this.prev.length > 0;
    this.seenUniforms.clear();
    const size = renderer.getDrawingBufferSize(V2);
    this.raw(size.x);
    this.raw(size.y);
    renderer.getClearColor(this.clear);
    this.color(this.clear);
    this.value(renderer.getClearAlpha());
    this.matrix(camera.matrixWorld);
    this.matrix(camera.projectionMatrix, VALUE_STEP);
  }

  /** Whether this frame differed; when it did, it becomes the one drawn. */
  private end(): boolean {
    if (this.n !== this.prev.length) this.same = false;
    if (this.same) return false;
    const t = this.prev;
    this.prev = this.cur;
    this.cur = t;
    this.prev.length = this.n;
    return true;
  }

  /** One number, the same as before while within `tol` of the one drawn. */
  private q(v: number, tol: number): void {
    const was = this.prev[this.n]!;
    // Equal first: a draw range counts Infinity.
    if (this.same && v !== was && (this.exact || !(Math.abs(v - was) <= tol))) this.same = false;
    this.cur[this.n++] = v;
  }

  private raw(v: number): void {
    this.q(v, 0);
  }

  private value(v: number): void {
    this.q(v, VALUE_STEP);
  }

  private color(c: THREE.Color): void {
    this.value(c.r);
    this.value(c.g);
    this.value(c.b);
  }

  private matrix(m: THREE.Matrix4 | THREE.Matrix3, step = POSITION_STEP): void {
    for (const e of m.elements) this.q(e, step);
  }

  private walk(o: THREE.Object3D): void {
    if (!o.visible) return;
    this.raw(o.id);
    this.raw(o.renderOrder);
    this.matrix(o.matrixWorld);
    const d = o as Partial<THREE.Mesh & THREE.Sprite & THREE.InstancedMesh & THREE.Light>;
    if (d.geometry) this.geometry(d.geometry);
    if (d.material) {
      if (Array.isArray(d.material)) for (const m of d.material) this.material(m);
      else this.material(d.material);
    }
    if (d.morphTargetInfluences) for (const w of d.morphTargetInfluences) this.value(w);
    if (d.isInstancedMesh) {
      this.raw(d.count!);
      this.attribute(d.instanceMatrix!, POSITION_STEP);
      if (d.instanceColor) this.attribute(d.instanceColor, VALUE_STEP);
    }
    if (d.isSprite) {
      this.value(d.center!.x);
      this.value(d.center!.y);
    }
    if (d.isLight) {
      this.value(d.intensity!);
      this.color(d.color!);
    }
    for (const c of o.children) this.walk(c);
  }

  private geometry(g: THREE.BufferGeometry): void {
    this.raw(g.id);
    this.raw(g.drawRange.start);
    this.raw(g.drawRange.count);
    if (g.index) this.raw(g.index.version);
    for (const name in g.attributes)
      this.attribute(g.attributes[name]!, name === 'position' ? POSITION_STEP : VALUE_STEP);
  }

  /** Attributes rewritten every frame count by their content, the others by their version. */
  private attribute(
    a: THREE.BufferAttribute | THREE.InterleavedBufferAttribute,
    tol: number,
  ): void {
    const b = a as THREE.BufferAttribute;
    if (!b.isBufferAttribute || b.usage !== THREE.DynamicDrawUsage) {
      this.raw(
        b.isBufferAttribute ? b.version : (a as THREE.InterleavedBufferAttribute).data.version,
      );
      return;
    }
    const arr = b.array;
    for (let i = 0; i < arr.length; i++) this.q(arr[i]!, tol);
  }

  private material(m: THREE.Material): void {
    this.raw(m.id);
    this.raw(m.version);
    this.raw(m.visible ? 1 : 0);
    this.value(m.opacity);
    const any = m as Partial<
      THREE.MeshStandardMaterial & THREE.ShaderMaterial & THREE.SpriteMaterial
    >;
    if (any.color) this.color(any.color);
    if (any.emissive) this.color(any.emissive);
    if (any.map) this.texture(any.map);
    if (any.rotation !== undefined) this.value(any.rotation);
    if (m.clippingPlanes) {
      for (const p of m.clippingPlanes) {
        this.q(p.normal.x, VALUE_STEP);
        this.q(p.normal.y, VALUE_STEP);
        this.q(p.normal.z, VALUE_STEP);
        this.q(p.constant, POSITION_STEP);
      }
    }
    if (any.uniforms && !this.seenUniforms.has(any.uniforms as Uniforms)) {
      this.seenUniforms.add(any.uniforms as Uniforms);
      for (const name in any.uniforms) this.uniform(any.uniforms[name]!.value);
    }
  }

  private texture(t: THREE.Texture): void {
    this.raw(t.id);
    this.raw(t.version);
    this.value(t.offset.x);
    this.value(t.offset.y);
    this.value(t.repeat.x);
    this.value(t.repeat.y);
    this.value(t.rotation);
  }

  private uniform(v: unknown): void {
    if (typeof v === 'number') this.value(v);
    else if (typeof v === 'boolean') this.raw(v ? 1 : 0);
    else if (v === null || v === undefined || typeof v !== 'object') this.raw(0);
    else if (Array.isArray(v)) for (const x of v) this.uniform(x);
    else if ((v as THREE.Texture).isTexture) this.texture(v as THREE.Texture);
    else if ((v as THREE.Color).isColor) this.color(v as THREE.Color);
    else if ((v as THREE.Matrix4).elements) this.matrix(v as THREE.Matrix4, VALUE_STEP);
    else if ((v as THREE.Vector4).isVector4 || (v as THREE.Quaternion).isQuaternion) {
      const u = v as THREE.Vector4;
      this.value(u.x);
      this.value(u.y);
      this.value(u.z);
      this.value(u.w);
    } else if ((v as THREE.Vector3).isVector3) {
      const u = v as THREE.Vector3;
      this.value(u.x);
      this.value(u.y);
      this.value(u.z);
    } else if ((v as THREE.Vector2).isVector2) {
      const u = v as THREE.Vector2;
      this.value(u.x);
      this.value(u.y);
    } else if (ArrayBuffer.isView(v)) {
      const arr = v as unknown as ArrayLike<number>;
      for (let i = 0; i < arr.length; i++) this.value(arr[i]!);
    } else if (Object.getPrototypeOf(v) === Object.prototype) {
      // A uniform struct.
      for (const x of Object.values(v)) this.uniform(x);
    } else this.raw(0);
  }
}

const V2 = new THREE.Vector2();
