// The 3D desk in front of the cat: a keyboard in the chosen layout whose keys sink and glow, and a
// mouse beside it. It also tells the cat where each key's top is, clamped to what a paw can reach.

import * as THREE from 'three';
import { RoundedBoxGeometry } from 'three/examples/jsm/geometries/RoundedBoxGeometry.js';
import {
  KEYBOARD_COLORS,
  TRACKPAD_DEPTH_RATIO,
  TRACKPAD_USABLE,
  TrackpadModel,
  type PadPoint,
} from '../models/inputModels';
import {
  type KeyDef,
  type LayoutId,
  getLayout,
  keyForCode,
  keyRowY,
  normalizeLayoutId,
} from '../models/keyboardLayouts';
import { clamp, ease } from './motion';
import { setMipChain } from './mipChain';
import { plainStandard } from './deskColours3d';
import { DeskMouse3D, type MouseStyle } from './deskMouse3d';

export type Orientation = 'cat' | 'viewer';

/** A keyboard as the settings give it: unchecked values fall back as `rebuildBoard` says. */
export interface BoardConfig {
  layout: unknown;
  orientation: unknown;
  white: unknown;
}

/** Key pitch and heights of a board. */
export function boardMetrics(layout: LayoutId) {
  const l = getLayout(layout);
  const mac = layout === 'macbook';
  const d = layout === '108' ? 0.122 : layout === '98' ? 0.134 : 0.15;
  return {
    d,
    cap: d * (mac ? 0.92 : 0.87),
    width: l.totalUnits * d + 0.14,
    depth: l.totalRows * d + 0.14,
    bodyH: mac ? 0.042 : 0.112,
    capH: mac ? 0.016 : layout === '108' ? 0.048 : layout === '98' ? 0.052 : 0.056,
    pawZLimit: (1.55 - 0.5 * l.totalRows) * d,
  };
}

export interface DeskKey {
  spec: KeyDef;
  index: number;
  x: number;
  z: number;
  sx: number;
  sz: number;
  down: boolean;
  depth: number;
  glow: number;
}

/** Board-space centre and footprint of a key. */
export function keyPlacement(spec: KeyDef, layout: LayoutId, orientation: Orientation) {
  const l = getLayout(layout);
  const m = boardMetrics(layout);
  let u = spec.uStart + spec.uWidth / 2;
  let v = keyRowY(spec) + (spec.rowSpan ?? 1) / 2;
  if (orientation === 'cat') {
    u = l.totalUnits - u;
    v = l.totalRows - v;
  }
  return {
    x: (u - l.totalUnits / 2) * m.d,
    z: (v - l.totalRows / 2) * m.d,
    sx: Math.max(0.06, spec.uWidth * m.d - (m.d - m.cap)),
    sz: Math.max(0.06, (spec.rowSpan ?? 1) * m.d - (m.d - m.cap)),
  };
}

/** Where a paw (side −1 viewer-left, +1 right) strikes a key, in board space, and how deep. */
export function pawStrikePoint(
  key: { x: number; z: number } | null,
  side: number,
  width: number,
  zLimit: number,
) {
  if (!key) return { x: 0.26 * side, z: 0.9, clamped: true, board: false };
  const a = Math.max(0.4, width / 2 - 0.12);
  const lo = Math.max(-a, side < 0 ? -1.1 : -0.42);
  const hi = Math.min(a, side < 0 ? -0.06 : 0.76);
  const x = clamp(key.x, lo, hi);
  const z = Math.max(key.z, zLimit);
  return { x, z, clamped: x !== key.x || z !== key.z, board: true };
}

function frustumGeometry(): THREE.BufferGeometry {
  // A keycap: a four-sided frustum, bottom half-diagonal √½, top 0.8 of it, turned 45°.
  const g = new THREE.CylinderGeometry(
    Math.SQRT1_2 * 0.8,
    Math.SQRT1_2,
    1,
    4,
    1,
    false,
    Math.PI / 4,
  );
  g.translate(0, 0.5, 0);
  return g.toNonIndexed();
}

const LEGEND_INK = '#2b2d34';
export const TRACKPAD_W = 0.75;
export const TRACKPAD_D = TRACKPAD_W * TRACKPAD_DEPTH_RATIO;
export const MAX_CONTACT_DOTS = 16;
const CELL = 96;

export class Desk {
  readonly group = new THREE.Group();
  readonly board = new THREE.Group();
  readonly trackpad = new THREE.Group();
  readonly pad = new TrackpadModel();
  private readonly padSurface = new THREE.Group();
  private readonly dots: THREE.Mesh[] = [];
  private padSink = 0;
  layout: LayoutId = '65';
  orientation: Orientation = 'cat';
  white = false;
  keys = new Map<string, DeskKey>();
  private keyList: DeskKey[] = [];
  private readonly animating = new Set<DeskKey>();
  private chassis: THREE.Mesh[] = [];
  private caps: THREE.InstancedMesh | null = null;
  private tops: THREE.InstancedMesh | null = null;
  private atlas: THREE.CanvasTexture | null = null;
  private readonly hit = new THREE.Color('#d4f044');
  private readonly rightHit = new THREE.Color('#ff7b3b');
  private readonly tmpM = new THREE.Matrix4();
  private readonly tmpC = new THREE.Color();
  private built = '';
  private readonly shadowTex: THREE.Texture | null;
  readonly shadows: THREE.Mesh[] = [];
  private boardShadow: THREE.Mesh | null = null;
  private readonly mouseModel: DeskMouse3D;
  readonly mouse: THREE.Group;

  constructor(
    shadowTexture: THREE.Texture | null,
    board: BoardConfig = { layout: '65', orientation: 'cat', white: false },
  ) {
    this.shadowTex = shadowTexture;
    this.mouseModel = new DeskMouse3D(shadowTexture, this.shadows);
    this.mouse = this.mouseModel.group;
    this.board.position.set(0.24, 0.015, 1.08);
    this.board.rotation.set(0.06, -0.042, 0);
    this.group.add(this.board, this.mouse);
    this.board.add(this.trackpad);
    this.buildTrackpad();
    this.rebuildBoard(board.layout, board.orientation, board.white);
  }

  metrics() {
    return boardMetrics(this.layout);
  }

  getBoardWidth(): number {
    return this.metrics().width;
  }

  rebuildBoard(layoutIn: unknown, orientationIn: unknown, whiteIn: unknown): void {
    const layout = normalizeLayoutId(layoutIn);
    const orientation: Orientation = orientationIn === 'viewer' ? 'viewer' : 'cat';
    const white = layout === 'macbook' && whiteIn === true;
    const key = `${layout}|${orientation}|${white}`;
    if (key === this.built) return;
    this.built = key;
    this.layout = layout;
    this.orientation = orientation;
    this.white = white;
    for (const m of [...this.chassis, this.caps, this.tops]) {
      if (!m) continue;
      this.board.remove(m);
      m.geometry.dispose();
    }
    this.atlas?.dispose();
    this.buildChassis();
    this.buildKeys();
    this.placeTrackpad();
  }

  /** The board's body, bezel and plate, and its shadow. */
  private buildChassis(): void {
    const { layout, white } = this;
    this.chassis = [];
    const m = boardMetrics(layout);
    const mac = layout === 'macbook';
    const kc = white ? KEYBOARD_COLORS.white : KEYBOARD_COLORS.black;
    const colours = mac ? [kc.base, kc.bezel, kc.plate] : ['#202229', '#2c2f38', '#181a20'];
    const slabs: [number, number, number, number][] = [
      [0, m.bodyH, 0.068, 0],
      [0.014, 0.014, 0.06, m.bodyH - 0.014],
      [0.062, 0.008, 0.044, m.bodyH],
    ];
    slabs.forEach(([inset, h, r, y], i) => {
      const geo = new RoundedBoxGeometry(
        m.width - inset,
        h,
        m.depth - inset,
        2,
        Math.min(r, h / 2 - 1e-4),
      );
      const mesh = new THREE.Mesh(
        geo,
        plainStandard(geo, { color: colours[i], roughness: 0.7, metalness: 0.05 }),
      );
      mesh.position.y = y + h / 2;
      this.board.add(mesh);
      this.chassis.push(mesh);
    });
    // The board's own shadow: the mouse's, made first, is no board's.
    if (!this.boardShadow && this.shadowTex) {
      const s = new THREE.Mesh(
        new THREE.PlaneGeometry(1, 1),
        new THREE.MeshBasicMaterial({
          color: 0,
          map: this.shadowTex,
          transparent: true,
          opacity: 0.72,
          depthWrite: false,
        }),
      );
      s.rotation.x = -Math.PI / 2;
      s.position.y = 0.002;
      s.renderOrder = -1;
      this.board.add(s);
      this.shadows.push(s);
      this.boardShadow = s;
    }
    this.boardShadow?.scale.set(1.18 * m.width, 1.38 * m.depth, 1);
  }

  /** The key caps and their tops, one instance each, the legends from one atlas. */
  private buildKeys(): void {
    const { layout, orientation, white } = this;
    const mac = layout === 'macbook';
    const specs = getLayout(layout).keys;
    this.keys = new Map();
    this.keyList = specs.map((spec, index) => {
      const p = keyPlacement(spec, layout, orientation);
      const k: DeskKey = { spec, index, ...p, down: false, depth: 0, glow: 0 };
      this.keys.set(spec.id, k);
      return k;
    });
    this.animating.clear();
    const capMat = new THREE.MeshStandardMaterial({ roughness: 0.62, metalness: 0 });
    this.caps = new THREE.InstancedMesh(
      mac ? new RoundedBoxGeometry(1, 1, 1, 2, 0.12).translate(0, 0.5, 0) : frustumGeometry(),
      capMat,
      specs.length,
    );
    this.atlas = this.buildAtlas(specs);
    const topMat = new THREE.MeshBasicMaterial({ map: this.atlas });
    const cells = this.cellIndex(specs);
    const cols = cells.perRow;
    topMat.onBeforeCompile = (shader) => {
      shader.vertexShader = shader.vertexShader
        .replace('#include <common>', '#include <common>\nattribute vec2 cell;')
        .replace(
          '#include <uv_vertex>',
          `#include <uv_vertex>\nvMapUv = (uv + cell) / vec2(${cols.toFixed(1)}, ${cells.rows.toFixed(1)});`,
        );
    };
    const topGeo = new THREE.PlaneGeometry(1, 1).rotateX(-Math.PI / 2);
    const cellAttr = new Float32Array(specs.length * 2);
    specs.forEach((s, i) => {
      const c = cells.byKey.get(s.id) ?? 0;
      cellAttr[i * 2] = c % cols;
      cellAttr[i * 2 + 1] = cells.rows - 1 - Math.floor(c / cols);
    });
    topGeo.setAttribute('cell', new THREE.InstancedBufferAttribute(cellAttr, 2));
    this.tops = new THREE.InstancedMesh(topGeo, topMat, specs.length);
    const sides = mac ? (white ? '#c2c5c8' : '#18191c') : null;
    for (const k of this.keyList) {
      const colour =
        sides ??
        (k.spec.accent === 'orange' ? '#c4741a' : k.spec.accent === 'mod' ? '#c4c0b4' : '#dad7cd');
      this.caps.setColorAt(k.index, this.tmpC.set(colour));
      this.tops.setColorAt(k.index, this.tmpC.set(0xffffff));
      this.placeKey(k);
    }
    this.board.add(this.caps, this.tops);
  }

  private cellIndex(specs: KeyDef[]) {
    const byKey = new Map<string, number>();
    const seen = new Map<string, number>();
    let n = 0;
    for (const s of specs) {
      const id =
        this.layout === 'macbook'
          ? s.id
          : `${s.label}|${s.accent ?? ''}|${s.id === 'space' ? 'space' : ''}`;
      let c = seen.get(id);
      if (c === undefined) {
        c = n++;
        seen.set(id, c);
      }
      byKey.set(s.id, c);
    }
    const perRow = n <= 56 ? 8 : 12;
    return { byKey, perRow, rows: Math.max(1, Math.ceil(n / perRow)), count: n };
  }

  private buildAtlas(specs: KeyDef[]): THREE.CanvasTexture | null {
    if (typeof document === 'undefined') return null;
    const cells = this.cellIndex(specs);
    const size = this.layout === 'macbook' ? 128 : CELL;
    const canvas = document.createElement('canvas');
    canvas.width = cells.perRow * size;
    canvas.height = cells.rows * size;
    const g = canvas.getContext('2d');
    if (!g) return null;
    const mac = this.layout === 'macbook';
    const kc = this.white ? KEYBOARD_COLORS.white : KEYBOARD_COLORS.black;
    const drawn = new Set<number>();
    for (const s of specs) {
      const c = cells.byKey.get(s.id)!;
      if (drawn.has(c)) continue;
      drawn.add(c);
      const x = (c % cells.perRow) * size,
        y = Math.floor(c / cells.perRow) * size;
      g.save();
      g.translate(x, y);
      g.fillStyle = mac
        ? kc.top
        : s.accent === 'orange'
          ? '#f59b2e'
          : s.accent === 'mod'
            ? '#e6e4db'
            : '#f9f8f3';
      g.fillRect(0, 0, size, size);
      const sheen = g.createLinearGradient(0, 0, 0, size);
      sheen.addColorStop(0, 'rgba(255,255,255,0.28)');
      sheen.addColorStop(1, 'rgba(0,0,0,0.08)');
      g.fillStyle = sheen;
      g.fillRect(0, 0, size, size);
      const text = s.id === 'space' ? '' : s.id === 'esc' ? 'Esc' : s.label;
      if (text) {
        const chars = [...text].length;
        const px = chars >= 4 ? 22 : chars === 3 ? 26 : chars === 2 ? 32 : 39;
        g.font = `bold ${mac ? Math.round(px * 0.9) : px}px sans-serif`;
        g.textAlign = 'center';
        g.textBaseline = 'middle';
        g.fillStyle = mac ? kc.ink : s.accent === 'orange' ? '#ffffff' : LEGEND_INK;
        g.translate(size / 2, size / 2);
        // In the cat's orientation the board faces the cat; legends are turned for it.
        if (this.orientation === 'cat') g.rotate(Math.PI);
        g.fillText(text, 0, 2);
      }
      g.restore();
    }
    const tex = new THREE.CanvasTexture(canvas);
    tex.colorSpace = THREE.SRGBColorSpace;
    tex.anisotropy = 2;
    if (!mac) {
      tex.generateMipmaps = false;
      tex.minFilter = THREE.LinearFilter;
    } else setMipChain(tex);
    return tex;
  }

  private placeKey(k: DeskKey): void {
    const m = this.metrics();
    const y = m.bodyH + 0.008 - k.depth;
    this.tmpM.makeScale(k.sx, m.capH, k.sz).setPosition(k.x, y, k.z);
    this.caps?.setMatrixAt(k.index, this.tmpM);
    this.tmpM.makeScale(k.sx * 0.8, 1, k.sz * 0.8).setPosition(k.x, y + m.capH + 0.0008, k.z);
    this.tops?.setMatrixAt(k.index, this.tmpM);
    if (this.caps) this.caps.instanceMatrix.needsUpdate = true;
    if (this.tops) this.tops.instanceMatrix.needsUpdate = true;
  }

  resolveKey(vk: number): DeskKey | null {
    const spec = keyForCode(vk, this.layout);
    return spec ? (this.keys.get(spec.id) ?? null) : null;
  }

  setKeyDown(id: string, down: boolean): void {
    const k = this.keys.get(id);
    if (!k) return;
    k.down = down;
    if (down) k.glow = Math.max(k.glow, 0.001);
    this.animating.add(k);
  }

  releaseAllKeys(): void {
    for (const k of this.keyList) {
      if (k.down) {
        k.down = false;
        this.animating.add(k);
      }
    }
  }

  isAnimating(): boolean {
    return this.animating.size > 0 || this.mouseModel.isAnimating();
  }

  private readonly localTmp = new THREE.Vector3();

  /** World point on top of a key (the board's centre top for an unknown id). */
  keyTopWorld(id: string | null, out = new THREE.Vector3()): THREE.Vector3 {
    const m = this.metrics();
    const k = id ? this.keys.get(id) : undefined;
    out.set(k?.x ?? 0, m.bodyH + 0.008 + m.capH - (k?.depth ?? 0), k?.z ?? 0);
    return this.board.localToWorld(out);
  }

  /** World point where a paw strikes a key, clamped to its side's reach; `depthShare` tells how hard. */
  pawKeyTopWorld(
    id: string | null,
    side: number,
    out = new THREE.Vector3(),
  ): { point: THREE.Vector3; depthShare: number } {
    const m = this.metrics();
    const k = id ? this.keys.get(id) : undefined;
    const hit = pawStrikePoint(k ?? null, side, m.width, m.pawZLimit);
    if (!hit.board) {
      out.set(hit.x, m.bodyH + m.capH, hit.z);
      return { point: out, depthShare: 1 };
    }
    const depth = (k?.depth ?? 0) * (hit.clamped ? 0.65 : 1);
    out.set(hit.x, m.bodyH + 0.008 + m.capH - depth, hit.z);
    return { point: this.board.localToWorld(out), depthShare: hit.clamped ? 0.65 : 1 };
  }

  /** The key under a world ray: the nearest key whose footprint, grown by 0.016, holds the ray's point on the caps. */
  hitTestKey(ray: THREE.Ray): KeyDef | null {
    if (!this.board.visible) return null;
    this.board.updateWorldMatrix(true, false);
    const r = ray.clone().applyMatrix4(this.tmpM.copy(this.board.matrixWorld).invert());
    const m = this.metrics();
    const y = m.bodyH + 0.008 + 0.65 * m.capH;
    if (Math.abs(r.direction.y) < 1e-6) return null;
    const t = (y - r.origin.y) / r.direction.y;
    if (t < 0) return null;
    const px = r.origin.x + r.direction.x * t,
      pz = r.origin.z + r.direction.z * t;
    let best: DeskKey | null = null;
    let bestD = Infinity;
    for (const k of this.keyList) {
      if (k.spec.vkCodes.length === 0) continue;
      if (Math.abs(px - k.x) > k.sx / 2 + 0.016 || Math.abs(pz - k.z) > k.sz / 2 + 0.016) continue;
      const d = Math.hypot(px - k.x, pz - k.z);
      if (d < bestD) {
        bestD = d;
        best = k;
      }
    }
    return best?.spec ?? null;
  }

  setAccentColors(accent: string, right: string): void {
    this.hit.set(accent);
    this.rightHit.set(right);
    this.mouseModel.setButtonColours(accent, right);
  }

  // --- trackpad ---------------------------------------------------------------------------------

  private buildTrackpad(): void {
    const slab = new THREE.Mesh(
      new RoundedBoxGeometry(TRACKPAD_W, 0.03, TRACKPAD_D, 2, 0.014),
      new THREE.MeshStandardMaterial({ color: '#e5e9ec', roughness: 0.5 }),
    );
    slab.position.y = 0.015;
    const top = new THREE.PlaneGeometry(TRACKPAD_W - 0.02, TRACKPAD_D - 0.02).rotateX(-Math.PI / 2);
    const colours: number[] = [];
    const p = top.attributes.position as THREE.BufferAttribute;
    const near = new THREE.Color('#fdfdfb'),
      far = new THREE.Color('#e5e9ec'),
      c = new THREE.Color();
    for (let i = 0; i < p.count; i++) {
      c.copy(near).lerp(far, p.getZ(i) / TRACKPAD_D + 0.5);
      colours.push(c.r, c.g, c.b);
    }
    top.setAttribute('color', new THREE.Float32BufferAttribute(colours, 3));
    const surface = new THREE.Mesh(
      top,
      new THREE.MeshStandardMaterial({ vertexColors: true, roughness: 0.35 }),
    );
    surface.position.y = 0.0305;
    this.padSurface.add(slab, surface);
    const dotGeo = new THREE.CircleGeometry(0.023, 16).rotateX(-Math.PI / 2);
    const dotMat = new THREE.MeshBasicMaterial({ color: '#217982' });
    for (let i = 0; i < MAX_CONTACT_DOTS; i++) {
      const d = new THREE.Mesh(dotGeo, dotMat);
      d.visible = false;
      d.position.y = 0.0315;
      this.dots.push(d);
      this.padSurface.add(d);
    }
    // The pad slopes gently towards the cat, like the laptop's.
    this.padSurface.rotation.x = 0.03;
    this.trackpad.add(this.padSurface);
    this.trackpad.visible = false;
  }

  /** Left of the board with front edges aligned; turned round when the board faces the cat. */
  private placeTrackpad(): void {
    const m = this.metrics();
    const x = -(m.width / 2 + 0.052 + TRACKPAD_W / 2);
    const front = m.depth / 2 - TRACKPAD_D / 2;
    const cat = this.orientation === 'cat';
    this.trackpad.position.set(x, 0, cat ? -front : front);
    this.trackpad.rotation.y = cat ? Math.PI : 0;
  }

  setTrackpad(on: boolean): void {
    this.pad.setEnabled(on);
    this.trackpad.visible = on;
    this.mouse.visible = !on;
  }

  isTrackpadShown(): boolean {
    return this.trackpad.visible;
  }

  setContacts(points: readonly PadPoint[], now: number): void {
    this.pad.setContacts(points.slice(0, MAX_CONTACT_DOTS), now);
  }

  /** A point on the pad surface for pad fractions (x right, y towards the far edge), in world space. */
  private padPoint(p: PadPoint, height: number, out: THREE.Vector3): THREE.Vector3 {
    const u = TRACKPAD_USABLE;
    out.set((p.x - 0.5) * TRACKPAD_W * u, height, (p.y - 0.5) * TRACKPAD_D * u);
    return this.padSurface.localToWorld(out);
  }

  /** Where the mousing paw goes on the pad, or null when there is nothing to follow. */
  trackpadTargetWorld(now: number, out = new THREE.Vector3()): THREE.Vector3 | null {
    const t = this.pad.getTarget(now);
    if (!t) return null;
    this.board.updateWorldMatrix(true, true);
    return this.padPoint(t, this.pad.isPressed(now) ? 0.047 : 0.067, out);
  }

  // --- mouse ------------------------------------------------------------------------------------

  get mouseStyle(): MouseStyle {
    return this.mouseModel.style;
  }

  setMouseStyle(style: unknown): void {
    this.mouseModel.setStyle(style);
  }

  setMouseNormalized(x: number, y: number): void {
    this.mouseModel.setNormalized(x, y, this.orientation === 'cat');
  }

  setMouseButton(button: 'left' | 'right', down: boolean): void {
    this.mouseModel.setButton(button, down);
  }

  /** Where the mousing paw rests: on top of the mouse. */
  mouseTopWorld(out = new THREE.Vector3()): THREE.Vector3 {
    return this.mouseModel.topWorld(out);
  }

  update(dt: number, now = 0): void {
    const m = this.metrics();
    if (this.trackpad.visible) {
      const pts = this.pad.points;
      this.dots.forEach((d, i) => {
        const p = pts[i];
        d.visible = !!p;
        if (p)
          d.position.set(
            (p.x - 0.5) * TRACKPAD_W * TRACKPAD_USABLE,
            0.0315,
            (p.y - 0.5) * TRACKPAD_D * TRACKPAD_USABLE,
          );
      });
      const held = this.mouseModel.buttonsDown;
      const sink = this.pad.isPressed(now) || held.left || held.right ? 0.012 : 0;
      this.padSink += (sink - this.padSink) * ease(32, dt);
      this.padSurface.position.y = -this.padSink;
    }
    for (const k of [...this.animating]) {
      const target = k.down ? Math.min(0.032, 0.7 * m.capH) : 0;
      k.depth += (target - k.depth) * ease(k.down ? 62 : 24, dt);
      k.glow += ((k.down ? 1 : 0) - k.glow) * ease(k.down ? 44 : 6.5, dt);
      this.placeKey(k);
      this.tops?.setColorAt(k.index, this.tmpC.set(0xffffff).lerp(this.hit, 0.9 * k.glow));
      if (this.tops?.instanceColor) this.tops.instanceColor.needsUpdate = true;
      if (!k.down && k.depth < 0.00025 && k.glow < 0.002) {
        k.depth = 0;
        k.glow = 0;
        this.placeKey(k);
        this.tops?.setColorAt(k.index, this.tmpC.set(0xffffff));
        this.animating.delete(k);
      }
    }
    this.mouseModel.update(dt, this.layout);
  }

  dispose(): void {
    this.group.traverse((o) => {
      const mesh = o as THREE.Mesh;
      mesh.geometry?.dispose();
      const mat = mesh.material as THREE.Material | THREE.Material[] | undefined;
      for (const m of Array.isArray(mat) ? mat : mat ? [mat] : []) m.dispose();
    });
    this.atlas?.dispose();
  }
}
