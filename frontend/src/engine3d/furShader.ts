// The fur system: one family of shader materials that paints a palette onto the body, ears, arms,
// paws and tail (coat patterns, spots, soft studio shading) and bends the body. All materials of
// one system share their uniforms, so a palette change recolours every part at once.
// Colours stay in display (sRGB) space: the coat is painted, not physically lit.

import * as THREE from 'three';
import { type Palette, MAX_SPOTS, encodeSpots, rgb01 } from './palette';
import {
  PLUSH_COAT,
  PLUSH_COMMON,
  PLUSH_FINISH,
  PLUSH_PUSH,
  type PlushFur,
  plushUniforms,
  resolvePlushFur,
  writePlushUniforms,
} from './plushFur3d';

// CHEEK_TUFTS and NECK_RUFF are the painted-picture kinds of the yuumi tufts and ruff; the
// cat's own tufts and ruff are CAT_BODY material that rides a mount (see `createMaterial`).
export type FurKind = 'CAT_BODY' | 'CHEEK_TUFTS' | 'NECK_RUFF' | 'EAR' | 'ARM' | 'PAW' | 'TAIL';

const v3 = (hex: string | null | undefined, fallback = '#000000') =>
  new THREE.Vector3(...rgb01(hex ?? fallback));

const COLOUR_UNIFORMS = [
  'fur',
  'light',
  'dark',
  'patchA',
  'patchB',
  'point',
  'earOuter',
  'earTip',
  'tailBase',
  'tailTip',
  'armColor',
  'inner',
  'paw',
] as const;

function makeUniforms() {
  const u: Record<string, THREE.IUniform> = {};
  for (const name of COLOUR_UNIFORMS) u[`u_${name}`] = { value: new THREE.Vector3() };
  for (const name of [
    'earOuterAmt',
    'earTipAmt',
    'tailBaseAmt',
    'tailTipAmt',
    'armAmt',
    'tailStripes',
    'tailGradient',
    'stripes',
    'muzzle',
    'bib',
    'calico',
    'tuxedo',
    'points',
    'innerAmt',
    'shade',
    'darkFur',
    'innerStyle',
    'spotCount',
  ]) {
    u[`u_${name}`] = { value: 0 };
  }
  u.u_spotPos = { value: Array.from({ length: MAX_SPOTS }, () => new THREE.Vector4()) };
  u.u_spotCol = { value: Array.from({ length: MAX_SPOTS }, () => new THREE.Vector4()) };
  u.u_spotMeta = { value: Array.from({ length: MAX_SPOTS }, () => new THREE.Vector4()) };
  u.u_bend = { value: new THREE.Vector4() }; // bend x, bend z, squash, belly swell
  u.u_headRot = { value: new THREE.Vector3() }; // pitch, yaw, roll
  return Object.assign(u, plushUniforms());
}

const COMMON = /* glsl */ `
float sstep(float a, float b, float x) { return smoothstep(a, b, x); }
float blob(vec2 p, vec2 c, vec2 r) { return 1.0 - smoothstep(0.92, 1.0, length((p - c) / r)); }
float blob3(vec3 p, vec3 c, vec3 r) { return 1.0 - smoothstep(0.92, 1.0, length((p - c) / r)); }
float rings(float x, float n, float fill) {
  float f = fract(x * n);
  float w = max(fwidth(x * n), 0.02);
  return smoothstep(0.0, w, f) * (1.0 - smoothstep(fill - w, fill, f));
}
float stroke(vec2 p, vec2 a, vec2 b, float width, float taper) {
  vec2 ab = b - a;
  float t = clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
  float r = mix(width, width * taper, t);
  return 1.0 - smoothstep(0.84, 1.0, length(p - (a + ab * t)) / r);
}
float smin(float a, float b, float k) {
  float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}
float ell(vec2 p, vec2 c, vec2 r) { return length((p - c) / r); }
`;

export const FUR_VERTEX = /* glsl */ `
attribute vec3 rest;
attribute float along;
uniform vec4 u_bend;
uniform vec3 u_headRot;
varying vec3 vRest;
varying vec3 vNormalW;
varying vec3 vViewW;
varying float vAlong;
varying vec3 vNormalL;
#ifdef PLUSH_SHELL
uniform float u_shellFrac;
#endif
${PLUSH_COMMON}

mat3 rotY(float a) { float c = cos(a), s = sin(a); return mat3(c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c); }
mat3 rotX(float a) { float c = cos(a), s = sin(a); return mat3(1.0, 0.0, 0.0, 0.0, c, s, 0.0, -s, c); }
mat3 rotZ(float a) { float c = cos(a), s = sin(a); return mat3(c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0); }

void main() {
  vec3 p = position;
  vec3 n = normal;
${PLUSH_PUSH}
#if defined(CAT_BODY) && !defined(MOUNTED)
  vRest = rest;
  float hw = smoothstep(1.14, 1.44, p.y);
  float spine = mix(pow(smoothstep(0.14, 1.75, p.y), 1.45), 0.9446710, hw);
  float swell = 1.0 + u_bend.w * (1.0 - smoothstep(0.65, 1.30, p.y)) * smoothstep(0.0, 0.25, p.y);
  p.xz *= swell;
  mat3 R = rotY(u_headRot.y) * rotX(u_headRot.x) * rotZ(u_headRot.z);
  vec3 c = vec3(0.0, 1.56, 0.0);
  vec3 pr = R * (p - c) + c;
  p = mix(p, pr, hw);
  n = normalize(mix(n, R * n, hw));
  n = normalize(n + vec3(-u_bend.x, 0.0, -u_bend.y) * 0.68 * (1.0 - hw));
  float sink = smoothstep(0.18, 1.98, position.y);
  float y = mix(p.y * (1.0 - u_bend.z * sink), p.y - 1.56 + 1.56 * (1.0 - u_bend.z * 0.8620741), hw);
  p = vec3(p.x + u_bend.x * spine, y, p.z + u_bend.y * spine);
#elif defined(NECK_RUFF)
  // A painted ruff finds its place in the picture by its height on the chest.
  vRest = position + vec3(0.0, 1.2, 0.0);
#elif defined(MOUNTED) || defined(CHEEK_TUFTS)
  vRest = rest;
#else
  vRest = position;
#endif
  vAlong = along;
  vNormalL = normal;
  vec4 world = modelMatrix * vec4(p, 1.0);
  vNormalW = normalize(mat3(modelMatrix) * n);
  vViewW = normalize(cameraPosition - world.xyz);
  gl_Position = projectionMatrix * viewMatrix * world;
}
`;

export const FUR_FRAGMENT = /* glsl */ `
uniform vec3 u_fur, u_light, u_dark, u_patchA, u_patchB, u_point, u_earOuter, u_earTip, u_tailBase, u_tailTip, u_armColor, u_inner, u_paw;
uniform float u_earOuterAmt, u_earTipAmt, u_tailBaseAmt, u_tailTipAmt, u_armAmt, u_tailStripes, u_tailGradient;
uniform float u_stripes, u_muzzle, u_bib, u_calico, u_tuxedo, u_points, u_innerAmt, u_shade, u_darkFur, u_innerStyle, u_spotCount;
// 1 on the cat's left ear and arm: a uniform, not a define, so both sides share one program.
uniform float u_left;
uniform vec4 u_spotPos[${MAX_SPOTS}];
uniform vec4 u_spotCol[${MAX_SPOTS}];
uniform vec4 u_spotMeta[${MAX_SPOTS}];
varying vec3 vRest;
varying vec3 vNormalW;
varying vec3 vViewW;
varying float vAlong;
varying vec3 vNormalL;
#ifdef PLUSH_SHELL
uniform float u_shellFrac;
#endif
${COMMON}
${PLUSH_COMMON}

vec3 spots(vec3 col, vec3 p, float part) {
  for (int i = 0; i < ${MAX_SPOTS}; i++) {
    if (float(i) >= u_spotCount) break;
    vec4 s = u_spotPos[i];
    vec4 m = u_spotMeta[i];
    if (abs(m.x - part) > 0.5) continue;
    float mask = 0.0;
    if (part < 0.5) {
      vec3 h = vec3(p.x / 0.62, (p.y - 1.56) / 0.44, p.z / 0.5);
      vec2 d = h.xy - s.xy;
      float c = cos(m.y), sn = sin(m.y);
      d = vec2(c * d.x - sn * d.y, sn * d.x + c * d.y);
      mask = (1.0 - smoothstep(0.84, 1.0, length(d / s.zw))) * smoothstep(1.22, 1.42, p.y) * smoothstep(-0.05, 0.25, h.z);
    } else if (part < 1.5) {
      vec2 q = vec2(p.x / 0.68, (p.y - 0.66) / 0.56);
      mask = (1.0 - smoothstep(0.84, 1.0, length((q - s.xy) / s.zw))) * (1.0 - smoothstep(1.18, 1.42, p.y)) * smoothstep(-0.05, 0.22, p.z);
    } else {
      mask = (1.0 - smoothstep(0.75, 1.0, abs(vAlong - s.x) / s.z)) * smoothstep(-0.20, 0.35, vNormalW.z);
    }
    col = mix(col, u_spotCol[i].rgb, mask * u_spotCol[i].a);
  }
  return col;
}

vec3 bodyCoat(vec3 p) {
  vec3 col = u_fur;
  vec3 h = vec3(p.x / 0.62, (p.y - 1.56) / 0.44, p.z / 0.5);
  float torso = 1.0 - smoothstep(1.18, 1.42, p.y);
  float front = smoothstep(-0.08, 0.25, h.z);
  float a = abs(atan(p.x, p.z));
  // calico patches
  float pa = max(blob3(p, vec3(-0.70 - 0.12 * (p.y - 0.62), 0.72, 0.20), vec3(0.56, 0.58, 0.88)),
                 blob3(p, vec3(-0.38, 1.82, 0.14), vec3(0.44)));
  float pb = max(blob3(p, vec3(0.68, 0.54 + 0.48 * (p.x - 0.64), 0.20), vec3(0.56, 0.42, 0.88)),
                 blob3(p, vec3(0.44, 1.76, 0.06), vec3(0.40)));
  col = mix(col, u_patchA, pa * u_calico);
  col = mix(col, u_patchB, pb * u_calico);
  // colourpoint face mask
  float mask = (1.0 - smoothstep(0.62, 1.04, ell(h.xy, vec2(0.0, 0.08), vec2(0.95, 0.86))))
    * smoothstep(-0.40, -0.30, h.y) * front * smoothstep(1.2, 1.3, p.y);
  col = mix(col, u_point, mask * u_points);
  // tabby stripes: forehead M, cheek streaks, body rings
  float m = 0.0;
  m = max(m, stroke(h.xy, vec2(0.0, 0.36), vec2(0.0, 0.82), 0.072, 0.52));
  m = max(m, stroke(vec2(abs(h.x), h.y), vec2(0.16, 0.34), vec2(0.30, 0.80), 0.062, 0.44));
  m = max(m, stroke(vec2(abs(h.x), h.y), vec2(0.66, 0.04), vec2(0.96, 0.14), 0.058, 0.42));
  m = max(m, stroke(vec2(abs(h.x), h.y), vec2(0.68, -0.18), vec2(0.96, -0.12), 0.052, 0.42));
  m *= smoothstep(1.22, 1.42, p.y) * front;
  float r = rings(0.88 * p.y + 0.05 * sin(3.0 * a), 5.2, 0.36 * smoothstep(0.55, 1.05, a)) * step(0.18, p.y) * torso;
  col = mix(col, u_dark, max(m, r) * u_stripes);
  // light areas: muzzle, blaze, bib and belly
  float light = 0.0;
  if (u_muzzle > 0.5) {
    if (u_stripes > 0.5 && u_tuxedo < 0.5) {
      float d = smin(ell(vec2(abs(h.x), h.y), vec2(0.21, -0.28), vec2(0.31, 0.26)), ell(h.xy, vec2(0.0, -0.39), vec2(0.29, 0.17)), 0.08);
      float f = 1.0 - smoothstep(0.66, 1.0, d);
      light = max(light, f * (0.72 + 0.28 * f) * smoothstep(1.18, 1.28, p.y) * smoothstep(0.05, 0.30, p.z));
    } else if (u_tuxedo > 0.5 && u_points < 0.5) {
      float hwid = max(0.0, (0.30 - h.y) * 0.74);
      float blaze = (1.0 - smoothstep(hwid - 0.10, hwid, abs(h.x))) * (1.0 - smoothstep(0.18, 0.26, h.y));
      float chin = smoothstep(-0.52 + 0.24 * h.x * h.x - 0.08, -0.52 + 0.24 * h.x * h.x, h.y);
      float lower = 1.0 - smoothstep(-0.60, -0.45, h.y);
      float f = max(blaze * chin, lower * (1.0 - smoothstep(0.5, 0.8, abs(h.x))));
      f = max(f, (1.0 - smoothstep(0.66, 1.0, ell(vec2(abs(h.x), h.y), vec2(0.2, -0.36), vec2(0.3, 0.24)))));
      light = max(light, f * smoothstep(1.18, 1.26, p.y) * smoothstep(0.08, 0.32, p.z));
    } else {
      float f = max(blob(vec2(abs(h.x), h.y), vec2(0.18, -0.34), vec2(0.28, 0.24)), blob(h.xy, vec2(0.0, -0.54), vec2(0.32, 0.24)));
      if (u_tuxedo > 0.5) {
        float hwid = max(0.0, (0.34 - h.y) * 0.72);
        float blaze = (1.0 - smoothstep(hwid - 0.14, hwid, abs(h.x))) * smoothstep(-0.75, -0.25, h.y) * (1.0 - smoothstep(0.26, 0.42, h.y));
        f = max(f, blaze * smoothstep(0.12, 0.36, p.z) * 1.0);
      }
      light = max(light, f * smoothstep(1.18, 1.28, p.y) * front);
    }
  }
  if (u_bib > 0.5) {
    float bib;
    if (u_stripes > 0.5) {
      float w = mix(0.48, 0.54, smoothstep(0.08, 0.50, p.y));
      bib = 1.0 - smoothstep(0.58, 1.0, length(vec2(a / w, max(0.0, p.y - 0.68) / 0.52)));
    } else if (u_tuxedo > 0.5) {
      float w = mix(0.58, 0.66, smoothstep(0.08, 0.50, p.y));
      bib = 1.0 - smoothstep(0.58, 1.0, length(vec2(a / w, max(0.0, p.y - 0.72) / 0.56)));
    } else {
      float w = mix(0.46, 0.74, smoothstep(0.45, 1.35, p.y));
      bib = (1.0 - smoothstep(0.58, 1.0, a / w)) * (1.0 - smoothstep(1.30, 1.48, p.y));
    }
    light = max(light, bib);
  }
  col = mix(col, u_light, light);
  return spots(col, p, p.y > 1.3 ? 0.0 : 1.0);
}

void main() {
  vec3 p = vRest;
  vec3 col;
  float lift = 0.0;
  float alpha = 1.0;
#if defined(CAT_BODY)
  col = bodyCoat(p);
  lift = 0.55 * smoothstep(1.66, 1.94, p.y);
#elif defined(CHEEK_TUFTS) || defined(NECK_RUFF)
  col = u_fur;
#elif defined(EAR)
  float ay = abs(p.y);
  col = u_fur;
  col = mix(col, u_earOuter, u_earOuterAmt * smoothstep(0.01, 0.18, ay));
  col = mix(col, u_earTip, u_earTipAmt * smoothstep(0.16, 0.38, ay));
  col = mix(col, u_left > 0.5 ? u_patchA : u_patchB, u_calico);
  col = mix(col, u_point, u_points * smoothstep(0.02, 0.18, ay));
  float inner = 0.0;
  float frontFace = smoothstep(0.0, 0.02, p.z);
  if (u_innerStyle < 0.5) {
    float hw = 0.24 * (1.0 - clamp((ay + 0.05) / 0.36, 0.0, 1.0));
    inner = (1.0 - smoothstep(0.46, 0.58, abs(p.x) / max(hw, 0.001) * 0.5)) * smoothstep(0.04, 0.08, ay) * (1.0 - smoothstep(0.22, 0.25, ay));
  } else if (u_innerStyle < 1.5) {
    inner = 1.0 - smoothstep(0.9, 1.0, length(vec2(p.x, p.y - 0.052)) / 0.132);
  }
  col = mix(col, u_inner, inner * frontFace * u_innerAmt);
#elif defined(ARM)
  col = mix(u_fur, u_armColor, u_armAmt * smoothstep(0.16, 0.44, vAlong));
  col = mix(col, u_dark, rings(vAlong, 3.0, 0.34) * smoothstep(0.26, 0.36, vAlong) * u_stripes);
  // Chosen, not mixed: the other side's term may be undefined here.
  if (u_left > 0.5)
    col = mix(col, u_patchA, u_calico * (1.0 - smoothstep(0.7, 0.78 - 0.08 * max(0.0, vNormalW.x), vAlong)));
  else
    col = mix(col, u_patchB, u_calico * (1.0 - smoothstep(0.18, 0.26, abs(vAlong - 0.4))) * smoothstep(0.0, 0.3, vNormalW.x));
  col = mix(col, u_point, u_points * (1.0 - u_tuxedo) * smoothstep(0.36, 0.86, vAlong));
  if (u_left < 0.5)
    col = mix(col, u_point, 0.82 * u_points * u_tuxedo * (1.0 - smoothstep(0.10, 0.16, abs(vAlong - 0.62))) * smoothstep(0.0, 0.4, vNormalW.z));
  col = spots(col, p, 2.0);
  alpha = smoothstep(0.02, 0.24, vAlong);
  if (alpha < 0.01) discard;
#elif defined(PAW)
  col = u_paw;
#else
  float t = vAlong;
  col = u_fur;
  col = mix(col, u_patchA, u_calico * (1.0 - u_tailBaseAmt) * rings(t + 0.14, 1.0, 0.32));
  col = mix(col, u_point, u_points * (1.0 - u_tailBaseAmt) * smoothstep(0.0, 0.34, t));
  float baseEnd = mix(0.12, mix(0.36, 0.10, u_tailTipAmt), u_tailGradient);
  col = mix(col, u_tailBase, u_tailBaseAmt * (1.0 - smoothstep(baseEnd, baseEnd + 0.5 + 0.4 * u_tailGradient, t) * u_tailTipAmt));
  vec3 stripe = mix(u_dark, u_tailTip, u_tailTipAmt);
  float st = (rings(t, 5.0, 0.40) * step(0.16, t) + smoothstep(0.88, 0.91, t)) * u_tailStripes;
  col = mix(col, stripe, clamp(st, 0.0, 1.0));
  col = mix(col, u_tailTip, u_tailTipAmt * (1.0 - u_tailStripes) * smoothstep(mix(0.70, 0.18, u_tailGradient), mix(0.90, 0.88, u_tailGradient), t));
  col = mix(col, u_light, u_tuxedo * (1.0 - u_points) * (1.0 - u_tailBaseAmt) * smoothstep(0.85, 0.90, t));
#endif
${PLUSH_COAT}
  vec3 n = normalize(vNormalW);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(vViewW);
  float key = dot(n, normalize(vec3(-0.2785, 0.7361, 0.6167)));
  float fill = max(0.0, dot(n, normalize(vec3(0.7510, 0.3108, 0.5827))));
#ifdef EAR
  key = mix(key, 0.56, 0.48);
#endif
  key = mix(key, max(key, 0.56), lift);
  float contact = 1.0;
#ifdef CAT_BODY
  contact = mix(0.84, 1.0, smoothstep(0.0, 0.24, p.y));
#endif
  float ndv = clamp(dot(n, v), 0.0, 1.0);
  if (u_darkFur > 0.5) {
    col += vec3(0.0115, 0.0125, 0.0165) * (pow(max(key, 0.0), 1.65) + 0.16 * fill) * u_shade * 6.0;
    col += vec3(0.022, 0.025, 0.034) * pow(1.0 - ndv, 2.7) * u_shade * 3.0;
    // Light patches on a dark coat (bib, blaze, paws) still want some form.
    float bright = dot(col, vec3(0.299, 0.587, 0.114));
    col *= mix(1.0, mix(0.8, 1.06, smoothstep(0.12, 0.92, 0.5 * key + 0.5)) * contact, u_shade * smoothstep(0.3, 0.6, bright));
  } else {
    col *= mix(1.0, mix(0.84, 1.08, smoothstep(0.12, 0.92, 0.5 * key + 0.5)) * contact, u_shade);
    col += vec3(0.036, 0.032, 0.028) * max(0.0, key) * u_shade * 0.45;
    // Plush fur's strands soften the silhouette's shadow.
    float rim = mix(0.14, 0.03, u_plush.x);
#ifdef ARM
    rim = 0.17 * smoothstep(0.02, 0.3, vAlong);
#endif
    col *= 1.0 - u_shade * rim * pow(1.0 - ndv, 2.2);
  }
${PLUSH_FINISH}
  gl_FragColor = vec4(col, alpha);
}
`;

/** The system's own uniform objects, and the side of the part that takes them. */
export function sided(
  uniforms: Record<string, THREE.IUniform>,
  left: boolean,
): Record<string, THREE.IUniform> {
  return { ...uniforms, u_left: { value: left ? 1 : 0 } };
}

export class FurSystem {
  readonly uniforms = makeUniforms();
  private readonly materials: THREE.ShaderMaterial[] = [];

  /**
   * A material of this system. `mounted` keeps the body's deformation off: for pieces that
   * ride a mount of their own (the yuumi tufts and ruff) and carry their coat place in `rest`.
   */
  createMaterial(kind: FurKind, side = 1, mounted = false): THREE.ShaderMaterial {
    const defines: Record<string, string> = { [kind]: '' };
    if (mounted) defines.MOUNTED = '';
    const m = new THREE.ShaderMaterial({
      uniforms: sided(this.uniforms, side < 0),
      vertexShader: FUR_VERTEX,
      fragmentShader: FUR_FRAGMENT,
      defines,
      transparent: kind === 'ARM',
      side: kind === 'EAR' ? THREE.DoubleSide : THREE.FrontSide,
    });
    this.materials.push(m);
    return m;
  }

  /**
   * A plush shell's material over the body or an ear: see-through strands standing `fraction` of
   * the fluff radius off the coat, drawn on both faces without writing depth.
   */
  createPlushShellMaterial(
    kind: 'CAT_BODY' | 'EAR',
    fraction: number,
    side = 1,
  ): THREE.ShaderMaterial {
    const m = new THREE.ShaderMaterial({
      uniforms: { ...sided(this.uniforms, side < 0), u_shellFrac: { value: fraction } },
      vertexShader: FUR_VERTEX,
      fragmentShader: FUR_FRAGMENT,
      defines: { [kind]: '', PLUSH_SHELL: '' },
      transparent: true,
      depthWrite: false,
      side: THREE.DoubleSide,
    });
    this.materials.push(m);
    return m;
  }

  /** Plush fur as the record asks (off for null or an amount of 0.005 or less); what it took. */
  setPlushFur(config: unknown): PlushFur | null {
    const p = resolvePlushFur(config);
    writePlushUniforms(this.uniforms, p);
    return p;
  }

  applyPalette(p: Palette, spots: unknown): void {
    const u = this.uniforms;
    const set = (name: string, hex: string | null) =>
      (u[`u_${name}`]!.value as THREE.Vector3).copy(v3(hex, p.fur));
    for (const name of COLOUR_UNIFORMS) {
      const value =
        name === 'armColor' ? p.armColor : (p as unknown as Record<string, string | null>)[name]!;
      set(name, value ?? null);
    }
    const amt = (name: string, c: unknown) => (u[`u_${name}`]!.value = c ? 1 : 0);
    amt('earOuterAmt', p.earOuter);
    amt('earTipAmt', p.earTip);
    amt('tailBaseAmt', p.tailBase);
    amt('tailTipAmt', p.tailTip);
    amt('armAmt', p.armColor);
    for (const k of [
      'tailGradient',
      'stripes',
      'muzzle',
      'bib',
      'calico',
      'tuxedo',
      'points',
    ] as const)
      u[`u_${k}`]!.value = p[k];
    // Ringed tails follow the body's stripes unless the palette says otherwise.
    u.u_tailStripes!.value = p.tailStripes || p.stripes;
    u.u_innerAmt!.value = p.innerAmt;
    u.u_shade!.value = p.shade;
    u.u_darkFur!.value = p.isDarkFur ? 1 : 0;
    const enc = encodeSpots(spots);
    u.u_spotCount!.value = enc.length;
    enc.forEach((s, i) => {
      (u.u_spotPos!.value as THREE.Vector4[])[i]!.set(...s.pos);
      (u.u_spotCol!.value as THREE.Vector4[])[i]!.set(...s.colour);
      (u.u_spotMeta!.value as THREE.Vector4[])[i]!.set(...s.meta);
    });
  }

  setInnerStyle(style: number): void {
    this.uniforms.u_innerStyle!.value = style;
  }

  setBodyDeform(
    bendX: number,
    bendZ: number,
    squash: number,
    swell: number,
    pitch: number,
    yaw: number,
    roll: number,
  ): void {
    (this.uniforms.u_bend!.value as THREE.Vector4).set(bendX, bendZ, squash, swell);
    (this.uniforms.u_headRot!.value as THREE.Vector3).set(pitch, yaw, roll);
  }

  dispose(): void {
    for (const m of this.materials) m.dispose();
    this.materials.length = 0;
  }
}
