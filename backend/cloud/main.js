'use strict';
// Cloud functions of the Varnelle backend.
//
// Every function acts for the signed-in caller only and computes its answer
// from the database; nothing is kept in memory between requests, so several
// server processes can share one database. Cloud code reads and writes with
// the master key and does its own checks of who may see or change a match.
// Every call also carries `appVerisionNo` (the app's version text), which the
// functions accept and do not otherwise use.
//
// Match records (class Match): player1 created the match (the challenger, or
// the player whose waiting random match was joined), player2 is the
// challenged friend or the joiner. isCurrent is the text "false" once both
// scores are in; gameStatus then names the winner's key ("player1",
// "player2") or "tie"; needToViewResult holds the display name of the player
// who submitted first, the one with a result still to see.

const Config = require('parse-server/lib/Config');
const { newObjectId } = require('parse-server/lib/cryptoUtils');
const { CHAPTERS, wordsInChapter } = require('./numbering');
const { notifyUser } = require('./push');

const CATEGORY = 'Vocabulary';
const PAGE_SIZE = 10;
const MAX_SCORE = 140;
const MAX_TEXT = 500;
const SEARCH_LIMIT = 20;
const SEARCH_TEXT_MAX = 1000;
const MASTER = { useMasterKey: true };
const USER_RECORD_FIELDS = ['username', 'name', 'image', 'photoTag', 'isAgent', 'gameStatus'];
const MATCH_FIELDS = [
  'categoryName', 'matchChapterNo', 'matchData', 'player1Score', 'player2Score', 'isWaiting',
  'isCurrent', 'gameStatus', 'needToViewResult', 'matchMessage',
];
const FACEBOOK_USER_NOT_FOUND = 'requested facebook uesr is not Find, Please try again.';
const signedIn = { requireUser: true };

const failure = message => new Parse.Error(Parse.Error.SCRIPT_FAILED, message);
const invalid = message => new Parse.Error(Parse.Error.VALIDATION_ERROR, message);
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
// The PostgreSQL client (pg-promise) of the database adapter, for the steps
// that must be one transaction.
const database = () => Config.get(Parse.applicationId).database.adapter._client;

// ---- parameters -------------------------------------------------------------
// Parameters are checked for type before they reach a query, so that no value
// sent by a client can turn into a query operator.

function objectIdParam(params, name) {
  const value = params[name];
  if (typeof value !== 'string' || !/^[A-Za-z0-9]{1,64}$/.test(value)) throw invalid(`${name} must be an object id`);
  return value;
}

function optionalStringParam(params, name, max = MAX_TEXT) {
  const value = params[name];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'string' || value.length > max) throw invalid(`${name} must be a text of at most ${max} characters`);
  return value;
}

function pageParam(params) {
  const value = params.numberOfRecords === undefined ? PAGE_SIZE : Number(params.numberOfRecords);
  if (!Number.isInteger(value) || value < 1 || value > 100000) throw invalid('numberOfRecords must be a positive whole number');
  return value;
}

function categoryParam(params) {
  const value = params.categoryName === undefined ? CATEGORY : params.categoryName;
  if (value !== CATEGORY) throw invalid(`categoryName must be "${CATEGORY}"`);
  return value;
}

// An absolute chapter, 1 to CHAPTERS.
function chapterParam(params) {
  const value = Number(params.chapterNo);
  if (typeof params.chapterNo === 'boolean' || !Number.isInteger(value) || value < 1 || value > CHAPTERS) {
    throw invalid(`chapterNo must be a chapter from 1 to ${CHAPTERS}`);
  }
  return value;
}

function wordPositionsParam(params, chapter) {
  const words = wordsInChapter(chapter);
  const data = params.data;
  const valid =
    Array.isArray(data) &&
    data.length === 10 &&
    data.every(n => Number.isInteger(n) && n >= 1 && n <= words) &&
    new Set(data).size === 10;
  if (!valid) throw invalid(`data must be ten different word positions from 1 to ${words}`);
  return data;
}

// A whole-number total of 0 to 140, sent as a number or, for a forfeit, as
// the text "0". It is stored as a number.
function scoreParam(params) {
  const raw = params.matchScore;
  const value = typeof raw === 'string' && /^\d{1,3}$/.test(raw) ? Number(raw) : raw;
  if (!Number.isInteger(value) || value < 0 || value > MAX_SCORE) {
    throw invalid(`matchScore must be a whole number from 0 to ${MAX_SCORE}`);
  }
  return value;
}

// ---- records ------------------------------------------------------------------

function userRecord(user) {
  if (!user) return undefined;
  const json = user.toJSON();
  const record = { __type: 'Object', className: '_User', objectId: user.id };
  for (const field of USER_RECORD_FIELDS) if (json[field] !== undefined) record[field] = json[field];
  return record;
}

function matchRecord(match) {
  const json = match.toJSON();
  const record = {
    __type: 'Object',
    className: 'Match',
    objectId: match.id,
    createdAt: json.createdAt,
    updatedAt: json.updatedAt,
  };
  for (const field of MATCH_FIELDS) if (json[field] !== undefined) record[field] = json[field];
  for (const key of ['player1', 'player2']) {
    const player = match.get(key);
    if (player) record[key] = userRecord(player);
  }
  return record;
}

function keyOf(match, user) {
  if (match.get('player1') && match.get('player1').id === user.id) return 'player1';
  if (match.get('player2') && match.get('player2').id === user.id) return 'player2';
  return null;
}

const otherKey = key => (key === 'player1' ? 'player2' : 'player1');
const displayName = user => user.get('name') || 'Guest';

function playersACL(...users) {
  const acl = new Parse.ACL();
  for (const user of users) {
    acl.setReadAccess(user.id, true);
    acl.setWriteAccess(user.id, true);
  }
  return acl;
}

async function loadMatch(matchId) {
  const query = new Parse.Query('Match');
  query.include(['player1', 'player2']);
  try {
    return await query.get(matchId, MASTER);
  } catch (error) {
    if (error.code === Parse.Error.OBJECT_NOT_FOUND) return null;
    throw error;
  }
}

// A match of the caller, or null for a match that does not exist or that the
// caller does not play in (the two are not told apart).
async function loadOwnMatch(matchId, user) {
  const match = await loadMatch(matchId);
  return match && keyOf(match, user) ? match : null;
}

// Raises a claim counter by an atomic increment. Exactly one of any number of
// concurrent callers sees the value 1 and owns the step; a deleted match
// gives no claim.
async function claim(matchId, counter) {
  const match = Parse.Object.extend('Match').createWithoutData(matchId);
  match.increment(counter);
  try {
    await match.save(null, MASTER);
  } catch (error) {
    if (error.code === Parse.Error.OBJECT_NOT_FOUND) return false;
    throw error;
  }
  return match.get(counter) === 1;
}

// ---- notifications -----------------------------------------------------------

// Tells a user of news about a match (or, without a match, about a friend).
// The payload carries what the app's routing reads: the condition, the
// match's id and category, and the challenge text of the match.
async function notify(recipient, condition, match, alert) {
  if (!recipient) return;
  const custom = { condition, categoryName: CATEGORY };
  if (match) {
    const challenge = (match.get('matchMessage') || {}).challenge;
    custom.matchId = match.id;
    custom.matchMessage = { challenge: typeof challenge === 'string' ? challenge : '' };
  }
  await notifyUser(recipient.id, { alert, sound: 'default', custom });
}

// ---- queries --------------------------------------------------------------

function matchQuery() {
  return new Parse.Query('Match');
}

function eitherPlayer(user, build) {
  const asPlayer1 = build(matchQuery().equalTo('player1', user), 'player1');
  const asPlayer2 = build(matchQuery().equalTo('player2', user), 'player2');
  return Parse.Query.or(asPlayer1, asPlayer2);
}

// Challenges sent to the user that the user has neither accepted nor rejected.
function challengesReceivedQuery(user) {
  return matchQuery()
    .equalTo('player2', user)
    .equalTo('matchType', 'challenge')
    .equalTo('isWaiting', true)
    .equalTo('isRejected', false)
    .notEqualTo('isCurrent', 'false')
    .exists('player1')
    .doesNotExist('player2Score');
}

// Running matches in which the user has submitted a score and the opponent has not.
function theirTurnQuery(user) {
  return eitherPlayer(user, (query, key) =>
    query
      .exists(otherKey(key))
      .exists(`${key}Score`)
      .doesNotExist(`${otherKey(key)}Score`)
      .equalTo('isRejected', false)
      .notEqualTo('isCurrent', 'false'),
  );
}

// Finished matches whose result the user has not seen yet.
function unseenResultsQuery(user) {
  return eitherPlayer(user, query => query.equalTo('needToViewResult', displayName(user)));
}

// Every match of the user with both players, rejected challenges left out.
function historyQuery(user) {
  return eitherPlayer(user, query => query.exists('player1').exists('player2').equalTo('isRejected', false));
}

// The three list functions page by a cursor: page n (numberOfRecords = 10 n)
// holds the ten records that follow the last record sent on page n - 1, in
// the list's order of createdAt and objectId. The wire carries only the
// count, so the cursor of each user's list is kept in the database (class
// ListCursor), and a page is never a count of rows to skip: records that
// leave the list or join it between pages make no page skip or repeat one.
// The first page starts the cursor again; the page just sent, asked again,
// is sent again. A count that follows no page sent is served by skipping,
// and the cursor goes on from there. The received challenges and the
// their-turn list run oldest first, so that records added meanwhile come at
// the end; the history runs newest first.
function positionOf(record) {
  return record ? { at: record.createdAt.toISOString(), id: record.id } : null;
}

function after(query, position, newestFirst) {
  if (!position) return query;
  const at = new Date(position.at);
  const beyond = newestFirst ? 'lessThan' : 'greaterThan';
  return Parse.Query.and(
    query,
    Parse.Query.or(matchQuery()[beyond]('createdAt', at), matchQuery().equalTo('createdAt', at)[beyond]('objectId', position.id)),
  );
}

async function loadCursor(user, list) {
  return new Parse.Query('ListCursor').equalTo('userId', user.id).equalTo('list', list).first(MASTER);
}

async function saveCursor(cursor, user, list, state) {
  const record = cursor || new (Parse.Object.extend('ListCursor'))({ userId: user.id, list });
  record.set('state', state);
  try {
    await record.save(null, MASTER);
  } catch (error) {
    // Made meanwhile by another page request of the same list.
    if (cursor || error.code !== Parse.Error.DUPLICATE_VALUE) throw error;
    await saveCursor(await loadCursor(user, list), user, list, state);
  }
}

async function page(list, user, build, numberOfRecords, newestFirst) {
  const cursor = numberOfRecords > PAGE_SIZE ? await loadCursor(user, list) : undefined;
  const state = cursor && cursor.get('state');
  let from = null;
  let skip = 0;
  if (state && state.sent === numberOfRecords - PAGE_SIZE) from = state.last;
  else if (state && state.sent === numberOfRecords) from = state.previous;
  else skip = Math.max(0, numberOfRecords - PAGE_SIZE);

  const query = after(build(user), from, newestFirst);
  query.include(['player1', 'player2']);
  if (newestFirst) query.descending('createdAt').addDescending('objectId');
  else query.ascending('createdAt').addAscending('objectId');
  query.skip(skip).limit(PAGE_SIZE);
  const matches = await query.find(MASTER);

  const last = positionOf(matches[matches.length - 1]) || from;
  await saveCursor(cursor || (await loadCursor(user, list)), user, list, { sent: numberOfRecords, previous: from, last });
  return matches.map(matchRecord);
}

// ---- counts and lists ----------------------------------------------------

Parse.Cloud.define(
  'getNotificationCounts',
  async request => {
    const { user, params } = request;
    const counts = {};
    const wanted = [
      ['challengeRecevied', 'challengeReceviedCount', challengesReceivedQuery],
      ['results', 'resultsCount', unseenResultsQuery],
      ['theirTurn', 'theirTurnCount', theirTurnQuery],
    ];
    await Promise.all(
      wanted
        .filter(([flag]) => params[flag] !== false)
        .map(async ([, field, query]) => {
          counts[field] = await query(user).count(MASTER);
        }),
    );
    return counts;
  },
  signedIn,
);

Parse.Cloud.define(
  'getChallengeReceived',
  request => page('challengeReceived', request.user, challengesReceivedQuery, pageParam(request.params), false),
  signedIn,
);

Parse.Cloud.define('getTheirTurn', request => page('theirTurn', request.user, theirTurnQuery, pageParam(request.params), false), signedIn);

Parse.Cloud.define(
  'getHistoryMatches',
  request => page('history', request.user, historyQuery, pageParam(request.params), true),
  signedIn,
);

Parse.Cloud.define(
  'getMatch',
  async request => {
    const match = await loadOwnMatch(objectIdParam(request.params, 'matchId'), request.user);
    return match ? matchRecord(match) : undefined;
  },
  signedIn,
);

// ---- challenges ------------------------------------------------------------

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
    const open = await matchQuery()
      .equalTo('player1', user)
      .equalTo('player2', opponent)
      .equalTo('matchType', 'challenge')
      .equalTo('isWaiting', true)
      .equalTo('isRejected', false)
      .notEqualTo('isCurrent', 'false')
      .first(MASTER);
    if (open) {
      await notify(opponent, 'PandingGame', open, `${displayName(user)} is waiting for you to play the challenge.`);
      return 'reminderSend';
    }

    const match = new (Parse.Object.extend('Match'))({
      player1: user,
      player2: opponent,
      categoryName,
      matchType: 'challenge',
      matchChapterNo: chapter,
      matchData: data,
      isWaiting: true,
      isCurrent: 'true',
      isRejected: false,
      matchMessage: { challenge },
      joinCount: 0,
      finishCount: 0,
    });
    match.setACL(playersACL(user, opponent));
    await match.save(null, MASTER);
    await notify(opponent, 'ChallengeCreated', match, `${displayName(user)} has challenged you`);
    return matchRecord(await loadMatch(match.id));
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

Parse.Cloud.define(
  'rejectMatch',
  async request => {
    const match = await loadMatch(objectIdParam(request.params, 'matchId'));
    if (!isOpenChallengeFor(match, request.user) || match.get('isWaiting') !== true) return false;
    match.set({ isRejected: true, isWaiting: false, isCurrent: 'false' });
    await match.save(null, MASTER);
    await notify(match.get('player1'), 'MatchRejected', match, `${displayName(request.user)} has rejected your challenge.`);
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
      match.set('isWaiting', false);
      await match.save(null, MASTER);
      // The challenger has a turn still to play only when the challenge was not played at once.
      if (match.get('matchType') === 'challenge' && match.get('player1Score') === undefined) {
        await notify(match.get('player1'), 'ChallengeJoined', match, `${displayName(user)} has accepted your challenge`);
      }
    }
    return matchRecord(await loadMatch(match.id));
  },
  signedIn,
);

// ---- random opponents ----------------------------------------------------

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

// ---- scores and messages -------------------------------------------------

async function addToRanking(user, score) {
  const rank = await new Parse.Query('UserRank').equalTo('user', user).first(MASTER);
  if (rank) {
    rank.increment(CATEGORY, score);
    await rank.save(null, MASTER);
    return;
  }
  const fresh = new (Parse.Object.extend('UserRank'))({ user, [CATEGORY]: score });
  const acl = new Parse.ACL();
  acl.setPublicReadAccess(true);
  fresh.setACL(acl);
  try {
    await fresh.save(null, MASTER);
  } catch (error) {
    // Made meanwhile for another match of the same user.
    if (error.code !== Parse.Error.DUPLICATE_VALUE) throw error;
    await addToRanking(user, score);
  }
}

// gameStatus {wins, draws, losses}: all three counts are written, each by
// an atomic increment, so that a first result leaves zeros for the others.
async function addResult(user, outcome) {
  const player = Parse.User.createWithoutData(user.id);
  for (const count of ['wins', 'draws', 'losses']) player.increment(`gameStatus.${count}`, count === outcome ? 1 : 0);
  await player.save(null, MASTER);
}

// Runs once per match, by whichever submission brought the second score.
async function finishMatch(match, lastKey) {
  if (!(await claim(match.id, 'finishCount'))) return;
  const score1 = match.get('player1Score');
  const score2 = match.get('player2Score');
  const winner = score1 > score2 ? 'player1' : score2 > score1 ? 'player2' : 'tie';
  const first = match.get(otherKey(lastKey));
  match.set({ isCurrent: 'false', isWaiting: false, gameStatus: winner, needToViewResult: displayName(first) });
  await match.save(null, MASTER);
  for (const key of ['player1', 'player2']) {
    const outcome = winner === 'tie' ? 'draws' : winner === key ? 'wins' : 'losses';
    await addResult(match.get(key), outcome);
    await addToRanking(match.get(key), match.get(`${key}Score`));
  }
  await notify(first, 'MatchCompleted', match, `${displayName(match.get(lastKey))} has finished your match. See the result!`);
}

Parse.Cloud.define(
  'setMyScore',
  async request => {
    const { user, params } = request;
    const matchId = objectIdParam(params, 'matchId');
    const score = scoreParam(params);
    const match = await loadOwnMatch(matchId, user);
    if (!match) throw failure('Match not found.');
    if (match.get('isRejected') === true) return 'rejected';
    const key = keyOf(match, user);
    // The first submission of a player stands; a repeated one (a killed-match
    // upload after the match was finished) changes nothing.
    if (match.get(`${key}Score`) !== undefined) return matchRecord(match);
    if (!match.get(otherKey(key))) throw failure('Nobody has joined this match yet.');
    if (key === 'player2' && match.get('isWaiting') !== false) throw failure('Accept the challenge before playing it.');

    const update = Parse.Object.extend('Match').createWithoutData(matchId);
    update.set(`${key}Score`, score);
    await update.save(null, MASTER);

    const updated = await loadMatch(matchId);
    if (updated.get('player1Score') !== undefined && updated.get('player2Score') !== undefined) {
      await finishMatch(updated, key);
    } else {
      await notify(updated.get(otherKey(key)), 'MatchScore', updated, `${displayName(user)} has played your match`);
    }
    return matchRecord(await loadMatch(matchId));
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
    if (match.get(field)) throw failure('You have already sent a message in this match.');

    const update = Parse.Object.extend('Match').createWithoutData(matchId);
    update.set(field, { text, time: new Date() });
    await update.save(null, MASTER);
    const updated = await loadMatch(matchId);
    await notify(updated.get(otherKey(keyOf(updated, user))), 'message', updated, `${displayName(user)} sent you a message`);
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

// ---- friends and users ----------------------------------------------------

const friendIds = user => (Array.isArray(user.get('friends')) ? user.get('friends') : []);

// A pattern that matches the text literally. Every ASCII character other
// than a letter, a digit or a blank gets a backslash, which makes it a plain
// character in a PostgreSQL regular expression (a backslash before a letter
// or a digit would be an escape of its own, so those stay bare, as does
// everything beyond ASCII, which has no meaning in a pattern). A backslash
// itself is written as the bracket [\\]: the database adapter reads \Q and
// \E anywhere in a pattern as quoting marks, also after an escaped backslash.
const literalPattern = text =>
  text.replace(/[\x21-\x2f\x3a-\x40\x5b-\x60\x7b-\x7e]/g, c => (c === '\\' ? '[\\\\]' : `\\${c}`));

// Users whose user name or display name holds the text, whatever the case;
// the caller and the caller's friends are left out.
Parse.Cloud.define(
  'searchUser',
  async request => {
    const { user, params } = request;
    const raw = optionalStringParam(params, 'searchQuery', SEARCH_TEXT_MAX);
    // Control characters are dropped and the rest is matched as literal text.
    const text = (raw || '').replace(/\p{C}/gu, '').trim();
    if (!text) return [];
    const literal = literalPattern(text);
    const byUsername = new Parse.Query(Parse.User).matches('username', literal, 'i');
    const byName = new Parse.Query(Parse.User).matches('name', literal, 'i');
    const users = await Parse.Query.or(byUsername, byName)
      .notContainedIn('objectId', [user.id, ...friendIds(user)])
      .ascending('username')
      .limit(SEARCH_LIMIT)
      .find(MASTER);
    return users.map(userRecord);
  },
  signedIn,
);

Parse.Cloud.define(
  'addFriend',
  async request => {
    const { user, params } = request;
    const friendId = objectIdParam(params, 'friendId');
    if (friendId === user.id) throw failure('You cannot add yourself as a friend.');
    try {
      await new Parse.Query(Parse.User).get(friendId, MASTER);
    } catch (error) {
      if (error.code === Parse.Error.OBJECT_NOT_FOUND) throw failure('User not found.');
      throw error;
    }
    const me = Parse.User.createWithoutData(user.id);
    const before = friendIds(await new Parse.Query(Parse.User).get(user.id, MASTER));
    me.addUnique('friends', friendId);
    await me.save(null, MASTER);
    if (!before.includes(friendId)) {
      await notify(Parse.User.createWithoutData(friendId), 'friend', null, `${displayName(user)} has added you as a friend.`);
    }
    return true;
  },
  signedIn,
);

// Without friendId (a social-network friend, who is not on the backend list)
// there is nothing to remove.
Parse.Cloud.define(
  'deleteFriend',
  async request => {
    const { user, params } = request;
    if (params.friendId === undefined || params.friendId === null) return true;
    const friendId = objectIdParam(params, 'friendId');
    const me = Parse.User.createWithoutData(user.id);
    me.remove('friends', friendId);
    await me.save(null, MASTER);
    return true;
  },
  signedIn,
);

// All of the caller's friends, by display name; numberOfUser is the app's
// page size, and the app never asks for a second page.
Parse.Cloud.define(
  'getMyFriends',
  async request => {
    const { user, params } = request;
    if (params.numberOfUser !== undefined && !Number.isInteger(params.numberOfUser)) {
      throw invalid('numberOfUser must be a whole number');
    }
    const me = await new Parse.Query(Parse.User).get(user.id, MASTER);
    const ids = friendIds(me);
    if (!ids.length) return [];
    const friends = await new Parse.Query(Parse.User)
      .containedIn('objectId', ids)
      .ascending('name')
      .addAscending('username')
      .limit(1000)
      .find(MASTER);
    return friends.map(userRecord);
  },
  signedIn,
);

// Ends the caller's session and unbinds the account from this device: the
// installation named by installationId, or, when the device has none
// (Android), the account's device token.
Parse.Cloud.define(
  'signOutUser',
  async request => {
    const { user, params } = request;
    const installationId = optionalStringParam(params, 'installationId', 128) || '';
    const me = await new Parse.Query(Parse.User).get(user.id, MASTER);
    if (installationId) {
      if (me.get('installationId') === installationId) me.unset('installationId');
    } else if (me.get('deviceToken') !== undefined || me.get('userDevice') !== undefined) {
      me.unset('deviceToken');
      me.unset('userDevice');
    }
    if (me.dirty()) await me.save(null, MASTER);

    const token = user.getSessionToken();
    const session = token && (await new Parse.Query(Parse.Session).equalTo('sessionToken', token).first(MASTER));
    if (session) await session.destroy(MASTER);
    return true;
  },
  signedIn,
);

// ---- what clients may write themselves ------------------------------------

// The app writes two fields of a match by REST: the seen marker
// ("<name>viewed" in place of the user's own display name) and, when a
// joined challenge cannot be played on the device, isWaiting true to put it
// back among the waiting challenges. Everything else is the cloud functions'.
Parse.Cloud.beforeSave('Match', request => {
  if (request.master) return;
  const { object: match, original, user } = request;
  const forbidden = message => new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, message);
  if (!user || !original) throw forbidden('Matches are made by the cloud functions.');
  const key = keyOf(original, user);
  if (!key) throw forbidden('Not your match.');
  for (const field of match.dirtyKeys()) {
    const value = match.get(field);
    if (field === 'needToViewResult') {
      const name = user.get('name') || 'Guest';
      const seen = `${name}viewed`;
      const before = original.get(field);
      if (value === seen && (before === name || before === seen)) continue;
      throw forbidden('needToViewResult may only mark your own result as seen.');
    }
    if (field === 'isWaiting') {
      if (value === true && isOpenChallengeFor(original, user)) continue;
      throw forbidden('isWaiting may only put a challenge you accepted back to waiting.');
    }
    throw forbidden(`${field} is kept by the server.`);
  }
});

// Statistics, friend lists and the agent flag are kept by the cloud functions.
Parse.Cloud.beforeSave(Parse.User, request => {
  if (request.master) return;
  const changed = request.object.dirtyKeys();
  for (const field of ['gameStatus', 'friends', 'isAgent']) {
    if (changed.includes(field)) {
      throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, `${field} is kept by the server.`);
    }
  }
});

// An installation is this app's Apple device: the app creates it with
// {deviceType "ios", deviceToken, channels ["push"]}, then writes only the
// badge and the binding pushId, which names the signed-in caller or nobody
// (null), so that no one can bind another account to a device. What
// delivery depends on (the token, the type, the channels) is not changed
// after creation. A device that registers again with its token is a
// creation that Parse turns into an update of the installation it finds by
// that token (the trigger then sees an original without its fields).
const INSTALLATION_CREATION = {
  deviceType: value => value === 'ios',
  deviceToken: value => typeof value === 'string' && /^[0-9A-Za-z]{1,512}$/.test(value),
  channels: value => Array.isArray(value) && value.length === 1 && value[0] === 'push',
};
Parse.Cloud.beforeSave(Parse.Installation, request => {
  if (request.master) return;
  const { object: installation, original, user } = request;
  const forbidden = message => new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, message);
  const creating = !original || !original.createdAt;
  for (const field of installation.dirtyKeys()) {
    const value = installation.get(field);
    if (field === 'badge') {
      if (Number.isInteger(value) && value >= 0 && value <= 10000) continue;
      throw forbidden('badge must be a whole number.');
    }
    if (field === 'pushId') {
      if (value === undefined || value === null || (user && value === user.id)) continue;
      throw forbidden('pushId may only name the signed-in user.');
    }
    if (creating && INSTALLATION_CREATION[field] && INSTALLATION_CREATION[field](value)) continue;
    if (!creating && JSON.stringify(original.get(field)) === JSON.stringify(value)) continue;
    // Parse's own device id, from the request's installation id header.
    if (creating && field === 'installationId' && value === request.installationId) continue;
    throw forbidden(`${field} may not be ${creating ? 'set' : 'changed'} by the app.`);
  }
});
