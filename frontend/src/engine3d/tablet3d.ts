// The drawing tablet on the 3D desk: a dark slate with its active area, express keys and status
// light, and a pen that draws fading strokes while the button is held and lies down when unused.

import * as THREE from 'three';
import { disposeTree, propMaterial } from './accessories';
import { clamp, ease } from './motion';

const AREA_W = 0.4;
const AREA_D = 0.36;
const AREA_X = 0.055;
const TOP = 0.03;
const LIFE = 1.35;
const MAX_POINTS = 72;

export interface StrokePoint {
  u: number;
  v: number;
  t: number;
  /** Starts a new stroke. */
  start: boolean;
}

/** Adds a pen point when it moved at least 0.012 of the area; drops old and surplus points. */
export function addStrokePoint(
  pts: StrokePoint[],
  u: number,
  v: number,
  now: number,
  start: boolean,
): void {
  const last = pts[pts.length - 1];
  if (!start && last && Math.hypot(u - last.u, v - last.v) < 0.012) return;
  pts.push({ u, v, t: now, start: start || !last });
  trimStroke(pts, now);
}

export function trimStroke(pts: StrokePoint[], now: number): void {
  while (pts.length && (now - pts[0]!.t > 1.38 || pts.length > MAX_POINTS)) pts.shift();
}

export class Tablet3D {
  readonly group = new THREE.Group();
  readonly pen = new THREE.Group();
  readonly points: StrokePoint[] = [];
  private readonly light: THREE.ShaderMaterial;
  private readonly ring: THREE.ShaderMaterial;
  private readonly canvas: HTMLCanvasElement | null = null;
  private readonly texture: THREE.CanvasTexture | null = null;
  private readonly hit = new THREE.Color('#d4f044');
  private hitCss = '#d4f044';
  /** The pen over the active area (0..1 each way), its height and lean. */
  private readonly penAt = { u: 0.5, v: 0.5, up: 0 };
  private target = { u: 0.5, v: 0.5 };
  private drawing = false;
  private click = 0;
  private dirty = true;

  constructor() {
    const slate = new THREE.Mesh(
      new THREE.BoxGeometry(0.56, 0.03, 0.44),
      propMaterial('#1b1d24', { specular: 0.3, rim: 0.18, power: 26, rimColour: '#292d38' }),
    );
    slate.position.y = TOP / 2;
    this.group.add(slate);
    if (typeof document !== 'undefined') {
      const c = document.createElement('canvas');
      c.width = 256;
      c.height = 230;
      this.canvas = c;
      this.texture = new THREE.CanvasTexture(c);
      this.texture.colorSpace = THREE.SRGBColorSpace;
    }
    const area = new THREE.Mesh(
      new THREE.PlaneGeometry(AREA_W, AREA_D),
      propMaterial('#353a48', { specular: 0.1, rim: 0.05, power: 12, map: this.texture }),
    );
    area.rotation.x = -Math.PI / 2;
    area.position.set(AREA_X, TOP + 0.001, 0);
    this.group.add(area);
    for (let i = 0; i < 4; i++) {
      const key = new THREE.Mesh(
        new THREE.BoxGeometry(0.05, 0.01, 0.05),
        propMaterial('#4d5466', { specular: 0.2, rim: 0.1, power: 20 }),
      );
      key.position.set(-0.22, TOP + 0.004, -0.12 + 0.08 * i);
      this.group.add(key);
    }
    this.light = propMaterial('#4a5264', { specular: 0, rim: 0.1, power: 8 });
    const light = new THREE.Mesh(new THREE.CylinderGeometry(0.01, 0.01, 0.006, 12), this.light);
    light.position.set(-0.22, TOP + 0.003, 0.19);
    this.group.add(light);
    // The pen: a slim barrel along its local y, the nib at the origin.
    const barrel = new THREE.Mesh(
      new THREE.CylinderGeometry(0.014, 0.01, 0.3, 12).translate(0, 0.16, 0),
      propMaterial('#2a2e38', { specular: 0.5, rim: 0.2, power: 30 }),
    );
    const nib = new THREE.Mesh(
      new THREE.ConeGeometry(0.01, 0.02, 10).rotateX(Math.PI),
      propMaterial('#c9ccd6', { specular: 0.4, rim: 0.2, power: 30 }),
    );
    nib.position.y = 0.008;
    this.ring = propMaterial('#d4f044', { specular: 0.3, rim: 0.2, power: 26 });
    const ring = new THREE.Mesh(new THREE.CylinderGeometry(0.0155, 0.0155, 0.02, 12), this.ring);
    ring.position.y = 0.09;
    this.pen.add(barrel, nib, ring);
    this.group.add(this.pen);
    this.group.rotation.set(0.055, 0.04, 0);
    this.group.visible = false;
  }

  setAccent(hit: string): void {
    this.hitCss = hit;
    this.hit.set(hit);
    (this.ring.uniforms.colour!.value as THREE.Color).set(hit);
    this.dirty = true;
  }

  /** The pointer on the screen (fractions) steers the pen over the active area. */
  setPointer(x: number, y: number): void {
    this.target = { u: clamp(x, 0, 1), v: clamp(y, 0, 1) };
  }

  /** Where the mousing paw holds the pen: just above its nib, in world space. */
  penGripWorld(out: THREE.Vector3): THREE.Vector3 {
    this.pen.updateWorldMatrix(true, false);
    return this.pen.localToWorld(out.set(0, 0.07, 0));
  }

  update(dt: number, now: number, mousing: boolean, button: boolean, privacy: number): void {
    const p = this.penAt;
    const inUse = mousing && privacy < 0.2;
    const goal = inUse ? this.target : { u: 0.5, v: 0.5 };
    const k = ease(inUse ? 14 : 1.4, dt);
    const du = (goal.u - p.u) * k;
    const dv = (goal.v - p.v) * k;
    p.u += du;
    p.v += dv;
    p.up += ((inUse ? 1 : 0) - p.up) * ease(6, dt);
    const drawing = inUse && button;
    if (drawing) addStrokePoint(this.points, p.u, p.v, now, !this.drawing);
    if (drawing !== this.drawing) this.click = 1;
    this.drawing = drawing;
    trimStroke(this.points, now);
    this.click = Math.max(0, this.click - 3 * dt);
    const x = AREA_X + (p.u - 0.5) * AREA_W;
    const z = (p.v - 0.5) * AREA_D;
    this.pen.position.set(x, TOP + 0.004 + (drawing ? 0 : 0.02 * p.up), z);
    // Lying down on the slate when unused, upright and leaning with its speed in use.
    const speed = clamp(Math.hypot(du, dv) / Math.max(dt, 1e-3), 0, 3);
    this.pen.rotation.set(
      (1 - p.up) * 1.32 + p.up * (0.12 + 0.05 * speed),
      (1 - p.up) * 0.48,
      (1 - p.up) * -1.32 + p.up * -0.18,
    );
    (this.light.uniforms.colour!.value as THREE.Color).set('#4a5264').lerp(this.hit, this.click);
    if (this.points.length || this.dirty) this.paint(now);
  }

  /** Corner marks and the strokes, each segment twice: a wide soft line and a narrow bright one. */
  private paint(now: number): void {
    this.dirty = this.points.length > 0;
    const c = this.canvas;
    const g = c?.getContext('2d');
    if (!c || !g || !this.texture) return;
    g.fillStyle = '#353a48';
    g.fillRect(0, 0, c.width, c.height);
    g.strokeStyle = 'rgba(218, 226, 245, 0.34)';
    g.lineWidth = 3;
    const m = 10,
      l = 22;
    for (const [x, y, sx, sy] of [
      [m, m, 1, 1],
      [c.width - m, m, -1, 1],
      [m, c.height - m, 1, -1],
      [c.width - m, c.height - m, -1, -1],
    ] as const) {
      g.beginPath();
      g.moveTo(x, y + sy * l);
      g.lineTo(x, y);
      g.lineTo(x + sx * l, y);
      g.stroke();
    }
    g.lineCap = 'round';
    g.strokeStyle = this.hitCss;
    const pts = this.points;
    for (const [width, alpha] of [
      [9.5, 0.42],
      [4.2, 0.96],
    ] as const) {
      g.lineWidth = width;
      for (let i = 1; i < pts.length; i++) {
        const a = pts[i - 1]!,
          b = pts[i]!;
        if (b.start) continue;
        g.globalAlpha = alpha * clamp(1 - (now - b.t) / LIFE, 0, 1);
        g.beginPath();
        g.moveTo(a.u * c.width, a.v * c.height);
        g.lineTo(b.u * c.width, b.v * c.height);
        g.stroke();
      }
    }
    g.globalAlpha = 1;
    this.texture.needsUpdate = true;
  }

  isAnimating(): boolean {
    return this.points.length > 0 || this.click > 0;
  }

  dispose(): void {
    this.texture?.dispose();
    disposeTree(this.group);
  }
}
