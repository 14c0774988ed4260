// The overlay page served by the running app, in Debian's Chromium as a streaming program would
// load it: it connects its event stream with the token the server put into it, draws the cat, and
// shows a key typed into the app (xdotool on the app's X display) on the cat.
//   node overlay_page.mjs <page url> <golden png> <diff dir>     (UPDATE_GOLDEN=1 rewrites it)
import { execFileSync } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const [url, golden, diffDir] = process.argv.slice(2);
const update = process.env.UPDATE_GOLDEN === '1';
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--font-render-hinting=none', '--use-gl=swiftshader'],
});
let failed = false;
const fail = (what) => {
  console.log(`FAIL - ${what}`);
  failed = true;
};
try {
  const page = await browser.newPage({ viewport: { width: 420, height: 320 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const streams = [];
  page.on('request', (r) => {
    if (r.url().includes('/obs/events')) streams.push(r.url());
  });
  await page.goto(url);
  // A second listener in the page sees what its own stream carries.
  await page.evaluate(() => {
    const token = document.querySelector('meta[name="nilo-obs-token"]')?.getAttribute('content');
    window.__keys = [];
    window.__state = false;
    const es = new EventSource(`/obs/events?token=${token}`);
    es.addEventListener('state', () => (window.__state = true));
    es.addEventListener('input', (e) => {
      const r = JSON.parse(e.data);
      if (r.kind === 'keyDown') window.__keys.push(r.vk);
    });
  });
  await page.waitForFunction(() => window.__state === true, null, { timeout: 60_000 });
  if (!streams.some((u) => /\/obs\/events\?token=[0-9a-f]{32}$/.test(u)))
    fail(`the page did not open its stream with the token: ${streams}`);
  // The cat is drawn: the 2D canvas has opaque pixels.
  const painted = () =>
    page.evaluate(() => {
      const c = document.getElementById('obs-canvas');
      if (!c || c.width === 0) return 0;
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 200) n++;
      return n;
    });
  await page.waitForFunction(
    () => {
      const c = document.getElementById('obs-canvas');
      if (!c || c.width === 0) return false;
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 200) return true;
      return false;
    },
    null,
    { timeout: 60_000 },
  );
  console.log(`ok - the cat is drawn (${await painted()} opaque pixels)`);

  const before = await page.screenshot();
  execFileSync('xdotool', ['keydown', 'a']);
  await page.waitForFunction(() => window.__keys.includes(65), null, { timeout: 60_000 });
  // A few frames for the paw and the key bubble.
  await page.evaluate(
    () =>
      new Promise((r) => {
        let n = 0;
        const step = () => (++n >= 20 ? r() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }),
  );
  const shot = await page.screenshot();
  execFileSync('xdotool', ['keyup', 'a']);
  await writeFile(join(diffDir, 'overlay_page_key.actual.png'), shot);

  const ratio = (a, b) =>
    page.evaluate(
      async ([a64, b64]) => {
        const load = async (s) => {
          const img = await createImageBitmap(
            await (await fetch(`data:image/png;base64,${s}`)).blob(),
          );
          const c = new OffscreenCanvas(img.width, img.height);
          const g = c.getContext('2d');
          g.drawImage(img, 0, 0);
          return g.getImageData(0, 0, img.width, img.height);
        };
        const [x, y] = [await load(a64), await load(b64)];
        if (x.width !== y.width || x.height !== y.height) return 1;
        let off = 0;
        for (let i = 0; i < x.data.length; i += 4) {
          for (let k = 0; k < 3; k++) {
            if (Math.abs(x.data[i + k] - y.data[i + k]) > 40) {
              off++;
              break;
            }
          }
        }
        return off / (x.width * x.height);
      },
      [a.toString('base64'), b.toString('base64')],
    );
  const moved = await ratio(before, shot);
  if (moved < 0.002) fail(`the key changed nothing on the cat (${moved})`);
  else console.log(`ok - the key shows on the cat (${(moved * 100).toFixed(2)}% of the page)`);
  if (update) {
    await writeFile(golden, shot);
    console.log(`wrote ${golden}`);
  } else {
    const off = await ratio(shot, await readFile(golden));
    if (off > 0.03) fail(`differs from the golden by ${(off * 100).toFixed(2)}%`);
    else console.log(`ok - matches the golden (${(off * 100).toFixed(2)}% off)`);
  }
  if (errors.length) fail(`page errors: ${errors.join('; ')}`);
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
