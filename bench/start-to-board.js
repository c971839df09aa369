// Start to board, against its floors, side by side in one run (see bench/start-to-board):
//   process start   `brivane --help`: loading the program and its libraries, nothing else
//   round trips     the three serial API requests of start-up over loopback (bench_round_trips)
//   fresh folder    `brivane --headless` on an empty data folder until the board shows
//   existing folder the same on a folder that has run before and follows 12 markets
// The board is the first screen of the headless text view with the lobby's button that adds
// markets and the expected number of market rows. The runs of the four take turns, so that a drift of the machine's
// speed touches them alike.
//
//     node bench/start-to-board.js BUILD_DIR [RUNS]
'use strict';
const { spawn, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const build = path.resolve(process.argv[2]);
const runs = Number(process.argv[3] || 7);
const brivane = path.join(build, 'app/brivane');
const service = path.join(build, 'service/brivane-service');
const roundTrips = path.join(build, 'bench/bench_round_trips');
const followed = 12;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brivane-start-'));

const now = () => Number(process.hrtime.bigint()) / 1e6;

// What the bench is doing, for the watchdog: a step that hangs ends the run with its name.
let step = 'start';
let stepAt = now();
function Step(name) {
  step = name;
  stepAt = now();
}
setInterval(() => {
  if (now() - stepAt < 60000) return;
  console.error(`start-to-board: no progress for a minute in: ${step}`);
  process.exit(1);
}, 1000).unref();

function processStart() {
  Step('process start');
  const start = now();
  const result = spawnSync(brivane, ['--help'], { stdio: 'ignore' });
  if (result.status !== 0) throw new Error('brivane --help failed');
  return now() - start;
}

// Milliseconds from spawning the app until its dump shows the board with `rows` rows.
function startToBoard(folder, rows) {
  Step(`start to board (${rows} rows) in ${folder}`);
  return new Promise((resolve, reject) => {
    const start = now();
    const child = spawn(brivane, ['--headless', '--data', folder, '--quit-after', '20'],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    let text = '';
    let elapsed = null;
    const timer = setTimeout(() => child.kill('SIGKILL'), 20000);
    child.stdout.on('data', (chunk) => {
      if (elapsed !== null) return;
      text += chunk;
      const screens = text.split(/^--- .* ---$/m);
      for (const screen of screens) {
        const count = (screen.match(/^\[[x ]\] /gm) || []).length;
        if (/^\[\+ Add (More )?Markets?\]$/m.test(screen) && count === rows) {
          elapsed = now() - start;
          child.kill('SIGTERM');
          return;
        }
      }
      text = screens[screens.length - 1];
    });
    child.on('exit', () => {
      clearTimeout(timer);
      if (elapsed === null) reject(new Error(`no board with ${rows} rows in ${folder}`));
      else resolve(elapsed);
    });
  });
}

// A data folder that has run once and whose user follows `rows` markets (bench_board follow).
async function existingFolder(rows) {
  const folder = fs.mkdtempSync(path.join(scratch, 'existing-'));
  await startToBoard(folder, 0);
  Step('follow');
  const follow = spawnSync(path.join(build, 'bench/bench_board'), ['follow', folder, String(rows)],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  if (follow.status !== 0) throw new Error('cannot follow the markets');
  await startToBoard(folder, rows);
  return folder;
}

function startService() {
  Step('service');
  const settings = path.join(scratch, 'service.json');
  const apiKey = crypto.randomBytes(8).toString('hex');
  fs.writeFileSync(settings, JSON.stringify({
    API: apiKey, GameServer: crypto.randomBytes(8).toString('hex'), Listen: '127.0.0.1:0',
    Database: path.join(scratch, 'service.db'),
    // The floor repeats the registration far more often than a phone would.
    RegistrationsPerMinute: 0,
  }));
  const child = spawn(service, ['--settings', settings], { stdio: ['ignore', 'pipe', 'inherit'] });
  process.on('exit', () => child.kill('SIGTERM'));
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (data) => {
      out += data;
      const match = /listening on (http:\/\/\S+)/.exec(out);
      if (match) resolve({ child, url: match[1] + '/api/app', apiKey });
    });
    child.on('exit', (code) => reject(new Error(`the service exited with ${code}`)));
  });
}

// Medians of a set of serial round trips (one process, many repetitions): each request's and
// the three's together.
function roundTripFloor(svc) {
  Step('round trips');
  const result = spawnSync(roundTrips, [svc.url, svc.apiKey, 'bench-device', '50'], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error('bench_round_trips failed: ' + result.stderr);
  const reps = result.stdout.trim().split('\n').map((line) => line.split(' ').map(Number));
  const each = [0, 1, 2].map((i) => median(reps.map((r) => r[i])));
  return { each, total: median(reps.map((r) => r[0] + r[1] + r[2])) };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function main() {
  const svc = await startService();
  const existing = await existingFolder(followed);
  processStart();  // warm-up of the page cache
  await startToBoard(fs.mkdtempSync(path.join(scratch, 'fresh-')), 0);

  const figures = { start: [], trips: [], authorize: [], register: [], list: [], fresh: [], existing: [] };
  for (let i = 0; i < runs; i++) {
    figures.start.push(processStart());
    const trips = roundTripFloor(svc);
    figures.trips.push(trips.total);
    figures.authorize.push(trips.each[0]);
    figures.register.push(trips.each[1]);
    figures.list.push(trips.each[2]);
    figures.fresh.push(await startToBoard(fs.mkdtempSync(path.join(scratch, 'fresh-')), 0));
    figures.existing.push(await startToBoard(existing, followed));
  }
  Step('done');
  svc.child.kill('SIGTERM');
  fs.rmSync(scratch, { recursive: true, force: true });

  const row = (name, values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const f = (v) => v.toFixed(2).padStart(9);
    console.log(`${name.padEnd(34)}${f(sorted[0])}${f(median(values))}${f(sorted[sorted.length - 1])}`);
  };
  console.log(`${runs} runs each, milliseconds         min   median      max`);
  row('process start (brivane --help)', figures.start);
  row('3 serial round trips (loopback)', figures.trips);
  row('  authorize-app', figures.authorize);
  row('  user-registration', figures.register);
  row('  market-list', figures.list);
  row('start to board, fresh folder', figures.fresh);
  row(`start to board, existing (${followed} rows)`, figures.existing);
  const floor = median(figures.start) + median(figures.trips);
  const ratio = median(figures.existing) / floor;
  console.log(`existing / (process start + round trips) = ${median(figures.existing).toFixed(2)} / ` +
    `${floor.toFixed(2)} = ${ratio.toFixed(2)} (goal <= 1.50)`);
}

main().catch((error) => {
  console.error('start-to-board: ' + (error && error.stack ? error.stack : error));
  fs.rmSync(scratch, { recursive: true, force: true });
  process.exit(1);
});
