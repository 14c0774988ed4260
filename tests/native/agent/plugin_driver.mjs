// Loads one companion plug-in script the way its host would and plays a list of steps on it.
// Usage: node plugin_driver.mjs harness|opencode <script> <steps-json> [config-json]
// Steps:
//   harness:  {"on": "<event name>", "args": [...]}  calls the handler the plug-in subscribed
//             {"dispose": true}                      calls the plug-in's dispose handler
//   opencode: {"hook": "<hook name>", "input": {...}} calls tool.execute.before/after
//             {"event": {...}}                        calls the event hook
//   both:     {"advance": ms}                         moves the plug-in's clock forward
//             {"tick": true}                          fires the plug-in's interval timers once
// Between steps the driver waits until the plug-in's posts of the step are answered, so the
// server sees the reports in step order.
import { pathToFileURL } from 'node:url';
import http from 'node:http';

const [kind, script, stepsJson, configJson] = process.argv.slice(2);
const steps = JSON.parse(stepsJson);
const config = configJson ? JSON.parse(configJson) : undefined;

let offset = 0;
const realNow = Date.now;
Date.now = () => realNow() + offset;

const intervals = [];
globalThis.setInterval = (fn) => {
  intervals.push(fn);
  return { unref() {} };
};
globalThis.clearInterval = () => {
  intervals.length = 0;
};

// Every post the plug-in starts is tracked until it settles; "unanswered" in the output counts
// those that failed (a plug-in gives up on a post after a bound, which a busy machine can pass).
const pending = new Set();
let unanswered = 0;
const realRequest = http.request;
http.request = (...args) => {
  const req = realRequest(...args);
  const done = new Promise((resolve) => {
    req.on('close', resolve);
    req.on('error', () => {
      unanswered += 1;
      resolve();
    });
  });
  pending.add(done);
  done.then(() => pending.delete(done));
  return req;
};
const realFetch = globalThis.fetch;
// The first fetch of a process loads its HTTP client, which on a busy machine can take longer than
// a plug-in's bound for a post: it is loaded before the plug-in runs.
await realFetch('data:,').catch(() => {});
globalThis.fetch = (...args) => {
  const p = realFetch(...args);
  // The server has dispatched the event before it answers.
  const done = p.then(
    () => {},
    () => {
      unanswered += 1;
    },
  );
  pending.add(done);
  done.then(() => pending.delete(done));
  return p;
};

async function settle() {
  while (pending.size) await Promise.all([...pending]);
}

const mod = await import(pathToFileURL(script).href);

if (kind === 'harness') {
  const handlers = new Map();
  const subscribed = [];
  const ctx = {
    root: {
      on(name, handler, options) {
        subscribed.push({ name, global: options?.global === true });
        handlers.set(name, handler);
        return () => handlers.delete(name);
      },
    },
    on(name, handler) {
      handlers.set(`ctx:${name}`, handler);
    },
  };
  mod.apply(ctx, config);
  for (const step of steps) {
    if (step.on) handlers.get(step.on)?.(...(step.args ?? []));
    else if (step.dispose) handlers.get('ctx:dispose')?.();
    else if (step.advance) offset += step.advance;
    else if (step.tick) for (const fn of [...intervals]) fn();
    await settle();
  }
  process.stdout.write(
    JSON.stringify({ name: mod.name, inject: mod.inject, subscribed, left: [...handlers.keys()], unanswered }) + '\n',
  );
} else {
  const hooks = await mod.PurrlinPlugin({});
  if (mod.default !== mod.PurrlinPlugin) throw new Error('default export is not the plug-in');
  for (const step of steps) {
    if (step.hook) await hooks[step.hook](step.input, {});
    else if (step.event) await hooks.event({ event: step.event });
    else if (step.advance) offset += step.advance;
    await settle();
  }
  process.stdout.write(JSON.stringify({ hooks: Object.keys(hooks).sort(), unanswered }) + '\n');
}
