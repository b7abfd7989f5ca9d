'use strict';
// What clients may write themselves, by REST, past the cloud functions.

const { keyOf } = require('./records');
const { isOpenChallengeFor, putBackToWaiting } = require('./challenges');

// The app writes two fields of a match by REST: the seen marker
// ("<name>viewed" in place of the user's own display name) and, when a
// joined challenge cannot be played on the device, isWaiting true to put it
// back among the waiting challenges. Everything else is the cloud functions'.
Parse.Cloud.beforeSave('Match', async request => {
  if (request.master) return;
  const { object: match, original, user } = request;
  const forbidden = message => new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, message);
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
      if (value === seen && (before === name || before === seen)) continue;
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
