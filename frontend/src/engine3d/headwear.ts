// Hats on the 3D cat's head: the knitted Santa hat, which pops on and sways and bounces with the
// head, and the royal crown. At most one is worn; the headset lifts the hat up and back.

import * as THREE from 'three';
import { disposeTree, propMaterial } from './accessories';
import { Spring, Tube, clamp, lerp, smoothstep } from './motion';

/** The cone's centre line at t (0 brim, 1 tip) for the sway and bounce springs. */
export function hatCentre(
  t: number,
  sway: number,
  bounce: number,
  out: THREE.Vector3,
): THREE.Vector3 {
  const E = smoothstep(0.18, 1, t);
  const Y = smoothstep(0.42, 1, t);
  return out.set(
    0.145 * E + 0.235 * Y + 0.095 * Y * Y + 0.28 * sway * t * t,
    0.034 + 0.365 * Math.sin(0.62 * Math.PI * t) - 0.225 * Y * Y + 0.2 * bounce * t,
    -0.012 + 0.028 * Math.sin(0.75 * Math.PI * t) - 0.075 * Y * Y,
  );
}

/** The cone's radius at t: wide at the brim, a soft belly, a pinch before the droop, a thin tip. */
export function hatRadius(t: number): number {
  return Math.max(
    0.016,
    0.214 * (1 - t) ** 1.12 +
      0.026 * Math.sin(Math.PI * Math.min(1, t / 0.55)) * (1 - t) -
      0.014 * Math.exp(-(((t - 0.54) / 0.14) ** 2)),
  );
}

/** The hat's red velvet and white fleece, shared with the piece the cat knits. */
export function woolMaterials(): { velvet: THREE.ShaderMaterial; fleece: THREE.ShaderMaterial } {
  return {
    velvet: propMaterial('#c81d32', {
      specular: 0.06,
      rim: 0.18,
      power: 18,
      rimColour: '#ff8e9c',
      highlight: '#ffd9c8',
      pull: 0.03,
    }),
    fleece: propMaterial('#ede7df', {
      specular: 0.04,
      rim: 0.3,
      power: 8,
      rimColour: '#ffffff',
      pull: 0.07,
    }),
  };
}

export interface HeadwearPose {
  dt: number;
  roll: number;
  yaw: number;
  pitch: number;
  squash: number;
  swing: number;
  scruff: number;
  headset: number;
  jawSquareness: number;
  headWidth: number;
  earShape: string;
}

export class Headwear {
  readonly hat = new THREE.Group();
  readonly crown = new THREE.Group();
  private hatBuilt = false;
  private crownBuilt = false;
  private cone: Tube | null = null;
  private pom: THREE.Mesh | null = null;
  private wantHat = false;
  private wantCrown = false;
  private readonly pop = new Spring(0, 0, 6.2, 0.56);
  private readonly sway = new Spring(0, 0, 4.2, 0.48);
  private readonly bounce = new Spring(0, 0, 4.8, 0.5);
  private popUntil = -Infinity;
  private prev = { roll: 0, squash: 0, pitch: 0 };
  private time = 0;
  private readonly tmp = new THREE.Vector3();

  /** On a character's head-top mount rather than the cat's head. */
  private onCharacter = false;

  constructor(mount: THREE.Object3D) {
    mount.add(this.hat, this.crown);
    this.hat.visible = false;
    this.crown.visible = false;
  }

  /** Hangs hat and crown on another head: the cat's head mount or a character's head-top mount. */
  mountOn(mount: THREE.Object3D, character: boolean): void {
    this.onCharacter = character;
    if (this.hat.parent !== mount) mount.add(this.hat, this.crown);
  }

  get hatShown(): boolean {
    return this.hat.visible;
  }
  get crownShown(): boolean {
    return this.crown.visible;
  }
  get hatWorn(): boolean {
    return this.wantHat;
  }

  /** Puts the Santa hat on (popping in, or at once) or takes it off; it takes off the crown. */
  setSantaHat(show: boolean, animate = true): void {
    this.wantHat = show;
    if (show) {
      this.wantCrown = false;
      this.crown.visible = false;
      this.buildHat();
      if (animate) {
        this.pop.set(Math.max(this.pop.x, 0.01));
        this.pop.kick(5.5);
        this.bounce.kick(1.4);
        this.sway.kick(0.8);
        this.popUntil = this.time + 1.2;
      } else {
        this.pop.set(1);
      }
      this.hat.visible = true;
    } else if (animate) {
      this.popUntil = this.time + 0.65;
    } else {
      this.pop.set(0);
      this.hat.visible = false;
    }
  }

  /** The finished hat's big pop onto the head. */
  popBig(): void {
    if (!this.wantHat) return;
    this.pop.set(0.01);
    this.pop.kick(9.5);
    this.bounce.kick(3.2);
    this.sway.kick(2.4);
    this.popUntil = this.time + 1.8;
  }

  /** The crown replaces a worn Santa hat. */
  setCrown(show: boolean): void {
    this.wantCrown = show;
    if (show) {
      this.wantHat = false;
      this.pop.set(0);
      this.popUntil = -Infinity;
      this.hat.visible = false;
      this.buildCrown();
    }
    this.crown.visible = show;
  }

  isAnimating(): boolean {
    return (
      this.hat.visible &&
      (Math.abs(this.pop.v) > 0.01 ||
        Math.abs(this.sway.v) > 0.01 ||
        Math.abs(this.bounce.v) > 0.01 ||
        Math.abs(this.pop.x - (this.wantHat ? 1 : 0)) > 0.005)
    );
  }

  private buildHat(): void {
    if (this.hatBuilt) return;
    this.hatBuilt = true;
    const { velvet, fleece } = woolMaterials();
    // The brim: a fat ring, taller than wide, dipping at the sides like a saddle, with a soft wave.
    const brim = new THREE.TorusGeometry(0.236, 0.074, 14, 48);
    const p = brim.attributes.position as THREE.BufferAttribute;
    for (let i = 0; i < p.count; i++) {
      const x = p.getX(i),
        y = p.getY(i),
        z = p.getZ(i);
      const a = Math.atan2(y, x);
      const wave = 1 + 0.04 * Math.sin(a * 14);
      p.setXYZ(i, x * wave, z * 1.28 - 0.038 * Math.sin(a) ** 2, y * 0.92 * wave);
    }
    brim.computeVertexNormals();
    this.hat.add(new THREE.Mesh(brim, fleece));
    this.cone = new Tube(
      20,
      22,
      (t, out) => hatCentre(t, 0, 0, out),
      (t) => hatRadius(t),
    );
    this.hat.add(new THREE.Mesh(this.cone.geometry, velvet));
    this.pom = new THREE.Mesh(new THREE.SphereGeometry(0.088, 18, 14), fleece);
    this.hat.add(this.pom);
  }

  private buildCrown(): void {
    if (this.crownBuilt) return;
    this.crownBuilt = true;
    const gold = propMaterial('#e8b23c', {
      specular: 0.7,
      rim: 0.35,
      power: 40,
      rimColour: '#fff2c4',
      highlight: '#fff8e0',
      pull: 0.05,
    });
    const band = new THREE.CylinderGeometry(0.2, 0.18, 0.11, 36, 1, true);
    const bandMesh = new THREE.Mesh(band, gold);
    bandMesh.position.y = 0.055;
    (bandMesh.material as THREE.Material).side = THREE.DoubleSide;
    this.crown.add(bandMesh);
    const gems = ['#e23a4a', '#3b82f6', '#22c55e', '#3b82f6', '#e23a4a'];
    for (let i = 0; i < 5; i++) {
      const a = ((i - 2) / 5) * Math.PI * 1.1;
      const spike = new THREE.Mesh(new THREE.ConeGeometry(0.045, 0.12, 12), gold);
      spike.position.set(0.19 * Math.sin(a), 0.16, 0.19 * Math.cos(a));
      this.crown.add(spike);
      const ball = new THREE.Mesh(new THREE.SphereGeometry(0.022, 10, 8), gold);
      ball.position.set(0.19 * Math.sin(a), 0.225, 0.19 * Math.cos(a));
      this.crown.add(ball);
      const gem = new THREE.Mesh(
        new THREE.SphereGeometry(0.026, 12, 10),
        propMaterial(gems[i]!, { specular: 0.9, rim: 0.2, power: 60, pull: 0.035 }),
      );
      gem.position.set(0.205 * Math.sin(a), 0.055, 0.205 * Math.cos(a));
      gem.scale.z = 0.5;
      gem.lookAt(gem.position.clone().multiplyScalar(2));
      this.crown.add(gem);
    }
    this.crown.position.set(0.006, 0.36, 0.01);
    this.crown.rotation.set(-0.08, 0, -0.08);
  }

  update(p: HeadwearPose): void {
    const dt = clamp(p.dt, 0.001, 0.05);
    this.time += dt;
    const speed = (now: number, before: number) => clamp((now - before) / dt, -6, 6);
    const rollSpeed = speed(p.roll, this.prev.roll);
    const squashSpeed = speed(p.squash, this.prev.squash);
    const pitchSpeed = speed(p.pitch, this.prev.pitch);
    this.prev = { roll: p.roll, squash: p.squash, pitch: p.pitch };
    // A character's mount is placed for the hat already: no headset lifts it there.
    const h = this.onCharacter ? 0 : p.headset;
    if (this.crown.visible) {
      this.crown.position.set(0.006, 0.36 + 0.02 * h, 0.01 + 0.084 * h);
      this.crown.rotation.set(-0.08 + 0.14 * h, 0, -0.08);
    }
    if (!this.hatBuilt) return;
    const pop = this.pop.step(this.wantHat && !this.wantCrown ? 1 : 0, dt);
    this.pop.x = clamp(pop, 0, 1.32);
    const sway = this.sway.step(
      clamp(
        -0.4 * p.roll - 0.052 * rollSpeed + 0.15 * p.swing * p.scruff - 0.12 * p.yaw,
        -0.32,
        0.32,
      ),
      dt,
    );
    const bounce = this.bounce.step(
      clamp(-0.062 * squashSpeed + 0.042 * pitchSpeed, -0.2, 0.2),
      dt,
    );
    this.hat.visible = this.pop.x >= 0.012 || this.time < this.popUntil;
    if (!this.hat.visible) return;
    const floppy = p.earShape === 'folded' || p.earShape === 'floppy';
    const s = this.pop.x;
    if (this.onCharacter) {
      this.hat.position.set(0.006, 0.4, 0.012);
      this.hat.rotation.set(-0.05, 0.02, -0.1);
      this.hat.scale.set(1.04 * s, 1.02 * s, 1.02 * s);
    } else {
      this.hat.position.set(0.006, 0.388 - 0.018 * p.jawSquareness + 0.02 * h, 0.03 + 0.084 * h);
      this.hat.rotation.set(-0.05 + 0.14 * h, 0.02, -0.1);
      this.hat.scale.set(
        s * lerp(1, clamp(p.headWidth, 0.84, 1.2), 0.55) * (floppy ? 1.04 : 0.96),
        s * 0.96,
        s * 0.94,
      );
    }
    this.cone?.update(
      (t, out) => hatCentre(t, sway, bounce, out),
      (t) => hatRadius(t),
    );
    const tip = hatCentre(1, sway, bounce, this.tmp);
    this.pom?.position.set(
      tip.x + 0.022 + 0.03 * sway,
      tip.y - 0.032 + 0.025 * bounce,
      tip.z + 0.008,
    );
  }

  dispose(): void {
    disposeTree(this.hat);
    disposeTree(this.crown);
  }
}
