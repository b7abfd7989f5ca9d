'use strict';
// Random pairing as the crowd grows: for each size (40, 200 and 400 by
// default) that many players search at once (joinRandomNewGame), every other
// one on the second Parse Server process; each player whose reply left them
// waiting then asks matchOrDelete, as the app does when its countdown ends.
// Prints, per size over all its rounds, the p50 and p99 of the join replies
// (each from its own request to its reply), the time until the last reply of
// a round, the double matches (a player in two matches, a match joined twice
// or still waiting) and the players left out (told nobody was found, or in
// no match at all), and the CPU time the two server processes spent per
// search (from /proc, while the searches ran): the cost of one search, which
// must not grow with the crowd even where the replies queue. The searchers send from
// several client threads, as players send from devices of their own. Beside each size, as
// its reference, the same players ask the same processes all at once only who they are
// (GET users/me): the queue any signed-in call of that crowd meets. Sizes are measured in
// turn within each round, so that a change of the machine's load falls on all of them alike.
//
//   bench/with-backend.sh pairing-scale.js [ROUNDS] [SIZES...]
//
// Fails when no second process runs, when a search fails, or when a player
// was left out or matched twice: such a figure is not the one asked for.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Worker, isMainThread, parentPort } = require('worker_threads');

const ms = since => Number(process.hrtime.bigint() - since) / 1e6;

// A part of the crowd, in a thread of its own: the searchers are players on devices of their
// own, and one thread sending and reading all their requests would queue them itself (a
// fetch costs the client about a millisecond). Each thread sends its share at the instant
// it is given, all at once, on kept connections, and answers each request's status, body
// and time from its sending to its reply's last byte.
if (!isMainThread) {
  const http = require('http');
  const agent = new http.Agent({ keepAlive: true, maxSockets: Infinity });
  const send = ({ url, method, headers, body }) =>
    new Promise((resolve, reject) => {
      const sent = process.hrtime.bigint();
      const length = body === undefined ? {} : { 'Content-Length': Buffer.byteLength(body) };
      const req = http.request(url, { method, headers: { ...headers, ...length }, agent }, res => {
        const chunks = [];
        res.on('data', chunk => chunks.push(chunk));
        res.on('end', () => resolve({ status: res.statusCode, text: Buffer.concat(chunks).toString('utf8'), ms: ms(sent) }));
        res.on('error', reject);
      });
      req.on('error', reject);
      req.end(body);
    });
  parentPort.on('message', async ({ requests, at }) => {
    await new Promise(resolve => setTimeout(resolve, Math.max(0, at - Date.now())));
    try {
      parentPort.postMessage({ replies: await Promise.all(requests.map(send)) });
    } catch (error) {
      parentPort.postMessage({ error: error.message });
    }
  });
  return;
}

const { api, functionRequest, request, replyBody, result, signUp, serverURL, secondServerURL } = require(
  path.join(__dirname, '..', 'tests', 'backend', 'rest'),
);

const rounds = Number(process.argv[2] || 3);
const sizes = process.argv.slice(3).map(Number);
if (!sizes.length) sizes.push(40, 200, 400);
if (!Number.isInteger(rounds) || rounds < 1 || sizes.some(n => !Number.isInteger(n) || n < 2 || n % 2)) {
  console.error('pairing-scale: ROUNDS must be a positive whole number and every size an even number of players');
  process.exit(2);
}
const TEN = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))];
};
// CPU milliseconds (user and system) used so far by the Parse Server
// processes of the run folder.
const runDir = require(path.join(__dirname, '..', 'scripts', 'config')).testRunDir();
const TICKS_PER_SECOND = Number(require('child_process').execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
function serverCpu() {
  let total = 0;
  for (const file of ['parse-server.pid', 'parse-server-2.pid']) {
    const pid = fs.readFileSync(path.join(runDir, file), 'utf8').trim();
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    total += ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS_PER_SECOND;
  }
  return total;
}

// Sign-ups are not measured; they go in batches so that they do not crowd
// the servers while the previous size settles.
async function players(count) {
  const made = [];
  while (made.length < count) {
    made.push(...(await Promise.all(Array.from({ length: Math.min(50, count - made.length) }, () => signUp()))));
  }
  return made;
}

// The crowd's threads, one for about every 25 searchers of the largest size, leaving cores
// to the server processes and the database.
const SEARCHERS_PER_THREAD = 25;
const crowd = Array.from(
  { length: Math.max(1, Math.min(os.cpus().length - 4, Math.ceil(Math.max(...sizes) / SEARCHERS_PER_THREAD))) },
  () => new Worker(__filename),
);

// Sends the requests all at once, spread over the crowd's threads; gives their replies
// ({status, text, ms}) in the requests' order.
async function atOnce(requests) {
  const at = Date.now() + 50;
  const parts = await Promise.all(
    crowd.map(
      (worker, k) =>
        new Promise((resolve, reject) => {
          worker.once('message', m => (m.error ? reject(new Error(m.error)) : resolve(m.replies)));
          worker.postMessage({ requests: requests.filter((_, i) => i % crowd.length === k), at });
        }),
    ),
  );
  const replies = new Array(requests.length);
  parts.forEach((part, k) => part.forEach((reply, j) => (replies[j * crowd.length + k] = reply)));
  return replies;
}

async function burst(count) {
  const users = await players(count);
  const server = i => (i % 2 ? secondServerURL : serverURL);
  const searches = users.map((user, i) =>
    functionRequest('joinRandomNewGame', { categoryName: 'Vocabulary', chapterNo: 7, data: TEN }, user, server(i)),
  );
  const cpuBefore = serverCpu();
  const searched = await atOnce(searches);
  const cpuPerSearch = (serverCpu() - cpuBefore) / count;
  const latencies = searched.map(reply => reply.ms);
  const lastReply = Math.max(...latencies);
  const replies = searched.map(reply => {
    const body = replyBody(reply.text);
    if (reply.status !== 200 || body.result === undefined) throw new Error(`joinRandomNewGame failed: ${reply.status} ${reply.text}`);
    return body.result;
  });

  let toldNobody = 0;
  await Promise.all(
    replies.map(async (match, i) => {
      if (!match.isWaiting) return;
      const found = await result('matchOrDelete', { matchId: match.objectId, isCancel: false }, users[i], server(i + 1));
      if (!found || !found.player2) toldNobody++;
    }),
  );

  const ids = [...new Set(replies.map(match => match.objectId))];
  const where = encodeURIComponent(JSON.stringify({ objectId: { $in: ids } }));
  const stored = (await api('GET', `classes/Match?where=${where}&limit=${ids.length + 10}`, undefined, 'master')).body.results;
  const seats = stored.flatMap(match => [match.player1, match.player2].filter(Boolean).map(player => player.objectId));
  const seated = new Set(seats);
  const doubles = seats.length - seated.size + stored.filter(match => !match.player2 || match.isWaiting).length;
  const missing = users.filter(user => !seated.has(user.objectId)).length;

  // The reference: the same crowd on the same processes asks, all at once, only who it is
  // (GET users/me: the session and the user read, about the least a signed-in call costs).
  const floorCpuBefore = serverCpu();
  const asked = await atOnce(users.map((user, i) => request('GET', 'users/me', undefined, user, server(i))));
  const floorCpu = (serverCpu() - floorCpuBefore) / count;
  for (const reply of asked) if (reply.status !== 200) throw new Error(`users/me failed: ${reply.status} ${reply.text}`);
  const floor = asked.map(reply => reply.ms);
  return { latencies, lastReply, cpuPerSearch, doubles, leftOut: Math.max(toldNobody, missing), floor, floorCpu };
}

(async () => {
  if (!secondServerURL) {
    console.error('pairing-scale: no second Parse Server process runs (bench/with-backend.sh starts one)');
    process.exit(1);
  }
  await burst(40); // warms both processes up; not counted
  const figures = new Map(
    sizes.map(n => [n, { latencies: [], lastReplies: [], cpu: [], doubles: 0, leftOut: 0, floor: [], floorCpu: [] }]),
  );
  for (let round = 0; round < rounds; round++) {
    for (const n of sizes) {
      const figure = figures.get(n);
      const { latencies, lastReply, cpuPerSearch, doubles, leftOut, floor, floorCpu } = await burst(n);
      figure.floor.push(...floor);
      figure.floorCpu.push(floorCpu);
      figure.latencies.push(...latencies);
      figure.lastReplies.push(lastReply);
      figure.cpu.push(cpuPerSearch);
      figure.doubles += doubles;
      figure.leftOut += leftOut;
    }
  }
  let faults = 0;
  console.log(`pairing-scale: searchers at once over 2 processes, ${rounds} round(s) per size, sent by ${crowd.length} client threads`);
  for (const [n, figure] of figures) {
    const p50 = percentile(figure.latencies, 50);
    const p99 = percentile(figure.latencies, 99);
    const last = percentile(figure.lastReplies, 50);
    console.log(
      `  ${String(n).padStart(4)} searchers: join reply p50 ${p50.toFixed(1)} ms, p99 ${p99.toFixed(1)} ms;` +
        ` last reply of a round (median) ${last.toFixed(1)} ms; server CPU per search (median)` +
        ` ${percentile(figure.cpu, 50).toFixed(2)} ms; double matches ${figure.doubles}; left out ${figure.leftOut}`,
    );
    console.log(
      `        reference, users/me at once: p50 ${percentile(figure.floor, 50).toFixed(1)} ms,` +
        ` p99 ${percentile(figure.floor, 99).toFixed(1)} ms; server CPU per request (median)` +
        ` ${percentile(figure.floorCpu, 50).toFixed(2)} ms`,
    );
    faults += figure.doubles + figure.leftOut;
  }
  if (faults) {
    console.error('pairing-scale: players were left out or matched twice');
    process.exit(1);
  }
  process.exit(0);
})().catch(error => {
  console.error(error);
  process.exit(1);
});
