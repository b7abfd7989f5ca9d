'use strict';
// The end of a match is all or nothing: a Parse Server killed, or its
// database connection cut, between the steps of the submission that ends a
// match leaves either the whole end or none of it, and the player's retried
// setMyScore finishes what did not happen. Each case starts a Parse Server of
// its own on the test backend's database, holds the call at one step
// (VARNELLE_TEST_PAUSE, read by tests/backend/echo-cloud.js), breaks it there,
// and retries on the test backend's own server. The same holds for the
// matches of an account deleted by a server killed before it ended them.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const net = require('net');
const path = require('path');
const { spawn } = require('child_process');
const { api, run, result, signUp, createMatch, getMatchAsMaster, info, statistics, ranking } = require('./rest');
const { repo, runDir, readInfo, waitFor, connectDevice, bindAndroid } = require('../services/support');
const pgp = require('../../backend/node_modules/pg-promise')();

const freePort = () =>
  new Promise(resolve => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

// A Parse Server on the test backend's database that holds each call
// reaching `step` for `ms`; gives {url, child, output()}.
async function pausingServer(step, ms) {
  const port = await freePort();
  let output = '';
  const child = spawn(process.execPath, [path.join(repo, 'backend', 'server.js')], {
    env: {
      ...process.env,
      VARNELLE_RUN_DIR: runDir,
      VARNELLE_BACKEND_PORT: String(port),
      VARNELLE_POSTGRES_PORT: String(info.postgresPort),
      VARNELLE_EXTRA_CLOUD: path.join(__dirname, 'echo-cloud.js'),
      VARNELLE_TEST_PAUSE: `${step}:${ms}`,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  child.stdout.on('data', data => (output += data));
  child.stderr.on('data', data => (output += data));
  const url = `http://127.0.0.1:${port}/parse/`;
  await waitFor(
    async () => {
      if (child.exitCode !== null) throw new Error(`the paused server exited: ${output}`);
      return fetch(`${url}health`).then(reply => reply.ok, () => false);
    },
    60000,
    'the paused server to start',
  );
  return { url, child, output: () => output };
}

describe('the end of a match, broken between its steps', { skip: info.extraCloud ? false : 'needs tests/backend/echo-cloud.js' }, () => {
  let database;
  let relayURL;
  const devices = [];
  before(() => {
    relayURL = readInfo('push-relay.json').url;
    const password = fs.readFileSync(path.join(runDir, 'postgres.password'), 'utf8').trim();
    database = pgp({ host: '127.0.0.1', port: info.postgresPort, database: 'varnelle', user: 'varnelle', password });
  });
  after(async () => {
    await Promise.all(devices.map(device => device.close()));
    pgp.end();
  });

  // The notifications' conditions the user got until now (a marker pushed
  // last ends them).
  async function conditionsSoFar(user) {
    await result('testPush', { userId: user.objectId, data: { alert: 'marker' } }, 'master');
    const conditions = [];
    for (;;) {
      const { payload } = await user.device.next(15000);
      if (payload.alert === 'marker') return conditions;
      conditions.push(payload.custom && payload.custom.condition);
    }
  }

  // Cuts the database connection of a call held inside its transaction.
  async function cutHeldTransaction() {
    const cut = await database.any(
      `SELECT pg_terminate_backend(pid) FROM pg_stat_activity
       WHERE state = 'idle in transaction' AND datname = 'varnelle' AND query LIKE '%finishCount%'`,
    );
    assert.equal(cut.length, 1, 'one held transaction to cut');
  }

  // Sends call(url) to a server that holds it at `step`, and breaks it there:
  // 'kill' kills the server, 'database' cuts the call's held transaction.
  async function brokenAt(step, how, call) {
    const server = await pausingServer(step, how === 'kill' ? 60000 : 1500);
    try {
      const held = call(server.url).catch(error => ({ lost: error.message }));
      await waitFor(() => server.output().includes(`paused at ${step}`), 20000, `the call to reach ${step}`);
      if (how === 'kill') {
        server.child.kill('SIGKILL');
        assert.ok((await held).lost, 'the killed server sent no reply');
      } else {
        await cutHeldTransaction();
        assert.notEqual((await held).error, undefined, 'the cut call fails');
      }
    } finally {
      server.child.kill('SIGKILL');
    }
  }

  // [the step the call is held at, how it is broken there]
  const cases = [
    ['match-end-writes', 'kill'],
    ['match-end-writes', 'database'],
    ['match-end-notice', 'kill'],
  ];
  for (const [step, how] of cases) {
    it(`a submission broken at ${step} (${how === 'kill' ? 'server killed' : 'database connection cut'}) ends the match once when retried`, async () => {
      const [a, b] = await Promise.all([signUp({ name: 'First' }), signUp({ name: 'Second' })]);
      for (const user of [a, b]) {
        user.device = await connectDevice(relayURL, await bindAndroid(user));
        devices.push(user.device);
      }
      const matchId = await createMatch(a, b);
      await result('setMyScore', { matchId, matchScore: 70 }, a);

      await brokenAt(step, how, url => run('setMyScore', { matchId, matchScore: 100 }, b, url));

      // Whatever survived is a whole end or none of it.
      const broken = await getMatchAsMaster(matchId);
      if (broken.isCurrent === 'false') {
        assert.deepEqual(await statistics(b), { wins: 1, draws: 0, losses: 0 }, 'an end written in part');
      } else {
        assert.equal(await statistics(b), undefined, 'results of a match that did not end');
        assert.deepEqual(await ranking(b), []);
      }

      const retried = await result('setMyScore', { matchId, matchScore: 100 }, b);
      assert.equal(retried.isCurrent, 'false');
      assert.equal(retried.gameStatus, 'player2');
      assert.equal(retried.needToViewResult, a.name);
      assert.equal(retried.player2Score, 100);
      assert.deepEqual(await statistics(a), { wins: 0, draws: 0, losses: 1 });
      assert.deepEqual(await statistics(b), { wins: 1, draws: 0, losses: 0 });
      assert.deepEqual(await ranking(a), [70]);
      assert.deepEqual(await ranking(b), [100]);

      // A second retry changes nothing and tells nobody again.
      await result('setMyScore', { matchId, matchScore: 100 }, b);
      assert.deepEqual(await statistics(b), { wins: 1, draws: 0, losses: 0 });
      assert.deepEqual(await ranking(b), [100]);
      assert.deepEqual(await conditionsSoFar(a), ['MatchCompleted']);
      assert.deepEqual(await conditionsSoFar(b), ['MatchScore']);
    });
  }

  it('an account deleted by a server killed before its matches ended: its opponent is still told "rejected"', async () => {
    const [a, gone] = await Promise.all([signUp(), signUp()]);
    const matchId = await createMatch(gone, a, { player1Score: 80 });
    await brokenAt('account-gone', 'kill', url => api('DELETE', `users/${gone.objectId}`, undefined, gone, url));
    assert.equal((await api('GET', `users/${gone.objectId}`, undefined, 'master')).status, 404, 'the account is gone');
    assert.equal(await result('setMyScore', { matchId, matchScore: 50 }, a), 'rejected');
    assert.equal((await getMatchAsMaster(matchId)).isCurrent, 'false');
  });
});
