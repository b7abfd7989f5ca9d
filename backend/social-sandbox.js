'use strict';
// Social-network sandbox of the development backend: plays the social
// network's graph service for the app and for Parse Server's login check,
// with the accounts of social-sandbox-accounts.json (names, pictures, friends).
//
// Endpoints (an optional version prefix such as /v2.5 is accepted):
//   POST /sandbox/login {"account": NAME or ID, "expiresIn": SECONDS}
//        Stands for the network's login dialog: issues an access token for
//        the account. expiresIn (optional, may be negative for a token that
//        has already expired) overrides the configured lifetime.
//        200 {access_token, token_type "bearer", expires_in, expires_at
//        (seconds since the epoch), expiration_date (ISO text), user_id}
//        404 unknown account.
//   GET  /sandbox/accounts   [{account, id, name}] for a picker.
//   GET  /me?access_token=T[&fields=a,b]   the account: id, name, first_name,
//        last_name, email, picture {data {url, width, height, is_silhouette}},
//        updated_time; fields chooses among them (id always comes).
//   GET  /me/friends?access_token=T   {data: [{id, name}], paging {},
//        summary {total_count}}
//   GET  /debug_token?input_token=T   {data {app_id, type, application,
//        is_valid, expires_at, user_id, scopes}} (is_valid false once expired)
//   GET  /ID/picture?type=small|normal|large|square   302 to the picture file
//   GET  /pictures/ID-TYPE.png   the picture (a PNG made from the account's colour)
// A token that is unknown or expired gets 400 {error {message, type
// "OAuthException", code 190, error_subcode}} (subcode 463: expired) on
// /me and /me/friends, as the real service answers.
//
// Tokens live in memory only; a restart of the sandbox ends every session.
//
// Run as a program (scripts/social-sandbox-start does):
//   node social-sandbox.js   with VARNELLE_SOCIAL_PORT, VARNELLE_SOCIAL_APP_ID and
//   VARNELLE_SOCIAL_TOKEN_SECONDS in the environment.

const http = require('http');
const crypto = require('crypto');
const zlib = require('zlib');
const path = require('path');

const FIXTURE = path.join(__dirname, 'social-sandbox-accounts.json');
const PICTURE_SIZES = { small: 50, normal: 100, large: 200, square: 50 };
const MAX_BODY_BYTES = 16 * 1024;

// ---- pictures: a disc on the account's colour, as a PNG ----------------------

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}
function picturePng(colour, size) {
  const [r, g, b] = [1, 3, 5].map(i => parseInt(colour.slice(i, i + 2), 16));
  const rows = [];
  const centre = (size - 1) / 2;
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 3); // filter byte 0, then RGB
    for (let x = 0; x < size; x++) {
      const inside = Math.hypot(x - centre, y - centre * 0.8) < size * 0.22 || Math.hypot(x - centre, y - size) < size * 0.42;
      const light = inside ? 0.55 : 0;
      row[1 + x * 3] = Math.round(r + (255 - r) * light);
      row[2 + x * 3] = Math.round(g + (255 - g) * light);
      row[3 + x * 3] = Math.round(b + (255 - b) * light);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// ---- the service -------------------------------------------------------------------

// Starts the sandbox on host:port (0: a free port). Options: appId (the
// application the tokens are issued for), tokenSeconds (their lifetime),
// accounts (default: the fixture), now (the clock, for tests), log.
// Resolves to {port, url, close()} once it listens.
function createSandbox({ host = '127.0.0.1', port = 0, appId, tokenSeconds, accounts, now = Date.now, log = console.log }) {
  if (!appId) throw new Error('the sandbox needs the application id');
  if (!Number.isFinite(tokenSeconds) || tokenSeconds <= 0) throw new Error('the token lifetime must be a positive number of seconds');
  const list = accounts || require(FIXTURE).accounts;
  const byId = new Map(list.map(account => [account.id, account]));
  const byName = new Map(list.map(account => [account.account, account]));
  const tokens = new Map(); // access token -> {account, expiresAt (ms)}
  const pictureCache = new Map();
  const updatedTime = new Date(Date.UTC(2020, 0, 15, 9, 30, 0)).toISOString().replace(/\.\d{3}Z$/, '+0000');
  let baseURL = '';

  const send = (res, status, body, headers = {}) => {
    res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', ...headers });
    res.end(JSON.stringify(body));
  };
  const oauthError = (res, message, subcode) =>
    send(res, 400, {
      error: { message, type: 'OAuthException', code: 190, ...(subcode ? { error_subcode: subcode } : {}), fbtrace_id: crypto.randomBytes(6).toString('hex') },
    });

  const pictureURL = (account, type) => `${baseURL}/pictures/${account.id}-${type}.png`;
  function profile(account) {
    const size = PICTURE_SIZES.normal;
    return {
      id: account.id,
      name: account.name,
      first_name: account.first_name,
      last_name: account.last_name,
      email: account.email,
      picture: { data: { url: pictureURL(account, 'normal'), width: size, height: size, is_silhouette: false } },
      updated_time: updatedTime,
    };
  }

  // The session of a request's access token, or an error answer sent.
  function session(res, token) {
    const found = typeof token === 'string' && tokens.get(token);
    if (!found) {
      oauthError(res, 'Invalid OAuth access token.');
      return null;
    }
    if (found.expiresAt <= now()) {
      oauthError(res, 'Error validating access token: Session has expired.', 463);
      return null;
    }
    return found;
  }

  function login(res, body) {
    const account = body && typeof body.account === 'string' && (byName.get(body.account) || byId.get(body.account));
    if (!account) return send(res, 404, { error: { message: 'No such sandbox account.', type: 'SandboxException' } });
    const seconds = body.expiresIn === undefined ? tokenSeconds : Number(body.expiresIn);
    if (!Number.isFinite(seconds)) return send(res, 400, { error: { message: 'expiresIn must be a number of seconds.', type: 'SandboxException' } });
    const accessToken = `EAAS${crypto.randomBytes(32).toString('base64url')}`;
    // Whole seconds, as the real service reports expiry.
    const expiresAt = Math.floor((now() + seconds * 1000) / 1000);
    tokens.set(accessToken, { account, expiresAt: expiresAt * 1000 });
    log(`social-sandbox: ${account.account} logged in`);
    send(res, 200, {
      access_token: accessToken,
      token_type: 'bearer',
      expires_in: Math.round(seconds),
      expires_at: expiresAt,
      expiration_date: new Date(expiresAt * 1000).toISOString(),
      user_id: account.id,
    });
  }

  function handle(req, res, body) {
    const url = new URL(req.url, 'http://sandbox');
    const route = url.pathname.replace(/^\/v\d+\.\d+(?=\/)/, '');
    const query = url.searchParams;
    if (req.method === 'POST' && route === '/sandbox/login') return login(res, body);
    if (req.method !== 'GET') return send(res, 405, { error: { message: 'Unsupported method.', type: 'GraphMethodException' } });
    if (route === '/sandbox/accounts') return send(res, 200, list.map(({ account, id, name }) => ({ account, id, name })));

    if (route === '/me') {
      const found = session(res, query.get('access_token'));
      if (!found) return;
      const record = profile(found.account);
      const fields = query.get('fields');
      if (!fields) return send(res, 200, record);
      const chosen = { id: record.id };
      for (const field of fields.split(',').map(f => f.trim())) if (record[field] !== undefined) chosen[field] = record[field];
      return send(res, 200, chosen);
    }
    if (route === '/me/friends') {
      const found = session(res, query.get('access_token'));
      if (!found) return;
      const friends = (found.account.friends || []).map(name => byName.get(name)).filter(Boolean);
      return send(res, 200, { data: friends.map(({ id, name }) => ({ id, name })), paging: {}, summary: { total_count: friends.length } });
    }
    if (route === '/debug_token') {
      const found = tokens.get(query.get('input_token') || '');
      if (!found) return oauthError(res, 'Invalid OAuth access token.');
      return send(res, 200, {
        data: {
          app_id: appId,
          type: 'USER',
          application: 'Varnelle',
          is_valid: found.expiresAt > now(),
          expires_at: found.expiresAt / 1000,
          user_id: found.account.id,
          scopes: ['public_profile', 'email', 'user_friends'],
        },
      });
    }
    let match = /^\/(\d+)\/picture$/.exec(route);
    if (match) {
      const account = byId.get(match[1]);
      if (!account) return send(res, 404, { error: { message: 'Unsupported get request.', type: 'GraphMethodException', code: 100 } });
      const type = PICTURE_SIZES[query.get('type')] ? query.get('type') : 'normal';
      res.writeHead(302, { Location: pictureURL(account, type), 'Content-Length': 0 });
      return res.end();
    }
    match = /^\/pictures\/(\d+)-(small|normal|large|square)\.png$/.exec(route);
    if (match && byId.has(match[1])) {
      const key = `${match[1]}-${match[2]}`;
      if (!pictureCache.has(key)) pictureCache.set(key, picturePng(byId.get(match[1]).colour, PICTURE_SIZES[match[2]]));
      const png = pictureCache.get(key);
      res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': png.length });
      return res.end(png);
    }
    send(res, 404, { error: { message: 'Unknown path components.', type: 'OAuthException', code: 2500 } });
  }

  const server = http.createServer((req, res) => {
    const chunks = [];
    let size = 0;
    req.on('data', data => {
      size += data.length;
      if (size <= MAX_BODY_BYTES) chunks.push(data);
    });
    req.on('end', () => {
      if (size > MAX_BODY_BYTES) return send(res, 413, { error: { message: 'Request too large.' } });
      let body = null;
      if (size) {
        try {
          body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        } catch {
          return send(res, 400, { error: { message: 'The body is not JSON.', type: 'SandboxException' } });
        }
      }
      try {
        handle(req, res, body);
      } catch (error) {
        log(`social-sandbox: ${error.stack || error}`);
        if (!res.headersSent) send(res, 500, { error: { message: 'Internal error.' } });
      }
    });
  });

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const bound = server.address().port;
      baseURL = `http://${host}:${bound}`;
      resolve({ port: bound, url: baseURL, close: () => new Promise(done => server.close(() => done())) });
    });
  });
}

module.exports = { createSandbox };

if (require.main === module) {
  const port = Number(process.env.VARNELLE_SOCIAL_PORT);
  const tokenSeconds = Number(process.env.VARNELLE_SOCIAL_TOKEN_SECONDS);
  const appId = process.env.VARNELLE_SOCIAL_APP_ID;
  Promise.resolve()
    .then(() => createSandbox({ port, appId, tokenSeconds }))
    .then(
      sandbox => {
        console.log(`social-sandbox: listening on ${sandbox.url}, tokens last ${tokenSeconds} s`);
        const stop = () => sandbox.close().finally(() => process.exit(0));
        process.on('SIGTERM', stop);
        process.on('SIGINT', stop);
      },
      error => {
        console.error(`social-sandbox: ${error.message}`);
        process.exit(1);
      },
    );
}
