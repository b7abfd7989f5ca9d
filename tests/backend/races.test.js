'use strict';
// One player's calls sent at the same moment, as a fast client or a client
// that repeats a call whose reply it lost sends them: each check of the cloud
// code and the write it guards must act as one step, whatever the timing and
// on whichever server process each call lands. Every case is tried many
// times, since a race shows only in some of the tries.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const {
  api, run, result, signUp, createMatch, getMatchAsMaster, pointer, serverURL, secondServerURL, statistics, ranking,
} = require('./rest');
const { readInfo, connectDevice, bindAndroid } = require('../services/support');

const TRIES = 20;
const TEN = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];
const SCRIPT_FAILED = 141;
// setMyScore's own refusal of a score that can never be taken.
const SCORE_NOT_TAKEN = 4100;
// The two server processes, so that two calls sent together run truly side by side.
const servers = [serverURL, secondServerURL || serverURL];
const challengeParams = to => ({ categoryName: 'Vocabulary', player2Id: to.objectId, challengeMsg: '', chapterNo: 12, data: TEN });
const winnerOf = (score1, score2) => (score1 > score2 ? 'player1' : score2 > score1 ? 'player2' : 'tie');
const outcomeOf = (winner, key) => (winner === 'tie' ? 'draws' : winner === key ? 'wins' : 'losses');
const counting = outcome => ({ wins: 0, draws: 0, losses: 0, [outcome]: 1 });

// Sends the calls [name, params, user] at once, alternating between the servers.
const together = calls => Promise.all(calls.map(([name, params, as], i) => run(name, params, as, servers[i % servers.length])));
const accepted = replies => replies.filter(reply => reply.error === undefined);

async function matchesOf(player1, player2, where = {}) {
  const query = encodeURIComponent(JSON.stringify({ player1: pointer(player1), player2: pointer(player2), ...where }));
  return (await api('GET', `classes/Match?where=${query}`, undefined, 'master')).body.results;
}

describe('calls of one player sent at once', () => {
  // Devices on the push relay, to count the notifications a race sends.
  let relayURL;
  const devices = [];
  before(() => {
    relayURL = readInfo('push-relay.json').url;
  });
  after(() => Promise.all(devices.map(device => device.close())));

  async function withDevice(user) {
    user.device = await connectDevice(relayURL, await bindAndroid(user));
    devices.push(user.device);
    return user;
  }
  // The conditions of every notification the user got until now: a marker
  // pushed last is the end of them.
  async function conditionsSoFar(user) {
    await result('testPush', { userId: user.objectId, data: { alert: 'marker' } }, 'master');
    const conditions = [];
    for (;;) {
      const { payload } = await user.device.next();
      if (payload.alert === 'marker') return conditions;
      conditions.push(payload.custom && payload.custom.condition);
    }
  }

  it('setMyScore keeps one score per player, and the end of the match follows the stored scores', async () => {
    // [the opponent's score already in, the two scores the player sends at once]
    const cases = [
      [70, [0, 140]], // the second score ends the match
      [undefined, [30, 120]], // the first score of the match
      [70, [90, 90]], // the same submission twice, as after a lost reply
    ];
    for (const [theirs, scores] of cases) {
      for (let i = 0; i < TRIES; i++) {
        const [a, b] = await Promise.all([signUp(), signUp()]);
        const matchId = await createMatch(a, b, theirs === undefined ? {} : { player1Score: theirs });
        const replies = await together(scores.map(matchScore => ['setMyScore', { matchId, matchScore }, b]));
        const stored = await getMatchAsMaster(matchId);
        const kept = accepted(replies);
        const what = `${theirs} then ${scores} (try ${i + 1}): ${JSON.stringify(replies)}`;
        if (scores[0] === scores[1]) {
          assert.equal(kept.length, 2, what);
        } else {
          assert.equal(kept.length, 1, what);
          const refused = replies.find(reply => reply.error !== undefined);
          assert.equal(refused.code, SCORE_NOT_TAKEN, what);
          assert.equal(refused.error, 'Your score for this match is already in.', what);
        }
        for (const reply of kept) assert.equal(reply.result.player2Score, stored.player2Score, what);
        assert.ok(scores.includes(stored.player2Score), what);

        if (theirs === undefined) {
          assert.equal(stored.isCurrent, 'true', what);
          assert.equal(await statistics(b), undefined, what);
          continue;
        }
        const winner = winnerOf(stored.player1Score, stored.player2Score);
        assert.equal(stored.isCurrent, 'false', what);
        assert.equal(stored.gameStatus, winner, what);
        assert.deepEqual(await statistics(a), counting(outcomeOf(winner, 'player1')), what);
        assert.deepEqual(await statistics(b), counting(outcomeOf(winner, 'player2')), what);
        assert.deepEqual(await ranking(a), [theirs], what);
        assert.deepEqual(await ranking(b), [stored.player2Score], what);
      }
    }
  });

  it('sendMessage keeps one message per player, and only the kept one is answered as sent', async () => {
    for (let i = 0; i < TRIES; i++) {
      const [a, b] = await Promise.all([signUp(), signUp()]);
      const matchId = await createMatch(a, b);
      const replies = await together(['first', 'second'].map(message => ['sendMessage', { matchId, message }, a]));
      const kept = accepted(replies);
      assert.equal(kept.length, 1, JSON.stringify(replies));
      const refused = replies.find(reply => reply.error !== undefined);
      assert.equal(refused.code, SCRIPT_FAILED);
      assert.equal(refused.error, 'You have already sent a message in this match.');
      const stored = (await result('getMatch', { matchId }, b)).matchMessage.player1Message.text;
      assert.equal(kept[0].result.matchMessage.player1Message.text, stored);
    }
  });

  it('createChallengeMatch leaves one open challenge per pair, the other calls sending reminders', async () => {
    for (let i = 0; i < TRIES / 4; i++) {
      const [a, b] = await Promise.all([signUp(), signUp()]);
      const replies = await together(Array.from({ length: 6 }, () => ['createChallengeMatch', challengeParams(b), a]));
      const answers = replies.map(reply => reply.result);
      assert.equal(answers.filter(answer => answer === 'reminderSend').length, 5, JSON.stringify(replies));
      const made = answers.find(answer => answer !== 'reminderSend');
      assert.deepEqual((await matchesOf(a, b)).map(match => match.objectId), [made.objectId]);
    }
  });

  it('an accept and a reject of one challenge at once: exactly one of them takes effect', async () => {
    for (let i = 0; i < TRIES; i++) {
      const [a, b] = await Promise.all([signUp(), signUp()]);
      const { objectId: matchId } = await result('createChallengeMatch', challengeParams(b), a);
      const [join, reject] = await together([
        ['joinChallengeMatch', { matchId }, b],
        ['rejectMatch', { matchId }, b],
      ]);
      const stored = await getMatchAsMaster(matchId);
      const what = `${JSON.stringify(join)} ${JSON.stringify(reject)}`;
      if (reject.result === true) {
        assert.equal(join.code, SCRIPT_FAILED, what);
        assert.equal(stored.isRejected, true, what);
      } else {
        assert.equal(reject.result, false, what);
        assert.equal(join.result.isWaiting, false, what);
        assert.equal(stored.isRejected, false, what);
        assert.equal(stored.isWaiting, false, what);
      }
    }
  });

  it('a challenge put back to waiting while its score goes in: the match ends and waits for nobody', async () => {
    for (let i = 0; i < TRIES; i++) {
      const [a, b] = await Promise.all([signUp(), signUp()]);
      const { objectId: matchId } = await result('createChallengeMatch', challengeParams(b), a);
      await result('setMyScore', { matchId, matchScore: 60 }, a);
      await result('joinChallengeMatch', { matchId }, b);
      const [score, putBack] = await Promise.all([
        run('setMyScore', { matchId, matchScore: 80 }, b, servers[0]),
        api('PUT', `classes/Match/${matchId}`, { isWaiting: true }, b, servers[1]),
      ]);
      const stored = await getMatchAsMaster(matchId);
      const what = `try ${i + 1}: ${JSON.stringify(score)} ${JSON.stringify(putBack)} ${JSON.stringify(stored)}`;
      if (stored.player2Score === undefined) {
        // Put back first: the score waits for the challenge to be accepted again.
        assert.equal(score.error, 'Accept the challenge before playing it.', what);
        assert.equal(stored.isWaiting, true, what);
      } else {
        assert.equal(putBack.body.code, 119, `the put back that came too late is refused, ${what}`);
        assert.equal(stored.isCurrent, 'false', what);
        assert.equal(stored.isWaiting, false, what);
        assert.deepEqual(await result('getChallengeReceived', { numberOfRecords: 10 }, b), [], what);
      }
    }
  });

  it('a reject, an accept or a friend request repeated at once acts and notifies once', async () => {
    for (let i = 0; i < TRIES / 2; i++) {
      const [a, b] = await Promise.all([withDevice(await signUp()), withDevice(await signUp())]);
      const rejected = await result('createChallengeMatch', challengeParams(b), a);
      const rejects = await together([0, 1].map(() => ['rejectMatch', { matchId: rejected.objectId }, b]));
      assert.deepEqual(rejects.map(reply => reply.result).sort(), [false, true]);

      const joined = await result('createChallengeMatch', challengeParams(b), a);
      const joins = await together([0, 1].map(() => ['joinChallengeMatch', { matchId: joined.objectId }, b]));
      for (const reply of joins) assert.equal(reply.result.isWaiting, false, JSON.stringify(reply));

      const adds = await together([0, 1].map(() => ['addFriend', { friendId: a.objectId }, b]));
      for (const reply of adds) assert.equal(reply.result, true, JSON.stringify(reply));
      const friends = await result('getMyFriends', { numberOfUser: 10 }, b);
      assert.deepEqual(friends.map(user => user.objectId), [a.objectId]);

      const got = await conditionsSoFar(a);
      assert.deepEqual(got, ['MatchRejected', 'ChallengeJoined', 'friend'], `try ${i + 1}`);
    }
  });
});

describe('a deleted account', () => {
  it('ends its running matches: the opponent is told "rejected", and nothing waits on it any more', async () => {
    const [a, gone] = await Promise.all([signUp(), signUp()]);
    const theyPlayed = await createMatch(gone, a, { matchType: 'random', player1Score: 80 });
    const iPlayed = await createMatch(a, gone, { player1Score: 60 });
    const received = (await result('createChallengeMatch', challengeParams(a), gone)).objectId;
    const sent = (await result('createChallengeMatch', challengeParams(gone), a)).objectId;
    const over = await createMatch(a, gone, { isCurrent: 'false', player1Score: 10, player2Score: 20, gameStatus: 'player2' });
    // A waiting random match, made directly (a search here would pair with
    // other tests' searches) and claimed, so that no other test's search joins it.
    const ownWaiting = await createMatch(gone, null, { matchType: 'random', isWaiting: true, joinCount: 1 });

    const reply = await api('DELETE', `users/${gone.objectId}`, undefined, gone);
    assert.equal(reply.status, 200, JSON.stringify(reply.body));

    for (const matchId of [theyPlayed, iPlayed, received, sent]) {
      assert.equal(await result('setMyScore', { matchId, matchScore: 50 }, a), 'rejected', matchId);
    }
    assert.deepEqual(await result('getNotificationCounts', { results: true, challengeRecevied: true, theirTurn: true }, a), {
      challengeReceviedCount: 0,
      resultsCount: 0,
      theirTurnCount: 0,
    });
    const finished = await getMatchAsMaster(over);
    assert.equal(finished.isRejected, false, 'a finished match stays as it ended');
    assert.equal(finished.gameStatus, 'player2');
    assert.equal(await getMatchAsMaster(ownWaiting), null, 'its waiting random match is gone');
    assert.equal((await result('getMatch', { matchId: iPlayed }, a)).player1Score, 60);
  });
});
