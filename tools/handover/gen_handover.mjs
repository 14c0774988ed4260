// Build step: paints the hand-over film's art from code alone. Our own cat, built from signed
// distance shapes (ellipses, capsules and convex polygons, each with a soft shaded coat), is drawn
// in every pose the film needs, for the six built-in coats, into the sheets at their pixel sizes;
// the data files beside them say where each cell is. cwebp (the webp tools) encodes the sheets.
// Nothing here is random, and a file is rewritten only when its bytes change. The modules beside
// this one each paint one part of the set (gear, seats, guest, resident, cast guests) from the
// shared cat (catParts, coats, drawCat) and layout.
//
//   node tools/handover/gen_handover.mjs <out-dir>
import { createHash } from 'node:crypto';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { ArtSet } from './artSet.mjs';
import { castGuests } from './castGuests.mjs';
import { accessories } from './gear.mjs';
import { guest } from './guest.mjs';
import { resident } from './resident.mjs';
import { seats } from './seats.mjs';

/** A stamp of the generator: every module of it, in name order. */
async function generatorStamp() {
  const dir = path.dirname(fileURLToPath(import.meta.url));
  const hash = createHash('sha256');
  const names = (await readdir(dir)).filter((n) => n.endsWith('.mjs')).sort();
  for (const name of names) hash.update(name).update(await readFile(path.join(dir, name)));
  return hash.digest('hex');
}

async function main() {
  const outDir = process.argv[2];
  if (!outDir) throw new Error('usage: gen_handover.mjs <out-dir>');
  // Painting takes a while: an art set made by this very generator is kept.
  const stampFile = path.join(outDir, '.generator');
  const stamp = await generatorStamp();
  if ((await readFile(stampFile, 'utf8').catch(() => '')) === stamp) return;
  const art = new ArtSet();
  accessories(art);
  seats(art);
  guest(art);
  resident(art);
  castGuests(art);
  await art.write(outDir);
  await writeFile(stampFile, stamp);
}

await main();
