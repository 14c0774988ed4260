// Characters published on the skin plaza, shown in place of the cat: an uploaded GLB figure,
// fitted to the seat and posed from the engine's frame state.

import * as THREE from 'three';
import type { CharacterAdapter, CharacterFrameState } from './characterAdapter';
import {
  type ArmChain,
  type Rig,
  disposeScene,
  loadGlb,
  resetBone,
  solveTwoBone,
} from './glbCharacter3d';
import { clamp, ease } from './motion';
import type { PlazaGlbSpec } from './plazaSignature';
import { PlazaMotion } from './plazaFigure3d';

export { PlazaProcedural3DAdapter } from './plazaFigure3d';

/** Largest plaza model the page will read. */
export const PLAZA_GLB_MAX_BYTES = 24 * 1024 * 1024;

/**
 * Where a plaza model may be read from: a data URL of the model itself, the site's own origin,
 * or any https address. Anything else is refused with the reason.
 */
export function plazaModelSource(
  spec: PlazaGlbSpec,
  siteBase: string,
): { url: string } | { error: string } {
  const raw = spec.dataUrl || spec.url || '';
  if (!raw) return { error: 'The plaza character has no model' };
  if (/^data:(model\/gltf-binary|application\/octet-stream)?(;base64)?,/i.test(raw))
    return { url: raw };
  let site: URL | null = null;
  try {
    site = new URL(siteBase);
  } catch {
    site = null;
  }
  let u: URL;
  try {
    u = site ? new URL(raw, site) : new URL(raw);
  } catch {
    return { error: `Refused the plaza model address "${raw}": not an address` };
  }
  if (u.username || u.password)
    return { error: `Refused the plaza model address "${raw}": it carries a user name` };
  if (u.protocol === 'https:' || (site !== null && u.origin === site.origin))
    return { url: u.href };
  return {
    error: `Refused the plaza model address "${raw}": only https or the site's own address`,
  };
}

const ARM_POLE = new THREE.Vector3();

/** An uploaded GLB figure. */
export class PlazaGlb3DAdapter extends PlazaMotion implements CharacterAdapter {
  private readonly holder = new THREE.Group();
  private scene: THREE.Object3D | null = null;
  private rig: Rig | null = null;
  private mixer: THREE.AnimationMixer | null = null;
  private ready = false;
  private disposed = false;
  private visible = true;
  private readonly baseScale: number;
  private readonly baseY: number;
  private readonly baseYaw: number;
  private modelScale = 1;
  private weight = { left: 0, right: 0 };

  constructor(
    readonly id: string,
    private readonly spec: PlazaGlbSpec,
    private readonly onLoad: () => void,
    private readonly siteBase: string,
  ) {
    super(`PlazaGlb3D_${id}`);
    this.root.add(this.holder);
    this.baseScale = clamp(Number(spec.scale) || 1, 0.3, 2.2);
    this.baseY = clamp(Number(spec.offsetY) || 0, -0.8, 0.8);
    this.baseYaw = clamp(Number(spec.facingYaw) || 0, -2 * Math.PI, 2 * Math.PI);
    this.setVisible(true);
  }

  preload(): void {
    if (this.scene || this.disposed) return;
    void this.load();
  }

  private loading = false;
  private async load(): Promise<void> {
    if (this.loading) return;
    this.loading = true;
    try {
      const source = plazaModelSource(this.spec, this.siteBase);
      if ('error' in source) throw new Error(source.error);
      const { gltf, rig } = await loadGlb(source.url, {
        isCancelled: () => this.disposed,
        maxBytes: PLAZA_GLB_MAX_BYTES,
        materialTuning: {
          emissiveFill: 0.2,
          faceEmissiveFill: 0.24,
          minRoughness: 0.55,
          maxMetalness: 0.65,
        },
      });
      const model = gltf.scene;
      const box = new THREE.Box3().setFromObject(model);
      const size = box.getSize(new THREE.Vector3());
      this.modelScale =
        (1.68 / Math.max(0.001, size.y, 0.85 * size.x, 0.85 * size.z)) * this.baseScale;
      model.scale.setScalar(this.modelScale);
      const centre = box.getCenter(new THREE.Vector3());
      model.position.set(
        -centre.x * this.modelScale,
        this.baseY - box.min.y * this.modelScale,
        -centre.z * this.modelScale,
      );
      model.rotation.y = this.baseYaw;
      this.holder.add(model);
      this.scene = model;
      const humanoid = rig.bones.head || rig.viewerLeftArm || rig.viewerRightArm;
      this.rig = humanoid ? rig : null;
      if (gltf.animations.length) {
        this.mixer = new THREE.AnimationMixer(model);
        this.mixer.clipAction(gltf.animations[0]!).play();
      }
      this.ready = true;
      this.setVisible(this.visible);
      this.onLoad();
    } catch (e) {
      if (this.disposed) return;
      console.warn('[Purrlin-3D] failed to load Plaza GLB character:', this.id, e);
    }
  }

  isReady(): boolean {
    return this.ready && !this.disposed;
  }

  setVisible(on: boolean): void {
    this.visible = on;
    const shown = on && this.ready;
    this.root.visible = shown;
    this.lights.setEnabled(shown);
  }

  isAnimating(): boolean {
    return !!this.mixer || this.moving() || this.weight.left > 0.02 || this.weight.right > 0.02;
  }

  update(f: CharacterFrameState): void {
    if (!this.visible || !this.ready || !this.scene) return;
    const { dt, mousing, leftTyping, rightTyping, think: t } = this.stepCommon(f, 2.3, 32);
    this.mixer?.update(dt);
    const h = this.mouse;
    const lt = this.tap.left;
    const rt = this.tap.right;
    const phi = f.thinkPhase;
    // The head carries the thinking pose when it can; otherwise the whole model does.
    const tw = this.rig?.bones.head && !this.mixer ? 0 : t;
    const arm = this.rig?.viewerLeftArm;
    const q = arm
      ? clamp(((arm.upperLength + arm.lowerLength) * this.modelScale) / 0.72, 0.45, 1.15)
      : 1;
    const e = clamp(0.46 - 0.14 * q, 0.28, 0.44);
    const pawX = (f.leftPawWorld.x - f.rootPos.x) / Math.max(0.2, f.rootScale);
    const shift = mousing ? clamp((pawX + 0.42) * 0.42, -e, 0) : -Math.min(0.32, e);
    const b = 0.018 * Math.sin(this.breath) * (1 + 0.4 * f.sleepAmt);
    const w = clamp(0.05 * f.squash, -0.05, 0.08);
    this.holder.position.set(shift * h, 0.06 * this.boop - 0.018 * this.press, 0.06 * h);
    this.holder.scale.set(1 - 0.4 * b + 0.5 * w, 1 + b - w, 1 - 0.4 * b + 0.5 * w);
    this.holder.rotation.set(
      0.04 * (lt + rt) + 0.08 * f.sleepAmt + 0.04 * h + 0.025 * this.press - 0.03 * tw,
      clamp(0.18 * f.lookX, -0.25, 0.25) - 0.13 * h + (-0.06 + 0.04 * Math.sin(phi / 2)) * tw,
      0.055 * (rt - lt) +
        0.07 * h +
        0.16 * f.scruffSwing * Math.max(0.25, f.scruffAmt) +
        (0.065 + 0.02 * Math.sin(phi)) * tw,
    );

    const rig = this.rig;
    if (!rig || this.mixer) return;
    const head = rig.bones.head;
    if (head) {
      resetBone(rig, head);
      head.quaternion.multiply(
        new THREE.Quaternion().setFromEuler(
          new THREE.Euler(
            clamp(-0.22 * f.lookY, -0.32, 0.32) + 0.2 * f.sleepAmt + 0.04 * h - 0.08 * t,
            clamp(0.34 * f.lookX, -0.45, 0.45) + 0.08 * h + (-0.1 + 0.06 * Math.sin(phi / 2)) * t,
            (0.11 + 0.032 * Math.sin(phi)) * t,
          ),
        ),
      );
    }
    this.holder.updateMatrixWorld(true);
    this.arm(rig.viewerLeftArm, -1, mousing || leftTyping, f.leftPawWorld, dt, 'left');
    this.arm(rig.viewerRightArm, 1, rightTyping, f.rightPawWorld, dt, 'right');
  }

  private arm(
    arm: ArmChain | null,
    side: -1 | 1,
    wanted: boolean,
    target: THREE.Vector3,
    dt: number,
    key: 'left' | 'right',
  ): void {
    if (!arm || !this.rig) return;
    const goal = wanted ? 1 : 0;
    this.weight[key] += (goal - this.weight[key]) * ease(wanted ? 18 : 10, dt);
    if (!wanted && this.weight[key] < 0.004) this.weight[key] = 0;
    resetBone(this.rig, arm.upper);
    resetBone(this.rig, arm.lower);
    if (this.weight[key] <= 0.005) return;
    const restUpper = arm.upper.quaternion.clone();
    const restLower = arm.lower.quaternion.clone();
    const shoulder = arm.upper.getWorldPosition(new THREE.Vector3());
    const reach = Math.max(
      0.12,
      0.94 *
        (arm.upperLength + arm.lowerLength) *
        Math.max(0.05, this.root.scale.x * this.modelScale),
    );
    const t = target.clone().sub(shoulder);
    if (t.length() > reach) t.setLength(reach);
    ARM_POLE.copy(shoulder).add(new THREE.Vector3(0.42 * side, -0.18, -0.44));
    solveTwoBone(this.rig, arm, shoulder.add(t), ARM_POLE, 0.96);
    const wgt = this.weight[key];
    if (wgt < 0.995) {
      arm.upper.quaternion.copy(restUpper.slerp(arm.upper.quaternion, wgt));
      arm.lower.quaternion.copy(restLower.slerp(arm.lower.quaternion, wgt));
    }
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.setVisible(false);
    this.mixer?.stopAllAction();
    this.mixer = null;
    this.lights.dispose();
    if (this.scene) disposeScene(this.scene);
    this.root.removeFromParent();
    this.root.clear();
  }
}
