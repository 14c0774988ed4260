import { describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { resolveContour } from '../../../frontend/src/models/catModel';
import { CatModel } from '../../../frontend/src/engine3d/catModel3d';
import type { EyeElement } from '../../../frontend/src/engine3d/eyes';
import { Face3D, type FaceLook } from '../../../frontend/src/engine3d/face3d';
import { buildPalette } from '../../../frontend/src/engine3d/palette';

// jsdom has no 2D canvas: the cat's textures paint nothing here, which these tests do not look at.
vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);

// Building a cat is the slow part: one for all the tests.
const skin = { id: 'black', name: 'black', furColor: '#141314' };
const cat = new CatModel();
const contour = resolveContour(skin);
cat.applyContour(contour, { fluffy: false, hidden: false, plume: false }, false);

function face(random = () => 0) {
  const f = new Face3D(cat, random);
  f.paint(buildPalette(skin, '3d'), contour, false, '3d');
  return f;
}

const ahead: FaceLook = {
  gx: 0,
  gy: 0,
  typing: false,
  curious: 0,
  scruff: 0,
  cross: 0,
  boopCross: 0,
  lids: 0,
  privacyClosing: 0,
  dizzy: 0,
  dizzyPhase: 0,
  excitement: 0,
};

const vec = (m: THREE.ShaderMaterial, name: string) =>
  (m.uniforms[name]!.value as THREE.Vector2).clone();

describe('the face', () => {
  it('blinks shut and open within a moment, then waits for the next', () => {
    const f = face();
    const seen: number[] = [];
    for (let t = 2.8; t < 3.2; t += 0.01) {
      f.stepBlink(t, false);
      seen.push(f.blink);
    }
    expect(Math.max(...seen)).toBeGreaterThan(0.95);
    // Shut for about a seventh of a second, open again after.
    expect(seen.filter((b) => b > 0).length).toBeGreaterThanOrEqual(12);
    expect(seen.filter((b) => b > 0).length).toBeLessThanOrEqual(15);
    expect(seen.at(-1)).toBe(0);
  });

  it('a curious cat lets its blink pass', () => {
    const f = face();
    let most = 0;
    for (let t = 2.8; t < 3.2; t += 0.01) {
      f.stepBlink(t, true);
      most = Math.max(most, f.blink);
    }
    expect(most).toBe(0);
  });

  it.each<EyeElement>(['open', 'closed', 'happy', 'squint'])('shows only the %s eyes', (el) => {
    face().show(el, ahead);
    const shown = (ms: THREE.Mesh[]) => ms.length > 0 && ms.every((m) => m.visible);
    const hidden = (ms: THREE.Mesh[]) => ms.every((m) => !m.visible);
    const sets = {
      open: cat.eyes,
      closed: cat.closedArcs,
      happy: cat.happyArcs,
      squint: cat.squintArcs,
    };
    for (const [k, ms] of Object.entries(sets))
      expect(k === el ? shown(ms) : hidden(ms)).toBe(true);
  });

  it('a booped cat looks at its own nose: both pupils slide inward', () => {
    const f = face();
    f.show('open', { ...ahead, boopCross: 1 });
    const [left, right] = cat.eyeMaterials.map((m) => vec(m, 'pupilCentre'));
    expect(left!.x).toBeGreaterThan(0);
    expect(right!.x).toBeLessThan(0);
  });

  it('the open eye narrows under privacy and the vignette lids', () => {
    const f = face();
    const height = (look: FaceLook) => {
      f.show('open', look);
      return vec(cat.eyeMaterials[0]!, 'scale').y;
    };
    const open = height(ahead);
    const closing = (privacyClosing: number) => height({ ...ahead, privacyClosing });
    expect(closing(0.1)).toBeLessThan(open);
    expect(closing(0.3)).toBeLessThan(closing(0.1));
    expect(height({ ...ahead, lids: 0.9 })).toBeLessThan(closing(0.27));
    // The lids follow the cover down, never further than 88 %.
    expect(closing(1)).toBeCloseTo(height({ ...ahead, lids: 0.88 }), 6);
    expect(closing(0.6)).toBeCloseTo(closing(1), 6);
  });
});
