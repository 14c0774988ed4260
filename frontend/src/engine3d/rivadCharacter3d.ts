// rivad: the round yellow character shown in place of the seated cat. Its model is a rigged
// GLB; every motion is procedural, driven by the engine's frame state: it types with
// three-digit hands, keeps its mouse hand on the mouse, laughs when tapped and strikes a palm
// stance after the laugh.

import * as THREE from 'three';
import type {
  AccessoryFit,
  CharacterAdapter,
  CharacterFrameState,
  CharacterHost,
  TapZone,
} from './characterAdapter';
import { type Rig, disposeScene, loadGlb, characterSpaceRotator } from './glbCharacter3d';
import { type RivadParts, RIVAD_MORPHS, findRivadParts } from './rivadRig';
import { Spring, clamp, ease, lerp, smoothstep } from './motion';
import {
  type FishingPose,
  isFishingPose,
  jawOpening,
  rivadFishingTargets,
  smileEyes,
  stanceCurves,
} from './rivadMotion';
import { DESK_SCALE, RivadArm, type RivadArmWorld } from './rivadArm';
import { radialTexture } from './catGeometry3d';
import {
  RIVAD_WRIST_URL,
  eyeMaterial,
  irisOutline,
  limitPupil,
  paintStance,
  pupilOutline,
} from './rivadLooks';

export const RIVAD_ASSETS = {
  model: new URL('../../assets/models/rivad.glb', import.meta.url).href,
  iris: new URL('../../assets/models/rivad_eye_iris.webp', import.meta.url).href,
  layers: new URL('../../assets/models/rivad_eye_layers.webp', import.meta.url).href,
  depth: new URL('../../assets/models/rivad_eye_depth.webp', import.meta.url).href,
  normals: new URL('../../assets/models/rivad_eye_normals.webp', import.meta.url).href,
  laugh: new URL('../../assets/audio/rivad-laugh.mp3', import.meta.url).href,
};

const LOG = '[Purrlin Dev] Could not load 5189 Rivad GLB:';
export const LAUGH_SECONDS = 1.8;
export const STANCE_SECONDS = 4.74;
/** Bind-space eye centres of the model (its right eye first, at -x). */
export const EYE_CENTRES: readonly [number, number, number][] = [
  [-0.135812, 1.842963, 0.158996],
  [0.12939, 1.846195, 0.160626],
];
const EYE_RADIUS = 0.062;
// This engine's seated cat is about half the size the character's numbers are written for.
const WORLD_SCALE = 0.8;
const PUPIL_TRAVEL = 0.0155;

export interface RivadSound {
  /** The page's external effects volume, 0 when muted. */
  getExternalSfxVolume(): number;
}

type StanceCurves = ReturnType<typeof stanceCurves>;

/** Where the laugh and the stance are this frame. */
interface LaughFrame {
  laughT: number;
  laughing: boolean;
  stanceT: number;
  inStance: boolean;
  st: StanceCurves;
  smile: number;
}

/** The fishing pose's jaw (-1: none) and closed eyes. */
interface FishFace {
  jaw: number;
  eyes: number;
}

interface Look {
  x: number;
  y: number;
}

export class RivadCharacter3D implements CharacterAdapter {
  readonly root = new THREE.Group();
  private readonly modelHost = new THREE.Group();
  private readonly lights = new THREE.Group();
  private readonly shadow: THREE.Mesh;
  private state: 'idle' | 'loading' | 'ready' | 'failed' | 'disposed' = 'idle';
  private visible = true;
  private rig: Rig | null = null;
  private parts: RivadParts | null = null;
  private arms: RivadArm[] = [];
  private morphs: { mesh: THREE.Mesh; index: Map<string, number> }[] = [];
  private eyes: THREE.Mesh[] = [];
  /** The palm stance's paint: how far it is in, and the wrist texture (loaded on first stance). */
  private readonly stancePaint = { value: 0 };
  private readonly wristMap: { value: THREE.Texture | null } = { value: null };
  private readonly wristOn = { value: 0 };
  private wristLoading = false;
  private mouth: THREE.Mesh | null = null;
  private textures: THREE.Texture[] = [];
  private fit: AccessoryFit | null = null;
  private time = 0;
  private breath = 0;
  private laughAt = -Infinity;
  private stanceAt = -Infinity;
  private laughAmt = 0;
  private jaw = 0;
  private handTravel = 0;
  private typing = 0;
  private lean = 0;
  private fishing: FishingPose | null = null;
  private fishingSeen = -Infinity;
  private readonly fishRot = { pitch: 0, yaw: 0, roll: 0 };
  private readonly bob = new Spring(0, 0, 5.4, 0.58);
  private readonly poke = new Spring(0, 0, 4.6, 0.38);
  private audio: HTMLAudioElement | null = null;
  private privacy = 0;
  private peek = 0;
  private giggleAt = -Infinity;
  /** The mouse hand came to the keys: both hands type until the mouse is used again. */
  private bothHands = false;
  private mouseWasDown = false;
  private keyContactRest: THREE.Vector3 | null = null;
  private deskLayout = '';
  private readonly deskOffset = new THREE.Vector3();

  constructor(
    private readonly host: CharacterHost,
    private readonly sound: RivadSound | null = null,
  ) {
    this.root.name = 'RivadCharacter';
    this.modelHost.scale.setScalar(1.38);
    this.modelHost.position.set(0, -0.6, -0.06);
    this.root.add(this.modelHost, this.lights);
    const hemi = new THREE.HemisphereLight(0xffffff, 0x707b96, 1.48);
    const key = new THREE.DirectionalLight(0xfffcf4, 1.68);
    key.position.set(-2.2, 4.4, 4.2);
    const fill = new THREE.DirectionalLight(0xe4f0ff, 0.76);
    fill.position.set(3.2, 2, 2.6);
    const back = new THREE.DirectionalLight(0xe6f870, 0.34);
    back.position.set(0, 2.8, -3.5);
    this.lights.add(hemi, key, fill, back);
    this.shadow = new THREE.Mesh(
      new THREE.PlaneGeometry(0.95, 0.62),
      new THREE.MeshBasicMaterial({
        map: radialTexture([
          [0, 0.3],
          [1, 0],
        ]),
        color: 0x12182a,
        transparent: true,
        opacity: 0.78,
        depthWrite: false,
      }),
    );
    this.shadow.rotation.x = -Math.PI / 2;
    this.shadow.position.set(0, -0.595, 0.02);
    this.modelHost.add(this.shadow);
    this.setVisible(false);
  }

  isReady(): boolean {
    return this.state === 'ready' && !!this.parts;
  }

  preload(): void {
    if (this.state !== 'idle') return;
    this.state = 'loading';
    void this.load();
  }

  private async load(): Promise<void> {
    const gone = () => this.state === 'disposed';
    try {
      const textureLoader = new THREE.TextureLoader();
      const eyeTextures = Promise.all(
        [RIVAD_ASSETS.iris, RIVAD_ASSETS.layers, RIVAD_ASSETS.depth, RIVAD_ASSETS.normals].map(
          (u) => textureLoader.loadAsync(u).catch(() => null),
        ),
      );
      const { gltf, rig } = await loadGlb(RIVAD_ASSETS.model, {
        isCancelled: gone,
        materialTuning: false,
      });
      const [iris, , depth, normals] = await eyeTextures;
      if (gone()) {
        disposeScene(gltf.scene);
        return;
      }
      const parts = findRivadParts(gltf.scene, rig);
      for (const mesh of parts.body) {
        const m = mesh.material as THREE.MeshStandardMaterial;
        m.roughness = Math.max(0.72, m.roughness);
        m.metalness = 0;
        m.envMap = null;
        m.emissive.set(0xffffff).multiplyScalar(0.24);
        m.emissiveMap = m.map;
        m.clippingPlanes = null;
        m.vertexColors = true;
        paintStance(mesh, m, this.stancePaint, this.wristMap, this.wristOn);
        const index = new Map<string, number>();
        RIVAD_MORPHS.forEach((name) => {
          const i = mesh.morphTargetDictionary?.[name];
          if (i !== undefined) index.set(name, i);
        });
        this.morphs.push({ mesh, index });
      }
      this.rig = rig;
      this.parts = parts;
      gltf.scene.updateMatrixWorld(true);
      this.keyContactRest = parts.keyboardHand.keyContact.getWorldPosition(new THREE.Vector3());
      this.modelHost.add(gltf.scene);
      this.buildFace(rig, { iris: iris ?? null, depth: depth ?? null, normals: normals ?? null });
      this.arms = [new RivadArm(parts.mouseHand, -1), new RivadArm(parts.keyboardHand, 1)];
      this.fit = this.buildFit(rig);
      this.root.updateMatrixWorld(true);
      await this.host.warmupGpu(this.root, this.lights, this.textures);
      if (gone()) return;
      this.state = 'ready';
      this.setVisible(this.visible);
      this.host.onLoaded();
      (globalThis as Record<string, unknown>).__purrlinRivad5189Ready = true;
    } catch (e) {
      if (gone()) return;
      this.state = 'failed';
      console.warn(LOG, e);
    }
  }

  /** Eyes and the mouth hang on the head bone at the model's eye centres. */
  private buildFace(
    rig: Rig,
    maps: {
      iris: THREE.Texture | null;
      depth: THREE.Texture | null;
      normals: THREE.Texture | null;
    },
  ): void {
    const head = rig.bones.head;
    if (!head) return;
    const headAt = head.getWorldPosition(new THREE.Vector3());
    this.modelHost.worldToLocal(headAt);
    const sphereCentre = new THREE.Vector3(0, 1.8, -0.08);
    if (maps.iris) maps.iris.colorSpace = THREE.SRGBColorSpace;
    for (const t of [maps.iris, maps.depth, maps.normals]) if (t) this.textures.push(t);
    EYE_CENTRES.forEach((c, i) => {
      const centre = new THREE.Vector3(...c);
      const normal = centre.clone().sub(sphereCentre).normalize();
      const at = centre.clone().addScaledVector(normal, 0.016).sub(headAt);
      const eye = new THREE.Mesh(
        new THREE.CircleGeometry(EYE_RADIUS, 28),
        eyeMaterial(i * 0.5, maps),
      );
      eye.position.copy(at);
      eye.lookAt(at.clone().add(normal));
      // The eyes converge a little towards the nose.
      eye.userData.inward = i === 0 ? 1 : -1;
      head.add(eye);
      this.eyes.push(eye);
    });
    const mouthCentre = new THREE.Vector3(0, 1.715, 0.15);
    const mouthNormal = mouthCentre.clone().sub(sphereCentre).normalize();
    const mouthAt = sphereCentre.clone().addScaledVector(mouthNormal, 0.287).sub(headAt);
    this.mouth = new THREE.Mesh(
      new THREE.CircleGeometry(0.05, 24),
      new THREE.MeshBasicMaterial({ color: 0x7a2a24 }),
    );
    this.mouth.position.copy(mouthAt);
    this.mouth.lookAt(mouthAt.clone().add(mouthNormal));
    head.add(this.mouth);
  }

  /** Mounts for a hat on the crown and glasses in front of the eyes. */
  private buildFit(rig: Rig): AccessoryFit | null {
    const head = rig.bones.head;
    if (!head) return null;
    const headAt = head.getWorldPosition(new THREE.Vector3());
    this.modelHost.worldToLocal(headAt);
    const eyeMidX = (EYE_CENTRES[0]![0] + EYE_CENTRES[1]![0]) / 2;
    const eyeMidY = (EYE_CENTRES[0]![1] + EYE_CENTRES[1]![1]) / 2;
    const halfEye = (EYE_CENTRES[1]![0] - EYE_CENTRES[0]![0]) / 2;
    const top = 2.07;
    const X = clamp(0.28 / 0.42, 0.48, 0.72);
    const topMount = new THREE.Group();
    topMount.name = 'RivadHeadTopMount';
    topMount.position.set(eyeMidX, top - 0.022 - 0.41 * X, -0.07).sub(headAt);
    topMount.scale.setScalar(X);
    const v = clamp((halfEye / 0.228) * 1.06, 0.52, 0.74);
    const faceMount = new THREE.Group();
    faceMount.name = 'RivadFaceMount';
    faceMount.position.set(eyeMidX, eyeMidY - 0.105 * v, 0.2 + 0.026 - 0.545 * v).sub(headAt);
    faceMount.scale.setScalar(v);
    head.add(topMount, faceMount);
    return { allowedSlots: ['headTop', 'face'], headTopMount: topMount, faceMount };
  }

  setVisible(on: boolean): void {
    this.visible = on;
    const shown = on && this.state === 'ready';
    this.root.visible = shown;
    this.lights.visible = shown;
  }

  isAnimating(): boolean {
    const t = this.time;
    return (
      t - this.laughAt < LAUGH_SECONDS + 0.2 ||
      t - this.giggleAt < LAUGH_SECONDS + 0.2 ||
      t - this.stanceAt < STANCE_SECONDS + 0.2 ||
      Math.abs(this.bob.v) > 0.01 ||
      Math.abs(this.poke.v) > 0.01 ||
      this.arms.some((a) => a.wrist.speed > 0.003 || a.pat > 0.02)
    );
  }

  isActionBlockingKnit(): boolean {
    const t = this.time;
    return t - this.laughAt < LAUGH_SECONDS || t - this.stanceAt < STANCE_SECONDS;
  }

  setSkin(): void {}

  onKeyDown(_keyTop: THREE.Vector3, side: -1 | 1): void {
    if (this.privacy > 0.08) return;
    const arm = this.arms.find((a) => a.side === side);
    if (this.peek > 0.2) {
      // Peeking: the hand on the edge pats it.
      if (arm) arm.pat = 1;
      this.bob.v += -0.32;
      return;
    }
    this.laughAt = -Infinity;
    this.stanceAt = -Infinity;
    this.bob.v += -0.56;
    if (arm) arm.tapAt = this.time;
    if (side < 0) this.bothHands = true;
    const local = this.modelHost.worldToLocal(_keyTop.clone());
    this.lean = clamp(0.52 * this.lean + clamp(0.2 * local.x, -0.28, 0.28), -0.3, 0.3);
  }

  onTapZone(_zone: TapZone): void {
    if (this.privacy > 0.1) return;
    if (this.peek > 0.2) {
      // Peeking from an edge: a giggle with both hands patting, no stance after it.
      this.giggleAt = this.time;
      this.poke.v += -1.1;
      this.bob.v += 0.95;
      this.playLaugh();
      return;
    }
    this.stanceAt = -Infinity;
    this.poke.v += -1.6;
    this.bob.v += 1.2;
    this.laughAt = this.time;
    this.playLaugh();
  }

  private playLaugh(gain = 0.56): void {
    const volume = gain * (this.sound?.getExternalSfxVolume() ?? 0);
    if (volume <= 0 || this.privacy > 0.1 || typeof Audio === 'undefined') return;
    try {
      this.audio ??= new Audio(RIVAD_ASSETS.laugh);
      this.audio.volume = clamp(volume, 0, 1);
      this.audio.currentTime = 0;
      void this.audio.play().catch(() => {});
    } catch {
      // No audio output: the laugh still animates.
    }
  }

  /**
   * Scales the desk to the character and moves it so that the middle of "f" and "j" lies just
   * right of the model's middle, the "c" key in front of the keyboard hand's finger contact and
   * at its height. Recalibrated when the layout changes.
   */
  syncDeskTransform(deskHop: number, peekAmt: number): boolean {
    if (!this.isReady() || !this.keyContactRest) return false;
    const desk = this.host.desk;
    const layout = `${desk.layout}|${desk.orientation}`;
    const g = desk.group;
    if (layout !== this.deskLayout) {
      this.deskLayout = layout;
      g.scale.setScalar(1);
      g.position.set(0, 0, 0);
      g.updateMatrixWorld(true);
      const local = (id: string) => g.worldToLocal(desk.keyTopWorld(id, new THREE.Vector3()));
      const mid = local('f').add(local('j')).multiplyScalar(0.5);
      const c = local('c');
      // The rest contact in world space with the model at its base place.
      const ms = 1.38 * WORLD_SCALE;
      const contact = this.keyContactRest.clone().multiplyScalar(ms);
      contact.y += -0.6 * WORLD_SCALE;
      contact.z += -0.06 * WORLD_SCALE;
      contact.add(this.root.position);
      const S = DESK_SCALE;
      this.deskOffset.set(
        this.root.position.x + 0.024 * ms - S * mid.x,
        contact.y - S * c.y,
        contact.z - 0.1 * ms - S * c.z,
      );
    }
    g.scale.setScalar(DESK_SCALE);
    g.position.copy(this.deskOffset);
    g.position.y += deskHop - 1.65 * peekAmt * WORLD_SCALE;
    return true;
  }

  /** The fishing game poses the character; the pose holds while it keeps coming each frame. */
  updateFishingPose(state: unknown): void {
    if (!isFishingPose(state)) return;
    this.fishing = state;
    this.fishingSeen = this.time;
  }

  private catchLaughed = false;

  private fishingNow(): FishingPose | null {
    return this.fishing && this.time - this.fishingSeen < 0.3 ? this.fishing : null;
  }

  update(f: CharacterFrameState): void {
    if (this.state === 'idle') this.preload();
    this.privacy = f.privacyAmt;
    this.peek = f.peekAmt;
    if (!this.visible || this.state !== 'ready' || !this.rig || !this.parts) return;
    const dt = f.dt;
    this.time += dt;
    if (f.peekAmt > 0.15) this.laughAt = this.stanceAt = -Infinity;
    this.root.position.copy(f.rootPos);
    // Peeking, the character leans in from the edge as the cat does.
    this.root.rotation.copy(f.rootRot);
    this.root.scale.setScalar(WORLD_SCALE);
    this.stepPresses(f, dt);
    const laugh = this.stepLaugh(f, dt);
    const fish = this.placeModel(f, dt, laugh.st);
    this.shadow.scale.set(lerp(1, 1.52, laugh.st.d), lerp(1, 1.18, laugh.st.d), 1);
    this.shadow.visible = clamp(f.peekAmt, 0, 1) < 0.2;
    this.lean *= 1 - ease(3.2, dt);
    const look = this.poseBody(this.rig, f, laugh);
    this.poseFace(f, dt, look, laugh.smile, fish);
    this.poseMorphs(laugh);
    this.poseLegs(this.rig, laugh.st);

    // Arms.
    this.modelHost.updateMatrixWorld(true);
    const world: RivadArmWorld = {
      rig: this.rig,
      modelHost: this.modelHost,
      host: this.host,
      time: this.time,
      unit: this.modelHost.scale.x * WORLD_SCALE,
      bothHands: this.bothHands,
      handTravel: this.handTravel,
      laughAmt: this.laughAmt,
      fishing: this.fishingNow(),
      setMorph: (name, value) => this.setMorph(name, value),
    };
    for (const arm of this.arms) arm.update(f, dt, laugh.st.h, world);
  }

  /** The mouse's buttons: pressed while peeking, the hand on the edge's side pats it. */
  private stepPresses(f: CharacterFrameState, dt: number): void {
    if (f.leftPawMode === 'mouse') this.bothHands = false;
    const pressed = f.mouseLeftDown || f.mouseRightDown;
    if (pressed && !this.mouseWasDown && f.peekAmt > 0.2) {
      const edgeSide = f.peekEdge === 'left' ? -1 : 1;
      const arm = this.arms.find((a) => a.side === edgeSide);
      if (arm) arm.pat = Math.max(arm.pat, 0.7);
    }
    this.mouseWasDown = pressed;
    for (const arm of this.arms) arm.pat = Math.max(0, arm.pat - 5.2 * dt);
  }

  /** The laugh and the palm stance that follows it, a giggle, the jaw and the smiling eyes. */
  private stepLaugh(f: CharacterFrameState, dt: number): LaughFrame {
    const t = this.time;
    let laughT = t - this.laughAt;
    if (this.audio && !this.audio.paused && laughT < LAUGH_SECONDS) laughT = this.audio.currentTime;
    const laughing = laughT >= 0 && laughT < LAUGH_SECONDS;
    if (!laughing && this.laughAt > -Infinity && this.stanceAt < this.laughAt) {
      this.stanceAt = this.laughAt + LAUGH_SECONDS;
    }
    if (f.privacyAmt > 0.08) this.laughAt = this.stanceAt = -Infinity;
    const stanceT = t - this.stanceAt;
    const inStance = stanceT >= 0 && stanceT < STANCE_SECONDS;
    const st = inStance ? stanceCurves(stanceT) : { h: 0, d: 0, m: 0 };
    this.handTravel = clamp(
      this.handTravel + (laughing ? dt / 0.46 : -dt / (inStance ? 0.18 : 0.42)),
      0,
      1,
    );
    this.laughAmt += ((laughing ? 1 : 0) - this.laughAmt) * ease(inStance ? 14 : 7.5, dt);
    const giggleT = t - this.giggleAt;
    const giggling = giggleT >= 0 && giggleT < LAUGH_SECONDS;
    const open = laughing ? jawOpening(laughT) : giggling ? 0.92 * jawOpening(giggleT) : 0;
    this.jaw += (open - this.jaw) * ease(open > this.jaw ? 40 : 24, dt);
    const smile = laughing ? smileEyes(laughT) : giggling ? smileEyes(giggleT) : 0;
    return { laughT, laughing, stanceT, inStance, st, smile };
  }

  /**
   * Typing energy, breathing, the bounces, and the model's size and place: pulled in by the
   * laugh, raised by the stance, and sitting forward at the pond while fishing.
   */
  private placeModel(f: CharacterFrameState, dt: number, st: StanceCurves): FishFace {
    const keying = f.leftPawMode === 'key' || f.rightPawMode === 'key';
    this.typing += ((keying ? 1 : 0) - this.typing) * ease(7, dt);
    this.breath += dt * (lerp(1.9, 1, f.sleepAmt) + 0.75 * this.typing + 3 * this.laughAmt);
    const breathe = Math.sin(this.breath) * 0.008;
    const bob = this.bob.step(0, dt);
    const poke = this.poke.step(0, dt);
    const pk = clamp(f.peekAmt, 0, 1);
    const scale = lerp(lerp(lerp(1.38, 1.34, this.handTravel), 1.24, st.h), 1.24, pk);
    this.modelHost.scale.setScalar(scale);
    const y = lerp(lerp(-0.6, -0.54, this.handTravel), -0.44, st.h) + 0.02 * bob + 0.01 * poke;
    this.modelHost.position.set(0.06 * st.d, lerp(y, -0.6, pk) + breathe, lerp(-0.06, -0.02, pk));
    const fishing = this.fishingNow();
    if (!fishing) {
      this.fishRot.pitch = this.fishRot.yaw = this.fishRot.roll = 0;
      this.catchLaughed = false;
      return { jaw: -1, eyes: 0 };
    }
    // Sitting forward at the pond, hopping with a catch.
    const hop =
      fishing.phase === 'caught' ? 0.04 * Math.max(0, Math.sin(fishing.phaseTime * 9)) : 0;
    this.modelHost.scale.setScalar(1.04 * scale);
    this.modelHost.position.set(0, -0.6 - 0.02 + breathe + hop, 0.07);
    const goal = rivadFishingTargets({ ...fishing, privacy: f.privacyAmt > 0.1 });
    const r = this.fishRot;
    r.pitch += (goal.pitch - r.pitch) * ease(12, dt);
    r.yaw += (goal.yaw - r.yaw) * ease(10, dt);
    r.roll += (goal.roll - r.roll) * ease(12, dt);
    // One laugh for each catch, quieter than a tap's.
    if (fishing.phase === 'caught' && !this.catchLaughed) this.playLaugh(0.52);
    this.catchLaughed = fishing.phase === 'caught';
    return { jaw: goal.jaw, eyes: goal.eyesClosed };
  }

  /** Spine, chest and head: rocking with the laugh, turned by the lean, looking where told. */
  private poseBody(rig: Rig, f: CharacterFrameState, laugh: LaughFrame): Look {
    const rock = laugh.laughing ? Math.sin((2 * Math.PI * laugh.laughT) / 2.32) * this.laughAmt : 0;
    const lookX = clamp(f.lookX, -1, 1) * (1 - Math.max(this.laughAmt, f.sleepAmt));
    const lookY = clamp(f.lookY, -1, 1) * (1 - Math.max(this.laughAmt, f.sleepAmt));
    const b = rig.bones;
    if (b.spine)
      characterSpaceRotator.apply(
        rig,
        this.modelHost,
        b.spine,
        0.04 * rock + this.fishRot.pitch,
        0.3 * this.lean + this.fishRot.yaw,
        0.06 * rock + this.fishRot.roll,
      );
    if (b.chest)
      characterSpaceRotator.apply(
        rig,
        this.modelHost,
        b.chest,
        0.22 * f.sleepAmt * 0.5,
        0.2 * this.lean,
        0,
      );
    if (b.head)
      characterSpaceRotator.apply(
        rig,
        this.modelHost,
        b.head,
        -0.18 * lookY + 0.22 * f.sleepAmt,
        0.3 * lookX,
        0.08 * rock,
      );
    return { x: lookX, y: lookY };
  }

  /** The eyes' gaze, blink and smile, and the mouth open with the jaw. */
  private poseFace(
    f: CharacterFrameState,
    dt: number,
    look: Look,
    smile: number,
    fish: FishFace,
  ): void {
    const blink = Math.max(f.blinkAmt, 0.96 * f.sleepAmt, 0.99 * f.privacyAmt, fish.eyes);
    if (fish.jaw >= 0) this.jaw += (fish.jaw - this.jaw) * ease(12, dt);
    const travel = PUPIL_TRAVEL / EYE_RADIUS;
    for (const eye of this.eyes) {
      const u = (eye.material as THREE.ShaderMaterial).uniforms;
      const [gx, gy] = limitPupil(
        look.x * travel + 0.02 * eye.userData.inward,
        look.y * travel,
        irisOutline,
        pupilOutline,
        travel,
      );
      (u.uGaze!.value as THREE.Vector2).set(gx, gy);
      u.uBlink!.value = blink;
      u.uSmile!.value = smile;
    }
    if (this.mouth) {
      const m = Math.max(0.12 * this.laughAmt + 0.88 * this.jaw, 0);
      this.mouth.scale.set(0.6 + 0.5 * m, 0.08 + 0.9 * m, 1);
    }
  }

  /** The stance's and the laugh's morphs, and the stance's paint. */
  private poseMorphs({ st, inStance, stanceT }: LaughFrame): void {
    this.setMorph('RivadPalmStanceArms', st.m);
    this.setMorph(
      'RivadPalmGatherArms',
      inStance
        ? 0.42 *
            smoothstep(0.04, 0.16, stanceT) *
            (1 - smoothstep(0.01, 0.22, st.m)) *
            (1 - smoothstep(3.9, 4.65, stanceT))
        : 0,
    );
    this.setMorph('StanceOpenArmContour', smoothstep(0.035, 1, st.m));
    this.setMorph('StanceFistArmContour', smoothstep(0, 0.96, st.m));
    this.setMorph('LaughElbow', this.laughAmt * 0.8);
    this.stancePaint.value = Math.max(st.h, st.m);
    if (inStance) this.loadWrist();
  }

  /** Legs: spread into the stance, knees bent a little and the feet turned out, soles flat. */
  private poseLegs(rig: Rig, st: StanceCurves): void {
    const b = rig.bones;
    for (const side of [-1, 1] as const) {
      const name = side > 0 ? 'left' : 'right';
      const upper = b[`${name}UpperLeg`];
      const lower = b[`${name}LowerLeg`];
      const foot = b[`${name}Foot`];
      if (upper)
        characterSpaceRotator.apply(
          rig,
          this.modelHost,
          upper,
          -0.14 * st.d,
          0,
          side * 0.34 * st.d,
        );
      if (lower) characterSpaceRotator.apply(rig, this.modelHost, lower, 0.22 * st.d, 0, 0);
      if (foot)
        characterSpaceRotator.apply(
          rig,
          this.modelHost,
          foot,
          -0.08 * st.d,
          side * 0.4 * st.d,
          -side * 0.3 * st.d,
        );
    }
  }

  /** The stance's wrist texture, loaded the first time rivad strikes the stance. */
  private loadWrist(): void {
    if (this.wristLoading) return;
    this.wristLoading = true;
    void new THREE.TextureLoader()
      .loadAsync(RIVAD_WRIST_URL)
      .then((t) => {
        if (this.state === 'disposed') {
          t.dispose();
          return;
        }
        t.colorSpace = THREE.SRGBColorSpace;
        t.wrapS = t.wrapT = THREE.RepeatWrapping;
        this.textures.push(t);
        this.wristMap.value = t;
        this.wristOn.value = 1;
      })
      .catch(() => {
        // Without it the stance keeps its tint and fists.
      });
  }

  private setMorph(name: string, value: number): void {
    for (const { mesh, index } of this.morphs) {
      const i = index.get(name);
      if (i !== undefined && mesh.morphTargetInfluences) mesh.morphTargetInfluences[i] = value;
    }
  }

  getAccessoryFit(): AccessoryFit | null {
    return this.fit;
  }

  dispose(): void {
    if (this.state === 'disposed') return;
    this.state = 'disposed';
    this.audio?.pause();
    this.audio = null;
    for (const t of this.textures) t.dispose();
    // What the engine hung on the mounts (hats, accessories) is the engine's to free.
    this.fit?.headTopMount?.clear();
    this.fit?.faceMount?.clear();
    disposeScene(this.modelHost);
    for (const l of this.lights.children) (l as THREE.Light).dispose();
    this.root.removeFromParent();
    this.root.clear();
  }
}
