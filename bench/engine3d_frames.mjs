// Benchmark of the 3D engine in headless Chromium (WebGL through SwiftShader) on the real clock:
//  1. time of each frame (update, draw and the GPU side) while keys arrive at 20 per second;
//  2. frames per second and CPU of the browser's processes while the pet idles.
//   node engine3d_frames.mjs <served dir>
import path from 'node:path';
import { launch, serve } from '../tests/e2e/engine3d/driver.mjs';
import { childCpuSeconds, stats } from './frames_common.mjs';

const [dir] = process.argv.slice(2);
const server = await serve(path.resolve(dir));
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
const page = await browser.newPage({ viewport: { width: 420, height: 440 }, deviceScaleFactor: 1 });
await page.goto(`${base}/harness.html?real`);
await page.waitForFunction(() => !!window.__e3d);
await page.waitForTimeout(2000);

await page.evaluate(() => window.__e3d.startFrameTiming());
const typing = await page.evaluate(
  () =>
    new Promise((resolve) => {
      const h = window.__e3d,
        letters = 'THEQUICKBROWNFOXJUMPSOVERLAZYDOG';
      let i = 0;
      const t0 = performance.now();
      const id = setInterval(() => {
        const vk = letters.charCodeAt(i++ % letters.length);
        h.keyDown(vk);
        setTimeout(() => h.keyUp(vk), 35);
        if (performance.now() - t0 >= 10_000) {
          clearInterval(id);
          resolve({ times: h.frameTimes(), stamps: h.frameStamps() });
        }
      }, 50);
    }),
);
const t = stats(typing.times);
const gaps = stats(typing.stamps.slice(1).map((s, i) => s - typing.stamps[i]));
console.log(
  `3D typing at 20 keys/s: ${t.n} frames in 10 s (${(t.n / 10).toFixed(1)} fps), frame time median ${t.median.toFixed(2)} ms, p95 ${t.p95.toFixed(2)} ms, max ${t.max.toFixed(2)} ms; frame interval median ${gaps.median.toFixed(1)} ms, p95 ${gaps.p95.toFixed(1)} ms`,
);

await page.waitForTimeout(4000);
await page.evaluate(() => window.__e3d.startFrameTiming());
const cpu0 = childCpuSeconds();
await page.waitForTimeout(20_000);
const cpu1 = childCpuSeconds();
const idle = await page.evaluate(() => window.__e3d.frameTimes());
const it = stats(idle);
console.log(
  `3D idle: ${(idle.length / 20).toFixed(1)} fps, frame time median ${it.median.toFixed(2)} ms, browser CPU ${(((cpu1 - cpu0) / 20) * 100).toFixed(1)} % of one core`,
);

await page.evaluate(() => window.__e3d.engine.stop());
await page.waitForTimeout(2000);
const b0 = childCpuSeconds();
await page.waitForTimeout(20_000);
const b1 = childCpuSeconds();
console.log(
  `stopped engine (baseline): browser CPU ${(((b1 - b0) / 20) * 100).toFixed(1)} % of one core`,
);
await browser.close();
server.close();
