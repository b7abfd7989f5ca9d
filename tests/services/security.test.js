'use strict';
// The backend as a hostile client meets it: with only the application id and
// the REST key that every copy of the app carries, and accounts signed up
// through POST users. No client acts for another, widens the schema, stores
// what it likes, or reads more of other players than the app shows.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const net = require('node:net');
const { spawn } = require('node:child_process');
const { api, result, signUp, unique, config, info, serverURL } = require('../backend/rest');
const { repo, runDir, waitFor } = require('./support');

const TEN = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];
const challengeBy = (from, params) =>
  result('createChallengeMatch', { categoryName: 'Vocabulary', chapterNo: 12, data: TEN, challengeMsg: '', ...params }, from);

const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64, 1)]);
const JPEG = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(64, 2)]);

// A file upload as the app makes it: the bytes as the body, with the session token when `as` has one.
async function upload(name, bytes, as, { contentType = 'image/png', server = serverURL } = {}) {
  const headers = {
    'X-Parse-Application-Id': config.backend.applicationId,
    'X-Parse-REST-API-Key': config.backend.restApiKey,
    'Content-Type': contentType,
  };
  if (as && as.sessionToken) headers['X-Parse-Session-Token'] = as.sessionToken;
  const response = await fetch(`${server}files/${name}`, { method: 'POST', headers, body: bytes });
  return { status: response.status, body: await response.json().catch(() => ({})) };
}

const schemaFields = async className => Object.keys((await api('GET', `schemas/${className}`, undefined, 'master')).body.fields || {});

describe('the schema is closed to clients', () => {
  it('no client adds a column to a class, or makes a class', async () => {
    const user = await signUp();
    const before = await schemaFields('_User');
    const probes = [
      ['an anonymous sign-up with a field of its own', api('POST', 'users', { username: unique('x'), password: 'secret1', shoeSize: 44 })],
      ['a user writing a field of its own', api('PUT', `users/${user.objectId}`, { shoeSize: 44 }, user)],
      ['a new class', api('POST', 'classes/Scribbles', { text: 'hello' }, user)],
      ['a new class, anonymously', api('POST', 'classes/Scribbles', { text: 'hello' })],
      ['a role', api('POST', 'roles', { name: unique('r'), ACL: {}, shoeSize: 44 }, user)],
      ['a session with a field of its own', api('POST', 'sessions', { shoeSize: 44 }, user)],
      ['a session inside a batch', api('POST', 'batch', { requests: [{ method: 'POST', path: '/parse/sessions', body: { shoeSize: 44 } }] }, user)],
      ['a session by another spelling of the path', api('POST', '/Sessions', { shoeSize: 44 }, user)],
      ['a field on a match', api('POST', 'classes/Match', { shoeSize: 44 }, user)],
    ];
    for (const [what, reply] of probes) {
      const { status, body } = await reply;
      assert.ok(status >= 400 || (Array.isArray(body) && body.every(r => r.error)), `${what}: ${status} ${JSON.stringify(body)}`);
    }
    assert.deepEqual(await schemaFields('_User'), before);
    for (const className of ['_Session', '_Role']) assert.ok(!(await schemaFields(className)).includes('shoeSize'), className);
    assert.notEqual((await api('GET', 'schemas/Scribbles', undefined, 'master')).status, 200);
  });
});

describe('what a client writes of a user', () => {
  it('every field the app writes has a limit, and a request body fits the largest real one', async () => {
    const long = n => 'x'.repeat(n);
    const image = fields => ({ userType: 'Parse', name: 'me.png', url: 'http://127.0.0.1/me.png', ...fields });
    const cases = [
      ['display name', { name: long(1001) }],
      ['user name', { username: long(65) }],
      ['e-mail', { email: `${long(250)}@example.test` }],
      ['picture address', { image: image({ url: `http://127.0.0.1/${long(2100)}` }) }],
      ['picture file name', { image: image({ name: `${long(300)}.png` }) }],
      ['picture record with more in it', { image: image({ extra: long(50) }) }],
      ['settings', { settings: { notifications: true, notes: long(2000) } }],
      ['device token', { deviceToken: long(600), userDevice: 'android' }],
      ['device kind', { userDevice: long(20) }],
    ];
    const user = await signUp();
    for (const [what, fields] of cases) {
      const made = await api('POST', 'users', { username: unique('s'), password: 'secret1', ...fields });
      assert.equal(made.status, 400, `sign-up with a long ${what}: ${JSON.stringify(made.body)}`);
      const changed = await api('PUT', `users/${user.objectId}`, fields, user);
      assert.equal(changed.status, 400, `a long ${what}: ${JSON.stringify(changed.body)}`);
    }
    // The app's own values at their limits still go in.
    const fits = { name: long(1000), image: image({ name: `${long(250)}.png` }), settings: { notifications: false } };
    assert.equal((await api('PUT', `users/${user.objectId}`, fits, user)).status, 200);

    const huge = await api('POST', 'functions/testEcho', { text: long(200 * 1024) });
    assert.equal(huge.status, 413, JSON.stringify(huge.body).slice(0, 200));
    const hugeSignUp = await api('POST', 'users', { username: unique('h'), password: 'secret1', name: long(200 * 1024) });
    assert.equal(hugeSignUp.status, 413);
  });
});

describe('files', () => {
  it('are taken from signed-in users only, as pictures the size the app makes', async () => {
    const [user, other] = await Promise.all([signUp(), signUp()]);
    const refused = [
      ['an anonymous upload', upload('userPicture.png', PNG)],
      ['text named as a picture', upload('userPicture.png', Buffer.from('<html><script>alert(1)</script></html>'), user)],
      ['a page', upload('page.html', Buffer.from('<html></html>'), user, { contentType: 'text/html' })],
      ['a picture over 2 MB', upload('userPicture.png', Buffer.concat([PNG, Buffer.alloc(2.5 * 1024 * 1024)]), user)],
      ['an empty file', upload('userPicture.png', Buffer.alloc(0), user)],
    ];
    for (const [what, reply] of refused) {
      const { status, body } = await reply;
      assert.ok(status >= 400, `${what}: ${status} ${JSON.stringify(body)}`);
    }
    const png = await upload('userPicture.png', PNG, user);
    assert.equal(png.status, 201, JSON.stringify(png.body));
    const jpeg = await upload('photo.jpg', JPEG, user, { contentType: 'image/jpeg' });
    assert.equal(jpeg.status, 201, JSON.stringify(jpeg.body));

    // Another user's upload of the same name is a file of its own; nobody but the server deletes one.
    const second = await upload('userPicture.png', JPEG, other, { contentType: 'image/jpeg' });
    assert.equal(second.status, 201);
    assert.notEqual(second.body.name, png.body.name);
    for (const as of [other, undefined]) {
      const removed = await api('DELETE', `files/${png.body.name}`, undefined, as);
      assert.ok(removed.status >= 400, JSON.stringify(removed.body));
    }
    const stored = Buffer.from(await (await fetch(png.body.url)).arrayBuffer());
    assert.deepEqual(stored, PNG);
  });
});

describe('reading users', () => {
  it('an anonymous client cannot list or page through the accounts; a player sees the few fields the app shows', async () => {
    const [me, other] = await Promise.all([signUp(), signUp()]);
    const where = q => `users?where=${encodeURIComponent(JSON.stringify(q))}`;
    for (const route of ['users', 'users?limit=1000', 'users?skip=10&limit=10', 'users?count=1&limit=0', where({ username: { $exists: true } }), 'classes/_User']) {
      const { status, body } = await api('GET', route);
      assert.ok(status >= 400, `${route}: ${status} ${JSON.stringify(body).slice(0, 200)}`);
    }
    // A player of the ranking is read by their id (the ranking's include).
    const one = await api('GET', where({ objectId: other.objectId }));
    assert.equal(one.status, 200, JSON.stringify(one.body));
    assert.equal(one.body.results[0].name, other.name);

    const shown = ['objectId', 'createdAt', 'updatedAt', 'ACL', 'username', 'name', 'image', 'photoTag'];
    await api('PUT', `users/${other.objectId}`, { installationId: 'abc', userDevice: 'android', deviceToken: 'tok' }, other);
    for (const [as, reply] of [
      ['a player', await api('GET', `users/${other.objectId}`, undefined, me)],
      ['a guest', await api('GET', where({ objectId: other.objectId }))],
      ['a player listing', await api('GET', where({ objectId: { $in: [other.objectId] } }), undefined, me)],
    ]) {
      const record = reply.body.results ? reply.body.results[0] : reply.body;
      assert.equal(reply.status, 200, as);
      const extra = Object.keys(record).filter(field => !shown.includes(field));
      assert.deepEqual(extra, [], `${as} reads ${extra.join(', ')}`);
      assert.equal(record.name, other.name);
    }
    // The owner reads the whole record.
    assert.equal((await api('GET', 'users/me', undefined, other)).body.email, other.email);
  });
});

describe('match results', () => {
  it('only the player whose result is unseen marks it seen', async () => {
    const [first, second] = await Promise.all([signUp(), signUp()]);
    const match = await challengeBy(first, { player2Id: second.objectId });
    await result('joinChallengeMatch', { matchId: match.objectId }, second);
    await result('setMyScore', { matchId: match.objectId, matchScore: 50 }, first);
    const finished = await result('setMyScore', { matchId: match.objectId, matchScore: 60 }, second);
    assert.equal(finished.needToViewResult, first.name);

    // The opponent takes the first player's display name and tries to hide the result.
    assert.equal((await api('PUT', `users/${second.objectId}`, { name: first.name }, second)).status, 200);
    const hidden = await api('PUT', `classes/Match/${match.objectId}`, { needToViewResult: `${first.name}viewed` }, second);
    assert.equal(hidden.status, 400, JSON.stringify(hidden.body));
    const counts = await result('getNotificationCounts', { challengeRecevied: true, results: true, theirTurn: true }, first);
    assert.equal(counts.resultsCount, 1);

    const seen = await api('PUT', `classes/Match/${match.objectId}`, { needToViewResult: `${first.name}viewed` }, first);
    assert.equal(seen.status, 200, JSON.stringify(seen.body));
  });
});

describe('sign-out', () => {
  it('unbinds an Android device only when it is the signing-out device\'s own', async () => {
    const user = await signUp();
    const oldPhone = { ...user };
    const bind = (as, deviceToken) => api('PUT', `users/${user.objectId}`, { userDevice: 'android', deviceToken }, as);
    assert.equal((await bind(oldPhone, 'old-phone-token')).status, 200);
    // The account moves to a new phone, which signs in and binds itself.
    const login = await api('POST', 'login', { username: user.username, password: user.password });
    const newPhone = { ...user, sessionToken: login.body.sessionToken };
    assert.equal((await bind(newPhone, 'new-phone-token')).status, 200);

    assert.equal(await result('signOutUser', { installationId: '' }, oldPhone), true);
    const stored = async () => (await api('GET', `users/${user.objectId}`, undefined, 'master')).body;
    assert.equal((await stored()).deviceToken, 'new-phone-token');
    assert.equal((await stored()).userDevice, 'android');

    assert.equal(await result('signOutUser', { installationId: '' }, newPhone), true);
    assert.equal((await stored()).deviceToken, undefined);
  });
});

describe('ranking', () => {
  it('pages through equal totals without repeating or dropping a player', async () => {
    // Above every total a match can give, so that these 60 are the first six pages.
    const totals = [9e8 + 3, 9e8 + 2, 9e8 + 1];
    const users = [];
    for (let i = 0; i < 60; i += 10) users.push(...(await Promise.all(Array.from({ length: 10 }, () => signUp()))));
    const ranks = [];
    for (let i = 0; i < users.length; i++) {
      const made = await api('POST', 'classes/UserRank', {
        user: { __type: 'Pointer', className: '_User', objectId: users[i].objectId },
        Vocabulary: totals[i % 3],
        ACL: { '*': { read: true } },
      }, 'master');
      assert.equal(made.status, 201);
      ranks.push(made.body.objectId);
    }
    const seen = [];
    for (let page = 0; page < 6; page++) {
      const query = new URLSearchParams({ limit: '10', skip: String(page * 10), order: '-Vocabulary', include: 'user' });
      const reply = await api('GET', `classes/UserRank?${query}`, undefined, users[0]);
      assert.equal(reply.status, 200, JSON.stringify(reply.body));
      seen.push(...reply.body.results.map(r => [r.objectId, r.Vocabulary]));
      // Totals are written between pages (a match that added 0, a forfeit): rows move in the table.
      for (const id of ranks.filter((_, i) => i % 4 === page % 4)) {
        await api('PUT', `classes/UserRank/${id}`, { Vocabulary: { __op: 'Increment', amount: 0 } }, 'master');
      }
    }
    const ids = seen.map(([id]) => id);
    assert.equal(new Set(ids).size, 60, 'no player twice');
    assert.deepEqual([...ids].sort(), [...ranks].sort(), 'every player once');
    assert.deepEqual(seen.map(([, total]) => total), [...seen.map(([, total]) => total)].sort((a, b) => b - a));
    await Promise.all(ranks.map(id => api('DELETE', `classes/UserRank/${id}`, undefined, 'master')));
  });
});

describe('rate limits', () => {
  // A Parse Server process of its own on the run's database, with a low setting.
  let server;
  let url;
  const limits = { windowSeconds: 60, signIn: 3, signUp: 3, passwordReset: 2, fileUpload: 2 };
  before(async () => {
    const port = await new Promise(resolve => {
      const s = net.createServer().listen(0, '127.0.0.1', () => {
        const { port: free } = s.address();
        s.close(() => resolve(free));
      });
    });
    const limitsFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'varnelle-limits-')), 'limits.json');
    fs.writeFileSync(limitsFile, JSON.stringify(limits));
    server = spawn(process.execPath, [path.join(repo, 'backend', 'server.js')], {
      env: {
        ...process.env,
        VARNELLE_RUN_DIR: runDir,
        VARNELLE_BACKEND_PORT: String(port),
        VARNELLE_POSTGRES_PORT: String(info.postgresPort),
        VARNELLE_RATE_LIMITS: limitsFile,
        VARNELLE_EXTRA_CLOUD: '',
      },
      stdio: 'ignore',
    });
    url = `http://127.0.0.1:${port}/parse/`;
    await waitFor(async () => (await fetch(`${url}health`).catch(() => null))?.ok, 60000, 'the limited server');
  });
  after(async () => {
    if (!server || server.exitCode !== null) return;
    const exited = new Promise(resolve => server.once('exit', resolve));
    server.kill('SIGTERM');
    await exited;
  });

  it('holds sign-in, sign-up, password reset and uploads per client address, each at its own setting', async () => {
    const limited = async (count, send) => {
      const statuses = [];
      for (let i = 0; i <= count; i++) statuses.push((await send(i)).status);
      assert.ok(statuses.slice(0, count).every(status => status !== 429), JSON.stringify(statuses));
      assert.equal(statuses[count], 429, JSON.stringify(statuses));
    };
    const users = [];
    await limited(limits.signUp, async () => {
      const reply = await api('POST', 'users', { username: unique('l'), password: 'secret1' }, undefined, url);
      if (reply.status === 201) users.push(reply.body);
      return reply;
    });
    const account = users[0];
    // However the path is spelt.
    const spellings = ['login', '/Login', 'login/', 'LOGIN'];
    await limited(limits.signIn, i => api('POST', spellings[i % spellings.length], { username: account.username, password: 'secret1' }, undefined, url));
    await limited(limits.passwordReset, () => api('POST', 'requestPasswordReset', { email: `${unique('n')}@example.test` }, undefined, url));
    await limited(limits.fileUpload, () => upload('userPicture.png', PNG, account, { server: url }));
    // Other requests go on.
    assert.equal((await api('GET', 'users/me', undefined, account, url)).status, 200);
  });
});
