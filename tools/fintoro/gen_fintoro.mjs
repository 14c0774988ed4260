// Paints the whale character's four portraits (224 x 278, without the tail) at front-end build
// time with the front end's own painter, run on a software canvas, and writes them as lossless
// WebP files (cwebp, the webp tools) so that the hair pixels the engine cuts stay exact.
//
//   node tools/fintoro/gen_fintoro.mjs <out-dir>   → <out-dir>/notail_{idle,blink,shy,happy2}.webp
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { Raster2D } from '../lib/raster2d.mjs';
import { writeIfChanged } from '../lib/write_if_changed.mjs';

const run = promisify(execFile);
const root = path.resolve(import.meta.dirname, '../..');
const painter = path.join(root, 'frontend/src/engine2d/fintoroArt.ts');

/** The file name of each pose's portrait. */
export const PORTRAITS = {
  idle: 'notail_idle',
  blink: 'notail_blink',
  shy: 'notail_shy',
  happy: 'notail_happy2',
};

/** The painter module, compiled from its TypeScript source by the front end's own esbuild. */
async function loadPainter(work) {
  const need = createRequire(path.join(root, 'frontend/package.json'));
  const esbuild = need('esbuild');
  const out = path.join(work, 'fintoroArt.mjs');
  await esbuild.build({
    entryPoints: [painter],
    bundle: true,
    format: 'esm',
    outfile: out,
    logLevel: 'error',
  });
  return import(pathToFileURL(out).href);
}

/** The four portraits as software canvases. */
export async function paintPortraits() {
  const work = await mkdtemp(path.join(tmpdir(), 'purrlin-fintoro-'));
  try {
    const art = await loadPainter(work);
    const out = {};
    for (const pose of Object.keys(PORTRAITS)) {
      const ctx = new Raster2D(art.SPRITE_W, art.SPRITE_H);
      art.paintFintoro(ctx, pose);
      out[pose] = ctx;
    }
    return out;
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}

async function main() {
  const outDir = process.argv[2];
  if (!outDir) throw new Error('usage: gen_fintoro.mjs <out-dir>');
  // An unchanged painter and generator keep the portraits they made.
  const stampFile = path.join(outDir, '.generator');
  const hash = createHash('sha256');
  for (const f of [import.meta.filename, painter, path.join(root, 'tools/lib/raster2d.mjs')])
    hash.update(await readFile(f));
  const stamp = hash.digest('hex');
  if ((await readFile(stampFile, 'utf8').catch(() => '')) === stamp) return;
  const portraits = await paintPortraits();
  await mkdir(outDir, { recursive: true });
  const work = await mkdtemp(path.join(tmpdir(), 'purrlin-fintoro-'));
  try {
    for (const [pose, name] of Object.entries(PORTRAITS)) {
      const pam = path.join(work, `${name}.pam`);
      const webp = path.join(work, `${name}.webp`);
      await writeFile(pam, portraits[pose].pam());
      await run('cwebp', ['-quiet', '-lossless', '-exact', pam, '-o', webp]);
      await writeIfChanged(path.join(outDir, `${name}.webp`), await readFile(webp));
    }
  } finally {
    await rm(work, { recursive: true, force: true });
  }
  await writeFile(stampFile, stamp);
}

if (import.meta.filename === process.argv[1]) await main();
