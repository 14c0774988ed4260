import { describe, expect, it } from 'vitest';
import { quietCat } from './quietCat';
import { TypingRig } from '../../../frontend/src/engine2d/paws';
import {
  type PoseWorld,
  pawMood,
  poseFromMood,
  stepHeadSprings,
} from '../../../frontend/src/engine2d/poseFromMood';
import { restPose } from '../../../frontend/src/engine2d/rig';
import { TreatFeeder } from '../../../frontend/src/engine2d/treat';

const NOW = 100_000;

function world(over: Partial<PoseWorld> = {}): PoseWorld {
  const mood = quietCat(NOW);
  return {
    mood,
    typing: new TypingRig(),
    treat: new TreatFeeder(),
    fishing: null,
    privacy: false,
    privacyFade: 0,
    drawn: true,
    elapsed: 12,
    idleFor: 0,
    catCenterX: 210,
    ...over,
  };
}

/** Steps the springs and fills the pose for `frames` frames of 1/60 s. */
function settle(w: PoseWorld, frames = 240) {
  const p = restPose();
  for (let i = 0; i < frames; i++) {
    stepHeadSprings(w, 1 / 60);
    poseFromMood(p, w, 1 / 60, NOW);
  }
  return p;
}

describe('pose from mood', () => {
  it.each([
    ['no blink', -1, 0],
    ['the lids start to fall', 0.5, 0.5],
    ['shut at the middle of the blink', 1, 1],
    ['opening again', 1.5, 0.5],
  ])('%s', (_name, progress, blink) => {
    const w = world();
    w.mood.blinkProgress = progress;
    const p = restPose();
    poseFromMood(p, w, 1 / 60, NOW);
    expect(p.blink).toBeCloseTo(blink);
  });

  it.each([
    ['a treat on its way makes the cat curious', 'approach', 0.2, 0.6],
    ['licking it does not', 'licking', 0.2, 0.2],
    ['a curious mood stronger than the treat wins', 'approach', 0.9, 0.9],
  ] as const)('%s', (_name, phase, curious, want) => {
    const w = world();
    Object.assign(w.treat, { active: true, phase, pop: 1 });
    w.mood.curious = curious;
    const p = restPose();
    poseFromMood(p, w, 1 / 60, NOW);
    expect(p.curiosity).toBeCloseTo(want);
  });

  it('breathes deeper asleep, and turns the face with the purr only when squinting', () => {
    const w = world({ elapsed: 0.05 });
    w.mood.breathPhase = Math.PI / 2;
    w.mood.sleepAmount = 1;
    w.mood.squint = 0.4;
    const p = restPose();
    poseFromMood(p, w, 1 / 60, NOW);
    expect(p.breath).toBeCloseTo(1.65);
    expect(p.faceTurn).toBe(w.mood.springs.faceTurn.x);
    w.mood.squint = 0.8;
    poseFromMood(p, w, 1 / 60, NOW);
    expect(p.faceTurn - w.mood.springs.faceTurn.x).toBeCloseTo(0.36 * Math.sin(1.1));
  });

  it('winds the hat on by its own clock, frame after frame', () => {
    const w = world();
    const p = restPose();
    for (let i = 0; i < 30; i++) poseFromMood(p, w, 1 / 60, NOW);
    expect(p.hatPhase).toBeCloseTo(1.1);
  });

  it("a fishing scene steers the head and eyes and speeds the tail's drift", () => {
    const w = world({ fishing: { headTilt: 0.3, faceTurnX: -6, eyeLookX: 2, tailBoost: 2 } });
    const drift = w.mood.tailDriftPhase;
    const p = settle(w, 60);
    expect(w.mood.springs.headTilt.x).toBeCloseTo(0.3, 2);
    expect(p.faceTurn).toBeCloseTo(-6, 1);
    expect(p.gazeX).toBe(1);
    expect(w.mood.tailDriftPhase - drift).toBeCloseTo(2);
    w.fishing = { tailBoost: -5 };
    const before = w.mood.tailDriftPhase;
    settle(w, 10);
    expect(w.mood.tailDriftPhase).toBe(before);
  });

  it('a curious cat pricks its ears; a sprite character has no ears to prick', () => {
    const drawn = world();
    drawn.mood.curious = 1;
    expect(settle(drawn).earPerk).toBeGreaterThan(0.1);
    const sprite = world({ drawn: false });
    sprite.mood.curious = 1;
    expect(settle(sprite).earPerk).toBeCloseTo(0, 3);
  });

  it('under privacy the face stays straight even when the cat looks aside', () => {
    const w = world({ privacy: true });
    w.mood.gaze = { x: 1, y: 0 };
    expect(settle(w).faceTurn).toBeCloseTo(0, 3);
    w.privacy = false;
    expect(settle(w).faceTurn).toBeGreaterThan(3);
  });
});

describe('paw mood', () => {
  it.each([
    ['a light scruff is not a lift', 0.1, 0],
    ['past the threshold the paws hang', 0.2, 0.2],
  ])('%s', (_name, scruff, want) => {
    const w = world();
    w.mood.scruffing.scruff = scruff;
    expect(pawMood(restPose(), w.mood, NOW, { treat: null, gamepad: null }).scruff).toBe(want);
  });

  it('grooms with the side the vignette chose, and carries the treat and gamepad paws', () => {
    const w = world();
    const paws = { left: { x: 1, y: 2 }, right: { x: 3, y: 4 } };
    expect(pawMood(restPose(), w.mood, NOW, { treat: null, gamepad: null }).groomSide).toBe(1);
    w.mood.startVignette('groom', NOW, 4000, -1);
    const m = pawMood(restPose(), w.mood, NOW + 1000, { treat: paws, gamepad: null });
    expect(m.groomSide).toBe(-1);
    expect(m.groomQ).toBeCloseTo(0.25);
    expect(m.treatPaws).toBe(paws);
  });
});
