// The fishing game's rules: casting, the wait, the bite, the reel bar against a darting fish, the
// catch and its rewards. Pure of the clock and of chance: the host steps it with frame times and
// hands in the random source. Drawing and sound follow its phase and the cues it queues.

import {
  type BagFlavor,
  type CatchId,
  type FishingSnapshot,
  type Random,
  KEYS_PER_CAST,
  rollWaitDuration,
} from './fishingState';

export type Phase =
  | 'idle'
  | 'charging'
  | 'casting'
  | 'waiting'
  | 'bite'
  | 'reeling'
  | 'auto_reeling'
  | 'caught'
  | 'escaped';

interface CatchRow {
  id: CatchId;
  odds: number;
  luckyOdds: number;
  difficulty: number;
  behaviour: 'smooth' | 'mixed' | 'dart' | 'legend';
  bag: BagFlavor | null;
  emoji: string;
}

const DRUMSTICK: CatchRow = {
  id: 'drumstick',
  odds: 0.5,
  luckyOdds: 0.36,
  difficulty: 26,
  behaviour: 'smooth',
  bag: 'chicken',
  emoji: '🍗',
};
export const CATCHES: readonly CatchRow[] = [
  DRUMSTICK,
  {
    id: 'salmon',
    odds: 0.35,
    luckyOdds: 0.42,
    difficulty: 44,
    behaviour: 'mixed',
    bag: 'salmon',
    emoji: '🍣',
  },
  {
    id: 'lobster',
    odds: 0.14,
    luckyOdds: 0.2,
    difficulty: 62,
    behaviour: 'dart',
    bag: 'lobster',
    emoji: '🦞',
  },
  {
    id: 'crown',
    odds: 0.01,
    luckyOdds: 0.02,
    difficulty: 72,
    behaviour: 'legend',
    bag: null,
    emoji: '👑',
  },
];

export const CROWN_CASTS = 20;
export const LUCKY_CASTS = 3;
const AUTO_REEL_S = 1.25;

/** What differs between the game drawn in 3D and the one drawn in 2D. */
export interface GameValues {
  kind: '2d' | '3d';
  powerMin: number;
  castSpeed: number;
  idleCastAfter: number;
  idleCastPower: (r: number) => number;
  resultCastPower: (r: number) => number;
  startCastPower: number;
  switchCastPower: number;
  earnedCastPower: (r: number) => number;
  manualBite: number;
  jigCooldown: number;
  crownStart: { fish: number; target: number; timer: number; progress: number };
  resultTime: (crown: boolean, playMode: FishingSnapshot['playMode']) => number;
  escapeTime: number;
  /** Power of a summoned bite, with and without a named catch. */
  summonPower: (named: boolean) => number;
  /** Presses are taken while the crown choice is open. */
  pressDuringCrownChoice: boolean;
  /** A new cast closes an open crown choice. */
  castClosesCrownChoice: boolean;
}

export const GAME_2D: GameValues = {
  kind: '2d',
  powerMin: 0.25,
  castSpeed: 2.5,
  idleCastAfter: 1.0,
  idleCastPower: (r) => 0.55 + 0.35 * r,
  resultCastPower: (r) => 0.5 + 0.4 * r,
  startCastPower: 0.68,
  switchCastPower: 0.66,
  earnedCastPower: () => 0.66,
  manualBite: 2.3,
  jigCooldown: 0.72,
  crownStart: { fish: 0.24, target: 0.3, timer: 0.68, progress: 0.26 },
  resultTime: (crown) => (crown ? 6.2 : 3.2),
  escapeTime: 1.9,
  summonPower: () => 0.84,
  pressDuringCrownChoice: false,
  castClosesCrownChoice: true,
};

export const GAME_3D: GameValues = {
  kind: '3d',
  powerMin: 0.2,
  castSpeed: 2.4,
  idleCastAfter: 1.1,
  idleCastPower: (r) => 0.5 + 0.36 * r,
  resultCastPower: (r) => 0.45 + 0.42 * r,
  startCastPower: 0.62,
  switchCastPower: 0.62,
  earnedCastPower: (r) => 0.55 + 0.32 * r,
  manualBite: 2.2,
  jigCooldown: 0.75,
  crownStart: { fish: 0.22, target: 0.28, timer: 0.72, progress: 0.28 },
  resultTime: (crown, playMode) => (crown ? 6.4 : playMode === 'companion' ? 4.2 : 5),
  escapeTime: 2.4,
  summonPower: (named) => (named ? 0.96 : 0.72),
  pressDuringCrownChoice: true,
  castClosesCrownChoice: false,
};

/** The catch's quality tier 0..3 in 3D: the cast's strength, a perfect reel, or the cat's luck. */
export function qualityTier(power: number, perfect: boolean, byCat: boolean, r: number): number {
  if (byCat) return r < 0.25 ? 1 : 0;
  const base = power >= 0.92 ? 2 : power >= 0.62 ? 1 : 0;
  return Math.min(3, base + (perfect ? 1 : 0));
}

export function pickFish(lucky: boolean, random: Random): CatchRow {
  let r = Math.min(1, Math.max(0, random()));
  for (const row of CATCHES) {
    r -= lucky ? row.luckyOdds : row.odds;
    if (r <= 0) return row;
  }
  return DRUMSTICK;
}

export function biteWindow(
  catchId: CatchId,
  playMode: FishingSnapshot['playMode'],
  values: GameValues = GAME_2D,
): number {
  if (catchId === 'crown') return 4.5;
  return playMode === 'companion' ? 3.2 : values.manualBite;
}

export type Cue =
  | { kind: 'cast' }
  | { kind: 'plop' }
  | { kind: 'bite'; crown: boolean }
  | {
      kind: 'caught';
      id: CatchId;
      perfect: boolean;
      byCat: boolean;
      treats: number;
      firstCrown: boolean;
      tier: number;
    }
  | { kind: 'nibble' }
  | { kind: 'jig'; count: number }
  | { kind: 'escaped'; reason: 'missed' | 'fled' }
  | { kind: 'noCasts' }
  | { kind: 'earned'; count: number }
  | { kind: 'catAuto'; crown: boolean };

export class FishingGame {
  phase: Phase = 'idle';
  phaseTime = 0;
  holding = false;
  chargePower = 0.08;
  private chargeDir = 1;
  castPower = 0.5;
  castProgress = 0;
  waitDuration = 0;
  biteWindow = 0;
  private jigCooldown = 0;
  private jigs = 0;
  private nibbled = false;
  /** The last catch's quality tier (0..3). */
  tier = 0;
  current: CatchRow = DRUMSTICK;
  private forced: CatchId | null = null;
  barPos = 0;
  barVel = 0;
  fishPos = 0.36;
  private fishVel = 0;
  private fishTarget = 0.44;
  private retarget = 0.68;
  catchProgress = 0;
  isPerfect = true;
  private perfectGrace = 0;
  onFish = false;
  castConsumedOnLine = false;
  resultTimer = 0;
  crownChoicePending = false;
  /** Paused (privacy, treat feeding): nothing advances. */
  paused = false;
  readonly cues: Cue[] = [];

  constructor(
    readonly snap: FishingSnapshot,
    private readonly random: Random = Math.random,
    readonly values: GameValues = GAME_2D,
  ) {}

  get barHeight(): number {
    return this.snap.useGoldRod ? 0.4 : 0.27;
  }

  private hasCasts(): boolean {
    return this.snap.ruleMode === 'casual' || this.snap.fishingCasts > 0;
  }

  private enter(p: Phase): void {
    this.phase = p;
    this.phaseTime = 0;
  }

  start(): void {
    this.enter('idle');
    if (this.snap.playMode === 'companion' && this.hasCasts() && !this.paused)
      this.startCast(this.values.startCastPower);
    else if (!this.hasCasts()) this.cues.push({ kind: 'noCasts' });
  }

  /** Gives back a cast still on the line; the game returns to idle. */
  stop(): void {
    this.refund();
    this.holding = false;
    this.enter('idle');
  }

  private refund(): void {
    if (this.castConsumedOnLine && (this.phase === 'casting' || this.phase === 'waiting'))
      this.snap.fishingCasts += 1;
    this.castConsumedOnLine = false;
  }

  startCast(power: number): void {
    if (!this.hasCasts()) {
      this.enter('idle');
      this.cues.push({ kind: 'noCasts' });
      return;
    }
    if (this.snap.ruleMode === 'focus') {
      this.snap.fishingCasts -= 1;
      this.castConsumedOnLine = true;
    }
    if (this.values.castClosesCrownChoice) this.crownChoicePending = false;
    this.castPower = Math.min(1, Math.max(this.values.powerMin, power));
    this.castProgress = 0;
    this.enter('casting');
    this.cues.push({ kind: 'cast' });
  }

  /** The reel button went down (click, Space, ArrowUp or W). */
  press(): void {
    if (this.paused) return;
    switch (this.phase) {
      case 'idle':
        if (!this.hasCasts()) {
          this.cues.push({ kind: 'noCasts' });
          return;
        }
        this.chargePower = 0.08;
        this.chargeDir = 1;
        this.enter('charging');
        this.holding = true;
        return;
      case 'waiting':
        this.jig();
        return;
      case 'bite':
        this.startReeling();
        this.holding = true;
        return;
      case 'reeling':
        this.holding = true;
        return;
      case 'caught':
        if (this.crownChoicePending && !this.values.pressDuringCrownChoice) return;
        if (this.phaseTime < (this.current.id === 'crown' ? 1.5 : 0.9)) return;
        this.press0();
        return;
      case 'escaped':
        if (this.phaseTime < 0.65) return;
        this.press0();
        return;
      default:
    }
  }

  private press0(): void {
    this.enter('idle');
    this.press();
  }

  release(): void {
    this.holding = false;
    if (this.phase === 'charging') this.startCast(this.chargePower);
  }

  /** A cast earned by typing: in companion mode an idle cat casts at once. */
  notifyEarnedCast(count: number): void {
    this.cues.push({ kind: 'earned', count });
    if (this.snap.playMode === 'companion' && this.phase === 'idle' && this.hasCasts())
      this.startCast(this.values.earnedCastPower(this.random()));
  }

  /** A bite now, from idle or a result (a test summons one). */
  triggerBite(catchId?: CatchId): void {
    if (catchId) this.forced = catchId;
    if (this.phase === 'idle' || this.phase === 'caught' || this.phase === 'escaped') {
      this.castPower = this.values.summonPower(!!catchId);
    }
    this.castConsumedOnLine = false;
    const row = this.forced ? CATCHES.find((c) => c.id === this.forced) : null;
    this.forced = null;
    this.current = row ?? pickFish(this.snap.luckyCastsLeft > 0, this.random);
    this.biteWindow = biteWindow(this.current.id, this.snap.playMode, this.values);
    this.enter('bite');
    this.cues.push({ kind: 'bite', crown: this.current.id === 'crown' });
  }

  private jig(): void {
    if (this.jigCooldown > 0) return;
    this.jigCooldown = this.values.jigCooldown;
    this.jigs += 1;
    if (this.values.kind === '3d') {
      // Each of the first three jigs brings the bite nearer, never closer than 0.8 s away.
      if (this.jigs <= 3)
        this.waitDuration = Math.min(
          this.waitDuration,
          Math.max(this.phaseTime + 0.8, this.waitDuration - (1.4 + 0.8 * this.random())),
        );
    } else {
      const left = this.waitDuration - this.phaseTime;
      if (this.jigs <= 3 && left > 1.8) this.waitDuration -= 1.3;
    }
    this.cues.push({ kind: 'jig', count: this.jigs });
  }

  private startReeling(): void {
    const crown = this.current.id === 'crown';
    const c = this.values.crownStart;
    this.fishPos = crown ? c.fish : 0.36;
    this.fishTarget = crown ? c.target : 0.44;
    this.retarget = crown ? c.timer : 0.68;
    this.fishVel = 0;
    const h = this.barHeight;
    this.barPos = Math.min(1 - h, Math.max(0.04, this.fishPos - h / 2));
    this.barVel = 0;
    this.catchProgress = crown ? c.progress : 0.26;
    this.isPerfect = true;
    this.perfectGrace = 0.65;
    this.enter('reeling');
  }

  /** The hold ends without a cast: a charge goes back to idle (focus lost, a drag, sleep). */
  cancelHold(): void {
    this.holding = false;
    if (this.phase === 'charging') this.enter('idle');
  }

  step(dtIn: number): void {
    const dt = Math.min(0.05, Math.max(0.001, dtIn));
    if (this.paused) {
      this.cancelHold();
      return;
    }
    this.phaseTime += dt;
    this.jigCooldown = Math.max(0, this.jigCooldown - dt);
    switch (this.phase) {
      case 'idle':
        if (
          this.snap.playMode === 'companion' &&
          this.hasCasts() &&
          this.phaseTime > this.values.idleCastAfter
        )
          this.startCast(this.values.idleCastPower(this.random()));
        break;
      case 'charging':
        this.chargePower += this.chargeDir * 1.18 * dt;
        if (this.chargePower >= 1) {
          this.chargePower = 1;
          this.chargeDir = -1;
        } else if (this.chargePower <= 0.05) {
          this.chargePower = 0.05;
          this.chargeDir = 1;
        }
        break;
      case 'casting':
        this.stepCasting(dt);
        break;
      case 'waiting':
        // A long wait shows a nibble once, a little past half way.
        if (
          this.values.kind === '3d' &&
          !this.nibbled &&
          this.waitDuration > 6.5 &&
          this.phaseTime >= 0.58 * this.waitDuration
        ) {
          this.nibbled = true;
          this.cues.push({ kind: 'nibble' });
        }
        if (this.phaseTime >= this.waitDuration) this.triggerBite();
        break;
      case 'bite':
        if (this.phaseTime >= this.biteWindow) {
          if (this.snap.playMode === 'companion') {
            this.enter('auto_reeling');
            this.cues.push({ kind: 'catAuto', crown: this.current.id === 'crown' });
          } else this.finishEscape('missed');
        }
        break;
      case 'reeling':
        this.stepReel(dt);
        break;
      case 'auto_reeling':
        if (this.phaseTime >= AUTO_REEL_S) this.finishCatch(true);
        break;
      case 'caught':
      case 'escaped':
        this.stepResult(dt);
        break;
    }
  }

  /** The line flies out; landing, the wait is rolled and the bobber plops in. */
  private stepCasting(dt: number): void {
    this.castProgress += this.values.castSpeed * dt;
    if (this.castProgress >= 1) {
      this.castProgress = 1;
      this.waitDuration = rollWaitDuration(
        this.snap.ruleMode,
        this.snap.luckyCastsLeft,
        this.random,
      );
      this.jigs = 0;
      this.nibbled = false;
      this.enter('waiting');
      this.cues.push({ kind: 'plop' });
    }
  }

  /** The result shows for a while; then the companion casts again, or the game rests. */
  private stepResult(dt: number): void {
    this.resultTimer -= dt;
    if (this.resultTimer <= 0 && !this.crownChoicePending) {
      if (this.snap.playMode === 'companion' && this.hasCasts())
        this.startCast(this.values.resultCastPower(this.random()));
      else {
        this.enter('idle');
        if (!this.hasCasts()) this.cues.push({ kind: 'noCasts' });
      }
    }
  }

  private stepReel(dt: number): void {
    const h = this.barHeight;
    this.barVel += (this.holding ? 2.75 : -2.15) * dt;
    this.barVel *= Math.exp(-1.85 * dt);
    this.barVel = Math.min(1.5, Math.max(-1.45, this.barVel));
    this.barPos += this.barVel * dt;
    if (this.barPos <= 0) {
      this.barPos = 0;
      if (this.barVel < -0.26) this.barVel = -this.barVel * 0.15;
      else if (!this.holding) this.barVel = 0;
    }
    if (this.barPos + h >= 1) {
      this.barPos = 1 - h;
      if (this.barVel > 0) this.barVel = -this.barVel * 0.06;
    }
    this.stepFish(dt);
    const d = this.current.difficulty / 100;
    this.onFish = this.fishPos >= this.barPos - 0.028 && this.fishPos <= this.barPos + h + 0.028;
    this.perfectGrace -= dt;
    if (this.onFish) this.catchProgress += 0.215 * (1 - 0.22 * d) * dt;
    else {
      this.catchProgress -= (this.current.id === 'crown' ? 0.15 : 0.135 + 0.055 * d) * dt;
      if (this.perfectGrace <= 0) this.isPerfect = false;
    }
    if (this.catchProgress >= 1) this.finishCatch(false);
    else if (this.catchProgress <= 0) this.finishEscape('fled');
  }

  private stepFish(dt: number): void {
    const row = this.current;
    const d = row.difficulty / 100;
    const r = this.random;
    this.retarget -= dt;
    if (this.retarget <= 0) {
      const fish = this.fishPos;
      const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
      if (row.behaviour === 'smooth') {
        this.fishTarget = clamp(fish + (r() - 0.5) * 0.38, 0.1, 0.88);
        this.retarget = 0.9 + 0.65 * r();
      } else if (row.behaviour === 'mixed') {
        const big = r() < 0.68;
        const span = big ? 0.26 + 0.26 * d : 0.1;
        this.fishTarget = clamp(fish + (r() - 0.5) * 2 * span, 0.08, 0.9);
        this.retarget = big ? 0.65 + 0.55 * r() : 0.82 + 0.52 * r();
      } else if (row.behaviour === 'dart') {
        const dash = r() < 0.62;
        if (dash) {
          const dir = fish > 0.7 ? -1 : fish < 0.3 ? 1 : r() < 0.5 ? -1 : 1;
          this.fishTarget = clamp(fish + dir * (0.26 + 0.2 * r()), 0.08, 0.92);
          this.retarget = 0.55 + 0.42 * r();
        } else {
          this.fishTarget = clamp(fish + (r() - 0.5) * 0.15, 0.08, 0.92);
          this.retarget = 0.72 + 0.44 * r();
        }
      } else {
        const roll = r();
        const r2 = r();
        if (roll < 0.42) {
          this.fishTarget = 0.08 + 0.24 * r2;
          this.retarget = 0.62 + 0.44 * r2;
        } else if (roll < 0.74) {
          this.fishTarget = 0.36 + 0.28 * r2;
          this.retarget = 0.58 + 0.42 * r2;
        } else {
          this.fishTarget = 0.66 + 0.24 * r2;
          this.retarget = 0.58 + 0.38 * r2;
        }
      }
    }
    const crown = row.id === 'crown';
    const a = (2.1 + 3.8 * d) * (crown ? 0.94 : 1);
    const vmax = (0.3 + 0.54 * d) * (crown ? 0.98 : 1);
    this.fishVel += Math.min(a, Math.max(-a, (this.fishTarget - this.fishPos) * a * 4.2)) * dt;
    this.fishVel *= Math.exp(-(3.8 - 0.75 * d) * dt);
    this.fishVel = Math.min(vmax, Math.max(-vmax, this.fishVel));
    this.fishPos += this.fishVel * dt;
    if (this.fishPos < 0.05) {
      this.fishPos = 0.05;
      this.fishVel = Math.abs(this.fishVel) * 0.22;
    } else if (this.fishPos > 0.95) {
      this.fishPos = 0.95;
      this.fishVel = -Math.abs(this.fishVel) * 0.22;
    }
  }

  finishCatch(byCat: boolean): void {
    const s = this.snap;
    const row = this.current;
    const perfect = this.isPerfect && !byCat;
    this.tier = qualityTier(this.castPower, perfect, byCat, byCat ? this.random() : 1);
    s.dexCounts[row.id] += 1;
    let treats = 0;
    if (row.bag) {
      treats = perfect && this.castPower >= 0.92 ? 2 : 1;
      s.treatBag[row.bag] += treats;
    }
    let firstCrown = false;
    if (row.id === 'crown') {
      firstCrown = !s.goldRodUnlocked;
      s.crownUnlocked = true;
      s.goldRodUnlocked = true;
      s.useGoldRod = true;
      s.fishingCasts += CROWN_CASTS;
      this.crownChoicePending = true;
    }
    if (s.luckyCastsLeft > 0) s.luckyCastsLeft -= 1;
    s.caughtCount += 1;
    if (perfect) s.perfectCount += 1;
    this.castConsumedOnLine = false;
    this.holding = false;
    this.resultTimer = this.values.resultTime(row.id === 'crown', s.playMode);
    this.enter('caught');
    this.cues.push({
      kind: 'caught',
      id: row.id,
      perfect,
      byCat,
      treats,
      firstCrown,
      tier: this.tier,
    });
  }

  private finishEscape(reason: 'missed' | 'fled'): void {
    this.castConsumedOnLine = false;
    this.holding = false;
    this.resultTimer = this.values.escapeTime;
    this.enter('escaped');
    this.cues.push({ kind: 'escaped', reason });
  }

  /** The player answered the crown choice. */
  resolveCrownChoice(): void {
    this.crownChoicePending = false;
  }

  setPlayMode(mode: FishingSnapshot['playMode']): void {
    if (mode === this.snap.playMode) return;
    this.snap.playMode = mode;
    if (mode === 'manual' && (this.phase === 'casting' || this.phase === 'waiting')) {
      this.refund();
      this.enter('idle');
    } else if (mode === 'companion' && this.phase === 'idle' && this.hasCasts()) {
      this.startCast(this.values.switchCastPower);
    }
  }

  /** Inputs still needed for the next cast. */
  remainingInputs(): number {
    return Math.max(1, KEYS_PER_CAST - this.snap.typingProgress);
  }
}
