// Test page for the 3D engine: mounts it on a canvas, feeds it input and, unless "?real" is given,
// steps a manual clock so that every frame is repeatable.
import { AccessoryStage3D, type Stage3DEngine } from "../../../frontend/src/wardrobe/accessories3d";
import { PurrlinEngine3D } from "../../../frontend/src/engine3d";
import { setEngineTranslator } from "../../../frontend/src/shared/privacy";
import { ManualScheduler } from "../lib/manualScheduler";
import { BUILTIN_CATS } from "./cats";
import { CustomParts3DStage } from "../../../frontend/src/wardrobe/parts3d";
import { paintedRecord } from "../lib/paintedPart";
// The front end's own three.js: the same module the engine draws with.
import * as THREE from "../../../frontend/node_modules/three/build/three.module.js";
import { GLTFExporter } from "../../../frontend/node_modules/three/examples/jsm/exporters/GLTFExporter.js";

// Fixed random sequences keep blinks, vignettes and effects repeatable. The engine has its own, so
// that the ids three.js draws for every new mesh do not shift what the cat does.
const seeded = (start: number) => {
  let seed = start;
  return () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
};
Math.random = seeded(12345);
setEngineTranslator((key) => (key === "privacy.keys_hidden" ? "Keys hidden" : key));

const params = new URLSearchParams(location.search);
const real = params.has("real");
const sched = real ? undefined : new ManualScheduler();
const canvas = document.getElementById("pet") as HTMLCanvasElement;
const engine = new PurrlinEngine3D(canvas, { scheduler: sched, random: seeded(777) });
const gl = canvas.getContext("webgl2") as WebGL2RenderingContext;
engine.setKeyboardConfig(params.get("layout") ?? "65", params.get("orientation") ?? "cat", params.has("white"));
const catId = params.get("cat") ?? "black";
engine.setCatSkin(BUILTIN_CATS.find((c) => c.id === catId) ?? BUILTIN_CATS[0]!);
engine.start();

if (params.has("trackpad")) engine.setTrackpad(true);
if (params.has("scale")) engine.setRenderScale(Number(params.get("scale")));

// On the manual clock only the shot is drawn: the frames in between only move the cat, which keeps
// software GL from drawing a hundred frames nobody looks at.
let frameTimes: number[] = [];
let frameStamps: number[] = [];
let timing = false;
let drawing = real;
{
  const inner = engine as unknown as { renderSnapshot: () => void };
  const render = inner.renderSnapshot.bind(engine);
  inner.renderSnapshot = () => {
    if (!drawing) return;
    const t0 = performance.now();
    render();
    if (timing) {
      // Wait for the GPU side too: software GL rasterises after the call returns.
      gl.finish();
      frameTimes.push(performance.now() - t0);
      frameStamps.push(t0);
    }
  };
}
const api = {
  engine,
  cats: BUILTIN_CATS.map((c) => c.id),
  advance: (ms: number) => sched?.advance(ms),
  keyDown: (vk: number, repeat = false) => engine.onKeyDown(vk, repeat),
  keyUp: (vk: number) => engine.onKeyUp(vk),
  /** Puts a worn accessory set on the cat, as the pet page does. */
  wear: (set: Record<string, unknown>) => new AccessoryStage3D(engine as unknown as Stage3DEngine).apply(set),
  /** Paints the cat's parts (colour pairs by part); resolves once every texture is built. */
  paint: (colours: Record<string, [string, string]>) =>
    new CustomParts3DStage(engine as never).apply(paintedRecord(colours), catId),
  /**
   * Wears a community GLB hat of our own (a cone on a brim, exported here) from the head-top
   * slot; resolves once it hangs on the head.
   */
  wearGlbHat: async () => {
    const hat = new THREE.Group();
    const mat = new THREE.MeshStandardMaterial({ color: "#e8590c", roughness: 0.6 });
    const brim = new THREE.Mesh(new THREE.CylinderGeometry(1, 1, 0.08, 32), mat);
    const cone = new THREE.Mesh(new THREE.ConeGeometry(0.55, 1.4, 32), new THREE.MeshStandardMaterial({ color: "#364fc7", roughness: 0.5 }));
    cone.position.y = 0.74;
    hat.add(brim, cone);
    hat.name = "glbHat";
    const bytes = (await new GLTFExporter().parseAsync(hat, { binary: true })) as ArrayBuffer;
    let bin = "";
    for (const b of new Uint8Array(bytes)) bin += String.fromCharCode(b);
    const dataUrl = `data:model/gltf-binary;base64,${btoa(bin)}`;
    new AccessoryStage3D(engine as unknown as Stage3DEngine).apply({
      communitySlotAccessories: { headTop: { id: "community:cone-hat", spec: { mode: "glb_3d", glb: { dataUrl, scale: 1.2 } } } },
    });
    const cat = (engine as unknown as { cat: { headMount: THREE.Object3D } }).cat;
    while (!cat.headMount.getObjectByName("glbHat")) await new Promise((r) => setTimeout(r, 20));
  },
  /** Renders now and returns the canvas as a PNG data URL, read in the same task as the drawing. */
  shot: () => {
    drawing = true;
    engine.renderSnapshot();
    const url = canvas.toDataURL("image/png");
    drawing = real;
    return url;
  },
  startFrameTiming: () => {
    frameTimes = [];
    frameStamps = [];
    timing = true;
  },
  frameStamps: () => frameStamps,
  frameTimes: () => frameTimes,
  framesRendered: () => engine.framesRendered,
};
(window as unknown as { __e3d: typeof api }).__e3d = api;
