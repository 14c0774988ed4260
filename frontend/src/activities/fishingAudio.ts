// The fishing game's sounds on an audio context of its own: made on the first sound that can be
// heard, resumed when the system suspended it, closed while the display sleeps (a sleeping
// machine should hold no audio device) and made again by the first sound after it wakes.

import { fishingSound, type CallKit, type FishingSound } from '../sound/calls';
import { type AudioContextFactory, newAudioContext } from '../sound/newContext';

const SILENT_AT = 0.001;

export interface FishingAudioHost {
  isSoundMuted(): boolean;
  /** 0..1. */
  getSoundVolume(): number;
}

export class FishingAudio {
  private ctx: AudioContext | null = null;
  private out: GainNode | null = null;
  private noise: AudioBuffer | null = null;
  private asleep = false;

  constructor(
    private readonly host: FishingAudioHost,
    private readonly factory: AudioContextFactory = newAudioContext,
    private readonly random: () => number = Math.random,
  ) {}

  play(kind: FishingSound, value?: number): void {
    if (this.asleep || this.host.isSoundMuted()) return;
    const volume = this.host.getSoundVolume();
    if (!(volume > SILENT_AT)) return;
    const ctx = this.context();
    if (!ctx || !this.out) return;
    try {
      this.out.gain.value = Math.min(1, volume);
      const kit: CallKit = {
        ctx,
        out: this.out,
        noise: () => this.noiseOf(ctx),
        random: this.random,
      };
      fishingSound(kit, ctx.currentTime + 0.005, kind, value);
    } catch {
      // A context that broke under us is made again by the next sound.
      this.close();
    }
  }

  /** The display went to sleep (the context is closed) or woke up. */
  setDisplaySleeping(asleep: boolean): void {
    this.asleep = asleep;
    if (asleep) this.close();
  }

  /** Frees the context; a later sound makes a new one. */
  close(): void {
    const ctx = this.ctx;
    this.ctx = null;
    this.out = null;
    this.noise = null;
    if (ctx && ctx.state !== 'closed') void ctx.close().catch(() => {});
  }

  private context(): AudioContext | null {
    if (this.ctx?.state === 'closed') this.close();
    if (!this.ctx) {
      const ctx = this.factory();
      if (!ctx) return null;
      const out = ctx.createGain();
      out.connect(ctx.destination);
      this.ctx = ctx;
      this.out = out;
    }
    if (this.ctx.state === 'suspended') void this.ctx.resume().catch(() => {});
    return this.ctx;
  }

  private noiseOf(ctx: AudioContext): AudioBuffer {
    if (this.noise) return this.noise;
    const n = Math.floor(ctx.sampleRate * 0.5);
    const buffer = ctx.createBuffer(1, n, ctx.sampleRate);
    const data = new Float32Array(n);
    for (let i = 0; i < n; i++) data[i] = this.random() * 2 - 1;
    buffer.copyToChannel(data, 0);
    this.noise = buffer;
    return buffer;
  }
}
