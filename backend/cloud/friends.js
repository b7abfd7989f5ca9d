'use strict';
// Friends and users: the search for users, the friend list, and signing out.

const { MASTER, signedIn, failure, invalid, objectIdParam, optionalStringParam } = require('./params');
const { checkpoint } = require('./checkpoints');
const { database, userRecord, nameInSentence, notify, endAsRejected, sessionHash } = require('./records');

const SEARCH_LIMIT = 20;
const SEARCH_TEXT_MAX = 1000;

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
    // The friend list as stored now, not as the session's cached user had it.
    const me = await new Parse.Query(Parse.User).get(user.id, MASTER);
    const users = await Parse.Query.or(byUsername, byName)
      .notContainedIn('objectId', [user.id, ...friendIds(me)])
      .ascending('username')
      .limit(SEARCH_LIMIT)
      .find(MASTER);
    return users.map(userRecord);
  },
  signedIn,
);

// A user hears once that another added them, however often that one adds
// and removes them again: the first notice of the pair is recorded, and a
// record already there (a unique pair) means the push went out before.
async function firstFriendNotice(from, to) {
  const notice = new (Parse.Object.extend('FriendNotice'))({ from, to });
  try {
    await notice.save(null, MASTER);
    return true;
  } catch (error) {
    if (error.code === Parse.Error.DUPLICATE_VALUE) return false;
    throw error;
  }
}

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
    // Added, and the friend told, only by the call that finds the friend not
    // on the list yet: the check and the write are one statement.
    const added = await database().result(
      `UPDATE "_User" SET "friends" = COALESCE("friends", '[]'::jsonb) || jsonb_build_array($2::text), "updatedAt" = $3
       WHERE "objectId" = $1 AND NOT COALESCE("friends", '[]'::jsonb) @> jsonb_build_array($2::text)`,
      [user.id, friendId, new Date()],
    );
    if (added.rowCount && (await firstFriendNotice(user.id, friendId))) {
      await notify(Parse.User.createWithoutData(friendId), 'friend', null, `${nameInSentence(user)} has added you as a friend.`);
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
// installation named by installationId (which stops naming the account),
// or, when the device has none (Android), the account's device token, but
// only when this session bound it: an account that moved to another phone
// keeps that phone's binding when the old one signs out.
Parse.Cloud.define(
  'signOutUser',
  async request => {
    const { user, params } = request;
    const installationId = optionalStringParam(params, 'installationId', 128) || '';
    const me = await new Parse.Query(Parse.User).get(user.id, MASTER);
    const token = user.getSessionToken();
    if (installationId) {
      if (me.get('installationId') === installationId) me.unset('installationId');
      const device = await new Parse.Query(Parse.Installation).equalTo('objectId', installationId).equalTo('pushId', user.id).first(MASTER);
      if (device) await device.save({ pushId: null }, MASTER);
    } else if (me.get('deviceToken') !== undefined || me.get('userDevice') !== undefined) {
      const boundBy = me.get('deviceTokenSession');
      if (boundBy === undefined || boundBy === sessionHash(token)) {
        me.unset('deviceToken');
        me.unset('userDevice');
        me.unset('deviceTokenSession');
      }
    }
    if (me.dirty()) await me.save(null, MASTER);

    const session = token && (await new Parse.Query(Parse.Session).equalTo('sessionToken', token).first(MASTER));
    if (session) await session.destroy(MASTER);
    return true;
  },
  signedIn,
);

// A deleted account's matches end with it: its waiting random match goes, and
// every match it left unfinished ends as rejected for its opponent.
Parse.Cloud.afterDelete(Parse.User, async request => {
  const userId = request.object.id;
  await checkpoint('account-gone');
  await database().tx('account-gone', async t => {
    await t.none('DELETE FROM "Match" WHERE "player1" = $1 AND "player2" IS NULL', [userId]);
    await endAsRejected(t, '"player1" = $1 OR "player2" = $1', [userId]);
  });
});
