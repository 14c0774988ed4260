// The art set being made: each file's path with its bytes or its sheet, written out at the end,
// the sheets through cwebp.

import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { Sheet } from './pictures.mjs';

const run = promisify(execFile);

export class ArtSet {
  files = new Map(); // art path → bytes or sheet
  lossless = new Set();

  sheet(p, s, { lossless: exact = false } = {}) {
    if (exact) this.lossless.add(p);
    this.files.set(p, s);
  }

  json(p, v) {
    this.files.set(p, Buffer.from(JSON.stringify(v)));
  }

  /** Writes every file under `outDir`, leaving those whose bytes are unchanged. */
  async write(outDir) {
    const work = await mkdtemp(path.join(tmpdir(), 'handover-'));
    try {
      const jobs = [...this.files].map(async ([art, content], i) => {
        if (!(content instanceof Sheet)) return writeIfChanged(path.join(outDir, art), content);
        const pam = path.join(work, `${i}.pam`);
        const webp = path.join(work, `${i}.webp`);
        await writeFile(pam, content.pam());
        const quality = this.lossless.has(art)
          ? ['-lossless', '-exact']
          : ['-q', '82', '-alpha_q', '90', '-m', '4'];
        await run('cwebp', ['-quiet', ...quality, pam, '-o', webp]);
        await writeIfChanged(path.join(outDir, art), await readFile(webp));
      });
      await Promise.all(jobs);
    } finally {
      await rm(work, { recursive: true, force: true });
    }
  }
}

async function writeIfChanged(file, bytes) {
  const old = await readFile(file).catch(() => null);
  if (old && old.equals(bytes)) return;
  await mkdir(path.dirname(file), { recursive: true });
  await writeFile(file, bytes);
}
