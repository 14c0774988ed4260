// Plush fur on the 3D cat: see-through shells over the body and the ears that draw fine strands
// of the coat, a grain, frost and silver rim on the coat itself, the toe lines in a colour of
// their own and a wider tail. An engine capability, off until `setPlushFur` switches it on.

import * as THREE from 'three';
import { clamp } from './motion';
import { parseColour } from './palette';

export interface PlushFur {
  /** 0..1; at 0.005 or less plush fur is off. */
  amount: number;
  silverSheen: number;
  ghostStripes: number;
  bellyFrost: number;
  /** How far the outermost shell stands off the coat, 0..0.075. */
  fluffRadius: number;
  /** The toe lines' colour while plush fur is on; the palette's without one. */
  toeColor: string | null;
}

export const PLUSH_DEFAULTS = {
  silverSheen: 0.85,
  ghostStripes: 0.55,
  bellyFrost: 0.65,
  fluffRadius: 0.044,
} as const;

/** Where each shell stands, as a share of the fluff radius. */
export const BODY_SHELLS = [0.25, 0.5, 0.75, 1] as const;
export const EAR_SHELLS = [0.33, 0.67, 1] as const;

/** How much the classic tail widens at full plush, as a share of its radius. */
export const PLUSH_TAIL_WIDENING = 0.28;

const num = (v: unknown, fallback: number, lo: number, hi: number) =>
  typeof v === 'number' && Number.isFinite(v) ? clamp(v, lo, hi) : fallback;

/** The plush settings a page's record asks for, or null when they leave plush fur off. */
export function resolvePlushFur(config: unknown): PlushFur | null {
  if (!config || typeof config !== 'object') return null;
  const c = config as Record<string, unknown>;
  const amount = num(c.amount, 0, 0, 1);
  if (amount <= 0.005) return null;
  const d = PLUSH_DEFAULTS;
  return {
    amount,
    silverSheen: num(c.silverSheen, d.silverSheen, 0, 1),
    ghostStripes: num(c.ghostStripes, d.ghostStripes, 0, 1),
    bellyFrost: num(c.bellyFrost, d.bellyFrost, 0, 1),
    fluffRadius: num(c.fluffRadius, d.fluffRadius, 0, 0.075),
    toeColor: parseColour(c.toeColor)?.hex ?? null,
  };
}

/** The fur system's plush uniforms; plush fur is off at first. */
export function plushUniforms(): Record<string, THREE.IUniform> {
  const d = PLUSH_DEFAULTS;
  return {
    // amount, silver sheen, ghost stripes, belly frost
    u_plush: { value: new THREE.Vector4(0, d.silverSheen, d.ghostStripes, d.bellyFrost) },
    u_plushThick: { value: d.fluffRadius },
  };
}

export function writePlushUniforms(u: Record<string, THREE.IUniform>, p: PlushFur | null): void {
  const d = PLUSH_DEFAULTS;
  (u.u_plush!.value as THREE.Vector4).set(
    p?.amount ?? 0,
    p?.silverSheen ?? d.silverSheen,
    p?.ghostStripes ?? d.ghostStripes,
    p?.bellyFrost ?? d.bellyFrost,
  );
  u.u_plushThick!.value = p?.fluffRadius ?? d.fluffRadius;
}

// Value noise and where fluff grows, for both shader stages. The body's mask keeps the eyes, nose
// and mouth clear, grows more on the cheeks and belly and fades to the floor; an ear's keeps its
// inner scoop clear.
export const PLUSH_COMMON = /* glsl */ `
uniform vec4 u_plush;
uniform float u_plushThick;
float plushHash(vec3 p) {
  p = fract(p * vec3(0.1031, 0.1030, 0.0973));
  p += dot(p, p.yxz + 33.33);
  return fract((p.x + p.y) * p.z);
}
float plushNoise(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(plushHash(i), plushHash(i + vec3(1.0, 0.0, 0.0)), f.x),
                 mix(plushHash(i + vec3(0.0, 1.0, 0.0)), plushHash(i + vec3(1.0, 1.0, 0.0)), f.x), f.y),
             mix(mix(plushHash(i + vec3(0.0, 0.0, 1.0)), plushHash(i + vec3(1.0, 0.0, 1.0)), f.x),
                 mix(plushHash(i + vec3(0.0, 1.0, 1.0)), plushHash(i + vec3(1.0, 1.0, 1.0)), f.x), f.y), f.z);
}
float plushBodyMask(vec3 p) {
  vec3 h = vec3(p.x / 0.62, (p.y - 1.56) / 0.44, p.z / 0.5);
  float face = (1.0 - smoothstep(0.72, 1.0, length((h.xy - vec2(0.0, 0.06)) / vec2(0.74, 0.6))))
    * smoothstep(0.4, 0.75, h.z);
  float cheeks = 1.0 - smoothstep(0.55, 1.0, length((vec2(abs(h.x), h.y) - vec2(0.86, -0.26)) / vec2(0.32, 0.3)));
  float belly = (1.0 - smoothstep(0.5, 1.0, length(vec2(p.x / 0.5, (p.y - 0.62) / 0.42)))) * smoothstep(0.0, 0.3, p.z);
  return smoothstep(0.03, 0.2, p.y) * (1.0 - face) * (1.0 + 0.35 * cheeks + 0.25 * belly);
}
float plushEarMask(vec3 p) {
  float hw = 0.2 * (1.0 - clamp((abs(p.y) + 0.05) / 0.4, 0.0, 1.0));
  float scoop = (1.0 - smoothstep(0.55, 0.9, abs(p.x) / max(hw, 0.001))) * smoothstep(-0.01, 0.03, p.z);
  return 1.0 - scoop;
}
`;

// A shell's vertex stands off the coat along its normal, before the body bends it.
export const PLUSH_PUSH = /* glsl */ `
#ifdef PLUSH_SHELL
#ifdef EAR
  p += normal * u_plushThick * u_shellFrac * plushEarMask(position) * u_plush.x;
#else
  p += normal * u_plushThick * u_shellFrac * plushBodyMask(rest) * u_plush.x;
#endif
#endif
`;

// The coat under plush fur, before lighting: a fine grain everywhere; on the body frosted muzzle
// and belly tufts, a crease at the neck and faint ghost stripes where the coat has none.
export const PLUSH_COAT = /* glsl */ `
  if (u_plush.x > 0.005) {
    col *= 1.0 + (plushNoise(p * vec3(46.0, 30.0, 46.0)) - 0.5) * 0.14 * u_plush.x;
#if defined(CAT_BODY)
    vec3 hq = vec3(p.x / 0.62, (p.y - 1.56) / 0.44, p.z / 0.5);
    float tufts = smoothstep(0.35, 0.75, plushNoise(p * vec3(22.0, 12.0, 22.0)));
    float muzzleF = (1.0 - smoothstep(0.5, 1.0, length((hq.xy - vec2(0.0, -0.34)) / vec2(0.5, 0.3))))
      * smoothstep(0.5, 0.85, hq.z) * step(1.2, p.y);
    float bellyF = (1.0 - smoothstep(0.45, 1.0, length(vec2(p.x / 0.52, (p.y - 0.6) / 0.45)))) * smoothstep(0.1, 0.4, p.z);
    col = mix(col, mix(col, vec3(0.97, 0.97, 1.0), 0.4), u_plush.w * u_plush.x * max(muzzleF, bellyF) * (0.55 + 0.45 * tufts));
    col *= 1.0 - 0.14 * u_plush.x * (1.0 - smoothstep(0.0, 0.04, abs(p.y - 1.24)));
    float ga = abs(atan(p.x, p.z));
    float ghost = rings(0.88 * p.y + 0.05 * sin(3.0 * ga), 5.2, 0.3 * smoothstep(0.55, 1.05, ga))
      * step(0.18, p.y) * (1.0 - smoothstep(1.18, 1.42, p.y));
    col = mix(col, col * 0.82, ghost * u_plush.z * u_plush.x * 0.35 * (1.0 - u_stripes));
#endif
  }
`;

// After lighting: a silver rim glow; on a shell, the strands themselves (alpha from two octaves of
// noise, thinning outward), darker at the root and lifted at the tips with a silver-blue tint.
export const PLUSH_FINISH = /* glsl */ `
  if (u_plush.x > 0.005) col += vec3(0.5, 0.58, 0.72) * pow(1.0 - ndv, 3.0) * 0.2 * u_plush.y * u_plush.x;
#ifdef PLUSH_SHELL
  {
    vec3 q = p + vec3(0.0, 0.022 * u_shellFrac, 0.0);
    float strands = 0.62 * plushNoise(q * vec3(16.0, 8.5, 16.0)) + 0.38 * plushNoise(q * vec3(34.0, 22.0, 34.0));
    float cut = mix(0.28, 0.64, u_shellFrac);
#ifdef EAR
    float mask = plushEarMask(p);
#else
    float mask = plushBodyMask(p);
#endif
    alpha = mix(0.56, 0.24, u_shellFrac) * mask * u_plush.x * smoothstep(cut, cut + 0.1, strands);
    alpha = min(0.78, alpha * (1.0 + 0.8 * pow(1.0 - ndv, 2.0)));
    if (alpha < 0.01) discard;
    col = col * mix(0.92, 1.24, u_shellFrac) + vec3(0.03, 0.045, 0.075) * u_plush.y * u_shellFrac;
  }
#endif
`;

type ShellMaterial = (kind: 'CAT_BODY' | 'EAR', fraction: number, side: number) => THREE.Material;

function shell(geometry: THREE.BufferGeometry, material: THREE.Material): THREE.Mesh {
  const m = new THREE.Mesh(geometry, material);
  // Over the coat, under the arms and the face's marks.
  m.renderOrder = 1;
  // The coat beneath answers the pointer.
  m.raycast = () => {};
  m.name = 'plushShell';
  return m;
}

/**
 * The shells over the body and each ear: children of the meshes they cover, sharing their
 * geometry, so they follow every pose, rebuild and hiding of those meshes.
 */
export class PlushShells {
  private readonly bodyShells: THREE.Mesh[] = [];
  private readonly earShells = new Map<THREE.Mesh, THREE.Mesh[]>();
  private readonly materials = new Map<string, THREE.Material>();

  constructor(private readonly createMaterial: ShellMaterial) {}

  private material(kind: 'CAT_BODY' | 'EAR', fraction: number, side: number): THREE.Material {
    const key = `${kind}${side}${fraction}`;
    let m = this.materials.get(key);
    if (!m) {
      m = this.createMaterial(kind, fraction, side);
      this.materials.set(key, m);
    }
    return m;
  }

  /** Shells over `body` and `ears` when `on`, none otherwise. */
  fit(on: boolean, body: THREE.Mesh, ears: readonly THREE.Mesh[]): void {
    for (const [ear, list] of this.earShells)
      if (!on || !ears.includes(ear)) {
        for (const s of list) ear.remove(s);
        this.earShells.delete(ear);
      }
    if (!on) {
      for (const s of this.bodyShells) s.removeFromParent();
      return;
    }
    if (this.bodyShells.length === 0)
      for (const f of BODY_SHELLS)
        this.bodyShells.push(shell(body.geometry, this.material('CAT_BODY', f, 1)));
    for (const s of this.bodyShells) {
      s.geometry = body.geometry;
      if (s.parent !== body) body.add(s);
    }
    for (const ear of ears) {
      if (this.earShells.has(ear)) continue;
      const side = (ear.userData.side as number | undefined) ?? 1;
      const list = EAR_SHELLS.map((f) => shell(ear.geometry, this.material('EAR', f, side)));
      ear.add(...list);
      this.earShells.set(ear, list);
    }
  }
}
