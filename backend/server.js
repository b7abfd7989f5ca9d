'use strict';
// Development and test backend: Parse Server on PostgreSQL, bound to loopback.
//
// Started by scripts/backend-start, which prepares the run folder named by
// VARNELLE_RUN_DIR:
//   master.key          the master key of this run (mode 600, made anew at each start)
//   postgres.password   the database password of this run (mode 600)
//   postgres.dir        the database cluster's folder, which holds its socket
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
// Sign-in, sign-up, password reset and file uploads are limited per client
// address by backend.rateLimit of the configuration (requests per
// windowSeconds); VARNELLE_RATE_LIMITS may name a JSON file of the same shape
// that replaces it (the tests and benchmarks run with their own, generous one).

const fs = require('fs');
const path = require('path');
const express = require('express');
const { ParseServer } = require('parse-server');
const FSFilesAdapter = require('@parse/fs-files-adapter');
const { setupSchema, protectedFields } = require('./schema');
const { RelayPushAdapter } = require('./push-adapter');
const { createFacebookSandboxAuth } = require('./facebook-sandbox-auth');
const { createMailSink } = require('./mail-sink');
const { SessionLookupCache } = require('./sessions');

function fail(message) {
  console.error(`backend: ${message}`);
  process.exit(1);
}

const runDir = process.env.VARNELLE_RUN_DIR;
if (!runDir || !path.isAbsolute(runDir)) fail('VARNELLE_RUN_DIR must name the run folder by an absolute path');

// Read as every script reads it: an address that disagrees with its port is refused.
const sharedConfig = require('../scripts/config');
const configPath = sharedConfig.configFile();
let config;
try {
  config = sharedConfig.load(configPath);
} catch (e) {
  if (!(e instanceof sharedConfig.ConfigError)) throw e;
  fail(e.message);
}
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
// scripts/backend-start names the cluster's folder, where its socket is
// (unless the folder's path is too long for a socket's, when PostgreSQL
// listens on TCP alone).
const pgSocketDir = readSecret('postgres.dir');
const pgSocket = fs.existsSync(path.join(pgSocketDir, `.s.PGSQL.${pgPort}`));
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
const userRoute = /^\/parse\/(users|classes\/_User)(\/|$)/i;
// The largest request the app sends is a sign-up or a social login, well
// under 10 KB; 64 KB leaves room and no more. Files are uploads of their own,
// limited by maxUploadSize.
const JSON_BODY_LIMIT = '64kb';
const FILE_LIMIT = '2mb'; // the app uploads a 720 x 720 PNG or JPEG picture
const fileRoute = /^\/parse\/files(\/|$)/i;
// A path as Parse routes it: repeated slashes are one.
const routeOf = url => String(url).replace(/\?.*$/, '').replace(/\/{2,}/g, '/');
const parseJson = express.json({ type: req => !req.is('multipart/form-data'), limit: JSON_BODY_LIMIT });
const parseMasterJson = express.json({ type: req => !req.is('multipart/form-data'), limit: FILE_LIMIT });

// Reads a JSON body under the limit before Parse Server would read it (up to
// maxUploadSize), and on the user routes lets image records through. Forms
// (the password-reset page) and file uploads go on to Parse's own parsers.
function readBody(req, res, next) {
  if (req.method !== 'POST' && req.method !== 'PUT' && req.method !== 'DELETE') return next();
  if (fileRoute.test(routeOf(req.path)) || req.is('application/x-www-form-urlencoded')) return next();
  // The server's own tools (with the master key, which Parse checks) are no clients of the app.
  const parse = req.get('X-Parse-Master-Key') ? parseMasterJson : parseJson;
  parse(req, res, error => {
    if (error) {
      const tooLarge = error.type === 'entity.too.large';
      return res.status(tooLarge ? 413 : 400).json({ code: Parse.Error.INVALID_JSON, error: tooLarge ? 'Request body too large' : 'Invalid JSON' });
    }
    if (createsSession(req)) {
      return res.status(400).json({ code: Parse.Error.OPERATION_FORBIDDEN, error: 'Sessions are made by signing up or in.' });
    }
    if (userRoute.test(routeOf(req.path)) && req.body && typeof req.body === 'object') {
      for (const value of Object.values(req.body)) {
        if (value && typeof value === 'object' && value.__type === 'Object' && !value.className) delete value.__type;
      }
    }
    next();
  });
}

// POST sessions would make a session with any fields the client adds, and
// Parse writes it with the server's rights (no class-level permission holds
// there, and no trigger runs on sessions). The app's sessions come from
// sign-up and sign-in alone, so a client may not make one, also not inside a
// batch. A master key request goes on to Parse, which checks the key.
const sessionsRoute = /^(\/parse)?\/sessions\/?$/i;
function createsSession(req) {
  if (req.get('X-Parse-Master-Key')) return false;
  const method = r => String((r && r.body && r.body._method) || (r && r.method) || '').toUpperCase();
  if (req.method === 'POST' && sessionsRoute.test(routeOf(req.path)) && method(req) !== 'GET') return true;
  if (req.method !== 'POST' || !/^\/parse\/batch\/?$/i.test(routeOf(req.path))) return false;
  const requests = req.body && Array.isArray(req.body.requests) ? req.body.requests : [];
  return requests.some(r => r && method(r) === 'POST' && sessionsRoute.test(routeOf(r.path || '')));
}

// backend.rateLimit {windowSeconds, signIn, signUp, passwordReset,
// fileUpload}: each a number of requests per client address in the window.
// All the clients of this loopback server share the address 127.0.0.1, which
// Parse Server leaves out of its limits unless internal requests are
// included; they are, so that the limits hold here as they would behind a
// public address.
function rateLimits() {
  const file = process.env.VARNELLE_RATE_LIMITS;
  const limits = file ? JSON.parse(fs.readFileSync(path.resolve(file), 'utf8')) : backend.rateLimit;
  if (!limits) {
    console.error(`backend: ${configPath} sets no backend.rateLimit; sign-in, sign-up, reset and uploads run unlimited`);
    return [];
  }
  const windowMs = Number(limits.windowSeconds) * 1000;
  if (!(windowMs > 0)) fail('backend.rateLimit.windowSeconds must be a positive number');
  const routes = [
    ['signIn', '/login', ['GET', 'POST']],
    ['signUp', '/users', ['POST']],
    ['passwordReset', '/requestPasswordReset', ['POST']],
    ['fileUpload', '/files/*name', ['POST']],
  ];
  return routes.map(([name, requestPath, requestMethods]) => {
    const requestCount = Number(limits[name]);
    if (!Number.isInteger(requestCount) || requestCount < 1) fail(`backend.rateLimit.${name} must be a positive whole number`);
    return { requestPath, requestMethods, requestTimeWindow: windowMs, requestCount, includeInternalRequests: true, zone: 'ip' };
  });
}

async function main() {
  const server = await ParseServer.startApp({
    appId: backend.applicationId,
    restAPIKey: backend.restApiKey,
    masterKey,
    masterKeyIps: ['127.0.0.1', '::1'],
    databaseURI,
    // The database is reached through its socket in the cluster's folder
    // (the password is still asked): a statement written there costs the
    // process a good part less than one written to a loopback TCP connection,
    // and a search writes several.
    databaseOptions: pgSocket ? { host: pgSocketDir } : {},
    // Sessions are looked up at every call (sessions.js says why and how).
    cacheAdapter: new SessionLookupCache(backend.applicationId, { ttl: 5000, maxSize: 10000 }),
    filesAdapter: new FSFilesAdapter(),
    // Pictures of signed-in users only, checked by the file trigger of the cloud code.
    fileUpload: { enableForPublic: false, enableForAnonymousUser: false, enableForAuthenticatedUser: true, fileExtensions: ['^[pP][nN][gG]$', '^[jJ][pP][eE]?[gG]$'] },
    maxUploadSize: FILE_LIMIT,
    rateLimit: rateLimits(),
    // A device that registers a token another installation holds does not
    // get to remove or rewrite that installation with the server's rights.
    installation: { duplicateDeviceTokenActionEnforceAuth: true },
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
    middleware: readBody,
    logsFolder: path.join(runDir, 'parse-logs'),
    // Trigger logs carry whole objects, a social login's access token among
    // them; they are kept below the logged level. A cloud function that
    // succeeded is not logged at all: its input and result (players' records)
    // would be turned into text and written to two logs on every call, which
    // a crowd of searches pays for in time; a failed call is still logged.
    logLevels: {
      triggerBeforeSuccess: 'verbose',
      triggerBeforeError: 'verbose',
      triggerAfter: 'verbose',
      cloudFunctionSuccess: 'silent',
      cloudFunctionError: 'error',
    },
    // Players and friends are shown to each other (names and pictures); what
    // only the owner may read is listed in protectedFields.
    enforcePrivateUsers: false,
    protectedFields,
    // A user reads all of their own record; triggers see whole objects, the
    // fields kept from other clients included, so that they can check them.
    protectedFieldsOwnerExempt: true,
    protectedFieldsTriggerExempt: true,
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
