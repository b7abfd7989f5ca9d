'use strict';
// Classes the cloud functions keep, with their class-level permissions,
// applied at every start of the backend.

const serverOnly = {}; // no client may do this; cloud code works with the master key
const signedIn = { requiresAuthentication: true };
const everyone = { '*': true };
// Classes that only the cloud code reads and writes.
const closed = Object.fromEntries(
  ['find', 'count', 'get', 'update', 'create', 'delete', 'addField'].map(operation => [operation, serverOnly]),
);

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
    // Raised when the challenged player accepts: only the first acceptance
    // tells the challenger, however often the challenge is put back.
    acceptCount: { type: 'Number' },
    // When the challenger was last reminded of the open challenge.
    remindedAt: { type: 'Date' },
    // The key ("player1", "player2") of the player whose result is unseen:
    // only that player may mark it seen.
    resultUnseenBy: { type: 'String' },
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
    protectedFields: { '*': ['joinCount', 'finishCount', 'acceptCount', 'remindedAt', 'resultUnseenBy'] },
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
  classLevelPermissions: { ...closed },
};

// The "friend" pushes sent, one record per pair (from adds to), so that a
// friend added, removed and added again is told once.
const FriendNotice = {
  className: 'FriendNotice',
  fields: {
    from: { type: 'String' },
    to: { type: 'String' },
  },
  classLevelPermissions: { ...closed },
};

// Parse's own classes that the app does not use: no client writes them.
const closedSystemClasses = ['_Role', '_Product'];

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
// users see what the app shows of a player: the name, the user name, the
// picture and its photo tag. The cloud functions give players' statistics
// and the agent flag in their own records.
const protectedFields = {
  _User: {
    '*': [
      'email', 'emailVerified', 'authData', 'installationId', 'deviceToken', 'userDevice', 'deviceTokenSession', 'settings',
      'facebook_id', 'friends', 'gameStatus', 'isAgent',
    ],
  },
};

// _User: anyone may sign up and read players (what protectedFields leave);
// each user writes only their own record, by its ACL, checked by the
// beforeSave trigger; no client adds a column.
const userPermissions = {
  find: everyone,
  count: everyone,
  get: everyone,
  create: everyone,
  update: everyone,
  delete: everyone,
  addField: serverOnly,
  protectedFields: {}, // the server's option protectedFields (below) fills it in
};

// Fields of _User that the app and the cloud functions use.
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
  // A hash of the session that bound deviceToken, kept by the server: only
  // that session's sign-out unbinds the device.
  deviceTokenSession: 'String',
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
  for (const { className, fields, classLevelPermissions } of [Match, UserRank, ListCursor, FriendNotice, Installation]) {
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
  for (const className of closedSystemClasses) {
    try {
      await schema.addClassIfNotExists(className, {}, { ...closed, protectedFields: {} });
    } catch (error) {
      // there already, or made meanwhile by another process
    }
    const current = await schema.getOneSchema(className, false, { clearCache: true });
    await schema.setPermissions(className, { ...closed, protectedFields: {} }, current.fields);
  }
  // Sessions are Parse's own (each user reads and ends their own), with no
  // column of a client's.
  await schema.enforceClassExists('_Session');
  const sessions = await schema.getOneSchema('_Session', false, { clearCache: true });
  await schema.setPermissions('_Session', { ...userPermissions, protectedFields: {} }, sessions.fields);
  await schema.setPermissions('_User', userPermissions, (await schema.getOneSchema('_User', false, { clearCache: true })).fields);
  // A challenge by social id finds one user: no two accounts hold one id.
  await database.adapter.ensureUniqueness('_User', { fields: { facebook_id: { type: 'String' } } }, ['facebook_id']);
  await database.adapter.ensureUniqueness('FriendNotice', FriendNotice, ['from', 'to']);
  // One UserRank record per user, also when two matches of one user finish
  // at the same moment on different server processes.
  await database.adapter.ensureUniqueness('UserRank', UserRank, ['user']);
  await database.adapter.ensureUniqueness('ListCursor', ListCursor, ['userId', 'list']);
  // The ranking is read best first, ten at a time, equal totals in the order
  // of their objectId, and a user's place is a count of the totals above
  // theirs: both walk this index, not the table.
  await ensureIndex(
    database,
    'UserRank_Vocabulary_objectId',
    'CREATE INDEX IF NOT EXISTS "UserRank_Vocabulary_objectId" ON "UserRank" ("Vocabulary" DESC, "objectId")',
  );
  await database.adapter._client.none('DROP INDEX IF EXISTS "UserRank_Vocabulary"');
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
