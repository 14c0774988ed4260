// A recording stand-in for Web Audio: nodes remember their connections, parameters their
// automation, sources when they were started and stopped. "Decoding" turns the bytes that the
// fake fetch served (the sample's name) into a buffer whose frames carry that name's code.

import { TYPING_SAMPLES, type SampleKey } from '../../../frontend/src/sound/samples';
import type { SoundEngineDeps } from '../../../frontend/src/sound/engine';

export const ALL_SAMPLES: readonly SampleKey[] = [
  ...TYPING_SAMPLES,
  'purr',
  'tail_poke_yowl',
  'handover_yowl',
];

export class FakeParam {
  events: { kind: string; value: number; time: number; tc?: number }[] = [];
  constructor(public value: number) {}
  setValueAtTime(value: number, time: number) {
    this.events.push({ kind: 'set', value, time });
    this.value = value;
    return this;
  }
  linearRampToValueAtTime(value: number, time: number) {
    this.events.push({ kind: 'linear', value, time });
    return this;
  }
  exponentialRampToValueAtTime(value: number, time: number) {
    if (value <= 0) throw new RangeError('exponential ramp to a non-positive value');
    this.events.push({ kind: 'exp', value, time });
    return this;
  }
  setTargetAtTime(value: number, time: number, tc: number) {
    this.events.push({ kind: 'target', value, time, tc });
    return this;
  }
  setValueCurveAtTime(values: Float32Array, time: number, duration: number) {
    this.events.push({ kind: 'curve', value: Math.max(...values), time: time + duration });
    return this;
  }
  /** Where the automation ends up: the last target, ramp or set value. */
  get final(): number {
    return this.events.at(-1)?.value ?? this.value;
  }
}

export class FakeNode {
  outputs: FakeNode[] = [];
  constructor(
    readonly ctx: FakeAudioContext,
    readonly kind: string,
  ) {}
  connect(node: FakeNode | FakeParam) {
    if (node instanceof FakeNode) this.outputs.push(node);
    return node;
  }
  disconnect() {
    this.outputs = [];
  }
  /** Every node downstream of this one. */
  reaches(target: FakeNode): boolean {
    return this.outputs.some((n) => n === target || n.reaches(target));
  }
}

export class FakeBuffer {
  readonly data: Float32Array[];
  constructor(
    channels: number,
    readonly length: number,
    readonly sampleRate: number,
  ) {
    this.data = Array.from({ length: channels }, () => new Float32Array(length));
  }
  get numberOfChannels() {
    return this.data.length;
  }
  get duration() {
    return this.length / this.sampleRate;
  }
  getChannelData(c: number) {
    return this.data[c] as Float32Array;
  }
  copyToChannel(src: Float32Array, c: number) {
    (this.data[c] as Float32Array).set(src.subarray(0, this.length));
  }
}

export class FakeSource extends FakeNode {
  buffer: FakeBuffer | null = null;
  loop = false;
  playbackRate = new FakeParam(1);
  frequency = new FakeParam(440);
  type = '';
  startedAt: number | null = null;
  offset = 0;
  stopped = false;
  onended: (() => void) | null = null;
  start(when = 0, offset = 0) {
    this.startedAt = when;
    this.offset = offset;
    this.ctx.started.push(this);
  }
  stop() {
    this.stopped = true;
  }
  /** The sample this source plays, from the code its buffer carries. */
  get sample(): SampleKey | 'synth' | null {
    if (!this.buffer) return null;
    const code = Math.round((this.buffer.getChannelData(0).at(-1) ?? 0) * 1000);
    return ALL_SAMPLES[code - 100] ?? 'synth';
  }
}

export class FakeAudioContext {
  state: 'running' | 'suspended' | 'closed' | 'interrupted' = 'running';
  currentTime = 0;
  readonly destination = new FakeNode(this, 'destination');
  readonly started: FakeSource[] = [];
  readonly gains: (FakeNode & { gain: FakeParam })[] = [];
  resumes = 0;
  private listeners: (() => void)[] = [];
  constructor(public sampleRate = 44100) {}

  createGain() {
    const g = Object.assign(new FakeNode(this, 'gain'), { gain: new FakeParam(1) });
    this.gains.push(g);
    return g;
  }
  createBiquadFilter() {
    return Object.assign(new FakeNode(this, 'filter'), {
      type: 'lowpass',
      frequency: new FakeParam(350),
      Q: new FakeParam(1),
    });
  }
  createStereoPanner() {
    return Object.assign(new FakeNode(this, 'panner'), { pan: new FakeParam(0) });
  }
  createBufferSource() {
    return new FakeSource(this, 'source');
  }
  createOscillator() {
    return new FakeSource(this, 'oscillator');
  }
  createBuffer(channels: number, length: number, sampleRate: number) {
    return new FakeBuffer(channels, length, sampleRate);
  }
  async decodeAudioData(bytes: ArrayBuffer) {
    const key = new TextDecoder().decode(bytes) as SampleKey;
    const index = ALL_SAMPLES.indexOf(key);
    if (index < 0) throw new Error('undecodable');
    const seconds =
      key === 'handover_yowl' ? 3.4 : key === 'purr' ? 3.8 : key === 'tail_poke_yowl' ? 0.98 : 0.08;
    const rate = (TYPING_SAMPLES as readonly string[]).includes(key) ? 44100 : 22050;
    const b = new FakeBuffer(1, Math.round(seconds * rate), rate);
    // 10 ms of silence, then a level that names the sample.
    b.getChannelData(0).fill((100 + index) / 1000, Math.round(0.01 * rate));
    return b;
  }
  async resume() {
    this.resumes++;
    this.setState('running');
  }
  async close() {
    this.setState('closed');
  }
  addEventListener(type: string, fn: () => void) {
    if (type === 'statechange') this.listeners.push(fn);
  }
  setState(state: FakeAudioContext['state']) {
    this.state = state;
    for (const fn of this.listeners) fn();
  }
  /** Sources that play a sample (not oscillators or noise). */
  samplesPlayed(): (SampleKey | 'synth' | null)[] {
    return this.started.filter((s) => s.kind === 'source').map((s) => s.sample);
  }
}

/** An event target the engine can watch, with a way to fire. */
export class FakeTarget {
  private handlers = new Map<string, (() => void)[]>();
  visibilityState: DocumentVisibilityState = 'visible';
  addEventListener(type: string, fn: () => void) {
    this.handlers.set(type, [...(this.handlers.get(type) ?? []), fn]);
  }
  fire(type: string) {
    for (const fn of this.handlers.get(type) ?? []) fn();
  }
}

export interface Rig {
  deps: SoundEngineDeps;
  contexts: FakeAudioContext[];
  fetched: string[];
  doc: FakeTarget;
  devices: FakeTarget;
  clock: { now: number };
  /** Holds answers for these samples until release() is called. */
  hold(key: SampleKey): void;
  release(key: SampleKey): void;
  failing: Set<string>;
  ctx(): FakeAudioContext;
}

export function rig(sampleRate = 44100): Rig {
  const contexts: FakeAudioContext[] = [];
  const fetched: string[] = [];
  const held = new Map<string, (() => void)[]>();
  const holding = new Set<string>();
  const failing = new Set<string>();
  const doc = new FakeTarget();
  const devices = new FakeTarget();
  const clock = { now: 0 };
  const answer = (key: string) => ({
    ok: !failing.has(key),
    status: failing.has(key) ? 404 : 200,
    arrayBuffer: async () => new TextEncoder().encode(key).buffer as ArrayBuffer,
  });
  const deps: SoundEngineDeps = {
    createContext: () => {
      const c = new FakeAudioContext(sampleRate);
      contexts.push(c);
      return c as unknown as BaseAudioContext;
    },
    sampleUrl: (key) => key,
    fetch: (url) => {
      fetched.push(url);
      if (!holding.has(url)) return Promise.resolve(answer(url));
      return new Promise((resolve) =>
        held.set(url, [...(held.get(url) ?? []), () => resolve(answer(url))]),
      );
    },
    now: () => clock.now,
    random: () => 0.5,
    document: doc as unknown as Document,
    window: null,
    mediaDevices: () => devices,
  };
  return {
    deps,
    contexts,
    fetched,
    doc,
    devices,
    clock,
    failing,
    hold: (key) => holding.add(key),
    release: (key) => {
      holding.delete(key);
      for (const fn of held.get(key) ?? []) fn();
      held.delete(key);
    },
    ctx: () => {
      const c = contexts.at(-1);
      if (!c) throw new Error('no audio context was made');
      return c;
    },
  };
}

/** Lets pending fetches and decodes finish (works under fake timers too). */
export async function settle(): Promise<void> {
  for (let i = 0; i < 50; i++) await Promise.resolve();
}
