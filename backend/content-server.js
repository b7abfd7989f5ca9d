'use strict';
// Static HTTP server for the lesson archives, on loopback.
//
//   node backend/content-server.js ROOT PORT
//
// GET (or HEAD) /uploads/zips/lesson<N>.zip answers <ROOT>/uploads/zips/lesson<N>.zip
// with Content-Type application/zip and its Content-Length. Any other file
// under ROOT is served the same way; anything missing is 404. A path with a
// "." or ".." segment, raw or percent-encoded, a backslash or a NUL is
// refused (400), and so is any file whose real path lies outside ROOT (404).

const http = require('http');
const fs = require('fs');
const path = require('path');

const [rootArg, portArg] = process.argv.slice(2);
const port = Number(portArg);
if (!rootArg || !Number.isInteger(port)) {
  console.error('usage: node content-server.js ROOT PORT');
  process.exit(2);
}
const root = fs.realpathSync(rootArg);
const TYPES = { '.zip': 'application/zip' };

function reply(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

// The file a request path names, or a status to answer instead.
function resolve(rawUrl) {
  const rawPath = rawUrl.split(/[?#]/, 1)[0];
  if (!rawPath.startsWith('/')) return 400;
  let segments;
  try {
    segments = rawPath.split('/').slice(1).map(decodeURIComponent);
  } catch {
    return 400;
  }
  if (segments.some(s => s === '.' || s === '..' || s.includes('/') || s.includes('\\') || s.includes('\0'))) return 400;
  const file = path.join(root, ...segments);
  let real;
  try {
    real = fs.realpathSync(file);
  } catch {
    return 404;
  }
  if (!real.startsWith(root + path.sep)) return 404;
  return real;
}

const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.setHeader('Allow', 'GET, HEAD');
    return reply(res, 405, 'method not allowed\n');
  }
  const file = resolve(req.url);
  if (typeof file === 'number') return reply(res, file, file === 404 ? 'not found\n' : 'bad request\n');
  fs.stat(file, (error, stat) => {
    if (error || !stat.isFile()) return reply(res, 404, 'not found\n');
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
      'Content-Length': stat.size,
    });
    if (req.method === 'HEAD') return res.end();
    const stream = fs.createReadStream(file);
    stream.on('error', () => res.destroy());
    stream.pipe(res);
  });
});

server.listen(port, '127.0.0.1');
const stop = () => {
  server.close(() => process.exit(0));
  server.closeAllConnections();
  setTimeout(() => process.exit(0), 2000).unref();
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
