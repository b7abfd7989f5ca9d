'use strict';
// What clients may write themselves, by REST, past the cloud functions.

const { MASTER, invalid } = require('./params');
const { keyOf, sessionHash } = require('./records');
const { isOpenChallengeFor, putBackToWaiting } = require('./challenges');

const forbidden = message => new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, message);

// The app writes two fields of a match by REST: the seen marker
// ("<name>viewed" in place of the user's own display name) and, when a
// joined challenge cannot be played on the device, isWaiting true to put it
// back among the waiting challenges. Everything else is the cloud functions'.
Parse.Cloud.beforeSave('Match', async request => {
  if (request.master) return;
  const { object: match, original, user } = request;
  if (!user || !original) throw forbidden('Matches are made by the cloud functions.');
  const key = keyOf(original, user);
  if (!key) throw forbidden('Not your match.');
  let puttingBack = false;
  for (const field of match.dirtyKeys()) {
    const value = match.get(field);
    if (field === 'needToViewResult') {
      const name = user.get('name') || 'Guest';
      const seen = `${name}viewed`;
      const before = original.get(field);
      // The name alone does not say whose result it is: a player may take the
      // opponent's display name. The end of the match keeps the key.
      const unseenBy = original.get('resultUnseenBy');
      const own = unseenBy === undefined || unseenBy === key;
      if (own && value === seen && (before === name || before === seen)) continue;
      throw forbidden('needToViewResult may only mark your own result as seen.');
    }
    if (field === 'isWaiting') {
      puttingBack = value === true && isOpenChallengeFor(original, user);
      if (puttingBack) continue;
      throw forbidden('isWaiting may only put a challenge you accepted back to waiting.');
    }
    throw forbidden(`${field} is kept by the server.`);
  }
  // Checked again as the match is now, in the write itself: a score or an
  // end that landed since the check above wins over the put back.
  if (puttingBack && !(await putBackToWaiting(match.id, user.id))) {
    throw forbidden('isWaiting may only put a challenge you accepted back to waiting.');
  }
});

// What a client writes of its own user record, each with a limit: the
// fields the app writes (sign-up, profile, settings, the device binding).
// Statistics, friend lists, the agent flag and the record of which session
// bound the device are the server's; the social id is the verified social
// login's. Each value is checked as it will be stored.
const text = max => value => typeof value === 'string' && value.length <= max;
const orNull = check => value => value === null || value === undefined || check(value);
const IMAGE_FIELDS = { userType: text(16), name: text(256), url: text(2048) };
const USER_FIELDS = {
  username: text(64),
  email: text(254),
  name: text(1000),
  photoTag: value => Number.isInteger(value) && value >= -1 && value <= 100,
  image: value =>
    value !== null &&
    typeof value === 'object' &&
    !Array.isArray(value) &&
    Object.entries(value).every(([field, v]) => IMAGE_FIELDS[field] && IMAGE_FIELDS[field](v)),
  settings: value =>
    value !== null && typeof value === 'object' && !Array.isArray(value) && JSON.stringify(value).length <= 1024,
  installationId: orNull(text(64)),
  userDevice: orNull(value => value === 'android'),
  deviceToken: orNull(text(512)),
};
const SERVER_USER_FIELDS = ['gameStatus', 'friends', 'isAgent', 'deviceTokenSession'];

Parse.Cloud.beforeSave(Parse.User, request => {
  if (request.master) {
    // Written by the server, a social id still belongs to one account alone.
    return;
  }
  const { object: user } = request;
  for (const field of user.dirtyKeys()) {
    if (SERVER_USER_FIELDS.includes(field)) throw forbidden(`${field} is kept by the server.`);
    const value = user.get(field);
    if (field === 'facebook_id') {
      // Only the social login that Parse has just verified names its own id.
      const verified = ((user.get('authData') || {}).facebook || {}).id;
      if (typeof value === 'string' && value === verified) continue;
      throw forbidden('facebook_id is set by the social login.');
    }
    if (USER_FIELDS[field] && !USER_FIELDS[field](value)) throw invalid(`${field} is too long or not of its kind.`);
  }
  // The session that binds an Android device is the one whose sign-out
  // unbinds it (signOutUser).
  if (user.dirtyKeys().includes('deviceToken')) {
    const token = request.user && request.user.getSessionToken();
    if (user.get('deviceToken') && token) user.set('deviceTokenSession', sessionHash(token));
    else user.unset('deviceTokenSession');
  }
});

// An anonymous client reads players by their ids (the ranking's include),
// never the whole list of accounts page by page; what anyone but the owner
// reads of a user is cut to what the app shows by protectedFields.
Parse.Cloud.beforeFind(Parse.User, request => {
  if (request.master || request.user) return;
  const where = request.query.toJSON().where || {};
  const id = where.objectId;
  const byIds =
    typeof id === 'string' ||
    (id !== null && typeof id === 'object' && Object.keys(id).length === 1 && Array.isArray(id.$in) && id.$in.length <= 1000);
  if (!byIds || Object.keys(where).length !== 1) throw forbidden('Players are read by their ids.');
});

// Ranking pages are read by skipping: players with equal totals keep one
// order from page to page, that of their records' ids.
Parse.Cloud.beforeFind('UserRank', request => {
  const order = request.query._order || [];
  if (order.length && !order.some(key => key.replace(/^-/, '') === 'objectId')) request.query.addAscending('objectId');
});

// Uploads are pictures of signed-in users: PNG or JPEG by their first bytes.
const PICTURE_SIGNATURES = [Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.from([0xff, 0xd8, 0xff])];
Parse.Cloud.beforeSave(Parse.File, request => {
  if (request.master) return;
  if (!request.user) throw forbidden('Files are uploaded by signed-in users.');
  const data = request.file && request.file._data;
  const head = typeof data === 'string' ? Buffer.from(data.slice(0, 16), 'base64') : Buffer.alloc(0);
  if (!PICTURE_SIGNATURES.some(signature => head.subarray(0, signature.length).equals(signature))) {
    throw new Parse.Error(Parse.Error.FILE_SAVE_ERROR, 'Only PNG and JPEG pictures are uploaded.');
  }
});

// An installation is this app's Apple device: the app creates it with
// {deviceType "ios", deviceToken, channels ["push"]}, then writes only the
// badge and the binding pushId. What delivery depends on (the token, the
// type, the channels) is not changed after creation. Only the device's own
// session binds or unbinds it: a binding names the signed-in caller and
// comes with the installation's id and its device token, which the device
// alone holds together; an unbinding comes with both too (a sign-out whose
// session had already ended), or from the account it names (signOutUser
// unbinds on the server). A device that registers again with
// its token is a creation that Parse turns into an update of the
// installation it finds by that token; such a registration binds nothing,
// and its trigger sees no stored fields, so the stored installation is read.
const INSTALLATION_CREATION = {
  deviceType: value => value === 'ios',
  deviceToken: value => typeof value === 'string' && /^[0-9A-Za-z]{1,512}$/.test(value),
  channels: value => Array.isArray(value) && value.length === 1 && value[0] === 'push',
};
Parse.Cloud.beforeSave(Parse.Installation, async request => {
  if (request.master) return;
  const { object: installation, original, user } = request;
  const stored = installation.id ? await new Parse.Query(Parse.Installation).get(installation.id, MASTER).catch(() => null) : null;
  const creating = !stored;
  const changed = installation.dirtyKeys();
  for (const field of changed) {
    const value = installation.get(field);
    if (field === 'badge') {
      if (Number.isInteger(value) && value >= 0 && value <= 10000) continue;
      throw forbidden('badge must be a whole number.');
    }
    if (field === 'pushId') {
      const bound = (stored && stored.get('pushId')) || null;
      const wanted = value === undefined ? null : value;
      if (wanted === bound) continue;
      if (!stored || !original || !original.createdAt) throw forbidden('A registration binds no account.');
      const showsToken = changed.includes('deviceToken') && installation.get('deviceToken') === stored.get('deviceToken');
      if (wanted === null && (showsToken || (user && user.id === bound))) continue;
      if (user && wanted === user.id && showsToken) continue;
      throw forbidden('Only the device\'s own session binds or unbinds it.');
    }
    if (creating && INSTALLATION_CREATION[field] && INSTALLATION_CREATION[field](value)) continue;
    if (!creating && JSON.stringify(stored.get(field)) === JSON.stringify(value)) continue;
    // Parse's own device id, from the request's installation id header.
    if (creating && field === 'installationId' && value === request.installationId) continue;
    throw forbidden(`${field} may not be ${creating ? 'set' : 'changed'} by the app.`);
  }
});
