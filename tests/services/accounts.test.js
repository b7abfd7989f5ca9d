'use strict';
// Password reset through the mail sink, and what a client may do with
// installations (the device binding for pushes).

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const { api, result, signUp, unique, config, serverURL } = require('../backend/rest');
const { runDir, waitFor } = require('./support');

const mailDir = path.join(runDir, 'mail');
const mailsTo = address =>
  (fs.existsSync(mailDir) ? fs.readdirSync(mailDir) : [])
    .filter(name => name.endsWith('.json'))
    .map(name => JSON.parse(fs.readFileSync(path.join(mailDir, name), 'utf8')))
    .filter(mail => mail.to === address);

// Follows redirects by hand, keeping each address, as a browser would.
async function follow(url, init = {}) {
  const seen = [];
  for (let i = 0; i < 5; i++) {
    const response = await fetch(url, { ...init, redirect: 'manual' });
    seen.push({ url, status: response.status });
    if (response.status < 300 || response.status >= 400) return { response, seen, text: await response.text() };
    url = new URL(response.headers.get('location'), url).href;
    init = {};
  }
  throw new Error(`too many redirects: ${JSON.stringify(seen)}`);
}

describe('password reset', () => {
  it('mails a reset link to the address as typed, and the link sets a new password', async () => {
    const username = unique('r');
    const email = `Reset.${username}@Example.Test`;
    const user = await signUp({ username, email });
    const reply = await api('POST', 'requestPasswordReset', { email });
    assert.equal(reply.status, 200, JSON.stringify(reply.body));

    const [mail] = await waitFor(() => mailsTo(email).length && mailsTo(email), 10000, 'the reset mail');
    assert.equal(mail.to, email);
    assert.match(mail.subject, new RegExp(config.app.name));
    const link = /(http:\/\/\S+)/.exec(mail.text)[1];
    assert.ok(link.startsWith(serverURL), link);
    assert.equal(fs.statSync(path.join(mailDir, fs.readdirSync(mailDir).find(n => n.endsWith('.json')))).mode & 0o077, 0);

    // The link opens the server's own page with the form for a new password.
    const page = await fetch(link);
    assert.equal(page.status, 200);
    const html = await page.text();
    const action = /<form[^>]*action='([^']+)'/.exec(html)[1].replace(/&#x2F;/g, '/');
    const hidden = Object.fromEntries([...html.matchAll(/<input name="(\w+)" type="hidden" id="\w+" value="([^"]*)"/g)].map(m => [m[1], m[2]]));
    assert.ok(hidden.token, html);
    const submit = await follow(action, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ ...hidden, new_password: 'newsecret2', confirm_new_password: 'newsecret2' }).toString(),
    });
    assert.equal(submit.response.status, 200, JSON.stringify(submit.seen));
    assert.match(submit.text, /Your password has been updated/);

    const login = password => api('GET', `login?${new URLSearchParams({ username, password })}`);
    assert.equal((await login('newsecret2')).status, 200);
    assert.equal((await login(user.password)).status, 404);
  });

  it('sends nothing for an address no account has, and still answers success', async () => {
    const email = `Nobody.${unique('n')}@Example.Test`;
    const reply = await api('POST', 'requestPasswordReset', { email });
    assert.equal(reply.status, 200);
    // a mail asked for afterwards arrives: the one before would have come first
    const witness = await signUp();
    await api('POST', 'requestPasswordReset', { email: witness.email });
    await waitFor(() => mailsTo(witness.email).length, 10000, 'the witness mail');
    assert.equal(mailsTo(email).length, 0);
  });
});

describe('installations', () => {
  const token = () => crypto.randomBytes(32).toString('hex');
  const create = (fields, as) => api('POST', 'installations', { deviceType: 'ios', deviceToken: token(), channels: ['push'], ...fields }, as);

  it('the app creates one with its three fields; nothing else goes in', async () => {
    assert.equal((await create({})).status, 201);
    const cases = [
      ['another device type', { deviceType: 'android' }],
      ['other channels', { channels: ['push', 'all'] }],
      ['a field of its own', { appName: 'x' }],
      ['a badge that is no number', { badge: 'many' }],
      ['a token with a slash', { deviceToken: 'ab/cd' }],
    ];
    for (const [name, fields] of cases) {
      const reply = await create(fields);
      assert.equal(reply.status, 400, `${name}: ${JSON.stringify(reply.body)}`);
      assert.equal(reply.body.code, 119, name);
    }
  });

  it('cannot be read or listed without the master key', async () => {
    const user = await signUp();
    const { objectId } = (await create({})).body;
    for (const as of [undefined, user]) {
      assert.notEqual((await api('GET', `installations/${objectId}`, undefined, as)).status, 200);
      const list = await api('GET', 'installations', undefined, as);
      assert.notEqual(list.status, 200, JSON.stringify(list.body));
      assert.notEqual((await api('DELETE', `installations/${objectId}`, undefined, as)).status, 200);
    }
    assert.equal((await api('GET', `installations/${objectId}`, undefined, 'master')).status, 200);
  });

  it('is bound and unbound only by the device\'s own session', async () => {
    const [me, other, intruder] = await Promise.all([signUp(), signUp(), signUp()]);
    const deviceToken = token();
    const { objectId } = (await create({ deviceToken })).body;
    const put = (fields, as) => api('PUT', `installations/${objectId}`, fields, as);
    const stored = async () => (await api('GET', `installations/${objectId}`, undefined, 'master')).body.pushId ?? null;
    const refused = async (what, reply) => {
      const { status, body } = await reply;
      assert.equal(status, 400, `${what}: ${JSON.stringify(body)}`);
    };

    await refused('another account', put({ pushId: other.objectId, deviceToken }, me));
    await refused('an account, without a session', put({ pushId: me.objectId, deviceToken }));
    await refused('the installation id without the device token', put({ pushId: me.objectId }, me));
    await refused('a wrong device token', put({ pushId: me.objectId, deviceToken: token() }, me));
    assert.equal(await stored(), null);

    assert.equal((await put({ pushId: me.objectId, deviceToken }, me)).status, 200);
    assert.equal(await stored(), me.objectId);
    // Someone who knows the installation's id, or its device token, takes nothing over.
    const hostile = [
      ['bound to another by its id', put({ pushId: intruder.objectId }, intruder)],
      ['unbound by another account', put({ pushId: null }, intruder)],
      ['unbound without a session', put({ pushId: null })],
      ['bound by registering the token again', create({ deviceToken, pushId: intruder.objectId }, intruder)],
      ['unbound by registering the token again', create({ deviceToken, pushId: null })],
    ];
    for (const [what, reply] of hostile) await refused(what, reply);
    assert.equal(await stored(), me.objectId);
    assert.equal((await put({ badge: 0 })).status, 200, 'the badge reset');

    // The sign-out unbinds the device on the server; the app's own unbinding after it changes nothing.
    assert.equal(await result('signOutUser', { installationId: objectId }, me), true);
    assert.equal(await stored(), null);
    assert.equal((await put({ pushId: null })).status, 200, 'the unbinding after sign-out');
    // Another account signs in on this device, which shows its token.
    assert.equal((await put({ pushId: other.objectId, deviceToken }, other)).status, 200);
    assert.equal(await stored(), other.objectId);
    // The device unbinds itself when its sign-out finds the session ended.
    assert.equal((await put({ pushId: null, deviceToken })).status, 200);
    assert.equal(await stored(), null);
  });

  it('keeps what delivery depends on; a device that registers again with its token is accepted', async () => {
    const deviceToken = token();
    const first = await create({ deviceToken });
    const { objectId } = first.body;
    for (const fields of [{ deviceToken: token() }, { deviceType: 'android' }, { channels: [] }]) {
      const reply = await api('PUT', `installations/${objectId}`, fields);
      assert.equal(reply.status, 400, JSON.stringify(fields));
    }
    const again = await create({ deviceToken });
    assert.ok(again.status === 200 || again.status === 201, JSON.stringify(again.body));
    const stored = (await api('GET', `installations/${objectId}`, undefined, 'master')).body;
    assert.equal(stored.deviceToken, deviceToken);
    assert.equal(stored.deviceType, 'ios');
  });
});
