// Floating effect sprites over the 3D cat (hearts, sparkles, "z", sneeze puffs, dust, the anger
// mark and dizzy stars). Each picture is drawn once into a small canvas texture and cached.

import * as THREE from 'three';
import { clamp, smoothstep } from './motion';
import { setMipChain } from './mipChain';

export type EffectPicture =
  'heart' | 'sparkle' | 'z' | 'think' | 'sneeze' | 'bang' | 'dust' | 'anger' | 'dizzyStar';

const SIZE = 128;

function star(g: CanvasRenderingContext2D, points: number, outer: number, inner: number): void {
  g.beginPath();
  for (let i = 0; i < points * 2; i++) {
    const r = i % 2 ? inner : outer;
    const a = (i * Math.PI) / points - Math.PI / 2;
    g.lineTo(64 + r * Math.cos(a), 64 + r * Math.sin(a));
  }
  g.closePath();
}

function fillStroke(
  g: CanvasRenderingContext2D,
  fill: string,
  width: number,
  stroke: string,
): void {
  g.fillStyle = fill;
  g.fill();
  g.lineWidth = width;
  g.strokeStyle = stroke;
  g.stroke();
}

/** How each picture is painted on its 128-pixel canvas. */
const PAINTERS: Record<EffectPicture, (g: CanvasRenderingContext2D) => void> = {
  heart: (g) => {
    g.beginPath();
    g.moveTo(64, 108);
    g.bezierCurveTo(14, 74, 10, 30, 40, 24);
    g.bezierCurveTo(54, 22, 62, 32, 64, 42);
    g.bezierCurveTo(66, 32, 74, 22, 88, 24);
    g.bezierCurveTo(118, 30, 114, 74, 64, 108);
    fillStroke(g, '#ffd23f', 7, '#8a5a00');
  },
  sparkle: (g) => {
    star(g, 8, 58, 18);
    fillStroke(g, '#fff6b0', 4, '#e0a800');
  },
  dizzyStar: (g) => {
    star(g, 5, 56, 24);
    fillStroke(g, '#ffd84a', 6, '#9a6b00');
  },
  bang: (g) => {
    star(g, 20, 60, 34);
    fillStroke(g, '#fff1c2', 5, '#c2410c');
  },
  z: (g) => {
    g.font = 'bold 96px sans-serif';
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.lineWidth = 12;
    g.strokeStyle = '#1c2030';
    g.strokeText('Z', 64, 68);
    g.fillStyle = '#ffffff';
    g.fillText('Z', 64, 68);
  },
  think: (g) => {
    for (const [x, y, r] of [
      [30, 96, 12],
      [52, 70, 18],
      [84, 40, 30],
    ] as const) {
      g.beginPath();
      g.arc(x, y, r, 0, Math.PI * 2);
      fillStroke(g, '#e9defc', 5, '#7c6aa6');
    }
  },
  sneeze: (g) => {
    g.beginPath();
    for (const [x, y, r] of [
      [48, 70, 30],
      [78, 62, 28],
      [66, 44, 24],
    ] as const) {
      g.moveTo(x + r, y);
      g.arc(x, y, r, 0, Math.PI * 2);
    }
    g.fillStyle = 'rgba(200, 232, 255, 0.95)';
    g.fill();
  },
  anger: (g) => {
    // Four arcs bowed away from the centre: the vein mark.
    g.lineCap = 'round';
    for (let i = 0; i < 4; i++) {
      g.save();
      g.translate(64, 64);
      g.rotate((i * Math.PI) / 2);
      g.beginPath();
      g.moveTo(10, -40);
      g.quadraticCurveTo(12, -12, 40, -10);
      g.lineWidth = 22;
      g.strokeStyle = '#1a0b0b';
      g.stroke();
      g.lineWidth = 12;
      g.strokeStyle = '#e3262f';
      g.stroke();
      g.restore();
    }
  },
  dust: (g) => {
    g.beginPath();
    g.arc(52, 70, 30, 0, Math.PI * 2);
    g.arc(80, 64, 24, 0, Math.PI * 2);
    g.fillStyle = 'rgba(190, 186, 178, 0.9)';
    g.fill();
  },
};

function paint(g: CanvasRenderingContext2D, kind: EffectPicture): void {
  g.lineJoin = 'round';
  PAINTERS[kind](g);
}

interface Live {
  sprite: THREE.Sprite;
  kind: EffectPicture;
  age: number;
  life: number;
  size: number;
  origin: THREE.Vector3;
  velocity: THREE.Vector3;
  seed: number;
}

/** The effect sprites of one scene: spawned at world points, animated and removed by age. */
export class Effects {
  constructor(private readonly random: () => number = Math.random) {}

  readonly group = new THREE.Group();
  private readonly textures = new Map<EffectPicture, THREE.Texture>();
  private live: Live[] = [];

  texture(kind: EffectPicture): THREE.Texture {
    let t = this.textures.get(kind);
    if (!t) {
      const c = document.createElement('canvas');
      c.width = c.height = SIZE;
      const g = c.getContext('2d');
      if (g) paint(g, kind);
      t = new THREE.CanvasTexture(c);
      t.colorSpace = THREE.SRGBColorSpace;
      setMipChain(t);
      this.textures.set(kind, t);
    }
    return t;
  }

  /** A sprite that the caller places and sizes every frame (anger mark, dizzy stars). */
  fixed(kind: EffectPicture): THREE.Sprite {
    const s = new THREE.Sprite(
      new THREE.SpriteMaterial({ map: this.texture(kind), transparent: true, depthTest: false }),
    );
    s.renderOrder = 44;
    s.visible = false;
    this.group.add(s);
    return s;
  }

  spawn(
    kind: EffectPicture,
    at: THREE.Vector3,
    velocity: THREE.Vector3,
    size: number,
    life: number,
  ): void {
    const sprite = new THREE.Sprite(
      new THREE.SpriteMaterial({ map: this.texture(kind), transparent: true, depthTest: false }),
    );
    sprite.renderOrder = 44;
    sprite.position.copy(at);
    this.group.add(sprite);
    this.live.push({
      sprite,
      kind,
      age: 0,
      life,
      size,
      origin: at.clone(),
      velocity: velocity.clone(),
      seed: this.random() * 6.28,
    });
    this.place(this.live[this.live.length - 1]!);
  }

  get count(): number {
    return this.live.length;
  }

  /** Live effects of any other picture than `kind`. */
  countBesides(kind: EffectPicture): number {
    let n = 0;
    for (const e of this.live) if (e.kind !== kind) n++;
    return n;
  }

  update(dt: number): void {
    for (const e of this.live) {
      e.age += dt;
      if (e.kind === 'sneeze') e.velocity.multiplyScalar(Math.exp(-3.5 * dt));
      else if (e.kind === 'dust') e.velocity.multiplyScalar(Math.exp(-3.2 * dt));
      e.origin.addScaledVector(e.velocity, dt);
      this.place(e);
    }
    const done = this.live.filter((e) => e.age >= e.life);
    for (const e of done) {
      this.group.remove(e.sprite);
      e.sprite.material.dispose();
    }
    if (done.length) this.live = this.live.filter((e) => e.age < e.life);
  }

  private place(e: Live): void {
    const t = clamp(e.age / e.life, 0, 1);
    let dx = 0,
      scale = 1,
      opacity = 1;
    switch (e.kind) {
      case 'z':
        dx = 0.08 * Math.sin(2.2 * Math.PI * t) + 0.14 * t;
        scale = 0.65 + 0.65 * t;
        opacity = smoothstep(0, 0.18, t) * (1 - smoothstep(0.62, 1, t));
        break;
      case 'think':
        dx = 0.05 * Math.sin(1.8 * Math.PI * t) + 0.06 * t;
        scale = 0.62 + 0.48 * smoothstep(0, 0.24, t) + 0.14 * t;
        opacity = 1 - smoothstep(0.65, 1, t);
        break;
      case 'heart':
        dx = 0.09 * Math.sin(2.8 * Math.PI * t + e.seed);
        scale = (0.65 + 0.45 * smoothstep(0, 0.18, t)) * (1 - 0.15 * t);
        opacity = 1 - smoothstep(0.66, 1, t);
        break;
      case 'sparkle':
        scale = 0.45 + 0.75 * Math.sin(Math.PI * t);
        opacity = Math.sin(Math.PI * t);
        break;
      case 'sneeze':
        scale = 0.6 + 0.8 * t;
        opacity = 0.9 * (1 - t);
        break;
      case 'bang':
        scale = 0.55 + 0.65 * smoothstep(0, 0.4, t);
        opacity = 1 - smoothstep(0.35, 1, t);
        break;
      default:
        scale = 0.8 + 0.9 * t;
        opacity = 0.85 * (1 - t);
    }
    e.sprite.position.set(e.origin.x + dx, e.origin.y, e.origin.z);
    e.sprite.scale.setScalar(e.size * scale);
    e.sprite.material.opacity = opacity;
  }

  /** Removes every moving effect; the cached pictures stay. */
  clear(): void {
    for (const e of this.live) {
      this.group.remove(e.sprite);
      e.sprite.material.dispose();
    }
    this.live = [];
  }

  dispose(): void {
    this.clear();
    for (const t of this.textures.values()) t.dispose();
    this.textures.clear();
  }
}
