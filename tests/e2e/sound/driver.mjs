// Runs the sound harness in headless Chromium and checks what it measures.
//   node driver.mjs <served dir>
import { launch, serve } from "../engine2d/driver.mjs";

const dir = process.argv[2];
const server = await serve(dir);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? "ok" : "FAIL"} - ${what}`);
  if (!ok) failures.push(what);
};
const f3 = (v) => v.toFixed(3);
try {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  await page.goto(`${base}/harness.html`);
  await page.waitForFunction(() => !!window.__sound);

  // Each file decodes, is as long as its use needs and is neither silent nor clipped.
  const files = await page.evaluate(() => window.__sound.decodeAll());
  const LENGTHS = {
    purr: [3, 6],
    tail_poke_yowl: [0.6, 1.2],
    // The short cut reaches frame 57802 at 22050 Hz, and the yowl goes on after it.
    handover_yowl: [57802 / 22050 + 0.3, 4],
    "rivad-laugh": [0.8, 2.5],
  };
  for (const [name, l] of Object.entries(files)) {
    const [lo, hi] = LENGTHS[name] ?? [0.02, 0.2];
    check(l.seconds >= lo && l.seconds <= hi, `${name}: ${f3(l.seconds)} s within ${lo.toFixed(2)}..${hi}`);
    check(l.peak > 0.2 && l.peak < 0.999 && l.rms > 0.01, `${name}: peak ${f3(l.peak)}, rms ${f3(l.rms)}`);
  }
  check(Object.keys(files).length === 25, `${Object.keys(files).length} sound files decoded`);

  // The purr loop through the engine: audible, and no click where the loop wraps.
  const purr = await page.evaluate(() => window.__sound.purrLoop());
  check(purr.level.rms > 0.02, `purr through the engine: rms ${f3(purr.level.rms)}, loop ${f3(purr.loopSeconds)} s`);
  check(purr.seams >= 2 && purr.seamRms > 0.01, `${purr.seams} loop seams rendered, level around them ${f3(purr.seamRms)}`);
  check(purr.seam <= purr.around, `purr seam step ${f3(purr.seam)} within the signal's own steps around it (${f3(purr.around)})`);

  // A key click: audible at once (its leading silence cut), panned to the right.
  const key = await page.evaluate(() => window.__sound.keyClick());
  check(key.left.peak > 0.05 && key.right.peak > key.left.peak, `key click: peaks left ${f3(key.left.peak)}, right ${f3(key.right.peak)}`);
  check(key.onsetMs < 5, `key click starts ${key.onsetMs.toFixed(1)} ms into the render`);

  check(errors.length === 0, `no page errors${errors.length ? ": " + errors.join("; ") : ""}`);
} finally {
  await browser.close();
  server.close();
}
process.exit(failures.length ? 1 : 0);
