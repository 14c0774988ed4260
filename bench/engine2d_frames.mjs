// Benchmark of the 2D engine in headless Chromium on the real clock:
//  1. time spent drawing each frame while keys arrive at 20 per second;
//  2. frames per second and CPU of the browser's processes while the pet idles.
//   node engine2d_frames.mjs <served dir>
import path from 'node:path';
import { launch, serve } from '../tests/e2e/engine2d/driver.mjs';
import { childCpuSeconds, stats } from './frames_common.mjs';

const [dir] = process.argv.slice(2);
const server = await serve(path.resolve(dir));
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
const page = await browser.newPage({ viewport: { width: 420, height: 440 }, deviceScaleFactor: 2 });
await page.goto(`${base}/harness.html?real`);
await page.waitForFunction(() => !!window.__e2d);

// Typing: 20 keys per second for 10 s over the letter keys.
await page.evaluate(() => window.__e2d.startFrameTiming());
const typing = await page.evaluate(
  () =>
    new Promise((resolve) => {
      const h = window.__e2d,
        letters = 'THEQUICKBROWNFOXJUMPSOVERLAZYDOG';
      let i = 0;
      const t0 = performance.now();
      const id = setInterval(() => {
        const vk = letters.charCodeAt(i++ % letters.length);
        h.keyDown(vk);
        setTimeout(() => h.keyUp(vk), 35);
        if (performance.now() - t0 >= 10_000) {
          clearInterval(id);
          resolve(h.frameTimes());
        }
      }, 50);
    }),
);
const t = stats(typing);
console.log(
  `typing at 20 keys/s: ${t.n} frames in 10 s (${(t.n / 10).toFixed(1)} fps), draw time median ${t.median.toFixed(2)} ms, p95 ${t.p95.toFixed(2)} ms, max ${t.max.toFixed(2)} ms`,
);

// Idle: let the action and ambient holds run out, then measure.
await page.waitForTimeout(6000);
await page.evaluate(() => window.__e2d.startFrameTiming());
const cpu0 = childCpuSeconds();
await page.waitForTimeout(20_000);
const cpu1 = childCpuSeconds();
const idleFrames = await page.evaluate(() => window.__e2d.frameTimes().length);
console.log(
  `idle: ${(idleFrames / 20).toFixed(1)} fps, browser CPU ${(((cpu1 - cpu0) / 20) * 100).toFixed(1)} % of one core`,
);

// The same browser with the pet stopped, for comparison.
await page.evaluate(() => window.__e2d.engine.stop());
await page.waitForTimeout(2000);
const base0 = childCpuSeconds();
await page.waitForTimeout(20_000);
const base1 = childCpuSeconds();
console.log(
  `stopped engine (baseline): browser CPU ${(((base1 - base0) / 20) * 100).toFixed(1)} % of one core`,
);

await browser.close();
server.close();
