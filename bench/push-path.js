// Hub push path, the app's hub client against the classic JavaScript client, side by side in one
// run (see bench/push-path). One hub (bench_push_hub) pushes results to one client at a time:
//   warm-up   WARMUP pushes 1 ms apart, not counted (the JavaScript client compiles as it goes)
//   latency   LATENCY pushes GAP_US apart: from the hub's send to the client's routed record
//   burst     BURST pushes back to back: pushes per second from the first send to the last
//             record routed
// Both ends stamp the same monotonic clock. The clients take turns, ROUNDS times.
//
//     node bench/push-path.js BUILD_DIR [ROUNDS] [LATENCY] [BURST]
//
// To time another end (say the whole app), add an entry to `clients` that starts it and has it
// print "connected", then "R SEQ NS" for every push it routed and "done".
'use strict';
const { spawn } = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');

const build = path.resolve(process.argv[2]);
const rounds = Number(process.argv[3] || 3);
const latencyCount = Number(process.argv[4] || 1000);
const burstCount = Number(process.argv[5] || 20000);
const warmup = 500;
const gapUs = 2000;
const total = warmup + latencyCount + burstCount;

const clients = {
  ours: (hub) => [path.join(build, 'bench/bench_push_client'), [hub.address, hub.key, String(total)]],
  js: (hub) => [process.execPath, [path.join(__dirname, 'peers/classic-js-client.js'), hub.url, hub.key,
    String(total)]],
};

// A child process whose output lines can be awaited one pattern at a time.
function start(command, args) {
  const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = [];
  let waiting = null;
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    lines.push(line);
    if (waiting && waiting.test(line)) waiting.resolve();
  });
  child.on('exit', (code) => {
    if (waiting) waiting.reject(new Error(`${path.basename(command)} exited with ${code}`));
  });
  return {
    child,
    lines,
    // Resolves with the lines since the last call, once one matches.
    until(pattern) {
      return new Promise((resolve, reject) => {
        const check = () => {
          const at = lines.findIndex((l) => pattern.test(l));
          if (at < 0) return false;
          resolve(lines.splice(0, at + 1));
          return true;
        };
        if (!check()) waiting = { test: (l) => pattern.test(l), resolve: () => { waiting = null; check(); }, reject };
      });
    },
    send(line) { child.stdin.write(line + '\n'); },
  };
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}
const median = (values) => percentile(values, 0.5);

async function runOnce(hub, name) {
  const [command, args] = clients[name](hub);
  const client = start(command, args);
  await client.until(/^connected$/);
  hub.process.send('connections 1');
  await hub.process.until(/^ready$/);
  hub.process.send(`latency ${warmup} 1000`);
  await hub.process.until(/^sent$/);
  hub.process.send(`latency ${latencyCount} ${gapUs}`);
  const sent = (await hub.process.until(/^sent$/)).filter((l) => l.startsWith('S ')).map((l) => BigInt(l.split(' ')[2]));
  hub.process.send(`burst ${burstCount}`);
  const burst = (await hub.process.until(/^sent$/)).find((l) => l.startsWith('B ')).split(' ').map((x) => x);
  const routed = (await client.until(/^done$/)).filter((l) => l.startsWith('R ')).map((l) => BigInt(l.split(' ')[2]));
  hub.process.send('connections 0');
  await hub.process.until(/^ready$/);
  if (routed.length !== total) throw new Error(`${name}: ${routed.length} of ${total} pushes routed`);

  const latencies = sent.map((s, i) => Number(routed[warmup + i] - s) / 1e6);
  const burstFirst = BigInt(burst[1]);
  const seconds = Number(routed[total - 1] - burstFirst) / 1e9;
  return { latencies, throughput: burstCount / seconds };
}

async function main() {
  const process_ = start(path.join(build, 'bench/bench_push_hub'), []);
  const [listening] = await process_.until(/^listening on /);
  const [, url, key] = /^listening on (\S+) key (\S+)$/.exec(listening);
  const hub = { process: process_, url, key, address: url.replace(/^http:\/\//, '') };

  const results = { ours: [], js: [] };
  for (let round = 0; round < rounds; round++) {
    for (const name of Object.keys(results)) results[name].push(await runOnce(hub, name));
  }
  process_.child.stdin.end();

  const f = (v, d = 3) => v.toFixed(d).padStart(10);
  const summary = {};
  console.log(`${rounds} rounds each; latency: ${latencyCount} pushes ${gapUs} us apart a round (ms); ` +
    `throughput: ${burstCount} back to back (pushes/s)`);
  console.log('client             median latency           p90 latency            throughput');
  console.log('                  min    med    max      min    med    max      min      med      max');
  for (const name of Object.keys(results)) {
    const rows = results[name];
    const medians = rows.map((r) => median(r.latencies));
    const p90s = rows.map((r) => percentile(r.latencies, 0.9));
    const throughputs = rows.map((r) => r.throughput);
    const all = rows.flatMap((r) => r.latencies);
    summary[name] = { median: median(all), p90: percentile(all, 0.9), throughput: median(throughputs) };
    const three = (v, d) => [Math.min(...v), median(v), Math.max(...v)].map((x) => x.toFixed(d).padStart(6)).join(' ');
    const threeK = (v) => [Math.min(...v), median(v), Math.max(...v)].map((x) => Math.round(x).toString().padStart(8)).join(' ');
    console.log(`${name.padEnd(12)} ${three(medians, 3)}   ${three(p90s, 3)}   ${threeK(throughputs)}`);
  }
  const o = summary.ours, j = summary.js;
  console.log(`all rounds pooled: ours median ${o.median.toFixed(3)} ms p90 ${o.p90.toFixed(3)} ms, ` +
    `js median ${j.median.toFixed(3)} ms p90 ${j.p90.toFixed(3)} ms`);
  console.log(`latency js/ours: median ${(j.median / o.median).toFixed(2)}x, p90 ${(j.p90 / o.p90).toFixed(2)}x ` +
    '(goal: both > 1)');
  console.log(`throughput ours/js: ${(o.throughput / j.throughput).toFixed(2)}x ` +
    `(${Math.round(o.throughput)} vs ${Math.round(j.throughput)} pushes/s; goal >= 3)`);
}

main().catch((error) => {
  console.error('push-path: ' + (error && error.stack ? error.stack : error));
  process.exit(1);
});
