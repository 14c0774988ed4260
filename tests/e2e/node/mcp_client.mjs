// An AI assistant's view of the MCP server, through the official TypeScript SDK: connect, list the
// tools, check every input schema with a JSON Schema validator, call each tool once with good
// arguments and once with bad ones, and check the answers and the files they leave on disk.
// Usage: node mcp_client.mjs stdio <purrlin binary> <data home>
//        node mcp_client.mjs http <port> <data home>
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import Ajv from 'ajv';

const [kind, target, dataHome] = process.argv.slice(2);
const dataDir = join(dataHome, 'purrlin-pet');
const settings = () => JSON.parse(readFileSync(join(dataDir, 'settings.json'), 'utf8'));
const customCats = () => {
  const path = join(dataDir, 'cats.json');
  return existsSync(path) ? JSON.parse(readFileSync(path, 'utf8')) : [];
};

const transport = kind === 'stdio'
  ? new StdioClientTransport({ command: target, args: ['--mcp'], env: { ...process.env, XDG_DATA_HOME: dataHome } })
  : new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${target}/mcp`));
const client = new Client({ name: 'purrlin-e2e', version: '1.0.0' });
await client.connect(transport);

assert.deepEqual(client.getServerVersion(), { name: 'purrlin', version: '5.2.3' });
assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
assert.match(client.getInstructions(), /^Use get_cat_schema to inspect/);
await client.ping();

const NAMES = ['list_cats', 'get_cat_schema', 'upsert_cat', 'patch_cat', 'switch_cat', 'delete_cat',
  'get_settings', 'update_settings', 'set_agent_status', 'trigger_action'];
const { tools } = await client.listTools();
assert.deepEqual(tools.map((t) => t.name), NAMES);

const ajv = new Ajv({ strict: true, allErrors: true });
const validators = {};
for (const t of tools) {
  assert.ok(ajv.validateSchema(t.inputSchema), `${t.name}: ${ajv.errorsText()}`);
  validators[t.name] = ajv.compile(t.inputSchema);
}

const call = async (name, args) => {
  const r = await client.callTool({ name, arguments: args });
  assert.equal(r.content.length, 1);
  assert.equal(r.content[0].type, 'text');
  return r;
};
const good = async (name, args) => {
  assert.ok(validators[name](args), `${name} arguments: ${ajv.errorsText(validators[name].errors)}`);
  const r = await call(name, args);
  assert.equal(r.isError, false, `${name}: ${r.content[0].text}`);
  return JSON.parse(r.content[0].text);
};
const bad = async (name, args, text) => {
  const r = await call(name, args);
  assert.equal(r.isError, true, name);
  if (text instanceof RegExp) assert.match(r.content[0].text, text);
  else assert.equal(r.content[0].text, text);
};

// The cats.
let v = await good('list_cats', {});
assert.equal(v.count, 8);
assert.equal(v.activeCatId, 'black');
assert.equal(v.storagePath, join(dataDir, 'cats.json'));

v = await good('get_cat_schema', {});
assert.equal(typeof v, 'object');

v = await good('upsert_cat', { cat: { id: 'E2E Tiger', name: 'Tiger', furColor: '#f2a452', faceShape: 'fox' } });
assert.equal(v.status, 'saved');
assert.equal(v.cat.id, 'e2e-tiger');
assert.equal(settings().catBreed, 'e2e-tiger');
assert.equal(customCats().find((c) => c.id === 'e2e-tiger').faceShape, 'fox');
await bad('upsert_cat', { activate: true }, "Missing required 'cat' object argument.");
await bad('upsert_cat', { cat: { id: 'half', eyeScale: 1 } }, /^Failed to save custom cat: Invalid cat skin JSON: /);

v = await good('patch_cat', { id: 'e2e-tiger', patch: { eyeScale: 1.3 }, activate: false });
assert.equal(v.status, 'patched');
assert.equal(v.activated, false);
assert.equal(customCats().find((c) => c.id === 'e2e-tiger').eyeScale, 1.3);
await bad('patch_cat', { id: 'nobody', patch: {} },
  "Failed to patch cat: Cat 'nobody' not found. Use upsert_cat to create a new cat.");

v = await good('switch_cat', { id: 'Calico' });
assert.deepEqual(v, { activeCatId: 'calico', status: 'switched' });
assert.equal(settings().catBreed, 'calico');
await bad('switch_cat', { id: 'nobody' }, /^Cat 'nobody' not found\. Available IDs: \["black", "ragdoll", .*"e2e-tiger"\]$/);

v = await good('delete_cat', { id: 'e2e-tiger' });
assert.deepEqual(v, { id: 'e2e-tiger', status: 'deleted' });
assert.equal(customCats().length, 0);
await bad('delete_cat', { id: 'calico' }, "No custom cat entry found for 'calico'.");

// The settings.
v = await good('get_settings', {});
assert.equal(v.catBreed, 'calico');
assert.ok(['mcpEnabled', 'obsPort', 'catNameTags', 'treatFedCount'].every((k) => k in v));
v = await good('update_settings', { scale: 1.5, soundMuted: true, fpsCap: 30, nameTagText: 'Mochi' });
assert.equal(v.scale, 1.5);
const stored = settings();
assert.equal(stored.scale, 1.5);
assert.equal(stored.soundMuted, true);
assert.equal(stored.fpsCap, 30);
assert.deepEqual(stored.catNameTags.calico, { hidden: false, name: 'Mochi', material: 'silver' });
await bad('update_settings', { mcpEnabled: false, privacyPasswordGuard: false },
  "Security/network settings (privacyPasswordGuard, mcpEnabled) cannot be modified via MCP. Please change them directly in Purrlin's menu or tray.");
assert.equal(settings().mcpEnabled, true);

// The agent tools; the events' arrival is checked by the caller.
v = await good('set_agent_status', { status: 'working', text: `e2e status ${kind}`, session: 'e2e' });
assert.equal(v.status, 'dispatched');
assert.equal(v.event.source, 'MCP');
assert.equal(v.event.status, 'working');
await bad('set_agent_status', { status: 'dancing' },
  "Invalid 'status'. Expected one of: working, thinking, waiting, done, error, idle.");
v = await good('trigger_action', { action: 'happy', text: `e2e action ${kind}`, source: 'Claude' });
assert.equal(v.event.action, 'happy');
assert.equal(v.event.source, 'Claude');
await bad('trigger_action', { action: 'fly' },
  "Invalid 'action'. Expected one of: happy, pet, angry, boop, chin, dizzy, curious, think, sleep, wake, tail_pat.");

await bad('List_Cats', {}, 'Unknown tool: List_Cats');

await client.close();
console.log(`mcp ${kind} client: ok`);
