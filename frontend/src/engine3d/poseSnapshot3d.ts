// A still of the cat for the page to show elsewhere: drawn once at a size of its own in the pose
// asked for (slumped asleep, happy, or as it is), cut to what the cat covers, and everything it
// changed put back.

import * as THREE from 'three';
import type { CatModel } from './catModel3d';
import type { EyeElement } from './eyes';
import { clamp } from './motion';
import { croppedDataUrl } from './snapshotCrop';

/** What the snapshot draws with, and what it changes for a moment. */
export interface SnapshotStage {
  readonly renderer: Pick<
    THREE.WebGLRenderer,
    'getSize' | 'getPixelRatio' | 'setPixelRatio' | 'setSize' | 'setClearColor'
  >;
  readonly camera: THREE.PerspectiveCamera;
  readonly canvas: HTMLCanvasElement;
  readonly cat: Pick<CatModel, 'root' | 'shadow'>;
  readonly mood: { sleep: number };
  /** The view's width over its height. */
  aspect(): number;
  /** The eye element shown now. */
  eyes(): EyeElement;
  showFace(element: EyeElement): void;
  render(): void;
  /** The page's chroma key and the shadows it hides, as they were. */
  restoreChroma(): void;
  /** The camera's framing is worked out again on the next frame. */
  invalidateCamera(): void;
}

/** The picture's size: the asked size kept within bounds, at the view's aspect. */
export function snapshotSize(
  width: number,
  height: number,
  aspect: number,
): { width: number; height: number } {
  const h = Math.min(
    clamp(Math.round(height), 360, 960),
    Math.round(clamp(Math.round(width), 480, 1280) / Math.max(0.5, aspect)),
  );
  return { width: Math.max(320, Math.round(h * aspect)), height: h };
}

/** The pose as a PNG data URL: 'exhausted' and 'sleep' slump asleep, 'happy', 'current'. */
export function capturePose(s: SnapshotStage, pose: string, width: number, height: number): string {
  const { renderer: r, camera, cat, mood } = s;
  const size = r.getSize(new THREE.Vector2());
  const ratio = r.getPixelRatio();
  const aspect = camera.aspect;
  const shadow = cat.shadow.visible;
  const saved = {
    y: cat.root.position.y,
    z: cat.root.position.z,
    rx: cat.root.rotation.x,
    sleep: mood.sleep,
  };
  const savedElement = s.eyes();
  r.setClearColor(0x000000, 0);
  cat.shadow.visible = false;
  if (pose === 'exhausted' || pose === 'sleep') {
    mood.sleep = 1;
    cat.root.position.y -= 0.085;
    cat.root.position.z += 0.06;
    cat.root.rotation.x = 0.14;
  }
  const out = snapshotSize(width, height, s.aspect());
  r.setPixelRatio(1);
  r.setSize(out.width, out.height, false);
  camera.clearViewOffset();
  camera.aspect = out.width / out.height;
  camera.updateProjectionMatrix();
  s.showFace(pose === 'happy' ? 'happy' : pose === 'current' ? savedElement : 'closed');
  s.render();
  let url = '';
  try {
    url = croppedDataUrl(s.canvas, out.width, out.height);
  } finally {
    cat.root.position.y = saved.y;
    cat.root.position.z = saved.z;
    cat.root.rotation.x = saved.rx;
    mood.sleep = saved.sleep;
    cat.shadow.visible = shadow;
    s.restoreChroma();
    r.setPixelRatio(ratio);
    r.setSize(size.x, size.y, false);
    camera.aspect = aspect;
    camera.updateProjectionMatrix();
    s.invalidateCamera();
    s.showFace(savedElement);
    s.render();
  }
  return url;
}
