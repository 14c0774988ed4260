// The fishing game in the 3D cat engine: the boat scene around the cat, the camera moved to the
// pond, the cat's fishing pose (or a character's own), the bobber following the game, and the
// caught showcase. The rules, HUD and tool bar are the shared fishing scene's.

import * as THREE from 'three';
import type { Cue, FishingGame } from './fishingGame';
import { FishingScene, type FishingSceneHost, type FishingStage } from './fishingScene';
import type { CatchId, FishingSnapshot } from './fishingState';
import { bobberTarget, castArc, celebrationIsGold, showcasePosition } from './fishingLook';
import { FishingWorld3D, POND_POSITION, waterRim } from './fishingWorld3d';
import type { ActivityStage3D } from '../engine3d/activityStage';
import { HEAD_Y } from '../engine3d/catShape';

/** What a character adapter is told each frame while it fishes. */
export interface FishingPoseState {
  phase: FishingGame['phase'];
  phaseTime: number;
  elapsed: number;
  holding: boolean;
  onFish: boolean;
  catchProgress: number;
  chargePower: number;
  /** The rod grip and the bobber, in world space. */
  hand: { x: number; y: number; z: number };
  look: { x: number; y: number; z: number };
}

export const FISHING_CAMERA = { x: 0.02, y: 0.73, z: 0.36 };
const CAMERA_ELEVATION = 24;
const SCALE_FACTOR = 0.98;
const DESK_DROP = 1.9;
const WATER_Y = POND_POSITION.y - 0.14 + 0.02;
/** Where the caught model is held, between the paws (cat space). */
const HOLD = new THREE.Vector3(0.02, 0.95, 0.9);
/** The catch models are made life-size to a paw; held up they are shown larger. */
const SHOWCASE_SCALE = 2.1;
const RIM = waterRim(24);

/** Where the bobber is for a phase: hanging at the tip, flying, floating, dipping or tugged. */
export function bobberPlace(
  game: Pick<
    FishingGame,
    'phase' | 'phaseTime' | 'castPower' | 'castProgress' | 'catchProgress' | 'fishPos'
  >,
  tip: THREE.Vector3,
  elapsed: number,
  out: THREE.Vector3,
): THREE.Vector3 {
  const target = bobberTarget(
    { x: POND_POSITION.x, y: WATER_Y, z: POND_POSITION.z },
    game.castPower,
  );
  switch (game.phase) {
    case 'idle':
    case 'charging':
      return out.set(tip.x, tip.y - 0.28, tip.z);
    case 'casting': {
      const p = castArc({ x: tip.x, y: tip.y, z: tip.z }, target, game.castProgress);
      return out.set(p.x, p.y, p.z);
    }
    case 'waiting':
    case 'escaped':
      return out.set(target.x, target.y + Math.sin(elapsed * 2.4) * 0.008, target.z);
    case 'bite':
      return out.set(
        target.x + Math.sin(elapsed * 31) * 0.01,
        target.y - 0.035 + Math.sin(elapsed * 18) * 0.012,
        target.z,
      );
    case 'reeling': {
      // Tugged about by the fish, drawn toward the boat as the catch comes in.
      const k = Math.min(1, Math.max(0, game.catchProgress));
      return out.set(
        target.x + (game.fishPos - 0.5) * 0.35 + Math.sin(elapsed * 7) * 0.02,
        target.y - 0.02,
        target.z - 0.45 * k,
      );
    }
    case 'auto_reeling': {
      const k = Math.min(1, game.phaseTime / 1.25);
      return out.set(target.x, target.y - 0.02, target.z - 0.5 * k);
    }
    case 'caught':
      return out.set(target.x, target.y, target.z - 0.5);
  }
}

class BoatStage implements FishingStage {
  readonly world: FishingWorld3D;
  private savedScale: number | null = null;
  private lastT: number | null = null;
  private elapsed = 0;
  private readonly v = new THREE.Vector3();
  private readonly tip = new THREE.Vector3();
  private readonly bobberAt = new THREE.Vector3();
  private showcase: { kind: CatchId; from: THREE.Vector3; t: number } | null = null;
  private wearCrown = false;
  private crank = 0;

  constructor(
    private readonly engine: ActivityStage3D,
    doc: Document,
    private readonly hat: () => boolean,
    private readonly rivad: () => boolean,
    random: () => number,
  ) {
    this.world = new FishingWorld3D(doc, random);
  }

  bind(frame: (dt: number) => void): void {
    const e = this.engine;
    e.scene.add(this.world.root);
    e.cat.headMount.add(this.world.strawHat);
    this.world.strawHat.position.set(0.02, 0.42, 0.0);
    this.world.strawHat.rotation.set(-0.12, 0, 0.06);
    this.world.strawHat.scale.setScalar(1.45);
    e.cat.headMount.add(this.world.catchModels.wearableCrown);
    this.savedScale = e.getRenderScale();
    e.setRenderScale(this.savedScale * SCALE_FACTOR);
    e.setCameraAnchor(FISHING_CAMERA);
    e.setOrbitTarget(0, CAMERA_ELEVATION);
    this.lastT = null;
    e.setExternalRenderHook((t) => {
      const dt = this.lastT === null ? 1 / 60 : (t - this.lastT) / 1000;
      this.lastT = t;
      frame(dt);
    });
  }

  unbind(): void {
    const e = this.engine;
    e.setExternalRenderHook(null);
    this.world.root.removeFromParent();
    this.world.strawHat.removeFromParent();
    this.world.catchModels.wearableCrown.removeFromParent();
    if (this.savedScale !== null) e.setRenderScale(this.savedScale);
    this.savedScale = null;
    e.setCameraAnchor(null);
    e.resetOrbit();
    e.desk.group.visible = true;
    this.showcase = null;
    e.wakeRendering();
  }

  setGoldRod(on: boolean): void {
    this.world.setGoldRod(on);
  }

  setWearCrown(on: boolean): void {
    this.wearCrown = on;
  }

  onCue(cue: Cue, game: FishingGame): void {
    const w = this.world;
    if (cue.kind === 'plop' || cue.kind === 'nibble') {
      const b = this.bobberAt;
      w.spawnWaterRipple(b.x, b.z, cue.kind === 'plop' ? 1 : 0.6);
      if (cue.kind === 'plop') w.spawnSplash3D(b, 10, '#bfe8ff', 0.8);
    } else if (cue.kind === 'bite') {
      w.spawnWaterRipple(this.bobberAt.x, this.bobberAt.z, 1);
      w.spawnSplash3D(this.bobberAt, 8, '#bfe8ff', 0.7);
    } else if (cue.kind === 'caught') {
      this.showcase = { kind: cue.id, from: this.bobberAt.clone(), t: 0 };
      w.catchModels.setActive(cue.id);
      w.bucketSince = 0;
      w.spawnSplash3D(this.bobberAt, 14, '#bfe8ff', 1);
      this.engine.cat.root.localToWorld(this.v.copy(HOLD));
      w.spawnCelebration3D(this.v, celebrationIsGold(cue.id, cue.tier));
      this.engine.behaviour.triggerHappy(2.2);
    } else if (cue.kind === 'escaped') {
      w.spawnWaterRipple(this.bobberAt.x, this.bobberAt.z, 0.8);
    } else if (cue.kind === 'cast') {
      this.showcase = null;
      w.catchModels.setActive(null);
    }
    void game;
  }

  update(game: FishingGame, dt: number, paused: boolean): void {
    const e = this.engine;
    const w = this.world;
    this.elapsed += dt;
    // The desk makes way for the boat; the engine places it again every frame.
    e.desk.group.visible = false;
    e.desk.group.position.y -= DESK_DROP;
    w.stepEnvironment(dt, game.snap.caughtCount);
    const phase = game.phase;
    const hidden = paused && !(this.rivad() && phase !== 'caught');
    w.setRodAndLineVisible(!hidden);
    w.bobber.visible = !hidden && phase !== 'caught';
    // Rod: bends under a bite and a fish on the line; the crank turns while reeling.
    const tug =
      phase === 'bite'
        ? 0.35 + 0.15 * Math.sin(this.elapsed * 18)
        : phase === 'reeling'
          ? 0.45 + 0.2 * Math.sin(this.elapsed * 9) + (game.onFish ? 0.1 : 0)
          : phase === 'auto_reeling'
            ? 0.5
            : phase === 'charging'
              ? -0.25 * game.chargePower
              : 0;
    if (phase === 'reeling' || phase === 'auto_reeling')
      this.crank += dt * (game.holding || phase === 'auto_reeling' ? 14 : 4);
    e.cat.root.localToWorld(this.v.copy(w.gripPoint));
    const grip = this.v.clone();
    const lineOut = phase !== 'idle' && phase !== 'charging';
    const slack = phase === 'waiting' ? 0.08 : phase === 'casting' ? 0.02 : 0.01;
    w.rodTip(grip, tug, this.tip);
    bobberPlace(game, this.tip, this.elapsed, this.bobberAt);
    w.bobber.position.copy(this.bobberAt);
    w.updateRodAndLine(grip, tug, this.crank, true, lineOut ? slack : 0.02);
    // Head wear: the straw hat unless the crown is worn or the character wears its own.
    const hatOk = this.hat();
    w.strawHat.visible = hatOk && !this.wearCrown && !paused;
    w.catchModels.wearableCrown.visible = hatOk && this.wearCrown && !paused;
    this.showcaseStep(game, dt);
    this.pose(game, grip);
  }

  private showcaseStep(game: FishingGame, dt: number): void {
    const s = this.showcase;
    const models = this.world.catchModels;
    if (!s || game.phase !== 'caught') {
      models.setActive(null);
      this.showcase = null;
      return;
    }
    s.t += dt;
    const hold = this.engine.cat.root.localToWorld(this.v.copy(HOLD));
    const p = showcasePosition(s.from, hold, s.t);
    const m = models.models[s.kind];
    models.group.position.set(p.x, p.y + (p.flying ? 0 : Math.sin(s.t * 2.5) * 0.015), p.z);
    models.group.rotation.y = p.flying ? s.t * 12 : Math.sin(s.t * 1.8) * 0.25;
    models.group.scale.setScalar(
      SHOWCASE_SCALE * (p.flying ? 0.6 + 0.4 * Math.min(1, s.t / 0.48) : 1),
    );
    const burst = models.animate(s.kind, dt);
    if (burst.splashBurst)
      this.world.spawnSplash3D(models.group.position, 5, burst.splashColor, 0.5);
    m.visible = true;
  }

  /** The cat holds the rod with both paws, leans with the fight and watches the bobber. */
  private pose(game: FishingGame, grip: THREE.Vector3): void {
    const e = this.engine;
    const adapter = e.getActiveCharacter?.() ?? null;
    if (adapter?.updateFishingPose) {
      adapter.updateFishingPose({
        phase: game.phase,
        phaseTime: game.phaseTime,
        elapsed: this.elapsed,
        holding: game.holding,
        onFish: game.onFish,
        catchProgress: game.catchProgress,
        chargePower: game.chargePower,
        hand: { x: grip.x, y: grip.y, z: grip.z },
        look: { x: this.bobberAt.x, y: this.bobberAt.y, z: this.bobberAt.z },
      });
      return;
    }
    const cat = e.cat;
    const caught = game.phase === 'caught';
    for (const arm of cat.arms) {
      if (caught) {
        // Both paws hold the catch up.
        arm.hand.set(HOLD.x + arm.side * 0.13, HOLD.y - 0.05, HOLD.z - 0.08);
      } else if (arm.side < 0) {
        arm.hand.set(0.02, 0.6, 0.74);
      } else {
        // The right paw on the reel's crank, circling while reeling.
        const a = this.crank;
        arm.hand.set(0.22 + Math.cos(a) * 0.03, 0.7 + Math.sin(a) * 0.03, 0.8);
      }
    }
    cat.updateArms();
    const head = cat.headMount;
    const local = cat.root.worldToLocal(this.v.copy(this.bobberAt));
    const yaw = Math.atan2(local.x - head.position.x, local.z);
    const fight = game.phase === 'reeling' ? 0.08 * Math.sin(this.elapsed * 6) : 0;
    head.rotation.y += Math.max(-0.5, Math.min(0.5, yaw)) * (caught ? 0.2 : 0.7);
    head.rotation.x += caught ? -0.12 : 0.18 + fight;
    if (game.phase === 'bite') head.rotation.z += 0.1 * Math.sin(this.elapsed * 10);
    if (caught)
      cat.root.position.y +=
        Math.max(0, Math.sin(game.phaseTime * 9)) * 0.03 * Math.max(0, 1 - game.phaseTime);
  }

  private project(p: THREE.Vector3, w: number, h: number): { x: number; y: number } {
    const cam = this.engine.camera;
    cam.updateMatrixWorld();
    const q = p.clone().project(cam);
    return { x: ((q.x + 1) / 2) * w, y: ((1 - q.y) / 2) * h };
  }

  bobberScreen(w: number, h: number): { x: number; y: number } {
    return this.project(this.bobberAt, w, h);
  }

  /** Above the head's resting place: cards placed here stay put while the head bobs. */
  headScreen(w: number, h: number): { x: number; y: number } {
    const head = this.engine.cat.root.localToWorld(this.v.set(0, HEAD_Y + 0.3, 0));
    return this.project(head, w, h);
  }

  /** Across the water's rim and the cat, as far as they lie in front of the camera. */
  sceneSpanScreen(w: number, _h: number): { left: number; right: number } | null {
    const cam = this.engine.camera;
    cam.updateMatrixWorld();
    let left = Infinity;
    let right = -Infinity;
    const cat = this.engine.cat.root.getWorldPosition(new THREE.Vector3());
    for (const p of [...RIM, cat]) {
      const q = this.v.copy(p).project(cam);
      if (!(q.z > -1 && q.z < 1)) continue;
      const x = ((q.x + 1) / 2) * w;
      left = Math.min(left, x);
      right = Math.max(right, x);
    }
    return right > left ? { left, right } : null;
  }

  pondFrontScreen(w: number, h: number): { x: number; y: number } {
    const front = new THREE.Vector3(POND_POSITION.x, WATER_Y, POND_POSITION.z - 0.36 + 1.12);
    return this.project(front, w, h);
  }
}

export interface Fishing3DHost extends Omit<FishingSceneHost, 'stage'> {
  document: Document;
}

/** The 3D fishing controller: the shared scene with the boat stage. */
export class DesktopFishingController extends FishingScene {
  private readonly boat: BoatStage;

  constructor(engine: ActivityStage3D, host: Fishing3DHost, snapshot: FishingSnapshot) {
    const stage = new BoatStage(
      engine,
      host.document,
      () => !host.isSpecialBreed?.() && !host.hasCustomHeadAccessory?.(),
      () => host.catBreed?.() === 'rivad',
      host.random ?? Math.random,
    );
    super({ ...host, stage }, snapshot);
    this.boat = stage;
  }

  override dispose(): void {
    super.dispose();
    this.boat.world.dispose();
  }
}
