'use strict';
// The backend's cloud functions and permissions, over REST against a running
// backend (scripts/test-backend starts one). Every test makes its own users,
// so the tests do not see each other's data.

const { describe, it, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { runDir, waitFor } = require('../services/support');
const {
  api, run, result, signUp, createMatch, getMatchAsMaster, pointer, unique, config, info, secondServerURL, APP_VERSION, statistics, ranking,
} = require('./rest');

const TEN = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];
const ALL_COUNTS = { results: true, challengeRecevied: true, theirTurn: true };
const VALIDATION_ERROR = 142;

const counts = user => result('getNotificationCounts', ALL_COUNTS, user);
const challenge = (from, to, fields = {}) =>
  result('createChallengeMatch', { categoryName: 'Vocabulary', player2Id: to.objectId, challengeMsg: '', chapterNo: 12, data: TEN, ...fields }, from);
const searchRandom = (user, chapterNo = 7, data = TEN, server = undefined) =>
  result('joinRandomNewGame', { categoryName: 'Vocabulary', chapterNo, data }, user, server);
const finished = { isCurrent: 'false', isWaiting: false, player1Score: 50, player2Score: 40, gameStatus: 'player1' };
const ids = list => list.map(match => match.objectId);

async function assertRefused(name, params, as, code = VALIDATION_ERROR) {
  const reply = await run(name, params, as);
  assert.equal(reply.result, undefined, `${name} ${JSON.stringify(params)} answered ${JSON.stringify(reply.result)}`);
  assert.equal(reply.code, code, `${name} ${JSON.stringify(params)}: ${reply.code} ${reply.error}`);
  return reply;
}

describe('access', () => {
  const functions = [
    'signOutUser', 'searchUser', 'addFriend', 'deleteFriend', 'getMyFriends', 'getNotificationCounts',
    'getChallengeReceived', 'getTheirTurn', 'getHistoryMatches', 'getMatch', 'rejectMatch', 'joinChallengeMatch',
    'joinRandomNewGame', 'matchOrDelete', 'createChallengeMatch', 'setMyScore', 'sendMessage',
  ];

  it('every cloud function refuses a caller who is not signed in', async () => {
    for (const name of functions) {
      const reply = await assertRefused(name, { matchId: 'abc', numberOfRecords: 10 }, undefined);
      assert.match(reply.error, /login/i);
    }
  });

  it('a session token that is not valid is refused before any function runs', async () => {
    const reply = await run('getNotificationCounts', ALL_COUNTS, { sessionToken: 'r:not-a-session' });
    assert.equal(reply.code, 209);
  });

  it('a session is served as the user Parse Server makes of it, and refused once it expired', { skip: info.extraCloud ? false : 'needs tests/backend/echo-cloud.js' }, async () => {
    const password = fs.readFileSync(path.join(runDir, 'postgres.password'), 'utf8').trim();
    const pgp = require('../../backend/node_modules/pg-promise')();
    const database = pgp({ host: '127.0.0.1', port: info.postgresPort, database: 'varnelle', user: 'varnelle', password });
    try {
      // [what the account holds besides a sign-up's fields]
      const cases = [
        {},
        { master: { gameStatus: { wins: 2, draws: 0, losses: 1 }, friends: ['x1', 'x2'], isAgent: false, userDevice: 'android', deviceToken: 'tok' } },
        { authData: { facebook: { id: '1234', access_token: 'secret-token' }, twitter: null } },
      ];
      for (const fields of cases) {
        const user = await signUp();
        if (fields.master) assert.equal((await api('PUT', `users/${user.objectId}`, fields.master, 'master')).status, 200);
        if (fields.authData) {
          await database.none('UPDATE "_User" SET "authData" = $2::jsonb WHERE "objectId" = $1', [user.objectId, JSON.stringify(fields.authData)]);
        }
        const { served, parse, expiresAt } = await result('testSessionUser', { sessionToken: user.sessionToken }, 'master');
        assert.deepEqual(served, parse, JSON.stringify(fields));
        assert.equal(served.objectId, user.objectId);
        assert.equal(served.sessionToken, user.sessionToken);
        assert.ok(!JSON.stringify(served).includes('password') && !('_hashed_password' in served), 'no password hash');
        assert.ok(Date.parse(expiresAt) > Date.now());
        assert.equal((await run('getNotificationCounts', ALL_COUNTS, user)).error, undefined);

        await database.none(`UPDATE "_Session" SET "expiresAt" = now() - interval '1 second' WHERE "sessionToken" = $1`, [user.sessionToken]);
        for (const server of [undefined, secondServerURL || undefined]) {
          const expired = await run('getNotificationCounts', ALL_COUNTS, user, server);
          assert.deepEqual([expired.code, expired.error], [209, 'Session token is expired.']);
        }
      }
    } finally {
      pgp.end();
    }
  });

  // Each process has just served the session when it ends on one of them;
  // neither may serve it a moment later.
  it('a session that ended is refused at once on both server processes', { skip: secondServerURL ? false : 'no second Parse Server process runs' }, async () => {
    const ends = {
      'signOutUser': (user, server) => run('signOutUser', { installationId: '' }, user, server),
      'a logout': (user, server) => api('POST', 'logout', {}, user, server),
      'the account deleted': (user, server) => api('DELETE', `users/${user.objectId}`, undefined, user, server),
    };
    for (const [how, end] of Object.entries(ends)) {
      const user = await signUp();
      for (const server of [undefined, secondServerURL]) await result('getNotificationCounts', ALL_COUNTS, user, server);
      await end(user, secondServerURL);
      for (const server of [undefined, secondServerURL]) {
        const reply = await run('getNotificationCounts', ALL_COUNTS, user, server);
        assert.equal(reply.code, 209, `after ${how}, on ${server || 'the first process'}: ${JSON.stringify(reply)}`);
      }
    }
  });
});

describe('getNotificationCounts', () => {
  it('counts challenges received, unseen results and games waiting for the opponent, for the caller only', async () => {
    const [a, b, c] = await Promise.all([signUp(), signUp(), signUp()]);
    const twinOfA = await signUp({ name: a.name }); // another user with A's display name
    await Promise.all([
      createMatch(a, b, { isWaiting: true, player1Score: 90 }), // B: received; A: their turn
      createMatch(c, b, { isWaiting: true }), // B: received
      createMatch(a, b, { isRejected: true, isWaiting: false, isCurrent: 'false', player1Score: 30 }), // nobody
      createMatch(a, b, { ...finished, needToViewResult: a.name }), // A: unseen result
      createMatch(a, b, { ...finished, needToViewResult: `${a.name}viewed` }), // nobody
      createMatch(c, twinOfA, { ...finished, needToViewResult: a.name }), // the twin, not A
      createMatch(a, b, { matchType: 'random', player2Score: 70 }), // B: their turn
      createMatch(a, null, { matchType: 'random', isWaiting: true, joinCount: 1 }), // nobody
    ]);

    assert.deepEqual(await counts(a), { challengeReceviedCount: 0, resultsCount: 1, theirTurnCount: 1 });
    assert.deepEqual(await counts(b), { challengeReceviedCount: 2, resultsCount: 0, theirTurnCount: 1 });
    assert.deepEqual(await counts(c), { challengeReceviedCount: 0, resultsCount: 0, theirTurnCount: 0 });
    assert.deepEqual(await counts(twinOfA), { challengeReceviedCount: 0, resultsCount: 1, theirTurnCount: 0 });
  });

  it('leaves out a count whose flag is false', async () => {
    const a = await signUp();
    assert.deepEqual(await result('getNotificationCounts', { results: true, challengeRecevied: false, theirTurn: false }, a), {
      resultsCount: 0,
    });
  });
});

describe('getMatch', () => {
  let a, b, outsider, matchId;
  before(async () => {
    [a, b, outsider] = await Promise.all([
      signUp({ installationId: 'inst-a', deviceToken: 'token-a', userDevice: 'android' }),
      signUp(),
      signUp(),
    ]);
    matchId = await createMatch(a, b, { player1Score: 33, matchMessage: { challenge: 'come on' } });
  });

  it('gives a player the whole match with both players, showing only what players may see of each other', async () => {
    for (const player of [a, b]) {
      const match = await result('getMatch', { matchId }, player);
      assert.equal(match.objectId, matchId);
      assert.equal(match.className, 'Match');
      assert.equal(match.matchChapterNo, 12);
      assert.deepEqual(match.matchData, TEN);
      assert.equal(match.player1Score, 33);
      assert.equal(match.matchMessage.challenge, 'come on');
      assert.match(match.updatedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+Z$/);
      assert.equal(match.player1.objectId, a.objectId);
      assert.equal(match.player2.objectId, b.objectId);
      assert.equal(match.player1.name, a.name);
      assert.equal(match.player1.username, a.username);
      assert.deepEqual(match.player1.image, a.image);
      assert.equal(match.player1.photoTag, 1);
      for (const secret of ['email', 'installationId', 'deviceToken', 'userDevice', 'settings', 'authData', 'sessionToken', 'ACL']) {
        assert.equal(match.player1[secret], undefined, secret);
      }
      for (const internal of ['joinCount', 'finishCount', 'ACL']) assert.equal(match[internal], undefined, internal);
    }
  });

  it('gives nothing for a match of other players or one that does not exist', async () => {
    assert.deepEqual(await run('getMatch', { matchId }, outsider), {});
    assert.deepEqual(await run('getMatch', { matchId: 'noSuchMatch1' }, a), {});
  });

  it('refuses a match id that is not an id, so that it cannot become a query operator', async () => {
    for (const bad of [{ $ne: null }, { $exists: true }, ['x'], 12, '', 'a/b', null]) {
      await assertRefused('getMatch', { matchId: bad }, a);
    }
  });
});

describe('what clients may read and write by REST', () => {
  let a, b, outsider;
  before(async () => {
    [a, b] = await Promise.all([signUp({ installationId: 'inst-a' }), signUp()]);
    outsider = await signUp({ name: a.name }); // same display name as A
  });

  it('a match is readable by its players only, also through the results query by display name', async () => {
    const matchId = await createMatch(a, b, { ...finished, needToViewResult: a.name });
    assert.equal((await api('GET', `classes/Match/${matchId}`, undefined, a)).status, 200);
    assert.equal((await api('GET', `classes/Match/${matchId}`, undefined, outsider)).status, 404);

    const where = encodeURIComponent(JSON.stringify({ needToViewResult: { $in: [a.name, `${a.name}viewed`] } }));
    const query = `classes/Match?where=${where}&include=player1,player2&order=-updatedAt&limit=10&skip=0`;
    const mine = await api('GET', query, undefined, a);
    assert.deepEqual(ids(mine.body.results), [matchId]);
    assert.equal(mine.body.results[0].player2.name, b.name);
    assert.deepEqual((await api('GET', query, undefined, outsider)).body.results, []);
    const guest = await api('GET', query);
    assert.ok(guest.status >= 400 && !guest.body.results, 'a guest reads no matches');
  });

  it('a player may mark only their own result seen and put back only a challenge they accepted', async () => {
    const result1 = await createMatch(a, b, { ...finished, needToViewResult: a.name });
    const accepted = await createMatch(a, b, { isWaiting: false, player1Score: 80 });
    const random = await createMatch(a, b, { matchType: 'random', isWaiting: false });
    const cases = [
      // [who, match, change, allowed]
      [b, result1, { needToViewResult: `${b.name}viewed` }, false],
      [a, result1, { needToViewResult: `${b.name}viewed` }, false],
      [a, result1, { needToViewResult: 'anything' }, false],
      [outsider, result1, { needToViewResult: `${a.name}viewed` }, false],
      [a, result1, { needToViewResult: `${a.name}viewed` }, true],
      [a, result1, { needToViewResult: `${a.name}viewed` }, true], // again: no change
      [a, result1, { needToViewResult: a.name }, false], // no way back to unseen
      [a, accepted, { isWaiting: true }, false], // the challenger
      [b, random, { isWaiting: true }, false],
      [b, accepted, { isWaiting: 'true' }, false],
      [b, accepted, { isWaiting: true }, true],
      [a, accepted, { player1Score: 140 }, false],
      [b, accepted, { player2Score: 140 }, false],
      [a, result1, { gameStatus: 'player2' }, false],
      [b, accepted, { matchChapterNo: 3 }, false],
      [b, accepted, { ACL: { '*': { read: true } } }, false],
      [b, accepted, { isWaiting: true, player2Score: 1 }, false],
    ];
    for (const [who, matchId, change, allowed] of cases) {
      const reply = await api('PUT', `classes/Match/${matchId}`, change, who);
      assert.equal(reply.status === 200, allowed, `${who === a ? 'A' : who === b ? 'B' : 'outsider'} ${JSON.stringify(change)}: ${JSON.stringify(reply.body)}`);
    }
    assert.equal((await getMatchAsMaster(result1)).needToViewResult, `${a.name}viewed`);
    assert.equal((await getMatchAsMaster(accepted)).isWaiting, true);
    assert.equal((await getMatchAsMaster(accepted)).player1Score, 80);
  });

  it('clients cannot make or delete matches, nor write the ranking', async () => {
    const matchId = await createMatch(a, b);
    const refused = [
      ['POST', 'classes/Match', { player1: pointer(a), player2: pointer(b), isWaiting: true }],
      ['DELETE', `classes/Match/${matchId}`, undefined],
      ['POST', 'classes/UserRank', { user: pointer(a), Vocabulary: 9999 }],
    ];
    for (const [method, route, body] of refused) {
      const reply = await api(method, route, body, a);
      assert.ok(reply.status >= 400, `${method} ${route} answered ${reply.status}`);
    }
    assert.ok(await getMatchAsMaster(matchId));
  });

  it("other users see a user's name and picture but not their e-mail, devices or settings", async () => {
    const seen = (await api('GET', `users/${a.objectId}`, undefined, b)).body;
    assert.equal(seen.name, a.name);
    assert.deepEqual(seen.image, a.image);
    for (const secret of ['email', 'installationId', 'settings', 'authData', 'friends']) assert.equal(seen[secret], undefined, secret);

    const me = (await api('GET', 'users/me', undefined, a)).body;
    assert.equal(me.email, a.email);
    assert.equal(me.installationId, 'inst-a');
    assert.deepEqual(me.settings, { notifications: true });
  });

  it('keeps the image record as the app writes it, marked {__type: "Object"}, at sign-up and on a profile change', async () => {
    const record = name => ({ __type: 'Object', userType: 'Parse', name, url: `http://127.0.0.1/files/${name}` });
    const user = await signUp({ image: record('first.png') });
    assert.deepEqual((await api('GET', 'users/me', undefined, user)).body.image, { userType: 'Parse', name: 'first.png', url: 'http://127.0.0.1/files/first.png' });
    const change = await api('PUT', `users/${user.objectId}`, { photoTag: 1, image: record('second.png') }, user);
    assert.equal(change.status, 200, JSON.stringify(change.body));
    const seen = await result('getMatch', { matchId: await createMatch(user, b) }, b);
    assert.equal(seen.player1.image.url, 'http://127.0.0.1/files/second.png');
    assert.equal(seen.player1.image.name, 'second.png');
  });

  it('statistics, friends and the agent flag are not written by the user', async () => {
    for (const change of [{ gameStatus: { wins: 99 } }, { isAgent: true }, { friends: [b.objectId] }]) {
      const reply = await api('PUT', `users/${a.objectId}`, change, a);
      assert.equal(reply.status, 400, JSON.stringify(change));
      await assert.rejects(signUp({ ...change }), /kept by the server/);
    }
    assert.equal((await api('PUT', `users/${a.objectId}`, { name: 'A renamed', settings: { notifications: false } }, a)).status, 200);
  });
});

describe('challenges', () => {
  it('refuses a challenge with a chapter, word positions or category outside the game', async () => {
    const [a, b] = await Promise.all([signUp(), signUp()]);
    const bad = [
      { chapterNo: 0 },
      { chapterNo: 301 },
      { chapterNo: '12x' },
      { chapterNo: 1.5 },
      { chapterNo: true },
      { data: TEN.slice(1) },
      { data: [1, 1, 2, 3, 4, 5, 6, 7, 8, 9] },
      { data: [0, 2, 3, 4, 5, 6, 7, 8, 9, 10] },
      { chapterNo: 170, data: [26, 2, 3, 4, 5, 6, 7, 8, 9, 10] },
      { chapterNo: 171, data: [21, 2, 3, 4, 5, 6, 7, 8, 9, 10] },
      { data: 'one to ten' },
      { categoryName: 'Grammar' },
      { challengeMsg: { $gt: '' } },
      { player2Id: { $ne: null } },
    ];
    for (const change of bad) {
      await assertRefused('createChallengeMatch', { categoryName: 'Vocabulary', player2Id: b.objectId, chapterNo: 12, data: TEN, ...change }, a);
    }
    const lastWords = [16, 17, 18, 19, 20, 11, 12, 13, 14, 15];
    assert.equal((await challenge(a, b, { chapterNo: 171, data: lastWords })).matchChapterNo, 171);
    const c = await signUp();
    assert.deepEqual((await challenge(a, c, { chapterNo: 170, data: [25, ...TEN.slice(1)] })).matchData, [25, ...TEN.slice(1)]);
    await assertRefused('createChallengeMatch', { categoryName: 'Vocabulary', player2Id: a.objectId, chapterNo: 12, data: TEN }, a, 141);
  });

  it('a challenge played by both ends with winner, unseen result, statistics and ranking', async () => {
    const [a, b] = await Promise.all([signUp(), signUp()]);
    const made = await challenge(a, b, { challengeMsg: 'Beat this', chapterNo: 27, data: [3, 1, 4, 15, 9, 2, 6, 5, 8, 7] });
    assert.equal(made.isWaiting, true);
    assert.equal(made.isCurrent, 'true');
    assert.equal(made.matchChapterNo, 27);
    assert.deepEqual(made.matchData, [3, 1, 4, 15, 9, 2, 6, 5, 8, 7]);
    assert.equal(made.matchMessage.challenge, 'Beat this');
    assert.equal(made.player1.objectId, a.objectId);
    assert.equal(made.player2.objectId, b.objectId);
    assert.equal(await challenge(a, b), 'reminderSend', 'an unanswered challenge is not made twice');

    const received = await result('getChallengeReceived', { numberOfRecords: 10 }, b);
    assert.deepEqual(ids(received), [made.objectId]);
    assert.equal(received[0].player1.name, a.name);

    const afterA = await result('setMyScore', { matchId: made.objectId, matchScore: 120 }, a);
    assert.equal(afterA.player1Score, 120);
    assert.equal(afterA.isCurrent, 'true');
    assert.deepEqual(ids(await result('getTheirTurn', { numberOfRecords: 10 }, a)), [made.objectId]);
    await assertRefused('setMyScore', { matchId: made.objectId, matchScore: 100 }, b, 141); // not accepted yet

    const joined = await result('joinChallengeMatch', { matchId: made.objectId }, b);
    assert.equal(joined.isWaiting, false);
    assert.deepEqual(await result('getChallengeReceived', { numberOfRecords: 10 }, b), []);

    const over = await result('setMyScore', { matchId: made.objectId, matchScore: 100 }, b);
    assert.equal(over.isCurrent, 'false');
    assert.equal(over.gameStatus, 'player1');
    assert.equal(over.needToViewResult, a.name, 'A played first and has the result to see');
    assert.equal(over.player2Score, 100);
    assert.deepEqual(await counts(a), { challengeReceviedCount: 0, resultsCount: 1, theirTurnCount: 0 });

    const again = await assertRefused('setMyScore', { matchId: made.objectId, matchScore: 5 }, a, 4100);
    assert.equal(again.error, 'Your score for this match is already in.');
    assert.equal((await result('setMyScore', { matchId: made.objectId, matchScore: 120 }, a)).player1Score, 120, 'the same score again is answered');

    assert.deepEqual(await statistics(a), { wins: 1, draws: 0, losses: 0 });
    assert.deepEqual(await statistics(b), { wins: 0, draws: 0, losses: 1 });
    assert.deepEqual(await ranking(a), [120]);
    assert.deepEqual(await ranking(b), [100]);

    assert.notEqual(await challenge(a, b), 'reminderSend', 'after the match a new challenge is made');
  });

  it('scores submitted at the same moment end each match once and all count in statistics and ranking', async () => {
    const [a, b, c] = await Promise.all([signUp(), signUp(), signUp()]);
    const both = await createMatch(a, b);
    await Promise.all([
      result('setMyScore', { matchId: both, matchScore: 30 }, a),
      result('setMyScore', { matchId: both, matchScore: 20 }, b),
    ]);
    const over = await getMatchAsMaster(both);
    assert.equal(over.isCurrent, 'false');
    assert.equal(over.gameStatus, 'player1');
    assert.deepEqual(await statistics(a), { wins: 1, draws: 0, losses: 0 });
    assert.deepEqual(await ranking(b), [20]);

    const withB = await createMatch(a, b, { player1Score: 100 });
    const withC = await createMatch(a, c, { player1Score: 50 });
    await Promise.all([
      result('setMyScore', { matchId: withB, matchScore: 10 }, b),
      result('setMyScore', { matchId: withC, matchScore: 70 }, c),
    ]);
    assert.deepEqual(await statistics(a), { wins: 2, draws: 0, losses: 1 });
    assert.deepEqual(await ranking(a), [180], 'one ranking record holding every total');
  });

  it('a tie of two forfeits, submitted as the text "0", counts as a draw for both', async () => {
    const [a, b] = await Promise.all([signUp(), signUp()]);
    const { objectId: matchId } = await challenge(a, b);
    await result('setMyScore', { matchId, matchScore: '0' }, a);
    await result('joinChallengeMatch', { matchId }, b);
    const over = await result('setMyScore', { matchId, matchScore: '0' }, b);
    assert.equal(over.gameStatus, 'tie');
    assert.equal(over.player1Score, 0);
    assert.deepEqual(await statistics(b), { wins: 0, draws: 1, losses: 0 });
  });

  it('a rejected challenge answers "rejected" to its challenger and leaves every list', async () => {
    const [a, b, outsider] = await Promise.all([signUp(), signUp(), signUp()]);
    const { objectId: matchId } = await challenge(a, b);
    assert.equal(await result('rejectMatch', { matchId }, outsider), false);
    assert.equal(await result('rejectMatch', { matchId }, a), false, 'the challenger does not reject');
    assert.equal(await result('rejectMatch', { matchId }, b), true);
    assert.equal(await result('rejectMatch', { matchId }, b), false);
    assert.equal(await result('setMyScore', { matchId, matchScore: 90 }, a), 'rejected');
    await assertRefused('joinChallengeMatch', { matchId }, b, 141);
    for (const user of [a, b]) {
      assert.deepEqual(await counts(user), { challengeReceviedCount: 0, resultsCount: 0, theirTurnCount: 0 });
      assert.deepEqual(await result('getHistoryMatches', { numberOfRecords: 10 }, user), []);
    }
  });

  it('refuses scores outside 0 to 140 and submissions by players who are not in the match', async () => {
    const [a, b, outsider] = await Promise.all([signUp(), signUp(), signUp()]);
    const { objectId: matchId } = await challenge(a, b);
    for (const matchScore of [141, -1, 1.5, '1.5', 'abc', '12a', '', true, null, { $inc: 1 }, [10]]) {
      await assertRefused('setMyScore', { matchId, matchScore }, a);
    }
    // The one refusal on which the app lets a kept score go has a code of its own.
    await assertRefused('setMyScore', { matchId, matchScore: 10 }, outsider, 4100);
    await assertRefused('setMyScore', { matchId: 'nOsuchMatch1', matchScore: 10 }, a, 4100);
    await assertRefused('joinChallengeMatch', { matchId }, outsider, 141);
    // The challenger may play a challenge not played yet; it stays waiting for the friend.
    assert.equal((await result('joinChallengeMatch', { matchId }, a)).isWaiting, true);
    assert.equal((await result('setMyScore', { matchId, matchScore: '140' }, a)).player1Score, 140);
    await assertRefused('joinChallengeMatch', { matchId }, a, 141);
  });

  it('finds a social-network friend by the social id, and says so in its own words when there is none', async () => {
    const [a, friend] = await Promise.all([signUp(), signUp()]);
    const facebookId = String(Date.now()) + String(Math.floor(Math.random() * 1000));
    await api('PUT', `users/${friend.objectId}`, { facebook_id: facebookId }, 'master');
    const params = { categoryName: 'Vocabulary', challengeMsg: '', chapterNo: 3, data: TEN };
    const made = await result('createChallengeMatch', { ...params, player2FbId: facebookId }, a);
    assert.equal(made.player2.objectId, friend.objectId);
    const missing = await run('createChallengeMatch', { ...params, player2FbId: `${facebookId}0` }, a);
    assert.equal(missing.error, 'requested facebook uesr is not Find, Please try again.');
  });
});

describe('random opponents', () => {
  const data = [10, 9, 8, 7, 6, 5, 4, 3, 2, 1];
  before(async () => {
    // Waiting random matches left by other tests would be joined here.
    const where = encodeURIComponent(JSON.stringify({ matchType: 'random', isWaiting: true }));
    const waiting = (await api('GET', `classes/Match?where=${where}&limit=1000`, undefined, 'master')).body.results;
    await Promise.all(waiting.map(match => api('DELETE', `classes/Match/${match.objectId}`, undefined, 'master')));
  });

  it('pairs a searching player with a waiting one, who learns of it from matchOrDelete', async () => {
    const [a, b] = await Promise.all([signUp(), signUp()]);
    // every kind of field a player's record shows
    const played = { gameStatus: { wins: 3, draws: 1, losses: 2 }, isAgent: false };
    assert.equal((await api('PUT', `users/${a.objectId}`, played, 'master')).status, 200);
    const waiting = await searchRandom(a, 250, data);
    assert.equal(waiting.isWaiting, true);
    assert.equal(waiting.player2, undefined);
    assert.deepEqual(waiting, await result('getMatch', { matchId: waiting.objectId }, a), 'the reply is the match as stored');

    const joined = await searchRandom(b, 5, TEN);
    assert.equal(joined.objectId, waiting.objectId);
    assert.deepEqual(joined, await result('getMatch', { matchId: waiting.objectId }, b), 'the reply is the match as stored');
    assert.deepEqual(joined.player1.gameStatus, played.gameStatus);
    assert.equal(joined.isWaiting, false);
    assert.equal(joined.matchChapterNo, 250, "the waiting player's chapter and words are played");
    assert.deepEqual(joined.matchData, data);
    assert.equal(joined.player1.objectId, a.objectId);
    assert.equal(joined.player2.objectId, b.objectId);

    const found = await result('matchOrDelete', { matchId: waiting.objectId, isCancel: false }, a);
    assert.equal(found.player2.objectId, b.objectId);
    assert.equal((await result('getMatch', { matchId: waiting.objectId }, b)).objectId, waiting.objectId);
  });

  it('withdraws a waiting match that nobody joined, and one left over from an earlier search', async () => {
    const [a, b, outsider] = await Promise.all([signUp(), signUp(), signUp()]);
    const first = await searchRandom(a);
    assert.deepEqual(await run('matchOrDelete', { matchId: first.objectId, isCancel: false }, outsider), {});
    assert.ok(await getMatchAsMaster(first.objectId), "another user's call withdraws nothing");

    const second = await searchRandom(a);
    assert.equal(second.isWaiting, true);
    assert.notEqual(second.objectId, first.objectId);
    assert.equal(await getMatchAsMaster(first.objectId), null, 'a new search withdraws the left-over match');

    assert.deepEqual(await run('matchOrDelete', { matchId: second.objectId, isCancel: true }, a), {});
    assert.equal(await getMatchAsMaster(second.objectId), null);
    assert.equal((await searchRandom(b)).isWaiting, true, 'a withdrawn match is joined by nobody');
    await result('matchOrDelete', { matchId: (await searchRandom(b)).objectId, isCancel: true }, b);
  });

  // A search whose reply was lost on its way leaves a waiting match that no
  // countdown waits on any more; its owner was told nobody was found. Once it
  // is older than the search window (the app's 10 s countdown and a margin),
  // a search passes it by and removes it.
  for (const { age, joined } of [
    { age: 2, joined: true },
    { age: 60, joined: false },
    { age: 24 * 3600, joined: false },
  ]) {
    it(`a waiting match made ${age} s ago is ${joined ? 'joined' : 'never joined, and removed'}`, async () => {
      const [owner, searcher] = await Promise.all([signUp(), signUp()]);
      const left = await searchRandom(owner);
      assert.equal(await result('testAgeMatch', { matchId: left.objectId, seconds: age }, 'master'), true);

      const reply = await searchRandom(searcher, 7, TEN, secondServerURL || undefined);
      if (joined) {
        assert.equal(reply.objectId, left.objectId);
        assert.equal(reply.player1.objectId, owner.objectId);
        return;
      }
      assert.equal(reply.isWaiting, true, 'the searcher waits with a match of its own');
      assert.notEqual(reply.objectId, left.objectId);
      assert.equal(await getMatchAsMaster(left.objectId), null);
      assert.deepEqual(await run('matchOrDelete', { matchId: left.objectId, isCancel: false }, owner), {});
      await result('matchOrDelete', { matchId: reply.objectId, isCancel: true }, searcher);
    });
  }

  it("one player's searches sent together leave one waiting match of theirs, which the next player joins", async () => {
    const [repeater, next] = await Promise.all([signUp(), signUp()]);
    const replies = await Promise.all([0, 1, 2, 3].map(i => searchRandom(repeater, 7, TEN, i % 2 ? secondServerURL || undefined : undefined)));
    assert.ok(replies.every(match => match.isWaiting === true), 'nobody joins their own match');
    const where = encodeURIComponent(JSON.stringify({ player1: pointer(repeater), matchType: 'random' }));
    const stored = (await api('GET', `classes/Match?where=${where}`, undefined, 'master')).body.results;
    assert.equal(stored.length, 1);
    assert.equal(stored[0].isWaiting, true);
    assert.equal((await searchRandom(next)).objectId, stored[0].objectId);
  });

  it('lets exactly one of many players who search at once join a waiting match', async () => {
    const owner = await signUp();
    const searchers = await Promise.all(Array.from({ length: 8 }, () => signUp()));
    const waiting = await searchRandom(owner);
    const replies = await Promise.all(searchers.map(user => searchRandom(user)));

    assert.equal(replies.filter(match => match.objectId === waiting.objectId).length, 1);
    // No match was joined twice: every joined match names its own joiner as player2.
    const joinedIds = replies.filter(match => match.isWaiting === false).map(match => match.objectId);
    assert.equal(new Set(joinedIds).size, joinedIds.length);
    replies.forEach((match, i) => {
      if (match.isWaiting === false) assert.equal(match.player2.objectId, searchers[i].objectId);
    });

    const stillWaiting = replies.map((match, i) => [match, searchers[i]]).filter(([match]) => match.isWaiting === true);
    for (const [match, user] of stillWaiting) {
      const settled = await run('matchOrDelete', { matchId: match.objectId, isCancel: true }, user);
      // joined meanwhile by a later searcher of this test, or withdrawn
      if (settled.result) assert.ok(joinedIds.includes(match.objectId));
      else assert.equal(await getMatchAsMaster(match.objectId), null);
    }
  });

  it('forty players searching at once on two server processes make twenty matches, each player in one, passing by old waiting matches', {
    skip: secondServerURL ? false : 'no second Parse Server process runs',
  }, async () => {
    const players = await Promise.all(Array.from({ length: 40 }, () => signUp()));
    // Waiting matches of searches that ended a minute ago, their replies lost.
    const ghosts = await Promise.all(
      Array.from({ length: 6 }, async () => {
        const matchId = await createMatch(await signUp(), null, { matchType: 'random', isWaiting: true, matchChapterNo: 7 });
        await result('testAgeMatch', { matchId, seconds: 60 }, 'master');
        return matchId;
      }),
    );
    const replies = await Promise.all(players.map((user, i) => searchRandom(user, 7, TEN, i % 2 ? secondServerURL : undefined)));
    const waiting = replies.filter(match => match.isWaiting === true);
    const joined = replies.filter(match => match.isWaiting === false);
    assert.equal(waiting.length, 20, 'every second search waits');
    assert.equal(joined.length, 20, 'and every other joins one');
    assert.deepEqual(new Set(joined.map(match => match.objectId)), new Set(waiting.map(match => match.objectId)));

    // As the database holds them: twenty matches of two players, every player in exactly one.
    const where = encodeURIComponent(JSON.stringify({ matchType: 'random', objectId: { $in: waiting.map(match => match.objectId) } }));
    const stored = (await api('GET', `classes/Match?where=${where}&limit=100`, undefined, 'master')).body.results;
    assert.equal(stored.length, 20);
    const seats = stored.flatMap(match => [match.player1 && match.player1.objectId, match.player2 && match.player2.objectId]);
    assert.deepEqual(seats.sort(), players.map(user => user.objectId).sort());
    assert.ok(stored.every(match => match.isWaiting === false && match.joinCount === 1));
    for (const ghost of ghosts) assert.equal(await getMatchAsMaster(ghost), null, 'an old waiting match is removed, not joined');

    // The waiting player learns of the join on either process.
    for (const [i, match] of replies.entries()) {
      if (!match.isWaiting) continue;
      const found = await result('matchOrDelete', { matchId: match.objectId, isCancel: false }, players[i], i % 2 ? undefined : secondServerURL);
      assert.equal(found.player1.objectId, players[i].objectId);
      assert.ok(found.player2, 'joined');
    }
  });

  it('a withdrawal and a join at the same moment agree on who got the match', async () => {
    for (let round = 0; round < 5; round++) {
      const [owner, joiner] = await Promise.all([signUp(), signUp()]);
      const waiting = await searchRandom(owner);
      const [decision, join] = await Promise.all([
        run('matchOrDelete', { matchId: waiting.objectId, isCancel: false }, owner),
        searchRandom(joiner),
      ]);
      if (decision.result) {
        assert.equal(decision.result.player2.objectId, joiner.objectId);
        assert.equal(join.objectId, waiting.objectId);
      } else {
        assert.notEqual(join.objectId, waiting.objectId);
        assert.equal(await getMatchAsMaster(waiting.objectId), null);
        await result('matchOrDelete', { matchId: join.objectId, isCancel: true }, joiner);
      }
    }
  });
});

describe('paged lists', () => {
  it('pages of ten by numberOfRecords never repeat a record and end with an empty page', async () => {
    const [a, b] = await Promise.all([signUp(), signUp()]);
    const made = [];
    for (let i = 0; i < 23; i++) made.push(await createMatch(a, b, { isWaiting: true, player1Score: i }));

    const pages = async (name, user) => {
      const out = [];
      for (const numberOfRecords of [10, 20, 30, 40]) out.push(ids(await result(name, { numberOfRecords }, user)));
      return out;
    };
    const received = await pages('getChallengeReceived', b);
    assert.deepEqual(received.map(p => p.length), [10, 10, 3, 0]);
    assert.deepEqual(received.flat(), made, 'oldest challenge first');

    const theirTurn = await pages('getTheirTurn', a);
    assert.deepEqual(theirTurn.flat(), made);

    const history = await pages('getHistoryMatches', b);
    assert.deepEqual(history.flat(), [...made].reverse(), 'newest match first');
    assert.deepEqual(await result('getHistoryMatches', { numberOfRecords: 10 }, await signUp()), []);

    for (const numberOfRecords of [0, -10, 'ten', { $gt: 1 }]) await assertRefused('getHistoryMatches', { numberOfRecords }, b);
  });

  it('a page follows the last record sent, also when records leave or join the list between pages', async () => {
    const [b, c] = await Promise.all([signUp(), signUp()]);
    const challenges = [];
    for (const from of await Promise.all(Array.from({ length: 12 }, () => signUp()))) challenges.push((await challenge(from, b)).objectId);
    const first = ids(await result('getChallengeReceived', { numberOfRecords: 10 }, b));
    assert.deepEqual(first, challenges.slice(0, 10));
    assert.equal(await result('rejectMatch', { matchId: challenges[0] }, b), true);
    assert.deepEqual(ids(await result('getChallengeReceived', { numberOfRecords: 20 }, b)), challenges.slice(10), 'none lost');
    assert.deepEqual(await result('getChallengeReceived', { numberOfRecords: 30 }, b), []);

    const history = [];
    for (let i = 0; i < 12; i++) history.push(await createMatch(c, b, finished));
    const page1 = ids(await result('getHistoryMatches', { numberOfRecords: 10 }, c));
    const newer = await createMatch(c, b, finished);
    const page2 = ids(await result('getHistoryMatches', { numberOfRecords: 20 }, c));
    assert.deepEqual([...page1, ...page2], [...history].reverse(), 'none repeated');
    assert.ok(!page2.includes(newer));
    assert.deepEqual(await result('getHistoryMatches', { numberOfRecords: 30 }, c), [], 'an empty page ends the list');
    assert.deepEqual(ids(await result('getHistoryMatches', { numberOfRecords: 10 }, c)).slice(0, 2), [newer, history[11]], 'the first page starts again');
  });

  it('a page asked again is sent again, and each user and list keeps its own place', async () => {
    const [a, b] = await Promise.all([signUp(), signUp()]);
    const made = [];
    for (let i = 0; i < 15; i++) made.push(await createMatch(a, b, { isWaiting: true, player1Score: 1 }));
    assert.deepEqual(ids(await result('getChallengeReceived', { numberOfRecords: 10 }, b)), made.slice(0, 10));
    assert.deepEqual(ids(await result('getTheirTurn', { numberOfRecords: 10 }, a)), made.slice(0, 10));
    assert.deepEqual(ids(await result('getChallengeReceived', { numberOfRecords: 20 }, b)), made.slice(10));
    assert.deepEqual(ids(await result('getChallengeReceived', { numberOfRecords: 20 }, b)), made.slice(10), 'a reply lost on the way');
    assert.deepEqual(ids(await result('getTheirTurn', { numberOfRecords: 20 }, a)), made.slice(10));
  });

  it('a challenge received a page late comes after the records already sent', async () => {
    const [a, b] = await Promise.all([signUp(), signUp()]);
    const first = [];
    for (let i = 0; i < 10; i++) first.push(await createMatch(a, b, { isWaiting: true }));
    assert.deepEqual(ids(await result('getChallengeReceived', { numberOfRecords: 10 }, b)), first);
    const late = await createMatch(a, b, { isWaiting: true });
    assert.deepEqual(ids(await result('getChallengeReceived', { numberOfRecords: 20 }, b)), [late]);
  });
});

describe('sendMessage', () => {
  it('keeps one message per player with its time, also when both send at once', async () => {
    const [a, b, outsider] = await Promise.all([signUp(), signUp(), signUp()]);
    const matchId = await createMatch(a, b, { ...finished, matchMessage: { challenge: 'hi' } });
    const before = Date.now();
    const [fromA, fromB] = await Promise.all([
      result('sendMessage', { matchId, message: 'Well played' }, a),
      result('sendMessage', { matchId, message: 'اچھا کھیلا' }, b),
    ]);
    assert.equal(fromA.matchMessage.player1Message.text, 'Well played');
    assert.equal(fromB.matchMessage.player2Message.text, 'اچھا کھیلا');
    const stored = await result('getMatch', { matchId }, a);
    assert.equal(stored.matchMessage.challenge, 'hi');
    assert.equal(stored.matchMessage.player1Message.text, 'Well played');
    assert.equal(stored.matchMessage.player2Message.text, 'اچھا کھیلا');
    const sent = Date.parse(stored.matchMessage.player1Message.time.iso);
    assert.ok(sent >= before - 5000 && sent <= Date.now() + 5000);
    assert.match(stored.matchMessage.player1Message.time.iso, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+Z$/);

    const second = await assertRefused('sendMessage', { matchId, message: 'And again' }, a, 141);
    assert.match(second.error, /already/);
    await assertRefused('sendMessage', { matchId, message: 'Hello' }, outsider, 141);
    assert.equal((await result('getMatch', { matchId }, a)).matchMessage.player1Message.text, 'Well played');
  });

  it('gives a message time as {__type: "Date", iso} on every road a match is read', async () => {
    const [a, b] = await Promise.all([signUp(), signUp()]);
    const matchId = await createMatch(a, b, finished);
    const sent = (await result('sendMessage', { matchId, message: 'gg' }, a)).matchMessage.player1Message.time;
    assert.equal(sent.__type, 'Date');
    const where = encodeURIComponent(JSON.stringify({ objectId: matchId }));
    const roads = {
      getMatch: async () => (await result('getMatch', { matchId }, b)).matchMessage,
      history: async () => (await result('getHistoryMatches', { numberOfRecords: 10 }, b))[0].matchMessage,
      'REST get': async () => (await api('GET', `classes/Match/${matchId}`, undefined, b)).body.matchMessage,
      'REST query': async () => (await api('GET', `classes/Match?where=${where}`, undefined, b)).body.results[0].matchMessage,
    };
    for (const [road, read] of Object.entries(roads)) {
      assert.deepEqual((await read()).player1Message.time, sent, road);
    }
  });

  it('refuses a message that is blank or not a text', async () => {
    const [a, b] = await Promise.all([signUp(), signUp()]);
    const matchId = await createMatch(a, b, { matchMessage: undefined });
    for (const message of ['', '   ', undefined, 42, { text: 'x' }, 'x'.repeat(501)]) {
      await assertRefused('sendMessage', { matchId, message }, a);
    }
    assert.equal((await result('sendMessage', { matchId, message: 'first' }, a)).matchMessage.player1Message.text, 'first');
  });
});

describe('friends and search', () => {
  it('searchUser matches user names and display names as literal text, whatever the case', async () => {
    const marker = unique('Fx');
    const [me, plain, quoted] = await Promise.all([
      signUp({ username: `${marker}me` }),
      signUp({ username: `${marker}plain` }),
      signUp({ username: unique('q'), name: `O'Neil.%_*(${marker}` }),
    ]);
    const found = async text => (await result('searchUser', { searchQuery: text }, me)).map(user => user.objectId).sort();
    assert.deepEqual(await found(marker.toLowerCase()), [plain.objectId, quoted.objectId].sort(), 'the caller is left out');
    assert.deepEqual(await found(`  ${marker.toUpperCase()}PLAIN `), [plain.objectId]);
    assert.deepEqual(await found(`o'neil.%_*(${marker}`), [quoted.objectId]);
    // each would find a user if it were taken as a pattern
    const patterns = [`.*${marker}`, `${marker}.*`, `${marker}p.ain`, `${marker}p[a-z]ain`, `${marker}%`, `${marker}_lain`, `${marker}\\`, `${marker}'`, `(${marker}|x)`, `x\n|${marker}p.ain`];
    for (const pattern of patterns) {
      assert.deepEqual(await found(pattern), [], JSON.stringify(pattern));
    }
    assert.deepEqual(await found('   '), []);
    const [record] = await result('searchUser', { searchQuery: `${marker}plain` }, me);
    assert.deepEqual(Object.keys(record).sort(), ['__type', 'className', 'image', 'name', 'objectId', 'photoTag', 'username']);
    await assertRefused('searchUser', { searchQuery: { $regex: '.*' } }, me);
  });

  it('searchUser takes hostile texts literally and answers each without a failure', async () => {
    const marker = unique('Hx');
    const hostile = ['\\E', '\\E.*', '.*', '(', ')', '[', '%', '_', '\\', "'", "''", '$', '^', '\\Q', '{1}', 'a|b', '\\d'];
    const rtl = 'עִבְרִית العربية';
    const [me, ...others] = await Promise.all([
      signUp({ username: `${marker}me` }),
      ...hostile.map(text => signUp({ username: unique('h'), name: `x${text}${marker}` })),
      signUp({ username: unique('h'), name: `${rtl} ${marker}` }),
    ]);
    const found = async text => (await result('searchUser', { searchQuery: text }, me)).map(user => user.objectId).sort();
    // literally: exactly the users whose name holds the text as it stands
    const holding = text => others.filter(user => user.name.toLowerCase().includes(text.toLowerCase())).map(user => user.objectId).sort();
    for (const text of hostile) {
      const expected = holding(`${text}${marker}`);
      assert.ok(expected.length >= 1);
      assert.deepEqual(await found(`${text}${marker}`), expected, JSON.stringify(text));
    }
    assert.deepEqual(await found(`\u200F${rtl} ${marker}`), holding(`${rtl} ${marker}`), 'right-to-left text, with its mark');
    assert.deepEqual(await found('x'.repeat(1000)), [], 'a thousand characters');
    await assertRefused('searchUser', { searchQuery: 'x'.repeat(1001) }, me);
  });

  it('adding and removing friends changes only the caller’s list', async () => {
    const marker = unique('Fr');
    const [me, friend, other] = await Promise.all([
      signUp({ username: `${marker}me` }),
      signUp({ username: `${marker}friend` }),
      signUp({ username: `${marker}other` }),
    ]);
    assert.deepEqual(await result('getMyFriends', { numberOfUser: 10 }, me), []);
    assert.equal(await result('addFriend', { friendId: friend.objectId }, me), true);
    assert.equal(await result('addFriend', { friendId: friend.objectId }, me), true);
    const friends = await result('getMyFriends', { numberOfUser: 10 }, me);
    assert.deepEqual(friends.map(user => user.objectId), [friend.objectId]);
    assert.equal(friends[0].name, friend.name);
    assert.deepEqual(await result('getMyFriends', { numberOfUser: 10 }, friend), [], 'adding is one-way');
    assert.deepEqual((await result('searchUser', { searchQuery: marker }, me)).map(user => user.objectId), [other.objectId]);

    await assertRefused('addFriend', { friendId: me.objectId }, me, 141);
    await assertRefused('addFriend', { friendId: 'noSuchUser1' }, me, 141);
    await assertRefused('addFriend', { friendId: { $ne: null } }, me);
    assert.equal(await result('deleteFriend', {}, me), true, 'a social-network friend has no id to remove');
    assert.equal((await result('getMyFriends', { numberOfUser: 10 }, me)).length, 1);
    assert.equal(await result('deleteFriend', { friendId: friend.objectId }, me), true);
    assert.deepEqual(await result('getMyFriends', { numberOfUser: 10 }, me), []);
  });
});

describe('signOutUser', () => {
  it("ends the caller's session and unbinds the account from the device that signs out", async () => {
    const cases = [
      // [account fields, installationId sent, fields left on the account]
      [{ installationId: 'inst-1' }, 'inst-1', {}],
      [{ installationId: 'inst-2' }, 'inst-other', { installationId: 'inst-2' }],
      [{ userDevice: 'android', deviceToken: 'tok-1' }, '', {}],
    ];
    for (const [fields, installationId, left] of cases) {
      const user = await signUp(fields);
      assert.equal(await result('signOutUser', { installationId }, user), true);
      assert.equal((await api('GET', 'users/me', undefined, user)).body.code, 209, 'the session is gone');
      const stored = (await api('GET', `users/${user.objectId}`, undefined, 'master')).body;
      for (const field of ['installationId', 'userDevice', 'deviceToken']) assert.equal(stored[field], left[field], field);
    }
  });
});

describe('logs', () => {
  // What the server processes of the run wrote so far.
  const logs = () => {
    const files = fs.readdirSync(runDir).filter(name => /^parse-server.*\.log$/.test(name)).map(name => path.join(runDir, name));
    const folder = path.join(runDir, 'parse-logs');
    if (fs.existsSync(folder)) files.push(...fs.readdirSync(folder).map(name => path.join(folder, name)));
    return files.map(file => fs.readFileSync(file, 'utf8')).join('\n');
  };

  it('keep the calls that failed, with their function, and leave out the calls that succeeded', async () => {
    const user = await signUp();
    const [succeeded, failed] = [unique('succeeded'), unique('failed')];
    await result('testEcho', { marker: succeeded }, user);
    await assertRefused('joinRandomNewGame', { categoryName: 'Vocabulary', chapterNo: 0, data: TEN, marker: failed }, user);
    await waitFor(() => logs().includes(failed), 10000, 'the failed call in the log');
    assert.match(logs(), new RegExp(`Failed running cloud function joinRandomNewGame for user ${user.objectId}[^\n]*\n[^\n]*${failed}`));
    assert.ok(!logs().includes(succeeded), 'a call that succeeded is not logged');
  });
});

describe('testEcho', { skip: info.extraCloud ? false : 'the backend runs without tests/backend/echo-cloud.js' }, () => {
  it('echoes the parameters and the caller without echoing any secret', async () => {
    const user = await signUp();
    const echo = await result('testEcho', { word: 'Tehmar', nested: { n: [1, null] } }, user);
    assert.deepEqual(echo.params, { word: 'Tehmar', nested: { n: [1, null] }, appVerisionNo: APP_VERSION });
    assert.equal(echo.userId, user.objectId);
    assert.deepEqual(echo.sent, { restApiKey: true, sessionToken: true, masterKey: false });
    assert.equal(echo.headers['x-parse-application-id'], config.backend.applicationId);
    const text = JSON.stringify(echo);
    assert.ok(!text.includes(user.sessionToken) && !text.includes(config.backend.restApiKey));

    const guest = await result('testEcho', {});
    assert.equal(guest.userId, null);
    assert.equal(guest.sent.sessionToken, false);
  });
});

describe('files', () => {
  it('accepts a signed-in user\'s picture upload and serves it back', async () => {
    const user = await signUp();
    const bytes = Buffer.from([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 1, 2, 3, 255]);
    const response = await fetch(`${info.serverURL}files/userPicture.png`, {
      method: 'POST',
      headers: {
        'X-Parse-Application-Id': config.backend.applicationId,
        'X-Parse-REST-API-Key': config.backend.restApiKey,
        'X-Parse-Session-Token': user.sessionToken,
        'Content-Type': 'image/png',
      },
      body: bytes,
    });
    assert.equal(response.status, 201);
    const { name, url } = await response.json();
    assert.match(name, /userPicture\.png$/);
    const download = await fetch(url);
    assert.equal(download.status, 200);
    assert.deepEqual(Buffer.from(await download.arrayBuffer()), bytes);
  });
});
