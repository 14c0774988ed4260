// The 3D cat's eyes: an analytic shader on a curved patch of the head (iris gradient, pupil,
// lids, lashes, highlights, dizzy spiral) and the per-frame rules that pick and size the eye.

import * as THREE from 'three';
import { clamp } from './motion';
import { rgb01 } from './palette';

export type EyeElement = 'open' | 'closed' | 'happy' | 'squint';
export type PupilShape = 'oval' | 'round' | 'slit' | 'dot';
export const PUPIL_CODES: Record<PupilShape, number> = { oval: 0, round: 1, slit: 2, dot: 3 };
export const CATCHLIGHT_CODES = { none: 0, single: 1, double: 2, star: 3 } as const;

/** The face state the eye rules read; every amount is 0..1 unless said otherwise. */
export interface FaceState {
  blink: number;
  sleep: number;
  privacyClosing: number;
  booped: number;
  dizzy: number;
  yawn: number;
  stretch: number;
  treatBliss: number;
  chin: number;
  squint: number;
  groom: number;
}

/** Which eye element shows this frame, first rule wins. */
export function chooseEyeElement(s: FaceState): EyeElement {
  if (s.sleep > 0.45 || s.privacyClosing > 0.45) return 'closed';
  if (s.booped > 0.05 || s.dizzy > 0.05) return 'open';
  if (
    1.45 * s.yawn > 0.48 ||
    1.25 * s.stretch > 0.52 ||
    s.treatBliss > 0.36 ||
    (s.chin > 0.36 && s.blink < 0.3)
  )
    return 'happy';
  if ((s.squint > 0.38 || Math.min(0.85, 0.95 * s.groom) > 0.48) && s.blink < 0.3) return 'squint';
  if (s.blink > 0.58) return 'closed';
  return 'open';
}

export interface OpenEyeInput {
  eyeScale: number;
  eyeAspect: number;
  pupilScale: number;
  pupilShape: PupilShape;
  curious: number;
  scruff: number;
  dizzy: number;
  cross: number;
  excitement: number;
  boopCross: number;
  lidClosing: number;
}

export interface OpenEye {
  w: number;
  h: number;
  pupilW: number;
  pupilH: number;
  roomX: number;
  roomY: number;
}

/** Eye and pupil half-sizes (head units) and how far the pupil may travel. */
export function openEyeSize(i: OpenEyeInput): OpenEye {
  const e = i.eyeScale,
    Q = i.curious,
    k = i.scruff,
    z = i.dizzy,
    x = i.cross;
  const w = 0.156 * e * (1 + 0.06 * Q + 0.09 * k + 0.05 * z);
  const h = Math.max(
    0.018,
    0.136 * e * i.eyeAspect * (1 + 0.09 * Q + 0.13 * k + 0.08 * z) * (1 - i.lidClosing),
  );
  const g = i.pupilScale * e;
  const u = 1 - 0.26 * i.boopCross;
  const a = i.eyeAspect;
  let pw: number, ph: number;
  switch (i.pupilShape) {
    case 'round': {
      const r = clamp(
        (0.11 + 0.012 * Q + 0.01 * k + 0.004 * i.excitement) * g * (1 - 0.16 * x) * u,
        0.028,
        Math.max(0.028, Math.min(w - 0.01, h - 0.007)),
      );
      pw = ph = r;
      break;
    }
    case 'slit':
      pw = clamp(
        (0.03 + 0.048 * Q + 0.04 * k + 0.004 * i.excitement) * g * (1 - 0.35 * x) * u,
        0.016,
        Math.max(0.016, w - 0.018),
      );
      ph = clamp((0.104 + 0.016 * Q + 0.018 * k) * g * a * u, 0.036, Math.max(0.036, h - 0.006));
      break;
    case 'dot':
      pw = clamp((0.04 + 0.018 * Q + 0.016 * k) * g * u, 0.018, Math.max(0.018, w - 0.018));
      ph = Math.min(pw, Math.max(0.018, h - 0.008));
      break;
    default:
      pw = clamp(
        (0.064 + 0.048 * Q + 0.036 * k + 0.008 * i.excitement) * g * (1 - 0.32 * x) * u,
        0.026,
        Math.max(0.026, w - 0.018),
      );
      ph = clamp(
        (0.094 + 0.02 * Q + 0.022 * k) * g * a * (1 - 0.08 * x) * u,
        0.034,
        Math.max(0.034, h - 0.008),
      );
  }
  const round = i.pupilShape === 'round';
  return {
    w,
    h,
    pupilW: pw,
    pupilH: ph,
    roomX: Math.max(round ? 0.014 : 0.02, w - pw - (round ? 0.01 : 0.012)),
    roomY: Math.max(round ? 0.008 : 0.014, h - ph - (round ? 0.006 : 0.008)),
  };
}

const VERTEX = /* glsl */ `
varying vec2 vUv;
void main() {
  vUv = uv * 2.0 - 1.0;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}
`;

const FRAGMENT = /* glsl */ `
uniform float side;
uniform vec2 scale;
uniform float tilt;
uniform vec3 eyeTop, eyeBottom, pupilColor, lashColor;
uniform vec2 pupilCentre, pupilRadii;
uniform float pupilShape, crossAmt, restSquint, liner, limbal, curious, dizzy, dizzyPhase, shine, catchlight, lit;
varying vec2 vUv;

float disc(vec2 p, vec2 c, float r, float w) { return 1.0 - smoothstep(r - w, r + w, length(p - c)); }

void main() {
  float c = cos(tilt), s = sin(tilt);
  vec2 v = vec2(c * vUv.x - s * vUv.y, s * vUv.x + c * vUv.y);
  vec2 p = v / max(scale, vec2(0.05));
  float ox = p.x * side;
  float r = length(p);
  float w = max(fwidth(r), 0.016);
  float iris = 1.0 - smoothstep(1.0 - w, 1.0 + w, r);

  float linerMask = 0.0;
  if (liner > 0.5 && dizzy < 0.05 && crossAmt < 0.01 && restSquint < 0.01) {
    float x = clamp(ox, -1.04, 1.30);
    float arch = 0.78 + 0.18 * min(x, 1.04) - 0.68 * min(x, 1.04) * min(x, 1.04);
    float tailT = clamp((x - 0.92) / 0.38, 0.0, 1.0);
    float yline = x > 0.92 ? mix(0.78 + 0.18 * 0.92 - 0.68 * 0.8464, 0.25, tailT) + 0.06 * tailT * tailT : arch;
    float hwid = x < 0.45 ? mix(0.024, 0.072, clamp((x + 1.0) / 1.45, 0.0, 1.0)) : mix(0.072, 0.010, clamp((x - 0.45) / 0.85, 0.0, 1.0));
    linerMask = (1.0 - smoothstep(hwid, hwid + w, abs(p.y - yline))) * step(ox, 1.30) * step(-1.04, ox);
  }
  if (iris < 0.001 && linerMask < 0.001) discard;

  float lid = 2.0;
  if (crossAmt > 0.01) lid = min(lid, mix(1.18, 0.22, crossAmt) + side * p.x * 0.34 * crossAmt);
  if (restSquint > 0.01) lid = min(lid, mix(1.06, -0.08, restSquint));
  float amount = max(crossAmt, restSquint);
  float lash = 0.0, lidCut = 1.0, lidShadow = 0.0;
  if (lid < 1.9) {
    float th = 0.105 * smoothstep(0.05, 0.32, amount);
    lash = 1.0 - smoothstep(th, th + w, abs(p.y - lid));
    lidCut = 1.0 - smoothstep(lid + th, lid + th + w, p.y);
    lidShadow = 0.22 * amount * smoothstep(lid - 0.24, lid, p.y);
  }

  vec3 col = mix(eyeBottom, eyeTop, clamp(p.y * 0.5 + 0.5, 0.0, 1.0));
  if (lit > 0.5) {
    col *= mix(1.0, 0.88, smoothstep(0.26, 0.94, p.y));
    float cres = smoothstep(0.08, 0.85, -p.y) * smoothstep(0.68, 0.8, r) * (1.0 - smoothstep(0.86, 0.94, r));
    col = mix(col, col * 1.18 + 0.04, 0.36 * cres);
  }
  col = mix(col, col * 0.5 + 0.01, limbal * smoothstep(0.84, 0.98, r));

  vec2 pp = (p - pupilCentre) / max(pupilRadii, vec2(0.01));
  if (pupilShape > 1.5 && pupilShape < 2.5) pp.x /= max(0.24, 1.0 - 0.66 * pp.y * pp.y);
  float pr = length(pp);
  float pw = max(fwidth(pr), 0.032);
  float clipIn = pupilShape > 0.5 && pupilShape < 1.5 ? 1.0 - smoothstep(0.93, 0.98, r) : 1.0 - smoothstep(0.90, 0.96, r);
  float pupil = (1.0 - smoothstep(1.0 - pw, 1.0 + pw, pr)) * clipIn;
  col = mix(col, pupilColor, pupil * (1.0 - dizzy));
  col *= 1.0 - lidShadow;

  float hl = 0.0;
  float sh = clamp(shine, 0.0, 1.35);
  if (shine > 0.02) {
    if (catchlight > 2.5) {
      vec2 q = abs(p - pupilCentre) / (clamp(0.72 * pupilRadii, vec2(0.32, 0.36), vec2(0.46, 0.52)) * min(sh, 1.15));
      float star = pow(q.x, 0.52) + pow(q.y, 0.52);
      hl = max(hl, 1.0 - smoothstep(0.68, 0.84, star));
      hl = max(hl, disc(p, 0.82 * pupilCentre + vec2(-0.36, 0.38), 0.105 * sh, w));
      hl = max(hl, disc(p, 0.78 * pupilCentre + vec2(0.32, -0.34), 0.068 * sh, w));
    } else if (catchlight > 1.5 || catchlight < 0.5) {
      hl = max(hl, disc(p, 0.42 * pupilCentre + vec2(-0.28, 0.32), 0.205 * sh, w));
      hl = max(hl, disc(p, 0.34 * pupilCentre + vec2(0.29, -0.30), 0.10 * sh, w));
      if (curious > 0.15) hl = max(hl, disc(p, 0.30 * pupilCentre + vec2(-0.36, -0.17), 0.085 * curious, w));
    } else {
      hl = max(hl, disc(p, 0.42 * pupilCentre + vec2(-0.23, 0.28), 0.175 * sh, w));
    }
    hl *= 1.0 - smoothstep(0.90, 0.97, r);
    col = mix(col, vec3(1.0), hl * min(1.0, 1.15 * shine));
  }

  if (dizzy > 0.001) {
    float ang = atan(p.y, p.x * side) + dizzyPhase * side;
    float spiral = fract((r * 2.25) - ang / 6.2831853);
    float arm = mix(0.24, 0.19, r);
    float sp = 1.0 - smoothstep(arm - 0.05, arm, abs(spiral - 0.5) * 2.0 * 0.5);
    sp = max(sp, 1.0 - smoothstep(0.06, 0.12, r));
    vec3 base = mix(eyeBottom, eyeTop, clamp(p.y * 0.5 + 0.5, 0.0, 1.0)) * 1.08 + 0.03;
    vec3 dz = mix(base, pupilColor, sp * (1.0 - smoothstep(0.9, 1.0, r)));
    vec2 g = 0.34 * vec2(cos(0.45 * dizzyPhase * side), sin(0.45 * dizzyPhase * side));
    dz = mix(dz, vec3(1.0), 0.52 * disc(p, g, 0.14, 0.03));
    col = mix(col, dz, dizzy);
  }

  col = mix(col, lashColor, max(lash, linerMask));
  float alpha = max(iris, linerMask) * lidCut;
  if (alpha < 0.008) discard;
  gl_FragColor = vec4(col, alpha);
}
`;

export function createEyeMaterial(side: -1 | 1): THREE.ShaderMaterial {
  const vec3 = () => ({ value: new THREE.Vector3() });
  return new THREE.ShaderMaterial({
    uniforms: {
      side: { value: side },
      scale: { value: new THREE.Vector2(0.9, 0.85) },
      tilt: { value: 0 },
      eyeTop: vec3(),
      eyeBottom: vec3(),
      pupilColor: vec3(),
      lashColor: vec3(),
      pupilCentre: { value: new THREE.Vector2() },
      pupilRadii: { value: new THREE.Vector2(0.4, 0.6) },
      pupilShape: { value: 0 },
      crossAmt: { value: 0 },
      restSquint: { value: 0 },
      liner: { value: 0 },
      limbal: { value: 0.56 },
      curious: { value: 0 },
      dizzy: { value: 0 },
      dizzyPhase: { value: 0 },
      shine: { value: 1 },
      catchlight: { value: 2 },
      lit: { value: 1 },
    },
    vertexShader: VERTEX,
    fragmentShader: FRAGMENT,
    transparent: true,
    depthWrite: false,
    polygonOffset: true,
    polygonOffsetFactor: -2,
    polygonOffsetUnits: -2,
  });
}

export function setColour(u: THREE.IUniform, hex: string): void {
  (u.value as THREE.Vector3).set(...rgb01(hex));
}
