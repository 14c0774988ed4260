// The café's brewing clock: phases, the tray, sipping, typing boosts and the served-cup record.
// No drawing and no sound here: the controller listens to the cues and draws.

import {
  type CafeStore,
  type Drink,
  TODAY_LOG_MAX,
  TRAY_SIZE,
  chooseNextDrink,
  drinkById,
  isDrinkId,
  localDate,
  localTime,
  rollDay,
} from './catalogue';

export type CafePhase = 'grinding' | 'pouring' | 'frothing' | 'serving' | 'waiting' | 'sipping';
export type CafeSound = 'bell' | 'purr' | 'pour' | 'sip';

export const GRIND_S = 20;
export const POUR_S = 42;
export const FROTH_ART_S = 24;
export const FROTH_PLAIN_S = 14;
export const SERVE_S = 4.8;
export const BELL_AT_S = 0.35;
export const SIP_S = 8.6;
export const SIP_SOUNDS_AT = [1.75, 3.8, 5.85];
const TYPING_BOOST_S = 0.08;
const COUNTER_BOOST_S = 1;
const PAT_BOOST_S = 0.8;
const GLOW_DECAY_PER_S = 1.4;

export const frothSeconds = (d: Drink): number => (d.art ? FROTH_ART_S : FROTH_PLAIN_S);
/** The whole brew of a drink; its progress bar runs to 1 over exactly this. */
export const brewSeconds = (d: Drink): number => GRIND_S + POUR_S + frothSeconds(d);

const BREWING: ReadonlySet<CafePhase> = new Set(['grinding', 'pouring', 'frothing']);
export const isBrewing = (p: CafePhase): boolean => BREWING.has(p);

/** A cup's picture: null for the drink's preset art. The controller owns what it is. */
export type CupArt = unknown;

export interface CafeSnapshot {
  active: boolean;
  phase: CafePhase;
  progress: number;
  currentDrink: string;
  sippingDrink: string | null;
  trayCount: number;
  todayCups: number;
  totalCups: number;
  unlockedCount: number;
  selectedDrinkId: string;
  ambientMode: string;
}

export interface CafeCues {
  sound(kind: CafeSound): void;
  banner(text: string): void;
  glyphs(list: string[]): void;
  happy(seconds: number): void;
  phaseChanged(phase: CafePhase): void;
  save(): void;
}

export interface CafeCoreDeps {
  store: CafeStore;
  random(): number;
  now(): Date;
  cues: CafeCues;
  /** Whether a banner is still on screen (the serve banner does not replace it). */
  bannerUp(): boolean;
}

interface Brew {
  drink: Drink;
  phase: CafePhase;
  time: number;
  art: CupArt;
}

export const TRAY_FULL_BANNER = '☕ 右边已摆满 3 杯啦~ 点击任意一杯请小猫喝！';
export const COUNTER_FULL_BANNER = '☕ 吧台已摆满 3 杯啦~ 点击右边任意一杯请小猫喝！';

export class CafeCore {
  active = false;
  phase: CafePhase = 'grinding';
  phaseTime = 0;
  drink: Drink;
  /** The picture the brewing cup will carry, from the studio. */
  art: CupArt = null;
  /** Pictures of the cups on the tray, by place. */
  readonly trayArt: CupArt[] = [null, null, null];
  sipping: { slot: number; drink: Drink; art: CupArt } | null = null;
  glow = 0;
  private interrupted: Brew | null = null;
  private target = 0;
  private sipSoundsPlayed = 0;
  private belled = false;

  constructor(private readonly deps: CafeCoreDeps) {
    this.drink = chooseNextDrink(deps.store, deps.random);
  }

  get store(): CafeStore {
    return this.deps.store;
  }

  trayCount(): number {
    return this.store.traySlots.filter((s) => s !== null).length;
  }

  private today(): string {
    return localDate(this.deps.now());
  }

  start(): void {
    this.active = true;
    this.interrupted = null;
    this.sipping = null;
    if (this.trayCount() >= TRAY_SIZE) this.enter('waiting');
    else this.enter('grinding');
  }

  stop(): void {
    this.active = false;
  }

  private enter(phase: CafePhase): void {
    this.phase = phase;
    this.phaseTime = 0;
    this.belled = false;
    this.sipSoundsPlayed = 0;
    this.deps.cues.phaseChanged(phase);
  }

  private startBrew(): void {
    this.drink = chooseNextDrink(this.store, this.deps.random);
    this.art = null;
    this.enter('grinding');
  }

  /** One frame; `dt` is clamped to 1 ms .. 50 ms. */
  step(dt: number, opts: { privacy: boolean; studioOpen: boolean }): void {
    if (!this.active) return;
    const d = Math.min(0.05, Math.max(0.001, Number.isFinite(dt) ? dt : 0));
    this.glow = Math.max(0, this.glow - GLOW_DECAY_PER_S * d);
    if (opts.privacy) return;
    if (!opts.studioOpen) this.phaseTime += d;
    this.advance();
  }

  private advance(): void {
    const t = this.phaseTime;
    switch (this.phase) {
      case 'grinding':
        if (t >= GRIND_S) {
          this.deps.cues.sound('pour');
          this.enter('pouring');
        }
        break;
      case 'pouring':
        if (t >= POUR_S) this.enter('frothing');
        break;
      case 'frothing':
        if (t >= frothSeconds(this.drink)) this.beginServing();
        break;
      case 'serving':
        if (!this.belled && t >= BELL_AT_S) {
          this.belled = true;
          this.recordServed();
        }
        if (t >= SERVE_S) this.placeOnTray();
        break;
      case 'sipping':
        while (
          this.sipSoundsPlayed < SIP_SOUNDS_AT.length &&
          t >= SIP_SOUNDS_AT[this.sipSoundsPlayed]!
        ) {
          this.sipSoundsPlayed++;
          this.deps.cues.sound('sip');
        }
        if (t >= SIP_S) this.finishSip();
        break;
      case 'waiting':
        break;
    }
  }

  private beginServing(): void {
    const empty = this.store.traySlots.findIndex((s) => s === null);
    this.target = empty < 0 ? 0 : empty;
    this.enter('serving');
  }

  private recordServed(): void {
    const s = this.store;
    const now = this.deps.now();
    rollDay(s, localDate(now));
    s.todayCups += 1;
    s.totalCups += 1;
    s.drinkCounts[this.drink.id] = (s.drinkCounts[this.drink.id] ?? 0) + 1;
    s.todayLog.unshift({ drinkId: this.drink.id, time: localTime(now) });
    s.todayLog.length = Math.min(s.todayLog.length, TODAY_LOG_MAX);
    this.deps.cues.save();
    this.deps.cues.sound('bell');
    const d = this.drink;
    const art = d.art ? ` · ${d.artName}拉花` : '';
    if (!this.deps.bannerUp())
      this.deps.cues.banner(`叮咚~ ${d.emoji} ${d.name}${art}（已放右边）`);
    this.deps.cues.glyphs(['✨', '☕', '✨']);
  }

  private placeOnTray(): void {
    const slots = this.store.traySlots;
    let at = this.target;
    if (slots[at] !== null) at = slots.findIndex((s) => s === null);
    if (at >= 0) {
      slots[at] = this.drink.id;
      this.trayArt[at] = this.art;
    }
    this.art = null;
    this.deps.cues.save();
    if (this.trayCount() >= TRAY_SIZE) {
      this.enter('waiting');
      this.deps.cues.banner(TRAY_FULL_BANNER);
    } else this.startBrew();
  }

  /** The cat drinks the cup at a tray place; a brew in progress waits for it. */
  sip(slot: number): boolean {
    if (!this.active || this.phase === 'sipping' || this.phase === 'serving') return false;
    const id = this.store.traySlots[slot];
    if (!isDrinkId(id)) return false;
    if (isBrewing(this.phase))
      this.interrupted = {
        drink: this.drink,
        phase: this.phase,
        time: this.phaseTime,
        art: this.art,
      };
    this.sipping = { slot, drink: drinkById(id), art: this.trayArt[slot] ?? null };
    this.enter('sipping');
    return true;
  }

  private finishSip(): void {
    const sip = this.sipping;
    this.deps.cues.sound('purr');
    if (sip) {
      this.store.traySlots[sip.slot] = null;
      this.trayArt[sip.slot] = null;
    }
    this.sipping = null;
    this.deps.cues.save();
    const back = this.interrupted;
    this.interrupted = null;
    if (back) {
      this.drink = back.drink;
      this.art = back.art;
      this.enter(back.phase);
      this.phaseTime = back.time;
    } else this.startBrew();
  }

  /** Typing brews faster; the store keeps today's key count. Returns a glyph to show, if any. */
  typing(privacy: boolean, studioOpen: boolean): string | null {
    if (!this.active || privacy || studioOpen) return null;
    rollDay(this.store, this.today());
    this.store.typingBoostKeys += 1;
    this.deps.cues.save();
    this.glow = Math.min(1, this.glow + 0.35);
    if (!isBrewing(this.phase)) return null;
    this.phaseTime += TYPING_BOOST_S;
    this.advance();
    return this.deps.random() < 0.22 ? (this.deps.random() < 0.5 ? '✨' : '🫘') : null;
  }

  canPaint(): boolean {
    return this.active && this.phase === 'frothing' && this.drink.art !== null;
  }

  /** A pat on the cat. */
  pat(): void {
    this.deps.cues.happy(1.6);
    this.deps.cues.sound('purr');
    this.deps.cues.glyphs(['💕', '✨']);
    this.boost(PAT_BOOST_S);
  }

  /** A press on the lower counter. */
  counterPress(): void {
    if (this.phase === 'sipping') {
      this.deps.cues.happy(1.8);
      this.deps.cues.sound('sip');
    } else if (this.phase === 'waiting') {
      this.deps.cues.sound('purr');
      this.deps.cues.banner(COUNTER_FULL_BANNER);
    } else {
      this.deps.cues.sound('pour');
      this.glow = 1;
      this.deps.cues.glyphs(['☕']);
      this.boost(COUNTER_BOOST_S);
    }
  }

  private boost(seconds: number): void {
    if (!isBrewing(this.phase)) return;
    this.phaseTime += seconds;
    this.advance();
  }

  /** The studio's picture goes on the brewing cup, which is served at once. */
  finishArt(picture: CupArt, drew: boolean): void {
    if (!this.active || !isBrewing(this.phase)) return;
    this.art = picture;
    this.deps.cues.sound('purr');
    this.deps.cues.glyphs(['🎨', '✨']);
    if (drew) this.deps.cues.banner(`🎨 联手拉花完成！${this.drink.emoji} ${this.drink.name}`);
    this.beginServing();
  }

  selectDrink(id: string): void {
    this.store.selectedDrinkId = id === 'auto' || !isDrinkId(id) ? 'auto' : id;
    if (this.store.selectedDrinkId !== 'auto') {
      const next = drinkById(id);
      if (next !== this.drink) this.art = null;
      this.drink = next;
    }
    this.deps.cues.save();
  }

  progress(): number {
    if (this.phase === 'serving' || this.phase === 'sipping' || this.phase === 'waiting') return 1;
    const before =
      this.phase === 'grinding' ? 0 : this.phase === 'pouring' ? GRIND_S : GRIND_S + POUR_S;
    return Math.min(1, Math.max(0, (before + this.phaseTime) / brewSeconds(this.drink)));
  }

  snapshot(): CafeSnapshot {
    const s = this.store;
    return {
      active: this.active,
      phase: this.phase,
      progress: this.progress(),
      currentDrink: this.drink.id,
      sippingDrink: this.sipping?.drink.id ?? null,
      trayCount: this.trayCount(),
      todayCups: s.todayCups,
      totalCups: s.totalCups,
      unlockedCount: Object.keys(s.drinkCounts).length,
      selectedDrinkId: s.selectedDrinkId,
      ambientMode: s.ambientMode,
    };
  }
}
