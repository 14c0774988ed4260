// Runs clang-tidy (the root's .clang-tidy) over our own translation units in src/, as the build's
// compile database compiles them; any finding fails. Generated sources (in the build directory)
// and tests are left out, and only headers of src/ are reported.
// A file whose preprocessed text (comments kept, so a NOLINT counts), compile command, tidy version
// and configuration are those of a clean run before is not checked again: a stamp named by their
// hash says so. The hash leaves out where the checkout and its build sit, so the keys of a clean
// run can be kept in the repository (--known FILE, written again with --record): a fresh clone
// then checks only what changed since, and a file changed without a check is checked. Files are
// checked side by side, one per core this process may run on; the report is printed in the
// database's order whatever finishes first.
// Run as: node cmake/check_tidy.mjs <clang-tidy> <build dir> <source root> [jobs] [--known FILE]
//   [--record]

import { spawn, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  realpathSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { availableParallelism } from 'node:os';
import { dirname, join, resolve } from 'node:path';

const argv = process.argv.slice(2);
const flag = (name) => {
  const i = argv.indexOf(name);
  return i < 0 ? null : argv.splice(i, name === '--record' ? 1 : 2).at(-1);
};
const knownFile = flag('--known');
const record = flag('--record') !== null;
const [tidy, buildArg, rootArg, jobsArg] = argv;
if (!tidy || !buildArg || !rootArg || (record && !knownFile)) {
  console.error(
    'usage: check_tidy.mjs <clang-tidy> <build dir> <source root> [jobs] [--known FILE] [--record]',
  );
  process.exit(2);
}
const build = realpathSync(buildArg);
const root = realpathSync(rootArg);
const src = join(root, 'src') + '/';
const jobs = Number(jobsArg) || availableParallelism();
const stamps = join(build, 'tidy-stamps');

// Headers are reported only from src/ of this checkout, whatever folder it sits in.
const headerFilter = '^' + src.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// A compile command as an argument list ("command" is shell-quoted, "arguments" is not).
function splitCommand(cmd) {
  const out = [];
  let cur = '';
  let inWord = false;
  for (let i = 0; i < cmd.length; i++) {
    const c = cmd[i];
    if (c === "'") {
      const end = cmd.indexOf("'", i + 1);
      cur += cmd.slice(i + 1, end);
      i = end;
      inWord = true;
    } else if (c === '"') {
      for (i++; cmd[i] !== '"'; i++)
        cur += cmd[i] === '\\' && '"\\$`'.includes(cmd[i + 1]) ? cmd[++i] : cmd[i];
      inWord = true;
    } else if (c === '\\') {
      cur += cmd[++i];
      inWord = true;
    } else if (/\s/.test(c)) {
      if (inWord) out.push(cur);
      cur = '';
      inWord = false;
    } else {
      cur += c;
      inWord = true;
    }
  }
  if (inWord) out.push(cur);
  return out;
}

// The command less its output: two builds of one object differ only there.
function withoutOutput(args) {
  return args.filter((a, i) => a !== '-o' && args[i - 1] !== '-o');
}

// Our translation units, each with every command that compiles it (a file built into two libraries
// with different flags is checked both ways).
const units = new Map();
for (const e of JSON.parse(readFileSync(join(build, 'compile_commands.json'), 'utf8'))) {
  const file = resolve(e.directory, e.file);
  if (!file.startsWith(src) || file.startsWith(build + '/')) continue;
  const args = withoutOutput(e.arguments ?? splitCommand(e.command));
  if (!units.has(file)) units.set(file, { file, dir: e.directory, commands: [] });
  const unit = units.get(file);
  if (!unit.commands.some((c) => c.join('\0') === args.join('\0'))) unit.commands.push(args);
}
if (units.size === 0) {
  console.error(`clang-tidy: no file of ${src} in ${build}/compile_commands.json`);
  process.exit(1);
}

// The preprocessor of the clang beside clang-tidy sees what clang-tidy parses (its own macros,
// its own builtin headers). Without one every file is checked.
const tidyBin = dirname(
  realpathSync(
    execFileSync('sh', ['-c', `command -v "${tidy}"`])
      .toString()
      .trim(),
  ),
);
const clang = ['clang++', 'clang'].map((n) => join(tidyBin, n)).find((p) => existsSync(p));
const version = execFileSync(tidy, ['--version']).toString();
const configs = new Map();
function configOf(file) {
  const dir = dirname(file);
  if (!configs.has(dir)) configs.set(dir, execFileSync(tidy, ['--dump-config', file]).toString());
  return configs.get(dir);
}

function run(cmd, args, cwd) {
  return new Promise((done) => {
    const child = spawn(cmd, args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('close', (code) =>
      done({ code, out: Buffer.concat(out), err: Buffer.concat(err).toString() }),
    );
  });
}

// Where this checkout and its build sit, taken out of what is hashed (the build first: it may lie
// inside the checkout).
function placeless(text) {
  return text.replaceAll(build, '<build>').replaceAll(root, '<root>');
}

// The hash every input of a file's check goes into; null when it cannot be had.
async function keyOf(unit) {
  if (!clang) return null;
  const h = createHash('sha256');
  h.update(version).update(configOf(unit.file)).update(placeless(unit.file));
  for (const args of unit.commands) {
    const flags = args.slice(1).filter((a) => a !== '-c' && a !== unit.file);
    const pre = await run(
      clang,
      [...flags, '-Wno-unknown-warning-option', '-E', '-C', unit.file],
      unit.dir,
    );
    if (pre.code !== 0) return null;
    h.update(placeless(args.join('\0'))).update(placeless(pre.out.toString()));
  }
  return h.digest('hex');
}

const known = new Set(
  knownFile && existsSync(knownFile)
    ? readFileSync(knownFile, 'utf8')
        .split('\n')
        .filter((l) => /^[0-9a-f]{64}$/.test(l))
    : [],
);

async function check(unit) {
  const key = await keyOf(unit);
  if (key && (known.has(key) || existsSync(join(stamps, key))))
    return { key, cached: true, ok: true, report: '' };
  const r = await run(
    tidy,
    ['-p', build, '--quiet', `--header-filter=${headerFilter}`, unit.file],
    root,
  );
  // clang-tidy writes its counts of suppressed warnings to stderr: only a failure needs them.
  const ok = r.code === 0 && r.out.length === 0;
  if (ok && key) writeFileSync(join(stamps, key), '');
  return { key, cached: false, ok, report: r.out.toString() + (ok ? '' : r.err) };
}

mkdirSync(stamps, { recursive: true });
const list = [...units.values()];
const results = new Array(list.length);
let next = 0;
await Promise.all(
  Array.from({ length: Math.min(jobs, list.length) }, async () => {
    while (next < list.length) {
      const i = next++;
      results[i] = await check(list[i]);
    }
  }),
);

// Stamps of files no longer as they were are dropped, so the folder does not grow without end.
const live = new Set(results.map((r) => r.key).filter(Boolean));
for (const name of readdirSync(stamps)) if (!live.has(name)) rmSync(join(stamps, name));

// The keys of every file found clean, for the repository; kept as they were after a failure.
if (record && results.every((r) => r.ok && r.key)) {
  writeFileSync(knownFile, [...new Set(results.map((r) => r.key))].sort().join('\n') + '\n');
}

let failed = 0;
list.forEach((unit, i) => {
  if (results[i].ok) return;
  failed++;
  process.stdout.write(`--- ${unit.file.slice(root.length + 1)}\n${results[i].report}`);
});
const cached = results.filter((r) => r.cached).length;
console.log(
  `clang-tidy: ${list.length} files, ${list.length - cached} checked, ${cached} unchanged since a clean check, ` +
    `${failed} with findings`,
);
process.exit(failed ? 1 : 0);
