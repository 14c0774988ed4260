// The gamepad on the 3D desk: a controller turned to face the cat, its sticks, buttons, bumpers and
// triggers moving with the snapshots, and where the cat's paws (and, when both are busy, its tail)
// go to play it.

import * as THREE from 'three';
import { GamepadButton as B } from '../models/inputModels';
import { type GamepadState, clampGamepad } from '../models/inputModels';
import { disposeTree, propMaterial } from './accessories';
import { clamp, ease, smoothstep } from './motion';
import { setMipChain } from './mipChain';

type V3 = readonly [number, number, number];

/** Face buttons around (0.335, −0.045) in controller space (x across, z towards the cat). */
const FACE: [number, number, number, string][] = [
  [B.A, 0.335, -0.045 + 0.094, '#22c55e'],
  [B.B, 0.335 + 0.094, -0.045, '#ef4444'],
  [B.X, 0.335 - 0.094, -0.045, '#3b82f6'],
  [B.Y, 0.335, -0.045 - 0.094, '#facc15'],
];
const DPAD: [number, number, number][] = [
  [B.UP, 0, -1],
  [B.DOWN, 0, 1],
  [B.LEFT, -1, 0],
  [B.RIGHT, 1, 0],
];
const DPAD_AT = [-0.165, 0.105] as const;
const LEFT_STICK = [-0.335, -0.045] as const;
const RIGHT_STICK = [0.165, 0.105] as const;
const TOP = 0.07;

export interface LimbPlan {
  /** Controller-space targets of the viewer-left and viewer-right paws. */
  left: V3;
  right: V3;
  leftPressing: boolean;
  rightPressing: boolean;
  /** The tail is wanted, and where (controller space). */
  tail: V3 | null;
}

/**
 * Where the paws go for a snapshot. The controller faces the cat, so its right-hand side (face
 * buttons, right stick) is at the viewer's left. `taps` are the paws' tap envelopes (0..1).
 */
export function gamepadLimbs(
  g: GamepadState,
  sticks: { lx: number; ly: number; rx: number; ry: number },
  taps: { left: number; right: number },
): LimbPlan {
  const held = (bit: number) => (g.buttons & bit) !== 0;
  const leftStick = Math.hypot(sticks.lx, sticks.ly) > 0.05;
  const rightStick = Math.hypot(sticks.rx, sticks.ry) > 0.05;
  const lbOrLt = held(B.LB) || g.lt > 0.18;
  const rbOrRt = held(B.RB) || g.rt > 0.18;
  const dpad = DPAD.filter(([bit]) => held(bit));
  const face = FACE.filter(([bit]) => held(bit));
  const shoulder = (side: -1 | 1): V3 => [0.36 * side, TOP + 0.02, -0.2];

  // Both paws busy: the tail takes what is left over.
  const leftWorks = face.length > 0 || rightStick;
  const rightWorks = leftStick || dpad.length > 0;
  let tail: V3 | null = null;
  if (lbOrLt && (leftWorks || rightWorks)) tail = shoulder(-1);
  else if (rbOrRt && leftWorks) tail = shoulder(1);
  else if (dpad.length && leftStick) tail = [DPAD_AT[0], TOP, DPAD_AT[1]];
  else if (rightStick && face.length) tail = [RIGHT_STICK[0], TOP + 0.04, RIGHT_STICK[1]];
  else if (held(B.START)) tail = [0.112, TOP, -0.02];
  else if (held(B.BACK)) tail = [-0.112, TOP, -0.02];

  let right: V3 = [-0.36, 0.24, 0.06];
  let rightPressing = false;
  if (leftStick)
    right = [LEFT_STICK[0] + 0.04 * sticks.lx, TOP + 0.08, LEFT_STICK[1] + 0.04 * sticks.ly];
  else if (dpad.length) {
    const x = dpad.reduce((a, [, dx]) => a + 0.058 * dx, 0) / dpad.length;
    const z = dpad.reduce((a, [, , dz]) => a + 0.058 * dz, 0) / dpad.length;
    right = [DPAD_AT[0] + x, TOP + 0.05 + 0.085 * Math.sin(Math.PI * taps.right), DPAD_AT[1] + z];
    rightPressing = true;
  } else if (lbOrLt && !tail) {
    right = shoulder(-1);
    rightPressing = true;
  }

  let left: V3 = [0.36, 0.22, 0.06];
  let leftPressing = false;
  if (face.length) {
    const x = face.reduce((a, [, fx]) => a + fx, 0) / face.length;
    const z = face.reduce((a, [, , fz]) => a + fz, 0) / face.length;
    left = [x, TOP + 0.05 + 0.095 * Math.sin(Math.PI * taps.left), z];
    leftPressing = true;
  } else if (rightStick)
    left = [RIGHT_STICK[0] + 0.04 * sticks.rx, TOP + 0.08, RIGHT_STICK[1] + 0.04 * sticks.ry];
  else if (rbOrRt && !tail) {
    left = shoulder(1);
    leftPressing = true;
  }
  return { left, right, leftPressing, rightPressing, tail };
}

export class Gamepad3D {
  readonly group = new THREE.Group();
  readonly controller = new THREE.Group();
  state: GamepadState = clampGamepad({});
  private readonly smooth = { lx: 0, ly: 0, rx: 0, ry: 0, lt: 0, rt: 0 };
  private readonly anim = new Float32Array(12);
  private readonly buttons: { bit: number; mesh: THREE.Mesh; y: number; sink: number }[] = [];
  private readonly sticks: THREE.Object3D[] = [];
  private readonly shoulders: { bit: number; trigger: boolean; mesh: THREE.Mesh }[] = [];
  /** Pop-up names over the bumpers and triggers, and the triggers' gauges; made on first draw. */
  private badges: { sprite: THREE.Sprite; gauge: THREE.Mesh | null }[] | null = null;
  private homeLight: THREE.ShaderMaterial | null = null;
  private readonly hit = new THREE.Color('#d4f044');
  /** Tap envelopes of the viewer-left and viewer-right paws, and the body's bounce. */
  readonly taps = { left: 0, right: 0 };
  bounce = 0;
  lastInput = -Infinity;

  constructor() {
    this.controller.scale.setScalar(1.3);
    this.controller.rotation.set(0.14, Math.PI, 0);
    this.group.add(this.controller);
    this.group.visible = false;
  }

  /** Shows or hides the pad; its meshes are made the first time it shows (not at start-up). */
  setShown(on: boolean): void {
    if (on && !this.homeLight) this.build();
    this.group.visible = on;
  }

  private build(): void {
    const shellMat = propMaterial('#222631', { specular: 0.35, rim: 0.2, power: 26 });
    const plateMat = propMaterial('#f3f2eb', { specular: 0.2, rim: 0.15, power: 20 });
    const gripMat = propMaterial('#2d3240', { specular: 0.2, rim: 0.15, power: 20 });
    const outline = new THREE.Shape();
    outline.moveTo(-0.42, -0.16);
    outline.bezierCurveTo(-0.6, -0.16, -0.66, 0.12, -0.56, 0.26);
    outline.bezierCurveTo(-0.48, 0.36, -0.36, 0.3, -0.28, 0.2);
    outline.lineTo(0.28, 0.2);
    outline.bezierCurveTo(0.36, 0.3, 0.48, 0.36, 0.56, 0.26);
    outline.bezierCurveTo(0.66, 0.12, 0.6, -0.16, 0.42, -0.16);
    outline.closePath();
    const body = new THREE.Mesh(
      new THREE.ExtrudeGeometry(outline, {
        depth: 0.06,
        bevelEnabled: true,
        bevelThickness: 0.012,
        bevelSize: 0.012,
        bevelSegments: 3,
        curveSegments: 16,
      }).rotateX(Math.PI / 2),
      shellMat,
    );
    body.position.y = TOP - 0.006;
    const plate = new THREE.Mesh(new THREE.BoxGeometry(0.62, 0.008, 0.3), plateMat);
    plate.position.set(0, TOP + 0.008, 0.01);
    this.controller.add(body, plate);
    for (const side of [-1, 1]) {
      const grip = new THREE.Mesh(new THREE.SphereGeometry(0.11, 16, 12), gripMat);
      grip.scale.set(0.9, 0.5, 1.3);
      grip.position.set(0.5 * side, TOP - 0.03, 0.2);
      this.controller.add(grip);
    }
    for (const [bit, x, z, colour] of FACE) this.addButton(bit, x, z, colour, 0.034, 0.022);
    for (const [bit, dx, dz] of DPAD)
      this.addButton(bit, DPAD_AT[0] + 0.04 * dx, DPAD_AT[1] + 0.04 * dz, '#3a3f4c', 0.026, 0.015);
    this.addButton(B.START, 0.112, -0.02, '#4d5466', 0.018, 0.01);
    this.addButton(B.BACK, -0.112, -0.02, '#4d5466', 0.018, 0.01);
    for (const [x, z] of [LEFT_STICK, RIGHT_STICK]) {
      const stick = new THREE.Group();
      stick.position.set(x, TOP + 0.012, z);
      const cap = new THREE.Mesh(new THREE.CylinderGeometry(0.05, 0.045, 0.03, 20), gripMat);
      cap.position.y = 0.03;
      stick.add(cap);
      this.controller.add(stick);
      this.sticks.push(stick);
    }
    for (const side of [-1, 1] as const) {
      for (const trigger of [false, true]) {
        const m = new THREE.Mesh(
          new THREE.BoxGeometry(0.16, trigger ? 0.05 : 0.03, 0.05),
          propMaterial('#2d3240', { specular: 0.3, rim: 0.2, power: 26 }),
        );
        m.position.set(0.4 * side, TOP + (trigger ? 0.03 : 0.0), -0.19 - (trigger ? 0.05 : 0));
        this.controller.add(m);
        const bit = side < 0 ? B.LB : B.RB;
        this.shoulders.push({ bit: trigger ? (side < 0 ? -1 : -2) : bit, trigger, mesh: m });
      }
    }
    this.homeLight = propMaterial('#22d3ee', { specular: 0, rim: 0.1, power: 8 });
    const home = new THREE.Mesh(new THREE.CircleGeometry(0.022, 16), this.homeLight);
    home.rotation.x = -Math.PI / 2;
    home.position.set(0, TOP + 0.014, 0.07);
    this.controller.add(home);
  }

  private addButton(bit: number, x: number, z: number, colour: string, r: number, sink: number) {
    const mesh = new THREE.Mesh(
      new THREE.CylinderGeometry(r, r, 0.02, 18),
      propMaterial(colour, { specular: 0.4, rim: 0.2, power: 30 }),
    );
    const y = TOP + 0.016;
    mesh.position.set(x, y, z);
    mesh.userData.colour = new THREE.Color(colour);
    this.controller.add(mesh);
    this.buttons.push({ bit, mesh, y, sink });
  }

  /**
   * A snapshot from the native side. Returns whether it carries live input and how many new
   * presses it brings (a trigger crossing 0.18 counts as one).
   */
  setState(raw: unknown, now: number): { live: boolean; presses: number } {
    const prev = this.state;
    const g = clampGamepad(raw && typeof raw === 'object' ? (raw as Record<string, unknown>) : {});
    this.state = g;
    const fresh = g.buttons & ~prev.buttons;
    const crossed = (a: number, b: number) => a <= 0.18 && b > 0.18;
    let presses = 0;
    for (let bit = 1; bit <= 0x8000; bit <<= 1) if (fresh & bit) presses++;
    const ltIn = crossed(prev.lt, g.lt);
    const rtIn = crossed(prev.rt, g.rt);
    presses += (ltIn ? 1 : 0) + (rtIn ? 1 : 0);
    // A, B, X, Y or RB (or RT) tap the viewer-left paw; the d-pad or LB (or LT) the viewer-right.
    const leftTap = (fresh & (B.A | B.B | B.X | B.Y | B.RB)) !== 0 || rtIn;
    const rightTap = (fresh & (B.UP | B.DOWN | B.LEFT | B.RIGHT | B.LB)) !== 0 || ltIn;
    if (leftTap) ((this.taps.left = 1), (this.bounce = Math.min(1, this.bounce + 0.55)));
    if (rightTap) ((this.taps.right = 1), (this.bounce = Math.min(1, this.bounce + 0.55)));
    const live =
      g.buttons !== 0 ||
      [g.lx, g.ly, g.rx, g.ry].some((v) => Math.abs(v) > 0.04) ||
      g.lt > 0.04 ||
      g.rt > 0.04;
    if (live) this.lastInput = now;
    return { live, presses };
  }

  /** The paws' plan for the current snapshot. */
  limbs(): LimbPlan {
    return gamepadLimbs(this.state, this.smooth, this.taps);
  }

  /** A controller-space point in world space. */
  toWorld(p: V3, out: THREE.Vector3): THREE.Vector3 {
    this.controller.updateWorldMatrix(true, false);
    return this.controller.localToWorld(out.set(p[0], p[1], p[2]));
  }

  update(dt: number, time: number): void {
    const g = this.state;
    const s = this.smooth;
    const k = ease(32, dt);
    s.lx += (g.lx - s.lx) * k;
    s.ly += (g.ly - s.ly) * k;
    s.rx += (g.rx - s.rx) * k;
    s.ry += (g.ry - s.ry) * k;
    s.lt += (g.lt - s.lt) * k;
    s.rt += (g.rt - s.rt) * k;
    this.taps.left = Math.max(0, this.taps.left - 8.5 * dt);
    this.taps.right = Math.max(0, this.taps.right - 8.5 * dt);
    this.bounce = Math.max(0, this.bounce - 5.2 * dt);
    if (!this.group.visible) return;
    this.sticks[0]!.rotation.set(0.48 * s.ly, 0, -0.48 * s.lx);
    this.sticks[1]!.rotation.set(0.48 * s.ry, 0, -0.48 * s.rx);
    let strongest = 0;
    this.buttons.forEach((b, i) => {
      const on = (g.buttons & b.bit) !== 0 ? 1 : 0;
      const a = (this.anim[i % 12] =
        this.anim[i % 12]! + (on - this.anim[i % 12]!) * ease(on ? 48 : 20, dt));
      strongest = Math.max(strongest, a);
      b.mesh.position.y = b.y - b.sink * a;
      const m = b.mesh.material as THREE.ShaderMaterial;
      (m.uniforms.colour!.value as THREE.Color)
        .copy(b.mesh.userData.colour)
        .lerp(this.hit, 0.6 * a);
    });
    this.badges ??= this.shoulders.map((sh) => this.makeBadge(sh.mesh, sh.trigger));
    this.shoulders.forEach((sh, i) => {
      const left = sh.mesh.position.x < 0;
      const v = sh.trigger ? (left ? s.lt : s.rt) : (g.buttons & sh.bit) !== 0 ? 1 : 0;
      const badge = this.badges![i]!;
      const shown = smoothstep(0.06, 0.28, v);
      badge.sprite.visible = shown > 0.001;
      (badge.sprite.material as THREE.SpriteMaterial).opacity = shown;
      badge.sprite.scale.set(0.12, 0.06, 1).multiplyScalar(0.84 + 0.16 * shown);
      if (badge.gauge) {
        badge.gauge.visible = v > 0.02;
        badge.gauge.scale.x = Math.max(0.001, clamp(v, 0, 1));
      }
      const m = sh.mesh.material as THREE.ShaderMaterial;
      (m.uniforms.colour!.value as THREE.Color)
        .set('#2d3240')
        .lerp(new THREE.Color(sh.trigger ? '#ff6b2b' : '#22d3ee'), clamp(v, 0, 1));
      sh.mesh.position.y = TOP + (sh.trigger ? 0.03 - 0.02 * v : -0.01 * v);
    });
    const pulse = 0.72 + 0.16 * Math.sin(3.4 * time) + 0.28 * strongest;
    (this.homeLight!.uniforms.colour!.value as THREE.Color).setRGB(
      0.13 * pulse,
      0.83 * pulse,
      0.93 * pulse,
    );
  }

  /** "LB", "LT", "RB" or "RT" over a shoulder button; a trigger also gets a gauge beside it. */
  private makeBadge(
    mesh: THREE.Mesh,
    trigger: boolean,
  ): { sprite: THREE.Sprite; gauge: THREE.Mesh | null } {
    const label = `${mesh.position.x < 0 ? 'L' : 'R'}${trigger ? 'T' : 'B'}`;
    const c = document.createElement('canvas');
    c.width = 128;
    c.height = 64;
    const g = c.getContext('2d');
    if (g) {
      g.fillStyle = trigger ? '#ff6b2b' : '#22d3ee';
      g.beginPath();
      g.roundRect(4, 4, 120, 56, 24);
      g.fill();
      g.fillStyle = '#181a20';
      g.font = 'bold 40px sans-serif';
      g.textAlign = 'center';
      g.textBaseline = 'middle';
      g.fillText(label, 64, 34);
    }
    const map = new THREE.CanvasTexture(c);
    map.colorSpace = THREE.SRGBColorSpace;
    setMipChain(map);
    const sprite = new THREE.Sprite(
      new THREE.SpriteMaterial({ map, transparent: true, depthTest: false, opacity: 0 }),
    );
    sprite.renderOrder = 40;
    sprite.visible = false;
    sprite.position.set(mesh.position.x, TOP + (trigger ? 0.2 : 0.12), mesh.position.z);
    this.controller.add(sprite);
    let gauge: THREE.Mesh | null = null;
    if (trigger) {
      // The gauge fills from the controller's outer edge inwards as the trigger is pulled.
      const out = Math.sign(mesh.position.x) || 1;
      const bar = new THREE.PlaneGeometry(0.16, 0.022);
      bar.translate(-0.08 * out, 0, 0);
      gauge = new THREE.Mesh(
        bar,
        new THREE.MeshBasicMaterial({ color: '#ff6b2b', transparent: true, opacity: 0.9 }),
      );
      gauge.rotation.x = -Math.PI / 2;
      gauge.position.set(mesh.position.x + 0.08 * out, TOP + 0.062, mesh.position.z);
      gauge.visible = false;
      this.controller.add(gauge);
    }
    return { sprite, gauge };
  }

  isAnimating(): boolean {
    return this.taps.left > 0 || this.taps.right > 0 || this.bounce > 0;
  }

  dispose(): void {
    disposeTree(this.group);
  }
}
