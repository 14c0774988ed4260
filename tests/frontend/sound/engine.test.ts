import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SoundEngine, normalizeVolume } from '../../../frontend/src/sound/engine';
import { TYPING_SAMPLES } from '../../../frontend/src/sound/samples';
import { purrLoopPlan } from '../../../frontend/src/sound/bufferMath';
import {
  FakeAudioContext,
  FakeNode,
  FakeParam,
  FakeSource,
  rig,
  settle,
  type Rig,
} from './fakeAudio';

let r: Rig;
let engine: SoundEngine;

beforeEach(() => {
  vi.useFakeTimers();
  r = rig();
  engine = new SoundEngine(r.deps);
});
afterEach(() => {
  vi.useRealTimers();
});

async function typingReady(): Promise<FakeAudioContext> {
  engine.setTypingSoundEnabled(true);
  await settle();
  return r.ctx();
}

const master = (ctx: FakeAudioContext) => ctx.gains[0] as FakeNode & { gain: FakeParam };
const lastSource = (ctx: FakeAudioContext) => ctx.started.at(-1) as FakeSource;
const running = (ctx: FakeAudioContext, sample: string) =>
  ctx.started.filter((s) => s.sample === sample && !s.stopped);

describe('volume', () => {
  it.each([
    [0.3, 0.3],
    [1, 1],
    [0, 0],
    [50, 0.5],
    [100, 1],
    [5, 0.05],
    [1.5, 0.015],
    [250, 1],
    [-3, 0],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 1],
    ['0.5', 1],
  ])('setting %s gives gain %s', (v, want) => {
    expect(normalizeVolume(v)).toBeCloseTo(want, 10);
  });

  it('at volume 50 every click goes through a master gain of one half', async () => {
    const ctx = await typingReady();
    engine.setMasterVolume(50);
    engine.playKeyDown(65, 0);
    expect(master(ctx).gain.final).toBe(0.5);
    const click = lastSource(ctx);
    expect(click.sample).toBe('k0');
    expect(click.reaches(master(ctx))).toBe(true);
    expect(master(ctx).reaches(ctx.destination)).toBe(true);
  });

  it('volume 0.001 counts as muted: the graph is torn down and clicks stay silent', async () => {
    const ctx = await typingReady();
    engine.setMasterVolume(0.001);
    expect(ctx.state).toBe('closed');
    expect(engine.getExternalSfxVolume()).toBe(0);
    const before = ctx.started.length;
    engine.playKeyDown(65, 0);
    expect(r.contexts).toHaveLength(1);
    expect(ctx.started).toHaveLength(before);
  });

  it.each([
    ['muted', (e: SoundEngine) => e.setMuted(true), 0],
    ['sounds off', (e: SoundEngine) => e.setEnabled(false), 0],
    ['volume 40', (e: SoundEngine) => e.setMasterVolume(40), 0.4],
  ])('the level for outside sounds when %s', (_name, apply, want) => {
    apply(engine);
    expect(engine.getExternalSfxVolume()).toBeCloseTo(want, 10);
  });
});

describe('input clicks', () => {
  it('play the sample of each key, rotating ordinary keys and alternating Space', async () => {
    const ctx = await typingReady();
    const plays: [string, () => void][] = [
      ['k0', () => engine.playKeyDown(65, 0)],
      ['space0', () => engine.playKeyDown(32, 0)],
      ['space1', () => engine.playKeyDown(32, 0)],
      ['space0', () => engine.playKeyDown(32, 0)],
      ['k1', () => engine.playKeyDown(66, 0)],
      ['enter', () => engine.playKeyDown(13, 0)],
      ['enter', () => engine.playKeyDown(269, 0)],
      ['backspace', () => engine.playKeyDown(8, 0)],
      ['up0', () => engine.playKeyUp(65, 0)],
      ['up1', () => engine.playKeyUp(8, 0)],
      ['space_up', () => engine.playKeyUp(32, 0)],
      ['enter_up', () => engine.playKeyUp(269, 0)],
      ['up2', () => engine.playKeyUp(66, 0)],
      ['mouse_down0', () => engine.playMouseDown('left')],
      ['mouse_down1', () => engine.playMouseDown('right')],
      ['mouse_down1', () => engine.playMouseDown('middle')],
      ['mouse_up0', () => engine.playMouseUp('right')],
    ];
    for (const [, play] of plays) play();
    expect(ctx.samplesPlayed()).toEqual(plays.map(([want]) => want));
  });

  it('ordinary presses cycle through all eight samples', async () => {
    const ctx = await typingReady();
    for (let i = 0; i < 9; i++) engine.playKeyDown(70 + (i % 3), 0);
    expect(ctx.samplesPlayed()).toEqual(['k0', 'k1', 'k2', 'k3', 'k4', 'k5', 'k6', 'k7', 'k0']);
  });

  it.each([
    ['pressed', () => engine.playKeyDown(65, 0.2), 0.58, [0.985, 1.015]],
    ['released', () => engine.playKeyUp(65, 0.2), 0.52, [0.985, 1.015]],
    ['left button', () => engine.playMouseDown('left'), 0.44, [0.985, 1.015]],
    ['right button', () => engine.playMouseDown('right'), 0.44, [0.96, 0.99]],
    ['button up', () => engine.playMouseUp('left'), 0.48, [0.985, 1.015]],
  ])('a %s click plays at its own level and rate', async (_name, play, level, [lo, hi]) => {
    const ctx = await typingReady();
    play();
    const src = lastSource(ctx);
    const gain = src.outputs[0] as FakeNode & { gain: FakeParam };
    expect(gain.gain.value).toBeCloseTo(level * 0.99, 6); // r(a..b) at the middle of its range
    expect(src.playbackRate.value).toBeGreaterThanOrEqual(lo as number);
    expect(src.playbackRate.value).toBeLessThanOrEqual(hi as number);
  });

  it.each([
    [0.2, 0.2],
    [0.9, 0.38],
    [-1, -0.38],
  ])('a key pan of %s is panned %s', async (pan, want) => {
    const ctx = await typingReady();
    engine.playKeyDown(65, pan);
    const panner = (lastSource(ctx).outputs[0] as FakeNode).outputs[0] as FakeNode & {
      pan?: FakeParam;
    };
    expect(panner.kind).toBe('panner');
    expect(panner.pan?.value).toBeCloseTo(want, 10);
  });

  it('an unpanned key goes straight to the master gain', async () => {
    const ctx = await typingReady();
    engine.playKeyDown(65, 0);
    expect((lastSource(ctx).outputs[0] as FakeNode).outputs).toEqual([master(ctx)]);
  });

  it('before the samples are decoded a press only starts loading them', () => {
    engine.setTypingSoundEnabled(false);
    expect(r.fetched).toEqual([]);
    engine.setTypingSoundEnabled(true);
    expect([...r.fetched].sort()).toEqual([...TYPING_SAMPLES].sort());
    engine.playKeyDown(65, 0);
    expect(r.ctx().started).toEqual([]);
  });

  it('stay silent while typing clicks are off, and their samples are dropped', async () => {
    const ctx = await typingReady();
    engine.setTypingSoundEnabled(false);
    engine.playKeyDown(65, 0);
    engine.playMouseDown('left');
    expect(ctx.started).toEqual([]);
    // Sounds, idle purr and clicks all off: nothing is left to play, the context closes.
    engine.setEnabled(false);
    expect(ctx.state).toBe('closed');
    r.fetched.length = 0;
    engine.setTypingSoundEnabled(true);
    expect(r.fetched).toHaveLength(TYPING_SAMPLES.length);
  });

  it('play with sounds switched off but stop when muted', async () => {
    const ctx = await typingReady();
    engine.setEnabled(false);
    engine.playKeyDown(65, 0);
    expect(ctx.samplesPlayed()).toEqual(['k0']);
    engine.setMuted(true);
    engine.playKeyDown(65, 0);
    expect(ctx.samplesPlayed()).toEqual(['k0']);
  });

  it('a set that failed entirely is fetched again only after 5 s', async () => {
    for (const k of TYPING_SAMPLES) r.failing.add(k);
    await typingReady();
    r.fetched.length = 0;
    r.clock.now = 4000;
    engine.playKeyDown(65, 0);
    expect(r.fetched).toEqual([]);
    r.clock.now = 5200;
    engine.playKeyDown(65, 0);
    expect(r.fetched).toHaveLength(TYPING_SAMPLES.length);
  });

  it('leading silence is cut from decoded samples', async () => {
    const ctx = await typingReady();
    engine.playKeyDown(65, 0);
    const buffer = lastSource(ctx).buffer;
    // 10 ms of silence at 44.1 kHz, two frames kept before the sound.
    expect(buffer?.length).toBe(Math.round(0.08 * 44100) - (441 - 2));
    expect(Math.abs(buffer?.getChannelData(0)[2] ?? 0)).toBeGreaterThan(0.008);
  });
});

describe('purr', () => {
  const purrGain = (ctx: FakeAudioContext) => ctx.gains[1] as FakeNode & { gain: FakeParam };

  it('starts synthesised before the sample is decoded and switches to the sample when it arrives', async () => {
    r.hold('purr');
    engine.setPurrIntensity(0.6, 'normal');
    const ctx = r.ctx();
    const synth = lastSource(ctx);
    expect(synth.sample).toBe('synth');
    expect(synth.loop).toBe(true);
    expect(synth.buffer?.duration).toBeGreaterThan(2.5);
    expect(purrGain(ctx).gain.final).toBeCloseTo(0.6 * 0.44, 10);
    r.release('purr');
    await settle();
    expect(synth.stopped).toBe(true);
    const sample = lastSource(ctx);
    expect(sample.sample).toBe('purr');
    expect(sample.loop).toBe(true);
    const decodedLength = Math.round(3.8 * 22050) - (Math.round(0.01 * 22050) - 2);
    expect(sample.buffer?.length).toBe(purrLoopPlan(decodedLength, 22050).length);
  });

  it.each([
    ['chin', 0.54, 2600, 0.94],
    ['knead', 0.28, 1900, 0.98],
    ['normal', 0.44, 3400, 1],
  ] as const)('tone %s sets gain, filter and rate', async (tone, gain, cutoff, rate) => {
    engine.setIdlePurrEnabled(true);
    engine.setPurrIntensity(0.5, tone);
    await settle();
    const ctx = r.ctx();
    expect(purrGain(ctx).gain.final).toBeCloseTo(0.5 * gain, 10);
    const src = running(ctx, 'purr')[0] as FakeSource;
    const lp = src.outputs[0] as FakeNode & { frequency: FakeParam };
    expect(lp.frequency.final).toBe(cutoff);
    expect(src.playbackRate.final).toBe(rate);
  });

  it('turning sounds off fades an ordinary purr but keeps a kneading purr', async () => {
    engine.setIdlePurrEnabled(true);
    engine.setPurrIntensity(0.5, 'knead');
    await settle();
    const ctx = r.ctx();
    engine.setEnabled(false);
    vi.advanceTimersByTime(2000);
    expect(running(ctx, 'purr')).toHaveLength(1);
    expect(purrGain(ctx).gain.final).toBeCloseTo(0.5 * 0.28, 10);

    engine.setEnabled(true);
    engine.setPurrIntensity(0.5, 'normal');
    engine.setEnabled(false);
    expect(purrGain(ctx).gain.final).toBe(0.0001);
    vi.advanceTimersByTime(949);
    expect(running(ctx, 'purr')).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(running(ctx, 'purr')).toHaveLength(0);
  });

  it('a kneading purr needs idle purring, which fades it when switched off', async () => {
    engine.setPurrIntensity(0.5, 'knead');
    expect(r.contexts).toHaveLength(0);
    engine.setIdlePurrEnabled(true);
    engine.setPurrIntensity(0.5, 'knead');
    await settle();
    const ctx = r.ctx();
    engine.setIdlePurrEnabled(false);
    expect(purrGain(ctx).gain.final).toBe(0.0001);
  });

  it('small changes are ignored and silence without a graph makes none', () => {
    engine.setPurrIntensity(0, 'normal');
    expect(r.contexts).toHaveLength(0);
    engine.setPurrIntensity(0.5, 'normal');
    const ctx = r.ctx();
    const events = purrGain(ctx).gain.events.length;
    engine.setPurrIntensity(0.503, 'normal');
    expect(purrGain(ctx).gain.events).toHaveLength(events);
    engine.setPurrIntensity(0.6, 'normal');
    expect(purrGain(ctx).gain.events).toHaveLength(events + 1);
  });
});

describe('yowls', () => {
  it('a squabble requested twice in a row plays only the second', async () => {
    r.hold('handover_yowl');
    engine.playHandoverSquabble('cat', 'other', 'full');
    engine.playHandoverSquabble('other', 'cat', 'short');
    r.release('handover_yowl');
    await settle();
    const ctx = r.ctx();
    const played = ctx.started.filter((s) => s.sample === 'handover_yowl');
    expect(played).toHaveLength(1);
    // The second asked for the short cut.
    const full = Math.round(3.4 * 22050) - (Math.round(0.01 * 22050) - 2);
    expect(played[0]?.buffer?.length).toBe(full - (57802 - 28082));
    expect(played[0]?.offset).toBe(0.03);
  });

  it('a new squabble stops the one that plays', async () => {
    engine.prewarmHandoverYowl();
    await settle();
    const ctx = r.ctx();
    engine.playHandoverSquabble('cat', 'cat', 'full');
    engine.playHandoverSquabble('cat', 'other', 'full');
    const played = ctx.started.filter((s) => s.sample === 'handover_yowl');
    expect(played.map((s) => s.stopped)).toEqual([true, false]);
  });

  it('without a cat on either side the squabble is synthesised', () => {
    engine.playHandoverSquabble('other', 'other', 'full');
    const ctx = r.ctx();
    expect(r.fetched).toEqual([]);
    expect(ctx.started.filter((s) => s.kind === 'oscillator').length).toBeGreaterThan(0);
    engine.stopHandoverYowl();
    expect(ctx.started.every((s) => s.stopped)).toBe(true);
  });

  it('the tail yowl reports its start only once its context runs', async () => {
    engine.setEnabled(true);
    const starts: number[] = [];
    engine.playTailFlick(true, () => starts.push(r.ctx().resumes));
    await settle();
    expect(starts).toEqual([0]);
    const ctx = r.ctx();
    ctx.state = 'suspended';
    engine.playTailFlick(true, () => starts.push(ctx.resumes));
    await settle();
    expect(starts.length).toBe(2);
    expect(starts[1]).toBeGreaterThan(0);
    expect(ctx.started.filter((s) => s.sample === 'tail_poke_yowl').map((s) => s.stopped)).toEqual([
      true,
      false,
    ]);
  });

  it('a tail yowl whose sample cannot be fetched is synthesised', async () => {
    r.failing.add('tail_poke_yowl');
    const starts: string[] = [];
    engine.playTailFlick(true, () => starts.push('yowl'));
    await settle();
    const ctx = r.ctx();
    expect(ctx.samplesPlayed()).toEqual([]);
    expect(ctx.started.some((s) => s.kind === 'oscillator')).toBe(true);
    expect(starts).toEqual(['yowl']);
  });
});

describe('calls', () => {
  const calls: [string, (e: SoundEngine) => void][] = [
    ['boop sneeze', (e) => e.playBoopSneeze()],
    ['tail flick', (e) => e.playTailFlick(false)],
    ['soft landing', (e) => e.playSoftLand()],
    ['dizzy', (e) => e.playDizzy()],
    ['agent done', (e) => e.playAgentNotice('done')],
    ['agent waiting', (e) => e.playAgentNotice('waiting')],
    ['agent error', (e) => e.playAgentNotice('error')],
    ['treat lick', (e) => e.playTreatLick()],
    ['treat swat', (e) => e.playTreatSwat()],
    ['treat finish', (e) => e.playTreatFinish()],
  ];

  it.each(calls)('%s sounds when enabled and not when muted or off', (_name, play) => {
    play(engine);
    const ctx = r.ctx();
    const started = ctx.started.length;
    expect(started).toBeGreaterThan(0);
    expect(
      ctx.started.every((s) => (s.startedAt ?? 0) >= 0.005 && (s.startedAt ?? 0) <= 0.01 + 1),
    ).toBe(true);
    engine.setEnabled(false);
    engine.setTypingSoundEnabled(true);
    play(engine);
    engine.setEnabled(true);
    engine.setMuted(true);
    play(engine);
    expect(r.contexts.flatMap((c) => c.started)).toHaveLength(started);
  });

  it('agent notices play their tones', () => {
    const freqs = (kind: string) => {
      const e = new SoundEngine(r.deps);
      e.playAgentNotice(kind);
      return r.ctx().started.map((s) => [s.type, s.frequency.events[0]?.value]);
    };
    expect(freqs('done')).toEqual([
      ['sine', 587.33],
      ['sine', 880],
    ]);
    expect(freqs('waiting')).toEqual([['sine', 659.25]]);
    expect(freqs('error')).toEqual([
      ['triangle', 311.13],
      ['triangle', 246.94],
    ]);
  });
});

describe('context life cycle', () => {
  it('closes an idle context after 30 s, or 90 s with typing clicks on', async () => {
    engine.playBoopSneeze();
    const ctx = r.ctx();
    vi.advanceTimersByTime(29_999);
    expect(ctx.state).toBe('running');
    vi.advanceTimersByTime(1);
    expect(ctx.state).toBe('closed');

    const typing = await typingReady();
    vi.advanceTimersByTime(89_999);
    expect(typing.state).toBe('running');
    vi.advanceTimersByTime(1);
    expect(typing.state).toBe('closed');
  });

  it('keeps the context while a purr sounds', () => {
    engine.setPurrIntensity(0.5, 'normal');
    const ctx = r.ctx();
    vi.advanceTimersByTime(65_000);
    expect(ctx.state).toBe('running');
    engine.setPurrIntensity(0, 'normal');
    vi.advanceTimersByTime(31_000);
    expect(ctx.state).toBe('closed');
  });

  it('rebuilds 280 ms after the context is interrupted, with the purr and the clicks', async () => {
    const first = await typingReady();
    engine.setPurrIntensity(0.5, 'normal');
    first.setState('interrupted');
    vi.advanceTimersByTime(279);
    expect(r.contexts).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(r.contexts).toHaveLength(2);
    expect(first.state).toBe('closed');
    await settle();
    const second = r.ctx();
    expect(running(second, 'purr').length + running(second, 'synth').length).toBe(1);
    engine.playKeyDown(65, 0);
    expect(second.samplesPlayed().at(-1)).toBe('k0');
  });

  it('a rebuild wanted while the page is hidden waits until it shows', async () => {
    await typingReady();
    r.doc.visibilityState = 'hidden';
    r.devices.fire('devicechange');
    vi.advanceTimersByTime(5000);
    expect(r.contexts).toHaveLength(1);
    r.doc.visibilityState = 'visible';
    r.doc.fire('visibilitychange');
    expect(r.contexts).toHaveLength(2);
  });

  it('a context stuck in suspension is rebuilt', async () => {
    const ctx = await typingReady();
    r.clock.now = 10_000;
    ctx.state = 'suspended';
    ctx.resume = async () => {
      ctx.resumes++;
    };
    engine.playKeyDown(65, 0);
    r.clock.now = 10_600;
    engine.playKeyDown(65, 0);
    expect(r.contexts).toHaveLength(1);
    r.clock.now = 10_700;
    engine.playKeyDown(65, 0);
    expect(r.contexts).toHaveLength(2);
  });

  it('a running context whose clock stands still is rebuilt', async () => {
    const ctx = await typingReady();
    r.clock.now = 10_000;
    engine.playKeyDown(65, 0);
    r.clock.now = 10_699;
    engine.playKeyDown(65, 0);
    expect(r.contexts).toHaveLength(1);
    r.clock.now = 10_700;
    engine.playKeyDown(65, 0);
    expect(r.contexts).toHaveLength(2);
    expect(ctx.state).toBe('closed');
  });

  it('waking from sleep rebuilds the context and retries failed samples', async () => {
    r.failing.add('k0');
    await typingReady();
    r.failing.clear();
    engine.onSystemResume();
    vi.advanceTimersByTime(280);
    await settle();
    expect(r.contexts).toHaveLength(2);
    engine.playKeyDown(65, 0);
    expect(r.ctx().samplesPlayed()).toEqual(['k0']);
  });

  it('drops rarely used buffers 45 s after they stop', async () => {
    await typingReady(); // keeps the context for 90 s
    engine.setPurrIntensity(0.5, 'normal');
    await settle();
    engine.setPurrIntensity(0, 'normal');
    vi.advanceTimersByTime(950 + 45_000 - 1);
    const fetches = r.fetched.filter((f) => f === 'purr').length;
    engine.setPurrIntensity(0.5, 'normal');
    expect(r.fetched.filter((f) => f === 'purr')).toHaveLength(fetches);
    engine.setPurrIntensity(0, 'normal');
    vi.advanceTimersByTime(950 + 45_000);
    engine.setPurrIntensity(0.5, 'normal');
    expect(r.contexts).toHaveLength(1);
    expect(r.fetched.filter((f) => f === 'purr')).toHaveLength(fetches + 1);
  });

  it('makes no context where the page has no Web Audio', () => {
    const none = new SoundEngine({ ...r.deps, createContext: () => null });
    none.setTypingSoundEnabled(true);
    none.playKeyDown(65, 0);
    none.setPurrIntensity(1, 'normal');
    none.playHandoverSquabble('cat', 'cat', 'full');
    expect(r.fetched).toEqual([]);
  });
});
