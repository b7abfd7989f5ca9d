'use strict';
// REST access to a running development backend for the backend's tests.
// The run folder is VARNELLE_RUN_DIR, else RUN_DIR, else build/test-run in the repo
// (scripts/config.js), as scripts/backend-start left it: backend.json tells the address, master.key
// the master key of the run; backend-second.json, when present, the address of
// a second Parse Server process on the same database.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

const shared = require('../../scripts/config');

const runDir = shared.testRunDir();
const config = shared.load();
const info = JSON.parse(fs.readFileSync(path.join(runDir, 'backend.json'), 'utf8'));
const masterKey = fs.readFileSync(info.masterKeyFile, 'utf8').trim();
const serverURL = info.serverURL;
const secondFile = path.join(runDir, 'backend-second.json');
const secondServerURL = fs.existsSync(secondFile) ? JSON.parse(fs.readFileSync(secondFile, 'utf8')).serverURL : null;
const APP_VERSION = config.app.appVersionNo;

// What one REST request sends: {url, method, headers, body (a text or
// undefined)}. `as` is a user record from signUp (its session token is sent),
// 'master' for the master key, or nothing for a guest; `server` is the Parse
// Server address (the first process by default).
function request(method, route, body, as, server = serverURL) {
  const headers = {
    'X-Parse-Application-Id': config.backend.applicationId,
    'X-Parse-REST-API-Key': config.backend.restApiKey,
  };
  if (as === 'master') headers['X-Parse-Master-Key'] = masterKey;
  else if (as && as.sessionToken) headers['X-Parse-Session-Token'] = as.sessionToken;
  let payload;
  if (body !== undefined) {
    headers['Content-Type'] = 'application/json';
    payload = JSON.stringify(body);
  }
  return { url: server + route, method, headers, body: payload };
}

// A reply's body as JSON, or {text} when it is not JSON.
function replyBody(text) {
  try {
    return JSON.parse(text);
  } catch {
    return { text };
  }
}

// One REST request (see request); gives {status, body}.
async function api(method, route, body, as, server = serverURL) {
  const { url, ...options } = request(method, route, body, as, server);
  const response = await fetch(url, options);
  return { status: response.status, body: replyBody(await response.text()) };
}

// A cloud function's request as the app sends it (with appVerisionNo).
const functionRequest = (name, params, as, server) =>
  request('POST', `functions/${name}`, { ...params, appVerisionNo: APP_VERSION }, as, server);

// Runs a cloud function as the app does. Gives the reply body: {result} on
// success, {code, error} on failure.
async function run(name, params, as, server) {
  const { url, ...options } = functionRequest(name, params, as, server);
  return replyBody(await (await fetch(url, options)).text());
}

// The result of a cloud function that must succeed.
async function result(name, params, as, server) {
  const body = await run(name, params, as, server);
  if (body.error !== undefined) throw new Error(`${name} failed: ${body.code} ${body.error}`);
  return body.result;
}

let counter = 0;
const unique = prefix => `${prefix}${Date.now().toString(36)}${(counter++).toString(36)}${crypto.randomBytes(2).toString('hex')}`;

// Signs up a new user; gives {objectId, sessionToken, username, name, ...}.
async function signUp(fields = {}) {
  const username = fields.username || unique('u');
  const body = {
    username,
    password: 'secret1',
    name: `Name ${username}`,
    email: `${username.toLowerCase()}@example.test`,
    photoTag: 1,
    image: { userType: 'Parse', name: `${username}.png`, url: `http://127.0.0.1/${username}.png` },
    settings: { notifications: true },
    ...fields,
  };
  const reply = await api('POST', 'users', body);
  if (reply.status !== 201) throw new Error(`sign-up failed: ${JSON.stringify(reply.body)}`);
  return { ...body, ...reply.body };
}

const pointer = user => ({ __type: 'Pointer', className: '_User', objectId: user.objectId });

// Puts a match into the database with the master key, as the cloud functions
// would have left it; readable and writable by its players.
async function createMatch(player1, player2, fields = {}) {
  const acl = {};
  for (const player of [player1, player2]) if (player) acl[player.objectId] = { read: true, write: true };
  const body = {
    player1: pointer(player1),
    categoryName: 'Vocabulary',
    matchType: 'challenge',
    matchChapterNo: 12,
    matchData: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
    isWaiting: false,
    isCurrent: 'true',
    isRejected: false,
    matchMessage: { challenge: '' },
    joinCount: 0,
    finishCount: 0,
    ACL: acl,
    ...fields,
  };
  if (player2) body.player2 = pointer(player2);
  const reply = await api('POST', 'classes/Match', body, 'master');
  if (reply.status !== 201) throw new Error(`creating a match failed: ${JSON.stringify(reply.body)}`);
  return reply.body.objectId;
}

async function getMatchAsMaster(matchId) {
  const reply = await api('GET', `classes/Match/${matchId}`, undefined, 'master');
  return reply.status === 200 ? reply.body : null;
}

// A user's {wins, draws, losses}, as stored.
const statistics = async user => (await api('GET', `users/${user.objectId}`, undefined, 'master')).body.gameStatus;

// The Vocabulary totals of the user's UserRank records (one is expected).
async function ranking(user) {
  const where = encodeURIComponent(JSON.stringify({ user: pointer(user) }));
  return (await api('GET', `classes/UserRank?where=${where}`, undefined, user)).body.results.map(rank => rank.Vocabulary);
}

module.exports = {
  request, functionRequest, replyBody, api, run, result, signUp, createMatch, getMatchAsMaster, pointer, unique, config, info, serverURL, secondServerURL, APP_VERSION,
  statistics, ranking,
};
