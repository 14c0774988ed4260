// The overlay page served by the running app, in Debian's Chromium as a streaming program would
// load it: it connects its event stream with the token the server put into it, draws the cat, and
// shows a key typed into the app (xdotool on the app's X display) on the cat; an agent event
// posted to the app shows as the pet page's bubble over the cat's head; `hat=santa` puts the
// Santa hat on the cat.
//   node overlay_page.mjs <page url> <golden png> <diff dir> <app's MCP port>
//   (UPDATE_GOLDEN=1 rewrites the golden)
import { execFileSync } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const [url, golden, diffDir, mcpPort] = process.argv.slice(2);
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

  // An agent's event, as a hook would post it, shows in the page's bubble stack: the text as
  // text, in the shared bubble style, above the cat's head.
  const text = 'overlay <img src=x onerror=window.__hit=1>';
  const res = await fetch(`http://127.0.0.1:${mcpPort}/agent/event`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ kind: 'bubble', session: 'release', source: 'claude', text }),
  });
  if (!res.ok) fail(`the app refused the agent event: ${res.status}`);
  await page.waitForFunction(
    (t) => document.querySelector('#agent-bubble .agent-bubble-text')?.textContent?.includes(t),
    text,
    { timeout: 60_000 },
  );
  const bubble = await page.evaluate(() => {
    const stack = document.getElementById('agent-bubble');
    const b = stack.querySelector('.agent-bubble');
    const box = b.getBoundingClientRect();
    return {
      hidden: stack.classList.contains('hidden'),
      radius: getComputedStyle(b).borderTopLeftRadius,
      background: getComputedStyle(b).backgroundColor,
      bottomVar: stack.style.getPropertyValue('--agent-bubble-bottom'),
      top: box.top,
      bottom: box.bottom,
      images: stack.querySelectorAll('img').length,
      hit: window.__hit === 1,
    };
  });
  if (bubble.hidden) fail('the bubble stack stayed hidden');
  if (bubble.images || bubble.hit) fail('the agent text became markup');
  if (bubble.radius !== '999px' || bubble.background !== 'rgba(20, 22, 28, 0.88)')
    fail(`the bubble is not in the shared style: ${JSON.stringify(bubble)}`);
  if (!/^\d+px$/.test(bubble.bottomVar) || bubble.top < 0 || bubble.bottom > 320 * 0.5)
    fail(`the bubble is not over the cat's head: ${JSON.stringify(bubble)}`);
  else console.log(`ok - the agent bubble shows over the cat (${JSON.stringify(bubble)})`);
  await writeFile(join(diffDir, 'overlay_page_bubble.actual.png'), await page.screenshot());

  // The address's Santa hat: red on the black cat, which has none of its own. The count is
  // handed back once it reaches `min` (never with a negative `min`).
  const redPixels = (min) => {
    const c = document.getElementById('obs-canvas');
    if (!c || c.width === 0) return false;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4)
      if (d[i + 3] > 200 && d[i] > 150 && d[i + 1] < 90 && d[i + 2] < 90) n++;
    return min < 0 || n >= min ? n : false;
  };
  const plainRed = await page.evaluate(redPixels, -1);
  const hatted = await browser.newPage({ viewport: { width: 420, height: 320 } });
  hatted.on('pageerror', (e) => errors.push(String(e)));
  await hatted.goto(`${url}?hat=santa`);
  const hatRed = await hatted
    .waitForFunction(redPixels, 400, { timeout: 60_000 })
    .then((h) => h.jsonValue())
    .catch(() => hatted.evaluate(redPixels, -1));
  if (hatRed < 400 || plainRed > 100)
    fail(`no Santa hat with hat=santa (red pixels ${hatRed}, without the parameter ${plainRed})`);
  else console.log(`ok - hat=santa puts the hat on (${hatRed} red pixels, ${plainRed} without)`);
  await writeFile(join(diffDir, 'overlay_page_hat.actual.png'), await hatted.screenshot());
  await hatted.close();

  if (errors.length) fail(`page errors: ${errors.join('; ')}`);
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
