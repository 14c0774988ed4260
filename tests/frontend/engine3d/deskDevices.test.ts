// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { Desk } from '../../../frontend/src/engine3d/desk3d';
import { DeskDevices, type DeskDevice } from '../../../frontend/src/engine3d/deskDevices';

(globalThis as { document?: unknown }).document ??= {
  createElement: () => ({ width: 0, height: 0, getContext: () => null }),
};

const HOME = new THREE.Vector3(0.02, 0, -0.02);

describe('desk devices', () => {
  it.each<
    [
      string,
      DeskDevice[],
      { board: boolean; mouse: boolean; pad: boolean; tablet: boolean; trackpad: boolean },
    ]
  >([
    ['nothing', [], { board: true, mouse: true, pad: false, tablet: false, trackpad: false }],
    [
      'the trackpad',
      ['trackpad'],
      { board: true, mouse: false, pad: false, tablet: false, trackpad: true },
    ],
    [
      'the tablet',
      ['tablet'],
      { board: true, mouse: false, pad: false, tablet: true, trackpad: false },
    ],
    [
      'the tablet and the trackpad',
      ['trackpad', 'tablet'],
      { board: true, mouse: false, pad: false, tablet: true, trackpad: false },
    ],
    [
      'the gamepad',
      ['gamepad'],
      { board: false, mouse: false, pad: true, tablet: false, trackpad: false },
    ],
    [
      'everything',
      ['trackpad', 'tablet', 'gamepad'],
      { board: false, mouse: false, pad: true, tablet: false, trackpad: false },
    ],
  ])('with %s on, shows the right things', (_, on, shown) => {
    const desk = new Desk(null);
    const d = new DeskDevices(desk, HOME);
    for (const device of on) d.set(device, true);
    expect({
      board: desk.board.visible,
      mouse: desk.mouse.visible,
      pad: d.pad.group.visible,
      tablet: d.tablet.group.visible,
      trackpad: desk.isTrackpadShown(),
    }).toEqual(shown);
    for (const device of on) expect(d.has(device)).toBe(true);
  });

  it('gives the board back when the gamepad goes, and the trackpad its place', () => {
    const desk = new Desk(null);
    const d = new DeskDevices(desk, HOME);
    d.set('trackpad', true);
    d.set('gamepad', true);
    d.set('gamepad', false);
    expect(desk.board.visible).toBe(true);
    expect(desk.isTrackpadShown()).toBe(true);
    expect(d.has('gamepad')).toBe(false);
  });

  it('lays the gamepad before the cat and the tablet beside the board', () => {
    const desk = new Desk(null);
    const d = new DeskDevices(desk, HOME);
    expect(d.pad.group.parent).toBe(desk.group);
    expect(d.pad.group.position.z).toBeCloseTo(HOME.z + 0.98);
    d.set('tablet', true);
    d.step(1 / 60, 0, { privacy: false, mousing: false, leftDown: false });
    const x = d.tablet.group.position.x;
    desk.rebuildBoard('108', 'normal', false);
    d.step(1 / 60, 0.02, { privacy: false, mousing: false, leftDown: false });
    // A wider board pushes the tablet further out.
    expect(d.tablet.group.position.x).toBeLessThan(x);
  });
});
