// Key bubbles over the 3D desk: a small label rises from each pressed key and fades once the key is
// let go. Each label is painted once into a texture; a few textures and bubbles are kept at most.

import * as THREE from 'three';
import { clamp, smoothstep } from './motion';
import { setMipChain } from './mipChain';

export const MAX_KEY_BUBBLES = 5;
const MAX_TEXTURES = 20;
const HEIGHT = 0.25;
const START_ABOVE = 0.14;
const RISE = 0.2;
const GROW = 0.12;
const LIFE = 1.2;
const FADE_FROM = 0.18;
const FADE_TO = 0.55;

/** Where a bubble is in its life: rise above its start, size factor and opacity; null once gone. */
export function bubbleLook(
  age: number,
  releasedFor: number | null,
): { rise: number; scale: number; opacity: number } | null {
  if (age >= LIFE) return null;
  let opacity = 1;
  if (releasedFor !== null) {
    if (releasedFor >= FADE_TO) return null;
    opacity = 1 - clamp((releasedFor - FADE_FROM) / (FADE_TO - FADE_FROM), 0, 1);
  }
  const scale = 0.72 + 0.28 * smoothstep(0, GROW, age);
  return { rise: RISE * age, scale, opacity };
}

/** The label as drawn: at most six characters (whole code points, so no emoji is cut in half). */
export function bubbleLabel(text: string): string {
  return Array.from(text).slice(0, 6).join('');
}

function paintLabel(label: string): HTMLCanvasElement {
  const c = document.createElement('canvas');
  const g = c.getContext('2d');
  const font = 'bold 48px sans-serif';
  let textW = 48 * label.length;
  if (g) {
    g.font = font;
    textW = g.measureText(label).width;
  }
  c.width = Math.ceil(Math.max(114, textW + 52));
  c.height = 110;
  if (!g) return c;
  const w = c.width,
    h = c.height,
    r = 24,
    inset = 3;
  g.beginPath();
  g.roundRect(inset, inset, w - 2 * inset, h - 2 * inset, r);
  g.fillStyle = '#fbfaf3';
  g.fill();
  g.lineWidth = 6;
  g.strokeStyle = '#24262e';
  g.stroke();
  g.font = font;
  g.fillStyle = '#181a20';
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText(label, w / 2, h / 2 + 2);
  return c;
}

interface Live {
  sprite: THREE.Sprite;
  key: string;
  start: THREE.Vector3;
  born: number;
  releasedAt: number | null;
  aspect: number;
}

export class KeyBubbles3D {
  readonly group = new THREE.Group();
  private readonly textures = new Map<string, { texture: THREE.CanvasTexture; aspect: number }>();
  private live: Live[] = [];

  get count(): number {
    return this.live.length;
  }

  private texture(label: string): { texture: THREE.CanvasTexture; aspect: number } {
    const hit = this.textures.get(label);
    if (hit) return hit;
    if (this.textures.size >= MAX_TEXTURES) {
      const [oldest, t] = this.textures.entries().next().value as [
        string,
        { texture: THREE.Texture },
      ];
      // A texture still shown by a bubble stays; it is dropped when that bubble goes.
      if (!this.live.some((b) => b.sprite.material.map === t.texture)) t.texture.dispose();
      this.textures.delete(oldest);
    }
    const canvas = paintLabel(label);
    const texture = new THREE.CanvasTexture(canvas);
    texture.colorSpace = THREE.SRGBColorSpace;
    setMipChain(texture);
    const made = { texture, aspect: canvas.width / canvas.height };
    this.textures.set(label, made);
    return made;
  }

  /** A bubble for a key pressed now, starting above the key's top (a world point). */
  add(text: string, key: string, keyTop: THREE.Vector3, now: number): void {
    const label = bubbleLabel(text);
    if (!label) return;
    while (this.live.length >= MAX_KEY_BUBBLES) this.remove(this.live[0]!);
    const { texture, aspect } = this.texture(label);
    const sprite = new THREE.Sprite(
      new THREE.SpriteMaterial({ map: texture, transparent: true, depthTest: false }),
    );
    sprite.renderOrder = 40;
    const start = keyTop.clone();
    start.y += START_ABOVE;
    this.group.add(sprite);
    const b: Live = { sprite, key, start, born: now, releasedAt: null, aspect };
    this.live.push(b);
    this.place(b, now);
  }

  /** The key was let go: its bubbles start to fade. */
  release(key: string, now: number): void {
    for (const b of this.live) if (b.key === key && b.releasedAt === null) b.releasedAt = now;
  }

  update(now: number, hidden: boolean): void {
    this.group.visible = !hidden;
    for (const b of [...this.live]) this.place(b, now);
  }

  private place(b: Live, now: number): void {
    const look = bubbleLook(now - b.born, b.releasedAt === null ? null : now - b.releasedAt);
    if (!look) {
      this.remove(b);
      return;
    }
    b.sprite.position.set(b.start.x, b.start.y + look.rise, b.start.z);
    b.sprite.scale.set(HEIGHT * b.aspect * look.scale, HEIGHT * look.scale, 1);
    b.sprite.material.opacity = look.opacity;
  }

  private remove(b: Live): void {
    this.group.remove(b.sprite);
    const map = b.sprite.material.map;
    b.sprite.material.dispose();
    this.live = this.live.filter((x) => x !== b);
    // A texture already evicted from the cache is freed with its last bubble.
    if (map && ![...this.textures.values()].some((t) => t.texture === map)) {
      if (!this.live.some((x) => x.sprite.material.map === map)) map.dispose();
    }
  }

  clear(): void {
    for (const b of [...this.live]) this.remove(b);
  }

  dispose(): void {
    this.clear();
    for (const t of this.textures.values()) t.texture.dispose();
    this.textures.clear();
  }
}
