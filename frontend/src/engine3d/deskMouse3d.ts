// The desk's mouse beside the board: a classic mouse or a critter standing in for it, nudged by
// the desktop's pointer, its buttons lighting while held; the critter's ears dip with them and its
// tail trails the motion.

import * as THREE from 'three';
import type { LayoutId } from '../models/keyboardLayouts';
import { plainStandard, shadeByHeight } from './deskColours3d';
import { Spring, Tube, clamp, ease } from './motion';

export type MouseStyle = 'classic' | 'critter';

export class DeskMouse3D {
  readonly group = new THREE.Group();
  style: MouseStyle = 'classic';
  private readonly home = new THREE.Vector3(-1.16, 0.015, 0.62);
  private readonly spring = [new Spring(0, 0, 5.5, 0.78), new Spring(0, 0, 5.5, 0.78)];
  private target = { x: 0, z: 0 };
  /** Each button held, and its light easing to it. */
  readonly buttonsDown = { left: false, right: false };
  private readonly buttons = { left: 0, right: 0 };
  private leftButton!: THREE.Mesh;
  private rightButton!: THREE.Mesh;
  /** The classic mouse's own parts, and the critter mouse that may stand in for them. */
  private readonly classicParts = new THREE.Group();
  private readonly critter = new THREE.Group();
  private readonly critterEars: THREE.Mesh[] = [];
  private critterTail: Tube | null = null;
  private readonly critterTailLag = new Spring(0, 0, 0, 0);
  private critterPhase = 0;
  private lastX = 0;

  /** Its shadow, when there is a shadow picture, goes in `shadows`. */
  constructor(shadowTex: THREE.Texture | null, shadows: THREE.Mesh[]) {
    this.build(shadowTex, shadows);
  }

  isAnimating(): boolean {
    return Math.abs(this.spring[0]!.v) > 0.002 || Math.abs(this.spring[1]!.v) > 0.002;
  }

  private build(shadowTex: THREE.Texture | null, shadows: THREE.Mesh[]): void {
    const dome = shadeByHeight(
      new THREE.SphereGeometry(1, 24, 12, 0, Math.PI * 2, 0, Math.PI / 2),
      '#cbc8be',
      '#f7f7f2',
      (y) => y,
    );
    const body = new THREE.Mesh(
      dome,
      new THREE.MeshStandardMaterial({ vertexColors: true, roughness: 0.45 }),
    );
    body.scale.set(0.165, 0.098, 0.228);
    const ringGeo = new THREE.CylinderGeometry(1, 1, 1, 24);
    const ring = new THREE.Mesh(
      ringGeo,
      plainStandard(ringGeo, { color: '#b7b5ac', roughness: 0.6 }),
    );
    ring.scale.set(0.168, 0.012, 0.231);
    ring.position.y = 0.004;
    const wheelGeo = new THREE.CylinderGeometry(0.018, 0.018, 0.014, 12);
    const wheel = new THREE.Mesh(wheelGeo, plainStandard(wheelGeo, { color: '#555966' }));
    wheel.rotation.z = Math.PI / 2;
    wheel.position.set(0, 0.094, -0.07);
    const button = (sideX: number) => {
      const g = new THREE.SphereGeometry(
        1,
        12,
        6,
        sideX < 0 ? Math.PI : 0,
        Math.PI,
        0,
        Math.PI / 3.2,
      );
      const m = new THREE.Mesh(
        g,
        new THREE.MeshBasicMaterial({
          color: '#d4f044',
          transparent: true,
          opacity: 0,
          depthWrite: false,
        }),
      );
      m.scale.set(0.166, 0.099, 0.229);
      m.rotation.y = -Math.PI / 2;
      m.position.z = -0.002;
      return m;
    };
    this.leftButton = button(-1);
    this.rightButton = button(1);
    this.classicParts.add(body, ring, wheel);
    this.group.add(this.classicParts, this.leftButton, this.rightButton);
    this.buildCritter();
    if (shadowTex) {
      const s = new THREE.Mesh(
        new THREE.PlaneGeometry(0.46, 0.6),
        new THREE.MeshBasicMaterial({
          color: 0,
          map: shadowTex,
          transparent: true,
          opacity: 0.5,
          depthWrite: false,
        }),
      );
      s.rotation.x = -Math.PI / 2;
      s.position.y = 0.001;
      this.group.add(s);
      shadows.push(s);
    }
    this.group.rotation.y = -0.1;
  }

  /** A grey rodent with pink ears, nose and tail, its ears over the two buttons. */
  private buildCritter(): void {
    const dome = shadeByHeight(new THREE.SphereGeometry(1, 24, 14), '#838a9b', '#cfd3dd', (y) =>
      clamp(0.5 + 0.5 * y, 0, 1),
    );
    const body = new THREE.Mesh(
      dome,
      new THREE.MeshStandardMaterial({ vertexColors: true, roughness: 0.7 }),
    );
    body.scale.set(0.15, 0.092, 0.22);
    body.position.y = 0.05;
    const pink = new THREE.MeshStandardMaterial({ color: '#f2a7b8', roughness: 0.6 });
    const nose = new THREE.Mesh(new THREE.SphereGeometry(0.016, 10, 8), pink);
    nose.position.set(0, 0.06, -0.22);
    for (const side of [-1, 1]) {
      const ear = new THREE.Mesh(new THREE.SphereGeometry(0.045, 14, 10), pink);
      ear.scale.set(1, 1, 0.35);
      ear.position.set(0.07 * side, 0.15, -0.1);
      ear.userData.side = side;
      this.critterEars.push(ear);
      this.critter.add(ear);
    }
    this.critterTail = new Tube(
      16,
      6,
      (t, out) => out.set(0, 0.03 + 0.05 * Math.sin(Math.PI * t), 0.2 + 0.22 * t),
      (t) => 0.012 * (1 - 0.6 * t),
    );
    this.critter.add(body, nose, new THREE.Mesh(this.critterTail.geometry, pink));
    this.critter.visible = false;
    this.group.add(this.critter);
  }

  setStyle(style: unknown): void {
    this.style = style === 'critter' ? 'critter' : 'classic';
    this.critter.visible = this.style === 'critter';
    this.classicParts.visible = !this.critter.visible;
  }

  /** The critter's ears dip while their buttons are held; its tail swings, trailing the motion. */
  private updateCritter(dt: number): void {
    if (!this.critter.visible || dt <= 0) return;
    for (const ear of this.critterEars) {
      const b = ear.userData.side < 0 ? this.buttons.left : this.buttons.right;
      ear.position.y = 0.15 - 0.011 * b;
      ear.rotation.z = -0.16 * b * ear.userData.side;
    }
    const x = this.group.position.x;
    const v = (x - this.lastX) / dt;
    this.lastX = x;
    const lag = this.critterTailLag;
    lag.v += (-2.8 * v - 18 * lag.x - 5.6 * lag.v) * dt;
    lag.x = clamp(lag.x + lag.v * dt, -1.2, 1.2);
    this.critterPhase += (2 + Math.min(3.5, 2.2 * Math.abs(v))) * dt;
    const swing = 0.18 * Math.sin(this.critterPhase) + 0.5 * lag.x;
    this.critterTail?.update(
      (t, out) =>
        out.set(
          swing * 0.22 * t * t,
          0.03 + 0.05 * Math.sin(Math.PI * t),
          0.2 + 0.22 * t - 0.04 * Math.abs(swing) * t,
        ),
      (t) => 0.012 * (1 - 0.6 * t),
    );
  }

  /** Its place beside a board of this layout. */
  private setHome(layout: LayoutId): void {
    const x = layout === '108' ? -1.42 : layout === '98' ? -1.33 : -1.16;
    const z = layout === '98' ? 0.6 : 0.62;
    this.home.set(x, 0.015, z);
  }

  /** The desktop's pointer (0..1 of the screen) nudges it; `mirrored` when the board faces the cat. */
  setNormalized(x: number, y: number, mirrored: boolean): void {
    const m = mirrored ? -1 : 1;
    this.target = {
      x: clamp((clamp(x, 0, 1) - 0.5) * 0.14 * m, -0.08, 0.08),
      z: (clamp(y, 0, 1) - 0.5) * 0.11 * m,
    };
  }

  /** The lights of the left and right buttons. */
  setButtonColours(left: string, right: string): void {
    (this.leftButton.material as THREE.MeshBasicMaterial).color.set(left);
    (this.rightButton.material as THREE.MeshBasicMaterial).color.set(right);
  }

  setButton(button: 'left' | 'right', down: boolean): void {
    this.buttonsDown[button] = down;
  }

  /** Where the mousing paw rests: on top of the mouse. */
  topWorld(out = new THREE.Vector3()): THREE.Vector3 {
    return this.group.localToWorld(out.set(0.02, 0.1 - 0.01 * this.buttons.left, 0.02));
  }

  update(dt: number, layout: LayoutId): void {
    const decay = ease(1.6, dt);
    this.target.x -= this.target.x * decay;
    this.target.z -= this.target.z * decay;
    const mx = this.spring[0]!.step(this.target.x, dt);
    const mz = this.spring[1]!.step(this.target.z, dt);
    this.setHome(layout);
    this.group.position.set(this.home.x + mx, this.home.y, this.home.z + mz);
    for (const b of ['left', 'right'] as const) {
      this.buttons[b] += ((this.buttonsDown[b] ? 1 : 0) - this.buttons[b]) * ease(32, dt);
    }
    const overlay = this.style === 'critter' ? 0.62 : 0.88;
    (this.leftButton.material as THREE.MeshBasicMaterial).opacity = overlay * this.buttons.left;
    (this.rightButton.material as THREE.MeshBasicMaterial).opacity = overlay * this.buttons.right;
    this.updateCritter(dt);
    const press = Math.max(this.buttons.left, this.buttons.right);
    this.group.scale.set(1 + 0.03 * press, 1 - 0.1 * press, 1);
  }
}
