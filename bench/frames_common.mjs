// Helpers shared by the engine frame benchmarks.
import { readFileSync, readdirSync } from 'node:fs';

const TICK = 100; // clock ticks per second in /proc

/** CPU seconds of this process's descendants (the browser and its helpers). */
export function childCpuSeconds() {
  const parent = new Map(),
    cpu = new Map();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(pid, f[1]);
      cpu.set(pid, (Number(f[11]) + Number(f[12])) / TICK);
    } catch {
      /* gone */
    }
  }
  const me = String(process.pid);
  let total = 0;
  for (const pid of cpu.keys()) {
    for (let p = parent.get(pid); p && p !== '0' && p !== '1'; p = parent.get(p)) {
      if (p === me) {
        total += cpu.get(pid);
        break;
      }
    }
  }
  return total;
}

export const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (f) => s[Math.min(s.length - 1, Math.floor(f * s.length))];
  return { n: s.length, median: q(0.5), p95: q(0.95), max: s[s.length - 1] };
};
