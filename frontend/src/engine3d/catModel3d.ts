// The seated procedural cat: one revolved body-and-head surface, ears, face features laid on the
// head, arms and plush paws, hind paws and a tail. Built from the cat record's contour; the engine
// poses it every frame.

import * as THREE from 'three';
import type { ResolvedContour } from '../models/catModel';
import {
  CROWN_Y,
  HEAD_Y,
  RUFF_Y,
  RadiusTable,
  TAIL_SETS,
  armRadius,
  bodyProfile,
  cheekTufts,
  contourKey,
  earMount,
  faceLayout,
  neckRuffTufts,
  ruffRest,
  sinkWeight,
  spineWeight,
  surfaceDepth,
  tailRadius,
  type EarMount,
  type FaceLayout,
} from './catShape';
import { createEyeMaterial } from './eyes';
import { FurSystem } from './furShader';
import { type PlushFur, PlushShells } from './plushFur3d';
import { Tube, clamp } from './motion';
import {
  bodyGeometry,
  earGeometry,
  pawGeometry,
  radialTexture,
  tuftGeometry,
} from './catGeometry3d';

export type Side = -1 | 1;

export interface Arm {
  side: Side;
  tube: Tube;
  mesh: THREE.Mesh;
  paw: THREE.Group;
  shoulder: THREE.Vector3;
  hand: THREE.Vector3;
  /** How far the paw lifts off the hand point (for strikes), in cat units. */
  lift: number;
  /** 0 tucked, 1 reaching. */
  reach: number;
}

export class CatModel {
  readonly root = new THREE.Group();
  readonly fur = new FurSystem();
  readonly headMount = new THREE.Group();
  readonly face = new THREE.Group();
  readonly ears: THREE.Mesh[] = [];
  readonly eyes: THREE.Mesh[] = [];
  readonly eyeMaterials = [createEyeMaterial(-1), createEyeMaterial(1)];
  readonly closedArcs: THREE.Mesh[] = [];
  readonly happyArcs: THREE.Mesh[] = [];
  readonly squintArcs: THREE.Mesh[] = [];
  readonly blush: THREE.Mesh[] = [];
  /** The closed mouth line and blep, shown while the mouth is shut. */
  readonly closedMouth: THREE.Object3D[] = [];
  /** The open mouths of a yawn and of a yowl, and the licking tongue (built with the face). */
  readonly openMouths: Record<'yawn' | 'yowl', THREE.Group> = {
    yawn: new THREE.Group(),
    yowl: new THREE.Group(),
  };
  private readonly mouthMaterials = {
    yawn: {
      inside: new THREE.MeshBasicMaterial({ color: '#6d2c3e' }),
      tongue: new THREE.MeshBasicMaterial({ color: '#ff9bb3' }),
    },
    yowl: {
      inside: new THREE.MeshBasicMaterial({ color: '#632234' }),
      tongue: new THREE.MeshBasicMaterial({ color: '#ff8fa8' }),
    },
  };
  readonly tongue = new THREE.Mesh(
    new THREE.CircleGeometry(0.04, 18),
    new THREE.MeshBasicMaterial({ color: '#ff9bb3' }),
  );
  readonly arms: Arm[];
  readonly tail: THREE.Mesh;
  readonly shadow: THREE.Mesh;
  readonly faceMaterials = {
    lid: new THREE.MeshBasicMaterial({ color: '#d4f044' }),
    nose: new THREE.MeshBasicMaterial({ color: '#ee8e9e', side: THREE.DoubleSide }),
    mouth: new THREE.MeshBasicMaterial({ color: '#5c524c' }),
    whisker: new THREE.MeshBasicMaterial({ color: '#d4d8e0', transparent: true, opacity: 0.62 }),
    brow: new THREE.MeshBasicMaterial({ color: '#4a3d35' }),
    blep: new THREE.MeshBasicMaterial({ color: '#f489a0', side: THREE.DoubleSide }),
    blush: new THREE.MeshBasicMaterial({
      color: '#f4889e',
      transparent: true,
      opacity: 0,
      depthWrite: false,
    }),
    toe: new THREE.MeshBasicMaterial({ color: '#bdb5aa', side: THREE.DoubleSide }),
  };
  contour: ResolvedContour | null = null;
  radii!: RadiusTable;
  layout!: FaceLayout;
  tailPlume = false;
  tailFluffy = false;
  tailHidden = false;
  eyeliner = false;
  private key = '';
  private readonly shapeListeners = new Set<() => void>();
  readonly body: THREE.Mesh;
  /** A yuumi face's cheek fluff, on the head; hidden for other faces. */
  readonly cheekTuftsMesh: THREE.Mesh;
  /** A yuumi face's chest ruff, on its own mount that follows the neck; hidden for other faces. */
  readonly neckRuffMesh: THREE.Mesh;
  readonly ruffMount = new THREE.Group();
  private readonly earMaterials: THREE.ShaderMaterial[];
  private readonly tailTube: Tube;
  /** Plush fur as last set; null while it is off. */
  private plush: PlushFur | null = null;
  private readonly plushShells = new PlushShells((kind, fraction, side) =>
    this.fur.createPlushShellMaterial(kind, fraction, side),
  );
  /** The palette's toe colour, shown unless plush fur brings its own. */
  private paletteToe = '#bdb5aa';
  readonly hindPaws: THREE.Mesh[] = [];
  private readonly pawGeo = pawGeometry();
  private readonly blushTexture = radialTexture([
    [0, 1],
    [0.55, 0.52],
    [1, 0],
  ]);
  private readonly tailPoints: THREE.Vector3[] = TAIL_SETS.classic!.map(
    (p) => new THREE.Vector3(...p),
  );
  private readonly tailCurve = new THREE.CatmullRomCurve3(
    this.tailPoints,
    false,
    'catmullrom',
    0.5,
  );
  /** Cubic Bézier control points per arm, reused every frame. */
  private readonly ctrl = [0, 1, 2, 3].map(() => new THREE.Vector3());

  constructor() {
    this.root.position.set(0.02, 0, -0.02);
    this.root.scale.setScalar(0.9);
    this.body = new THREE.Mesh(new THREE.BufferGeometry(), this.fur.createMaterial('CAT_BODY'));
    this.root.add(this.body);
    this.headMount.position.set(0, HEAD_Y, 0);
    this.root.add(this.headMount);
    this.headMount.add(this.face);
    // Both ride their mounts, so the coat's body bend is not applied to them again.
    this.cheekTuftsMesh = new THREE.Mesh(
      new THREE.BufferGeometry(),
      this.fur.createMaterial('CAT_BODY', 1, true),
    );
    this.cheekTuftsMesh.visible = false;
    this.headMount.add(this.cheekTuftsMesh);
    this.neckRuffMesh = new THREE.Mesh(
      new THREE.BufferGeometry(),
      this.fur.createMaterial('CAT_BODY', 1, true),
    );
    this.neckRuffMesh.visible = false;
    this.ruffMount.position.y = RUFF_Y;
    this.ruffMount.add(this.neckRuffMesh);
    this.root.add(this.ruffMount);
    this.earMaterials = [this.fur.createMaterial('EAR', -1), this.fur.createMaterial('EAR', 1)];
    this.tailTube = new Tube(28, 14, (t, out) => this.tailCurve.getPoint(t, out), 0.09, true);
    this.tail = new THREE.Mesh(this.tailTube.geometry, this.fur.createMaterial('TAIL'));
    this.root.add(this.tail);
    this.arms = ([-1, 1] as Side[]).map((side) => this.makeArm(side));
    for (const side of [-1, 1] as Side[]) {
      const m = new THREE.Mesh(this.pawGeo, this.fur.createMaterial('PAW'));
      m.scale.set(0.185, 0.11, 0.165);
      m.position.set(side * 0.56, 0.065, 0.34);
      m.rotation.y = side * 0.24;
      this.hindPaws.push(m);
      this.root.add(m);
    }
    const shadowTex = radialTexture([
      [0, 0.5],
      [0.55, 0.22],
      [1, 0],
    ]);
    this.shadow = new THREE.Mesh(
      new THREE.PlaneGeometry(2.15, 1.75),
      new THREE.MeshBasicMaterial({
        color: 0x000000,
        map: shadowTex,
        transparent: true,
        opacity: 0.78,
        depthWrite: false,
      }),
    );
    this.shadow.rotation.x = -Math.PI / 2;
    this.shadow.position.set(0.02, 0.003, 0.02);
    this.shadow.renderOrder = -1;
  }

  private makeArm(side: Side): Arm {
    const arm: Arm = {
      side,
      shoulder: new THREE.Vector3(),
      hand: new THREE.Vector3(),
      lift: 0,
      reach: 0,
      tube: null as unknown as Tube,
      mesh: null as unknown as THREE.Mesh,
      paw: new THREE.Group(),
    };
    arm.tube = new Tube(20, 12, (t, out) => this.armPoint(arm, t, out), armRadius);
    arm.mesh = new THREE.Mesh(arm.tube.geometry, this.fur.createMaterial('ARM', side));
    arm.mesh.renderOrder = 2;
    const paw = new THREE.Mesh(this.pawGeo, this.fur.createMaterial('PAW'));
    paw.scale.set(0.138, 0.092, 0.128);
    arm.paw.add(paw);
    for (const x of [-0.28, 0.28]) {
      const toe = new THREE.Mesh(new THREE.PlaneGeometry(0.024, 0.28), this.faceMaterials.toe);
      toe.position.set(x * 0.138, 0.68 * 0.092 * 0.7, 0.7 * 0.128);
      toe.rotation.x = -0.9;
      arm.paw.add(toe);
    }
    this.root.add(arm.mesh, arm.paw);
    return arm;
  }

  /** A point on an arm: a cubic Bézier from the shoulder to the hand, bowed outward and forward. */
  armPoint(arm: Arm, t: number, out: THREE.Vector3): THREE.Vector3 {
    const [p0, p1, p2, p3] = this.ctrl as [
      THREE.Vector3,
      THREE.Vector3,
      THREE.Vector3,
      THREE.Vector3,
    ];
    p0.copy(arm.shoulder);
    p3.copy(arm.hand);
    p1.lerpVectors(p0, p3, 0.36);
    p2.lerpVectors(p0, p3, 0.72);
    const bow = 0.06 + 0.04 * arm.reach;
    p1.x += arm.side * bow;
    p1.z += 0.1;
    p2.x += arm.side * bow * 0.5;
    p2.z += 0.06;
    p2.y += 0.05 * arm.reach;
    const u = 1 - t;
    return out
      .copy(p0)
      .multiplyScalar(u * u * u)
      .addScaledVector(p1, 3 * u * u * t)
      .addScaledVector(p2, 3 * u * t * t)
      .addScaledVector(p3, t * t * t);
  }

  /** The resting hand for an arm, in cat space. */
  restHand(side: Side, out = new THREE.Vector3()): THREE.Vector3 {
    const c = this.contour?.bodyChubbiness ?? 1;
    return out.set(side * 0.24 * c, 0.16, 0.56 * c);
  }

  /** Rebuilds the geometry when the contour changed beyond the third decimal; true when it did. */
  /** A cat leaning in from a screen edge shows no tail and, further in, no hind paws. */
  showForPeek(peek: number): void {
    this.tail.visible = !this.tailHidden && peek < 0.5;
    for (const m of this.hindPaws) m.visible = peek < 0.3;
  }

  /**
   * Calls `fn` each time a new contour rebuilds the meshes (the ears are new meshes then, with
   * the fur's own materials); answers the call that stops it.
   */
  onShapeRebuilt(fn: () => void): () => void {
    this.shapeListeners.add(fn);
    return () => this.shapeListeners.delete(fn);
  }

  applyContour(
    c: ResolvedContour,
    tail: { fluffy: boolean; hidden: boolean; plume: boolean },
    eyeliner: boolean,
  ): boolean {
    this.tailFluffy = tail.fluffy;
    this.tailPlume = tail.plume;
    this.tailHidden = tail.hidden;
    this.tail.visible = !tail.hidden;
    const key = `${contourKey(c)}|${eyeliner}`;
    this.contour = c;
    if (key === this.key) return false;
    this.key = key;
    this.eyeliner = eyeliner;
    this.radii = new RadiusTable(bodyProfile(c));
    this.layout = faceLayout(c, eyeliner);

    this.body.geometry.dispose();
    this.body.geometry = bodyGeometry(c);

    for (const arm of this.arms) {
      arm.shoulder.set(arm.side * 0.35 * c.bodyChubbiness, 0.86, 0.38 * c.bodyChubbiness);
      this.restHand(arm.side, arm.hand);
    }
    this.buildTufts(c);
    this.buildEars(c);
    this.plushShells.fit(this.plush !== null, this.body, this.ears);
    this.buildFace(c);
    const set = tail.plume ? TAIL_SETS.plume! : TAIL_SETS.classic!;
    set.forEach((p, i) => this.tailPoints[i]!.set(...p));
    this.updateTail();
    for (const fn of [...this.shapeListeners]) fn();
    return true;
  }

  private disposeChildren(group: THREE.Object3D): void {
    for (const child of [...group.children]) {
      group.remove(child);
      child.traverse((o) => {
        if ((o as THREE.Mesh).geometry && o !== this.body) (o as THREE.Mesh).geometry.dispose();
      });
    }
  }

  /** The yuumi face's cheek tufts and chest ruff; other faces hide them. */
  private buildTufts(c: ResolvedContour): void {
    const yuumi = c.faceShape === 'yuumi';
    this.cheekTuftsMesh.visible = this.neckRuffMesh.visible = yuumi;
    this.cheekTuftsMesh.geometry.dispose();
    this.neckRuffMesh.geometry.dispose();
    if (!yuumi) {
      this.cheekTuftsMesh.geometry = new THREE.BufferGeometry();
      this.neckRuffMesh.geometry = new THREE.BufferGeometry();
      return;
    }
    this.cheekTuftsMesh.geometry = tuftGeometry(cheekTufts(c.headWidth), (x, y, z) => [
      x,
      y + HEAD_Y,
      z,
    ]);
    this.neckRuffMesh.geometry = tuftGeometry(
      neckRuffTufts(c.headWidth, c.bodyChubbiness),
      ruffRest,
    );
  }

  /**
   * Places the ruff on the bent, squashed body: at its height with the body's bend, tilted with
   * the spine's lean and turned with a little of the head.
   */
  placeRuff(bendX: number, bendZ: number, squash: number, yaw: number): void {
    const w = spineWeight(RUFF_Y);
    const slope = (spineWeight(RUFF_Y + 0.01) - spineWeight(RUFF_Y - 0.01)) / 0.02;
    this.ruffMount.position.set(bendX * w, RUFF_Y * (1 - squash * sinkWeight(RUFF_Y)), bendZ * w);
    this.ruffMount.rotation.set(
      0,
      0.22 * yaw,
      clamp(-Math.atan(bendX * slope) * 0.42, -0.14, 0.14),
      'YXZ',
    );
  }

  private buildEars(c: ResolvedContour): void {
    for (const e of this.ears) {
      this.headMount.remove(e);
      e.geometry.dispose();
    }
    this.ears.length = 0;
    const mount = earMount(c);
    if (!mount) return;
    this.fur.setInnerStyle(mount.innerStyle);
    const geo = earGeometry(c.earShape);
    for (const side of [-1, 1] as Side[]) {
      const ear = new THREE.Mesh(
        side < 0 ? geo : geo.clone(),
        this.earMaterials[side < 0 ? 0 : 1]!,
      );
      this.placeEar(ear, mount, side);
      ear.userData.mount = mount;
      ear.userData.side = side;
      this.headMount.add(ear);
      this.ears.push(ear);
    }
  }

  placeEar(ear: THREE.Mesh, m: EarMount, side: Side, extraTilt = 0, extraPitch = 0): void {
    ear.position.set(side * m.x, m.y, m.z);
    ear.scale.set(m.scale, m.scale * 1.04, m.scale * m.depth);
    ear.rotation.set(m.restPitch + extraPitch, 0, -side * (m.tilt + extraTilt), 'YXZ');
  }

  /** Head-local point on the face at (x, y), lifted off the surface. */
  onFace(x: number, y: number, lift: number, out = new THREE.Vector3()): THREE.Vector3 {
    return out.set(x, y, surfaceDepth(this.radii, this.contour?.jawSquareness ?? 0, x, y) + lift);
  }

  private facePatch(
    cx: number,
    cy: number,
    rx: number,
    ry: number,
    lift: number,
    segs: number,
  ): THREE.BufferGeometry {
    const g = new THREE.PlaneGeometry(2, 2, segs, segs);
    const p = g.attributes.position as THREE.BufferAttribute;
    const v = new THREE.Vector3();
    for (let i = 0; i < p.count; i++) {
      this.onFace(cx + p.getX(i) * rx, cy + p.getY(i) * ry, lift, v);
      p.setXYZ(i, v.x, v.y, v.z);
    }
    g.computeVertexNormals();
    return g;
  }

  private faceTube(
    fn: (t: number) => [number, number],
    radius: ((t: number) => number) | number,
    lift: number,
    segs = 16,
  ): THREE.BufferGeometry {
    const tube = new Tube(
      segs,
      6,
      (t, out) => {
        const [x, y] = fn(t);
        return this.onFace(x, y, lift, out);
      },
      radius,
    );
    return tube.geometry;
  }

  /** The yawning or yowling mouth: a dark oval with its tongue, scaled open per frame. */
  private buildOpenMouths(L: FaceLayout): void {
    for (const kind of ['yawn', 'yowl'] as const) {
      const g = this.openMouths[kind];
      const m = this.mouthMaterials[kind];
      const hole = new THREE.Mesh(new THREE.CircleGeometry(0.075, 24), m.inside);
      hole.scale.y = 0.8;
      const t = new THREE.Mesh(new THREE.CircleGeometry(0.046, 18), m.tongue);
      t.scale.y = 0.55;
      t.position.set(0, -0.03, 0.002);
      g.add(hole, t);
      g.position.copy(this.onFace(0, L.mouthY - 0.034, 0.03));
      g.rotation.x = -0.22;
      g.renderOrder = 12;
      g.visible = false;
      this.face.add(g);
    }
    this.tongue.renderOrder = 13;
    this.tongue.visible = false;
    this.face.add(this.tongue);
  }

  /** Opens the mouth for a yawn or a yowl at the given size, or shows the closed mouth. */
  setMouth(open: 'yawn' | 'yowl' | null, sx: number, sy: number, closedShown: boolean): void {
    for (const kind of ['yawn', 'yowl'] as const) {
      const g = this.openMouths[kind];
      g.visible = open === kind;
      if (g.visible) g.scale.set(sx, sy, 1);
    }
    for (const m of this.closedMouth) m.visible = closedShown;
  }

  /** Shows the tongue at head-local (x, y), lifted off the face, or hides it (null). */
  setTongue(at: { x: number; y: number; lift: number; sx: number; sy: number } | null): void {
    this.tongue.visible = at !== null;
    if (!at) return;
    this.onFace(at.x, at.y, at.lift, this.tongue.position);
    this.tongue.rotation.x = -0.22;
    this.tongue.scale.set(at.sx, at.sy, 1);
  }

  /** The face's features for a contour, in their drawing order. */
  private buildFace(c: ResolvedContour): void {
    this.clearFace();
    this.buildEyes(c);
    this.buildNose(c);
    this.buildMouth(c);
    this.buildWhiskers(c);
    this.buildBrows(c);
    this.buildOpenMouths(this.layout);
  }

  /** Frees the features of the last contour; the tongue is kept. */
  private clearFace(): void {
    this.face.remove(this.tongue);
    this.disposeChildren(this.face);
    this.openMouths.yawn.clear();
    this.openMouths.yowl.clear();
    this.eyes.length =
      this.closedArcs.length =
      this.happyArcs.length =
      this.squintArcs.length =
      this.blush.length =
      this.closedMouth.length =
        0;
  }

  /** Per eye: the eye, its closed, squinting and happy arcs (hidden) and the blush (hidden). */
  private buildEyes(c: ResolvedContour): void {
    const L = this.layout;
    const e = c.eyeScale;
    const s = c.headWidth;
    for (const side of [-1, 1] as Side[]) {
      const cx = side * L.eyeX,
        cy = L.eyeY;
      const eye = new THREE.Mesh(
        this.facePatch(cx, cy, L.eyeRx, L.eyeRy, 0.024, 20),
        this.eyeMaterials[side < 0 ? 0 : 1]!,
      );
      eye.renderOrder = 10;
      this.face.add(eye);
      this.eyes.push(eye);
      const span = 0.132 * e;
      const closed = new THREE.Mesh(
        this.faceTube(
          (t) => [cx + (t * 2 - 1) * span, cy - 0.042 * e * Math.sin(Math.PI * t)],
          (t) => 0.012 + 0.005 * Math.sin(Math.PI * t),
          0.028,
        ),
        this.faceMaterials.lid,
      );
      const squint = new THREE.Mesh(
        this.faceTube(
          (t) => [
            cx + (t * 2 - 1) * span,
            cy - 0.012 * e * Math.sin(Math.PI * t) - 0.016 * e * (t * 2 - 1) * side,
          ],
          (t) => 0.011 + 0.004 * Math.sin(Math.PI * t),
          0.028,
        ),
        this.faceMaterials.lid,
      );
      const hs = 0.128 * e;
      const happy = new THREE.Mesh(
        this.faceTube(
          (t) => [cx + (t * 2 - 1) * hs, cy - 0.014 + 0.05 * e * Math.sin(Math.PI * t)],
          (t) => 0.012 + 0.005 * Math.sin(Math.PI * t),
          0.028,
        ),
        this.faceMaterials.lid,
      );
      for (const [m, list] of [
        [closed, this.closedArcs],
        [squint, this.squintArcs],
        [happy, this.happyArcs],
      ] as const) {
        m.visible = false;
        m.renderOrder = 11;
        this.face.add(m);
        list.push(m);
      }
      const bl = new THREE.Mesh(
        this.facePatch(
          cx + side * 0.06 * s,
          cy - 0.155,
          0.1 * c.blushScale,
          0.056 * c.blushScale,
          0.016,
          4,
        ),
        this.faceMaterials.blush,
      );
      this.faceMaterials.blush.map = this.blushTexture;
      bl.renderOrder = 9;
      bl.visible = false;
      this.face.add(bl);
      this.blush.push(bl);
    }
  }

  private buildNose(c: ResolvedContour): void {
    const L = this.layout;
    if (c.noseShape !== 'none') {
      const k = clamp(c.noseScale, 0.45, 1.9);
      const shape = new THREE.Shape();
      if (c.noseShape === 'round' || c.noseShape === 'small') {
        const [rx, ry] = c.noseShape === 'round' ? [0.042, 0.032] : [0.025, 0.019];
        shape.absellipse(0, 0, rx, ry, 0, Math.PI * 2, false, 0);
      } else if (c.noseShape === 'wide') {
        shape.moveTo(-0.06, 0.014);
        shape.quadraticCurveTo(0, 0.042, 0.06, 0.014);
        shape.quadraticCurveTo(0.04, -0.012, 0, -0.03);
        shape.quadraticCurveTo(-0.04, -0.012, -0.06, 0.014);
      } else {
        shape.moveTo(-0.04, 0.011);
        shape.quadraticCurveTo(0, 0.035, 0.04, 0.011);
        shape.quadraticCurveTo(0.03, -0.008, 0.004, -0.024);
        shape.quadraticCurveTo(0, -0.03, -0.004, -0.024);
        shape.quadraticCurveTo(-0.03, -0.008, -0.04, 0.011);
      }
      const nose = new THREE.Mesh(new THREE.ShapeGeometry(shape, 8), this.faceMaterials.nose);
      nose.scale.setScalar(k);
      nose.position.copy(this.onFace(0, L.noseY, 0.024));
      nose.rotation.x = -0.25;
      nose.renderOrder = 12;
      nose.name = 'nose';
      this.face.add(nose);
    }
  }

  /** The closed mouth, with the blep's tongue tip. */
  private buildMouth(c: ResolvedContour): void {
    const L = this.layout;
    if (c.mouthShape !== 'none') {
      const sc = clamp(c.mouthScale, 0.5, 1.8);
      const hw = 0.064 * sc,
        y0 = L.mouthY;
      const r = 0.005 * Math.max(0.8, Math.sqrt(sc));
      let fn: (t: number) => [number, number];
      if (c.mouthShape === 'smile')
        fn = (t) => [(t * 2 - 1) * 1.05 * hw, y0 + 0.006 - 0.034 * sc * Math.sin(Math.PI * t)];
      else if (c.mouthShape === 'flat')
        fn = (t) => [(t * 2 - 1) * 0.95 * hw, y0 - 0.008 - 0.004 * Math.sin(Math.PI * t)];
      else
        fn = (t) => {
          const x = (t * 2 - 1) * hw;
          return [x, y0 - 0.02 * sc * Math.sin((Math.PI * Math.abs(x)) / hw)];
        };
      const mouth = new THREE.Mesh(this.faceTube(fn, r, 0.024, 24), this.faceMaterials.mouth);
      mouth.name = 'mouth';
      this.face.add(mouth);
      this.closedMouth.push(mouth);
      if (c.mouthShape === 'blep') {
        const blep = new THREE.Mesh(
          new THREE.CircleGeometry(0.022, 12, Math.PI, Math.PI),
          this.faceMaterials.blep,
        );
        blep.position.copy(this.onFace(0.012, L.noseY - 0.034 - 0.048 * c.mouthOffsetY, 0.026));
        blep.scale.setScalar(sc);
        this.face.add(blep);
        this.closedMouth.push(blep);
      }
    }
  }

  private buildWhiskers(c: ResolvedContour): void {
    const L = this.layout;
    if (c.whiskerLength > 0.01) {
      const len = c.whiskerLength;
      for (const side of [-1, 1]) {
        for (let k = 0; k < 3; k++) {
          const start = this.onFace(side * L.whiskerX, -0.085 - 0.048 * k, 0.012);
          const ctrl = start
            .clone()
            .add(new THREE.Vector3(side * 0.1 * len, -(0.008 + 0.006 * k) * len, -0.03 * len));
          const end = start
            .clone()
            .add(new THREE.Vector3(side * 0.2 * len, -(0.022 + 0.016 * k) * len, -0.09 * len));
          const curve = new THREE.QuadraticBezierCurve3(start, ctrl, end);
          const tube = new Tube(
            10,
            4,
            (t, out) => curve.getPoint(t, out),
            (t) => 0.0042 * (1 - 0.35 * t),
          );
          this.face.add(new THREE.Mesh(tube.geometry, this.faceMaterials.whisker));
        }
      }
    }
  }

  private buildBrows(c: ResolvedContour): void {
    const L = this.layout;
    const e = c.eyeScale;
    if (c.eyebrowStyle !== 'none') {
      const angry = c.eyebrowStyle === 'angry';
      const half = (angry ? 0.105 : 0.095) * Math.max(0.75, e);
      for (const side of [-1, 1]) {
        const cx = side * L.eyeX;
        const fn = (t: number): [number, number] => {
          const u = t * 2 - 1; // inner (-1) to outer (+1)
          const x = cx + side * u * half;
          let y = L.browY;
          switch (c.eyebrowStyle) {
            case 'thick':
              y += 0.01 * Math.sin(Math.PI * t) + 0.013 * u;
              break;
            case 'angry':
              y += 0.002 + 0.03 * u;
              break;
            case 'worried':
              y += -0.028 * u + 0.008 * Math.sin(Math.PI * t);
              break;
            default:
              y += -0.008 + 0.028 * Math.sin(Math.PI * t);
          }
          return [x, y];
        };
        const rad = { thick: [0.014, 0.015], angry: [0.011, 0.005], worried: [0.009, 0.004] }[
          c.eyebrowStyle as 'thick'
        ] ?? [0.008, 0.003];
        this.face.add(
          new THREE.Mesh(
            this.faceTube(fn, (t) => rad[0]! + rad[1]! * Math.sin(Math.PI * t), 0.028),
            this.faceMaterials.brow,
          ),
        );
      }
    }
  }

  /**
   * Plush fur from a record (null or an amount of 0.005 or less takes it off): shells over the
   * body and ears, its toe colour and a wider tail.
   */
  setPlushFur(config: unknown): void {
    this.plush = this.fur.setPlushFur(config);
    this.plushShells.fit(this.plush !== null, this.body, this.ears);
    this.paintToes(this.paletteToe);
    this.updateTail();
  }

  /** The toe lines in the palette's colour, or in plush fur's own while it is on. */
  paintToes(paletteToe: string): void {
    this.paletteToe = paletteToe;
    this.faceMaterials.toe.color.set(this.plush?.toeColor ?? paletteToe);
  }

  /** Tail control points from a set blended with the current wag; rebuilds the tube. */
  setTailPoints(points: readonly THREE.Vector3[]): void {
    points.forEach((p, i) => this.tailPoints[i]!.copy(p));
    this.updateTail();
  }

  restTail(): readonly (readonly [number, number, number])[] {
    return (this.tailPlume ? TAIL_SETS.plume : TAIL_SETS.classic)!;
  }

  private updateTail(): void {
    const plume = this.tailPlume,
      fluffy = this.tailFluffy,
      plush = this.plush?.amount ?? 0;
    this.tailTube.update(
      (t, out) => this.tailCurve.getPoint(t, out),
      (t) => tailRadius(t, plume, fluffy, plush),
    );
  }

  /** Re-lays both arm tubes and their paws after their shoulder and hand moved. */
  updateArms(): void {
    const tmp = new THREE.Vector3();
    for (const arm of this.arms) {
      arm.tube.update((t, out) => this.armPoint(arm, t, out), armRadius);
      arm.paw.position.copy(arm.hand);
      arm.paw.position.y -= 0.006;
      arm.paw.position.z += 0.016;
      this.armPoint(arm, 0.9, tmp);
      arm.paw.rotation.set(-0.35 * arm.reach, arm.side * 0.12, 0);
      const s = 1 + 0.08 * arm.reach;
      arm.paw.scale.set(1, s, 1);
    }
  }

  /** Where a rest-space point of the body is after bending and squashing (cat space). */
  attachPoint(
    x: number,
    y: number,
    z: number,
    bendX: number,
    bendZ: number,
    squash: number,
    out: THREE.Vector3,
  ): THREE.Vector3 {
    const w = spineWeight(y);
    return out.set(x + bendX * w, y * (1 - squash * sinkWeight(y)), z + bendZ * w);
  }

  headTopY(): number {
    return CROWN_Y;
  }

  dispose(): void {
    this.root.traverse((o) => {
      const m = o as THREE.Mesh;
      if (m.geometry) m.geometry.dispose();
    });
    this.shadow.geometry.dispose();
    (this.shadow.material as THREE.MeshBasicMaterial).map?.dispose();
    (this.shadow.material as THREE.Material).dispose();
    this.fur.dispose();
    for (const m of this.eyeMaterials) m.dispose();
    for (const m of Object.values(this.faceMaterials)) m.dispose();
    for (const m of Object.values(this.mouthMaterials)) (m.inside.dispose(), m.tongue.dispose());
    (this.tongue.material as THREE.Material).dispose();
    this.blushTexture?.dispose();
    this.pawGeo.dispose();
  }
}
