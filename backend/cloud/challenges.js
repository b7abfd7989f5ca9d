'use strict';
// Challenges between friends: made, rejected, and joined to be played.

const {
  MASTER,
  signedIn,
  failure,
  invalid,
  objectIdParam,
  optionalStringParam,
  categoryParam,
  chapterParam,
  wordPositionsParam,
} = require('./params');
const { database, matchRecord, keyOf, otherKey, nameInSentence, loadMatch, claim, notify } = require('./records');
const { newObjectId } = require('parse-server/lib/cryptoUtils');

const FACEBOOK_USER_NOT_FOUND = 'requested facebook uesr is not Find, Please try again.';
const REMINDER_PAUSE_MS = 60 * 60 * 1000;

// An open challenge reminds the challenged friend at most once an hour,
// however often it is sent again: one conditional update claims the
// reminder, so of calls at the same moment only one gets it.
async function claimReminder(matchId) {
  const now = new Date();
  const claimed = await database().oneOrNone(
    `UPDATE "Match" SET "remindedAt" = $2
     WHERE "objectId" = $1 AND ("remindedAt" IS NULL OR "remindedAt" <= $3)
     RETURNING "objectId"`,
    [matchId, now, new Date(now.getTime() - REMINDER_PAUSE_MS)],
  );
  return Boolean(claimed);
}

async function findChallengedUser(params) {
  if (params.player2Id !== undefined && params.player2Id !== null) {
    const id = objectIdParam(params, 'player2Id');
    try {
      return await new Parse.Query(Parse.User).get(id, MASTER);
    } catch (error) {
      if (error.code === Parse.Error.OBJECT_NOT_FOUND) throw failure('The challenged user was not found.');
      throw error;
    }
  }
  const facebookId = optionalStringParam(params, 'player2FbId', 64);
  if (!facebookId) throw invalid('player2Id or player2FbId is required');
  const user = await new Parse.Query(Parse.User).equalTo('facebook_id', facebookId).first(MASTER);
  if (!user) throw failure(FACEBOOK_USER_NOT_FOUND);
  return user;
}

// The open challenge from `user` to `opponent`, made now when there is none
// ({matchId, made}). Calls for one pair take turns under an advisory lock, so
// that challenges sent at once make one match. The statement writes what a
// save through Parse would (pointers as ids, the ACL as _rperm/_wperm).
const CHALLENGE_LOCK = 0x56524f; // first key of the advisory lock; the pair's hash is the second

async function openChallenge(user, opponent, { categoryName, chapter, data, challenge }) {
  return database().tx('challenge', async t => {
    await t.one('SELECT pg_advisory_xact_lock($1, hashtext($2))', [CHALLENGE_LOCK, `${user.id}:${opponent.id}`]);
    const open = await t.oneOrNone(
      `SELECT "objectId" FROM "Match" WHERE "player1" = $1 AND "player2" = $2 AND "matchType" = 'challenge'
         AND "isWaiting" = true AND "isRejected" = false AND "isCurrent" IS DISTINCT FROM 'false'
       ORDER BY "createdAt" LIMIT 1`,
      [user.id, opponent.id],
    );
    if (open) return { matchId: open.objectId, made: false };
    const matchId = newObjectId();
    await t.none(
      `INSERT INTO "Match" ("objectId", "createdAt", "updatedAt", "player1", "player2", "categoryName", "matchType",
         "matchChapterNo", "matchData", "isWaiting", "isCurrent", "isRejected", "matchMessage", "joinCount",
         "finishCount", "_rperm", "_wperm")
       VALUES ($1, $8, $8, $2, $3, $4, 'challenge', $5, $6::jsonb, true, 'true', false, $7::jsonb, 0, 0, $9, $9)`,
      [matchId, user.id, opponent.id, categoryName, chapter, JSON.stringify(data), { challenge }, new Date(), [user.id, opponent.id]],
    );
    return { matchId, made: true };
  });
}

Parse.Cloud.define(
  'createChallengeMatch',
  async request => {
    const { user, params } = request;
    const categoryName = categoryParam(params);
    const chapter = chapterParam(params);
    const data = wordPositionsParam(params, chapter);
    const challenge = optionalStringParam(params, 'challengeMsg') || '';
    const opponent = await findChallengedUser(params);
    if (opponent.id === user.id) throw failure('You cannot challenge yourself.');

    // A challenge to the same friend that is still unanswered is not made
    // twice: the caller is told that a reminder went out instead.
    const { matchId, made } = await openChallenge(user, opponent, { categoryName, chapter, data, challenge });
    const match = await loadMatch(matchId);
    if (!made) {
      if (await claimReminder(matchId)) {
        await notify(opponent, 'PandingGame', match, `${nameInSentence(user)} is waiting for you to play the challenge.`);
      }
      return 'reminderSend';
    }
    await notify(opponent, 'ChallengeCreated', match, `${nameInSentence(user)} has challenged you`);
    return matchRecord(match);
  },
  signedIn,
);

// An open challenge received by the caller, or null.
function isOpenChallengeFor(match, user) {
  return (
    match &&
    keyOf(match, user) === 'player2' &&
    match.get('matchType') === 'challenge' &&
    match.get('isRejected') !== true &&
    match.get('isCurrent') !== 'false' &&
    match.get('player2Score') === undefined
  );
}

// Puts an accepted challenge of the friend `userId` back to waiting, in one
// statement that checks it is still open; false when it is not (played,
// ended or rejected meanwhile).
async function putBackToWaiting(matchId, userId) {
  const putBack = await database().result(
    `UPDATE "Match" SET "isWaiting" = true
     WHERE "objectId" = $1 AND "player2" = $2 AND "matchType" = 'challenge'
       AND "isRejected" IS NOT TRUE AND "isCurrent" IS DISTINCT FROM 'false' AND "player2Score" IS NULL`,
    [matchId, userId],
  );
  return putBack.rowCount === 1;
}

Parse.Cloud.define(
  'rejectMatch',
  async request => {
    const matchId = objectIdParam(request.params, 'matchId');
    // The checks of an open challenge received by the caller, and the write, as one statement.
    const rejected = await database().result(
      `UPDATE "Match" SET "isRejected" = true, "isWaiting" = false, "isCurrent" = 'false', "updatedAt" = $3
       WHERE "objectId" = $1 AND "player2" = $2 AND "matchType" = 'challenge' AND "isWaiting" = true
         AND "isRejected" IS NOT TRUE AND "isCurrent" IS DISTINCT FROM 'false' AND "player2Score" IS NULL`,
      [matchId, request.user.id, new Date()],
    );
    if (!rejected.rowCount) return false;
    const match = await loadMatch(matchId);
    if (!match) return true;
    await notify(match.get('player1'), 'MatchRejected', match, `${nameInSentence(request.user)} has rejected your challenge.`);
    return true;
  },
  signedIn,
);

// A match the caller can play now: a player of it with an opponent, not
// rejected, not over, and without the caller's score yet.
function isPlayableBy(match, user) {
  const key = match && keyOf(match, user);
  return Boolean(
    key &&
      match.get(otherKey(key)) &&
      match.get('isRejected') !== true &&
      match.get('isCurrent') !== 'false' &&
      match.get(`${key}Score`) === undefined,
  );
}

// Serves every match a player is asked to play: a received challenge (which
// is accepted by it), a challenge the caller sent and has not played yet,
// and a running match whose opponent has played.
Parse.Cloud.define(
  'joinChallengeMatch',
  async request => {
    const { user } = request;
    const match = await loadMatch(objectIdParam(request.params, 'matchId'));
    if (!isPlayableBy(match, user)) throw failure('This match is not open to you.');
    if (keyOf(match, user) === 'player2' && match.get('isWaiting') !== false) {
      // Accepted by one statement that checks again what isPlayableBy saw, so
      // that a reject or another accept sent at once does not cross it.
      const accepted = await database().result(
        `UPDATE "Match" SET "isWaiting" = false, "updatedAt" = $3
         WHERE "objectId" = $1 AND "player2" = $2 AND "isWaiting" IS DISTINCT FROM false
           AND "isRejected" IS NOT TRUE AND "isCurrent" IS DISTINCT FROM 'false' AND "player2Score" IS NULL`,
        [match.id, user.id, new Date()],
      );
      const now = await loadMatch(match.id);
      if (!accepted.rowCount) {
        if (!isPlayableBy(now, user)) throw failure('This match is not open to you.');
        return matchRecord(now);
      }
      // The challenger has a turn still to play only when the challenge was not played at once.
      // Only the first acceptance tells: a challenge put back and accepted again is no news.
      const news = now.get('matchType') === 'challenge' && now.get('player1Score') === undefined;
      if (news && (await claim(match.id, 'acceptCount'))) {
        await notify(now.get('player1'), 'ChallengeJoined', now, `${nameInSentence(user)} has accepted your challenge`);
      }
      return matchRecord(now);
    }
    return matchRecord(match);
  },
  signedIn,
);

module.exports = { isOpenChallengeFor, putBackToWaiting };
