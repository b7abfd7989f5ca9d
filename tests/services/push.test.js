'use strict';
// Notifications from cloud code through Parse Server's push adapter and the
// push relay to a device on a WebSocket, as the app's push stand-in gets
// them: Apple devices by their installation, Android devices by the
// account's device token.

const { describe, it, before } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { api, result, signUp } = require('../backend/rest');
const { readInfo, connectDevice, script, waitFor, runDir } = require('./support');
const fs = require('node:fs');
const path = require('node:path');

const newToken = () => crypto.randomBytes(32).toString('hex');
const push = (user, data) => result('testPush', { userId: user.objectId, data }, 'master');

// An Apple device as the app registers and binds it; gives its token.
async function bindApple(user) {
  const token = newToken();
  const made = await api('POST', 'installations', { deviceType: 'ios', deviceToken: token, channels: ['push'] });
  assert.equal(made.status, 201, JSON.stringify(made.body));
  const installationId = made.body.objectId;
  assert.equal((await api('PUT', `installations/${installationId}`, { pushId: user.objectId }, user)).status, 200);
  assert.equal((await api('PUT', `users/${user.objectId}`, { installationId, userDevice: null, deviceToken: null }, user)).status, 200);
  return { token, installationId };
}

async function bindAndroid(user) {
  const token = `${newToken()}:APA91b${crypto.randomBytes(8).toString('hex')}`;
  assert.equal((await api('PUT', `users/${user.objectId}`, { userDevice: 'android', deviceToken: token }, user)).status, 200);
  return token;
}

describe('push to devices', () => {
  let relayURL;
  before(() => {
    relayURL = readInfo('push-relay.json').url;
  });

  it('reaches an Apple device by its installation and an Android device by the account, each only its own', async () => {
    const [apple, android, other] = await Promise.all([signUp(), signUp(), signUp()]);
    const { token: appleToken } = await bindApple(apple);
    const androidToken = await bindAndroid(android);
    const otherToken = await bindAndroid(other);
    const [appleDevice, androidDevice, otherDevice] = await Promise.all([
      connectDevice(relayURL, appleToken),
      connectDevice(relayURL, androidToken),
      connectDevice(relayURL, otherToken),
    ]);

    const data = { alert: 'Amira challenged you', custom: { condition: 'ChallengeCreated', matchId: 'm1', matchMessage: { challenge: 'Hi' } } };
    await push(apple, data);
    await push(android, { ...data, alert: 'for android' });
    const onApple = await appleDevice.next();
    assert.equal(onApple.payload.alert, 'Amira challenged you');
    assert.deepEqual(onApple.payload.custom, data.custom);
    assert.equal((await androidDevice.next()).payload.alert, 'for android');

    await push(other, { alert: 'marker' });
    assert.equal((await otherDevice.next()).payload.alert, 'marker');
    assert.equal(appleDevice.received.length, 1);
    assert.equal(androidDevice.received.length, 1);
    await Promise.all([appleDevice, androidDevice, otherDevice].map(device => device.close()));
  });

  it('does not reach an installation that no longer names the account (after sign-out)', async () => {
    const user = await signUp();
    const { token, installationId } = await bindApple(user);
    assert.equal((await api('PUT', `installations/${installationId}`, { pushId: null })).status, 200);
    const device = await connectDevice(relayURL, token);
    await push(user, { alert: 'not for a signed-out device' });
    // a device of another account, sent to afterwards, proves the first push was handled
    const witness = await signUp();
    const witnessDevice = await connectDevice(relayURL, await bindAndroid(witness));
    await push(witness, { alert: 'marker' });
    await witnessDevice.next();
    await new Promise(resolve => setTimeout(resolve, 300)); // the Apple road runs through Parse's push queue
    assert.equal(device.received.length, 0);
    await Promise.all([device.close(), witnessDevice.close()]);
  });

  it('keeps a notification for a device that connects later, once', async () => {
    const user = await signUp();
    const token = await bindAndroid(user);
    await push(user, { alert: 'while away' });
    const device = await connectDevice(relayURL, token);
    const message = await device.next();
    assert.equal(message.payload.alert, 'while away');
    await device.close();

    const again = await connectDevice(relayURL, token);
    await push(user, { alert: 'next' });
    assert.equal((await again.next()).payload.alert, 'next');
    assert.equal(again.received.length, 1, 'the acknowledged notification did not come again');
    await again.close();
  });

  it('drops a notification over 64 KB and logs it; the next one goes', async () => {
    const user = await signUp();
    const device = await connectDevice(relayURL, await bindAndroid(user));
    assert.equal(await push(user, { alert: 'x'.repeat(70 * 1024) }), true);
    await push(user, { alert: 'small' });
    assert.equal((await device.next()).payload.alert, 'small');
    assert.equal(device.received.length, 1);
    const log = fs.readFileSync(path.join(runDir, 'push-relay.log'), 'utf8');
    assert.match(log, /push refused: message of \d+ bytes is over 65536/);
    await device.close();
  });

  it('reaches devices again after the relay restarts; a push while it is down is not delivered and nothing fails', async () => {
    const user = await signUp();
    const token = await bindAndroid(user);
    const apple = await signUp();
    const { token: appleToken } = await bindApple(apple);
    const device = await connectDevice(relayURL, token);

    script('push-relay-stop', runDir);
    await waitFor(() => device.closed !== null, 10000, 'the connection to end');
    assert.equal(await push(user, { alert: 'lost while the relay is down' }), true);
    assert.equal(await push(apple, { alert: 'lost too' }), true);
    await new Promise(resolve => setTimeout(resolve, 300));
    script('push-relay-start', runDir);

    const back = await connectDevice(relayURL, token);
    const appleBack = await connectDevice(relayURL, appleToken);
    await push(user, { alert: 'after the restart' });
    await push(apple, { alert: 'apple after the restart' });
    assert.equal((await back.next()).payload.alert, 'after the restart');
    assert.equal((await appleBack.next()).payload.alert, 'apple after the restart');
    assert.equal(back.received.length + appleBack.received.length, 2);
    await Promise.all([back.close(), appleBack.close()]);
  });
});
