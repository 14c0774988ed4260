import { afterEach, describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { RivadCharacter3D } from '../../../frontend/src/engine3d/rivadCharacter3d';
import {
  WristFollower,
  chooseDigit,
  gripCurls,
  jawOpening,
  mouseCurls,
  laughEnvelope,
  smileEyes,
  stanceCurves,
  typingCurls,
} from '../../../frontend/src/engine3d/rivadMotion';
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

describe('the mouse hand and the gripping hands', () => {
  it.each([
    // left, right, shell: which digits curl down onto a button
    [false, false, true, { Inner: 0.66, Middle: 0.254, Outer: 0.262 }],
    [true, false, true, { Inner: 0.66, Middle: 0.254, Outer: 0.262 }],
    [false, true, true, { Inner: 0.66, Middle: 0.22, Outer: 0.262 }],
    [false, false, false, { Inner: 0.16, Middle: 0.12, Outer: 0.12 }],
    [true, true, false, { Inner: 0.66, Middle: 0.22, Outer: 0.12 }],
  ])('buttons %s/%s, shell %s', (left, right, shell, base) => {
    const c = mouseCurls(left, right, shell);
    expect({ Inner: c.Inner[0], Middle: c.Middle[0], Outer: c.Outer[0] }).toEqual(base);
  });

  it('opens the edge grip as the hand pats, and holds a needle tighter than the edge', () => {
    expect(gripCurls('edge', 1).Middle[0]).toBeLessThan(gripCurls('edge', 0).Middle[0]);
    expect(gripCurls('needle').Middle[0]).toBeGreaterThan(gripCurls('edge', 0).Middle[0]);
  });
});

describe('the wrist follower', () => {
  it.each([
    // distance in model units, speed cap
    [0.05, 2.55],
    [1.2, 2.55],
    [1.2, 1.55],
  ])('reaches a goal %d away under a cap of %d without overshooting', (far, cap) => {
    const w = new WristFollower();
    const unit = 1.1;
    w.set(new THREE.Vector3());
    const goal = new THREE.Vector3(far * unit, 0, 0);
    let top = 0;
    let past = 0;
    for (let i = 0; i < 120; i++) {
      w.step(goal, 1 / 60, cap, unit);
      top = Math.max(top, w.speed);
      past = Math.max(past, w.x.x - goal.x);
    }
    expect(top).toBeLessThanOrEqual(cap + 1e-9);
    expect(past).toBeLessThan(0.002 * unit);
    expect(w.x.distanceTo(goal)).toBeLessThan(0.01 * unit);
  });

  it('is slower over a long way under the crossing cap', () => {
    const at = (cap: number) => {
      const w = new WristFollower();
      w.set(new THREE.Vector3());
      for (let i = 0; i < 12; i++) w.step(new THREE.Vector3(1, 0, 0), 1 / 60, cap, 1);
      return w.x.x;
    };
    expect(at(1.55)).toBeLessThan(at(2.55));
  });
});
