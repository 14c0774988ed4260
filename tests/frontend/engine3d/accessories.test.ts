import { describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { resolveContour } from '../../../frontend/src/models/catModel';
import { DEFAULT_TAG_STATE, type TagState } from '../../../frontend/src/models/nameTag';
import { Accessories, type AccessoryPose } from '../../../frontend/src/engine3d/accessories';
import { CatModel } from '../../../frontend/src/engine3d/catModel3d';

// jsdom has no 2D canvas: the tag's face paints nothing here, which these tests do not look at.
vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);

// Building a cat is the slow part: one per body shape, shared by the tests.
const cats = new Map<string, CatModel>();
function dressed(skin: Record<string, unknown> = {}) {
  const key = JSON.stringify(skin);
  let cat = cats.get(key);
  if (!cat) {
    cat = new CatModel();
    cat.applyContour(
      resolveContour({ id: 'black', name: 'black', furColor: '#141314', ...skin }),
      { fluffy: false, hidden: false, plume: false },
      false,
    );
    cats.set(key, cat);
  }
  let n = 0;
  return { cat, acc: new Accessories(cat, () => (n++ % 2 ? 0.8 : 0.2)) };
}

const tag = (over: Partial<TagState> = {}): TagState => ({
  ...DEFAULT_TAG_STATE,
  enabled: true,
  collarEnabled: true,
  name: 'Mochi',
  strap: 'red',
  ...over,
});

const pose = (dt = 1 / 60): AccessoryPose => ({
  time: 0,
  dt,
  bendX: 0,
  bendZ: 0,
  squash: 0,
  swell: 0,
  sleep: 0,
  scruff: 0,
  swing: 0,
  excitement: 0,
});

const meshes = (o: THREE.Object3D) => {
  const out: THREE.Mesh[] = [];
  o.traverse((c) => {
    if ((c as THREE.Mesh).isMesh && c.visible) out.push(c as THREE.Mesh);
  });
  return out;
};

describe('collar and name tag', () => {
  it.each([
    ['a red collar alone', 'red', null, true, false],
    ['no collar', 'none', null, false, false],
    ['a name tag hides the collar', 'red', tag(), false, true],
    ['a disabled tag shows the collar again', 'red', tag({ enabled: false }), true, false],
  ])('%s', (_n, colour, state, collar, plaque) => {
    const { acc } = dressed();
    acc.setNameTag(tag());
    acc.setCollar(colour);
    acc.setNameTag(state ?? { enabled: false });
    expect(acc.collarShown).toBe(collar);
    expect(acc.hitMeshes.length > 0 && acc.getNameTagConfig().enabled).toBe(plaque);
  });

  it('a new name rebuilds the plaque but not the strap', () => {
    const { acc } = dressed();
    acc.setCollar('blue');
    acc.setNameTag(tag({ strap: 'blue' }));
    const strap = acc.strapObject;
    const face = acc.hitMeshes[1];
    acc.setNameTag({ name: 'Latte' });
    expect(acc.hitMeshes[1]).not.toBe(face);
    expect(strap).not.toBeNull();
    expect(acc.strapObject).toBe(strap);
    acc.setNameTag({ strap: 'pink' });
    expect(acc.strapObject).not.toBe(strap);
  });

  it.each([
    [0.8, 'a slim cat'],
    [1.3, 'a chubby cat'],
  ])('a chain strap has 46 beads on %s', (chubbiness) => {
    const { acc } = dressed({ bodyChubbiness: chubbiness });
    acc.setNameTag(tag({ strap: 'steelchain' }));
    const beads = meshes(acc.collarMount).find((m) => (m as THREE.InstancedMesh).isInstancedMesh);
    expect((beads as THREE.InstancedMesh).count).toBe(46);
  });

  it('the strap scales with the body at the collar line', () => {
    const { acc } = dressed();
    acc.setNameTag(tag());
    acc.update(pose());
    const rest = acc.tagRoot.scale.x;
    acc.update({ ...pose(), squash: 0.08 });
    expect(rest).toBeCloseTo(1, 5);
    expect(acc.tagRoot.scale.x).not.toBeCloseTo(1, 3);
  });
});

describe('headset', () => {
  it('drops in with an overshoot of at most 1.18 and settles on the head', () => {
    const { acc } = dressed();
    acc.setHeadphones(true);
    let peak = 0;
    for (let i = 0; i < 120; i++) {
      acc.update(pose());
      peak = Math.max(peak, acc.headsetAmount);
    }
    expect(peak).toBeGreaterThan(1);
    expect(peak).toBeLessThanOrEqual(1.18);
    expect(acc.headset.visible).toBe(true);
    expect(acc.headset.position.y).toBeCloseTo(0, 2);
  });

  it('switched on and off quickly it bounces away without popping', () => {
    const { acc } = dressed();
    acc.setHeadphones(true);
    for (let i = 0; i < 6; i++) acc.update(pose());
    acc.setHeadphones(false);
    const seen: number[] = [];
    for (let i = 0; i < 240; i++) {
      acc.update(pose());
      seen.push(acc.headsetAmount);
    }
    expect(Math.min(...seen)).toBeGreaterThanOrEqual(0);
    expect(Math.max(...seen)).toBeLessThanOrEqual(1.18);
    expect(acc.headset.visible).toBe(false);
  });
});

describe('the red ribbon', () => {
  it('is built on first use, recoloured, and its tails sway with the head', () => {
    const { acc } = dressed();
    expect(acc.ribbon.children).toHaveLength(0);
    acc.setRedRibbon(true, '#2244aa');
    expect(acc.ribbon.visible).toBe(true);
    const meshes: THREE.Mesh[] = [];
    acc.ribbon.traverse((o) => (o as THREE.Mesh).isMesh && meshes.push(o as THREE.Mesh));
    const band = meshes[0]!.material as THREE.ShaderMaterial;
    expect((band.uniforms.colour!.value as THREE.Color).getHexString()).toBe(
      new THREE.Color('#2244aa').getHexString(),
    );
    const tails = () => {
      const out: number[] = [];
      acc.ribbon.traverse((o) => {
        if (o.type === 'Group' && o.children.length === 1 && o.parent !== acc.ribbon)
          out.push(o.rotation.z);
      });
      return out;
    };
    acc.update({ ...pose(), headRoll: 0 });
    const straight = tails();
    acc.update({ ...pose(), headRoll: 0.4 });
    const rolled = tails();
    expect(straight).toHaveLength(2);
    rolled.forEach((z, i) => expect(z).toBeLessThan(straight[i]! - 0.1));
    acc.setRedRibbon(false);
    expect(acc.ribbon.visible).toBe(false);
  });
});
