// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { MoodMarks } from '../../../frontend/src/engine3d/moodMarks';
import { Effects } from '../../../frontend/src/engine3d/effects';

(globalThis as { document?: unknown }).document ??= {
  createElement: () => ({ width: 0, height: 0, getContext: () => null }),
};

const calm = { now: 10, lastSlam: -Infinity, dizzy: 0, starPhase: 0 };

function marks() {
  const head = new THREE.Group();
  const m = new MoodMarks(new Effects(() => 0.5), head);
  const [anger, ...stars] = head.children as THREE.Sprite[];
  return { m, anger: anger!, stars };
}

describe('mood marks', () => {
  it.each([
    ['a calm cat', 0, calm, false, false, 0],
    ['a cross cat', 0.7, calm, false, true, 0],
    ['a dizzy cat', 0, { ...calm, dizzy: 0.5 }, false, false, 3],
    ['a barely dizzy cat', 0, { ...calm, dizzy: 0.05 }, false, false, 0],
    ['a cross, dizzy cat in private', 0.9, { ...calm, dizzy: 0.9 }, true, false, 0],
  ])('%s shows the right marks', (_, cross, mood, privacy, anger, stars) => {
    const r = marks();
    r.m.update(1, cross, mood, privacy);
    expect(r.anger.visible).toBe(anger);
    expect(r.stars.filter((s) => s.visible).length).toBe(stars);
  });

  it('swells the anger mark on a fresh slam', () => {
    const r = marks();
    r.m.update(0, 0.7, calm, false);
    const size = r.anger.scale.x;
    r.m.update(0, 0.7, { ...calm, lastSlam: calm.now - 0.1 }, false);
    expect(r.anger.scale.x).toBeGreaterThan(size);
  });

  it('spaces the stars evenly round the head', () => {
    const r = marks();
    r.m.update(0, 0, { ...calm, dizzy: 1, starPhase: 0.4 }, false);
    const angles = r.stars.map((s) => Math.atan2(s.position.z / 0.22, s.position.x / 0.42));
    const step = (a: number, b: number) => (b - a + 4 * Math.PI) % (2 * Math.PI);
    expect(step(angles[0]!, angles[1]!)).toBeCloseTo((2 * Math.PI) / 3);
    expect(step(angles[1]!, angles[2]!)).toBeCloseTo((2 * Math.PI) / 3);
  });
});
