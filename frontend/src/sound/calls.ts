// The cat's short calls, the agent notices and the treat sounds, built from oscillators,
// noise and filters. Each function schedules its nodes from `t` and returns the sources it
// started, so that a caller can stop them early.

/** What a call needs: the context, where to play, a shared white-noise buffer, randomness. */
export interface CallKit {
  ctx: BaseAudioContext;
  out: AudioNode;
  noise(): AudioBuffer;
  random(): number;
}

type Sources = AudioScheduledSourceNode[];
/** A start frequency, then [frequency, seconds after the start] reached by exponential glides. */
type Glide = readonly [number, ...(readonly [number, number])[]];

const FLOOR = 0.0001;
const TAIL = 0.02;

function glide(param: AudioParam, t: number, g: Glide, scale = 1): void {
  param.setValueAtTime(g[0] * scale, t);
  for (let i = 1; i < g.length; i++) {
    const [hz, at] = g[i] as readonly [number, number];
    param.exponentialRampToValueAtTime(hz * scale, t + at);
  }
}

/** Linear rise to the peak, exponential fall to silence. */
function envelope(param: AudioParam, t: number, peak: number, peakAt: number, end: number): void {
  param.setValueAtTime(FLOOR, t);
  param.linearRampToValueAtTime(peak, t + peakAt);
  param.exponentialRampToValueAtTime(FLOOR, t + end);
}

function gainNode(kit: CallKit, dest: AudioNode, value = FLOOR): GainNode {
  const g = kit.ctx.createGain();
  g.gain.value = value;
  g.connect(dest);
  return g;
}

function oscillator(
  kit: CallKit,
  type: OscillatorType,
  t: number,
  end: number,
  dest: AudioNode,
): OscillatorNode {
  const o = kit.ctx.createOscillator();
  o.type = type;
  o.connect(dest);
  o.start(t);
  o.stop(t + end + TAIL);
  return o;
}

/** A periodic wobble of `param` by `depth` Hz (or from depth to depthEnd over `end`). */
function vibrato(
  kit: CallKit,
  param: AudioParam,
  t: number,
  end: number,
  rate: number,
  depth: number,
  depthEnd = depth,
): OscillatorNode {
  const amount = kit.ctx.createGain();
  amount.gain.setValueAtTime(depth, t);
  if (depthEnd !== depth) amount.gain.linearRampToValueAtTime(depthEnd, t + end);
  amount.connect(param);
  const lfo = oscillator(kit, 'sine', t, end, amount);
  lfo.frequency.value = rate;
  return lfo;
}

function filterNode(
  kit: CallKit,
  type: BiquadFilterType,
  hz: number,
  q: number,
  dest: AudioNode,
): BiquadFilterNode {
  const f = kit.ctx.createBiquadFilter();
  f.type = type;
  f.frequency.value = hz;
  f.Q.value = q;
  f.connect(dest);
  return f;
}

/** One enveloped tone: a glide of one waveform into `dest`. */
function tone(
  kit: CallKit,
  type: OscillatorType,
  t: number,
  freq: Glide,
  peak: number,
  peakAt: number,
  end: number,
  dest = kit.out,
): Sources {
  const g = gainNode(kit, dest);
  envelope(g.gain, t, peak, peakAt, end);
  const o = oscillator(kit, type, t, end, g);
  glide(o.frequency, t, freq);
  return [o];
}

function noiseSource(
  kit: CallKit,
  t: number,
  length: number,
  dest: AudioNode,
): AudioBufferSourceNode {
  const src = kit.ctx.createBufferSource();
  src.buffer = kit.noise();
  src.connect(dest);
  src.start(t, kit.random() * 0.5);
  src.stop(t + length + TAIL);
  return src;
}

export function boopSneeze(kit: CallKit, t: number): Sources {
  const sources = tone(kit, 'sine', t, [520, [780, 0.045], [420, 0.11]], 0.075, 0.014, 0.12);
  const at = t + 0.3;
  const g = gainNode(kit, kit.out);
  envelope(g.gain, at, 0.085, 0.015, 0.12);
  const bp = filterNode(kit, 'bandpass', 2400, 1.4, g);
  glide(bp.frequency, at, [2400, [1100, 0.14]]);
  sources.push(noiseSource(kit, at, 0.14, bp));
  return sources;
}

export const tailFlick = (kit: CallKit, t: number): Sources =>
  tone(kit, 'sine', t, [460, [690, 0.085]], 0.06, 0.012, 0.105);

/** Stands in for the tail yowl while its sample cannot be played. */
export const synthTailYowl = (kit: CallKit, t: number): Sources =>
  tone(kit, 'triangle', t, [340, [210, 0.085]], 0.09, 0.012, 0.105);

export const softLand = (kit: CallKit, t: number): Sources =>
  tone(kit, 'sine', t, [165, [88, 0.095]], 0.08, 0.012, 0.11);

export function dizzy(kit: CallKit, t: number): Sources {
  const g = gainNode(kit, kit.out);
  g.gain.setValueAtTime(FLOOR, t);
  g.gain.linearRampToValueAtTime(0.052, t + 0.035);
  g.gain.linearRampToValueAtTime(0.044, t + 0.26);
  g.gain.exponentialRampToValueAtTime(FLOOR, t + 0.48);
  const o = oscillator(kit, 'sine', t, 0.48, g);
  glide(o.frequency, t, [610, [410, 0.16], [490, 0.28], [320, 0.48]]);
  return [o, vibrato(kit, o.frequency, t, 0.48, 12.5, 34, 14)];
}

const NOTICE_PEAK = 0.018;

export function agentNotice(kit: CallKit, t: number, kind: string): Sources {
  if (kind === 'done') {
    return [
      ...tone(kit, 'sine', t, [587.33], 0.085, NOTICE_PEAK, 0.16),
      ...tone(kit, 'sine', t + 0.095, [880], 0.095, NOTICE_PEAK, 0.24),
    ];
  }
  if (kind === 'waiting') return tone(kit, 'sine', t, [659.25], 0.075, NOTICE_PEAK, 0.22);
  return [
    ...tone(kit, 'triangle', t, [311.13], 0.075, NOTICE_PEAK, 0.14),
    ...tone(kit, 'triangle', t + 0.11, [246.94], 0.075, NOTICE_PEAK, 0.2),
  ];
}

export function treatLick(kit: CallKit, t: number): Sources {
  const f = 0.9 + kit.random() * 0.22;
  const length = 0.072;
  const peakAt = 0.018;
  // A half sine, its crest moved forward to the peak time.
  const shape = new Float32Array(32);
  for (let i = 0; i < shape.length; i++) {
    const x = (i / (shape.length - 1)) * length;
    shape[i] =
      0.062 *
      (x < peakAt
        ? Math.sin((Math.PI / 2) * (x / peakAt))
        : Math.cos((Math.PI / 2) * ((x - peakAt) / (length - peakAt))));
  }
  const g = gainNode(kit, kit.out, 0);
  g.gain.setValueCurveAtTime(shape, t, length);
  const bp = filterNode(kit, 'bandpass', 1650 * f, 2.6, g);
  glide(bp.frequency, t, [1650, [980, length]], f);
  const sources: Sources = [noiseSource(kit, t, length, bp)];
  const slurp = gainNode(kit, kit.out);
  envelope(slurp.gain, t + 0.01, 0.044, 0.012, 0.045);
  const o = oscillator(kit, 'sine', t + 0.01, 0.045, slurp);
  glide(o.frequency, t + 0.01, [340, [640, 0.045]], f);
  sources.push(o);
  return sources;
}

export function treatSwat(kit: CallKit, t: number): Sources {
  const lp = filterNode(kit, 'lowpass', 1900, 0.7, kit.out);
  return tone(kit, 'triangle', t, [520, [790, 0.065], [460, 0.14]], 0.068, 0.022, 0.155, lp);
}

export function treatFinish(kit: CallKit, t: number): Sources {
  const lp = filterNode(kit, 'lowpass', 2100, 0.7, kit.out);
  const sources = tone(kit, 'triangle', t, [520, [780, 0.14], [660, 0.3]], 0.072, 0.035, 0.32, lp);
  sources.push(vibrato(kit, (sources[0] as OscillatorNode).frequency, t, 0.32, 28, 22));
  const chime: readonly (readonly [number, number, number, number])[] = [
    [523.25, 0.12, 0.18, 0.055],
    [659.25, 0.19, 0.2, 0.062],
    [783.99, 0.26, 0.28, 0.068],
  ];
  for (const [hz, at, length, peak] of chime)
    sources.push(...tone(kit, 'sine', t + at, [hz], peak, 0.016, length));
  return sources;
}

// ---- fishing ----

export type FishingSound =
  | 'cast'
  | 'plop'
  | 'bite'
  | 'crownBite'
  | 'catch'
  | 'crownCatch'
  | 'escape'
  | 'lucky'
  | 'crownWorn'
  | 'cast3d'
  | 'plop3d'
  | 'bite3d'
  | 'crownBite3d'
  | 'reelTick'
  | 'chest'
  | 'catch3d'
  | 'perfect3d'
  | 'crunch'
  | 'splashes'
  | 'snap'
  | 'arpeggio'
  | 'escape3d'
  | 'meow';

/** A short noise burst through a band-pass: splashes, crunches and clicks. */
function burst(
  kit: CallKit,
  t: number,
  hz: number,
  q: number,
  length: number,
  peak: number,
): Sources {
  const g = gainNode(kit, kit.out);
  envelope(g.gain, t, peak, 0.005, length);
  const bp = filterNode(kit, 'bandpass', hz, q, g);
  return [noiseSource(kit, t, length, bp)];
}

/** A row of short notes `gap` seconds apart. */
function notes(
  kit: CallKit,
  t: number,
  type: OscillatorType,
  hz: readonly number[],
  gap: number,
): Sources {
  return hz.flatMap((f, i) => tone(kit, type, t + i * gap, [f], 0.06, 0.01, 0.16));
}

/** `value` is the reel tick's pitch in Hz. */
export function fishingSound(kit: CallKit, t: number, kind: FishingSound, value = 0): Sources {
  switch (kind) {
    case 'lucky':
      return notes(kit, t, 'sine', [659, 880, 1175, 1568], 0.07);
    case 'crownWorn':
      return notes(kit, t, 'triangle', [784, 988, 1175, 1568], 0.08);
    case 'cast3d':
      return tone(kit, 'triangle', t, [240, [640, 0.12], [190, 0.28]], 0.07, 0.01, 0.28);
    case 'plop3d':
      return tone(kit, 'sine', t, [340, [140, 0.09], [520, 0.19]], 0.09, 0.008, 0.19);
    case 'bite3d':
      return [
        ...tone(kit, 'square', t, [660], 0.035, 0.005, 0.09),
        ...tone(kit, 'square', t + 0.09, [990], 0.035, 0.005, 0.11),
      ];
    case 'crownBite3d':
      return notes(kit, t, 'triangle', [587.3, 880, 1174.7, 1568], 0.075);
    case 'reelTick':
      return tone(kit, 'square', t, [value > 0 ? value : 170], 0.018, 0.002, 0.03);
    case 'chest':
      return notes(kit, t, 'sine', [880, 1175, 1568], 0.06);
    case 'catch3d':
      return notes(kit, t, 'triangle', [523.25, 659.25, 783.99, 1046.5], 0.075);
    case 'perfect3d':
      return notes(kit, t, 'triangle', [523.25, 659.25, 783.99, 1046.5, 1318.5], 0.075);
    case 'crunch':
      return [
        ...burst(kit, t, 2400, 1.2, 0.06, 0.09),
        ...burst(kit, t + 0.07, 1800, 1.2, 0.07, 0.07),
      ];
    case 'splashes':
      return [0, 0.11, 0.24].flatMap((at) => burst(kit, t + at, 900 + at * 2000, 0.9, 0.09, 0.08));
    case 'snap':
      return [
        ...burst(kit, t, 3800, 6, 0.025, 0.08),
        ...burst(kit, t + 0.08, 3800, 6, 0.025, 0.08),
        ...burst(kit, t + 0.2, 2600, 3, 0.05, 0.12),
      ];
    case 'arpeggio':
      return notes(kit, t, 'sine', [784, 988, 1175, 1568, 1976, 2349], 0.07);
    case 'escape3d':
      return tone(kit, 'sawtooth', t, [340, [140, 0.37]], 0.045, 0.01, 0.37);
    case 'meow':
      return tone(kit, 'triangle', t, [520, [780, 0.1], [480, 0.29]], 0.06, 0.02, 0.29);
    case 'cast':
      return tone(kit, 'triangle', t, [260, [640, 0.16]], 0.07, 0.01, 0.16);
    case 'plop':
      return [
        ...tone(kit, 'sine', t, [420, [145, 0.12]], 0.09, 0.008, 0.14),
        ...tone(kit, 'sine', t + 0.03, [620, [860, 0.1]], 0.04, 0.008, 0.12),
      ];
    case 'bite':
      return [
        ...tone(kit, 'triangle', t, [680, [960, 0.1]], 0.07, 0.008, 0.14),
        ...tone(kit, 'sine', t + 0.08, [960, [1280, 0.1]], 0.05, 0.008, 0.14),
      ];
    case 'crownBite':
      return notes(kit, t, 'triangle', [587, 784, 988, 1175], 0.07);
    case 'catch':
      return notes(kit, t, 'triangle', [523, 659, 784, 1046], 0.06);
    case 'crownCatch':
      return notes(kit, t, 'triangle', [523, 659, 784, 1046, 1318], 0.06);
    case 'escape':
      return tone(kit, 'sawtooth', t, [360, [140, 0.18]], 0.05, 0.01, 0.18);
  }
}

// ---- the hand-over squabble, synthesised ----

export type SquabbleSide = 'cat' | 'other';

interface Snarl {
  at: number;
  length: number;
  hz: readonly [number, number, number];
  final: boolean;
}

const SNARLS: readonly Snarl[] = [
  { at: 0, length: 0.22, hz: [275, 345, 250], final: false },
  { at: 0.23, length: 0.22, hz: [285, 365, 255], final: false },
  { at: 0.46, length: 0.23, hz: [295, 375, 260], final: false },
  { at: 0.7, length: 0.24, hz: [305, 385, 265], final: false },
  { at: 0.98, length: 0.82, hz: [330, 355, 215], final: true },
];

function snarl(
  kit: CallKit,
  t: number,
  s: Snarl,
  pitch: number,
  level: number,
  dest: AudioNode,
): Sources {
  const len = s.length;
  const peakAt = len * (s.final ? 0.18 : 0.38);
  const [start, peak, end] = s.hz;
  const out = gainNode(kit, dest);
  const rise = Math.min(0.035, 0.22 * len);
  out.gain.setValueAtTime(FLOOR, t);
  out.gain.linearRampToValueAtTime(level, t + rise);
  out.gain.linearRampToValueAtTime(0.9 * level, t + Math.min(2 * rise, 0.72 * len));
  out.gain.setValueAtTime(0.9 * level, t + 0.72 * len);
  out.gain.exponentialRampToValueAtTime(FLOOR, t + len);
  const lp = filterNode(kit, 'lowpass', 2200, 0.8, out);
  const bands: readonly (readonly [number, number, number, number])[] = s.final
    ? [
        [560, 340, 4.2, 1.05],
        [1120, 680, 4.8, 0.62],
      ]
    : [
        [820, 370, 3.6, 1.05],
        [1480, 740, 4.2, 0.62],
      ];
  const voice = kit.ctx.createGain();
  voice.gain.value = 1;
  for (const [from, to, q, mix] of bands) {
    const g = gainNode(kit, lp, mix);
    const bp = filterNode(kit, 'bandpass', from, q, g);
    glide(bp.frequency, t, [from, [to, len]]);
    voice.connect(bp);
  }
  const saw = oscillator(kit, 'sawtooth', t, len, voice);
  glide(saw.frequency, t, [start, [peak, peakAt], [end, len]], pitch);
  const low = gainNode(kit, voice, 0.5);
  const tri = oscillator(kit, 'triangle', t, len, low);
  glide(tri.frequency, t, [start, [peak, peakAt], [end, len]], pitch / 2);
  const rate = s.final ? 22 : 27;
  const depth = (s.final ? 14 : 18) * pitch;
  return [
    saw,
    tri,
    vibrato(kit, saw.frequency, t, len, rate, depth),
    vibrato(kit, tri.frequency, t, len, rate, depth / 2),
  ];
}

function catCall(kit: CallKit, t: number, pitch: number, level: number, dest: AudioNode): Sources {
  return SNARLS.flatMap((s) =>
    snarl(kit, t + s.at, s, pitch, s.final ? 1.12 * level : level, dest),
  );
}

function otherCall(
  kit: CallKit,
  t: number,
  pitch: number,
  level: number,
  dest: AudioNode,
): Sources {
  const g = gainNode(kit, dest);
  envelope(g.gain, t, 0.9 * level, 0.024, 0.3);
  const o = oscillator(kit, 'sine', t, 0.3, g);
  glide(o.frequency, t, [490, [860, 0.12], [560, 0.28]], pitch);
  return [o, vibrato(kit, o.frequency, t, 0.3, 19, 28)];
}

function panned(kit: CallKit, pan: number): AudioNode {
  const ctx = kit.ctx as BaseAudioContext & { createStereoPanner?: () => StereoPannerNode };
  if (typeof ctx.createStereoPanner !== 'function') return kit.out;
  const p = ctx.createStereoPanner();
  p.pan.value = Math.max(-0.55, Math.min(0.55, pan));
  p.connect(kit.out);
  return p;
}

/** Both cats' calls, the right one first and the left 0.11 s later, each from its own side. */
export function synthSquabble(
  kit: CallKit,
  t: number,
  left: SquabbleSide,
  right: SquabbleSide,
): Sources {
  const call = (side: SquabbleSide) => (side === 'cat' ? catCall : otherCall);
  return [
    ...call(right)(kit, t, 0.94, 0.088, panned(kit, -0.24)),
    ...call(left)(kit, t + 0.11, 1.07, 0.092, panned(kit, 0.24)),
  ];
}
