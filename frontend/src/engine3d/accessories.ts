// What the 3D cat wears round its neck and on its head: a coloured collar with a bell, or a name tag
// (a fish plaque on a strap, with an optional side bell), and a gaming headset. The props ride on
// the bending body and swing with its motion.

import * as THREE from 'three';
import {
  type TagState,
  DEFAULT_TAG_STATE,
  TAG_SIZES,
  strapFor,
  tagMaterial,
} from '../models/nameTag';
import { fishPlatePath, paintTagTexture } from '../models/nameTagPaint';
import { COLLAR_Y, DEPTH_RATIO, sinkWeight, spineWeight } from './catShape';
import type { CatModel } from './catModel3d';
import { Spring, Tube, clamp, lerp, smoothstep } from './motion';
import { setMipChain } from './mipChain';

export const COLLAR_COLOURS: Readonly<Record<string, string>> = {
  red: '#d9483b',
  blue: '#3d7cc9',
  pink: '#e57b98',
  green: '#4fa368',
};

export interface PropLook {
  specular?: number;
  rim?: number;
  power?: number;
  rimColour?: string;
  highlight?: string;
  /** How far the surface is drawn towards the camera, so that it stays in front of the fur. */
  pull?: number;
  map?: THREE.Texture | null;
}

const PROP_VERTEX = /* glsl */ `
uniform float pull;
varying vec3 vNormal;
varying vec3 vView;
varying vec2 vUv;
void main() {
  vUv = uv;
  vec4 local = vec4(position, 1.0);
  vec3 nrm = normal;
  #ifdef USE_INSTANCING
  local = instanceMatrix * local;
  nrm = mat3(instanceMatrix) * nrm;
  #endif
  vec4 mv = modelViewMatrix * local;
  vNormal = normalize(normalMatrix * nrm);
  vView = normalize(-mv.xyz);
  mv.xyz += vView * pull;
  gl_Position = projectionMatrix * mv;
}
`;

const PROP_FRAGMENT = /* glsl */ `
uniform vec3 colour, rimColour, highlight, lightDir;
uniform float specular, rim, power, opacity, hasMap;
uniform sampler2D map;
varying vec3 vNormal;
varying vec3 vView;
varying vec2 vUv;
void main() {
  vec3 n = normalize(vNormal);
  vec3 l = normalize(lightDir);
  vec3 base = colour;
  float alpha = opacity;
  if (hasMap > 0.5) {
    vec4 t = texture2D(map, vUv);
    if (t.a < 0.04) discard;
    base = t.rgb;
    alpha *= t.a;
  }
  float wrap = clamp(0.48 * dot(n, l) + 0.62, 0.28, 1.16);
  vec3 col = base * mix(0.64, 1.14, wrap);
  vec3 h = normalize(l + vView);
  col += highlight * pow(max(dot(n, h), 0.0), power) * specular;
  col += rimColour * pow(1.0 - max(dot(n, vView), 0.0), 2.4) * rim;
  gl_FragColor = vec4(col, alpha);
  #include <colorspace_fragment>
}
`;

const srgb = (hex: string) => new THREE.Color(hex);

/** The lit shader every prop shares; the light comes from the upper left, in view space. */
export function propMaterial(colour: string, look: PropLook = {}): THREE.ShaderMaterial {
  return new THREE.ShaderMaterial({
    vertexShader: PROP_VERTEX,
    fragmentShader: PROP_FRAGMENT,
    transparent: !!look.map,
    uniforms: {
      colour: { value: srgb(colour) },
      rimColour: { value: srgb(look.rimColour ?? '#ffffff') },
      highlight: { value: srgb(look.highlight ?? '#ffffff') },
      lightDir: { value: new THREE.Vector3(-0.32, 0.74, 0.58) },
      specular: { value: look.specular ?? 0.3 },
      rim: { value: look.rim ?? 0.2 },
      power: { value: look.power ?? 26 },
      opacity: { value: 1 },
      pull: { value: look.pull ?? 0 },
      hasMap: { value: look.map ? 1 : 0 },
      map: { value: look.map ?? null },
    },
  });
}

/** Frees the geometry and materials of everything under an object. */
export function disposeTree(root: THREE.Object3D): void {
  root.traverse((o) => {
    const m = o as THREE.Mesh;
    m.geometry?.dispose();
    (m.material as THREE.Material | undefined)?.dispose?.();
  });
}

function setPropColour(m: THREE.ShaderMaterial, hex: string): void {
  (m.uniforms.colour!.value as THREE.Color).set(hex);
}

/** A point on the neck ring at angle θ (0 at the front), radius r, rising towards the back. */
function ringPoint(r: number, theta: number, rise: number, out: THREE.Vector3): THREE.Vector3 {
  return out.set(
    r * Math.sin(theta),
    rise * (1 - Math.cos(theta)),
    r * DEPTH_RATIO * Math.cos(theta),
  );
}

/** A small bell: gold ball, dark slot, a highlight and a ring on top. */
function makeBell(radius: number, gold: string, shine: string, slot: string, pull: number) {
  const g = new THREE.Group();
  const look = { specular: 0.44, rim: 0.32, power: 38, highlight: shine, rimColour: shine, pull };
  g.add(new THREE.Mesh(new THREE.SphereGeometry(radius, 20, 14), propMaterial(gold, look)));
  const s = new THREE.Mesh(
    new THREE.BoxGeometry(radius, radius * 0.18, radius * 0.3),
    propMaterial(slot, { pull: pull + 0.002 }),
  );
  s.position.set(0, -radius * 0.35, radius * 0.88);
  g.add(s);
  const hl = new THREE.Mesh(
    new THREE.CircleGeometry(radius * 0.21, 12),
    propMaterial(shine, { pull: pull + 0.004 }),
  );
  hl.position.set(-radius * 0.36, radius * 0.42, radius * 0.84);
  g.add(hl);
  const ring = new THREE.Mesh(
    new THREE.TorusGeometry(radius * 0.3, radius * 0.09, 8, 16),
    propMaterial(gold, look),
  );
  ring.position.y = radius * 1.05;
  g.add(ring);
  return g;
}

const PLAQUE_W = 0.44;
const PLAQUE_H = 0.2475;

/** The fish outline as a three.js shape, centred, y up (the painter's path drawn into it). */
function fishShape(): THREE.Shape {
  const shape = new THREE.Shape();
  const X = (x: number) => x - PLAQUE_W / 2;
  const Y = (y: number) => PLAQUE_H / 2 - y;
  const adapter = {
    beginPath() {},
    closePath() {
      shape.closePath();
    },
    moveTo(x: number, y: number) {
      shape.moveTo(X(x), Y(y));
    },
    lineTo(x: number, y: number) {
      shape.lineTo(X(x), Y(y));
    },
    bezierCurveTo(a: number, b: number, c: number, d: number, x: number, y: number) {
      shape.bezierCurveTo(X(a), Y(b), X(c), Y(d), X(x), Y(y));
    },
    quadraticCurveTo(a: number, b: number, x: number, y: number) {
      shape.quadraticCurveTo(X(a), Y(b), X(x), Y(y));
    },
  };
  fishPlatePath(adapter as unknown as CanvasRenderingContext2D, PLAQUE_W, PLAQUE_H);
  return shape;
}

/** Where the accessories are this frame, from the body's bend and the behaviour. */
export interface AccessoryPose {
  time: number;
  dt: number;
  bendX: number;
  bendZ: number;
  squash: number;
  swell: number;
  sleep: number;
  scruff: number;
  swing: number;
  excitement: number;
  /** The head's roll and yaw, which the ribbon's tails follow. */
  headRoll?: number;
  headYaw?: number;
}

export class Accessories {
  readonly collarMount = new THREE.Group();
  readonly headset = new THREE.Group();
  private collarColour = 'none';
  private collarMesh: THREE.Mesh | null = null;
  private collarBell: THREE.Group | null = null;
  private readonly collarMaterial = propMaterial('#d9483b', {
    specular: 0.12,
    rim: 0.08,
    power: 22,
    pull: 0.055,
  });
  private collarRadius = 0;

  private tag: TagState = { ...DEFAULT_TAG_STATE };
  readonly tagRoot = new THREE.Group();
  private readonly pendant = new THREE.Group();
  private readonly plaque = new THREE.Group();
  private strap: THREE.Object3D | null = null;
  private strapKey = '';
  private plaqueKey = '';
  private sideBell: THREE.Group | null = null;
  private readonly sideBellPivot = new THREE.Group();
  private tagTexture: THREE.CanvasTexture | null = null;
  readonly hitMeshes: THREE.Mesh[] = [];
  private readonly swingZ = new Spring(0, 0, 2.45, 0.34);
  private readonly swingX = new Spring(0, 0, 3.2, 0.42);
  private readonly bellSwing = new Spring(0, 0, 2.95, 0.3);
  private prevBend = { x: 0, z: 0 };
  private hover = 0;
  hovered = false;

  /** The red ribbon round the neck, built on first use. */
  readonly ribbon = new THREE.Group();
  private ribbonTails: THREE.Object3D[] = [];
  private ribbonMaterials: THREE.ShaderMaterial[] = [];
  private ribbonPhase = 0;

  private headphonesOn = false;
  private readonly headsetSpring = new Spring(0, 0, 5.4, 0.7);
  private headsetBuilt = false;
  private cupLights: THREE.ShaderMaterial[] = [];
  private micLight: THREE.ShaderMaterial | null = null;

  constructor(
    private readonly cat: CatModel,
    private readonly random: () => number = Math.random,
  ) {
    cat.root.add(this.collarMount);
    this.collarMount.add(this.tagRoot);
    this.tagRoot.add(this.pendant);
    this.pendant.add(this.plaque);
    this.tagRoot.visible = false;
    this.collarMount.add(this.ribbon);
    this.ribbon.visible = false;
    cat.headMount.add(this.headset);
    this.headset.visible = false;
  }

  // --- collar -----------------------------------------------------------------------------------

  setCollar(colour: unknown): void {
    this.collarColour = typeof colour === 'string' && colour in COLLAR_COLOURS ? colour : 'none';
    this.applyCollarVisibility();
  }

  get collarShown(): boolean {
    return this.collarColour !== 'none' && !this.tag.enabled;
  }

  private applyCollarVisibility(): void {
    const show = this.collarShown;
    if (show) {
      this.buildCollar();
      setPropColour(this.collarMaterial, COLLAR_COLOURS[this.collarColour]!);
    }
    if (this.collarMesh) this.collarMesh.visible = show;
    if (this.collarBell) this.collarBell.visible = show;
  }

  private neckRadius(): number {
    return this.cat.radii ? this.cat.radii.at(COLLAR_Y) : 0.5;
  }

  private buildCollar(): void {
    const R = this.neckRadius();
    if (this.collarMesh && Math.abs(R - this.collarRadius) < 1e-4) return;
    this.collarRadius = R;
    if (this.collarMesh) {
      this.collarMount.remove(this.collarMesh);
      this.collarMesh.geometry.dispose();
    }
    const r = R + 0.012;
    const tube = new Tube(
      38,
      8,
      (t, out) => ringPoint(r, -1.35 + 2.7 * t, 0.012, out),
      (t) => 0.032 * (0.28 + 0.72 * smoothstep(0, 0.22, Math.min(t, 1 - t))),
    );
    this.collarMesh = new THREE.Mesh(tube.geometry, this.collarMaterial);
    this.collarMount.add(this.collarMesh);
    if (!this.collarBell) {
      this.collarBell = makeBell(0.068, '#edb938', '#fff6d8', '#1d1d1b', 0.055);
      this.collarMount.add(this.collarBell);
    }
    this.collarBell.position.set(0, -0.084, (R + 0.044) * DEPTH_RATIO);
  }

  // --- name tag ---------------------------------------------------------------------------------

  setNameTag(config: Partial<TagState> | null | undefined): void {
    const before = this.tag;
    this.tag = { ...this.tag, ...(config && typeof config === 'object' ? config : {}) };
    this.tagRoot.visible = this.tag.enabled;
    this.applyCollarVisibility();
    if (!this.tag.enabled) return;
    this.buildStrap();
    const rebuilt = this.buildPlaque();
    if (!before.enabled || (rebuilt && before.name !== this.tag.name)) this.kick(0.55);
  }

  /** The strap as last built (kept while only the plaque changes). */
  get strapObject(): THREE.Object3D | null {
    return this.strap;
  }

  getNameTagConfig(): TagState {
    return { ...this.tag };
  }

  /** A swing of the tag from a jolt of strength s. */
  kick(s: number): void {
    const side = this.random() < 0.5 ? -1 : 1;
    this.swingZ.kick(3.2 * side * s);
    this.swingX.kick(2.4 * s);
    this.bellSwing.kick(-4.2 * side * s);
  }

  /** A keystroke from one side rocks the tag a little. */
  onKeystroke(side: -1 | 1): void {
    if (!this.tag.enabled) return;
    this.swingZ.kick(0.68 * side);
    this.swingX.kick(0.48);
    this.bellSwing.kick(1.1 * side);
  }

  private buildStrap(): void {
    const strap = strapFor(this.tag.strap);
    const mat = tagMaterial(this.tag.material);
    const R = this.neckRadius();
    const key = `${strap.id}|${mat.id}|${R.toFixed(4)}`;
    if (key === this.strapKey) return;
    this.strapKey = key;
    if (this.strap) {
      this.tagRoot.remove(this.strap);
      disposeTree(this.strap);
    }
    const r = R + 0.015;
    const group = new THREE.Group();
    if (strap.chain) {
      const beads = new THREE.InstancedMesh(
        new THREE.SphereGeometry(0.0165, 10, 8),
        propMaterial(strap.chain.bead, {
          specular: 0.46,
          rim: 0.34,
          power: 44,
          highlight: strap.chain.highlight,
          pull: 0.05,
        }),
        46,
      );
      const m = new THREE.Matrix4();
      const p = new THREE.Vector3();
      const q = new THREE.Quaternion();
      const sc = new THREE.Vector3(1.12, 1, 1);
      for (let i = 0; i < 46; i++) {
        const th = (i / 46) * Math.PI * 2;
        ringPoint(r, th, 0.016, p);
        p.y -= 0.008;
        q.setFromAxisAngle(new THREE.Vector3(0, 1, 0), th + Math.PI / 2);
        beads.setMatrixAt(i, m.compose(p, q, sc));
      }
      group.add(beads);
    } else {
      const tube = new Tube(
        64,
        12,
        (t, out) => ringPoint(r, t * Math.PI * 2, 0.016, out).setY(out.y - 0.008),
        0.024,
      );
      const band = new THREE.Mesh(
        tube.geometry,
        propMaterial(strap.colour, {
          specular: 0.16,
          rim: 0.2,
          power: 22,
          rimColour: '#e6edf8',
          pull: 0.05,
        }),
      );
      band.scale.y = 1.08;
      group.add(band);
    }
    const ring = new THREE.Mesh(
      new THREE.TorusGeometry(0.028, 0.007, 8, 18),
      propMaterial(mat.ring, { specular: 0.42, rim: 0.32, power: 38, pull: 0.06 }),
    );
    ring.position.set(0, -0.006, r * DEPTH_RATIO + 0.01);
    ring.rotation.y = Math.PI / 2;
    group.add(ring);
    this.strap = group;
    this.tagRoot.add(group);
  }

  /** Rebuilds the plaque when its look changed; true when it did. */
  private buildPlaque(): boolean {
    const t = this.tag;
    const key = `${t.name}|${t.material}|${t.withBell}|${t.size}|${t.fontStyle}|${t.showPawIcon}`;
    if (key === this.plaqueKey) return false;
    this.plaqueKey = key;
    for (const child of [...this.plaque.children]) {
      this.plaque.remove(child);
      disposeTree(child);
    }
    this.hitMeshes.length = 0;
    const mat = tagMaterial(t.material);
    const look = {
      specular: mat.specular[0],
      rim: mat.specular[1],
      power: mat.specular[2],
      highlight: mat.rimHighlight.startsWith('#') ? mat.rimHighlight : '#ffffff',
      pull: 0.06,
    };
    const shape = fishShape();
    const rim = new THREE.Mesh(
      new THREE.ExtrudeGeometry(shape, {
        depth: 0.02,
        bevelEnabled: true,
        bevelThickness: 0.008,
        bevelSize: 0.006,
        bevelSegments: 4,
        curveSegments: 28,
      }),
      propMaterial(mat.rim, look),
    );
    rim.position.z = -0.02;
    this.plaque.add(rim);

    if (!this.tagTexture) {
      const c = document.createElement('canvas');
      c.width = 512;
      c.height = 288;
      this.tagTexture = new THREE.CanvasTexture(c);
      this.tagTexture.colorSpace = THREE.SRGBColorSpace;
      this.tagTexture.anisotropy = 8;
    }
    const canvas = this.tagTexture.image as HTMLCanvasElement;
    const g = canvas.getContext('2d');
    if (g) paintTagTexture(g, t, canvas.width, canvas.height);
    setMipChain(this.tagTexture);
    this.tagTexture.needsUpdate = true;
    const faceGeo = new THREE.ShapeGeometry(shape, 28);
    const pos = faceGeo.attributes.position as THREE.BufferAttribute;
    const uv = faceGeo.attributes.uv as THREE.BufferAttribute;
    for (let i = 0; i < pos.count; i++)
      uv.setXY(i, (pos.getX(i) + PLAQUE_W / 2) / PLAQUE_W, (pos.getY(i) + PLAQUE_H / 2) / PLAQUE_H);
    const face = new THREE.Mesh(
      faceGeo,
      propMaterial('#ffffff', { ...look, map: this.tagTexture, specular: 0.42 * look.specular }),
    );
    face.position.z = 0.0095;
    this.plaque.add(face);
    this.hitMeshes.push(rim, face);

    const hang = 0.146 * (PLAQUE_H / 0.304);
    const ring = new THREE.Mesh(
      new THREE.TorusGeometry(0.024, 0.007, 8, 18),
      propMaterial(mat.ring, { specular: 0.42, rim: 0.32, power: 38, pull: 0.06 }),
    );
    ring.position.set(0, hang + 0.014, 0);
    this.plaque.add(ring);
    this.plaque.position.y = -0.15087;
    this.plaque.scale.setScalar(TAG_SIZES[t.size] ?? 1);

    if (this.sideBell) {
      this.sideBellPivot.remove(this.sideBell);
      this.sideBell = null;
    }
    if (t.withBell) {
      this.sideBell = makeBell(0.042, '#e8b842', '#fff4cc', '#2b1e08', 0.06);
      this.sideBell.position.y = -0.056;
      this.sideBellPivot.add(this.sideBell);
      if (!this.sideBellPivot.parent) this.tagRoot.add(this.sideBellPivot);
    }
    this.sideBellPivot.visible = t.withBell;
    return true;
  }

  setNameTagHover(on: boolean): void {
    if (on && !this.hovered && this.tag.enabled) this.swingZ.kick(1.25);
    this.hovered = on;
  }

  // --- ribbon -----------------------------------------------------------------------------------

  setRedRibbon(visible: boolean, colour = '#d62646'): void {
    if (visible && this.ribbon.children.length === 0) this.buildRibbon();
    for (const m of this.ribbonMaterials) setPropColour(m, colour);
    this.ribbon.visible = visible;
  }

  private buildRibbon(): void {
    const R = this.neckRadius() + 0.015;
    const band = propMaterial('#d62646', { specular: 0.22, rim: 0.2, power: 24, pull: 0.062 });
    const knotMat = propMaterial('#b41935', { specular: 0.22, rim: 0.2, power: 24, pull: 0.068 });
    this.ribbonMaterials = [band];
    const ring = new Tube(
      38,
      8,
      (t, out) => {
        const th = t * Math.PI * 2;
        return ringPoint(R, th, 0, out).setY(-0.018 * Math.cos(th));
      },
      (t) => 0.0105 - 0.0028 * Math.max(0, Math.cos(t * Math.PI * 2)),
      true,
    );
    this.ribbon.add(new THREE.Mesh(ring.geometry, band));
    const bow = new THREE.Group();
    ringPoint(R + 0.01, -1.1, 0, bow.position).setY(-0.018 * Math.cos(-1.1));
    bow.rotation.y = -1.1;
    const knot = new THREE.Mesh(new THREE.SphereGeometry(0.028, 14, 10), knotMat);
    knot.scale.set(1.15, 0.85, 0.78);
    const loop = new THREE.Mesh(new THREE.TorusGeometry(0.05, 0.013, 8, 20), band);
    loop.scale.set(1.1, 0.7, 0.5);
    loop.position.set(0.045, 0.02, 0);
    bow.add(knot, loop);
    this.ribbonTails = [0.27, 0.17].map((len, i) => {
      const pivot = new THREE.Group();
      const tail = new THREE.Mesh(new THREE.BoxGeometry(0.034, len, 0.006), band);
      tail.position.y = -len / 2;
      pivot.add(tail);
      pivot.position.set(i ? 0.012 : -0.012, -0.01, 0.004);
      pivot.rotation.z = i ? -0.32 : 0.28;
      bow.add(pivot);
      return pivot;
    });
    this.ribbon.add(bow);
    this.ribbon.position.y = -0.03;
  }

  // --- headset ----------------------------------------------------------------------------------

  setHeadphones(on: boolean): void {
    if (on && !this.headphonesOn) {
      this.buildHeadset();
      this.headsetSpring.kick(1.8);
    }
    this.headphonesOn = on;
  }

  /** How far the headset is on, 0..1.18 (it overshoots a little as it lands). */
  get headsetAmount(): number {
    return this.headsetSpring.x;
  }

  private buildHeadset(): void {
    if (this.headsetBuilt) return;
    this.headsetBuilt = true;
    const shell = propMaterial('#242934', {
      specular: 0.35,
      rim: 0.14,
      power: 26,
      rimColour: '#8a96b0',
      pull: 0.02,
    });
    const cushion = propMaterial('#384050', { specular: 0.1, rim: 0.2, power: 12, pull: 0.02 });
    const metal = propMaterial('#a2afc4', { specular: 0.7, rim: 0.3, power: 40, pull: 0.02 });
    const boom = propMaterial('#202530', { specular: 0.4, rim: 0.2, power: 26, pull: 0.02 });
    const band = new THREE.CatmullRomCurve3(
      [
        [-0.675, 0.09, -0.015],
        [-0.635, 0.33, -0.068],
        [-0.36, 0.495, -0.106],
        [0, 0.535, -0.114],
        [0.36, 0.495, -0.106],
        [0.635, 0.33, -0.068],
        [0.675, 0.09, -0.015],
      ].map(([x, y, z]) => new THREE.Vector3(x, y, z)),
    );
    const bandTube = new Tube(48, 12, (t, out) => band.getPoint(t, out), 0.046);
    this.headset.add(new THREE.Mesh(bandTube.geometry, shell));
    const padTube = new Tube(
      32,
      8,
      (t, out) => band.getPoint(0.22 + 0.56 * t, out).multiplyScalar(0.96),
      (t) => 0.03 * Math.sin(Math.PI * t) + 0.006,
    );
    this.headset.add(new THREE.Mesh(padTube.geometry, cushion));
    this.cupLights = [];
    for (const side of [-1, 1]) {
      const cup = new THREE.Group();
      cup.position.set(side * 0.652, 0.02, 0);
      cup.rotation.y = (side * Math.PI) / 2;
      const ring = new THREE.Mesh(new THREE.TorusGeometry(0.145, 0.058, 12, 28), cushion);
      ring.position.z = -0.04;
      cup.add(ring);
      const body = new THREE.Mesh(new THREE.SphereGeometry(0.185, 24, 16), shell);
      body.scale.set(1, 1, 0.42);
      body.position.z = 0.02;
      cup.add(body);
      const trim = new THREE.Mesh(new THREE.TorusGeometry(0.17, 0.014, 8, 32), metal);
      trim.position.z = 0.03;
      cup.add(trim);
      const lightMat = propMaterial('#d4f53d', { specular: 0, rim: 0.1, power: 8, pull: 0.022 });
      const light = new THREE.Mesh(new THREE.RingGeometry(0.07, 0.1, 28), lightMat);
      light.position.z = 0.1;
      cup.add(light);
      this.cupLights.push(lightMat);
      this.headset.add(cup);
    }
    const from = new THREE.Vector3(-0.64, -0.065, 0.075);
    const to = new THREE.Vector3(-0.235, -0.132, 0.562);
    const mid = from
      .clone()
      .lerp(to, 0.5)
      .add(new THREE.Vector3(-0.06, -0.06, 0));
    const boomCurve = new THREE.QuadraticBezierCurve3(from, mid, to);
    const boomTube = new Tube(20, 8, (t, out) => boomCurve.getPoint(t, out), 0.018);
    this.headset.add(new THREE.Mesh(boomTube.geometry, boom));
    const capsule = new THREE.Mesh(new THREE.CapsuleGeometry(0.034, 0.05, 6, 12), boom);
    capsule.position.copy(to);
    capsule.rotation.set(Math.PI / 2, 0.5, 0);
    this.headset.add(capsule);
    this.micLight = propMaterial('#52f7d4', { specular: 0, rim: 0.1, power: 8, pull: 0.03 });
    const mic = new THREE.Mesh(new THREE.SphereGeometry(0.016, 10, 8), this.micLight);
    mic.position.set(-0.172, -0.118, 0.588);
    this.headset.add(mic);
  }

  // --- per frame --------------------------------------------------------------------------------

  update(p: AccessoryPose): void {
    const dt = clamp(p.dt, 0.001, 0.05);
    const R = this.neckRadius();
    const w = spineWeight(COLLAR_Y);
    const line = COLLAR_Y * (1 - p.squash * sinkWeight(COLLAR_Y));
    // The neck's girth at the collar line now against its rest girth: the strap follows the body.
    const ratio = this.cat.radii ? this.cat.radii.at(line) / R : 1;
    this.collarMount.position.set(p.bendX * w, line, p.bendZ * w);
    this.collarMount.rotation.z = clamp(-Math.atan(p.bendX * 0.8) * 0.45, -0.18, 0.18);

    if (this.tag.enabled) {
      const vx = clamp((p.bendX - this.prevBend.x) / dt, -3, 3);
      const vz = clamp((p.bendZ - this.prevBend.z) / dt, -3, 3);
      const zT = clamp(-0.09 * vx + 0.34 * p.swing * p.scruff, -0.45, 0.45);
      const xT = clamp(-0.07 * vz + 0.12 * p.scruff, -0.22, 0.25);
      const sz = this.swingZ.step(zT, dt);
      const sx = this.swingX.step(xT, dt);
      const bell = this.bellSwing.step(0, dt);
      this.hover += ((this.hovered ? 1 : 0) - this.hover) * (1 - Math.exp(-12 * dt));
      this.tagRoot.scale.set(ratio, 1, ratio);
      this.pendant.position.set(
        0,
        -0.012,
        (R + 0.042) * ratio * DEPTH_RATIO + 0.018 + 0.075 * Math.max(0, p.swell) + 0.05 * p.sleep,
      );
      this.pendant.rotation.set(
        -0.34 - 0.12 * p.sleep - 0.24 * Math.max(0, p.swell) + sx,
        0,
        sz - this.collarMount.rotation.z,
      );
      this.plaque.scale.setScalar((TAG_SIZES[this.tag.size] ?? 1) * (1 + 0.07 * this.hover));
      const th = 0.3;
      ringPoint(R + 0.015, th, 0.016, this.sideBellPivot.position);
      this.sideBellPivot.rotation.set(-0.18 + 0.8 * sx, 0, bell + 0.12);
    }
    this.prevBend = { x: p.bendX, z: p.bendZ };

    if (this.ribbon.visible) {
      this.ribbonPhase += (2.2 + 2.6 * p.excitement) * dt;
      const sway =
        Math.sin(this.ribbonPhase) * (0.08 + 0.06 * p.excitement) -
        1.4 * this.collarMount.rotation.z -
        0.45 * (p.headRoll ?? 0);
      this.ribbonTails.forEach((t, i) => {
        t.rotation.z = (i ? -0.32 : 0.28) + sway;
        t.rotation.y = 0.07 * Math.cos(this.ribbonPhase / 2) + 0.25 * (p.headYaw ?? 0);
      });
    }

    // Headset: slides down onto the head as it grows in.
    const h = this.headsetSpring.step(this.headphonesOn ? 1 : 0, dt);
    this.headsetSpring.x = clamp(h, 0, 1.18);
    const a = this.headsetSpring.x;
    this.headset.visible = this.headsetBuilt && a > 0.015;
    if (this.headset.visible) {
      const grow = lerp(0.84, 1, clamp(a, 0, 1)) + (0.14 * Math.max(0, a - 1)) / 0.18;
      this.headset.scale.setScalar(grow);
      this.headset.position.y = 0.42 * (1 - clamp(a, 0, 1));
      const W = 0.5 + 0.5 * Math.sin(2.3 * p.time + 2 * p.excitement);
      const B = 0.88 + 0.12 * Math.sin(5.2 * p.time) + 0.16 * p.excitement;
      const f = 0.58 * W;
      for (const m of this.cupLights)
        (m.uniforms.colour!.value as THREE.Color).setRGB(
          clamp(lerp(0.83, 0.24, f) * B, 0, 1),
          clamp(lerp(0.96, 0.95, f) * B, 0, 1),
          clamp(lerp(0.24, 0.92, f) * B, 0, 1),
        );
      const mb = 0.78 + 0.22 * Math.sin(3.8 * p.time);
      (this.micLight?.uniforms.colour!.value as THREE.Color | undefined)?.setRGB(
        0.22 * mb,
        0.97 * mb,
        0.82 * mb,
      );
    }
  }

  /** Whether anything of the props still moves. */
  isAnimating(): boolean {
    return (
      Math.abs(this.headsetSpring.v) > 0.01 ||
      Math.abs(this.headsetSpring.x - (this.headphonesOn ? 1 : 0)) > 0.005 ||
      (this.tag.enabled &&
        (Math.abs(this.swingZ.v) > 0.01 ||
          Math.abs(this.swingX.v) > 0.01 ||
          Math.abs(this.bellSwing.v) > 0.01))
    );
  }

  dispose(): void {
    this.tagTexture?.dispose();
    disposeTree(this.collarMount);
    disposeTree(this.headset);
  }
}
