// The 3D boat scene around the cat: lights, the pond with its animated surface and ripples, the
// boat with flag and sail, a manta and fish shadows under the water, the bucket, the rod with its
// line and bobber, the straw hat, splash and star particles, and the catch models. All built from
// primitives; everything made here is released by dispose().

import * as THREE from 'three';
import { type CatchModelsBundle, buildStrawHat, createCatchModelsBundle } from './fishingModels3d';
import { bucketSquash, bucketTails } from './fishingLook';

export const POND_POSITION = new THREE.Vector3(0.08, 0, 1.12);
const WATER_OFFSET = new THREE.Vector3(0, -0.14, -0.36);
const WATER_STRETCH = { x: 1.58, z: 1.12 };

/** Points on the water's rim in world space (the scene's widest part), `n` of them. */
export function waterRim(n: number): THREE.Vector3[] {
  const c = POND_POSITION.clone().add(WATER_OFFSET);
  return Array.from({ length: n }, (_, i) => {
    const a = (i / n) * Math.PI * 2;
    return new THREE.Vector3(
      c.x + Math.cos(a) * WATER_STRETCH.x,
      c.y,
      c.z + Math.sin(a) * WATER_STRETCH.z,
    );
  });
}
const MAX_RIPPLES = 4;
const DROPS = 36;
const STARS = 20;

const WATER_VERTEX = /* glsl */ `
uniform float uTime;
varying vec2 vLocal;
varying float vWave;
void main() {
  vLocal = position.xy;
  float w = sin(position.x * 7.0 + uTime * 1.6) * 0.5 + sin(position.y * 9.0 - uTime * 1.3) * 0.5;
  vWave = w;
  vec3 p = position;
  p.z += w * 0.006;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(p, 1.0);
}`;

const WATER_FRAGMENT = /* glsl */ `
uniform float uTime;
uniform vec4 uRipples[${MAX_RIPPLES}];
varying vec2 vLocal;
varying float vWave;
void main() {
  float r = length(vLocal);
  float a = atan(vLocal.y, vLocal.x);
  // A wavy open edge.
  float edge = 0.94 + 0.04 * sin(a * 9.0 + uTime * 0.9);
  if (r > edge) discard;
  vec3 shallow = vec3(0.11, 0.44, 0.72);
  vec3 mid = vec3(0.02, 0.21, 0.47);
  vec3 deep = vec3(0.008, 0.08, 0.24);
  float d = smoothstep(0.0, 0.9, 1.0 - r);
  vec3 col = mix(shallow, mid, smoothstep(0.0, 0.5, d));
  col = mix(col, deep, smoothstep(0.5, 1.0, d));
  // Caustic highlights.
  float c = sin(vLocal.x * 23.0 + uTime * 1.7) * sin(vLocal.y * 19.0 - uTime * 1.2 + sin(vLocal.x * 7.0));
  col += vec3(0.45, 0.7, 0.85) * smoothstep(0.55, 1.0, c) * 0.18;
  col += vWave * 0.025;
  for (int i = 0; i < ${MAX_RIPPLES}; i++) {
    vec4 rp = uRipples[i];
    if (rp.w <= 0.0) continue;
    float dist = length((vLocal - rp.xy) * vec2(1.0, 1.4));
    float ring = 1.0 - smoothstep(0.0, 0.025, abs(dist - rp.z));
    col += vec3(0.75, 0.9, 1.0) * ring * rp.w;
  }
  float rim = smoothstep(edge - 0.06, edge, r);
  col = mix(col, vec3(0.6, 0.85, 0.95), rim * 0.6);
  gl_FragColor = vec4(col, 0.93);
}`;

interface Particle {
  mesh: THREE.Mesh;
  vel: THREE.Vector3;
  age: number;
  life: number;
  gravity: number;
  spin: number;
}

function emblemCanvas(doc: Document): HTMLCanvasElement {
  const c = doc.createElement('canvas');
  c.width = c.height = 128;
  const ctx = c.getContext('2d');
  if (!ctx) return c;
  ctx.fillStyle = '#fdf6e3';
  ctx.fillRect(0, 0, 128, 128);
  ctx.fillStyle = '#1f2a44';
  ctx.beginPath();
  ctx.arc(64, 64, 46, 0, Math.PI * 2);
  ctx.fill();
  // A paw print: the pad and four toes.
  ctx.fillStyle = '#d4f044';
  ctx.beginPath();
  ctx.ellipse(64, 76, 17, 14, 0, 0, Math.PI * 2);
  ctx.fill();
  for (const [x, y] of [
    [43, 56],
    [56, 44],
    [72, 44],
    [85, 56],
  ] as const) {
    ctx.beginPath();
    ctx.ellipse(x, y, 7, 9, 0, 0, Math.PI * 2);
    ctx.fill();
  }
  return c;
}

/** The rod's tip relative to the grip: bending lowers it toward the water. */
function rodEnd(bend: number, out: THREE.Vector3): THREE.Vector3 {
  const b = Math.min(1, Math.max(-0.3, bend));
  return out.set(0.72 + 0.25 * b, 1.05 - 0.55 * b, 0.92 + 0.3 * b);
}

export class FishingWorld3D {
  readonly root = new THREE.Group();
  readonly pond = new THREE.Group();
  readonly lights = new THREE.Group();
  readonly catchModels: CatchModelsBundle;
  readonly strawHat = buildStrawHat();
  readonly bobber = new THREE.Group();
  readonly bucket = new THREE.Group();
  private readonly water: THREE.Mesh;
  private readonly waterMat: THREE.ShaderMaterial;
  private readonly ripples: THREE.Vector4[] = [];
  private readonly boat = new THREE.Group();
  private readonly flag: THREE.Mesh;
  private readonly manta = new THREE.Group();
  private readonly shadows: THREE.Mesh[] = [];
  private readonly tails: THREE.Group[] = [];
  private readonly rod = new THREE.Group();
  private rodTube: THREE.Mesh;
  private readonly rodMat = new THREE.MeshStandardMaterial({ color: '#439dc2', roughness: 0.4 });
  private readonly tipMat = new THREE.MeshBasicMaterial({ color: '#d4f044' });
  private readonly handleMat = new THREE.MeshStandardMaterial({ color: '#c89b6d', roughness: 0.9 });
  private readonly tip: THREE.Mesh;
  private readonly halo: THREE.Mesh;
  private readonly crank = new THREE.Group();
  private readonly line: THREE.Line;
  private readonly linePoints = new Float32Array(24 * 3);
  private readonly drops: Particle[] = [];
  private readonly stars: Particle[] = [];
  private nextDrop = 0;
  private nextStar = 0;
  private readonly emblem: HTMLCanvasElement | null;
  private readonly emblemTexture: THREE.CanvasTexture | null;
  private time = 0;
  private gold = false;
  /** Seconds since the last catch squashed the bucket. */
  bucketSince = Infinity;

  constructor(doc: Document | null, random: () => number = Math.random) {
    this.root.name = 'fishing-world';
    this.addLights();

    // The pond.
    this.pond.position.copy(POND_POSITION);
    this.root.add(this.pond);
    for (let i = 0; i < MAX_RIPPLES; i++) this.ripples.push(new THREE.Vector4(0, 0, 0, 0));
    this.waterMat = new THREE.ShaderMaterial({
      uniforms: { uTime: { value: 0 }, uRipples: { value: this.ripples } },
      vertexShader: WATER_VERTEX,
      fragmentShader: WATER_FRAGMENT,
      transparent: true,
      depthWrite: false,
    });
    this.water = new THREE.Mesh(new THREE.CircleGeometry(1, 64, 0, Math.PI * 2), this.waterMat);
    // A finer grid for the vertex waves.
    this.water.geometry.dispose();
    this.water.geometry = new THREE.RingGeometry(0.0001, 1, 64, 12);
    this.water.rotation.x = -Math.PI / 2;
    this.water.scale.set(WATER_STRETCH.x, WATER_STRETCH.z, 1);
    this.water.position.copy(WATER_OFFSET);
    this.water.renderOrder = -1;
    this.pond.add(this.water);
    this.addDepths();

    // The boat: white top, navy stripe, red bottom, with a mast, a sail and a flag.
    this.addHull();
    const mast = new THREE.Mesh(
      new THREE.CylinderGeometry(0.018, 0.022, 2.1, 10),
      new THREE.MeshStandardMaterial({ color: '#8b5a2b', roughness: 0.8 }),
    );
    mast.position.set(-1.02, 1.05, -0.2);
    this.emblem = doc ? emblemCanvas(doc) : null;
    this.emblemTexture = this.emblem ? new THREE.CanvasTexture(this.emblem) : null;
    if (this.emblemTexture) this.emblemTexture.colorSpace = THREE.SRGBColorSpace;
    const sail = new THREE.Mesh(
      new THREE.PlaneGeometry(0.62, 0.74),
      new THREE.MeshStandardMaterial({
        color: '#ffffff',
        map: this.emblemTexture,
        roughness: 0.9,
        side: THREE.DoubleSide,
      }),
    );
    sail.position.set(-0.72, 1.4, -0.16);
    sail.rotation.y = 0.25;
    this.flag = new THREE.Mesh(
      new THREE.PlaneGeometry(0.24, 0.14, 8, 1),
      new THREE.MeshStandardMaterial({ color: '#f59e0b', side: THREE.DoubleSide }),
    );
    this.flag.position.set(-0.9, 2.0, -0.2);
    this.boat.add(mast, sail, this.flag);
    this.root.add(this.boat);

    const metal = this.addBucket();

    // The rod: a bendable tube, a cork handle, a reel with its crank and a glowing tip.
    this.rodTube = new THREE.Mesh(new THREE.BufferGeometry(), this.rodMat);
    const [handle, reel] = this.reelParts(metal);
    this.tip = new THREE.Mesh(new THREE.SphereGeometry(0.016, 10, 8), this.tipMat);
    this.halo = new THREE.Mesh(
      new THREE.SphereGeometry(0.05, 12, 10),
      new THREE.MeshBasicMaterial({
        color: '#ffd43b',
        transparent: true,
        opacity: 0.35,
        depthWrite: false,
      }),
    );
    this.halo.visible = false;
    this.rod.add(this.rodTube, handle, reel, this.crank, this.tip, this.halo);
    this.root.add(this.rod);

    // The line and the bobber.
    const lineGeo = new THREE.BufferGeometry();
    lineGeo.setAttribute('position', new THREE.BufferAttribute(this.linePoints, 3));
    this.line = new THREE.Line(
      lineGeo,
      new THREE.LineBasicMaterial({ color: '#f8fafc', transparent: true, opacity: 0.85 }),
    );
    this.line.frustumCulled = false;
    this.root.add(this.line);
    this.addBobber();

    this.addParticles();
    this.catchModels = createCatchModelsBundle(random);
    this.root.add(this.catchModels.group);
    this.random = random;
  }

  private addLights(): void {
    const sky = new THREE.HemisphereLight('#e8f4ff', '#3a2d24', 1.18);
    const key = new THREE.DirectionalLight('#fff5e4', 1.45);
    key.position.set(3.2, 6.5, 4.8);
    const fill = new THREE.DirectionalLight('#7ce8ff', 0.55);
    fill.position.set(-3.5, 2.8, -2.5);
    this.lights.add(sky, key, fill);
    this.root.add(this.lights);
  }

  /** Fish shadows just under the surface and a manta deep down. */
  private addDepths(): void {
    const shadowMat = new THREE.MeshBasicMaterial({
      color: '#03162e',
      transparent: true,
      opacity: 0.35,
      depthWrite: false,
    });
    for (let i = 0; i < 3; i++) {
      const s = new THREE.Mesh(new THREE.CircleGeometry(0.07, 16), shadowMat);
      s.rotation.x = -Math.PI / 2;
      s.scale.set(1.8, 0.7, 1);
      this.shadows.push(s);
      this.pond.add(s);
    }
    const mantaMat = new THREE.MeshBasicMaterial({
      color: '#0b2748',
      transparent: true,
      opacity: 0.45,
      depthWrite: false,
    });
    const wing = new THREE.Mesh(new THREE.CircleGeometry(0.18, 4), mantaMat);
    wing.rotation.x = -Math.PI / 2;
    wing.scale.set(1.5, 0.8, 1);
    const tail = new THREE.Mesh(new THREE.PlaneGeometry(0.015, 0.22), mantaMat);
    tail.rotation.x = -Math.PI / 2;
    tail.position.z = 0.2;
    this.manta.add(wing, tail);
    this.pond.add(this.manta);
  }

  private addHull(): void {
    const hullShape = (r: number, h: number, color: string, y: number) => {
      const m = new THREE.Mesh(
        new THREE.CylinderGeometry(r, r * 0.82, h, 36, 1, true),
        new THREE.MeshStandardMaterial({ color, roughness: 0.6, side: THREE.DoubleSide }),
      );
      m.scale.set(1.25, 1, 0.78);
      m.position.y = y;
      return m;
    };
    this.boat.add(
      hullShape(0.86, 0.1, '#f8fafc', 0.1),
      hullShape(0.82, 0.06, '#1e3a8a', 0.02),
      hullShape(0.78, 0.12, '#dc2626', -0.07),
    );
    const deck = new THREE.Mesh(
      new THREE.CircleGeometry(0.8, 36),
      new THREE.MeshStandardMaterial({ color: '#b9844f', roughness: 0.85 }),
    );
    deck.rotation.x = -Math.PI / 2;
    deck.scale.set(1.22, 0.76, 1);
    deck.position.y = 0.0;
    const rim = new THREE.Mesh(
      new THREE.TorusGeometry(0.86, 0.025, 8, 48),
      new THREE.MeshStandardMaterial({ color: '#ffffff', roughness: 0.5 }),
    );
    rim.rotation.x = -Math.PI / 2;
    rim.scale.set(1.25, 0.78, 1);
    rim.position.y = 0.15;
    this.boat.add(deck, rim);
  }

  /**
   * The bucket beside the cat: staves, two rings, water and the tails of the catch. Returns the
   * rings' metal, which the reel's crank shares.
   */
  private addBucket(): THREE.MeshStandardMaterial {
    const wood = new THREE.MeshStandardMaterial({
      color: '#a86b3c',
      roughness: 0.85,
      side: THREE.DoubleSide,
    });
    const metal = new THREE.MeshStandardMaterial({
      color: '#9ca3af',
      metalness: 0.7,
      roughness: 0.35,
    });
    const staves = new THREE.Mesh(new THREE.CylinderGeometry(0.16, 0.13, 0.26, 20, 1, true), wood);
    const bottom = new THREE.Mesh(new THREE.CircleGeometry(0.13, 20), wood);
    bottom.rotation.x = -Math.PI / 2;
    bottom.position.y = -0.13;
    const bucketWater = new THREE.Mesh(
      new THREE.CircleGeometry(0.15, 20),
      new THREE.MeshStandardMaterial({ color: '#2a7fc0', roughness: 0.2 }),
    );
    bucketWater.rotation.x = -Math.PI / 2;
    bucketWater.position.y = 0.08;
    this.bucket.add(staves, bottom, bucketWater);
    for (const y of [-0.07, 0.07]) {
      const ring = new THREE.Mesh(new THREE.TorusGeometry(0.15 + y * -0.11, 0.008, 6, 28), metal);
      ring.rotation.x = Math.PI / 2;
      ring.position.y = y;
      this.bucket.add(ring);
    }
    const tailMat = new THREE.MeshStandardMaterial({ color: '#f08a5d', roughness: 0.45 });
    for (let i = 0; i < 3; i++) {
      const t = new THREE.Group();
      for (const s of [-1, 1]) {
        const fin = new THREE.Mesh(new THREE.ConeGeometry(0.035, 0.09, 3), tailMat);
        fin.position.set(0.025 * s, 0.05, 0);
        fin.rotation.z = -0.45 * s;
        fin.scale.z = 0.3;
        t.add(fin);
      }
      t.position.set((i - 1) * 0.07, 0.1, (i % 2) * 0.04 - 0.02);
      t.rotation.y = i * 0.9;
      t.visible = false;
      this.tails.push(t);
      this.bucket.add(t);
    }
    this.bucket.position.set(-0.66, 0.2, 0.52);
    this.bucket.scale.setScalar(1.3);
    this.root.add(this.bucket);
    return metal;
  }

  /** The cork handle and the reel, with the crank built on its group. */
  private reelParts(metal: THREE.Material): [THREE.Mesh, THREE.Mesh] {
    const handle = new THREE.Mesh(
      new THREE.CylinderGeometry(0.022, 0.026, 0.22, 12),
      this.handleMat,
    );
    handle.name = 'handle';
    const reel = new THREE.Mesh(
      new THREE.CylinderGeometry(0.04, 0.04, 0.035, 16),
      new THREE.MeshStandardMaterial({ color: '#334155', metalness: 0.6, roughness: 0.3 }),
    );
    reel.rotation.z = Math.PI / 2;
    reel.position.set(0.04, 0.05, 0);
    const crankArm = new THREE.Mesh(new THREE.BoxGeometry(0.008, 0.06, 0.008), metal);
    crankArm.position.y = 0.03;
    const knob = new THREE.Mesh(new THREE.SphereGeometry(0.012, 8, 6), this.handleMat);
    knob.position.set(0.01, 0.06, 0);
    this.crank.add(crankArm, knob);
    this.crank.position.set(0.065, 0.05, 0);
    return [handle, reel];
  }

  /** The bobber: red over white. */
  private addBobber(): void {
    const top = new THREE.Mesh(
      new THREE.SphereGeometry(0.045, 16, 8, 0, Math.PI * 2, 0, Math.PI / 2),
      new THREE.MeshStandardMaterial({ color: '#ef4444', roughness: 0.4 }),
    );
    const under = new THREE.Mesh(
      new THREE.SphereGeometry(0.045, 16, 8, 0, Math.PI * 2, Math.PI / 2, Math.PI / 2),
      new THREE.MeshStandardMaterial({ color: '#f8fafc', roughness: 0.4 }),
    );
    this.bobber.add(top, under);
    this.root.add(this.bobber);
  }

  /** Particle pools, reused round-robin. */
  private addParticles(): void {
    const dropGeo = new THREE.SphereGeometry(0.018, 6, 5);
    for (let i = 0; i < DROPS; i++) {
      const m = new THREE.Mesh(
        dropGeo,
        new THREE.MeshBasicMaterial({ color: '#bfe8ff', transparent: true, depthWrite: false }),
      );
      m.visible = false;
      this.root.add(m);
      this.drops.push({
        mesh: m,
        vel: new THREE.Vector3(),
        age: 0,
        life: 0,
        gravity: 4.8,
        spin: 0,
      });
    }
    const starGeo = new THREE.OctahedronGeometry(0.03);
    for (let i = 0; i < STARS; i++) {
      const m = new THREE.Mesh(
        starGeo,
        new THREE.MeshBasicMaterial({ color: '#ffd43b', transparent: true, depthWrite: false }),
      );
      m.visible = false;
      this.root.add(m);
      this.stars.push({
        mesh: m,
        vel: new THREE.Vector3(),
        age: 0,
        life: 0,
        gravity: 2.2,
        spin: 0,
      });
    }
  }

  private readonly random: () => number;

  /** Where the paws hold the rod (world space). */
  readonly gripPoint = new THREE.Vector3(0.1, 0.64, 0.8);

  setGoldRod(on: boolean): void {
    this.gold = on;
    this.rodMat.color.set(on ? '#e5b72f' : '#439dc2');
    this.rodMat.metalness = on ? 0.75 : 0;
    this.handleMat.color.set(on ? '#7f1d1d' : '#c89b6d');
    this.halo.visible = on;
  }

  setRodAndLineVisible(on: boolean): void {
    this.rod.visible = on;
    this.line.visible = on;
  }

  /** A ring on the water at a world point; the oldest slot is reused. */
  spawnWaterRipple(x: number, z: number, strength = 1): void {
    let slot = this.ripples[0]!;
    for (const r of this.ripples) if (r.w <= 0 || r.z > slot.z) slot = r;
    // Into the water disc's own unstretched coordinates.
    const lx = (x - POND_POSITION.x - WATER_OFFSET.x) / WATER_STRETCH.x;
    const lz = (z - POND_POSITION.z - WATER_OFFSET.z) / WATER_STRETCH.z;
    slot.set(lx, -lz, 0.01, Math.min(1, strength));
  }

  spawnSplash3D(at: THREE.Vector3, count: number, colour: string, scale = 1): void {
    for (let i = 0; i < count; i++) {
      const p = this.drops[this.nextDrop]!;
      this.nextDrop = (this.nextDrop + 1) % DROPS;
      const a = this.random() * Math.PI * 2;
      const s = (0.35 + this.random() * 0.5) * scale;
      p.vel.set(Math.cos(a) * s, (1.1 + this.random() * 0.9) * scale, Math.sin(a) * s);
      p.mesh.position.copy(at);
      (p.mesh.material as THREE.MeshBasicMaterial).color.set(colour);
      p.age = 0;
      p.life = 0.55 + this.random() * 0.3;
      p.mesh.visible = true;
    }
  }

  spawnCelebration3D(at: THREE.Vector3, gold: boolean): void {
    const mixed = ['#d4f044', '#fb7185', '#7ce8ff', '#ffd43b', '#c084fc'];
    for (let i = 0; i < 14; i++) {
      const p = this.stars[this.nextStar]!;
      this.nextStar = (this.nextStar + 1) % STARS;
      const a = this.random() * Math.PI * 2;
      p.vel.set(Math.cos(a) * 0.7, 1.2 + this.random() * 0.8, Math.sin(a) * 0.4);
      p.mesh.position.copy(at);
      (p.mesh.material as THREE.MeshBasicMaterial).color.set(
        gold ? (i % 2 ? '#ffd43b' : '#fff1a6') : mixed[i % mixed.length]!,
      );
      p.age = 0;
      p.life = 0.75 + this.random() * 0.45;
      p.spin = (this.random() - 0.5) * 12;
      p.mesh.visible = true;
    }
  }

  /**
   * Lays the rod from the grip toward its tip, bent by `bend` (0 straight, 1 strongly toward the
   * water), with the crank turned by `crank` radians, and the line from the tip to the bobber.
   */
  updateRodAndLine(
    grip: THREE.Vector3,
    bend: number,
    crank: number,
    lineOut: boolean,
    slack: number,
  ): void {
    this.rod.position.copy(grip);
    const end = rodEnd(bend, new THREE.Vector3());
    // The tube bows upward over its first half, so a bend shows as a curve toward the tip.
    const ctrl = new THREE.Vector3(end.x * 0.4, end.y * 0.62 + 0.08, end.z * 0.45);
    const curve = new THREE.QuadraticBezierCurve3(new THREE.Vector3(0, 0, 0), ctrl, end);
    this.rodTube.geometry.dispose();
    this.rodTube.geometry = new THREE.TubeGeometry(curve, 16, 0.016, 6, false);
    this.tip.position.copy(end);
    this.halo.position.copy(end);
    (this.halo.material as THREE.MeshBasicMaterial).opacity = 0.25 + 0.15 * Math.sin(this.time * 5);
    const handle = this.rod.getObjectByName('handle')!;
    handle.position.set(-0.04, -0.06, -0.05);
    handle.rotation.set(0.5, 0, -0.35);
    this.crank.rotation.x = crank;
    // The line: 24 points from the tip to the bobber, sagging with the slack.
    const tipWorld = end.clone().add(grip);
    const bob = this.bobber.position;
    this.line.visible = this.rod.visible && lineOut;
    for (let i = 0; i < 24; i++) {
      const t = i / 23;
      const sag = Math.sin(Math.PI * t) * slack;
      this.linePoints[i * 3] = tipWorld.x + (bob.x - tipWorld.x) * t;
      this.linePoints[i * 3 + 1] = tipWorld.y + (bob.y - tipWorld.y) * t - sag;
      this.linePoints[i * 3 + 2] = tipWorld.z + (bob.z - tipWorld.z) * t;
    }
    this.line.geometry.attributes.position!.needsUpdate = true;
  }

  /** The rod tip in world space for a grip and a bend, before the rod is laid. */
  rodTip(grip: THREE.Vector3, bend: number, out = new THREE.Vector3()): THREE.Vector3 {
    return rodEnd(bend, out).add(grip);
  }

  stepEnvironment(dt: number, caughtCount: number): void {
    this.time += dt;
    const t = this.time;
    this.waterMat.uniforms.uTime!.value = t;
    for (const r of this.ripples) {
      if (r.w <= 0) continue;
      r.z += 0.85 * dt;
      r.w = Math.max(0, r.w - 0.92 * dt);
    }
    // The boat bobs with the water; the flag waves.
    this.boat.position.y = Math.sin(t * 1.3) * 0.012;
    this.boat.rotation.z = Math.sin(t * 0.9) * 0.012;
    const fp = this.flag.geometry.attributes.position as THREE.BufferAttribute;
    for (let i = 0; i < fp.count; i++) {
      const x = fp.getX(i) + 0.12;
      fp.setZ(i, Math.sin(x * 22 - t * 6) * 0.02 * (x / 0.24));
    }
    fp.needsUpdate = true;
    this.shadows.forEach((s, i) => {
      const a = t * (0.35 + i * 0.12) + i * 2.1;
      s.position.set(Math.cos(a) * 0.7 * (0.7 + 0.1 * i), -0.16, -0.36 + Math.sin(a) * 0.55);
      s.rotation.z = -a;
    });
    const ma = t * 0.22;
    this.manta.position.set(Math.cos(ma) * 0.6, -0.32, -0.3 + Math.sin(ma) * 0.45);
    this.manta.rotation.y = -ma;
    this.manta.scale.x = 1 + 0.12 * Math.sin(t * 2.4);
    // The bucket: tails per catch, and the squash after one.
    const n = bucketTails(caughtCount);
    this.tails.forEach((tl, i) => {
      tl.visible = i < n;
      tl.rotation.z = Math.sin(t * 5 + i) * 0.15;
    });
    this.bucketSince += dt;
    const sq = bucketSquash(this.bucketSince);
    this.bucket.scale.set(1.3 * sq.wide, 1.3 * sq.high, 1.3 * sq.wide);
    for (const list of [this.drops, this.stars]) {
      for (const p of list) {
        if (!p.mesh.visible) continue;
        p.age += dt;
        if (p.age >= p.life) {
          p.mesh.visible = false;
          continue;
        }
        p.vel.y -= p.gravity * dt;
        p.mesh.position.addScaledVector(p.vel, dt);
        p.mesh.rotation.y += p.spin * dt;
        (p.mesh.material as THREE.MeshBasicMaterial).opacity = 1 - p.age / p.life;
      }
    }
  }

  isGold(): boolean {
    return this.gold;
  }

  dispose(): void {
    this.root.removeFromParent();
    this.strawHat.removeFromParent();
    const seen = new Set<unknown>();
    const free = (o: THREE.Object3D) =>
      o.traverse((x) => {
        const m = x as THREE.Mesh;
        if (!m.geometry) return;
        if (!seen.has(m.geometry)) (seen.add(m.geometry), m.geometry.dispose());
        const mats = Array.isArray(m.material) ? m.material : [m.material];
        for (const mat of mats) {
          if (!mat || seen.has(mat)) continue;
          seen.add(mat);
          (mat as THREE.Material).dispose();
        }
      });
    this.catchModels.dispose();
    free(this.root);
    free(this.strawHat);
    this.emblemTexture?.dispose();
  }
}
