// Builds the scene page with the front end's own bundler, serves it on 127.0.0.1, and checks what
// the scene painted at fixed film times in headless Chromium.
//   node driver.mjs <work dir> [shots dir]
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { launch, serve } from '../engine2d/driver.mjs';
import { pngDiff } from '../lib/pngdiff.mjs';

const root = path.resolve(import.meta.dirname, '../../..');
const need = createRequire(path.join(root, 'frontend/package.json'));
const { build } = await import(need.resolve('vite'));

const [work, shots] = process.argv.slice(2);
const site = path.join(work, 'site');
await build({
  configFile: false,
  logLevel: 'warn',
  root: import.meta.dirname,
  base: './',
  build: {
    outDir: site,
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rollupOptions: { input: path.join(import.meta.dirname, 'scene.html') },
  },
});

const failures = [];
const check = (ok, what) => {
  if (!ok) failures.push(what);
};
const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1536, height: 592 } });
  const port = server.address().port;
  for (const t of [0.5, 1.2, 2.5, 5]) {
    await page.goto(`http://127.0.0.1:${port}/scene.html?t=${t}`);
    await page.waitForFunction(() => window.__result, null, { timeout: 30000 });
    const r = await page.evaluate(() => window.__result);
    if (r.error) throw new Error(r.error);
    const shot = await page.screenshot();
    if (shots) {
      await mkdir(shots, { recursive: true });
      await writeFile(path.join(shots, `film-${t}.png`), shot);
    }
    // The film's picture (the siamese leaving, the calico arriving, both in headset and collar)
    // against its golden, on a grey ground so that white fur shows.
    const golden = path.join(root, 'tests/e2e/golden', `handover_film_${t}.png`);
    if (process.env.UPDATE_GOLDEN === '1') {
      await writeFile(golden, shot);
      console.log(`golden written: handover_film_${t}`);
    } else {
      const d = await pngDiff(page, shot, await readFile(golden));
      check(!d.size && d.ratio <= 0.002, `the film at ${t} s looks as its golden (${d.ratio})`);
    }
    if (t !== 0.5) continue;
    console.log(JSON.stringify(r));
    const res = (k) => r[`resident@${k}`];
    const gst = (k) => r[`guest@${k}`];
    check(res(0).pose === 'seated' && res(0).n > 50000, 'the resident sits at the start');
    check(res(0).x0 > 100 && res(0).x1 < 900, 'the seat is at the left of the stage');
    check(gst(0).n === 0, 'the guest is not yet on the stage at 0 s');
    check(gst(0.2).n > 200 && gst(0.2).x0 > 1000, 'the guest comes in from the right');
    check(res(0.72).pose === 'startle', 'the resident startles at the touch');
    check(
      res(2.5).pose === 'retreat' && res(2.5).x1 < res(0).x1 - 150,
      'the resident slides off to the left',
    );
    check(res(4.6).n === 0, 'the resident has left the stage');
    check(
      gst(5).pose === 'native' && Math.abs(gst(5).x0 - res(0).x0) < 80,
      'the guest ends in the seat',
    );
    check(
      r.calicoEyes.open > 40 && r.calicoEyes.wary < r.calicoEyes.open * 0.7,
      'the arriving calico narrows its eyes after the touch',
    );
    check(
      r.blackEyes.open > 40 && r.blackEyes.blink < r.blackEyes.open * 0.2,
      'the arriving black cat blinks while it watches',
    );
    check(r.flank.a.n > 1000 && r.flank.b.n > 1000, 'the walking calico wears its flank spot');
    check(
      Math.abs(r.flank.a.dx - r.flank.b.dx) > 8,
      'the flank spot rides the skin as the calico walks',
    );
    check(r.neck > 0.5, 'the arriving calico has a neck under the back of its head');
    check(
      r.lean.retreating < r.lean.arched - 5,
      'the retreating tabby leans its head ahead of its feet',
    );
    check(
      r.ruff.bristled > 3000 && r.ruff.bristled > 4 * r.ruff.seated,
      'the startled tabby bristles its neck ruff',
    );
    check(
      r.headCorners.ahead < r.headCorners.area * 0.05,
      "the arriving calico's head is cut out of its face view",
    );
    const s = r.siamese;
    check(
      s.tail.arched > 400 && s.tail.seated < 40 && s.tailTip.arched < s.tailTip.seated - 60,
      'the startled siamese whips its tail up',
    );
    check(s.headY.arched < s.headY.seated - 15, 'the arching siamese raises its head');
    check(s.mouth.arched > 60 && s.mouth.seated < 10, 'the siamese hisses at its mouth point');
    check(
      s.paw.lifting > 60 && s.paw.lifting > 3 * s.paw.lifted,
      'the siamese lifts its tucked paw as it startles',
    );
    {
      const { ragdoll, calico } = r.ragdollSeat;
      const near = (a, b) => Math.abs(a - b) <= 6;
      check(
        near(ragdoll.x0, calico.x0) && near(ragdoll.x1, calico.x1) && near(ragdoll.y0, calico.y0),
        'the ragdoll sits in its own seat picture where the others sit, not cut',
      );
    }
    check(
      r.band.every((b) => b.jump <= 4 && b.gaps === 0),
      `the headset's band is one smooth arch (${JSON.stringify(r.band)})`,
    );
    check(
      r.calicoTail.n > 300 && r.calicoTail.share < 0.1,
      "the arriving calico's tail is coloured to its tip",
    );
    check(
      r.calicoSeat.ears.every((e) => e.n > 200 && e.share < 0.2),
      'the seated calico shows both ears under its headset',
    );
    check(r.calicoSeat.feet === 0, "no patch lies between the seated calico's paws");
    check(
      r.readAhead === true,
      "a leaving cat read ahead keeps its own picture while another's is read",
    );
    check(r.seatKept === true, "a seat stays its breed's own while other breeds are seated");
    // Each pump's work (the pixels it reads back or writes, on the page's clock) stays within its
    // budget and the step it started last: the leaving cat's poses and the coat atlas's frames are
    // done a slice of rows at a time (4096 pixels), not a whole picture at once.
    check(
      r.atlas.most <= r.atlas.budget + 2 * 4096,
      `each warm-up pump keeps near its budget (the most: ${r.atlas.most} pixels)`,
    );
    check(
      r.atlas.pumps > 3 && r.atlas.pumps < 5000,
      "the calico's coat atlas is painted over several pumps, and then done",
    );
    check(
      r.atlas.differ.every((d) => d < 0.03),
      'the calico drawn from its coat atlas looks as when painted directly',
    );
    check(
      r.sameSeat === true,
      'the guest ends exactly in the seated picture the next film starts from',
    );
  }
} finally {
  await browser.close();
  server.close();
}
if (failures.length) {
  console.error('FAIL:\n  ' + failures.join('\n  '));
  process.exit(1);
}
console.log('hand-over scene: ok');
