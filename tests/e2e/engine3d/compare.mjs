// Shoots scenes of the 3D cat and compares each with its golden PNG under tests/e2e/golden/.
//   node compare.mjs <served dir> <golden dir> <diff dir> [cats|features|props|accessories|devices|rivad|plaza|wardrobe]
//   (UPDATE_GOLDEN=1 rewrites; E3D_ONLY=a,b shoots only those scenes)
// "cats" (the default): every built-in cat idle and mid-keystroke; "features": the black and calico
// cats in each reaction; "props": the same cats with collars, tags, ribbon, headset and hats;
// "accessories": with the wardrobe's accessories; "devices": at the gamepad, tablet and critter
// mouse; "rivad": the rivad character idle, typing, laughing, peeking, in a hat and a crown;
// "plaza": a plaza figure of primitives idle, typing, mousing; "wardrobe": the black and calico
// cats with every part painted and in a community GLB hat.
// A shot fails when more than 1 % of its pixels differ by more than 48 in any channel: room for
// software GL's rounding and edge differences between machines, not for a missing paw or a recoloured coat.
import { readFile, writeFile, mkdir } from "node:fs/promises";
import path from "node:path";
import { pngDiff } from "../lib/pngdiff.mjs";
import { CATS, FEATURES, FEATURE_CATS, PAINT_CATS, PLAZA_SCENES, PROPS, RIVAD_SCENES, STEPS, WARDROBE_SCENES, launch, serve, shoot, shootFeature, shootPlaza, shootRivad, shootWardrobe } from "./driver.mjs";

const [dir, goldenDir, diffDir, set = "cats"] = process.argv.slice(2);
const update = process.env.UPDATE_GOLDEN === "1";
const server = await serve(path.resolve(dir));
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
const page = await browser.newPage({ viewport: { width: 420, height: 440 }, deviceScaleFactor: 1 });
const errors = [];
page.on("pageerror", (e) => errors.push(e.message));

const diff = (a, b) => pngDiff(page, a, b);
// The props are shot by three scripts, so none runs for minutes on a busy machine; "props" takes
// whatever the other two do not.
const isDevice = (name) => /^(gamepad|tablet|critter)/.test(name);
const isAccessory = (name) => name.startsWith("acc");
const PROP_SETS = {
  props: (name) => !isDevice(name) && !isAccessory(name),
  accessories: isAccessory,
  devices: isDevice,
};
const propSet = PROP_SETS[set];
const features = set === "features" || Boolean(propSet);
const rivad = set === "rivad";
const plaza = set === "plaza";
const wardrobe = set === "wardrobe";
const cats = rivad ? ["rivad"] : plaza ? ["plaza"] : wardrobe ? PAINT_CATS : features ? FEATURE_CATS : CATS;
const scenes = rivad ? RIVAD_SCENES : plaza ? PLAZA_SCENES : wardrobe ? WARDROBE_SCENES
  : propSet ? Object.fromEntries(Object.entries(PROPS).filter(([name]) => propSet(name)))
  : features ? FEATURES : STEPS;
const take = rivad ? shootRivad : plaza ? shootPlaza : wardrobe ? shootWardrobe : features ? shootFeature : shoot;

let failed = 0;
await mkdir(diffDir, { recursive: true });
const file = (cat, scene) => path.join(goldenDir, `engine3d_${cat}_${scene}.png`);
const only = process.env.E3D_ONLY ? process.env.E3D_ONLY.split(",") : null;
for (const cat of cats) {
  for (const scene of Object.keys(scenes).filter((s) => !only || only.includes(s))) {
    const shot = await take(page, base, cat, scene);
    if (update) {
      await writeFile(file(cat, scene), shot);
      console.log(`golden written: ${cat} ${scene}`);
      continue;
    }
    const d = await diff(shot, await readFile(file(cat, scene)));
    const ok = !d.size && d.ratio <= 0.01;
    console.log(`${ok ? "ok  " : "FAIL"} ${cat} ${scene}: ${(d.ratio * 100).toFixed(3)} % of pixels differ${d.size ? " (size)" : ""}`);
    if (!ok) {
      failed++;
      await writeFile(path.join(diffDir, `engine3d_${cat}_${scene}.png`), shot);
    }
  }
}
// The goldens themselves must tell the cats, the paw and each feature apart, so a blank or frozen
// drawing cannot pass.
if (rivad) {
  // A typed key brings the chosen digit's tip onto the key top, for keys under either hand.
  await page.goto(`${base}/harness.html?cat=rivad`);
  await page.waitForFunction(() => !!window.__e3d);
  await page.evaluate(() => window.__e3d.advance(20));
  await page.waitForFunction(() => window.__purrlinRivad5189Ready === true, null, { timeout: 30000 });
  const landed = await page.evaluate(() => {
    const h = window.__e3d;
    const r = h.engine.rivad;
    const out = [];
    h.advance(1000);
    // The last strike comes after a switch to the wider board: the desk is placed again for it.
    const strikes = [[71, "g"], [65, "a"], [80, "p"], ["98", 71, "g"]];
    for (const strike of strikes) {
      if (strike.length === 3) {
        h.engine.setKeyboardConfig(strike.shift(), "cat", false);
        h.advance(100);
      }
      const [vk, id] = strike;
      const key = h.engine.desk.keyTopWorld(id);
      const arm = () => r.arms.find((a) => a.key === id);
      const far = (a) => a.hand.digits[a.digit].tip.getWorldPosition(key.clone()).distanceTo(key);
      h.keyDown(vk);
      h.advance(300);
      out.push([`${id}${out.length === 3 ? " on the 98 board" : ""}`, arm()?.digit, arm() ? far(arm()) : Infinity]);
      h.keyUp(vk);
      h.advance(700);
    }
    return out;
  });
  for (const [id, digit, far] of landed) {
    const ok = far < 0.04; // a third of a key
    console.log(`${ok ? "ok  " : "FAIL"} rivad types "${id}" with the ${digit} digit, its tip ${far.toFixed(3)} from the key`);
    if (!ok) failed++;
  }
  if (landed[0][1] !== "Inner") { console.log(`FAIL "g" was not typed with the inner digit`); failed++; }
}
if (!update && rivad) {
  // Typing and laughing each show something the idle character does not.
  for (const scene of ["typing", "laughing", "peek", "santaHat", "crown", "wardrobe"]) {
    const d = await diff(await readFile(file("rivad", "idle")), await readFile(file("rivad", scene)));
    // The crown is small on the big head: it changes fewer pixels than the rest.
    if (d.ratio < (scene === "crown" ? 0.002 : 0.005)) { console.log(`FAIL rivad: ${scene} and idle goldens are alike`); failed++; }
  }
}
if (!update && plaza) {
  // The figure stands in for the cat, and typing and the mouse each move it.
  const cat = await readFile(file("black", "idle")).catch(() => null);
  const pairs = [["typing", "idle"], ["mousing", "idle"]].map(([a, b]) => [file("plaza", a), file("plaza", b)]);
  if (cat) pairs.push([file("plaza", "idle"), file("black", "idle")]);
  for (const [a, b] of pairs) {
    const d = await diff(await readFile(a), await readFile(b));
    if (d.ratio < 0.005) { console.log(`FAIL ${path.basename(a)} and ${path.basename(b)} are alike`); failed++; }
  }
}
if (!update && wardrobe) {
  // The paint and the hat each change the idle cat.
  for (const cat of PAINT_CATS)
    for (const scene of Object.keys(scenes)) {
      const d = await diff(await readFile(file(cat, "idle")), await readFile(file(cat, scene)));
      if (d.ratio < 0.005) { console.log(`FAIL ${cat}: ${scene} and idle goldens are alike`); failed++; }
    }
}
if (!update && !features && !rivad && !plaza && !wardrobe) {
  for (const cat of CATS) {
    const d = await diff(await readFile(file(cat, "idle")), await readFile(file(cat, "keystroke")));
    if (d.ratio < 0.005) { console.log(`FAIL ${cat}: idle and keystroke goldens are alike`); failed++; }
  }
  for (let i = 1; i < CATS.length; i++) {
    const d = await diff(await readFile(file(CATS[i - 1], "idle")), await readFile(file(CATS[i], "idle")));
    if (d.ratio < 0.02) { console.log(`FAIL ${CATS[i - 1]} and ${CATS[i]} look alike`); failed++; }
  }
}
if (!update && features) {
  // Each reaction, accessory and device differs from the idle cat (waking, from the sleeping one).
  for (const cat of FEATURE_CATS) {
    for (const scene of Object.keys(scenes)) {
      const against = scene === "wake" ? "sleep" : "idle";
      const d = await diff(await readFile(file(cat, against)), await readFile(file(cat, scene)));
      // The ribbon is a thin band round the neck: it changes fewer pixels than a hat.
      const least = scene === "ribbon" ? 0.002 : 0.005;
      if (d.ratio < least) { console.log(`FAIL ${cat}: ${scene} and ${against} goldens are alike`); failed++; }
    }
  }
}
await browser.close();
server.close();
if (errors.length) { console.log("page errors:", errors); failed++; }
process.exit(failed ? 1 : 0);
