// Generated build files are rewritten only when their bytes change, so nothing downstream rebuilds
// for an identical file.
import { readFile, writeFile } from 'node:fs/promises';

export async function writeIfChanged(file, bytes) {
  try {
    const old = await readFile(file);
    if (Buffer.compare(old, Buffer.from(bytes)) === 0) return false;
  } catch {
    // Not there yet.
  }
  await writeFile(file, bytes);
  return true;
}
