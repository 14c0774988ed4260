// Test page for the 2D engine: mounts it on a canvas and lets the driver feed
// input and, in the default mode, step a manual clock so frames are repeatable.
import { PurrlinEngine, setEngineTranslator } from "../../../frontend/src/engine2d";
import { ManualScheduler } from "../lib/manualScheduler";
import { BUILTIN_CATS } from "../engine3d/cats";
import { buildTagState } from "../../../frontend/src/models/nameTag";
import { cachedImage, drawAccessories2D } from "../../../frontend/src/wardrobe/accessories2d";
import { drawCustomFishingArm, drawCustomParts2D } from "../../../frontend/src/wardrobe/parts2d";
import { paintedPart, paintedRecord } from "../lib/paintedPart";

// A fixed random sequence keeps bubbles and blinks repeatable.
let seed = 12345;
Math.random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);

setEngineTranslator((key) => (key === "privacy.keys_hidden" ? "Keys hidden" : key));
const params = new URLSearchParams(location.search);
const real = params.has("real");
const sched = real ? undefined : new ManualScheduler();
const canvas = document.getElementById("pet") as HTMLCanvasElement;
const engine = new PurrlinEngine(canvas, { scheduler: sched });
engine.setKeyboardConfig(params.get("layout") ?? "65", params.get("orientation") ?? "viewer", params.has("white"));
// A built-in cat as the native list sends it; "?bare" draws the engine's fallback look instead.
const catId = params.get("cat") ?? "black";
engine.setCatAppearance(catId, params.has("bare") ? null : (BUILTIN_CATS.find((c) => c.id === catId) ?? null));
engine.start();

let frameTimes: number[] = [];
let timing = false;
{
  const inner = engine as unknown as { render: () => void };
  const render = inner.render.bind(engine);
  inner.render = () => {
    const t0 = performance.now();
    render();
    if (timing) frameTimes.push(performance.now() - t0);
  };
}
const api = {
  engine,
  advance: (ms: number) => sched?.advance(ms),
  keyDown: (vk: number, repeat = false) => engine.onKeyDown(vk, repeat),
  keyUp: (vk: number) => engine.onKeyUp(vk),
  setCat: (id: string, cfg: unknown) => engine.setCatAppearance(id, cfg as never),
  setLayout: (id: string, orientation = "viewer") => engine.setKeyboardConfig(id, orientation, false),
  /** The collar in a colour with the cat's tag reading `name` in `material`, as the page derives it. */
  collar: (collarColor: string, name: string, material: string) =>
    engine.setNameTag(buildTagState({ catId, collarColor, catNameTags: { [catId]: { hidden: false, name, material } } })),
  /** Draws a worn accessory set over every frame, as the pet page does. */
  wear: (set: Record<string, unknown>) => {
    engine.onAfterRender = () => {
      const frame = engine.accessoryFrame();
      if (frame) drawAccessories2D(frame, set, 0, false);
    };
  },
  /**
   * Paints the named parts (colour pairs by part) and draws them over every frame, as the pet
   * page does; resolves once every picture is decoded.
   */
  paint: (colours: Record<string, [string, string]>) => {
    const parts = paintedRecord(colours);
    engine.onAfterRender = () => {
      const frame = engine.partsFrame();
      if (frame) drawCustomParts2D(frame, parts);
    };
    return Promise.all(Object.values(parts).map((p) =>
      new Promise<void>((done) => { if (cachedImage(p.croppedDataUrl, done)) done(); })));
  },
  /**
   * Draws the painted left arm as the fishing scene asks for it, from the left shoulder to a hand
   * up on the rod, over every frame; resolves once the picture is decoded.
   */
  fishingArm: () => {
    const url = paintedPart("leftArm", "#fd7e14", "#fff4e6");
    const parts = { leftArm: { croppedDataUrl: url } };
    engine.onAfterRender = () => {
      const frame = engine.partsFrame();
      if (!frame) return;
      const { ctx, view } = frame;
      const arm = frame.arms[0]!;
      ctx.save();
      ctx.setTransform(view.scale, 0, 0, view.scale, view.offsetX, view.offsetY);
      const hand = { x: arm.shoulder.x - 46, y: arm.shoulder.y - 30 };
      drawCustomFishingArm(ctx, parts, { outline: "#333", kind: "custom" }, "left", arm.shoulder, hand, 0);
      ctx.restore();
    };
    return new Promise<void>((done) => { if (cachedImage(url, done)) done(); });
  },
  /** Measures the time spent in each drawn frame (real clock mode). */
  startFrameTiming: () => {
    frameTimes = [];
    timing = true;
  },
  frameTimes: () => frameTimes,
};
// The whale's portraits load from files: the page is ready once all four have arrived.
{
  type Whale = { profile: { portrait(pose: string): unknown } } | null;
  const whale = (engine as unknown as { whale: Whale }).whale;
  const poses = ["idle", "blink", "shy", "happy"];
  for (let i = 0; whale && i < 400 && poses.some((p) => !whale.profile.portrait(p)); i++) {
    await new Promise((r) => setTimeout(r, 25));
  }
}
(window as unknown as { __e2d: typeof api }).__e2d = api;
