'use strict';
// Sending a notification to a user's device. The account names its device in
// two ways: an Apple device by its installation (the user's installationId,
// whose pushId is the user), an Android device by the user's deviceToken
// (userDevice "android"). Both go through the push adapter to the relay.

const Config = require('parse-server/lib/Config');

const MASTER = { useMasterKey: true };

async function sendToDevice(user, data) {
  const installationId = user.get('installationId');
  if (installationId) {
    const where = new Parse.Query(Parse.Installation).equalTo('objectId', installationId).equalTo('pushId', user.id);
    await Parse.Push.send({ where, data }, MASTER);
  }
  const deviceToken = user.get('deviceToken');
  if (user.get('userDevice') === 'android' && typeof deviceToken === 'string' && deviceToken) {
    const adapter = Config.get(Parse.applicationId).pushWorker.adapter;
    await adapter.sendToDevices(data, [{ deviceType: 'android', deviceToken }]);
  }
}

// Sends `data` (alert, badge, sound, custom, ...) to the device the user is
// bound to; resolves once it is handed to the push service.
async function pushToUser(userId, data) {
  await sendToDevice(await new Parse.Query(Parse.User).get(userId, MASTER), data);
}

// The fields of a user that say whether and where a notification goes.
const DEVICE_FIELDS = ['settings', 'installationId', 'deviceToken', 'userDevice'];

// The cloud functions' notifications: sent only while the user's settings
// {notifications} is not false (missing counts as on). A notification is news
// beside the function's own work, so a failure to send it is logged and never
// fails the function. Resolves to whether it was handed to the push service.
// `device`, when the caller has just read the user's DEVICE_FIELDS itself, is
// that user, so that the user is not read again.
async function notifyUser(userId, data, device = null) {
  try {
    const user = device || (await new Parse.Query(Parse.User).get(userId, MASTER));
    const settings = user.get('settings');
    if (settings && typeof settings === 'object' && settings.notifications === false) return false;
    await sendToDevice(user, data);
    return true;
  } catch (error) {
    console.error(`push: ${data && data.custom ? data.custom.condition : 'notification'} for ${userId} not sent: ${error.message}`);
    return false;
  }
}

module.exports = { DEVICE_FIELDS, pushToUser, notifyUser };
