'use strict';
// Reads the configuration the way every script, test and benchmark reads it: the file
// $VARNELLE_CONFIG names, else config/varnelle.json of the repository.
//
// A server's address is written beside its port (backend.serverURL, contentServer.host,
// pushRelay.host, socialSandbox.host): the servers listen on the port, the app dials the
// address. A configuration whose two name different ports is refused, naming both, so that
// a user who moves one gets told instead of an app that talks to other servers. An address
// left out is made from its port on loopback (and a port left out is read from its
// address), so a configuration may also carry the ports alone. The app's own reader
// (src/core/config.cpp) follows the same rule.
//
// As a program it prints values of the configuration, one a line, and gives one line on
// standard error (exit 2) when the file is missing, not JSON or inconsistent:
//   node scripts/config.js [--file FILE] PATH...       e.g. backend.port pushRelay.ttlSeconds
// A PATH that is not there fails the same way, naming it.

const fs = require('fs');
const path = require('path');

const repo = path.resolve(__dirname, '..');

class ConfigError extends Error {}

// Each server whose address the app dials: where its address and its port stand, and how an
// address is made from a port.
const SERVERS = [
  { section: 'backend', address: 'serverURL', make: port => `http://127.0.0.1:${port}/parse/` },
  { section: 'contentServer', address: 'host', make: port => `http://127.0.0.1:${port}` },
  { section: 'pushRelay', address: 'host', make: port => `ws://127.0.0.1:${port}` },
  { section: 'socialSandbox', address: 'host', make: port => `http://127.0.0.1:${port}` },
];

const DEFAULT_PORTS = { 'http:': 80, 'ws:': 80, 'https:': 443, 'wss:': 443 };

// The port an address names, written or by its scheme; null when it names none.
function portOf(address) {
  let url;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  if (url.port) return Number(url.port);
  return DEFAULT_PORTS[url.protocol] || null;
}

// The file the configuration is read from: FILE, else $VARNELLE_CONFIG, else the repo's own.
function configFile(file) {
  return file || process.env.VARNELLE_CONFIG || path.join(repo, 'config', 'varnelle.json');
}

// Fills in and checks the servers' addresses and ports of a parsed configuration `c`
// (read from `where`, for the messages). Throws ConfigError when an address and its port
// disagree.
function settleAddresses(c, where) {
  for (const { section, address, make } of SERVERS) {
    const s = c[section];
    if (!s || typeof s !== 'object') continue;
    const hasPort = s.port !== undefined && s.port !== null && s.port !== '';
    const hasAddress = typeof s[address] === 'string' && s[address] !== '';
    if (hasPort && !Number.isInteger(Number(s.port))) {
      throw new ConfigError(`${where}: ${section}.port (${JSON.stringify(s.port)}) is not a port number`);
    }
    if (hasPort && hasAddress) {
      const named = portOf(s[address]);
      if (named !== Number(s.port)) {
        throw new ConfigError(
          `${where}: ${section}.${address} (${s[address]}) and ${section}.port (${s.port}) name different servers; ` +
            `make them agree, or leave out ${section}.${address}`,
        );
      }
    } else if (hasPort) {
      s[address] = make(Number(s.port));
    } else if (hasAddress) {
      const named = portOf(s[address]);
      if (named !== null) s.port = named;
    }
  }
  return c;
}

// The configuration, parsed and checked. Throws ConfigError with one line that names the
// file (and, for a relative path, the folder it was looked for in).
function load(file) {
  const given = configFile(file);
  const full = path.resolve(given);
  const where = path.isAbsolute(given) ? given : `${given} (looked for as ${full})`;
  let text;
  try {
    text = fs.readFileSync(full, 'utf8');
  } catch (e) {
    const why = e.code === 'ENOENT' ? 'no such file' : e.code === 'EISDIR' ? 'a folder, not a file' : e.message;
    throw new ConfigError(`configuration ${where}: ${why}`);
  }
  let c;
  try {
    c = JSON.parse(text);
  } catch (e) {
    throw new ConfigError(`configuration ${where} is not JSON: ${e.message}`);
  }
  if (!c || typeof c !== 'object' || Array.isArray(c)) throw new ConfigError(`configuration ${where} is not a JSON object`);
  return settleAddresses(c, `configuration ${where}`);
}

// The value at a dotted path (`backend.port`); undefined when it is not there.
function valueAt(c, dotted) {
  return dotted.split('.').reduce((v, key) => (v && typeof v === 'object' ? v[key] : undefined), c);
}

// The run folder of the servers that tests and benchmarks talk to, as the scripts name it:
// $VARNELLE_RUN_DIR, else $RUN_DIR, else test-run in the build folder ($BUILD_DIR, else build/).
function testRunDir() {
  const build = process.env.BUILD_DIR ? path.resolve(process.env.BUILD_DIR) : path.join(repo, 'build');
  return process.env.VARNELLE_RUN_DIR || process.env.RUN_DIR || path.join(build, 'test-run');
}

module.exports = { load, configFile, valueAt, portOf, settleAddresses, testRunDir, ConfigError, SERVERS };

if (require.main === module) {
  const args = process.argv.slice(2);
  let file;
  if (args[0] === '--file') {
    file = args[1];
    args.splice(0, 2);
  }
  try {
    const c = load(file);
    const out = args.map(p => {
      const v = valueAt(c, p);
      if (v === undefined || v === null || v === '') throw new ConfigError(`configuration ${configFile(file)} has no ${p}`);
      return typeof v === 'object' ? JSON.stringify(v) : String(v);
    });
    if (out.length) process.stdout.write(out.join('\n') + '\n');
  } catch (e) {
    if (!(e instanceof ConfigError)) throw e;
    process.stderr.write(`${e.message}\n`);
    process.exit(2);
  }
}
