// The treat pouch the 3D cat licks: a flattened tube printed with the flavour's label, a crimped
// end that widens as it empties, a nozzle with its cap and a blob of purée, and a flavour charm.

import * as THREE from 'three';
import type { TreatFlavor } from '../sound/flavors';
import { disposeTree, propMaterial } from './accessories';
import { clamp } from './motion';
import { setMipChain } from './mipChain';

/** The purée specks' generator: the same flavour always scatters the same specks. */
export function pureeSpecks(
  flavorId: string,
  count = 64,
): { x: number; y: number; rx: number; ry: number; rot: number; alpha: number; hi: boolean }[] {
  let s = (137 * (flavorId.charCodeAt(0) || 0) + 19) % 2147483647;
  const next = () => (s = (s * 16807) % 2147483647) / 2147483647;
  return Array.from({ length: count }, (_, i) => ({
    x: next() * 128,
    y: next() * 128,
    rx: 1.5 + next() * 4,
    ry: 1 + next() * 2.5,
    rot: next() * Math.PI,
    alpha: 0.14 + next() * 0.16,
    hi: i % 3 === 2,
  }));
}

function star(g: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  g.beginPath();
  for (let i = 0; i < 10; i++) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const rr = i % 2 ? r * 0.45 : r;
    g.lineTo(x + rr * Math.cos(a), y + rr * Math.sin(a));
  }
  g.closePath();
  g.fill();
}

/** One motif per flavour on the label's badge. */
function badgeMotif(g: CanvasRenderingContext2D, f: TreatFlavor, x: number, y: number): void {
  g.fillStyle = f.tubeDark;
  if (f.id === 'chicken') {
    g.beginPath();
    g.ellipse(x - 8, y - 6, 30, 22, -0.5, 0, Math.PI * 2);
    g.fill();
    g.fillStyle = '#fffaf0';
    g.fillRect(x + 14, y + 6, 28, 9);
    g.beginPath();
    g.arc(x + 44, y + 5, 7, 0, Math.PI * 2);
    g.arc(x + 44, y + 16, 7, 0, Math.PI * 2);
    g.fill();
  } else if (f.id === 'lobster') {
    for (let i = 0; i < 4; i++) {
      g.beginPath();
      g.ellipse(x - 24 + 15 * i, y, 10, 17 - 2 * i, 0, 0, Math.PI * 2);
      g.fill();
    }
    g.beginPath();
    g.moveTo(x + 32, y);
    g.lineTo(x + 50, y - 16);
    g.lineTo(x + 50, y + 16);
    g.fill();
  } else {
    g.fillStyle = f.id === 'salmon' ? '#f97316' : f.tubeDark;
    g.beginPath();
    g.ellipse(x - 6, y, 34, 18, 0, 0, Math.PI * 2);
    g.fill();
    g.beginPath();
    g.moveTo(x + 22, y);
    g.lineTo(x + 46, y - 18);
    g.lineTo(x + 46, y + 18);
    g.fill();
    g.fillStyle = '#ffffff';
    g.beginPath();
    g.arc(x - 26, y - 4, 4, 0, Math.PI * 2);
    g.fill();
  }
}

/** The pouch's printed label, 512 × 512, from the flavour's colours. */
export function paintPouchLabel(g: CanvasRenderingContext2D, f: TreatFlavor): void {
  const W = 512;
  g.fillStyle = f.pouchBase;
  g.fillRect(0, 0, W, W);
  // Top band with diagonal sheen stripes.
  g.fillStyle = f.tubePrimary;
  g.fillRect(0, 0, W, 150);
  g.save();
  g.beginPath();
  g.rect(0, 0, W, 150);
  g.clip();
  g.strokeStyle = f.tubeLight;
  g.globalAlpha = 0.35;
  g.lineWidth = 14;
  for (let x = -150; x < W + 150; x += 46) {
    g.beginPath();
    g.moveTo(x, 150);
    g.lineTo(x + 150, 0);
    g.stroke();
  }
  g.restore();
  // Stripe bands.
  g.fillStyle = f.stripeColor;
  g.fillRect(0, 258, W, 18);
  g.fillRect(0, 441, W, 18);
  // The label panel with the short name, and the English label between two stars.
  g.fillStyle = '#fffdf8';
  g.beginPath();
  g.roundRect(156, 40, 200, 206, 22);
  g.fill();
  g.fillStyle = f.tubeDark;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.font = 'bold 50px sans-serif';
  g.fillText(f.shortName, 256, 112, 180);
  g.font = 'bold 30px sans-serif';
  g.fillText(f.labelEn, 256, 186, 130);
  star(g, 172, 186, 9);
  star(g, 340, 186, 9);
  // The oval badge with the flavour's drawing.
  g.fillStyle = f.tubeLight;
  g.beginPath();
  g.ellipse(256, 356, 110, 66, 0, 0, Math.PI * 2);
  g.fill();
  g.lineWidth = 6;
  g.strokeStyle = f.tubeDark;
  g.stroke();
  badgeMotif(g, f, 256, 356);
  // Crimp strips.
  g.fillStyle = 'rgba(0, 0, 0, 0.08)';
  g.fillRect(W * 0.25 - 5, 0, 10, W);
  g.fillRect(W * 0.75 - 5, 0, 10, W);
}

function paintPuree(g: CanvasRenderingContext2D, f: TreatFlavor): void {
  g.fillStyle = f.pureeColor;
  g.fillRect(0, 0, 128, 128);
  for (const s of pureeSpecks(f.id)) {
    g.globalAlpha = s.alpha;
    g.fillStyle = s.hi ? f.pureeHighlight : f.pureeSpeck;
    g.beginPath();
    g.ellipse(s.x, s.y, s.rx, s.ry, s.rot, 0, Math.PI * 2);
    g.fill();
  }
  g.globalAlpha = 1;
}

function canvasTexture(size: number, paint: (g: CanvasRenderingContext2D) => void) {
  if (typeof document === 'undefined') return null;
  const c = document.createElement('canvas');
  c.width = c.height = size;
  const g = c.getContext('2d');
  if (!g) return null;
  paint(g);
  const t = new THREE.CanvasTexture(c);
  t.colorSpace = THREE.SRGBColorSpace;
  t.anisotropy = 4;
  setMipChain(t);
  return t;
}

const UP = new THREE.Vector3(0, 1, 0);

/** Where the pouch is and how it looks this frame. */
export interface PouchPose {
  pos: THREE.Vector3;
  axis: THREE.Vector3;
  amount: number;
  pop: number;
  /** The purée blob's scale. */
  blob: number;
}

export class Pouch3D {
  readonly group = new THREE.Group();
  private readonly body: THREE.Mesh;
  private readonly crimp: THREE.Mesh;
  private readonly blob: THREE.Mesh;
  private readonly bodyMaterial = propMaterial('#f5efe4', { specular: 0.3, rim: 0.22, power: 26 });
  private readonly crimpMaterial = propMaterial('#bf4c54', { specular: 0.3, rim: 0.2, power: 26 });
  private readonly blobMaterial = propMaterial('#dbb592', { specular: 0.5, rim: 0.2, power: 30 });
  private charm = new THREE.Group();
  private flavorId = '';
  private readonly labels = new Map<string, THREE.Texture>();
  private readonly purees = new Map<string, THREE.Texture>();

  constructor() {
    // Local +y runs from the nozzle (at the origin) towards the crimped end.
    // Turned half a turn so that the label's middle faces forward.
    const body = new THREE.CylinderGeometry(0.07, 0.088, 1, 28, 1, false, Math.PI);
    body.translate(0, 0.5, 0);
    this.body = new THREE.Mesh(body, this.bodyMaterial);
    this.body.position.y = 0.076;
    const crimp = new THREE.CylinderGeometry(0.028, 0.028, 0.195, 14);
    crimp.rotateZ(Math.PI / 2);
    this.crimp = new THREE.Mesh(crimp, this.crimpMaterial);
    const nozzle = new THREE.Mesh(
      new THREE.CylinderGeometry(0.068, 0.042, 0.072, 20).translate(0, 0.04, 0),
      this.crimpMaterial,
    );
    const cap = new THREE.Mesh(
      new THREE.CylinderGeometry(0.046, 0.046, 0.016, 20),
      propMaterial('#fffaf0', { specular: 0.2, rim: 0.2, power: 20 }),
    );
    cap.position.y = 0.003;
    this.blob = new THREE.Mesh(new THREE.SphereGeometry(0.036, 16, 12), this.blobMaterial);
    this.blob.position.y = -0.02;
    this.body.scale.z = 0.44;
    this.crimp.scale.z = 0.44;
    nozzle.scale.z = 0.7;
    this.group.add(this.body, this.crimp, nozzle, cap, this.blob, this.charm);
    this.group.visible = false;
  }

  /** Recolours and relabels the pouch for a flavour, building its textures once. */
  setFlavor(f: TreatFlavor): void {
    if (f.id === this.flavorId) return;
    this.flavorId = f.id;
    let label = this.labels.get(f.id);
    if (!label) {
      label = canvasTexture(512, (g) => paintPouchLabel(g, f)) ?? undefined;
      if (label) this.labels.set(f.id, label);
    }
    let puree = this.purees.get(f.id);
    if (!puree) {
      puree = canvasTexture(128, (g) => paintPuree(g, f)) ?? undefined;
      if (puree) this.purees.set(f.id, puree);
    }
    const bu = this.bodyMaterial.uniforms;
    bu.map!.value = label ?? null;
    bu.hasMap!.value = label ? 1 : 0;
    (bu.colour!.value as THREE.Color).set(f.pouchBase);
    (this.crimpMaterial.uniforms.colour!.value as THREE.Color).set(f.tubePrimary);
    const pu = this.blobMaterial.uniforms;
    pu.map!.value = puree ?? null;
    pu.hasMap!.value = puree ? 1 : 0;
    (pu.colour!.value as THREE.Color).set(f.pureeColor);
    this.buildCharm(f);
  }

  /** The flavour's charm at the crimped end: a drumstick, a lobster tail or a fish tail. */
  private buildCharm(f: TreatFlavor): void {
    this.group.remove(this.charm);
    disposeTree(this.charm);
    const c = new THREE.Group();
    const look = { specular: 0.3, rim: 0.25, power: 26 };
    if (f.id === 'chicken') {
      const meat = new THREE.Mesh(
        new THREE.SphereGeometry(0.05, 14, 10),
        propMaterial('#c9803a', look),
      );
      meat.scale.set(1, 1.3, 0.8);
      meat.position.y = 0.05;
      const bone = new THREE.Mesh(
        new THREE.CylinderGeometry(0.012, 0.012, 0.06, 8),
        propMaterial('#fffaf0', look),
      );
      bone.position.y = -0.02;
      c.add(meat, bone);
    } else if (f.id === 'lobster') {
      const red = propMaterial('#d8432f', look);
      for (let i = 0; i < 3; i++) {
        const seg = new THREE.Mesh(new THREE.SphereGeometry(0.034 - 0.005 * i, 12, 8), red);
        seg.scale.set(1.2, 0.7, 0.8);
        seg.position.y = 0.03 + 0.04 * i;
        c.add(seg);
      }
      for (const s of [-1, 1]) {
        const claw = new THREE.Mesh(new THREE.SphereGeometry(0.026, 10, 8), red);
        claw.scale.set(0.7, 1.3, 0.7);
        claw.position.set(0.05 * s, 0.13, 0);
        c.add(claw);
      }
    } else {
      const colour = f.id === 'salmon' ? '#f97316' : f.tubePrimary;
      const m = propMaterial(colour, look);
      const shape = new THREE.Shape();
      shape.moveTo(0, 0);
      shape.lineTo(-0.06, 0.09);
      shape.quadraticCurveTo(0, 0.06, 0.06, 0.09);
      shape.closePath();
      const tail = new THREE.Mesh(
        new THREE.ExtrudeGeometry(shape, { depth: 0.012, bevelEnabled: false }),
        m,
      );
      tail.position.z = -0.006;
      const fin = new THREE.Mesh(new THREE.ConeGeometry(0.022, 0.05, 8), m);
      fin.position.set(0.04, 0.02, 0);
      fin.rotation.z = -0.9;
      c.add(tail, fin);
    }
    this.charm = c;
    this.group.add(c);
  }

  update(p: PouchPose): void {
    this.group.visible = p.pop >= 0.005;
    if (!this.group.visible) return;
    const a = clamp(p.amount, 0.12, 1);
    const len = 0.24 + 0.52 * a;
    this.group.position.copy(p.pos);
    this.group.quaternion.setFromUnitVectors(UP, p.axis);
    this.group.scale.setScalar(p.pop);
    this.body.scale.y = len;
    const end = 0.076 + len;
    this.crimp.position.y = end;
    this.crimp.scale.x = 1 + 0.62 * (1 - a);
    this.charm.position.y = end + 0.02;
    this.blob.visible = p.amount > 0;
    this.blob.scale.setScalar(p.blob);
  }

  /** Frees the flavour textures; they are painted again when a treat next shows. */
  releaseTextures(): void {
    for (const t of [...this.labels.values(), ...this.purees.values()]) t.dispose();
    this.labels.clear();
    this.purees.clear();
    this.flavorId = '';
  }

  dispose(): void {
    this.releaseTextures();
    disposeTree(this.group);
  }
}
