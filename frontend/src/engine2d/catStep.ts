// One step of the drawn cat's world, in a fixed order: keys let go, devices, a fishing scene, the
// sprite characters, a treat, the collar and cover, the typing rig, then the moods, the face and
// body springs and the pose, the headwear and the bubbles. The purr the sound engine plays follows.

import { keyForCode } from '../models/keyboardLayouts';
import { behaviourWorld, windowSize } from './behaviourWorld';
import type { BehaviourWorld } from './behaviour';
import type { CatHooks, CatState2d } from './catState';
import { type PoseWorld, poseFromMood, stepHeadSprings } from './poseFromMood';
import { spinePoint } from './rig';

/** The purr told to the sound engine changes only by more than this. */
const PURR_STEP = 0.02;

export class CatStep {
  private lastPurr = { value: -1, kind: '' };

  constructor(
    private readonly cat: CatState2d,
    private readonly hooks: Pick<CatHooks, 'sound'>,
  ) {}

  update(dt: number, now: number): void {
    const c = this.cat;
    const t = c.typing;
    for (const vk of t.dropStale(now))
      c.desk.caps.release(keyForCode(vk, c.desk.layoutId)?.id ?? null, t.held.values());
    c.desk.caps.step(dt);
    this.stepDevices(dt, now);
    const fishing = c.fishing.step(dt);
    if (fishing && c.mood.asleep) c.mood.wake(now);
    c.characters.step(dt, now, c.characterWorld(), fishing ? c.fishing : null);
    if (c.treat.active && c.cover.on) c.treat.stop(now);
    c.treat.step(dt, now, c.mouthPoint(), c.stage);
    c.mood.springs.squash.kick(c.treat.squashKick);
    c.treat.squashKick = 0;
    if (c.collar.visible)
      c.collar.step(dt, spinePoint(c.rigFrame(), 0.38).x, c.mood.swing, Math.min(1, c.mood.scruff));
    c.cover.step(dt);

    t.step(c.rigContext(now), dt);

    this.stepMood(dt, now);
    c.wear.step(dt);

    c.bubbles.step(c.stage, dt, now);
  }

  private stepDevices(dt: number, now: number): void {
    const c = this.cat;
    const penDrawing = c.typing.paws.left.mode === 'mouse' && !c.cover.on;
    c.pointing.step(dt, now, penDrawing);
    c.theme.step(dt);
    if (c.desk.gamepadShown) c.gamepad.step(dt);
  }

  /** Moods, reactions, face and body springs for this frame, in that order. */
  private stepMood(dt: number, now: number): void {
    const c = this.cat;
    c.mood.tailTip = c.zones.tailTip;
    c.mood.step(this.behaviourWorld(dt, now));
    const world = this.poseWorld(now);
    stepHeadSprings(world, dt);
    poseFromMood(c.pose, world, dt, now);
    this.syncPurr();
  }

  private poseWorld(now: number): PoseWorld {
    const c = this.cat;
    return {
      mood: c.mood,
      typing: c.typing,
      treat: c.treat,
      fishing: c.fishing.pose,
      privacy: c.cover.on,
      privacyFade: c.cover.fade,
      drawn: !c.portrait,
      elapsed: (now - c.startedAt) / 1000,
      idleFor: now - Math.max(c.pointing.lastMoveAt, c.typing.lastAnyKeyAt),
      catCenterX: c.stage.catCenterX,
    };
  }

  /** What the behaviour sees of the world this frame. */
  private behaviourWorld(dt: number, now: number): BehaviourWorld {
    const c = this.cat;
    return behaviourWorld(
      {
        typing: c.typing,
        pointing: c.pointing,
        treat: c.treat,
        gamepad: c.gamepad,
        gamepadShown: c.desk.gamepadShown,
        cover: c.cover,
        placement: c.placement,
        frame: () => c.rigFrame(),
        startedAt: c.startedAt,
        embedded: c.embedded,
        drawn: !c.portrait,
        fishing: c.fishingActive(),
        freezeInMs: c.loop.freezeInMs(now),
        logicalW: c.stage.w,
        toClient: (x, y) => c.viewport.logicalToClient(x, y),
        window: windowSize(c.canvas.getBoundingClientRect()),
      },
      dt,
      now,
    );
  }

  /** Tells the sound engine the purr when it changed; a sprite skin does not purr. */
  private syncPurr(): void {
    const sound = this.hooks.sound;
    if (!sound) return;
    const purr = this.cat.characters.spriteSkin
      ? { value: 0, kind: 'normal' as const }
      : this.cat.mood.purr;
    const last = this.lastPurr;
    if (Math.abs(purr.value - last.value) > PURR_STEP || purr.kind !== last.kind) {
      this.lastPurr = { value: purr.value, kind: purr.kind };
      sound.setPurrIntensity(purr.value, purr.kind);
    }
  }
}
