// Drives the 3D engine harness in headless Chromium (WebGL through SwiftShader): serves the bundled
// page, runs a scene and returns the canvas as PNG bytes.
import path from "node:path";
import { createRequire } from "node:module";
import { serve } from "../engine2d/driver.mjs";

const root = process.env.PURRLIN_ROOT ?? path.resolve(import.meta.dirname, "../../..");
const require = createRequire(path.join(root, "tests/e2e/node/x.js"));
const { chromium } = require("playwright-core");

export { serve };

export async function launch() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
      "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--font-render-hinting=none"],
  });
}

// The ragdoll shows the painted head and body on its cheek tufts and chest ruff.
export const PAINT_CATS = ["black", "calico", "ragdoll"];
export const CATS = ["black", "ragdoll", "orange-tabby", "calico", "tuxedo", "siamese", "fintoro"];

// rivad is its own model: shot once it has loaded, idle, typing "g", laughing after a tap, peeking
// in from an edge, wearing the Santa hat and the crown, and in a witch hat and glasses from the wardrobe.
export const RIVAD_SCENES = {
  idle: (h) => h.advance(1500),
  typing: (h) => {
    h.advance(1200);
    h.keyDown(74); // J
    h.advance(60);
    h.keyUp(74);
    h.keyDown(71); // G, shot while held
    h.advance(120);
  },
  laughing: (h) => {
    h.advance(600);
    h.engine.applyRemoteTap("body");
    h.advance(500);
  },
  // The palm stance after the laugh: legs spread, fists and painted wrists (the wrist picture
  // loads on the first stance, so the clock waits for it).
  stance: async (h) => {
    h.advance(600);
    h.engine.applyRemoteTap("body");
    h.advance(2400);
    await new Promise((r) => setTimeout(r, 1500));
    h.advance(1200);
  },
  // Looking at the pointer far to the left: the pupils move inside the irises.
  lookLeft: (h) => {
    h.advance(600);
    h.engine.onWindowCursor(0.0, 0.3, false);
    h.advance(1200);
  },
  // Leaning in from the left edge with both hands on it.
  peek: (h) => {
    h.advance(1200);
    h.engine.setPeekEdge("left");
    h.advance(1500);
  },
  // Hat and crown hang on the character's own head-top mount.
  santaHat: (h) => {
    h.engine.setSantaHatVisible(true, false);
    h.advance(1500);
  },
  crown: (h) => {
    h.engine.setCrownVisible(true);
    h.advance(1500);
  },
  // A worn set: the hat and glasses ride the character's own mounts; the bow tie stays off.
  wardrobe: (h) => {
    h.wear({ headTop: "witch-hat", face: "round-glasses", neck: "red-bowtie" });
    h.advance(1500);
  },
};

// Each scene: the steps before the shot. Idle lets the cat settle; the keystroke is shot mid-press.
export const STEPS = {
  idle: (h) => h.advance(1500),
  keystroke: (h) => {
    h.advance(1200);
    h.keyDown(74); // J
    h.advance(60);
    h.keyUp(74);
    h.keyDown(70); // F, shot while held
    h.advance(120);
  },
};

// Reactions, shot on the black and the calico cat: each scene settles the cat, starts the reaction
// and shoots at a moment where it shows.
export const FEATURE_CATS = ["black", "calico"];
export const FEATURES = {
  boop: (h) => { h.advance(1200); h.engine.triggerBoopDemo(); h.advance(220); },
  sneeze: (h) => { h.advance(1200); h.engine.triggerBoopDemo(); h.advance(520); },
  angry: (h) => { h.advance(1200); h.engine.triggerCrossDemo(); h.advance(900); },
  happy: (h) => { h.advance(1200); h.engine.triggerHappyDemo(2.6); h.advance(700); },
  chin: (h) => { h.advance(1200); h.engine.triggerChinScratchDemo(2.8); h.advance(1000); },
  dizzy: (h) => { h.advance(1200); h.engine.triggerDizzyDemo(3.8); h.advance(1200); },
  sleep: (h) => { h.advance(1200); h.engine.triggerSleepDemo(); h.advance(3200); },
  wake: (h) => { h.advance(1200); h.engine.triggerSleepDemo(); h.advance(3200); h.engine.triggerWakeDemo(); h.advance(160); },
  scruff: (h) => { h.advance(1200); h.engine.triggerScruffDemo(2.6); h.advance(700); },
  stretch: (h) => { h.advance(1200); h.engine.triggerStretchDemo(); h.advance(1300); },
  groom: (h) => { h.advance(1200); h.engine.triggerGroomDemo(); h.advance(2100); },
  knead: (h) => { h.advance(1200); h.engine.triggerKneadDemo(); h.advance(1500); },
  peekLeft: (h) => { h.advance(1200); h.engine.setPeekEdge("left"); h.advance(1500); },
  peekRight: (h) => { h.advance(1200); h.engine.setPeekEdge("right"); h.advance(1500); },
  tailTap: (h) => { h.advance(1200); h.keyDown(13); h.advance(110); },
  // Private typing: the plate over the keys, the paws over the eyes mid-flinch at a hidden key.
  privacy: (h) => { h.advance(1200); h.engine.setPrivacyMode(true); h.advance(800); h.engine.onPrivacyTyping(); h.advance(120); },
  tailPoke: (h) => { h.advance(1200); for (let i = 0; i < 3; i++) { h.engine.triggerTailPokeDemo(); h.advance(150); } h.advance(600); },
  // Treats: the pouch held up and to the right of the cat, then the demo licking and basking.
  yawn: (h) => { h.advance(1200); h.engine.triggerYawnDemo(); h.advance(1250); },
  treatTrack: (h) => {
    h.advance(1200);
    h.engine.startTreatMode("chicken");
    const r = document.getElementById("pet").getBoundingClientRect();
    h.engine.setTreatPointer(r.left + r.width * 0.8, r.top + r.height * 0.3, false);
    h.advance(1200);
  },
  treatLick: (h) => { h.advance(1200); h.engine.setTreatAutoDemo(true); h.advance(2400); },
  treatAfterglow: (h) => { h.advance(1200); h.engine.startTreatMode("lobster"); h.engine.setTreatAutoDemo(true); h.advance(6100); },
  // Plush fur: strands over the body and ears, pink toe lines and a wider tail.
  plush: (h) => { h.engine.setPlushFur({ amount: 1, toeColor: "#ff8fb1" }); h.advance(1500); },
};

// Accessories and desk devices, shot on the same cats.
export const PROPS = {
  collar: (h) => { h.engine.setCollar("red"); h.advance(1500); },
  nameTag: (h) => {
    h.engine.setCollar("blue");
    h.engine.setNameTag({ enabled: true, collarEnabled: true, name: "Mochi", material: "silver", strap: "blue",
      withBell: true, size: "standard", fontStyle: "rounded", showPawIcon: false });
    h.advance(2500);
  },
  chainTag: (h) => {
    h.engine.setCollar("green");
    h.engine.setNameTag({ enabled: true, collarEnabled: true, name: "Nilo", material: "gold", strap: "steelchain",
      withBell: false, size: "large", fontStyle: "serif", showPawIcon: true });
    h.advance(2500);
  },
  ribbon: (h) => { h.engine.setRedRibbon(true); h.advance(1500); },
  headset: (h) => { h.engine.setHeadphones(true); h.advance(1500); },
  santaHat: (h) => { h.engine.setSantaHatVisible(true); h.advance(1500); },
  hatAndHeadset: (h) => { h.engine.setHeadphones(true); h.engine.setSantaHatVisible(true); h.advance(1500); },
  crown: (h) => { h.engine.setCrownVisible(true); h.advance(1200); },
  // The gamepad: the left stick pushed and A held; then A with the d-pad and LB, which the tail takes.
  gamepad: (h) => {
    h.engine.setGamepadActive(true);
    h.advance(1000);
    h.engine.onGamepadState({ buttons: 1, lx: 0.7, ly: 0, rx: 0, ry: 0, lt: 0, rt: 0 });
    h.advance(400);
  },
  gamepadTail: (h) => {
    h.engine.setGamepadActive(true);
    h.advance(1000);
    h.engine.onGamepadState({ buttons: 1 | 16 | 64, lx: 0, ly: 0, rx: 0, ry: 0, lt: 0, rt: 0 });
    h.advance(500);
  },
  // The left trigger half pulled and RB held: their badges pop up and the trigger's gauge fills.
  gamepadTriggers: (h) => {
    h.engine.setGamepadActive(true);
    h.advance(1000);
    h.engine.onGamepadState({ buttons: 32, lx: 0, ly: 0, rx: 0, ry: 0, lt: 0.6, rt: 0 });
    h.advance(400);
  },
  // The tablet: the pen drawing a stroke with the button held.
  tablet: (h) => {
    h.engine.setTabletActive(true);
    h.advance(1000);
    h.engine.onGlobalMouseMove(0.3, 0.3);
    h.engine.onMouseDown("left");
    for (let i = 1; i <= 12; i++) {
      h.engine.onGlobalMouseMove(0.3 + 0.035 * i, 0.3 + 0.03 * Math.sin(i / 2));
      h.advance(40);
    }
  },
  critterMouse: (h) => {
    h.engine.setMouseStyle("critter");
    h.advance(1000);
    h.engine.onGlobalMouseMove(0.3, 0.5);
    h.advance(100);
    h.engine.onGlobalMouseMove(0.7, 0.55);
    h.engine.onMouseDown("left");
    h.advance(300);
  },
};
// Every built-in accessory in 3D, two or three at a time, and a hat moved and grown by its transform.
// Steps travel to the page as source text, so each set is written into it.
for (const [name, set] of Object.entries({
  accWitch: { headTop: "witch-hat", face: "round-glasses", neck: "red-bowtie" },
  accBeret: { headTop: "beret", face: "pixel-shades" },
  accChef: { headTop: "chef-hat", face: "heart-blush" },
  accStraw: { headTop: "straw-hat", headTopColor: "#4a90d9", transforms: { headTop: { x: 0.5, y: 0.3, scale: 1.5 } } },
  accSprout: { headTop: "sprout", neck: "red-bowtie" },
  accHalo: { headTop: "halo" },
  accBucket: { headTop: "bucket-hat" },
  accFish: { headTop: "fish-clip", face: "pixel-shades" },
}))
  PROPS[name] = new Function("h", `h.wear(${JSON.stringify(set)}); h.advance(1500);`);

// A plaza figure of our own, built from primitives: a round blue bird with stubby wings for arms,
// a tail fan and a little scarf ring as its prop.
export function plazaFigure() {
  const p = [
    { shape: "ellipsoid", mount: "body", pos: [0, 0.52, 0], scale: [0.44, 0.5, 0.4], color: "#5aa9e6" },
    { shape: "ellipsoid", mount: "body", pos: [0, 0.46, 0.22], scale: [0.3, 0.34, 0.2], color: "#f4f1de" },
    { shape: "sphere", mount: "head", pos: [0, 1.16, 0.04], scale: [0.34, 0.31, 0.31], color: "#5aa9e6" },
    { shape: "cone", mount: "head", pos: [0, 1.1, 0.38], rot: [Math.PI / 2, 0, 0], scale: [0.1, 0.14, 0.1], color: "#f6ae2d" },
    { shape: "cone", mount: "head", from: [-0.16, 1.4, 0], to: [-0.22, 1.56, -0.02], radius: 0.06, color: "#3d7fb8" },
    { shape: "cone", mount: "head", from: [0.16, 1.4, 0], to: [0.22, 1.56, -0.02], radius: 0.06, color: "#3d7fb8" },
    { shape: "torus", mount: "prop", pos: [0, 0.86, 0.02], rot: [Math.PI / 2, 0, 0], scale: [0.62, 0.62, 0.9], color: "#e4572e" },
    { shape: "capsule", mount: "leftArm", from: [-0.38, 0.78, 0.04], to: [-0.46, 0.42, 0.5], radius: 0.08, color: "#3d7fb8" },
    { shape: "capsule", mount: "rightArm", from: [0.38, 0.78, 0.04], to: [0.46, 0.42, 0.5], radius: 0.08, color: "#3d7fb8" },
    { shape: "cone", mount: "tail", from: [0, 0.3, -0.32], to: [0, 0.62, -0.78], radius: 0.12, color: "#3d7fb8" },
  ];
  for (const x of [-0.12, 0.12]) {
    p.push({ shape: "sphere", mount: "head", pos: [x, 1.22, 0.3], scale: [0.07, 0.08, 0.04], color: "#ffffff" });
    p.push({ shape: "sphere", mount: "head", pos: [x, 1.21, 0.335], scale: [0.035, 0.045, 0.02], color: "#1b1b1e", emissive: "#000000" });
  }
  return { kind: "procedural_3d", id: "plaza-bird", procedural3d: { primitives: p, accentColor: "#e4572e" } };
}

// The plaza figure in place of the cat: idle, typing "g" with a wing down, and holding the mouse.
export const PLAZA_SCENES = {
  idle: (h) => h.advance(1500),
  typing: (h) => {
    h.advance(1200);
    h.keyDown(71); // G, shot while held
    h.advance(90);
  },
  mousing: (h) => {
    h.advance(1000);
    for (let i = 0; i < 20; i++) {
      h.engine.onPointerMove(80 + i * 2, 300, true, false);
      h.advance(25);
    }
    h.advance(400);
  },
};

export async function shootPlaza(page, base, _cat, scene) {
  await page.goto(`${base}/harness.html?cat=black`);
  await page.waitForFunction(() => !!window.__e3d);
  await page.evaluate((c) => window.__e3d.engine.setPlazaCustomCharacter(c), plazaFigure());
  await page.waitForFunction(() => window.__e3d.engine.plaza?.isReady?.() === true);
  const url = await page.evaluate(`(() => { const h = window.__e3d; (${PLAZA_SCENES[scene].toString()})(h); return h.shot(); })()`);
  return Buffer.from(url.slice(url.indexOf(",") + 1), "base64");
}

// The wardrobe on the 3D cat: every part painted, and a community GLB hat.
const PAINT = { head: ["#f783ac", "#fff0f6"], ears: ["#845ef7", "#e5dbff"], body: ["#22b8cf", "#e3fafc"],
  tail: ["#fab005", "#fff3bf"], hindLegs: ["#40c057", "#ebfbee"], leftArm: ["#fd7e14", "#fff4e6"], rightArm: ["#4c6ef5", "#edf2ff"] };
// Steps travel to the page as source text, so the colours are written into them.
export const WARDROBE_SCENES = {
  painted: new Function("h", `return h.paint(${JSON.stringify(PAINT)});`),
  glbHat: (h) => h.wearGlbHat(),
};

export async function shootWardrobe(page, base, cat, scene) {
  await page.goto(`${base}/harness.html?cat=${cat}`);
  await page.waitForFunction(() => !!window.__e3d);
  await page.evaluate(`(${WARDROBE_SCENES[scene].toString()})(window.__e3d)`);
  const url = await page.evaluate(() => { const h = window.__e3d; h.advance(1500); return h.shot(); });
  return Buffer.from(url.slice(url.indexOf(",") + 1), "base64");
}

async function run(page, base, cat, steps, loaded = false) {
  await page.goto(`${base}/harness.html?cat=${cat}`);
  await page.waitForFunction(() => !!window.__e3d);
  if (loaded) {
    // The first frame starts the model's load; the clock stands still until it is in.
    await page.evaluate(() => window.__e3d.advance(20));
    await page.waitForFunction(() => window.__purrlinRivad5189Ready === true, null, { timeout: 30000 });
  }
  const url = await page.evaluate(`(async () => { const h = window.__e3d; await (${steps.toString()})(h); return h.shot(); })()`);
  return Buffer.from(url.slice(url.indexOf(",") + 1), "base64");
}

export const shoot = (page, base, cat, scene) => run(page, base, cat, STEPS[scene]);
export const shootFeature = (page, base, cat, scene) => run(page, base, cat, FEATURES[scene] ?? PROPS[scene]);
export const shootRivad = (page, base, cat, scene) => run(page, base, cat, RIVAD_SCENES[scene], true);
