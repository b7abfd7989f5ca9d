'use strict';
// Development and test backend: Parse Server on PostgreSQL, bound to loopback.
//
// Started by scripts/backend-start, which prepares the run folder named by
// VARNELLE_RUN_DIR:
//   master.key          the master key of this run (mode 600, made anew at each start)
//   postgres.password   the database password of this run (mode 600)
//   backend.json        what tests need to reach this run (no secrets)
//   push-relay.key      the push relay's key (scripts/push-relay-start makes it)
//   mail/               the mails Parse Server sends (password resets), one file each
// The application id and the REST key come from config/varnelle.json, the
// same values the app carries. VARNELLE_EXTRA_CLOUD may name one more cloud
// code file to load after cloud/main.js (tests use it for test-only functions).
// VARNELLE_SEARCH_WINDOW_SECONDS (default 15) is how long a waiting random
// match may be joined: the app's 10-second search countdown and a margin.
// Pushes go to the push relay and social logins are checked against the
// social-network sandbox, both on loopback at the ports of the configuration
// (pushRelay.port, socialSandbox.port; VARNELLE_PUSH_RELAY_PORT and
// VARNELLE_SOCIAL_PORT override them).

const fs = require('fs');
const path = require('path');
const express = require('express');
const { ParseServer } = require('parse-server');
const FSFilesAdapter = require('@parse/fs-files-adapter');
const { setupSchema, protectedFields } = require('./schema');
const { RelayPushAdapter } = require('./push-adapter');
const { createFacebookSandboxAuth } = require('./facebook-sandbox-auth');
const { createMailSink } = require('./mail-sink');

function fail(message) {
  console.error(`backend: ${message}`);
  process.exit(1);
}

const runDir = process.env.VARNELLE_RUN_DIR;
if (!runDir || !path.isAbsolute(runDir)) fail('VARNELLE_RUN_DIR must name the run folder by an absolute path');

const configPath = process.env.VARNELLE_CONFIG || path.join(__dirname, '..', 'config', 'varnelle.json');
const config = JSON.parse(fs.readFileSync(configPath, 'utf8'));
const backend = config.backend || {};
const port = Number(process.env.VARNELLE_BACKEND_PORT || backend.port);
const pgPort = Number(process.env.VARNELLE_POSTGRES_PORT || (config.postgres || {}).port);
if (!backend.applicationId || !backend.restApiKey) fail(`${configPath} lacks backend.applicationId or backend.restApiKey`);
if (!Number.isInteger(port) || !Number.isInteger(pgPort)) fail('backend.port and postgres.port must be whole numbers');
const relayPort = Number(process.env.VARNELLE_PUSH_RELAY_PORT || (config.pushRelay || {}).port);
const socialPort = Number(process.env.VARNELLE_SOCIAL_PORT || (config.socialSandbox || {}).port);
if (!Number.isInteger(relayPort) || !Number.isInteger(socialPort)) fail('pushRelay.port and socialSandbox.port must be whole numbers');
if (!(config.facebook || {}).appId) fail(`${configPath} lacks facebook.appId`);

const readSecret = name => fs.readFileSync(path.join(runDir, name), 'utf8').trim();
const masterKey = readSecret('master.key');
const pgPassword = readSecret('postgres.password');
if (masterKey.length < 32) fail('master.key is too short');

const extraCloud = process.env.VARNELLE_EXTRA_CLOUD ? path.resolve(process.env.VARNELLE_EXTRA_CLOUD) : null;
const serverURL = `http://127.0.0.1:${port}/parse`;
const databaseURI = `postgres://varnelle:${encodeURIComponent(pgPassword)}@127.0.0.1:${pgPort}/varnelle`;

// Uploaded files and Parse's own log files live in the run folder.
process.chdir(runDir);

// The app writes a user's picture as an image record {__type: "Object",
// userType, name, url}. Parse Server refuses a __type it does not know, so
// on the user routes such a record loses its __type marker and is kept as a
// plain object with the other three fields (the app reads only name and url).
const userRoute = /^\/parse\/(users|classes\/_User)(\/|$)/;
const parseJson = express.json({ type: req => !req.is('multipart/form-data'), limit: '20mb' });
function acceptImageRecords(req, res, next) {
  if ((req.method !== 'POST' && req.method !== 'PUT') || !userRoute.test(req.path)) return next();
  parseJson(req, res, error => {
    if (error) return res.status(400).json({ code: Parse.Error.INVALID_JSON, error: 'Invalid JSON' });
    if (req.body && typeof req.body === 'object') {
      for (const value of Object.values(req.body)) {
        if (value && typeof value === 'object' && value.__type === 'Object' && !value.className) delete value.__type;
      }
    }
    next();
  });
}

async function main() {
  const server = await ParseServer.startApp({
    appId: backend.applicationId,
    restAPIKey: backend.restApiKey,
    masterKey,
    masterKeyIps: ['127.0.0.1', '::1'],
    databaseURI,
    filesAdapter: new FSFilesAdapter(),
    fileUpload: { enableForPublic: true, enableForAnonymousUser: true, enableForAuthenticatedUser: true },
    serverURL,
    publicServerURL: serverURL,
    appName: (config.app || {}).name || 'Varnelle',
    emailAdapter: createMailSink(path.join(runDir, 'mail')),
    push: {
      adapter: new RelayPushAdapter({ relayURL: `http://127.0.0.1:${relayPort}`, keyFile: path.join(runDir, 'push-relay.key') }),
    },
    auth: {
      facebook: { module: createFacebookSandboxAuth({ graphURL: `http://127.0.0.1:${socialPort}`, appId: config.facebook.appId }) },
    },
    host: '127.0.0.1',
    port,
    mountPath: '/parse',
    middleware: acceptImageRecords,
    logsFolder: path.join(runDir, 'parse-logs'),
    // Trigger logs carry whole objects, a social login's access token among
    // them; they are kept below the logged level.
    logLevels: { triggerBeforeSuccess: 'verbose', triggerBeforeError: 'verbose', triggerAfter: 'verbose' },
    // Players and friends are shown to each other (names and pictures); what
    // only the owner may read is listed in protectedFields.
    enforcePrivateUsers: false,
    protectedFields,
    allowClientClassCreation: false,
    cloud: async () => {
      await setupSchema(backend.applicationId);
      require('./cloud/main.js');
      if (extraCloud) require(extraCloud);
    },
  });

  const stop = () => {
    server.handleShutdown().finally(() => process.exit(0));
    setTimeout(() => process.exit(0), 5000).unref();
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main().catch(error => fail(error && error.stack ? error.stack : String(error)));
