'use strict';
// The ranking as players grow: UserRank (and its users) seeded straight into
// PostgreSQL at 1,000, 10,000 and 100,000 records; at each size the app's
// three ranking reads over REST, 200 times each, beside psql running the
// equivalent SQL in the same run (psql's own \timing, so without a process
// start per query):
//   page      order=-Vocabulary, limit 10, skip 0, include user (and a page deep in the list)
//   own       where {user: pointer}: the user's own record, as the "My Ranking" bar reads it
//   place     where {Vocabulary: {$gt: own total}}, count: a user's place, should the app show it
// and at 100,000 users the cloud function searchUser. Prints p50/p99 in ms
// and the plans PostgreSQL chose. The seeded rows are removed at the end.
//
//   bench/with-backend.sh ranking-scale.js [SIZES...]

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { api, result, signUp } = require(path.join(__dirname, '..', 'tests', 'backend', 'rest'));

const runDir = require(path.join(__dirname, '..', 'scripts', 'config')).testRunDir();
const info = JSON.parse(fs.readFileSync(path.join(runDir, 'backend.json'), 'utf8'));
const password = fs.readFileSync(path.join(runDir, 'postgres.password'), 'utf8').trim();
const sizes = process.argv.slice(2).map(Number).filter(Boolean);
const SIZES = sizes.length ? sizes : [1000, 10000, 100000];
const TIMES = 200;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const figures = values => `p50 ${percentile(values, 50).toFixed(2)} ms, p99 ${percentile(values, 99).toFixed(2)} ms`;

function psql(args, input) {
  return execFileSync('psql', ['-X', '-q', '-h', '127.0.0.1', '-p', String(info.postgresPort), '-U', 'varnelle', '-d', 'varnelle', ...args], {
    env: { ...process.env, PGPASSWORD: password },
    input,
    encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024,
  });
}
const sql = statement => psql(['-At', '-c', statement]).trim();

// Runs the statement TIMES times in one psql session; gives the server round trips psql timed.
function psqlTimes(statement) {
  const out = psql(['-At'], `\\timing on\n${`${statement};\n`.repeat(TIMES)}`);
  return [...out.matchAll(/^Time: ([\d.]+) ms/gm)].map(match => Number(match[1]));
}

async function timeRest(request) {
  const times = [];
  for (let i = 0; i < TIMES; i++) {
    const started = process.hrtime.bigint();
    const reply = await request();
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
    if (reply && reply.status && reply.status !== 200) throw new Error(`REST request failed: ${JSON.stringify(reply.body)}`);
  }
  return times;
}

// A page with its users, as Parse reads it: ten ranks, then their users.
const pageSQL = skip =>
  `SELECT r.*, u."username", u."name" FROM (SELECT * FROM "UserRank" ORDER BY "Vocabulary" DESC LIMIT 10 OFFSET ${skip}) r ` +
  'LEFT JOIN "_User" u ON u."objectId" = r."user"';
const id = (prefix, i) => `${prefix}${String(i).padStart(8, '0')}`;

function seed(from, to) {
  sql(`INSERT INTO "_User" ("objectId", "createdAt", "updatedAt", "username", "name", "photoTag", "_rperm", "_wperm")
       SELECT 'bn' || lpad(i::text, 8, '0'), now(), now(), 'benchrank' || i, 'Bench Player ' || i, 1, '{*}', '{}'
       FROM generate_series(${from}, ${to}) i`);
  sql(`INSERT INTO "UserRank" ("objectId", "createdAt", "updatedAt", "user", "Vocabulary", "_rperm", "_wperm")
       SELECT 'br' || lpad(i::text, 8, '0'), now(), now(), 'bn' || lpad(i::text, 8, '0'), (random() * 140000)::int, '{*}', '{}'
       FROM generate_series(${from}, ${to}) i`);
  // as autovacuum would leave them, so that counts can read the index alone
  sql('VACUUM ANALYZE "UserRank"');
  sql('VACUUM ANALYZE "_User"');
}

function unseed() {
  sql(`DELETE FROM "UserRank" WHERE "objectId" LIKE 'br%' AND "user" LIKE 'bn%'`);
  sql(`DELETE FROM "_User" WHERE "objectId" LIKE 'bn%' AND "username" LIKE 'benchrank%'`);
}

(async () => {
  const reader = await signUp();
  const q = params => `classes/UserRank?${new URLSearchParams(params)}`;
  unseed();
  let seeded = 0;
  try {
    for (const size of SIZES) {
      seed(seeded + 1, size);
      seeded = size;
      const own = id('bn', Math.ceil(size / 2));
      const total = Number(sql(`SELECT "Vocabulary" FROM "UserRank" WHERE "user" = '${own}'`));
      const deep = Math.min(size - 10, 5000);
      const pointer = JSON.stringify({ user: { __type: 'Pointer', className: '_User', objectId: own } });
      const above = JSON.stringify({ Vocabulary: { $gt: total } });
      const reads = {
        page: [() => api('GET', q({ order: '-Vocabulary', limit: 10, skip: 0, include: 'user' }), undefined, reader),
          pageSQL(0)],
        [`page at skip ${deep}`]: [() => api('GET', q({ order: '-Vocabulary', limit: 10, skip: deep, include: 'user' }), undefined, reader),
          pageSQL(deep)],
        own: [() => api('GET', q({ where: pointer }), undefined, reader), `SELECT * FROM "UserRank" WHERE "user" = '${own}'`],
        place: [() => api('GET', q({ where: above, count: 1, limit: 0 }), undefined, reader),
          `SELECT count(*) FROM "UserRank" WHERE "Vocabulary" > ${total}`],
      };
      console.log(`UserRank at ${size} records:`);
      for (const [name, [request, statement]] of Object.entries(reads)) {
        const rest = await timeRest(request);
        const direct = psqlTimes(statement);
        const plan = sql(`EXPLAIN ${statement}`).split('\n').filter(line => /Scan|Limit/.test(line)).map(line => line.trim().split('  (')[0]);
        console.log(`  ${name.padEnd(18)} REST ${figures(rest)}   psql ${figures(direct)}   plan: ${plan.join(' / ')}`);
      }
    }
    const texts = ['Bench Player 4242', 'benchrank99999', 'no such player'];
    const searches = await timeRest(() => result('searchUser', { searchQuery: texts[Math.floor(Math.random() * texts.length)] }, reader));
    console.log(`searchUser over ${Number(sql('SELECT count(*) FROM "_User"'))} users: ${figures(searches)}`);
  } finally {
    unseed();
  }
})().catch(error => {
  console.error(error);
  process.exit(1);
});
