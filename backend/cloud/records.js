'use strict';
// Users and matches as the functions send them, the loading of a match and
// the claims on its steps, and the notifications about a match.
//
// Match records (class Match): player1 created the match (the challenger, or
// the player whose waiting random match was joined), player2 is the
// challenged friend or the joiner. isCurrent is the text "false" once both
// scores are in; gameStatus then names the winner's key ("player1",
// "player2") or "tie"; needToViewResult holds the display name of the player
// who submitted first, the one with a result still to see.

const crypto = require('crypto');
const Config = require('parse-server/lib/Config');
const { notifyUser } = require('./push');
const { CATEGORY, MASTER } = require('./params');

const USER_RECORD_FIELDS = ['username', 'name', 'image', 'photoTag', 'isAgent', 'gameStatus'];
const MATCH_FIELDS = [
  'categoryName', 'matchChapterNo', 'matchData', 'player1Score', 'player2Score', 'isWaiting',
  'isCurrent', 'gameStatus', 'needToViewResult', 'matchMessage',
];

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
// The PostgreSQL client (pg-promise) of the database adapter, for the steps
// that must be one transaction.
const database = () => Config.get(Parse.applicationId).database.adapter._client;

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
// A name set into a notification's sentence, isolated from the sentence's direction: an
// Urdu name at its start would otherwise lay the whole English line out right to left.
const nameInSentence = user => `\u2068${displayName(user)}\u2069`;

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

// Tells a user of news about a match (or, without a match, about a friend);
// `device` as notifyUser takes it. The payload carries what the app's routing
// reads: the condition, the match's id and category, and the challenge text
// of the match.
async function notify(recipient, condition, match, alert, device = null) {
  if (!recipient) return;
  const custom = { condition, categoryName: CATEGORY };
  if (match) {
    const challenge = (match.get('matchMessage') || {}).challenge;
    custom.matchId = match.id;
    custom.matchMessage = { challenge: typeof challenge === 'string' ? challenge : '' };
  }
  await notifyUser(recipient.id, { alert, sound: 'default', custom }, device);
}

// Ends the unfinished matches picked by `where` (a condition on "Match" with
// the parameters `values`) as rejected: so end the matches of a deleted
// account, whose opponents' setMyScore then answers "rejected" and which
// leave every list. `t` is the database or a transaction.
async function endAsRejected(t, where, values) {
  await t.none(
    `UPDATE "Match" SET "isRejected" = true, "isWaiting" = false, "isCurrent" = 'false',
       "updatedAt" = date_trunc('milliseconds', now())
     WHERE (${where}) AND "isCurrent" IS DISTINCT FROM 'false' AND "isRejected" IS NOT TRUE`,
    values,
  );
}

// A session as the server keeps it beside what it did (the device binding
// it made): a hash, not the token itself.
const sessionHash = token => crypto.createHash('sha256').update(String(token)).digest('hex');

function matchQuery() {
  return new Parse.Query('Match');
}

module.exports = {
  USER_RECORD_FIELDS,
  database,
  sleep,
  userRecord,
  matchRecord,
  keyOf,
  otherKey,
  displayName,
  nameInSentence,
  loadMatch,
  loadOwnMatch,
  claim,
  notify,
  endAsRejected,
  matchQuery,
  sessionHash,
};
