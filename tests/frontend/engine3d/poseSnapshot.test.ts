import { describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import type { EyeElement } from '../../../frontend/src/engine3d/eyes';
import {
  type SnapshotStage,
  capturePose,
  snapshotSize,
} from '../../../frontend/src/engine3d/poseSnapshot3d';

// jsdom has no 2D canvas: the picture is the canvas's own address, uncut.
vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue('data:image/png;base64,AA');

/** A stage that records what each drawing saw. */
function stage() {
  let size = { x: 640, y: 420 };
  let ratio = 1.25;
  const root = new THREE.Group();
  root.position.set(0.02, 0, -0.02);
  const shadow = new THREE.Object3D();
  const camera = new THREE.PerspectiveCamera(22, 640 / 420, 0.1, 100);
  const mood = { sleep: 0.2 };
  let eyes: EyeElement = 'open';
  const drawn: { eyes: EyeElement; sleep: number; y: number; shadow: boolean; size: string }[] = [];
  const log: string[] = [];
  const s: SnapshotStage = {
    renderer: {
      getSize: (v: THREE.Vector2) => v.set(size.x, size.y),
      getPixelRatio: () => ratio,
      setPixelRatio: (r: number) => (ratio = r),
      setSize: (w: number, h: number) => (size = { x: w, y: h }),
      setClearColor: () => log.push('clear'),
    } as unknown as SnapshotStage['renderer'],
    camera,
    canvas: document.createElement('canvas'),
    cat: { root, shadow } as unknown as SnapshotStage['cat'],
    mood,
    aspect: () => 640 / 420,
    eyes: () => eyes,
    showFace: (e) => (eyes = e),
    render: () =>
      drawn.push({
        eyes,
        sleep: mood.sleep,
        y: root.position.y,
        shadow: shadow.visible,
        size: `${size.x}x${size.y}@${ratio}`,
      }),
    restoreChroma: () => log.push('chroma'),
    invalidateCamera: () => log.push('camera'),
  };
  return { s, drawn, log, root, camera, mood, size: () => `${size.x}x${size.y}@${ratio}` };
}

describe('the pose snapshot', () => {
  it.each([
    [960, 640, 1.35, 864, 640],
    [100, 100, 1.35, 481, 356],
    [2000, 2000, 3, 1281, 427],
    [960, 640, 0.2, 320, 640],
  ])('asked %i×%i at aspect %f, draws %i×%i', (w, h, aspect, ow, oh) => {
    expect(snapshotSize(w, h, aspect)).toEqual({ width: ow, height: oh });
  });

  it.each<[string, EyeElement, boolean]>([
    ['exhausted', 'closed', true],
    ['sleep', 'closed', true],
    ['happy', 'happy', false],
    ['current', 'open', false],
  ])('%s: the eyes %s, slumped asleep %s, and all put back after', (pose, eyes, slumped) => {
    const t = stage();
    expect(capturePose(t.s, pose, 960, 640)).toBe('data:image/png;base64,AA');
    expect(t.drawn[0]).toEqual({
      eyes,
      sleep: slumped ? 1 : 0.2,
      y: slumped ? -0.085 : 0,
      shadow: false,
      size: '960x630@1',
    });
    expect(t.drawn[1]).toEqual({
      eyes: 'open',
      sleep: 0.2,
      y: 0,
      shadow: true,
      size: '640x420@1.25',
    });
    expect([t.root.position.z, t.root.rotation.x]).toEqual([-0.02, 0]);
    expect(t.camera.aspect).toBeCloseTo(640 / 420, 9);
    expect(t.log).toEqual(['clear', 'chroma', 'camera']);
  });
});
