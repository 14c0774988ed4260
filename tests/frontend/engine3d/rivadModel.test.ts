// @vitest-environment node
// The generated rivad model: everything the character needs is in the file by name, and the
// character refuses a model that lacks any of it.
import { beforeAll, describe, expect, it } from 'vitest';
import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { type Document, NodeIO } from '@gltf-transform/core';
import { ALL_EXTENSIONS } from '@gltf-transform/extensions';
import { MeshoptDecoder, MeshoptEncoder } from 'meshoptimizer';
import sharp from 'sharp';
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { MeshoptDecoder as ThreeMeshopt } from 'three/examples/jsm/libs/meshopt_decoder.module.js';
import { buildRig } from '../../../frontend/src/engine3d/glbCharacter3d';
import { RIVAD_MORPHS as MORPHS, findRivadParts } from '../../../frontend/src/engine3d/rivadRig';

const JOINTS = [
  'hips',
  'spine',
  'chest',
  'neck',
  'head',
  ...['left', 'right'].flatMap((s) =>
    [
      'Shoulder',
      'UpperArm',
      'LowerArm',
      'Hand',
      'UpperLeg',
      'LowerLeg',
      'Foot',
      'DigitInner',
      'DigitMiddle',
      'DigitOuter',
      'DigitInnerDistal',
      'DigitMiddleDistal',
      'DigitOuterDistal',
    ].map((p) => s + p),
  ),
];
const MARKERS = ['left', 'right'].flatMap((s) => [
  `${s}DigitInnerTip`,
  `${s}DigitMiddleTip`,
  `${s}DigitOuterTip`,
  `${s}PalmContact`,
  `${s}KeyContact`,
]);

let dir = '';
let io: NodeIO;
let glb: Uint8Array;

beforeAll(async () => {
  dir = await mkdtemp(path.join(tmpdir(), 'rivad-'));
  // @ts-expect-error: the generator is a plain script
  const { generate } = await import('../../../tools/rivad/gen_rivad.mjs');
  await generate(dir);
  await MeshoptDecoder.ready;
  io = new NodeIO()
    .registerExtensions(ALL_EXTENSIONS)
    .registerDependencies({ 'meshopt.decoder': MeshoptDecoder, 'meshopt.encoder': MeshoptEncoder });
  glb = new Uint8Array(await readFile(path.join(dir, 'rivad.glb')));
}, 60_000);

describe('the rivad file', () => {
  it('holds the body, its 31 joints, the markers, the morphs, the attributes and WebP textures', async () => {
    const doc = await io.readBinary(glb);
    const root = doc.getRoot();
    expect(
      root
        .listExtensionsRequired()
        .map((e) => e.extensionName)
        .sort(),
    ).toEqual(['EXT_meshopt_compression', 'EXT_texture_webp', 'KHR_mesh_quantization']);
    const names = root.listNodes().map((n) => n.getName());
    expect(names).toEqual(expect.arrayContaining([...JOINTS, ...MARKERS, 'RivadBody']));
    expect(names).toHaveLength(42);
    const body = root.listNodes().find((n) => n.getName() === 'RivadBody')!;
    const joints = body
      .getSkin()!
      .listJoints()
      .map((n) => n.getName());
    expect(joints.sort()).toEqual([...JOINTS].sort());
    const mesh = body.getMesh()!;
    expect(mesh.getExtras()).toEqual({ targetNames: [...MORPHS] });
    const prims = mesh.listPrimitives();
    expect(prims).toHaveLength(2);
    expect(new Set(prims.map((p) => p.getMaterial()))).toHaveProperty('size', 2);
    for (const p of prims) {
      for (const a of [
        'COLOR_0',
        '_rivad_fist_color',
        '_rivad_wrist_tint',
        'JOINTS_0',
        'WEIGHTS_0',
      ])
        expect(p.getAttribute(a), a).not.toBeNull();
      expect(p.listTargets().map((t) => t.getName())).toEqual(MORPHS);
      // Quantised: positions are stored as integers.
      expect(p.getAttribute('POSITION')!.getComponentType()).not.toBe(5126);
    }
    const belly = prims.find(
      (p) => p.getMaterial()!.getBaseColorTextureInfo()!.getTexCoord() === 1,
    );
    expect(belly?.getAttribute('TEXCOORD_1')).toBeTruthy();
    const textures = root.listTextures();
    expect(textures).toHaveLength(3);
    expect(textures.every((t) => t.getMimeType() === 'image/webp')).toBe(true);
    expect(root.listAnimations()).toHaveLength(0);
  });

  it.each([
    ['rivad_eye_iris.webp', 640, 320],
    ['rivad_eye_layers.webp', 640, 640],
    ['rivad_eye_depth.webp', 384, 192],
    ['rivad_eye_normals.webp', 256, 128],
    ['rivad_stance_wrist.webp', 512, 512],
  ])('companion %s is %dx%d WebP', async (name, w, h) => {
    const meta = await sharp(await readFile(path.join(dir, name))).metadata();
    expect([meta.format, meta.width, meta.height]).toEqual(['webp', w, h]);
  });

  it('is made the same way every time', async () => {
    const again = await mkdtemp(path.join(tmpdir(), 'rivad-'));
    // @ts-expect-error: the generator is a plain script
    const { generate } = await import('../../../tools/rivad/gen_rivad.mjs');
    await generate(again);
    expect(Buffer.compare(await readFile(path.join(again, 'rivad.glb')), Buffer.from(glb))).toBe(0);
  }, 60_000);
});

/** The file without textures (node has no image decoder), changed by `edit`, as three.js reads it. */
async function threeScene(edit: (doc: Document) => void): Promise<THREE.Object3D> {
  const doc = await io.readBinary(glb);
  for (const t of doc.getRoot().listTextures()) t.dispose();
  // Written back plain: the compression is the file's, not what is checked here.
  for (const e of doc.getRoot().listExtensionsUsed())
    if (e.extensionName === 'EXT_meshopt_compression') e.dispose();
  const buffer = doc.createBuffer();
  for (const a of doc.getRoot().listAccessors()) a.setBuffer(buffer);
  for (const b of doc.getRoot().listBuffers()) if (b !== buffer) b.dispose();
  edit(doc);
  const bytes = await io.writeBinary(doc);
  await ThreeMeshopt.ready;
  const loader = new GLTFLoader().setMeshoptDecoder(ThreeMeshopt);
  const buf = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  return (await loader.parseAsync(buf as ArrayBuffer, '')).scene;
}

/** The node stays in the skeleton under a name that means nothing. */
const removeNode = (name: string) => (doc: Document) => {
  doc
    .getRoot()
    .listNodes()
    .find((n) => n.getName() === name)!
    .setName('unnamed_7');
};

describe('the rig check', () => {
  it('finds both hands, their digits, contacts and the belly in the generated model', async () => {
    const scene = await threeScene(() => {});
    const parts = findRivadParts(scene, buildRig(scene));
    expect(parts.mouseHand.arm.side).toBe('right');
    expect(parts.keyboardHand.arm.side).toBe('left');
    expect(parts.mouseHand.digits.Inner.tip.name).toBe('rightDigitInnerTip');
    expect(parts.body).toHaveLength(2);
    // The model fits the eye centres the face is drawn around: both sit on the head's front.
    const box = new THREE.Box3().setFromObject(scene);
    expect(box.max.y).toBeGreaterThan(1.95);
    expect(box.max.y).toBeLessThan(2.2);
  });

  it.each([
    ['rightUpperArm', 'Missing viewer arm chains in Rivad GLB'],
    ['leftLowerArm', 'Missing viewer arm chains in Rivad GLB'],
    ['leftHand', 'Missing viewer arm chains in Rivad GLB'],
    ...['Inner', 'Middle', 'Outer'].flatMap((d) => [
      [`leftDigit${d}`, 'Rivad digit rig incomplete'],
      [`rightDigit${d}Distal`, 'Rivad digit rig incomplete'],
      [`rightDigit${d}Tip`, 'Missing Rivad digit tip marker'],
    ]),
    ['leftKeyContact', 'Rivad digit rig incomplete'],
    ['rightPalmContact', 'Missing palm contact node rightPalmContact'],
    ['leftPalmContact', 'Missing palm contact node leftPalmContact'],
  ])('a model without %s fails with "%s"', async (name, message) => {
    const scene = await threeScene(removeNode(name));
    expect(() => findRivadParts(scene, buildRig(scene))).toThrow(message);
  });

  it('a model without the belly surface fails', async () => {
    const scene = await threeScene((doc) => {
      for (const p of doc.getRoot().listMeshes()[0]!.listPrimitives())
        p.setAttribute('TEXCOORD_1', null);
    });
    expect(() => findRivadParts(scene, buildRig(scene))).toThrow('Missing belly contact surface');
  });
});
