'use strict';
// The signed-in caller of a request, looked up at every call.
//
// Parse Server keeps each session it has looked up for a few seconds, in the
// process that looked it up, so a session that ended on the other process (a
// sign-out, a deleted account) would still be served meanwhile. Here the
// session cache never keeps a session: it answers each lookup from the
// database, reading the session and its user in one statement, where Parse
// would read the session and then the user. The user is made as Parse makes
// it for a session (as the server reads it, less what no request sees: the
// password hash and the internal fields), and Parse checks the session's
// expiry as it does for one it kept. A token that names no session (or a
// session without its user) is left to Parse's own lookup, which refuses it.
// The rest of the cache (roles) stays as Parse keeps it.

const Config = require('parse-server/lib/Config');
const Auth = require('parse-server/lib/Auth');
const { filterSensitiveData } = require('parse-server/lib/Controllers/DatabaseController');
const { InMemoryCacheAdapter } = require('parse-server/lib/Adapters/Cache/InMemoryCacheAdapter');

const SESSION_USER = `
  SELECT s."expiresAt" AS "sessionExpiresAt", u.* FROM "_Session" s JOIN "_User" u ON u."objectId" = s."user"
  WHERE s."sessionToken" = $1 LIMIT 1`;

// The ACL of a record as Parse answers it, from the columns it is kept in.
function aclOf(readers, writers) {
  const acl = {};
  for (const [entries, right] of [[readers, 'read'], [writers, 'write']]) {
    for (const entry of entries || []) acl[entry] = { ...acl[entry], [right]: true };
  }
  return acl;
}

// The app's configuration, made once: what a lookup needs of it (the
// database, the schema, the social login adapters) lives as long as the
// process, and making it anew at every call costs more than the lookup.
const configs = new Map();
const configOf = appId => configs.get(appId) || configs.set(appId, Config.get(appId)).get(appId);

// The user of the session `sessionToken` as Parse's cache of sessions holds
// it ({...user, className, sessionToken, expiresAt}), or null.
async function lookUpSession(appId, sessionToken) {
  const config = configOf(appId);
  const row = await config.database.adapter._client.oneOrNone(SESSION_USER, [sessionToken]);
  if (!row) return null;
  const { sessionExpiresAt, _rperm, _wperm, ...columns } = row;
  const schemaController = await config.database.loadSchema();
  const schema = await schemaController.getOneSchema('_User', true);
  const master = Auth.master(config);
  const user = config.database.adapter.postgresObjectToParseObject('_User', columns, schema);
  if (_rperm || _wperm) user.ACL = aclOf(_rperm, _wperm);
  filterSensitiveData(true, false, [], master, 'find', schemaController, '_User', undefined, user, config.protectedFieldsOwnerExempt);
  delete user.password;
  if (user.authData) {
    for (const provider of Object.keys(user.authData)) if (user.authData[provider] === null) delete user.authData[provider];
    if (!Object.keys(user.authData).length) delete user.authData;
  }
  await config.authDataManager.runAfterFind({ config, auth: master }, user.authData);
  if (typeof user.objectId !== 'string' || user.objectId.startsWith('role:')) return null;
  return { ...user, className: '_User', sessionToken, expiresAt: sessionExpiresAt ? sessionExpiresAt.toISOString() : undefined };
}

// Parse Server's in-memory cache, whose sessions ("APPID:user:TOKEN") are
// looked up at every call and never kept.
class SessionLookupCache extends InMemoryCacheAdapter {
  constructor(appId, options) {
    super(options);
    this.appId = appId;
    this.sessionKey = `${appId}:user:`;
  }

  get(key) {
    if (!String(key).startsWith(this.sessionKey)) return super.get(key);
    return lookUpSession(this.appId, String(key).slice(this.sessionKey.length));
  }

  put(key, value, ttl) {
    return String(key).startsWith(this.sessionKey) ? Promise.resolve() : super.put(key, value, ttl);
  }
}

module.exports = { SessionLookupCache, lookUpSession };
