'use strict';
// Sending a notification to a user's device. The account names its device in
// two ways: an Apple device by its installation (the user's installationId,
// whose pushId is the user), an Android device by the user's deviceToken
// (userDevice "android"). Both go through the push adapter to the relay.

const Config = require('parse-server/lib/Config');

const MASTER = { useMasterKey: true };

// Sends `data` (alert, badge, sound, custom, ...) to the device the user is
// bound to; resolves once it is handed to the push service.
async function pushToUser(userId, data) {
  const user = await new Parse.Query(Parse.User).get(userId, MASTER);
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

module.exports = { pushToUser };
