// The pose the rig draws, worked out each frame from the behaviour's moods and springs, the typing
// rig and a treat held out; a fishing scene may override parts of it. The head springs step toward
// their aims first, so the pose reads where they stand this frame.

import type { CatBehaviour } from './behaviour';
import { type FishingPose, applyFishingPose } from './fishingStage';
import {
  type AimTreat,
  earPerkTarget,
  faceTurnTarget,
  headTiltTarget,
  squashTarget,
} from './headAim';
import type { PawMood, Point, Side, TypingRig } from './paws';
import type { Pose } from './rig';
import type { TreatFeeder } from './treat';

/** What the pose reads of the cat's systems this frame. */
export interface PoseWorld {
  mood: CatBehaviour;
  typing: TypingRig;
  treat: TreatFeeder;
  /** A fishing scene's pose for the cat, or null. */
  fishing: FishingPose | null;
  privacy: boolean;
  privacyFade: number;
  /** The drawn cat, not a sprite character (which has no drawn ears). */
  drawn: boolean;
  /** Seconds since the engine started. */
  elapsed: number;
  /** Milliseconds since the last key or pointer move. */
  idleFor: number;
  catCenterX: number;
}

/** How the head aims at a treat, if one is held out. */
export function treatAim(tr: TreatFeeder, catCenterX: number): AimTreat {
  return {
    active: tr.active,
    licking: tr.phase === 'licking',
    dx: tr.tip.x - catCenterX,
    lick: tr.lick,
    bliss: tr.bliss,
    impatience: tr.impatience,
  };
}

/** The head's tilt and turn, the ears and the body's squash move toward this frame's aim. */
export function stepHeadSprings(w: PoseWorld, dt: number): void {
  const { typing: t, mood: m, fishing: fp } = w;
  const sp = m.springs;
  const treat = treatAim(w.treat, w.catCenterX);
  sp.squash.step(squashTarget(m), dt);
  sp.headTilt.step(fp?.headTilt ?? headTiltTarget(t, m, treat, w.elapsed), dt);
  sp.earPerk.step(earPerkTarget(t, m, treat, w.privacyFade, w.drawn), dt);
  sp.faceTurn.step(fp?.faceTurnX ?? faceTurnTarget(t, m, treat, w.privacy, w.idleFor), dt);
  sp.deskHop.step(0, dt);
}

/** Fills the pose from the moods, the springs, the typing and the treat. */
export function poseFromMood(p: Pose, w: PoseWorld, dt: number, now: number): void {
  const { typing: t, mood: m, treat } = w;
  const sp = m.springs;
  const el = w.elapsed;
  const sh = m.shape,
    v = m.vignette;
  const blink = m.blinkProgress >= 0 ? 1 - Math.abs(m.blinkProgress - 1) : 0;
  const purrShift = m.squint > 0.4 ? 0.45 * Math.sin(22 * el) * m.squint : 0;
  Object.assign(p, {
    headTilt: sp.headTilt.x + m.headShake(now),
    spineLean: t.spineLean,
    sway: t.sway,
    rock: t.rock,
    hunch: t.hunch,
    bob: t.bodyBob,
    breath: Math.sin(m.breathPhase) * (1 + 0.65 * m.sleepAmount),
    squash: sp.squash.x,
    blink,
    gazeX: m.gaze.x,
    gazeY: m.gaze.y,
    faceTurn: sp.faceTurn.x + purrShift,
    typingEnergy: t.typingEnergy,
    driftPhase: m.tailDriftPhase,
    headset: sp.headset.x,
    hatPhase: p.hatPhase + 2.2 * dt,
    privacyFade: w.privacyFade,
    elapsed: el,
    lick: treat.lick,
    treatBliss: treat.bliss,
    treatImpatience: treat.impatience,
    sleep: m.sleepAmount,
    curiosity: Math.max(m.curious, treat.active && treat.phase !== 'licking' ? 0.6 * treat.pop : 0),
    anger: m.cross,
    crossEyes: m.crossEyes,
    dizzy: m.dizzy,
    dizzyPhase: m.spiralPhase,
    yawn: m.body.yawn,
    yowl: m.yowl,
    stretch: m.body.stretch,
    groom: m.body.groom,
    squint: m.squint,
    slowBlink: m.body.lids,
    chin: m.chin,
    knead: m.body.knead,
    tailGlance: m.glance,
    earPerk: sp.earPerk.x,
    earTwitch: Math.max(m.earTwitchL, m.earTwitchR),
    earFlick: sh.earFlick * (v?.side ?? 1),
    groomEarPress: m.body.earPress,
    scruff: m.scruff,
    nod: m.body.nod,
    swing: m.swing,
    peek: m.peek,
    recoil: m.recoil,
    thumpLift: m.thumpLift,
    thumpLash: m.thumpLash,
    tailSwish: sh.tailSwish,
  });
  const fp = w.fishing;
  if (fp) {
    applyFishingPose(p, fp);
    m.tailDriftPhase += Math.max(0, fp.tailBoost ?? 0) * dt;
  }
}

/** What the paws read of the moods and the pose: grooming, thinking, kneading, being lifted. */
export function pawMood(
  p: Pose,
  m: CatBehaviour,
  now: number,
  paws: { treat: Record<Side, Point> | null; gamepad: Record<Side, Point> | null },
): PawMood {
  const v = m.vignette;
  return {
    elapsed: p.elapsed,
    faceTurn: p.faceTurn,
    scruff: m.isLifted() || m.scruff > 0.14 ? m.scruff : 0,
    swing: m.swing,
    peek: m.peek,
    curiosity: m.curious,
    groom: m.body.groom,
    groomSide: v?.kind === 'groom' ? v.side : 1,
    groomQ: m.progress('groom', now) ?? 1,
    groomLick: m.body.lick,
    think: m.thinkAmt,
    thinkWanted: m.thinkWanted,
    thinkPhase: m.thinkPhase,
    stretch: m.body.stretch,
    knead: m.body.knead,
    kneadPhase: m.kneadPhase,
    treatPaws: paws.treat,
    gamepadPaws: paws.gamepad,
  };
}
