'use strict';
// The configuration as every script reads it (scripts/config.js): an address and a port
// that disagree are refused naming both; a missing file or one that is not JSON gives one
// line naming it (and, for a relative path, where it was looked for), in every script.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { load, ConfigError } = require('../../scripts/config');

const repo = path.resolve(__dirname, '..', '..');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnelle-config-test.'));
test.after(() => fs.rmSync(dir, { recursive: true, force: true }));

const write = (name, text) => {
  const file = path.join(dir, name);
  fs.writeFileSync(file, text);
  return file;
};
const shipped = JSON.parse(fs.readFileSync(path.join(repo, 'config', 'varnelle.json'), 'utf8'));
const variant = change => {
  const c = JSON.parse(JSON.stringify(shipped));
  change(c);
  return JSON.stringify(c);
};

test('a relative path says where it was looked for', () => {
  const cwd = process.cwd();
  process.chdir(dir);
  try {
    assert.throws(() => load('nowhere.json'), e => e.message.includes(`nowhere.json (looked for as ${path.join(dir, 'nowhere.json')})`));
  } finally {
    process.chdir(cwd);
  }
});

test('addresses and ports: agreeing, disagreeing, one of the two', () => {
  const cases = [
    { name: 'shipped', text: JSON.stringify(shipped), backendURL: shipped.backend.serverURL },
    { name: 'port moved alone', text: variant(c => (c.backend.port = 13999)), refused: [`backend.serverURL (${shipped.backend.serverURL})`, 'backend.port (13999)'] },
    { name: 'relay moved alone', text: variant(c => (c.pushRelay.host = 'ws://127.0.0.1:1')), refused: ['pushRelay.host (ws://127.0.0.1:1)', `pushRelay.port (${shipped.pushRelay.port})`] },
    { name: 'addresses left out', text: variant(c => { delete c.backend.serverURL; delete c.socialSandbox.host; c.backend.port = 14000; }), backendURL: 'http://127.0.0.1:14000/parse/', social: `http://127.0.0.1:${shipped.socialSandbox.port}` },
    { name: 'port left out', text: variant(c => delete c.contentServer.port), contentPort: shipped.contentServer.port },
  ];
  for (const k of cases) {
    const file = write(`${k.name.replace(/ /g, '-')}.json`, k.text);
    if (k.refused) {
      assert.throws(() => load(file), e => e instanceof ConfigError && k.refused.every(w => e.message.includes(w)) && e.message.includes(file), k.name);
      continue;
    }
    const c = load(file);
    if (k.backendURL) assert.equal(c.backend.serverURL, k.backendURL, k.name);
    if (k.social) assert.equal(c.socialSandbox.host, k.social, k.name);
    if (k.contentPort) assert.equal(c.contentServer.port, k.contentPort, k.name);
  }
});

// Every script that reads the configuration, run with a bad one: one line, naming the
// file, and no Node stack trace. The scripts that start servers refuse before they start any.
test('a missing or broken configuration is one line in every script', () => {
  const broken = write('broken.json', '{"backend": {');
  const scripts = [
    ['servers', 'test-start'],
    ['backend-start', path.join(dir, 'run')],
    ['push-relay-start', path.join(dir, 'run')],
    ['social-sandbox-start', path.join(dir, 'run')],
    ['content-server-start', path.join(dir, 'content'), path.join(dir, 'run')],
  ];
  const configs = [
    { file: broken, says: [broken, 'is not JSON'] },
    { file: path.join(dir, 'absent.json'), says: [path.join(dir, 'absent.json'), 'no such file'] },
    { file: 'relative-absent.json', says: [path.join(dir, 'relative-absent.json'), 'no such file'] },
  ];
  for (const [name, ...args] of scripts) {
    for (const { file, says } of configs) {
      const r = spawnSync('bash', [path.join(repo, 'scripts', name), ...args], {
        cwd: dir,
        env: { ...process.env, VARNELLE_CONFIG: file, RUN_DIR: path.join(dir, 'run'), BUILD_DIR: path.join(dir, 'build') },
        encoding: 'utf8',
      });
      assert.notEqual(r.status, 0, `${name} with ${file}`);
      const lines = r.stderr.trim().split('\n');
      assert.equal(lines.length, 1, `${name} with ${file}: ${r.stderr}`);
      for (const w of says) assert.ok(lines[0].includes(w), `${name} with ${file}: ${lines[0]}`);
      assert.ok(!/at .*\.js:\d+/.test(r.stderr), `${name}: a stack trace: ${r.stderr}`);
    }
  }
});
