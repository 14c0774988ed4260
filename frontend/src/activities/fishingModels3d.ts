// The catches as small 3D models built from primitives (a drumstick, a salmon, a lobster and the
// gold crown), the crown the cat wears once it is won, and the straw hat worn while fishing.

import * as THREE from 'three';
import type { CatchId } from './fishingState';

/** Where the won crown sits on the head mount. */
export const WEARABLE_CROWN_CALIBRATION = {
  scale: 1.26,
  position: [0, 0.425, 0.02] as const,
  rotation: [-0.07, 0, -0.02] as const,
};

const std = (color: string, extra: THREE.MeshStandardMaterialParameters = {}) =>
  new THREE.MeshStandardMaterial({ color, roughness: 0.55, metalness: 0, ...extra });

function mesh(geo: THREE.BufferGeometry, mat: THREE.Material, name?: string): THREE.Mesh {
  const m = new THREE.Mesh(geo, mat);
  if (name) m.name = name;
  return m;
}

function buildDrumstick(): THREE.Group {
  const g = new THREE.Group();
  const crust = std('#c9792e', { roughness: 0.7 });
  const meat = mesh(new THREE.SphereGeometry(0.11, 20, 14), crust);
  meat.scale.set(1, 1.25, 0.95);
  meat.position.y = 0.05;
  const bone = std('#f4efe2', { roughness: 0.35 });
  const shaft = mesh(new THREE.CylinderGeometry(0.022, 0.022, 0.12, 10), bone);
  shaft.position.y = -0.12;
  const knobs = [-0.02, 0.02].map((x) => {
    const k = mesh(new THREE.SphereGeometry(0.028, 10, 8), bone);
    k.position.set(x, -0.19, 0);
    return k;
  });
  // Crumbs of darker crust.
  const crumb = std('#9a5220', { roughness: 0.9 });
  for (let i = 0; i < 7; i++) {
    const c = mesh(new THREE.SphereGeometry(0.018, 6, 5), crumb);
    const a = i * 2.1;
    c.position.set(Math.cos(a) * 0.1, 0.02 + (i % 3) * 0.05, Math.sin(a) * 0.09);
    g.add(c);
  }
  g.add(meat, shaft, ...knobs);
  g.rotation.z = 0.5;
  return g;
}

function buildSalmon(): THREE.Group {
  const g = new THREE.Group();
  const skin = std('#f08a5d', { roughness: 0.4, metalness: 0.1 });
  const body = mesh(new THREE.SphereGeometry(0.1, 22, 14), skin, 'body');
  body.scale.set(2.1, 0.95, 0.7);
  const belly = mesh(new THREE.SphereGeometry(0.09, 18, 10), std('#ffd9c2', { roughness: 0.45 }));
  belly.scale.set(1.9, 0.6, 0.62);
  belly.position.y = -0.035;
  const tail = new THREE.Group();
  tail.name = 'tail';
  tail.position.x = -0.2;
  const fin = mesh(new THREE.ConeGeometry(0.075, 0.14, 3), skin);
  fin.rotation.z = -Math.PI / 2;
  fin.scale.set(1, 1, 0.25);
  fin.position.x = -0.05;
  tail.add(fin);
  const eyeWhite = std('#ffffff', { roughness: 0.2 });
  const pupil = std('#111111', { roughness: 0.2 });
  for (const z of [-0.062, 0.062]) {
    const e = mesh(new THREE.SphereGeometry(0.018, 10, 8), eyeWhite);
    e.position.set(0.14, 0.025, z);
    const p = mesh(new THREE.SphereGeometry(0.01, 8, 6), pupil);
    p.position.set(0.15, 0.027, z * 1.15);
    g.add(e, p);
  }
  const dorsal = mesh(new THREE.ConeGeometry(0.04, 0.07, 3), skin);
  dorsal.position.set(0, 0.1, 0);
  dorsal.scale.set(1.4, 1, 0.25);
  g.add(body, belly, tail, dorsal);
  return g;
}

function buildLobster(): THREE.Group {
  const g = new THREE.Group();
  const shell = std('#d9342b', { roughness: 0.35, metalness: 0.05 });
  const body = mesh(new THREE.CapsuleGeometry(0.06, 0.14, 6, 14), shell);
  body.rotation.z = Math.PI / 2;
  g.add(body);
  const tail = new THREE.Group();
  tail.name = 'tail';
  tail.position.x = -0.13;
  for (let i = 0; i < 3; i++) {
    const s = mesh(new THREE.SphereGeometry(0.05 - i * 0.01, 12, 8), shell);
    s.scale.set(0.8, 0.7, 1);
    s.position.x = -i * 0.05;
    tail.add(s);
  }
  const fan = mesh(new THREE.ConeGeometry(0.05, 0.06, 5), shell);
  fan.rotation.z = Math.PI / 2;
  fan.scale.set(1, 1, 0.3);
  fan.position.x = -0.17;
  tail.add(fan);
  g.add(tail);
  for (const side of [-1, 1]) {
    const arm = new THREE.Group();
    arm.name = side < 0 ? 'clawL' : 'clawR';
    arm.position.set(0.12, 0.01, 0.05 * side);
    const fore = mesh(new THREE.CylinderGeometry(0.014, 0.014, 0.08, 8), shell);
    fore.rotation.z = -Math.PI / 2.6;
    fore.position.set(0.03, 0.01, 0.02 * side);
    const claw = mesh(new THREE.SphereGeometry(0.045, 12, 10), shell);
    claw.scale.set(1.3, 0.7, 0.8);
    claw.position.set(0.09, 0.03, 0.04 * side);
    arm.add(fore, claw);
    g.add(arm);
    for (let i = 0; i < 3; i++) {
      const leg = mesh(new THREE.CylinderGeometry(0.006, 0.006, 0.07, 5), shell);
      leg.name = 'leg';
      leg.position.set(0.04 - i * 0.04, -0.05, 0.05 * side);
      leg.rotation.x = 0.6 * side;
      g.add(leg);
    }
    const antenna = mesh(new THREE.CylinderGeometry(0.003, 0.004, 0.2, 4), shell);
    antenna.name = 'antenna';
    antenna.position.set(0.2, 0.06, 0.02 * side);
    antenna.rotation.z = -1.1;
    antenna.rotation.x = 0.3 * side;
    g.add(antenna);
    const eye = mesh(new THREE.SphereGeometry(0.012, 8, 6), std('#111111'));
    eye.position.set(0.13, 0.05, 0.025 * side);
    g.add(eye);
  }
  return g;
}

/** The gold crown: a band of eight points with jewels. */
export function buildRoyalCrown3D(): THREE.Group {
  const g = new THREE.Group();
  const gold = std('#ffc933', { roughness: 0.25, metalness: 0.85, emissive: '#553300' });
  const band = mesh(new THREE.CylinderGeometry(0.11, 0.1, 0.07, 24, 1, true), gold);
  band.material = gold.clone();
  (band.material as THREE.MeshStandardMaterial).side = THREE.DoubleSide;
  g.add(band);
  const jewels = ['#e11d48', '#2563eb', '#10b981'];
  for (let i = 0; i < 8; i++) {
    const a = (i / 8) * Math.PI * 2;
    const p = mesh(new THREE.ConeGeometry(0.022, 0.07, 4), gold);
    p.position.set(Math.cos(a) * 0.105, 0.065, Math.sin(a) * 0.105);
    const ball = mesh(new THREE.SphereGeometry(0.012, 8, 6), gold);
    ball.position.set(Math.cos(a) * 0.105, 0.105, Math.sin(a) * 0.105);
    g.add(p, ball);
    if (i % 2 === 0) {
      const j = mesh(
        new THREE.OctahedronGeometry(0.016),
        std(jewels[(i / 2) % 3]!, { roughness: 0.1, metalness: 0.3 }),
      );
      j.position.set(Math.cos(a) * 0.112, 0, Math.sin(a) * 0.112);
      g.add(j);
    }
  }
  return g;
}

/** The straw hat worn while fishing: a wide brim, a low crown and a red band. */
export function buildStrawHat(): THREE.Group {
  const g = new THREE.Group();
  const straw = std('#e8c774', { roughness: 0.9 });
  const brim = mesh(new THREE.CylinderGeometry(0.34, 0.36, 0.018, 32), straw);
  const crown = mesh(new THREE.CylinderGeometry(0.15, 0.18, 0.13, 24), straw);
  crown.position.y = 0.072;
  const top = mesh(new THREE.SphereGeometry(0.15, 20, 8, 0, Math.PI * 2, 0, Math.PI / 2), straw);
  top.scale.y = 0.3;
  top.position.y = 0.137;
  const band = mesh(new THREE.CylinderGeometry(0.172, 0.182, 0.04, 24, 1, true), std('#d9282f'));
  band.position.y = 0.035;
  g.add(brim, crown, top, band);
  return g;
}

export interface CatchModelsBundle {
  readonly group: THREE.Group;
  readonly models: Record<CatchId, THREE.Group>;
  /** A crown for the head, separate from the catch model. */
  readonly wearableCrown: THREE.Group;
  setActive(kind: CatchId | null): void;
  /** Idle motion of the shown model; a splash burst now and then for the sea creatures. */
  animate(kind: CatchId, dt: number): { splashBurst: boolean; splashColor: string };
  dispose(): void;
}

/** The caught crown wears a halo and four sparkles. */
function dressCaughtCrown(crown: THREE.Group): void {
  const halo = mesh(
    new THREE.RingGeometry(0.14, 0.2, 32),
    new THREE.MeshBasicMaterial({
      color: '#ffe27a',
      transparent: true,
      opacity: 0.5,
      side: THREE.DoubleSide,
      depthWrite: false,
    }),
    'halo',
  );
  halo.rotation.x = -Math.PI / 2;
  crown.add(halo);
  for (let i = 0; i < 4; i++) {
    const s = mesh(
      new THREE.OctahedronGeometry(0.02),
      new THREE.MeshBasicMaterial({ color: '#fff6c8' }),
      'sparkle',
    );
    crown.add(s);
  }
}

/** A shown model's idle motion at time `time`. */
function moveModel(kind: CatchId, m: THREE.Group, time: number): void {
  if (kind === 'drumstick') {
    m.position.y = Math.sin(time * 3) * 0.02;
    m.rotation.y = time * 1.2;
  } else if (kind === 'salmon') {
    m.rotation.y = Math.sin(time * 4) * 0.25;
    m.getObjectByName('tail')!.rotation.y = Math.sin(time * 14) * 0.6;
  } else if (kind === 'lobster') {
    m.getObjectByName('clawL')!.rotation.y = Math.sin(time * 5) * 0.4;
    m.getObjectByName('clawR')!.rotation.y = -Math.sin(time * 5) * 0.4;
    m.getObjectByName('tail')!.rotation.z = Math.sin(time * 3) * 0.3;
    m.traverse((o) => {
      if (o.name === 'leg') o.rotation.z = Math.sin(time * 12 + o.position.x * 40) * 0.3;
      if (o.name === 'antenna') o.rotation.y = Math.sin(time * 2.4) * 0.3;
    });
  } else {
    m.rotation.y = time * 0.8;
    const h = m.getObjectByName('halo')!;
    h.scale.setScalar(1 + 0.12 * Math.sin(time * 4));
    let i = 0;
    m.traverse((o) => {
      if (o.name !== 'sparkle') return;
      const a = time * 1.6 + (i * Math.PI) / 2;
      o.position.set(Math.cos(a) * 0.2, 0.1 + 0.05 * Math.sin(time * 3 + i), Math.sin(a) * 0.2);
      o.rotation.y = time * 4;
      i++;
    });
  }
}

export function createCatchModelsBundle(random: () => number = Math.random): CatchModelsBundle {
  const group = new THREE.Group();
  group.name = 'fishing-catch-models';
  const models: Record<CatchId, THREE.Group> = {
    drumstick: buildDrumstick(),
    salmon: buildSalmon(),
    lobster: buildLobster(),
    crown: buildRoyalCrown3D(),
  };
  dressCaughtCrown(models.crown);
  for (const m of Object.values(models)) {
    m.visible = false;
    group.add(m);
  }
  const wearableCrown = buildRoyalCrown3D();
  const c = WEARABLE_CROWN_CALIBRATION;
  wearableCrown.scale.setScalar(c.scale);
  wearableCrown.position.set(...c.position);
  wearableCrown.rotation.set(...c.rotation);
  let time = 0;
  let splashIn = 1.5;
  return {
    group,
    models,
    wearableCrown,
    setActive(kind) {
      for (const [k, m] of Object.entries(models)) m.visible = k === kind;
    },
    animate(kind, dt) {
      time += dt;
      let splashBurst = false;
      moveModel(kind, models[kind], time);
      if (kind === 'salmon' || kind === 'lobster') {
        splashIn -= dt;
        if (splashIn <= 0) {
          splashIn = 1.2 + random() * 1.6;
          splashBurst = true;
        }
      }
      return { splashBurst, splashColor: kind === 'salmon' ? '#bfe8ff' : '#ffd0c8' };
    },
    dispose() {
      const seen = new Set<unknown>();
      const free = (o: THREE.Object3D) =>
        o.traverse((x) => {
          const m = x as THREE.Mesh;
          if (!m.isMesh) return;
          if (!seen.has(m.geometry)) m.geometry.dispose();
          seen.add(m.geometry);
          const mats = Array.isArray(m.material) ? m.material : [m.material];
          for (const mat of mats) if (!seen.has(mat)) (seen.add(mat), mat.dispose());
        });
      free(group);
      free(wearableCrown);
      group.removeFromParent();
      wearableCrown.removeFromParent();
    },
  };
}
