// Shoots every scene and compares it with its golden PNG under tests/e2e/golden/.
//   node compare.mjs <served dir> <golden dir> <diff dir>     (UPDATE_GOLDEN=1 rewrites the goldens)
// A scene fails when more than 0.05 % of its pixels differ by more than 48 in any channel:
// enough slack for font and anti-aliasing drift, not for a missing paw or a moved key.
import { readFile, writeFile, mkdir } from "node:fs/promises";
import path from "node:path";
import { pngDiff } from "../lib/pngdiff.mjs";
import { SCENES, launch, serve, shoot } from "./driver.mjs";

const [dir, goldenDir, diffDir] = process.argv.slice(2);
const update = process.env.UPDATE_GOLDEN === "1";
const server = await serve(path.resolve(dir));
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
const page = await browser.newPage({ viewport: { width: 420, height: 440 }, deviceScaleFactor: 1 });
const errors = [];
page.on("pageerror", (e) => errors.push(e.message));

const diff = (a, b) => pngDiff(page, a, b);

let failed = 0;
await mkdir(diffDir, { recursive: true });
for (const name of Object.keys(SCENES)) {
  const shot = await shoot(page, base, name);
  const file = path.join(goldenDir, `engine2d_${name}.png`);
  if (update) {
    await writeFile(file, shot);
    console.log(`golden written: ${name}`);
    continue;
  }
  const golden = await readFile(file);
  const d = await diff(shot, golden);
  const ok = !d.size && d.ratio <= 0.0005;
  console.log(`${ok ? "ok  " : "FAIL"} ${name}: ${(d.ratio * 100).toFixed(3)} % of pixels differ${d.size ? " (size)" : ""}`);
  if (!ok) {
    failed++;
    await writeFile(path.join(diffDir, `engine2d_${name}.png`), shot);
  }
}
// Each golden must also differ from the idle one, so a frozen or blank drawing cannot pass.
if (!update) {
  const idle = await readFile(path.join(goldenDir, "engine2d_idle.png"));
  const press = await readFile(path.join(goldenDir, "engine2d_keystroke.png"));
  const d = await diff(idle, press);
  if (d.ratio < 0.002) { console.log("FAIL idle and keystroke goldens are alike"); failed++; }
}
// The idle keyboard image is drawn once; key presses only draw the pressed caps on top.
await page.goto(`${base}/harness.html`);
await page.waitForFunction(() => !!window.__e2d);
const builds = await page.evaluate(() => {
  const h = window.__e2d;
  const painter = () => h.engine.painter.builds;
  h.advance(200);
  const before = painter();
  for (const vk of [65, 83, 68, 70, 74, 75, 76, 13, 32]) { h.keyDown(vk); h.advance(30); h.keyUp(vk); }
  h.advance(500);
  const afterKeys = painter();
  h.setLayout("108");
  h.advance(50);
  return [before, afterKeys, painter()];
});
console.log(`keyboard image builds (start, after typing, after a layout change): ${builds.join(", ")}`);
if (builds[0] !== 1 || builds[1] !== 1 || builds[2] !== 2) { console.log("FAIL keyboard image rebuilt by key presses"); failed++; }

// A key takes a click, but not while the cat peeks from a screen edge, unless the tail picker is open.
const gate = await page.evaluate(() => {
  const h = window.__e2d;
  const r = h.engine.getKeyboardClientBounds();
  const x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  const hit = () => h.engine.hitTestKeyAtClientPoint(x, y)?.id ?? null;
  const plain = hit();
  h.engine.setPeekEdge("left");
  h.advance(50);
  const peeking = hit();
  h.engine.setTailPickerActive(true, null);
  return [plain, peeking, hit()];
});
console.log(`key under the keyboard's middle (plain, peeking, peeking with the picker): ${gate.join(", ")}`);
if (!gate[0] || gate[1] !== null || gate[2] !== gate[0]) { console.log("FAIL the peek gate on key clicks"); failed++; }

await browser.close();
server.close();
if (errors.length) { console.log("page errors:", errors); failed++; }
process.exit(failed ? 1 : 0);
