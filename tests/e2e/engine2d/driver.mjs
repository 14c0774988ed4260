// Drives the engine harness in headless Chromium: serves the bundled page,
// runs named scenes and writes one PNG per scene.
//   node driver.mjs <served dir> <out dir> [scene ...]
import { createServer } from "node:http";
import { readFile, writeFile, mkdir } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";

const root = process.env.PURRLIN_ROOT ?? path.resolve(import.meta.dirname, "../../..");
const require = createRequire(process.env.E2D_NODE_MODULES
  ? path.join(process.env.E2D_NODE_MODULES, "x.js")
  : path.join(root, "tests/e2e/node/x.js"));
const { chromium } = require("playwright-core");

const TYPES = { ".html": "text/html", ".js": "text/javascript" };

export function serve(dir) {
  const server = createServer(async (req, res) => {
    const file = path.join(dir, path.normalize(new URL(req.url, "http://x").pathname).replace(/^\/+/, ""));
    if (!file.startsWith(dir)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

export async function launch() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--font-render-hinting=none"],
  });
}

// Each scene: the page query and the steps before the shot.
export const SCENES = {
  idle: { query: "", steps: (h) => h.advance(3000) },
  keystroke: {
    query: "",
    steps: (h) => {
      h.advance(1500);
      h.keyDown(74); // J: right paw
      h.advance(40);
      h.keyUp(74);
      h.keyDown(70); // F: left paw, shot mid-press
      h.advance(70);
    },
  },
  tail_enter: {
    query: "",
    steps: (h) => {
      h.advance(1500);
      h.keyDown(65); // A held
      h.advance(60);
      h.keyDown(76); // L held
      h.advance(60);
      h.keyDown(13); // Enter: both paws busy, the tail takes it
      h.advance(90);
    },
  },
  ragdoll_108: {
    query: "?cat=ragdoll&layout=108",
    steps: (h) => {
      h.advance(1500);
      h.keyDown(32);
      h.advance(80);
    },
  },
  macbook_cat: {
    query: "?layout=macbook&orientation=cat",
    steps: (h) => {
      h.advance(1500);
      h.keyDown(75);
      h.advance(80);
    },
  },
  picker: {
    query: "",
    steps: (h) => {
      h.advance(1500);
      h.engine.setTailPickerActive(true, null);
      h.engine.setTailPickerHover("a");
      h.advance(50);
    },
  },
  mouse_click: {
    query: "",
    steps: (h) => {
      h.advance(1500);
      h.engine.onGlobalMouseMove(0.8, 0.3);
      h.advance(200);
      h.engine.onMouseDown("right");
      h.advance(60);
    },
  },
  privacy: {
    query: "?cat=ragdoll",
    steps: (h) => {
      h.advance(1500);
      h.engine.setPrivacyMode(true);
      h.advance(600);
      h.engine.onPrivacyTyping();
      h.advance(50);
    },
  },
};

// Each built-in accessory worn by the black cat, a moved and grown hat on the ragdoll, and the
// headset drawn flat because its place was moved.
for (const [slot, id] of [["headTop", "witch-hat"], ["headTop", "beret"], ["headTop", "sprout"],
  ["headTop", "halo"], ["headTop", "straw-hat"], ["headTop", "fish-clip"], ["headTop", "chef-hat"],
  ["headTop", "bucket-hat"], ["face", "pixel-shades"], ["face", "round-glasses"], ["face", "heart-blush"],
  ["neck", "red-bowtie"]])
  // Steps travel to the page as source text, so the set is written into it.
  SCENES[`acc2d_${id}`] = {
    query: "",
    steps: new Function("h", `h.wear(${JSON.stringify({ [slot]: id, headset: false })}); h.advance(2000);`),
  };
SCENES.acc2d_moved = {
  query: "?cat=ragdoll",
  steps: (h) => {
    h.wear({ headTop: "straw-hat", headTopColor: "#4a90d9", face: "round-glasses", neck: "red-bowtie", headset: true,
      transforms: { headTop: { x: 5, y: 0.4, scale: 3 }, headset: { x: 0, y: -0.2, scale: 1 } } });
    h.advance(2000);
  },
};

// Painted parts on the 2D cat: every part at rest (resting legs), typing (reaching arms), curled
// in after typing, angry with the mark over the painted head, peeking with the edge paws, and
// propped on the short right arm while the left paw holds the mouse.
const PAINT = `{ head: ["#f783ac", "#fff0f6"], ears: ["#845ef7", "#e5dbff"], body: ["#22b8cf", "#e3fafc"],
  tail: ["#fab005", "#fff3bf"], hindLegs: ["#40c057", "#ebfbee"], leftArm: ["#fd7e14", "#fff4e6"], rightArm: ["#4c6ef5", "#edf2ff"] }`;
Object.assign(SCENES, {
  parts2d_rest: { query: "?cat=calico", steps: new Function("h", `return h.paint(${PAINT}).then(() => h.advance(2000));`) },
  parts2d_typing: {
    query: "?cat=calico",
    steps: new Function("h", `return h.paint(${PAINT}).then(() => { h.advance(1500); h.keyDown(74); h.advance(40); h.keyUp(74); h.keyDown(70); h.advance(70); });`),
  },
  parts2d_curled: {
    query: "?cat=black",
    steps: new Function("h", `return h.paint(${PAINT}).then(() => { h.advance(1500); for (const k of [70, 74, 68, 75]) { h.keyDown(k); h.advance(60); h.keyUp(k); h.advance(60); } h.advance(400); });`),
  },
  parts2d_cross: {
    query: "?cat=orange-tabby",
    steps: new Function("h", `return h.paint(${PAINT}).then(() => { h.advance(1000); h.engine.triggerCrossDemo(); h.advance(560); });`),
  },
  // A cat of the user's with folded ears (their crease over the paint) and a fluffy tail (its tip
  // tuft painted from the tail's end).
  parts2d_folded: {
    query: "",
    steps: new Function("h", `h.setCat("fold", { id: "fold", name: "fold", furColor: "#f2d2a8", earShape: "folded", tailFluffy: true, outlineColor: "#5a4a3a" });
      return h.paint(${PAINT}).then(() => h.advance(2000));`),
  },
  parts2d_fishing_arm: { query: "?cat=tuxedo", steps: (h) => h.fishingArm().then(() => h.advance(1500)) },
  // The left paw on the mouse: the painted right arm rests as the short arm beside the body.
  parts2d_mouse: {
    query: "?cat=calico",
    steps: new Function("h", `return h.paint(${PAINT}).then(() => { h.advance(1000); h.engine.onGlobalMouseMove(0.8, 0.3); h.advance(1200); });`),
  },
  parts2d_peek: {
    query: "?cat=calico",
    steps: new Function("h", `return h.paint(${PAINT}).then(() => { h.advance(1000); h.engine.setPeekEdge("left"); h.advance(1500); });`),
  },
});

// Every built-in cat at rest.
for (const id of ["black", "ragdoll", "orange-tabby", "calico", "tuxedo", "siamese", "fintoro", "rivad"])
  SCENES[`cat_${id}`] = { query: `?cat=${id}`, steps: (h) => h.advance(2000) };
// Each desk device, the theme, the headwear, and the collar in each colour with an 8-character tag.
Object.assign(SCENES, {
  // The whale typing fast enough to turn happy, its tail slapping Enter.
  fintoro_typing: {
    query: "?cat=fintoro",
    steps: (h) => {
      h.advance(1000);
      const keys = [65, 83, 68, 70, 74, 75, 76, 72, 71, 85];
      for (let i = 0; i < 40; i++) { h.keyDown(keys[i % 10]); h.advance(60); h.keyUp(keys[i % 10]); h.advance(65); }
      h.keyDown(70); h.advance(50); h.keyDown(13); h.advance(80);
    },
  },
  // The whale's live eyes on a still pointer at the window's left, and on one below at the right.
  fintoro_gaze_left: { query: "?cat=fintoro", steps: (h) => { h.advance(1000); h.engine.onWindowCursor(0.02, 0.25, false); h.advance(600); } },
  fintoro_gaze_down: { query: "?cat=fintoro", steps: (h) => { h.advance(1000); h.engine.onWindowCursor(0.98, 0.95, false); h.advance(600); } },
  // Parked at the right screen edge: the whale leans in, its sleeves grip the edge.
  fintoro_peek: { query: "?cat=fintoro", steps: (h) => { h.advance(1000); h.engine.setPeekEdge("right"); h.advance(1500); } },
  // The whale on the controller: both hands on it, leaning with the stick, its eyes on the pad.
  fintoro_gamepad: {
    query: "?cat=fintoro",
    steps: (h) => { h.engine.setGamepadActive(true); h.advance(800); h.engine.onGamepadState({ buttons: 1 | 32, lx: 0.8, rt: 0.7 }); h.advance(400); },
  },
  // With F held the tail slaps Enter, and the key ripples.
  fintoro_ripples: {
    query: "?cat=fintoro",
    steps: (h) => { h.advance(1000); h.keyDown(70); h.advance(50); h.keyDown(13); h.advance(90); h.keyUp(13); h.advance(200); },
  },
  // The treat demo: the pouch circling near the mouth, licked, and the afterglow once it is empty.
  treat_tracking: { query: "?cat=calico", steps: (h) => { h.advance(500); h.engine.setTreatAutoDemo(true); h.advance(500); } },
  treat_licking: { query: "?cat=calico", steps: (h) => { h.advance(500); h.engine.setTreatAutoDemo(true); h.advance(3000); } },
  treat_afterglow: { query: "?cat=calico", steps: (h) => { h.advance(500); h.engine.setTreatAutoDemo(true); h.advance(6000); } },
  critter_mouse: {
    query: "?cat=orange-tabby",
    steps: (h) => { h.engine.setMouseStyle("critter"); h.advance(1000); h.engine.onGlobalMouseMove(0.9, 0.5); h.advance(120); h.engine.onMouseDown("left"); h.advance(40); },
  },
  milktea_mouse: {
    query: "?cat=calico",
    steps: (h) => { h.engine.setPlazaSprite2D({ peripheralTheme: { mouse: "milktea_rgb" } }); h.advance(1000); h.engine.onMouseDown("right"); h.advance(40); },
  },
  trackpad: {
    query: "?cat=siamese",
    steps: (h) => { h.engine.setTrackpad(true); h.advance(1000); h.engine.onTrackpad([{ id: 1, x: 0.3, y: 0.4 }, { id: 2, x: 0.6, y: 0.5 }]); h.advance(60); },
  },
  tablet: {
    query: "?cat=tuxedo",
    steps: (h) => {
      h.engine.setTabletActive(true); h.advance(800); h.engine.onGlobalMouseMove(0.3, 0.3); h.advance(80); h.engine.onMouseDown("left");
      for (let i = 0; i < 12; i++) { h.engine.onGlobalMouseMove(0.3 + i * 0.04, 0.3 + (i % 3) * 0.12); h.advance(50); }
    },
  },
  gamepad: {
    query: "?cat=ragdoll",
    steps: (h) => { h.engine.setGamepadActive(true); h.advance(800); h.engine.onGamepadState({ buttons: 1 | 32 | 64, lx: 0.6, rt: 0.7 }); h.advance(200); },
  },
  foundation_98: {
    query: "?cat=calico&layout=98",
    steps: (h) => { h.engine.setPlazaSprite2D({ peripheralTheme: { keyboard: "foundation_rgb" } }); h.advance(1500); h.keyDown(70); h.advance(50); h.engine.onMouseWheel(1); h.advance(30); },
  },
  headwear: {
    query: "?cat=black",
    steps: (h) => { h.engine.setHeadphones(true); h.engine.setSantaHatVisible(true); h.advance(1500); },
  },
  crown: {
    query: "?cat=tuxedo",
    steps: (h) => { h.engine.setCrownVisible(true); h.advance(1500); },
  },
  collar_red: { query: "?cat=black", steps: (h) => { h.collar("red", "Nilo🐟喵喵喵!", "gold"); h.advance(3000); } },
  collar_blue: { query: "?cat=calico", steps: (h) => { h.collar("blue", "花卷🌸Mochi", "cobalt"); h.advance(3000); } },
  collar_pink: { query: "?cat=ragdoll", steps: (h) => { h.collar("pink", "朵朵😺Latte", "rose"); h.advance(3000); } },
  collar_green: { query: "?cat=orange-tabby", steps: (h) => { h.collar("green", "Mango🍊大橘!", "crimson"); h.advance(3000); } },
});
// Moods, touch reactions and the paw modes they bring, each shot at a fixed clock.
Object.assign(SCENES, {
  mood_asleep: { query: "", steps: (h) => { h.advance(1000); h.engine.triggerSleepDemo(); h.advance(4200); } },
  mood_cross: { query: "?cat=orange-tabby", steps: (h) => { h.advance(1000); h.engine.triggerCrossDemo(); h.advance(560); } },
  mood_boop: { query: "?cat=calico", steps: (h) => { h.advance(1000); h.engine.triggerBoopDemo(); h.advance(470); } },
  mood_dizzy: { query: "?cat=tuxedo", steps: (h) => { h.advance(1000); h.engine.triggerDizzyDemo(3800); h.advance(900); } },
  mood_chin: { query: "?cat=ragdoll", steps: (h) => { h.advance(1000); h.engine.triggerChinScratchDemo(2800); h.advance(900); } },
  mood_curious: { query: "?cat=siamese", steps: (h) => { h.advance(1000); h.engine.triggerCuriousDemo(3500); h.advance(700); } },
  mood_yawn: { query: "", steps: (h) => { h.advance(1000); h.engine.triggerYawnDemo(); h.advance(1200); } },
  mood_doze: { query: "?cat=calico", steps: (h) => { h.advance(1000); h.engine.triggerDozeDemo(); h.advance(1500); } },
  mood_petted: { query: "?cat=orange-tabby", steps: (h) => { h.advance(1000); h.engine.triggerHappyDemo(2600); h.advance(900); } },
  mood_peek_preview: { query: "?cat=siamese", steps: (h) => { h.advance(1000); h.engine.setPeekPreview("right"); h.advance(900); } },
  mood_yowl: {
    query: "?cat=black",
    steps: (h) => { h.advance(1000); for (let i = 0; i < 3; i++) { h.engine.triggerTailPokeDemo(); h.advance(300); } },
  },
  paws_scruff: { query: "?cat=orange-tabby", steps: (h) => { h.advance(1000); h.engine.triggerScruffDemo(2600); h.advance(900); } },
  paws_peek: { query: "?cat=calico", steps: (h) => { h.advance(1000); h.engine.setPeekEdge("left"); h.advance(1500); } },
  paws_groom: {
    query: "?cat=siamese",
    steps: (h) => { h.advance(1000); h.engine.startIdleVignette("groom", 3400, 1); h.advance(900); },
  },
  paws_think: { query: "?cat=black", steps: (h) => { h.advance(1000); h.engine.setThinkingMode(true); h.advance(1300); } },
  paws_stretch: { query: "?cat=ragdoll", steps: (h) => { h.advance(1000); h.engine.triggerStretchDemo(); h.advance(1200); } },
  paws_knead: { query: "?cat=tuxedo", steps: (h) => { h.advance(1000); h.engine.triggerKneadDemo(); h.advance(1400); } },
});
// Sheets of the drawn cat's options and eye states (sheet.ts).
for (const sheet of ["contour", "patterns", "eyes"])
  SCENES[`sheet_${sheet}`] = { page: "sheet.html", query: `?sheet=${sheet}`, viewport: { width: 900, height: 900 } };
// Wardrobe thumbnails drawn by the page's renderer in its hidden 2D engine (sheet.ts).
SCENES.sheet_thumbs = { page: "sheet.html", query: "?sheet=thumbs", viewport: { width: 680, height: 170 } };

export async function shoot(page, base, name) {
  const scene = SCENES[name];
  await page.setViewportSize(scene.viewport ?? { width: 420, height: 440 });
  await page.goto(`${base}/${scene.page ?? "harness.html"}${scene.query}`);
  await page.waitForFunction(() => !!window.__e2d || !!window.__sheetReady);
  if (scene.steps) await page.evaluate(`(${scene.steps.toString()})(window.__e2d)`);
  return page.locator("#stage").screenshot({ omitBackground: true });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, out, ...names] = process.argv.slice(2);
  const server = await serve(path.resolve(dir));
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch();
  const page = await browser.newPage({ viewport: { width: 420, height: 440 }, deviceScaleFactor: 1 });
  page.on("pageerror", (e) => { console.error("page error:", e.message); process.exitCode = 1; });
  await mkdir(out, { recursive: true });
  for (const name of names.length ? names : Object.keys(SCENES)) {
    await writeFile(path.join(out, `engine2d_${name}.png`), await shoot(page, base, name));
    console.log("shot", name);
  }
  await browser.close();
  server.close();
}
