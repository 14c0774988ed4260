// The sound engine in a real browser: the generated files decode, and the purr loop and a key
// click render through the engine into an offline context.

import { SoundEngine, type EngineContext, type SoundEngineDeps } from '../../../frontend/src/sound/engine';
import { purrLoopPlan } from '../../../frontend/src/sound/bufferMath';
import { TYPING_SAMPLES, type SampleKey } from '../../../frontend/src/sound/samples';

const RATE = 44100;
const FILES = [...TYPING_SAMPLES.map((k) => `typing/${k}`), 'purr', 'tail_poke_yowl', 'handover_yowl', 'rivad-laugh'];
const url = (key: SampleKey): string => `audio/${(TYPING_SAMPLES as readonly string[]).includes(key) ? 'typing/' : ''}${key}.mp3`;

interface Level {
  seconds: number;
  sampleRate: number;
  peak: number;
  rms: number;
}

function level(data: Float32Array, sampleRate: number, from = 0): Level {
  let peak = 0;
  let sum = 0;
  for (let i = from; i < data.length; i++) {
    const v = data[i] ?? 0;
    peak = Math.max(peak, Math.abs(v));
    sum += v * v;
  }
  return { seconds: data.length / sampleRate, sampleRate, peak, rms: Math.sqrt(sum / Math.max(1, data.length - from)) };
}

/** Every generated file, decoded by the browser, at its own rate. */
async function decodeAll(): Promise<Record<string, Level>> {
  const out: Record<string, Level> = {};
  for (const f of FILES) {
    const res = await fetch(`audio/${f}.mp3`);
    if (!res.ok) throw new Error(`${f}: HTTP ${res.status}`);
    const buffer = await new OfflineAudioContext(1, 1, RATE).decodeAudioData(await res.arrayBuffer());
    out[f] = level(buffer.getChannelData(0), buffer.sampleRate);
  }
  return out;
}

/** An engine on one offline context; waits() resolves when every fetch and decode has. */
function offlineEngine(seconds: number) {
  const ctx = new OfflineAudioContext(2, Math.round(seconds * RATE), RATE);
  const work: Promise<unknown>[] = [];
  const decode = ctx.decodeAudioData.bind(ctx);
  ctx.decodeAudioData = (bytes: ArrayBuffer) => {
    const p = decode(bytes);
    work.push(p);
    return p;
  };
  let made = false;
  const deps: SoundEngineDeps = {
    createContext: () => {
      if (made) return null;
      made = true;
      return ctx as unknown as EngineContext;
    },
    sampleUrl: url,
    fetch: (u) => {
      const p = fetch(u);
      work.push(p);
      return p;
    },
    now: () => 0,
    random: () => 0.5,
    document,
    window,
    mediaDevices: () => null,
  };
  const waits = async (): Promise<void> => {
    for (let seen = -1; seen !== work.length; ) {
      seen = work.length;
      await Promise.allSettled(work);
      await new Promise((r) => setTimeout(r, 20));
    }
  };
  return { engine: new SoundEngine(deps), ctx, waits };
}

/**
 * The largest frame-to-frame step across each seam and the largest one within 20 ms around
 * the seams (the signal's own range there), with the level there: a seam in a quiet spot would
 * prove nothing.
 */
function seamSteps(data: Float32Array, loop: number, from: number) {
  let seam = 0;
  let around = 0;
  let near = 0;
  let nearCount = 0;
  const window = Math.round(0.02 * RATE);
  for (let i = from; i < data.length - 1; i++) {
    const d = i % loop;
    if (d > window && d < loop - window) continue;
    const v = data[i] ?? 0;
    const step = Math.abs((data[i + 1] ?? 0) - v);
    if (d <= 2 || d >= loop - 3) seam = Math.max(seam, step);
    else around = Math.max(around, step);
    near += v * v;
    nearCount++;
  }
  return { seam, around, seamRms: Math.sqrt(near / Math.max(1, nearCount)), seams: Math.floor((data.length - 1) / loop) };
}

async function purrLoop() {
  const { engine, ctx, waits } = offlineEngine(9);
  engine.setPurrIntensity(0.9, 'normal');
  await waits();
  const rendered = await ctx.startRendering();
  // The loop's length at the context's rate: the decoded purr less its leading silence cut.
  const decoded = await new OfflineAudioContext(1, 1, RATE).decodeAudioData(await (await fetch('audio/purr.mp3')).arrayBuffer());
  const data = rendered.getChannelData(0);
  let cut = 0;
  const d0 = decoded.getChannelData(0);
  while (cut < 0.06 * RATE && Math.abs(d0[cut] ?? 0) < 0.008) cut++;
  cut = cut - 2 <= 4 ? 0 : cut - 2;
  const loop = purrLoopPlan(decoded.length - cut, RATE).length;
  return { level: level(data, RATE, RATE), loopSeconds: loop / RATE, ...seamSteps(data, loop, RATE) };
}

async function keyClick() {
  const { engine, ctx, waits } = offlineEngine(0.4);
  engine.setTypingSoundEnabled(true);
  await waits();
  engine.playKeyDown(65, 0.2);
  const rendered = await ctx.startRendering();
  const left = rendered.getChannelData(0);
  const right = rendered.getChannelData(1);
  let onset = 0;
  while (onset < left.length && Math.abs(left[onset] ?? 0) < 0.01) onset++;
  return { left: level(left, RATE), right: level(right, RATE), onsetMs: (onset / RATE) * 1000 };
}

declare global {
  interface Window {
    __sound: { decodeAll: typeof decodeAll; purrLoop: typeof purrLoop; keyClick: typeof keyClick };
  }
}
window.__sound = { decodeAll, purrLoop, keyClick };
