import { describe, expect, it } from 'vitest';
import { CatRenderer } from '../../../frontend/src/engine2d/catRender';
import type { CatState2d } from '../../../frontend/src/engine2d/catState';
import { catFixture } from './catFixture';

describe("the drawn cat's picture", () => {
  it.each<[string, (c: CatState2d) => void, boolean]>([
    ['the drawn cat at rest', () => {}, true],
    ['the keys under the cover', (c) => (c.cover.on = true), false],
    ['a crown on', (c) => c.wear.setCrown(true), false],
    ['the critter mouse', (c) => (c.pointing.mouseStyle = 'critter'), false],
    ['the tablet', (c) => (c.pointing.tablet = true), false],
    ['the gamepad', (c) => (c.desk.gamepadShown = true), false],
    ['the tail picker open', (c) => c.tailKeys.setPicker(true, null), false],
  ])('a frame fingerprint, none where something runs on its own clock: %s', (_name, set, keyed) => {
    const { cat } = catFixture();
    set(cat);
    cat.cover.step(1);
    expect(new CatRenderer(cat).frameKey() !== null).toBe(keyed);
  });

  it.each([
    ['sleep', { sleep: 1 }],
    ['exhausted', { sleep: 1 }],
    ['happy', { sleep: 0, squint: 1, anger: 0 }],
  ])('draws the pose %s without the background, then puts both back', (pose, drawn) => {
    const { cat } = catFixture();
    cat.canvas.toDataURL = () => 'data:image/png;base64,';
    const renderer = new CatRenderer(cat);
    renderer.chromaKey = '#00ff00';
    Object.assign(cat.pose, { sleep: 0.2, squint: 0.1, anger: 0.4 });
    const before = { ...cat.pose };
    const seen: { pose: Record<string, number>; chroma: string | null }[] = [];
    const render = () => void seen.push({ pose: { ...cat.pose }, chroma: renderer.chromaKey });
    renderer.capturePose(pose, render);
    expect(seen).toHaveLength(2);
    expect(seen[0]!.pose).toMatchObject(drawn);
    expect(seen[0]!.chroma).toBeNull();
    expect(cat.pose).toEqual(before);
    expect(seen[1]).toEqual({ pose: before, chroma: '#00ff00' });
  });

  it.each([
    [0, false],
    [0.5, true],
  ])('hands accessories the peek only while the cat peeks (%s)', (peek, leaning) => {
    const { cat } = catFixture();
    cat.mood.peeking.amount = peek;
    const frame = new CatRenderer(cat).accessoryFrame();
    expect(frame?.peekAmount).toBe(peek);
    expect(frame?.peek != null).toBe(leaning);
  });
});
