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

const { CHAPTERS, wordsInChapter } = require('./numbering');

const CATEGORY = 'Vocabulary';
const PAGE_SIZE = 10;
const MAX_SCORE = 140;
const MAX_TEXT = 500;
const SEARCH_LIMIT = 20;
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

// Page n (numberOfRecords = 10 n) holds the records after the first 10 (n - 1).
// The received challenges and the their-turn list run oldest first, so that
// records added while a user pages through them come at the end and no
// record is sent twice; the history runs newest first.
async function page(query, numberOfRecords, newestFirst) {
  query.include(['player1', 'player2']);
  if (newestFirst) query.descending('createdAt').addDescending('objectId');
  else query.ascending('createdAt').addAscending('objectId');
  query.skip(Math.max(0, numberOfRecords - PAGE_SIZE)).limit(PAGE_SIZE);
  const matches = await query.find(MASTER);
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
  request => page(challengesReceivedQuery(request.user), pageParam(request.params), false),
  signedIn,
);

Parse.Cloud.define('getTheirTurn', request => page(theirTurnQuery(request.user), pageParam(request.params), false), signedIn);

Parse.Cloud.define(
  'getHistoryMatches',
  request => page(historyQuery(request.user), pageParam(request.params), true),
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
    if (open) return 'reminderSend';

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
    return true;
  },
  signedIn,
);

Parse.Cloud.define(
  'joinChallengeMatch',
  async request => {
    const match = await loadMatch(objectIdParam(request.params, 'matchId'));
    if (!isOpenChallengeFor(match, request.user)) throw failure('This challenge is not open to you.');
    if (match.get('isWaiting') !== false) {
      match.set('isWaiting', false);
      await match.save(null, MASTER);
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

Parse.Cloud.define(
  'joinRandomNewGame',
  async request => {
    const { user, params } = request;
    const categoryName = categoryParam(params);
    const chapter = chapterParam(params);
    const data = wordPositionsParam(params, chapter);

    // A search that ended before its reply came leaves a waiting match of the
    // caller behind; it goes before the caller waits again.
    const leftOver = await matchQuery()
      .equalTo('player1', user)
      .equalTo('matchType', 'random')
      .equalTo('isWaiting', true)
      .doesNotExist('player2')
      .find(MASTER);
    for (const match of leftOver) await withdraw(match);

    // Join the longest-waiting match of another player. Two joiners racing
    // for one match are told apart by the claim; the loser tries the next.
    for (let round = 0; round < 5; round++) {
      const candidates = await matchQuery()
        .equalTo('matchType', 'random')
        .equalTo('categoryName', categoryName)
        .equalTo('isWaiting', true)
        .equalTo('joinCount', 0)
        .doesNotExist('player2')
        .notEqualTo('player1', user)
        .ascending('createdAt')
        .limit(5)
        .find(MASTER);
      if (!candidates.length) break;
      for (const candidate of candidates) {
        if (!(await claim(candidate.id, 'joinCount'))) continue;
        const acl = candidate.getACL() || new Parse.ACL();
        acl.setReadAccess(user.id, true);
        acl.setWriteAccess(user.id, true);
        candidate.set({ player2: user, isWaiting: false });
        candidate.setACL(acl);
        try {
          await candidate.save(null, MASTER);
        } catch (error) {
          // Its owner withdrew it after waiting too long for this join.
          if (error.code === Parse.Error.OBJECT_NOT_FOUND) continue;
          throw error;
        }
        return matchRecord(await loadMatch(candidate.id));
      }
    }

    const match = new (Parse.Object.extend('Match'))({
      player1: user,
      categoryName,
      matchType: 'random',
      matchChapterNo: chapter,
      matchData: data,
      isWaiting: true,
      isCurrent: 'true',
      isRejected: false,
      matchMessage: {},
      joinCount: 0,
      finishCount: 0,
    });
    match.setACL(playersACL(user));
    await match.save(null, MASTER);
    return matchRecord(await loadMatch(match.id));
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
    return matchRecord(await loadMatch(matchId));
  },
  signedIn,
);

Parse.Cloud.afterFind('Match', request =>
  request.objects.map(match => {
    const messages = {};
    for (const field of ['player1Message', 'player2Message']) if (match.get(field)) messages[field] = match.get(field);
    if (Object.keys(messages).length) match.set('matchMessage', { ...(match.get('matchMessage') || {}), ...messages });
    return match;
  }),
);

// ---- friends and users ----------------------------------------------------

const friendIds = user => (Array.isArray(user.get('friends')) ? user.get('friends') : []);

// Users whose user name or display name holds the text, whatever the case;
// the caller and the caller's friends are left out.
Parse.Cloud.define(
  'searchUser',
  async request => {
    const { user, params } = request;
    const raw = optionalStringParam(params, 'searchQuery', 100);
    // Control characters are dropped and the rest is matched as literal text.
    const text = (raw || '').replace(/\p{C}/gu, '').trim();
    if (!text) return [];
    const literal = `\\Q${text}\\E`;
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
    me.addUnique('friends', friendId);
    await me.save(null, MASTER);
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
