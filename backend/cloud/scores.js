'use strict';
// Scores and messages: a player's score, the end of a match with its results
// and ranking, and the one message each player may send in a match.

const { CATEGORY, MASTER, signedIn, failure, invalid, objectIdParam, optionalStringParam, scoreParam } = require('./params');
const { matchRecord, keyOf, otherKey, displayName, loadMatch, loadOwnMatch, claim, notify } = require('./records');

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
