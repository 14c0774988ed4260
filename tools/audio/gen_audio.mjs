// Build step: synthesises the front end's sound files from a fixed seed. Every waveform is
// computed here; sox band-limits and levels it, lame encodes it as mono MP3 with an ID3 tag.
// A file is rewritten only when its bytes change, so an unchanged generator rebuilds nothing.
//
//   node tools/audio/gen_audio.mjs <out-dir>
//     <out-dir>/typing/<key>.mp3 (21 clicks), purr.mp3, tail_poke_yowl.mp3,
//     handover_yowl.mp3, rivad-laugh.mp3
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rename, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const SEED = 0x70757272;
const TAU = 2 * Math.PI;

// ---- small DSP kit ----

function fnv1a(text) {
  let h = 0x811c9dc5;
  for (const c of text) h = Math.imul(h ^ c.charCodeAt(0), 0x01000193) >>> 0;
  return h;
}

/** mulberry32: one stream of uniform numbers in [0, 1) per sound, from the seed and its name. */
function rng(name) {
  let a = (SEED ^ fnv1a(name)) >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const lerp = (a, b, t) => a + (b - a) * t;
const clamp01 = (v) => Math.min(1, Math.max(0, v));

/** Piecewise-linear curve through [time, value] points. */
function curve(points) {
  return (t) => {
    if (t <= points[0][0]) return points[0][1];
    for (let i = 1; i < points.length; i++) {
      const [t1, v1] = points[i];
      if (t <= t1) {
        const [t0, v0] = points[i - 1];
        return lerp(v0, v1, (t - t0) / (t1 - t0));
      }
    }
    return points[points.length - 1][1];
  };
}

/** RBJ biquad; set() may be called again to move it while it runs. */
class Biquad {
  constructor(sr) {
    this.sr = sr;
    this.x1 = this.x2 = this.y1 = this.y2 = 0;
  }
  set(kind, f, q) {
    const w = (TAU * Math.min(f, this.sr * 0.45)) / this.sr;
    const cos = Math.cos(w);
    const alpha = Math.sin(w) / (2 * q);
    let b0, b1, b2;
    if (kind === 'lowpass') [b0, b1, b2] = [(1 - cos) / 2, 1 - cos, (1 - cos) / 2];
    else if (kind === 'highpass') [b0, b1, b2] = [(1 + cos) / 2, -(1 + cos), (1 + cos) / 2];
    else [b0, b1, b2] = [alpha, 0, -alpha]; // band-pass, 0 dB peak
    const a0 = 1 + alpha;
    this.b = [b0 / a0, b1 / a0, b2 / a0];
    this.a = [(-2 * cos) / a0, (1 - alpha) / a0];
    return this;
  }
  step(x) {
    const [b0, b1, b2] = this.b;
    const [a1, a2] = this.a;
    const y = b0 * x + b1 * this.x1 + b2 * this.x2 - a1 * this.y1 - a2 * this.y2;
    this.x2 = this.x1;
    this.x1 = x;
    this.y2 = this.y1;
    this.y1 = y;
    return y;
  }
}

const filter = (sr, kind, f, q) => new Biquad(sr).set(kind, f, q);

// ---- keyboard and mouse clicks (44.1 kHz) ----

const CLICK_RATE = 44100;

/**
 * One switch sound: a short lead of silence (the engine trims it), a filtered noise transient,
 * a damped resonance of the keycap and board, and a second, softer transient where the key
 * bottoms out or, on release, springs back.
 */
function click(name, p) {
  const r = rng(name);
  const sr = CLICK_RATE;
  const n = Math.round(p.length * sr);
  const out = new Float64Array(n);
  const lead = Math.round((p.lead + r() * 0.004) * sr);
  const jitter = (v, amount) => v * (1 + (r() * 2 - 1) * amount);
  const transient = (at, level, centre, q, decay) => {
    const bp = filter(sr, 'bandpass', jitter(centre, 0.08), q);
    const start = lead + Math.round(at * sr);
    for (let i = start; i < n; i++) {
      const t = (i - start) / sr;
      out[i] += level * bp.step((r() * 2 - 1) * Math.exp(-t / decay));
    }
  };
  transient(0, 1, p.clickHz, p.clickQ, p.clickDecay);
  for (const [at, level] of p.extra)
    transient(jitter(at, 0.1), level, p.clickHz * 0.72, p.clickQ, p.clickDecay * 0.8);
  const body = jitter(p.bodyHz, 0.05);
  let phase = r() * TAU;
  for (let i = lead; i < n; i++) {
    const t = (i - lead) / sr;
    phase += (TAU * body * (1 + 0.18 * Math.exp(-t / 0.004))) / sr;
    const attack = Math.min(1, t / 0.0006);
    out[i] += p.bodyLevel * attack * Math.exp(-t / p.bodyDecay) * Math.sin(phase);
  }
  const hp = filter(sr, 'highpass', 70, 0.7);
  for (let i = 0; i < n; i++) out[i] = hp.step(out[i]);
  return { sr, data: out, peakDb: p.peakDb };
}

const KEY_DOWN = {
  length: 0.085,
  lead: 0.006,
  clickHz: 3200,
  clickQ: 1.6,
  clickDecay: 0.0022,
  bodyHz: 290,
  bodyLevel: 0.55,
  bodyDecay: 0.014,
  peakDb: -1,
};
const KEY_UP = {
  length: 0.06,
  lead: 0.004,
  clickHz: 4200,
  clickQ: 2.2,
  clickDecay: 0.0014,
  bodyHz: 410,
  bodyLevel: 0.3,
  bodyDecay: 0.008,
  extra: [],
  peakDb: -4,
};
const MOUSE = {
  length: 0.04,
  lead: 0.003,
  clickHz: 5200,
  clickQ: 2.8,
  clickDecay: 0.0009,
  bodyHz: 1500,
  bodyLevel: 0.16,
  bodyDecay: 0.003,
  extra: [],
  peakDb: -3,
};

function typingSounds() {
  const out = {};
  for (let k = 0; k < 8; k++) {
    out[`k${k}`] = click(`k${k}`, {
      ...KEY_DOWN,
      bodyHz: 250 + k * 13,
      clickHz: 2800 + ((k * 379) % 1100),
      extra: [[0.011, 0.45]],
    });
  }
  for (let k = 0; k < 4; k++)
    out[`up${k}`] = click(`up${k}`, { ...KEY_UP, clickHz: 3900 + k * 210 });
  const space = {
    ...KEY_DOWN,
    length: 0.12,
    bodyHz: 150,
    bodyLevel: 0.8,
    bodyDecay: 0.026,
    clickHz: 2300,
  };
  // The stabiliser wire rattles after the bar lands.
  out.space0 = click('space0', {
    ...space,
    extra: [
      [0.012, 0.5],
      [0.024, 0.22],
      [0.033, 0.12],
    ],
  });
  out.space1 = click('space1', {
    ...space,
    bodyHz: 162,
    extra: [
      [0.013, 0.48],
      [0.026, 0.2],
      [0.036, 0.1],
    ],
  });
  out.space_up = click('space_up', {
    ...KEY_UP,
    length: 0.07,
    bodyHz: 210,
    bodyLevel: 0.4,
    clickHz: 3300,
    peakDb: -3,
  });
  out.enter = click('enter', {
    ...KEY_DOWN,
    bodyHz: 205,
    bodyLevel: 0.7,
    bodyDecay: 0.019,
    clickHz: 2600,
    extra: [
      [0.012, 0.5],
      [0.022, 0.15],
    ],
  });
  out.enter_up = click('enter_up', { ...KEY_UP, bodyHz: 300, clickHz: 3600, peakDb: -3 });
  out.backspace = click('backspace', {
    ...KEY_DOWN,
    bodyHz: 228,
    bodyLevel: 0.62,
    clickHz: 2900,
    extra: [[0.012, 0.45]],
  });
  out.mouse_down0 = click('mouse_down0', MOUSE);
  out.mouse_down1 = click('mouse_down1', { ...MOUSE, clickHz: 4300, bodyHz: 1200 });
  out.mouse_up0 = click('mouse_up0', { ...MOUSE, clickHz: 6100, bodyLevel: 0.1, peakDb: -5 });
  return out;
}

// ---- voices (22.05 kHz) ----

const VOICE_RATE = 22050;

/**
 * A voiced source with formants: harmonics of f0(t) with a spectral tilt, plus breath noise,
 * through parallel band-passes that follow formant curves. Curves are functions of seconds.
 */
function voice(r, p) {
  const sr = VOICE_RATE;
  const n = Math.round(p.length * sr);
  const out = new Float64Array(n);
  const bands = p.formants.map(([, , q]) => new Biquad(sr).set('bandpass', 1000, q));
  let phase = r() * TAU;
  for (let i = 0; i < n; i++) {
    const t = i / sr;
    const amp = p.amp(t);
    if (i % 32 === 0) p.formants.forEach(([f, , q], k) => bands[k].set('bandpass', f(t), q));
    const f0 = p.f0(t) * (1 + p.vibrato * Math.sin(TAU * p.vibratoHz * t));
    phase += (TAU * f0) / sr;
    let src = 0;
    const top = Math.min(40, Math.floor((sr * 0.45) / f0));
    for (let h = 1; h <= top; h++) src += Math.sin(h * phase) / h ** p.tilt;
    src += p.breath * (r() * 2 - 1);
    let y = 0;
    p.formants.forEach(([, gain], k) => (y += gain * bands[k].step(src)));
    out[i] += amp * y;
  }
  return out;
}

/** A rough hiss: noise through a moving band-pass with an envelope. */
function hiss(r, n, sr, env, centre) {
  const out = new Float64Array(n);
  const bp = new Biquad(sr).set('bandpass', 3000, 1.2);
  for (let i = 0; i < n; i++) {
    const t = i / sr;
    if (i % 32 === 0) bp.set('bandpass', centre(t), 1.2);
    out[i] = env(t) * bp.step(r() * 2 - 1);
  }
  return out;
}

const mix = (into, from, at = 0, gain = 1) => {
  for (let i = 0; i < from.length && i + at < into.length; i++) into[i + at] += gain * from[i];
  return into;
};

/** Mouth opening of the tail yowl; the page animates the same shape from its own table. */
const YOWL_OPEN = curve([
  [0, 0],
  [0.02, 0.82],
  [0.06, 1],
  [0.18, 0.44],
  [0.38, 0.64],
  [0.54, 0.94],
  [0.78, 0.52],
  [0.88, 0.1],
  [0.94, 0],
]);

function tailPokeYowl() {
  const r = rng('tail_poke_yowl');
  const lead = 0.02;
  const data = voice(r, {
    length: 0.98,
    f0: curve([
      [lead, 430],
      [lead + 0.2, 640],
      [lead + 0.55, 610],
      [lead + 0.9, 360],
    ]),
    vibrato: 0.018,
    vibratoHz: 7,
    tilt: 1.15,
    breath: 0.25,
    amp: (t) => (t < lead ? 0 : YOWL_OPEN(t - lead) ** 0.8),
    formants: [
      [(t) => 380 + 560 * YOWL_OPEN(t - lead), 1, 5],
      [(t) => 1900 - 650 * YOWL_OPEN(t - lead), 0.55, 7],
      [() => 3100, 0.22, 8],
    ],
  });
  return { sr: VOICE_RATE, data, peakDb: -1 };
}

/**
 * Two cats squabbling. The first cat's long call holds steady around 1.27 s and the second
 * cat's around 2.62 s, at the same pitch and vowel, so the engine can cut from one hold to the
 * other for the short version of the scene.
 */
function handoverYowl() {
  const r = rng('handover_yowl');
  const sr = VOICE_RATE;
  const n = Math.round(3.4 * sr);
  const out = new Float64Array(n);
  const hold = 350;
  const call = (start, end, centre, rise) =>
    voice(r, {
      length: end - start,
      f0: curve([
        [0, rise],
        [0.25, hold * 1.12],
        [centre - start - 0.2, hold],
        [centre - start + 0.2, hold],
        [end - start - 0.15, hold * 0.8],
        [end - start, hold * 0.62],
      ]),
      vibrato: 0.025,
      vibratoHz: 6.5,
      tilt: 1.05,
      breath: 0.3,
      amp: curve([
        [0, 0],
        [0.06, 0.8],
        [0.3, 1],
        [end - start - 0.25, 0.95],
        [end - start, 0],
      ]),
      formants: [
        [
          curve([
            [0, 450],
            [0.3, 820],
            [end - start - 0.3, 820],
            [end - start, 420],
          ]),
          1,
          5,
        ],
        [
          curve([
            [0, 1800],
            [0.3, 1300],
            [end - start, 1100],
          ]),
          0.5,
          7,
        ],
        [() => 2900, 0.2, 8],
      ],
    });
  mix(
    out,
    hiss(
      r,
      Math.round(0.4 * sr),
      sr,
      curve([
        [0, 0],
        [0.03, 0.9],
        [0.25, 0.5],
        [0.4, 0],
      ]),
      curve([
        [0, 4200],
        [0.4, 2600],
      ]),
    ),
    Math.round(0.05 * sr),
    0.5,
  );
  mix(out, call(0.32, 1.82, 1.2736, 300), Math.round(0.32 * sr));
  mix(
    out,
    hiss(
      r,
      Math.round(0.3 * sr),
      sr,
      curve([
        [0, 0],
        [0.05, 0.8],
        [0.3, 0],
      ]),
      () => 3400,
    ),
    Math.round(1.72 * sr),
    0.35,
  );
  mix(out, call(1.9, 3.32, 2.6214, 320), Math.round(1.9 * sr), 0.95);
  return { sr, data: out, peakDb: -1 };
}

/** A breathy purr: glottal pulses near 25 Hz breathing in and 27.6 Hz breathing out. */
function purr() {
  const r = rng('purr');
  const sr = VOICE_RATE;
  const breaths = [1.86, 1.94];
  const n = Math.round(breaths.reduce((a, b) => a + b) * sr);
  const out = new Float64Array(n);
  let start = 0;
  let phase = 0;
  let drift = 0;
  for (const len of breaths) {
    const count = Math.round(len * sr);
    for (let i = 0; i < count; i++) {
      const u = i / count;
      const inhale = u < 0.46;
      const gap = !inhale && u < 0.52;
      drift = 0.999 * drift + 0.001 * (r() * 2 - 1) * 40;
      const rate = (inhale ? 25.2 : 27.6) + drift;
      phase += rate / sr;
      const p = phase % 1;
      const pulse = p < 0.42 ? 0.5 - 0.5 * Math.cos((TAU * p) / 0.42) : 0;
      const swell = inhale
        ? Math.sin(Math.PI * clamp01(u / 0.46)) ** 0.4
        : gap
          ? 0.08
          : Math.sin(Math.PI * clamp01((u - 0.52) / 0.43)) ** 0.4;
      const level = (inhale ? 0.75 : 1) * Math.max(0.05, swell);
      out[start + i] = level * pulse * (0.55 + 0.45 * (r() * 2 - 1));
    }
    start += count;
  }
  const body = filter(sr, 'lowpass', 900, 0.8);
  const chest = filter(sr, 'bandpass', 160, 1.4);
  const hp = filter(sr, 'highpass', 35, 0.7);
  for (let i = 0; i < n; i++) {
    const x = out[i];
    out[i] = hp.step(0.7 * body.step(x) + 1.3 * chest.step(x));
  }
  return { sr, data: out, peakDb: -3 };
}

/** The second character's laugh: seven breathy "ha" syllables falling in pitch, 1.8 s. */
function rivadLaugh() {
  const r = rng('rivad-laugh');
  const sr = VOICE_RATE;
  const n = Math.round(1.8 * sr);
  const out = new Float64Array(n);
  const syllables = 7;
  for (let s = 0; s < syllables; s++) {
    const at = 0.03 + s * 0.245;
    const len = 0.2 - s * 0.008;
    const f0 = 270 - s * 16;
    const aspirate = hiss(
      r,
      Math.round(0.05 * sr),
      sr,
      curve([
        [0, 0],
        [0.01, 0.5],
        [0.05, 0.1],
      ]),
      () => 1500,
    );
    mix(out, aspirate, Math.round(at * sr), 0.6);
    const vowel = voice(r, {
      length: len,
      f0: curve([
        [0, f0 * 1.08],
        [len, f0 * 0.9],
      ]),
      vibrato: 0.01,
      vibratoHz: 5,
      tilt: 1.3,
      breath: 0.35,
      amp: curve([
        [0, 0],
        [0.025, 1],
        [len * 0.6, 0.8],
        [len, 0],
      ]),
      formants: [
        [() => 760, 1, 6],
        [() => 1250, 0.6, 8],
        [() => 2600, 0.25, 9],
      ],
    });
    mix(out, vowel, Math.round((at + 0.035) * sr), 1 - s * 0.08);
  }
  return { sr, data: out, peakDb: -2 };
}

// ---- files ----

function wav({ sr, data }) {
  let peak = 1e-9;
  for (const v of data) peak = Math.max(peak, Math.abs(v));
  const buf = Buffer.alloc(44 + data.length * 2);
  buf.write('RIFF', 0);
  buf.writeUInt32LE(36 + data.length * 2, 4);
  buf.write('WAVEfmt ', 8);
  buf.writeUInt32LE(16, 16);
  buf.writeUInt16LE(1, 20);
  buf.writeUInt16LE(1, 22);
  buf.writeUInt32LE(sr, 24);
  buf.writeUInt32LE(sr * 2, 28);
  buf.writeUInt16LE(2, 32);
  buf.writeUInt16LE(16, 34);
  buf.write('data', 36);
  buf.writeUInt32LE(data.length * 2, 40);
  data.forEach((v, i) => buf.writeInt16LE(Math.round((v / peak) * 32000), 44 + i * 2));
  return buf;
}

// A click of a few milliseconds can be lost to the encoder's delay and low-pass: decode what was
// written (without the encoder's padding) and refuse a file that plays as silence.
const AUDIBLE_PEAK = 0.05;

async function checkAudible(name, mp3, work) {
  const decoded = path.join(work, `${name}.decoded.wav`);
  await run('lame', ['--quiet', '--decode', mp3, decoded]);
  const pcm = await readFile(decoded);
  const at = pcm.indexOf('data', 12);
  let peak = 0;
  for (let i = at + 8; i + 1 < pcm.length; i += 2)
    peak = Math.max(peak, Math.abs(pcm.readInt16LE(i)));
  peak /= 32768;
  if (!(peak >= AUDIBLE_PEAK))
    throw new Error(`${name}: the encoded sound is inaudible (peak ${peak.toFixed(6)})`);
}

async function encode(name, sound, file, work) {
  const raw = path.join(work, `${name}.raw.wav`);
  const levelled = path.join(work, `${name}.wav`);
  const mp3 = path.join(work, `${name}.mp3`);
  await writeFile(raw, wav(sound));
  // No dither (-D), so the same input always gives the same bytes.
  await run('sox', [
    '-D',
    '-V1',
    raw,
    '-b',
    '16',
    levelled,
    'lowpass',
    String(sound.sr * 0.42),
    'norm',
    String(sound.peakDb),
  ]);
  const kbps = sound.sr === CLICK_RATE ? '64' : '48';
  await run('lame', [
    '--quiet',
    '-m',
    'm',
    '--cbr',
    '-b',
    kbps,
    '--id3v2-only',
    '--tt',
    name,
    '--ta',
    'Purrlin',
    levelled,
    mp3,
  ]);
  await checkAudible(name, mp3, work);
  const bytes = await readFile(mp3);
  const old = await readFile(file).catch(() => null);
  if (old && old.equals(bytes)) return false;
  await mkdir(path.dirname(file), { recursive: true });
  await writeFile(`${file}.part`, bytes);
  await rename(`${file}.part`, file);
  return true;
}

async function main() {
  const outDir = process.argv[2];
  if (!outDir) {
    console.error('usage: gen_audio.mjs <out-dir>');
    process.exit(2);
  }
  const jobs = [
    ...Object.entries(typingSounds()).map(([key, s]) => [
      key,
      s,
      path.join(outDir, 'typing', `${key}.mp3`),
    ]),
    ['purr', purr(), path.join(outDir, 'purr.mp3')],
    ['tail_poke_yowl', tailPokeYowl(), path.join(outDir, 'tail_poke_yowl.mp3')],
    ['handover_yowl', handoverYowl(), path.join(outDir, 'handover_yowl.mp3')],
    ['rivad-laugh', rivadLaugh(), path.join(outDir, 'rivad-laugh.mp3')],
  ];
  const work = await mkdtemp(path.join(tmpdir(), 'purrlin-audio-'));
  try {
    const changed = await Promise.all(
      jobs.map(([name, sound, file]) => encode(name, sound, file, work)),
    );
    const n = changed.filter(Boolean).length;
    if (n > 0) console.log(`[audio] ${n} of ${jobs.length} sound files written`);
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}

await main();
