// The knitting props on the desk: a red yarn ball that rolls and hops with each stitch, two bamboo
// needles from the paws to the work, the strand between them, and the work itself, a small Santa
// hat that grows cuff first, then the red cone, then the pom-pom, as the knitting time adds up.

import * as THREE from 'three';
import { disposeTree, propMaterial } from './accessories';
import { hatCentre, hatRadius, woolMaterials } from './headwear';
import { Spring, Tube, clamp, smoothstep } from './motion';

export interface KnitPropsFrame {
  dt: number;
  /** The pose's share of knitting, 0..1. */
  amount: number;
  /** The stitch phase, radians. */
  phase: number;
  /** Knitting progress toward the hat, 0..1. */
  progress: number;
  /** The cat's home on the desk. */
  home: THREE.Vector3;
  /** The paws' points in the world, left then right. */
  paws: [THREE.Vector3, THREE.Vector3];
  /** rivad holds the work higher and keeps the ball at its feet. */
  tall: boolean;
}

const BALL_R = 0.185;
const UP = new THREE.Vector3(0, 1, 0);

/** Where the needles meet the work: in front of the chest, bobbing with the stitch. */
export function stitchPoint(home: THREE.Vector3, phase: number, tall: boolean, out: THREE.Vector3) {
  return tall
    ? out.set(home.x, 0.96 + 0.01 * Math.sin(phase), home.z + 0.9)
    : out.set(home.x, 0.68 + 0.008 * Math.sin(phase), home.z + 0.84);
}

/** The work's growth at a progress: cuff scale, cone length and pom-pom scale, each 0..1. */
export function workGrowth(progress: number): { cuff: number; cone: number; pom: number } {
  const p = clamp(progress, 0, 1);
  return {
    cuff: 0.56 + 0.44 * smoothstep(0, 0.28, p),
    cone: smoothstep(0.18, 0.96, p),
    pom: smoothstep(0.86, 0.99, p),
  };
}

export class Knit3D {
  readonly group = new THREE.Group();
  private built = false;
  private ball = new THREE.Group();
  private shadow: THREE.Mesh | null = null;
  private needles: THREE.Group[] = [];
  private rings: THREE.Mesh[] = [];
  private ringMats: THREE.ShaderMaterial[] = [];
  private strand: Tube | null = null;
  private work = new THREE.Group();
  private cuff: THREE.Mesh | null = null;
  private cone: Tube | null = null;
  private coneMesh: THREE.Mesh | null = null;
  private pom: THREE.Mesh | null = null;
  private readonly hop = new Spring(0, 0, 6.2, 0.52);
  private lastHalf = 0;
  private readonly stitch = new THREE.Vector3();
  private readonly ballAt = new THREE.Vector3();
  private readonly control = new THREE.Vector3();
  private readonly tmp = new THREE.Vector3();
  private readonly tmp2 = new THREE.Vector3();

  constructor() {
    this.group.visible = false;
  }

  private build(): void {
    if (this.built) return;
    this.built = true;
    const { velvet: red, fleece } = woolMaterials();
    const bamboo = propMaterial('#dfb477', { specular: 0.25, rim: 0.15, power: 30, pull: 0.02 });
    const bead = propMaterial('#e8b23c', { specular: 0.7, rim: 0.3, power: 40, pull: 0.02 });

    const core = new THREE.Mesh(new THREE.SphereGeometry(BALL_R, 24, 18), red);
    core.scale.y = 0.92;
    this.ball.add(core);
    // Six wound strands, each tilted its own way round the ball.
    for (let i = 0; i < 6; i++) {
      const ring = new THREE.Mesh(new THREE.TorusGeometry(BALL_R * 0.99, 0.012, 6, 40), red);
      ring.rotation.set((i * Math.PI) / 6, (i * 1.1) % Math.PI, (i * 0.7) % Math.PI);
      this.ball.add(ring);
    }
    const shadowMat = new THREE.MeshBasicMaterial({
      color: 0x000000,
      transparent: true,
      opacity: 0.18,
      depthWrite: false,
    });
    this.shadow = new THREE.Mesh(new THREE.CircleGeometry(BALL_R * 1.1, 24), shadowMat);
    this.shadow.rotation.x = -Math.PI / 2;
    this.group.add(this.ball, this.shadow);

    for (let i = 0; i < 2; i++) {
      const needle = new THREE.Group();
      const shaft = new THREE.Mesh(new THREE.CylinderGeometry(0.011, 0.008, 1, 10), bamboo);
      shaft.position.y = 0.5;
      const end = new THREE.Mesh(new THREE.SphereGeometry(0.022, 10, 8), bead);
      const ringMat = fleece.clone();
      const ring = new THREE.Mesh(new THREE.TorusGeometry(0.026, 0.01, 6, 16), ringMat);
      ring.position.y = 0.82;
      ring.rotation.x = Math.PI / 2;
      needle.add(shaft, end, ring);
      this.needles.push(needle);
      this.rings.push(ring);
      this.ringMats.push(ringMat);
      this.group.add(needle);
    }

    this.strand = new Tube(
      16,
      6,
      (t, out) => this.strandPoint(t, out),
      () => 0.0125,
    );
    this.group.add(new THREE.Mesh(this.strand.geometry, red));

    this.cuff = new THREE.Mesh(new THREE.TorusGeometry(0.132, 0.044, 10, 32), fleece);
    this.cuff.rotation.x = Math.PI / 2;
    this.cone = new Tube(
      12,
      14,
      (t, out) => hatCentre(t, 0, 0, out).multiplyScalar(0.56),
      (t) => 0.56 * hatRadius(t),
    );
    this.coneMesh = new THREE.Mesh(this.cone.geometry, red);
    this.pom = new THREE.Mesh(new THREE.SphereGeometry(0.054, 14, 10), fleece);
    this.work.add(this.cuff, this.coneMesh, this.pom);
    this.group.add(this.work);
  }

  /** The strand: a bend from the ball up to the work. */
  private strandPoint(t: number, out: THREE.Vector3): THREE.Vector3 {
    const a = this.ballAt,
      c = this.control,
      b = this.stitch;
    const u = 1 - t;
    return out.set(
      u * u * a.x + 2 * u * t * c.x + t * t * b.x,
      u * u * a.y + 2 * u * t * c.y + t * t * b.y,
      u * u * a.z + 2 * u * t * c.z + t * t * b.z,
    );
  }

  update(f: KnitPropsFrame): void {
    const vis = smoothstep(0.02, 0.92, f.amount);
    const shown = f.amount > 0.004;
    this.group.visible = shown;
    if (!shown) return;
    this.build();
    const dt = clamp(f.dt, 0.001, 0.05);
    const h = f.home;
    stitchPoint(h, f.phase, f.tall, this.stitch);
    if (f.tall) {
      this.ballAt.set(h.x + 0.08, -0.355 + BALL_R, h.z + 0.78);
      this.control.set(h.x + 0.16, 0.24, h.z + 1.06);
    } else {
      this.ballAt.set(h.x - 1, BALL_R, h.z + 0.32);
      this.control.set(h.x - 0.5, 0.1, h.z + 0.7);
    }

    // A hop on each half-stitch.
    const half = Math.floor(f.phase / Math.PI);
    if (half !== this.lastHalf) {
      this.lastHalf = half;
      this.hop.kick(0.55);
    }
    const hop = Math.max(0, this.hop.step(0, dt));
    this.ballAt.y += 0.035 * clamp(hop, 0, 1);
    this.ball.position.copy(this.ballAt);
    this.ball.rotation.x += (0.28 + 0.55 * (0.5 + 0.5 * Math.sin(f.phase))) * dt * vis;
    this.ball.rotation.z += (0.18 + 0.9 * hop) * dt * vis;
    this.ball.scale.setScalar(vis);
    this.shadow!.position.set(this.ballAt.x, (f.tall ? -0.355 : 0) + 0.003, this.ballAt.z);
    this.shadow!.scale.setScalar(vis);

    // Needles from each paw through the stitch point, a little past it.
    const p = clamp(f.progress, 0, 1);
    for (let i = 0; i < 2; i++) {
      const needle = this.needles[i]!;
      const from = f.paws[i]!;
      const side = i === 0 ? -1 : 1;
      const tip = this.tmp.copy(this.stitch);
      tip.x += 0.03 * side * Math.cos(f.phase + i * Math.PI);
      tip.y += 0.012 * Math.sin(2 * f.phase + i);
      const dir = this.tmp2.subVectors(tip, from);
      const len = Math.max(0.05, dir.length() * 1.18);
      needle.position.copy(from);
      needle.quaternion.setFromUnitVectors(UP, dir.normalize());
      needle.scale.set(vis, len, vis);
      // The stitch rings turn red as the work takes on colour.
      (this.ringMats[i]!.uniforms.colour!.value as THREE.Color).set(
        p >= 0.22 ? '#c81d32' : '#ede7df',
      );
      this.rings[i]!.scale.set(1, 1 / len, 1);
    }

    this.strand!.update(
      (t, out) => this.strandPoint(t, out),
      () => 0.0125 * vis,
    );

    // The work hangs below the stitch point, brim up, growing with the progress.
    const g = workGrowth(p);
    this.work.position.set(this.stitch.x, this.stitch.y - 0.1, this.stitch.z + 0.04);
    this.work.rotation.set(0.5, 0, 0);
    this.work.scale.setScalar(vis);
    this.cuff!.scale.setScalar(g.cuff);
    this.coneMesh!.visible = g.cone > 0.01;
    this.coneMesh!.scale.set(1, g.cone, 1);
    this.pom!.visible = g.pom > 0.01;
    const tipPoint = hatCentre(1, 0, 0, this.tmp).multiplyScalar(0.56);
    this.pom!.position.set(tipPoint.x, tipPoint.y * g.cone, tipPoint.z);
    this.pom!.scale.setScalar(g.pom);
  }

  dispose(): void {
    disposeTree(this.group);
  }
}
