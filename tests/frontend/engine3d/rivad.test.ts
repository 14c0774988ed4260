import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  RivadCharacter3D,
  chooseDigit,
  jawOpening,
  laughEnvelope,
  smileEyes,
  stanceCurves,
  typingCurls,
} from '../../../frontend/src/engine3d/rivadCharacter3d';
import {
  type CharacterHost,
  createFrameState,
} from '../../../frontend/src/engine3d/characterAdapter';

describe('which digit strikes a key', () => {
  it.each([
    // key, how far it lies to the hand's inner side, far key, digit
    ['g', -0.2, false, 'Inner'],
    ['G', 0.3, false, 'Inner'],
    ['6', 0, false, 'Inner'],
    ['n', -0.5, false, 'Inner'],
    ['d', 0.12, false, 'Inner'],
    ['d', 0.12, true, 'Middle'],
    ['f', 0.05, false, 'Middle'],
    ['s', -0.05, false, 'Middle'],
    ['a', -0.2, false, 'Outer'],
    ['esc', -0.4, true, 'Outer'],
  ] as const)('%s at %d (far %s) → %s', (key, inward, far, digit) => {
    expect(chooseDigit(key, inward, far)).toBe(digit);
  });

  it('curls the striking digit down and spreads the others', () => {
    const c = typingCurls('Outer', 1, 0);
    expect(c.Outer).toEqual([0.33 - 0.63, 0.16 - 0.32]);
    expect(c.Middle).toEqual([-0.13 - 0.12, -0.05]);
    expect(c.Inner).toEqual([-0.22 - 0.035, -0.082]);
  });
});

describe('the laugh', () => {
  it('opens the jaw with the loudness and closes it at the end', () => {
    expect(laughEnvelope(0.44)).toBeCloseTo(0.34);
    expect(laughEnvelope(0.02)).toBeCloseTo((0.13 + 0.25) / 2);
    expect(jawOpening(0.16)).toBeCloseTo((0.22 - 0.075) / 0.26);
    expect(jawOpening(0.6)).toBe(1);
    expect(jawOpening(1.76)).toBe(0);
    expect(jawOpening(10)).toBe(0);
  });

  it('smiles with the eyes twice and not in between', () => {
    expect(smileEyes(0)).toBe(0);
    expect(smileEyes(0.4)).toBe(1);
    expect(smileEyes(0.95)).toBe(0);
    expect(smileEyes(1.3)).toBe(1);
    expect(smileEyes(1.8)).toBe(0);
  });

  it('raises the arms and makes fists during the stance, and lets go at the end', () => {
    expect(stanceCurves(0)).toEqual({ h: 0, d: 0, m: 0 });
    const mid = stanceCurves(2);
    expect([mid.h, mid.d, mid.m]).toEqual([1, 1, 1]);
    expect(stanceCurves(4.74).h).toBe(0);
  });
});

describe('the laugh sound', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  function character(volume: number) {
    const made: { volume: number; played: number }[] = [];
    class FakeAudio {
      volume = 1;
      currentTime = 0;
      paused = true;
      constructor() {
        made.push(this as unknown as { volume: number; played: number });
        (this as unknown as { played: number }).played = 0;
      }
      play() {
        (this as unknown as { played: number }).played++;
        return Promise.resolve();
      }
      pause() {}
    }
    vi.stubGlobal('Audio', FakeAudio);
    const host = {} as CharacterHost;
    const c = new RivadCharacter3D(host, { getExternalSfxVolume: () => volume });
    return { c, made };
  }

  it('plays at 0.56 of the effects volume, from the start on every tap', () => {
    const { c, made } = character(0.5);
    c.onTapZone('body');
    c.onTapZone('head');
    expect(made).toHaveLength(1);
    expect(made[0]!.volume).toBeCloseTo(0.28);
    expect(made[0]!.played).toBe(2);
    expect(c.isActionBlockingKnit()).toBe(true);
  });

  it('stays silent when effects are muted, while the laugh still runs', () => {
    const { c, made } = character(0);
    c.onTapZone('body');
    expect(made).toHaveLength(0);
    expect(c.isActionBlockingKnit()).toBe(true);
    expect(c.isAnimating()).toBe(true);
  });

  it('giggles without the palm stance when tapped while peeking', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(globalThis, 'fetch').mockImplementation(async () => new Response('', { status: 404 }));
    const { c, made } = character(1);
    c.update({ ...createFrameState(), peekEdge: 'left', peekAmt: 1 });
    c.onTapZone('head');
    expect(made[0]!.played).toBe(1);
    expect(c.isActionBlockingKnit()).toBe(false);
    expect(c.isAnimating()).toBe(true);
  });
});
