// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { CuePlayer, launch } from '../../../frontend/src/engine3d/cuePlayer';
import { Effects } from '../../../frontend/src/engine3d/effects';
import type { SoundCue } from '../../../frontend/src/engine3d/behaviour';
import type { ReactionSounds } from '../../../frontend/src/engine3d/reactionSounds';

// Effect pictures are painted on canvases; without a 2D context they stay blank.
(globalThis as { document?: unknown }).document ??= {
  createElement: () => ({ width: 0, height: 0, getContext: () => null }),
};

function rig() {
  const root = new THREE.Group();
  const headMount = new THREE.Group();
  headMount.position.set(0, 1, 0);
  root.add(headMount);
  const tip = new THREE.Vector3(-0.8, 0.3, -0.2);
  const effects = new Effects(() => 0.5);
  const sounds = {
    playBoopSneeze: vi.fn(),
    playDizzy: vi.fn(),
    playSoftLand: vi.fn(),
    playTailFlick: vi.fn(),
    setPurrIntensity: vi.fn(),
  } satisfies ReactionSounds;
  const player = new CuePlayer(effects, { root, headMount, tailTip: () => tip }, sounds, () => 0.5);
  const spawned = () => effects.group.children.map((c) => c.position.clone());
  return { root, headMount, tip, effects, sounds, player, spawned };
}

describe('cue player', () => {
  it.each<[SoundCue, 'playBoopSneeze' | 'playDizzy' | 'playSoftLand' | 'playTailFlick', unknown[]]>(
    [
      ['boop', 'playBoopSneeze', []],
      ['dizzy', 'playDizzy', []],
      ['softLand', 'playSoftLand', []],
      ['tailFlick', 'playTailFlick', [false]],
      ['yowl', 'playTailFlick', [true]],
    ],
  )('plays the %s sound and spawns nothing', (cue, method, args) => {
    const r = rig();
    r.player.play([{ kind: 'sound', sound: cue }]);
    expect(r.sounds[method]).toHaveBeenCalledWith(...args);
    expect(r.effects.count).toBe(0);
  });

  it('skips sounds without a sound engine but still spawns effects', () => {
    const root = new THREE.Group();
    const effects = new Effects(() => 0.5);
    const body = { root, headMount: new THREE.Group(), tailTip: () => new THREE.Vector3() };
    const player = new CuePlayer(effects, body, null, () => 0.5);
    player.play([
      { kind: 'sound', sound: 'boop' },
      { kind: 'effect', effect: 'heart', at: 'head', count: 3 },
    ]);
    expect(effects.count).toBe(3);
  });

  it('launches head effects from a spot that turns with the head', () => {
    const r = rig();
    r.player.spawn('sneeze', 'nose', 0);
    r.headMount.rotation.y = Math.PI / 2;
    r.player.spawn('sneeze', 'nose', 0);
    const [ahead, turned] = r.spawned();
    // The nose is in front of the head; turned a quarter, it points along +x.
    expect(ahead!.z).toBeCloseTo(0.5);
    expect(ahead!.y).toBeCloseTo(0.97);
    expect(turned!.x).toBeCloseTo(0.5);
    expect(turned!.z).toBeCloseTo(0);
  });

  it('launches tail effects from the tip and follows the cat where it stands', () => {
    const r = rig();
    r.root.position.set(1, 0, 0);
    r.root.updateMatrixWorld();
    r.player.spawn('dust', 'tail', 0);
    const [at] = r.spawned();
    expect(at!.toArray()).toEqual([r.tip.x + 1, r.tip.y, r.tip.z]);
  });

  it('alternates hearts and fans sneezes out from the middle', () => {
    const p = new THREE.Vector3();
    const v = (kind: 'heart' | 'sneeze', i: number) => {
      const out = new THREE.Vector3();
      launch(kind, i, () => 0.5, p, out);
      return out;
    };
    expect(Math.sign(v('heart', 0).x)).toBe(-Math.sign(v('heart', 1).x));
    expect(v('heart', 0).y).toBeGreaterThan(0);
    expect([0, 1, 2].map((i) => Math.sign(v('sneeze', i).x))).toEqual([-1, 0, 1]);
  });
});
