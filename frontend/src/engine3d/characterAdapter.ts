// The contract between the 3D engine and a character that replaces the seated cat: the engine
// keeps running the cat's behaviour and pose and hands the result to the adapter every frame.

import * as THREE from 'three';
import type { CatSkinConfig } from '../models/catModel';
import type { Desk } from './desk3d';

export type PawMode = 'privacy' | 'gamepad' | 'mouse' | 'key' | 'knit' | 'rest';
export type TapZone = 'tail' | 'nose' | 'chin' | 'head' | 'body';

/** One record, refilled by the engine every frame. */
export interface CharacterFrameState {
  elapsed: number;
  dt: number;
  rootPos: THREE.Vector3;
  rootRot: THREE.Euler;
  rootScale: number;
  leftPawWorld: THREE.Vector3;
  rightPawWorld: THREE.Vector3;
  leftPawActive: boolean;
  rightPawActive: boolean;
  leftPawDown: boolean;
  rightPawDown: boolean;
  leftPawMode: PawMode;
  rightPawMode: PawMode;
  tailTargetWorld: THREE.Vector3;
  tailActive: boolean;
  tailReach: number;
  lookX: number;
  lookY: number;
  blinkAmt: number;
  happyAmt: number;
  crossAmt: number;
  curiousAmt: number;
  sleepAmt: number;
  privacyAmt: number;
  petEnergy: number;
  boopAmt: number;
  chinAmt: number;
  dizzyAmt: number;
  scruffAmt: number;
  scruffSwing: number;
  peekEdge: 'left' | 'right' | 'none';
  peekAmt: number;
  typingEnergy: number;
  squash: number;
  bodyBob: number;
  mouseActive: boolean;
  mouseLeftDown: boolean;
  mouseRightDown: boolean;
  knitAmt: number;
  knitPhase: number;
  knitGlanceAmt: number;
  thinkAmt: number;
  thinkPhase: number;
  renderStyle: '3d' | '2d';
  skin: CatSkinConfig;
}

export function createFrameState(): CharacterFrameState {
  return {
    elapsed: 0,
    dt: 1 / 60,
    rootPos: new THREE.Vector3(),
    rootRot: new THREE.Euler(),
    rootScale: 0.9,
    leftPawWorld: new THREE.Vector3(),
    rightPawWorld: new THREE.Vector3(),
    leftPawActive: false,
    rightPawActive: false,
    leftPawDown: false,
    rightPawDown: false,
    leftPawMode: 'rest',
    rightPawMode: 'rest',
    tailTargetWorld: new THREE.Vector3(),
    tailActive: false,
    tailReach: 0,
    lookX: 0,
    lookY: 0,
    blinkAmt: 0,
    happyAmt: 0,
    crossAmt: 0,
    curiousAmt: 0,
    sleepAmt: 0,
    privacyAmt: 0,
    petEnergy: 0,
    boopAmt: 0,
    chinAmt: 0,
    dizzyAmt: 0,
    scruffAmt: 0,
    scruffSwing: 0,
    peekEdge: 'none',
    peekAmt: 0,
    typingEnergy: 0,
    squash: 0,
    bodyBob: 0,
    mouseActive: false,
    mouseLeftDown: false,
    mouseRightDown: false,
    knitAmt: 0,
    knitPhase: 0,
    knitGlanceAmt: 0,
    thinkAmt: 0,
    thinkPhase: 0,
    renderStyle: '3d',
    skin: { id: 'black', name: '帕林', furColor: '#141314', eyeColorTop: '#d4f044' },
  };
}

/** Where hats and face accessories hang on a character that can wear them. */
export interface AccessoryFit {
  allowedSlots: string[];
  headTopMount: THREE.Object3D | null;
  faceMount: THREE.Object3D | null;
}

/** What the engine gives a built-in character. */
export interface CharacterHost {
  desk: Desk;
  getPawKeyIds(): { left: string | null; right: string | null };
  warmupGpu(
    group: THREE.Object3D,
    lightGroup: THREE.Object3D | null,
    textures: THREE.Texture[],
  ): Promise<void>;
  onLoaded(): void;
}

export interface CharacterAdapter {
  readonly root: THREE.Object3D;
  setVisible(on: boolean): void;
  isReady?(): boolean;
  preload(): void;
  isAnimating(): boolean;
  isActionBlockingKnit(): boolean;
  setSkin?(skin: CatSkinConfig): void;
  onKeyDown?(keyTopWorld: THREE.Vector3, side: -1 | 1, isTail: boolean): void;
  onTapZone?(zone: TapZone): void;
  syncDeskTransform?(deskHop: number, peekAmt: number): boolean;
  updateFishingPose?(state: unknown): void;
  update(frame: CharacterFrameState): void;
  getAccessoryFit(): AccessoryFit | null;
  dispose(): void;
}

/** A missing isReady means ready. */
export const adapterReady = (a: CharacterAdapter | null): boolean =>
  !!a && (a.isReady ? a.isReady() : true);
