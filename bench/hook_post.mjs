// The smallest Node.js hook forwarder: read the payload, post it to the app, print the reply.
import http from 'node:http';

const port = Number(process.argv[2] || 27420);
const chunks = [];
for await (const c of process.stdin) chunks.push(c);
const body = Buffer.concat(chunks);
const req = http.request(
  {
    host: '127.0.0.1',
    port,
    path: '/hook',
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Content-Length': body.length },
  },
  (res) => {
    res.resume();
    res.on('end', done);
  },
);
req.on('error', done);
req.setTimeout(250, () => req.destroy());
req.end(body);
function done() {
  process.stdout.write('{}\n');
}
