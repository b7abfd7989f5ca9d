'use strict';
// The social-network sandbox as the app and Parse Server use it, and the
// backend's check of a social login's authData against it.

const { describe, it, before } = require('node:test');
const assert = require('node:assert/strict');
const { api, config, result, signUp, unique } = require('../backend/rest');
const { readInfo, script, runDir } = require('./support');
const fixture = require('../../backend/social-sandbox-accounts.json').accounts;

const amira = fixture.find(account => account.account === 'amira');
const esha = fixture.find(account => account.account === 'esha');

describe('social-network sandbox', () => {
  let sandbox;
  const get = (route, token) => {
    const url = new URL(route, sandbox);
    if (token) url.searchParams.set('access_token', token);
    return fetch(url, { redirect: 'manual' }).then(async response => ({
      status: response.status,
      headers: response.headers,
      body: response.headers.get('content-type')?.startsWith('image/') ? Buffer.from(await response.arrayBuffer()) : await response.json().catch(() => null),
    }));
  };
  const login = async (account, extra = {}) => {
    const response = await fetch(new URL('/sandbox/login', sandbox), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ account, ...extra }),
    });
    return { status: response.status, body: await response.json() };
  };
  before(() => {
    sandbox = readInfo('social-sandbox.json').url;
  });

  it('logs a fixture account in with a token that expires after the configured lifetime', async () => {
    const before = Math.floor(Date.now() / 1000);
    const { status, body } = await login('amira');
    assert.equal(status, 200);
    assert.equal(body.user_id, amira.id);
    assert.equal(body.expires_in, config.socialSandbox.tokenSeconds);
    assert.ok(body.expires_at >= before + body.expires_in && body.expires_at <= before + body.expires_in + 5);
    assert.equal(body.expiration_date, new Date(body.expires_at * 1000).toISOString());
    assert.match(body.expiration_date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.000Z$/);
    assert.equal((await login(amira.id)).body.user_id, amira.id, 'by id as well');
    assert.equal((await login('nobody')).status, 404);
  });

  it('answers "me" and "me/friends" for the token\'s account', async () => {
    const { body: session } = await login('amira');
    const me = await get('/me', session.access_token);
    assert.equal(me.status, 200);
    assert.equal(me.body.id, amira.id);
    assert.equal(me.body.name, 'Amira Sethi');
    assert.equal(me.body.email, amira.email);
    assert.ok(me.body.updated_time);
    assert.match(me.body.picture.data.url, new RegExp(`/pictures/${amira.id}-normal\\.png$`));
    assert.deepEqual((await get('/v2.5/me?fields=name', session.access_token)).body, { id: amira.id, name: 'Amira Sethi' });

    const friends = await get('/me/friends', session.access_token);
    assert.deepEqual(
      friends.body.data.map(friend => friend.name),
      ['Bilal Qureshi', 'Chandni Mirza'],
    );
    assert.deepEqual(Object.keys(friends.body.data[0]).sort(), ['id', 'name']);
    assert.equal(friends.body.summary.total_count, 2);
    const lonely = await get('/me/friends', (await login('esha')).body.access_token);
    assert.deepEqual(lonely.body.data, []);
  });

  it('refuses expired and unknown tokens as the real service does', async () => {
    const expired = (await login('amira', { expiresIn: -10 })).body.access_token;
    for (const route of ['/me', '/me/friends']) {
      const old = await get(route, expired);
      assert.equal(old.status, 400, route);
      assert.equal(old.body.error.code, 190);
      assert.equal(old.body.error.error_subcode, 463);
      for (const token of ['EAASforged', undefined]) {
        const unknown = await get(route, token);
        assert.equal(unknown.status, 400, `${route} ${token}`);
        assert.equal(unknown.body.error.type, 'OAuthException');
        assert.equal(unknown.body.error.code, 190);
      }
    }
  });

  it('redirects the picture address to a PNG of the asked size', async () => {
    const large = await get(`/${esha.id}/picture?type=large`);
    assert.equal(large.status, 302);
    const location = large.headers.get('location');
    assert.match(location, new RegExp(`^http://127\\.0\\.0\\.1:\\d+/pictures/${esha.id}-large\\.png$`));
    const png = await get(location);
    assert.equal(png.status, 200);
    assert.equal(png.headers.get('content-type'), 'image/png');
    assert.deepEqual([...png.body.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.deepEqual([png.body.readUInt32BE(16), png.body.readUInt32BE(20)], [200, 200]);
    const small = await get((await get(`/${esha.id}/picture?type=small`)).headers.get('location'));
    assert.equal(small.body.readUInt32BE(16), 50);
    assert.equal((await get('/999/picture?type=large')).status, 404);
    assert.equal((await get(`/pictures/999-large.png`)).status, 404);
  });
});

describe('social login on the backend', () => {
  let sandbox;
  before(() => {
    sandbox = readInfo('social-sandbox.json').url;
  });
  const session = async (account, extra = {}) => {
    const response = await fetch(new URL('/sandbox/login', sandbox), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ account, ...extra }),
    });
    return response.json();
  };
  // The app's social backend login body.
  const body = (id, token, expiration = '2020-01-01T00:00:00.000Z') => ({
    facebook_id: id,
    name: 'Social Name',
    photoTag: 0,
    image: { __type: 'Object', userType: 'Facebook', name: id, url: `${sandbox}/${id}/picture?type=large` },
    settings: { notifications: true },
    authData: { facebook: { id, access_token: token, expiration_date: expiration } },
  });

  it('signs up and then logs in with a valid token; the stored expiry is the token\'s', async () => {
    const first = await session('chandni');
    const made = await api('POST', 'users', body(first.user_id, first.access_token));
    assert.equal(made.status, 201, JSON.stringify(made.body));
    assert.ok(made.body.sessionToken);
    const stored = await api('GET', `users/${made.body.objectId}`, undefined, 'master');
    assert.equal(stored.body.authData.facebook.expiration_date, first.expiration_date);
    assert.equal(stored.body.facebook_id, first.user_id);

    const second = await session('chandni');
    const again = await api('POST', 'users', body(second.user_id, second.access_token));
    assert.equal(again.status, 200, JSON.stringify(again.body));
    assert.equal(again.body.objectId, made.body.objectId);
    assert.ok(again.body.sessionToken);
  });

  it('refuses an expired, forged or someone else\'s token, and an id that is not the token\'s', async () => {
    const dawood = await session('dawood');
    const expired = await session('dawood', { expiresIn: -5 });
    const bilal = await session('bilal');
    const cases = [
      ['expired', body(dawood.user_id, expired.access_token)],
      ['forged', body(dawood.user_id, 'EAASforgedtoken')],
      ['another account\'s token', body(dawood.user_id, bilal.access_token)],
      ['no token', body(dawood.user_id, undefined)],
    ];
    for (const [name, request] of cases) {
      const reply = await api('POST', 'users', request);
      assert.equal(reply.status, 404, `${name}: ${JSON.stringify(reply.body)}`);
      assert.equal(reply.body.code, 101, name);
      assert.equal(reply.body.sessionToken, undefined, name);
    }
    const where = encodeURIComponent(JSON.stringify({ facebook_id: dawood.user_id }));
    assert.deepEqual((await api('GET', `users?where=${where}`, undefined, 'master')).body.results, []);
  });

  it('no password account claims a social id; a challenge by social id reaches its one owner', async () => {
    const social = await session('bilal');
    const facebookId = social.user_id;
    const impostor = await signUp();
    const claims = [
      ['at sign-up', api('POST', 'users', { username: unique('i'), password: 'secret1', facebook_id: facebookId })],
      ['on the own record', api('PUT', `users/${impostor.objectId}`, { facebook_id: facebookId }, impostor)],
      ['for a made-up id', api('PUT', `users/${impostor.objectId}`, { facebook_id: '1234567890' }, impostor)],
    ];
    for (const [what, reply] of claims) assert.equal((await reply).status, 400, what);
    // The server's own fields stay the server's.
    for (const fields of [{ gameStatus: { wins: 99 } }, { friends: ['x'] }, { isAgent: true }, { deviceTokenSession: 'x' }, { emailVerified: true }]) {
      assert.equal((await api('PUT', `users/${impostor.objectId}`, fields, impostor)).status, 400, JSON.stringify(fields));
    }

    // The social login itself sets it.
    const login = await api('POST', 'users', body(facebookId, social.access_token, social.expiration_date));
    assert.ok(login.status === 200 || login.status === 201, JSON.stringify(login.body));
    const owner = { objectId: login.body.objectId, sessionToken: login.body.sessionToken };
    assert.equal((await api('GET', `users/${owner.objectId}`, undefined, 'master')).body.facebook_id, facebookId);
    assert.equal((await api('GET', `users/${impostor.objectId}`, undefined, 'master')).body.facebook_id, undefined);
    // No second account can hold the id, not even one the server writes.
    const copy = await api('PUT', `users/${impostor.objectId}`, { facebook_id: facebookId }, 'master');
    assert.equal(copy.status, 400, JSON.stringify(copy.body));

    const challenger = await signUp();
    const match = await result(
      'createChallengeMatch',
      { categoryName: 'Vocabulary', chapterNo: 12, data: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], challengeMsg: '', player2FbId: facebookId },
      challenger,
    );
    assert.equal(match.player2.objectId, owner.objectId);
  });

  it('fails clearly while the sandbox is down', async () => {
    const esha = await session('esha');
    script('social-sandbox-stop', runDir);
    try {
      const reply = await api('POST', 'users', body(esha.user_id, esha.access_token));
      assert.ok(reply.status >= 400, JSON.stringify(reply.body));
      assert.equal(reply.body.sessionToken, undefined);
      assert.match(reply.body.error, /could not be reached/);
    } finally {
      script('social-sandbox-start', runDir);
    }
  });
});
