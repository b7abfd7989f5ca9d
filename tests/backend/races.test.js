'use strict';
// One player's calls sent at the same moment, as a fast client or a client
// that repeats a call whose reply it lost sends them: each check of the cloud
// code and the write it guards must act as one step, whatever the timing and
// on whichever server process each call lands. Every case is tried many
// times, since a race shows only in some of the tries.

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const {
  run, result, signUp, createMatch, getMatchAsMaster, serverURL, secondServerURL, statistics, ranking,
} = require('./rest');

const TRIES = 20;
const SCRIPT_FAILED = 141;
// The two server processes, so that two calls sent together run truly side by side.
const servers = [serverURL, secondServerURL || serverURL];
const winnerOf = (score1, score2) => (score1 > score2 ? 'player1' : score2 > score1 ? 'player2' : 'tie');
const outcomeOf = (winner, key) => (winner === 'tie' ? 'draws' : winner === key ? 'wins' : 'losses');
const counting = outcome => ({ wins: 0, draws: 0, losses: 0, [outcome]: 1 });

// Sends the calls [name, params, user] at once, alternating between the servers.
const together = calls => Promise.all(calls.map(([name, params, as], i) => run(name, params, as, servers[i % servers.length])));
const accepted = replies => replies.filter(reply => reply.error === undefined);

describe('calls of one player sent at once', () => {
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
          assert.equal(refused.code, SCRIPT_FAILED, what);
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
});
