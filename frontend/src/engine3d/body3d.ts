// The seated 3D cat's body each frame: breathing, the lean toward the working paw and the squash
// of the springs, bent into the fur and the head's mount; its place at the desk (swinging from the
// scruff, leaning in from a screen edge to peek while the desk sinks away); and its ears.

import * as THREE from 'three';
import type { Behaviour } from './behaviour';
import type { CameraRig } from './cameraRig';
import type { CatModel, Side } from './catModel3d';
import { HEAD_Y, sinkWeight, spineWeight } from './catShape';
import type { CharacterAdapter } from './characterAdapter';
import type { FrameMood, VignetteBody3D } from './frameMood3d';
import type { Gamepad3D } from './gamepad3d';
import type { HeadAngles } from './head3d';
import { Spring, clamp, lerp } from './motion';
import type { Paws3D } from './paws3d';
import { earPose, earTarget } from './pose';
import type { Treat3D } from './treat3d';

export type BodyMood = Pick<
  Behaviour,
  | 'springs'
  | 'petted'
  | 'peek'
  | 'visualEdge'
  | 'excitement'
  | 'thinkingAmt'
  | 'thinkPhase'
  | 'dizzy'
  | 'treatTracked'
>;

/** The systems the body reads and the model it poses. */
export interface BodyParts {
  cat: Pick<
    CatModel,
    | 'fur'
    | 'headMount'
    | 'placeRuff'
    | 'root'
    | 'shadow'
    | 'showForPeek'
    | 'ears'
    | 'contour'
    | 'placeEar'
  >;
  mood: BodyMood;
  /** The idle act's body amounts, as this frame eased them. */
  vig: VignetteBody3D;
  paws: Pick<Paws3D, 'lean'>;
  pad: Pick<Gamepad3D, 'bounce'>;
  rig: Pick<CameraRig, 'frustumX'>;
  desk: { readonly group: THREE.Object3D };
  treat: Pick<Treat3D, 'bliss' | 'impatience'>;
  /** The cat's place at the desk. */
  home: THREE.Vector3;
}

/** The body's bend, squash and swell this frame; `squashKick` is the squash spring's own. */
export interface BodyShape {
  bendX: number;
  bendZ: number;
  squash: number;
  swell: number;
  squashKick: number;
}

export class Body3D {
  private readonly shift = new Spring(0, 0, 3, 0.75);
  private readonly tmp = new THREE.Vector3();

  constructor(private readonly parts: BodyParts) {}

  /** Upright, leaning nowhere. */
  rest(): void {
    this.shift.set(0);
  }

  /** The lean still swings. */
  get moving(): boolean {
    return Math.abs(this.shift.v) > 0.015;
  }

  /** Breathing, a lean towards the working paw, squash from the springs; `time` in seconds. */
  step(dt: number, tMs: number, time: number, m: FrameMood, head: HeadAngles): BodyShape {
    const { cat, mood: b, vig } = this.parts;
    const sp = b.springs;
    const { k, Q, sleep } = m;
    const breath = Math.sin(time * ((2 * Math.PI) / (3.4 + 1.6 * sleep)));
    let lean = this.parts.paws.lean(tMs);
    lean += 0.06 * vig.knead * Math.sin(vig.kneadPhase);
    const bendX = this.shift.step(k > 0.08 ? -0.19 * sp.swing.x * k : lean, dt);
    const squashKick = sp.squash.step(0, dt);
    const squash = Math.max(
      -0.08,
      squashKick * 0.06 +
        0.03 * this.parts.pad.bounce +
        0.006 * (breath * 0.5 + 0.5) +
        0.04 * sleep +
        (b.petted ? 0.02 : 0) -
        0.02 * Q -
        0.03 * k,
    );
    const swell = 0.012 * (breath * 0.5 + 0.5) + 0.02 * sleep - 0.04 * k;
    const bendZ = 0.03 * sleep - 0.02 * k;
    const { pitch, yaw, roll } = head;
    cat.fur.setBodyDeform(bendX, bendZ, squash, swell, pitch, yaw, roll);
    const hw = spineWeight(HEAD_Y);
    cat.headMount.position.set(bendX * hw, HEAD_Y * (1 - squash * sinkWeight(HEAD_Y)), bendZ * hw);
    cat.headMount.rotation.set(pitch, yaw, roll, 'YXZ');
    cat.placeRuff(bendX, bendZ, squash, yaw);
    return { bendX, bendZ, squash, swell, squashKick };
  }

  /**
   * Hanging from the scruff (`k`) swings the whole cat like a pendulum; peeking, it leans in from
   * the screen edge so that only its head and paws show, and the desk sinks away, unless a ready
   * `character` moves the desk itself. `shadow`: the cat may cast one (no chroma key).
   */
  place(
    k: number,
    character: Pick<CharacterAdapter, 'syncDeskTransform'> | null,
    shadow: boolean,
  ): void {
    const { cat, mood: b, home, desk } = this.parts;
    const sp = b.springs;
    const a = clamp(0.21 * k * sp.swing.x, -0.38, 0.38);
    cat.root.position.set(
      home.x + 1.32 * Math.sin(a),
      home.y + 0.08 * k + 0.55 * (1 - Math.cos(a)),
      home.z,
    );
    cat.root.rotation.z = a;
    const w = clamp(b.peek, 0, 1);
    if (w > 0.004 && b.visualEdge !== 'none') {
      const s = b.visualEdge === 'left' ? -1 : 1;
      const ay = home.y + HEAD_Y + 0.08;
      const edge = this.parts.rig.frustumX(s, ay, home.z + 0.35);
      const n = 1.56 * cat.root.scale.x;
      const hover = clamp(sp.peekHover.x, 0, 1.2);
      this.tmp.set(
        edge - s * (0.34 + 0.12 * hover) + n * Math.sin(1.28 * s),
        ay - n * Math.cos(1.28 * s),
        home.z + 0.35,
      );
      cat.root.position.lerp(this.tmp, w);
      cat.root.rotation.z = lerp(a, 1.28 * s, w);
    }
    if (!(character && character.syncDeskTransform?.(sp.deskHop.x * 0.06, w))) {
      desk.group.scale.setScalar(1);
      desk.group.position.set(0, sp.deskHop.x * 0.06 - 1.65 * w, 0);
    }
    desk.group.visible = w < 0.85;
    cat.shadow.visible = shadow && w < 0.35;
    cat.showForPeek(w);
  }

  /** The mood's target, a twitch now and then, and the idle act's press and flick. */
  stepEars(dt: number, time: number, m: FrameMood): void {
    const { cat, mood: b, vig, treat: tr } = this.parts;
    const { k, x, Q, vg, vh } = m;
    const e = b.springs.ears.step(
      earTarget({
        excitement: b.excitement,
        curiosity: Q,
        thinking: b.thinkingAmt,
        petted: b.petted,
        cross: x,
        scruff: k,
        dizzy: b.dizzy,
        sleep: m.sleep,
        treatTracked: b.treatTracked,
        treatBliss: tr.bliss,
        treatImpatience: tr.impatience,
      }),
      dt,
    );
    const earShape = cat.contour?.earShape ?? 'pointed';
    for (const ear of cat.ears) {
      const side = ear.userData.side as Side;
      const mount = ear.userData.mount;
      const twitch = Math.max(0, Math.sin(time * 0.37 + side) - 0.96) * 6;
      const mine = vg?.side === side;
      const ep = earPose(earShape, side, e, x, k, b.thinkingAmt, b.thinkPhase, Q, {
        press: mine ? vig.earPress : 0,
        flick: mine ? (vh?.earFlick ?? 0) : 0,
        yawn: vig.yawn,
      });
      cat.placeEar(ear, mount, side, ep.tilt + 0.1 * twitch, ep.pitch);
      ear.position.x += side * ep.dx;
      ear.position.y += ep.dy;
    }
  }
}
