'use strict';
// The push relay's own delivery time: 200 notifications, one at a time, from
// the sender's POST /push to their arrival on a device's WebSocket (which
// acknowledges each), as a Node client measures it; prints p50 and p99 in
// milliseconds. The app's side of the push figure is measured apart.
//
//   node bench/push-relay-roundtrip.js [COUNT]
//
// Uses the relay of the run folder (VARNELLE_RUN_DIR, else RUN_DIR, else
// $BUILD_DIR/test-run) at pushRelay.port of $VARNELLE_CONFIG (or config/varnelle.json);
// starts one there with scripts/push-relay-start when none answers, and stops
// it afterwards.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { execFileSync } = require('child_process');

const root = path.resolve(__dirname, '..');
const WebSocket = require(path.join(root, 'backend', 'node_modules', 'ws'));
const shared = require(path.join(root, 'scripts', 'config'));
const config = shared.load();
const runDir = shared.testRunDir();
const port = config.pushRelay.port;
const count = Number(process.argv[2] || 200);

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

async function relayAnswers() {
  try {
    await fetch(`http://127.0.0.1:${port}/`, { signal: AbortSignal.timeout(1000) });
    return true;
  } catch {
    return false;
  }
}

async function main() {
  let started = false;
  if (!(await relayAnswers())) {
    execFileSync('bash', [path.join(root, 'scripts', 'push-relay-start'), runDir], { stdio: 'inherit' });
    started = true;
  }
  try {
    const key = fs.readFileSync(path.join(runDir, 'push-relay.key'), 'utf8').trim();
    const token = crypto.randomBytes(32).toString('hex');
    const socket = new WebSocket(`ws://127.0.0.1:${port}/?token=${token}`);
    await new Promise((resolve, reject) => {
      socket.once('open', resolve);
      socket.once('error', reject);
    });
    let arrived = null;
    socket.on('message', data => {
      const message = JSON.parse(data.toString());
      socket.send(JSON.stringify({ ack: message.id }));
      if (arrived) arrived(message);
    });
    const payload = { alert: 'Your opponent has played. Do you want to play now or later?', custom: { condition: 'MatchScore', matchId: 'bench' } };
    const times = [];
    for (let i = 0; i < count; i++) {
      const received = new Promise(resolve => (arrived = resolve));
      const start = process.hrtime.bigint();
      const response = await fetch(`http://127.0.0.1:${port}/push`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' },
        body: JSON.stringify({ tokens: [token], payload }),
      });
      if (!response.ok) throw new Error(`the relay answered ${response.status}`);
      await received;
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
      await response.arrayBuffer();
    }
    socket.close();
    times.sort((a, b) => a - b);
    console.log(`push relay round trip over ${count} notifications: p50 ${percentile(times, 50).toFixed(3)} ms, p99 ${percentile(times, 99).toFixed(3)} ms`);
  } finally {
    if (started) execFileSync('bash', [path.join(root, 'scripts', 'push-relay-stop'), runDir], { stdio: 'inherit' });
  }
}

main().catch(error => {
  console.error(`push-relay-roundtrip: ${error.message}`);
  process.exit(1);
});
