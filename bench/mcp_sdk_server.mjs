// The anchor of the MCP figures: the official TypeScript SDK's stateless Streamable HTTP server, as
// its own example builds it (a fresh server and transport per request, Express app), answering
// JSON. It lists the tools and answers get_settings with what our server answered (a dump).
//   node mcp_sdk_server.mjs <node_modules dir> <dump.json>; prints the port when listening.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, dumpFile] = process.argv.slice(2);
const sdk = (p) =>
  import(pathToFileURL(path.join(modules, '@modelcontextprotocol/sdk/dist/esm', p)).href);
const { Server } = await sdk('server/index.js');
const { StreamableHTTPServerTransport } = await sdk('server/streamableHttp.js');
const { createMcpExpressApp } = await sdk('server/express.js');
const { ListToolsRequestSchema, CallToolRequestSchema } = await sdk('types.js');
const dump = JSON.parse(readFileSync(dumpFile, 'utf8'));

function getServer() {
  const server = new Server({ name: 'purrlin', version: '5.2.3' }, { capabilities: { tools: {} } });
  server.setRequestHandler(ListToolsRequestSchema, async () => ({ tools: dump.tools }));
  server.setRequestHandler(CallToolRequestSchema, async (req) => {
    if (req.params.name === 'get_settings') return dump.getSettings;
    return { content: [{ type: 'text', text: 'Unknown tool' }], isError: true };
  });
  return server;
}

const app = createMcpExpressApp();
app.post('/mcp', async (req, res) => {
  const server = getServer();
  try {
    const transport = new StreamableHTTPServerTransport({
      sessionIdGenerator: undefined,
      enableJsonResponse: true,
    });
    await server.connect(transport);
    await transport.handleRequest(req, res, req.body);
    res.on('close', () => {
      transport.close();
      server.close();
    });
  } catch {
    if (!res.headersSent)
      res.status(500).json({
        jsonrpc: '2.0',
        error: { code: -32603, message: 'Internal server error' },
        id: null,
      });
  }
});
const listener = app.listen(0, '127.0.0.1', () => console.log(listener.address().port));
