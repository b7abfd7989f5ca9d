'use strict';
// Push relay of the development backend: plays the platform's push service
// for the desktop app. Parse Server's push adapter (push-adapter.js) hands it
// every notification; the relay delivers it over a WebSocket to the device
// that holds the token.
//
// Protocol
//
// Devices (the app's push stand-in):
//   Connect:  ws://HOST:PORT/?token=TOKEN
//             TOKEN is the device token (1 to 512 of A-Z a-z 0-9 : _ - .).
//             A connection without a valid token is refused with HTTP 400.
//             One connection per token: a new connection with a token that is
//             already connected closes the older one (close code 4001).
//   Receive:  text frames {"id": ID, "payload": PAYLOAD}. ID is a text unique
//             to this notification; PAYLOAD is the notification's data as the
//             backend sent it (alert, badge, sound, custom, ...).
//   Ack:      the device answers each notification with the text frame
//             {"ack": ID}. An acknowledged notification is never sent again.
//             A notification that was sent but not acknowledged when the
//             connection ended is sent again, with the same ID, when the token
//             connects again: the device drops an ID it has already handled
//             (it keeps the IDs it handled for at least the time-to-live).
//   Frames from the device other than acks are ignored and logged; a frame
//   over 64 KB closes the connection (code 1009).
//   The relay pings every connection every 30 s and drops one that does not
//   answer. After a restart of the relay the device connects again; what
//   the relay held in memory is gone then, as with a platform's outage.
//
// Senders (Parse Server's push adapter):
//   POST http://HOST:PORT/push
//   Authorization: Bearer KEY    (KEY: the relay key of the run, see below)
//   Content-Type: application/json
//   {"tokens": [TOKEN, ...], "payload": PAYLOAD}
//   200 {"results": [{"token": TOKEN, "id": ID, "status": "sent" | "queued"}]}
//        "sent": written to the device's open connection; "queued": the device
//        is not connected and gets it when it connects within the time-to-live.
//   400 the body is not such a record; 401 wrong or missing key;
//   413 the message {"id", "payload"} would be over 64 KB (nothing is kept).
//
// A notification for a token that is not connected is kept for the
// time-to-live (pushRelay.ttlSeconds of the configuration) and then dropped;
// at most 100 are kept per token (the oldest go first). Nothing else is kept:
// several Parse Server processes can send to one relay.
//
// Run as a program (scripts/push-relay-start does):
//   node push-relay.js   with VARNELLE_PUSH_RELAY_PORT, VARNELLE_PUSH_RELAY_TTL_MS
//   and VARNELLE_PUSH_RELAY_KEY_FILE (a file holding the key) in the environment.

const http = require('http');
const crypto = require('crypto');
const { WebSocketServer } = require('ws');

const MAX_MESSAGE_BYTES = 64 * 1024;
const MAX_REQUEST_BYTES = 1024 * 1024;
const MAX_QUEUED_PER_TOKEN = 100;
const PING_INTERVAL_MS = 30000;
const TOKEN = /^[A-Za-z0-9:_\-.]{1,512}$/;

// Tokens are addresses that let their holder read a device's notifications:
// logs show only their beginning.
const shortToken = token => `${token.slice(0, 8)}…`;

function sameKey(given, key) {
  const a = Buffer.from(String(given));
  const b = Buffer.from(key);
  return a.length === b.length && crypto.timingSafeEqual(a, b);
}

// Starts a relay on host:port (port 0: a free one). Options: ttlMs, key (the
// senders' key), now (the clock, for tests), log. Resolves to
// {port, close(), queued(token)} once it listens.
function createRelay({ host = '127.0.0.1', port = 0, ttlMs, key, now = Date.now, log = console.log }) {
  if (!Number.isFinite(ttlMs) || ttlMs <= 0) throw new Error('the time-to-live must be a positive number of milliseconds');
  if (!key || key.length < 16) throw new Error('the relay key must be at least 16 characters');

  const sockets = new Map(); // token -> the device's open WebSocket
  const queues = new Map(); // token -> [{id, data, expiresAt, sentOn}] in arrival order

  function liveQueue(token) {
    const queue = (queues.get(token) || []).filter(entry => entry.expiresAt > now());
    if (queue.length) queues.set(token, queue);
    else queues.delete(token);
    return queue;
  }

  function sendEntry(socket, entry) {
    entry.sentOn = socket;
    socket.send(entry.data);
  }

  function flush(token, socket) {
    for (const entry of liveQueue(token)) if (entry.sentOn !== socket) sendEntry(socket, entry);
  }

  function enqueue(token, payload) {
    const id = crypto.randomUUID();
    const data = JSON.stringify({ id, payload });
    const entry = { id, data, expiresAt: now() + ttlMs, sentOn: null };
    const queue = liveQueue(token);
    queue.push(entry);
    while (queue.length > MAX_QUEUED_PER_TOKEN) {
      const dropped = queue.shift();
      log(`push-relay: queue of ${shortToken(token)} full, dropped ${dropped.id}`);
    }
    queues.set(token, queue);
    const socket = sockets.get(token);
    if (socket) sendEntry(socket, entry);
    return { token, id, status: socket ? 'sent' : 'queued' };
  }

  function acknowledge(token, id) {
    const queue = queues.get(token);
    if (!queue) return;
    const rest = queue.filter(entry => entry.id !== id);
    if (rest.length) queues.set(token, rest);
    else queues.delete(token);
  }

  function reply(res, status, body) {
    res.writeHead(status, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(body));
  }

  function handlePush(req, res) {
    if (!sameKey((req.headers.authorization || '').replace(/^Bearer /, ''), key)) {
      log('push-relay: push refused: wrong or missing key');
      return reply(res, 401, { error: 'unauthorized' });
    }
    const chunks = [];
    let size = 0;
    let tooLarge = false;
    req.on('data', chunk => {
      size += chunk.length;
      if (size > MAX_REQUEST_BYTES) tooLarge = true;
      else chunks.push(chunk);
    });
    req.on('end', () => {
      if (tooLarge) {
        log(`push-relay: push refused: request of more than ${MAX_REQUEST_BYTES} bytes`);
        return reply(res, 413, { error: 'request too large' });
      }
      let body;
      try {
        body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
      } catch {
        log('push-relay: push refused: body is not JSON');
        return reply(res, 400, { error: 'body is not JSON' });
      }
      const tokens = body && body.tokens;
      const valid =
        Array.isArray(tokens) && tokens.every(token => typeof token === 'string' && TOKEN.test(token)) && body.payload !== undefined;
      if (!valid) {
        log('push-relay: push refused: needs tokens (device tokens) and payload');
        return reply(res, 400, { error: 'needs tokens and payload' });
      }
      const bytes = Buffer.byteLength(JSON.stringify({ id: crypto.randomUUID(), payload: body.payload }));
      if (bytes > MAX_MESSAGE_BYTES) {
        log(`push-relay: push refused: message of ${bytes} bytes is over ${MAX_MESSAGE_BYTES}`);
        return reply(res, 413, { error: `message over ${MAX_MESSAGE_BYTES} bytes` });
      }
      const results = [...new Set(tokens)].map(token => enqueue(token, body.payload));
      log(`push-relay: ${results.map(r => `${r.id} ${r.status} ${shortToken(r.token)}`).join(', ') || 'no tokens'}`);
      reply(res, 200, { results });
    });
  }

  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://relay');
    if (req.method === 'POST' && url.pathname === '/push') return handlePush(req, res);
    reply(res, 404, { error: 'not found' });
  });

  const wss = new WebSocketServer({ noServer: true, maxPayload: MAX_MESSAGE_BYTES });
  server.on('upgrade', (req, socket, head) => {
    const url = new URL(req.url, 'http://relay');
    const token = url.searchParams.get('token');
    if (url.pathname !== '/' || !token || !TOKEN.test(token)) {
      log('push-relay: connection refused: no valid token');
      socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
      return;
    }
    wss.handleUpgrade(req, socket, head, ws => {
      const older = sockets.get(token);
      if (older) older.close(4001, 'replaced by a newer connection');
      sockets.set(token, ws);
      ws.isAlive = true;
      log(`push-relay: ${shortToken(token)} connected`);
      ws.on('pong', () => (ws.isAlive = true));
      ws.on('message', (data, isBinary) => {
        let frame;
        try {
          frame = isBinary ? null : JSON.parse(data.toString('utf8'));
        } catch {
          frame = null;
        }
        if (frame && typeof frame.ack === 'string') return acknowledge(token, frame.ack);
        log(`push-relay: ignored a frame from ${shortToken(token)} that is not an ack`);
      });
      ws.on('close', () => {
        if (sockets.get(token) === ws) sockets.delete(token);
        for (const entry of queues.get(token) || []) if (entry.sentOn === ws) entry.sentOn = null;
        log(`push-relay: ${shortToken(token)} disconnected`);
      });
      ws.on('error', error => log(`push-relay: connection of ${shortToken(token)}: ${error.message}`));
      flush(token, ws);
    });
  });

  const ping = setInterval(() => {
    for (const ws of sockets.values()) {
      if (!ws.isAlive) ws.terminate();
      else {
        ws.isAlive = false;
        ws.ping();
      }
    }
  }, PING_INTERVAL_MS);
  ping.unref();
  // Expired notifications of tokens that never connect again.
  const sweep = setInterval(() => {
    for (const token of [...queues.keys()]) liveQueue(token);
  }, Math.min(Math.max(ttlMs / 2, 1000), 30000));
  sweep.unref();

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      resolve({
        port: server.address().port,
        queued: token => liveQueue(token).length,
        close: () =>
          new Promise(done => {
            clearInterval(ping);
            clearInterval(sweep);
            for (const ws of wss.clients) ws.terminate();
            server.close(() => done());
          }),
      });
    });
  });
}

module.exports = { createRelay, MAX_MESSAGE_BYTES };

if (require.main === module) {
  const fs = require('fs');
  const port = Number(process.env.VARNELLE_PUSH_RELAY_PORT);
  const ttlMs = Number(process.env.VARNELLE_PUSH_RELAY_TTL_MS);
  const keyFile = process.env.VARNELLE_PUSH_RELAY_KEY_FILE;
  if (!Number.isInteger(port) || !keyFile) {
    console.error('push-relay: needs VARNELLE_PUSH_RELAY_PORT, VARNELLE_PUSH_RELAY_TTL_MS and VARNELLE_PUSH_RELAY_KEY_FILE');
    process.exit(2);
  }
  Promise.resolve()
    .then(() => createRelay({ port, ttlMs, key: fs.readFileSync(keyFile, 'utf8').trim() }))
    .then(
      relay => {
        console.log(`push-relay: listening on 127.0.0.1:${relay.port}, time-to-live ${ttlMs} ms`);
        const stop = () => relay.close().finally(() => process.exit(0));
        process.on('SIGTERM', stop);
        process.on('SIGINT', stop);
      },
      error => {
        console.error(`push-relay: ${error.message}`);
        process.exit(1);
      },
    );
}
