// Sample arithmetic that needs no audio context: the leading-silence cut, the seamless purr
// loop, the short hand-over yowl and the synthesised purr.

import { YOWL_CUE } from './yowl';

const SILENCE = 0.008;

/**
 * How many leading samples to drop: the quiet ones within the first `windowSec`, keeping two
 * before the first louder sample. Short buffers and cuts of four samples or fewer are kept.
 */
export function leadingSilenceCut(
  channels: readonly Float32Array[],
  sampleRate: number,
  windowSec: number,
): number {
  const length = channels[0]?.length ?? 0;
  if (length < 64) return 0;
  const limit = Math.min(length, Math.floor(windowSec * sampleRate));
  let first = limit;
  for (let i = 0; i < limit && first === limit; i++) {
    for (const ch of channels) {
      if (Math.abs(ch[i] ?? 0) >= SILENCE) {
        first = i;
        break;
      }
    }
  }
  const cut = Math.max(0, first - 2);
  return cut <= 4 ? 0 : cut;
}

export interface LoopPlan {
  start: number;
  length: number;
  crossfade: number;
}

/**
 * The purr loop inside a sample of `length` frames: both ends trimmed, then a loop whose head
 * is blended with the frames that follow its end.
 */
export function purrLoopPlan(length: number, sampleRate: number): LoopPlan {
  const edge = Math.floor(Math.min(0.12 * sampleRate, 0.08 * length));
  const rest = length - 2 * edge;
  const crossfade = Math.floor(Math.min(0.55 * sampleRate, 0.22 * rest));
  return { start: edge, length: Math.max(512, rest - crossfade), crossfade };
}

/**
 * One loop cycle: frame i is the source at start + i, its first `crossfade` frames faded in
 * (quarter sine) over the frames just past the loop's end (quarter cosine), so the last frame
 * runs on into the first without a step.
 */
export function buildLoop(src: Float32Array, plan: LoopPlan): Float32Array {
  const out = new Float32Array(plan.length);
  const at = (i: number): number => src[Math.min(src.length - 1, Math.max(0, i))] ?? 0;
  for (let i = 0; i < plan.length; i++) out[i] = at(plan.start + i);
  const fade = Math.min(plan.crossfade, plan.length);
  for (let i = 0; i < fade; i++) {
    const w = (Math.PI / 2) * (i / fade);
    out[i] = at(plan.start + i) * Math.sin(w) + at(plan.start + plan.length + i) * Math.cos(w);
  }
  return out;
}

export interface ShortCut {
  from: number;
  to: number;
  crossfade: number;
}

/** The frames the short hand-over yowl leaves out, at the buffer's own sample rate. */
export function handoverShortCut(sampleRate: number): ShortCut {
  const r = sampleRate / YOWL_CUE.sourceRate;
  const lead = 112;
  return {
    from: Math.round((YOWL_CUE.leftCenter - lead) * r),
    to: Math.round((YOWL_CUE.rightCenter - lead) * r),
    crossfade: Math.round(YOWL_CUE.crossfadeSamples * r),
  };
}

/**
 * The source without frames [from, to): the two ends meet in a raised-cosine cross-fade centred
 * on the join, taken from the frames on both sides of each cut point.
 */
export function cutAndJoin(src: Float32Array, cut: ShortCut): Float32Array {
  const from = Math.min(cut.from, src.length);
  const to = Math.min(Math.max(cut.to, from), src.length);
  const out = new Float32Array(src.length - (to - from));
  out.set(src.subarray(0, from), 0);
  out.set(src.subarray(to), from);
  const half = Math.floor(cut.crossfade / 2);
  for (let j = -half; j < cut.crossfade - half; j++) {
    const o = from + j;
    if (o < 0 || o >= out.length || from + j < 0 || to + j >= src.length) continue;
    const w = 0.5 - 0.5 * Math.cos((Math.PI * (j + half + 0.5)) / cut.crossfade);
    out[o] = (src[from + j] ?? 0) * (1 - w) + (src[to + j] ?? 0) * w;
  }
  return out;
}

/**
 * The purr that plays until the sample is decoded: two breaths of a glottal buzz, pulses near
 * 25.2 Hz breathing in and 27.6 Hz breathing out, looped and levelled to a fixed loudness.
 */
export function synthPurr(sampleRate: number, random: () => number): Float32Array {
  const breath = 1.85;
  const n = Math.round(2 * breath * sampleRate);
  const raw = new Float32Array(n);
  let phase = 0;
  let drift = 0;
  for (let i = 0; i < n; i++) {
    const u = ((i / sampleRate) % breath) / breath;
    const inhale = u < 0.46;
    const exhale = u >= 0.52 && u < 0.95;
    drift += ((random() * 2 - 1) * 0.6 - drift) * (4 / sampleRate);
    phase += ((inhale ? 25.2 : 27.6) + drift * 6) / sampleRate;
    const p = phase % 1;
    const pulse = p < 0.45 ? 0.5 - 0.5 * Math.cos((2 * Math.PI * p) / 0.45) : 0;
    const swell = inhale
      ? Math.sin((Math.PI * u) / 0.46)
      : exhale
        ? Math.sin((Math.PI * (u - 0.52)) / 0.43)
        : 0;
    const level = (inhale ? 0.8 : 1) * Math.max(0, swell) ** 0.5;
    raw[i] = level * pulse * (0.6 + 0.4 * (random() * 2 - 1));
  }
  // Three one-pole smoothers take the edge off the pulses; a one-pole high-pass removes the offset.
  const a = Math.exp((-2 * Math.PI * 700) / sampleRate);
  let s1 = 0;
  let s2 = 0;
  let s3 = 0;
  const hp = Math.exp((-2 * Math.PI * 40) / sampleRate);
  let offset = 0;
  for (let i = 0; i < n; i++) {
    s1 = (1 - a) * (raw[i] ?? 0) + a * s1;
    s2 = (1 - a) * s1 + a * s2;
    s3 = (1 - a) * s2 + a * s3;
    offset = (1 - hp) * s3 + hp * offset;
    raw[i] = s3 - offset;
  }
  const fade = Math.floor(Math.min(0.35 * sampleRate, 0.2 * n));
  const loop = buildLoop(raw, { start: 0, length: n - fade, crossfade: fade });
  let sum = 0;
  for (const v of loop) sum += v * v;
  const rms = Math.sqrt(sum / loop.length) || 1;
  const gain = 0.14 / rms;
  for (let i = 0; i < loop.length; i++)
    loop[i] = Math.max(-0.92, Math.min(0.92, (loop[i] ?? 0) * gain));
  return loop;
}
