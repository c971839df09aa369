// The other end of bench/push-path: the classic ASP.NET SignalR JavaScript client (npm "signalr"
// with jQuery, as service/interop pins them) in Node under jsdom, as the service's interop test
// runs it, over WebSockets.
//
//     node classic-js-client.js URL KEY COUNT
//
// Connects to URL's hub "Event", prints "connected", then takes COUNT pushes
// ("OnPublicBroadcast"), each deciphered under KEY and parsed into its record, and stamps each on
// the monotonic clock (process.hrtime, the clock the hub's stamps use). Then prints "R SEQ NS"
// for each and "done".
'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { createRequire } = require('node:module');

const interop = path.resolve(__dirname, '../../service/interop');
if (!fs.existsSync(path.join(interop, 'node_modules'))) {
  console.error('classic-js-client: no node_modules in service/interop (run npm ci there)');
  process.exit(77);
}
const requireInterop = createRequire(path.join(interop, 'package.json'));
const { JSDOM } = requireInterop('jsdom');

const [url, key, countText] = process.argv.slice(2);
const count = Number(countText);
const ZERO_IV = Buffer.alloc(16);
const algorithm = `aes-${Buffer.byteLength(key) * 8}-cbc`;
function decipher(text) {
  const cipher = crypto.createDecipheriv(algorithm, Buffer.from(key, 'utf8'), ZERO_IV);
  return Buffer.concat([cipher.update(Buffer.from(text, 'base64')), cipher.final()]).toString('utf8');
}

const dom = new JSDOM('<!DOCTYPE html><html><body></body></html>', { url: url + '/', runScripts: 'outside-only' });
const window = dom.window;
window.eval(fs.readFileSync(requireInterop.resolve('jquery/dist/jquery.js'), 'utf8'));
window.eval(fs.readFileSync(requireInterop.resolve('signalr/jquery.signalR.js'), 'utf8'));

const connection = window.jQuery.hubConnection(url + '/', { useDefaultPath: true });
const hub = connection.createHubProxy('Event');
const routed = [];
hub.on('OnPublicBroadcast', (text) => {
  const record = JSON.parse(decipher(text));
  if (record && record.Data) routed.push(process.hrtime.bigint());
  if (routed.length === count) finish();
});

function finish() {
  const lines = routed.map((ns, i) => `R ${i} ${ns}`);
  process.stdout.write(lines.join('\n') + '\ndone\n', () => {
    connection.stop();
    window.close();
    process.exit(0);
  });
}

connection.start({ transport: 'webSockets' })
  .done(() => console.log('connected'))
  .fail((error) => {
    console.error('classic-js-client: ' + error);
    process.exit(1);
  });
setTimeout(() => {
  console.error(`classic-js-client: ${routed.length} of ${count} pushes`);
  process.exit(1);
}, 120000).unref();
