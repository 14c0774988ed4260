// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  boopCrossEye,
  boopShake,
  dizzyEndShake,
  earPose,
  earTarget,
  headTarget,
  isTailKey,
  petZone,
  windowStrokeSpot,
  polylineDistance,
  reachTail,
  tapZone,
  tailReachPath,
  tailTapPath,
  wakeShake,
  type HeadInput,
} from '../../../frontend/src/engine3d/pose';

const calm: HeadInput = {
  privacy: false,
  peek: 0,
  asleep: false,
  scruff: 0,
  swing: 0,
  chin: 0,
  chinRubPhase: 0,
  petted: false,
  petX: 0,
  rubPhase: 0,
  gaze: { x: 0.5, y: -0.5 },
  cursorRecent: false,
  keyRecent: false,
  curiosity: 0,
  strikeX: null,
  strength: 1,
  tailGlance: 0,
  cross: 0,
  huff: 1,
  yowl: 0,
  thinking: 0,
  thinkPhase: 0,
  dizzy: 0,
  wobble: 0,
};

describe('head targets', () => {
  it.each([
    ['a calm cat', {}, { yaw: 0, pitch: -0.03, roll: 0, gx: 0, gy: 0 }],
    ['privacy wins over sleep', { privacy: true, asleep: true }, { pitch: 0.09, roll: 0.05 }],
    ['asleep, head down', { asleep: true, chin: 1 }, { pitch: 0.16, roll: 0.08 }],
    ['hanging', { scruff: 1, swing: 1 }, { pitch: -0.08, roll: -0.1, gx: 0.45, gy: 0.15 }],
    ['chin scratched, head up', { chin: 1 }, { yaw: 0, pitch: -0.22 }],
    ['petted on the right', { petted: true, petX: 1 }, { yaw: 0.16, pitch: -0.1 }],
    ['following the cursor', { cursorRecent: true }, { yaw: 0.1, pitch: 0.03, gx: 0.5, gy: -0.5 }],
    ['typing ignores the cursor', { cursorRecent: true, keyRecent: true }, { yaw: 0, gx: 0 }],
    [
      'watching a key on the right',
      { keyRecent: true, strikeX: 0.62 },
      { yaw: 0.0378, pitch: 0.04, gx: 0.1428, gy: -0.52 },
    ],
    ['cross, huffing left', { cross: 1, huff: -1 }, { yaw: -0.13, gx: -0.468 }],
    ['glancing at the poked tail', { tailGlance: 1 }, { yaw: 0.246, gx: 0.765, gy: -0.192 }],
  ] as const)('%s', (_n, input, want) => {
    const t = headTarget({ ...calm, ...input });
    for (const [k, v] of Object.entries(want)) expect(t[k as keyof typeof t]).toBeCloseTo(v, 3);
  });

  it('a dizzy cat wobbles its head over time, less while hanging', () => {
    const at = (wobble: number, scruff = 0) =>
      headTarget({ ...calm, dizzy: 1, wobble, scruff }).roll;
    expect(at(Math.PI / 2) - at(-Math.PI / 2)).toBeCloseTo(0.4, 3);
    expect(Math.abs(at(Math.PI / 2, 0.1))).toBeLessThan(Math.abs(at(Math.PI / 2)));
  });
});

describe('boop and shake curves', () => {
  it.each([
    [-0.1, 0],
    [0.04, Math.SQRT1_2],
    [0.5, 1],
    [1.18, 1],
    [1.4, 0.5],
    [1.62, 0],
  ])('cross-eye at %f s is %f', (k, want) => {
    expect(boopCrossEye(k)).toBeCloseTo(want, 3);
  });

  it.each([
    ['before the sneeze', boopShake, [0, 0.41]],
    ['after the shake', boopShake, [0.84, 1.2]],
    ['before waking', wakeShake, [-0.1]],
    ['after the wake shake', wakeShake, [0.55, 2]],
    ['dizzy, long before the end', dizzyEndShake, [0.43, 3]],
    ['dizzy, at the end', dizzyEndShake, [0]],
  ] as const)('no shake %s', (_n, fn, times) => {
    for (const t of times) expect(fn(t)).toBe(0);
  });

  it('the sneeze shake and the end of a dizzy spell swing both ways and fade', () => {
    const sample = (fn: (t: number) => number, a: number, b: number) =>
      Array.from({ length: 200 }, (_, i) => fn(a + ((b - a) * i) / 199));
    for (const [fn, a, b] of [
      [boopShake, 0.42, 0.839],
      [dizzyEndShake, 0.001, 0.42],
    ] as const) {
      const v = sample(fn, a, b);
      expect(Math.max(...v)).toBeGreaterThan(0.05);
      expect(Math.min(...v)).toBeLessThan(-0.05);
    }
    expect(Math.abs(boopShake(0.83))).toBeLessThan(0.01);
  });
});

describe('ears', () => {
  it.each([
    ['curious ears rise', { curiosity: 1 }, 0.16],
    ['cross ears flatten', { cross: 1 }, -0.56],
    ['held by the scruff', { scruff: 1 }, -0.22],
    ['excited but cross', { excitement: 1, cross: 1 }, -0.56],
  ])('%s', (_n, input, want) => {
    const base = {
      excitement: 0,
      curiosity: 0,
      thinking: 0,
      petted: false,
      cross: 0,
      scruff: 0,
      dizzy: 0,
      sleep: 0,
    };
    expect(earTarget({ ...base, ...input })).toBeCloseTo(want, 4);
  });

  it('cross pointed ears fold outward and back; folded ears barely move', () => {
    const pointed = earPose('pointed', 1, 0, 1, 0, 0, 0, 0);
    const folded = earPose('folded', 1, 0, 1, 0, 0, 0, 0);
    expect(pointed.tilt).toBeCloseTo(0.56, 4);
    expect(pointed.dy).toBeLessThan(0);
    expect(folded.tilt).toBeCloseTo(0.26 * 0.56, 4);
  });
});

describe('tail keys in 3D', () => {
  const W = 3;
  it.each([
    // mode, custom ids, key, cross, expected
    ['smart', [], { id: 'enter', x: 1 }, false, true],
    ['smart', [], { id: 'space', x: 0 }, false, true],
    ['edge', [], { id: 'space', x: 0 }, false, false],
    ['edge', [], { id: 'bs', x: 0.66 }, false, true],
    ['edge', [], { id: 'p', x: 0.65 }, false, false],
    ['smart', [], { id: 'enter', x: 1 }, true, false],
    ['off', [], { id: 'enter', x: 1 }, false, false],
    ['custom', ['a'], { id: 'a', x: -1 }, true, true],
    ['custom', ['a'], { id: 'enter', x: 1 }, false, false],
  ] as const)('%s %j %j cross=%s → %s', (mode, ids, key, cross, want) => {
    expect(isTailKey(mode, ids, key, W, cross)).toBe(want);
  });

  it('reaches from the root over the flank onto the key, hovering only when asked', () => {
    const path = tailTapPath([0.56, 0.24, -0.14], [1, 0.2, 0.9], 0);
    expect(path[0]).toEqual([0.56, 0.24, -0.14]);
    expect(path).toHaveLength(6);
    expect(path[5]![1]).toBeCloseTo(0.272, 6);
    expect(tailTapPath([0.56, 0.24, -0.14], [1, 0.2, 0.9], 0.095)[5]![1]).toBeCloseTo(0.367, 6);
    // Every point between lies above the key top: the tail arcs over, it does not sweep the board.
    for (const p of path.slice(1, 5)) expect(p[1]).toBeGreaterThan(0.2);
  });
});

describe('the tail reaching for a gamepad control', () => {
  const root = [0.56, 0.24, -0.14] as const;
  const rest = [
    root,
    [0.7, 0.2, -0.3],
    [0.8, 0.3, -0.4],
    [0.9, 0.4, -0.5],
    [1, 0.5, -0.6],
    [1.1, 0.6, -0.7],
  ] as const;
  it.each([
    // A near target left of the flank: out to W = root x + 0.44, then in over it, the
    // third point at its height floor.
    [
      'near',
      [0.1, 0.12, 0.9],
      false,
      [
        [0.98, 0.26, 0.2716],
        [1, 0.28, 0.693],
        [0.622, 0.3, 1.04],
        [0.298, 0.22, 0.94],
      ],
    ],
    // A far target right of the cat: W follows the target, the arc runs higher.
    [
      'far',
      [1, 0.3, 1.5],
      true,
      [
        [0.98, 0.26, 0.49],
        [1.44, 0.38, 1.135],
        [1.2552, 0.58, 1.56],
        [1.0968, 0.48, 1.54],
      ],
    ],
    // A low far target: the third point keeps its 0.48 floor.
    [
      'far and low',
      [0.2, 0.05, 1.4],
      true,
      [
        [0.98, 0.26, 0.448],
        [1, 0.38, 1.05],
        [0.664, 0.48, 1.46],
        [0.376, 0.23, 1.44],
      ],
    ],
  ] as const)('%s target', (_name, target, far, between) => {
    const path = tailReachPath(root, target, far);
    expect(path[0]).toEqual(root);
    expect(path[5]).toEqual(target);
    path
      .slice(1, 5)
      .forEach((p, i) => p.forEach((v, j) => expect(v).toBeCloseTo(between[i]![j]!, 6)));
    // No reach leaves the tail where it was; full reach lays it on the path, root unmoved.
    expect(reachTail(rest, path, 0)).toEqual(rest);
    const full = reachTail(rest, path, 1);
    expect(full[0]).toEqual(root);
    full
      .slice(1)
      .forEach((p, i) => p.forEach((v, j) => expect(v).toBeCloseTo(path[i + 1]![j]!, 9)));
  });
});

describe('the head during a treat', () => {
  const base: HeadInput = { ...calm, gaze: { x: 0.9, y: 0.9 }, cursorRecent: true };
  it.each([
    // phase, pouch offset, expected yaw sign, gaze y
    ['tracking', 0.8, 1, 'up'],
    ['approach', -0.8, -1, 'up'],
    ['licking', 0.1, 1, -0.35],
  ] as const)('%s with the pouch at dx %s turns to it', (phase, dx, sign, gy) => {
    const t = headTarget({ ...base, treat: { phase, lickPhase: 0, dx, dy: 0.4 } });
    expect(Math.sign(t.yaw)).toBe(sign);
    if (gy === 'up') expect(t.gy).toBeGreaterThan(0.4);
    else expect(t.gy).toBeCloseTo(gy);
    // The cursor's gaze no longer leads.
    expect(t.gx).not.toBeCloseTo(0.9);
  });

  it('privacy still wins over a treat', () => {
    const t = headTarget({
      ...base,
      privacy: true,
      treat: { phase: 'licking', lickPhase: 1, dx: 0.3, dy: 0 },
    });
    expect(t.yaw).toBe(0);
    expect(t.pitch).toBeCloseTo(0.09);
  });
});

describe('petting by pointer', () => {
  it.each([
    // head-space point, height on the cat, peeking, zone
    [{ x: 0, y: -0.3, z: 0.3 }, 1.3, false, 'chin'],
    [{ x: 0.5, y: -0.3, z: 0.3 }, 1.3, false, 'head'],
    [{ x: 0, y: 0.2, z: 0.4 }, 1.7, false, 'head'],
    [{ x: 0, y: -0.6, z: 0.3 }, 1.0, false, null],
    [{ x: 0, y: -1.2, z: 0.3 }, 0.5, false, null],
    [{ x: 0, y: -1.2, z: 0.3 }, 0.5, true, 'head'],
    [{ x: 0, y: -0.3, z: -0.2 }, 1.3, false, 'head'],
  ] as const)('%o at height %s (peeking %s) is %s', (head, height, peeking, zone) => {
    expect(petZone(head, height, peeking)).toBe(zone);
  });

  it.each([
    // place in the window, what the stroke does
    [0.5, 0.5, { zone: 'chin' }],
    [0.36, 0.62, { zone: 'chin' }],
    [0.5, 0.3, { zone: 'head', petX: 0 }],
    [0.3, 0.5, { zone: 'head', petX: -0.8 }],
    [0.7, 0.7, { zone: 'head', petX: 0.8 }],
    [0.95, 0.2, { zone: 'head', petX: 1 }],
    [0, 0.9, { zone: 'head', petX: -1 }],
  ])('a window stroke at (%s, %s) is %o', (x, y, spot) => {
    const got = windowStrokeSpot(x, y);
    expect(got.zone).toBe(spot.zone);
    if ('petX' in spot) expect('petX' in got && got.petX).toBeCloseTo(spot.petX!);
  });

  it('measures the pointer against the tail, telling the tip segment', () => {
    const tail = [
      { x: 0, y: 0 },
      { x: 100, y: 0 },
      { x: 100, y: 100 },
    ];
    expect(polylineDistance(50, 20, tail)).toEqual({ d: 20, tip: false });
    expect(polylineDistance(130, 90, tail)).toEqual({ d: 30, tip: true });
    expect(polylineDistance(-30, -40, tail).d).toBeCloseTo(50);
  });
});

describe('tap zones', () => {
  it.each([
    // head-space hit point, zone
    [{ x: 0, y: 0, z: 0.5 }, 'nose'],
    [{ x: 0.3, y: 0.2, z: 0.3 }, 'nose'],
    [{ x: 0, y: -0.35, z: 0.3 }, 'chin'],
    [{ x: 0.5, y: 0.1, z: 0.2 }, 'head'],
    [{ x: 0, y: 0.4, z: -0.1 }, 'head'],
    [{ x: 0.5, y: -0.3, z: 0.2 }, 'body'],
    [{ x: 0, y: -0.9, z: 0.4 }, 'body'],
  ] as const)('%o is %s', (head, zone) => {
    expect(tapZone(head)).toBe(zone);
  });
});
