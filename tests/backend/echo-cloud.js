'use strict';
// Test-only cloud code, loaded when the backend starts with
// VARNELLE_EXTRA_CLOUD naming this file (scripts/test-backend does).
//
// testEcho answers with what reached the server: the parameters, the caller
// (user id, or null without a valid session token), the installation id, and
// the request headers that tell a client's requests apart. Secrets are never
// echoed (a reply may end up in a log): for the REST key, the session token
// and the master key it says only whether the header was sent.

const ECHOED_HEADERS = ['content-type', 'x-parse-application-id', 'x-parse-installation-id', 'user-agent'];

Parse.Cloud.define('testEcho', request => {
  const headers = request.headers || {};
  const echoed = {};
  for (const name of ECHOED_HEADERS) if (headers[name] !== undefined) echoed[name] = headers[name];
  return {
    params: request.params,
    userId: request.user ? request.user.id : null,
    master: Boolean(request.master),
    installationId: request.installationId || null,
    headers: echoed,
    sent: {
      restApiKey: headers['x-parse-rest-api-key'] !== undefined,
      sessionToken: headers['x-parse-session-token'] !== undefined,
      masterKey: headers['x-parse-master-key'] !== undefined,
    },
  };
});

// testPush sends {data} to the device of the user {userId}, as the cloud
// functions send their notifications; master key only.
Parse.Cloud.define('testPush', async request => {
  if (!request.master) throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, 'testPush needs the master key');
  const { userId, data } = request.params;
  await require('../../backend/cloud/push.js').pushToUser(userId, data);
  return true;
});

// VARNELLE_TEST_PAUSE "STEP:MS" holds every call that reaches the checkpoint
// STEP for MS milliseconds, after printing "paused at STEP" on the server's
// output, so that a test can kill the server or cut its database there.
// Only tests that start a server of their own set it.
const pause = process.env.VARNELLE_TEST_PAUSE;
if (pause) {
  const [step, ms] = pause.split(':');
  require('../../backend/cloud/checkpoints.js').hooks.reached = async name => {
    if (name !== step) return;
    console.log(`paused at ${name}`);
    await new Promise(resolve => setTimeout(resolve, Number(ms) || 60000));
  };
}

// testAgeMatch moves the creation time of the match {matchId} back by
// {seconds}, as if it had been made that long ago (a waiting match whose
// search ended long since); master key only.
Parse.Cloud.define('testAgeMatch', async request => {
  if (!request.master) throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, 'testAgeMatch needs the master key');
  const { matchId, seconds } = request.params;
  if (typeof matchId !== 'string' || !Number.isFinite(seconds)) throw new Parse.Error(Parse.Error.VALIDATION_ERROR, 'matchId, seconds');
  const Config = require('../../backend/node_modules/parse-server/lib/Config');
  const database = Config.get(Parse.applicationId).database.adapter._client;
  const aged = await database.result(
    `UPDATE "Match" SET "createdAt" = "createdAt" - make_interval(secs => $2) WHERE "objectId" = $1`,
    [matchId, seconds],
  );
  return aged.rowCount === 1;
});

// testSessionUser answers, for the session {sessionToken}, the caller that a
// request with it is served as (backend/sessions.js) beside the caller Parse
// Server's own lookup makes of it; master key only.
Parse.Cloud.define('testSessionUser', async request => {
  if (!request.master) throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, 'testSessionUser needs the master key');
  const { sessionToken } = request.params;
  const Config = require('../../backend/node_modules/parse-server/lib/Config');
  const Auth = require('../../backend/node_modules/parse-server/lib/Auth');
  const { lookUpSession } = require('../../backend/sessions');
  const config = Config.get(Parse.applicationId);
  const keepsNothing = { get: async () => null, put: async () => {}, del: async () => {} };
  const parse = await Auth.getAuthForSessionToken({ config, sessionToken, cacheController: { user: keepsNothing, role: keepsNothing } });
  const { expiresAt, ...served } = (await lookUpSession(Parse.applicationId, sessionToken)) || {};
  return { served: Parse.Object.fromJSON(served).toJSON(), parse: parse.user.toJSON(), expiresAt: expiresAt || null };
});
