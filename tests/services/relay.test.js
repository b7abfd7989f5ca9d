'use strict';
// The push relay on its own (backend/push-relay.js), started here on a free
// port with a clock of the test's own, so that a time-to-live can pass
// without waiting.

const { describe, it, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { createRelay } = require('../../backend/push-relay');
const { connectDevice, waitFor, WebSocket } = require('./support');

const KEY = crypto.randomBytes(16).toString('hex');
const TTL = 60000;

describe('push relay', () => {
  let relay, url, clock, logged;
  const token = () => crypto.randomBytes(32).toString('hex');
  const push = (tokens, payload, key = KEY) =>
    fetch(`http://127.0.0.1:${relay.port}/push`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' },
      body: typeof payload === 'string' ? payload : JSON.stringify({ tokens, payload }),
    }).then(async response => ({ status: response.status, body: await response.json() }));

  before(async () => {
    relay = await createRelay({ port: 0, ttlMs: TTL, key: KEY, now: () => clock, log: line => logged.push(line) });
    url = `ws://127.0.0.1:${relay.port}`;
  });
  after(() => relay.close());
  beforeEach(() => {
    clock = 1_000_000;
    logged = [];
  });

  it('delivers to a connected device, and keeps for a device that connects within the time-to-live', async () => {
    const [online, later] = [token(), token()];
    const device = await connectDevice(url, online);
    const reply = await push([online, later], { alert: 'Your turn', custom: { condition: 'MatchScore' } });
    assert.equal(reply.status, 200);
    assert.deepEqual(reply.body.results.map(r => [r.token, r.status]), [[online, 'sent'], [later, 'queued']]);
    const message = await device.next();
    assert.deepEqual(message, { id: reply.body.results[0].id, payload: { alert: 'Your turn', custom: { condition: 'MatchScore' } } });

    clock += TTL - 1;
    const second = await connectDevice(url, later);
    assert.equal((await second.next()).id, reply.body.results[1].id);
    await Promise.all([device.close(), second.close()]);
  });

  it('drops what waited longer than the time-to-live', async () => {
    const device = token();
    await push([device], { alert: 'stale' });
    clock += TTL;
    await push([device], { alert: 'fresh' });
    const connected = await connectDevice(url, device);
    assert.equal((await connected.next()).payload.alert, 'fresh');
    // the fresh one was sent after the stale one would have been: nothing else came
    await push([device], { alert: 'last' });
    assert.equal((await connected.next()).payload.alert, 'last');
    assert.equal(connected.received.length, 2);
    await connected.close();
  });

  it('never sends an acknowledged notification again; sends an unacknowledged one again with its id', async () => {
    const device = token();
    const first = await connectDevice(url, device);
    const acked = (await push([device], { alert: 'one' })).body.results[0].id;
    await first.next();
    await waitFor(() => relay.queued(device) === 0, 10000, 'the ack');
    await first.close();

    const silent = await connectDevice(url, device, { ack: false });
    const unacked = (await push([device], { alert: 'two' })).body.results[0].id;
    assert.equal((await silent.next()).id, unacked);
    await silent.close();

    const again = await connectDevice(url, device);
    const marker = (await push([device], { alert: 'three' })).body.results[0].id;
    assert.deepEqual([(await again.next()).id, (await again.next()).id], [unacked, marker]);
    assert.ok(!again.received.some(m => m.id === acked));
    await waitFor(() => relay.queued(device) === 0, 10000, 'the acks');
    await again.close();
  });

  it('keeps one connection per token: a newer one replaces the older', async () => {
    const device = token();
    const older = await connectDevice(url, device);
    const newer = await connectDevice(url, device);
    await waitFor(() => older.closed === 4001, 10000, 'the older connection to close');
    await push([device], { alert: 'to the newer' });
    assert.equal((await newer.next()).payload.alert, 'to the newer');
    await newer.close();
  });

  it('refuses what it cannot take, and keeps nothing of it', async () => {
    const device = token();
    const big = { alert: 'x'.repeat(64 * 1024) };
    const cases = [
      ['message over 64 KB', () => push([device], big), 413],
      ['wrong key', () => push([device], { alert: 'a' }, 'not-the-key-of-the-relay'), 401],
      ['body not JSON', () => push(null, '{"tokens": ['), 400],
      ['no payload', () => push([device], undefined), 400],
      ['token with a slash', () => push(['../x'], { alert: 'a' }), 400],
    ];
    for (const [name, send, status] of cases) {
      assert.equal((await send()).status, status, name);
      assert.equal(relay.queued(device), 0, name);
    }
    assert.ok(logged.some(line => /over 65536/.test(line)), 'the oversize message is logged');

    // just under the limit still goes
    const fits = { alert: 'x'.repeat(64 * 1024 - 100) };
    assert.equal((await push([device], fits)).status, 200);
    assert.equal(relay.queued(device), 1);
  });

  it('refuses a device connection without a valid token', async () => {
    for (const query of ['', '?token=', '?token=a%2Fb', `other?token=${token()}`]) {
      const status = await new Promise(resolve => {
        const socket = new WebSocket(`${url}/${query}`);
        socket.on('unexpected-response', (request, response) => resolve(response.statusCode));
        socket.on('open', () => resolve(101));
        socket.on('error', () => {});
      });
      assert.equal(status, 400, query);
    }
  });

  it('ignores a frame from a device that is not an ack, and stays connected', async () => {
    const device = token();
    const connected = await connectDevice(url, device);
    connected.socket.send('not json');
    connected.socket.send(JSON.stringify({ ack: 12 }));
    await push([device], { alert: 'still here' });
    assert.equal((await connected.next()).payload.alert, 'still here');
    assert.ok(logged.some(line => /not an ack/.test(line)));
    await connected.close();
  });
});
