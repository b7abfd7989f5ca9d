#!/usr/bin/env bash
# From one player's setMyScore to the other app's rebuilt result screen (the "MatchCompleted"
# road through the push relay): p50 and p99 over 100 matches.
#
#   bench/result-push.sh [COUNT]     starts the servers in build/run when the backend is not running
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
config="${VARNELLE_CONFIG:-$root/config/varnelle.json}"
url=$(node -e 'console.log(require(process.argv[1]).backend.serverURL)' "$config")

started=""
if [ "$(curl -s --max-time 2 "${url}health" || true)" != '{"status":"ok"}' ]; then
  bash "$root/scripts/servers" start >/dev/null
  started=1
fi
cleanup() { if [ -n "$started" ]; then bash "$root/scripts/servers" stop >/dev/null || true; fi; }
trap cleanup EXIT

cmake --build "$build" --target result_push content >/dev/null
"$build/bench/result_push" --config "$config" "${1:-100}"
