// A skin's painted parts on the 3D cat: each template picture becomes a texture shaped for its
// mesh (stretched, cropped per side or unrolled into a strip, margins filled), and the meshes'
// fur materials are swapped for twins that lay the texture over the coat while keeping the fur's
// deformation and shading. The meshes get their own materials back when the parts go.

import * as THREE from 'three';
import { FUR_FRAGMENT, FUR_VERTEX, type FurSystem, sided } from '../engine3d/furShader';
import {
  PART_NAMES,
  PART_TEMPLATES,
  type PartName,
  type Pixels,
  bleedFill,
  canvasOf,
  hasAnyCustomParts,
  partImage,
  pixelsOf,
  templateScale,
  unrollArm,
  unrollTail,
} from './partTemplates';

/** The parts of the 3D engine the stage paints. */
export interface Parts3DEngine {
  cat: {
    fur: FurSystem;
    body: THREE.Mesh;
    /** A yuumi face's cheek tufts and chest ruff. */
    cheekTuftsMesh?: THREE.Mesh;
    neckRuffMesh?: THREE.Mesh;
    ears: THREE.Mesh[];
    arms: { side: number; mesh: THREE.Mesh; paw: THREE.Object3D }[];
    hindPaws: THREE.Mesh[];
    tail: THREE.Mesh;
    contour: {
      headWidth: number;
      bodyChubbiness: number;
      jawSquareness: number;
      faceShape: string;
      earShape: string;
    } | null;
    onShapeRebuilt?(fn: () => void): () => void;
    /** Each eye's closed, happy and squinting lines, the viewer-left eye's first. */
    closedArcs?: THREE.Mesh[];
    happyArcs?: THREE.Mesh[];
    squintArcs?: THREE.Mesh[];
  };
  wakeRendering(): void;
}

/** What the stage reads of the cat's record: whether it is built in and its eye colours. */
export interface EyeSkin {
  builtin?: unknown;
  eyeColorTop?: unknown;
  rightEyeColorTop?: unknown;
}

const colourText = (v: unknown) => (typeof v === 'string' ? v.trim() : '');

/** The right eye's own top colour for a cat of the user's whose eyes differ; none otherwise. */
export function oddRightEye(skin: EyeSkin | null | undefined): string | null {
  if (!skin || skin.builtin !== false) return null;
  const left = colourText(skin.eyeColorTop),
    right = colourText(skin.rightEyeColorTop);
  return left && right && left.toLowerCase() !== right.toLowerCase() ? right : null;
}

type Kind = 'CAT_BODY' | 'CHEEK_TUFTS' | 'NECK_RUFF' | 'EAR' | 'ARM' | 'PAW' | 'HIND' | 'TAIL';

const HEAD_S = templateScale('head').toFixed(6),
  BODY_S = templateScale('body').toFixed(6);

// Where a point falls in the head and body pictures, in template units from their middles and
// as picture coordinates. A narrower reach at the sides where `ly` passes `from`..`to` keeps the
// fluffy yuumi cheeks inside the painted face.
const COORDS = /* glsl */ `
float partHeadX(vec3 p) { return (p.x / max(0.55, u_contour.x)) / 0.0106; }
float partHeadY(vec3 p) { return (1.655 - p.y) / max(0.006, (u_contour.z - 1.655) / 31.5); }
float partBodyX(vec3 p) { return (p.x / max(0.55, u_contour.y)) / 0.01085; }
float partBodyY(vec3 p) { return (0.64 - p.y) / 0.0094; }
float partNarrow(float lx, float ly, float wide, float narrow, float from, float to) {
  return sign(lx) * min(abs(lx), mix(wide, narrow, smoothstep(from, to, ly)));
}
vec2 partHeadUv(float lx, float ly) {
  return vec2(clamp(0.5 + lx * ${HEAD_S} / 400.0, 0.006, 0.994), clamp(0.5 - ly * ${HEAD_S} / 320.0, 0.006, 0.994));
}
vec2 partBodyUv(float lx, float ly) {
  return vec2(clamp(0.5 + lx * ${BODY_S} / 380.0, 0.006, 0.994), clamp(0.5 - ly * ${BODY_S} / 380.0, 0.006, 0.994));
}
`;

// Texture sampling laid in before the fur's lighting; `partM` is how much of the picture shows.
const SAMPLING = /* glsl */ `
  float partM = 0.0;
  vec3 partCol = col;
#if defined(CAT_BODY)
  {
    bool yuumi = u_contour.w > 0.5;
    float lx = partHeadX(p);
    float ly = partHeadY(p);
    if (yuumi) {
      ly = clamp(ly, -32.0, 29.5);
      lx = partNarrow(lx, ly, 56.0, 48.0, 14.0, 30.0);
    }
    vec2 huv = partHeadUv(lx, ly);
    vec2 buv = partBodyUv(partBodyX(p), partBodyY(p));
    float rh = max(0.05, length(vec2(p.x, p.z / 0.82)));
    float back = smoothstep(0.10, -0.32, p.z / rh);
    float sideW = smoothstep(0.14, 0.82, abs(clamp(p.x / rh, -1.0, 1.0)));
    vec3 hc = texture2D(u_tex, huv).rgb;
    vec3 hb = mix(texture2D(u_tex, vec2(clamp(huv.x, 0.18, 0.82), 0.84)).rgb,
                  texture2D(u_tex, vec2(p.x < 0.0 ? 0.16 : 0.84, clamp(huv.y, 0.16, 0.84))).rgb, sideW);
    hc = mix(hc, hb, back);
    vec3 bc = texture2D(u_tex2, buv).rgb;
    vec3 bb = mix(texture2D(u_tex2, vec2(clamp(buv.x, 0.18, 0.82), 0.84)).rgb,
                  texture2D(u_tex2, vec2(p.x < 0.0 ? 0.16 : 0.84, clamp(buv.y, 0.16, 0.84))).rgb, sideW);
    bc = mix(bc, bb, back);
    // The yuumi head meets the body lower, under its ruff.
    vec2 both = yuumi ? vec2(1.12, 1.24) : vec2(1.24, 1.40);
    vec2 one = yuumi ? vec2(1.13, 1.25) : vec2(1.25, 1.38);
    if (u_has.x > 0.5 && u_has.y > 0.5) {
      partCol = mix(bc, hc, smoothstep(both.x, both.y, p.y));
      partM = 1.0;
    } else if (u_has.x > 0.5) {
      partCol = hc;
      partM = smoothstep(one.x, one.y, p.y);
    } else if (u_has.y > 0.5) {
      partCol = bc;
      partM = 1.0 - smoothstep(one.x, one.y, p.y);
    }
  }
#elif defined(CHEEK_TUFTS)
  {
    float ly = clamp(partHeadY(p), -24.0, 29.0);
    partCol = texture2D(u_tex, partHeadUv(partNarrow(partHeadX(p), ly, 56.0, 48.0, 14.0, 29.0), ly)).rgb;
    partM = u_has.x;
  }
#elif defined(NECK_RUFF)
  {
    float ly = clamp(partBodyY(p), -64.0, -28.0);
    partCol = texture2D(u_tex, partBodyUv(partNarrow(partBodyX(p), ly, 48.0, 56.0, -64.0, -30.0), ly)).rgb;
    partM = u_has.x;
  }
#elif defined(EAR)
  {
    float t = clamp((p.y - u_earExt.x) / max(0.05, u_earExt.y - u_earExt.x), 0.0, 1.0);
    if (u_earExt.w > 0.5) t = 1.0 - t;
    float nx = clamp(p.x / max(0.05, u_earExt.z), -1.0, 1.0);
    float backW = smoothstep(0.02, -0.05, p.z);
    nx = mix(nx, sign(nx) * max(abs(nx), 0.8), backW);
    partCol = texture2D(u_tex, vec2(clamp(0.5 + 0.44 * nx, 0.02, 0.98), clamp(mix(0.06, 0.94, t), 0.02, 0.98))).rgb;
    partM = u_has.x;
  }
#elif defined(ARM)
  partCol = texture2D(u_tex, vec2(clamp(0.5 + 0.44 * vNormalW.x, 0.03, 0.97), clamp(mix(0.96, 0.24, vAlong), 0.02, 0.98))).rgb;
  partM = u_has.x;
#elif defined(HIND)
  partCol = texture2D(u_tex, vec2(clamp(0.5 + 0.44 * p.x, 0.03, 0.97), clamp(0.5 + 0.44 * p.y, 0.03, 0.97))).rgb;
  partM = u_has.x;
#elif defined(PAW)
  partCol = texture2D(u_tex, vec2(clamp(0.5 + 0.44 * p.x, 0.03, 0.97), clamp(mix(0.28, 0.04, 0.5 * p.z + 0.5), 0.02, 0.34))).rgb;
  partM = u_has.x;
#else
  partCol = texture2D(u_tex, vec2(clamp(vAlong, 0.01, 0.99), clamp(0.5 + 0.44 * vNormalW.y, 0.04, 0.96))).rgb;
  partM = u_has.x;
#endif
  col = mix(col, partCol, partM);
  float partDark = mix(u_darkFur, 1.0 - smoothstep(0.014, 0.045, dot(partCol, vec3(0.2126, 0.7152, 0.0722))), partM);
`;

function partFragment(): string {
  const lighting = '  vec3 n = normalize(vNormalW);';
  const darkTest = 'if (u_darkFur > 0.5) {';
  if (!FUR_FRAGMENT.includes(lighting) || !FUR_FRAGMENT.includes(darkTest))
    throw new Error('fur shader changed shape');
  return FUR_FRAGMENT.replace(
    'void main() {',
    'uniform sampler2D u_tex;\nuniform sampler2D u_tex2;\nuniform vec2 u_has;\nuniform vec4 u_contour;\nuniform vec4 u_earExt;\n' +
      COORDS +
      'void main() {',
  )
    .replace(lighting, SAMPLING + lighting)
    .replace(darkTest, 'if (partDark > 0.5) {');
}

function textureOf(px: Pixels): THREE.Texture {
  bleedFill(px);
  const tex = new THREE.CanvasTexture(canvasOf(px)!);
  // The fur paints in display colours: the picture is sampled as it is.
  tex.colorSpace = THREE.NoColorSpace;
  tex.wrapS = tex.wrapT = THREE.ClampToEdgeWrapping;
  tex.minFilter = tex.magFilter = THREE.LinearFilter;
  tex.generateMipmaps = false;
  return tex;
}

/**
 * One side's crop of a paired part (ears, hind legs): the box of half-size (hx, hy) template
 * units around that side's point, never taking pixels from the other half of the picture.
 */
export function sideCrop(
  img: CanvasImageSource & { width: number; height: number },
  part: PartName,
  side: -1 | 1,
  out: number,
  hx: number,
  hy: number,
  cy: number,
): Pixels | null {
  const t = PART_TEMPLATES[part],
    s = templateScale(part);
  const iw = img.width || t.w,
    ih = img.height || t.h;
  const rx = iw / t.w,
    ry = ih / t.h;
  const cx = (t.w / 2 + 34 * s * side) * rx,
    cyp = (t.h / 2 + cy * s) * ry;
  const x0 = cx - hx * s * rx,
    x1 = cx + hx * s * rx,
    y0 = cyp - hy * s * ry,
    y1 = cyp + hy * s * ry;
  const lo = side < 0 ? 0 : iw / 2,
    hi = side < 0 ? iw / 2 : iw;
  const sx0 = Math.max(x0, lo, 0),
    sx1 = Math.min(x1, hi, iw),
    sy0 = Math.max(y0, 0),
    sy1 = Math.min(y1, ih);
  const c = document.createElement('canvas');
  c.width = c.height = out;
  const ctx = c.getContext('2d', { willReadFrequently: true });
  if (!ctx) return null;
  if (sx1 - sx0 > 1 && sy1 - sy0 > 1) {
    const kx = out / (x1 - x0),
      ky = out / (y1 - y0);
    ctx.drawImage(
      img,
      sx0,
      sy0,
      sx1 - sx0,
      sy1 - sy0,
      (sx0 - x0) * kx,
      (sy0 - y0) * ky,
      (sx1 - sx0) * kx,
      (sy1 - sy0) * ky,
    );
  }
  return ctx.getImageData(0, 0, out, out);
}

/** The textures one part's picture makes (two for paired parts: viewer-left first). */
function buildTextures(part: PartName, img: HTMLImageElement): THREE.Texture[] {
  const t = PART_TEMPLATES[part];
  const iw = img.naturalWidth || t.w,
    ih = img.naturalHeight || t.h;
  const whole = () => pixelsOf(img, iw, ih);
  const list: (Pixels | null)[] = [];
  if (part === 'head' || part === 'body') list.push(pixelsOf(img, t.w, t.h));
  else if (part === 'ears')
    for (const e of [-1, 1] as const) list.push(sideCrop(img, part, e, 160, 24, 24, 2));
  else if (part === 'hindLegs')
    for (const e of [-1, 1] as const) list.push(sideCrop(img, part, e, 128, 17.5, 14.5, 0));
  else if (part === 'tail') {
    const px = whole();
    list.push(px && unrollTail(px, 256, 64, 9 * 0.84));
  } else {
    const px = whole();
    list.push(px && unrollArm(px, part === 'leftArm' ? -1 : 1));
  }
  return list.filter((p): p is Pixels => !!p).map(textureOf);
}

function loadImage(url: string): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = url;
  });
}

type Json = Record<string, unknown>;

export class CustomParts3DStage {
  private readonly own = new Map<THREE.Mesh, THREE.Material | THREE.Material[]>();
  private readonly mine = new Map<string, THREE.ShaderMaterial>();
  private readonly cache = new Map<PartName, { url: string; textures: THREE.Texture[] }>();
  private generation = 0;
  private disposed = false;
  private last: Json | null = null;
  private readonly blank = new THREE.DataTexture(new Uint8Array([255, 255, 255, 255]), 1, 1);
  private fragment: string | null = null;
  private readonly eyeMats: { lid: THREE.Material | null; squint: THREE.Material | null } = {
    lid: null,
    squint: null,
  };
  private readonly eyeOwn = new WeakMap<THREE.Mesh, THREE.Material | THREE.Material[]>();

  private readonly unlisten: (() => void) | null;

  constructor(private readonly engine: Parts3DEngine) {
    this.blank.needsUpdate = true;
    // A new contour (a cat change the engine makes itself, as at the end of the hand-over film)
    // builds new ears and reshapes the body: the parts are laid on them again at once.
    this.unlisten = engine.cat.onShapeRebuilt?.(() => this.rebind()) ?? null;
  }

  private rebind(): void {
    if (this.disposed || !this.last) return;
    // Meshes the cat let go of keep nothing of ours.
    for (const mesh of [...this.own.keys()]) if (!mesh.parent) this.own.delete(mesh);
    this.bind();
    this.engine.wakeRendering();
  }

  /**
   * Shows these parts (none for "fintoro") and the right eye's closed lines in its own colour;
   * settles once this call's textures are built.
   */
  async apply(parts: unknown, skinId: string, skin?: EyeSkin | null): Promise<void> {
    if (this.disposed) return;
    this.eyeLines(oddRightEye(skin));
    const record = skinId === 'fintoro' || !hasAnyCustomParts(parts) ? null : (parts as Json);
    this.last = record;
    for (const name of PART_NAMES) {
      const c = this.cache.get(name);
      if (c && c.url !== partImage(record, name)) {
        for (const t of c.textures) t.dispose();
        this.cache.delete(name);
      }
    }
    if (!record) {
      this.restore();
      this.engine.wakeRendering();
      return;
    }
    const generation = ++this.generation;
    const loads = PART_NAMES.filter((n) => partImage(record, n) && !this.cache.has(n)).map(
      async (name) => {
        const url = partImage(record, name);
        const img = await loadImage(url);
        if (!img || this.disposed || generation !== this.generation) return;
        try {
          this.cache.get(name)?.textures.forEach((t) => t.dispose());
          this.cache.set(name, { url, textures: buildTextures(name, img) });
        } catch (e) {
          console.warn('3D part texture build failed:', name, e);
        }
      },
    );
    this.bind();
    this.engine.wakeRendering();
    await Promise.all(loads);
    if (this.disposed || generation !== this.generation) return;
    this.bind();
    this.engine.wakeRendering();
  }

  /**
   * The right eye's closed and happy lines on a lid material, and its squint line on a squint
   * material, in `colour`; without a colour every line gets its own material back.
   */
  private eyeLines(colour: string | null): void {
    const cat = this.engine.cat;
    const lines: [THREE.Mesh | undefined, 'lid' | 'squint'][] = [
      [cat.closedArcs?.[1], 'lid'],
      [cat.happyArcs?.[1], 'lid'],
      [cat.squintArcs?.[1], 'squint'],
    ];
    for (const [mesh, kind] of lines) {
      if (!mesh) continue;
      const ours = mesh.material === this.eyeMats.lid || mesh.material === this.eyeMats.squint;
      if (!ours) this.eyeOwn.set(mesh, mesh.material);
      if (!colour) {
        const own = this.eyeOwn.get(mesh);
        if (own) mesh.material = own;
        continue;
      }
      let m = this.eyeMats[kind];
      if (!m) {
        const base = this.eyeOwn.get(mesh);
        const copy = base && !Array.isArray(base) ? base.clone() : null;
        m =
          copy ??
          new THREE.MeshBasicMaterial({
            polygonOffset: true,
            polygonOffsetFactor: -2,
            polygonOffsetUnits: -2,
          });
        this.eyeMats[kind] = m;
      }
      (m as THREE.MeshBasicMaterial).color?.set(colour);
      mesh.material = m;
    }
  }

  getLastParts(): Json | null {
    return this.last;
  }

  dispose(): void {
    this.disposed = true;
    this.unlisten?.();
    this.generation++;
    this.restore();
    for (const c of this.cache.values()) for (const t of c.textures) t.dispose();
    this.cache.clear();
    for (const m of this.mine.values()) m.dispose();
    this.mine.clear();
    this.eyeLines(null);
    this.eyeMats.lid?.dispose();
    this.eyeMats.squint?.dispose();
    this.blank.dispose();
  }

  private tex(part: PartName, i = 0): THREE.Texture | null {
    return this.cache.get(part)?.textures[i] ?? null;
  }

  private material(kind: Kind, left: boolean): THREE.ShaderMaterial {
    const key = `${kind}${left ? '-L' : ''}`;
    let m = this.mine.get(key);
    if (!m) {
      this.fragment ??= partFragment();
      const fur = this.engine.cat.fur;
      const defines: Record<string, string> = { [kind === 'HIND' ? 'PAW' : kind]: '' };
      if (kind === 'HIND') defines.HIND = '';
      m = new THREE.ShaderMaterial({
        // The fur's own uniform objects: palette, spots, bend and head turn follow the engine.
        uniforms: {
          ...sided(fur.uniforms, left),
          u_tex: { value: this.blank },
          u_tex2: { value: this.blank },
          u_has: { value: new THREE.Vector2() },
          u_contour: { value: new THREE.Vector4(1, 1, 1.98, 0) },
          u_earExt: { value: new THREE.Vector4(-0.05, 0.34, 0.23, 0) },
        },
        vertexShader: FUR_VERTEX,
        fragmentShader: this.fragment,
        defines,
        transparent: kind === 'ARM',
        side: kind === 'EAR' ? THREE.DoubleSide : THREE.FrontSide,
      });
      this.mine.set(key, m);
    }
    return m;
  }

  private put(
    mesh: THREE.Mesh | undefined,
    kind: Kind,
    left: boolean,
    a: THREE.Texture | null,
    b: THREE.Texture | null = null,
  ): void {
    if (!mesh) return;
    const isMine = [...this.mine.values()].includes(mesh.material as THREE.ShaderMaterial);
    if (!isMine) this.own.set(mesh, mesh.material);
    if (!a && !b) {
      const o = this.own.get(mesh);
      if (o) mesh.material = o;
      return;
    }
    const m = this.material(kind, left);
    m.uniforms.u_tex!.value = a ?? this.blank;
    m.uniforms.u_tex2!.value = b ?? this.blank;
    (m.uniforms.u_has!.value as THREE.Vector2).set(a ? 1 : 0, b ? 1 : 0);
    this.contourInto(m, mesh);
    mesh.material = m;
  }

  private contourInto(m: THREE.ShaderMaterial, mesh: THREE.Mesh): void {
    const c = this.engine.cat.contour;
    const jaw = c?.jawSquareness ?? 0,
      face = c?.faceShape ?? '';
    (m.uniforms.u_contour!.value as THREE.Vector4).set(
      (c?.headWidth ?? 1) * (face === 'fox' ? 0.92 : 1) * (1 + 0.08 * jaw),
      c?.bodyChubbiness ?? 1,
      1.98 - jaw * (face === 'yuumi' ? 0.02 : 0.022) + (face === 'oval' ? 0.04 : 0),
      face === 'yuumi' ? 1 : 0,
    );
    if (m.defines?.EAR !== undefined) {
      // The ear's own extent: its lowest and highest points and its widest reach.
      mesh.geometry.computeBoundingBox();
      const b = mesh.geometry.boundingBox!;
      const flipped = c?.earShape === 'floppy';
      (m.uniforms.u_earExt!.value as THREE.Vector4).set(
        b.min.y,
        b.max.y,
        Math.max(Math.abs(b.min.x), Math.abs(b.max.x)),
        flipped ? 1 : 0,
      );
    }
  }

  /** Lays the textures built so far onto the meshes; the rest keep their fur. */
  private bind(): void {
    const cat = this.engine.cat;
    this.put(cat.body, 'CAT_BODY', false, this.tex('head'), this.tex('body'));
    this.put(cat.cheekTuftsMesh, 'CHEEK_TUFTS', false, this.tex('head'));
    this.put(cat.neckRuffMesh, 'NECK_RUFF', false, this.tex('body'));
    if (cat.ears.length === 2) {
      const both = this.tex('ears', 0) && this.tex('ears', 1);
      cat.ears.forEach((ear, i) => {
        const side = (ear.userData.side as number | undefined) ?? (i === 0 ? -1 : 1);
        this.put(ear, 'EAR', side < 0, both ? this.tex('ears', side < 0 ? 0 : 1) : null);
      });
    }
    for (const arm of cat.arms) {
      const t = this.tex(arm.side < 0 ? 'leftArm' : 'rightArm');
      this.put(arm.mesh, 'ARM', arm.side < 0, t);
      const paw = arm.paw.children.find((c): c is THREE.Mesh => (c as THREE.Mesh).isMesh);
      // Arm paws use the strip's paw rows: the arm's own material family is PAW.
      this.put(paw, 'PAW', arm.side < 0, t);
    }
    if (cat.hindPaws.length === 2) {
      const both = this.tex('hindLegs', 0) && this.tex('hindLegs', 1);
      cat.hindPaws.forEach((p, i) =>
        this.put(p, 'HIND', i === 0, both ? this.tex('hindLegs', i) : null),
      );
    }
    this.put(cat.tail, 'TAIL', false, this.tex('tail'));
  }

  private restore(): void {
    for (const [mesh, m] of this.own) mesh.material = m;
  }
}
