'use strict';
// The local servers as the scripts start them, on free ports of a configuration of their
// own: the app's backend keeps its accounts from one start to the next; the tests' servers
// run on a database of their own that never holds the app's accounts; and a start that
// finds another run's servers in its run folder or on its ports refuses, naming that run,
// and leaves that run's servers as they were.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const net = require('net');
const http = require('http');
const path = require('path');
const { spawn, spawnSync } = require('child_process');

const repo = path.resolve(__dirname, '..', '..');
const build = process.env.BUILD_DIR || path.join(repo, 'build');
const base = fs.mkdtempSync(path.join(os.tmpdir(), 'varnelle-servers-test.'));
// The database's owner (postgres, when run as root) reaches the run folders inside.
fs.chmodSync(base, 0o755);
const runA = path.join(base, 'app-run');
const runB = path.join(base, 'test-run');
const configFile = path.join(base, 'config.json');

// Ports below the kernel's ephemeral range: the test programs that CTest runs beside this
// one open their own servers on ports the kernel hands out, and one of those could take a
// port this test found free before the scripts listen on it.
const canListen = port =>
  new Promise(resolve => {
    const s = net.createServer();
    s.once('error', () => resolve(false));
    s.listen(port, '127.0.0.1', () => s.close(() => resolve(true)));
  });
const freePorts = async n => {
  const ports = [];
  while (ports.length < n) {
    const port = 20000 + Math.floor(Math.random() * 12000);
    if (!ports.includes(port) && (await canListen(port))) ports.push(port);
  }
  return ports;
};

let config;
const servers = (command, runDir) =>
  spawnSync('bash', [path.join(repo, 'scripts', 'servers'), command], {
    env: { ...process.env, VARNELLE_CONFIG: configFile, RUN_DIR: runDir, BUILD_DIR: build, VARNELLE_EXTRA_CLOUD: '' },
    encoding: 'utf8',
  });
const mustRun = (command, runDir) => {
  const r = servers(command, runDir);
  assert.equal(r.status, 0, `servers ${command} in ${runDir}: ${r.stderr}`);
};
// The same, not waited for: gives {status, stderr} when it ends.
const serversAsync = (command, runDir) =>
  new Promise(resolve => {
    const child = spawn('bash', [path.join(repo, 'scripts', 'servers'), command], {
      env: { ...process.env, VARNELLE_CONFIG: configFile, RUN_DIR: runDir, BUILD_DIR: build, VARNELLE_EXTRA_CLOUD: '' },
    });
    let stderr = '';
    child.stderr.on('data', chunk => (stderr += chunk));
    child.stdout.resume();
    child.on('close', status => resolve({ status, stderr }));
  });
const pidOf = (runDir, name) => fs.readFileSync(path.join(runDir, name), 'utf8').trim();

// One request on a connection of its own: a kept connection would outlive a restart.
function rest(method, route, body, token) {
  const headers = { 'X-Parse-Application-Id': config.backend.applicationId, 'X-Parse-REST-API-Key': config.backend.restApiKey };
  if (token) headers['X-Parse-Session-Token'] = token;
  if (body) headers['Content-Type'] = 'application/json';
  return new Promise((resolve, reject) => {
    const request = http.request(config.backend.serverURL + route, { method, headers, agent: false }, response => {
      let text = '';
      response.on('data', chunk => (text += chunk));
      response.on('end', () => resolve({ status: response.statusCode, body: JSON.parse(text) }));
    });
    request.on('error', reject);
    request.end(body && JSON.stringify(body));
  });
}
const signIn = (username, password) => rest('GET', `login?username=${encodeURIComponent(username)}&password=${encodeURIComponent(password)}`);

test.before(async () => {
  const [backend, second, pg, relay, social, content] = await freePorts(6);
  config = JSON.parse(fs.readFileSync(path.join(repo, 'config', 'varnelle.json'), 'utf8'));
  Object.assign(config.backend, { port: backend, secondPort: second, serverURL: `http://127.0.0.1:${backend}/parse/` });
  config.postgres.port = pg;
  Object.assign(config.pushRelay, { port: relay, host: `ws://127.0.0.1:${relay}` });
  Object.assign(config.socialSandbox, { port: social, host: `http://127.0.0.1:${social}` });
  Object.assign(config.contentServer, { port: content, host: `http://127.0.0.1:${content}` });
  fs.writeFileSync(configFile, JSON.stringify(config, null, 2));
});

test.after(() => {
  servers('stop', runA);
  servers('test-stop', runB);
  fs.rmSync(base, { recursive: true, force: true });
});

test('the app keeps its accounts; the tests and a second run never touch them', async () => {
  const user = { username: `kept${Date.now().toString(36)}`, password: 'secret1' };

  mustRun('start', runA);
  assert.equal((await rest('POST', 'users', user)).status, 201);
  const serverPid = pidOf(runA, 'parse-server.pid');

  // A second start on the same run folder, and a tests' start on the same ports: both
  // refuse at once, name the run that holds them and how to choose other ports.
  const again = servers('start', runA);
  assert.notEqual(again.status, 0);
  assert.match(again.stderr, new RegExp(`live in ${runA}`));
  assert.match(again.stderr, /VARNELLE_CONFIG/);
  const beside = servers('test-start', runB);
  assert.notEqual(beside.status, 0);
  assert.match(beside.stderr, new RegExp(`of the run in ${runA}`));
  assert.match(beside.stderr, /VARNELLE_CONFIG/);
  // The first run's servers were not restarted nor stopped.
  assert.equal(pidOf(runA, 'parse-server.pid'), serverPid);
  for (const name of ['push-relay.pid', 'social-sandbox.pid', 'content-server.pid']) assert.ok(fs.existsSync(path.join(runA, name)), name);
  assert.equal((await signIn(user.username, user.password)).status, 200);

  // Stopped and started again: the account is still there.
  mustRun('stop', runA);
  mustRun('start', runA);
  assert.equal((await signIn(user.username, user.password)).status, 200);
  mustRun('stop', runA);

  // The tests' servers have a database of their own: the account is not in it, and what a
  // test writes there is gone at its next start.
  mustRun('test-start', runB);
  assert.equal((await signIn(user.username, user.password)).status, 404);
  const probe = { username: `probe${Date.now().toString(36)}`, password: 'secret1' };
  assert.equal((await rest('POST', 'users', probe)).status, 201);
  mustRun('test-stop', runB);
  mustRun('test-start', runB);
  assert.equal((await signIn(probe.username, probe.password)).status, 404);
  mustRun('test-stop', runB);

  mustRun('start', runA);
  assert.equal((await signIn(user.username, user.password)).status, 200);
  assert.equal((await signIn(probe.username, probe.password)).status, 404);
  mustRun('stop', runA);
});

// Two starts at the same moment on one run folder: one runs, the other refuses, and the
// one that refused stops nothing of the first.
test('two starts at once: one runs, the other leaves it alone', async () => {
  const [first, second] = await Promise.all([serversAsync('test-start', runB), serversAsync('test-start', runB)]);
  try {
    assert.deepEqual([first.status, second.status].sort(), [0, 1], `${first.stderr}\n${second.stderr}`);
    const refused = first.status ? first : second;
    assert.match(refused.stderr, new RegExp(runB));
    assert.equal((await rest('GET', 'health')).body.status, 'ok');
    for (const name of ['parse-server.pid', 'push-relay.pid', 'social-sandbox.pid', 'content-server.pid']) {
      assert.ok(fs.existsSync(path.join(runB, name)), name);
    }
  } finally {
    servers('test-stop', runB);
  }
});
