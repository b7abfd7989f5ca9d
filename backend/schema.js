'use strict';
// Classes the cloud functions keep, with their class-level permissions,
// applied at every start of the backend.

const serverOnly = {}; // no client may do this; cloud code works with the master key
const signedIn = { requiresAuthentication: true };
const everyone = { '*': true };

const Match = {
  className: 'Match',
  fields: {
    player1: { type: 'Pointer', targetClass: '_User' },
    player2: { type: 'Pointer', targetClass: '_User' },
    categoryName: { type: 'String' },
    // "random": made by joinRandomNewGame; "challenge": made by createChallengeMatch
    matchType: { type: 'String' },
    matchChapterNo: { type: 'Number' },
    matchData: { type: 'Array' },
    player1Score: { type: 'Number' },
    player2Score: { type: 'Number' },
    isWaiting: { type: 'Boolean' },
    isCurrent: { type: 'String' },
    isRejected: { type: 'Boolean' },
    gameStatus: { type: 'String' },
    needToViewResult: { type: 'String' },
    // {challenge}; the players' messages are kept in the two fields below
    // and composed into it for every reader
    matchMessage: { type: 'Object' },
    player1Message: { type: 'Object' },
    player2Message: { type: 'Object' },
    // joinCount: a claim counter, raised with atomic increments: the request
    // whose increment yields 1 owns the step (pairing or withdrawing a
    // waiting random match). finishCount: how far the end of the match went
    // (backend/cloud/scores.js).
    joinCount: { type: 'Number' },
    finishCount: { type: 'Number' },
  },
  // Clients read their own matches (each record's ACL names its players) and
  // may write the two fields the app writes, guarded by beforeSave.
  classLevelPermissions: {
    find: signedIn,
    count: signedIn,
    get: signedIn,
    update: signedIn,
    create: serverOnly,
    delete: serverOnly,
    addField: serverOnly,
    protectedFields: { '*': ['joinCount', 'finishCount'] },
  },
};

const UserRank = {
  className: 'UserRank',
  fields: {
    user: { type: 'Pointer', targetClass: '_User' },
    Vocabulary: { type: 'Number' },
  },
  classLevelPermissions: {
    find: everyone,
    count: everyone,
    get: everyone,
    update: serverOnly,
    create: serverOnly,
    delete: serverOnly,
    addField: serverOnly,
  },
};

// The position of each user's paged lists (the list functions' cursors),
// kept by the cloud code alone: {sent: the numberOfRecords of the page last
// sent, previous and last: {at, id} of the record before that page and of
// its last record, or null}.
const ListCursor = {
  className: 'ListCursor',
  fields: {
    userId: { type: 'String' },
    list: { type: 'String' },
    state: { type: 'Object' },
  },
  classLevelPermissions: Object.fromEntries(
    ['find', 'count', 'get', 'update', 'create', 'delete', 'addField'].map(operation => [operation, serverOnly]),
  ),
};

// Installations are written by the app (creation, badge and binding, checked
// by the beforeSave trigger of the cloud code) and read only by the server.
const Installation = {
  className: '_Installation',
  fields: { pushId: { type: 'String' } },
  classLevelPermissions: {
    find: serverOnly,
    count: serverOnly,
    get: serverOnly,
    update: everyone,
    create: everyone,
    delete: serverOnly,
    addField: serverOnly,
  },
};

// Fields of _User that only their owner (and cloud code) may read. Other
// users see names, pictures, photo tags and statistics of players and friends.
const protectedFields = {
  _User: {
    '*': ['email', 'authData', 'installationId', 'deviceToken', 'userDevice', 'settings', 'facebook_id', 'friends'],
  },
};

// Fields of _User that the app and the cloud functions use. _User keeps
// Parse's own class-level permissions (anyone may sign up; each user writes
// only their own record, by its ACL).
const userFields = {
  name: 'String',
  photoTag: 'Number',
  image: 'Object',
  installationId: 'String',
  userDevice: 'String',
  deviceToken: 'String',
  settings: 'Object',
  facebook_id: 'String',
  gameStatus: 'Object', // {wins, draws, losses}, kept by the cloud functions
  friends: 'Array', // objectIds of the users this user added, kept by the cloud functions
  isAgent: 'Boolean',
};

// Runs a CREATE INDEX IF NOT EXISTS; another process making the same index
// at the same moment is no failure.
async function ensureIndex(database, name, statement) {
  try {
    await database.adapter._client.none(statement);
  } catch (error) {
    const exists = ['42P07', '23505'].includes(error.code) && `${error.message} ${error.detail}`.includes(name);
    if (!exists) throw error;
  }
}

// Brings the database's schema to the classes above. Runs while Parse Server
// starts, before it serves requests, so it works on the database controller;
// several server processes may run it at once on one database.
async function setupSchema(appId) {
  const Config = require('parse-server/lib/Config');
  const database = Config.get(appId).database;
  for (const { className, fields, classLevelPermissions } of [Match, UserRank, ListCursor, Installation]) {
    const schema = await database.loadSchema({ clearCache: true });
    if (!(await schema.hasClass(className))) {
      try {
        await schema.addClassIfNotExists(className, fields, classLevelPermissions);
        continue;
      } catch (error) {
        // made meanwhile by another process: bring it up to date below
      }
    }
    const current = await schema.getOneSchema(className, false, { clearCache: true });
    const missing = Object.fromEntries(Object.entries(fields).filter(([name]) => !current.fields[name]));
    await schema.updateClass(className, missing, classLevelPermissions, undefined, database);
  }
  const schema = await database.loadSchema({ clearCache: true });
  for (const [name, type] of Object.entries(userFields)) {
    await schema.enforceFieldExists('_User', name, type);
  }
  // One UserRank record per user, also when two matches of one user finish
  // at the same moment on different server processes.
  await database.adapter.ensureUniqueness('UserRank', UserRank, ['user']);
  await database.adapter.ensureUniqueness('ListCursor', ListCursor, ['userId', 'list']);
  // The ranking is read best first, ten at a time, and a user's place is a
  // count of the totals above theirs: both walk this index, not the table.
  await ensureIndex(database, 'UserRank_Vocabulary', 'CREATE INDEX IF NOT EXISTS "UserRank_Vocabulary" ON "UserRank" ("Vocabulary" DESC)');
  // A random search reads only the matches that wait for a second player,
  // oldest first; this index holds just those, so a search does not read the
  // table's finished matches, however many there are.
  await ensureIndex(
    database,
    'Match_waiting_random',
    `CREATE INDEX IF NOT EXISTS "Match_waiting_random" ON "Match" ("categoryName", "createdAt", "objectId")
       WHERE "matchType" = 'random' AND "isWaiting" = true AND "player2" IS NULL`,
  );
  // searchUser looks for a text anywhere in user names and display names
  // (a case-blind pattern); trigram indexes let PostgreSQL find those without
  // reading every user. Without the pg_trgm extension the search still works,
  // reading them all.
  try {
    await database.adapter._client.none('CREATE EXTENSION IF NOT EXISTS pg_trgm');
  } catch (error) {
    if (error.code !== '23505' && error.code !== '42710') {
      console.error(`schema: no trigram indexes for the user search (${error.message})`);
      return;
    }
  }
  for (const field of ['username', 'name']) {
    const name = `_User_${field}_trigrams`;
    await ensureIndex(database, name, `CREATE INDEX IF NOT EXISTS "${name}" ON "_User" USING gin ("${field}" gin_trgm_ops)`);
  }
}

module.exports = { setupSchema, protectedFields };
