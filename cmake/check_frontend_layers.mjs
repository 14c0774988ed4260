// Checks the imports of frontend/src: every module imports only from its own folder or from a
// lower layer, and no modules import each other in a ring (type imports count: a ring of types
// is a ring of concepts). A folder the table does not place fails, so a new one is given its
// layer when it is added.
// Run as: node cmake/check_frontend_layers.mjs <frontend/src>

import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';

// Layers from the bottom up; the entries of one layer are peers and may not import each other.
// An entry is a folder, or a module inside one placed apart from the rest of its folder.
const LAYERS = [
  ['models', 'shell', 'styles'],
  ['i18n', 'sound', 'agent', 'pages'],
  ['shared'],
  ['handover'],
  ['engine2d', 'engine3d'],
  ['activities', 'cafe', 'wardrobe'],
  ['pet'],
  ['menu', 'obs', 'skills', 'wardrobe/page', 'wardrobe/thumbs', 'wardrobe/wardrobe'],
];

// Imports that still cross between the engines while the state machines they share move out
// (`from -> to`, modules without their extension). An entry that no longer occurs fails, so the
// list only shrinks.
const PENDING = new Set([]);

const src = resolve(process.argv[2] ?? 'frontend/src');
const rank = new Map();
LAYERS.forEach((entries, i) => entries.forEach((e) => rank.set(e, i)));

function modules(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return modules(path);
    return /\.(ts|css)$/.test(name) && !name.endsWith('.d.ts') ? [path] : [];
  });
}

const key = (path) => relative(src, path).replace(/\.(ts|css)$/, '');
const folder = (k) => k.split('/')[0];

/** The table's entry for a module: the longest entry that is the module or a folder above it. */
function entryOf(k) {
  const parts = k.split('/');
  for (let n = parts.length; n > 0; n--) {
    const e = parts.slice(0, n).join('/');
    if (rank.has(e)) return e;
  }
  return null;
}

const IMPORT =
  /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)['"](\.{1,2}\/[^'"?]+)(?:\?[^'"]*)?['"]/gm;

function importsOf(path, text) {
  const out = [];
  for (const m of text.matchAll(IMPORT)) {
    const target = resolve(dirname(path), m[1]);
    if (relative(src, target).startsWith('..')) continue; // assets outside the sources
    for (const candidate of [target, `${target}.ts`, join(target, 'index.ts')]) {
      try {
        if (statSync(candidate).isFile()) {
          out.push(key(candidate));
          break;
        }
      } catch {
        // not this one
      }
    }
  }
  return out;
}

const failures = [];
const graph = new Map();
const files = modules(src);
for (const path of files) {
  const from = key(path);
  const text = path.endsWith('.ts') ? readFileSync(path, 'utf8') : '';
  graph.set(from, importsOf(path, text));
}

const seenPending = new Set();
for (const [from, targets] of graph) {
  const fromEntry = entryOf(from);
  if (fromEntry === null) {
    failures.push(
      `${from}: folder \`${folder(from)}\` has no layer in cmake/check_frontend_layers.mjs`,
    );
    continue;
  }
  for (const to of targets) {
    const toEntry = entryOf(to);
    if (toEntry === null) continue; // reported as its own module
    const sameFolder = folder(from) === folder(to);
    const ok = sameFolder
      ? rank.get(toEntry) <= rank.get(fromEntry)
      : rank.get(toEntry) < rank.get(fromEntry);
    if (ok) continue;
    const edge = `${from} -> ${to}`;
    if (PENDING.has(edge)) {
      seenPending.add(edge);
      continue;
    }
    failures.push(`${from}: \`${fromEntry}\` may not import \`${toEntry}\` (${to})`);
  }
}
for (const edge of PENDING) {
  if (!seenPending.has(edge)) failures.push(`${edge}: gone; take it off the pending list`);
}

// Rings of modules: Tarjan's strongly connected components.
let index = 0;
const stack = [];
const state = new Map();
function visit(v) {
  const s = { index, low: index, onStack: true };
  index++;
  state.set(v, s);
  stack.push(v);
  for (const w of graph.get(v) ?? []) {
    const t = state.get(w);
    if (!t) {
      visit(w);
      s.low = Math.min(s.low, state.get(w).low);
    } else if (t.onStack) s.low = Math.min(s.low, t.index);
  }
  if (s.low !== s.index) return;
  const ring = [];
  let w;
  do {
    w = stack.pop();
    state.get(w).onStack = false;
    ring.push(w);
  } while (w !== v);
  if (ring.length > 1 || (graph.get(v) ?? []).includes(v))
    failures.push(`modules import each other in a ring: ${ring.sort().join(', ')}`);
}
for (const v of graph.keys()) if (!state.has(v)) visit(v);

if (failures.length) {
  console.error(`imports that break the front end's layers:\n${failures.join('\n')}`);
  process.exit(1);
}
console.log(`front-end layers hold for ${files.length} modules`);
