'use strict';
// Scores and messages: a player's score, the end of a match with its results
// and ranking, and the one message each player may send in a match.

const { CATEGORY, signedIn, failure, invalid, objectIdParam, optionalStringParam, scoreParam } = require('./params');
const { database, endAsRejected, matchRecord, keyOf, otherKey, nameInSentence, loadMatch, loadOwnMatch, notify } = require('./records');
const { newObjectId } = require('parse-server/lib/cryptoUtils');
const { checkpoint } = require('./checkpoints');

// finishCount tells how far the end of a match went. 0: running. Once both
// scores are in, one transaction writes the whole end (status, both players'
// counts and ranking totals) and sets it to ENDED_UNTOLD of the player who
// submitted first; after the commit the MatchCompleted notification is
// claimed by setting it to ENDED, and only then sent. A submission that
// finds an end not written, or not told, finishes it.
const ENDED = 1;
const ENDED_UNTOLD = { player1: 2, player2: 3 };
const untoldKey = count => Object.keys(ENDED_UNTOLD).find(key => ENDED_UNTOLD[key] === count);

// setMyScore's refusal of a score that can never be taken: the match is not the caller's,
// or already holds another score of the caller's. The app lets a kept score go on this
// code alone, so no other error may use it.
const SCORE_NOT_TAKEN = 4100;
const notTaken = message => new Parse.Error(SCORE_NOT_TAKEN, message);

const winnerOf = (score1, score2) => (score1 > score2 ? 'player1' : score2 > score1 ? 'player2' : 'tie');

// gameStatus {wins, draws, losses}: all three counts are written, so that a
// first result leaves zeros for the others.
async function addResult(t, userId, outcome, now) {
  const count = name => `'${name}', COALESCE(("gameStatus"->>'${name}')::numeric, 0) + ${outcome === name ? 1 : 0}`;
  await t.none(
    `UPDATE "_User" SET "gameStatus" = COALESCE("gameStatus", '{}'::jsonb)
       || jsonb_build_object(${count('wins')}, ${count('draws')}, ${count('losses')}), "updatedAt" = $2
     WHERE "objectId" = $1`,
    [userId, now],
  );
}

// One UserRank record per user (a unique index on user), readable by all.
async function addToRanking(t, userId, score, now) {
  await t.none(
    `INSERT INTO "UserRank" ("objectId", "createdAt", "updatedAt", "user", $4:name, "_rperm", "_wperm")
     VALUES ($1, $3, $3, $2, $5, '{*}', '{}')
     ON CONFLICT ("user") DO UPDATE SET $4:name = COALESCE("UserRank".$4:name, 0) + EXCLUDED.$4:name, "updatedAt" = EXCLUDED."updatedAt"`,
    [newObjectId(), userId, now, CATEGORY, score],
  );
}

// Writes the end of a match whose two scores are in; `row` is the match's
// row, locked by the caller's transaction. The submission that brought the
// second score is `lastKey`; the other player has the result still to see.
async function writeEnd(t, row, lastKey) {
  const winner = winnerOf(row.player1Score, row.player2Score);
  const firstKey = otherKey(lastKey);
  const first = await t.oneOrNone('SELECT "name" FROM "_User" WHERE "objectId" = $1', [row[firstKey]]);
  const now = new Date();
  await t.none(
    `UPDATE "Match" SET "isCurrent" = 'false', "isWaiting" = false, "gameStatus" = $2, "needToViewResult" = $3,
       "resultUnseenBy" = $6, "finishCount" = $4, "updatedAt" = $5
     WHERE "objectId" = $1`,
    [row.objectId, winner, (first && first.name) || 'Guest', ENDED_UNTOLD[firstKey], now, firstKey],
  );
  await checkpoint('match-end-writes');
  // Users in one order, so that two matches of the same two players ending
  // at once wait for each other instead of deadlocking.
  const keys = ['player1', 'player2'].sort((x, y) => (row[x] < row[y] ? -1 : row[x] > row[y] ? 1 : 0));
  for (const key of keys) await addResult(t, row[key], winner === 'tie' ? 'draws' : winner === key ? 'wins' : 'losses', now);
  for (const key of keys) await addToRanking(t, row[key], row[`${key}Score`], now);
  row.finishCount = ENDED_UNTOLD[firstKey];
}

// Whether the opponent's account was deleted (its matches end with it, and
// one it left running still ends here).
async function opponentGone(t, row, key) {
  const opponent = row[otherKey(key)];
  return Boolean(opponent) && !(await t.oneOrNone('SELECT 1 FROM "_User" WHERE "objectId" = $1', [opponent]));
}

// The caller's submission as one transaction on the match's locked row: the
// score is written only while the caller has none, and the end is written
// with the score that completes the match. Gives {row, wrote, refused}.
async function submitScore(matchId, key, score) {
  return database().tx('score', async t => {
    const row = await t.oneOrNone(
      `SELECT "objectId", "player1", "player2", "player1Score", "player2Score", "isWaiting", "isRejected", "isCurrent", "finishCount"
       FROM "Match" WHERE "objectId" = $1 FOR UPDATE`,
      [matchId],
    );
    if (!row) throw failure('Match not found.');
    if (row.isRejected === true) return { rejected: true };
    if (row.isCurrent !== 'false' && (await opponentGone(t, row, key))) {
      await endAsRejected(t, '"objectId" = $1', [row.objectId]);
      return { rejected: true };
    }
    const scoreKey = `${key}Score`;
    let wrote = false;
    if (row[scoreKey] === null) {
      if (!row[otherKey(key)]) throw failure('Nobody has joined this match yet.');
      if (key === 'player2' && row.isWaiting !== false) throw failure('Accept the challenge before playing it.');
      await t.none('UPDATE "Match" SET $2:name = $3, "updatedAt" = $4 WHERE "objectId" = $1', [matchId, scoreKey, score, new Date()]);
      row[scoreKey] = score;
      wrote = true;
    }
    const unended = !(row.finishCount > 0) && row.isCurrent !== 'false';
    if (unended && row.player1Score !== null && row.player2Score !== null) await writeEnd(t, row, key);
    return { row, wrote, refused: row[scoreKey] !== score };
  });
}

// Sends the MatchCompleted notification of an end written but not told yet,
// once: the claim of it is a conditional update.
async function tellEnd(row) {
  const firstKey = untoldKey(row.finishCount);
  if (!firstKey) return;
  await checkpoint('match-end-notice');
  const claimed = await database().result('UPDATE "Match" SET "finishCount" = $3 WHERE "objectId" = $1 AND "finishCount" = $2', [
    row.objectId,
    row.finishCount,
    ENDED,
  ]);
  if (!claimed.rowCount) return;
  const match = await loadMatch(row.objectId);
  if (!match) return;
  const alert = `${nameInSentence(match.get(otherKey(firstKey)))} has finished your match. See the result!`;
  await notify(match.get(firstKey), 'MatchCompleted', match, alert);
}

Parse.Cloud.define(
  'setMyScore',
  async request => {
    const { user, params } = request;
    const matchId = objectIdParam(params, 'matchId');
    const score = scoreParam(params);
    const match = await loadOwnMatch(matchId, user);
    if (!match) throw notTaken('Match not found.');
    if (match.get('isRejected') === true) return 'rejected';
    const key = keyOf(match, user);
    const { rejected, row, wrote, refused } = await submitScore(matchId, key, score);
    if (rejected) return 'rejected';
    await tellEnd(row);
    // A player's first submission stands. The same score sent again (a reply
    // that was lost) is answered as the first was; another one is refused.
    if (refused) throw notTaken('Your score for this match is already in.');
    const updated = await loadMatch(matchId);
    if (wrote && !(row.finishCount > 0)) {
      await notify(updated.get(otherKey(key)), 'MatchScore', updated, `${nameInSentence(user)} has played your match`);
    }
    return matchRecord(updated);
  },
  signedIn,
);

// Each player's message is stored in a field of its own (player1Message,
// player2Message), written by that player alone, so that two messages sent
// at the same moment never overwrite each other; matchMessage, as every
// reader gets it, is composed from them on the way out (afterFind below).
Parse.Cloud.define(
  'sendMessage',
  async request => {
    const { user, params } = request;
    const matchId = objectIdParam(params, 'matchId');
    const text = optionalStringParam(params, 'message');
    if (!text || !text.trim()) throw invalid('message must not be empty');
    const match = await loadOwnMatch(matchId, user);
    if (!match) throw failure('Match not found.');
    const field = `${keyOf(match, user)}Message`;
    // Written only while the field is empty: of two messages sent at once, one is kept.
    const written = await database().result(
      'UPDATE "Match" SET $2:name = $3, "updatedAt" = $4 WHERE "objectId" = $1 AND $2:name IS NULL',
      [matchId, field, { text, time: { __type: 'Date', iso: new Date().toISOString() } }, new Date()],
    );
    if (!written.rowCount) throw failure('You have already sent a message in this match.');
    const updated = await loadMatch(matchId);
    await notify(updated.get(otherKey(keyOf(updated, user))), 'message', updated, `${nameInSentence(user)} sent you a message`);
    return matchRecord(updated);
  },
  signedIn,
);

// A message's time, in the one wire form every reader gets: {__type: "Date",
// iso}. Read back from its JSON column it may be a Date or an ISO text.
function wireDate(value) {
  if (value instanceof Date) return { __type: 'Date', iso: value.toISOString() };
  if (value && typeof value === 'object' && value.__type === 'Date' && typeof value.iso === 'string') return value;
  if (typeof value === 'string' && !Number.isNaN(Date.parse(value))) return { __type: 'Date', iso: new Date(value).toISOString() };
  return value;
}

Parse.Cloud.afterFind('Match', request =>
  request.objects.map(match => {
    const messages = {};
    for (const field of ['player1Message', 'player2Message']) {
      const message = match.get(field);
      if (!message) continue;
      messages[field] = message.time === undefined ? message : { ...message, time: wireDate(message.time) };
      match.set(field, messages[field]);
    }
    if (Object.keys(messages).length) match.set('matchMessage', { ...(match.get('matchMessage') || {}), ...messages });
    return match;
  }),
);
