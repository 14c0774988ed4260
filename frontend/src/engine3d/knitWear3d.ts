// The seated 3D cat's knitting and the hats it wears: the sessions stepped each frame with what the
// engine sees, the record the page syncs, the Santa hat the knitting earns and the crown the
// fishing game gives (never both at once), hung on the cat's head or on a ready character's
// head-top mount, and the knitting props following the paws.

import * as THREE from 'three';
import type { KnittingView } from '../models/knittingState';
import type { Behaviour } from './behaviour';
import type { CatModel } from './catModel3d';
import type { CharacterAdapter } from './characterAdapter';
import type { CuePlayer } from './cuePlayer';
import { Headwear } from './headwear';
import { Knit3D, stitchPoint } from './knit3d';
import {
  type KnitBusySignals,
  type KnitReason,
  type KnitWorld,
  Knitting,
  knitBusy,
} from './knitting';

export type KnitMood = KnitBusySignals &
  Pick<
    Behaviour,
    | 'now'
    | 'idleSeconds'
    | 'lastInput'
    | 'lastWake'
    | 'asleep'
    | 'knitting'
    | 'vignette'
    | 'temper'
    | 'springs'
    | 'wake'
    | 'fallAsleep'
  >;

/** What knitting and the hats need of the engine. */
export interface KnitWearHost {
  cat: Pick<CatModel, 'root' | 'headMount' | 'arms'>;
  mood: KnitMood;
  cues: Pick<CuePlayer, 'play'>;
  /** The character shown instead of the cat once it is ready. */
  readyCharacter(): Pick<CharacterAdapter, 'getAccessoryFit'> | null;
  /** The character shown instead of the cat, ready or not. */
  activeCharacter(): Partial<Pick<CharacterAdapter, 'isActionBlockingKnit'>> | null;
  skinId(): string | undefined;
  /** fintoro and rivad: no hats on the seated cat. */
  special(): boolean;
  privacy(): boolean;
  treatActive(): boolean;
  /** Fingers on the trackpad, when it is on the desk. */
  padContacts(): number;
  /** An activity's scene or the hand-over film has the stage. */
  staged(): boolean;
  displayAwake(): boolean;
  /** Something changed on screen: draw again. */
  wake(): void;
  report(view: KnittingView, reason: KnitReason): void;
}

export class KnitWear3D {
  readonly knit: Knitting;
  readonly headwear: Headwear;
  readonly props = new Knit3D();
  private crown = false;
  private hat = false;
  private readonly paws: [THREE.Vector3, THREE.Vector3] = [
    new THREE.Vector3(),
    new THREE.Vector3(),
  ];
  private readonly tmp = new THREE.Vector3();

  /** `home` is the cat's place on the desk. */
  constructor(
    private readonly host: KnitWearHost,
    random: () => number,
    private readonly home: THREE.Vector3,
  ) {
    this.knit = new Knitting(random, (view, reason) => host.report(view, reason));
    this.headwear = new Headwear(host.cat.headMount);
  }

  /** The crown takes off the hat, which the record then no longer wears. */
  setCrown(on: boolean): void {
    this.crown = on === true;
    const hatOff = this.crown && this.knit.record.wearSantaHat;
    if (this.crown) {
      this.hat = false;
      this.knit.setState({ wearSantaHat: false });
    }
    this.applyHeadwear(false);
    if (hatOff) this.knit.emit('hat', true);
  }

  /** The hat takes off the crown; wearing it unlocks it in the record. */
  setSantaHat(on: boolean, animate: boolean): void {
    this.hat = on === true;
    if (this.hat) this.crown = false;
    this.knit.setState(
      this.hat ? { santaHatUnlocked: true, wearSantaHat: true } : { wearSantaHat: false },
    );
    this.applyHeadwear(animate);
    this.knit.emit('hat', true);
  }

  /** Merges the record's fields; a change of the hat's state shows or hides it. */
  setState(partial: unknown): void {
    if (!this.knit.setState(partial)) return;
    const r = this.knit.record;
    this.hat = r.santaHatUnlocked && r.wearSantaHat;
    if (this.hat) this.crown = false;
    this.applyHeadwear(false);
    this.knit.emit('hat', true);
  }

  setEnabled(on: boolean): void {
    const was = this.knit.record.enabled;
    this.knit.setState({ enabled: on === true });
    if (on !== true) this.knit.active = false;
    if (was !== this.knit.record.enabled || on !== true) this.knit.emit('stop', true);
    this.host.wake();
  }

  /** Sets the progress: a full one celebrates the hat, a smaller one takes it off. */
  setProgress(fraction: number): void {
    if (this.knit.setProgress(fraction)) this.celebrateHat();
    else if (!this.knit.record.wearSantaHat && this.hat) {
      this.hat = false;
      this.applyHeadwear(true);
    }
    this.host.wake();
  }

  /** Knits now, as after a rest, unless this character or the stage forbids it. */
  startDemo(): void {
    if (this.blocked()) return;
    const b = this.host.mood;
    b.wake('gentle');
    this.knit.seenInput(b.lastInput);
    this.knit.finishedThisIdle = false;
    if (!this.knit.active) this.begin();
    this.host.wake();
  }

  stop(): void {
    this.knit.stop();
    this.host.wake();
  }

  /**
   * The seat is handed to the hand-over film: the session ends and the props go at once, since
   * no frame steps them while the film plays (they would hang where the hidden cat held them).
   */
  putAway(): void {
    this.knit.stop();
    this.knit.amount = 0;
    this.updateProps(0);
  }

  /** Asked when the rested cat would fall asleep: false when it knits instead. */
  sleepOrKnit(): boolean {
    return this.knit.sleepOrKnit(this.world());
  }

  /** One frame of the session: a startle, the hat finished, or sleep once the knitting is done. */
  step(dt: number): void {
    const b = this.host.mood;
    const out = this.knit.step(dt, this.world());
    b.knitting = this.knit.active;
    if (out.startle) {
      b.springs.squash.kick(-0.26);
      b.springs.ears.kick(1.45);
    }
    if (out.unlocked) this.celebrateHat();
    if (out.sleep) b.fallAsleep();
  }

  /**
   * Hat and crown hang on a ready character's head-top mount, or nowhere when it has none; else on
   * the cat's head, unless it is one of the special characters.
   */
  applyHeadwear(animate: boolean): void {
    const a = this.host.readyCharacter();
    const fit = a?.getAccessoryFit() ?? null;
    const mount = fit?.allowedSlots.includes('headTop') ? fit.headTopMount : null;
    const wears = a ? !!mount : !this.host.special();
    const hw = this.headwear;
    hw.mountOn(mount ?? this.host.cat.headMount, !!mount);
    hw.setCrown(this.crown && wears);
    if (this.hat && wears) hw.setSantaHat(true, animate);
    else if (hw.hatWorn || hw.hatShown) hw.setSantaHat(false, animate);
    this.host.wake();
  }

  /** The needles follow the cat's hands, or a character's stitch point in front of its chest. */
  updateProps(dt: number): void {
    const adapter = !!this.host.readyCharacter();
    const tall = adapter && this.host.skinId() === 'rivad';
    const cat = this.host.cat;
    for (const [i, side] of [
      [0, -1],
      [1, 1],
    ] as const) {
      const out = this.paws[i];
      if (adapter)
        stitchPoint(this.home, this.knit.phase, tall, out).add(
          this.tmp.set(0.12 * side, -0.04, -0.14),
        );
      else cat.root.localToWorld(out.copy(cat.arms[i]!.hand));
    }
    this.props.update({
      dt,
      amount: this.knit.amount,
      phase: this.knit.phase,
      progress: this.knit.view().progress,
      home: this.home,
      paws: this.paws,
      tall,
    });
  }

  dispose(): void {
    this.headwear.dispose();
    this.props.dispose();
  }

  private begin(): void {
    const b = this.host.mood;
    b.vignette = null;
    b.temper.soothe();
    this.knit.begin();
  }

  /** This character may not knit: the whale, an adapter's own action, or an activity's scene. */
  private blocked(): boolean {
    if (this.host.skinId() === 'fintoro') return true;
    if (this.host.activeCharacter()?.isActionBlockingKnit?.()) return true;
    return this.host.staged();
  }

  private world(): KnitWorld {
    const b = this.host.mood;
    return {
      now: b.now,
      idle: b.idleSeconds,
      inputAt: b.lastInput,
      abrupt: b.lastWake === 'abrupt',
      asleep: b.asleep,
      privacy: this.host.privacy(),
      busy: knitBusy(b, this.host.treatActive(), this.host.padContacts()),
      blocked: this.blocked(),
      displayAwake: this.host.displayAwake(),
    };
  }

  /** The hat is done: it pops onto the head with hearts and sparkles. */
  private celebrateHat(): void {
    const b = this.host.mood;
    this.hat = true;
    this.crown = false;
    this.applyHeadwear(true);
    this.headwear.popBig();
    b.springs.squash.kick(-0.42);
    b.springs.ears.kick(2.4);
    b.lastInput = b.now;
    this.knit.seenInput(b.now);
    this.host.cues.play([
      { kind: 'effect', effect: 'heart', at: 'head', count: 1 },
      { kind: 'effect', effect: 'sparkle', at: 'head', count: 2 },
    ]);
  }
}
