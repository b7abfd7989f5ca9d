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
const { matchRecord, keyOf, otherKey, displayName, playersACL, loadMatch, notify, matchQuery } = require('./records');

const FACEBOOK_USER_NOT_FOUND = 'requested facebook uesr is not Find, Please try again.';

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

module.exports = { isOpenChallengeFor };
