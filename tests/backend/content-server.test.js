'use strict';
// The lesson archive server (backend/content-server.js), run on a free
// loopback port over a small folder made here.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const net = require('node:net');

const serverJs = path.resolve(__dirname, '..', '..', 'backend', 'content-server.js');

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
    probe.on('error', reject);
  });
}

// One request with the path sent exactly as given (no normalisation of "..").
function request(port, rawPath, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: rawPath, method }, res => {
      const chunks = [];
      res.on('data', chunk => chunks.push(chunk));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

describe('content server', () => {
  let dir, port, child;
  const archive = Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 7) % 256));

  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnelle-content-test-'));
    const zips = path.join(dir, 'root', 'uploads', 'zips');
    fs.mkdirSync(zips, { recursive: true });
    fs.writeFileSync(path.join(zips, 'lesson2.zip'), archive);
    fs.writeFileSync(path.join(dir, 'secret.txt'), 'outside the root');
    fs.symlinkSync(path.join(dir, 'secret.txt'), path.join(zips, 'lesson9.zip'));
    port = await freePort();
    child = spawn(process.execPath, [serverJs, path.join(dir, 'root'), String(port)], { stdio: 'ignore' });
    for (let i = 0; i < 100; i++) {
      try {
        await request(port, '/');
        return;
      } catch {
        await new Promise(resolve => setTimeout(resolve, 50));
      }
    }
    throw new Error('the content server did not start');
  });

  after(() => {
    if (child) child.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it('serves a lesson archive as application/zip with its length', async () => {
    for (const rawPath of ['/uploads/zips/lesson2.zip', '/uploads/zips/lesson2.zip?cache=1', '/uploads/zips/lesson%32.zip']) {
      const reply = await request(port, rawPath);
      assert.equal(reply.status, 200, rawPath);
      assert.equal(reply.headers['content-type'], 'application/zip');
      assert.equal(reply.headers['content-length'], String(archive.length));
      assert.deepEqual(reply.body, archive);
    }
    const head = await request(port, '/uploads/zips/lesson2.zip', 'HEAD');
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], String(archive.length));
    assert.equal(head.body.length, 0);
  });

  it('answers 404 for what is missing and refuses every way out of the root', async () => {
    const cases = [
      ['/uploads/zips/lesson3.zip', 404],
      ['/uploads/zips', 404],
      ['/uploads/zips/', 404],
      ['/uploads/zips/lesson9.zip', 404], // a link that leads outside
      ['/uploads/zips/../../../secret.txt', 400],
      ['/uploads/zips/../zips/lesson2.zip', 400],
      ['/uploads/%2e%2e/%2e%2e/secret.txt', 400],
      ['/uploads/zips/%2E%2E%2F%2E%2E%2F..%2Fsecret.txt', 400],
      ['/uploads/zips/..%5c..%5c..%5csecret.txt', 400],
      ['/./uploads/zips/lesson2.zip', 400],
      ['/uploads/zips/lesson2.zip%00.txt', 400],
      ['/uploads/zips/%E0%A4%A.zip', 400],
      ['//etc/passwd', 404],
      ['http://127.0.0.1/../secret.txt', 400],
    ];
    for (const [rawPath, status] of cases) {
      const reply = await request(port, rawPath);
      assert.equal(reply.status, status, rawPath);
      assert.ok(!reply.body.toString().includes('outside the root'), rawPath);
    }
    assert.equal((await request(port, '/uploads/zips/lesson2.zip', 'POST')).status, 405);
  });
});
