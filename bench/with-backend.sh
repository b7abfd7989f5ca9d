#!/usr/bin/env bash
# Runs one of the backend's Node benchmarks against the backend of build/run:
#
#   bench/with-backend.sh pairing.js [ROUNDS] [PLAYERS]      random pairing under load
#   bench/with-backend.sh pairing-scale.js [ROUNDS] [SIZES...]  join replies of 40, 200, 400 searchers at once
#   bench/with-backend.sh ranking-scale.js [SIZES...]        the ranking at 1k/10k/100k players
#
# Uses the backend of build/run at the configuration's ports; starts it, and its second
# process (backend.secondPort, else backend.port + 1), when they are not running, and
# stops what it started.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
run="${RUN_DIR:-$build/run}"
url=$(node -e 'console.log(require(process.argv[1]).backend.serverURL)' "${VARNELLE_CONFIG:-$root/config/varnelle.json}")
source "$root/scripts/backend-lib.sh"
# A benchmark signs up players by the thousand: it runs beyond the configuration's rate limits.
export VARNELLE_RATE_LIMITS="${VARNELLE_RATE_LIMITS:-$root/tests/backend/rate-limits.json}"
started=""
second=""
if [ "$(curl -s --max-time 2 "${url}health" || true)" != '{"status":"ok"}' ]; then
  bash "$root/scripts/backend-start" "$run" >/dev/null
  started=1
fi
cleanup() {
  if [ -n "$started" ]; then
    bash "$root/scripts/backend-stop" "$run" >/dev/null || true
  elif [ -n "$second" ]; then
    stop_server_pid "$run/parse-server-2.pid"
    rm -f "$run/backend-second.json"
  fi
}
trap cleanup EXIT
if [ ! -f "$run/backend-second.json" ]; then
  bash "$root/scripts/backend-second-start" "$run" >/dev/null
  second=1
fi
bench="$1"
shift
VARNELLE_RUN_DIR="$run" node "$root/bench/$bench" "$@"
