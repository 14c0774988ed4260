// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  VIGNETTE_MS,
  type VignetteAmount,
  type VignetteKind,
  easeBody,
  restingBody,
  vignetteShape,
} from '../../../frontend/src/shared/vignettes';

const FRAME = 1 / 60;
const AMOUNTS: VignetteAmount[] = [
  'lids',
  'nod',
  'yawn',
  'stretch',
  'groom',
  'lick',
  'earPress',
  'knead',
];

describe('the body easing into an idle vignette', () => {
  it.each<[VignetteKind, VignetteAmount[]]>([
    ['slowBlink', ['lids']],
    ['doze', ['lids', 'nod']],
    ['yawn', ['yawn']],
    ['stretch', ['stretch']],
    ['groom', ['groom', 'lick', 'earPress']],
    ['knead', ['knead']],
    ['tilt', []],
    ['look', []],
  ])('%s moves %j and nothing else, and rests again after it', (kind, moved) => {
    const body = restingBody();
    const peak = restingBody();
    const frames = Math.round(VIGNETTE_MS[kind] / 1000 / FRAME);
    for (let i = 0; i <= frames; i++) {
      easeBody(body, vignetteShape(kind, i / frames, 1), FRAME);
      for (const a of AMOUNTS) peak[a] = Math.max(peak[a], Math.abs(body[a]));
    }
    for (const a of AMOUNTS) {
      if (moved.includes(a)) expect(peak[a], a).toBeGreaterThan(0.5);
      else expect(peak[a], a).toBeLessThan(1e-9);
    }
    for (let i = 0; i < 90; i++) easeBody(body, null, FRAME);
    for (const a of AMOUNTS) expect(Math.abs(body[a]), a).toBeLessThan(0.01);
  });

  it('takes the same course at any frame rate', () => {
    const course = (dt: number) => {
      const body = restingBody();
      for (let t = 0; t < 1.2 - 1e-9; t += dt)
        easeBody(body, vignetteShape('yawn', t / 2.5, 1), dt);
      return body.yawn;
    };
    expect(course(1 / 30)).toBeCloseTo(course(1 / 120), 1);
  });
});
