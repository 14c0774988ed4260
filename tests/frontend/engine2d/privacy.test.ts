import { describe, expect, it } from 'vitest';
import { PrivacyCover } from '../../../frontend/src/engine2d/privacy';

function run(c: PrivacyCover, frames: number): void {
  for (let i = 0; i < frames; i++) c.step(1 / 60);
}

describe('privacy cover', () => {
  it('fades in, passing through a moving stretch, and covers fully', () => {
    const c = new PrivacyCover();
    c.on = true;
    expect(c.showing).toBe(true);
    run(c, 3);
    expect(c.moving).toBe(true);
    run(c, 120);
    expect(c.fade).toBeGreaterThan(0.99);
    expect(c.moving).toBe(false);
  });

  it('fades out to exactly nothing, so the cat can rest its frames', () => {
    const c = new PrivacyCover();
    c.on = true;
    run(c, 120);
    c.on = false;
    expect(c.showing).toBe(true);
    run(c, 120);
    expect(c.fade).toBe(0);
    expect(c.showing).toBe(false);
  });
});
