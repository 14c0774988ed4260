// Private typing on the 3D desk: how far the cover has closed, when the last hidden key came (the
// paws over the eyes flinch at it), and the plate over the keys that says they are hidden.

import * as THREE from 'three';
import {
  PRIVACY_TEXT_COLOUR,
  PrivacyClosing,
  privacyFlinch,
  privacyLabel,
} from '../shared/privacy';
import type { Desk } from './desk3d';

const PLATE_W = 512;
const PLATE_H = 160;
const TEXT_PX = 34;
const TEXT_MIN_PX = 18;
const TEXT_ROOM = 468;
/** How long the covering paws flinch after a hidden key, in seconds. */
const FLINCH_S = 0.28;
/** A hidden key keeps the frames coming this long, in seconds. */
const KEY_ACTIVE_S = 0.5;

/** The plate's text size for a label `width34` pixels wide at the full size: shrunk to fit. */
export function plateFontPx(width34: number): number {
  if (!(width34 > TEXT_ROOM)) return TEXT_PX;
  return Math.max(TEXT_MIN_PX, Math.floor((TEXT_PX * TEXT_ROOM) / width34));
}

function paintPlate(canvas: HTMLCanvasElement, label: string): void {
  const g = canvas.getContext('2d');
  if (!g) return;
  g.clearRect(0, 0, PLATE_W, PLATE_H);
  g.beginPath();
  g.roundRect(3, 3, PLATE_W - 6, PLATE_H - 6, 22);
  g.fillStyle = 'rgba(15, 20, 32, 0.88)';
  g.fill();
  g.lineWidth = 6;
  g.strokeStyle = 'rgba(244, 114, 182, 0.65)';
  g.stroke();
  g.font = `bold ${TEXT_PX}px sans-serif`;
  const px = plateFontPx(g.measureText(label).width);
  g.font = `bold ${px}px sans-serif`;
  g.fillStyle = PRIVACY_TEXT_COLOUR;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText(label, PLATE_W / 2, PLATE_H / 2, TEXT_ROOM);
}

type PlateDesk = Pick<Desk, 'board' | 'metrics'>;

/** The plate over the keys, lying on the board just above the key tops, drawn over everything. */
export class PrivacyPlate3D {
  readonly mesh: THREE.Mesh;
  /** The text painted on the plate; null before the first. */
  label: string | null = null;
  private readonly canvas: HTMLCanvasElement;
  private readonly texture: THREE.CanvasTexture;
  private readonly material: THREE.MeshBasicMaterial;

  constructor() {
    this.canvas = document.createElement('canvas');
    this.canvas.width = PLATE_W;
    this.canvas.height = PLATE_H;
    this.texture = new THREE.CanvasTexture(this.canvas);
    this.texture.colorSpace = THREE.SRGBColorSpace;
    this.material = new THREE.MeshBasicMaterial({
      map: this.texture,
      transparent: true,
      opacity: 0,
      depthTest: false,
      depthWrite: false,
    });
    const geometry = new THREE.PlaneGeometry(1, 1).rotateX(-Math.PI / 2);
    this.mesh = new THREE.Mesh(geometry, this.material);
    this.mesh.renderOrder = 30;
    this.mesh.visible = false;
  }

  /** Paints `text` unless it is the text shown; true when it painted. */
  setLabel(text: string): boolean {
    if (text === this.label) return false;
    this.label = text;
    paintPlate(this.canvas, text);
    this.texture.needsUpdate = true;
    return true;
  }

  /** Lays the plate over the board `m` at `opacity`; it shows above 0.02. */
  show(opacity: number, m: { width: number; depth: number; bodyH: number; capH: number }): void {
    this.mesh.visible = opacity > 0.02;
    if (!this.mesh.visible) return;
    this.material.opacity = opacity;
    this.mesh.scale.set(m.width - 0.08, 1, m.depth - 0.08);
    this.mesh.position.set(0, m.bodyH + 0.008 + m.capH + 0.025, 0);
  }

  dispose(): void {
    this.mesh.removeFromParent();
    this.mesh.geometry.dispose();
    this.material.dispose();
    this.texture.dispose();
  }
}

/** Private typing on the seated cat's desk. */
export class Privacy3D {
  readonly closing = new PrivacyClosing();
  readonly plate = new PrivacyPlate3D();
  /** When the last hidden key came, on the engine's clock (seconds). */
  private lastKeyAt = -Infinity;

  constructor(private readonly desk: PlateDesk) {
    desk.board.add(this.plate.mesh);
  }

  /** How far the cover has closed, 0..1. */
  get amount(): number {
    return this.closing.amount;
  }

  /** Turns privacy on or off; the plate names `catId`'s text as it comes up. */
  set(on: boolean, catId: string | null | undefined): void {
    if (on && !this.closing.on) this.syncLabel(catId);
    this.closing.on = on;
  }

  /** Re-paints the plate's text for the page's language and `catId`; true when it changed. */
  syncLabel(catId: string | null | undefined): boolean {
    return this.plate.setLabel(privacyLabel(catId));
  }

  /** A hidden key at `time`: the paws flinch, and the body gives a small bounce unless mostly out of view. */
  keystroke(
    time: number,
    mood: { peek: number; springs: { squash: { kick(v: number): void } } },
  ): void {
    this.lastKeyAt = time;
    if (mood.peek <= 0.8) mood.springs.squash.kick(0.22 * (1 - mood.peek));
  }

  /** The covering paws' flinch at `time`, 0..1. */
  flinch(time: number): number {
    return privacyFlinch(time - this.lastKeyAt, FLINCH_S);
  }

  /** The cover still moves, or a hidden key came a moment ago. */
  moving(time: number): boolean {
    return this.closing.moving || (this.closing.on && time - this.lastKeyAt < KEY_ACTIVE_S);
  }

  step(dt: number): void {
    this.closing.step(dt);
    this.plate.show(this.closing.amount, this.desk.metrics());
  }

  dispose(): void {
    this.plate.dispose();
  }
}
