// The pet's one sound engine: input clicks from samples, the purr loop, the synthesised calls
// and the yowls, on one lazily made audio context. A desktop page lives for days and is
// mostly hidden, so the context is closed when idle and rebuilt on demand, and it is rebuilt
// when it gets stuck (interrupted, suspended, a clock that no longer moves) or the output
// device changes.

import {
  agentNotice,
  boopSneeze,
  dizzy,
  softLand,
  synthSquabble,
  synthTailYowl,
  tailFlick,
  treatFinish,
  treatLick,
  treatSwat,
  type CallKit,
  type SquabbleSide,
} from './calls';
import {
  buildLoop,
  cutAndJoin,
  handoverShortCut,
  leadingSilenceCut,
  purrLoopPlan,
  synthPurr,
} from './bufferMath';
import { SampleChooser, TYPING_SAMPLES, type SampleKey, type TypingSample } from './samples';

export type PurrTone = 'normal' | 'chin' | 'knead';
export type SquabbleLength = 'full' | 'short';

/** The audio context as the engine uses it; an offline context serves too. */
export type EngineContext = BaseAudioContext & {
  resume?: () => Promise<void>;
  close?: () => Promise<void>;
  createStereoPanner?: () => StereoPannerNode;
};

export interface SoundEngineDeps {
  /** A new audio context, or null where the page has no Web Audio. */
  createContext(): EngineContext | null;
  /** The store address of a sample. */
  sampleUrl(key: SampleKey): string;
  fetch(url: string): Promise<{ ok: boolean; status: number; arrayBuffer(): Promise<ArrayBuffer> }>;
  now(): number;
  random(): number;
  document: Pick<Document, 'visibilityState' | 'addEventListener'> | null;
  window: Pick<Window, 'addEventListener'> | null;
  /** Asked for only once a context exists: merely touching the page's media devices starts work. */
  mediaDevices(): Pick<EventTarget, 'addEventListener'> | null;
}

const TONES: Record<PurrTone, { gain: number; cutoff: number; rate: number }> = {
  chin: { gain: 0.54, cutoff: 2600, rate: 0.94 },
  knead: { gain: 0.28, cutoff: 1900, rate: 0.98 },
  normal: { gain: 0.44, cutoff: 3400, rate: 1 },
};

const FLOOR = 0.0001;
const MUTED_AT = 0.001;
const PURR_AUDIBLE = 0.01;
const IDLE_MS = 30_000;
const IDLE_TYPING_MS = 90_000;
const REBUILD_DELAY_MS = 280;
const RETRY_MS = 5000;
const SWEEP_MS = 45_000;
const PURR_STOP_MS = 950;
const MAX_CLICK_PAN = 0.38;

/** A master volume setting as a gain: above 1 it is a percentage; not a number is full volume. */
export function normalizeVolume(v: unknown): number {
  if (typeof v !== 'number' || !Number.isFinite(v)) return 1;
  return Math.min(1, Math.max(0, v > 1 ? v / 100 : v));
}

interface Playing {
  sources: AudioScheduledSourceNode[];
  nodes: AudioNode[];
}

export class SoundEngine {
  private enabled = true;
  private idlePurrEnabled = false;
  private typingSoundEnabled = false;
  private masterVolume = 1;
  private muted = false;

  private ctx: EngineContext | null = null;
  /** Bumped at every teardown, so that decodes of an older context are dropped. */
  private generation = 0;
  private master: GainNode | null = null;
  private purrFilter: BiquadFilterNode | null = null;
  private purrGain: GainNode | null = null;
  private noiseBuffer: AudioBuffer | null = null;

  private readonly buffers = new Map<SampleKey, AudioBuffer>();
  private readonly pending = new Map<SampleKey, Promise<AudioBuffer | null>>();
  private readonly failedAt = new Map<SampleKey, number>();
  private typingLoad: Promise<void> | null = null;
  private typingFailedAt: number | null = null;
  private readonly chooser = new SampleChooser();

  private purrIntensity = 0;
  private purrTone: PurrTone = 'normal';
  private purrSource: AudioBufferSourceNode | null = null;
  private purrFromSample = false;
  private purrLoop: AudioBuffer | null = null;
  private purrSynth: AudioBuffer | null = null;
  private purrStopTimer: ReturnType<typeof setTimeout> | null = null;

  private tailYowl: Playing | null = null;
  private handover: Playing | null = null;
  private handoverShort: AudioBuffer | null = null;
  private squabbleRequest = 0;

  private idleTimer: ReturnType<typeof setTimeout> | null = null;
  private rebuildTimer: ReturnType<typeof setTimeout> | null = null;
  private sweepTimer: ReturnType<typeof setTimeout> | null = null;
  private rebuildWhenVisible = false;
  private lastForcedRebuild = -Infinity;
  private suspendedSince: number | null = null;
  private clockMark: { audio: number; real: number } | null = null;
  private watching = false;

  constructor(private readonly deps: SoundEngineDeps) {}

  // ---- settings ----

  setEnabled(on: boolean): void {
    this.enabled = on !== false;
    if (!this.enabled) {
      if (this.purrTone !== 'knead') this.setPurrIntensity(0, this.purrTone);
      this.stopYowls();
    }
    this.closeIfSilent();
  }

  setIdlePurrEnabled(on: boolean): void {
    this.idlePurrEnabled = on === true;
    if (!this.idlePurrEnabled && this.purrTone === 'knead' && this.purrIntensity > PURR_AUDIBLE)
      this.setPurrIntensity(0, 'knead');
    this.closeIfSilent();
  }

  setTypingSoundEnabled(on: boolean): void {
    this.typingSoundEnabled = on === true;
    if (this.typingSoundEnabled) this.preloadTyping();
    else for (const key of TYPING_SAMPLES) this.buffers.delete(key);
    this.closeIfSilent();
  }

  setMasterVolume(v: unknown): void {
    this.masterVolume = normalizeVolume(v);
    this.afterLevelChange();
  }

  setMuted(on: boolean): void {
    this.muted = on === true;
    this.afterLevelChange();
  }

  /** The level for sounds played outside the engine. */
  getExternalSfxVolume(): number {
    return !this.enabled || this.effectivelyMuted() ? 0 : this.masterVolume;
  }

  /** After sleep: decodes may work again and the output may have changed. */
  onSystemResume(): void {
    if (this.allSilent()) return;
    this.failedAt.clear();
    this.typingFailedAt = null;
    if (this.ctx) this.scheduleRebuild();
  }

  private effectivelyMuted(): boolean {
    return this.muted || this.masterVolume <= MUTED_AT;
  }

  private allSilent(): boolean {
    return (
      this.effectivelyMuted() ||
      (!this.enabled && !this.idlePurrEnabled && !this.typingSoundEnabled)
    );
  }

  private afterLevelChange(): void {
    if (this.ctx && this.master) {
      this.guard(() =>
        this.master?.gain.setTargetAtTime(
          this.muted ? 0 : this.masterVolume,
          this.ctxTime(),
          0.015,
        ),
      );
    }
    if (this.effectivelyMuted()) {
      this.setPurrIntensity(0, this.purrTone);
      this.stopYowls();
    }
    this.closeIfSilent();
  }

  private closeIfSilent(): void {
    if (this.allSilent() && this.ctx) this.teardown();
  }

  // ---- input clicks ----

  playKeyDown(vk: number, pan: number): void {
    if (!this.clicksOn()) return;
    this.playClick(
      this.chooser.keyDown(vk),
      0.58 * this.rand(0.93, 1.05),
      this.rand(0.985, 1.015),
      pan,
    );
  }

  playKeyUp(vk: number, pan: number): void {
    if (!this.clicksOn()) return;
    this.playClick(
      this.chooser.keyUp(vk),
      0.52 * this.rand(0.93, 1.05),
      this.rand(0.985, 1.015),
      pan,
    );
  }

  playMouseDown(button: string): void {
    if (!this.clicksOn()) return;
    const key = this.chooser.mouseDown(button);
    const rate = key === 'mouse_down1' ? this.rand(0.96, 0.99) : this.rand(0.985, 1.015);
    this.playClick(key, 0.44 * this.rand(0.94, 1.04), rate, 0.24);
  }

  playMouseUp(_button?: string): void {
    if (!this.clicksOn()) return;
    this.playClick('mouse_up0', 0.48 * this.rand(0.94, 1.04), this.rand(0.985, 1.015), 0.24);
  }

  private clicksOn(): boolean {
    return this.typingSoundEnabled && !this.effectivelyMuted();
  }

  private playClick(key: TypingSample, gain: number, rate: number, pan: number): void {
    const ctx = this.ensureAudioContext();
    if (!ctx) return;
    const buffer = this.buffers.get(key);
    if (!buffer) {
      this.preloadTyping();
      return;
    }
    this.guard(() => {
      const src = ctx.createBufferSource();
      src.buffer = buffer;
      src.playbackRate.value = rate;
      const g = ctx.createGain();
      g.gain.value = gain;
      src.connect(g);
      const p = Math.max(-MAX_CLICK_PAN, Math.min(MAX_CLICK_PAN, Number.isFinite(pan) ? pan : 0));
      if (p !== 0 && typeof ctx.createStereoPanner === 'function') {
        const panner = ctx.createStereoPanner();
        panner.pan.value = p;
        g.connect(panner);
        panner.connect(this.master as GainNode);
      } else {
        g.connect(this.master as GainNode);
      }
      src.onended = () => this.guard(() => src.disconnect());
      src.start();
    });
  }

  private preloadTyping(): void {
    if (!this.typingSoundEnabled || this.typingLoad) return;
    if (TYPING_SAMPLES.every((k) => this.buffers.has(k))) return;
    if (
      this.typingFailedAt !== null &&
      (this.hidden() || this.deps.now() - this.typingFailedAt < RETRY_MS)
    )
      return;
    if (!this.ensureAudioContext()) return;
    const generation = this.generation;
    const load = Promise.all(TYPING_SAMPLES.map((k) => this.loadSample(k))).then((got) => {
      if (generation !== this.generation) return;
      this.typingFailedAt = got.some((b) => b !== null) ? null : this.deps.now();
    });
    this.typingLoad = load;
    void load.finally(() => {
      if (this.typingLoad === load) this.typingLoad = null;
    });
  }

  // ---- purr ----

  setPurrIntensity(value: number, tone: PurrTone = 'normal'): void {
    const t: PurrTone = tone === 'chin' || tone === 'knead' ? tone : 'normal';
    let v = Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0;
    const allowed =
      !this.effectivelyMuted() && (t === 'knead' ? this.idlePurrEnabled : this.enabled);
    if (!allowed) v = 0;
    if (Math.abs(v - this.purrIntensity) < 0.005 && t === this.purrTone) return;
    if (v <= PURR_AUDIBLE && !this.ctx) {
      this.purrIntensity = v;
      this.purrTone = t;
      return;
    }
    const wasSilent = this.purrIntensity <= PURR_AUDIBLE;
    this.purrIntensity = v;
    this.purrTone = t;
    if (v > PURR_AUDIBLE) this.startPurr(wasSilent, 0.14);
    else this.fadePurr();
  }

  private startPurr(wasSilent: boolean, timeConstant: number): void {
    const ctx = this.ensureAudioContext();
    if (!ctx || !this.purrGain || !this.purrFilter) return;
    this.clearTimer('purrStopTimer');
    this.guard(() => {
      if (!this.purrSource) this.startPurrLoop(ctx, wasSilent);
      const spec = TONES[this.purrTone];
      const now = ctx.currentTime;
      this.purrGain?.gain.setTargetAtTime(
        Math.max(FLOOR, this.purrIntensity * spec.gain),
        now,
        timeConstant,
      );
      this.purrFilter?.frequency.setTargetAtTime(spec.cutoff, now, 0.12);
      this.purrSource?.playbackRate.setTargetAtTime(spec.rate, now, 0.12);
    });
    if (!this.purrLoop) {
      const generation = this.generation;
      void this.loadSample('purr').then((buffer) => {
        if (!buffer || generation !== this.generation || !this.ctx) return;
        this.purrLoop = this.makePurrLoop(this.ctx, buffer);
        // The synthesised stand-in gives way to the real purr.
        if (this.purrSource && !this.purrFromSample && this.purrIntensity > PURR_AUDIBLE) {
          const ctx = this.ctx;
          this.guard(() => {
            this.stopSource(this.purrSource);
            this.purrSource = null;
            this.startPurrLoop(ctx, false).playbackRate.setValueAtTime(
              TONES[this.purrTone].rate,
              ctx.currentTime,
            );
          });
        }
      });
    }
  }

  private startPurrLoop(ctx: EngineContext, fromRandomPoint: boolean): AudioBufferSourceNode {
    const buffer =
      this.purrLoop ??
      (this.purrSynth ??= this.makeBuffer(
        ctx,
        [synthPurr(ctx.sampleRate, () => this.deps.random())],
        ctx.sampleRate,
      ));
    const src = ctx.createBufferSource();
    src.buffer = buffer;
    src.loop = true;
    src.connect(this.purrFilter as BiquadFilterNode);
    const offset =
      fromRandomPoint && buffer.duration > 0.25 ? this.deps.random() * buffer.duration : 0;
    src.start(0, offset);
    this.purrSource = src;
    this.purrFromSample = buffer === this.purrLoop;
    return src;
  }

  private makePurrLoop(ctx: EngineContext, sample: AudioBuffer): AudioBuffer {
    const plan = purrLoopPlan(sample.length, sample.sampleRate);
    const channels = Array.from({ length: sample.numberOfChannels }, (_, c) =>
      buildLoop(sample.getChannelData(c), plan),
    );
    return this.makeBuffer(ctx, channels, sample.sampleRate);
  }

  private fadePurr(): void {
    if (!this.ctx || !this.purrGain) return;
    this.guard(() => this.purrGain?.gain.setTargetAtTime(FLOOR, this.ctxTime(), 0.22));
    this.clearTimer('purrStopTimer');
    this.purrStopTimer = setTimeout(() => {
      this.purrStopTimer = null;
      if (this.purrIntensity > PURR_AUDIBLE) return;
      this.stopSource(this.purrSource);
      this.purrSource = null;
      this.armSweep();
    }, PURR_STOP_MS);
  }

  // ---- calls ----

  playBoopSneeze(): void {
    this.call(boopSneeze);
  }

  playSoftLand(): void {
    this.call(softLand);
  }

  playDizzy(): void {
    this.call(dizzy);
  }

  playAgentNotice(kind: string): void {
    this.call((kit, t) => agentNotice(kit, t, kind));
  }

  playTreatLick(): void {
    this.call(treatLick);
  }

  playTreatSwat(): void {
    this.call(treatSwat);
  }

  playTreatFinish(): void {
    this.call(treatFinish);
  }

  /** A flick of the tail; with `yowl` the cat yowls, and `onYowlStart` marks when it is heard. */
  playTailFlick(yowl: boolean, onYowlStart?: () => void): void {
    if (!yowl) {
      this.call(tailFlick);
      return;
    }
    if (!this.callsOn() || !this.ensureAudioContext()) return;
    const buffer = this.buffers.get('tail_poke_yowl');
    if (buffer) {
      this.playTailYowl(buffer, onYowlStart);
      return;
    }
    const failed = this.failedAt.get('tail_poke_yowl');
    if (failed !== undefined && this.deps.now() - failed < RETRY_MS) {
      this.synthYowl(onYowlStart);
      return;
    }
    const generation = this.generation;
    void this.loadSample('tail_poke_yowl').then((b) => {
      if (generation !== this.generation || !this.callsOn()) return;
      if (b) this.playTailYowl(b, onYowlStart);
      else this.synthYowl(onYowlStart);
    });
  }

  private synthYowl(onYowlStart?: () => void): void {
    this.call(synthTailYowl);
    this.notify(onYowlStart);
  }

  private playTailYowl(buffer: AudioBuffer, onYowlStart?: () => void): void {
    const ctx = this.ctx;
    if (!ctx) return;
    this.stop('tailYowl');
    const start = (): void => {
      if (this.ctx !== ctx || !this.callsOn()) return;
      this.guard(() => {
        const t = ctx.currentTime;
        const end = t + buffer.duration;
        this.playYowl(ctx, 'tailYowl', buffer, 0, {
          peak: 0.48,
          rise: 0.015,
          hold: Math.max(t + 0.04, end - 0.08),
          end,
        });
      });
      this.notify(onYowlStart);
    };
    if (ctx.state === 'suspended' && ctx.resume) ctx.resume().then(start, start);
    else start();
  }

  prewarmHandoverYowl(): void {
    if (!this.callsOn() || !this.ensureAudioContext()) return;
    void this.loadSample('handover_yowl');
  }

  /** The two cats' squabble of the hand-over scene; a newer request replaces an older one. */
  playHandoverSquabble(
    left: SquabbleSide,
    right: SquabbleSide,
    length: SquabbleLength = 'full',
  ): void {
    this.stopHandoverYowl();
    const request = this.squabbleRequest;
    if (!this.callsOn()) return;
    const ctx = this.ensureAudioContext();
    if (!ctx) return;
    const synth = (): void => {
      this.handover = this.callPlaying((kit, t) => synthSquabble(kit, t, left, right));
    };
    if (left !== 'cat' && right !== 'cat') return synth();
    const play = (buffer: AudioBuffer | null): void => {
      if (request !== this.squabbleRequest || !this.callsOn() || this.ctx !== ctx) return;
      if (!buffer) return synth();
      this.playHandoverBuffer(ctx, length === 'short' ? this.shortHandover(ctx, buffer) : buffer);
    };
    const buffer = this.buffers.get('handover_yowl');
    if (buffer) play(buffer);
    else void this.loadSample('handover_yowl').then(play);
  }

  stopHandoverYowl(): void {
    this.squabbleRequest++;
    this.stop('handover');
  }

  private shortHandover(ctx: EngineContext, buffer: AudioBuffer): AudioBuffer {
    if (this.handoverShort) return this.handoverShort;
    const cut = handoverShortCut(buffer.sampleRate);
    const channels = Array.from({ length: buffer.numberOfChannels }, (_, c) =>
      cutAndJoin(buffer.getChannelData(c), cut),
    );
    this.handoverShort = this.makeBuffer(ctx, channels, buffer.sampleRate);
    return this.handoverShort;
  }

  private playHandoverBuffer(ctx: EngineContext, buffer: AudioBuffer): void {
    this.guard(() => {
      const t = ctx.currentTime;
      const offset = 0.03;
      const end = Math.max(t + 0.006, t + buffer.duration - offset - 0.03);
      this.playYowl(ctx, 'handover', buffer, offset, {
        peak: 0.46,
        rise: 0.006,
        hold: Math.max(t + 0.006, end - 0.14),
        end,
      });
    });
  }

  /** A yowl sample from `offset` s in: a quick rise to its peak, held, then a linear fall. */
  private playYowl(
    ctx: EngineContext,
    which: 'tailYowl' | 'handover',
    buffer: AudioBuffer,
    offset: number,
    env: { peak: number; rise: number; hold: number; end: number },
  ): void {
    const t = ctx.currentTime;
    const src = ctx.createBufferSource();
    src.buffer = buffer;
    const g = ctx.createGain();
    g.gain.setValueAtTime(FLOOR, t);
    g.gain.linearRampToValueAtTime(env.peak, t + env.rise);
    g.gain.setValueAtTime(env.peak, env.hold);
    g.gain.linearRampToValueAtTime(FLOOR, env.end);
    src.connect(g);
    g.connect(this.master as GainNode);
    const playing: Playing = { sources: [src], nodes: [g] };
    src.onended = () => this.ended(which, playing);
    src.start(t, offset);
    this[which] = playing;
  }

  private callsOn(): boolean {
    return this.enabled && !this.effectivelyMuted();
  }

  private call(make: (kit: CallKit, t: number) => AudioScheduledSourceNode[]): void {
    if (this.callsOn()) this.callPlaying(make);
  }

  private callPlaying(
    make: (kit: CallKit, t: number) => AudioScheduledSourceNode[],
  ): Playing | null {
    const ctx = this.ensureAudioContext();
    const master = this.master;
    if (!ctx || !master) return null;
    let playing: Playing | null = null;
    this.guard(() => {
      const kit: CallKit = {
        ctx,
        out: master,
        noise: () => this.noise(ctx),
        random: () => this.deps.random(),
      };
      const t = ctx.currentTime + 0.005 + 0.005 * this.deps.random();
      playing = { sources: make(kit, t), nodes: [] };
    });
    return playing;
  }

  private noise(ctx: EngineContext): AudioBuffer {
    if (this.noiseBuffer) return this.noiseBuffer;
    const data = new Float32Array(ctx.sampleRate);
    for (let i = 0; i < data.length; i++) data[i] = this.deps.random() * 2 - 1;
    this.noiseBuffer = this.makeBuffer(ctx, [data], ctx.sampleRate);
    return this.noiseBuffer;
  }

  private notify(callback?: () => void): void {
    try {
      callback?.();
    } catch {
      // The caller's animation is its own affair.
    }
  }

  private stopYowls(): void {
    this.stop('tailYowl');
    this.stopHandoverYowl();
  }

  private stop(which: 'tailYowl' | 'handover'): void {
    const playing = this[which];
    if (!playing) return;
    this[which] = null;
    for (const s of playing.sources) this.stopSource(s);
    for (const n of playing.nodes) this.guard(() => n.disconnect());
    this.armSweep();
  }

  private ended(which: 'tailYowl' | 'handover', playing: Playing): void {
    if (this[which] !== playing) return;
    this[which] = null;
    for (const n of playing.nodes) this.guard(() => n.disconnect());
    this.armSweep();
  }

  // ---- context life cycle ----

  private ensureAudioContext(): EngineContext | null {
    if (this.allSilent()) return null;
    if (this.ctx) {
      this.healthCheck();
      if (this.ctx?.state === 'closed') this.teardown();
    }
    if (!this.ctx && !this.createGraph()) return null;
    const ctx = this.ctx as EngineContext | null;
    if (!ctx) return null;
    if (ctx.state === 'suspended' && ctx.resume) ctx.resume().catch(() => {});
    this.armIdleTimer();
    return ctx;
  }

  private createGraph(): boolean {
    let ctx: EngineContext | null = null;
    try {
      ctx = this.deps.createContext();
    } catch {
      ctx = null;
    }
    if (!ctx) return false;
    if (!Number.isFinite(ctx.sampleRate) || ctx.sampleRate <= 0) {
      ctx.close?.().catch(() => {});
      return false;
    }
    const made = ctx;
    try {
      const master = made.createGain();
      master.gain.value = this.muted ? 0 : this.masterVolume;
      master.connect(made.destination);
      const filter = made.createBiquadFilter();
      filter.type = 'lowpass';
      filter.frequency.value = 3400;
      filter.Q.value = 0.7;
      const purr = made.createGain();
      purr.gain.value = FLOOR;
      filter.connect(purr);
      purr.connect(master);
      this.master = master;
      this.purrFilter = filter;
      this.purrGain = purr;
    } catch {
      made.close?.().catch(() => {});
      return false;
    }
    this.ctx = made;
    this.clockMark = null;
    this.suspendedSince = null;
    made.addEventListener('statechange', () => {
      const state = made.state as string;
      if (this.ctx === made && (state === 'closed' || state === 'interrupted'))
        this.scheduleRebuild();
    });
    this.watch();
    return true;
  }

  private watch(): void {
    if (this.watching) return;
    this.watching = true;
    this.deps.mediaDevices()?.addEventListener('devicechange', () => this.scheduleRebuild());
    const onShown = (): void => {
      if (this.hidden()) return;
      this.typingFailedAt = null;
      if (this.rebuildWhenVisible) this.rebuild();
      else this.healthCheck();
    };
    this.deps.document?.addEventListener('visibilitychange', onShown);
    this.deps.window?.addEventListener('focus', onShown);
  }

  private hidden(): boolean {
    return this.deps.document?.visibilityState === 'hidden';
  }

  private armIdleTimer(): void {
    this.clearTimer('idleTimer');
    this.idleTimer = setTimeout(
      () => {
        this.idleTimer = null;
        if (this.purrSource || this.tailYowl || this.handover) this.armIdleTimer();
        else this.teardown();
      },
      this.typingSoundEnabled ? IDLE_TYPING_MS : IDLE_MS,
    );
  }

  private scheduleRebuild(): void {
    if (this.hidden()) {
      this.rebuildWhenVisible = true;
      return;
    }
    this.clearTimer('rebuildTimer');
    this.rebuildTimer = setTimeout(() => {
      this.rebuildTimer = null;
      this.rebuild();
    }, REBUILD_DELAY_MS);
  }

  private rebuild(): void {
    this.rebuildWhenVisible = false;
    this.clearTimer('rebuildTimer');
    this.lastForcedRebuild = this.deps.now();
    const intensity = this.purrIntensity;
    const tone = this.purrTone;
    this.teardown();
    if (this.allSilent()) return;
    const allowed = tone === 'knead' ? this.idlePurrEnabled : this.enabled;
    if (intensity > PURR_AUDIBLE && allowed) {
      this.purrIntensity = intensity;
      this.purrTone = tone;
      this.startPurr(false, 0.05);
    }
    if (this.typingSoundEnabled) this.preloadTyping();
  }

  private healthCheck(): void {
    if (this.hidden()) return;
    if (this.rebuildWhenVisible) {
      this.rebuild();
      return;
    }
    const ctx = this.ctx;
    if (!ctx) return;
    const real = this.deps.now();
    const since = real - this.lastForcedRebuild;
    const state = ctx.state as string;
    const audio = ctx.currentTime;
    if (state === 'closed' || state === 'interrupted' || !Number.isFinite(audio)) {
      if (since >= 1500) this.rebuild();
      return;
    }
    if (state === 'suspended') {
      this.clockMark = null;
      this.suspendedSince ??= real;
      if (real - this.suspendedSince >= 650 && since >= 2000) this.rebuild();
      return;
    }
    this.suspendedSince = null;
    const mark = this.clockMark;
    if (!mark || audio - mark.audio >= 0.005) {
      this.clockMark = { audio, real };
    } else if (real - mark.real >= 700 && since >= 2000) {
      this.rebuild();
    }
  }

  private armSweep(): void {
    this.clearTimer('sweepTimer');
    this.sweepTimer = setTimeout(() => {
      this.sweepTimer = null;
      if (!this.purrSource) {
        this.buffers.delete('purr');
        this.purrLoop = null;
        this.purrSynth = null;
      }
      if (!this.tailYowl) this.buffers.delete('tail_poke_yowl');
      if (!this.handover) {
        this.buffers.delete('handover_yowl');
        this.handoverShort = null;
      }
    }, SWEEP_MS);
  }

  private teardown(): void {
    const ctx = this.ctx;
    this.generation++;
    for (const t of ['idleTimer', 'rebuildTimer', 'sweepTimer', 'purrStopTimer'] as const)
      this.clearTimer(t);
    this.rebuildWhenVisible = false;
    this.stopSource(this.purrSource);
    this.purrSource = null;
    this.purrIntensity = 0;
    for (const which of ['tailYowl', 'handover'] as const) {
      const playing = this[which];
      this[which] = null;
      for (const s of playing?.sources ?? []) this.stopSource(s);
    }
    this.squabbleRequest++;
    for (const n of [this.master, this.purrFilter, this.purrGain])
      this.guard(() => n?.disconnect());
    this.master = this.purrFilter = this.purrGain = null;
    this.buffers.clear();
    this.pending.clear();
    this.typingLoad = null;
    this.purrLoop = this.purrSynth = this.handoverShort = this.noiseBuffer = null;
    this.ctx = null;
    this.clockMark = null;
    this.suspendedSince = null;
    if (ctx?.close && ctx.state !== 'closed') ctx.close().catch(() => {});
  }

  // ---- samples ----

  private loadSample(key: SampleKey): Promise<AudioBuffer | null> {
    const have = this.buffers.get(key);
    if (have) return Promise.resolve(have);
    const running = this.pending.get(key);
    if (running) return running;
    const ctx = this.ctx;
    if (!ctx) return Promise.resolve(null);
    const generation = this.generation;
    const load = this.fetchSample(ctx, key, generation);
    this.pending.set(key, load);
    void load.finally(() => {
      if (this.pending.get(key) === load) this.pending.delete(key);
    });
    return load;
  }

  private async fetchSample(
    ctx: EngineContext,
    key: SampleKey,
    generation: number,
  ): Promise<AudioBuffer | null> {
    try {
      const res = await this.deps.fetch(this.deps.sampleUrl(key));
      if (!res.ok) throw new Error(`Audio fetch failed (${res.status})`);
      const decoded = await ctx.decodeAudioData(await res.arrayBuffer());
      if (generation !== this.generation) return null;
      const buffer = this.trimmed(ctx, decoded, key === 'tail_poke_yowl' ? 0.12 : 0.06);
      this.buffers.set(key, buffer);
      this.failedAt.delete(key);
      return buffer;
    } catch {
      if (generation === this.generation) this.failedAt.set(key, this.deps.now());
      return null;
    }
  }

  private trimmed(ctx: EngineContext, buffer: AudioBuffer, windowSec: number): AudioBuffer {
    const channels = Array.from({ length: buffer.numberOfChannels }, (_, c) =>
      buffer.getChannelData(c),
    );
    const cut = leadingSilenceCut(channels, buffer.sampleRate, windowSec);
    if (cut === 0) return buffer;
    return this.makeBuffer(
      ctx,
      channels.map((ch) => ch.subarray(cut)),
      buffer.sampleRate,
    );
  }

  private makeBuffer(
    ctx: EngineContext,
    channels: readonly Float32Array[],
    sampleRate: number,
  ): AudioBuffer {
    const buffer = ctx.createBuffer(channels.length, channels[0]?.length ?? 1, sampleRate);
    channels.forEach((ch, c) => buffer.copyToChannel(ch as Float32Array<ArrayBuffer>, c));
    return buffer;
  }

  // ---- small helpers ----

  private ctxTime(): number {
    return this.ctx?.currentTime ?? 0;
  }

  private rand(lo: number, hi: number): number {
    return lo + (hi - lo) * this.deps.random();
  }

  private stopSource(src: AudioScheduledSourceNode | null | undefined): void {
    if (!src) return;
    this.guard(() => src.stop());
    this.guard(() => src.disconnect());
  }

  private clearTimer(name: 'idleTimer' | 'rebuildTimer' | 'sweepTimer' | 'purrStopTimer'): void {
    const t = this[name];
    if (t !== null) clearTimeout(t);
    this[name] = null;
  }

  /** Web Audio calls may throw on a context that died underneath; the sound is then skipped. */
  private guard(fn: () => void): void {
    try {
      fn();
    } catch {
      // skipped
    }
  }
}
