// Connects the classic ASP.NET SignalR JavaScript client (npm "signalr", run in Node under
// jsdom) to a brivane-service it starts, over each transport that client has here, and
// checks that "ConnectUser" is answered by "OnConnectUser" with the brand's lobby.
//
//     node ClassicJsClientTest.js <path of brivane-service>
//
// The packages are those of service/interop (npm ci there); without them the test is
// skipped with exit code 77.
'use strict';
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { createRequire } = require('node:module');

const interop = path.resolve(__dirname, '../../../service/interop');
if (!fs.existsSync(path.join(interop, 'node_modules'))) {
  console.log('skipped: no node_modules in service/interop (run npm ci there)');
  process.exit(77);
}
const requireInterop = createRequire(path.join(interop, 'package.json'));
const { JSDOM } = requireInterop('jsdom');
const EventSource = requireInterop('eventsource');

const ZERO_IV = Buffer.alloc(16);
function algorithm(key) { return `aes-${Buffer.byteLength(key) * 8}-cbc`; }
function encipher(text, key) {
  const cipher = crypto.createCipheriv(algorithm(key), Buffer.from(key, 'utf8'), ZERO_IV);
  return Buffer.concat([cipher.update(text, 'utf8'), cipher.final()]).toString('base64');
}
function decipher(text, key) {
  const cipher = crypto.createDecipheriv(algorithm(key), Buffer.from(key, 'utf8'), ZERO_IV);
  return Buffer.concat([cipher.update(Buffer.from(text, 'base64')), cipher.final()]).toString('utf8');
}

function startService(binary, folder, settings) {
  const file = path.join(folder, 'settings.json');
  fs.writeFileSync(file, JSON.stringify(settings));
  const child = spawn(binary, ['--settings', file], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the service did not report its address')), 10000);
    child.on('exit', (code) => reject(new Error(`the service exited with ${code}`)));
    child.stdout.on('data', (data) => {
      out += data;
      const match = /listening on (http:\/\/\S+)/.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve({ child, url: match[1] });
      }
    });
  });
}

async function registerGuest(url, apiKey, device) {
  const envelope = {
    Type: 'RPC', RoomId: null, LobbyId: null, Method: 'user-registration', Message: null,
    Data: { MobileNo: '', LoginId: device, UName: '', Otp: '7395', Password: device, RegType: 'GUEST', SocialId: device },
    Status: false, ActionCode: 0,
  };
  const response = await fetch(url + '/api/app', {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ Data: encipher(JSON.stringify(envelope), apiKey) }).toString(),
  });
  const reply = JSON.parse(decipher((await response.json()).Data, apiKey));
  if (!reply.Status) throw new Error('registration failed: ' + reply.Message);
  return reply.Data.UserId;
}

// One page with jQuery and the SignalR client, as a browser would load them.
function page(url) {
  const dom = new JSDOM('<!DOCTYPE html><html><body></body></html>', { url: url + '/', runScripts: 'outside-only' });
  const window = dom.window;
  window.EventSource = EventSource;
  window.eval(fs.readFileSync(requireInterop.resolve('jquery/dist/jquery.js'), 'utf8'));
  window.eval(fs.readFileSync(requireInterop.resolve('signalr/jquery.signalR.js'), 'utf8'));
  return window;
}

async function connectUser(url, transport, userId, gameKey) {
  const window = page(url);
  // The default path is appended to the address, so the page asks for "//signalr" as the app does.
  const connection = window.jQuery.hubConnection(url + '/', { useDefaultPath: true });
  const hub = connection.createHubProxy('Event');
  const answer = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no answer to ConnectUser')), 10000);
    hub.on('OnConnectUser', (text) => { clearTimeout(timer); resolve(text); });
    hub.on('OnConnectUserFailed', () => { clearTimeout(timer); reject(new Error('OnConnectUserFailed')); });
  });
  try {
    await new Promise((resolve, reject) => connection.start({ transport }).done(resolve).fail(reject));
    if (connection.transport.name !== transport) throw new Error('started on ' + connection.transport.name);
    const actor = { UserId: userId, IpAddress: '127.0.0.1', Lat: 0, Long: 0, DeviceId: 'interop-device' };
    await new Promise((resolve, reject) =>
      hub.invoke('ConnectUser', encipher(JSON.stringify(actor), gameKey)).done(resolve).fail(reject));
    const lobby = JSON.parse(decipher(await answer, gameKey));
    if (lobby.LobbyId !== 'Brivane') throw new Error('lobby ' + JSON.stringify(lobby));
  } finally {
    connection.stop();
    window.close();
  }
}

async function main() {
  const binary = process.argv[2];
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'brivane-interop-'));
  const apiKey = crypto.randomBytes(8).toString('hex');
  const gameKey = crypto.randomBytes(8).toString('hex');
  const { child, url } = await startService(binary, folder, {
    API: apiKey, GameServer: gameKey, BrandName: 'Brivane', Listen: '127.0.0.1:0', Database: 'service.db',
  });
  let passed = 0;
  let failed = 0;
  try {
    const userId = await registerGuest(url, apiKey, 'interop-device');
    for (const transport of ['webSockets', 'serverSentEvents', 'longPolling']) {
      try {
        await connectUser(url, transport, userId, gameKey);
        console.log(`ok: ${transport}`);
        passed++;
      } catch (error) {
        console.log(`FAILED: ${transport}: ${error && error.message ? error.message : error}`);
        failed++;
      }
    }
  } finally {
    child.kill('SIGTERM');
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 && passed > 0 ? 0 : 1);
}

main().catch((error) => {
  console.log('FAILED: ' + (error && error.stack ? error.stack : error));
  process.exit(1);
});
