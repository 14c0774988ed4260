// One of rivad's arms: what it does each frame (the screen edge, a needle, the mouse, a key, its
// home, the rod), where its working point goes, the wrist following on its spring with the arm
// solved to it, and the three digits' curls.

import * as THREE from 'three';
import type { CharacterFrameState, CharacterHost } from './characterAdapter';
import { type Rig, solveTwoBone, characterSpaceRotator } from './glbCharacter3d';
import type { DigitName, RivadHand } from './rivadRig';
import { clamp, ease, lerp, smoothstep } from './motion';
import {
  type Curls,
  type FishingPose,
  WristFollower,
  chooseDigit,
  gripCurls,
  mouseCurls,
  typingCurls,
} from './rivadMotion';

/** How much the desk is scaled to the character. */
export const DESK_SCALE = 0.8;
// Hand speeds are written for a desk scaled 0.54: this one is larger, so the hands go faster.
const HAND_SPEED = DESK_SCALE / 0.54;

export type ArmTask = 'peek' | 'knit' | 'mouse' | 'key' | 'home' | 'fish';

/** What an arm reads of the character this frame. */
export interface RivadArmWorld {
  readonly rig: Rig;
  readonly modelHost: THREE.Object3D;
  readonly host: CharacterHost;
  readonly time: number;
  /** One model unit in world units, this frame. */
  readonly unit: number;
  /** The mouse hand came to the keys: both hands type until the mouse is used again. */
  readonly bothHands: boolean;
  /** How far the laugh has pulled the hands to the belly. */
  readonly handTravel: number;
  readonly laughAmt: number;
  readonly fishing: FishingPose | null;
  setMorph(name: string, value: number): void;
}

const TMP = { a: new THREE.Vector3(), b: new THREE.Vector3(), c: new THREE.Vector3() };

/** The home key of the keyboard hand ("a": every board has one). */
const KEYBOARD_HOME = 'a';

export class RivadArm {
  readonly wrist = new WristFollower();
  started = false;
  task: ArmTask = 'home';
  /** The mouse hand on its way between the mouse and the keys. */
  crossing = false;
  pat = 0;
  tapAt = -Infinity;
  key: string | null = null;
  digit: DigitName = 'Middle';
  readonly curls = { Inner: [0, 0], Middle: [0, 0], Outer: [0, 0] } as Record<
    DigitName,
    [number, number]
  >;

  constructor(
    readonly hand: RivadHand,
    readonly side: -1 | 1,
  ) {
    this.wrist.set(hand.arm.hand.getWorldPosition(new THREE.Vector3()));
  }

  /** What the arm does now, first match: the rod, the screen edge, a needle, the mouse, a key, its home. */
  taskFor(f: CharacterFrameState, typing: boolean, w: RivadArmWorld): ArmTask {
    const mode = this.side < 0 ? f.leftPawMode : f.rightPawMode;
    if (w.fishing) return 'fish';
    if (f.peekAmt > 0.2 && f.peekEdge !== 'none') return 'peek';
    if (mode === 'knit') return 'knit';
    if (this.side < 0 && !typing && (mode === 'mouse' || !w.bothHands)) return 'mouse';
    return typing ? 'key' : 'home';
  }

  update(f: CharacterFrameState, dt: number, stance: number, w: RivadArmWorld): void {
    const mouseArm = this.side < 0;
    const ids = w.host.getPawKeyIds();
    const keyId = mouseArm ? ids.left : ids.right;
    const mode = mouseArm ? f.leftPawMode : f.rightPawMode;
    const paw = mouseArm ? f.leftPawWorld : f.rightPawWorld;
    const task = this.taskFor(f, mode === 'key' && !!keyId, w);
    const typing = task === 'key';
    if ((task === 'mouse') !== (this.task === 'mouse') && mouseArm) this.crossing = true;
    this.task = task;
    const since = w.time - this.tapAt;
    const goal = this.goal(task, f, paw, since, stance, w);
    const handAt = this.hand.arm.hand.getWorldPosition(TMP.b);
    this.pickDigit(typing, keyId, paw, w);
    this.reach(goal, handAt, task, dt, w);
    this.curlDigits(task, since, f, dt, w);
  }

  /** Where the hand's working point should go, in world space (TMP.a). */
  private goal(
    task: ArmTask,
    f: CharacterFrameState,
    paw: THREE.Vector3,
    since: number,
    stance: number,
    w: RivadArmWorld,
  ): THREE.Vector3 {
    const mouseArm = this.side < 0;
    const desk = w.host.desk;
    const goal = TMP.a;
    const fish = task === 'fish' ? w.fishing : null;
    if (fish) {
      // The mouse hand on the reel's crank, the keyboard hand on the rod; both cradle a catch.
      const h = fish.hand;
      if (fish.phase === 'caught') goal.set(h.x + 0.16 * this.side, h.y + 0.3, h.z + 0.05);
      else if (mouseArm) {
        const a = fish.elapsed * (fish.phase === 'reeling' ? 12 : 0);
        goal.set(h.x + 0.1 + 0.03 * Math.cos(a), h.y + 0.06 + 0.03 * Math.sin(a), h.z + 0.02);
      } else goal.set(h.x, h.y, h.z);
    } else if (task === 'key' || task === 'knit' || task === 'peek') goal.copy(paw);
    else if (task === 'mouse') goal.copy(desk.mouseTopWorld(TMP.c));
    else {
      const home = w.bothHands ? (mouseArm ? 'j' : 'f') : mouseArm ? 'j' : KEYBOARD_HOME;
      goal.copy(desk.keyTopWorld(home, TMP.c));
    }
    const unit = w.unit;
    const lift = 0.068 * Math.sin(Math.PI * smoothstep(0, 0.135, since + 0.01)) * unit * 0.3;
    const pressed = f.mouseLeftDown || f.mouseRightDown ? 1 : 0;
    if (task === 'key') goal.y += lift;
    else if (task === 'mouse') goal.y += (0.053 - 0.018 * pressed) * unit * 0.2;
    else if (task === 'home') goal.y += 0.01;
    if (task === 'peek') {
      // A pat lifts the hand off the edge and back.
      goal.y += 0.05 * unit * Math.sin(Math.PI * this.pat);
    }
    // The laugh pulls the hands to the belly, the stance to the hips.
    if (w.handTravel > 0 || stance > 0) {
      const belly = w.modelHost.localToWorld(TMP.c.set(0.2 * this.side, 0.95, 0.42));
      goal.lerp(belly, Math.max(w.handTravel, stance));
    }
    return goal;
  }

  /** The striking digit, chosen when the key changes: its tip is what lands on the key. */
  private pickDigit(
    typing: boolean,
    keyId: string | null,
    paw: THREE.Vector3,
    w: RivadArmWorld,
  ): void {
    if (typing && keyId !== this.key) {
      this.key = keyId;
      // Measured from the hand's place on the keys, wherever the hand is now (the mouse hand
      // may still be on the mouse).
      const local = w.modelHost.worldToLocal(paw.clone());
      const home = w.host.desk.keyTopWorld(this.side < 0 ? 'j' : 'f', new THREE.Vector3());
      const handLocal = w.modelHost.worldToLocal(home);
      // The inner side is towards the body's middle.
      const inward = (local.x - handLocal.x) * -Math.sign(handLocal.x || this.side);
      this.digit = chooseDigit(keyId ?? '', inward);
    }
    if (!typing) this.key = null;
  }

  /** The wrist follows the goal on its spring and the arm is solved to it. */
  private reach(
    goal: THREE.Vector3,
    handAt: THREE.Vector3,
    task: ArmTask,
    dt: number,
    w: RivadArmWorld,
  ): void {
    const { rig, modelHost } = w;
    const hand = this.hand;
    const typing = task === 'key';
    const unit = w.unit;
    const contact = typing ? hand.digits[this.digit].tip : hand.palmContact;
    const offset = contact.getWorldPosition(new THREE.Vector3()).sub(handAt);
    const wristGoal = goal.clone().sub(offset);
    if (!this.started) {
      this.wrist.set(wristGoal);
      this.started = true;
    }
    // Slower while the mouse hand crosses between mouse and keys, quick on the edge.
    if (this.crossing && wristGoal.distanceTo(this.wrist.x) < 0.02 * unit) this.crossing = false;
    const cap = HAND_SPEED * (task === 'peek' ? 5.2 : this.crossing ? 1.55 : 2.55);
    const wrist = this.wrist.step(wristGoal, dt, cap, unit).clone();
    // A moving wrist rises a little and comes forward, as a hand does over the keys.
    const moving = smoothstep(0.05, 1.2, this.wrist.speed);
    wrist.y += 0.052 * unit * moving;
    wrist.z += 0.029 * unit * moving;
    const shoulder = hand.arm.upper.getWorldPosition(new THREE.Vector3());
    const length = (hand.arm.upperLength + hand.arm.lowerLength) * unit;
    const stretch = smoothstep(0.87, 1.05, shoulder.distanceTo(wrist) / Math.max(1e-6, length));
    // The elbow swings out further the further the hand reaches.
    const swing = THREE.MathUtils.degToRad(lerp(55, 83, stretch));
    const pole = shoulder.clone();
    pole.x += this.side * 0.9 * Math.sin(swing);
    pole.y -= 0.9 * Math.cos(swing);
    pole.z -= 0.5;
    const reach = solveTwoBone(rig, hand.arm, wrist, pole, 1.12);
    // Reaching far, the shoulder shrugs and comes forward.
    if (hand.arm.shoulder) {
      characterSpaceRotator.apply(
        rig,
        modelHost,
        hand.arm.shoulder,
        -0.12 * stretch,
        0,
        0.1 * stretch * this.side,
      );
    }
    const inward = clamp(-this.side * modelHost.worldToLocal(wrist.clone()).x * 2 + 0.5, 0, 1);
    w.setMorph(
      this.side < 0 ? 'RightArmKeyboardReach' : 'LeftArmKeyboardReach',
      typing ? Math.max(clamp((reach - 0.8) * 3, 0, 1), inward) : 0,
    );
  }

  /** The digits ease to the curls of the task, loosened by the laugh. */
  private curlDigits(
    task: ArmTask,
    since: number,
    f: CharacterFrameState,
    dt: number,
    w: RivadArmWorld,
  ): void {
    const typing = task === 'key';
    const strike = typing ? 1 - smoothstep(0.05, 0.2, since) : 0;
    const landed = typing ? smoothstep(0.08, 0.16, since) : 0;
    const want: Curls =
      task === 'key'
        ? typingCurls(this.digit, strike, landed)
        : task === 'mouse'
          ? mouseCurls(f.mouseLeftDown, f.mouseRightDown, !w.host.desk.isTrackpadShown())
          : task === 'knit'
            ? gripCurls('needle')
            : task === 'peek'
              ? gripCurls('edge', this.pat)
              : { Inner: [0.04, 0.04], Middle: [0.1, 0.1], Outer: [0.04, 0.04] };
    const k = ease(29, dt);
    for (const d of ['Inner', 'Middle', 'Outer'] as DigitName[]) {
      const cur = this.curls[d];
      const target = want[d];
      cur[0] += (lerp(target[0], 0.28, w.laughAmt) - cur[0]) * k;
      cur[1] += (lerp(target[1], 0.18, w.laughAmt) - cur[1]) * k;
      const digit = this.hand.digits[d];
      digit.base.rotation.set(cur[0], 0, 0);
      digit.distal.rotation.set(cur[1], 0, 0);
    }
  }
}
