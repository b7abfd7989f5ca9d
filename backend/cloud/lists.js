'use strict';
// The match lists (received challenges, their turn, history), their counts,
// and a single match.

const { PAGE_SIZE, MASTER, signedIn, objectIdParam, pageParam } = require('./params');
const { matchRecord, otherKey, displayName, loadOwnMatch, matchQuery } = require('./records');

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
