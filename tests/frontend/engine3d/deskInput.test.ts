// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { Behaviour } from '../../../frontend/src/engine3d/behaviour';
import { DeskInput3D, type DeskInputHost } from '../../../frontend/src/engine3d/deskInput3d';

/** The desk's props and the head log what reaches them; the clock is set by hand. */
function rig(devices: string[] = [], pad = { live: false, presses: 0 }) {
  const log: string[] = [];
  const clock = { now: 1000 };
  const mood = new Behaviour({ embedded: false, random: () => 0, hour: () => 12 });
  const strokes: number[] = [];
  mood.noteStroke = () => void strokes.push(clock.now);
  const pointer: [number, number][] = [];
  mood.notePointer = (d, side) => void pointer.push([d, side]);
  const host: DeskInputHost = {
    mood,
    desk: {
      setMouseButton: (b, down) => log.push(`button ${b} ${down}`),
      setMouseNormalized: () => log.push('mouse moved'),
      setContacts: (points) => log.push(`contacts ${points.length}`),
      pad: {
        press: () => log.push('pad pressed'),
        onScroll: () => log.push('pad scrolled'),
        onPointerMove: () => {},
      },
    },
    devices: { has: (d) => devices.includes(d) },
    pad: { setState: () => pad },
    tablet: { setPointer: () => {} },
    head: { sideOf: (nx) => (nx < 0.5 ? -1 : 1), lookAtScreen: () => log.push('look') },
    now: () => clock.now,
    wake: () => log.push('wake'),
  };
  return { input: new DeskInput3D(host), log, clock, mood, strokes, pointer };
}

describe('the desktop input reaching the 3D cat', () => {
  it.each<[string, number, number, boolean]>([
    ['a jitter of an awake cat is not a move', 0, 0.002, false],
    ['a small move of an awake cat is', 0, 0.004, true],
    ['the same small move is a jitter to a drowsy cat', 0.5, 0.004, false],
    ['a drowsy cat sees a larger move', 0.5, 0.01, true],
  ])('%s', (_, sleep, step, moved) => {
    const { input, clock, mood } = rig();
    input.globalMove(0.5, 0.5);
    mood.sleep = sleep;
    clock.now += 500;
    input.globalMove(0.5 + step, 0.5);
    expect(input.lastMouseMoveAt).toBe(moved ? 1500 : 1000);
  });

  it('a quick move tells the cat how far and on which side; a slow one does not', () => {
    const { input, clock, pointer } = rig();
    input.globalMove(0.2, 0.5);
    clock.now += 100;
    input.globalMove(0.1, 0.5);
    clock.now += 400;
    input.globalMove(0.9, 0.5);
    expect(pointer).toHaveLength(1);
    expect(pointer[0]![0]).toBeCloseTo(0.1);
    expect(pointer[0]![1]).toBe(-1);
  });

  it('a button held counts as recent input until let go; the trackpad is pressed when shown', () => {
    const { input, clock, log } = rig(['trackpad']);
    input.down('right');
    expect(log).toEqual(['button right true', 'pad pressed', 'wake']);
    clock.now += 60_000;
    expect(input.held).toBe(true);
    expect(input.recent(clock.now)).toBe(true);
    input.up('right');
    expect(input.held).toBe(false);
    expect(input.recent(clock.now)).toBe(false);
    expect(input.recent(1000 + 2500)).toBe(true);
  });

  it('the trackpad drops points that are not numbers; no fingers only keeps the frames', () => {
    const { input, clock, log, mood } = rig(['trackpad']);
    mood.sleep = 1;
    mood.asleep = true;
    clock.now += 10_000;
    input.trackpad([null, { id: 1, x: Number.NaN, y: 0 }, 'x']);
    expect(log).toEqual(['contacts 0', 'wake']);
    expect(input.lastMouseMoveAt).toBe(-Infinity);
    expect(mood.asleep).toBe(true);
    input.trackpad([
      { id: 1, x: 0.3, y: 0.4 },
      { id: 2, x: 0.5 },
    ]);
    expect(log.slice(2)).toEqual(['contacts 1', 'wake']);
    expect(input.lastMouseMoveAt).toBe(11_000);
  });

  it('each gamepad press is a stroke of play', () => {
    const { input, strokes } = rig(['gamepad'], { live: true, presses: 3 });
    input.gamepad({});
    expect(strokes).toEqual([1000, 1000, 1000]);
  });
});
