'use strict';
// What the tests of the push relay, the social-network sandbox and the
// account services share: where the servers of the run are, a device on the
// relay, and waiting for something that happens in another process.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const WebSocket = require('../../backend/node_modules/ws');

const repo = path.resolve(__dirname, '..', '..');
const runDir = require('../../scripts/config').testRunDir();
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

const newToken = () => crypto.randomBytes(32).toString('hex');

// An Apple device as the app registers and binds it; gives its token and installation id.
async function bindApple(user) {
  const { api } = require('../backend/rest');
  const token = newToken();
  const made = await api('POST', 'installations', { deviceType: 'ios', deviceToken: token, channels: ['push'] });
  assert.equal(made.status, 201, JSON.stringify(made.body));
  const installationId = made.body.objectId;
  // The device shows its token: knowing the installation's id alone binds nothing.
  const bound = await api('PUT', `installations/${installationId}`, { pushId: user.objectId, deviceToken: token }, user);
  assert.equal(bound.status, 200, JSON.stringify(bound.body));
  assert.equal((await api('PUT', `users/${user.objectId}`, { installationId, userDevice: null, deviceToken: null }, user)).status, 200);
  return { token, installationId };
}

// An Android device bound to the account; gives its token.
async function bindAndroid(user) {
  const { api } = require('../backend/rest');
  const token = `${newToken()}:APA91b${crypto.randomBytes(8).toString('hex')}`;
  assert.equal((await api('PUT', `users/${user.objectId}`, { userDevice: 'android', deviceToken: token }, user)).status, 200);
  return token;
}

// Runs one of the repo's scripts with the environment of the run.
const script = (name, ...args) => execFileSync('bash', [path.join(repo, 'scripts', name), ...args], { stdio: 'pipe' });

module.exports = { repo, runDir, readInfo, waitFor, connectDevice, script, WebSocket, bindApple, bindAndroid };
