// The café's 3D set: counter and sign, espresso machine with its lamp, the brewing mug and three
// tray mugs, the pour streams, and the barista's beret and apron. One lit shading for all of it.

import * as THREE from 'three';
import type { Drink } from './catalogue';
import type { CafePhase } from './cafeCore';
import { presetLatteTexture } from './latteArt';

const LIGHT = new THREE.Vector3(-0.32, 0.8, 0.58).normalize();

const VERT = /* glsl */ `
varying vec3 vNormal;
varying vec3 vView;
varying vec2 vUv;
void main() {
  vUv = uv;
  vec4 mv = modelViewMatrix * vec4(position, 1.0);
  vNormal = normalize(mat3(modelMatrix) * normal);
  vView = normalize(cameraPosition - (modelMatrix * vec4(position, 1.0)).xyz);
  gl_Position = projectionMatrix * mv;
}`;

const FRAG = /* glsl */ `
uniform vec3 uColor;
uniform vec3 uLight;
uniform float uSpec;
uniform vec3 uRim;
uniform vec3 uEmissive;
uniform float uUseMap;
uniform sampler2D uMap;
varying vec3 vNormal;
varying vec3 vView;
varying vec2 vUv;
void main() {
  vec3 n = normalize(vNormal);
  vec3 base = uColor;
  if (uUseMap > 0.5) {
    vec4 t = texture2D(uMap, vUv);
    base = mix(base, t.rgb, t.a);
  }
  float half_ = dot(n, uLight) * 0.5 + 0.5;
  float shade = mix(0.68, 1.10, half_);
  vec3 h = normalize(uLight + vView);
  float spec = pow(max(dot(n, h), 0.0), 24.0) * uSpec;
  float rim = pow(1.0 - max(dot(n, vView), 0.0), 2.5);
  gl_FragColor = vec4(base * shade + vec3(spec) + uRim * rim + uEmissive, 1.0);
  #include <colorspace_fragment>
}`;

export interface CafeMaterialOptions {
  spec?: number;
  rim?: THREE.ColorRepresentation;
  emissive?: THREE.ColorRepresentation;
  map?: THREE.Texture | null;
}

export function cafeMaterial(colour: THREE.ColorRepresentation, o: CafeMaterialOptions = {}) {
  return new THREE.ShaderMaterial({
    vertexShader: VERT,
    fragmentShader: FRAG,
    uniforms: {
      uColor: { value: new THREE.Color(colour) },
      uLight: { value: LIGHT },
      uSpec: { value: o.spec ?? 0.25 },
      uRim: { value: new THREE.Color(o.rim ?? 0x000000) },
      uEmissive: { value: new THREE.Color(o.emissive ?? 0x000000) },
      uUseMap: { value: o.map ? 1 : 0 },
      uMap: { value: o.map ?? null },
    },
  });
}

type CafeMaterial = ReturnType<typeof cafeMaterial>;

function setMap(m: CafeMaterial, tex: THREE.Texture | null): void {
  m.uniforms.uMap!.value = tex;
  m.uniforms.uUseMap!.value = tex ? 1 : 0;
}

function placed(g: THREE.BufferGeometry, m: THREE.Material, at?: THREE.Vector3): THREE.Mesh {
  const x = new THREE.Mesh(g, m);
  if (at) x.position.copy(at);
  return x;
}

function canvasTexture(c: HTMLCanvasElement): THREE.CanvasTexture {
  const t = new THREE.CanvasTexture(c);
  t.colorSpace = THREE.SRGBColorSpace;
  return t;
}

/** A canvas of this size and the painting done on it, when it can be painted. */
function paintedCanvas(
  doc: Document,
  w: number,
  h: number,
  paint: (g: CanvasRenderingContext2D) => void,
): HTMLCanvasElement {
  const c = doc.createElement('canvas');
  c.width = w;
  c.height = h;
  const g = c.getContext('2d');
  if (g) paint(g);
  return c;
}

/** The counter's sign: dark wood, two gold frames, a cup, a paw and the name. */
function paintSign(g: CanvasRenderingContext2D): void {
  g.fillStyle = '#2b160a';
  g.fillRect(0, 0, 1024, 256);
  g.strokeStyle = '#d4a64a';
  g.lineWidth = 10;
  g.strokeRect(14, 14, 996, 228);
  g.lineWidth = 4;
  g.strokeRect(34, 34, 956, 188);
  // Cup on the left.
  g.fillStyle = '#f3e3c3';
  g.beginPath();
  g.moveTo(70, 100);
  g.lineTo(150, 100);
  g.lineTo(140, 170);
  g.lineTo(80, 170);
  g.closePath();
  g.fill();
  g.lineWidth = 8;
  g.strokeStyle = '#f3e3c3';
  g.beginPath();
  g.arc(152, 128, 18, -Math.PI / 2, Math.PI / 2);
  g.stroke();
  // Paw on the right.
  g.fillStyle = '#f3e3c3';
  g.beginPath();
  g.ellipse(920, 150, 30, 24, 0, 0, Math.PI * 2);
  g.fill();
  for (const [x, y] of [
    [884, 112],
    [906, 94],
    [934, 94],
    [956, 112],
  ]) {
    g.beginPath();
    g.ellipse(x!, y!, 10, 13, 0, 0, Math.PI * 2);
    g.fill();
  }
  g.fillStyle = '#fffdf8';
  g.font = '900 84px "Arial Black", "Helvetica Neue", Arial, sans-serif';
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText('PURRLIN CAFÉ', 512, 132);
}

/** A white mug's side with a small cat face. */
function paintMugSide(g: CanvasRenderingContext2D): void {
  g.fillStyle = '#fbf7f0';
  g.fillRect(0, 0, 256, 96);
  const cx = 64;
  g.fillStyle = '#3b2a22';
  g.beginPath();
  g.moveTo(cx - 22, 34);
  g.lineTo(cx - 16, 16);
  g.lineTo(cx - 6, 28);
  g.lineTo(cx + 6, 28);
  g.lineTo(cx + 16, 16);
  g.lineTo(cx + 22, 34);
  g.quadraticCurveTo(cx + 24, 66, cx, 68);
  g.quadraticCurveTo(cx - 24, 66, cx - 22, 34);
  g.fill();
  g.fillStyle = '#c6f432';
  for (const s of [-1, 1]) {
    g.beginPath();
    g.arc(cx + s * 9, 44, 4, 0, Math.PI * 2);
    g.fill();
  }
  g.fillStyle = '#f48fb1';
  g.beginPath();
  g.arc(cx, 54, 2.5, 0, Math.PI * 2);
  g.fill();
}

export interface MugParts {
  group: THREE.Group;
  liquid: THREE.Mesh;
  top: CafeMaterial;
  textureFor: unknown;
}

const MUG_R = 0.085;
const MUG_H = 0.13;

export const BREW_MUG_AT = new THREE.Vector3(-0.1, 0.47, 0.7);
export const TRAY_AT = [
  new THREE.Vector3(0.5, 0.484, 0.72),
  new THREE.Vector3(0.79, 0.484, 0.76),
  new THREE.Vector3(1.08, 0.484, 0.7),
];
const MACHINE_AT = new THREE.Vector3(-0.74, 0.47, 0.64);

const LAMP: Record<string, number> = {
  grinding: 0xf59e0b,
  serving: 0xa3e635,
  sipping: 0xa3e635,
  waiting: 0xfacc15,
};

export class CafeScene {
  readonly root = new THREE.Group();
  private readonly materials: CafeMaterial[] = [];
  private readonly geometries: THREE.BufferGeometry[] = [];
  private readonly textures: THREE.Texture[] = [];
  readonly brew: MugParts;
  readonly tray: MugParts[];
  private readonly lamp: CafeMaterial;
  private readonly pour: THREE.Mesh;
  private readonly pourMaterial: CafeMaterial;
  readonly beret: THREE.Group;
  readonly apron: THREE.Mesh;
  readonly handMug: MugParts;
  private readonly artTextures = new Map<unknown, THREE.Texture>();

  constructor(private readonly doc: Document) {
    this.addCounter();
    this.addSign();
    this.lamp = this.addMachine();

    // Mugs.
    const side = this.tex(paintedCanvas(doc, 256, 96, paintMugSide));
    this.brew = this.makeMug(BREW_MUG_AT, side);
    this.tray = TRAY_AT.map((at) => this.makeMug(at, side));
    this.root.add(this.brew.group, ...this.tray.map((m) => m.group));
    this.handMug = this.makeMug(new THREE.Vector3(), side);
    this.handMug.group.visible = false;
    this.handMug.group.scale.setScalar(0.9);
    this.root.add(this.handMug.group);

    // The pour: a thin stream above the brewing mug.
    this.pourMaterial = this.mat('#b37142', { spec: 0.2 });
    this.pour = placed(
      this.geo(new THREE.CylinderGeometry(0.008, 0.012, 0.28, 8)),
      this.pourMaterial,
    );
    this.pour.position.set(BREW_MUG_AT.x, BREW_MUG_AT.y + MUG_H + 0.14, BREW_MUG_AT.z);
    this.root.add(this.pour);

    // Beret and apron: placed on the cat by the controller.
    this.beret = this.buildBeret();
    this.apron = this.buildApron();
  }

  private mat(c: THREE.ColorRepresentation, o?: CafeMaterialOptions): CafeMaterial {
    const m = cafeMaterial(c, o);
    this.materials.push(m);
    return m;
  }

  private geo<G extends THREE.BufferGeometry>(g: G): G {
    this.geometries.push(g);
    return g;
  }

  private tex(c: HTMLCanvasElement): THREE.CanvasTexture {
    const t = canvasTexture(c);
    this.textures.push(t);
    return t;
  }

  /** Counter: a wooden body with a lighter top, its top face at the mugs' height. */
  private addCounter(): void {
    const counter = placed(
      this.geo(new THREE.BoxGeometry(2.5, 0.42, 0.44)),
      this.mat('#7a4a2a', { spec: 0.12 }),
    );
    counter.position.set(0.17, 0.47 - 0.21 - 0.02, 0.72);
    const top = placed(
      this.geo(new THREE.BoxGeometry(2.56, 0.04, 0.5)),
      this.mat('#c89868', { spec: 0.3 }),
    );
    top.position.set(0.17, 0.47 - 0.02, 0.72);
    this.root.add(counter, top);
  }

  /** Sign above the cat. */
  private addSign(): void {
    const sign = placed(
      this.geo(new THREE.PlaneGeometry(1.36, 0.34)),
      this.mat('#ffffff', {
        map: this.tex(paintedCanvas(this.doc, 1024, 256, paintSign)),
        spec: 0,
      }),
    );
    sign.position.set(0.05, 1.98, -0.35);
    this.root.add(sign);
  }

  /** Espresso machine with its lamp; returns the lamp's material. */
  private addMachine(): CafeMaterial {
    const machine = new THREE.Group();
    machine.position.copy(MACHINE_AT);
    const body = placed(
      this.geo(new THREE.BoxGeometry(0.34, 0.36, 0.26)),
      this.mat('#9aa3ad', { spec: 0.8, rim: '#3b4250' }),
    );
    body.position.y = 0.18;
    const head = placed(
      this.geo(new THREE.CylinderGeometry(0.04, 0.05, 0.06, 16)),
      this.mat('#3c3f44', { spec: 0.6 }),
    );
    head.position.set(0.05, 0.1, 0.14);
    const lampMaterial = this.mat('#22c55e', { emissive: '#0a3', spec: 0.4 });
    const lamp = placed(this.geo(new THREE.SphereGeometry(0.022, 12, 8)), lampMaterial);
    lamp.position.set(-0.1, 0.28, 0.135);
    machine.add(body, head, lamp);
    this.root.add(machine);
    return lampMaterial;
  }

  private makeMug(at: THREE.Vector3, side: THREE.Texture): MugParts {
    const group = new THREE.Group();
    group.position.copy(at);
    const wall = placed(
      this.geo(new THREE.CylinderGeometry(MUG_R, MUG_R * 0.86, MUG_H, 24, 1, true)),
      this.mat('#ffffff', { map: side, spec: 0.5 }),
    );
    wall.position.y = MUG_H / 2;
    const bottom = placed(
      this.geo(new THREE.CircleGeometry(MUG_R * 0.86, 24)),
      this.mat('#f2ece2'),
    );
    bottom.rotation.x = -Math.PI / 2;
    bottom.position.y = 0.004;
    const handle = placed(
      this.geo(new THREE.TorusGeometry(0.032, 0.011, 8, 16, Math.PI * 1.2)),
      this.mat('#fbf7f0', { spec: 0.5 }),
    );
    handle.position.set(MUG_R + 0.006, MUG_H * 0.55, 0);
    handle.rotation.z = -Math.PI * 0.6;
    const topMat = this.mat('#b37142', { spec: 0.15 });
    const liquid = placed(this.geo(new THREE.CircleGeometry(MUG_R * 0.94, 28)), topMat);
    liquid.rotation.x = -Math.PI / 2;
    liquid.position.y = MUG_H * 0.9;
    group.add(wall, bottom, handle, liquid);
    return { group, liquid, top: topMat, textureFor: undefined };
  }

  private buildBeret(): THREE.Group {
    const beret = new THREE.Group();
    const cap = placed(
      this.geo(new THREE.SphereGeometry(0.2, 24, 12)),
      this.mat('#9f1d35', { spec: 0.15, rim: '#3a0a14' }),
    );
    cap.scale.set(1, 0.34, 1);
    const stalk = placed(
      this.geo(new THREE.CylinderGeometry(0.012, 0.018, 0.05, 8)),
      this.mat('#7f1529'),
    );
    stalk.position.y = 0.08;
    beret.add(cap, stalk);
    beret.rotation.z = -0.28;
    return beret;
  }

  /** Apron: a bib on a wider skirt with a rounded hem. */
  private buildApron(): THREE.Mesh {
    const apron = new THREE.Shape();
    apron.moveTo(-0.1, 0.21);
    apron.lineTo(0.1, 0.21);
    apron.lineTo(0.12, 0.04);
    apron.lineTo(0.23, 0.02);
    apron.lineTo(0.22, -0.16);
    apron.quadraticCurveTo(0, -0.26, -0.22, -0.16);
    apron.lineTo(-0.23, 0.02);
    apron.lineTo(-0.12, 0.04);
    apron.closePath();
    return placed(
      this.geo(new THREE.ShapeGeometry(apron, 8)),
      this.mat('#f5e6d3', { spec: 0.05, rim: '#b08968' }),
    );
  }

  private artTexture(drink: Drink, art: unknown): THREE.Texture | null {
    if (art instanceof HTMLCanvasElement) {
      let t = this.artTextures.get(art);
      if (!t) {
        t = canvasTexture(art);
        this.artTextures.set(art, t);
      }
      return t;
    }
    if (!drink.art) return null;
    const key = `${drink.id}`;
    let t = this.artTextures.get(key);
    if (!t) {
      const c = presetLatteTexture(this.doc, drink.art, drink.liquid, drink.foam);
      if (!c) return null;
      t = canvasTexture(c);
      this.artTextures.set(key, t);
    }
    return t;
  }

  /** Drops textures of studio pictures no cup holds any more. */
  forgetArt(keep: readonly unknown[]): void {
    for (const [k, t] of this.artTextures)
      if (k instanceof HTMLCanvasElement && !keep.includes(k)) {
        t.dispose();
        this.artTextures.delete(k);
      }
  }

  /** A mug's top: liquid colour, then foam and art as the drink comes together. */
  dressMug(m: MugParts, drink: Drink | null, level: number, art: unknown, artShown: boolean): void {
    m.group.visible = true;
    m.liquid.visible = drink !== null && level > 0.01;
    if (!drink) return;
    m.liquid.position.y = MUG_H * Math.max(0.02, Math.min(0.96, level));
    (m.top.uniforms.uColor!.value as THREE.Color).set(artShown ? drink.foam : drink.liquid);
    setMap(m.top, artShown ? this.artTexture(drink, art) : null);
  }

  setLamp(phase: CafePhase): void {
    const c = LAMP[phase] ?? 0x22c55e;
    (this.lamp.uniforms.uColor!.value as THREE.Color).setHex(c);
    (this.lamp.uniforms.uEmissive!.value as THREE.Color).setHex(c).multiplyScalar(0.45);
  }

  setPour(show: boolean, colour: string): void {
    this.pour.visible = show;
    if (show) (this.pourMaterial.uniforms.uColor!.value as THREE.Color).set(colour);
  }

  /** Where a tray cup's rim is in world space. */
  cupTop(slot: number, out = new THREE.Vector3()): THREE.Vector3 {
    const m = this.tray[slot]!.group;
    return out.set(0, MUG_H, 0).applyMatrix4(m.matrixWorld);
  }

  brewTop(out = new THREE.Vector3()): THREE.Vector3 {
    return out.set(0, MUG_H, 0).applyMatrix4(this.brew.group.matrixWorld);
  }

  dispose(): void {
    this.root.removeFromParent();
    this.beret.removeFromParent();
    this.apron.removeFromParent();
    for (const g of this.geometries) g.dispose();
    for (const m of this.materials) m.dispose();
    for (const t of this.textures) t.dispose();
    for (const t of this.artTextures.values()) t.dispose();
    this.artTextures.clear();
  }
}
