'use strict';
// What the tests of the push relay, the social-network sandbox and the
// account services share: where the servers of the run are, a device on the
// relay, and waiting for something that happens in another process.

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const WebSocket = require('../../backend/node_modules/ws');

const repo = path.resolve(__dirname, '..', '..');
const runDir = process.env.VARNELLE_RUN_DIR || path.join(repo, 'build', 'run');
const readInfo = name => JSON.parse(fs.readFileSync(path.join(runDir, name), 'utf8'));

// Waits until check() gives something truthy (polled), at most `ms`.
async function waitFor(check, ms = 10000, what = 'the condition') {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise(resolve => setTimeout(resolve, 25));
  }
}

// A device connected to a relay at `url` with `token`: collects the
// notifications it receives; acknowledges each unless ack is false.
function connectDevice(url, token, { ack = true } = {}) {
  const socket = new WebSocket(`${url}/?token=${encodeURIComponent(token)}`);
  const device = {
    socket,
    received: [],
    closed: null,
    // The next notification not taken yet.
    async next(ms = 10000) {
      const index = device.taken;
      const message = await waitFor(() => device.received[index], ms, `notification ${index + 1} on ${token.slice(0, 8)}`);
      device.taken++;
      return message;
    },
    taken: 0,
    ack: id => socket.send(JSON.stringify({ ack: id })),
    close: () =>
      new Promise(resolve => {
        if (socket.readyState === WebSocket.CLOSED) return resolve();
        socket.once('close', resolve);
        socket.close();
      }),
  };
  socket.on('message', data => {
    const message = JSON.parse(data.toString());
    device.received.push(message);
    if (ack) device.ack(message.id);
  });
  socket.on('close', code => (device.closed = code));
  return new Promise((resolve, reject) => {
    socket.once('open', () => resolve(device));
    socket.once('error', reject);
  });
}

// Runs one of the repo's scripts with the environment of the run.
const script = (name, ...args) => execFileSync('bash', [path.join(repo, 'scripts', name), ...args], { stdio: 'pipe' });

module.exports = { repo, runDir, readInfo, waitFor, connectDevice, script, WebSocket };
