// rivad's painted looks: its eyes (an iris picture sunk under a dome by a short parallax march,
// the pupils moving with the gaze inside the iris, lids that blink and smile) and the palm
// stance's paint on the body (clenched-fist colour, the wrist tint and the wrist texture).
import * as THREE from 'three';
import { clamp, lerp } from './motion';

export const RIVAD_WRIST_URL = new URL(
  '../../assets/models/rivad_stance_wrist.webp',
  import.meta.url,
).href;

/**
 * The lids' edges at x across the eye (-1..1), in eye radii with y up: the upper lid comes down
 * with a blink and the lower one rises to meet it; a smile closes both onto an arch, so that a
 * smiling eye closes more and curves up. The eye shows where lower < y < upper.
 */
export function lidEdges(x: number, blink: number, smile: number): [number, number] {
  const b = clamp(blink, 0, 1);
  const s = clamp(smile, 0, 1);
  // Smiling, both lids close onto an arch that is higher in the middle: ^ ^.
  const arch = LID.archBase + LID.arch * (1 - x * x);
  const upper = lerp(LID.edge - LID.blinkDown * b - LID.curve * x * x, arch, s);
  const lower = lerp(-LID.edge + LID.blinkUp * b, arch + LID.archGap, s);
  return [upper, lower];
}

// The lids' numbers, shared by lidEdges and the eye shader.
const LID = {
  edge: 1.08,
  blinkDown: 1.5,
  curve: 0.25,
  blinkUp: 0.7,
  archBase: -0.25,
  arch: 0.55,
  archGap: 0.06,
};
const f = (v: number) => v.toFixed(3);

/**
 * The pupil's offset (in eye radii) for a gaze, kept so that the pupil's outline stays inside
 * the iris's along 16 directions: both outlines are radii by angle. `max` caps the travel.
 */
export function limitPupil(
  gx: number,
  gy: number,
  iris: (angle: number) => number,
  pupil: (angle: number) => number,
  max: number,
): [number, number] {
  const len = Math.hypot(gx, gy);
  let k = len > max ? max / len : 1;
  for (let i = 0; i < 16; i++) {
    const a = (i / 16) * 2 * Math.PI;
    const px = Math.cos(a) * pupil(a);
    const py = Math.sin(a) * pupil(a);
    // The largest scale of the offset that keeps this outline point inside the iris.
    for (let step = 0; step < 24; step++) {
      const x = px + gx * k;
      const y = py + gy * k;
      if (Math.hypot(x, y) <= iris(Math.atan2(y, x))) break;
      k *= 0.9;
    }
  }
  return [gx * k, gy * k];
}

// The iris picture's ring ends at 0.94 of the cell, its pupil at 0.42 (as the generator paints).
const IRIS_R = 0.94;
const PUPIL_R = 0.42;
export const irisOutline = () => IRIS_R;
export const pupilOutline = () => PUPIL_R;

const EYE_VERTEX = /* glsl */ `
varying vec2 vP;
varying vec3 vView;
void main() {
  vP = uv * 2.0 - 1.0;
  vec3 cam = (inverse(modelMatrix) * vec4(cameraPosition, 1.0)).xyz;
  vView = cam - position;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}`;

const EYE_FRAGMENT = /* glsl */ `
uniform sampler2D uIris;
uniform sampler2D uDepth;
uniform sampler2D uNormals;
uniform float uHas;
uniform float uCell;
uniform vec2 uGaze;
uniform float uBlink;
uniform float uSmile;
uniform vec3 uLash;
uniform vec3 uPlain;
varying vec2 vP;
varying vec3 vView;
vec2 cell(vec2 p) { return vec2(uCell + (p.x * 0.5 + 0.5) * 0.5, p.y * 0.5 + 0.5); }
void main() {
  vec2 p = vP;
  float r = length(p);
  if (r > 1.0) discard;
  float b = clamp(uBlink, 0.0, 1.0);
  float s = clamp(uSmile, 0.0, 1.0);
  float arch = ${f(LID.archBase)} + ${f(LID.arch)} * (1.0 - p.x * p.x);
  float upper = mix(${f(LID.edge)} - ${f(LID.blinkDown)} * b - ${f(LID.curve)} * p.x * p.x, arch, s);
  float lower = mix(-${f(LID.edge)} + ${f(LID.blinkUp)} * b, arch + ${f(LID.archGap)}, s);
  bool open = p.y < upper && p.y > lower;
  vec3 col = uPlain;
  if (!open) {
    // The lash along a lid's edge; elsewhere the lid is the body's own skin behind the disc.
    bool lash = (p.y >= upper && p.y < upper + 0.12) || (p.y <= lower && p.y > lower - 0.12);
    if (!lash) discard;
    col = uLash;
  } else if (uHas > 0.5) {
    // The iris lies under the dome: a four-step march through the depth map along the view.
    vec3 v = normalize(vView);
    vec2 q = p - uGaze;
    vec2 stepUv = v.xy / max(v.z, 0.35) * 0.16 / 4.0;
    float layer = 0.0;
    for (int i = 0; i < 4; i++) {
      float depth = texture2D(uDepth, cell(q)).r;
      if (layer >= depth) break;
      q -= stepUv;
      layer += 0.25;
    }
    col = length(q) > 0.96 ? vec3(0.96, 0.96, 0.93) : texture2D(uIris, cell(q)).rgb;
    // The eyeball's curvature from the dome normals: lit from above left, with a soft rim.
    vec3 n = texture2D(uNormals, cell(p)).xyz * 2.0 - 1.0;
    float lit = 0.72 + 0.34 * max(0.0, dot(normalize(n), normalize(vec3(-0.35, 0.55, 0.76))));
    col = mix(col * lit, uLash, 0.35 * smoothstep(0.86, 1.0, r));
  }
  gl_FragColor = vec4(col, 1.0);
  #include <colorspace_fragment>
}`;

/** One eye's material over its disc: the atlas cell is 0 (its right eye) or 0.5. */
export function eyeMaterial(
  cellOffset: number,
  maps: { iris: THREE.Texture | null; depth: THREE.Texture | null; normals: THREE.Texture | null },
): THREE.ShaderMaterial {
  const blank = maps.iris ?? null;
  return new THREE.ShaderMaterial({
    uniforms: {
      uIris: { value: blank },
      uDepth: { value: maps.depth ?? blank },
      uNormals: { value: maps.normals ?? blank },
      uHas: { value: maps.iris && maps.depth && maps.normals ? 1 : 0 },
      uCell: { value: cellOffset },
      uGaze: { value: new THREE.Vector2() },
      uBlink: { value: 0 },
      uSmile: { value: 0 },
      uLash: { value: new THREE.Color(0x3a2414) },
      uPlain: { value: new THREE.Color(0x3a2414) },
    },
    vertexShader: EYE_VERTEX,
    fragmentShader: EYE_FRAGMENT,
  });
}

/**
 * The palm stance's paint on the body: the fists take their colour and the wrists their tint and
 * the wrist texture as `uStance` rises. Only meshes that carry both stance attributes take it.
 */
export function paintStance(
  mesh: THREE.Mesh,
  material: THREE.MeshStandardMaterial,
  stance: { value: number },
  wrist: { value: THREE.Texture | null },
  wristOn: { value: number },
): boolean {
  const g = mesh.geometry;
  if (!g.getAttribute('_rivad_fist_color') || !g.getAttribute('_rivad_wrist_tint')) return false;
  material.onBeforeCompile = (shader) => {
    shader.uniforms.uStance = stance;
    shader.uniforms.uWrist = wrist;
    shader.uniforms.uWristOn = wristOn;
    shader.vertexShader = shader.vertexShader
      .replace(
        '#include <common>',
        `#include <common>
attribute vec4 _rivad_fist_color;
attribute vec4 _rivad_wrist_tint;
varying vec4 vFist;
varying vec4 vWrist;
varying vec2 vStanceUv;`,
      )
      .replace(
        '#include <uv_vertex>',
        `#include <uv_vertex>
vFist = _rivad_fist_color;
vWrist = _rivad_wrist_tint;
vStanceUv = uv;`,
      );
    shader.fragmentShader = shader.fragmentShader
      .replace(
        '#include <common>',
        `#include <common>
uniform float uStance;
uniform sampler2D uWrist;
uniform float uWristOn;
varying vec4 vFist;
varying vec4 vWrist;
varying vec2 vStanceUv;`,
      )
      .replace(
        '#include <color_fragment>',
        `#include <color_fragment>
if (uStance > 0.0) {
  diffuseColor.rgb = mix(diffuseColor.rgb, vFist.rgb, vFist.a * uStance);
  vec3 band = texture2D(uWrist, vStanceUv * vec2(1.0, 4.0)).rgb;
  diffuseColor.rgb = mix(diffuseColor.rgb + vWrist.rgb * uStance, band, 0.45 * vWrist.a * uStance * uWristOn);
}`,
      );
  };
  material.customProgramCacheKey = () => 'rivad-stance';
  material.needsUpdate = true;
  return true;
}
