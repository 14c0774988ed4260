// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { Document, NodeIO } from '@gltf-transform/core';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import {
  buildRig,
  characterSpaceRotator,
  disposeScene,
  groupChains,
  humanoidBoneName,
  loadGlb,
  solveTwoBone,
} from '../../../frontend/src/engine3d/glbCharacter3d';

describe('humanoid bone names', () => {
  it.each([
    ['mixamorig:LeftForeArm', 'leftLowerArm'],
    ['左ひじ', 'leftLowerArm'],
    ['左腕', 'leftUpperArm'],
    ['右足首', 'rightFoot'],
    ['右足', 'rightUpperLeg'],
    ['J_Bip_C_Head', null], // "c_head" keeps its centre letter, not a plain head
    ['J_Bip_L_UpperArm', 'leftUpperArm'],
    ['mixamorigHips', 'hips'],
    ['Spine2', 'chest'],
    ['上半身2', 'upperChest'],
    ['forearm_r', 'rightLowerArm'],
    ['thigh.L', 'leftUpperLeg'],
    ['LeftUpLeg', 'leftUpperLeg'],
    ['LeftLeg', 'leftLowerLeg'],
    ['RightHand', 'rightHand'],
    ['handL', 'leftHand'],
    ['LeftHandIndex1', null],
    ['hair_01', null],
    ['ds_LeftArm', null],
    ['ArmTwist', null],
    ['全ての親', 'root'],
  ])('%s → %s', (name, want) => {
    expect(humanoidBoneName(name)).toBe(want);
  });
});

describe('numbered chains', () => {
  it('groups numbered bones by prefix in numeric order and skips side tails and ends', () => {
    const groups = groupChains([
      'tail_02',
      'tail_l',
      'Hair.10',
      'tail_01',
      'Hair.2',
      'skirt_fold_1',
      'ribbon_end',
      'tail_r1',
      'Ahoge-1',
      'spine1',
      'tail_03_end',
    ]);
    expect(groups).toEqual([
      { kind: 'ahoge', prefix: 'ahoge', names: ['Ahoge-1'] },
      { kind: 'hair', prefix: 'hair', names: ['Hair.2', 'Hair.10'] },
      { kind: 'tail', prefix: 'tail', names: ['tail_01', 'tail_02'] },
    ]);
  });
});

/** A shoulder at the origin with an arm of 0.3 + 0.25 hanging to the viewer's left. */
function armRig() {
  const root = new THREE.Group();
  const hips = new THREE.Bone();
  hips.name = 'Hips';
  const upper = new THREE.Bone();
  upper.name = 'RightUpperArm';
  upper.position.set(-0.2, 1, 0);
  const lower = new THREE.Bone();
  lower.name = 'RightLowerArm';
  lower.position.set(-0.3, 0, 0);
  const hand = new THREE.Bone();
  hand.name = 'RightHand';
  hand.position.set(-0.25, 0, 0);
  root.add(hips);
  hips.add(upper);
  upper.add(lower);
  lower.add(hand);
  const rig = buildRig(root);
  return { root, rig, arm: rig.viewerLeftArm! };
}

describe('two-bone solver', () => {
  it('finds the viewer-left arm by its rest side', () => {
    const { rig } = armRig();
    expect(rig.viewerLeftArm?.side).toBe('right');
    expect(rig.viewerRightArm).toBeNull();
    expect(rig.viewerLeftArm?.upperLength).toBeCloseTo(0.3);
  });

  it('puts the hand on a reachable target', () => {
    const { rig, arm } = armRig();
    const target = new THREE.Vector3(-0.5, 0.8, 0.2);
    solveTwoBone(rig, arm, target, new THREE.Vector3(-0.2, 0, -1));
    arm.hand.updateMatrixWorld(true);
    expect(arm.hand.getWorldPosition(new THREE.Vector3()).distanceTo(target)).toBeLessThan(1e-4);
  });

  it('approaches a target beyond reach without ever snapping straight', () => {
    const { rig, arm } = armRig();
    const shoulder = new THREE.Vector3(-0.2, 1, 0);
    const full = 0.55;
    let prevReach = 0;
    let prevHand: THREE.Vector3 | null = null;
    let prevFraction = 0;
    for (let d = 0.35; d < 1.6; d += 0.01) {
      const target = shoulder
        .clone()
        .add(new THREE.Vector3(-d, 0, 0.3 * d).normalize().multiplyScalar(d));
      const fraction = solveTwoBone(rig, arm, target, new THREE.Vector3(-0.2, 0.2, -1));
      arm.hand.updateMatrixWorld(true);
      const hand = arm.hand.getWorldPosition(new THREE.Vector3());
      const reach = hand.distanceTo(shoulder);
      expect(reach).toBeGreaterThanOrEqual(prevReach - 1e-6);
      expect(reach).toBeLessThan(full * 0.988);
      expect(fraction).toBeGreaterThanOrEqual(prevFraction - 1e-9);
      if (prevHand) expect(hand.distanceTo(prevHand)).toBeLessThan(0.02);
      prevReach = reach;
      prevHand = hand;
      prevFraction = fraction;
    }
    // Still bent at the far end: the elbow stays off the shoulder-hand line.
    const elbow = arm.lower.getWorldPosition(new THREE.Vector3());
    const line = new THREE.Line3(shoulder, prevHand!);
    expect(
      line.closestPointToPoint(elbow, true, new THREE.Vector3()).distanceTo(elbow),
    ).toBeGreaterThan(0.005);
  });

  it('answers 0 for a degenerate arm', () => {
    const { rig, arm } = armRig();
    arm.lower.position.set(0, 0, 0);
    rig.rest.get(arm.lower)!.p.set(0, 0, 0);
    expect(solveTwoBone(rig, arm, new THREE.Vector3(1, 1, 1), new THREE.Vector3())).toBe(0);
  });

  it('rotates a bone in the character frame whatever its own axes', () => {
    const { root, rig, arm } = armRig();
    arm.upper.rotation.set(0.4, 1.1, -0.3);
    rig.rest.get(arm.upper)!.q.copy(arm.upper.quaternion);
    root.rotation.y = Math.PI / 2;
    root.updateMatrixWorld(true);
    const before = arm.hand.getWorldPosition(new THREE.Vector3());
    const pivot = arm.upper.getWorldPosition(new THREE.Vector3());
    characterSpaceRotator.apply(rig, root, arm.upper, 0, 0.5, 0);
    root.updateMatrixWorld(true);
    const after = arm.hand.getWorldPosition(new THREE.Vector3());
    // A yaw in the character frame is a turn about the world's up axis here.
    expect(after.y).toBeCloseTo(before.y, 5);
    expect(after.distanceTo(pivot)).toBeCloseTo(before.distanceTo(pivot), 5);
    expect(after.distanceTo(before)).toBeGreaterThan(0.05);
  });
});

/** A small GLB: one textured-less mesh with a material. */
async function tinyGlb(): Promise<Uint8Array> {
  const doc = new Document();
  const buf = doc.createBuffer();
  const pos = doc
    .createAccessor()
    .setType('VEC3')
    .setArray(new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0]))
    .setBuffer(buf);
  const prim = doc
    .createPrimitive()
    .setAttribute('POSITION', pos)
    .setMaterial(doc.createMaterial('body').setBaseColorFactor([1, 0.8, 0.2, 1]));
  const mesh = doc.createMesh('m').addPrimitive(prim);
  doc.createScene().addChild(doc.createNode('n').setMesh(mesh));
  return new NodeIO().writeBinary(doc);
}

describe('loading', () => {
  afterEach(() => vi.restoreAllMocks());

  async function serve() {
    const bytes = await tinyGlb();
    vi.spyOn(globalThis, 'fetch').mockImplementation(
      async () => new Response(bytes as Uint8Array<ArrayBuffer>),
    );
    return bytes;
  }

  it('loads, tunes the materials and builds the rig', async () => {
    await serve();
    const { gltf, rig } = await loadGlb('/x.glb');
    const mat = (gltf.scene.getObjectByName('n') as THREE.Mesh)
      .material as THREE.MeshStandardMaterial;
    expect(mat.roughness).toBeGreaterThanOrEqual(0.84);
    expect(mat.emissive.r).toBeGreaterThan(0);
    expect(rig.allBones).toEqual([]);
  });

  it('refuses before fetching when already cancelled', async () => {
    const bytes = await serve();
    await expect(loadGlb('/x.glb', { isCancelled: () => true })).rejects.toThrow(
      'GLB load cancelled',
    );
    expect(bytes.byteLength).toBeGreaterThan(0);
    expect(globalThis.fetch).not.toHaveBeenCalled();
  });

  it('frees everything it parsed when cancelled during the load', async () => {
    await serve();
    let cancel = false;
    const owned: { dispose: string; freed: boolean }[] = [];
    const parse = GLTFLoader.prototype.parseAsync;
    let scene: THREE.Object3D | null = null;
    vi.spyOn(GLTFLoader.prototype, 'parseAsync').mockImplementation(async function (
      this: GLTFLoader,
      ...args: Parameters<GLTFLoader['parseAsync']>
    ) {
      const g = await parse.apply(this, args);
      scene = g.scene;
      g.scene.traverse((o: THREE.Object3D) => {
        const mesh = o as THREE.Mesh;
        if (!mesh.isMesh) return;
        for (const x of [mesh.geometry, mesh.material as THREE.Material]) {
          const rec = { dispose: x.type, freed: false };
          owned.push(rec);
          x.addEventListener('dispose', () => void (rec.freed = true));
        }
      });
      cancel = true; // the user switched away while the file was read
      return g;
    });
    await expect(loadGlb('/x.glb', { isCancelled: () => cancel })).rejects.toThrow(
      'GLB load cancelled after fetch',
    );
    expect(owned.length).toBe(2);
    expect(owned.filter((o) => !o.freed)).toEqual([]);
    expect(scene!.children).toHaveLength(0);
  });

  it('refuses a body over the size cap', async () => {
    await serve();
    await expect(loadGlb('/x.glb', { maxBytes: 16 })).rejects.toThrow(/larger than 16 bytes/);
  });
});

describe('disposal', () => {
  it('disposes geometries, materials and maps once and empties the scene', () => {
    const scene = new THREE.Group();
    const tex = new THREE.Texture();
    const mat = new THREE.MeshStandardMaterial({ map: tex, emissiveMap: tex });
    const geo = new THREE.BoxGeometry();
    scene.add(new THREE.Mesh(geo, mat), new THREE.Mesh(geo, [mat]));
    const events: string[] = [];
    tex.addEventListener('dispose', () => events.push('tex'));
    mat.addEventListener('dispose', () => events.push('mat'));
    geo.addEventListener('dispose', () => events.push('geo'));
    disposeScene(scene);
    expect(events.sort()).toEqual(['geo', 'mat', 'tex']);
    expect(scene.children).toHaveLength(0);
  });
});
