'use strict';
// Random opponents: a search joins another player's waiting match or leaves
// its own, which its player then takes back or finds joined.

const { newObjectId } = require('parse-server/lib/cryptoUtils');
const { MASTER, signedIn, invalid, objectIdParam, categoryParam, chapterParam, wordPositionsParam } = require('./params');
const { database, sleep, matchRecord, keyOf, displayName, loadMatch, loadOwnMatch, claim, notify } = require('./records');

// Withdraws a waiting random match that nobody has joined; false when an
// opponent holds it already.
async function withdraw(match) {
  if (!(await claim(match.id, 'joinCount'))) return false;
  await match.destroy(MASTER);
  return true;
}

// Pairing runs as one PostgreSQL transaction under an advisory lock per
// category, so that searches on any number of server processes take turns:
// each either joins the longest-waiting match of another player or, when
// there is none, leaves its own waiting match, and no two waiting matches
// ever stand side by side. The join writes the second player and the claim in
// one statement, so a match never gets a third player, and a withdrawal
// (matchOrDelete) holding the claim is skipped. The statements write what a
// save through Parse would (pointers as ids, the ACL as _rperm/_wperm, times
// in whole milliseconds, as the list cursors compare them).
const PAIRING_LOCK = 0x56524e; // first key of the advisory lock; the category's hash is the second

async function pairOrWait(user, categoryName, chapter, data) {
  return database().tx('pairing', async t => {
    await t.one('SELECT pg_advisory_xact_lock($1, hashtext($2))', [PAIRING_LOCK, categoryName]);
    // A search that ended before its reply came leaves a waiting match of the
    // caller behind; it goes before the caller waits again.
    await t.none(
      `DELETE FROM "Match" WHERE "player1" = $1 AND "matchType" = 'random' AND "isWaiting" = true
         AND "player2" IS NULL AND COALESCE("joinCount", 0) = 0`,
      [user.id],
    );
    const joined = await t.oneOrNone(
      `UPDATE "Match" SET "player2" = $1, "isWaiting" = false, "joinCount" = 1, "updatedAt" = $3,
         "_rperm" = array_append(COALESCE("_rperm", '{}'), $1), "_wperm" = array_append(COALESCE("_wperm", '{}'), $1)
       WHERE "objectId" = (
         SELECT "objectId" FROM "Match"
         WHERE "matchType" = 'random' AND "categoryName" = $2 AND "isWaiting" = true AND "player2" IS NULL
           AND COALESCE("joinCount", 0) = 0 AND "player1" IS NOT NULL AND "player1" <> $1
         ORDER BY "createdAt", "objectId" LIMIT 1 FOR UPDATE SKIP LOCKED)
       RETURNING "objectId"`,
      [user.id, categoryName, new Date()],
    );
    if (joined) return { matchId: joined.objectId, joined: true };
    const matchId = newObjectId();
    await t.none(
      `INSERT INTO "Match" ("objectId", "createdAt", "updatedAt", "player1", "categoryName", "matchType",
         "matchChapterNo", "matchData", "isWaiting", "isCurrent", "isRejected", "matchMessage", "joinCount",
         "finishCount", "_rperm", "_wperm")
       VALUES ($1, $7, $7, $2, $3, 'random', $4, $5::jsonb, true, 'true', false, '{}'::jsonb, 0, 0, $6, $6)`,
      [matchId, user.id, categoryName, chapter, JSON.stringify(data), [user.id], new Date()],
    );
    return { matchId, joined: false };
  });
}

Parse.Cloud.define(
  'joinRandomNewGame',
  async request => {
    const { user, params } = request;
    const categoryName = categoryParam(params);
    const chapter = chapterParam(params);
    const data = wordPositionsParam(params, chapter);
    const { matchId, joined } = await pairOrWait(user, categoryName, chapter, data);
    const match = await loadMatch(matchId);
    if (!joined) {
      // The caller's own new match, as it was made: an opponent who joins it
      // the moment after is told to the caller by the push and matchOrDelete.
      const record = matchRecord(match);
      delete record.player2;
      return { ...record, isWaiting: true };
    }
    await notify(match.get('player1'), 'MatchJoined', match, `${displayName(user)} has joined your match.`);
    return matchRecord(match);
  },
  signedIn,
);

// The caller's waiting random match when an opponent has joined it;
// otherwise the match is withdrawn and the answer is empty. The same holds
// whether the user cancelled the search (isCancel true) or it timed out.
Parse.Cloud.define(
  'matchOrDelete',
  async request => {
    const { user, params } = request;
    const matchId = objectIdParam(params, 'matchId');
    if (params.isCancel !== undefined && typeof params.isCancel !== 'boolean') throw invalid('isCancel must be true or false');
    const match = await loadOwnMatch(matchId, user);
    if (!match) return undefined;
    if (match.get('player2')) return matchRecord(match);
    if (keyOf(match, user) !== 'player1' || match.get('matchType') !== 'random') return undefined;
    if (await withdraw(match)) return undefined;

    // A joiner holds the claim and is writing itself into the match.
    for (let i = 0; i < 20; i++) {
      await sleep(100);
      const joined = await loadMatch(matchId);
      if (!joined) return undefined;
      if (joined.get('player2')) return matchRecord(joined);
    }
    // The joiner never finished: the match goes, and the joiner moves on.
    await match.destroy(MASTER).catch(() => {});
    return undefined;
  },
  signedIn,
);
