// What rivad's model must hold beyond a humanoid skeleton: three digits per hand with their
// distal bones and tip markers, palm and key contacts, and the belly surface.

import * as THREE from 'three';
import type { ArmChain, Rig } from './glbCharacter3d';

/** The model's morph targets; the first reaches the viewer-left arm towards the keyboard. */
export const RIVAD_MORPHS = [
  'RightArmKeyboardReach',
  'LeftArmKeyboardReach',
  'RivadPalmStanceArms',
  'RivadPalmGatherArms',
  'LaughElbow',
  'StanceOpenArmContour',
  'StanceFistArmContour',
] as const;

export const DIGIT_NAMES = ['Inner', 'Middle', 'Outer'] as const;
export type DigitName = (typeof DIGIT_NAMES)[number];

export interface RivadDigit {
  base: THREE.Bone;
  distal: THREE.Bone;
  tip: THREE.Object3D;
}

export interface RivadHand {
  arm: ArmChain;
  digits: Record<DigitName, RivadDigit>;
  palmContact: THREE.Object3D;
  keyContact: THREE.Object3D;
}

export interface RivadParts {
  /** The mouse arm (viewer-left) and the keyboard arm (viewer-right). */
  mouseHand: RivadHand;
  keyboardHand: RivadHand;
  body: THREE.SkinnedMesh[];
  belly: THREE.SkinnedMesh;
}

function hand(scene: THREE.Object3D, arm: ArmChain): RivadHand {
  const side = arm.side;
  const find = (name: string) => scene.getObjectByName(name) ?? null;
  const digits = {} as Record<DigitName, RivadDigit>;
  for (const d of DIGIT_NAMES) {
    const base = find(`${side}Digit${d}`) as THREE.Bone | null;
    const distal = find(`${side}Digit${d}Distal`) as THREE.Bone | null;
    if (!base?.isBone || !distal?.isBone) throw new Error('Rivad digit rig incomplete');
    const tip = find(`${side}Digit${d}Tip`);
    if (!tip) throw new Error('Missing Rivad digit tip marker');
    digits[d] = { base, distal, tip };
  }
  const keyContact = find(`${side}KeyContact`);
  if (!keyContact) throw new Error('Rivad digit rig incomplete');
  const palmName = `${side}PalmContact`;
  const palmContact = find(palmName);
  if (!palmContact) throw new Error(`Missing palm contact node ${palmName}`);
  return { arm, digits, palmContact, keyContact };
}

/** Finds rivad's parts in a loaded scene, or throws the first thing missing. */
export function findRivadParts(scene: THREE.Object3D, rig: Rig): RivadParts {
  if (!rig.viewerLeftArm || !rig.viewerRightArm)
    throw new Error('Missing viewer arm chains in Rivad GLB');
  const mouseHand = hand(scene, rig.viewerLeftArm);
  const keyboardHand = hand(scene, rig.viewerRightArm);
  const body: THREE.SkinnedMesh[] = [];
  scene.traverse((o) => {
    if ((o as THREE.SkinnedMesh).isSkinnedMesh) body.push(o as THREE.SkinnedMesh);
  });
  // The belly side is the surface painted through the second uv set.
  const belly = body.find((m) => !!m.geometry.getAttribute('uv1'));
  if (!belly) throw new Error('Missing belly contact surface');
  return { mouseHand, keyboardHand, body, belly };
}
