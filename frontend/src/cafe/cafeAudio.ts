// The café's sounds, all synthesised: four one-shot effects and three looping ambient beds.

import type { AmbientMode } from './catalogue';
import { type AudioContextFactory, newAudioContext } from '../sound/newContext';

const FLOOR = 0.0001;
const AMBIENT_LEVEL = 0.16;
const LOOP_SECONDS = 3;

interface Voice {
  type: OscillatorType;
  from: number;
  to?: number;
  glide?: number;
  delay?: number;
  attack: number;
  peak: number;
  length: number;
}

/** Rain: white noise through three one-pole low-passes. */
export function rainSamples(n: number, random: () => number): Float32Array<ArrayBuffer> {
  const out = new Float32Array(n);
  let a = 0,
    b = 0,
    c = 0;
  for (let i = 0; i < n; i++) {
    const v = random() * 2 - 1;
    a = 0.997 * a + 0.055 * v;
    b = 0.985 * b + 0.085 * v;
    c = 0.95 * c + 0.14 * v;
    out[i] = (a + b + c + 0.25 * v) * 0.08;
  }
  return out;
}

/** Fire: brown noise with a rare crackle, kept within ±0.85. */
export function fireSamples(n: number, random: () => number): Float32Array<ArrayBuffer> {
  const out = new Float32Array(n);
  let m = 0;
  for (let i = 0; i < n; i++) {
    const v = random() * 2 - 1;
    m = (m + 0.022 * v) / 1.022;
    let s = 2.5 * m;
    if (random() < 0.00075) s += (random() * 2 - 1) * 0.225;
    out[i] = Math.max(-0.85, Math.min(0.85, s));
  }
  return out;
}

export class CafeAudio {
  private ctx: AudioContext | null = null;
  private volume = 0.65;
  private muted = false;
  private mode: AmbientMode = 'off';
  private ambientGain: GainNode | null = null;
  private stoppers: (() => void)[] = [];

  constructor(
    private readonly factory: AudioContextFactory = newAudioContext,
    private readonly random: () => number = Math.random,
  ) {}

  private audible(): boolean {
    return !this.muted && this.volume > 0.001;
  }

  /** The context, made on the first sound that can be heard. */
  private context(): AudioContext | null {
    if (!this.audible()) return null;
    if (!this.ctx) this.ctx = this.factory();
    if (this.ctx?.state === 'suspended') void this.ctx.resume().catch(() => {});
    return this.ctx;
  }

  setVolume(volume: number, muted: boolean): void {
    this.volume = Number.isFinite(volume) ? Math.max(0, Math.min(1, volume)) : 0.65;
    this.muted = muted === true;
    this.applyAmbientGain();
  }

  private applyAmbientGain(): void {
    if (!this.ambientGain || !this.ctx) return;
    const level = this.muted || this.mode === 'off' ? 0 : AMBIENT_LEVEL * this.volume;
    this.ambientGain.gain.setTargetAtTime(level, this.ctx.currentTime, 0.12);
  }

  ambientMode(): AmbientMode {
    return this.mode;
  }

  setAmbientMode(mode: AmbientMode): void {
    if (mode === this.mode) {
      this.applyAmbientGain();
      return;
    }
    this.stopAmbient();
    if (mode === 'off') {
      this.mode = 'off';
      return;
    }
    const ctx = this.context();
    // Not audible yet: the mode is built at the next change or start once it is.
    if (!ctx) return;
    this.mode = mode;
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(FLOOR, ctx.currentTime);
    gain.connect(ctx.destination);
    this.ambientGain = gain;
    if (mode === 'purr') this.buildPurr(ctx, gain);
    else this.buildLoop(ctx, gain, mode);
    this.applyAmbientGain();
  }

  private buildPurr(ctx: AudioContext, out: GainNode): void {
    const low = ctx.createBiquadFilter();
    low.type = 'lowpass';
    low.frequency.value = 115;
    const level = ctx.createGain();
    level.gain.value = 0.6;
    const lfo = ctx.createOscillator();
    lfo.frequency.value = 0.34;
    const depth = ctx.createGain();
    depth.gain.value = 0.4;
    lfo.connect(depth).connect(level.gain);
    const a = ctx.createOscillator();
    a.type = 'triangle';
    a.frequency.value = 26;
    const b = ctx.createOscillator();
    b.type = 'sine';
    b.frequency.value = 52;
    a.connect(low);
    b.connect(low);
    low.connect(level).connect(out);
    for (const o of [a, b, lfo]) o.start();
    this.stoppers.push(() => {
      for (const o of [a, b, lfo]) o.stop();
      level.disconnect();
    });
  }

  private buildLoop(ctx: AudioContext, out: GainNode, mode: 'rain' | 'fire'): void {
    const n = Math.floor(ctx.sampleRate * LOOP_SECONDS);
    const buffer = ctx.createBuffer(1, n, ctx.sampleRate);
    buffer.copyToChannel(
      mode === 'rain' ? rainSamples(n, this.random) : fireSamples(n, this.random),
      0,
    );
    const src = ctx.createBufferSource();
    src.buffer = buffer;
    src.loop = true;
    const filter = ctx.createBiquadFilter();
    if (mode === 'rain') {
      filter.type = 'bandpass';
      filter.frequency.value = 1350;
      filter.Q.value = 0.65;
    } else {
      filter.type = 'lowpass';
      filter.frequency.value = 480;
    }
    src.connect(filter).connect(out);
    src.start();
    this.stoppers.push(() => {
      src.stop();
      filter.disconnect();
    });
  }

  private stopAmbient(): void {
    for (const stop of this.stoppers.splice(0)) {
      try {
        stop();
      } catch {
        // already stopped
      }
    }
    this.ambientGain?.disconnect();
    this.ambientGain = null;
  }

  private play(voices: Voice[]): void {
    const ctx = this.context();
    if (!ctx) return;
    const t0 = ctx.currentTime;
    for (const v of voices) {
      const start = t0 + (v.delay ?? 0);
      const osc = ctx.createOscillator();
      osc.type = v.type;
      osc.frequency.setValueAtTime(v.from, start);
      if (v.to !== undefined)
        osc.frequency.linearRampToValueAtTime(v.to, start + (v.glide ?? v.length));
      const g = ctx.createGain();
      g.gain.setValueAtTime(FLOOR, start);
      g.gain.linearRampToValueAtTime(v.peak * this.volume, start + v.attack);
      g.gain.exponentialRampToValueAtTime(FLOOR, start + v.length);
      osc.connect(g).connect(ctx.destination);
      osc.start(start);
      osc.stop(start + v.length + 0.02);
    }
  }

  playServeBell(): void {
    this.play([
      { type: 'sine', from: 1174.66, attack: 0.008, peak: 0.12, length: 0.45 },
      { type: 'sine', from: 2349.32, attack: 0.008, peak: 0.045, length: 0.25 },
      { type: 'sine', from: 1567.98, delay: 0.11, attack: 0.008, peak: 0.11, length: 0.52 },
    ]);
  }

  playPetPurr(): void {
    this.play([
      { type: 'sine', from: 520, to: 760, glide: 0.12, attack: 0.015, peak: 0.075, length: 0.16 },
    ]);
  }

  playPourDrop(): void {
    const f = 660 + this.random() * 140;
    this.play([
      {
        type: 'triangle',
        from: f,
        to: f * 1.38,
        glide: 0.065,
        attack: 0.008,
        peak: 0.055,
        length: 0.08,
      },
    ]);
  }

  playSipSound(): void {
    this.play([
      { type: 'sine', from: 360, to: 590, attack: 0.018, peak: 0.068, length: 0.095 },
      { type: 'sine', from: 440, to: 740, delay: 0.105, attack: 0.018, peak: 0.06, length: 0.11 },
    ]);
  }

  /** Silence, and forget the running mode so the stored one is built again next time. */
  stopAll(): void {
    this.stopAmbient();
    this.mode = 'off';
    const ctx = this.ctx;
    this.ctx = null;
    if (ctx) void ctx.close().catch(() => {});
  }
}
