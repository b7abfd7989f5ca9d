'use strict';
// Notifications from cloud code through Parse Server's push adapter and the
// push relay to a device on a WebSocket, as the app's push stand-in gets
// them: Apple devices by their installation, Android devices by the
// account's device token; and the notifications the cloud functions send at
// the events of matches, challenges and friends, with the fields the app's
// routing reads.

const { describe, it, before } = require('node:test');
const assert = require('node:assert/strict');
const { api, result, signUp } = require('../backend/rest');
const { readInfo, connectDevice, script, waitFor, runDir, bindApple, bindAndroid } = require('./support');
const fs = require('node:fs');
const path = require('node:path');

const push = (user, data) => result('testPush', { userId: user.objectId, data }, 'master');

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
    assert.equal(await result('signOutUser', { installationId }, user), true);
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

const TEN = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];
const challenge = (from, to, challengeMsg = '') =>
  result('createChallengeMatch', { categoryName: 'Vocabulary', player2Id: to.objectId, challengeMsg, chapterNo: 12, data: TEN }, from);
const score = (user, matchId, matchScore) => result('setMyScore', { matchId, matchScore }, user);

describe('notifications of the cloud functions', () => {
  let relayURL;
  const devices = [];
  // A signed-up user whose device is connected to the relay.
  async function player(fields = {}, apple = false) {
    const user = await signUp(fields);
    const token = apple ? (await bindApple(user)).token : await bindAndroid(user);
    user.device = await connectDevice(relayURL, token);
    devices.push(user.device);
    return user;
  }
  // The next notification of the user, as the routing reads it.
  async function next(user) {
    const { payload } = await user.device.next();
    return { alert: payload.alert, ...payload.custom };
  }
  // Proves that nothing else reached the user: a marker sent now is the next notification.
  async function nothingMore(user) {
    await result('testPush', { userId: user.objectId, data: { alert: 'marker' } }, 'master');
    assert.equal((await user.device.next()).payload.alert, 'marker');
  }

  before(() => {
    relayURL = readInfo('push-relay.json').url;
  });

  it('a challenge played to its end tells each side of each step', async () => {
    const [a, b] = await Promise.all([player({ name: 'Amira' }), player({ name: 'Bilal' }, true)]);
    const made = await challenge(a, b, 'Beat this');
    const matchId = made.objectId;
    const expect = async (user, condition, fields = {}) => {
      const got = await next(user);
      assert.equal(got.condition, condition);
      assert.equal(got.matchId, matchId, condition);
      assert.equal(got.categoryName, 'Vocabulary');
      assert.equal(typeof got.alert, 'string');
      for (const [field, value] of Object.entries(fields)) assert.deepEqual(got[field], value, `${condition} ${field}`);
      return got;
    };
    const created = await expect(b, 'ChallengeCreated', { matchMessage: { challenge: 'Beat this' } });
    // The name is isolated from the sentence, which keeps its own direction whatever the name's.
    assert.equal(created.alert, '\u2068Amira\u2069 has challenged you');

    assert.equal(await challenge(a, b), 'reminderSend');
    await expect(b, 'PandingGame');

    await score(a, matchId, 90);
    await expect(b, 'MatchScore');
    // "PLAY" of that notification joins the challenge; the challenger, who has played, hears of the score
    assert.equal((await result('joinChallengeMatch', { matchId }, b)).isWaiting, false);
    await score(b, matchId, 100);
    await expect(a, 'MatchCompleted');

    await result('sendMessage', { matchId, message: 'Well played' }, a);
    await expect(b, 'message');
    await result('sendMessage', { matchId, message: 'Thanks' }, b);
    await expect(a, 'message');
    await Promise.all([nothingMore(a), nothingMore(b)]);
  });

  it('tells the challenger of a rejection, and of an acceptance while the challenge is still to play', async () => {
    const [a, b] = await Promise.all([player(), player()]);
    const rejected = await challenge(a, b);
    assert.equal((await next(b)).condition, 'ChallengeCreated');
    assert.equal(await result('rejectMatch', { matchId: rejected.objectId }, b), true);
    assert.deepEqual([(await next(a)).condition, rejected.objectId], ['MatchRejected', rejected.objectId]);

    const accepted = await challenge(a, b);
    assert.equal((await next(b)).condition, 'ChallengeCreated');
    await result('joinChallengeMatch', { matchId: accepted.objectId }, b);
    const joined = await next(a);
    assert.deepEqual([joined.condition, joined.matchId], ['ChallengeJoined', accepted.objectId]);
    // its "Play Now" serves the challenger the match to play
    assert.equal((await result('joinChallengeMatch', { matchId: accepted.objectId }, a)).objectId, accepted.objectId);
    await Promise.all([nothingMore(a), nothingMore(b)]);
  });

  it('tells a waiting random player of the join, and the joiner of the first score', async () => {
    // waiting random matches of other tests would be joined here
    const where = encodeURIComponent(JSON.stringify({ matchType: 'random', isWaiting: true }));
    const left = (await api('GET', `classes/Match?where=${where}&limit=1000`, undefined, 'master')).body.results;
    await Promise.all(left.map(match => api('DELETE', `classes/Match/${match.objectId}`, undefined, 'master')));

    const [a, b] = await Promise.all([player(), player()]);
    const search = user => result('joinRandomNewGame', { categoryName: 'Vocabulary', chapterNo: 7, data: TEN }, user);
    const waiting = await search(a);
    assert.equal(waiting.isWaiting, true);
    assert.equal((await search(b)).objectId, waiting.objectId);
    const joined = await next(a);
    assert.deepEqual([joined.condition, joined.matchId], ['MatchJoined', waiting.objectId]);

    await score(a, waiting.objectId, 40);
    assert.equal((await next(b)).condition, 'MatchScore');
    // "PLAY" of that notification serves the joiner the running random match
    assert.equal((await result('joinChallengeMatch', { matchId: waiting.objectId }, b)).objectId, waiting.objectId);
    await Promise.all([nothingMore(a), nothingMore(b)]);
  });

  // The join's notification goes where the waiting player's account says, as
  // it is at the join: their Apple or Android device, or nowhere once they
  // switched notifications off.
  for (const { apple, notifications } of [
    { apple: true, notifications: true },
    { apple: false, notifications: false },
    { apple: true, notifications: false },
  ]) {
    it(`tells a waiting random player on ${apple ? 'an Apple' : 'an Android'} device of the join${notifications ? '' : ' only while notifications are on'}`, async () => {
      const where = encodeURIComponent(JSON.stringify({ matchType: 'random', isWaiting: true }));
      const left = (await api('GET', `classes/Match?where=${where}&limit=1000`, undefined, 'master')).body.results;
      await Promise.all(left.map(match => api('DELETE', `classes/Match/${match.objectId}`, undefined, 'master')));

      const [a, b] = await Promise.all([player({}, apple), signUp()]);
      const search = user => result('joinRandomNewGame', { categoryName: 'Vocabulary', chapterNo: 7, data: TEN }, user);
      const waiting = await search(a);
      // switched off while the search waits
      if (!notifications) assert.equal((await api('PUT', `users/${a.objectId}`, { settings: { notifications: false } }, a)).status, 200);
      assert.equal((await search(b)).objectId, waiting.objectId);
      if (notifications) assert.deepEqual((await next(a)).matchId, waiting.objectId);
      await nothingMore(a);
    });
  }

  it('tells a user who was added as a friend, once', async () => {
    const [a, b] = await Promise.all([player({ name: 'Amira' }), player()]);
    await result('addFriend', { friendId: b.objectId }, a);
    const added = await next(b);
    assert.equal(added.condition, 'friend');
    assert.equal(added.alert, '\u2068Amira\u2069 has added you as a friend.');
    await result('addFriend', { friendId: b.objectId }, a);
    await nothingMore(b);
  });

  it('lets no player make another\'s device ring again and again', async () => {
    const [a, b] = await Promise.all([player({ name: 'Amira' }), player({ name: 'Bilal' })]);
    // A friend added and removed over and over, and added twice at once: one "friend" push for the pair.
    for (let i = 0; i < 3; i++) {
      await result('addFriend', { friendId: b.objectId }, a);
      await result('deleteFriend', { friendId: b.objectId }, a);
    }
    await Promise.all([1, 2].map(() => result('addFriend', { friendId: b.objectId }, a)));
    assert.equal((await next(b)).condition, 'friend');

    // An open challenge sent again, one after another and at once: one reminder in the hour.
    const { objectId: matchId } = await challenge(a, b);
    assert.equal((await next(b)).condition, 'ChallengeCreated');
    for (let i = 0; i < 3; i++) assert.equal(await challenge(a, b), 'reminderSend');
    await Promise.all([challenge(a, b), challenge(a, b)]);
    assert.equal((await next(b)).condition, 'PandingGame');
    await nothingMore(b);

    // Accepted and put back among the waiting challenges, again and again: the challenger hears of it once.
    for (let i = 0; i < 3; i++) {
      assert.equal((await result('joinChallengeMatch', { matchId }, b)).isWaiting, false);
      const back = await api('PUT', `classes/Match/${matchId}`, { isWaiting: true }, b);
      assert.equal(back.status, 200, JSON.stringify(back.body));
    }
    assert.equal((await next(a)).condition, 'ChallengeJoined');
    await nothingMore(a);
  });

  it('sends nothing to a user who switched notifications off', async () => {
    const [a, b] = await Promise.all([player(), player({ settings: { notifications: false } })]);
    const { objectId: matchId } = await challenge(a, b);
    await result('addFriend', { friendId: b.objectId }, a);
    await result('joinChallengeMatch', { matchId }, b);
    await score(b, matchId, 10);
    assert.equal((await next(a)).condition, 'ChallengeJoined', 'the other side is told all the same');
    assert.equal((await next(a)).condition, 'MatchScore');
    await nothingMore(b);
    await Promise.all(devices.map(device => device.close()));
  });
});
