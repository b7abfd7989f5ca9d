'use strict';
// Random pairing under load: 40 players search at once (joinRandomNewGame),
// spread over two Parse Server processes on one database; each waiting
// player then learns of the join with matchOrDelete, as the app does after a
// "MatchJoined" push. Per round: the time until the last search reply is in
// (every player is in a match then), the backend requests per pairing, and a
// check of the database: every player in exactly one match of two, no match
// waiting, none joined twice. Prints p50/p99 over the rounds.
//
//   bench/with-backend.sh pairing.js [ROUNDS] [PLAYERS]
//
// Run through bench/with-backend.sh pairing.js, which starts the backend and
// its second process when they are not running. Reads the run folder from
// VARNELLE_RUN_DIR (tests/backend/rest.js).

const path = require('path');
const { api, result, signUp, serverURL, secondServerURL } = require(path.join(__dirname, '..', 'tests', 'backend', 'rest'));

const rounds = Number(process.argv[2] || 10);
const count = Number(process.argv[3] || 40);
const TEN = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

async function round() {
  const players = await Promise.all(Array.from({ length: count }, () => signUp()));
  const servers = players.map((_, i) => (i % 2 && secondServerURL ? secondServerURL : serverURL));
  let requests = 0;
  let lonely = 0;
  const started = process.hrtime.bigint();
  const replies = await Promise.all(
    players.map(async (user, i) => {
      requests++;
      return result('joinRandomNewGame', { categoryName: 'Vocabulary', chapterNo: 7, data: TEN }, user, servers[i]);
    }),
  );
  const allPaired = Number(process.hrtime.bigint() - started) / 1e6;
  for (const [i, match] of replies.entries()) {
    if (!match.isWaiting) continue;
    requests++;
    const found = await result('matchOrDelete', { matchId: match.objectId, isCancel: false }, players[i], servers[(i + 1) % 2]);
    // a waiting match that nobody joined is withdrawn by that call, and its player has no match
    if (!found || !found.player2) lonely++;
  }

  const ids = [...new Set(replies.map(match => match.objectId))];
  const where = encodeURIComponent(JSON.stringify({ objectId: { $in: ids } }));
  const stored = (await api('GET', `classes/Match?where=${where}&limit=1000`, undefined, 'master')).body.results;
  const seats = stored.flatMap(match => [match.player1, match.player2].map(player => player && player.objectId));
  const unique = new Set(seats);
  const doubles = seats.length - unique.size + stored.filter(match => !match.player2 || match.isWaiting).length;
  const unmatched = players.filter(user => !unique.has(user.objectId)).length;
  return { allPaired, perPairing: requests / Math.max(1, stored.length), doubles: doubles + lonely + unmatched };
}

(async () => {
  if (!secondServerURL) console.error('pairing: no second Parse Server process runs; all searches go to one');
  const results = [];
  for (let i = 0; i < rounds; i++) results.push(await round());
  const times = results.map(r => r.allPaired);
  console.log(`pairing: ${count} players at once over ${secondServerURL ? 2 : 1} process(es), ${rounds} rounds`);
  console.log(`  time until all are in a match: p50 ${percentile(times, 50).toFixed(1)} ms, p99 ${percentile(times, 99).toFixed(1)} ms`);
  console.log(`  backend requests per pairing: ${percentile(results.map(r => r.perPairing), 50).toFixed(2)} (2 searches + 1 matchOrDelete)`);
  console.log(`  players without a match or in a match joined twice: ${results.reduce((sum, r) => sum + r.doubles, 0)}`);
})().catch(error => {
  console.error(error);
  process.exit(1);
});
