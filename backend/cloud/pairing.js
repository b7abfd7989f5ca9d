'use strict';
// Random opponents: a search joins another player's waiting match or leaves
// its own, which its player then takes back or finds joined.

const { newObjectId } = require('parse-server/lib/cryptoUtils');
const { MASTER, signedIn, invalid, objectIdParam, categoryParam, chapterParam, wordPositionsParam } = require('./params');
const {
  USER_RECORD_FIELDS, database, sleep, matchRecord, keyOf, nameInSentence, loadMatch, loadOwnMatch, claim, notify,
} = require('./records');
const { DEVICE_FIELDS } = require('./push');

// Withdraws a waiting random match that nobody has joined; false when an
// opponent holds it already.
async function withdraw(match) {
  if (!(await claim(match.id, 'joinCount'))) return false;
  await match.destroy(MASTER);
  return true;
}

// A search waits for an opponent as long as the app's countdown runs (10 s),
// then asks matchOrDelete, which withdraws a match nobody joined. A waiting
// match older than the countdown and a margin for the requests' way has no
// search waiting on it any more (its search ended before the reply came, or
// the app died): it is never joined, and searches remove it.
const searchWindowSeconds = Number(process.env.VARNELLE_SEARCH_WINDOW_SECONDS);
const SEARCH_WINDOW_MS = 1000 * (searchWindowSeconds > 0 ? searchWindowSeconds : 15);

// Random matches waiting for a second player and not being withdrawn. The
// partial index "Match_waiting_random" holds exactly the waiting random
// matches, so every statement below reads the few that wait now, however many
// matches the table holds. In the statements, $1 is the caller, $2 the
// category, $3 the oldest creation time still inside the search window, $4 now.
const WAITING = `"matchType" = 'random' AND "isWaiting" = true AND "player2" IS NULL AND COALESCE("joinCount", 0) = 0`;

// Removes the waiting matches that also meet `condition`, passing by those
// another call holds at this moment (a join or a withdrawal of that match is
// under way, and decides its fate).
const dropWaiting = condition => `DELETE FROM "Match" WHERE "objectId" IN (
  SELECT "objectId" FROM "Match" WHERE ${WAITING} AND ${condition} FOR UPDATE SKIP LOCKED)`;

// A search that ended before its reply came leaves a waiting match of the
// caller behind; it goes before the caller joins or waits again.
const DROP_OWN = dropWaiting('"player1" = $1');

// The longest-waiting fresh match of another player that no other search
// holds at this moment (SKIP LOCKED: searches do not queue behind each other
// for one row) gets the caller as its second player, when `condition` holds
// too. The second player and the claim are written in one statement, so a
// match never gets a third player, and a withdrawal (matchOrDelete) holding
// the claim is skipped.
const joinOldest = (condition = 'true') => `
  UPDATE "Match" SET "player2" = $1, "isWaiting" = false, "joinCount" = 1, "updatedAt" = $4,
    "_rperm" = array_append(COALESCE("_rperm", '{}'), $1), "_wperm" = array_append(COALESCE("_wperm", '{}'), $1)
  WHERE "objectId" = (
    SELECT "objectId" FROM "Match"
    WHERE ${condition} AND ${WAITING} AND "categoryName" = $2 AND "createdAt" >= $3 AND "player1" IS NOT NULL AND "player1" <> $1
    ORDER BY "createdAt", "objectId" LIMIT 1 FOR UPDATE SKIP LOCKED)
  RETURNING *`;

// The match rows of `rows` (a name the statement defines) with what the
// records show of each player, and what the notification of a join needs of
// the waiting player (never sent in the reply), read in the same statement:
// the reply and the notification need no further reads.
const fieldsOf = (fields, key) => `(
  SELECT jsonb_strip_nulls(jsonb_build_object(${fields.map(field => `'${field}', u."${field}"`).join(', ')}))
  FROM "_User" u WHERE u."objectId" = r."${key}")`;
const playerFields = key => `${fieldsOf(USER_RECORD_FIELDS, key)} AS "${key}Fields"`;
const withPlayers = (rows, extra = '') =>
  `SELECT r.*, ${playerFields('player1')}, ${playerFields('player2')}, ${fieldsOf(DEVICE_FIELDS, 'player1')} AS "player1Device"${extra}
  FROM ${rows} r`;

// The key of the advisory lock taken by searches that found nobody to join;
// the category's hash is the second key.
const PAIRING_LOCK = 0x56524e;

// Whether the first look of this transaction joined a match: it says so in a
// setting that lasts as long as the transaction.
const JOINED_SETTING = `'varnelle.pairing_joined'`;
const NOT_JOINED = `current_setting(${JOINED_SETTING}, true) IS DISTINCT FROM 'yes'`;

// A search goes to PostgreSQL as one message, run there as one transaction
// (a multi-statement query is one), each statement seeing what other
// transactions had committed when it began; the lock below is held only while
// PostgreSQL runs them, never across a round trip to a busy server process.
//
// The first look: the caller's left-over match and the matches older than
// the window go, then the caller joins a waiting match if there is one. Every
// part sees the table as it was when the statement began, so the join never
// picks a row the deletions remove (the conditions keep them apart).
//
// A search that found nobody to join waits with a match of its own. Searches
// take turns for that step, under the advisory lock, so that two that found
// nobody at the same moment do not both wait, each unseen by the other: the
// later one looks again and joins the match of the one before. A search that
// joined at the first look takes no turn and does nothing more. The insert
// writes what a save through Parse would (pointers as ids, the ACL as
// _rperm/_wperm, times in whole milliseconds, as the list cursors compare
// them). $5 to $8: the new match's id, chapter, words and ACL.
const SEARCH = `
  WITH own AS (${DROP_OWN}),
  stale AS (${dropWaiting('"categoryName" = $2 AND "createdAt" < $3')}),
  joined AS (${joinOldest()})
  ${withPlayers('joined', `, set_config(${JOINED_SETTING}, 'yes', true) AS "joinedNow"`)};
  SELECT pg_advisory_xact_lock(${PAIRING_LOCK}, hashtext($2)) WHERE ${NOT_JOINED};
  WITH own AS (${dropWaiting(`"player1" = $1 AND ${NOT_JOINED}`)}),
  joined AS (${joinOldest(NOT_JOINED)}),
  made AS (
    INSERT INTO "Match" ("objectId", "createdAt", "updatedAt", "player1", "categoryName", "matchType",
      "matchChapterNo", "matchData", "isWaiting", "isCurrent", "isRejected", "matchMessage", "joinCount",
      "finishCount", "_rperm", "_wperm")
    SELECT $5, $4, $4, $1, $2, 'random', $6, $7::jsonb, true, 'true', false, '{}'::jsonb, 0, 0, $8, $8
    WHERE ${NOT_JOINED} AND NOT EXISTS (SELECT 1 FROM joined)
    RETURNING *
  ),
  found AS (SELECT * FROM joined UNION ALL SELECT * FROM made)
  ${withPlayers('found')}`;

// The match of a row the statements returned, as a Parse object that
// matchRecord reads as it reads a loaded one: times as Parse gives them,
// empty fields left out (Parse leaves them out), each player as a user with
// the fields read beside the row.
function matchOfRow(row) {
  const { player1Fields, player2Fields, player1Device, joinedNow, ...columns } = row;
  const json = { className: 'Match' };
  for (const [field, value] of Object.entries(columns)) {
    if (value !== null && !field.startsWith('_')) json[field] = value instanceof Date ? value.toISOString() : value;
  }
  const fields = { player1: player1Fields, player2: player2Fields };
  for (const key of ['player1', 'player2']) {
    if (json[key]) json[key] = { __type: 'Object', className: '_User', objectId: json[key], ...fields[key] };
  }
  return Parse.Object.fromJSON(json);
}

// Joins a waiting match or makes the caller's own; gives the match, whether
// the caller joined it, and the waiting player's device as notify takes it.
async function pairOrWait(user, categoryName, chapter, data) {
  const now = new Date();
  const values = [user.id, categoryName, new Date(now.getTime() - SEARCH_WINDOW_MS), now];
  const [[first], , [second]] = await database().multi(SEARCH, [...values, newObjectId(), chapter, JSON.stringify(data), [user.id]]);
  const row = first || second;
  const device = Parse.Object.fromJSON({ className: '_User', objectId: row.player1, ...row.player1Device });
  return { match: matchOfRow(row), joined: row.player2 === user.id, device };
}

Parse.Cloud.define(
  'joinRandomNewGame',
  async request => {
    const { user, params } = request;
    const categoryName = categoryParam(params);
    const chapter = chapterParam(params);
    const data = wordPositionsParam(params, chapter);
    // A new match of the caller is answered as the insert wrote it: an
    // opponent who joins it the moment after is told to the caller by the
    // push and matchOrDelete.
    const { match, joined, device } = await pairOrWait(user, categoryName, chapter, data);
    if (joined) await notify(match.get('player1'), 'MatchJoined', match, `${nameInSentence(user)} has joined your match.`, device);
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
